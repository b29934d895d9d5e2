# Solids: the solid-model byte stream, modeler geometry and its silhouette cache.
list(APPEND DBENTITIES_HEADERS
  solids/OdDbAcisStream.h
  solids/OdDbModelerGeometry.h
  solids/OdDbModelerGeometryImpl.h
  solids/OdDbSubDMesh.h
  solids/OdDbSubDMeshImpl.h
  solids/OdDbSubDMeshSubdivision.h
  solids/OdDbSurfaceParams.h
  solids/OdDbSurfaces.h)
list(APPEND DBENTITIES_SOURCES
  solids/OdBrEntitySubentPath.cpp
  solids/OdDbAcisStream.cpp
  solids/OdDbModelerGeometry.cpp
  solids/OdDbSubDMesh.cpp
  solids/OdDbSubDMeshSubdivision.cpp
  solids/OdDbSurfaceParams.cpp
  solids/OdDbSurfaces.cpp
  solids/wrSilhouette.cpp)
list(APPEND DBENTITIES_TESTS
  solids/tests/BrepSubentPathTest.cpp
  solids/tests/SilhouetteCacheTest.cpp
  solids/tests/SubDMeshReadersTest.cpp
  solids/tests/SubdivideMeshTest.cpp
  solids/tests/SurfaceParamsTest.cpp)
