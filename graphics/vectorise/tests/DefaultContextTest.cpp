// The default drawing context: its settings, the default text style, code-page names, special
// characters, and text and shapes drawn and measured through a font (a box font: each character
// is the outline of its box).

#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"

#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// The tolerance allows for rounding in sums such as 2.5 + 1.8. On failure the actual point is
// printed, as the condition alone would not show it.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected) {
  EXPECT_TRUE(actual.isEqualTo(expected, OdGeTol(1e-9)))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Gives each test a fresh context, font and style. The runtime is declared first so that it is
// built before the other members and destroyed after them.
class GiDefaultContext : public ::testing::Test {
protected:
  GiDefaultContext() {
    m_style.setFont(&m_font);
    // A size other than 1, so that a scale that is left out or applied twice changes the results.
    // With it 'A' is 1 wide and 2 high, and 'B' 1.2 wide.
    m_style.setTextSize(2.0);
    m_style.setIsShxFont(false);
  }
  // The codes the font was asked to draw.
  std::u32string codes() const {
    // Zero codes are kept, since the calls that start or close a text use code 0. Expected strings
    // therefore need an explicit length, or they would end at the first zero.
    std::u32string drawn;
    for (const OdTestBoxFont::Call& call : m_font.calls())
      drawn += char32_t(call.code);
    return drawn;
  }
  // The text drawn through a draw at the origin; its extents and end point.
  OdGeExtents3d drawnExtents(const OdChar* text, OdGePoint3d& end, OdUInt32 flags = 0) {
    // A new draw for each call, so extents from an earlier text cannot add to these. The caller
    // checks that the result is valid, because the return value of getExtents is not looked at
    // here.
    OdStaticRxObject<OdGiFastExtCalc> draw;
    draw.setContext(&m_context);
    m_context.drawText(&draw, end, text, -1, m_style, flags);
    OdGeExtents3d extents;
    draw.getExtents(extents);
    return extents;
  }

  OdTestStartedRuntime m_runtime;
  // The glyph placing transform node hands pure translations to a companion made by its class.
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestBoxFont> m_font;
  OdGiTextStyle m_style;
};

TEST_F(GiDefaultContext, SettingsHaveTheirDefaultAnswers) {
  // Supplies four functions and leaves the rest alone, so the answers checked below are those of
  // the base class.
  class Plain : public OdGiDefaultContext {
  public:
    OdRxObject* database() const override { return nullptr; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}
  };
  OdStaticRxObject<Plain> context;
  EXPECT_EQ(context.hostSettingA(), OdDb::LineWeight(0));
  EXPECT_EQ(context.globalLinetypeScale(), 1.0);
  EXPECT_EQ(context.idSettingPercent(nullptr), 100u);
  EXPECT_FALSE(context.isPlotGeneration());
  EXPECT_TRUE(context.textFillMode());
  EXPECT_EQ(context.numberOfIsolines(), 4u);
  EXPECT_FALSE(context.quickTextMode());
  EXPECT_EQ(context.databaseSettingB(), 50);
  EXPECT_EQ(context.lookupInDictionary(), 1);
  EXPECT_EQ(context.hostSettingC(), 50);
  // The answer depends on the argument: 1 gives 50, 2 gives 0.
  EXPECT_EQ(context.fadingPercentage(1), 50);
  EXPECT_EQ(context.fadingPercentage(2), 0);
  EXPECT_EQ(context.objectKindCode(7), 2);
  EXPECT_EQ(context.objectKindCode(0), 1);
  EXPECT_FALSE(context.contextFlagE());
  EXPECT_FALSE(context.regenAbort());
  EXPECT_EQ(context.plotStyleType(), 0);
  EXPECT_EQ(context.databaseLookupG(nullptr, 3), 0u);
  EXPECT_FALSE(context.contextFlagH());
  EXPECT_FALSE(context.computeSilhouettes());
  EXPECT_FALSE(context.contextFlagJ());
  EXPECT_FALSE(context.contextFlagK());

  OdGiTextStyle style;
  // The size and the backward flag start with other values, so the checks show that
  // defaultTextStyle overwrites a used style and does not just fill in a new one.
  style.setTextSize(9.0);
  style.setBackward(true);
  context.defaultTextStyle(style);
  EXPECT_EQ(style.fontFileName(), OdString(u"simplex.shx"));
  EXPECT_TRUE(style.bigFontFileName().isEmpty());
  EXPECT_EQ(style.textSize(), 1.0);
  EXPECT_EQ(style.xScale(), 1.0);
  EXPECT_EQ(style.obliquingAngle(), 0.0);
  EXPECT_EQ(style.trackingPercent(), 0.75);
  EXPECT_FALSE(style.isBackward() || style.isUpsideDown() || style.isVertical() ||
               style.isOverlined() || style.isUnderlined());
}

TEST_F(GiDefaultContext, CodePageNamesComeFromTheRunTimesTable) {
  // The rows include both ends of the table, 0 and 45, so a shift by one entry would show.
  const std::pair<OdInt32, const char16_t*> rows[] = {
      {0, u"undefined"},  {1, u"ascii"},      {2, u"iso8859-1"}, {11, u"dos437"},
      {23, u"mac-roman"}, {30, u"ansi_1252"}, {31, u"gb2312"},   {39, u"ansi_936"},
      {44, u"ansi_1258"}, {45, u"cnt"}};
  for (const auto& [number, name] : rows)
    EXPECT_EQ(OdString(odrxCodePageName(number)), OdString(name)) << number;
  // 46 is the first number past the end. It, a far larger number and a negative one must raise an
  // error and not read outside the table.
  for (const OdInt32 number : {46, 1000, -1}) {
    try {
      odrxCodePageName(number);
      ADD_FAILURE() << number;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
}

TEST_F(GiDefaultContext, SpecialCharactersFollowTheFontsFlags) {
  struct Row {
    OdUInt32 flags;
    OdChar degree;
    OdChar plusMinus;
    OdChar diameter;
  };
  // The last row sets two flags, 0x80 and 0x40. Degree and diameter then come from the 0x40 row
  // (126, 110) but plus-minus from the 0x80 row (177), so the order in which flags win differs by
  // character.
  const Row rows[] = {
      {0x80, 256, 177, 258}, {0x40, 126, 96, 110},  {0x10, 248, 241, 237},
      {0x4, 127, 128, 129},  {0x2, 176, 177, 8709}, {0x20, 176, 177, 216},
      {0x200, 94, 200, 201}, {0x0, 256, 257, 258},  {0xC0, 126, 177, 110},
  };
  OdStaticRxObject<OdTestBoxFont> font;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    font.setFlags(row.flags);
    OdChar code = 0;
    EXPECT_TRUE(odgiMapSpecialCharacter(&font, 176, code));
    EXPECT_EQ(code, row.degree);
    EXPECT_TRUE(odgiMapSpecialCharacter(&font, 177, code));
    EXPECT_EQ(code, row.plusMinus);
    EXPECT_TRUE(odgiMapSpecialCharacter(&font, 216, code));
    EXPECT_EQ(code, row.diameter);
    // 216 and 8709 are both taken as the diameter sign and must give the same code.
    EXPECT_TRUE(odgiMapSpecialCharacter(&font, 8709, code));
    EXPECT_EQ(code, row.diameter);
    // An ordinary character reports that nothing was mapped, yet the code is still written. The
    // caller can use it without looking at the result.
    EXPECT_FALSE(odgiMapSpecialCharacter(&font, 65, code));
    EXPECT_EQ(code, 65);
  }
  OdChar code = 0;
  // Without a font the answer is the one for a font with no flags set, 258.
  EXPECT_TRUE(odgiMapSpecialCharacter(nullptr, 216, code));
  EXPECT_EQ(code, 258);
}

TEST_F(GiDefaultContext, ConveyorTextPlacesEachGlyphAndHandsTheFontItsParameters) {
  m_font.m_above = 2.0;
  m_font.m_unit = 2.0;
  m_style.setUnderlined(true);
  // This only has to reach the font as a flag. The boxes below still advance along x, as the
  // context is not asked to place vertical text.
  m_style.setVertical(true);
  m_style.setTracking(1.5);
  // Both switches are on together, and the two context bits are checked together further down.
  m_context.m_textFlagE = true;
  m_context.m_textFlagJ = true;
  m_context.m_textQuality = 70;
  OdTestConveyorRecorder recorder;
  m_context.drawText(&recorder, OdGePoint3d(1, 0, 0), OdGeVector3d(3, 0, 0), OdGeVector3d(0, 3, 0),
                     u"AB", -1, true, &m_style, nullptr);
  // The font's height (2) maps onto v (3): 'A' is 1 x 2 font units, 'B' 1.2 x 2.
  const auto boxes = recorder.callsNamed("polylineProc");
  ASSERT_EQ(boxes.size(), 2u);
  expectPoint(boxes[0].points[0], OdGePoint3d(1, 0, 0));
  expectPoint(boxes[0].points[2], OdGePoint3d(2.5, 3, 0));
  expectPoint(boxes[1].points[0], OdGePoint3d(2.5, 0, 0));
  expectPoint(boxes[1].points[2], OdGePoint3d(4.3, 3, 0));

  const auto calls = m_font.calls();
  // Two characters and the closing call.
  ASSERT_EQ(calls.size(), 3u);
  const OdUInt16 expected = OdGiTextDrawParams::kVertical | OdGiTextDrawParams::kUnderlined |
                            OdGiTextDrawParams::kContextSwitch1 |
                            OdGiTextDrawParams::kContextSwitch2;
  EXPECT_EQ(calls[0].flags, expected);
  EXPECT_EQ(calls[0].quality, 70);
  EXPECT_EQ(calls[0].tracking, 1.5);
  EXPECT_TRUE(calls[0].toConveyor);
  // The closing call finishes the lines.
  EXPECT_EQ(calls[2].code, 0u);
  // The closing call carries the same flags as the characters plus the end mark, so the font still
  // knows that there is an underline to finish.
  EXPECT_EQ(calls[2].flags, expected | OdGiTextDrawParams::kEndOfText);

  // A shape font is started with code 0 on the font as well.
  m_font.m_shx = true;
  // Drops the three calls of the text above, since codes() joins everything the font has logged.
  m_font.clearCalls();
  m_context.drawText(&recorder, OdGePoint3d(1, 0, 0), OdGeVector3d(3, 0, 0), OdGeVector3d(0, 3, 0),
                     u"A", -1, true, &m_style, nullptr);
  // Start, character, close. The length of 3 is needed because the literal begins with a zero.
  EXPECT_EQ(codes(), std::u32string(U"\0A\0", 3));
  // Nothing for no characters.
  m_font.clearCalls();
  // The string is not empty, but a length of 0 wins. Not even a closing call may reach the font.
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"A", 0,
                     true, &m_style, nullptr);
  EXPECT_TRUE(m_font.calls().empty());
}

TEST_F(GiDefaultContext, FileNamedFontsGetTheThicknessTypefacesDoNot) {
  const OdGeVector3d extrusion(0, 0, 5);
  for (const bool fileNamed : {true, false}) {
    SCOPED_TRACE(fileNamed);
    m_style.setIsShxFont(fileNamed);
    OdTestConveyorRecorder recorder;
    m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"AB",
                       -1, true, &m_style, &extrusion);
    const auto boxes = recorder.callsNamed("polylineProc");
    ASSERT_EQ(boxes.size(), 2u);
    // With a file-named font the extrusion arrives as it was given, not scaled by the text size;
    // with a typeface there is none at all.
    EXPECT_EQ(boxes[0].extrusion.has_value(), fileNamed);
    if (fileNamed)
      EXPECT_TRUE(boxes[0].extrusion->isEqualTo(extrusion));
  }
}

TEST_F(GiDefaultContext, ShapesAreTheirCodeWithoutDecodingOrMapping) {
  OdTestConveyorRecorder recorder;
  // 176 is the degree sign, which would become 256 if it were treated as text. As a shape number
  // it reaches the font unchanged.
  m_context.drawShape(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 176,
                      &m_style, nullptr);
  EXPECT_EQ(codes(), std::u32string(U"\u00B0\0", 2));
  // As text, the degree sign is mapped to the font's own code and "%%d" decoded.
  m_font.clearCalls();
  // The false asks for "%%d" to be decoded. The sign itself and the decoded one both end as 256
  // (0x100), followed by the closing 0.
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                     u"\u00B0%%d", -1, false, &m_style, nullptr);
  EXPECT_EQ(codes(), std::u32string(U"\u0100\u0100\0", 3));
  // A shape number outside 1..0xFFFF draws nothing.
  m_font.clearCalls();
  m_context.drawShape(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0,
                      &m_style, nullptr);
  EXPECT_TRUE(m_font.calls().empty());
}

TEST_F(GiDefaultContext, SurrogatePairsAndGlyphConversion) {
  OdTestConveyorRecorder recorder;
  m_font.m_surrogates = true;
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                     u"\xD840\xDC00", -1, true, &m_style, nullptr);
  // The pair joins to 0x10000 + 0x40 x 0x400 = 0x20000, a single call. A font that does not take
  // such codes gets the two halves as separate calls, as checked next.
  EXPECT_EQ(codes(), std::u32string(U"\U00020000\0", 2));
  m_font.m_surrogates = false;
  m_font.clearCalls();
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                     u"\xD840\xDC00", -1, true, &m_style, nullptr);
  EXPECT_EQ(codes(), std::u32string(U"\xD840\xDC00\0", 3));

  // A font that converts the whole text draws its glyph codes, one after the other, and no
  // closing call.
  m_font.m_glyphs = {7, 9};
  m_font.clearCalls();
  // The recorder still holds the boxes of the two draws above, which would upset the count of 2
  // below.
  recorder.clear();
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"ab",
                     -1, true, &m_style, nullptr);
  EXPECT_EQ(codes(), std::u32string(U"\u0007\u0009", 2));
  const auto boxes = recorder.callsNamed("polylineProc");
  ASSERT_EQ(boxes.size(), 2u);
  // The second glyph starts where the advance of the first, code 7, ends.
  expectPoint(boxes[1].points[0], OdGePoint3d(OdTestBoxFont::advanceOf(7), 0, 0));
}

TEST_F(GiDefaultContext, DrawnTextIsSizedSlantedAndMirroredByItsStyle) {
  m_font.m_above = 0.0; // a height of 0 counts as 1
  struct Row {
    const char* name;
    double obliquing;
    bool backward;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
  };
  // The shift of the top edge at 80 degrees: the height 2 times the tangent, about 11.34. The
  // bottom edge does not move, so only the maximum x grows.
  const double slant = 2.0 * std::tan(80.0 * kPi / 180.0);
  // The tangent has no finite value at 90 degrees, so that slant is left out and the box equals
  // the plain one. Backward text is mirrored about its start and runs from x = -1 to 0.
  const Row rows[] = {
      {"plain", 0.0, false, {0, 0, 0}, {1, 2, 0}},
      {"80 degrees slant", 80.0 * kPi / 180.0, false, {0, 0, 0}, {1 + slant, 2, 0}},
      {"90 degrees is not applied", 90.0 * kPi / 180.0, false, {0, 0, 0}, {1, 2, 0}},
      {"backward", 0.0, true, {-1, 0, 0}, {0, 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both settings are written for every row, because the style is shared and would otherwise
    // keep the values of the row before.
    m_style.setObliquingAngle(row.obliquing);
    m_style.setBackward(row.backward);
    OdGePoint3d end;
    const OdGeExtents3d extents = drawnExtents(u"A", end);
    ASSERT_TRUE(extents.isValidExtents());
    expectPoint(extents.minPoint(), row.minPoint);
    expectPoint(extents.maxPoint(), row.maxPoint);
    // The end point follows the advance, so a slant leaves it at 1 while mirroring moves it to -1.
    expectPoint(end, OdGePoint3d(row.backward ? -1 : 1, 0, 0));
  }
}

TEST_F(GiDefaultContext, DrawnTextIsContinuousWithItsThicknessInGlyphUnits) {
  OdStaticRxObject<OdGiFastExtCalc> draw;
  draw.setContext(&m_context);
  // The font draws in its own units and the result is scaled by 2 afterwards, so the thickness has
  // to be divided first to come out as 4 again.
  draw.setThickness(4.0);
  draw.setLineType(odTestStub(5));
  OdGePoint3d end;
  m_context.drawText(&draw, end, u"A", -1, m_style, 0);
  const auto calls = m_font.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].thickness, 2.0); // 4 over the scale 2
  // The glyphs must be drawn without the caller's line type, or their outlines would be broken up
  // by its pattern. The last two checks show that the caller's thickness and line type are
  // unchanged afterwards.
  EXPECT_EQ(calls[0].linetype, nullptr);
  EXPECT_EQ(draw.thickness(), 4.0);
  EXPECT_EQ(draw.lineType(), odTestStub(5));
}

TEST_F(GiDefaultContext, VerticalTypefaceTextIsStackedWhenTheContextPlacesIt) {
  m_style.setVertical(true);
  // The style's vertical flag alone is not enough; the second half of the test switches this off
  // and gets a horizontal row.
  m_context.m_placeVerticalText = true;
  OdTestConveyorRecorder recorder;
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"AB",
                     -1, true, &m_style, nullptr);
  const auto boxes = recorder.callsNamed("polylineProc");
  ASSERT_EQ(boxes.size(), 2u);
  // Each character centred on the column (width 1), one height down from the one before.
  expectPoint(boxes[0].points[0], OdGePoint3d(0.5 - 0.25, -1, 0));
  expectPoint(boxes[1].points[0], OdGePoint3d(0.5 - 0.3, -2, 0));
  // Without the context's placement the characters run along the baseline.
  m_context.m_placeVerticalText = false;
  recorder.clear();
  m_context.drawText(&recorder, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"AB",
                     -1, true, &m_style, nullptr);
  // 'B' now starts at the advance of 'A', 0.5, with no step down.
  expectPoint(recorder.callsNamed("polylineProc")[1].points[0], OdGePoint3d(0.5, 0, 0));
}

TEST_F(GiDefaultContext, TextIsMeasuredByDrawingItOnceAndThenFromTheCache) {
  // Starting from 9 shows that zero results are really written and not just left from before.
  OdGePoint3d low(9, 9, 9), high(9, 9, 9), end(9, 9, 9);
  // A length of 0 measures nothing although the string has characters, and all three points are
  // set to the origin.
  m_context.textExtentsByVectorizing(m_style, u"AB", 0, 0, low, high, &end);
  expectPoint(low, OdGePoint3d::kOrigin);
  expectPoint(high, OdGePoint3d::kOrigin);
  expectPoint(end, OdGePoint3d::kOrigin);

  // Only spaces: the origin, with the end point after them.
  m_context.textExtentsByVectorizing(m_style, u"   ", -1, 0, low, high, &end);
  expectPoint(low, OdGePoint3d::kOrigin);
  expectPoint(high, OdGePoint3d::kOrigin);
  // Each space advances 1 at this size. Spaces draw no outline, so the box stays at the origin
  // while the end point moves to 3.
  expectPoint(end, OdGePoint3d(3, 0, 0));

  // Upside down and backward are not measured.
  m_style.setUpsideDown(true);
  m_style.setBackward(true);
  m_font.clearCalls();
  m_context.textExtentsByVectorizing(m_style, u"AB", -1, 0, low, high, &end);
  expectPoint(low, OdGePoint3d(0, 0, 0));
  // 1 + 1.2 = 2.2 in the positive direction, although drawing the same style backward would run
  // towards negative x.
  expectPoint(high, OdGePoint3d(2.2, 2, 0));
  expectPoint(end, OdGePoint3d(2.2, 0, 0));
  // This must be the first measurement for its key. If the cache already held one, the font would
  // not be called and this check would fail.
  EXPECT_FALSE(m_font.calls().empty());
  EXPECT_TRUE(odgiTextExtentsSharedCache()->contains(OdGiTextExtentsKey(m_style, u"AB", -1, 0)));

  // Again: from the cache, without drawing; a length that cuts the text is its own key.
  m_font.clearCalls();
  OdGePoint3d again;
  m_context.textExtentsByVectorizing(m_style, u"AB", -1, 0, low, high, &again);
  EXPECT_TRUE(m_font.calls().empty());
  expectPoint(again, end);
  // The length of 2 leaves out the 'C', so the end point is that of "AB", and again the font is
  // not called.
  m_context.textExtentsByVectorizing(m_style, u"ABC", 2, 0, low, high, &again);
  EXPECT_TRUE(m_font.calls().empty());
  expectPoint(again, end);

  // A shape's box.
  m_context.shapeExtentsBox(m_style, 'A', low, high);
  expectPoint(low, OdGePoint3d(0, 0, 0));
  expectPoint(high, OdGePoint3d(1, 2, 0));
}

} // namespace
