# Textures: the texture mapper entry and its iterators, the noise generator and the procedural
# texture generator of wood and marble.
list(APPEND GIVEC_HEADERS
  textures/OdGiMapperItemEntry.h
  textures/OdGiMappingIterator.h
  textures/OdGiNoiseGenerator.h
  textures/OdGiProceduralGenerator.h)
list(APPEND GIVEC_SOURCES
  textures/OdGiMapperItemEntry.cpp
  textures/OdGiMappingIterator.cpp
  textures/OdGiNoiseGenerator.cpp
  textures/OdGiProceduralGenerator.cpp)
list(APPEND GIVEC_TESTS
  textures/tests/MapperItemEntryTest.cpp
  textures/tests/MappingIteratorsTest.cpp
  textures/tests/NoiseGeneratorTest.cpp
  textures/tests/ProceduralGeneratorTest.cpp)
