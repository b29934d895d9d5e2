# Textures: the noise generator and the procedural texture generator of wood and marble.
list(APPEND GIVEC_HEADERS
  textures/OdGiNoiseGenerator.h
  textures/OdGiProceduralGenerator.h)
list(APPEND GIVEC_SOURCES
  textures/OdGiNoiseGenerator.cpp
  textures/OdGiProceduralGenerator.cpp)
list(APPEND GIVEC_TESTS
  textures/tests/NoiseGeneratorTest.cpp
  textures/tests/ProceduralGeneratorTest.cpp)
