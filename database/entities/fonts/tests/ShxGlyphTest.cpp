/*
 * Draws characters and short texts and compares the recorded geometry and advance with worked
 * values. drawToConveyor draws one character into a fresh recorder; other tests use drawCharacter
 * on an OdTestFontDraw, or a TextContext that draws a string with a style's main and big font.
 * Shape programs are byte codes: a vector byte holds its length in the high four bits and one of
 * 16 directions, counted counterclockwise from the right, in the low four. A scale can outlive its
 * character, so the order of draws matters in the tests of it.
 */
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/tests/ShxTestSupport.h"

#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <semaphore>
#include <thread>

namespace {
constexpr double kTol = 1e-9;

void expectPoint(const OdGePoint3d& actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, kTol);
  EXPECT_NEAR(actual.y, y, kTol);
  EXPECT_EQ(actual.z, 0.0);
}

// A font of above 6 holding the given shapes (and no '?' unless given).
OdShxFontPtr fontOf(std::vector<OdTestShape> shapes, OdTestBytes& storage) {
  // The information shape goes in front to keep the codes ascending: 6 above, 2 below, modes 2.
  // The caller owns storage because the stream works on these bytes and they must outlive it.
  shapes.insert(shapes.begin(), OdTestShape{0, "test", {6, 2, 2, 0}});
  storage = odTestShapeFile(shapes);
  return odTestLoadFont(storage);
}

OdTestGlyphRecord drawToConveyor(OdShxFont* font, OdChar character, OdGePoint2d& advance,
                                 const OdCharProperties& properties = OdCharProperties(),
                                 OdResult expected = eOk) {
  // A new recorder per call keeps one character's geometry out of the next one's. The caller's
  // advance is overwritten, also when the character is not found.
  OdTestConveyor conveyor;
  EXPECT_EQ(font->drawCharacterToConveyor(character, advance, &conveyor, properties), expected);
  return conveyor.record;
}

TEST(ShxGlyph, ByteCodeBecomesGeometry) {
  struct Row {
    const char* what;
    OdTestBytes program;
    std::vector<std::vector<OdGePoint2d>> polylines;
    std::vector<std::vector<OdGePoint2d>> arcs;
    std::vector<std::pair<OdGePoint2d, double>> circles;
    OdGePoint2d advance;
  };
  // Sine and cosine of 45 degrees, for the middle point of the quarter circles: with centre (-4,
  // 0) and radius 4 it is (-4 + 4 * half, 4 * half).
  const double half = std::sqrt(0.5);
  // Some rows worked out: 3, 2 halves the scale, so 0x10 moves 0.5; 4, 2 doubles it back and the
  // next 0x10 moves 1, ending at 1.5. A bulge of 127 rises half the chord, so chord 4 gives 2. In
  // 10, 4, 0x02 the radius is 4, the start octant 0 and the span 2 octants; a span of 0 is the
  // full circle. Clockwise arcs are recorded with start and end swapped, so the recorded points
  // still run counterclockwise.
  const Row rows[] = {
      {"vector in direction 8", {1, 0x28, 0}, {{{0, 0}, {-2, 0}}}, {}, {}, {-2, 0}},
      {"pen-up move, then a line", {2, 0x10, 1, 0x14, 0}, {{{1, 0}, {1, 1}}}, {}, {}, {1, 1}},
      {"scale down and up, merged",
       {3, 2, 0x10, 4, 2, 0x10, 0},
       {{{0, 0}, {0.5, 0}, {1.5, 0}}},
       {},
       {},
       {1.5, 0}},
      {"divide by 0 counts as 1", {3, 0, 0x10, 0}, {{{0, 0}, {1, 0}}}, {}, {}, {1, 0}},
      {"displacements",
       {8, 3, 4, 9, 1, 0, 0, 2, 0, 0, 0},
       {{{0, 0}, {3, 4}, {4, 4}, {4, 6}}},
       {},
       {},
       {4, 6}},
      {"push and pop", {5, 0x14, 6, 0x10, 0}, {{{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}}, {}, {}, {1, 0}},
      {"bulge 127 is a half circle",
       {12, 4, 0, 127, 0},
       {},
       {{{0, 0}, {2, -2}, {4, 0}}},
       {},
       {4, 0}},
      {"negative bulge turns the other way",
       {12, 4, 0, 0x81, 0},
       {},
       {{{4, 0}, {2, 2}, {0, 0}}},
       {},
       {4, 0}},
      {"zero chord draws nothing", {12, 0, 0, 50, 0}, {}, {}, {}, {0, 0}},
      {"bulge arcs until a zero pair",
       {13, 4, 0, 127, 0xFC, 0, 127, 0, 0, 0},
       {},
       {{{0, 0}, {2, -2}, {4, 0}}, {{4, 0}, {2, 2}, {0, 0}}},
       {},
       {0, 0}},
      {"octant quarter circle",
       {10, 4, 0x02, 0},
       {},
       {{{0, 0}, {-4 + 4 * half, 4 * half}, {-4, 4}}},
       {},
       {-4, 4}},
      {"octant full circle", {10, 4, 0x00, 0}, {}, {}, {{{-4, 0}, 4}}, {0, 0}},
      {"clockwise octant",
       {10, 4, 0xFE, 0},
       {},
       {{{-4, -4}, {-4 + 4 * half, -4 * half}, {0, 0}}},
       {},
       {-4, -4}},
      {"horizontal text skips the code after 14", {2, 14, 8, 10, 10, 0x10, 0}, {}, {}, {}, {1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OdTestBytes storage;
    OdShxFontPtr font = fontOf({{65, "", row.program}}, storage);
    OdGePoint2d advance;
    const OdTestGlyphRecord drawn = drawToConveyor(font, u'A', advance);
    EXPECT_NEAR(advance.x, row.advance.x, kTol);
    EXPECT_NEAR(advance.y, row.advance.y, kTol);
    ASSERT_EQ(drawn.polylines.size(), row.polylines.size());
    for (std::size_t i = 0; i < row.polylines.size(); ++i) {
      ASSERT_EQ(drawn.polylines[i].size(), row.polylines[i].size());
      for (std::size_t p = 0; p < row.polylines[i].size(); ++p)
        expectPoint(drawn.polylines[i][p], row.polylines[i][p].x, row.polylines[i][p].y);
    }
    ASSERT_EQ(drawn.arcs.size(), row.arcs.size());
    for (std::size_t i = 0; i < row.arcs.size(); ++i) {
      for (std::size_t p = 0; p < 3; ++p)
        expectPoint(drawn.arcs[i][p], row.arcs[i][p].x, row.arcs[i][p].y);
    }
    ASSERT_EQ(drawn.circles.size(), row.circles.size());
    for (std::size_t i = 0; i < row.circles.size(); ++i) {
      expectPoint(drawn.circles[i].first, row.circles[i].first.x, row.circles[i].first.y);
      EXPECT_NEAR(drawn.circles[i].second, row.circles[i].second, kTol);
    }
  }
}

TEST(ShxGlyph, VerticalTextRunsTheCodeAfter14) {
  OdTestBytes storage;
  OdShxFontPtr font = fontOf({{65, "", {2, 14, 8, 10, 10, 0x10, 0}}}, storage);
  OdCharProperties vertical;
  vertical.flags = OdCharProperties::kVertical;
  OdGePoint2d advance;
  drawToConveyor(font, u'A', advance, vertical);
  // Vertical text runs 8, 10, 10 and then 0x10: (10, 10) + (1, 0). Horizontal text skips that
  // command together with its two operands, or the 10s would be run as codes.
  EXPECT_EQ(advance, OdGePoint2d(11, 10));
  // The horizontal variant is cached apart.
  drawToConveyor(font, u'A', advance);
  EXPECT_EQ(advance, OdGePoint2d(1, 0));
}

TEST(ShxGlyph, UnderlinedCharacterThroughCommonDraw) {
  OdTestBytes storage;
  // 0x62 goes 6 in direction 2 to (6, 6), and 0x6E goes 6 in direction 14 to (12, 0): diagonals
  // move the full length along both axes. The bulge arc is recorded apart from the polyline and
  // adds 2, which makes the advance 14 before tracking.
  OdShxFontPtr font = fontOf({{65, "", {1, 0x62, 0x6E, 12, 2, 0, 60, 0}}}, storage);
  OdTestFontDraw draw;
  OdCharProperties properties;
  properties.flags = OdCharProperties::kUnderlined | OdCharProperties::kOverlined |
                     OdCharProperties::kStrikethrough;
  properties.tracking = 1.5;
  OdGePoint2d advance;
  ASSERT_EQ(font->drawCharacter(u'A', advance, draw.draw(), properties), eOk);
  // (0,0) -> (6,6) -> (12,0), then a bulge arc to (14,0).
  const OdTestGlyphRecord& drawn = draw.record;
  ASSERT_EQ(drawn.polylines.size(), 4u);
  ASSERT_EQ(drawn.polylines[0].size(), 3u);
  expectPoint(drawn.polylines[0][1], 6, 6);
  expectPoint(drawn.polylines[0][2], 12, 0);
  ASSERT_EQ(drawn.arcs.size(), 1u);
  expectPoint(drawn.arcs[0][0], 12, 0);
  expectPoint(drawn.arcs[0][2], 14, 0);
  // Underline, overline, strike-through from -0.15 * above over the advance.
  const double heights[] = {-1.2, 7.2, 3.0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expectPoint(drawn.polylines[1 + i][0], -0.9, heights[i]);
    expectPoint(drawn.polylines[1 + i][1], -0.9 + 14, heights[i]);
  }
  // Tracking stretches the advance, 14 * 1.5 = 21, but not the lines, which stay 14 wide.
  EXPECT_NEAR(advance.x, 21.0, kTol);

  OdTextSegment underline;
  OdTextSegment overline;
  // The metrics must agree with the lines drawn before. The overline pointer is passed ahead of
  // the underline one.
  font->getCharMetrics(u'A', advance, &overline, &underline, properties);
  EXPECT_NEAR(advance.x, 21.0, kTol);
  expectPoint(underline.start, -0.9, -1.2);
  expectPoint(overline.end, 13.1, 7.2);
}

TEST(ShxGlyph, ExtentsModeDrawsTheBox) {
  OdTestBytes storage;
  // The character goes up 4 and right 2, so its box runs from (0, 0) to (2, 4); the first two
  // recorded points are those opposite corners.
  OdShxFontPtr font = fontOf({{65, "", {1, 0x44, 0x20, 0}}, {32, "", {2, 0x60, 0}}}, storage);
  OdTestFontDraw draw;
  draw.regenType = kOdGiRegenForExtents;
  OdGePoint2d advance;
  ASSERT_EQ(font->drawCharacter(u'A', advance, draw.draw(), OdCharProperties()), eOk);
  ASSERT_EQ(draw.record.polylines.size(), 1u);
  expectPoint(draw.record.polylines[0][0], 0, 0);
  expectPoint(draw.record.polylines[0][1], 2, 4);

  // A box-only space includes its pen-up move.
  OdCharProperties boxOnly;
  boxOnly.flags = OdCharProperties::kBoxOnly;
  // Emptied so that the count of one means the space's box and not the earlier one. regenType
  // stays on extents.
  draw.record = {};
  ASSERT_EQ(font->drawCharacter(u' ', advance, draw.draw(), boxOnly), eOk);
  ASSERT_EQ(draw.record.polylines.size(), 1u);
  expectPoint(draw.record.polylines[0][1], 6, 0);
}

TEST(ShxGlyph, MissingCharactersAndScaleCarryOver) {
  OdTestBytes storage;
  // '?' advances 3, B doubles the scale without restoring it, and C is a plain vector of 1, so C's
  // advance shows the scale in force.
  OdShxFontPtr font =
      fontOf({{63, "", {0x30, 0}}, {66, "", {4, 2, 0x10, 0}}, {67, "", {0x10, 0}}}, storage);
  OdGePoint2d advance;
  // '?' stands in for a missing code.
  drawToConveyor(font, u'Z', advance);
  EXPECT_EQ(advance, OdGePoint2d(3, 0));
  // An unbalanced scale carries over to the next characters until code 0 resets it.
  drawToConveyor(font, u'B', advance);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
  drawToConveyor(font, u'C', advance);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
  drawToConveyor(font, u'C', advance);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
  // Code 0 resets the scale although it is reported as not found.
  drawToConveyor(font, 0, advance, OdCharProperties(), eCharacterNotFound);
  drawToConveyor(font, u'C', advance);
  EXPECT_EQ(advance, OdGePoint2d(1, 0));

  OdTestBytes plain;
  // This font has no '?', so nothing stands in for Z, and the preset (5, 5) shows that the advance
  // is cleared. A second buffer leaves the bytes of the font still held untouched.
  font = fontOf({{65, "", {0x10, 0}}}, plain);
  advance = OdGePoint2d(5, 5);
  const OdTestGlyphRecord drawn =
      drawToConveyor(font, u'Z', advance, OdCharProperties(), eCharacterNotFound);
  EXPECT_EQ(advance, OdGePoint2d(0, 0));
  EXPECT_TRUE(drawn.polylines.empty());
}

// Text drawn at once on two threads: a scale one thread's shape leaves carries over to that
// thread's next characters only, and its code 0 resets its own. The threads take turns in a
// fixed order.
TEST(ShxGlyph, ScaleCarriesOverOnTheThreadThatLeftIt) {
  OdTestBytes storage;
  OdShxFontPtr font = fontOf({{66, "", {4, 2, 0x10, 0}}, {67, "", {0x10, 0}}}, storage);
  // scaled is released after this thread has drawn B, and otherDone after the other thread has
  // finished, so the other's characters fall between this thread's B and its next C. The other
  // thread's results are compared after the join.
  std::binary_semaphore scaled(0);
  std::binary_semaphore otherDone(0);
  OdGePoint2d otherFirst;
  OdGePoint2d otherAfterReset;
  std::thread other([&] {
    scaled.acquire();
    drawToConveyor(font, u'C', otherFirst);
    drawToConveyor(font, 0, otherAfterReset, OdCharProperties(), eCharacterNotFound);
    drawToConveyor(font, u'C', otherAfterReset);
    otherDone.release();
  });
  OdGePoint2d advance;
  // Starts from a scale of 1, whatever this thread drew before.
  drawToConveyor(font, 0, advance, OdCharProperties(), eCharacterNotFound);
  drawToConveyor(font, u'B', advance);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
  scaled.release();
  otherDone.acquire();
  other.join();
  EXPECT_EQ(otherFirst, OdGePoint2d(1, 0));
  EXPECT_EQ(otherAfterReset, OdGePoint2d(1, 0));
  // The other thread's characters and reset left this thread's scale of 2 as it was.
  drawToConveyor(font, u'C', advance);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
  drawToConveyor(font, 0, advance, OdCharProperties(), eCharacterNotFound);
  drawToConveyor(font, u'C', advance);
  EXPECT_EQ(advance, OdGePoint2d(1, 0));
}

TEST(ShxGlyph, SubShapesNestFourLevels) {
  OdTestBytes storage;
  // Each shape from A to D calls the next one, so E is the fifth level from A but the fourth from
  // B. F asks for code 90, which the font lacks, so its 0x10 is not run.
  OdShxFontPtr font = fontOf({{65, "", {7, 66, 0}},
                              {66, "", {7, 67, 0}},
                              {67, "", {7, 68, 0}},
                              {68, "", {7, 69, 0}},
                              {69, "", {1, 0x10, 0}},
                              {70, "", {7, 90, 0x10, 0}}},
                             storage);
  OdGePoint2d advance;
  // Five levels: the fifth is refused and the character stops there.
  EXPECT_TRUE(drawToConveyor(font, u'A', advance).polylines.empty());
  EXPECT_EQ(advance, OdGePoint2d(0, 0));
  // Four levels draw.
  EXPECT_EQ(drawToConveyor(font, u'B', advance).polylines.size(), 1u);
  EXPECT_EQ(advance, OdGePoint2d(1, 0));
  // A missing sub-shape ends the character before its next command.
  EXPECT_TRUE(drawToConveyor(font, u'F', advance).polylines.empty());
}

TEST(ShxGlyph, BigFontSubShapeFromCompanion) {
  OdTestBytes mainBytes;
  OdShxFontPtr mainFont = fontOf({{65, "", {1, 0x10, 0}}}, mainBytes);
  // In 0x8143 the 0 after 7 marks the extended form: code 0x81 0x42 with the high byte first,
  // origin (1, 2), width 6, height 12. The font's cell is 12 by 12, so the called vector of 2 is
  // scaled by 6 / 12 to 1 and runs from (1, 2) to (2, 2).
  OdTestBytes bigBytes =
      odTestBigFontFile({{0x81, 0x9F}}, {{0, "big", {12, 12, 2, 0, 0, 0}},
                                         {0x8141, "", {7, 65, 0}},
                                         {0x8142, "", {1, 0x20, 0}},
                                         {0x8143, "", {7, 0, 0x81, 0x42, 1, 2, 6, 12, 0}}});
  OdShxFontPtr bigFont = odTestLoadFont(bigBytes);
  ASSERT_FALSE(bigFont.isNull());
  OdGePoint2d advance;
  // Without a companion the sub-shape is missing.
  EXPECT_TRUE(drawToConveyor(bigFont, 0x8141, advance).polylines.empty());

  bigFont->setCompanionFont(mainFont);
  OdTestGlyphRecord drawn = drawToConveyor(bigFont, 0x8141, advance);
  ASSERT_EQ(drawn.polylines.size(), 1u);
  // Scaled by the big font's above over the companion's: 12 / 6.
  expectPoint(drawn.polylines[0][1], 2, 0);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));

  // Extended form: moved by the origin, scaled by the cell size, pen and scale restored.
  drawn = drawToConveyor(bigFont, 0x8143, advance);
  ASSERT_EQ(drawn.polylines.size(), 1u);
  expectPoint(drawn.polylines[0][0], 1, 2);
  expectPoint(drawn.polylines[0][1], 2, 2);
  EXPECT_EQ(advance, OdGePoint2d(0, 0));
}

// System services whose ANSI code page a test sets.
class CodePageServices : public OdTestSystemServices {
public:
  OdInt32 systemCodePage() const override { return codePage; }
  OdInt32 codePage = 0;
};

// A context with no database and no model, so the style and the system services decide how the
// text is drawn.
class TextContext : public OdGiDefaultContext {
public:
  OdRxObject* database() const override { return nullptr; }
  OdGsModel* gsModelHint() const override { return nullptr; }
  void setGsModelHint(OdGsModel*) override {}
  void setPlotGeneration(bool) override {}
};

// "中文" drawn through a style with an SHX big font: the big font's code page comes from its name
// when known (the program's hztxt.shx is a GB one, as gbcbig.shx is), else from the text's code
// page when that is multi-byte, else from the system's ANSI code page when that is.
TEST(ShxGlyph, BigFontCodePageFallsBackToTheSystemCodePage) {
  // The scope object installs these services for the test, so the system code page seen while
  // drawing is the one set for the row.
  static OdStaticRxObject<CodePageServices> services;
  const OdTestServicesScope scope(&services);
  OdTestBytes mainBytes;
  // '?' goes west, so that a character that missed the big font shows.
  const OdShxFontPtr mainFont = fontOf({{63, "", {1, 0x78, 0}}}, mainBytes);
  // In GB2312, 中 is D6D0 and 文 CEC4: one goes north, the other east.
  OdTestBytes bigBytes = odTestBigFontFile(
      {{0xA1, 0xFE}},
      {{0, "big", {12, 12, 2, 0, 0, 0}}, {0xCEC4, "", {1, 0x50, 0}}, {0xD6D0, "", {1, 0x34, 0}}});
  const OdShxFontPtr bigFont = odTestLoadFont(bigBytes);
  ASSERT_FALSE(bigFont.isNull());
  struct Row {
    const OdChar* bigFontName;
    OdInt32 textCodePage;
    OdInt32 systemCodePage;
    bool fromBigFont;
  };
  // When the name is unknown, 39 as either the text's or the system's page is enough to reach the
  // GB codes; with 30 for both, the two characters fall to '?'. The known names succeed even with
  // 30 for both.
  const Row rows[] = {
      {u"gbcbig.shx", 30, 30, true}, {u"gbcbig.shx", 39, 30, true}, {u"hztxt.shx", 30, 30, true},
      {u"ownbig.shx", 39, 30, true}, {u"ownbig.shx", 30, 39, true}, {u"ownbig.shx", 30, 30, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << OdString(row.bigFontName).ansiChars() << " text "
                                    << row.textCodePage << " system " << row.systemCodePage);
    services.codePage = row.systemCodePage;
    bigFont->setFileName(OdString(row.bigFontName));
    OdGiTextStyle style;
    style.setFont(mainFont.get());
    style.setBigFont(bigFont.get());
    style.setCodePage(row.textCodePage);
    OdStaticRxObject<TextContext> context;
    OdTestFontDraw draw;
    OdGePoint3d end;
    context.drawText(draw.draw(), end, u"中文", 2, style);
    const auto& lines = draw.record.polylines;
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      // Taking end minus start leaves out where the text placed the character. From the big font,
      // 中 goes north and 文 east; a '?' from the main font goes west, so the sign of one component
      // tells the fonts apart.
      const OdGeVector3d stroke = lines[i].back() - lines[i].front();
      if (row.fromBigFont) {
        EXPECT_GT(i == 0 ? stroke.y : stroke.x, 0.0) << i;
      } else {
        EXPECT_LT(stroke.x, 0.0) << i;
      }
    }
  }
}

// A font cut inside its last definition: the font reports the damage (28) for that character,
// and text drawing costs only that character.
TEST(ShxGlyph, CutDefinitionCostsOnlyItsCharacter) {
  OdTestBytes bytes = odTestShapeFile(
      {{0, "cut", {6, 2, 2, 0}}, {65, "", {1, 0x10, 0}}, {90, "", {1, 0x20, 0x30, 0}}});
  bytes.resize(bytes.size() - 2); // Z loses its last vector and its end
  const OdShxFontPtr font = odTestLoadFont(bytes);
  ASSERT_FALSE(font.isNull());
  OdGePoint2d advance;
  OdTestConveyor conveyor;
  EXPECT_THROW(font->drawCharacterToConveyor(u'Z', advance, &conveyor, OdCharProperties()),
               OdError);

  OdGiTextStyle style;
  style.setFont(font.get());
  OdStaticRxObject<TextContext> context;
  OdTestFontDraw draw;
  OdGePoint3d end;
  // The damage in Z does not leave drawText, and neither Z adds a line, so the two polylines are
  // those of the A's. The first is 1 wide, as A's 0x10 gives, and not the 2 of the vector Z still
  // has.
  EXPECT_NO_THROW(context.drawText(draw.draw(), end, u"ZAZA", 4, style));
  ASSERT_EQ(draw.record.polylines.size(), 2u);
  const OdGeVector3d stroke = draw.record.polylines[0].back() - draw.record.polylines[0].front();
  EXPECT_NEAR(stroke.x, 1.0, kTol);
}

TEST(ShxGlyph, CorpusUnicodeCharacter) {
  static ExSystemServices files;
  OdString path;
  path = (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/kst32b.shx").c_str();
  OdShxFontPtr font = OdShxFont::createFromStream(files.createFile(path).get());
  ASSERT_FALSE(font.isNull());
  OdGePoint2d advance;
  // The character is one horizontal stroke of 27 at half the font's above, 16 of 32; the advance
  // of 32 reaches past its end.
  const OdTestGlyphRecord drawn = drawToConveyor(font, 0x4E00, advance);
  ASSERT_EQ(drawn.polylines.size(), 1u);
  ASSERT_EQ(drawn.polylines[0].size(), 2u);
  expectPoint(drawn.polylines[0][0], 0, 16);
  expectPoint(drawn.polylines[0][1], 27, 16);
  EXPECT_EQ(advance, OdGePoint2d(32, 0));
  EXPECT_TRUE(drawn.arcs.empty());
}
} // namespace
