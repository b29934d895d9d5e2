/*
 * Compares what the font functions report for a selected font with the values in the font file,
 * which FaceFile reads through FreeType. The expected numbers are scaled from font units to the
 * requested height, or the font is made as tall as its em so that they match without scaling. The
 * later tests do the same for the variable-sized answers, where one call asks for the size and a
 * second fills the buffer: outline metrics and character ranges. Raw font data is checked byte by
 * byte against the file, for a single font and for a face inside a collection.
 */
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fonttest;

// Puts the first letter in the lowest byte, as GetFontData expects: "head" becomes 0x64616568, the
// reverse of FT_MAKE_TAG's 0x68656164. The array of 5 admits only four-letter literals, and the
// unsigned casts keep a high character from spreading its sign bit.
constexpr DWORD tableTag(const char (&name)[5]) {
  return static_cast<DWORD>(static_cast<unsigned char>(name[0])) |
         (static_cast<DWORD>(static_cast<unsigned char>(name[1])) << 8) |
         (static_cast<DWORD>(static_cast<unsigned char>(name[2])) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(name[3])) << 24);
}

TEST(TextMetrics, CellHeightScalesTheWindowsMetrics) {
  REQUIRE_FONT(liberationSans());
  const FaceFile file(liberationSans());
  const TT_OS2& os2 = file.os2();
  const double cell = os2.usWinAscent + os2.usWinDescent;
  // A positive height is the whole cell. With a cell of 2000 units the scale would be 0.5, and an
  // ascent of 1600 units would be 800 pixels.
  const double scale = 1000 / cell;
  const Font font(logFont(u"Arial", 1000));
  Dc dc;
  dc.select(font);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NEAR(tm.tmAscent, os2.usWinAscent * scale, 1);
  EXPECT_NEAR(tm.tmDescent, os2.usWinDescent * scale, 1);
  EXPECT_NEAR(tm.tmAveCharWidth, os2.xAvgCharWidth * scale, 1);
  // Exact, although ascent and descent are each rounded: the height must be the sum of the rounded
  // values, and may therefore miss 1000 by one.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_NEAR(tm.tmHeight, 1000, 1);
  EXPECT_NEAR(tm.tmInternalLeading, tm.tmHeight - file.unitsPerEm() * scale, 1);
  EXPECT_EQ(tm.tmFirstChar, 0x20);
  EXPECT_GE(tm.tmLastChar, 0xFB02);
  EXPECT_EQ(tm.tmBreakChar, 0x20);
  EXPECT_EQ(tm.tmDefaultChar, os2.usDefaultChar);
  // The low four bits are flags and the high four the family. TMPF_FIXED_PITCH has the opposite
  // sense of its name: set means that the widths vary.
  EXPECT_EQ(tm.tmPitchAndFamily & 0x0F, TMPF_VECTOR | TMPF_TRUETYPE | TMPF_FIXED_PITCH);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_EQ(tm.tmDigitizedAspectX, 96);

  // A negative height is the em: at one pixel per font unit the values are the table's own.
  const Font em(logFont(u"Arial", -file.unitsPerEm()));
  dc.select(em);
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmAscent, os2.usWinAscent);
  EXPECT_EQ(tm.tmDescent, os2.usWinDescent);
  EXPECT_EQ(tm.tmAveCharWidth, os2.xAvgCharWidth);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - file.unitsPerEm());

  // A width stretches the font to that average width.
  LOGFONTW wide = logFont(u"Arial", 100);
  wide.lfWidth = 120;
  const Font stretched(wide);
  dc.select(stretched);
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NEAR(tm.tmAveCharWidth, 120, 1);
  // Only the horizontal scale follows lfWidth; the height stays as requested.
  EXPECT_NEAR(tm.tmHeight, 100, 1);
}

TEST(TextMetrics, FixedPitchClearsThePitchBit) {
  const std::string mono = installedFile("Liberation Mono", "Regular");
  REQUIRE_FONT(mono);
  const Font font(logFont(u"Courier New", 20));
  Dc dc;
  dc.select(font);
  EXPECT_TRUE(selectedFileIs(dc, mono));
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
}

TEST(TextMetrics, OutlineMetricsComeFromTheTables) {
  REQUIRE_FONT(liberationSans());
  const FaceFile file(liberationSans());
  // The em size comes from the regular file, while the values below are the bold file's own.
  // Equality without scaling needs both to share that em size.
  const Font font(logFont(u"Arial", -file.unitsPerEm(), FW_BOLD));
  Dc dc;
  dc.select(font);
  const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  // The names follow the structure in the same buffer, so the full size must exceed it.
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<unsigned char> buffer(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  ASSERT_EQ(GetOutlineTextMetricsW(dc, size, otm), size);
  EXPECT_EQ(otm->otmSize, size);
  const FaceFile bold(liberationSansBold());
  // The table belongs to the FreeType face, so the pointer is good only while `bold` lives.
  const auto* boldHhea =
      static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(bold.face(), FT_SFNT_HHEA));
  EXPECT_EQ(otm->otmAscent, boldHhea->Ascender);
  EXPECT_EQ(otm->otmDescent, boldHhea->Descender);
  EXPECT_EQ(otm->otmsCapEmHeight, static_cast<UINT>(bold.os2().sCapHeight));
  EXPECT_EQ(otm->otmEMSquare, static_cast<UINT>(bold.unitsPerEm()));
  EXPECT_EQ(otm->otmTextMetrics.tmWeight, FW_BOLD);
  // The name fields hold byte offsets from the start of the structure, not addresses: a value of
  // 300 means 300 bytes into the buffer.
  const auto name = [&](char* offset) {
    return std::u16string(reinterpret_cast<const char16_t*>(
        buffer.data() + reinterpret_cast<std::uintptr_t>(offset)));
  };
  EXPECT_EQ(name(otm->otmpFamilyName), u"Arial");
  EXPECT_EQ(name(otm->otmpStyleName), u"Bold");
  EXPECT_EQ(name(otm->otmpFaceName), u"Arial Bold");

  // A buffer for the structure alone gets the structure.
  OUTLINETEXTMETRICW only{};
  EXPECT_EQ(GetOutlineTextMetricsW(dc, sizeof only, &only), sizeof only);
  EXPECT_EQ(only.otmAscent, otm->otmAscent);
}

TEST(TextMetrics, UnicodeRangesFollowTheCharacterMap) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 20));
  Dc dc;
  dc.select(font);
  const DWORD size = GetFontUnicodeRanges(dc, nullptr);
  ASSERT_GE(size, sizeof(GLYPHSET));
  std::vector<unsigned char> buffer(size);
  auto* set = reinterpret_cast<GLYPHSET*>(buffer.data());
  ASSERT_EQ(GetFontUnicodeRanges(dc, set), size);
  EXPECT_EQ(set->cbThis, size);
  // The structure declares its ranges as a trailing array, so the size is counted from where that
  // array begins.
  EXPECT_EQ(size, offsetof(GLYPHSET, ranges) + set->cRanges * sizeof(WCRANGE));
  const auto* ranges = reinterpret_cast<const WCRANGE*>(buffer.data() + offsetof(GLYPHSET, ranges));
  const FaceFile file(liberationSans());
  DWORD total = 0;
  // The lowest start the next range may have. One more than the end is asked for, so that touching
  // ranges must have been joined: 95 characters from 0x20 end at 0x7E, and the next range may
  // begin at 0x80 but not at 0x7F.
  unsigned next = 0;
  for (DWORD i = 0; i < set->cRanges; ++i) {
    EXPECT_GE(ranges[i].wcLow, next) << "ascending and apart";
    for (unsigned code = ranges[i].wcLow; code < ranges[i].wcLow + ranges[i].cGlyphs; ++code)
      EXPECT_NE(FT_Get_Char_Index(file.face(), code), 0u) << code;
    next = ranges[i].wcLow + ranges[i].cGlyphs + 1u;
    total += ranges[i].cGlyphs;
  }
  EXPECT_EQ(set->cGlyphsSupported, total);
  EXPECT_EQ(ranges[0].wcLow, 0x20);
  EXPECT_EQ(ranges[0].cGlyphs, 0x7F - 0x20);
}

TEST(TextMetrics, FontDataReadsTablesAndFiles) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 20));
  Dc dc;
  dc.select(font);
  const std::vector<unsigned char> file = fileBytes(liberationSans());
  EXPECT_EQ(fontData(dc), file);

  const FaceFile face(liberationSans());
  FT_ULong length = 0;
  // Without a buffer, FreeType only stores the table's length; the second call loads the bytes.
  ASSERT_EQ(FT_Load_Sfnt_Table(face.face(), FT_MAKE_TAG('h', 'e', 'a', 'd'), 0, nullptr, &length),
            0);
  std::vector<unsigned char> head(length);
  FT_Load_Sfnt_Table(face.face(), FT_MAKE_TAG('h', 'e', 'a', 'd'), 0, head.data(), &length);
  EXPECT_EQ(fontData(dc, tableTag("head")), head);

  unsigned char part[4];
  EXPECT_EQ(GetFontData(dc, tableTag("head"), 12, part, sizeof part), 4u);
  EXPECT_EQ(std::memcmp(part, head.data() + 12, 4), 0) << "the magic number";
  // An offset right at the end leaves 0 bytes and is valid; one byte further is an error.
  EXPECT_EQ(GetFontData(dc, tableTag("head"), static_cast<DWORD>(length), nullptr, 0), 0u);
  EXPECT_EQ(GetFontData(dc, tableTag("head"), static_cast<DWORD>(length) + 1, part, 4), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc, tableTag("ZZZZ"), 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc, tableTag("ttcf"), 0, nullptr, 0), GDI_ERROR) << "no collection";
}

TEST(TextMetrics, FontDataOfACollectionFace) {
  REQUIRE_FONT(microHei());
  int index = -1;
  const std::string mono = installedFile("WenQuanYi Micro Hei Mono", "Regular", &index);
  ASSERT_EQ(mono, microHei());
  ASSERT_EQ(index, 1);
  const Font font(logFont(u"WenQuanYi Micro Hei Mono", 20));
  Dc dc;
  dc.select(font);
  const std::vector<unsigned char> file = fileBytes(microHei());
  // The offset read below takes up bytes 16 to 19.
  ASSERT_GT(file.size(), 20u);
  const std::vector<unsigned char> whole = fontData(dc, tableTag("ttcf"));
  EXPECT_EQ(whole, file);
  // The second face starts at its own offset table.
  const auto bigEndian = [&](std::size_t at) {
    return (std::uint32_t(file[at]) << 24) | (std::uint32_t(file[at + 1]) << 16) |
           (std::uint32_t(file[at + 2]) << 8) | file[at + 3];
  };
  // A collection begins with three 4-byte fields and then lists one offset for each face: the
  // first at byte 12, the second at byte 16.
  const std::uint32_t offset = bigEndian(16);
  const std::vector<unsigned char> face = fontData(dc);
  // The data runs from the face's offset to the end of the file, not to the end of the face: 1000
  // bytes with an offset of 40 would give 960.
  ASSERT_EQ(face.size(), file.size() - offset);
  // These four bytes are the version 1.0 that opens a TrueType offset table, a sign that the data
  // starts at the right place.
  EXPECT_EQ(face[0], 0x00);
  EXPECT_EQ(face[1], 0x01);
  EXPECT_EQ(face[2], 0x00);
  EXPECT_EQ(face[3], 0x00);
  EXPECT_TRUE(std::equal(face.begin(), face.end(), file.begin() + offset));
}

} // namespace
