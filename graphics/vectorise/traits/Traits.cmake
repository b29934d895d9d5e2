# Traits: the colour and transparency words, the colour interface, the sub-entity traits record,
# the layer traits taker, the material traits and their cache.
list(APPEND GIVEC_HEADERS
  traits/OdCmColorBase.h
  traits/OdCmPackedColor.h
  traits/OdGiLayerTraitsTaker.h
  traits/OdGiLightTraits.h
  traits/OdGiLightTraitsImpl.h
  traits/OdGiMaterialTraits.h
  traits/OdGiRenderTraits.h
  traits/OdGiSubEntityTraitsForData.h
  traits/OdGiSubEntityTraitsValues.h
  traits/OdGiTraitsCache.h)
list(APPEND GIVEC_SOURCES
  traits/OdCmColorBase.cpp
  traits/OdCmPackedColor.cpp
  traits/OdGiLayerTraitsTaker.cpp
  traits/OdGiLightTraits.cpp
  traits/OdGiMaterialTraits.cpp
  traits/OdGiRenderTraits.cpp
  traits/OdGiSubEntityTraitsForData.cpp
  traits/OdGiSubEntityTraitsValues.cpp)
list(APPEND GIVEC_TESTS
  traits/tests/LightTraitsTest.cpp
  traits/tests/TraitsRecordsTest.cpp)
