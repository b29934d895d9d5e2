// Grips of rotated, aligned, radial, diametric, ordinate, angular, arc-length and jogged-radius
// dimensions: their order, what dragging each does, and the block rebuilt after a drag.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Counts the block rebuilds.
class CountingRecomputePE : public OdDbDimensionRecomputePE {
public:
  void updateMeasurement(OdDbDimension*) override {}
  void recomputeDimBlock(OdDbDimension*, OdDbDimensionObjectContextData*) override { ++m_rebuilds; }
  void formatMeasurement(OdDbDimension*, OdString&, double, const OdString&) override {}
  void createRecomputor(OdSmartPtr<OdDimRecomputor>&) override {}
  int m_rebuilds = 0;
};

class DimensionGrips : public ::testing::Test {
protected:
  void SetUp() override {
    if (!OdDbDimensionRecomputePE::classDescriptor()) {
      OdDbDimensionRecomputePE::rxInit();
      m_recomputeRegistered = true;
    }
    OdDbDimension::classDescriptor()->attachExtension(OdDbDimensionRecomputePE::classDescriptor(),
                                                      &recompute);
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  void TearDown() override {
    module->uninitApp();
    module->deleteModule();
    OdDbDimension::classDescriptor()->detachExtension(OdDbDimensionRecomputePE::classDescriptor());
    if (m_recomputeRegistered)
      OdDbDimensionRecomputePE::rxUninit();
  }

  // Outside a database: the block rebuild goes straight to the recompute extension.
  template <class Dimension>
  static OdSmartPtr<Dimension> added() {
    return Dimension::createObject();
  }

  // A rotated dimension from (0, 0) to (10, 0) with its line through (5, 3).
  OdDbRotatedDimensionPtr rotated() {
    const OdDbRotatedDimensionPtr dimension = added<OdDbRotatedDimension>();
    dimension->setFirstExtensionOrigin(OdGePoint3d(0, 0, 0));
    dimension->setSecondExtensionOrigin(OdGePoint3d(10, 0, 0));
    dimension->setDimensionLineLocation(OdGePoint3d(5, 3, 0));
    dimension->setTextPosition(OdGePoint3d(5, 3.5, 0));
    return dimension;
  }

  OdTestEntityScope scope;
  OdStaticRxObject<CountingRecomputePE> recompute;
  OdRxModule* module = nullptr;
  bool m_recomputeRegistered = false;
};

std::vector<OdGePoint3d> gripsOf(const OdDbEntity* entity) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getGripPoints(points), eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[i].distanceTo(expected[i]) < 1e-9)
        << what << " " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, const char* what) {
  expectPoints({actual}, {expected}, what);
}

OdGeIntArray indicesOf(const std::vector<OdInt32>& values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

TEST_F(DimensionGrips, RotatedDimensionGripsInOrderWithTheJogLast) {
  const OdDbRotatedDimensionPtr dimension = rotated();
  expectPoints(gripsOf(dimension.get()), {{0, 0, 0}, {10, 0, 0}, {0, 3, 0}, {5, 3, 0}, {5, 3.5, 0}},
               "five");
  dimension->setJogPosition(OdGePoint3d(7, 3, 0));
  expectPoints(gripsOf(dimension.get()),
               {{0, 0, 0}, {10, 0, 0}, {0, 3, 0}, {5, 3, 0}, {5, 3.5, 0}, {7, 3, 0}}, "six");

  // Turned by 90 degrees, the dimension line runs along Y and grip 2 follows it.
  dimension->setRotationAngle(std::numbers::pi / 2);
  dimension->setDimensionLineLocation(OdGePoint3d(-4, 5, 0));
  EXPECT_TRUE(gripsOf(dimension.get())[2].isEqualTo(OdGePoint3d(-4, 0, 0)));
}

TEST_F(DimensionGrips, DraggedRotatedDimensionGripsAndTheBlockRebuilt) {
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    OdGePoint3d origin1;
    OdGePoint3d origin2;
    OdGePoint3d line;
    OdGePoint3d text;
    bool userText;
  };
  const Case cases[] = {
      {"first origin", {0}, {1, 0, 0}, {1, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 3.5, 0}, false},
      {"only the first index",
       {1, 0},
       {1, 0, 0},
       {0, 0, 0},
       {11, 0, 0},
       {5, 3, 0},
       {5, 3.5, 0},
       false},
      {"line end across", {2}, {0, 1, 0}, {0, 0, 0}, {10, 0, 0}, {5, 4, 0}, {5, 3.5, 0}, false},
      {"line end along", {2}, {2, 0, 0}, {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 3.5, 0}, false},
      {"line point", {3}, {0, 2, 0}, {0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 3.5, 0}, false},
      {"text", {4}, {1, 1, 0}, {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {6, 4.5, 0}, true},
  };
  for (const Case& row : cases) {
    const OdDbRotatedDimensionPtr dimension = rotated();
    const int rebuilds = recompute.m_rebuilds;
    EXPECT_EQ(dimension->moveGripPointsAt(indicesOf(row.indices), row.offset), eOk) << row.name;
    EXPECT_EQ(recompute.m_rebuilds, rebuilds + 1) << row.name;
    expectPoint(dimension->firstExtensionOrigin(), row.origin1, row.name);
    expectPoint(dimension->secondExtensionOrigin(), row.origin2, row.name);
    expectPoint(dimension->dimensionLineLocation(), row.line, row.name);
    expectPoint(dimension->textPosition(), row.text, row.name);
    EXPECT_EQ(!dimension->isUsingDefaultTextPosition(), row.userText) << row.name;
  }
  // Moving grip 0 along the dimension line changes the measurement by that length.
  const OdDbRotatedDimensionPtr dimension = rotated();
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({0}), {-2.5, 0, 0}), eOk);
  EXPECT_NEAR(dimension->secondExtensionOrigin().x - dimension->firstExtensionOrigin().x, 12.5,
              1e-9);
}

TEST_F(DimensionGrips, UserPositionedTextWithDimtmoveZeroMovesInsteadOfTheLine) {
  for (const OdInt16 dimtmove : {0, 1}) {
    const OdDbRotatedDimensionPtr dimension = rotated();
    dimension->useSetTextPosition();
    dimension->setDimtmove(dimtmove);
    EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({3}), {0, 2, 0}), eOk);
    if (dimtmove == 0) {
      expectPoint(dimension->dimensionLineLocation(), {5, 3, 0}, "line kept");
      expectPoint(dimension->textPosition(), {5, 5.5, 0}, "text moved");
    } else {
      expectPoint(dimension->dimensionLineLocation(), {5, 5, 0}, "line moved");
      expectPoint(dimension->textPosition(), {5, 3.5, 0}, "text kept");
    }
  }
}

TEST_F(DimensionGrips, AlignedDimensionFollowsItsOrigins) {
  const OdDbAlignedDimensionPtr dimension = added<OdDbAlignedDimension>();
  dimension->setFirstExtensionOrigin(OdGePoint3d(0, 0, 0));
  dimension->setSecondExtensionOrigin(OdGePoint3d(6, 8, 0));
  // 2 units off the measured line, on its left.
  dimension->setDimensionLineLocation(OdGePoint3d(6 - 1.6, 8 + 1.2, 0));
  dimension->setTextPosition(OdGePoint3d(1, 1, 0));
  const std::vector<OdGePoint3d> grips = gripsOf(dimension.get());
  ASSERT_EQ(grips.size(), 5u);
  expectPoint(grips[2], {-1.6, 1.2, 0}, "line end");
  // Dragging the line end 1 unit further off moves the dimension line by it.
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({2}), {-0.8, 0.6, 0}), eOk);
  expectPoint(dimension->dimensionLineLocation(), {6 - 2.4, 8 + 1.8, 0}, "line point");
}

TEST_F(DimensionGrips, RadialAndDiametricDimensionsTurnAndResize) {
  const OdDbRadialDimensionPtr radial = added<OdDbRadialDimension>();
  radial->setCentre(OdGePoint3d(0, 0, 0));
  radial->setCurvePoint(OdGePoint3d(3, 0, 0));
  radial->setTextPosition(OdGePoint3d(4, 0, 0));
  expectPoints(gripsOf(radial.get()), {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}}, "radial");
  // The chord grip dragged anywhere on a ray puts the chord point on it at the same radius.
  EXPECT_EQ(radial->moveGripPointsAt(indicesOf({1}), {-3, 10, 0}), eOk);
  expectPoint(radial->curvePoint(), {0, 3, 0}, "chord");
  expectPoint(radial->textPosition(), {0, 4, 0}, "text follows");
  // The text grip turns the chord point towards it; the text flag stays.
  EXPECT_EQ(radial->moveGripPointsAt(indicesOf({2}), {-9, -4, 0}), eOk);
  expectPoint(radial->curvePoint(), {-3, 0, 0}, "turned");
  expectPoint(radial->textPosition(), {-9, 0, 0}, "text");
  EXPECT_TRUE(radial->isUsingDefaultTextPosition());
  // Onto the centre: no direction, 5, and no rebuild.
  const int rebuilds = recompute.m_rebuilds;
  EXPECT_EQ(radial->moveGripPointsAt(indicesOf({2}), {9, 0, 0}), eInvalidInput);
  EXPECT_EQ(recompute.m_rebuilds, rebuilds);

  const OdDbDiametricDimensionPtr diametric = added<OdDbDiametricDimension>();
  const auto reset = [&] {
    diametric->setCurvePoint(OdGePoint3d(-2, 0, 0));
    diametric->setOppositeCurvePoint(OdGePoint3d(2, 0, 0));
    diametric->setTextPosition(OdGePoint3d(-3, 0, 0));
  };
  reset();
  expectPoints(gripsOf(diametric.get()), {{-2, 0, 0}, {2, 0, 0}, {-3, 0, 0}}, "diametric");
  // The chord point turns the diameter towards the drag and keeps its length.
  EXPECT_EQ(diametric->moveGripPointsAt(indicesOf({0}), {2, 5, 0}), eOk);
  expectPoint(diametric->curvePoint(), {0, 2, 0}, "chord turned");
  expectPoint(diametric->oppositeCurvePoint(), {0, -2, 0}, "far turned");
  expectPoint(diametric->textPosition(), {0, 3, 0}, "text turned");
  // The far chord point lands on the drag: the diameter changes.
  reset();
  EXPECT_EQ(diametric->moveGripPointsAt(indicesOf({1}), {-2, 3, 0}), eOk);
  expectPoint(diametric->oppositeCurvePoint(), {0, 3, 0}, "far on the drag");
  expectPoint(diametric->curvePoint(), {0, -3, 0}, "chord opposite");
}

TEST_F(DimensionGrips, OrdinateLeaderAndTextGrips) {
  const OdDbOrdinateDimensionPtr dimension = added<OdDbOrdinateDimension>();
  dimension->setFeatureLocation(OdGePoint3d(1, 1, 0));
  dimension->setLeaderEnd(OdGePoint3d(1, 5, 0));
  dimension->setOrdinateOrigin(OdGePoint3d(0, 0, 0));
  dimension->setTextPosition(OdGePoint3d(1, 6, 0));
  dimension->setDimtmove(0);
  expectPoints(gripsOf(dimension.get()), {{1, 1, 0}, {1, 5, 0}, {0, 0, 0}, {1, 6, 0}}, "grips");
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({1}), {1, 0, 0}), eOk);
  expectPoint(dimension->textPosition(), {2, 6, 0}, "text follows the leader");
  expectPoint(dimension->leaderEnd(), {1, 5, 0}, "leader end not written");
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({3}), {1, 0, 0}), eOk);
  expectPoint(dimension->textPosition(), {3, 6, 0}, "text");
  expectPoint(dimension->leaderEnd(), {2, 5, 0}, "leader end under the text");
  // User-positioned text with DIMTMOVE 2: the leader end moves and the text stays.
  dimension->useSetTextPosition();
  dimension->setDimtmove(2);
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({1}), {0, -1, 0}), eOk);
  expectPoint(dimension->leaderEnd(), {2, 4, 0}, "leader end moved");
  expectPoint(dimension->textPosition(), {3, 6, 0}, "text stays");
}

TEST_F(DimensionGrips, WrongIndicesAndClasses) {
  const OdDbRotatedDimensionPtr dimension = rotated();
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({7}), {1, 0, 0}), eInvalidIndex);
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({-1}), {1, 0, 0}), eInvalidIndex);
  expectPoint(dimension->firstExtensionOrigin(), {0, 0, 0}, "unchanged");
  EXPECT_EQ(dimension->moveGripPointsAt(OdGeIntArray(), {1, 0, 0}), eOk);

  const OdDbLinePtr line = OdDbLine::createObject();
  const OdStaticRxObject<OdDbRotatedDimGripPointsPE> rotatedExtension;
  const OdStaticRxObject<OdDbRadialDimGripPointsPE> radialExtension;
  EXPECT_EQ(rotatedExtension.moveGripPointsAt(line.get(), indicesOf({0}), {1, 0, 0}),
            eNotThatKindOfClass);
  // The rotated and aligned kinds check the class first; the others grow the array first.
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { rotatedExtension.getGripPoints(line.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(points.length(), 0u);
  EXPECT_EQ(odTestCodeOf([&] { radialExtension.getGripPoints(line.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(points.length(), 3u);
  // No snap points.
  OdGePoint3dArray snaps;
  EXPECT_EQ(dimension->getOsnapPoints(OdDb::kOsnapEnd, 0, OdGePoint3d(), OdGePoint3d(),
                                      OdGeMatrix3d::kIdentity, snaps, OdGeMatrix3d::kIdentity),
            eOk);
  EXPECT_TRUE(snaps.isEmpty());
}

// A move by an offset that is not finite, or one that would take a grip point to 1e100 or
// beyond, is refused with eInvalidInput and changes nothing: neither the dimension nor its block;
// a line's grips refuse it alike.
TEST_F(DimensionGrips, MovesThatAreNotFiniteDrawingDataChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const OdGeVector3d offsets[] = {
      {nan, 0, 0}, {0, infinity, 0}, {1e300, -1e300, 0}, {0, 0, -1e100}, {1.7e308, 0, 0}};
  for (const OdGeVector3d& offset : offsets) {
    SCOPED_TRACE(offset.x);
    const OdDbRotatedDimensionPtr dimension = rotated();
    const std::vector<OdGePoint3d> before = gripsOf(dimension.get());
    const int rebuilt = recompute.m_rebuilds;
    for (const OdInt32 index : {0, 1, 2, 3})
      EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({index}), offset), eInvalidInput) << index;
    expectPoints(gripsOf(dimension.get()), before, "unchanged");
    EXPECT_EQ(recompute.m_rebuilds, rebuilt);

    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    EXPECT_EQ(line->moveGripPointsAt(indicesOf({0}), offset), eInvalidInput);
    expectPoint(line->startPoint(), {0, 0, 0}, "line start");
  }
  // Far, but drawing data: moved.
  const OdDbRotatedDimensionPtr dimension = rotated();
  EXPECT_EQ(dimension->moveGripPointsAt(indicesOf({0}), {1e90, 0, 0}), eOk);
  expectPoint(dimension->firstExtensionOrigin(), {1e90, 0, 0}, "moved far");
}

TEST_F(DimensionGrips, AngularDimensionsResetMovedTextAndKeepTheArcBetweenTheLines) {
  const OdDb3PointAngularDimensionPtr three = added<OdDb3PointAngularDimension>();
  three->setFirstExtensionOrigin(OdGePoint3d(5, 0, 0));
  three->setSecondExtensionOrigin(OdGePoint3d(0, 5, 0));
  three->setAngleVertex(OdGePoint3d(0, 0, 0));
  three->setArcLocation(OdGePoint3d(3, 3, 0));
  three->setTextPosition(OdGePoint3d(4, 4, 0));
  three->useSetTextPosition();
  expectPoints(gripsOf(three.get()), {{5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {3, 3, 0}, {4, 4, 0}},
               "three-point");
  EXPECT_EQ(three->moveGripPointsAt(indicesOf({2}), {-1, -1, 0}), eOk);
  expectPoint(three->angleVertex(), {-1, -1, 0}, "vertex");
  EXPECT_TRUE(three->isUsingDefaultTextPosition());
  EXPECT_EQ(three->moveGripPointsAt(indicesOf({4}), {1, 0, 0}), eOk);
  EXPECT_FALSE(three->isUsingDefaultTextPosition());

  const OdDb2LineAngularDimensionPtr two = added<OdDb2LineAngularDimension>();
  two->setFirstLineStart(OdGePoint3d(0, 0, 0));
  two->setFirstLineEnd(OdGePoint3d(10, 0, 0));
  two->setSecondLineStart(OdGePoint3d(0, 10, 0));
  two->setSecondLineEnd(OdGePoint3d(0, 1, 0));
  two->setArcLocation(OdGePoint3d(3, 3, 0));
  two->setTextPosition(OdGePoint3d(2, 2, 0));
  two->setDimtmove(0);
  EXPECT_EQ(gripsOf(two.get()).size(), 6u);
  // The arc point keeps the distance of the drag from the vertex, inside the angle.
  EXPECT_EQ(two->moveGripPointsAt(indicesOf({4}), {1, 1, 0}), eOk);
  const OdGePoint3d arc = two->arcLocation();
  EXPECT_NEAR(arc.distanceTo(OdGePoint3d::kOrigin), 4.0 * std::sqrt(2.0), 1e-9);
  EXPECT_GT(arc.x, 0.0);
  EXPECT_GT(arc.y, 0.0);
  EXPECT_TRUE(two->isUsingDefaultTextPosition());
  // The text lands on the drag, the arc point on the text's radius.
  EXPECT_EQ(two->moveGripPointsAt(indicesOf({5}), {4, 1, 0}), eOk);
  expectPoint(two->textPosition(), {6, 3, 0}, "text");
  EXPECT_FALSE(two->isUsingDefaultTextPosition());
  EXPECT_NEAR(two->arcLocation().distanceTo(OdGePoint3d::kOrigin), std::sqrt(45.0), 1e-9);
}

// An arc-length dimension of a quarter circle of radius 10 about the origin: a dragged origin
// resets the moved text; the dragged text lands exactly on the drag with the arc point on its
// radius; a dragged arc point puts the text midway along the arc at the arc point's radius.
TEST_F(DimensionGrips, ArcLengthDimensionGripsFollowTheArcAboutItsCentre) {
  const OdDbArcDimensionPtr arc = added<OdDbArcDimension>();
  const auto setUp = [&] {
    arc->setArcCentre(OdGePoint3d(0, 0, 0));
    arc->setFirstExtensionOrigin(OdGePoint3d(10, 0, 0));
    arc->setSecondExtensionOrigin(OdGePoint3d(0, 10, 0));
    arc->setArcLocation(OdGePoint3d(12 * std::cos(0.5), 12 * std::sin(0.5), 0));
    arc->setTextPosition(OdGePoint3d(9, 9, 0));
    arc->setDimtmove(0);
    arc->useSetTextPosition();
  };
  setUp();
  expectPoints(gripsOf(arc.get()), {{10, 0, 0}, {0, 10, 0}, arc->arcLocation(), {9, 9, 0}},
               "arc grips");
  const int before = recompute.m_rebuilds;
  EXPECT_EQ(arc->moveGripPointsAt(indicesOf({0}), {1, 0, 0}), eOk);
  expectPoint(arc->firstExtensionOrigin(), {11, 0, 0}, "origin");
  EXPECT_TRUE(arc->isUsingDefaultTextPosition());
  EXPECT_EQ(recompute.m_rebuilds, before + 1);

  setUp();
  const double r = 15.0 / std::sqrt(2.0);
  EXPECT_EQ(arc->moveGripPointsAt(indicesOf({3}), {r - 9, r - 9, 0}), eOk);
  expectPoint(arc->textPosition(), {r, r, 0}, "text on the drag");
  EXPECT_FALSE(arc->isUsingDefaultTextPosition());
  EXPECT_NEAR(arc->arcLocation().distanceTo(OdGePoint3d::kOrigin), 15.0, 1e-9);

  setUp();
  const OdGePoint3d to(5, 12, 0);
  EXPECT_EQ(arc->moveGripPointsAt(indicesOf({2}), to - arc->arcLocation()), eOk);
  const double radius = arc->arcLocation().distanceTo(OdGePoint3d::kOrigin);
  EXPECT_NEAR(radius, 13.0, 1e-9);
  const OdGePoint3d text = arc->textPosition();
  EXPECT_NEAR(text.x, radius / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(text.y, radius / std::sqrt(2.0), 1e-9);
  EXPECT_TRUE(arc->isUsingDefaultTextPosition());
}

// A jogged radius about the origin with its chord point at (10, 0) and displayed centre at
// (5, -5): the chord point and the text turn about the centre keeping their distances, and the
// jog sits midway between chord point and displayed centre unless it is dragged itself, when it
// lands midway between the two construction lines' crossings with the jog line through the drag.
TEST_F(DimensionGrips, JoggedRadiusGripsTurnAboutTheCentreAndPlaceTheJog) {
  const OdDbRadialDimensionLargePtr jogged = added<OdDbRadialDimensionLarge>();
  const auto setUp = [&] {
    jogged->setLargeRadiusCentre(OdGePoint3d(0, 0, 0));
    jogged->setCurvePoint(OdGePoint3d(10, 0, 0));
    jogged->setDisplayedCentre(OdGePoint3d(5, -5, 0));
    jogged->setJogLocation(OdGePoint3d(7, -2, 0));
    jogged->setTextPosition(OdGePoint3d(12, 0, 0));
    jogged->setDimjogang(std::numbers::pi / 4.0);
  };
  setUp();
  expectPoints(gripsOf(jogged.get()), {{10, 0, 0}, {5, -5, 0}, {7, -2, 0}, {12, 0, 0}},
               "jogged grips");
  EXPECT_EQ(jogged->moveGripPointsAt(indicesOf({0}), {-10, 10, 0}), eOk);
  expectPoint(jogged->curvePoint(), {0, 10, 0}, "chord point");
  expectPoint(jogged->textPosition(), {0, 12, 0}, "text");
  expectPoint(jogged->jogLocation(), {2.5, 2.5, 0}, "jog midway");

  setUp();
  EXPECT_EQ(jogged->moveGripPointsAt(indicesOf({1}), {1, 1, 0}), eOk);
  expectPoint(jogged->displayedCentre(), {6, -4, 0}, "displayed centre");
  expectPoint(jogged->jogLocation(), {8, -2, 0}, "jog midway");

  setUp();
  EXPECT_EQ(jogged->moveGripPointsAt(indicesOf({2}), {1, 0, 0}), eOk);
  expectPoint(jogged->jogLocation(), {7.5, -2.5, 0}, "jog between the crossings");
  expectPoint(jogged->curvePoint(), {10, 0, 0}, "chord point kept");

  setUp();
  EXPECT_EQ(jogged->moveGripPointsAt(indicesOf({3}), {-12, 8, 0}), eOk);
  expectPoint(jogged->textPosition(), {0, 8, 0}, "text on the drag");
  expectPoint(jogged->curvePoint(), {0, 10, 0}, "chord point towards the text");
  EXPECT_FALSE(jogged->isUsingDefaultTextPosition());

  // Another class handed to the extension directly.
  const OdStaticRxObject<OdDbArcDimGripPointsPE> arcGrips;
  OdGePoint3dArray points;
  EXPECT_THROW(arcGrips.getGripPoints(jogged.get(), points), OdError);
}

} // namespace
