/*
 * Tests the torus surface: its defaults, shape classification, evaluation and inversion, normals,
 * closure and line intersections. Evaluation takes the tube angle u and the angle v round the
 * axis, and many checks send such a pair to a point and back, or compare the point with radii
 * worked out by hand. The signs of the radii carry meaning: a negative minor radius marks a
 * reversed normal, and a negative major radius selects the inner part of a spindle. Intersection
 * tests depend on the order of the returned points as well as on their number.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/surfaces/OdGeTorus.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The distance of a point from the torus's tube surface, measured in the torus frame.
double distanceToTorus(const OdGeTorus& torus, const OdGePoint3d& point) {
  // Splits the offset from the centre into a height z along the axis and a distance rho from it.
  // The hypotenuse of rho - major and z is the distance to the tube's centre circle, and taking
  // off the minor radius leaves the distance to the surface. With radii 3 and 1, a point at rho =
  // 4, z = 0 gives |1 - 1| = 0. Absolute radii are used because their signs carry orientation, not
  // size.
  const OdGeVector3d axis = torus.axisOfSymmetry();
  const OdGeVector3d d = point - torus.center();
  const double z = d.dotProduct(axis);
  const double rho = (d - axis * z).length();
  return std::fabs(std::hypot(rho - std::fabs(torus.majorRadius()), z) -
                   std::fabs(torus.minorRadius()));
}

TEST(Torus, Defaults) {
  const OdGeTorus torus;
  EXPECT_EQ(torus.type(), kTorus);
  EXPECT_TRUE(torus.isKindOf(kSurface));
  EXPECT_EQ(torus.majorRadius(), 1.0);
  EXPECT_EQ(torus.minorRadius(), 0.5);
  expectNear(torus.center(), OdGePoint3d::kOrigin);
  double start = 0.0;
  double end = 0.0;
  torus.getAnglesInU(start, end);
  EXPECT_EQ(start, -kPi);
  EXPECT_EQ(end, kPi);
  torus.getAnglesInV(start, end);
  EXPECT_EQ(start, -kPi);
  EXPECT_EQ(end, kPi);
  OdGeInterval u;
  OdGeInterval v;
  torus.getEnvelope(u, v);
  EXPECT_TRUE(u.isBounded());
  EXPECT_EQ(u.lowerBound(), -kPi);
  EXPECT_EQ(v.upperBound(), kPi);
  // At u = 0 the tube faces away from the axis, so x = 1 + 0.5. A quarter turn in u leads to the
  // top of the tube, at distance 1 from the axis and height 0.5.
  expectNear(torus.evalPoint(OdGePoint2d(0, 0)), OdGePoint3d(1.5, 0, 0));
  expectNear(torus.evalPoint(OdGePoint2d(kPi / 2.0, 0)), OdGePoint3d(1, 0, 0.5));
  EXPECT_TRUE(torus.isClosedInU());
  EXPECT_TRUE(torus.isClosedInV());
}

TEST(Torus, ReversedNormalKeepsPoints) {
  OdGeTorus torus;
  OdGeVector3dArray derivatives;
  // Put in beforehand so that the length of 0 below shows that the call empties the array.
  derivatives.append(OdGeVector3d::kXAxis);
  OdGeVector3d normal;
  const OdGePoint3d outer = torus.evalPoint(OdGePoint2d(0, 0), 2, derivatives, normal);
  expectNear(normal, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(derivatives.length(), 0u);
  torus.reverseNormal();
  // The reversal is stored as the sign of the minor radius. Evaluation still has to give the same
  // point, 1.5 along x, while the normal turns over.
  EXPECT_EQ(torus.minorRadius(), -0.5);
  EXPECT_FALSE(torus.isOuterNormal());
  const OdGePoint3d inner = torus.evalPoint(OdGePoint2d(0, 0), 0, derivatives, normal);
  expectNear(inner, outer);
  expectNear(normal, OdGeVector3d(-1, 0, 0));
}

TEST(Torus, ShapeTests) {
  struct Row {
    double major;
    double minor;
    bool ring;
    bool horn;
    bool spindleOuter;
    bool spindleInner;
    bool degenerate;
  };
  // Equal radii make a horn, a larger minor radius a spindle, and a negative major radius the
  // spindle's inner part. The last two rows bracket the tolerance for equal radii: a difference of
  // 1e-11 still counts as a horn, one of 1e-9 is already a ring.
  const Row rows[] = {{2, 1, true, false, false, false, false},
                      {1, 1, false, true, false, false, true},
                      {1, 2, false, false, true, false, true},
                      {-1, 2, false, false, false, true, true},
                      {1, 1 - 1e-11, false, true, false, false, true},
                      {1, 1 - 1e-9, true, false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.major * 10.0 + row.minor);
    const OdGeTorus torus(row.major, row.minor, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
    EXPECT_EQ(torus.isRingTorus(), row.ring);
    EXPECT_EQ(torus.isRingShaped(), row.ring);
    EXPECT_EQ(torus.isHornTorus(), row.horn);
    EXPECT_EQ(torus.isSpindleOuterPart(), row.spindleOuter);
    EXPECT_EQ(torus.isSpindleInnerPart(), row.spindleInner);
    EXPECT_EQ(torus.isDegenerateShape(), row.degenerate);
  }
  // A reversed normal makes the minor radius negative, which the degenerate test sees.
  OdGeTorus reversed(2, 1, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  reversed.reverseNormal();
  EXPECT_TRUE(reversed.isDegenerateShape());
  // The ring test is not affected by that sign, so one torus can answer true to both questions.
  EXPECT_TRUE(reversed.isRingTorus());
}

TEST(Torus, SpindleInnerPartMeasuresFromTheAxisSide) {
  const OdGeTorus torus(-1, 2, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  // The major circle point at v = 0 lies at -x; u = 0 faces the axis from there.
  expectNear(torus.evalPoint(OdGePoint2d(0, 0)), OdGePoint3d(1, 0, 0));
  // With radii -1 and 2, x at v = 0 is -1 + 2 cos u and z is 2 sin u. That gives x = 1 at u = 0,
  // and x = -1 with z = 2 at u = pi/2.
  expectNear(torus.evalPoint(OdGePoint2d(kPi / 2.0, 0)), OdGePoint3d(-1, 0, 2));
  // Both parameters keep -1 + 2 cos u positive, about 0.91 and 0.39, so they lie on the part of
  // the tube that has passed the axis.
  for (const OdGePoint2d param : {OdGePoint2d(0.3, 0.4), OdGePoint2d(-0.8, 2.5)}) {
    SCOPED_TRACE(param.x);
    expectNear(torus.paramOf(torus.evalPoint(param)), param, 1e-9);
  }
}

TEST(Torus, ParamOfInvertsEvalPointOnInteriorGrid) {
  const OdGeVector3d axis = OdGeVector3d(1, 2, 2).normal();
  const OdGeVector3d ref = axis.perpVector();
  // The tilted axis and shifted centre make sure that inversion works in the torus's own frame and
  // not in world coordinates.
  OdGeTorus full(3.0, 1.0, OdGePoint3d(1, -2, 4), axis, ref, -kPi, kPi, -kPi, kPi);
  OdGeTorus patch(2.5, 0.75, OdGePoint3d(-1, 0, 2), axis, ref, 0.2, 2.9, -1.0, 2.0);
  OdGeTorus reversed(full);
  reversed.reverseNormal();
  struct Row {
    const char* name;
    const OdGeTorus* torus;
  };
  for (const Row& row : {Row{"full", &full}, Row{"patch", &patch}, Row{"reversed", &reversed}}) {
    SCOPED_TRACE(row.name);
    OdGeInterval uRange;
    OdGeInterval vRange;
    row.torus->getEnvelope(uRange, vRange);
    // Steps 1 to 11 of 12 leave out the ends of the ranges. On a full torus -pi and pi give the
    // same point, so inversion could not tell which was meant.
    for (int i = 1; i < 12; ++i) {
      for (int j = 1; j < 12; ++j) {
        const OdGePoint2d param(uRange.lowerBound() + uRange.length() * i / 12.0,
                                vRange.lowerBound() + vRange.length() * j / 12.0);
        SCOPED_TRACE(testing::Message() << param.x << ", " << param.y);
        expectNear(row.torus->paramOf(row.torus->evalPoint(param)), param, 1e-9);
      }
    }
  }
}

TEST(Torus, NormalsAreUnitAndFollowOrientation) {
  const OdGeVector3d axis = OdGeVector3d(0, 1, 1).normal();
  OdGeTorus torus(4.0, 1.5, OdGePoint3d(2, 2, 2), axis);
  for (const bool reverse : {false, true}) {
    // The flip stays in force, so the second pass repeats the whole grid with the normals pointing
    // inward.
    if (reverse)
      torus.reverseNormal();
    SCOPED_TRACE(reverse);
    for (double u = -3.0; u < 3.1; u += 0.75) {
      for (double v = -3.0; v < 3.1; v += 0.75) {
        OdGeVector3dArray derivatives;
        OdGeVector3d normal;
        const OdGePoint3d point = torus.evalPoint(OdGePoint2d(u, v), 1, derivatives, normal);
        EXPECT_NEAR(normal.length(), 1.0, 1e-12);
        // The tube's centre circle point below this one.
        const OdGePoint3d tubeCenter =
            torus.evalPoint(OdGePoint2d(0, v)) -
            (torus.evalPoint(OdGePoint2d(0, v)) - torus.center()).normal() * 1.5;
        // At u = 0 the point is 4 + 1.5 = 5.5 from the centre, so stepping back 1.5 lands on the
        // tube's centre circle. From there to the evaluated point is 1.5, and the division turns
        // the dot product into a cosine: 1 for an outward normal, -1 for an inward one.
        const double side = normal.dotProduct(point - tubeCenter) / 1.5;
        EXPECT_NEAR(side, torus.isOuterNormal() ? 1.0 : -1.0, 1e-12);
      }
    }
  }
}

TEST(Torus, ClosedWithinFirstTolerance) {
  struct Row {
    double span;
    bool closed;
  };
  // A gap of 1e-11 from a full turn still counts as closed by default, a gap of 1e-9 does not.
  const Row rows[] = {{kTwoPi, true}, {kTwoPi - 1e-11, true}, {kTwoPi - 1e-9, false}, {kPi, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.span);
    OdGeTorus torus;
    // Starting at -1 instead of -pi shows that closure depends on the span and not on where it
    // begins.
    torus.setAnglesInU(-1.0, -1.0 + row.span);
    torus.setAnglesInV(-1.0, -1.0 + row.span);
    EXPECT_EQ(torus.isClosedInU(), row.closed);
    EXPECT_EQ(torus.isClosedInV(), row.closed);
  }
  OdGeTorus wide;
  // The gap of 1e-6 is too wide for the default tolerance but fits within the 1e-5 passed below.
  wide.setAnglesInU(0.0, kTwoPi - 1e-6);
  EXPECT_FALSE(wide.isClosedInU());
  EXPECT_TRUE(wide.isClosedInU(OdGeTol(1e-5)));
}

TEST(Torus, EquatorialLineMeetsFourTimesInRootOrder) {
  const OdGeTorus torus(2.0, 0.5, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  int count = 0;
  OdGePoint3d p[4];
  ASSERT_TRUE(torus.intersectWith(OdGeLine3d(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis), count,
                                  p[0], p[1], p[2], p[3]));
  ASSERT_EQ(count, 4);
  // The x axis meets the tube at distances 2 + 0.5 and 2 - 0.5 on both sides. The outer pair comes
  // first, and within each pair the positive side leads.
  expectNear(p[0], OdGePoint3d(2.5, 0, 0), 1e-12);
  expectNear(p[1], OdGePoint3d(-2.5, 0, 0), 1e-12);
  expectNear(p[2], OdGePoint3d(1.5, 0, 0), 1e-12);
  expectNear(p[3], OdGePoint3d(-1.5, 0, 0), 1e-12);

  // The axis passes through the hole.
  p[0] = OdGePoint3d(9, 9, 9);
  EXPECT_FALSE(torus.intersectWith(OdGeLine3d(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis), count,
                                   p[0], p[1], p[2], p[3]));
  EXPECT_EQ(count, 0);
  expectNear(p[0], OdGePoint3d::kOrigin);
}

TEST(Torus, IntersectionsKeepRangesAndBounds) {
  OdGeTorus torus(2.0, 0.5, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  // This keeps an eighth of a turn to each side of +x, so both points at v = pi drop out. The
  // survivors close up: 1.5 moves from the third place to the second.
  torus.setAnglesInV(-kPi / 4.0, kPi / 4.0);
  int count = 0;
  OdGePoint3d p[4];
  const OdGeLine3d xLine(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
  ASSERT_TRUE(torus.intersectWith(xLine, count, p[0], p[1], p[2], p[3]));
  ASSERT_EQ(count, 2);
  expectNear(p[0], OdGePoint3d(2.5, 0, 0), 1e-12);
  expectNear(p[1], OdGePoint3d(1.5, 0, 0), 1e-12);

  // Only the outer half of the tube (u in -pi/2..pi/2).
  torus.setAnglesInV(-kPi, kPi);
  torus.setAnglesInU(-kPi / 2.0, kPi / 2.0);
  ASSERT_TRUE(torus.intersectWith(xLine, count, p[0], p[1], p[2], p[3]));
  ASSERT_EQ(count, 2);
  expectNear(p[0], OdGePoint3d(2.5, 0, 0), 1e-12);
  expectNear(p[1], OdGePoint3d(-2.5, 0, 0), 1e-12);

  // A segment keeps its bounds.
  torus.setAnglesInU(-kPi, kPi);
  // The segment covers x from 0 to 2, and of the four crossings of its carrier line only 1.5 falls
  // inside.
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  ASSERT_TRUE(torus.intersectWith(segment, count, p[0], p[1], p[2], p[3]));
  ASSERT_EQ(count, 1);
  expectNear(p[0], OdGePoint3d(1.5, 0, 0), 1e-12);
}

TEST(Torus, RandomLinesMeetOnLineAndSurface) {
  const OdGeVector3d axis = OdGeVector3d(1, -1, 2).normal();
  const OdGeTorus torus(3.0, 1.0, OdGePoint3d(1, 2, -1), axis);
  // A fixed seed makes the engine repeat its sequence on each run, so a traced round number can be
  // looked up again.
  std::mt19937 random(1312);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int total = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Through a point of the surface, in any direction.
    const OdGePoint3d through = torus.evalPoint(OdGePoint2d(angle(random), angle(random)));
    const OdGeVector3d direction(unit(random), unit(random), unit(random));
    // A direction this short hardly defines a line, so the round is skipped.
    if (direction.length() < 0.1)
      continue;
    // The base point is moved off the surface, so the known crossing is not at the line's own
    // origin.
    const OdGeLine3d line(through + direction * 3.0, direction);
    int count = 0;
    OdGePoint3d p[4];
    EXPECT_TRUE(torus.intersectWith(line, count, p[0], p[1], p[2], p[3]));
    // Stops the test before the loop could read beyond the four points.
    ASSERT_LE(count, 4);
    total += count;
    bool hitsThrough = false;
    for (int i = 0; i < count; ++i) {
      EXPECT_LE(distanceToTorus(torus, p[i]), 1e-8);
      EXPECT_LE(line.distanceTo(p[i]), 1e-8);
      // The bound is wider than the 1e-8 above because where a line nearly touches the surface, a
      // small error in distance becomes a larger shift along the line.
      hitsThrough = hitsThrough || p[i].distanceTo(through) < 1e-6;
    }
    EXPECT_TRUE(hitsThrough || count == 0);
  }
  // Keeps the test from passing on rounds that found next to nothing: on average more than one hit
  // per round is required.
  EXPECT_GT(total, 300);
}

TEST(Torus, CopyEqualityAndReports) {
  const OdGeTorus torus(2.0, 0.5, OdGePoint3d(1, 1, 1), OdGeVector3d::kZAxis);
  // The copy is on the heap and belongs to the caller, so a smart pointer takes it.
  const std::unique_ptr<OdGeEntity3d> copy(torus.copy());
  EXPECT_TRUE(copy->isEqualTo(torus));
  OdGeTorus other(torus);
  // A change of 5e-11 is within the default tolerance of equality; the later change to 0.6 is far
  // outside it.
  other.setMinorRadius(0.5 + 5e-11);
  EXPECT_TRUE(other.isEqualTo(torus));
  other.setMinorRadius(0.6);
  EXPECT_FALSE(other.isEqualTo(torus));
  other = torus;
  EXPECT_TRUE(other.isEqualTo(torus));

  OdGeTorus moved(torus);
  // A translation is reported under the name of the general transform, which is where the call
  // ends up.
  expectGeNotImplemented([&] { moved.translateBy(OdGeVector3d::kXAxis); },
                         u"OdGeEntity3dImpl::transformBy", u"kTorus");
  expectGeNotImplemented([&] { torus.isOn(OdGePoint3d::kOrigin); }, u"OdGeEntity3dImpl::isOn",
                         u"kTorus");
  OdGePoint3d projected;
  expectGeNotImplemented([&] { torus.project(OdGePoint3d::kOrigin, projected); },
                         u"OdGeSurfaceImpl::project", u"kTorus");

  // A major radius of 0 puts every major-circle point at the centre.
  const GeErrorRecorder recorder;
  const OdGeTorus flat(0.0, 1.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  flat.evalPoint(OdGePoint2d(0.5, 0.5));
  ASSERT_FALSE(GeErrorRecorder::codes().empty());
  // Only the first code is checked, since the hook returns and evaluation may report more before
  // it ends.
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
}

} // namespace
