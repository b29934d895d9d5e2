# Hatches: the hatch gradient parameter.
list(APPEND DBENTITIES_SOURCES
  hatches/OdDbHatchGradient.cpp)
list(APPEND DBENTITIES_TESTS
  hatches/tests/HatchGradientTest.cpp)
