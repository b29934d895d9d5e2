# Cache support: the extents accumulator.
list(APPEND GSSYS_HEADERS
  cache/OdGsExtAccum.h)
list(APPEND GSSYS_SOURCES
  cache/OdGsExtAccum.cpp)
list(APPEND GSSYS_TESTS
  cache/tests/GsExtAccumTest.cpp)
