# Traits: the colour and transparency words, the colour interface, the sub-entity traits record,
# the layer traits taker, the material traits and their cache.
list(APPEND GIVEC_HEADERS
  traits/OdCmColorBase.h
  traits/OdCmPackedColor.h
  traits/OdGiLayerTraitsTaker.h
  traits/OdGiMaterialTraits.h
  traits/OdGiSubEntityTraitsValues.h
  traits/OdGiTraitsCache.h)
list(APPEND GIVEC_SOURCES
  traits/OdCmColorBase.cpp
  traits/OdCmPackedColor.cpp
  traits/OdGiLayerTraitsTaker.cpp
  traits/OdGiMaterialTraits.cpp
  traits/OdGiSubEntityTraitsValues.cpp)
list(APPEND GIVEC_TESTS
  traits/tests/TraitsRecordsTest.cpp)
