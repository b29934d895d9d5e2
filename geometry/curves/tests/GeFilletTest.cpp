/*
 * Builds fillet arcs between pairs of curves with OdGeCircArc3d::set and compares them with
 * tangent points, sweeps and parameters worked out by hand. The two parameters go in as starting
 * values and come back as the tangent positions on the first and second curve, so they are
 * initialised before each call. Success is asserted before the geometry is read, because a failed
 * call leaves the arc and both parameters as they were.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/testsupport/GeExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

const OdGeVector3d kX(1.0, 0.0, 0.0);
const OdGeVector3d kY(0.0, 1.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);

// The difference is not wrapped into a smaller range, so a fillet going the long way round shows
// as 1.5 pi and not as pi / 2.
double sweepOf(const OdGeCircArc3d& arc) {
  return arc.endAng() - arc.startAng();
}

TEST(GeFillet, TwoCircles) {
  const OdGeCircArc3d first(OdGePoint3d(0, 0, 0), kZ, kX, 2.0, 0.0, 2.0 * kPi);
  const OdGeCircArc3d second(OdGePoint3d(2, 0, 0), kZ, kX, 2.0, 0.0, 2.0 * kPi);
  const double root5 = std::sqrt(5.0);
  // The sign of the radius makes no difference for these circles: both values must give the same
  // arc, with a positive stored radius.
  for (double radius : {0.5, -0.5}) {
    SCOPED_TRACE(radius);
    OdGeCircArc3d fillet;
    double param1 = 0.0;
    double param2 = 0.0;
    bool success = false;
    fillet.set(first, second, radius, param1, param2, success);
    ASSERT_TRUE(success);
    // The centre is 2 - 0.5 = 1.5 from both circle centres (1 + 1.25 = 1.5 squared), so the fillet
    // lies inside both circles. Scaling it by 2 / 1.5 from the origin gives the start point on the
    // first circle.
    expectNear(fillet.center(), OdGePoint3d(1, std::sqrt(1.25), 0), 1e-12);
    EXPECT_DOUBLE_EQ(fillet.radius(), 0.5);
    expectNear(fillet.normal(), kZ);
    expectNear(fillet.startPoint(), OdGePoint3d(4.0 / 3.0, 2.0 * root5 / 3.0, 0), 1e-12);
    expectNear(fillet.endPoint(), OdGePoint3d(2.0 / 3.0, 2.0 * root5 / 3.0, 0), 1e-12);
    EXPECT_NEAR(sweepOf(fillet), std::acos(1.0 / 9.0), 1e-12);
    EXPECT_NEAR(sweepOf(fillet), 1.459455, 1e-6);
    EXPECT_NEAR(param1, 0.841069, 1e-6);
    EXPECT_NEAR(param2, 2.300524, 1e-6);
  }
}

TEST(GeFillet, CircleAndLineInBothOrders) {
  const OdGeCircArc3d circle(OdGePoint3d(0, 0, 0), kZ, kX, 2.0, 0.0, 2.0 * kPi);
  const OdGeLine3d line(OdGePoint3d(0, 1, 0), kX);
  const double root2 = std::sqrt(2.0);
  struct Row {
    bool lineFirst;
  };
  for (const Row row : {Row{false}, Row{true}}) {
    SCOPED_TRACE(row.lineFirst);
    OdGeCircArc3d fillet;
    double param1 = 0.0;
    double param2 = 0.0;
    bool success = false;
    if (row.lineFirst)
      fillet.set(line, circle, 0.5, param1, param2, success);
    else
      fillet.set(circle, line, 0.5, param1, param2, success);
    ASSERT_TRUE(success);
    expectNear(fillet.center(), OdGePoint3d(root2, 0.5, 0), 1e-12);
    // The arc starts on the circle and ends on the line in both argument orders; only the two
    // parameters swap places with the curves.
    expectNear(fillet.startPoint(), OdGePoint3d(4.0 * root2 / 3.0, 2.0 / 3.0, 0), 1e-12);
    expectNear(fillet.endPoint(), OdGePoint3d(root2, 1, 0), 1e-12);
    EXPECT_NEAR(sweepOf(fillet), std::acos(1.0 / 3.0), 1e-12);
    const double arcParam = row.lineFirst ? param2 : param1;
    const double lineParam = row.lineFirst ? param1 : param2;
    EXPECT_NEAR(arcParam, std::atan(1.0 / (2.0 * root2)), 1e-12);
    EXPECT_NEAR(lineParam, root2, 1e-12);
  }
}

TEST(GeFillet, TwoLinesHintsChooseQuadrant) {
  const OdGeLine3d xAxis(OdGePoint3d(0, 0, 0), kX);
  const OdGeLine3d yAxis(OdGePoint3d(0, 0, 0), kY);
  struct Row {
    double hint1;
    double hint2;
    OdGePoint3d center;
    double sweep;
    OdGePoint3d end;
  };
  // The arc runs counterclockwise from the x axis to the y axis. About (1, -1) that is from 90 to
  // 180 degrees, a quarter turn; about (1, 1) it is from 270 to 540 degrees, three quarters.
  const Row rows[] = {{5, -5, OdGePoint3d(1, -1, 0), kPi / 2.0, OdGePoint3d(0, -1, 0)},
                      {5, 5, OdGePoint3d(1, 1, 0), 1.5 * kPi, OdGePoint3d(0, 1, 0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hint2);
    OdGeCircArc3d fillet;
    double param1 = row.hint1;
    double param2 = row.hint2;
    bool success = false;
    fillet.set(xAxis, yAxis, 1.0, param1, param2, success);
    ASSERT_TRUE(success);
    expectNear(fillet.center(), row.center, 1e-12);
    expectNear(fillet.startPoint(), OdGePoint3d(1, 0, 0), 1e-12);
    expectNear(fillet.endPoint(), row.end, 1e-12);
    EXPECT_NEAR(sweepOf(fillet), row.sweep, 1e-12);
    EXPECT_NEAR(param1, 1.0, 1e-12);
    EXPECT_NEAR(param2, row.end.y, 1e-12);
  }
}

TEST(GeFillet, FailuresLeaveEverythingUnchanged) {
  const OdGeCircArc3d circle(OdGePoint3d(0, 0, 0), kZ, 2.0);
  struct Row {
    const char* name;
    const OdGeCurve3d* first;
    const OdGeCurve3d* second;
  };
  const OdGeLine3d xAxis(OdGePoint3d(0, 0, 0), kX);
  const OdGeLine3d parallel(OdGePoint3d(0, 3, 0), kX);
  const OdGeLine3d crossing(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 1));
  // The segment covers y from 3 to 4, while an arc of radius 0.5 touches the two axes 0.5 from the
  // origin, so its tangent point misses the segment.
  const OdGeLineSeg3d shortSegment(OdGePoint3d(0, 3, 0), OdGePoint3d(0, 4, 0));
  const OdGeEllipArc3d ellipse;
  const Row rows[] = {{"parallel lines", &xAxis, &parallel},
                      {"line crossing the plane", &circle, &crossing},
                      {"tangent point off the segment", &xAxis, &shortSegment},
                      {"elliptical arc", &circle, &ellipse}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeCircArc3d fillet(OdGePoint3d(7, 7, 7), kZ, 3.0);
    const OdGeCircArc3d before(fillet);
    double param1 = 1.25;
    double param2 = -1.5;
    // Starts as true so that the check below proves the call wrote false.
    bool success = true;
    fillet.set(*row.first, *row.second, 0.5, param1, param2, success);
    EXPECT_FALSE(success);
    // Zero tolerances demand an exact match, so even a rounding-sized change to the arc would
    // fail.
    EXPECT_TRUE(fillet.isEqualTo(before, OdGeTol(0.0, 0.0)));
    EXPECT_EQ(param1, 1.25);
    EXPECT_EQ(param2, -1.5);
  }
}

} // namespace
