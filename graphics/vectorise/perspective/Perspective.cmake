# Perspective: the node that breaks curves and text down before a perspective projection.
list(APPEND GIVEC_HEADERS
  perspective/OdGiPerspectivePreprocessor.h)
list(APPEND GIVEC_SOURCES
  perspective/OdGiPerspectivePreprocessor.cpp)
list(APPEND GIVEC_TESTS
  perspective/tests/PerspectivePreprocessorTest.cpp)
