# Fonts: SHX fonts and their glyphs, the built-in fonts, the font table, the font services and
# the fonts' start-up and shutdown.
list(APPEND DBENTITIES_HEADERS
  fonts/OdBuiltInFontData.h
  fonts/OdDbFontServices.h
  fonts/OdFontModule.h
  fonts/OdFontTable.h
  fonts/OdShxFont.h
  fonts/OdTrueTypeFont.h)
list(APPEND DBENTITIES_SOURCES
  fonts/OdBuiltInFontData.cpp
  fonts/OdDbFontServices.cpp
  fonts/OdFontModule.cpp
  fonts/OdFontTable.cpp
  fonts/OdShxFont.cpp
  fonts/OdShxGlyph.cpp
  fonts/OdTrueTypeFont.cpp
  fonts/OdTtfGlyph.cpp
  fonts/internal/OdTtfFace.h)
list(APPEND DBENTITIES_TESTS
  fonts/tests/ShxFontTest.cpp
  fonts/tests/ShxGlyphTest.cpp
  fonts/tests/FontServicesTest.cpp
  fonts/tests/ProgramFontsTest.cpp
  fonts/tests/TrueTypeFontTest.cpp)
