# Textures: the texture mapper entry and its iterators, the noise generator, the procedural
# texture generator of wood and marble, texture data, texture entries, the texture manager and the material items.
list(APPEND GIVEC_HEADERS
  textures/OdGiMaterialItem.h
  textures/OdGiMaterialTextureEntry.h
  textures/OdGiMaterialTextureData.h
  textures/OdGiMaterialTextureManager.h
  textures/OdGiMapperItem.h
  textures/OdGiMapperItemEntry.h
  textures/OdGiMappingIterator.h
  textures/OdGiNoiseGenerator.h
  textures/OdGiProceduralGenerator.h)
list(APPEND GIVEC_SOURCES
  textures/OdGiMaterialItem.cpp
  textures/OdGiMaterialTextureEntry.cpp
  textures/OdGiMaterialTextureData.cpp
  textures/OdGiMaterialTextureManager.cpp
  textures/OdGiMapperItem.cpp
  textures/OdGiMapperItemEntry.cpp
  textures/OdGiMappingIterator.cpp
  textures/OdGiNoiseGenerator.cpp
  textures/OdGiProceduralGenerator.cpp)
list(APPEND GIVEC_TESTS
  textures/tests/MaterialItemsTest.cpp
  textures/tests/MaterialTextureEntryTest.cpp
  textures/tests/MaterialTextureManagerTest.cpp
  textures/tests/MapperItemEntryTest.cpp
  textures/tests/MapperItemsTest.cpp
  textures/tests/MappingIteratorsTest.cpp
  textures/tests/NoiseGeneratorTest.cpp
  textures/tests/ProceduralGeneratorTest.cpp)
