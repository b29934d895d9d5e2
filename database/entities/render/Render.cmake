# Lights and the other render objects of a drawing.
list(APPEND DBENTITIES_HEADERS
  render/OdDbLight.h
  render/OdDbLightImpl.h)
list(APPEND DBENTITIES_SOURCES
  render/OdDbLight.cpp
  render/OdDbLightFiling.cpp)
list(APPEND DBENTITIES_TESTS
  render/tests/LightEntityTest.cpp)
