# Dictionary object: entries, partial undo, filing, round trip for old releases and audit; the
# dictionary with a default and the dictionary variable.
list(APPEND DBCORE_HEADERS
  dictionary/OdDbDictionary.h
  dictionary/OdDbDictionaryImpl.h
  dictionary/OdDbDictionaryWithDefault.h
  dictionary/OdDbDictionaryVar.h)
list(APPEND DBCORE_SOURCES
  dictionary/OdDbDictionary.cpp
  dictionary/OdDbDictionaryFiling.cpp
  dictionary/OdDbDictionaryWithDefault.cpp
  dictionary/OdDbDictionaryVar.cpp)
list(APPEND DBCORE_TESTS
  dictionary/tests/DbDictionaryTest.cpp
  dictionary/tests/DbDictionaryFilingTest.cpp)
