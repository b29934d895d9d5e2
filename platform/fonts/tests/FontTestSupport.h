#pragma once
// Helpers of the font tests: device contexts and fonts that clean up after themselves, and the
// files of the faces the install script installs (fonts-dejavu-core, fonts-liberation2,
// fonts-wqy-microhei), found with fontconfig itself. A missing face fails the test.

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fonttest {

// A memory device context, deleted with the scope.
class Dc {
public:
  Dc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~Dc() {
    if (m_previous)
      SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
  }
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;
  operator HDC() const { return m_dc; }

  // Selects the font; the first font the context had comes back at the end.
  void select(HFONT font) {
    HGDIOBJ previous = SelectObject(m_dc, font);
    if (!m_previous)
      m_previous = previous;
  }

private:
  HDC m_dc;
  HGDIOBJ m_previous = nullptr;
};

// A font deleted with the scope.
class Font {
public:
  explicit Font(const LOGFONTW& logFont) : m_font(CreateFontIndirectW(&logFont)) {}
  ~Font() {
    if (m_font)
      DeleteObject(m_font);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  operator HFONT() const { return m_font; }

private:
  HFONT m_font;
};

inline LOGFONTW logFont(const std::u16string& face, LONG height, LONG weight = FW_NORMAL,
                        bool italic = false, BYTE charSet = ANSI_CHARSET) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  font.lfCharSet = charSet;
  const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  face.copy(font.lfFaceName, length);
  return font;
}

// fontconfig's view of the installed fonts, loaded once for the tests and released at exit.
inline FcConfig* testConfig() {
  struct Holder {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Holder() { FcConfigDestroy(config); }
  };
  static Holder holder;
  return holder.config;
}

// The file of an installed face of that family and style, or "" when fontconfig has none.
inline std::string installedFile(const char* family, const char* style, int* index = nullptr) {
  FcConfig* config = testConfig();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  std::string file;
  if (set && set->nfont > 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(set->fonts[0], FC_FILE, 0, &value) == FcResultMatch)
      file = reinterpret_cast<const char*>(value);
    if (index)
      FcPatternGetInteger(set->fonts[0], FC_INDEX, 0, index);
  }
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// Whether fontconfig lists a family of that name.
inline bool installedFamily(const char* family) {
  FcConfig* config = testConfig();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

inline const std::string& liberationSans() {
  static const std::string file = installedFile("Liberation Sans", "Regular");
  return file;
}
inline const std::string& liberationSansBold() {
  static const std::string file = installedFile("Liberation Sans", "Bold");
  return file;
}
inline const std::string& liberationSansItalic() {
  static const std::string file = installedFile("Liberation Sans", "Italic");
  return file;
}
inline const std::string& microHei() {
  static const std::string file = installedFile("WenQuanYi Micro Hei", "Regular");
  return file;
}
inline const std::string& dejaVuSans() {
  static const std::string file = installedFile("DejaVu Sans", "Book");
  return file;
}

// Fails the test when a face the install script installs is missing.
#define REQUIRE_FONT(file) ASSERT_FALSE((file).empty()) << "a font of the install script is missing"

// A font file opened with FreeType on its own, for the values a test expects.
class FaceFile {
public:
  explicit FaceFile(const std::string& path, int index = 0) {
    FT_Init_FreeType(&m_library);
    if (FT_New_Face(m_library, path.c_str(), index, &m_face) != 0)
      m_face = nullptr;
  }
  ~FaceFile() {
    if (m_face)
      FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  FaceFile(const FaceFile&) = delete;
  FaceFile& operator=(const FaceFile&) = delete;

  FT_Face face() const { return m_face; }
  const TT_OS2& os2() const {
    return *static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
  }
  int unitsPerEm() const { return m_face->units_per_EM; }
  // The advance of a character in font units.
  long advance(char32_t code) const {
    FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, code), FT_LOAD_NO_SCALE);
    return m_face->glyph->metrics.horiAdvance;
  }

private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

inline std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The whole font data of the selected font (the face from its offset table on).
inline std::vector<unsigned char> fontData(HDC dc, DWORD table = 0) {
  const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size == GDI_ERROR)
    return {};
  std::vector<unsigned char> data(size);
  if (size != 0 && GetFontData(dc, table, 0, data.data(), size) != size)
    return {};
  return data;
}

// Whether the font selected into the device context was read from the (single-face) file.
inline bool selectedFileIs(HDC dc, const std::string& path) {
  return !path.empty() && fontData(dc) == fileBytes(path);
}

// The identity MAT2.
inline MAT2 identity() {
  MAT2 matrix{};
  matrix.eM11.value = 1;
  matrix.eM22.value = 1;
  return matrix;
}

inline double fixedValue(const FIXED& value) {
  return value.value + value.fract / 65536.0;
}

} // namespace fonttest
