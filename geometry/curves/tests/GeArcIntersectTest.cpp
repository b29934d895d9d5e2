/*
 * Checks where 3D circular and elliptical arcs meet lines, planes and other circles, directly or
 * in projection, along with the quadratic solver from the circular arc's internal header. Most
 * curves lie in the plane z = 0 around the origin, so expected points follow from x² + y² = 1 or
 * x²/4 + y² = 1. Besides the geometry, the tests fix what happens to the output arguments: the
 * order of the points, and whether unused ones are left alone or reset. Count and point variables
 * are often reused from one call to the next, so the order of the calls within a test matters.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

const OdGeVector3d kX(1.0, 0.0, 0.0);
const OdGeVector3d kY(0.0, 1.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);
// Half the chord that x = 0.5 cuts from the unit circle: sqrt(1 − 0.25).
const double kRoot075 = std::sqrt(0.75);

// The result tells how to read the roots. 2 and 1 mean two distinct roots or a double one, and 0 a
// complex pair stored as real and imaginary part: x² + 1 gives 0 and 1. -1 is the linear case,
// where 2x − 4 = 0 gives 2; -2 is an equation without a solution, and -3 one that any x solves.
// With two roots, the one larger in magnitude comes first.
TEST(GeArcIntersect, SolveQuadraticCases) {
  struct Row {
    double a;
    double b;
    double c;
    int result;
    double root0;
    double root1;
  };
  // In the last row b² − 4 rounds to b² in double precision, so the textbook formula would return
  // 0 for the small root. Getting -1e-9 takes another route, such as dividing c by the large root.
  const Row rows[] = {{1, -3, 2, 2, 2, 1},        {1, 2, 1, 1, -1, -1}, {1, 0, 1, 0, 0, 1},
                      {0, 2, -4, -1, 2, 0},       {0, 0, 0, -3, 0, 0},  {0, 0, 1, -2, 0, 0},
                      {1, 1e9, 1, 2, -1e9, -1e-9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    double roots[2] = {0.0, 0.0};
    EXPECT_EQ(odgeSolveQuadratic(roots, row.a, row.b, row.c), row.result);
    // Roots are compared only where the result defines them: the first from the linear case
    // upwards, the second only for a true quadratic.
    if (row.result >= -1) {
      EXPECT_DOUBLE_EQ(roots[0], row.root0);
    }
    if (row.result >= 0) {
      EXPECT_DOUBLE_EQ(roots[1], row.root1); // the small root without cancellation
    }
  }
}

TEST(GeArcIntersect, CircleAndLine) {
  const OdGeCircArc3d circle;
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  const OdGeLine3d line(OdGePoint3d(0.5, -5, 0), kY);
  EXPECT_TRUE(circle.intersectWith(line, count, p1, p2));
  EXPECT_EQ(count, 2);
  expectNear(p1, OdGePoint3d(0.5, kRoot075, 0));
  expectNear(p2, OdGePoint3d(0.5, -kRoot075, 0));
  // The same line lifted to z = 1 runs parallel to the circle's plane and never reaches it.
  EXPECT_FALSE(circle.intersectWith(OdGeLine3d(OdGePoint3d(0.5, -5, 1), kY), count, p1, p2));
  EXPECT_EQ(count, 0);
  // The arc spans 0 to π/2 and so keeps the hit with positive y and drops the one below.
  const OdGeCircArc3d quarter(OdGePoint3d(), kZ, kX, 1.0, 0.0, kPi / 2.0);
  OdGePoint3d q1;
  OdGePoint3d q2(7, 7, 7);
  EXPECT_TRUE(quarter.intersectWith(line, count, q1, q2));
  EXPECT_EQ(count, 1);
  expectNear(q1, OdGePoint3d(0.5, kRoot075, 0));
  expectNear(q2, OdGePoint3d(7, 7, 7)); // the line forms leave unused points alone
}

// The plane x = 0.5 cuts the circle's plane in the line used above, so the same two points are
// expected in the same order. A plane parallel to the circle's gives no hit, nor does one that
// passes outside the circle.
TEST(GeArcIntersect, CircleAndPlane) {
  const OdGeCircArc3d circle;
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  EXPECT_TRUE(circle.intersectWith(OdGePlane(OdGePoint3d(0.5, 0, 0), kX), count, p1, p2));
  EXPECT_EQ(count, 2);
  expectNear(p1, OdGePoint3d(0.5, kRoot075, 0));
  expectNear(p2, OdGePoint3d(0.5, -kRoot075, 0));
  EXPECT_FALSE(circle.intersectWith(OdGePlane(OdGePoint3d(0, 0, 0), kZ), count, p1, p2));
  EXPECT_FALSE(circle.intersectWith(OdGePlane(OdGePoint3d(2, 0, 0), kX), count, p1, p2));
  EXPECT_EQ(count, 0);
  // p1 still held a hit from the first call. After the misses it is the origin, so the plane form
  // resets its points where the line form leaves them.
  expectNear(p1, OdGePoint3d(0, 0, 0));
  // Has to be constructed before the call below, or the reported code would not be collected. Only
  // the first code is checked.
  const GeErrorRecorder recorder;
  circle.intersectWith(OdGePlane(OdGePoint3d(0, 0, 0), kX), count, p1, p2);
  ASSERT_FALSE(GeErrorRecorder::codes().empty());
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
}

// Two unit circles with centres d apart cross at x = d / 2: for d = 1 that is 0.5, with y =
// ±sqrt(0.75), and at d = 2 the two points merge into one.
TEST(GeArcIntersect, TwoCircles) {
  struct Row {
    const char* name;
    OdGePoint3d otherCenter;
    int count;
    OdGePoint3d p1;
    OdGePoint3d p2;
  };
  const Row rows[] = {
      {"crossing", OdGePoint3d(1, 0, 0), 2, OdGePoint3d(0.5, kRoot075, 0),
       OdGePoint3d(0.5, -kRoot075, 0)},
      {"tangent", OdGePoint3d(2, 0, 0), 1, OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0)},
      {"concentric", OdGePoint3d(0, 0, 0), 0, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)},
      {"apart", OdGePoint3d(3, 0, 0), 0, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)}};
  const OdGeCircArc3d circle;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int count = -1;
    // The starting value of 9 shows that this form overwrites both points even when there is no
    // hit: the unused ones come back as the origin.
    OdGePoint3d p1(9, 9, 9);
    OdGePoint3d p2(9, 9, 9);
    EXPECT_EQ(circle.intersectWith(OdGeCircArc3d(row.otherCenter, kZ, 1.0), count, p1, p2),
              row.count > 0);
    EXPECT_EQ(count, row.count);
    expectNear(p1, row.p1, 1e-12);
    expectNear(p2, row.p2, 1e-12);
  }
  // A circle in a crossing plane meets the other where its sphere cuts that plane.
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  // This circle stands in the plane y = 0 around (2, 0, 0) and reaches the plane z = 0 at x = 1
  // and x = 3. Only x = 1 lies on the unit circle.
  const OdGeCircArc3d upright(OdGePoint3d(2, 0, 0), kY, 1.0);
  EXPECT_TRUE(circle.intersectWith(upright, count, p1, p2));
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(1, 0, 0), 1e-12);
}

TEST(GeArcIntersect, EllipseAndLine) {
  const OdGeEllipArc3d ellipse(OdGePoint3d(), kX, kY, 2.0, 1.0);
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  EXPECT_TRUE(ellipse.intersectWith(OdGeLine3d(OdGePoint3d(0, 0.5, 0), kX), count, p1, p2));
  EXPECT_EQ(count, 2);
  // On x²/4 + y² = 1 with y = 0.5, x² = 4 · 0.75 = 3.
  expectNear(p1, OdGePoint3d(std::sqrt(3.0), 0.5, 0), 1e-12);
  expectNear(p2, OdGePoint3d(-std::sqrt(3.0), 0.5, 0), 1e-12);
  EXPECT_TRUE(ellipse.intersectWith(OdGeLine3d(OdGePoint3d(2, 0, 0), kY), count, p1, p2));
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(2, 0, 0), 1e-12);
  // Outside by less than the point tolerance: the tangent point, no square root of a negative.
  EXPECT_TRUE(ellipse.intersectWith(OdGeLine3d(OdGePoint3d(2 + 5e-11, 0, 0), kY), count, p1, p2));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(std::isnan(p1.y));
  EXPECT_TRUE(ellipse.intersectWith(OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 1, 0)), count,
                                    p1, p2));
  EXPECT_EQ(count, 2);
  // In the order of the quadratic's roots.
  const double x = std::sqrt(2.0);
  // Along the direction (2, 1, 0) y is x / 2, so x²/4 + x²/4 = 1 and x = ±sqrt(2).
  expectNear(p1, OdGePoint3d(-x, -x / 2.0, 0), 1e-12);
  expectNear(p2, OdGePoint3d(x, x / 2.0, 0), 1e-12);
  // The arc from 0 to pi keeps only the upper point; the point through the plane is one point.
  const OdGeEllipArc3d upper(OdGePoint3d(), kX, kY, 2.0, 1.0, 0.0, kPi);
  EXPECT_TRUE(
      upper.intersectWith(OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 1, 0)), count, p1, p2));
  // The surviving point was p2 for the full ellipse and is p1 here: hits outside the arc are
  // dropped and the rest move up.
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(x, x / 2.0, 0), 1e-12);
  // This line is perpendicular to the ellipse's plane and pierces it at (2, 0, 0), which happens
  // to lie on the curve.
  EXPECT_TRUE(ellipse.intersectWith(OdGeLine3d(OdGePoint3d(2, 0, -1), kZ), count, p1, p2));
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(2, 0, 0), 1e-12);
}

TEST(GeArcIntersect, EllipseAndPlane) {
  const OdGeEllipArc3d ellipse(OdGePoint3d(), kX, kY, 2.0, 1.0);
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  EXPECT_TRUE(ellipse.intersectWith(OdGePlane(OdGePoint3d(0, 0.5, 0), kY), count, p1, p2));
  EXPECT_EQ(count, 2);
  // The order of the two points is left open here: only the size of x is checked, and that the
  // second point mirrors the first.
  EXPECT_NEAR(std::fabs(p1.x), std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(p1.y, 0.5, 1e-12);
  EXPECT_NEAR(p2.x, -p1.x, 1e-12);
  EXPECT_FALSE(ellipse.intersectWith(OdGePlane(OdGePoint3d(0, 0, 1), kZ), count, p1, p2));
}

// The curves are compared as seen along the given direction, but each result lies on its own
// curve: the arc points at z = 0 and the line points at z = 3. The results are paired, so arc1 and
// line1 share x and y.
TEST(GeArcIntersect, ProjectedIntersection) {
  // The circle at z = 0 and a line at height 3, seen from above.
  const OdGeCircArc3d circle;
  const OdGeLineSeg3d line(OdGePoint3d(0.5, -2, 3), OdGePoint3d(0.5, 2, 3));
  int count = 0;
  OdGePoint3d arc1;
  OdGePoint3d arc2;
  OdGePoint3d line1;
  OdGePoint3d line2;
  EXPECT_TRUE(circle.projIntersectWith(line, kZ, count, arc1, arc2, line1, line2));
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(arc1.x, 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(arc1.y), kRoot075, 1e-9);
  EXPECT_NEAR(arc1.z, 0.0, 1e-9);
  EXPECT_NEAR(line1.x, 0.5, 1e-9);
  EXPECT_NEAR(line1.y, arc1.y, 1e-9);
  EXPECT_NEAR(line1.z, 3.0, 1e-9);
  EXPECT_NEAR(arc2.y, -arc1.y, 1e-9);
  // Seen edge-on the circle is a segment: no intersection.
  EXPECT_FALSE(circle.projIntersectWith(line, kX, count, arc1, arc2, line1, line2));
  EXPECT_EQ(count, 0);

  // The same with an ellipse and a segment below it at z = -4, to show that the line points keep
  // their own height on that side too.
  const OdGeEllipArc3d ellipse(OdGePoint3d(), kX, kY, 2.0, 1.0);
  const OdGeLineSeg3d across(OdGePoint3d(-5, 0.5, -4), OdGePoint3d(5, 0.5, -4));
  EXPECT_TRUE(ellipse.projIntersectWith(across, kZ, count, arc1, arc2, line1, line2));
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(std::fabs(arc1.x), std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(line1.z, -4.0, 1e-9);
}

TEST(GeArcIntersect, ClosestPointToPlane) {
  const OdGeCircArc3d circle(OdGePoint3d(), kZ, 2.0);
  OdGePoint3d onPlane;
  // For a parallel plane the points of the circle are equally far away, and the start point is the
  // one returned. onPlane receives its foot on the plane, here 5 higher.
  expectNear(circle.closestPointToPlane(OdGePlane(OdGePoint3d(0, 0, 5), kZ), onPlane),
             circle.startPoint());
  expectNear(onPlane, circle.startPoint() + OdGeVector3d(0, 0, 5));
  expectNear(circle.closestPointToPlane(OdGePlane(OdGePoint3d(3, 0, 0), kX), onPlane),
             OdGePoint3d(2, 0, 0));
  expectNear(onPlane, OdGePoint3d(3, 0, 0));
  // A crossing plane gives a point of the arc on it.
  const OdGePoint3d crossing =
      circle.closestPointToPlane(OdGePlane(OdGePoint3d(1, 0, 0), kX), onPlane);
  EXPECT_NEAR(crossing.x, 1.0, 1e-12);
  expectNear(onPlane, crossing);
  // The quarter arc away from the plane: the nearer end point.
  const OdGeCircArc3d quarter(OdGePoint3d(), kZ, kX, 1.0, kPi / 2.0, kPi);
  expectNear(quarter.closestPointToPlane(OdGePlane(OdGePoint3d(3, 0, 0), kX), onPlane),
             OdGePoint3d(0, 1, 0));

  const OdGeEllipArc3d ellipse(OdGePoint3d(), kX, kY, 2.0, 1.0);
  expectNear(ellipse.closestPointToPlane(OdGePlane(OdGePoint3d(5, 0, 0), kX), onPlane),
             OdGePoint3d(2, 0, 0), 1e-12);
  expectNear(onPlane, OdGePoint3d(5, 0, 0), 1e-12);
  expectNear(ellipse.closestPointToPlane(OdGePlane(OdGePoint3d(0, 0, 4), kZ), onPlane),
             OdGePoint3d(0, 0, 0));
}

// The arc covers only the angles 0 to 1, yet the test is against the whole ellipse: (-1.5, 0, 0)
// is inside, with 1.5² / 4 = 0.5625. A point off the ellipse's plane is never inside, even
// directly above the interior.
TEST(GeArcIntersect, EllipseIsInside) {
  const OdGeEllipArc3d ellipse(OdGePoint3d(), kX, kY, 2.0, 1.0, 0.0, 1.0);
  EXPECT_TRUE(ellipse.isInside(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(ellipse.isInside(OdGePoint3d(-1.5, 0, 0)));
  EXPECT_FALSE(ellipse.isInside(OdGePoint3d(0, 1.5, 0)));
  EXPECT_FALSE(ellipse.isInside(OdGePoint3d(0.5, 0, 1)));
}

} // namespace
