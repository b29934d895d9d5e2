# Lights, the light list, the sun, cameras, backgrounds, render settings and the other render
# objects of a drawing.
list(APPEND DBENTITIES_HEADERS
  render/OdDbBackground.h
  render/OdDbCamera.h
  render/OdDbCameraImpl.h
  render/OdDbLight.h
  render/OdDbLightImpl.h
  render/OdDbLightList.h
  render/OdDbRenderGlobal.h
  render/OdDbRenderSettings.h
  render/OdDbSun.h
  render/OdDbSunImpl.h)
list(APPEND DBENTITIES_SOURCES
  render/OdDbBackground.cpp
  render/OdDbCamera.cpp
  render/OdDbCameraGlyph.cpp
  render/OdDbCameraSync.cpp
  render/OdDbLight.cpp
  render/OdDbLightFiling.cpp
  render/OdDbLightList.cpp
  render/OdDbLightTraits.cpp
  render/OdDbLightGlyph.cpp
  render/OdDbRenderGlobal.cpp
  render/OdDbRenderSettings.cpp
  render/OdDbSun.cpp
  render/OdDbSunFiling.cpp)
list(APPEND DBENTITIES_TESTS
  render/tests/LightEntityTest.cpp
  render/tests/LightListTest.cpp
  render/tests/LightTraitsTest.cpp
  render/tests/LightGlyphTest.cpp
  render/tests/SunTest.cpp
  render/tests/CameraGlyphTest.cpp
  render/tests/BackgroundTest.cpp
  render/tests/RenderSettingsTest.cpp)
