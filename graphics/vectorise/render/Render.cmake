# Render: the material textures (image file, wood, marble, generic); the tone-operator parameters
# of a view stay at the library's top level, where the viewport traits find them.
list(APPEND GIVEC_HEADERS
  render/OdGiMaterialTexture.h
  render/OdGiRasterImageLoader.h
  render/OdRxRasterServices.h)
list(APPEND GIVEC_SOURCES
  render/OdGiMaterialTexture.cpp
  render/OdGiRasterImageLoader.cpp)
list(APPEND GIVEC_TESTS
  render/tests/GiRenderTraitsTest.cpp
  render/tests/RasterImageLoaderTest.cpp)
