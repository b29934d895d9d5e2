// The hatch entity: defaults, properties with their checks, pattern names, gradient shapes and
// colours, pattern placement, area, background colour, plane, extents and transform.

#include "database/entities/hatches/OdDbHatchPE.h"
#include "database/entities/hatches/OdHatchPatternManagerImpl.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;

class HatchEntity : public ::testing::Test {
protected:
  HatchScope m_scope;
};

// Audit information that keeps its lines.
class KeptAuditInfo : public OdAuditInfo {
public:
  using OdAuditInfo::printError;
  // Overriding one overload would hide the others of the same name, which is why the using
  // declaration stands above it. The fourth string is not kept.
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString&) override {
    m_lines.push_back({name, value, validation});
  }
  // Used in printError before it is declared; that works because member function bodies are
  // compiled as if the class were complete.
  struct Line {
    OdString name, value, validation;
  };
  std::vector<Line> m_lines;
};

// An area extension that answers 42.
class FixedAreaPE : public OdDbHatchPE {
public:
  OdResult getArea(const OdDbHatch*, double& area) const override {
    area = 42.0;
    return eOk;
  }
};

} // namespace

TEST_F(HatchEntity, NewHatchDefaults) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  const OdDbHatchImpl* impl = implOf(hatch);
  EXPECT_TRUE(hatch->isHatch());
  EXPECT_FALSE(hatch->isGradient());
  EXPECT_FALSE(hatch->isSolidFill());
  EXPECT_EQ(hatch->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(hatch->numLoops(), 0);
  EXPECT_EQ(impl->m_elevation, 0.0);
  EXPECT_EQ(impl->m_patternScale, 1.0);
  // Tests below build on this default: with an angle of 0, ANSI31 keeps its own 45° and the
  // user-defined lines come out at angle 0.
  EXPECT_EQ(impl->m_angle, 0.0);
  EXPECT_TRUE(impl->m_associative);
  EXPECT_EQ(impl->m_patternType, 0);
  EXPECT_EQ(impl->m_hatchStyle, 0);
  EXPECT_EQ(impl->m_cachedPixelSize, 1e10);
  EXPECT_FALSE(impl->m_cacheValid);
  EXPECT_TRUE(impl->m_gradientOneColorMode);
  EXPECT_NE(impl->contextManager(), nullptr);
  EXPECT_TRUE(hatch->isPlanar());
}

TEST_F(HatchEntity, HatchObjectType) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  OdDbHatchImpl* impl = implOf(hatch);
  // Set by hand because a new hatch starts with an invalid cache, and an unchanged flag would
  // otherwise prove nothing.
  impl->m_cacheValid = true;
  // Turning the hatch into a gradient also makes it a solid fill of pattern type 1 named SOLID,
  // the state that fixGradientFlags later checks for.
  hatch->setHatchObjectType(1);
  EXPECT_TRUE(hatch->isGradient());
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_EQ(impl->m_patternType, 1);
  EXPECT_EQ(hatch->patternName(), OdString(u"SOLID"));
  // Changing the object type leaves the cache flag alone, unlike the style and the gradient
  // colours, whose setters clear it.
  EXPECT_TRUE(impl->m_cacheValid);
  // Back to a hatch: only the type changes.
  hatch->setHatchObjectType(0);
  EXPECT_TRUE(hatch->isHatch());
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_EQ(hatch->patternName(), OdString(u"SOLID"));
  // An unknown type raises no error and the object still reports itself as a hatch.
  hatch->setHatchObjectType(7);
  EXPECT_TRUE(hatch->isHatch());
}

TEST_F(HatchEntity, NormalAndStyle) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setNormal(OdGeVector3d(0, 0, 2));
  // The vector is stored with the length it was given, 2 here, and is not normalised. A zero
  // vector has no direction and is refused.
  EXPECT_EQ(hatch->normal(), OdGeVector3d(0, 0, 2));
  EXPECT_EQ(errorOf([&] { hatch->setNormal(OdGeVector3d(0, 0, 0)); }), eInvalidInput);
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_cacheValid = true;
  // The style is stored as given, and the new value invalidates the cache.
  hatch->setHatchStyle(5);
  EXPECT_EQ(impl->m_hatchStyle, 5);
  EXPECT_FALSE(impl->m_cacheValid);
}

TEST_F(HatchEntity, GradientSettingsNeedAGradient) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  const OdCmColor colors[3];
  // A valid pair of values, so the refusals below come from the object type and not from the
  // arguments.
  const double pair[2] = {0.0, 1.0};
  EXPECT_EQ(errorOf([&] { hatch->setGradientName(OdString(u"LINEAR")); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { hatch->setGradientAngle(1.0); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { hatch->setGradientColors(2, colors, pair); }), eNotApplicable);

  struct Row {
    const char* what;
    OdUInt32 count;
    double values[3];
    OdResult expected;
  };
  // The values are checked before the count: three colours ending in 0.5 are invalid input, while
  // three with proper ends get as far as being not implemented. The ends are compared exactly, as
  // even 1e-12 is not accepted for 0. A single colour fails because its one value would have to be
  // both 0 and 1.
  const Row rows[] = {
      {"three colours", 3, {0.0, 0.5, 1.0}, eNotImplementedYet},
      {"last not 1", 2, {0.0, 0.999999}, eInvalidInput},
      {"first not 0", 2, {1e-12, 1.0}, eInvalidInput},
      {"one colour", 1, {0.0}, eInvalidInput},
      {"three colours ending early", 3, {0.0, 1.0, 0.5}, eInvalidInput},
  };
  hatch->setHatchObjectType(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(errorOf([&] { hatch->setGradientColors(row.count, colors, row.values); }),
              row.expected);
  }
  OdDbHatchImpl* impl = implOf(hatch);
  // One colour is given as RGB and the other by index, so the index has to be stored as such and
  // turned into RGB only when asked for.
  OdCmColor two[2];
  two[0].setRGB(255, 0, 0);
  two[1].setColorIndex(5);
  impl->m_cacheValid = true;
  hatch->setGradientColors(2, two, pair);
  ASSERT_EQ(impl->m_gradientColors.length(), 2u);
  EXPECT_EQ(impl->m_gradientColors[1].colorIndex(), 5);
  EXPECT_EQ(impl->m_gradientValues[1], 1.0);
  EXPECT_FALSE(impl->m_cacheValid);
  hatch->setGradientName(OdString(u"INVCYLINDER"));
  hatch->setGradientAngle(0.5);
  // The gradient angle lives in m_angle, the same field whose default is checked for a new hatch.
  EXPECT_EQ(impl->m_angle, 0.5);
  bool inverted = false;
  // The INV form of a name gives the shape number together with the inverted flag, which is
  // returned through the argument.
  EXPECT_EQ(impl->gradientShape(inverted), 5);
  EXPECT_TRUE(inverted);
  // Lower case is accepted for the name. The flag is still true from the previous call, so the
  // check below shows that it is written for plain shapes as well.
  hatch->setGradient(0, OdString(u"linear"));
  EXPECT_EQ(impl->gradientShape(inverted), 0);
  EXPECT_FALSE(inverted);

  // Bytes 0 to 2 take the first colour and bytes 3 to 5 the second.
  OdUInt8 rgb[6] = {};
  impl->gradientColorsRgb(rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5]);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  // Colour index 5 is blue.
  EXPECT_EQ(rgb[3], 0);
  EXPECT_EQ(rgb[5], 255);
  // With one colour left the second cannot be fetched, and the call ends in an index error instead
  // of filling in a colour.
  impl->m_gradientColors.removeAt(1);
  EXPECT_EQ(
      errorOf([&] { impl->gradientColorsRgb(rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5]); }),
      eInvalidIndex);
}

TEST_F(HatchEntity, PatternNames) {
  struct Row {
    const OdChar* name;
    OdInt32 type;
    const OdChar* parsed;
    bool inner, outer, solid;
    OdResult error;
  };
  // A leading underscore and the letter case do not matter for recognising SOLID, but the whole
  // name must match, so SOLIDS is an ordinary name. A solid fill of type 0 is refused. In the _i
  // row and for the bare _O no suffix is split off, and the text stays whole as the name.
  const Row rows[] = {
      {u"ANSI31,_O", 1, u"ANSI31", false, true, false, eOk},
      {u"_SOLID,_I", 1, u"_SOLID", true, false, true, eOk},
      {u"Solid", 1, u"Solid", false, false, true, eOk},
      {u"solid", 0, u"", false, false, false, eInvalidInput},
      {u"ANSI31,_i", 2, u"ANSI31,_i", false, false, false, eOk},
      {u"SOLIDS", 0, u"SOLIDS", false, false, false, eOk},
      {u"_O", 0, u"_O", false, false, false, eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (&row - rows));
    // All flags start as true, so each false in the table must really be written by the parser.
    bool inner = true;
    bool outer = true;
    bool solid = true;
    OdString parsed;
    EXPECT_EQ(errorOf([&] {
                parsed = OdDbHatchImpl::parsePatternName(OdString(row.name), row.type, inner, outer,
                                                         solid);
              }),
              row.error);
    // After an error the outputs carry no promise, so they are not compared.
    if (row.error != eOk)
      continue;
    EXPECT_EQ(parsed, OdString(row.parsed));
    EXPECT_EQ(inner, row.inner);
    EXPECT_EQ(outer, row.outer);
    EXPECT_EQ(solid, row.solid);
  }

  // Setting the pattern: the suffix becomes the style, "SOLID" a solid fill. Without a database
  // no pattern file can be asked for its lines: 122, the name and style kept.
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  EXPECT_EQ(errorOf([&] { hatch->setPattern(1, OdString(u"ANSI31,_O")); }), eNoDatabase);
  EXPECT_EQ(hatch->patternName(), OdString(u"ANSI31"));
  EXPECT_EQ(implOf(hatch)->m_hatchStyle, 1);
  EXPECT_FALSE(hatch->isSolidFill());
  // A solid fill has no lines to load and therefore succeeds without a database, where ANSI31 just
  // failed.
  hatch->setPattern(1, OdString(u"SOLID"));
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_EQ(errorOf([&] { hatch->setPattern(0, OdString(u"solid")); }), eInvalidInput);
}

// Setting a pattern loads its lines (the host's pattern manager, here its built-in tables, or the
// user-defined family), placed at the pattern origin with the scale.
TEST_F(HatchEntity, SettingAPatternLoadsItsLines) {
  // Registers the class for the length of this test and unregisters it even when an ASSERT leaves
  // early. Being declared first, it is destroyed last, after the services and the drawing.
  struct ManagerClass {
    ManagerClass() { OdHatchPatternManagerImpl::registerClass(); }
    ~ManagerClass() { OdHatchPatternManagerImpl::unregisterClass(); }
  } managerClass;
  // Pattern files are looked for through the system services.
  OdStaticRxObject<ExSystemServices> files;
  OdTestServicesScope fileServices(&files);
  {
    // The inner block closes the drawing while the file services and the manager class are still
    // in place.
    OdTestEntityDatabase drawing;
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    // Gives the hatch a database; without one, as the previous test shows, loading lines ends in
    // eNoDatabase.
    drawing.database->addObject(hatch.get());
    OdDbHatchImpl* impl = implOf(hatch);
    // A reference to the live list, so each check below sees what the latest setPattern left
    // there.
    const OdHatchPattern& lines = impl->m_patternLines;

    // ANSI31 of each standard: 45°, the offset across the lines turned with them.
    for (const auto& [measurement, spacing] : {std::pair{0, 0.125}, std::pair{1, 3.175}}) {
      SCOPED_TRACE(measurement);
      drawing.database->setMEASUREMENT(measurement);
      // Going through SOLID empties the list and changes the name. Without it the second pass
      // would set the name already in place, which loads no lines, and the imperial spacing would
      // remain.
      hatch->setPattern(1, OdString(u"SOLID"));
      EXPECT_TRUE(lines.isEmpty());
      hatch->setPattern(1, OdString(u"ansi31"));
      EXPECT_FALSE(hatch->isSolidFill());
      ASSERT_EQ(lines.length(), 1u);
      EXPECT_NEAR(lines[0].angle, kPi / 4, 1e-12);
      // The offset (0, spacing) turned by 45°: about (-0.0884, 0.0884) for 0.125 and (-2.245,
      // 2.245) for 3.175.
      EXPECT_TRUE(lines[0].patternOffset.isEqualTo(
          OdGeVector2d(-spacing * std::sqrt(0.5), spacing * std::sqrt(0.5))));
    }

    // The same pattern again with a suffix changes the style only: no lines are loaded.
    impl->m_patternLines[0].angle = 1.0;
    hatch->setPattern(1, OdString(u"ansi31,_O"));
    EXPECT_EQ(impl->m_hatchStyle, 1);
    ASSERT_EQ(lines.length(), 1u);
    EXPECT_EQ(lines[0].angle, 1.0);

    // A name no file holds: 303, the pattern stored without lines.
    EXPECT_EQ(errorOf([&] { hatch->setPattern(1, OdString(u"NO_SUCH")); }),
              eBadNameForHatchPattern);
    EXPECT_EQ(hatch->patternName(), OdString(u"NO_SUCH"));
    EXPECT_TRUE(lines.isEmpty());

    // The user-defined family: lines `scale` apart through the origin of the extended data, a
    // second family across them when double.
    const OdResBufPtr acad = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
    acad->setNext(OdResBuf::newRbPoint(1010, OdGePoint3d(3, 4, 0)).get());
    hatch->setXData(acad.get());
    // Written straight to the field, so nothing is reloaded until the next setPattern.
    impl->m_patternScale = 2.0;
    hatch->setPattern(0, OdString(u"_USER"));
    ASSERT_EQ(lines.length(), 1u);
    EXPECT_EQ(lines[0].angle, 0.0);
    EXPECT_EQ(lines[0].basePoint, OdGePoint2d(3, 4));
    EXPECT_TRUE(lines[0].patternOffset.isEqualTo(OdGeVector2d(0, 2)));
    EXPECT_TRUE(lines[0].dashes.isEmpty());
    impl->m_patternDouble = true;
    // The name changes along with the double flag, because setting the current name again, as seen
    // with ansi31, loads nothing.
    hatch->setPattern(0, OdString(u"U"));
    ASSERT_EQ(lines.length(), 2u);
    EXPECT_NEAR(lines[1].angle, kPi / 2, 1e-15);
    // The first family's offset (0, 2) turned by 90° is (-2, 0), so both families have the same
    // spacing.
    EXPECT_TRUE(lines[1].patternOffset.isEqualTo(OdGeVector2d(-2, 0)));

    // A scale of 0 loads nothing, whatever the type.
    impl->m_patternScale = 0.0;
    for (const auto& [type, name] : {std::pair{0, u"_USER"}, std::pair{1, u"ANSI31"}}) {
      // Back to SOLID first, so that the name that follows is a change and its lines really are
      // asked for.
      hatch->setPattern(1, OdString(u"SOLID"));
      EXPECT_EQ(errorOf([&] { hatch->setPattern(type, OdString(name)); }), eBadNameForHatchPattern);
      EXPECT_TRUE(lines.isEmpty());
    }
  }
}

TEST_F(HatchEntity, PatternLinePlacement) {
  OdHatchPattern lines;
  OdHatchPatternLine line;
  line.angle = kPi / 4;
  line.basePoint = OdGePoint2d(1, 0);
  // Before placement the offset is given in the line's own frame, x along the line and y across
  // it; placement turns it into drawing directions.
  line.patternOffset = OdGeVector2d(0, 0.125);
  line.dashes.append(0.5);
  // A positive length is a dash and a negative one a gap. Scaling has to keep the sign, so -0.25
  // becomes -0.5 at scale 2.
  line.dashes.append(-0.25);
  lines.append(line);
  oddbPlacePatternLines(lines, OdGePoint2d(0, 0), 2.0, 0.0);
  // The offset 0.125 × 2 = 0.25 turned by the line's own 45° gives 0.25 × 0.7071 = 0.1768 in each
  // direction.
  EXPECT_NEAR(lines[0].patternOffset.x, -0.1768, 1e-4);
  EXPECT_NEAR(lines[0].patternOffset.y, 0.1768, 1e-4);
  EXPECT_EQ(lines[0].dashes[0], 1.0);
  EXPECT_EQ(lines[0].dashes[1], -0.5);
  // The base point is scaled but not turned by the line's own angle: (1, 0) × 2 = (2, 0).
  EXPECT_EQ(lines[0].basePoint, OdGePoint2d(2, 0));

  // Translation × rotation × scaling for the base point; the angle grows.
  OdHatchPattern turned;
  // The first placement changed the array's element and not this line, so the second one starts
  // from the unplaced values again.
  turned.append(line);
  oddbPlacePatternLines(turned, OdGePoint2d(10, 20), 3.0, kPi / 2);
  EXPECT_NEAR(turned[0].angle, 3 * kPi / 4, 1e-15);
  // The order matters: (1, 0) × 3 = (3, 0), turned by 90° it is (0, 3), moved by (10, 20) it is
  // (10, 23). Moving before turning would give another point.
  EXPECT_NEAR(turned[0].basePoint.x, 10.0, 1e-12);
  EXPECT_NEAR(turned[0].basePoint.y, 23.0, 1e-12);
  // The offset (0, 0.125) turned by 135 degrees, times 3.
  EXPECT_NEAR(turned[0].patternOffset.x, -0.375 * std::sin(3 * kPi / 4), 1e-12);
  // Both components come to about -0.2652, because the sine and the cosine of 135° differ only in
  // sign.
  EXPECT_NEAR(turned[0].patternOffset.y, 0.375 * std::cos(3 * kPi / 4), 1e-12);
}

TEST_F(HatchEntity, GradientColourInterpolation) {
  const OdUInt8 black[3] = {0, 0, 0};
  const OdUInt8 white[3] = {255, 255, 255};
  const OdUInt8 mixed[3] = {10, 100, 201};
  OdCmPackedColor color;
  oddbInterpolateGradientColor(0.5, black, white, color);
  // The packed value holds the colour method besides the three channels, hence the mask to the low
  // 24 bits below.
  EXPECT_EQ(color.colorMethod(), OdCmPackedColor::kByColor);
  // 127.5 rounds up.
  EXPECT_EQ(color.color() & 0xFFFFFFu, 0x808080u);
  oddbInterpolateGradientColor(0.25, mixed, white, color);
  // Red 7.5 + 63.75 = 71.25, green 75 + 63.75 = 138.75, blue 150.75 + 63.75 = 214.5.
  EXPECT_EQ((color.color() >> 16) & 0xFF, 71u);
  EXPECT_EQ((color.color() >> 8) & 0xFF, 139u);
  // 214.5 goes up to 215, where rounding halves to the even number would give 214. The 127.5 above
  // cannot tell the two rules apart, since 128 is even too.
  EXPECT_EQ(color.color() & 0xFF, 215u);
}

TEST_F(HatchEntity, Area) {
  using Loop = OdDbHatchImpl::Loop;
  const auto square = [](double size, OdInt32 type, bool clockwise) {
    return clockwise ? lineLoop({{0, 0}, {0, size}, {size, size}, {size, 0}}, type)
                     : lineLoop({{0, 0}, {size, 0}, {size, size}, {0, size}}, type);
  };
  // A 2 by 2 square inside the 10 by 10 one, so it changes the area by 4 if it counts at all.
  const auto inner = [](OdInt32 type) { return lineLoop({{4, 4}, {6, 4}, {6, 6}, {4, 6}}, type); };
  struct Row {
    const char* what;
    bool solid;
    std::vector<Loop> loops;
    double area;
  };
  // Loops take over their edges through unique_ptr, so the rows are moved in one by one; an
  // initializer list would have to copy them.
  std::vector<Row> rows;
  {
    Row row{"counter-clockwise square", false, {}, 100.0};
    row.loops.push_back(square(10, 0, false));
    rows.push_back(std::move(row));
  }
  {
    // The direction in which a loop is drawn does not affect its sign: both squares give 100.
    Row row{"clockwise square", false, {}, 100.0};
    row.loops.push_back(square(10, 0, true));
    rows.push_back(std::move(row));
  }
  {
    // A loop with the outermost bit is taken off the total; alone it gives 0 - 100 = -100.
    Row row{"outermost square", false, {}, -100.0};
    row.loops.push_back(square(10, OdDbHatchImpl::kOutermostLoop, false));
    rows.push_back(std::move(row));
  }
  {
    // In a solid fill the loop with bit 32 is left out and the area stays 100. In a pattern, the
    // next row, the same loop is added: 100 + 4 = 104.
    Row row{"solid with a loop of bit 32", true, {}, 100.0};
    row.loops.push_back(square(10, 0, false));
    row.loops.push_back(inner(OdDbHatchImpl::kNotClosedLoop));
    rows.push_back(std::move(row));
  }
  {
    Row row{"pattern with a loop of bit 32", false, {}, 104.0};
    row.loops.push_back(square(10, 0, false));
    row.loops.push_back(inner(OdDbHatchImpl::kNotClosedLoop));
    rows.push_back(std::move(row));
  }
  {
    // With both text bits set, the inner loop is neither added nor subtracted.
    Row row{"text island", false, {}, 100.0};
    row.loops.push_back(square(10, 0, false));
    row.loops.push_back(inner(OdDbHatchImpl::kTextboxLoop | OdDbHatchImpl::kTextIslandLoop));
    rows.push_back(std::move(row));
  }
  {
    // A half disc: the semicircle from (2, 0) to (-2, 0) and its diameter.
    Row row{"arc edge", false, {}, 2 * kPi};
    Loop loop;
    // Half a circle of radius 2 has the area π × 2² / 2 = 2π; the straight edge that closes it
    // runs through the centre.
    loop.edges.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(0, 0), 2.0, 0.0, kPi));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(-2, 0), OdGePoint2d(2, 0)));
    row.loops.push_back(std::move(loop));
    rows.push_back(std::move(row));
  }
  {
    // The same half disc as a polyline with bulge 1.
    Row row{"bulged polyline", false, {}, 2 * kPi};
    // A bulge is the tangent of a quarter of the arc's angle, so 1 stands for 180°. The second
    // bulge, 0, makes the way back to the first vertex straight.
    row.loops.push_back(polylineLoop({{2, 0}, {-2, 0}}, {1.0, 0.0}));
    rows.push_back(std::move(row));
  }
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    OdDbHatchImpl* impl = implOf(hatch);
    impl->m_solidFill = row.solid;
    // The loops are put directly into the hatch data, so the loop types reach the area calculation
    // exactly as the table gives them.
    impl->m_loops = std::move(row.loops);
    double area = 0.0;
    EXPECT_EQ(hatch->getArea(area), eOk);
    EXPECT_NEAR(area, row.area, 1e-9);
  }

  // An attached extension answers in the hatch's place.
  OdStaticRxObject<FixedAreaPE> extension;
  OdDbHatch::classDescriptor()->attachExtension(OdDbHatchPE::classDescriptor(), &extension);
  // This hatch has no loops, so 42 can only come from the extension.
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  double area = 0.0;
  EXPECT_EQ(hatch->getArea(area), eOk);
  EXPECT_EQ(area, 42.0);
  // The extension is a local object attached to the class as a whole. Left in place, it would be
  // asked by hatches of later tests after its destruction. The checks above are EXPECT and not
  // ASSERT, so this line is reached even when they fail.
  OdDbHatch::classDescriptor()->detachExtension(OdDbHatchPE::classDescriptor());
}

TEST_F(HatchEntity, ExtendedData) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  // Without extended data the colour is none and the pattern origin is (0, 0).
  EXPECT_TRUE(hatch->backgroundColor().isNone());
  EXPECT_EQ(implOf(hatch)->patternOriginFromXData(), OdGePoint2d(0, 0));

  OdCmColor blue;
  blue.setRGB(0, 0, 255);
  const OdResBufPtr background =
      OdResBuf::newRbFromOdString(1001, OdString(u"HATCHBACKGROUNDCOLOR"));
  // The packed colour travels as a signed 32-bit integer, hence the cast; the check below compares
  // all its bits.
  background->setNext(OdResBuf::newRbInt32(1071, OdInt32(blue.color())).get());
  hatch->setXData(background.get());
  OdCmColor color = hatch->backgroundColor();
  EXPECT_EQ(color.color(), blue.color());
  EXPECT_TRUE(color.colorName().isEmpty());
  // Both names follow: they are taken.
  OdResBufPtr last = OdResBuf::lastInChain(background.get());
  last->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"Sky")).get());
  // The end of the chain is looked up afresh because Sky has just been added behind the previous
  // last item. The order counts: the first string is the colour name and the second the book name.
  OdResBuf::lastInChain(background.get())
      ->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"Book")).get());
  hatch->setXData(background.get());
  color = hatch->backgroundColor();
  EXPECT_EQ(color.colorName(), OdString(u"Sky"));
  EXPECT_EQ(color.bookName(), OdString(u"Book"));

  const OdResBufPtr acad = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  acad->setNext(OdResBuf::newRbPoint(1010, OdGePoint3d(3, 4, 5)).get());
  OdResBuf::lastInChain(acad.get())
      ->setNext(OdResBuf::newRbPoint(1010, OdGePoint3d(7, 8, 9)).get());
  hatch->setXData(acad.get());
  // The first 1010 point decides, its z is dropped and the second point is ignored.
  EXPECT_EQ(implOf(hatch)->patternOriginFromXData(), OdGePoint2d(3, 4));
}

TEST_F(HatchEntity, GradientCheckOnReading) {
  OdTestEntityDatabase drawing;
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  drawing.database->addObject(hatch.get());
  OdDbHatchImpl* impl = implOf(hatch);
  // Without audit information the host hears warning 125.
  impl->m_hatchObjectType = 1;
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  impl->fixGradientFlags(hatch, filer.get());
  EXPECT_TRUE(impl->m_solidFill);
  EXPECT_EQ(impl->m_patternType, 1);
  ASSERT_FALSE(drawing.host.m_warnings.empty());
  // findSubstring answers -1 when the text is absent, and only the beginning of the message is
  // compared.
  EXPECT_NE(drawing.host.m_warnings.back().findSubstring(
                u"Hatch is gradient, but either solid fill flag not set"),
            -1);
  // With audit information: one error found and fixed and an audit line.
  KeptAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // The filer hands on the audit information through its controller, and its presence decides
  // between an audit entry and a host warning.
  controller->setAuditInfo(&audit);
  filer->setController(controller.get());
  // The pattern type is still 1 from the first repair, so the solid flag alone is enough to count
  // as an error.
  impl->m_solidFill = false;
  const std::size_t warnings = drawing.host.m_warnings.size();
  impl->fixGradientFlags(hatch, filer.get());
  EXPECT_TRUE(impl->m_solidFill);
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);
  ASSERT_EQ(audit.m_lines.size(), 1u);
  EXPECT_EQ(audit.m_lines[0].value,
            OdString(u"Gradient Hatch with solid flag false and/or pattern type not kPreDefined"));
  EXPECT_EQ(audit.m_lines[0].validation, OdString(u"Fixed."));
  // An audited repair must not also reach the host as a warning, so the number of warnings stays
  // as it was.
  EXPECT_EQ(drawing.host.m_warnings.size(), warnings);
  // A sound gradient is left alone.
  impl->fixGradientFlags(hatch, filer.get());
  EXPECT_EQ(audit.errorsFound(), 1);
  // The audit object was created after the filer and is destroyed before it, so the controller
  // that refers to it is taken off first.
  filer->setController(nullptr);
}

TEST_F(HatchEntity, PlaneExtentsAndTransform) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  OdGeExtents3d extents;
  // A hatch without loops has no extents and reports that as a status.
  EXPECT_EQ(hatch->getGeomExtents(extents), eNullExtents);
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_elevation = 2.0;
  impl->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 3}}));
  // A bulged polyline: the arc's top counts.
  impl->m_loops.push_back(polylineLoop({{10, 0}, {12, 0}}, {1.0, 0.0}));
  ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
  // The lower corner takes x = 0 from the triangle and y = -1 from the arc: a bulge of 1 from (10,
  // 0) to (12, 0) is a half circle of radius 1 that dips to (11, -1). The elevation supplies z =
  // 2.
  EXPECT_NEAR(extents.minPoint().distanceTo(OdGePoint3d(0, -1, 2)), 0.0, 1e-9);
  EXPECT_NEAR(extents.maxPoint().distanceTo(OdGePoint3d(12, 3, 2)), 0.0, 1e-9);

  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(hatch->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  EXPECT_TRUE(plane.isOn(OdGePoint3d(5, 5, 2)));

  // The normal turns the plane: (0, 0, -1) mirrors x.
  hatch->setNormal(OdGeVector3d(0, 0, -1));
  ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
  EXPECT_NEAR(extents.minPoint().distanceTo(OdGePoint3d(-12, -1, -2)), 0.0, 1e-9);

  // Refused because the scale differs between x and y, which would turn a circular arc into an
  // ellipse. The refusal is a returned status, not an exception as with the setters above.
  EXPECT_EQ(hatch->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(hatch->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eOk);
}
