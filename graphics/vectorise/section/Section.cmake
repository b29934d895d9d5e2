# Section: the node that cuts model geometry with a prism along a section normal.
list(APPEND GIVEC_HEADERS
  section/OdGiModelSection.h)
list(APPEND GIVEC_SOURCES
  section/OdGiModelSection.cpp)
list(APPEND GIVEC_TESTS
  section/tests/ModelSectionTest.cpp)
