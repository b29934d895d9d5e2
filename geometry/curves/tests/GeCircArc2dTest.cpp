/*
 * Checks the 2D circular arc: its constructions (bulge, angles, three points, tangent to two
 * curves), queries, intersections, sampling, boxes and transforms. Two conventions run through the
 * tests. Angles count from the reference vector in the arc's own sense, so on a clockwise arc a
 * growing angle moves clockwise, and curve parameters run from 0 at the start point to the
 * unsigned sweep. Two small helpers build arcs around the x axis and read back a signed sweep.
 * Failure paths are checked as well: some calls throw, some report a status or a flag and leave
 * the arc as it was.
 */
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeRay2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Angles follow the sense of the arc: with isClockwise set, the angle a lies at (cos a, −sin a).
// So arcOf(0, π/2, true) runs from (1, 0) to (0, -1), not to (0, 1).
OdGeCircArc2d arcOf(double startAng, double endAng, bool isClockwise = false,
                    const OdGePoint2d& center = OdGePoint2d(0, 0), double radius = 1.0) {
  return OdGeCircArc2d(center, radius, startAng, endAng, OdGeVector2d::kXAxis, isClockwise);
}

// The interval holds the sweep without a sign; this puts the sign back, negative for clockwise, so
// that one number checks both size and sense.
double sweepOf(const OdGeCircArc2d& arc) {
  OdGeInterval interval;
  arc.getInterval(interval);
  return arc.isClockwise() ? -interval.upperBound() : interval.upperBound();
}

// The bulge is the tangent of a quarter of the sweep: 1 for a half circle, tan(π/8) for a quarter.
// A positive value runs counter-clockwise, so from (0, 0) to (2, 0) the arc passes below the
// chord, through (1, -1). Given as a height, the value is the distance from chord to arc; height h
// on chord c equals bulge 2h / c, which is 1 for h = 1 and c = 2.
TEST(GeCircArc2d, BulgeConstruction) {
  const double quarterBulge = std::tan(kPi / 8);
  struct Row {
    const char* name;
    OdGePoint2d start;
    OdGePoint2d end;
    double value;
    bool isHeight;
    OdGePoint2d center;
    double radius;
    bool clockwise;
    OdGePoint2d halfway;
  };
  const Row rows[] = {
      {"bulge 1", {0, 0}, {2, 0}, 1.0, false, {1, 0}, 1.0, false, {1, -1}},
      {"bulge -1", {0, 0}, {2, 0}, -1.0, false, {1, 0}, 1.0, true, {1, 1}},
      {"height 1", {0, 0}, {2, 0}, 1.0, true, {1, 0}, 1.0, false, {1, -1}},
      {"quarter",
       {1, 0},
       {0, 1},
       quarterBulge,
       false,
       {0, 0},
       1.0,
       false,
       {std::sqrt(0.5), std::sqrt(0.5)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeCircArc2d arc(row.start, row.end, row.value, row.isHeight);
    expectNear(arc.center(), row.center);
    EXPECT_NEAR(arc.radius(), row.radius, 1e-15);
    EXPECT_EQ(arc.isClockwise(), row.clockwise);
    expectNear(arc.startPoint(), row.start);
    expectNear(arc.endPoint(), row.end);
    // The bulge is tan(sweep / 4); the height rows have a chord of length 2.
    EXPECT_NEAR(std::tan(std::fabs(sweepOf(arc)) / 4), std::fabs(row.value), 1e-15);
    // The end points and the radius would fit the arc on the other side of the chord too; the
    // point halfway tells the two apart.
    expectNear(arc.evalPoint(std::fabs(sweepOf(arc)) / 2), row.halfway);
  }
  OdGeCircArc2d arc;
  // Covers the two inputs that define no arc: the value 1 is paired with coincident end points,
  // and the value 0, a straight line, with distinct ones.
  for (const double value : {1.0, 0.0}) {
    SCOPED_TRACE(value);
    const OdGePoint2d end = value == 0.0 ? OdGePoint2d(2, 0) : OdGePoint2d(0, 0);
    EXPECT_THROW(arc.set(OdGePoint2d(0, 0), end, value, false), OdError);
  }
}

// An end angle not above the start is raised by a full turn, also for clockwise arcs. Clockwise
// from π/2 to 0 therefore becomes π/2 to 2π: it starts at (0, -1), covers 3π/2 and ends at (1, 0).
// The start angle is read back as given, and the end angle is start plus unsigned sweep.
TEST(GeCircArc2d, CentreAndAngles) {
  struct Row {
    const char* name;
    double startAng;
    double endAng;
    bool clockwise;
    double sweep;
    double publicStart;
    double publicEnd;
    OdGePoint2d startPoint;
    OdGePoint2d endPoint;
  };
  const Row rows[] = {
      {"clockwise from pi/2 to 0",
       kPi / 2,
       0,
       true,
       -3 * kPi / 2,
       kPi / 2,
       2 * kPi,
       {0, -1},
       {1, 0}},
      {"clockwise from 0 to pi/2", 0, kPi / 2, true, -kPi / 2, 0, kPi / 2, {1, 0}, {0, -1}},
      {"counter-clockwise past 2pi",
       3 * kPi / 2,
       kPi / 2,
       false,
       kPi,
       3 * kPi / 2,
       5 * kPi / 2,
       {0, -1},
       {0, 1}},
      {"counter-clockwise quarter", 0, kPi / 2, false, kPi / 2, 0, kPi / 2, {1, 0}, {0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeCircArc2d arc = arcOf(row.startAng, row.endAng, row.clockwise);
    EXPECT_EQ(arc.isClockwise(), row.clockwise);
    EXPECT_NEAR(sweepOf(arc), row.sweep, 1e-15);
    EXPECT_NEAR(arc.startAng(), row.publicStart, 1e-15);
    EXPECT_NEAR(arc.endAng(), row.publicEnd, 1e-15);
    expectNear(arc.startPoint(), row.startPoint);
    expectNear(arc.endPoint(), row.endPoint);
  }
  // The default is the unit circle.
  const OdGeCircArc2d circle;
  EXPECT_TRUE(circle.isClosed());
  EXPECT_EQ(circle.radius(), 1.0);
  EXPECT_EQ(circle.refVec(), OdGeVector2d(1, 0));
}

// The middle point decides the sense: the same half circle comes out as π or −π depending on which
// end is given first. In the row "three quarters" the arc passes (0, 2) on its way from (2, 0) to
// (0, -2), which forces the long way round.
TEST(GeCircArc2d, ArcThroughThreePoints) {
  struct Row {
    const char* name;
    OdGePoint2d point1, point2, point3;
    OdGePoint2d center;
    double radius;
    double sweep;
  };
  const Row rows[] = {
      {"upper half", {1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1, kPi},
      {"upper half backwards", {-1, 0}, {0, 1}, {1, 0}, {0, 0}, 1, -kPi},
      {"three quarters", {2, 0}, {0, 2}, {0, -2}, {0, 0}, 2, 3 * kPi / 2},
      {"off the origin", {4, 3}, {3, 4}, {2, 3}, {3, 3}, 1, kPi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeCircArc2d arc;
    // Starts with a failure value, so the check below holds only if set really writes the status.
    OdGeStatus status = kGeStatusCollinear;
    arc.set(row.point1, row.point2, row.point3, status);
    EXPECT_EQ(status, kGeStatusOk);
    expectNear(arc.center(), row.center);
    EXPECT_NEAR(arc.radius(), row.radius, 1e-15);
    EXPECT_NEAR(sweepOf(arc), row.sweep, 1e-15);
    expectNear(arc.startPoint(), row.point1);
    expectNear(arc.endPoint(), row.point3);
    EXPECT_TRUE(arc.isOn(row.point2));
  }
  // With a status argument, collinear points are reported there and the arc keeps its old centre
  // and radius. The overload without one throws instead, as the coincident points below show.
  OdGeCircArc2d arc(OdGePoint2d(5, 5), 2);
  OdGeStatus status = kGeStatusOk;
  arc.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 2), status);
  EXPECT_EQ(status, kGeStatusCollinear);
  EXPECT_TRUE(arc.isEqualTo(OdGeCircArc2d(OdGePoint2d(5, 5), 2)));
  EXPECT_THROW(arc.set(OdGePoint2d(0, 0), OdGePoint2d(0, 0), OdGePoint2d(2, 2)), OdError);
}

TEST(GeCircArc2d, ParameterAndOnTest) {
  const OdGeCircArc2d quarter = arcOf(0, kPi / 2);
  EXPECT_EQ(quarter.paramOf(OdGePoint2d(0, 1)), kPi / 2);
  // paramOf is not limited to the arc: (-1, 0) gives π although the sweep ends at π/2. Only the
  // direction from the centre counts, so (0, -3), far off the circle, gets a parameter as well.
  EXPECT_NEAR(quarter.paramOf(OdGePoint2d(-1, 0)), kPi, 1e-15);
  EXPECT_NEAR(quarter.paramOf(OdGePoint2d(0, -3)), 3 * kPi / 2, 1e-15);
  expectNear(quarter.evalPoint(kPi / 4), OdGePoint2d(std::sqrt(0.5), std::sqrt(0.5)));

  // Runs clockwise from (0, -1) through (-1, 0) and (0, 1) to (1, 0), leaving out only the fourth
  // quadrant. That is where its "outside" row lies.
  const OdGeCircArc2d clockwise = arcOf(kPi / 2, 0, true);
  // Rotated by pi/2, starting a quarter turn past the start of a clockwise arc.
  const OdGeCircArc2d rightHalf = [] {
    OdGeCircArc2d arc;
    arc.setAngles(-kPi / 2, kPi / 2);
    return arc;
  }();
  // The rows refer to arcs declared above and do not copy them, so those arcs must outlive the
  // table. The point 5e-11 before the start still counts as on the arc: the test has a tolerance
  // and must not wrap such a point to a parameter near 2π.
  struct Row {
    const char* name;
    const OdGeCircArc2d& arc;
    OdGePoint2d point;
    bool on;
  };
  const Row rows[] = {
      {"quarter, end", quarter, {0, 1}, true},
      {"quarter, beyond the end", quarter, {-1, 0}, false},
      {"quarter, just before the start", quarter, {std::cos(-5e-11), std::sin(-5e-11)}, true},
      {"quarter, off the circle", quarter, {0, 1.1}, false},
      {"clockwise, inside", clockwise, {-1, 0}, true},
      {"clockwise, outside", clockwise, {std::sqrt(0.5), -std::sqrt(0.5)}, false},
      {"negative start angle", rightHalf, {std::sqrt(0.5), -std::sqrt(0.5)}, true},
      {"negative start angle, outside", rightHalf, {-1, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.arc.isOn(row.point), row.on);
  }
  EXPECT_TRUE(quarter.isInside(OdGePoint2d(1, 0)));
  // Not within the quarter's wedge, yet inside: the test uses the full disc. The next check puts a
  // limit on the tolerance, as 2e-10 beyond the radius is already outside.
  EXPECT_TRUE(quarter.isInside(OdGePoint2d(-0.5, -0.5)));
  EXPECT_FALSE(quarter.isInside(OdGePoint2d(1 + 2e-10, 0)));
}

TEST(GeCircArc2d, IntersectionsWithLines) {
  const OdGeCircArc2d circle;
  const OdGeCircArc2d quarter = arcOf(0, kPi / 2);
  const OdGeLine2d throughCentre(OdGePoint2d(-5, 0), OdGeVector2d(1, 0));
  const OdGeLine2d tangent(OdGePoint2d(-5, 1), OdGeVector2d(1, 0));
  const OdGeLine2d yAxis(OdGePoint2d(0, -5), OdGeVector2d(0, 1));
  const OdGeLineSeg2d inside(OdGePoint2d(-0.5, 0), OdGePoint2d(0.5, 0));
  const OdGeLineSeg2d leaving(OdGePoint2d(0, 0), OdGePoint2d(3, 0));
  const OdGeRay2d rayAway(OdGePoint2d(5, 0), OdGeVector2d(1, 0));
  // Lines, segments and a ray share one table through a reference to their common base, so the
  // call picks its behaviour from the actual object.
  struct Row {
    const char* name;
    const OdGeCircArc2d& arc;
    const OdGeLinearEnt2d& line;
    int count;
    OdGePoint2d point1;
    OdGePoint2d point2;
  };
  const Row rows[] = {
      {"line through the centre", circle, throughCentre, 2, {-1, 0}, {1, 0}},
      {"tangent line", circle, tangent, 1, {0, 1}, {0, 1}},
      {"segment inside", circle, inside, 0, {}, {}},
      {"segment leaving", circle, leaving, 1, {1, 0}, {}},
      // Both crossings miss the arc, one of them at its very end.
      {"quarter and the y axis", quarter, yAxis, 0, {}, {}},
      // A ray counts as its whole line.
      {"ray pointing away", circle, rayAway, 2, {-1, 0}, {1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An impossible count to begin with, so that the rows without a hit prove that 0 is written.
    int count = -1;
    OdGePoint2d point1;
    OdGePoint2d point2;
    EXPECT_EQ(row.arc.intersectWith(row.line, count, point1, point2), row.count > 0);
    EXPECT_EQ(count, row.count);
    // Points are compared only up to the count; what the others hold after the call is not checked
    // here.
    if (row.count > 0)
      expectNear(point1, row.point1);
    if (row.count > 1)
      expectNear(point2, row.point2);
  }
}

// For two circles at distance d the cases follow from the radii: they touch at d = r1 + r2 (2 = 1
// + 1) or at d = r1 − r2 (1 = 2 − 1), and cross in between. Equal circles share all their points
// but report none. On the quarter arc only the hit in the first quadrant remains, and it moves to
// the first place.
TEST(GeCircArc2d, IntersectionsOfArcs) {
  const OdGeCircArc2d unit;
  struct Row {
    const char* name;
    OdGeCircArc2d first;
    OdGeCircArc2d second;
    int count;
    OdGePoint2d point1;
    OdGePoint2d point2;
  };
  const double h = std::sqrt(0.75);
  const Row rows[] = {
      {"equal circles", unit, OdGeCircArc2d(), 0, {}, {}},
      {"touching from outside", unit, OdGeCircArc2d(OdGePoint2d(2, 0), 1), 1, {1, 0}, {}},
      {"touching from inside",
       OdGeCircArc2d(OdGePoint2d(0, 0), 2),
       OdGeCircArc2d(OdGePoint2d(1, 0), 1),
       1,
       {2, 0},
       {}},
      {"crossing", unit, OdGeCircArc2d(OdGePoint2d(1, 0), 1), 2, {0.5, -h}, {0.5, h}},
      {"crossing a quarter arc",
       arcOf(0, kPi / 2),
       OdGeCircArc2d(OdGePoint2d(1, 0), 1),
       1,
       {0.5, h},
       {}},
      {"apart", unit, OdGeCircArc2d(OdGePoint2d(5, 0), 1), 0, {}, {}},
      {"one inside the other", OdGeCircArc2d(OdGePoint2d(0, 0), 3), unit, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int count = -1;
    // Both points are compared in each row, so the 9 shows that unused ones are overwritten with
    // the default point.
    OdGePoint2d point1(9, 9);
    OdGePoint2d point2(9, 9);
    EXPECT_EQ(row.first.intersectWith(row.second, count, point1, point2), row.count > 0);
    EXPECT_EQ(count, row.count);
    expectNear(point1, row.point1);
    expectNear(point2, row.point2);
  }
}

TEST(GeCircArc2d, SamplingAndLength) {
  const OdGeCircArc2d circle;
  OdGePoint2dArray points;
  OdGeDoubleArray params;
  // The range 0 to 0 means the whole arc, and tolerance 0 means steps of π/16: 32 steps and 33
  // points for a full circle. An empty range elsewhere, such as 0.5 to 0.5 below, is taken as it
  // stands and gives two points.
  circle.appendSamplePoints(0, 0, 0.0, points, &params);
  ASSERT_EQ(points.length(), 33u);
  expectNear(points[1], OdGePoint2d(std::cos(kPi / 16), std::sin(kPi / 16)));
  expectNear(points[32], OdGePoint2d(1, 0));
  EXPECT_EQ(params[0], 0.0);
  EXPECT_NEAR(params[16], kPi, 1e-15);
  EXPECT_EQ(params[32], 2 * kPi);
  // The length is the chord sum of this sampling, not 2pi.
  EXPECT_NEAR(circle.length(), 64 * std::sin(kPi / 32), 1e-12);
  EXPECT_NEAR(circle.length(), 6.2731, 1e-4);

  const OdGeCircArc2d large(OdGePoint2d(3, 3), 2);
  struct Row {
    const char* name;
    double from;
    double to;
    double approxEps;
    unsigned int points;
  };
  // The radius is 2. For tolerance 0.02 the widest step whose chord stays that close is 2 acos(1 −
  // 0.01), about 0.283; the circle needs 22.2 of those, rounded up to 23 steps or 24 points.
  // Tolerance 4 is held to steps of π/2, giving 4 steps, and the tiny one to 2π/1000, so that a
  // range of 0.01 takes 2 steps.
  const Row rows[] = {
      {"tolerance 0: pi/16", 0, 2 * kPi, 0.0, 33},
      {"tolerance of 2 radii: pi/2", 0, 2 * kPi, 4.0, 5},
      {"chord rule", 0, 2 * kPi, 0.02, 24},
      {"below 5e-6 of the radius: 2pi/1000", 0, 0.01, 1e-6, 3},
      {"a point", 0.5, 0.5, 0.0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePoint2dArray sampled;
    OdGeDoubleArray sampledParams;
    large.getSamplePoints(row.from, row.to, row.approxEps, sampled, sampledParams);
    ASSERT_EQ(sampled.length(), row.points);
    ASSERT_EQ(sampledParams.length(), row.points);
    for (OdUInt32 i = 0; i < sampled.length(); ++i)
      expectNear(sampled[i], large.evalPoint(sampledParams[i]), 1e-12);
    // An exact comparison: the last parameter has to be the requested end itself, not a sum of
    // rounded steps.
    EXPECT_EQ(sampledParams.last(), row.to);
  }
  // A clockwise arc samples in its own sense.
  const OdGeCircArc2d clockwise = arcOf(kPi / 2, 0, true);
  OdGePoint2dArray sampled;
  OdGeDoubleArray sampledParams;
  clockwise.getSamplePoints(0.5, 1.0, 0.0, sampled, sampledParams);
  // The range of 0.5 holds 2.55 steps of π/16, rounded up to 3, so there are 4 points.
  ASSERT_EQ(sampled.length(), 4u);
  for (OdUInt32 i = 0; i < sampled.length(); ++i)
    expectNear(sampled[i], clockwise.evalPoint(sampledParams[i]), 1e-12);
}

// The complement keeps both end points and goes round the other way: a clockwise quarter from (1,
// 0) to (0, -1) becomes a counter-clockwise three quarters. For a full circle only the sense
// changes. Reversing keeps the curve itself and swaps its ends, so the midpoint at π/4 stays where
// it was.
TEST(GeCircArc2d, ComplementAndReverse) {
  OdGeCircArc2d arc = arcOf(0, kPi / 2, true);
  arc.complement();
  EXPECT_FALSE(arc.isClockwise());
  EXPECT_NEAR(sweepOf(arc), 3 * kPi / 2, 1e-15);
  expectNear(arc.startPoint(), OdGePoint2d(1, 0));
  expectNear(arc.endPoint(), OdGePoint2d(0, -1));

  OdGeCircArc2d circle;
  circle.complement();
  EXPECT_TRUE(circle.isClockwise());
  EXPECT_NEAR(sweepOf(circle), -2 * kPi, 1e-15);

  OdGeCircArc2d quarter = arcOf(0, kPi / 2);
  quarter.reverseParam();
  EXPECT_TRUE(quarter.isClockwise());
  expectNear(quarter.startPoint(), OdGePoint2d(0, 1));
  expectNear(quarter.endPoint(), OdGePoint2d(1, 0));
  expectNear(quarter.evalPoint(kPi / 4), OdGePoint2d(std::sqrt(0.5), std::sqrt(0.5)));
}

TEST(GeCircArc2d, BoundBlockHoldsTheArc) {
  OdGePoint2d minPoint;
  OdGePoint2d maxPoint;
  // A closed arc has no chord: the box of the circle.
  OdGeCircArc2d(OdGePoint2d(2, 3), 1).boundBlock().getMinMaxPoints(minPoint, maxPoint);
  expectNear(minPoint, OdGePoint2d(1, 2));
  expectNear(maxPoint, OdGePoint2d(3, 4));

  arcOf(0, kPi).boundBlock().getMinMaxPoints(minPoint, maxPoint);
  expectNear(minPoint, OdGePoint2d(-1, 0));
  expectNear(maxPoint, OdGePoint2d(1, 1));

  // Arcs beyond a half turn, clockwise ones and ones off the origin, where a box could easily miss
  // a bulge. The loop only checks that 64 samples lie within the box; it doesn't ask for the box
  // to be tight.
  const std::vector<OdGeCircArc2d> arcs = {
      arcOf(0, kPi / 2),
      arcOf(0, 3 * kPi / 2),
      arcOf(kPi / 2, 0, true),
      arcOf(1, 2, false, OdGePoint2d(5, -1), 3),
      arcOf(0.3, 6, true, OdGePoint2d(-2, 2), 0.5),
  };
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    SCOPED_TRACE(k);
    arcs[k].boundBlock().getMinMaxPoints(minPoint, maxPoint);
    OdGePoint2dArray points;
    arcs[k].getSamplePoints(64, points);
    for (const OdGePoint2d& point : points) {
      EXPECT_GE(point.x, minPoint.x - 1e-12);
      EXPECT_GE(point.y, minPoint.y - 1e-12);
      EXPECT_LE(point.x, maxPoint.x + 1e-12);
      EXPECT_LE(point.y, maxPoint.y + 1e-12);
    }
  }
}

// xAxisStartAng is the start angle with the direction of the reference vector added: 0 measured
// from (0, 1) gives π/2. The clockwise row returns 3π/2 although that arc begins at (0, 1), so the
// value doesn't take the sense into account, while the extents do. Where an arc passes an axis
// direction the box reaches the full radius, as in the last row with y = 2; elsewhere the end
// points bound it.
TEST(GeCircArc2d, ExtentsFromTheXAxisAngles) {
  struct Row {
    const char* name;
    OdGeCircArc2d arc;
    double xAxisStart;
    OdGePoint2d minPoint;
    OdGePoint2d maxPoint;
  };
  const Row rows[] = {
      {"second quadrant",
       OdGeCircArc2d(OdGePoint2d(0, 0), 1, 0, kPi / 2, OdGeVector2d(0, 1)),
       kPi / 2,
       {-1, 0},
       {0, 1}},
      {"across 2pi", arcOf(3 * kPi / 2, 5 * kPi / 2), 3 * kPi / 2, {0, -1}, {1, 1}},
      {"clockwise quarter", arcOf(3 * kPi / 2, 2 * kPi, true), 3 * kPi / 2, {0, 0}, {1, 1}},
      {"top",
       arcOf(kPi / 4, 3 * kPi / 4, false, OdGePoint2d(1, 1)),
       kPi / 4,
       {1 - std::sqrt(0.5), 1 + std::sqrt(0.5)},
       {1 + std::sqrt(0.5), 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(row.arc.xAxisStartAng(), row.xAxisStart, 1e-15);
    OdGeExtents2d extents;
    row.arc.addToExtents(extents);
    expectNear(extents.minPoint(), row.minPoint);
    expectNear(extents.maxPoint(), row.maxPoint);
  }
}

// A mirror turns the sense over and keeps the parameters: the point at π/4 is the mirror image of
// the old one. An uneven stretch of 2 and 3 leaves a circle, now with radius 3, around the
// transformed centre. In the rotation the pivot (1, 0) is the arc's own start point, so that point
// stays put and the centre moves to (1, -1).
TEST(GeCircArc2d, Transformations) {
  OdGeCircArc2d mirrored = arcOf(0, kPi / 2);
  mirrored.mirror(OdGeLine2d::kXAxis);
  EXPECT_TRUE(mirrored.isClockwise());
  expectNear(mirrored.startPoint(), OdGePoint2d(1, 0));
  expectNear(mirrored.endPoint(), OdGePoint2d(0, -1));
  expectNear(mirrored.evalPoint(kPi / 4), OdGePoint2d(std::sqrt(0.5), -std::sqrt(0.5)));

  OdGeCircArc2d scaled = arcOf(0, kPi / 2, false, OdGePoint2d(1, 1));
  OdGeMatrix2d stretch;
  stretch.entry[0][0] = 2;
  stretch.entry[1][1] = 3;
  scaled.transformBy(stretch);
  expectNear(scaled.center(), OdGePoint2d(2, 3));
  EXPECT_EQ(scaled.radius(), 3.0);

  OdGeCircArc2d rotated = arcOf(0, kPi / 2);
  rotated.rotateBy(kPi / 2, OdGePoint2d(1, 0));
  expectNear(rotated.center(), OdGePoint2d(1, -1));
  expectNear(rotated.startPoint(), OdGePoint2d(1, 0));
  expectNear(rotated.endPoint(), OdGePoint2d(0, -1));
}

// A tangent exists here only for a point on the circle, and it follows the counter-clockwise
// direction: (-1, 0) at the top. The status tells inside from outside, and when there is no
// tangent the line keeps its earlier base point.
TEST(GeCircArc2d, TangentLines) {
  const OdGeCircArc2d circle;
  struct Row {
    OdGePoint2d point;
    bool found;
    OdGeStatus status;
  };
  const Row rows[] = {
      {{0, 1}, true, kGeStatusPointOn},
      {{0, 0.5}, false, kGeStatusPointInside},
      {{0, 2}, false, kGeStatusPointOutside},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << " " << row.point.y);
    OdGeLine2d line(OdGePoint2d(7, 7), OdGeVector2d(1, 1));
    OdGeStatus status = kGeStatusOk;
    EXPECT_EQ(circle.tangent(row.point, line, OdGeContext::tol, status), row.found);
    EXPECT_EQ(status, row.status);
    if (row.found) {
      expectNear(line.basePoint(), row.point);
      expectNear(line.direction(), OdGeVector2d(-1, 0));
    } else {
      expectNear(line.basePoint(), OdGePoint2d(7, 7));
    }
  }
}

// The parameters go in as hints and come out as contacts. Four circles of radius 1 touch both
// axes, one in each quadrant; 0.7 on each segment of length 10 means (2, 0) and (0, 2), which
// selects the centre (1, 1). The contact (1, 0) lies 6 units along the first segment, hence 0.6.
TEST(GeCircArc2d, TangentArcToTwoLines) {
  const OdGeLineSeg2d xSide(OdGePoint2d(-5, 0), OdGePoint2d(5, 0));
  const OdGeLineSeg2d ySide(OdGePoint2d(0, -5), OdGePoint2d(0, 5));
  OdGeCircArc2d arc;
  double param1 = 0.7;
  double param2 = 0.7;
  bool success = false;
  arc.set(xSide, ySide, 1.0, param1, param2, success);
  ASSERT_TRUE(success);
  expectNear(arc.center(), OdGePoint2d(1, 1));
  EXPECT_EQ(arc.radius(), 1.0);
  EXPECT_FALSE(arc.isClockwise());
  expectNear(arc.startPoint(), OdGePoint2d(1, 0));
  expectNear(arc.endPoint(), OdGePoint2d(0, 1));
  EXPECT_NEAR(param1, 0.6, 1e-15);
  EXPECT_NEAR(param2, 0.6, 1e-15);

  // Parallel lines have no tangent arc: nothing changes.
  const OdGeCircArc2d before = arc;
  const OdGeLineSeg2d parallel(OdGePoint2d(-5, 2), OdGePoint2d(5, 2));
  arc.set(xSide, parallel, 1.0, param1, param2, success);
  // On failure only the flag changes. The arc and the parameter still hold the results of the
  // previous call, so the flag must be read first.
  EXPECT_FALSE(success);
  EXPECT_TRUE(arc.isEqualTo(before));
  EXPECT_EQ(param1, 0.6);
}

// The centre must be 0.5 above the line and 2 + 0.5 from the circle's centre (0, 0.5), which gives
// (-2.5, 0.5). The circle is touched at (-2, 0.5), its parameter π, and the line at x = -2.5.
TEST(GeCircArc2d, TangentArcToAnArcAndALine) {
  const OdGeCircArc2d circle(OdGePoint2d(0, 0.5), 2);
  const OdGeLine2d line(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  // Both argument orders must give the same arc, always starting at the contact with the circle.
  // The two parameters trade places together with the curves.
  for (const bool arcFirst : {true, false}) {
    SCOPED_TRACE(arcFirst);
    OdGeCircArc2d arc;
    double arcParam = kPi / 2;
    double lineParam = 0.0;
    bool success = false;
    if (arcFirst)
      arc.set(circle, line, 0.5, arcParam, lineParam, success);
    else
      arc.set(line, circle, 0.5, lineParam, arcParam, success);
    ASSERT_TRUE(success);
    expectNear(arc.center(), OdGePoint2d(-2.5, 0.5));
    EXPECT_EQ(arc.radius(), 0.5);
    // From the contact with the circle to the contact with the line.
    expectNear(arc.startPoint(), OdGePoint2d(-2, 0.5));
    expectNear(arc.endPoint(), OdGePoint2d(-2.5, 0));
    EXPECT_NEAR(arcParam, kPi, 1e-15);
    EXPECT_NEAR(lineParam, -2.5, 1e-15);
  }
}

// The circles overlap between x = 1 and x = 2, and an arc of radius 0.5 just fits into that gap
// around (1.5, 0). It touches both from within: its centre is 2 − 0.5 = 1.5 from each of theirs.
TEST(GeCircArc2d, TangentArcToTwoArcs) {
  const OdGeCircArc2d left(OdGePoint2d(0, 0), 2);
  const OdGeCircArc2d right(OdGePoint2d(3, 0), 2);
  OdGeCircArc2d arc;
  double param1 = 0.0;
  double param2 = kPi;
  bool success = false;
  arc.set(left, right, 0.5, param1, param2, success);
  ASSERT_TRUE(success);
  expectNear(arc.center(), OdGePoint2d(1.5, 0));
  EXPECT_EQ(arc.radius(), 0.5);
  expectNear(arc.startPoint(), OdGePoint2d(2, 0));
  expectNear(arc.endPoint(), OdGePoint2d(1, 0));
  EXPECT_NEAR(param1, 0.0, 1e-15);
  EXPECT_NEAR(param2, kPi, 1e-15);

  const OdGeCircArc2d far(OdGePoint2d(30, 0), 2);
  // With the centres 30 apart no circle of radius 0.5 can touch both, so the call fails and the
  // arc from before remains.
  arc.set(left, far, 0.5, param1, param2, success);
  EXPECT_FALSE(success);
  expectNear(arc.center(), OdGePoint2d(1.5, 0));
}

TEST(GeCircArc2d, AreaEqualityAndOmissions) {
  const OdGeCircArc2d quarter = arcOf(0, kPi / 2);
  // The area between arc and chord is r² (a − sin a) / 2, which for a = π/2 and r = 1 is (π/2 − 1)
  // / 2.
  const double segmentArea = (kPi / 2 - 1) / 2;
  double area = 0.0;
  // Three ways to name the same range: its plain end, 0 to 0 for the whole arc, and an end one
  // full turn too far.
  for (const double end : {kPi / 2, 0.0, 2 * kPi + kPi / 2}) {
    SCOPED_TRACE(end);
    ASSERT_TRUE(quarter.area(0, end, area));
    EXPECT_NEAR(area, segmentArea, 1e-15);
  }

  std::unique_ptr<OdGeEntity2d> copied(quarter.copy());
  EXPECT_TRUE(copied->isEqualTo(quarter));
  EXPECT_FALSE(
      quarter.isEqualTo(OdGeCircArc2d(OdGePoint2d(0, 0), 1, 0, kPi / 2, OdGeVector2d(0, 1))));
  // A difference of 1e-9 in the radius is already too much for equality, which puts an upper limit
  // on its tolerance.
  EXPECT_FALSE(quarter.isEqualTo(arcOf(0, kPi / 2, false, OdGePoint2d(0, 0), 1 + 1e-9)));

  // Starts at -1 so that the 0 found for the start point is known to have been written by the
  // call.
  double param = -1.0;
  EXPECT_TRUE(quarter.isOn(OdGePoint2d(1, 0), param));
  EXPECT_EQ(param, 0.0);
  double p1 = 0, p2 = 0, p3 = 0;
  bool success = false;
  OdGeCircArc2d arc;
  struct Row {
    const char16_t* method;
    std::function<void()> operation;
  };
  // These operations are expected to report that they are not implemented, under the given method
  // name and the type kCircArc2d. isOn with a parameter works at the start point above, but
  // reports this for a point in the middle of the arc. The lambdas capture the locals by reference
  // and run inside the loop, while those are still alive.
  const Row rows[] = {
      {u"OdGeCircArc2dImpl::set", [&] { arc.set(quarter, quarter, quarter, p1, p2, p3, success); }},
      {u"OdGeCurve2dImpl::isOn",
       [&] { quarter.isOn(OdGePoint2d(std::sqrt(0.5), std::sqrt(0.5)), param); }},
      {u"OdGeCurve2dImpl::distanceTo", [&] { quarter.distanceTo(OdGePoint2d(5, 5)); }},
  };
  for (const Row& row : rows) {
    // Names the row by its index, since the char16_t method name can't be streamed into the
    // message as text.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    expectGeNotImplemented(row.operation, row.method, u"kCircArc2d");
  }
}

} // namespace
