# GDI fonts over fontconfig, FreeType, HarfBuzz and ICU, the font-link service's faces and the
# Windows fonts folder. The platform library reaches those libraries through the text module
# (TextModule.cpp, lumdex_text.so), loaded the first time a face is looked for or a date named.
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
  fonts/internal/TextLibraries.h
  fonts/FontSubstitutes.cpp
  fonts/FontSystem.cpp
  fonts/OpenFace.cpp
  fonts/TextLibraries.cpp
  fonts/WinDC.cpp
  fonts/WinFont.cpp
  fonts/WinGlyphOutline.cpp
  fonts/WinTextPlacement.cpp)
# The platform library compiles against their headers only; the module links them.
set(PLATFORM_TEXT_INCLUDES
  $<TARGET_PROPERTY:Fontconfig::Fontconfig,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Freetype::Freetype,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:harfbuzz::harfbuzz,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:ICU::uc,INTERFACE_INCLUDE_DIRECTORIES>)
set(PLATFORM_TEXT_MODULE_SOURCES fonts/TextModule.cpp)
set(PLATFORM_TEXT_MODULE_DEPENDS
  Fontconfig::Fontconfig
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
