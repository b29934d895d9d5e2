# The graphics vectorizer and its viewport side.
list(APPEND GSSYS_HEADERS
  vectorizer/OdGiBaseVectorizerImpl.h
  vectorizer/OdGsBaseMaterialVectorizer.h
  vectorizer/OdGsBaseVectorizer.h
  vectorizer/OdSiSelectVisitor.h)
list(APPEND GSSYS_SOURCES
  vectorizer/OdGiBaseVectorizerImpl.cpp
  vectorizer/OdGsBaseMaterialVectorizer.cpp
  vectorizer/OdGsBaseVectorizer.cpp
  vectorizer/OdGsSelectionWalk.cpp)
list(APPEND GSSYS_TESTS
  vectorizer/tests/GsVectorizerTest.cpp
  vectorizer/tests/GsMaterialVectorizerTest.cpp
  vectorizer/tests/GsSelectionTest.cpp
  vectorizer/tests/GsVectorizerServicesTest.cpp)
