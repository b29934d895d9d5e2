# Culling volumes: the orthographic and frustum volumes of a view and the primitives they
# classify.
list(APPEND GSSYS_HEADERS
  culling/OdGsCullingVolume.h)
list(APPEND GSSYS_SOURCES
  culling/OdGsCullingVolume.cpp)
list(APPEND GSSYS_TESTS
  culling/tests/GsCullingTest.cpp)
