# Dictionary object: entries, partial undo, filing, round trip for old releases and audit.
list(APPEND DBCORE_HEADERS
  dictionary/OdDbDictionary.h
  dictionary/OdDbDictionaryImpl.h)
list(APPEND DBCORE_SOURCES
  dictionary/OdDbDictionary.cpp
  dictionary/OdDbDictionaryFiling.cpp)
list(APPEND DBCORE_TESTS
  dictionary/tests/DbDictionaryTest.cpp
  dictionary/tests/DbDictionaryFilingTest.cpp)
