# Polylines and meshes: lightweight, 2D and 3D polylines with their vertices, polyface and polygon
# meshes, the container of owners closed by a SEQEND and the vertex caches of loaded polylines.
list(APPEND DBENTITIES_HEADERS
  polylines/OdDbPolylineCache.h
  polylines/OdDbPolylines.h
  polylines/OdDbPolylinesImpl.h
  polylines/OdEntitySeqEndContainer.h)
list(APPEND DBENTITIES_SOURCES
  polylines/OdDb2dPolyline.cpp
  polylines/OdDb2dPolylineGeometry.cpp
  polylines/OdDb3dPolyline.cpp
  polylines/OdDb3dPolylineGeometry.cpp
  polylines/OdDbPolyFaceMesh.cpp
  polylines/OdDbPolygonMesh.cpp
  polylines/OdDbPolyline.cpp
  polylines/OdDbPolylineCache.cpp
  polylines/OdDbPolylineFiling.cpp
  polylines/OdDbPolylineGeometry.cpp
  polylines/OdDbPolylines.cpp
  polylines/OdEntitySeqEndContainer.cpp)
list(APPEND DBENTITIES_TESTS
  polylines/tests/LwPolylineCurveTest.cpp
  polylines/tests/LwPolylineFilingTest.cpp
  polylines/tests/LwPolylineTest.cpp
  polylines/tests/PolyFaceMeshTest.cpp
  polylines/tests/PolygonMeshTest.cpp
  polylines/tests/Polyline2dTest.cpp
  polylines/tests/Polyline3dTest.cpp
  polylines/tests/PolylineCacheTest.cpp)
