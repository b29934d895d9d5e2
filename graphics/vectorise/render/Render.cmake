# Render: the material textures (image file, wood, marble, generic); the tone-operator parameters
# of a view stay at the library's top level, where the viewport traits find them.
list(APPEND GIVEC_HEADERS
  render/OdGiMaterialTexture.h)
list(APPEND GIVEC_SOURCES
  render/OdGiMaterialTexture.cpp)
list(APPEND GIVEC_TESTS
  render/tests/GiRenderTraitsTest.cpp)
