# Clipping of segments and polygons by planes, lines and boundaries.
list(APPEND GEOMETRY_AREA_HEADERS polygon/OdGeClipping.h)
list(APPEND GEOMETRY_AREA_SOURCES polygon/OdGeClipping.cpp)
list(APPEND GEOMETRY_AREA_TESTS polygon/tests/PolygonClippingTest.cpp)
