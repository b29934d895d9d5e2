# Vectorizer: the base vectoriser with its drawable descriptors and effective traits.
list(APPEND GIVEC_HEADERS
  vectorizer/OdGiBaseVectorizer.h
  vectorizer/OdGiDrawableDesc.h
  vectorizer/OdGiDummyGeometry.h
  vectorizer/OdGiWorldDrawImpl.h)
list(APPEND GIVEC_SOURCES
  vectorizer/OdGiBaseVectorizer.cpp
  vectorizer/OdGiBaseVectorizerTraits.cpp
  vectorizer/OdGiDrawableDesc.cpp
  vectorizer/OdGiWorldDrawImpl.cpp)
list(APPEND GIVEC_TESTS
  vectorizer/tests/VectorizerTestSupport.h
  vectorizer/tests/BaseVectorizerTest.cpp
  vectorizer/tests/EffectiveTraitsTest.cpp
  vectorizer/tests/VectorizerGeometryTest.cpp)
