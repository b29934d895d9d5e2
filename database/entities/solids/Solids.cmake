# Solids: the modeler-geometry interface and its raw-data keepers, the ACIS data of DWG and DXF,
# the entities whose shape is a solid-model body with their wire and silhouette caches, surfaces
# and subdivision meshes.
list(APPEND DBENTITIES_HEADERS
  solids/OdDbAcisStream.h
  solids/OdDbModelerGeometry.h
  solids/OdDbModelerGeometryImpl.h
  solids/OdDbSubDMesh.h
  solids/OdDbSubDMeshImpl.h
  solids/OdDbSubDMeshSubdivision.h
  solids/OdDbSurfaceCurves.h
  solids/OdDbSurfaceParams.h
  solids/OdDbSurfaces.h
  solids/OdDbSurfacesImpl.h
  solids/OdGeomGrabber.h
  solids/OdModelerGeometry.h
  solids/OdModelerGeometryOnDemand.h)
list(APPEND DBENTITIES_SOURCES
  solids/OdBrEntitySubentPath.cpp
  solids/OdDbAcisStream.cpp
  solids/OdDbModelerDraw.cpp
  solids/OdDbModelerFiling.cpp
  solids/OdDbModelerGeometry.cpp
  solids/OdDbModelerGeometryImpl.cpp
  solids/OdDbSubDMesh.cpp
  solids/OdDbSubDMeshDraw.cpp
  solids/OdDbSubDMeshSubdivision.cpp
  solids/OdDbSurfaceCurves.cpp
  solids/OdDbSurfaceParams.cpp
  solids/OdDbSurfaces.cpp
  solids/OdGeomGrabber.cpp
  solids/OdModelerGeometry.cpp
  solids/OdModelerGeometryOnDemand.cpp
  solids/wrSilhouette.cpp)
list(APPEND DBENTITIES_TESTS
  solids/tests/AcisDataTest.cpp
  solids/tests/BrepSubentPathTest.cpp
  solids/tests/ModelerDrawingTest.cpp
  solids/tests/ModelerFilingTest.cpp
  solids/tests/ModelerOnDemandTest.cpp
  solids/tests/ModelerTestSupport.h
  solids/tests/SilhouetteCacheTest.cpp
  solids/tests/SolidEntitiesTest.cpp
  solids/tests/SubDMeshReadersTest.cpp
  solids/tests/SubDMeshTest.cpp
  solids/tests/SubdivideMeshTest.cpp
  solids/tests/SurfaceEntityTest.cpp
  solids/tests/SurfaceParamsTest.cpp)
