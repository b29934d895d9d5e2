# Model to view: the first stage of a vectoriser's conveyor.
list(APPEND GIVEC_HEADERS
  modeltoview/OdGiModelToViewProc.h)
list(APPEND GIVEC_SOURCES
  modeltoview/OdGiModelToViewProc.cpp)
list(APPEND GIVEC_TESTS
  modeltoview/tests/ModelToViewTest.cpp)
