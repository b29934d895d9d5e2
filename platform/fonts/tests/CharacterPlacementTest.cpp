/*
 * Checks GetCharacterPlacementW and GetFontLanguageInfo against real installed faces. A test
 * selects a Font into a Dc, then place() runs one call with output arrays attached and hands back
 * plain values to compare. Expected values come from other calls on the same context, such as
 * GetGlyphIndicesW and GetTextMetricsW, or from a second placement with other flags. The font has
 * to be selected before place() is called, because the call measures with whatever the context
 * holds at that moment.
 */
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace fonttest;

// The arrays do not share one index. glyphs is indexed by glyph and cut to the reported count,
// while dx, order and carets are indexed by UTF-16 unit of the input. order[i] is the position in
// glyphs of the glyph for unit i. dx keeps its full room, so sums over it must stop at the text
// length.
struct Placement {
  DWORD result = 0;
  std::vector<WCHAR> glyphs;
  std::vector<int> dx;
  std::vector<UINT> order;
  std::vector<int> carets;
  std::u16string out;
};

Placement place(HDC dc, const std::u16string& text, DWORD flags) {
  Placement placement;
  // Leaves room for more glyphs than characters: "Wave" gets 4 * 3 / 2 + 1 = 7 entries.
  const std::size_t room = text.size() * 3 / 2 + 1;
  placement.glyphs.assign(room, 0);
  placement.dx.assign(room, -1);
  placement.order.assign(text.size(), 0);
  placement.carets.assign(text.size(), 0);
  placement.out.assign(text.size(), u'?');
  GCP_RESULTSW results{};
  results.lStructSize = sizeof results;
  results.lpGlyphs = placement.glyphs.data();
  results.lpDx = placement.dx.data();
  results.lpOrder = placement.order.data();
  results.lpCaretPos = placement.carets.data();
  results.lpOutString = placement.out.data();
  // nGlyphs works both ways: it carries the capacity in and the number of glyphs out, which the
  // resize below relies on.
  results.nGlyphs = static_cast<UINT>(room);
  placement.result =
      GetCharacterPlacementW(dc, text.c_str(), static_cast<int>(text.size()), 0, &results, flags);
  placement.glyphs.resize(results.nGlyphs);
  return placement;
}

// Widens the WORD indices to WCHAR so that the result compares directly with Placement::glyphs.
std::vector<WCHAR> mappedIndices(HDC dc, const std::u16string& text) {
  std::vector<WORD> indices(text.size());
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), indices.data(), 0);
  return std::vector<WCHAR>(indices.begin(), indices.end());
}

TEST(CharacterPlacement, LanguageInfoFollowsTheCharacterSet) {
  REQUIRE_FONT(dejaVuSans());
  REQUIRE_FONT(microHei());
  struct Row {
    const char16_t* face;
    BYTE charSet;
    DWORD flags; // without GCP_USEKERNING
  };
  const Row rows[] = {
      {u"DejaVu Sans", ANSI_CHARSET, 0},
      {u"DejaVu Sans", RUSSIAN_CHARSET, 0},
      {u"WenQuanYi Micro Hei", GB2312_CHARSET, GCP_DBCS},
      {u"WenQuanYi Micro Hei", CHINESEBIG5_CHARSET, GCP_DBCS},
      {u"DejaVu Sans", HEBREW_CHARSET, GCP_REORDER | GCP_DIACRITIC},
      {u"DejaVu Sans", ARABIC_CHARSET,
       GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_KASHIDA | GCP_DIACRITIC},
      // A face without Arabic text answers for its own set.
      {u"Liberation Sans", ARABIC_CHARSET, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.charSet));
    const Font font(logFont(row.face, 20, FW_NORMAL, false, row.charSet));
    Dc dc;
    dc.select(font);
    // Whether the kerning bit is set depends on the face, so it is masked here and checked on its
    // own below.
    EXPECT_EQ(GetFontLanguageInfo(dc) & ~GCP_USEKERNING, row.flags);
  }
  const Font kerned(logFont(u"Arial", 20));
  Dc dc;
  dc.select(kerned);
  EXPECT_EQ(GetFontLanguageInfo(dc), GCP_USEKERNING) << "Liberation Sans kerns";
  EXPECT_EQ(GetFontLanguageInfo(nullptr), GCP_ERROR);
}

TEST(CharacterPlacement, PlainTextKeepsOneGlyphPerCharacter) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 100));
  Dc dc;
  dc.select(font);
  const std::u16string text = u"Wave";
  Placement plain = place(dc, text, 0);
  ASSERT_NE(plain.result, 0u);
  EXPECT_EQ(plain.glyphs, mappedIndices(dc, text));
  EXPECT_EQ(plain.order, (std::vector<UINT>{0, 1, 2, 3}));
  // dx has 7 entries for these 4 characters, so only the first four are summed.
  const int width = std::accumulate(plain.dx.begin(), plain.dx.begin() + 4, 0);
  // The result packs two numbers: the width in the low word and the height in the high word.
  EXPECT_EQ(plain.result & 0xFFFF, static_cast<DWORD>(width));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  EXPECT_EQ(plain.result >> 16, static_cast<DWORD>(metrics.tmHeight));
  EXPECT_EQ(plain.carets, (std::vector<int>{0, plain.dx[0], plain.dx[0] + plain.dx[1],
                                            plain.dx[0] + plain.dx[1] + plain.dx[2]}));
  EXPECT_EQ(plain.out, text);
  const MAT2 matrix = identity();
  GLYPHMETRICS w{};
  GetGlyphOutlineW(dc, u'W', GGO_METRICS, &w, 0, nullptr, &matrix);
  EXPECT_NEAR(plain.dx[0], w.gmCellIncX, 1);

  // Kerning pulls "Wa" together only when asked; the character extra widens every advance.
  const Placement kerned = place(dc, text, GCP_USEKERNING | GCP_GLYPHSHAPE);
  EXPECT_LT(kerned.dx[0], plain.dx[0]);
  SetTextCharacterExtra(dc, 5);
  const Placement spaced = place(dc, text, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(spaced.dx[i], plain.dx[i] + 5);
  // Four characters with 5 extra pixels each make 20.
  EXPECT_EQ(spaced.result & 0xFFFF, static_cast<DWORD>(width + 20));

  // A surrogate pair is one glyph; its second unit advances nothing.
  const Placement pair = place(dc, u"A\U0001F600B", 0);
  // The extra of 5 is still set on this context, so a zero dx[2] also shows that the second unit
  // gets no extra.
  EXPECT_EQ(pair.glyphs.size(), 3u);
  EXPECT_EQ(pair.dx[2], 0);
  EXPECT_GT(pair.dx[1], 0);

  GCP_RESULTSW old{};
  // Nine 4-byte fields make 36; with 8-byte pointers the structure is larger, and the call has to
  // refuse the short size.
  old.lStructSize = 36; // the 32-bit layout
  EXPECT_EQ(GetCharacterPlacementW(dc, u"A", 1, 0, &old, 0), 0u);
}

TEST(CharacterPlacement, LigaturesOnlyWhenAsked) {
  REQUIRE_FONT(dejaVuSans());
  const Font font(logFont(u"DejaVu Sans", 40));
  Dc dc;
  dc.select(font);
  const std::u16string text = u"office";
  EXPECT_EQ(place(dc, text, 0).glyphs.size(), 6u);
  EXPECT_EQ(place(dc, text, GCP_GLYPHSHAPE).glyphs.size(), 6u);
  const Placement ligated = place(dc, text, GCP_GLYPHSHAPE | GCP_LIGATE);
  // An "ff" ligature would leave 5 glyphs and an "ffi" ligature 4; either passes.
  EXPECT_LT(ligated.glyphs.size(), 6u);
  // Every character maps to a glyph; those of the ligature to the same one.
  EXPECT_EQ(ligated.order[0], 0u);
  EXPECT_EQ(ligated.order[5], ligated.glyphs.size() - 1);
  EXPECT_EQ(ligated.order[1], ligated.order[2]);
}

TEST(CharacterPlacement, ArabicIsShapedAndReordered) {
  REQUIRE_FONT(dejaVuSans());
  const Font font(logFont(u"DejaVu Sans", 40, FW_NORMAL, false, ARABIC_CHARSET));
  Dc dc;
  dc.select(font);
  const DWORD flags = GetFontLanguageInfo(dc);
  ASSERT_NE(flags & GCP_REORDER, 0u);
  const std::u16string word = u"\u0628\u064A\u062A"; // beh yeh teh: initial, medial, final
  const Placement shaped = place(dc, word, flags);
  ASSERT_NE(shaped.result, 0u);
  ASSERT_EQ(shaped.glyphs.size(), 3u);
  const std::vector<WCHAR> mapped = mappedIndices(dc, word);
  // Contextual forms: none of them the isolated form of the character map.
  for (const WCHAR glyph : shaped.glyphs)
    EXPECT_EQ(std::count(mapped.begin(), mapped.end(), glyph), 0) << int(glyph);
  // Lam and alef make one glyph.
  EXPECT_EQ(place(dc, u"\u0644\u0627", flags).glyphs.size(), 1u);
  // Right to left: the first character's glyph is the rightmost.
  EXPECT_EQ(shaped.order[0], 2u);
  EXPECT_EQ(shaped.order[2], 0u);
  EXPECT_GT(shaped.carets[0], shaped.carets[2]);
  // The output string is in visual order, so it starts with the last character typed.
  EXPECT_EQ(shaped.out.front(), word.back());

  // A Latin run before it keeps its place on the left.
  const Placement mixed = place(dc, u"ab " + word, flags);
  // "ab " takes glyphs 0 to 2 and the word takes 3 to 5 in reverse, so character 3 lands on glyph
  // 5 and character 5 on glyph 3.
  EXPECT_EQ(mixed.order[0], 0u);
  EXPECT_EQ(mixed.order[1], 1u);
  EXPECT_EQ(mixed.order[3], mixed.glyphs.size() - 1);
  EXPECT_EQ(mixed.order[5], 3u);
}

} // namespace
