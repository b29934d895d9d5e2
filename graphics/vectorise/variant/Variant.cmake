# Variant: the typed value of visual-style properties and texture definitions.
list(APPEND GIVEC_HEADERS
  variant/OdGiVariant.h)
list(APPEND GIVEC_SOURCES
  variant/OdGiVariant.cpp)
list(APPEND GIVEC_TESTS
  variant/tests/GiVariantTest.cpp)
