# Class scheme: the registration rows of the core classes, the fixed DWG object types and the
# interface-with-implementation form of every database class.
list(APPEND DBCORE_HEADERS
  scheme/CoreClasses.def
  scheme/OdDbCoreClassInfo.h
  scheme/OdDbDwgClassType.h
  scheme/OdObjectWithImpl.h)
list(APPEND DBCORE_SOURCES
  scheme/OdDbCoreClassInfo.cpp
  scheme/OdDbDwgClassType.cpp)
list(APPEND DBCORE_TESTS
  scheme/tests/CoreClassInfoTest.cpp)
