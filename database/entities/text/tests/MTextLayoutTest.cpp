#include "database/entities/text/OdDbMText.h"

#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/entities/text/OdMTextLayout.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// The statement throws OdError with the code.
#define EXPECT_THROW_ODERROR(statement, expected)                                                  \
  do {                                                                                             \
    try {                                                                                          \
      statement;                                                                                   \
      ADD_FAILURE() << "no OdError from " #statement;                                              \
    } catch (const OdError& error) {                                                               \
      EXPECT_EQ(error.code(), expected);                                                           \
    }                                                                                              \
  } while (false)

namespace {
const std::string kCorpus = LUMDEX_CORPUS_DIR;
constexpr double kEps = 1e-9;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString text(const std::string& value) {
  OdString result;
  result = value.c_str();
  return result;
}

// Fonts started, MText registered, and a drawing for measuring.
class Fixture {
public:
  Fixture() : m_files(&fileServices()) {
    odInitFontModule();
    OdDbMText::rxInit();
  }
  ~Fixture() {
    OdDbMText::rxUninit();
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  OdRxObject* database() { return m_drawing.database.get(); }
  OdTestEntityDatabase& drawing() { return m_drawing; }

  // An SHX style of the corpus at the size.
  OdGiTextStyle shx(double size) {
    OdGiTextStyle style;
    style.setFontFileName(text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx"));
    style.setTextSize(size);
    style.loadFonts(database());
    return style;
  }

  // Lays the data out horizontally with the SHX style of its text height.
  OdArray<OdMTextPlacedFragment> layout(OdMTextRendererData& data) {
    OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
    measuringContext.setDatabase(OdDbDatabase::cast(database()).get());
    OdArray<OdMTextPlacedFragment> out;
    oddbMTextLayoutHorizontal(&measuringContext, data, shx(data.m_textHeight), 0xC2000000u, out);
    return out;
  }
  OdArray<OdMTextPlacedFragment> layoutColumns(OdMTextRendererData& data,
                                               OdMTextColumnSettings& columns) {
    OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
    measuringContext.setDatabase(OdDbDatabase::cast(database()).get());
    OdArray<OdMTextPlacedFragment> out;
    oddbMTextLayoutColumns(&measuringContext, data, columns, shx(data.m_textHeight), 0xC2000000u,
                           out);
    return out;
  }

private:
  OdTestEntityScope m_scope;
  OdTestServicesScope m_files;
  OdTestEntityDatabase m_drawing;
};

OdDbMTextPtr newMText() {
  return OdDbMTextPtr(OdDbMText::pseudoConstructor());
}

OdMTextRendererData rendererData(const char16_t* contents, double height, double width = 0.0) {
  OdMTextRendererData data;
  data.m_contents = OdString(contents);
  data.m_textHeight = height;
  data.m_referenceWidth = width;
  return data;
}

// The distinct baselines of the placed fragments, top to bottom.
std::vector<double> baselines(const OdArray<OdMTextPlacedFragment>& fragments) {
  std::vector<double> result;
  for (const OdMTextPlacedFragment& fragment : fragments) {
    if (fragment.m_text.isEmpty())
      continue;
    if (result.empty() || std::fabs(result.back() - fragment.m_position.y) > kEps)
      result.push_back(fragment.m_position.y);
  }
  return result;
}

std::string narrow(const OdString& value) {
  std::string out;
  for (int i = 0; i < value.length(); ++i)
    out += value.charAt(i) < 0x80 ? static_cast<char>(value.charAt(i)) : '?';
  return out;
}

void expectPoint(const OdGePoint3d& actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-9);
  EXPECT_NEAR(actual.y, y, 1e-9);
}
} // namespace

// --- The placement helpers ---

TEST(MTextPlacement, AttachmentParts) {
  OdMTextRendererData data;
  // clang-format off
  struct Row { OdUInt8 attachment; int row; OdUInt8 left; OdUInt8 right; OdUInt8 bottom; OdUInt8 top; };
  const Row rows[] = {
    {1, 3, 1, 3, 7, 1}, {2, 3, 1, 3, 8, 2}, {5, 2, 4, 6, 8, 2},
    {6, 2, 4, 6, 9, 3}, {8, 1, 7, 9, 8, 2}, {0, 3, 1, 3, 7, 1},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.attachment));
    data.m_attachment = row.attachment;
    EXPECT_EQ(oddbMTextVerticalPart(data), row.row);
    oddbMTextSetHorizontalPart(data, 0);
    EXPECT_EQ(data.m_attachment, row.left);
    oddbMTextSetHorizontalPart(data, 2);
    EXPECT_EQ(data.m_attachment, row.right);
    data.m_attachment = row.attachment;
    oddbMTextSetVerticalPart(data, 1);
    EXPECT_EQ(data.m_attachment, row.bottom);
    data.m_attachment = row.attachment;
    oddbMTextSetVerticalPart(data, 3);
    EXPECT_EQ(data.m_attachment, row.top);
  }
  data.m_attachment = 5;
  EXPECT_THROW_ODERROR(oddbMTextSetVerticalPart(data, 4), eNotApplicable);
  EXPECT_EQ(data.m_attachment, 5);
}

TEST(MTextPlacement, MirroringKeepsTextReadable) {
  OdMTextRendererData data;
  data.m_attachment = 1;
  data.m_textHeight = 2.5;
  data.m_referenceWidth = 10.0;
  data.m_location = OdGePoint3d(1.0, 2.0, 0.0);
  // Left-right mirror: direction reversed, column swapped.
  OdMTextRendererData mirroredX = data;
  oddbMTextTransformPlacement(mirroredX, OdGeMatrix3d::scaling(OdGeScale3d(-1.0, 1.0, 1.0)), false);
  EXPECT_EQ(mirroredX.m_attachment, 3);
  EXPECT_TRUE(mirroredX.m_direction.isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(mirroredX.m_normal.isEqualTo(OdGeVector3d::kZAxis));
  expectPoint(mirroredX.m_location, -1.0, 2.0);
  // Up-down mirror: the row moves, the direction stays.
  OdMTextRendererData mirroredY = data;
  oddbMTextTransformPlacement(mirroredY, OdGeMatrix3d::scaling(OdGeScale3d(1.0, -1.0, 1.0)), false);
  EXPECT_EQ(mirroredY.m_attachment, 7);
  EXPECT_TRUE(mirroredY.m_direction.isEqualTo(OdGeVector3d::kXAxis));
  // With mirrored text shown, only the normal flips.
  OdMTextRendererData shown = data;
  oddbMTextTransformPlacement(shown, OdGeMatrix3d::scaling(OdGeScale3d(-1.0, 1.0, 1.0)), true);
  EXPECT_EQ(shown.m_attachment, 1);
  EXPECT_TRUE(shown.m_normal.isEqualTo(-OdGeVector3d::kZAxis));
  // Scaling by 2 doubles the sizes and keeps unit axes.
  OdMTextRendererData scaled = data;
  oddbMTextTransformPlacement(scaled, OdGeMatrix3d::scaling(2.0), false);
  EXPECT_DOUBLE_EQ(scaled.m_textHeight, 5.0);
  EXPECT_DOUBLE_EQ(scaled.m_referenceWidth, 20.0);
  EXPECT_NEAR(scaled.m_direction.length(), 1.0, kEps);
  expectPoint(scaled.m_location, 2.0, 4.0);
}

TEST(MTextPlacement, SpacingAlignmentAndIndents) {
  // Vertical column pitch: style 1 with a column longer than its characters, and style 2.
  OdMTextLineLayout record = oddbMTextVerticalColumnPitch(1, 1.0, 2.0, 2.0, 10.0, 2.0);
  EXPECT_NEAR(record.m_pitch, 1.0 + 2.0 / 3.0 + 4.0 / 3.0, kEps);
  EXPECT_DOUBLE_EQ(record.m_width, 10.0);
  EXPECT_DOUBLE_EQ(record.m_maxTextSize, 2.0);
  record = oddbMTextVerticalColumnPitch(1, 1.0, 3.0, 2.0, 1.0, 2.0);
  EXPECT_NEAR(record.m_pitch, 3.0 + 2.0, kEps);
  EXPECT_DOUBLE_EQ(oddbMTextVerticalColumnPitch(2, 1.0, 2.0, 2.0, 10.0, 2.0).m_pitch, 4.0);

  OdMTextParagraphProps paragraph;
  paragraph.m_hasAlignment = true;
  paragraph.m_alignment = 3;
  paragraph.m_rightIndent = 1.0;
  double x = 0.0;
  bool centered = false, right = false;
  oddbMTextAlignmentShift(paragraph, x, centered, right, 10.0);
  EXPECT_DOUBLE_EQ(x, 9.0);
  EXPECT_TRUE(right);
  paragraph.m_alignment = 2;
  paragraph.m_leftIndent = 3.0;
  oddbMTextAlignmentShift(paragraph, x, centered, right, 10.0);
  EXPECT_DOUBLE_EQ(x, 9.0 - 5.0 - (1.0 - 3.0) / 2.0);
  EXPECT_TRUE(centered);
  EXPECT_FALSE(right);

  paragraph.m_leftIndent = -2.0;
  paragraph.m_firstIndent = -1.0;
  EXPECT_DOUBLE_EQ(oddbMTextEffectiveLeftIndent(paragraph), 0.0);
  EXPECT_TRUE(oddbMTextHasHangingIndent(paragraph));
  EXPECT_EQ(oddbMTextParagraphFormatCode(), OdString(u"\\p"));
  EXPECT_EQ(oddbMTextParagraphBreakCode(), OdString(u"\\P"));
}

// --- Layout utilities ---

TEST(MTextLayout, Utilities) {
  // clang-format off
  struct Row { const char16_t* contents; const char16_t* expected; };
  const Row rows[] = {
    {u"a\\~b", u"a\u00A0b"},
    {u"a\\\\~b", u"a\\\\~b"},
    {u"\\\\\\~", u"\\\\\u00A0"},
    {u"plain", u"plain"},
  };
  // clang-format on
  for (const Row& row : rows)
    EXPECT_EQ(oddbMTextReplaceNoBreakSpaces(OdString(row.contents)), OdString(row.expected));

  EXPECT_EQ(oddbMTextFormatCodeNumber(OdString(u"1.500000")), OdString(u"1.5,"));
  EXPECT_EQ(oddbMTextFormatCodeNumber(OdString(u"i2.000000")), OdString(u"i2,"));
  EXPECT_EQ(oddbMTextFormatCodeNumber(OdString(u"10.000000")), OdString(u"10,"));
  EXPECT_EQ(oddbMTextFormatCodeNumber(OdString(u"12")), OdString(u"12"));

  OdMTextParagraphProps paragraph;
  paragraph.m_tabInterval = 4.0; // q = 1
  EXPECT_TRUE(oddbMTextParagraphCodes(paragraph, false).isEmpty());
  paragraph.m_leftIndent = 2.0;
  EXPECT_EQ(oddbMTextParagraphCodes(paragraph, false), OdString(u"\\pxl2;"));
  paragraph.m_leftIndent = 0.0;
  paragraph.m_hasLineSpacing = true;
  paragraph.m_lineSpacingMode = 3;
  paragraph.m_lineSpacingFactor = 1.5;
  paragraph.m_hasAlignment = true;
  paragraph.m_alignment = 2;
  paragraph.m_tabStops.append(2.0);
  paragraph.m_tabStops.append(4.0);
  EXPECT_EQ(oddbMTextParagraphCodes(paragraph, false), OdString(u"\\pxsm1.5,qc,t2,4;"));

  OdMTextRendererData data;
  data.m_attachment = 3;
  OdMTextColumnSettings columns;
  columns.m_columnCount = 4;
  columns.m_columnWidth = 5.0;
  columns.m_gutter = 1.0;
  EXPECT_DOUBLE_EQ(oddbMTextFirstColumnOrigin(data, columns).x, -18.0);
}

// --- Horizontal layout ---

TEST(MTextLayout, WrapsWordsAtTheReferenceWidth) {
  Fixture fixture;
  // Narrower than both words: one word per line; the space stays with the first.
  OdMTextRendererData data = rendererData(u"Hello world", 1.0, 2.0);
  OdArray<OdMTextPlacedFragment> out = fixture.layout(data);
  ASSERT_EQ(baselines(out).size(), 2u);
  ASSERT_EQ(out.length(), 2u);
  EXPECT_EQ(narrow(out[0].m_text), "Hello");
  EXPECT_EQ(narrow(out[1].m_text), "world");
  EXPECT_TRUE(out[0].m_lineBreak);
  EXPECT_FALSE(out[1].m_lineBreak);
  EXPECT_TRUE(out[0].m_paragraphEnd); // the paragraph starts here

  // Without a reference width only explicit breaks end lines.
  data = rendererData(u"Hello world\\Pnext", 1.0, 0.0);
  out = fixture.layout(data);
  EXPECT_EQ(baselines(out).size(), 2u);
  // A long word outside a table overhangs the width on a line of its own.
  data = rendererData(u"Supercalifragilistic", 1.0, 2.0);
  out = fixture.layout(data);
  EXPECT_EQ(baselines(out).size(), 1u);
  EXPECT_GT(data.m_actualWidth, 2.0);
  // Inside a table it is split by characters, each piece within the width.
  data.m_insideTable = true;
  out = fixture.layout(data);
  EXPECT_GT(baselines(out).size(), 2u);
  OdString joined;
  for (const OdMTextPlacedFragment& fragment : out)
    joined += fragment.m_text;
  EXPECT_EQ(narrow(joined), "Supercalifragilistic");
  EXPECT_LE(data.m_actualWidth, 2.0 + kEps);
}

// A font that counts the characters it draws and refuses to draw more than its budget.
class CountingFont : public OdTestBoxFont {
public:
  OdResult drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                         const OdCharProperties& properties) override {
    count();
    return OdTestBoxFont::drawCharacter(character, advance, draw, properties);
  }
  OdResult drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                   OdGiConveyorGeometry* geometry,
                                   const OdCharProperties& properties) override {
    count();
    return OdTestBoxFont::drawCharacterToConveyor(character, advance, geometry, properties);
  }
  std::size_t m_drawn = 0;
  std::size_t m_budget = 0;

private:
  void count() {
    if (++m_drawn > m_budget)
      throw OdError(eInvalidInput);
  }
};

// Text of 20,000 characters of one kind (letters split into lines inside a table, escaped
// backslashes) is measured with at most 40 character draws a character: fragments joined into one
// are measured once, and a long word is split by halving searches.
TEST(MTextLayout, MeasuringWorkGrowsWithTheText) {
  Fixture fixture;
  constexpr std::size_t kCharacters = 20000;
  struct Row {
    const char16_t* unit;
    bool insideTable;
  };
  for (const Row& row : {Row{u"A", true}, Row{u"\\\\", false}}) {
    SCOPED_TRACE(narrow(OdString(row.unit)));
    OdStaticRxObject<CountingFont> font;
    font.m_logging = false;
    font.m_budget = 40 * kCharacters;
    OdGiTextStyle style;
    style.setFont(&font);
    style.setFontsLoaded(true);
    style.setTextSize(1.0);
    std::u16string contents;
    while (contents.size() < kCharacters)
      contents += row.unit;
    OdMTextRendererData data = rendererData(contents.c_str(), 1.0, 30.0);
    data.m_insideTable = row.insideTable;
    odgiTextExtentsCacheDestroy();
    odgiTextExtentsCacheCreate();
    OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
    measuringContext.setDatabase(OdDbDatabase::cast(fixture.database()).get());
    OdArray<OdMTextPlacedFragment> out;
    EXPECT_NO_THROW(oddbMTextLayoutHorizontal(&measuringContext, data, style, 0xC2000000u, out));
    EXPECT_GT(font.m_drawn, kCharacters / 2);
    EXPECT_LE(font.m_drawn, font.m_budget);
    EXPECT_FALSE(out.isEmpty());
  }
}

TEST(MTextLayout, LinePitches) {
  Fixture fixture;
  // Exactly spaced text of height 2.5: pitches 2.5, 25/6, 25/6.
  OdMTextRendererData data = rendererData(u"one\\Ptwo\\Pthree", 2.5);
  data.m_lineSpacingStyle = 2;
  OdArray<OdMTextPlacedFragment> out = fixture.layout(data);
  std::vector<double> lines = baselines(out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0], -2.5, kEps);
  EXPECT_NEAR(lines[1], -2.5 - 25.0 / 6.0, kEps);
  EXPECT_NEAR(lines[2], -2.5 - 25.0 / 3.0, kEps);
  EXPECT_NEAR(data.m_actualHeight, 2.5 + 25.0 / 3.0 + 2.5 / 3.0, kEps);

  // A paragraph coded exactly with factor 2 in a text of height 1: later pitches 2 + 4/3.
  data = rendererData(u"\\pxse2;a\\Pb\\Pc", 1.0);
  out = fixture.layout(data);
  lines = baselines(out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0], -2.0, kEps);
  EXPECT_NEAR(lines[1] - lines[2], 2.0 + 4.0 / 3.0, kEps);
  // The text's height ends with the last line's tail.
  EXPECT_NEAR(data.m_actualHeight, -lines[2] + 4.0 / 3.0, kEps);

  // At least, uniform text: the second pitch is e/3 + tail + ascent.
  data = rendererData(u"A\\PA", 1.0);
  out = fixture.layout(data);
  lines = baselines(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0], -data.m_firstLineAscent, kEps);
  EXPECT_GT(lines[0] - lines[1], 1.0);

  // Empty contents: nothing placed, height 0 (at least) or e/3 (exactly).
  data = rendererData(u"", 3.0);
  EXPECT_TRUE(fixture.layout(data).isEmpty());
  EXPECT_DOUBLE_EQ(data.m_actualHeight, 0.0);
  EXPECT_DOUBLE_EQ(data.m_actualWidth, 0.0);
  data.m_lineSpacingStyle = 2;
  fixture.layout(data);
  EXPECT_DOUBLE_EQ(data.m_actualHeight, 1.0);
}

TEST(MTextLayout, AttachmentTabsAndDecorations) {
  Fixture fixture;
  // Top right: the ink of each line ends at the location; middle centre: the block straddles it.
  OdMTextRendererData data = rendererData(u"ab\\Pabcd", 1.0);
  data.m_attachment = 3;
  data.m_lineSpacingStyle = 2;
  OdArray<OdMTextPlacedFragment> out = fixture.layout(data);
  ASSERT_EQ(out.length(), 2u);
  EXPECT_LT(out[0].m_position.x, 0.0);
  EXPECT_LT(out[1].m_position.x, out[0].m_position.x);
  EXPECT_NEAR(out[0].m_position.y, -1.0, kEps);
  data.m_attachment = 5;
  out = fixture.layout(data);
  const double height = data.m_actualHeight;
  EXPECT_NEAR(out[0].m_position.y, height / 2.0 - 1.0, kEps);

  // A paragraph aligned right by its code in a left-attached text of width 10 ends at 10 less
  // its right indent; the next paragraph goes back to the attachment's alignment.
  data = rendererData(u"\\pxr1,qr;ab\\P\\pxqc;cd\\P\\pxq*;ef", 1.0, 10.0);
  out = fixture.layout(data);
  ASSERT_EQ(out.length(), 3u);
  EXPECT_GT(out[0].m_position.x, 7.0);
  EXPECT_LT(out[0].m_position.x, 9.0);
  EXPECT_GT(out[1].m_position.x, 3.5);
  EXPECT_LT(out[1].m_position.x, 5.0);
  EXPECT_LT(out[2].m_position.x, 0.5);

  // A tab in the middle of a line: the next run starts at the tab stop (4 × height).
  data = rendererData(u"a\tb", 1.0);
  out = fixture.layout(data);
  ASSERT_EQ(out.length(), 3u);
  EXPECT_TRUE(out[1].m_tab);
  EXPECT_NEAR(out[1].m_position.x, 4.0, kEps);
  EXPECT_GT(out[2].m_position.x, 3.5);
  // Without wrapping a tab at the start of a line is dropped.
  data = rendererData(u"\tb", 1.0);
  out = fixture.layout(data);
  ASSERT_EQ(out.length(), 1u);
  EXPECT_LT(out[0].m_position.x, 1.0);

  // Underline from the font below the baseline; strike-through at half the size; trailing
  // blanks of an underlined line are not underlined.
  data = rendererData(u"\\Lab  \\Pc", 2.0);
  out = fixture.layout(data);
  ASSERT_GE(out.length(), 2u);
  ASSERT_TRUE(out[0].m_hasLine1);
  EXPECT_LT(out[0].m_line1[0].y, out[0].m_position.y);
  EXPECT_EQ(narrow(out[0].m_text), "ab");
  data = rendererData(u"\\Kab", 2.0);
  out = fixture.layout(data);
  ASSERT_EQ(out.length(), 1u);
  ASSERT_TRUE(out[0].m_hasLine3);
  EXPECT_NEAR(out[0].m_line3[0].y, out[0].m_position.y + 1.0, kEps);
  EXPECT_FALSE(out[0].m_style.isStrikethrough()); // the line is drawn, not the font's
}

TEST(MTextLayout, FrameRotatesThePlacedFragments) {
  Fixture fixture;
  OdMTextRendererData data = rendererData(u"a\\Pb", 1.0);
  data.m_lineSpacingStyle = 2;
  data.m_direction = OdGeVector3d::kYAxis;
  data.m_location = OdGePoint3d(5.0, 0.0, 0.0);
  const OdArray<OdMTextPlacedFragment> out = fixture.layout(data);
  ASSERT_EQ(out.length(), 2u);
  // Lines go down the text's y axis, which is −x here.
  EXPECT_NEAR(out[0].m_position.x, 6.0, kEps);
  EXPECT_NEAR(out[1].m_position.x, 6.0 + 5.0 / 3.0, kEps);
}

// --- Columns ---

TEST(MTextColumns, StaticColumns) {
  Fixture fixture;
  OdMTextRendererData data = rendererData(u"a\\Na\\Na", 1.0, 10.0);
  data.m_definedHeight = 20.0;
  OdMTextColumnSettings columns;
  columns.m_columnType = 1;
  columns.m_columnCount = 3;
  columns.m_columnWidth = 10.0;
  columns.m_gutter = 2.0;
  OdArray<OdMTextPlacedFragment> out = fixture.layoutColumns(data, columns);
  std::vector<double> xs;
  for (const OdMTextPlacedFragment& fragment : out)
    if (!fragment.m_text.isEmpty())
      xs.push_back(fragment.m_position.x);
  ASSERT_EQ(xs.size(), 3u);
  // The same character in each column: its ink starts alike, the columns lie exactly apart.
  EXPECT_NEAR(xs[1] - xs[0], 12.0, kEps);
  EXPECT_NEAR(xs[2] - xs[0], 24.0, kEps);
  EXPECT_EQ(data.m_lastColumnIndex, 2);
  EXPECT_DOUBLE_EQ(data.m_actualWidth, 34.0);
  EXPECT_DOUBLE_EQ(data.m_actualHeight, 20.0);
  ASSERT_EQ(columns.m_columnContents.length(), 3u);
  EXPECT_EQ(narrow(columns.m_columnContents[1]), "a\\N");

  // Text shorter than the first column stays there; the width still spans all columns.
  data = rendererData(u"short", 1.0, 10.0);
  data.m_definedHeight = 20.0;
  out = fixture.layoutColumns(data, columns);
  EXPECT_EQ(data.m_lastColumnIndex, 2);
  EXPECT_DOUBLE_EQ(data.m_actualWidth, 34.0);
  // No-break spaces are replaced as in the other layouts.
  data = rendererData(u"a\\\\~b", 1.0, 10.0);
  out = fixture.layoutColumns(data, columns);
  ASSERT_FALSE(out.isEmpty());
  EXPECT_EQ(narrow(out[0].m_text).find('?'), std::string::npos);
}

TEST(MTextColumns, DynamicColumnsFlowByHeight) {
  Fixture fixture;
  OdMTextRendererData data = rendererData(u"a\\Pb\\Pc\\Pd\\Pe\\Pf", 1.0, 5.0);
  data.m_definedHeight = 5.0;
  data.m_lineSpacingStyle = 2;
  OdMTextColumnSettings columns;
  columns.m_columnType = 2;
  columns.m_autoHeight = true;
  columns.m_columnWidth = 5.0;
  columns.m_gutter = 1.0;
  columns.m_columnCount = 1;
  fixture.layoutColumns(data, columns);
  // Pitches 1, 5/3, 5/3 fit in 5; every further column holds two or three lines.
  EXPECT_GE(data.m_lastColumnIndex, 1);
  EXPECT_DOUBLE_EQ(data.m_actualWidth,
                   5.0 * (data.m_lastColumnIndex + 1) + 1.0 * data.m_lastColumnIndex);
  // Without manual heights and without auto height: one column only.
  columns.m_autoHeight = false;
  fixture.layoutColumns(data, columns);
  EXPECT_EQ(data.m_lastColumnIndex, 0);
}

// --- Vertical ---

TEST(MTextVertical, ColumnsOfCharacters) {
  Fixture fixture;
  // Exactly spaced, factor 1: columns 4 apart, running left to right; a blank paragraph keeps
  // an empty column.
  struct Row {
    const OdChar* contents;
    double referenceWidth;
    double lastColumnX;
  };
  const Row rows[] = {
      {u"ab\\Pab", 0.0, 4.0},
      {u"ab\\P\\Pab", 0.0, 8.0},
      {u"ab\\P\\P\\Pab", 0.0, 12.0},
      // Narrow columns: a word that alone overflows ends its own column, and the paragraph end
      // right after it adds none.
      {u"abcdef\\Pab", 1.0, 4.0},
      {u"abcdef\\P\\Pab", 1.0, 8.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(row.contents));
    OdMTextRendererData data = rendererData(row.contents, 2.0, row.referenceWidth);
    data.m_lineSpacingStyle = 2;
    OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
    measuringContext.setDatabase(OdDbDatabase::cast(fixture.database()).get());
    OdArray<OdMTextPlacedFragment> out;
    OdGiTextStyle style = fixture.shx(2.0);
    oddbMTextLayoutVertical(&measuringContext, data, style, 0xC2000000u, out);
    ASSERT_GE(out.length(), 1u);
    EXPECT_NEAR(out.last().m_position.x - out[0].m_position.x, row.lastColumnX, kEps);
    EXPECT_EQ(data.m_lastColumnIndex, 1);
    EXPECT_GT(data.m_actualHeight, 0.0);
  }
}

// --- The entity ---

TEST(MText, DefaultsAndModes) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  EXPECT_EQ(mtext->attachment(), OdDbMText::kTopLeft);
  EXPECT_EQ(mtext->drawingDirection(), 1);
  EXPECT_EQ(mtext->lineSpacingStyle(), 1);
  EXPECT_DOUBLE_EQ(mtext->lineSpacingFactor(), 1.0);
  EXPECT_TRUE(mtext->direction().isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(mtext->normal().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_FALSE(mtext->backgroundFill());
  EXPECT_DOUBLE_EQ(mtext->backgroundScaleFactor(), 1.5);
  EXPECT_EQ(mtext->backgroundFillColor().colorMethod(), OdCmPackedColor::kNone);
  EXPECT_EQ(mtext->getColumnType(), OdDbMText::kNoColumns);
  // clang-format off
  struct Row { int attachment; int horizontal; int vertical; };
  const Row rows[] = {{5, 1, 2}, {9, 2, 1}, {1, 0, 3}, {6, 2, 2}, {7, 0, 1}};
  // clang-format on
  for (const Row& row : rows) {
    mtext->setAttachment(static_cast<OdDbMText::AttachmentPoint>(row.attachment));
    EXPECT_EQ(mtext->horizontalMode(), row.horizontal);
    EXPECT_EQ(mtext->verticalMode(), row.vertical);
  }
  EXPECT_THROW_ODERROR(mtext->setAttachment(static_cast<OdDbMText::AttachmentPoint>(10)),
                       eInvalidInput);
  mtext->setRotation(std::numbers::pi / 2.0);
  EXPECT_NEAR(mtext->rotation(), std::numbers::pi / 2.0, kEps);
  // Drawing direction: 0, 3, 4 vertical; 1, 2 horizontal; 5 and above as the style says.
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(mtext.get());
  OdGiTextStyle style;
  for (const OdUInt8 direction : {0, 3, 4})
    EXPECT_TRUE((impl->m_drawingDirection = direction, impl->isVertical(style)));
  for (const OdUInt8 direction : {1, 2, 5, 6})
    EXPECT_FALSE((impl->m_drawingDirection = direction, impl->isVertical(style)));
  style.setVertical(true);
  EXPECT_TRUE((impl->m_drawingDirection = 5, impl->isVertical(style)));
  OdGePlane plane;
  OdInt32 planarity = 0;
  EXPECT_EQ(mtext->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
}

TEST(MText, BackgroundSettings) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  mtext->setBackgroundFill(true);
  EXPECT_TRUE(mtext->backgroundFill());
  EXPECT_TRUE(mtext->useBackgroundColor());
  EXPECT_EQ(mtext->backgroundFillColor().red(), 200);
  EXPECT_EQ(mtext->backgroundFillColor().blue(), 200);
  // A chosen colour clears bit 1; switching on again keeps it clear and resets the colour.
  OdCmColor red;
  red.setRGB(255, 0, 0);
  mtext->setBackgroundFillColor(red);
  EXPECT_FALSE(mtext->useBackgroundColor());
  mtext->setBackgroundFill(false);
  EXPECT_FALSE(mtext->backgroundFill());
  mtext->setBackgroundFill(true);
  EXPECT_FALSE(mtext->useBackgroundColor());
  EXPECT_EQ(mtext->backgroundFillColor().red(), 200);

  for (const double accepted : {1.0, 5.0, -1.25, -1.1, -2.2, -2.5 + 1e-11}) {
    mtext->setBackgroundScaleFactor(accepted);
    EXPECT_DOUBLE_EQ(mtext->backgroundScaleFactor(), accepted);
  }
  for (const double refused : {0.5, 5.5, -1.5, 0.0}) {
    EXPECT_THROW_ODERROR(mtext->setBackgroundScaleFactor(refused), eInvalidInput);
    EXPECT_DOUBLE_EQ(mtext->backgroundScaleFactor(), -2.5 + 1e-11);
  }
}

TEST(MText, TransformedCopyNeedsUniformScaling) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  OdDbEntityPtr copy;
  EXPECT_EQ(mtext->getTransformedCopy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0)), copy),
            eExplodeBeforeTransform);
  EXPECT_TRUE(copy.isNull());
}

TEST(MText, MetricsExtentsAndCache) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  mtext->setTextHeight(2.5);
  mtext->setLineSpacingStyle(2);
  mtext->setContents(OdString(u"one\\Ptwo\\Pthree"));
  mtext->setLocation(OdGePoint3d(1.0, 1.0, 0.0));
  EXPECT_NEAR(mtext->actualHeight(), 2.5 + 25.0 / 3.0 + 2.5 / 3.0, kEps);
  const double width = mtext->actualWidth();
  EXPECT_GT(width, 0.0);
  EXPECT_GT(mtext->ascent(), 0.0);

  // The extents are the box of the four bounding points.
  OdGePoint3dArray points;
  mtext->getBoundingPoints(points);
  ASSERT_EQ(points.length(), 4u);
  expectPoint(points[0], 1.0, 1.0);
  expectPoint(points[3], 1.0 + width, 1.0 - mtext->actualHeight());
  OdGeExtents3d extents;
  ASSERT_EQ(mtext->getGeomExtents(extents), eOk);
  expectPoint(extents.minPoint(), 1.0, 1.0 - mtext->actualHeight());
  expectPoint(extents.maxPoint(), 1.0 + width, 1.0);

  // A setter empties the cache; the next query lays out again.
  mtext->setContents(OdString(u"one"));
  EXPECT_NEAR(mtext->actualHeight(), 2.5 + 2.5 / 3.0, kEps);
  // An empty text's extents are a point.
  mtext->setLineSpacingStyle(1);
  mtext->setContents(OdString());
  ASSERT_EQ(mtext->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(extents.maxPoint()));
}

// --- Drawing ---

TEST(MTextDraw, BackgroundBoxes) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(mtext.get());
  impl->m_textHeight = 2.0;
  impl->m_actualWidth = 8.0;
  impl->m_actualHeight = 3.0;
  OdMTextBackgroundSettings background;

  // Fill off: nothing drawn, traits untouched.
  OdTestGiRecorder recorder(fixture.database());
  impl->drawBackground(&recorder.worldDraw(), background, *impl, impl->m_columns);
  EXPECT_TRUE(recorder.primitives().empty());
  EXPECT_TRUE(recorder.traits().m_calls.empty());

  // Scale 1.5 at the origin: a margin of half the text height around the W × H box.
  background.m_flags = 1;
  background.m_fillColor.setRGB(1, 2, 3);
  impl->drawBackground(&recorder.worldDraw(), background, *impl, impl->m_columns);
  ASSERT_EQ(recorder.polygons().size(), 1u);
  const std::vector<OdGePoint3d>& box = recorder.polygons()[0];
  ASSERT_EQ(box.size(), 4u);
  expectPoint(box[0], -1.0, 1.0);
  expectPoint(box[1], 9.0, 1.0);
  expectPoint(box[2], 9.0, -4.0);
  expectPoint(box[3], -1.0, -4.0);
  EXPECT_EQ(recorder.traits().m_fillType, kOdGiFillAlways);

  // -1.1: a margin of 0.1 h with the left edge 1.8 h further out; -2.5: 0.25 h, top 0.8 h up.
  background.m_scaleFactor = -1.1;
  impl->drawBackground(&recorder.worldDraw(), background, *impl, impl->m_columns);
  expectPoint(recorder.polygons().back()[0], -0.2 - 3.6, 0.2);
  background.m_scaleFactor = -2.5;
  impl->drawBackground(&recorder.worldDraw(), background, *impl, impl->m_columns);
  expectPoint(recorder.polygons().back()[0], -0.5, 0.5 + 1.6);

  // Three static columns of width 10 and gutter 2, attachment 2: one box per column.
  impl->m_attachment = 2;
  impl->m_lastColumnIndex = 2;
  impl->m_columns.m_columnType = 1;
  impl->m_columns.m_columnCount = 3;
  impl->m_columns.m_columnWidth = 10.0;
  impl->m_columns.m_gutter = 2.0;
  background.m_scaleFactor = 1.0;
  OdTestGiRecorder columns(fixture.database());
  impl->drawBackground(&columns.worldDraw(), background, *impl, impl->m_columns);
  ASSERT_EQ(columns.polygons().size(), 3u);
  const double spans[3][2] = {{-17.0, -7.0}, {-5.0, 5.0}, {7.0, 17.0}};
  for (int i = 0; i < 3; ++i) {
    expectPoint(columns.polygons()[i][0], spans[i][0], 0.0);
    expectPoint(columns.polygons()[i][2], spans[i][1], -3.0);
  }

  // In the extents pass the boxes are drawn without touching the traits.
  OdTestGiRecorder extents(fixture.database());
  extents.m_regenType = kOdGiRegenForExtents;
  impl->drawBackground(&extents.worldDraw(), background, *impl, impl->m_columns);
  EXPECT_EQ(extents.polygons().size(), 3u);
  EXPECT_TRUE(extents.traits().m_calls.empty());

  // The drawing's background colour (bit 1): taken from a context bound to a database, with draw
  // flag 0x10000; another context leaves colour and flags alone.
  background.m_flags = 3;
  OdTestGiRecorder plain(fixture.database());
  plain.traits().m_drawFlags = 0x4;
  impl->drawBackground(&plain.worldDraw(), background, *impl, impl->m_columns);
  EXPECT_EQ(plain.traits().m_calls, (std::vector<std::string>{"fillType"}));
  OdTestGiRecorder bound(fixture.database());
  bound.traits().m_drawFlags = 0x4;
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setBackgroundColor(0x00332211);
  // The recorder's draw with the bound context.
  class BoundDraw : public OdGiWorldDraw {
  public:
    BoundDraw(OdGiWorldDraw& draw, OdGiContext& context) : m_draw(draw), m_context(context) {}
    OdGiWorldGeometry& geometry() const override { return m_draw.geometry(); }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_draw.subEntityTraits(); }
    OdGiRegenType regenType() const override { return m_draw.regenType(); }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_context; }

  private:
    OdGiWorldDraw& m_draw;
    OdGiContext& m_context;
  };
  OdStaticRxObject<BoundDraw> draw(bound.worldDraw(), context);
  impl->drawBackground(&draw, background, *impl, impl->m_columns);
  EXPECT_EQ(bound.traits().m_drawFlags, 0x10004u);
  OdCmPackedColor expected;
  expected.setRGB(0x11, 0x22, 0x33);
  EXPECT_EQ(bound.traits().m_trueColor, expected.color());
  EXPECT_EQ(bound.polygons().size(), 3u);
}

TEST(MTextDraw, FragmentsAndDecorations) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  mtext->setTextHeight(1.0);
  mtext->setContents(OdString(u"\\Lab\\l\\Pcd"));
  OdTestGiRecorder recorder(fixture.database());
  recorder.draw(mtext.get());
  EXPECT_TRUE(recorder.m_drawAnswer);
  // Two raw text primitives and one underline polyline.
  ASSERT_EQ(recorder.texts().size(), 2u);
  EXPECT_EQ(recorder.texts()[0].text, OdString(u"ab"));
  EXPECT_TRUE(recorder.texts()[0].raw);
  ASSERT_EQ(recorder.polylines().size(), 1u);
  EXPECT_EQ(recorder.polylines()[0].size(), 2u);
  // For explode each fragment is one raw text primitive and the underline travels in the style:
  // no polyline.
  OdTestGiRecorder explode(fixture.database());
  explode.m_regenType = kOdGiRegenForExplode;
  explode.draw(mtext.get());
  ASSERT_EQ(explode.texts().size(), 2u);
  EXPECT_EQ(explode.texts()[0].text, OdString(u"ab"));
  EXPECT_TRUE(explode.texts()[0].raw);
  EXPECT_TRUE(explode.transformOrigins().empty());
  EXPECT_TRUE(explode.polylines().empty());
}

// --- Fragment enumeration and explode ---

TEST(MTextExplode, FragmentsInOrderUntilTheCallbackStops) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  mtext->setTextHeight(1.0);
  mtext->setContents(OdString(u"\\Lone\\l\\Ptwo\tthree"));
  struct Seen {
    std::vector<std::string> texts;
    std::vector<bool> underlined;
    int stopAfter = 100;
  };
  const auto collect = [](OdMTextFragmentData* fragment, int, void* param) -> int {
    Seen* seen = static_cast<Seen*>(param);
    seen->texts.push_back(narrow(fragment->text));
    seen->underlined.push_back(fragment->underlined);
    return static_cast<int>(seen->texts.size()) < seen->stopAfter ? 1 : 0;
  };
  Seen all;
  mtext->explodeFragments(collect, &all);
  EXPECT_EQ(all.texts, (std::vector<std::string>{"one", "two", "\t", "three"}));
  EXPECT_EQ(all.underlined, (std::vector<bool>{true, false, false, false}));
  Seen first;
  first.stopAfter = 1;
  mtext->explodeFragments(collect, &first);
  EXPECT_EQ(first.texts.size(), 1u);
}

TEST(MTextDraw, StandAloneRendererData) {
  Fixture fixture;
  OdMTextRendererData data = rendererData(u"\\Lab\\l\\Pcd", 1.0);
  data.m_location = OdGePoint3d(2.0, 3.0, 0.0);
  OdTestGiRecorder recorder(fixture.database());
  OdArray<OdMTextPlacedFragment> kept;
  oddbMTextDrawRenderData(&recorder.worldDraw(), data, OdDbObjectId(), 0xC2000000u, false, &kept,
                          true);
  ASSERT_EQ(kept.length(), 2u);
  ASSERT_EQ(recorder.texts().size(), 2u);
  EXPECT_NEAR(recorder.texts()[0].position.x, kept[0].m_position.x, kEps);
  EXPECT_EQ(recorder.polylines().size(), 1u);
  // Kept fragments are drawn again without a new layout.
  OdTestGiRecorder again(fixture.database());
  data.m_contents = OdString(u"changed");
  oddbMTextDrawRenderData(&again.worldDraw(), data, OdDbObjectId(), 0xC2000000u, false, &kept,
                          true);
  EXPECT_EQ(again.texts().size(), 2u);
}

TEST(MTextExplode, GeometryOfTheGlyphs) {
  Fixture fixture;
  OdDbMTextPtr mtext = newMText();
  mtext->setTextHeight(1.0);
  mtext->setContents(OdString(u"\\Lab"));
  OdRxObjectPtrArray entities;
  EXPECT_EQ(mtext->explodeGeometry(entities), eOk);
  EXPECT_FALSE(entities.isEmpty());
  // Nothing to explode: 153.
  mtext->setContents(OdString());
  OdRxObjectPtrArray none;
  EXPECT_EQ(mtext->explodeGeometry(none), eCanNotExplodeEntity);
}

TEST(MTextDraw, PaperOrientationMarker) {
  Fixture fixture;
  OdTestEntityDatabase& drawing = fixture.drawing();
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  EXPECT_FALSE(OdDbTextImpl::hasAnnoPaperOrientation(entity.get()));
  drawing.database->newRegApp(u"AcadAnnoPO");
  for (const OdInt16 value : {0, 1}) {
    OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, u"AcadAnnoPO");
    chain->setNext(OdResBuf::newRbInt16(1070, value));
    entity->setXData(chain);
    EXPECT_EQ(OdDbTextImpl::hasAnnoPaperOrientation(entity.get()), value == 1);
  }
}
