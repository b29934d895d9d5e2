# Object ids and stubs, the object base with its open state, gates and notifications, object
# and database reactors, object overrules.
list(APPEND DBCORE_HEADERS
  objects/OdDbStub.h
  objects/OdDbObject.h
  objects/OdDbObjectImpl.h
  objects/OdDbObjectReactor.h
  objects/OdDbDatabaseReactor.h
  objects/OdDbLayoutBase.h
  objects/OdDbMaterialBase.h
  objects/OdDbMlineStyleBase.h
  objects/OdDbVisualStyleBase.h
  objects/OdDbObjectOverrule.h
  objects/OdError_WithId.h
  objects/OdStubMutexLock.h
  objects/OdDbGsStubQueries.h
)
list(APPEND DBCORE_SOURCES
  objects/OdDbStub.cpp
  objects/OdDbObjectId.cpp
  objects/OdDbObject.cpp
  objects/OdDbObjectImpl.cpp
  objects/OdDbObjectReactor.cpp
  objects/OdDbDatabaseReactor.cpp
  objects/OdDbLayoutBase.cpp
  objects/OdDbUpperClasses.cpp
  objects/OdDbObjectOverrule.cpp
  objects/OdError_WithId.cpp
  objects/OdStubMutexLock.cpp
  objects/OdDbGsStubQueries.cpp
)
list(APPEND DBCORE_TESTS
  objects/tests/DbObjectTestSupport.cpp
  objects/tests/DbObjectIdTest.cpp
  objects/tests/DbObjectLifecycleTest.cpp
  objects/tests/DbObjectReactorsTest.cpp
  objects/tests/DbWriteGateObjectTest.cpp
)
