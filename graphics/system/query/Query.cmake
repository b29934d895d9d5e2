# Query shapes: what a view asks a container's spatial index for.
list(APPEND GSSYS_HEADERS
  query/OdGsViewQueryShape.h)
list(APPEND GSSYS_SOURCES
  query/OdGsViewQueryShape.cpp)
list(APPEND GSSYS_TESTS
  query/tests/GsQueryShapeTest.cpp)
