# Hatches: the entity with its loops, boundaries and filing, the boundary edges in DWG and DXF
# data, the extended-data filer, the gradient parameter and the area extension, the evaluation
# and drawing, and the pattern manager with its PAT reader and built-in tables.
list(APPEND DBENTITIES_HEADERS
  hatches/HatchXDataFiler.h
  hatches/OdDbHatchBoundary.h
  hatches/OdDbHatchEdges.h
  hatches/OdDbHatchPE.h
  hatches/OdDbMPolygon.h
  hatches/OdDbMPolygonImpl.h
  hatches/OdHatchPatternManagerImpl.h)
list(APPEND DBENTITIES_SOURCES
  hatches/HatchXDataFiler.cpp
  hatches/OdDbHatch.cpp
  hatches/OdDbHatchAudit.cpp
  hatches/OdDbHatchBoundary.cpp
  hatches/OdDbHatchDisplay.cpp
  hatches/OdDbHatchEdges.cpp
  hatches/OdDbHatchEvaluation.cpp
  hatches/OdDbHatchExplode.cpp
  hatches/OdDbHatchFiling.cpp
  hatches/OdDbHatchGradient.cpp
  hatches/OdDbHatchGradientFill.cpp
  hatches/OdDbHatchImpl.cpp
  hatches/OdDbHatchLoop.cpp
  hatches/OdDbHatchLoopEditing.cpp
  hatches/OdDbHatchRoundTrip.cpp
  hatches/OdDbMPolygon.cpp
  hatches/OdHatchPatternManagerImpl.cpp
  hatches/OdHatchPatternTables.cpp)
list(APPEND DBENTITIES_TESTS
  hatches/tests/HatchAuditTest.cpp
  hatches/tests/HatchDisplayTest.cpp
  hatches/tests/HatchEdgeFilingTest.cpp
  hatches/tests/HatchEntityTest.cpp
  hatches/tests/HatchEvaluationTest.cpp
  hatches/tests/HatchExplodeTest.cpp
  hatches/tests/HatchFilingTest.cpp
  hatches/tests/HatchGradientFillTest.cpp
  hatches/tests/HatchGradientTest.cpp
  hatches/tests/HatchLoopEditingTest.cpp
  hatches/tests/HatchLoopGeometryTest.cpp
  hatches/tests/HatchOlderReleasesTest.cpp
  hatches/tests/HatchPatternManagerTest.cpp
  hatches/tests/HatchPatternSettingTest.cpp
  hatches/tests/HatchTransformTest.cpp
  hatches/tests/HatchXDataFilerTest.cpp
  hatches/tests/MPolygonEntityTest.cpp)
