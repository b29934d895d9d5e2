# Visual style: the data container that holds a whole visual style for the graphics system.
list(APPEND GSSYS_HEADERS
  visualstyle/OdGiVisualStyleDataContainer.h)
list(APPEND GSSYS_SOURCES
  visualstyle/OdGiVisualStyleDataContainer.cpp)
list(APPEND GSSYS_TESTS
  visualstyle/tests/GiVisualStyleTest.cpp)
