# GDI fonts over fontconfig, FreeType, HarfBuzz and ICU, the font-link service's faces and the
# Windows fonts folder.
find_package(Freetype REQUIRED)
find_package(harfbuzz REQUIRED)
# i18n: the day, month and AM/PM names of the locale date and time stand-in (win32/time).
find_package(ICU REQUIRED COMPONENTS uc i18n)

list(APPEND PLATFORM_HEADERS
  fonts/WinDC.h
  fonts/WinDeviceContext.h
  fonts/WinFont.h
  fonts/WinFontLink.h
  fonts/WinGdiObjects.h
  fonts/WinGdiRecords.h
  fonts/WinGdiTypes.h)
list(APPEND PLATFORM_SOURCES
  fonts/FontSubstitutes.def
  fonts/internal/FontObject.h
  fonts/internal/FontSubstitutes.h
  fonts/internal/FontSystem.h
  fonts/internal/OpenFace.h
  fonts/internal/OutlineRecords.h
  fonts/FontSubstitutes.cpp
  fonts/FontSystem.cpp
  fonts/OpenFace.cpp
  fonts/WinDC.cpp
  fonts/WinFont.cpp
  fonts/WinGlyphOutline.cpp
  fonts/WinTextPlacement.cpp)
list(APPEND PLATFORM_PRIVATE_DEPENDS
  Freetype::Freetype
  harfbuzz::harfbuzz
  ICU::uc
  ICU::i18n)
list(APPEND PLATFORM_TESTS
  fonts/tests/FontTestSupport.h
  fonts/tests/CharacterPlacementTest.cpp
  fonts/tests/FontEnumTest.cpp
  fonts/tests/FontLinkTest.cpp
  fonts/tests/FontSubstitutesTest.cpp
  fonts/tests/FontsFolderTest.cpp
  fonts/tests/GlyphOutlineTest.cpp
  fonts/tests/TextMetricsTest.cpp)
# The tests read the font files with FreeType and find them with fontconfig on their own.
list(APPEND PLATFORM_TEST_DEPENDS
  Freetype::Freetype
  Fontconfig::Fontconfig)
