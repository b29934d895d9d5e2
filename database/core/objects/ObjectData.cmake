# Extended data, extension dictionaries and the filing of the object base; the extended-data
# iterators.
list(APPEND DBCORE_HEADERS
  objects/OdXDataBlock.h
  values/OdXDataIterator.h)
list(APPEND DBCORE_SOURCES
  objects/OdDbObjectXData.cpp
  objects/OdDbObjectXDictionary.cpp
  objects/OdDbObjectFiling.cpp
  values/OdXDataIterator.cpp)
list(APPEND DBCORE_TESTS
  objects/tests/ObjectDataTestSupport.cpp
  objects/tests/DbXDataTest.cpp
  objects/tests/DbExtensionDictionaryTest.cpp
  objects/tests/DbObjectFilingTest.cpp)
