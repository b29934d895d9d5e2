# The graphics vectorizer and its viewport side.
list(APPEND GSSYS_HEADERS
  vectorizer/OdGiBaseVectorizerImpl.h
  vectorizer/OdGsBaseVectorizer.h)
list(APPEND GSSYS_SOURCES
  vectorizer/OdGiBaseVectorizerImpl.cpp
  vectorizer/OdGsBaseVectorizer.cpp)
list(APPEND GSSYS_TESTS
  vectorizer/tests/GsVectorizerTest.cpp)
