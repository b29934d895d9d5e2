# Polygon tests and clipping by planes, lines and boundaries.
list(APPEND GEOMETRY_HEADERS
  polygon/OdGePolygon.h
  polygon/OdGeClipping.h
)
list(APPEND GEOMETRY_SOURCES
  polygon/OdGePolygon.cpp
  polygon/OdGeClipping.cpp
)
list(APPEND GEOMETRY_TESTS
  polygon/tests/GePolygonTest.cpp
  polygon/tests/PolygonClippingTest.cpp
)
