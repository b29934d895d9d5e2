# Object root, smart pointers, errors and result codes, class descriptors and their slots, protocol
# extensions and overrules, and objects whose named settings are seen as a dictionary.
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
  objects/OdRxDispatchImpl.h
  objects/OdRxPropDesc.h
)
list(APPEND RUNTIME_SOURCES
  objects/OdResult.cpp
  objects/RxObject.cpp
  objects/OdError.cpp
  objects/RxClass.cpp
  objects/RxOverrule.cpp
  objects/RxClassSlot.cpp
  objects/RxProtocolReactor.cpp
  objects/OdRxDispatchImpl.cpp
)
list(APPEND RUNTIME_TESTS
  objects/tests/MessagesTest.cpp
  objects/tests/ObjectTest.cpp
  objects/tests/ErrorTest.cpp
  objects/tests/RxClassTest.cpp
  objects/tests/ProtocolReactorTest.cpp
)
