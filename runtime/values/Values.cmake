# Variants, time stamps, the units formatter, palettes and rounding.
list(APPEND RUNTIME_HEADERS
  values/OdRoundToInt.h
  values/OdVariant.h
  values/OdRxVariant.h
  values/OdJulianDateTime.h
  values/OdUnitsFormatter.h
  values/OdPalette.h
  values/OdRxRandom.h
)
list(APPEND RUNTIME_SOURCES
  values/OdRoundToInt.cpp
  values/OdVariant.cpp
  values/OdRxVariant.cpp
  values/OdJulianDateTime.cpp
  values/OdUnitsFormatter.cpp
  values/OdUnitsFormatterParse.cpp
  values/OdPalette.cpp
  values/OdRxRandom.cpp
)
list(APPEND RUNTIME_TESTS
  values/tests/VariantTest.cpp
  values/tests/TimeStampTest.cpp
  values/tests/UnitsTest.cpp
  values/tests/PaletteTest.cpp
  values/tests/RandomTest.cpp
)
