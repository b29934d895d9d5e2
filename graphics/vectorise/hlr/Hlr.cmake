# Hidden-line remover: collected lines clipped against collected triangles, with its results.
list(APPEND GIVEC_HEADERS
  hlr/OdGiHLRemover.h)
list(APPEND GIVEC_SOURCES
  hlr/OdGiHLRemover.cpp)
list(APPEND GIVEC_TESTS
  hlr/tests/HLRemoverTest.cpp)
