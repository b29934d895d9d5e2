# Object root, smart pointers, errors and result codes, class descriptors and their slots, protocol
# extensions and overrules.
list(APPEND RUNTIME_HEADERS
  objects/RxClassImpl.h
  objects/OdResult.h
  objects/OdResult.def
  objects/SmartPtr.h
  objects/RxObject.h
  objects/RxObjectImpl.h
  objects/SharedPtr.h
  objects/OdError.h
  objects/OdErrorContext.h
  objects/RxClass.h
  objects/RxOverrule.h
  objects/RxClassSlot.h
  objects/RxProtocolReactor.h
  objects/RxRootClasses.h
  objects/RxRootClasses.def
)
list(APPEND RUNTIME_SOURCES
  objects/OdResult.cpp
  objects/RxObject.cpp
  objects/OdError.cpp
  objects/RxClass.cpp
  objects/RxOverrule.cpp
  objects/RxClassSlot.cpp
  objects/RxProtocolReactor.cpp
)
list(APPEND RUNTIME_TESTS
  objects/tests/MessagesTest.cpp
  objects/tests/ObjectTest.cpp
  objects/tests/ErrorTest.cpp
  objects/tests/RxClassTest.cpp
  objects/tests/ProtocolReactorTest.cpp
)
