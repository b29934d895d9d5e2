# Clipping: the spatial filter that routes whole primitives by their extents against a box,
# the prism clip environment and its polyline clipping, the prism intersector with its polygon
# and shell clipping, and the ortho clipper in front of both.
list(APPEND GIVEC_HEADERS
  clip/OdGiClipEnvironment.h
  clip/OdGiOrthoClipper.h
  clip/OdGiOrthoPrismIntersector.h
  clip/OdGiSpatialFilter.h)
list(APPEND GIVEC_SOURCES
  clip/OdGiClipEnvironment.cpp
  clip/OdGiOrthoClipper.cpp
  clip/OdGiOrthoPrismIntersector.cpp
  clip/OdGiPrismPolygonClip.cpp
  clip/OdGiPrismShellClip.cpp
  clip/OdGiSpatialFilter.cpp)
list(APPEND GIVEC_TESTS
  clip/tests/ClipEnvironmentTest.cpp
  clip/tests/OrthoClipperTest.cpp
  clip/tests/PrismIntersectorTest.cpp
  clip/tests/PrismPolygonClipTest.cpp
  clip/tests/PrismShellClipTest.cpp
  clip/tests/PrismTestSupport.h
  clip/tests/SpatialFilterTest.cpp)
