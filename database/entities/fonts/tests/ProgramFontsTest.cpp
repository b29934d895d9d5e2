// The program's SHX fonts as the build makes them: txt.shx, the built-in text font as a file, and
// hztxt.shx, the GB 2312 big font drawn from an outline font. Both are read back through the
// engine's SHX reader; the big font's glyphs are checked as pictures and on the road a drawing's
// text takes.

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/tests/ShxTestSupport.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGlyphRecorder.h"

#include "LumdexProgramFonts.h"
#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Carries no trailing separator of its own: readFont() puts the "/" in, and the hosts of the later
// tests are given the folder as it stands.
const OdString kFontFolder(OdAnsiString(LUMDEX_FONT_DIR));

// Reads the file by its path, with no drawing or host involved, so a test can hold the result
// against what the host's font search finds. The callers stop on a null result before they use the
// font.
OdShxFontPtr readFont(const char* name) {
  return odTestReadShxFont(kFontFolder + u"/" + OdString(OdAnsiString(name)));
}

// The big font's code for a character: its code-page-936 code.
OdUInt16 gbCode(OdChar character) {
  const OdUInt16 code = odTestGbkCode(character);
  // Zero stands for a character without a code. The check doesn't stop the test, so the caller
  // still goes on with 0; the message gives the character as a number.
  EXPECT_NE(code, 0) << int(character);
  return code;
}

ExSystemServices& fileServices() {
  // Built on the first call and kept until the program ends, so the pointer that each fixture's
  // m_files holds stays good through its teardown.
  static ExSystemServices services;
  return services;
}

// The started fonts, with the classes a text entity reaches.
class ProgramFonts : public ::testing::Test {
protected:
  // The members are built before this body runs, so the scope and the file services are already in
  // place when the font module starts.
  ProgramFonts() {
    odInitFontModule();
    OdDbField::registerClass();
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbTextObjectContextData::rxInit();
  }
  // Undoes the constructor in reverse order, with the font module last. The members go only after
  // this body, so the file services are still there while the fonts shut down.
  ~ProgramFonts() override {
    OdDbTextObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
    OdDbField::unregisterClass();
    odUninitFontModule();
  }

  OdTestEntityScope m_scope;
  OdTestServicesScope m_files{&fileServices()};
};

// Even-odd fill of a glyph's closed polylines on a size x size raster of the cell (row 0 at the
// top).
std::vector<bool> rasterise(const OdTestGlyphRecord& glyph, double cell, int size) {
  // Row by row: the pixel at (row, column) is at row * size + column.
  std::vector<bool> pixels(static_cast<std::size_t>(size * size), false);
  for (int row = 0; row < size; ++row) {
    // Samples at the middle of the pixel row, turned over because y grows upwards. With a cell of
    // 128 and 32 rows, row 0 is read at y = 126 and row 31 at y = 2.
    const double y = cell - (row + 0.5) * cell / size;
    std::vector<double> crossings;
    for (const std::vector<OdGePoint3d>& polyline : glyph.polylines) {
      for (std::size_t i = 1; i < polyline.size(); ++i) {
        const OdGePoint3d& a = polyline[i - 1];
        const OdGePoint3d& b = polyline[i];
        // An edge counts when exactly one of its ends is at or below the scan line. A corner lying
        // on the line is therefore not counted twice, and a level edge never counts, which keeps
        // the division by b.y - a.y away from zero.
        if ((a.y <= y) != (b.y <= y))
          crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    // The crossings of all outlines go into one list, so an inner outline cuts a hole. Crossings
    // at 10, 20, 30 and 40 ink 10 to 20 and 30 to 40 and leave the middle blank. Unsorted, the
    // pairs would not bound the inside.
    std::sort(crossings.begin(), crossings.end());
    // Written as i + 1 < size because size() - 1 would wrap round on a row without crossings.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      for (int column = 0; column < size; ++column) {
        const double x = (column + 0.5) * cell / size;
        // Half-open like the edge test, so a pixel centre on the border of two touching spans
        // belongs to just one of them.
        if (x >= crossings[i] && x < crossings[i + 1])
          pixels[static_cast<std::size_t>(row * size + column)] = true;
      }
    }
  }
  return pixels;
}

// The separate inked runs a vertical line at x crosses.
int strokesCrossed(const OdTestGlyphRecord& glyph, double x) {
  // The line enters and leaves each run, so the runs are half the crossings. A box with three
  // holes, as in 目, gives 2 for the box and 6 for the holes: 8 crossings, 4 strokes.
  int crossings = 0;
  for (const std::vector<OdGePoint3d>& polyline : glyph.polylines) {
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      // The same half-open rule as in rasterise(), turned to x: upright edges never count, and a
      // corner on the line is not counted twice.
      if ((polyline[i - 1].x <= x) != (polyline[i].x <= x))
        ++crossings;
    }
  }
  return crossings / 2;
}

OdTestGlyphRecord drawnGlyph(OdShxFont& font, OdUInt16 code, OdGePoint2d& advance,
                             OdResult& result) {
  // A new conveyor for each call, so the record holds this one glyph. The result goes back
  // unchecked, since one test expects it to be a failure.
  OdTestConveyor conveyor;
  result = font.drawCharacterToConveyor(code, advance, &conveyor, OdCharProperties());
  return conveyor.record;
}

TEST_F(ProgramFonts, TxtShxDrawsAsTheBuiltInFont) {
  const OdShxFontPtr txt = readFont("txt.shx");
  ASSERT_FALSE(txt.isNull());
  EXPECT_EQ(txt->flags() & OdFont::kBigFont, 0u);
  auto* builtIn = dynamic_cast<OdShxFont*>(odGetFontTable()->defaultFont().get());
  // The cast gives null if the default font is of another class; the test must stop here because
  // the pointer is used from the next line on.
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(txt->getAbove(), builtIn->getAbove());
  EXPECT_EQ(txt->getBelow(), builtIn->getBelow());
  EXPECT_EQ(txt->supportsVerticalMode(), builtIn->supportsVerticalMode());
  // The text iterator asks both for the signs under the same codes.
  EXPECT_EQ(odgiDegreeSignCode(txt.get()), odgiDegreeSignCode(builtIn));
  EXPECT_EQ(odgiPlusMinusSignCode(txt.get()), odgiPlusMinusSignCode(builtIn));
  EXPECT_EQ(odgiDiameterSignCode(txt.get()), odgiDiameterSignCode(builtIn));

  OdArray<OdUInt16> codes;
  OdArray<OdUInt16> builtInCodes;
  txt->getAvailableChars(codes);
  builtIn->getAvailableChars(builtInCodes);
  // Compares the order as well as the codes. It has to stop the test, as the loop below asks both
  // fonts for each code of the one list.
  ASSERT_EQ(std::vector<OdUInt16>(codes.begin(), codes.end()),
            std::vector<OdUInt16>(builtInCodes.begin(), builtInCodes.end()));
  for (OdUInt16 code : codes) {
    // Code 0 of an SHX font holds the font's own information and is no character to draw.
    if (code == 0)
      continue;
    SCOPED_TRACE(code);
    OdGePoint2d advance;
    OdGePoint2d builtInAdvance;
    OdResult result = eOk;
    OdResult builtInResult = eOk;
    const OdTestGlyphRecord drawn = drawnGlyph(*txt, code, advance, result);
    const OdTestGlyphRecord expected = drawnGlyph(*builtIn, code, builtInAdvance, builtInResult);
    // The two results are held against each other and not against eOk: a code that fails must fail
    // in the same way in both fonts.
    EXPECT_EQ(result, builtInResult);
    EXPECT_EQ(advance, builtInAdvance);
    EXPECT_EQ(drawn.polylines, expected.polylines);
    EXPECT_EQ(drawn.circles, expected.circles);
  }
}

TEST_F(ProgramFonts, HztxtIsAGb2312BigFont) {
  const OdShxFontPtr font = readFont("hztxt.shx");
  ASSERT_FALSE(font.isNull());
  auto* big = dynamic_cast<OdShxBigFont*>(font.get());
  ASSERT_NE(big, nullptr);
  // Must stop on an empty list, because the first range is read next. In GB 2312 the lead byte is
  // the row number plus 0xA0, so 0xA1 to 0xF7 are rows 1 to 87.
  ASSERT_EQ(big->escapeRanges().size(), 1u);
  EXPECT_EQ(big->escapeRanges()[0].first, 0xA1);
  EXPECT_EQ(big->escapeRanges()[0].last, 0xF7);
  EXPECT_EQ(big->bigFontHeight(), 128);
  EXPECT_EQ(big->bigFontWidth(), 128);
  // The font information and the 682 symbols and 6,763 hanzi of GB 2312.
  OdArray<OdUInt16> codes;
  EXPECT_EQ(big->getAvailableChars(codes), 1u + 682u + 6763u);
  struct Row {
    OdUInt16 code;
    bool present;
  };
  // The codes sit on the edges of GB 2312: the first and last symbol, the first hanzi, the last
  // hanzi of the first level and the last of all. The absent ones are a gap in row 2, the unused
  // row 10, the place just after 0xD7F9, the row past the last, and a GBK code below the escape
  // range.
  const Row rows[] = {{0xA1A1, true},  {0xA9EF, true},  {0xB0A1, true},  {0xD7F9, true},
                      {0xF7FE, true},  {0xA2A1, false}, {0xAAA1, false}, {0xD7FA, false},
                      {0xF8A1, false}, {0x8140, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(big->hasCharacter(row.code), row.present);
  }
}

TEST_F(ProgramFonts, HztxtGlyphsAreDistinctOutlinedCharacters) {
  const OdShxFontPtr font = readFont("hztxt.shx");
  ASSERT_FALSE(font.isNull());
  // The same 128 units that the font gives as its height and width. On a raster of 32, one pixel
  // covers 4 x 4 units.
  constexpr double kCell = 128.0;
  constexpr int kRaster = 32;
  std::vector<std::vector<bool>> pictures;
  for (OdChar character : std::u16string(u"中文字体")) {
    SCOPED_TRACE(int(character));
    OdGePoint2d advance;
    OdResult result = eOk;
    const OdTestGlyphRecord glyph = drawnGlyph(*font, gbCode(character), advance, result);
    ASSERT_EQ(result, eOk);
    // Every character moves the pen by a whole cell along the line, whatever the width of its ink.
    EXPECT_EQ(advance, OdGePoint2d(kCell, 0));
    ASSERT_FALSE(glyph.polylines.empty());
    // Closed outlines, pen down inside the cell.
    for (const std::vector<OdGePoint3d>& polyline : glyph.polylines) {
      EXPECT_EQ(polyline.front(), polyline.back());
      for (const OdGePoint3d& point : polyline) {
        EXPECT_TRUE(point.x >= 0 && point.x <= kCell && point.y >= 0 && point.y <= kCell)
            << point.x << ", " << point.y;
      }
    }
    pictures.push_back(rasterise(glyph, kCell, kRaster));
    const auto ink = std::count(pictures.back().begin(), pictures.back().end(), true);
    // Out of 1024 pixels, 52 to 511 must be inked. An empty glyph falls below that range, and a
    // cell filled inside out would tend to rise above it.
    EXPECT_GT(ink, kRaster * kRaster / 20);
    EXPECT_LT(ink, kRaster * kRaster / 2);
  }
  // Different characters give different cells.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      std::size_t differing = 0;
      for (std::size_t p = 0; p < pictures[i].size(); ++p)
        differing += pictures[i][p] != pictures[j][p];
      EXPECT_GT(differing, pictures[i].size() / 10) << i << " " << j;
    }
  }
  // Stacked horizontal strokes stay apart on the font's grid.
  struct Strokes {
    OdChar character;
    int crossed;
  };
  // The counts follow from the characters' build: 量 is 日 with 3 level strokes, 一 with 1 and 里 with
  // 5, which makes 9. Strokes that ran together on the grid would lower the count.
  for (const Strokes& row : {Strokes{u'三', 3}, Strokes{u'目', 4}, Strokes{u'量', 9}}) {
    SCOPED_TRACE(int(row.character));
    OdGePoint2d advance;
    OdResult result = eOk;
    const OdTestGlyphRecord glyph = drawnGlyph(*font, gbCode(row.character), advance, result);
    // x is 51.2, left of the middle, so that the line misses the centre upright in the lower part
    // of 量, which would join several strokes into one run.
    EXPECT_EQ(strokesCrossed(glyph, 0.4 * kCell), row.crossed);
  }
}

TEST_F(ProgramFonts, CharactersOutsideGb2312FindNoGlyph) {
  const OdShxFontPtr font = readFont("hztxt.shx");
  ASSERT_FALSE(font.isNull());
  // 們 is a GBK character outside GB 2312; 0xAAA1 and 0xD7FA lie in the escape range but in no
  // GB 2312 position. The big font has no '?' to fall back to: nothing is drawn.
  for (OdUInt16 code : {gbCode(u'們'), OdUInt16(0xAAA1), OdUInt16(0xD7FA)}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(font->hasCharacter(code));
    // Starts away from zero, so the check for (0, 0) shows that the failed call reset the advance
    // and did not just leave it alone.
    OdGePoint2d advance(1, 1);
    OdResult result = eOk;
    const OdTestGlyphRecord glyph = drawnGlyph(*font, code, advance, result);
    EXPECT_EQ(result, eCharacterNotFound);
    EXPECT_EQ(advance, OdGePoint2d(0, 0));
    EXPECT_TRUE(glyph.polylines.empty());
  }
}

// A drawing whose text style names txt.shx and the missing big font gbcbig.shx: the host maps the
// big font to hztxt.shx, and the Chinese text draws and measures in it, whatever the drawing's
// code page (hztxt.shx is a GB big font, as gbcbig.shx is). A character outside GB 2312 is no
// SHX glyph, and not the main font's '?': the CJK face of TrueType styles draws it.
class ProgramFontsInCodePage : public ProgramFonts,
                               public ::testing::WithParamInterface<OdCodePageIndex> {};

TEST_P(ProgramFontsInCodePage, MissingBigFontOfAStyleIsReplacedByHztxt) {
  OdTestEntityDatabase drawing;
  // Set before any text exists, so that the string, the measuring and the drawing all happen under
  // the code page of the test's parameter.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_DWGCODEPAGE = GetParam();
  OdStaticRxObject<OdTestFontMappingHost<OdTestHostAppServices>> host;
  host.setFontFolder(kFontFolder);
  OdDbDatabaseImpl::getImpl(drawing.database)->m_pAppServices = &host;
  const OdDbObjectId styleId = drawing.addTextStyleTable();
  {
    // The record is held open for writing only inside this block and is let go before the text
    // that uses the style is made.
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(styleId.openObjectOrThrow(OdDb::kForWrite).get());
    ASSERT_FALSE(style.isNull());
    style->setFileName(u"txt.shx");
    style->setBigFontFileName(u"gbcbig.shx");
  }
  // Read straight from the files, apart from the fonts the host supplies, so the glyphs expected
  // below don't depend on the mapping under test.
  const OdShxFontPtr hztxt = readFont("hztxt.shx");
  const OdShxFontPtr txt = readFont("txt.shx");
  ASSERT_FALSE(hztxt.isNull());
  ASSERT_FALSE(txt.isNull());

  constexpr double kHeight = 2.5;
  const std::u16string chinese = u"图纸目录";
  const OdDbTextPtr text = OdDbText::createObject();
  text->setTextString(OdString(chinese.c_str()));
  text->setHeight(kHeight);
  text->setTextStyle(styleId);
  drawing.database->addObject(text.get(), drawing.modelSpaceId);

  OdGeExtents3d extents;
  ASSERT_EQ(text->getGeomExtents(extents), eOk);
  const double width = extents.maxPoint().x - extents.minPoint().x;
  // Four full cells at height 2.5 are 10 wide. The extents must lie between 9 and 10, because the
  // blank margins before the first and after the last character are not ink. Text drawn in another
  // font, or with a character lost, would be unlikely to fit.
  EXPECT_GT(width, 3.6 * kHeight);
  EXPECT_LT(width, 4.0 * kHeight);
  EXPECT_GT(extents.maxPoint().y - extents.minPoint().y, 0.8 * kHeight);

  OdTestGlyphRecorder recorder(drawing.database.get());
  recorder.draw(text.get());
  const std::vector<OdTestDrawnGlyph> glyphs = recorder.glyphs();
  // Stops on a different count, because the loop pairs glyph i with character i.
  ASSERT_EQ(glyphs.size(), chinese.size());
  for (std::size_t i = 0; i < chinese.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(odTestDrawsGlyph(glyphs[i], odTestGlyphOf(*hztxt, gbCode(chinese[i]))));
  }

  text->setTextString(u"中們");
  OdTestGlyphRecorder mixed(drawing.database.get());
  mixed.draw(text.get());
  const std::vector<OdTestDrawnGlyph> mixedGlyphs = mixed.glyphs();
  // Two characters but one recorded glyph: 們 has no glyph in hztxt.shx and must add none to the
  // record. The ASSERT guards the reads of element 0.
  ASSERT_EQ(mixedGlyphs.size(), 1u);
  EXPECT_TRUE(odTestDrawsGlyph(mixedGlyphs[0], odTestGlyphOf(*hztxt, gbCode(u'中'))));
  EXPECT_FALSE(odTestDrawsGlyph(mixedGlyphs[0], odTestGlyphOf(*txt, u'?')));
}

// Code page 936 can hold the Chinese text and 1252 cannot, so the second case shows that the big
// font is not picked by the drawing's code page.
INSTANTIATE_TEST_SUITE_P(CodePages, ProgramFontsInCodePage,
                         ::testing::Values(CP_ANSI_936, CP_ANSI_1252),
                         [](const ::testing::TestParamInfo<OdCodePageIndex>& info) {
                           // Test names must differ within a suite. Any code page other than 936
                           // is named Ansi1252 here, so a third value needs a name of its own.
                           return info.param == CP_ANSI_936 ? "Ansi936" : "Ansi1252";
                         });

// The extents of SHX text taken from the fonts without drawing equal those of the text drawn into
// an extents calculator: over the program's and the corpus's SHX fonts, with a big font, texts
// with special codes, lines, characters no font has, and the style's settings and the flags.
TEST_F(ProgramFonts, ShxTextExtentsEqualTheDrawnOnes) {
  OdTestEntityDatabase drawing;
  OdStaticRxObject<OdTestFontFolderHost<OdTestHostAppServices>> host;
  host.setFontFolder(kFontFolder);
  OdDbDatabaseImpl::getImpl(drawing.database)->m_pAppServices = &host;
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(drawing.database.get());
  const OdString corpus(OdAnsiString(LUMDEX_CORPUS_DIR));
  // Main font and big font. The program's fonts go by bare name and are found through the host's
  // folder; the corpus fonts are given by full path.
  const std::pair<OdString, OdString> fonts[] = {
      {u"txt.shx", u""},
      {u"txt.shx", u"hztxt.shx"},
      {corpus + u"/ezdxf/fonts/strokefonts/kst32b.shx", u""},
      {corpus + u"/ezdxf/fonts/strokefonts/iso3098.shx", u"hztxt.shx"},
      {corpus + u"/acadsharp/test_shape.shx", u""},
  };
  const char16_t* texts[] = {u"T1234",
                             u"Ay/ gj",
                             u"  lead and trail  ",
                             u"%%uunder%%u %%oover %%kstrike",
                             u"%%d%%p%%c 50%%% %%123",
                             u"\\U+00B0x\\U+2205",
                             u"图纸 ab 中們",
                             u"\x01\x7f"};
  // The settings below are filled in by position, and style.set() takes the values in this same
  // order.
  struct Setting {
    double size, xScale, oblique, tracking;
    bool backward, upsideDown, vertical, overlined, underlined;
  };
  const Setting settings[] = {
      {1.0, 1.0, 0.0, 1.0, false, false, false, false, false},
      {2.5, 0.7, 0.2617993877991494, 1.0, false, false, false, false, false},
      {3.0, 1.3, -0.5, 1.4, true, true, false, false, false},
      {1.0, 1.0, 0.0, 0.8, false, false, true, false, false},
      {0.4, 1.0, 0.0, 1.0, false, false, false, true, true},
  };
  // All four combinations of the two flags, since each may change what is read as a special code
  // and what counts as the box.
  const OdUInt32 flagSets[] = {0, OdGiContext::kTextRaw, OdGiContext::kTextBoxOnly,
                               OdGiContext::kTextRaw | OdGiContext::kTextBoxOnly};
  // Compares without a tolerance: the measuring has to arrive at the very same doubles as the
  // drawing, so even a change in the order of its arithmetic can fail here.
  const auto expectSame = [](const OdGePoint3d& actual, const OdGePoint3d& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
  };
  const auto narrow = [](const OdString& text) {
    std::string ascii;
    for (const OdChar* c = text.wideChars(); *c; ++c)
      ascii += *c < 0x80 ? char(*c) : '?';
    return ascii;
  };
  // Counts the cases in which something was really drawn, as the comparisons would also hold if
  // every text came out empty.
  int measured = 0;
  for (const auto& [file, bigFile] : fonts)
    for (const Setting& setting : settings) {
      OdGiTextStyle style;
      style.set(file, bigFile, setting.size, setting.xScale, setting.oblique, setting.tracking,
                setting.backward, setting.upsideDown, setting.vertical, setting.overlined,
                setting.underlined);
      // Loads through the drawing, whose host knows the font folder. The two checks after it keep
      // a missing font or a TrueType replacement from being compared in place of the SHX font.
      style.loadFonts(drawing.database.get());
      ASSERT_NE(style.font(), nullptr) << narrow(file);
      ASSERT_TRUE(style.font()->isShxFont());
      for (const char16_t* text : texts)
        for (OdUInt32 flags : flagSets) {
          SCOPED_TRACE(narrow(file) + " " + narrow(text) + " flags " + std::to_string(flags) +
                       " size " + std::to_string(setting.size));
          OdGePoint3d low;
          OdGePoint3d high;
          OdGePoint3d end;
          context.textExtentsByVectorizing(style, text, -1, flags, low, high, &end);

          // New for every case, because extents gathered from an earlier text would widen this
          // one's.
          OdStaticRxObject<OdGiExtCalc> calculator;
          calculator.setContext(&context);
          // Only the drawn copy loses the two mirror flags; the measured style keeps them. For the
          // third setting, which has both, the measured extents must thus be those of the
          // unmirrored text.
          OdGiTextStyle drawn = style;
          drawn.setBackward(false);
          drawn.setUpsideDown(false);
          OdGePoint3d drawnEnd;
          context.drawText(&calculator.worldDraw(), drawnEnd, text, -1, drawn, flags);
          OdGeExtents3d extents;
          calculator.getExtents(extents);
          const bool valid = extents.isValidExtents();
          // When nothing was drawn the calculator has no valid extents, and the measuring must
          // then give the origin for both corners. The end point is compared in either case.
          expectSame(low, valid ? extents.minPoint() : OdGePoint3d::kOrigin);
          expectSame(high, valid ? extents.maxPoint() : OdGePoint3d::kOrigin);
          expectSame(end, drawnEnd);
          measured += valid ? 1 : 0;
        }
    }
  // Five fonts, five settings, eight texts and four flag sets make 800 cases; more than 500 must
  // have drawn something.
  EXPECT_GT(measured, 500);
}
} // namespace
