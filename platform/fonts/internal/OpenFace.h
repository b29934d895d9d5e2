#pragma once
// An opened face: the FreeType face, its HarfBuzz face and the metrics of its tables in font
// units. Shared by every font made from it; FreeType calls on the face run under its lock.

#include "platform/fonts/internal/FontSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct hb_face_t;

namespace lumdex::fonts {

struct FreeTypeLibrary;

// The table values the GDI metrics come from, in font units.
struct FaceMetrics {
  int unitsPerEm = 2048;
  int winAscent = 0;  // usWinAscent, else the hhea ascender
  int winDescent = 0; // usWinDescent, else minus the hhea descender
  int ascender = 0;   // hhea
  int descender = 0;  // hhea, negative below the baseline
  int lineGap = 0;    // hhea
  int averageWidth = 0;
  int maxAdvance = 0;
  int capHeight = 0;
  int xHeight = 0;
  int weightClass = 400;
  unsigned selection = 0; // fsSelection
  unsigned embedding = 0; // fsType
  BYTE panose[10] = {};
  bool fixedPitch = false;
  int italicAngle = 0; // tenths of a degree
  int caretRise = 1;
  int caretRun = 0;
  int boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;
  int lowestPpem = 0;
  int subscriptX = 0, subscriptY = 0, subscriptOffsetX = 0, subscriptOffsetY = 0;
  int superscriptX = 0, superscriptY = 0, superscriptOffsetX = 0, superscriptOffsetY = 0;
  int strikeoutSize = 0, strikeoutPosition = 0;
  int underlineSize = 0, underlinePosition = 0;
  DWORD unicodeRanges[4] = {};
  DWORD codePageRanges[2] = {};
  WCHAR defaultChar = 0x1F;
  WCHAR firstChar = 0;
  WCHAR lastChar = 0;
  bool kerning = false;
};

class OpenFace {
public:
  // Opens the face under the library's lock; null when FreeType cannot.
  static std::shared_ptr<OpenFace> open(const FaceEntry& entry,
                                        std::shared_ptr<FreeTypeLibrary> library);
  ~OpenFace();
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;

  const FaceEntry& entry() const { return m_entry; }
  const FaceMetrics& metrics() const { return m_metrics; }

  // Held while the FreeType face is used.
  std::mutex& mutex() { return m_mutex; }
  FT_Face face() const { return m_face; }

  // The glyph of a code point; 0 when the character map lacks it. Takes the lock.
  unsigned glyphIndex(char32_t code);
  // Runs of BMP characters the character map holds: first and last code of each, ascending.
  const std::vector<std::pair<char16_t, char16_t>>& bmpRuns() const { return m_bmpRuns; }
  // The HarfBuzz face over the same file; null when HarfBuzz cannot read it.
  hb_face_t* harfBuzzFace();

  // Offset of the face's offset table in its file (non-zero for later faces of a collection),
  // whether the file is a collection, and the file's size.
  std::uint64_t faceOffset() const { return m_faceOffset; }
  bool inCollection() const { return m_collection; }
  std::uint64_t fileSize() const { return m_fileSize; }
  // Reads bytes of the file; false when they are not all there.
  bool readFile(std::uint64_t offset, void* buffer, std::size_t size) const;

private:
  OpenFace(const FaceEntry& entry, std::shared_ptr<FreeTypeLibrary> library);
  bool load();

  FaceEntry m_entry;
  std::shared_ptr<FreeTypeLibrary> m_library;
  std::mutex m_mutex;
  FT_Face m_face = nullptr;
  hb_face_t* m_harfBuzz = nullptr;
  bool m_harfBuzzTried = false;
  FaceMetrics m_metrics;
  std::vector<std::pair<char16_t, char16_t>> m_bmpRuns;
  std::uint64_t m_faceOffset = 0;
  bool m_collection = false;
  std::uint64_t m_fileSize = 0;
};

// The process's FreeType library. Faces keep it alive; creating and releasing faces take its lock.
struct FreeTypeLibrary {
  FT_Library library = nullptr;
  std::mutex mutex;
  ~FreeTypeLibrary();
};

} // namespace lumdex::fonts
