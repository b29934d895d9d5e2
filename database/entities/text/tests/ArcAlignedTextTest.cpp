// Arc-aligned text: DXF and DWG records, the character layout along the arc, the drawn pixels,
// transformation, the link to an arc and explode.

#include "database/entities/text/OdDbArcAlignedText.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbArcAlignedTextImpl.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;
constexpr double kPi = std::numbers::pi;

// One instance, made on first use and kept until the program ends, so it outlives each fixture
// that points to it.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString corpusFont() {
  OdString path;
  path = (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx").c_str();
  return path;
}

// The angle of a plane point in [0, 2π).
double angleOf(const OdGePoint3d& point) {
  const double angle = std::atan2(point.y, point.x);
  return angle < 0.0 ? angle + 2.0 * kPi : angle;
}

// The difference of two angles reduced into (−π, π].
double angleDifference(double a, double b) {
  // fmod keeps the sign of its first argument, so the remainder lies between -2π and 2π and may
  // need a correction either way. For 0.1 and 6.2 it is -6.1, which becomes about 0.18.
  double difference = std::fmod(a - b, 2.0 * kPi);
  if (difference > kPi)
    difference -= 2.0 * kPi;
  if (difference <= -kPi)
    difference += 2.0 * kPi;
  return difference;
}

// A vectoriser bound to the drawing, drawing one entity at a time.
class EntityVectorizer {
public:
  explicit EntityVectorizer(OdDbDatabase* database) : m_vectorizer(&m_context) {
    m_context.setDatabase(database);
  }
  // The reference points into this object's vectoriser, so the caller must not keep it longer than
  // the EntityVectorizer.
  const std::vector<OdTestSimplifiedPrimitive>& draw(const OdDbEntity* entity) {
    m_vectorizer.drawPass(entity);
    return m_vectorizer.simplifier().primitives();
  }

private:
  // Declared before the vectoriser, which takes its address on construction and must be destroyed
  // first.
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdTestVectorizer m_vectorizer;
};

// Fonts started, the class registered, a drawing whose "Standard" style uses an SHX font of the
// corpus.
class ArcAlignedText : public ::testing::Test {
protected:
  // The font module and the class are started before the style gets its font and before a test
  // creates a text.
  ArcAlignedText() {
    odInitFontModule();
    OdDbArcAlignedText::registerClass();
    standardId = drawing.addTextStyleTable();
    const OdDbTextStyleTableRecordPtr standard =
        OdDbTextStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForWrite).get());
    standard->setFileName(corpusFont());
    // The height that a text of size 0 falls back to; ReversedOrderZeroSizeAndCache relies on this
    // value.
    standard->setLastHeightUsed(0.75);
  }
  ~ArcAlignedText() override {
    OdDbArcAlignedText::unregisterClass();
    // The members, among them the drawing and the file services, are still alive while this body
    // runs. An exception must not leave a destructor, so it is turned into a test failure.
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  OdDbDatabase* database() { return drawing.database.get(); }

  static OdDbArcAlignedTextImpl* impl(const OdDbArcAlignedText* text) {
    return OdDbArcAlignedTextImpl::getImpl(text);
  }

  // A text on an arc of radius 10 about the origin from 0 to π, in model space, open for write.
  OdDbArcAlignedTextPtr addText(const OdChar* characters, double size = 1.0) {
    const OdDbArcAlignedTextPtr text = OdDbArcAlignedText::createObject();
    database()->addObject(text.get(), drawing.modelSpaceId);
    // The fields are written straight into the implementation object, past the entity's setters,
    // so nothing here empties a cached layout.
    OdDbArcAlignedTextImpl* data = impl(text);
    data->textString = characters;
    data->textSize = size;
    data->radius = 10.0;
    data->startAngle = 0.0;
    data->endAngle = kPi;
    return text;
  }

  // Lays the text out by drawing it; the drawn primitives.
  std::vector<OdTestSimplifiedPrimitive> layOut(const OdDbArcAlignedText* text) {
    // A filled cache would be reused by the draw, and fields changed through impl() since then
    // would have no effect.
    impl(text)->charLayouts.clear();
    EntityVectorizer vectorizer(database());
    // Returned by value, because the primitives belong to the local vectoriser.
    return vectorizer.draw(text);
  }

  // The order of these members matters: the drawing is built after the scope and the file
  // services, and destroyed before them.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
};

// Checks the exact sequence of the class's own DXF groups, then writes a second set of values and
// reads it into another text.
TEST_F(ArcAlignedText, NewEntityDxfGroupsAndRoundTrip) {
  const OdDbArcAlignedTextPtr text = addText(u"ARC");
  // Replaces the size, radius and end angle that addText has set; 0.2 is the value expected in
  // group 42 below.
  impl(text)->textSize = 0.2;
  impl(text)->radius = 0.0;
  impl(text)->endAngle = 0.0;
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database());
  text->writeDxfFields(filer);
  const std::vector<OdTestFilerValue>& items = filer->items();
  // Finds the marker that opens the class's own groups. Index 0 can stand for "not found" because
  // groups of the base classes are written ahead of it.
  std::size_t own = 0;
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k].groupCode == 100 && items[k].text == OdString(u"AcDbArcAlignedText"))
      own = k;
  ASSERT_NE(own, 0u);
  std::vector<int> codes;
  for (std::size_t k = own; k < items.size(); ++k)
    codes.push_back(items[k].groupCode);
  // Order and completeness both count: a group added, dropped or moved makes the comparison fail.
  const std::vector<int> want = {100, 1,  2,  3,  7,  10, 40, 41, 42, 43, 44, 45,  46,  50, 51,
                                 70,  71, 72, 73, 74, 75, 76, 77, 78, 79, 90, 210, 280, 330};
  ASSERT_EQ(codes, want);
  // Searches from the marker on, so an equal group code in the base class part is not picked up.
  // The fallback to the marker itself is not reached for the codes asked for, as the list above
  // has been asserted.
  auto item = [&](int code) -> const OdTestFilerValue& {
    for (std::size_t k = own; k < items.size(); ++k)
      if (items[k].groupCode == code)
        return items[k];
    return items[own];
  };
  EXPECT_EQ(item(7).text, OdString(u"Standard"));
  EXPECT_EQ(item(41).reals[0], 1.0);
  EXPECT_EQ(item(42).reals[0], 0.2);
  const std::pair<int, OdInt64> integers[] = {{70, 0}, {71, 1},   {72, 1},
                                              {73, 1}, {90, 256}, {280, 0}};
  for (const auto& [code, value] : integers) {
    SCOPED_TRACE(code);
    EXPECT_EQ(item(code).integer, value);
  }
  EXPECT_EQ(OdGeVector3d(item(210).reals[0], item(210).reals[1], item(210).reals[2]),
            OdGeVector3d::kZAxis);
  // The text is not linked to an arc yet, so its arc reference is null.
  EXPECT_TRUE(item(330).id.isNull());

  // Values other than the defaults come back as written.
  OdDbArcAlignedTextImpl* data = impl(text);
  data->textSize = 1.25;
  data->widthFactor = 0.8;
  data->charSpacing = 0.1;
  data->offsetFromArc = 0.5;
  data->rightOffset = 1.5;
  data->leftOffset = 2.5;
  data->radius = 12.0;
  data->startAngle = 0.25;
  data->endAngle = 2.5;
  data->alignment = 3;
  data->direction = 2;
  data->side = 0;
  data->reversedCharOrder = 1;
  data->underline = true;
  data->color = OdCmColor::valueOfColorIndex(3);
  data->center = OdGePoint3d(1, 2, 3);
  // Drops the first record; otherwise the rewound filer would deliver the old values first.
  filer->clear();
  text->writeDxfFields(filer);
  filer->rewind();
  const OdDbArcAlignedTextPtr copy = OdDbArcAlignedText::createObject();
  // The copy joins the drawing before reading, because group 7 holds only the name of the style
  // and has to be looked up in a database to give standardId.
  database()->addObject(copy.get(), drawing.modelSpaceId);
  ASSERT_EQ(copy->readDxfFields(filer), eOk);
  const OdDbArcAlignedTextImpl* read = impl(copy);
  EXPECT_EQ(read->textString, OdString(u"ARC"));
  EXPECT_EQ(read->textStyleId, standardId);
  // The angles may differ by rounding, while the other reals have to come back exactly.
  EXPECT_NEAR(read->startAngle, 0.25, 1e-12);
  EXPECT_NEAR(read->endAngle, 2.5, 1e-12);
  const std::pair<double, double> reals[] = {{read->textSize, 1.25},   {read->widthFactor, 0.8},
                                             {read->charSpacing, 0.1}, {read->offsetFromArc, 0.5},
                                             {read->rightOffset, 1.5}, {read->leftOffset, 2.5},
                                             {read->radius, 12.0}};
  for (const auto& [got, expected] : reals)
    EXPECT_EQ(got, expected);
  EXPECT_EQ(read->alignment, 3);
  EXPECT_EQ(read->direction, 2);
  EXPECT_EQ(read->side, 0);
  EXPECT_EQ(read->reversedCharOrder, 1);
  EXPECT_TRUE(read->underline);
  EXPECT_EQ(OdCmColor::colorIndexOfValue(read->color), 3);
  EXPECT_EQ(read->center, OdGePoint3d(1, 2, 3));
}

// Several reals travel through DWG as text and lose digits on the way; the test fixes the kinds of
// all the class's values, the text form and what is read back.
TEST_F(ArcAlignedText, DwgFieldsCarryRealsAsTextAndComeBack) {
  const OdDbArcAlignedTextPtr text = addText(u"DWG");
  OdDbArcAlignedTextImpl* data = impl(text);
  // Nine digits, more than the text form keeps: it is written as 0.1234568, and the copy reads
  // that shorter number.
  data->textSize = 0.123456789;
  data->charSpacing = 1.5;
  data->leftOffset = 1e-8;
  data->direction = 2;
  data->alignment = 4;
  data->bigFontName = u"";
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler);
  filer->setDatabase(database());
  text->writeDwgFields(filer);
  const std::vector<OdTestFilerValue>& values = filer->values();
  ASSERT_GE(values.size(), 28u);
  // The class's own values are the last 28: 10 strings, 6 values from the point to the 32-bit
  // integer, 11 short integers and one pointer.
  const std::size_t first = values.size() - 28;
  std::vector<Kind> kinds;
  for (std::size_t k = first; k < values.size(); ++k)
    kinds.push_back(values[k].kind);
  std::vector<Kind> want(10, Kind::String);
  want.insert(want.end(), {Kind::Point3d, Kind::Double, Kind::Double, Kind::Double, Kind::Vector3d,
                           Kind::Int32});
  want.insert(want.end(), 11, Kind::Int16);
  want.push_back(Kind::SoftPointerId);
  EXPECT_EQ(kinds, want);
  EXPECT_EQ(values[first].text, OdString(u"0.1234568"));
  EXPECT_EQ(values[first + 1].text, OdString(u"1"));
  EXPECT_EQ(values[first + 3].text, OdString(u"Standard"));
  // The exponent has three digits, which differs from the two that printf writes on many
  // platforms.
  EXPECT_EQ(values[first + 9].text, OdString(u"1e-008"));

  // A non-positive width factor reads as 1.
  const_cast<OdTestFilerValue&>(values[first + 1]).text = u"-2";
  filer->rewind();
  const OdDbArcAlignedTextPtr copy = OdDbArcAlignedText::createObject();
  database()->addObject(copy.get(), drawing.modelSpaceId);
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_EQ(impl(copy)->textSize, 0.1234568);
  EXPECT_EQ(impl(copy)->widthFactor, 1.0);
  EXPECT_EQ(impl(copy)->charSpacing, 1.5);
  EXPECT_EQ(impl(copy)->textString, OdString(u"DWG"));
  EXPECT_EQ(impl(copy)->direction, 2);
  EXPECT_EQ(impl(copy)->alignment, 4);
  EXPECT_EQ(impl(copy)->textStyleId, standardId);
}

// Where the first character starts, and on which baseline circle, for each alignment, direction
// and side.
TEST_F(ArcAlignedText, LayoutFollowsAlignmentDirectionAndSide) {
  // Each row is laid out by drawing and then compared with angles worked out here independently,
  // from the arc, the offsets and the measured chord widths.
  struct Row {
    const char* name;
    const OdChar* text;
    OdInt16 alignment, direction, side;
    double start, end, spacing;
    double radius; // expected baseline radius (size 1, offset 0)
  };
  const double left = 1.0, right = 2.0;
  // The expected radius follows from the size of 1: characters in direction 2 hang from a baseline
  // at 10 + 1 = 11, and those inside the arc stand on one at 10 - 1 = 9.
  const Row rows[] = {
      {"fit", u"ABC", 1, 1, 1, 0.0, kPi, 0.0, 10.0},
      {"fit, one character", u"A", 1, 1, 1, 0.0, kPi, 0.0, 10.0},
      {"fit across angle 0", u"ABC", 1, 1, 1, 1.5 * kPi, 0.5 * kPi, 0.0, 10.0},
      {"left", u"ABC", 2, 1, 1, 0.0, kPi, 0.5, 10.0},
      {"left, direction 2 is right", u"ABC", 2, 2, 1, 0.0, kPi, 0.5, 11.0},
      {"right", u"ABC", 3, 1, 1, 0.0, kPi, 0.5, 10.0},
      {"right, direction 2 is left", u"ABC", 3, 2, 1, 0.0, kPi, 0.5, 11.0},
      {"centred", u"ABC", 4, 1, 1, 0.0, kPi, 0.5, 10.0},
      {"alignment 0", u"ABC", 0, 1, 1, 1.0, 2.0, 0.0, 10.0},
      {"inside", u"ABC", 3, 1, 0, 0.0, kPi, 0.0, 9.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbArcAlignedTextPtr text = addText(row.text);
    OdDbArcAlignedTextImpl* data = impl(text);
    data->alignment = row.alignment;
    data->direction = row.direction;
    data->side = row.side;
    data->startAngle = row.start;
    data->endAngle = row.end;
    data->charSpacing = row.spacing;
    data->leftOffset = left;
    data->rightOffset = right;
    layOut(text);
    const OdArray<ArcTextCharLayout>& layouts = data->charLayouts;
    ASSERT_EQ(int(layouts.length()), OdString(row.text).length());
    const double r = row.radius;
    // Every chord touches the baseline circle at its midpoint.
    double total = 0.0;
    for (const ArcTextCharLayout& layout : layouts) {
      EXPECT_GT(layout.inkWidth, 0.0);
      // The position is where the chord begins, so half the ink width along the direction leads to
      // its midpoint.
      const OdGePoint3d middle = layout.position + layout.direction * (layout.inkWidth / 2.0);
      EXPECT_NEAR(middle.asVector().length(), r, 1e-9);
      // A chord of width w on a circle of radius R spans 2 asin(w / 2R): width 1 on radius 10
      // gives about 0.1. The spacing widens each chord except in fitted text, where the characters
      // are spread over the arc instead.
      total += 2.0 * std::asin((layout.inkWidth + (row.alignment == 1 ? 0.0 : row.spacing)) /
                               (2.0 * layout.cornerRadius));
    }
    // The sum counts a spacing after each character, the last one included; sigma is that one
    // surplus. A spacing of 0.5 on radius 10 spans about 0.05.
    const double sigma = 2.0 * std::asin(row.spacing / (2.0 * r));
    // An arc crossing angle 0 ends below its start; adding a full turn makes the span positive.
    // From 1.5π to 0.5π the end becomes 2.5π and the span π.
    const double end = row.end < row.start ? row.end + 2.0 * kPi : row.end;
    double first = 0.0, last = 0.0;
    int aligned = row.alignment;
    // Direction 2 swaps left and right: 5 - 2 = 3 and 5 - 3 = 2.
    if (row.direction == 2 && (aligned == 2 || aligned == 3))
      aligned = 5 - aligned;
    switch (aligned) {
    case 1:
      // Offsets are lengths along the baseline, so dividing by its radius gives angles: the right
      // offset of 2 on radius 10 is 0.2. When the arc crosses angle 0 both offsets count at the
      // start, (2 + 1) / 10 = 0.3.
      first = row.start + (row.end < row.start ? right + left : right) / r;
      last = end - left / r;
      break;
    case 2:
      // Anchored at the end of the arc; the other limit follows from the width of the text. The
      // right-aligned case is anchored at the start in the same way.
      last = end - left / r;
      first = last - (total - sigma - (row.direction == 2 ? layouts.last().chordAngle : 0.0));
      break;
    case 3:
      first = row.start + right / r;
      last = first + total - sigma;
      break;
    case 4:
      // Half of the angle that the text leaves free goes before it.
      first = row.start + (end - row.start - (total - sigma)) / 2.0;
      last = first + total - sigma;
      break;
    // Alignment 0 leaves both limits at 0, so its row expects the first character at angle 0
    // although the arc runs from 1 to 2.
    default:
      break;
    }
    const double firstAngle = angleOf(layouts[0].position);
    // Clockwise text begins at the larger angle, counterclockwise text at the smaller one. The
    // reduced difference keeps 0 and 2π equal.
    EXPECT_NEAR(angleDifference(firstAngle, row.direction == 2 ? first : last), 0.0, 1e-9);
    if (aligned == 1 && layouts.length() > 1) {
      // The fitted centres are spread so that the last one lies at F + c0/2 + cn/2.
      const double lastAngle = angleOf(layouts.last().position);
      EXPECT_NEAR(angleDifference(lastAngle, first + layouts[0].chordAngle / 2.0 +
                                                 layouts.last().chordAngle / 2.0),
                  0.0, 1e-9);
    }
    // Direction 1 runs clockwise, direction 2 counterclockwise.
    if (layouts.length() > 1) {
      // The sign of the reduced difference gives the sense of rotation even where the text crosses
      // angle 0, where plain subtraction would be off by a full turn.
      const double turn = angleDifference(angleOf(layouts[1].position), firstAngle);
      EXPECT_TRUE(row.direction == 2 ? turn > 0.0 : turn < 0.0) << turn;
    }
  }
}

// Covers the reversed character order, the fallback height for size 0, and how long a cached
// layout lives.
TEST_F(ArcAlignedText, ReversedOrderZeroSizeAndCache) {
  OdDbArcAlignedTextPtr text = addText(u"ABC", 0.0);
  impl(text)->reversedCharOrder = 1;
  layOut(text);
  const OdArray<ArcTextCharLayout>& layouts = impl(text)->charLayouts;
  ASSERT_EQ(layouts.length(), 3u);
  EXPECT_EQ(layouts[0].character, OdString(u"C"));
  EXPECT_EQ(layouts[2].character, OdString(u"A"));
  // Size 0 takes the style's last height: the chords touch the circle of radius 10.
  const OdGePoint3d middle = layouts[0].position + layouts[0].direction * (layouts[0].inkWidth / 2);
  EXPECT_NEAR(middle.asVector().length(), 10.0, 1e-9);
  // These bounds tie the width of the letter to the style's height of 0.75 and exclude a width
  // near zero.
  EXPECT_GT(layouts[0].inkWidth, 0.2);
  EXPECT_LT(layouts[0].inkWidth, 0.75);

  // A later draw reuses the cache; a modified close empties it.
  const OdGePoint3d cached = layouts[0].position;
  // Written past the setters, so the cached layout of the old characters stays in force, and the
  // unchanged position shows that the draw did not lay the text out again.
  impl(text)->textString = u"XYZ";
  EntityVectorizer vectorizer(database());
  vectorizer.draw(text);
  EXPECT_EQ(impl(text)->charLayouts[0].position, cached);
  text->setColorIndex(2);
  // Fetched before release() because the smart pointer is empty afterwards; the drawing still owns
  // the object, so the pointer stays valid.
  const OdDbArcAlignedTextImpl* data = impl(text);
  text.release();
  EXPECT_TRUE(data->charLayouts.isEmpty());
}

// Undefined arc sines and baseline circles without a radius draw nothing undefined.
TEST_F(ArcAlignedText, DegenerateCirclesDrawNothingUndefined) {
  struct Row {
    const char* name;
    double radius, offset, spacing;
    OdInt16 side, alignment;
    bool drawn;
  };
  // In the first row the baseline radius is 0.5 - 1 = -0.5, in the second the offset of 5 exceeds
  // the radius of 2, so nothing may be drawn. In the third, 50 / 2 = 25 is outside the domain of
  // the arc sine, yet the characters are still drawn.
  const Row rows[] = {
      {"baseline inside the centre", 0.5, 0.0, 0.0, 0, 3, false},
      {"offset past the centre", 2.0, 5.0, 0.0, 0, 3, false},
      {"spacing wider than the circle", 1.0, 0.0, 50.0, 1, 3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbArcAlignedTextPtr text = addText(u"AB");
    impl(text)->radius = row.radius;
    impl(text)->offsetFromArc = row.offset;
    impl(text)->charSpacing = row.spacing;
    impl(text)->side = row.side;
    impl(text)->alignment = row.alignment;
    const std::vector<OdTestSimplifiedPrimitive> drawn = layOut(text);
    EXPECT_EQ(!drawn.empty(), row.drawn);
    for (const OdTestSimplifiedPrimitive& primitive : drawn)
      for (const OdGePoint3d& point : primitive.points)
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
  }
}

// The characters light pixels in the ring over the arc, within the arc's span, and nowhere else.
TEST_F(ArcAlignedText, DrawnCharactersLieOnTheRingOverTheArc) {
  // Size 2 on radius 10 places the letters between radius 10 and 12, and the arc runs from 30 to
  // 150 degrees; the pixels are checked against that ring sector.
  const OdDbArcAlignedTextPtr text = addText(u"ARCTEXT", 2.0);
  impl(text)->center = OdGePoint3d(30.0, 20.0, 0.0);
  impl(text)->startAngle = kPi / 6.0;
  impl(text)->endAngle = 5.0 * kPi / 6.0;
  impl(text)->underline = true;
  const std::vector<OdTestSimplifiedPrimitive> primitives = layOut(text);
  ASSERT_FALSE(primitives.empty());

  OdTestRasterizer raster(300, 300);
  // A square reaching 13 units to each side of the centre, enough for the outer radius of 12 and
  // its tolerance.
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(17, 7, 0), OdGePoint3d(43, 33, 0)));
  raster.draw(primitives);
  const OdGePoint3d centre = raster.toPixel(OdGePoint3d(30.0, 20.0, 0.0));
  // Measured by projecting a point one unit away, so the check does not depend on how the
  // rasteriser fits the extents.
  const double pixelsPerUnit = raster.toPixel(OdGePoint3d(31.0, 20.0, 0.0)).x - centre.x;
  const auto lit = raster.litPixels();
  ASSERT_GT(lit.size(), 100u);
  const double underline = 2.0 * 0.2; // below the baseline, by the font's underline position
  for (const auto& [x, y] : lit) {
    // Half a pixel is added to measure from the pixel's centre. Pixel rows grow downwards, hence
    // the reversed subtraction for dy.
    const double dx = (x + 0.5 - centre.x) / pixelsPerUnit;
    const double dy = (centre.y - (y + 0.5)) / pixelsPerUnit;
    const double distance = std::hypot(dx, dy);
    // With the underline at 0.4 below the baseline and 0.2 of tolerance, the inner limit is 9.4;
    // the outer one is 12.5.
    EXPECT_GE(distance, 10.0 - underline - 0.2) << x << ", " << y;
    EXPECT_LE(distance, 12.0 + 0.5) << x << ", " << y;
    const double angle = std::atan2(dy, dx);
    // The tolerance of 0.05 radians is about half a unit at radius 10.
    EXPECT_GE(angle, kPi / 6.0 - 0.05) << x << ", " << y;
    EXPECT_LE(angle, 5.0 * kPi / 6.0 + 0.05) << x << ", " << y;
  }
  // The centre and the far side of the circle stay dark.
  EXPECT_FALSE(raster.isLit(int(centre.x), int(centre.y)));
  // This point lies 11 units below the centre, inside the ring but opposite the arc, where letters
  // would land if the span were ignored.
  const OdGePoint3d below = raster.toPixel(OdGePoint3d(30.0, 9.0, 0.0));
  EXPECT_FALSE(raster.isLit(int(below.x), int(below.y)));
  // The top of the ring, where the middle characters stand, is lit within a few pixels.
  bool litNearTop = false;
  // Comparing x alone is enough: the loop above has already confined the lit pixels to the upper
  // span.
  for (const auto& [x, y] : lit)
    litNearTop = litNearTop || std::fabs(x + 0.5 - centre.x) < 0.6 * pixelsPerUnit;
  EXPECT_TRUE(litNearTop);
}

// A non-uniform scaling has to be refused without touching the text; a turn, a uniform scaling and
// a mirror change centre, radius and angles together.
TEST_F(ArcAlignedText, TransformMovesAndTurnsAnUnattachedText) {
  const OdDbArcAlignedTextPtr text = addText(u"ABC");
  impl(text)->startAngle = 0.0;
  impl(text)->endAngle = kPi / 2.0;
  EXPECT_EQ(text->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1.0, 2.0, 1.0))),
            eCannotTransformByNonUniformScalingMatrix);
  // The refused transformation must not have changed the radius.
  EXPECT_EQ(impl(text)->radius, 10.0);

  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    OdGePoint3d center;
    double radius, start, end;
  };
  // The scaling is applied before the move, so the centre ends at (5, 0, 0). Mirroring in x sends
  // the arc from 0 to π/2 onto π to π/2; start and end swap so that it still runs counterclockwise
  // about +Z.
  const Row rows[] = {
      {"turn about z", OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis),
       OdGePoint3d(0, 0, 0), 10.0, kPi / 2.0, kPi},
      {"scale 2 and move",
       OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)) * OdGeMatrix3d::scaling(2.0),
       OdGePoint3d(5, 0, 0), 20.0, 0.0, kPi / 2.0},
      {"mirror in x",
       OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis)),
       OdGePoint3d(0, 0, 0), 10.0, kPi / 2.0, kPi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbArcAlignedTextPtr moved = addText(u"ABC");
    impl(moved)->startAngle = 0.0;
    impl(moved)->endAngle = kPi / 2.0;
    ASSERT_EQ(moved->transformBy(row.matrix), eOk);
    EXPECT_TRUE(impl(moved)->center.isEqualTo(row.center));
    EXPECT_NEAR(impl(moved)->radius, row.radius, 1e-9);
    EXPECT_NEAR(angleDifference(impl(moved)->startAngle, row.start), 0.0, 1e-9);
    EXPECT_NEAR(angleDifference(impl(moved)->endAngle, row.end), 0.0, 1e-9);
    // The normal stays +Z in the mirror row too: the reflection is expressed by the angles alone.
    EXPECT_NEAR(impl(moved)->normal.z, 1.0, 1e-9);
  }
}

// The link works in three stages: the text takes the arc's geometry when linked, follows later
// changes of the arc, and lets go when the arc is erased.
TEST_F(ArcAlignedText, FollowsItsArcAndDetachesWhenItIsErased) {
  OdDbArcPtr arc = OdDbArc::createObject();
  const OdDbObjectId arcId = database()->addObject(arc.get(), drawing.modelSpaceId);
  arc->setCenter(OdGePoint3d(3, 4, 0));
  arc->setRadius(6.0);
  arc->setStartAngle(0.5);
  arc->setEndAngle(2.0);
  arc.release();

  OdDbArcAlignedTextPtr text = addText(u"ABC");
  const OdDbObjectId textId = text->objectId();
  // Linking copies the arc's values at once, replacing the radius of 10 from addText with 6.
  impl(text)->setArcId(arcId);
  EXPECT_EQ(impl(text)->center, OdGePoint3d(3, 4, 0));
  EXPECT_EQ(impl(text)->radius, 6.0);
  EXPECT_EQ(impl(text)->startAngle, 0.5);
  // The text is closed before the arc changes, so the update has to reach it through its id and
  // not through an open pointer.
  text.release();

  arc = OdDbArc::cast(arcId.openObjectOrThrow(OdDb::kForWrite).get());
  // The arc holds the text's id as a persistent reactor; that entry is how changes of the arc find
  // the text.
  EXPECT_TRUE(arc->hasPersistentReactor(textId));
  arc->setRadius(8.0);
  arc->setEndAngle(2.5);
  // The text is examined only after the arc has been closed, when its changes are complete.
  arc.release();
  text = OdDbArcAlignedText::cast(textId.openObjectOrThrow().get());
  EXPECT_EQ(impl(text)->radius, 8.0);
  EXPECT_EQ(impl(text)->endAngle, 2.5);
  text.release();

  arc = OdDbArc::cast(arcId.openObjectOrThrow(OdDb::kForWrite).get());
  arc->erase();
  arc.release();
  text = OdDbArcAlignedText::cast(textId.openObjectOrThrow(OdDb::kForWrite).get());
  // Erasing the arc clears the reference but leaves the last geometry, so the text keeps its place
  // with radius 8.
  EXPECT_TRUE(impl(text)->arcId.isNull());
  EXPECT_EQ(impl(text)->radius, 8.0);

  // Only arcs can be followed.
  try {
    // The layer is a valid object of another class, so the error must come from the class check
    // and not from a null id.
    impl(text)->setArcId(drawing.layerZeroId);
    ADD_FAILURE() << "a layer was taken for an arc";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

// The text has not been drawn, so its layout cache is still empty and explode has to produce the
// layout itself. Each character gives one text and, with underline on, one line.
TEST_F(ArcAlignedText, ExplodesIntoTextsAndUnderlines) {
  OdDbArcAlignedTextPtr text = addText(u"ABC");
  impl(text)->underline = true;
  OdRxObjectPtrArray entities;
  ASSERT_EQ(text->explode(entities), eOk);
  int texts = 0, lines = 0;
  for (const OdRxObjectPtr& entity : entities) {
    if (const OdDbTextPtr piece = OdDbText::cast(entity.get()); !piece.isNull()) {
      ++texts;
      EXPECT_EQ(piece->textString().length(), 1);
      // A chord touches the circle at its middle, so its start lies slightly outside: for width 1
      // at √(100 + 0.25), about 10.01. The tolerance of 0.5 covers that.
      EXPECT_NEAR(piece->position().asVector().length(), 10.0, 0.5);
    } else if (!OdDbLine::cast(entity.get()).isNull()) {
      ++lines;
    }
  }
  EXPECT_EQ(texts, 3);
  EXPECT_EQ(lines, 3);
}

} // namespace
