# Simplifier: the geometry that reduces curves to polylines and polygons for a device.
list(APPEND GIVEC_HEADERS
  simplifier/OdGiGeometrySimplifier.h)
list(APPEND GIVEC_SOURCES
  simplifier/OdGiGeometrySimplifier.cpp)
list(APPEND GIVEC_TESTS
  simplifier/tests/SimplifierCurvesTest.cpp)
