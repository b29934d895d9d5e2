# Recording: the geometry recorder that writes primitives into a memory stream and the player
# that replays them into any conveyor geometry.
list(APPEND GIVEC_HEADERS
  record/OdGiGeometryRecorder.h)
list(APPEND GIVEC_SOURCES
  record/OdGiGeometryRecorder.cpp)
list(APPEND GIVEC_TESTS
  record/tests/GeometryRecorderTest.cpp)
