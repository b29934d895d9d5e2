/*
 * Checks GDI text output by drawing into small sections and measuring the ink left in the pixels,
 * mostly against metrics asked from the same device context or against a second drawing. Each test
 * first requires its fonts, then creates the section, the font and the selection in that order;
 * destruction runs backwards, so the font is deselected before it is deleted and the device
 * context goes last. A test that draws again into the same section fills it white in between,
 * because inkBox cannot tell old ink from new.
 */
#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinFont.h"
#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace gditest {
namespace {

// FAIL returns from the enclosing function, so the macro belongs directly in a test body and not
// in a helper or lambda that returns a value.
#define REQUIRE_FONT(family)                                                                       \
  if (!gditest::fontInstalled(family))                                                             \
  FAIL() << family << " is not installed (scripts/install-deps.sh installs its package)"

// A negative height asks for that em height, a positive one for the height of the whole cell. The
// caller owns the handle and normally wraps it in an Object.
HFONT arial(LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW logFont{};
  logFont.lfHeight = height;
  logFont.lfWeight = weight;
  const std::u16string face = u"Arial";
  // copy writes no terminator; the zeroed LOGFONTW provides it.
  face.copy(logFont.lfFaceName, face.size());
  return CreateFontIndirectW(&logFont);
}

// The box of the pixels that are not white; empty (left > right) when there are none.
RECT inkBox(const Section& section, const RECT& area) {
  // The inverted start lets the first ink pixel set all four sides. The sides are inclusive,
  // unlike those of an ordinary RECT: a single pixel at (3, 4) gives {3, 4, 3, 4}, so a width is
  // right - left + 1. The area passed in still excludes its right and bottom edges.
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (section.color(x, y) != RGB(255, 255, 255)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x);
        box.bottom = std::max<LONG>(box.bottom, y);
      }
  return box;
}

RECT whole(const Section& section) {
  return RECT{0, 0, section.width(), section.height()};
}

// Takes the expected place of the glyph from the font's own metrics, so no pixel positions of
// Arial are written into the test.
TEST(GdiText, GlyphSitsOnTheBaselineAtItsSideBearingAndCapHeight) {
  REQUIRE_FONT("Arial");
  Section section(120, 80, 24);
  Object<HFONT> font(arial(-40));
  Selection selection(section, font);
  SetTextAlign(section, TA_BASELINE | TA_LEFT);
  const int x = 20;
  const int baseline = 60;
  ASSERT_TRUE(ExtTextOutW(section, x, baseline, 0, nullptr, u"H", 1, nullptr));

  // Each FIXED lists its fraction before its whole part, so {0, 1} is 1.0 and this is the identity
  // matrix.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS metrics{};
  ASSERT_NE(GetGlyphOutlineW(section, u'H', GGO_METRICS, &metrics, 0, nullptr, &identity),
            GDI_ERROR);
  // The first call only reports the size, because the structure is followed by name strings of
  // varying length.
  const UINT size = GetOutlineTextMetricsW(section, 0, nullptr);
  std::vector<unsigned char> buffer(size);
  auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  ASSERT_NE(GetOutlineTextMetricsW(section, size, outline), 0u);

  const RECT ink = inkBox(section, whole(section));
  ASSERT_LE(ink.left, ink.right) << "nothing drawn";
  EXPECT_NEAR(ink.left, x + metrics.gmptGlyphOrigin.x, 2);
  // Ink standing on baseline 60 ends in row 59, as the bottom of the box is inclusive.
  EXPECT_NEAR(ink.bottom, baseline - 1, 1);
  EXPECT_NEAR(ink.top, baseline - static_cast<int>(outline->otmsCapEmHeight), 2);
  // Filled without smoothing: only the text colour and the ground.
  for (int y = ink.top; y <= ink.bottom; ++y)
    for (int column = ink.left; column <= ink.right; ++column) {
      const COLORREF color = section.color(column, y);
      ASSERT_TRUE(color == RGB(0, 0, 0) || color == RGB(255, 255, 255)) << column << ", " << y;
    }
}

TEST(GdiText, CharacterTheFaceLacksComesFromTheLinkedFace) {
  REQUIRE_FONT("Arial");
  REQUIRE_FONT("WenQuanYi Micro Hei");
  Section section(80, 80, 24);
  Object<HFONT> font(arial(-40));
  Selection selection(section, font);
  SetTextAlign(section, TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(section, 10, 60, 0, nullptr, u"宋", 1, nullptr));
  // A window of 50 by 50 pixels around the 40-pixel character, which starts at x = 10 and stands
  // on baseline 60.
  const RECT ink = inkBox(section, RECT{10, 20, 60, 70});
  ASSERT_LE(ink.left, ink.right);
  // A Han character is drawn, not a missing-glyph box: its strokes leave white inside.
  EXPECT_GT(ink.right - ink.left, 25);
  // With inclusive sides, more than 25 means at least 27 rows of ink.
  EXPECT_GT(ink.bottom - ink.top, 25);
}

// At the sizes of dialogs and tiles (11, 12 px) a Han character that Arial lacks is drawn in the
// dialog face's stand-in, as that face draws it itself: a hairline face would lose strokes there.
TEST(GdiText, SmallLinkedCharactersComeFromTheDialogFace) {
  REQUIRE_FONT("Arial");
  REQUIRE_FONT("WenQuanYi Micro Hei");
  for (const LONG height : {-11L, -12L}) {
    for (const char16_t* text : {u"文", u"件", u"缩"}) {
      // Draws the character in a fresh section, so two calls with the same text and height differ
      // in nothing but the face name.
      const auto drawn = [&](const char16_t* face) {
        Section section(40, 30, 24);
        LOGFONTW logFont{};
        logFont.lfHeight = height;
        // The limit leaves the last element of the zeroed name as terminator.
        std::u16string(face).copy(logFont.lfFaceName, LF_FACESIZE - 1);
        Object<HFONT> font(CreateFontIndirectW(&logFont));
        Selection selection(section, font);
        SetTextAlign(section, TA_BASELINE);
        ExtTextOutW(section, 5, 20, 0, nullptr, text, 1, nullptr);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < section.height(); ++y)
          for (int x = 0; x < section.width(); ++x)
            pixels.push_back(section.color(x, y));
        return pixels;
      };
      const std::vector<COLORREF> linked = drawn(u"Arial");
      // Two blank pictures would also compare equal below, so some ink is required first.
      EXPECT_NE(std::count(linked.begin(), linked.end(), RGB(255, 255, 255)),
                static_cast<std::ptrdiff_t>(linked.size()));
      // Compares all pixels including their positions, so a shifted glyph fails too. The hex code
      // in the message identifies the character, such as 6587 for "文".
      EXPECT_EQ(linked, drawn(u"MS Shell Dlg")) << height << " " << std::hex << int(text[0]);
    }
  }
}

// At interface sizes Chinese characters keep every stroke: "目" shows its four horizontal bars
// (outlines scaled and filled at pixel centres lost the inner ones, leaving "日").
TEST(GdiText, SmallChineseCharactersKeepEveryStroke) {
  REQUIRE_FONT("AR PL SungtiL GB");
  for (const LONG height : {-11L, -12L, -16L}) {
    for (const char16_t* face : {u"MS Shell Dlg", u"Arial"}) {
      // A new section for each height and face keeps earlier ink out of the count.
      Section section(40, 40, 24);
      LOGFONTW logFont{};
      logFont.lfHeight = height;
      std::u16string(face).copy(logFont.lfFaceName, LF_FACESIZE - 1);
      Object<HFONT> font(CreateFontIndirectW(&logFont));
      Selection selection(section, font);
      SetTextAlign(section, TA_BASELINE);
      ASSERT_TRUE(ExtTextOutW(section, 5, 30, 0, nullptr, u"目", 1, nullptr));
      const RECT ink = inkBox(section, whole(section));
      ASSERT_LE(ink.left, ink.right) << height;
      // A bar: rows in a run whose ink spans most of the box.
      int bars = 0;
      // Remembers whether the previous row belonged to a bar, so that a bar two rows thick counts
      // once.
      bool inBar = false;
      for (int y = ink.top; y <= ink.bottom; ++y) {
        int count = 0;
        for (int x = ink.left; x <= ink.right; ++x)
          count += section.color(x, y) != RGB(255, 255, 255);
        // At least 70 percent of the box width, in whole numbers: a box 9 pixels wide needs 7 ink
        // pixels (70 >= 63), while 6 are too few (60 < 63). Rows that cross only the two upright
        // sides stay below that.
        const bool bar = count * 10 >= (ink.right - ink.left + 1) * 7;
        // Adds one only where a run of bar rows begins.
        bars += bar && !inBar;
        inBar = bar;
      }
      // With one inner bar lost the count would be 3.
      EXPECT_EQ(bars, 4) << height;
    }
  }
}

// Reads pixels on both sides of the cell's edges to find its exact extent, in a 32-bit section so
// that the fourth byte can be checked too.
TEST(GdiText, AlignmentAndOpaqueBackground) {
  REQUIRE_FONT("Arial");
  Section section(160, 60, 32);
  Object<HFONT> font(arial(-20));
  Selection selection(section, font);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(section, u"Wide", 4, &extent));
  TEXTMETRICW metrics{};
  GetTextMetricsW(section, &metrics);
  EXPECT_EQ(extent.cy, metrics.tmHeight);

  // TA_TOP | TA_RIGHT with an opaque red background: the cell ends at x and starts at y.
  SetTextAlign(section, TA_TOP | TA_RIGHT);
  SetBkMode(section, OPAQUE);
  SetBkColor(section, RGB(255, 0, 0));
  ExtTextOutW(section, 150, 10, 0, nullptr, u"Wide", 4, nullptr);
  // The cell is half-open: it covers columns 150 - cx to 149 and rows 10 to 10 + tmHeight - 1.
  // Each edge is tested with the last red pixel inside and the first white one outside, so an
  // error of a single pixel shows.
  EXPECT_EQ(section.color(149, 10), RGB(255, 0, 0));
  EXPECT_EQ(section.color(150 - extent.cx, 10), RGB(255, 0, 0));
  EXPECT_EQ(section.color(150 - extent.cx - 1, 10), RGB(255, 255, 255));
  EXPECT_EQ(section.color(150, 10), RGB(255, 255, 255));
  EXPECT_EQ(section.color(149, 10 + metrics.tmHeight - 1), RGB(255, 0, 0));
  EXPECT_EQ(section.color(149, 10 + metrics.tmHeight), RGB(255, 255, 255));
  // Opaque text output is expected to leave the fourth byte at zero.
  EXPECT_EQ(section.alpha(149, 10), 0);
}

TEST(GdiText, AdvancesAndCharacterExtraSpaceTheGlyphs) {
  REQUIRE_FONT("Arial");
  Section section(200, 40, 24);
  Object<HFONT> font(arial(-20));
  Selection selection(section, font);
  SetTextAlign(section, TA_TOP | TA_LEFT);
  SIZE plain{};
  GetTextExtentPoint32W(section, u"IIII", 4, &plain);
  SetTextCharacterExtra(section, 5);
  SIZE spaced{};
  GetTextExtentPoint32W(section, u"IIII", 4, &spaced);
  // The extra is added after all four characters, the last included: 4 * 5 = 20.
  EXPECT_EQ(spaced.cx, plain.cx + 20);
  // Back to zero, so that only the advances array spaces the next drawing.
  SetTextCharacterExtra(section, 0);

  // Caller advances of 30 pixels put the stems 30 pixels apart.
  const INT advances[] = {30, 30, 30, 30};
  ExtTextOutW(section, 10, 5, 0, nullptr, u"IIII", 4, advances);
  // Row 20 crosses the letters, whose cells start at y = 5. A stem is recorded at an ink pixel
  // with white to its left, so its thickness does not matter, and the test for x == 0 avoids
  // reading column -1.
  std::vector<int> stems;
  for (int x = 0; x < section.width(); ++x)
    if (section.color(x, 20) != RGB(255, 255, 255) &&
        (x == 0 || section.color(x - 1, 20) == RGB(255, 255, 255)))
      stems.push_back(x);
  // Must stop the test on failure, since the lines below index up to stems[3].
  ASSERT_EQ(stems.size(), 4u);
  EXPECT_EQ(stems[1] - stems[0], 30);
  EXPECT_EQ(stems[3] - stems[2], 30);
}

// Draws the same letter upright, sheared and upright again; the last drawing must match the first
// exactly, which shows that nothing of the transform stays behind in the device context.
TEST(GdiText, WorldTransformShearsTheOutlinesAndIdentityRestoresThem) {
  REQUIRE_FONT("Arial");
  Section section(160, 80, 24);
  Object<HFONT> font(arial(-40));
  Selection selection(section, font);
  SetTextAlign(section, TA_BASELINE);
  ExtTextOutW(section, 20, 60, 0, nullptr, u"I", 1, nullptr);
  const RECT upright = inkBox(section, whole(section));

  // x' = x + 0.5 y: the stem leans, its top half the cap height to the left of its foot.
  section.fill(RGB(255, 255, 255));
  // SetWorldTransform works only in advanced mode. The call returns the previous mode, so the
  // comparison also confirms the initial one.
  ASSERT_EQ(SetGraphicsMode(section, GM_ADVANCED), GM_COMPATIBLE);
  // The fields give x' = x - 0.5 y + 80 and y' = y + 60. With y growing downwards, a point 28
  // pixels above the baseline has y = -28 and moves 14 pixels to the right of the foot.
  const XFORM shear{1, 0, -0.5f, 1, 80, 60};
  ASSERT_TRUE(SetWorldTransform(section, &shear));
  // Drawn at the origin, because the transform itself carries the text to (80, 60).
  ExtTextOutW(section, 0, 0, 0, nullptr, u"I", 1, nullptr);
  const RECT sheared = inkBox(section, whole(section));
  const int height = upright.bottom - upright.top;
  // The leftmost ink column in the lowest inked row, or -1 if there is none; topLeft does the same
  // for the highest.
  const int footLeft = [&] {
    for (int x = 0; x < section.width(); ++x)
      if (section.color(x, sheared.bottom) != RGB(255, 255, 255))
        return x;
    return -1;
  }();
  const int topLeft = [&] {
    for (int x = 0; x < section.width(); ++x)
      if (section.color(x, sheared.top) != RGB(255, 255, 255))
        return x;
    return -1;
  }();
  EXPECT_NEAR(topLeft - footLeft, height / 2, 2);

  // The identity has to come before the mode change: GDI refuses to return to compatible mode
  // while another world transform is set. It also lets the fill below cover the whole section
  // again.
  ASSERT_TRUE(ModifyWorldTransform(section, nullptr, MWT_IDENTITY));
  ASSERT_EQ(SetGraphicsMode(section, GM_COMPATIBLE), GM_ADVANCED);
  section.fill(RGB(255, 255, 255));
  ExtTextOutW(section, 20, 60, 0, nullptr, u"I", 1, nullptr);
  const RECT again = inkBox(section, whole(section));
  EXPECT_EQ(again.left, upright.left);
  EXPECT_EQ(again.right, upright.right);
  EXPECT_EQ(again.top, upright.top);
  EXPECT_EQ(again.bottom, upright.bottom);
}

TEST(GdiText, DrawTextMeasuresCentresAndEllipsises) {
  REQUIRE_FONT("Arial");
  Section section(120, 40, 24);
  LOGFONTW logFont{};
  // Positive, so 11 is the height of the cell and not of the em as in the other tests.
  logFont.lfHeight = 11;
  const std::u16string face = u"Arial";
  face.copy(logFont.lfFaceName, face.size());
  Object<HFONT> font(CreateFontIndirectW(&logFont));
  Selection selection(section, font);

  SIZE extent{};
  GetTextExtentPoint32W(section, u"DXF文件", 5, &extent);
  // An empty rectangle away from the origin shows that DT_CALCRECT keeps the left and top and
  // moves only the right and bottom.
  RECT measured{5, 5, 5, 5};
  const int height =
      DrawTextW(section, u"DXF文件", -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(measured.right - measured.left, extent.cx);
  EXPECT_EQ(measured.bottom - measured.top, height);
  EXPECT_EQ(measured.left, 5);

  // Centred both ways in the tile.
  RECT tile{0, 0, 120, 40};
  DrawTextW(section, u"DXF文件", -1, &tile, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  const RECT ink = inkBox(section, whole(section));
  ASSERT_LE(ink.left, ink.right);
  // The tile's centre is (60, 20). The tolerances allow for ink that does not fill its cell
  // evenly, as the cell is what gets centred.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 4);

  // A text too wide ends in "..." within the rectangle.
  section.fill(RGB(255, 255, 255));
  RECT narrow{0, 0, 40, 40};
  DrawTextW(section, u"A much longer line of text", -1, &narrow,
            DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  const RECT cut = inkBox(section, whole(section));
  EXPECT_LT(cut.right, 40);
  SIZE dots{};
  GetTextExtentPoint32W(section, u"...", 3, &dots);
  // A lower bound, so that cutting off far too much text fails as well: the ink may stop short of
  // the edge by at most about the width of the dots plus 12 pixels.
  EXPECT_GT(cut.right, 40 - dots.cx - 12);

  // "&&" is one "&"; a single "&" marks nothing and is dropped.
  RECT withPrefix{0, 0, 0, 0};
  RECT plain{0, 0, 0, 0};
  DrawTextW(section, u"&Save && go", -1, &withPrefix, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(section, u"Save & go", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // Both rectangles start at 0, so right is the measured width. DT_NOPREFIX makes the second text
  // count its "&" literally.
  EXPECT_EQ(withPrefix.right, plain.right);
}

} // namespace
} // namespace gditest
