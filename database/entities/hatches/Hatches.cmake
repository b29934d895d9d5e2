# Hatches: the entity with its loops, boundaries and filing, the boundary edges in DWG and DXF
# data, the extended-data filer, the gradient parameter and the area extension.
list(APPEND DBENTITIES_HEADERS
  hatches/HatchXDataFiler.h
  hatches/OdDbHatchBoundary.h
  hatches/OdDbHatchEdges.h
  hatches/OdDbHatchPE.h)
list(APPEND DBENTITIES_SOURCES
  hatches/HatchXDataFiler.cpp
  hatches/OdDbHatch.cpp
  hatches/OdDbHatchBoundary.cpp
  hatches/OdDbHatchEdges.cpp
  hatches/OdDbHatchFiling.cpp
  hatches/OdDbHatchGradient.cpp
  hatches/OdDbHatchImpl.cpp
  hatches/OdDbHatchLoop.cpp)
list(APPEND DBENTITIES_TESTS
  hatches/tests/HatchEdgeFilingTest.cpp
  hatches/tests/HatchEntityTest.cpp
  hatches/tests/HatchFilingTest.cpp
  hatches/tests/HatchGradientTest.cpp
  hatches/tests/HatchLoopGeometryTest.cpp
  hatches/tests/HatchXDataFilerTest.cpp)
