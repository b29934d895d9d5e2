# Lights, the light list and the other render objects of a drawing.
list(APPEND DBENTITIES_HEADERS
  render/OdDbLight.h
  render/OdDbLightImpl.h
  render/OdDbLightList.h)
list(APPEND DBENTITIES_SOURCES
  render/OdDbLight.cpp
  render/OdDbLightFiling.cpp
  render/OdDbLightList.cpp
  render/OdDbLightTraits.cpp
  render/OdDbLightGlyph.cpp)
list(APPEND DBENTITIES_TESTS
  render/tests/LightEntityTest.cpp
  render/tests/LightListTest.cpp
  render/tests/LightTraitsTest.cpp
  render/tests/LightGlyphTest.cpp)
