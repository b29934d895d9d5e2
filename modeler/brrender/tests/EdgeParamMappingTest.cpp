#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

using brtest::handleOn;
constexpr double kPi = std::numbers::pi;
const OdGePoint3d kOrigin(0.0, 0.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);
const OdGeVector3d kX(1.0, 0.0, 0.0);

struct Isolines {
  brtest::Model model;
  wrEdgeCache cache{handleOn<OdBrBrep>(&model)};

  void attach(wrSurface& surface) {
    surface.m_isolineMode = true;
    surface.m_pEdgeCache = &cache;
    surface.m_approxTol = 0.01;
  }
  // The working entry, emptied for the next edge.
  void nextEdge() { cache.addEdge(OdBrEdge(), false); }
};

std::unique_ptr<wrCylinder> cylinder() {
  return std::make_unique<wrCylinder>(
      new OdGeCylinder(1.0, kOrigin, kZ, kX, OdGeInterval(0.0, 2.0), -kPi, kPi));
}

TEST(EdgeParamMapping, ClosedCircleOnCylinderIsRefinedAtTheSeam) {
  Isolines iso;
  auto side = cylinder();
  iso.attach(*side);
  iso.nextEdge();
  const OdGeCircArc3d circle(OdGePoint3d(0.0, 0.0, 1.0), kZ, 1.0);
  const OdGePoint3d start(-1.0, 0.0, 1.0); // on the seam of the cylinder
  OdGePoint2dArray polyline;
  side->mapEdge(start, start, true, true, circle, nullptr, &polyline);

  const auto& points = iso.cache.currentPoints();
  const auto& params = iso.cache.currentParams();
  ASSERT_GE(points.length(), 6u);
  ASSERT_EQ(polyline.length(), points.length());
  ASSERT_EQ(params.length(), points.length());
  EXPECT_NEAR(params.last() - params[0], 2.0 * kPi, 1e-9); // t1 = t0 + 2π
  OdGeInterval u;
  OdGeInterval v;
  side->surface().getEnvelope(u, v);
  for (OdUInt32 i = 0; i < polyline.length(); ++i) {
    SCOPED_TRACE(i);
    // Within the refinement's 3D tolerance: a pair next to the seam is snapped onto it.
    EXPECT_TRUE(side->surface().evalPoint(polyline[i]).isEqualTo(points[i], OdGeTol(1e-4)));
    if (i == 0)
      continue;
    // No pair jumps across the seam unless it was stretched onto the seam's two ends.
    const double dv = std::fabs(polyline[i].y - polyline[i - 1].y);
    if (dv > side->jumpV()) {
      EXPECT_NEAR(std::min(polyline[i].y, polyline[i - 1].y), v.lowerBound(), 1e-9);
      EXPECT_NEAR(std::max(polyline[i].y, polyline[i - 1].y), v.upperBound(), 1e-9);
    }
  }

  // A second face using the edge gets the same samples, including those inserted above.
  wrPlane cap(new OdGePlane(OdGePoint3d(0.0, 0.0, 1.0), kZ));
  iso.attach(cap);
  const OdUInt32 count = points.length();
  OdGePoint2dArray onCap;
  cap.mapEdge(start, start, true, false, circle, nullptr, &onCap);
  EXPECT_EQ(iso.cache.currentPoints().length(), count);
  EXPECT_EQ(onCap.length(), count);
}

TEST(EdgeParamMapping, OpenArcMovedByWholeTurns) {
  Isolines iso;
  wrPlane plane(new OdGePlane(kOrigin, kZ));
  iso.attach(plane);
  iso.nextEdge();
  const OdGeCircArc3d circle(kOrigin, kZ, 1.0);
  // The second vertex has the smaller parameter: t1 goes up by a turn.
  const OdGePoint3d from(std::cos(5.0), std::sin(5.0), 0.0);
  const OdGePoint3d to(std::cos(1.0), std::sin(1.0), 0.0);
  plane.mapEdge(from, to, true, true, circle, nullptr, nullptr); // the cache only
  const auto& params = iso.cache.currentParams();
  ASSERT_GE(params.length(), 6u);
  EXPECT_NEAR(params.last() - params[0], 2.0 * kPi - 4.0, 1e-9);
  for (OdUInt32 i = 1; i < params.length(); ++i)
    EXPECT_GT(params[i], params[i - 1]);
  EXPECT_TRUE(iso.cache.currentPoints()[0].isEqualTo(from, OdGeTol(1e-9)));
  EXPECT_TRUE(iso.cache.currentPoints().last().isEqualTo(to, OdGeTol(1e-9)));

  // Seen against the loop's sense the polyline runs from the end to the start.
  OdGePoint2dArray polyline;
  plane.mapEdge(from, to, true, false, circle, nullptr, &polyline);
  ASSERT_EQ(polyline.length(), params.length());
  EXPECT_TRUE(plane.surface().evalPoint(polyline[0]).isEqualTo(to, OdGeTol(1e-9)));
}

// A spline edge whose end vertex has the smaller curve parameter, without a parameter curve: in
// either loop sense the polyline starts at the loop's start point and runs along the curve.
TEST(EdgeParamMapping, ReversedSplineEdgeRunsAlongTheCurve) {
  OdGePoint3dArray control;
  control.append(OdGePoint3d(0, 0, 0));
  control.append(OdGePoint3d(1, 1, 0));
  control.append(OdGePoint3d(2, 0, 0));
  OdGeKnotVector knots;
  for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  const OdGeNurbCurve3d spline(2, knots, control);
  const OdGePoint3d high(2, 0, 0); // parameter 1
  const OdGePoint3d low(0, 0, 0);  // parameter 0
  struct Case {
    const OdGePoint3d& p0;
    const OdGePoint3d& p1;
    bool sameSense;
    bool loopSense;
    const OdGePoint3d& loopStart;
  };
  const Case cases[] = {
      {high, low, true, true, high},
      {high, low, true, false, low},
      {low, high, false, false, high},
      {low, high, false, true, low},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sameSense << c.loopSense);
    Isolines iso;
    wrPlane plane(new OdGePlane(kOrigin, kZ));
    iso.attach(plane);
    iso.nextEdge();
    OdGePoint2dArray polyline;
    plane.mapEdge(c.p0, c.p1, c.sameSense, c.loopSense, spline, nullptr, &polyline);
    ASSERT_GE(polyline.length(), 3u);
    EXPECT_TRUE(plane.surface().evalPoint(polyline[0]).isEqualTo(c.loopStart, OdGeTol(1e-9)));
    // Curve parameters of the points: strictly monotone, away from the loop's start.
    const double direction = c.loopStart.isEqualTo(low) ? 1.0 : -1.0;
    double previous = spline.paramOf(plane.surface().evalPoint(polyline[0]));
    for (OdUInt32 i = 1; i < polyline.length(); ++i) {
      const OdGePoint3d p = plane.surface().evalPoint(polyline[i]);
      EXPECT_NEAR(p.distanceTo(spline.closestPointTo(p)), 0.0, 1e-9) << i;
      const double t = spline.paramOf(p);
      EXPECT_GT(direction * (t - previous), 0.0) << i;
      previous = t;
    }
  }
}

TEST(EdgeParamMapping, WrapArcParams) {
  const OdGeCircArc3d circle(kOrigin, kZ, 1.0);
  OdGeInterval range;
  circle.getInterval(range);
  const double low = range.lowerBound();
  const double high = range.upperBound();
  const double turn = 2.0 * kPi;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double t0, t1, expected0, expected1;
  };
  const Case cases[] = {
      {low - 3.0, low - 2.0, low - 3.0 + turn, low - 2.0 + turn}, // below the interval
      {low - 1.0, low + 0.5, low - 1.0, low + 0.5}, // up a turn would end beyond: back again
      {low + 1.0, low + 2.0, low + 1.0, low + 2.0},
      {high - 1.0, high + 1.0, high - 1.0 - turn, high + 1.0 - turn}, // end beyond it
      {inf, 1.0, inf, 1.0},                                           // no value to step: left
      {1.0, -inf, 1.0, -inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t0 << "," << c.t1);
    double t0 = c.t0;
    double t1 = c.t1;
    wrWrapArcParams(t0, t1, circle);
    const auto expectNear = [](double actual, double expected) {
      if (std::isinf(expected))
        EXPECT_EQ(actual, expected);
      else
        EXPECT_NEAR(actual, expected, 1e-12);
    };
    expectNear(t0, c.expected0);
    expectNear(t1, c.expected1);
  }
  const OdGeLineSeg3d line(kOrigin, OdGePoint3d(1.0, 0.0, 0.0));
  double t0 = -7.0;
  double t1 = 9.0;
  wrWrapArcParams(t0, t1, line);
  EXPECT_EQ(t0, -7.0);
  EXPECT_EQ(t1, 9.0);
}

TEST(EdgeParamMapping, RefineSeamsOnCollapsedSidesAndOutOfStep) {
  Isolines iso;
  wrSphere sphere(new OdGeSphere(1.0, kOrigin));
  iso.attach(sphere);
  OdGeInterval u;
  OdGeInterval v;
  sphere.surface().getEnvelope(u, v);
  const OdGePoint3d pole = sphere.surface().evalPoint(OdGePoint2d(u.upperBound(), 0.0));
  const OdGeLineSeg3d line(kOrigin, OdGePoint3d(1.0, 0.0, 0.0));

  // All samples one point (a pole): the jump is stretched over the whole interval, not bisected.
  OdGePoint2dArray polyline;
  polyline.append(OdGePoint2d(u.upperBound(), -3.0));
  polyline.append(OdGePoint2d(u.upperBound(), 3.0));
  OdArray<OdGePoint3d> points;
  points.append(pole);
  points.append(pole);
  OdArray<double> params;
  params.append(0.0);
  params.append(1.0);
  sphere.refineSeams(polyline, points, params, line);
  ASSERT_EQ(polyline.length(), 2u);
  EXPECT_EQ(polyline[0].y, v.lowerBound());
  EXPECT_EQ(polyline[1].y, v.upperBound());

  // A left-out failed inversion puts the arrays out of step: nothing is paired or changed.
  OdGePoint2dArray shorter;
  shorter.append(OdGePoint2d(u.upperBound(), -3.0));
  shorter.append(OdGePoint2d(u.upperBound(), 3.0));
  points.append(pole);
  params.append(2.0);
  sphere.refineSeams(shorter, points, params, line);
  ASSERT_EQ(shorter.length(), 2u);
  EXPECT_EQ(shorter[0].y, -3.0);
  EXPECT_EQ(shorter[1].y, 3.0);
  EXPECT_EQ(points.length(), 3u);

  // Without an edge cache there is nowhere to keep the samples.
  wrPlane plane(new OdGePlane(kOrigin, kZ));
  const OdGeCircArc3d circle(kOrigin, kZ, 1.0);
  try {
    plane.mapEdge(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 0), true, true, circle, nullptr, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNullObjectPointer);
  }
}

} // namespace
