/*
 * Tests the elliptical arc in space: its angle rules, transforms, length, sampling, projection and
 * equality. An arc is a centre, two axis directions with radii, and an angle range, and its point
 * at t is the centre plus major * cos(t) plus minor * sin(t). The axes may be oblique after a
 * transform, so several tests check that the point set survives when the axes are changed.
 * Failures show up in three ways, a status argument, a thrown OdError or a code in
 * GeErrorRecorder, depending on the call.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

const OdGeVector3d kX(1.0, 0.0, 0.0);
const OdGeVector3d kY(0.0, 1.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);

// The signed angle range; more than one turn is possible, as the setAngles rows show.
double sweepOf(const OdGeEllipArc3d& arc) {
  return arc.endAng() - arc.startAng();
}

TEST(GeEllipArc3d, DefaultIsUnitCircle) {
  const OdGeEllipArc3d arc;
  EXPECT_EQ(arc.type(), kEllipArc3d);
  expectNear(arc.normal(), kZ);
  EXPECT_TRUE(arc.isCircular());
  EXPECT_TRUE(arc.isClosed());
  expectNear(arc.evalPoint(kPi / 2.0), OdGePoint3d(0, 1, 0));
}

TEST(GeEllipArc3d, AngleRules) {
  // The constructor swaps reversed angles and drops spans below 1e-6.
  const OdGeEllipArc3d swapped(OdGePoint3d(), kX, kY, 1.0, 1.0, 5.0, 1.0);
  EXPECT_EQ(swapped.startAng(), 1.0);
  EXPECT_EQ(sweepOf(swapped), 4.0);
  const OdGeEllipArc3d empty(OdGePoint3d(), kX, kY, 1.0, 1.0, 2.0, 2.0 + 5e-7);
  EXPECT_EQ(sweepOf(empty), 0.0);
  // setAngles raises the end by whole turns until it is not below the start.
  struct Row {
    double start;
    double end;
    double sweep;
  };
  // An end already above the start stays as it is, even 3.5 turns above. From 20 down to 0, three
  // turns reach 18.85 and are too few, so four are added and the sweep is about 5.13.
  const Row rows[] = {{5.0, 1.0, kTwoPi - 4.0},
                      {1.0, 1.0 + 7.0 * kPi, 7.0 * kPi},
                      {20.0, 0.0, 4.0 * kTwoPi - 20.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    OdGeEllipArc3d arc;
    arc.setAngles(row.start, row.end);
    EXPECT_NEAR(sweepOf(arc), row.sweep, 1e-12);
    EXPECT_GE(sweepOf(arc), 0.0);
  }
}

TEST(GeEllipArc3d, FromCircularArc) {
  const OdGeCircArc3d arc(OdGePoint3d(1, 1, 0), kZ, kX, 2.0, 0.0, kPi / 2.0);
  const OdGeEllipArc3d ellipse(arc);
  expectNear(ellipse.majorAxis(), kX);
  expectNear(ellipse.minorAxis(), kY);
  EXPECT_EQ(ellipse.majorRadius(), 2.0);
  EXPECT_EQ(ellipse.minorRadius(), 2.0);
  EXPECT_NEAR(sweepOf(ellipse), kPi / 2.0, 1e-15);
  // Equal parameters must give equal points, which is stricter than both arcs covering the same
  // curve.
  for (double t : {0.0, 0.3, 1.0, kPi / 2.0})
    expectNear(ellipse.evalPoint(t), arc.evalPoint(t));
}

TEST(GeEllipArc3d, TransformKeepsConjugateAxes) {
  OdGeEllipArc3d circle;
  // Stretching y by 3 makes y the longer direction, so the axes change roles. The minor axis
  // becomes -x, not x, because y cross -x keeps the normal at +z.
  circle.transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1.0, 3.0, 1.0)));
  expectNear(circle.majorAxis(), kY);
  expectNear(circle.minorAxis(), -kX);
  EXPECT_DOUBLE_EQ(circle.majorRadius(), 3.0);
  EXPECT_DOUBLE_EQ(circle.minorRadius(), 1.0);
  // With the axes exchanged the old start point (1, 0, 0) lies at 3pi/2, where the sine of -1
  // turns the minor axis -x back into +x.
  EXPECT_NEAR(circle.startAng(), -kPi / 2.0 + kTwoPi, 1e-15);
  expectNear(circle.startPoint(), OdGePoint3d(1, 0, 0));

  // A shear gives oblique axes; makeAxesPerpendicular restores the principal ones.
  OdGeMatrix3d shear;
  // Adds y to x, so the unit axes become (1, 0, 0) and (1, 1, 0), which are no longer
  // perpendicular.
  shear(0, 1) = 1.0;
  OdGeEllipArc3d sheared;
  sheared.transformBy(shear);
  EXPECT_GT(std::fabs(sheared.majorAxis().dotProduct(sheared.minorAxis())), 0.1);
  OdGePoint3dArray before;
  sheared.getSamplePoints(16, before);
  // Preset to the opposite of the expected value, so that a call which does not write the status
  // fails the check.
  OdGeStatus status = kGeStatusDegenerate;
  sheared.makeAxesPerpendicular(OdGeContext::tol, status);
  EXPECT_EQ(status, kGeStatusOk);
  EXPECT_NEAR(sheared.majorAxis().dotProduct(sheared.minorAxis()), 0.0, 1e-12);
  EXPECT_NEAR(sheared.majorAxis().length(), 1.0, 1e-12);
  EXPECT_GE(sheared.majorRadius(), sheared.minorRadius());
  // Golden ratio radii of the sheared unit circle.
  EXPECT_NEAR(sheared.majorRadius(), (1.0 + std::sqrt(5.0)) / 2.0, 1e-12);
  EXPECT_NEAR(sheared.minorRadius(), (std::sqrt(5.0) - 1.0) / 2.0, 1e-12);
  EXPECT_NEAR(sweepOf(sheared), kTwoPi, 1e-15);
  expectNear(sheared.normal(), kZ, 1e-12);
  // The samples were taken with the oblique axes; finding each of them on the new ellipse shows
  // that only the description changed, not the curve.
  for (const OdGePoint3d& point : before)
    EXPECT_TRUE(sheared.isOn(point, OdGeTol(1e-9)));
}

TEST(GeEllipArc3d, MakeAxesPerpendicularKeepsArcEnds) {
  // The axes are 45 degrees apart. Making them perpendicular may shift the angles, so the test
  // compares end points and not angle values.
  OdGeEllipArc3d arc(OdGePoint3d(1, 2, 0), kX, OdGeVector3d(1, 1, 0), 2.0, 1.0, 0.5, 2.0);
  const OdGePoint3d start = arc.startPoint();
  const OdGePoint3d end = arc.endPoint();
  arc.makeAxesPerpendicular();
  EXPECT_NEAR(arc.majorAxis().dotProduct(arc.minorAxis()), 0.0, 1e-12);
  expectNear(arc.startPoint(), start, 1e-12);
  expectNear(arc.endPoint(), end, 1e-12);
}

TEST(GeEllipArc3d, DegenerateAxesReport) {
  // Parallel axes span no plane, so there are no principal axes to find.
  OdGeEllipArc3d flat(OdGePoint3d(), kX, kX, 1.0, 1e-20);
  const OdGeEllipArc3d original(flat);
  OdGeStatus status = kGeStatusOk;
  flat.makeAxesPerpendicular(OdGeContext::tol, status);
  EXPECT_EQ(status, kGeStatusDegenerate);
  // Zero tolerances demand that a failed call leaves the arc exactly as it was.
  EXPECT_TRUE(flat.isEqualTo(original, OdGeTol(0.0, 0.0)));
  try {
    // Without a status argument the same failure is thrown as an OdError.
    flat.makeAxesPerpendicular();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eDegenerateGeometry);
  }
}

TEST(GeEllipArc3d, AreaLengthAndSampling) {
  const OdGeEllipArc3d circle;
  double area = 0.0;
  EXPECT_TRUE(circle.area(0.0, kTwoPi, area));
  EXPECT_NEAR(area, kPi, 1e-15);
  // The range up to 7 is longer than one turn of about 6.28, for which no area is given.
  EXPECT_FALSE(circle.area(0.0, 7.0, area));
  EXPECT_NEAR(circle.length(0.0, kTwoPi), kTwoPi, 1e-10);
  OdGePoint3dArray points;
  circle.appendSamplePoints(0.0, kTwoPi, 0.0, points);
  // A deviation of 0 gives 32 steps and both ends. It does not fall under the rule for very small
  // deviations below, which would give 1001 points.
  EXPECT_EQ(points.length(), 33u);
  // The step rule by relative deviation: 2pi/1000 below 5e-6, pi/2 from 2.
  struct Row {
    double deviation;
    unsigned int count;
  };
  // Each count is one more than the number of steps: 1000 steps, then four of pi/2, then eight of
  // pi/4.
  const Row rows[] = {{1e-7, 1001u}, {3.0, 5u}, {1.0, 9u}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.deviation);
    OdGePoint3dArray sampled;
    circle.appendSamplePoints(0.0, kTwoPi, row.deviation, sampled);
    EXPECT_EQ(sampled.length(), row.count);
  }
}

// The arc length of a + b·cos t… by composite Simpson over many steps, as an independent check.
double simpsonLength(const OdGeVector3d& a, const OdGeVector3d& b, double from, double to) {
  // Simpson's rule needs an even number of steps, since it fits one parabola to each pair of them.
  const int steps = 20000;
  const double h = (to - from) / steps;
  const auto speed = [&](double t) { return (b * std::cos(t) - a * std::sin(t)).length(); };
  double sum = speed(from) + speed(to);
  // Inner points weigh 4 at odd and 2 at even positions, the two ends 1.
  for (int i = 1; i < steps; ++i)
    sum += speed(from + i * h) * (i % 2 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

// The length is the integral of the speed to the tolerance; paramAtLength is its inverse.
TEST(GeEllipArc3d, LengthIsAccurateAndParamAtLengthItsInverse) {
  struct Row {
    const char* name;
    OdGeVector3d major;
    OdGeVector3d minor;
    double majorRadius;
    double minorRadius;
    double start;
    double end;
    double length; // 0: Simpson's rule gives it
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis;
  const OdGeVector3d y = OdGeVector3d::kYAxis;
  // The rows run from a circle to an ellipse with radii 10 and 0.001, whose speed nearly vanishes
  // at two points of the turn, and include part turns, a tilted plane and oblique axes.
  const Row rows[] = {
      {"unit circle", x, y, 1.0, 1.0, 0.0, kTwoPi, kTwoPi},
      {"quarter of radii 4 and 2", x, y, 4.0, 2.0, 0.0, kPi / 2, 4.8442241102738},
      {"ratio 0.1, part turn", x, y, 5.0, 0.5, 0.3, 4.0, 0.0},
      {"ratio 0.999", x, OdGeVector3d(0, 0, 1), 3.0, 2.997, 1.0, 1.0 + kTwoPi, 0.0},
      // Too sharp for Simpson's rule: 4a E(1 - b²/a²) from the complete elliptic integral.
      {"ratio 1e-4", y, x, 10.0, 1e-3, 0.0, kTwoPi, 40.000002019326954},
      {"conjugate axes", x, OdGeVector3d(1, 1, 0).normal(), 2.0, 1.0, 0.5, 2.5, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeEllipArc3d arc(OdGePoint3d(1, 2, 3), row.major, row.minor, row.majorRadius,
                             row.minorRadius, row.start, row.end);
    const double expected = row.length != 0.0
                                ? row.length
                                : simpsonLength(row.major * row.majorRadius,
                                                row.minor * row.minorRadius, row.start, row.end);
    // The allowed error grows with the length but does not drop below 1e-9, so short arcs are not
    // held to a finer accuracy than the length itself offers.
    EXPECT_NEAR(arc.length(row.start, row.end), expected, 1e-9 * std::max(1.0, expected));
    // Swapped bounds give the same positive length.
    EXPECT_NEAR(arc.length(row.end, row.start), expected, 1e-9 * std::max(1.0, expected));
    EXPECT_EQ(arc.length(row.start, row.start), 0.0);
    for (const double fraction : {0.0, 0.1, 0.37, 0.5, 0.99}) {
      const double distance = expected * fraction;
      // Both directions are checked by measuring back with length, so no parameter values need to
      // be known in advance.
      const double forward = arc.paramAtLength(row.start, distance, true);
      EXPECT_NEAR(arc.length(row.start, forward), distance, 1e-9 * std::max(1.0, expected));
      const double backward = arc.paramAtLength(row.end, distance, false);
      EXPECT_NEAR(arc.length(backward, row.end), distance, 1e-9 * std::max(1.0, expected));
    }
    // Past the end forwards gives the end; past the start backwards reports 5.
    EXPECT_EQ(arc.paramAtLength(row.start, expected * 2, true), row.end);
    GeErrorRecorder errors;
    EXPECT_EQ(arc.paramAtLength(row.end, expected * 2, false), row.start);
    EXPECT_EQ(errors.codes(), std::vector<OdResult>{eInvalidInput});
  }
}

TEST(GeEllipArc3d, ParamOfAndIsOn) {
  const OdGeEllipArc3d ellipse(OdGePoint3d(1, 0, 0), kX, kY, 2.0, 1.0, 1.0, 3.0);
  EXPECT_NEAR(ellipse.paramOf(ellipse.evalPoint(2.0)), 2.0, 1e-12);
  // The centre has no direction from itself and so no angle; the start angle comes back instead.
  EXPECT_EQ(ellipse.paramOf(OdGePoint3d(1, 0, 0)), 1.0);
  EXPECT_TRUE(ellipse.isOn(ellipse.evalPoint(2.5)));
  // Angle 4 lies on the full ellipse but outside the range from 1 to 3, and evalPoint does not
  // clamp it.
  EXPECT_FALSE(ellipse.isOn(ellipse.evalPoint(4.0)));
  EXPECT_TRUE(ellipse.isOn(ellipse.startPoint()));
}

TEST(GeEllipArc3d, FarAnglesWrapByCountedTurns) {
  // A million radians on: the end is raised to within one turn of the start, and points keep
  // their parameters.
  OdGeEllipArc3d arc(OdGePoint3d(1, 0, 0), kX, kY, 2.0, 1.0);
  // The end has to climb about 159155 turns from 0 to pass the start.
  arc.setAngles(1e6 + 0.25, 0.0);
  EXPECT_GE(sweepOf(arc), 0.0);
  EXPECT_LT(sweepOf(arc), kTwoPi);
  // Whole turns do not move a point, so the end still matches angle 0. The wider tolerance allows
  // for doubles near a million being about 1e-10 apart.
  expectNear(arc.endPoint(), arc.evalPoint(0.0), 1e-8);
  const double middle = arc.startAng() + sweepOf(arc) / 2.0;
  EXPECT_NEAR(arc.paramOf(arc.evalPoint(middle)), middle, 1e-8);
  // Angles too far out for a turn to count, or not finite at all, end at once.
  const double infinity = std::numeric_limits<double>::infinity();
  // The results are not checked; the calls just have to return. Near 1e300 adding 2pi does not
  // change a double, so a loop that added one turn at a time would not end.
  for (const double start : {1e300, -1e300, infinity, -infinity}) {
    SCOPED_TRACE(start);
    arc.setAngles(start, 0.0);
    arc.paramOf(arc.evalPoint(0.5));
    arc.orthoBoundBlock();
  }
}

TEST(GeEllipArc3d, ReverseParam) {
  OdGeEllipArc3d arc(OdGePoint3d(), kX, kY, 2.0, 1.0, 0.0, kPi / 2.0);
  const OdGePoint3d start = arc.startPoint();
  const OdGePoint3d end = arc.endPoint();
  // Reversal exchanges the two ends and flips the normal, because the same points are now run
  // through the other way round.
  arc.reverseParam();
  expectNear(arc.startPoint(), end);
  expectNear(arc.endPoint(), start);
  expectNear(arc.normal(), -kZ);
}

TEST(GeEllipArc3d, Extents) {
  const OdGeEllipArc3d quarter(OdGePoint3d(), kX, kY, 1.0, 1.0, 0.0, kPi / 2.0);
  OdGeBoundBlock3d box = quarter.orthoBoundBlock();
  expectNear(box.minPoint(), OdGePoint3d(0, 0, 0));
  expectNear(box.maxPoint(), OdGePoint3d(1, 1, 0));
  // The axis vectors have length sqrt(2) but count as directions; were they not normalised, the
  // box would be larger by that factor.
  const OdGeEllipArc3d tilted(OdGePoint3d(), OdGeVector3d(1, 1, 0), OdGeVector3d(-1, 1, 0), 2.0,
                              1.0);
  box = tilted.orthoBoundBlock();
  const double half = std::sqrt(2.5); // sqrt(a²cos² + b²sin²) at 45 degrees
  expectNear(box.minPoint(), OdGePoint3d(-half, -half, 0), 1e-12);
  expectNear(box.maxPoint(), OdGePoint3d(half, half, 0), 1e-12);
}

TEST(GeEllipArc3d, ProjectOntoPlane) {
  const OdGeEllipArc3d circle;
  const OdGePlane yz(OdGePoint3d(), kX);
  // The circle is seen edge-on along x, so its image collapses to a segment across the diameter.
  // The result is a new object owned by the caller, hence the unique_ptr, and its type is checked
  // before the cast.
  std::unique_ptr<OdGeEntity3d> flat(circle.project(yz, kX));
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->type(), kLineSeg3d);
  const auto& segment = static_cast<const OdGeLineSeg3d&>(*flat);
  expectNear(segment.startPoint(), OdGePoint3d(0, -1, 0));
  expectNear(segment.endPoint(), OdGePoint3d(0, 1, 0));

  // The plane is y + z = 1, so projecting along z lifts each point to z = 1 - y: (1, 0) goes to
  // (1, 0, 1) and (0, 1) to (0, 1, 0).
  const OdGePlane tilted(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 1, 1));
  std::unique_ptr<OdGeEntity3d> ellipse(circle.project(tilted, kZ));
  ASSERT_TRUE(ellipse);
  ASSERT_EQ(ellipse->type(), kEllipArc3d);
  const auto& projected = static_cast<const OdGeEllipArc3d&>(*ellipse);
  EXPECT_TRUE(projected.isOn(OdGePoint3d(1, 0, 1)));
  EXPECT_TRUE(projected.isOn(OdGePoint3d(0, 1, 0)));

  const GeErrorRecorder recorder;
  // The direction y lies in the plane itself, so the projection lines do not cross it; the answer
  // is null together with one report.
  EXPECT_EQ(circle.project(yz, kY), nullptr);
  ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidAxis);
}

TEST(GeEllipArc3d, EqualityAndAssignment) {
  const OdGeEllipArc3d a(OdGePoint3d(), kX, kY, 2.0, 1.0, 0.0, 1.0);
  OdGeEllipArc3d b;
  b = a;
  EXPECT_TRUE(b.isEqualTo(a));
  // If assignment shared the data, this change would reach both arcs and they would still compare
  // equal.
  b.setMinorRadius(1.5);
  EXPECT_FALSE(b.isEqualTo(a));
  std::unique_ptr<OdGeEntity3d> copy(a.copy());
  EXPECT_TRUE(copy->isEqualTo(a));
}

} // namespace
