# Text: the cache of measured text boxes and its registry.
list(APPEND GIVEC_HEADERS
  text/OdGiTextExtentsCache.h)
list(APPEND GIVEC_SOURCES
  text/OdGiTextExtentsCache.cpp)
list(APPEND GIVEC_TESTS
  text/tests/TextExtentsCacheTest.cpp)
