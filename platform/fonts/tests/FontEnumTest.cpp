/*
 * Exercises font enumeration and font creation through the GDI calls. For enumeration, enumerate()
 * passes a Listing through the LPARAM, and the callback collect copies each reported face into it.
 * For creation, the tests build a font from a LOGFONTW, select it into a context and read back its
 * metrics, an outline or the bytes of the file behind it. The last test works on raw handles and
 * depends on the exact order in which fonts and contexts are selected and deleted.
 */
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace fonttest;

// Holds copies of what the callback received, so the entries can be read after the enumeration has
// returned.
struct Listed {
  std::u16string face;
  LOGFONTW logFont;
  TEXTMETRICW metrics;
  std::u16string style;
  DWORD fontType;
};

struct Listing {
  std::vector<Listed> faces;
  int stopAfter = -1; // the callback answers 0 for this call
};

int CALLBACK collect(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD fontType,
                     LPARAM lParam) {
  auto* listing = reinterpret_cast<Listing*>(lParam);
  // The LOGFONTW is the first member of an ENUMLOGFONTEXW, so the cast reaches the style name
  // stored behind it.
  const auto* enumLogFont = reinterpret_cast<const ENUMLOGFONTEXW*>(logFont);
  listing->faces.push_back(
      {logFont->lfFaceName, *logFont, *metrics, enumLogFont->elfStyle, fontType});
  // The count is compared after the push: with stopAfter 2, two faces are recorded and the second
  // call answers 0. The default -1 matches no count, so the enumeration runs to its end.
  return static_cast<int>(listing->faces.size()) == listing->stopAfter ? 0 : 1;
}

Listing enumerate(const std::u16string& face, BYTE charSet, int* result = nullptr,
                  int stopAfter = -1) {
  const LOGFONTW request = logFont(face, 0, FW_DONTCARE, false, charSet);
  Listing listing;
  listing.stopAfter = stopAfter;
  const Dc dc;
  // The answer is the callback's last return value, or 1 when there was nothing to report, as the
  // tests below expect.
  const int answer =
      EnumFontFamiliesExW(dc, &request, collect, reinterpret_cast<LPARAM>(&listing), 0);
  if (result)
    *result = answer;
  return listing;
}

TEST(FontEnum, ArialListsLiberationSansUnderItsOwnName) {
  REQUIRE_FONT(liberationSans());
  // Liberation Sans covers no GB2312 text: nothing under 134, its faces under 0.
  int result = 0;
  EXPECT_TRUE(enumerate(u"Arial", GB2312_CHARSET, &result).faces.empty());
  EXPECT_EQ(result, 1);

  const Listing listing = enumerate(u"Arial", ANSI_CHARSET);
  ASSERT_EQ(listing.faces.size(), 4u); // regular, italic, bold, bold italic
  const FaceFile file(liberationSans());
  // Four entries that yield four different pairs of weight and slant leave no room for a repeated
  // style.
  std::set<std::pair<LONG, bool>> styles;
  for (const Listed& listed : listing.faces) {
    EXPECT_EQ(listed.face, u"Arial");
    EXPECT_EQ(listed.logFont.lfCharSet, ANSI_CHARSET);
    // Faces are listed at their design size, so the cell height equals the two OS/2 values added
    // in font units, without scaling.
    EXPECT_EQ(listed.logFont.lfHeight, file.os2().usWinAscent + file.os2().usWinDescent);
    EXPECT_EQ(listed.logFont.lfWidth, 0);
    EXPECT_EQ(listed.fontType, TRUETYPE_FONTTYPE);
    EXPECT_EQ(listed.metrics.tmHeight, listed.logFont.lfHeight);
    EXPECT_EQ(listed.metrics.tmFirstChar, 0x20);
    styles.emplace(listed.logFont.lfWeight, listed.logFont.lfItalic != 0);
  }
  const std::set<std::pair<LONG, bool>> expected = {
      {FW_NORMAL, false}, {FW_NORMAL, true}, {FW_BOLD, false}, {FW_BOLD, true}};
  EXPECT_EQ(styles, expected);
  // Upright regular first.
  EXPECT_EQ(listing.faces.front().logFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(listing.faces.front().logFont.lfItalic, 0);
}

TEST(FontEnum, ChineseFaceNamesListTheirStandIn) {
  REQUIRE_FONT(microHei());
  const std::u16string faces[] = {u"宋体", u"SimSun", u"黑体", u"楷体_GB2312", u"仿宋"};
  for (const std::u16string& face : faces) {
    SCOPED_TRACE(&face - faces);
    const Listing listing = enumerate(face, GB2312_CHARSET);
    ASSERT_FALSE(listing.faces.empty());
    // The listing answers with the requested name, not with that of the face standing in for it.
    EXPECT_EQ(listing.faces.front().face, face);
    EXPECT_EQ(listing.faces.front().logFont.lfCharSet, GB2312_CHARSET);
  }
}

TEST(FontEnum, DefaultCharSetListsEveryCoveredSet) {
  REQUIRE_FONT(microHei());
  const Listing listing = enumerate(u"WenQuanYi Micro Hei", DEFAULT_CHARSET);
  std::set<BYTE> sets;
  for (const Listed& listed : listing.faces) {
    EXPECT_EQ(listed.face, u"WenQuanYi Micro Hei");
    EXPECT_TRUE(sets.insert(listed.logFont.lfCharSet).second) << "one call per set";
    EXPECT_EQ(listed.metrics.tmCharSet, listed.logFont.lfCharSet);
  }
  // Other sets may be listed too; only these four are required, and Arabic is ruled out.
  for (const BYTE set : {ANSI_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET, SHIFTJIS_CHARSET})
    EXPECT_EQ(sets.count(set), 1u) << int(set);
  EXPECT_EQ(sets.count(ARABIC_CHARSET), 0u);
}

TEST(FontEnum, CollectionListsBothFamiliesAndZeroStops) {
  REQUIRE_FONT(microHei());
  // An empty face name asks for all families. A family comes back once per style and character
  // set, which the set of names folds together.
  const Listing all = enumerate(u"", DEFAULT_CHARSET);
  std::set<std::u16string> families;
  for (const Listed& listed : all.faces)
    families.insert(listed.face);
  EXPECT_EQ(families.count(u"WenQuanYi Micro Hei"), 1u);
  EXPECT_EQ(families.count(u"WenQuanYi Micro Hei Mono"), 1u);
  EXPECT_EQ(families.count(u"Liberation Sans"), 1u);

  // Starts at -1 so that the 0 expected below can only come from the stopped enumeration.
  int result = -1;
  const Listing stopped = enumerate(u"", DEFAULT_CHARSET, &result, /*stopAfter=*/2);
  EXPECT_EQ(stopped.faces.size(), 2u);
  EXPECT_EQ(result, 0);

  EXPECT_TRUE(enumerate(u"No Such Face 0815", DEFAULT_CHARSET, &result).faces.empty());
  EXPECT_EQ(result, 1);
}

TEST(FontCreate, ArialStylesTakeTheirOwnFiles) {
  REQUIRE_FONT(liberationSans());
  REQUIRE_FONT(liberationSansBold());
  REQUIRE_FONT(liberationSansItalic());
  struct Row {
    LONG weight;
    bool italic;
    // May point at the accessors' results because they return references to function-local
    // statics, which live until exit.
    const std::string* file;
  };
  const Row rows[] = {
      {FW_NORMAL, false, &liberationSans()},
      {FW_DONTCARE, false, &liberationSans()},
      {FW_BOLD, false, &liberationSansBold()},
      {FW_NORMAL, true, &liberationSansItalic()},
  };
  // Asking for GB2312 must not change the file chosen: Arial keeps its own faces, and the metrics
  // report the ANSI set instead.
  for (const BYTE charSet : {ANSI_CHARSET, GB2312_CHARSET}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(*row.file + " set " + std::to_string(charSet));
      const Font font(logFont(u"Arial", -20, row.weight, row.italic, charSet));
      ASSERT_NE(static_cast<HFONT>(font), nullptr);
      Dc dc;
      dc.select(font);
      // Compares the complete font data with the bytes of the file, so a similar face from another
      // file would not pass.
      EXPECT_TRUE(selectedFileIs(dc, *row.file));
      TEXTMETRICW metrics;
      ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
      // FW_DONTCARE has to come out as FW_NORMAL.
      EXPECT_EQ(metrics.tmWeight, row.weight == FW_BOLD ? FW_BOLD : FW_NORMAL);
      EXPECT_EQ(metrics.tmItalic, row.italic ? 1 : 0);
      EXPECT_EQ(metrics.tmCharSet, ANSI_CHARSET); // the face has no GB2312 text
    }
  }
}

TEST(FontCreate, SingleFaceIsSimulatedInBoldAndItalic) {
  REQUIRE_FONT(microHei());
  // A negative height sets the em size rather than the cell height, so these fonts have 100 pixels
  // per em, the number used in the tolerances below.
  const Font regular(logFont(u"WenQuanYi Micro Hei", -100));
  const Font bold(logFont(u"WenQuanYi Micro Hei", -100, FW_BOLD));
  const Font italic(logFont(u"WenQuanYi Micro Hei", -100, FW_NORMAL, true));
  const MAT2 matrix = identity();
  // Fills the caller's metrics and returns the glyph box of 'l', a letter that is little more than
  // one stem, so its box width follows the stem width.
  auto measure = [&](HFONT font, TEXTMETRICW& metrics) {
    Dc dc;
    dc.select(font);
    EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_EQ(metrics.tmCharSet, ANSI_CHARSET);
    GLYPHMETRICS glyph{};
    EXPECT_NE(GetGlyphOutlineW(dc, u'l', GGO_NATIVE, &glyph, 0, nullptr, &matrix), GDI_ERROR);
    return glyph;
  };
  TEXTMETRICW regularMetrics, boldMetrics, italicMetrics;
  const GLYPHMETRICS plain = measure(regular, regularMetrics);
  const GLYPHMETRICS heavy = measure(bold, boldMetrics);
  const GLYPHMETRICS slanted = measure(italic, italicMetrics);
  EXPECT_EQ(regularMetrics.tmWeight, FW_NORMAL);
  EXPECT_EQ(boldMetrics.tmWeight, FW_BOLD);
  EXPECT_EQ(italicMetrics.tmItalic, 1);
  EXPECT_EQ(regularMetrics.tmItalic, 0);
  // Emboldening widens the stem and the advance by about ppem / 24; the slant widens the box.
  EXPECT_NEAR(static_cast<double>(heavy.gmBlackBoxX) - plain.gmBlackBoxX, 100.0 / 24, 2.0);
  EXPECT_NEAR(heavy.gmCellIncX - plain.gmCellIncX, 100.0 / 24, 1.0);
  EXPECT_GT(slanted.gmBlackBoxX, plain.gmBlackBoxX + 10);
  EXPECT_EQ(slanted.gmCellIncX, plain.gmCellIncX);
}

TEST(FontCreate, UnknownFacesStillGetAFont) {
  const Font font(logFont(u"No Such Face 0815", 16));
  ASSERT_NE(static_cast<HFONT>(font), nullptr);
  Dc dc;
  dc.select(font);
  TEXTMETRICW metrics;
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_NEAR(metrics.tmHeight, 16, 1);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(FontCreate, DeviceContextsHoldTheSelectedFont) {
  REQUIRE_FONT(liberationSans());
  const LOGFONTW small = logFont(u"Arial", 12);
  const LOGFONTW large = logFont(u"Arial", 24);
  // Raw handles instead of Font, because the test deletes them itself at chosen moments.
  HFONT first = CreateFontIndirectW(&small);
  HFONT second = CreateFontIndirectW(&large);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, second);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);

  // A new context measures with its stock font, which SelectObject hands back first.
  TEXTMETRICW metrics;
  EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
  HGDIOBJ stock = SelectObject(dc, first);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(SelectObject(dc, second), first);
  // A selected font refuses deletion, while first can go because second has just replaced it in
  // the context.
  EXPECT_FALSE(DeleteObject(second)) << "selected";
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_FALSE(DeleteObject(first)) << "already deleted";
  // Selecting a deleted handle fails and changes nothing: the next call still gets second back as
  // the previous font.
  EXPECT_EQ(SelectObject(dc, first), nullptr);
  EXPECT_EQ(SelectObject(dc, stock), second);
  EXPECT_TRUE(DeleteObject(second));
  // Reports success without destroying anything; stock is selected at this point and the context
  // still measures with it.
  EXPECT_TRUE(DeleteObject(stock)) << "stock objects are left alone";
  EXPECT_TRUE(GetTextMetricsW(dc, &metrics));

  // These setters return the previous value, so each expectation shows the default of a new
  // context. Map mode 0 is invalid and returns 0.
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, 0), 0);
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_LEFT | TA_TOP);
  EXPECT_EQ(GetTextAlign(dc), TA_BASELINE);
  EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);

  // A font still selected when its context goes can be deleted afterwards.
  HFONT third = CreateFontIndirectW(&small);
  SelectObject(dc, third);
  // A font handle is not accepted where a device context is expected, although both are handles.
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(third)), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(third));
  // From here dc is a stale handle, and calls on it have to fail rather than reach the old state.
  EXPECT_FALSE(GetTextMetricsW(dc, &metrics));
  EXPECT_EQ(SelectObject(dc, stock), nullptr);
}

} // namespace
