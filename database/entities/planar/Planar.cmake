# Planar entities: traces and solids, 3D faces, points, regions, multilines, OLE frames and
# spatial filters.
list(APPEND DBENTITIES_HEADERS
  planar/OdDbFilter.h
  planar/OdDbFrame.h
  planar/OdDbFrameImpl.h
  planar/OdDbIndexImpl.h
  planar/OdDbInvertedClip.h
  planar/OdDbMline.h
  planar/OdDbMlineImpl.h
  planar/OdDbPlanarEntities.h
  planar/OdDbPlanarEntitiesImpl.h
  planar/OdDbSpatialFilter.h
  planar/OdGiFastExtCalcForSpatialFilter.h)
list(APPEND DBENTITIES_SOURCES
  planar/OdDbFace.cpp
  planar/OdDbFilter.cpp
  planar/OdDbFrame.cpp
  planar/OdDbInvertedClip.cpp
  planar/OdDbMline.cpp
  planar/OdDbMlineDraw.cpp
  planar/OdDbMlineGeometry.cpp
  planar/OdDbPlanarEntities.cpp
  planar/OdDbPoint.cpp
  planar/OdDbRegion.cpp
  planar/OdDbSpatialFilter.cpp
  planar/OdDbTrace.cpp
  planar/OdGiFastExtCalcForSpatialFilter.cpp)
list(APPEND DBENTITIES_TESTS
  planar/tests/MlineTest.cpp
  planar/tests/OleFrameTest.cpp
  planar/tests/PointTest.cpp
  planar/tests/RegionTest.cpp
  planar/tests/SpatialFilterTest.cpp
  planar/tests/TraceSolidTest.cpp)
