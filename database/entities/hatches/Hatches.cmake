# Hatches: the boundary edges in DWG data and the hatch gradient parameter.
list(APPEND DBENTITIES_HEADERS
  hatches/OdDbHatchEdges.h)
list(APPEND DBENTITIES_SOURCES
  hatches/OdDbHatchEdges.cpp
  hatches/OdDbHatchGradient.cpp)
list(APPEND DBENTITIES_TESTS
  hatches/tests/HatchEdgeFilingTest.cpp
  hatches/tests/HatchGradientTest.cpp)
