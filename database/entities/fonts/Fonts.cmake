# Fonts: SHX fonts and their glyphs.
list(APPEND DBENTITIES_HEADERS
  fonts/OdShxFont.h)
list(APPEND DBENTITIES_SOURCES
  fonts/OdShxFont.cpp
  fonts/OdShxGlyph.cpp)
list(APPEND DBENTITIES_TESTS
  fonts/tests/ShxFontTest.cpp)
