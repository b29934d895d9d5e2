/*
 * Opens one font through FreeType, reads its metrics from the SFNT tables and records which BMP
 * characters it covers. The static open builds the object and runs load, and hands the face out
 * only when load succeeds. Two locks divide the work: the library's mutex guards making and
 * freeing faces, because these change the FT_Library that faces share, and the face's own mutex
 * guards glyph look-ups and the HarfBuzz face, which is made on first demand.
 */
#include "platform/fonts/internal/OpenFace.h"

#include "platform/fonts/internal/TextLibraries.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumdex::fonts {
namespace {

constexpr hb_tag_t kKernTag = HB_TAG('k', 'e', 'r', 'n');

// The casts come before the shifts so that a top byte of 0x80 or more does not overflow a signed
// int. Bytes 00 01 00 0C give 0x0001000C.
std::uint32_t bigEndian32(const unsigned char* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) |
         (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Walks the feature tags in pages of 32. The count is the capacity going in and the number written
// coming out, so it is reset each round: 40 tags without kerning arrive as 32, 8 and then 0, which
// ends the loop.
bool hasGposKerning(hb_face_t* face) {
  unsigned int start = 0;
  for (;;) {
    hb_tag_t tags[32];
    unsigned int count = 32;
    textLibrary().hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, start, &count, tags);
    if (count == 0)
      return false;
    for (unsigned int i = 0; i < count; ++i) {
      if (tags[i] == kKernTag)
        return true;
    }
    start += count;
  }
}

} // namespace

FreeTypeLibrary::~FreeTypeLibrary() {
  if (library)
    textLibrary().FT_Done_FreeType(library);
}

OpenFace::OpenFace(const FaceEntry& entry, std::shared_ptr<FreeTypeLibrary> library)
    : m_entry(entry), m_library(std::move(library)) {}

OpenFace::~OpenFace() {
  if (m_harfBuzz)
    textLibrary().hb_face_destroy(m_harfBuzz);
  if (m_face) {
    // FreeType unlinks the face from its library here, hence the same lock as for FT_New_Face.
    // m_library is released after this body, so the library is still open.
    std::lock_guard lock(m_library->mutex);
    textLibrary().FT_Done_Face(m_face);
  }
}

std::shared_ptr<OpenFace> OpenFace::open(const FaceEntry& entry,
                                         std::shared_ptr<FreeTypeLibrary> library) {
  if (!library || !library->library)
    return nullptr;
  std::shared_ptr<OpenFace> face(new OpenFace(entry, std::move(library)));
  // On failure the last reference goes away here, and the destructor frees whatever load had
  // opened.
  return face->load() ? face : nullptr;
}

bool OpenFace::load() {
  {
    std::lock_guard lock(m_library->mutex);
    if (textLibrary().FT_New_Face(m_library->library, m_entry.file.c_str(), m_entry.index,
                                  &m_face) != 0) {
      // Keeps the destructor from passing a face that was not opened to FT_Done_Face.
      m_face = nullptr;
      return false;
    }
  }
  if (!FT_IS_SCALABLE(m_face) || !FT_IS_SFNT(m_face))
    return false;
  // A symbol font may have no Unicode map. The second result is ignored, so a face with neither
  // map still opens.
  if (textLibrary().FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0)
    textLibrary().FT_Select_Charmap(m_face, FT_ENCODING_MS_SYMBOL);

  struct stat info;
  if (::stat(m_entry.file.c_str(), &info) != 0)
    return false;
  // Must be set before the first readFile, which checks offsets against it.
  m_fileSize = static_cast<std::uint64_t>(info.st_size);
  unsigned char header[12];
  // In a collection the number of fonts is at byte 8 and their 4-byte offsets start at byte 12, so
  // index 2 is read from byte 20. A header that cannot be read counts as no collection.
  if (readFile(0, header, sizeof header) && std::memcmp(header, "ttcf", 4) == 0) {
    m_collection = true;
    const std::uint32_t count = bigEndian32(header + 8);
    unsigned char offset[4];
    // A negative index becomes a huge unsigned number and fails this test too.
    if (static_cast<std::uint32_t>(m_entry.index) >= count ||
        !readFile(12 + 4 * static_cast<std::uint64_t>(m_entry.index), offset, sizeof offset))
      return false;
    m_faceOffset = bigEndian32(offset);
  }

  FaceMetrics& metrics = m_metrics;
  metrics.unitsPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 2048;
  // The table pointer is null when the font lacks the table; the metrics then keep the values they
  // had.
  if (const auto* head =
          static_cast<const TT_Header*>(textLibrary().FT_Get_Sfnt_Table(m_face, FT_SFNT_HEAD))) {
    metrics.boxLeft = head->xMin;
    metrics.boxBottom = head->yMin;
    metrics.boxRight = head->xMax;
    metrics.boxTop = head->yMax;
    metrics.lowestPpem = head->Lowest_Rec_PPEM;
  }
  if (const auto* hhea = static_cast<const TT_HoriHeader*>(
          textLibrary().FT_Get_Sfnt_Table(m_face, FT_SFNT_HHEA))) {
    metrics.ascender = hhea->Ascender;
    metrics.descender = hhea->Descender;
    metrics.lineGap = hhea->Line_Gap;
    metrics.maxAdvance = hhea->advance_Width_Max;
    metrics.caretRise = hhea->caret_Slope_Rise;
    metrics.caretRun = hhea->caret_Slope_Run;
  }
  metrics.winAscent = metrics.ascender;
  metrics.winDescent = -metrics.descender;
  if (const auto* post = static_cast<const TT_Postscript*>(
          textLibrary().FT_Get_Sfnt_Table(m_face, FT_SFNT_POST))) {
    // The angle is 16.16 fixed point and is kept in tenths of a degree: -12 degrees, stored as
    // -786432, gives -120.
    metrics.italicAngle = static_cast<int>(std::lround(post->italicAngle / 65536.0 * 10));
    metrics.underlinePosition = post->underlinePosition;
    metrics.underlineSize = post->underlineThickness;
    metrics.fixedPitch = post->isFixedPitch != 0;
  }
  const auto* os2 =
      static_cast<const TT_OS2*>(textLibrary().FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF) {
    metrics.winAscent = os2->usWinAscent;
    metrics.winDescent = os2->usWinDescent;
    metrics.averageWidth = os2->xAvgCharWidth;
    metrics.weightClass = os2->usWeightClass;
    metrics.selection = os2->fsSelection;
    metrics.embedding = os2->fsType;
    std::memcpy(metrics.panose, os2->panose, sizeof metrics.panose);
    metrics.subscriptX = os2->ySubscriptXSize;
    metrics.subscriptY = os2->ySubscriptYSize;
    metrics.subscriptOffsetX = os2->ySubscriptXOffset;
    metrics.subscriptOffsetY = os2->ySubscriptYOffset;
    metrics.superscriptX = os2->ySuperscriptXSize;
    metrics.superscriptY = os2->ySuperscriptYSize;
    metrics.superscriptOffsetX = os2->ySuperscriptXOffset;
    metrics.superscriptOffsetY = os2->ySuperscriptYOffset;
    metrics.strikeoutSize = os2->yStrikeoutSize;
    metrics.strikeoutPosition = os2->yStrikeoutPosition;
    metrics.unicodeRanges[0] = static_cast<DWORD>(os2->ulUnicodeRange1);
    metrics.unicodeRanges[1] = static_cast<DWORD>(os2->ulUnicodeRange2);
    metrics.unicodeRanges[2] = static_cast<DWORD>(os2->ulUnicodeRange3);
    metrics.unicodeRanges[3] = static_cast<DWORD>(os2->ulUnicodeRange4);
    if (os2->version >= 1) {
      metrics.codePageRanges[0] = static_cast<DWORD>(os2->ulCodePageRange1);
      metrics.codePageRanges[1] = static_cast<DWORD>(os2->ulCodePageRange2);
    }
    if (os2->version >= 2) {
      metrics.xHeight = os2->sxHeight;
      metrics.capHeight = os2->sCapHeight;
      metrics.defaultChar = static_cast<WCHAR>(os2->usDefaultChar);
    }
  } else {
    metrics.weightClass = m_entry.weight;
  }
  if (metrics.averageWidth <= 0)
    metrics.averageWidth = metrics.maxAdvance / 2;
  // Splits the em 4 to 1. Subtracting for the descent keeps the sum exact: 2048 gives 1638 and
  // 410.
  if (metrics.winAscent + metrics.winDescent <= 0) {
    metrics.winAscent = metrics.unitsPerEm * 4 / 5;
    metrics.winDescent = metrics.unitsPerEm - metrics.winAscent;
  }

  FT_UInt glyph = 0;
  bool first = true;
  // FreeType returns the codes in ascending order, so the runs come out sorted and disjoint, and
  // the first code past the BMP can end the loop.
  for (FT_ULong code = textLibrary().FT_Get_First_Char(m_face, &glyph);
       glyph != 0 && code <= 0xFFFF; code = textLibrary().FT_Get_Next_Char(m_face, code, &glyph)) {
    const auto unit = static_cast<char16_t>(code);
    // Codes 41, 42, 43 and 61 (hex) give the runs 41-43 and 61-61. The sum is an int, so 0xFFFF +
    // 1 does not wrap to 0.
    if (!m_bmpRuns.empty() && m_bmpRuns.back().second + 1 == unit)
      m_bmpRuns.back().second = unit;
    else
      m_bmpRuns.emplace_back(unit, unit);
    if (first)
      metrics.firstChar = unit;
    metrics.lastChar = unit;
    first = false;
  }

  metrics.kerning = FT_HAS_KERNING(m_face);
  if (!metrics.kerning) {
    // harfBuzzFace takes m_mutex itself, so load must not hold it here.
    if (hb_face_t* shaping = harfBuzzFace())
      metrics.kerning = hasGposKerning(shaping);
  }
  return true;
}

unsigned OpenFace::glyphIndex(char32_t code) {
  std::lock_guard lock(m_mutex);
  return textLibrary().FT_Get_Char_Index(m_face, code);
}

hb_face_t* OpenFace::harfBuzzFace() {
  std::lock_guard lock(m_mutex);
  if (!m_harfBuzzTried) {
    // Set before the attempt, so a file that fails is not opened again on later calls; they get
    // null at once.
    m_harfBuzzTried = true;
    hb_blob_t* blob = textLibrary().hb_blob_create_from_file_or_fail(m_entry.file.c_str());
    if (blob) {
      m_harfBuzz = textLibrary().hb_face_create(blob, static_cast<unsigned int>(m_entry.index));
      // The HarfBuzz face holds its own reference to the blob.
      textLibrary().hb_blob_destroy(blob);
    }
  }
  return m_harfBuzz;
}

// Succeeds only when all the bytes were read; on failure the buffer may be partly filled. The file
// is opened anew for each call, so no descriptor stays open.
bool OpenFace::readFile(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (offset > m_fileSize && m_fileSize != 0)
    return false;
  const int fd = ::open(m_entry.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    // Zero means the end of the file. Both that and an error leave done short of size, so the call
    // fails.
    if (got <= 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done == size;
}

} // namespace lumdex::fonts
