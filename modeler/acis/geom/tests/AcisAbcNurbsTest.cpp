#include "modeler/acis/geom/ABc_KnotVector.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ACIS;

constexpr double kPi = 3.141592653589793;

std::vector<double> knotsOf(const ABc_KnotVector& vector) {
  return std::vector<double>(vector.knots(), vector.knots() + vector.numKnots());
}

// A clamped cubic with one interior knot of multiplicity 1 and one of 2.
OdGeNurbCurve3d cubicCurve() {
  OdGePoint3dArray points;
  for (int i = 0; i < 7; ++i)
    points.append(OdGePoint3d(i, std::sin(i), 0.5 * i * i));
  const double knots[] = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
  return OdGeNurbCurve3d(3, OdGeKnotVector(11, knots), points, OdGeDoubleArray());
}

OdGeEllipArc3d ellipse() {
  return OdGeEllipArc3d(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 3.0,
                        2.0);
}

TEST(AbcNurbs, KnotVectorQueries) {
  const double clamped[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  const ABc_KnotVector cubic(4, 4, clamped);
  EXPECT_EQ(cubic.numKnots(), 9);
  EXPECT_EQ(cubic.startParam(), 0.0);
  EXPECT_EQ(cubic.endParam(), 2.0);
  EXPECT_EQ(cubic.multiplicity(0), 4);
  EXPECT_EQ(cubic.multiplicity(4), 1);
  EXPECT_EQ(cubic.knotAt(-1), -9999.0);
  EXPECT_EQ(cubic.knotAt(9), -9999.0);
  // Spans: the end (and within 1e-6 of the range below it) is the last span, n.
  EXPECT_EQ(cubic.findSpan(0.0), 3);
  EXPECT_EQ(cubic.findSpan(1.5), 4);
  EXPECT_EQ(cubic.findSpan(2.0), 4);
  EXPECT_EQ(cubic.findSpan(2.0 - 1e-7), 4);
  EXPECT_EQ(cubic.findSpan(2.5), -1);
  // The basis functions sum to 1 and their derivatives to 0.
  double basis[4];
  ASSERT_EQ(cubic.basisFunctions(0.7, basis), 3);
  EXPECT_NEAR(basis[0] + basis[1] + basis[2] + basis[3], 1.0, 1e-14);
  EXPECT_EQ(cubic.basisFunctions(0.7, nullptr), -1);
  ABc_Rows table;
  ASSERT_EQ(cubic.basisDerivatives(0.7, 2, table), 3);
  ASSERT_EQ(table.size(), 3u);
  for (int d = 1; d <= 2; ++d)
    EXPECT_NEAR(table[d][0] + table[d][1] + table[d][2] + table[d][3], 0.0, 1e-12);
  // One control point: an empty vector.
  const ABc_KnotVector single(0, 2, clamped);
  EXPECT_EQ(single.numKnots(), 0);
  EXPECT_EQ(single.endParam(), 0.0);

  // Reversal and re-ranging are exact.
  const double a[] = {0, 0, 1, 3, 3};
  ABc_KnotVector reversed(2, 2, a);
  reversed.reverse();
  EXPECT_EQ(knotsOf(reversed), (std::vector<double>{0, 0, 2, 3, 3}));
  const double b[] = {0, 0, 1, 2, 2};
  ABc_KnotVector ranged(2, 2, b);
  ranged.setRange(10, 20);
  EXPECT_EQ(knotsOf(ranged), (std::vector<double>{10, 10, 15, 20, 20}));
  // A vector without length keeps its knots rather than dividing by zero.
  const double flat[] = {1, 1, 1, 1};
  ABc_KnotVector degenerate(1, 2, flat);
  degenerate.setRange(0, 5);
  EXPECT_EQ(knotsOf(degenerate), (std::vector<double>{1, 1, 1, 1}));
}

TEST(AbcNurbs, CurvesEvaluateLikeTheGeometryLibrary) {
  const OdGeNurbCurve3d source = cubicCurve();
  const ABc_NURBSCurve curve(source);
  EXPECT_EQ(curve.order(), 4);
  EXPECT_EQ(curve.numControlPoints(), 7);
  for (double t : {0.0, 0.4, 1.0, 1.7, 2.5, 3.0}) {
    OdGePoint3d point;
    ASSERT_TRUE(curve.pointAt(t, point));
    EXPECT_TRUE(point.isEqualTo(source.evalPoint(t), OdGeTol(1e-12))) << t;
    OdGeVector3d d[5];
    ASSERT_TRUE(curve.derivatives(t, 4, d));
    OdGeVector3dArray expected;
    source.evalPoint(t, 2, expected);
    EXPECT_TRUE(d[1].isEqualTo(expected[0], OdGeTol(1e-9))) << t;
    EXPECT_TRUE(d[2].isEqualTo(expected[1], OdGeTol(1e-9))) << t;
    EXPECT_TRUE(d[4].isZeroLength()); // above the degree
  }
  OdGeVector3d unused[6];
  EXPECT_FALSE(curve.derivatives(1.0, 5, unused));
  OdGePoint3d outside;
  EXPECT_FALSE(curve.pointAt(3.5, outside));

  // Round trip through the geometry library, and reversal.
  OdGeNurbCurve3d back;
  ASSERT_TRUE(curve.toNurbCurve3d(back));
  EXPECT_TRUE(back.evalPoint(1.3).isEqualTo(source.evalPoint(1.3)));
  ABc_NURBSCurve reversed(curve);
  ASSERT_TRUE(reversed.reverse());
  OdGePoint3d there;
  ASSERT_TRUE(reversed.pointAt(3.0 - 1.3, there));
  EXPECT_TRUE(there.isEqualTo(source.evalPoint(1.3), OdGeTol(1e-12)));

  // Bezier decomposition raises interior knots 1 and 2 to the degree; the shape stays.
  const auto bezier = curve.bezierDecomposition();
  EXPECT_EQ(std::vector<double>(bezier->knots(), bezier->knots() + bezier->numKnots()),
            (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
  for (double t : {0.3, 1.5, 2.9}) {
    OdGePoint3d a;
    OdGePoint3d b;
    ASSERT_TRUE(curve.pointAt(t, a));
    ASSERT_TRUE(bezier->pointAt(t, b));
    EXPECT_TRUE(a.isEqualTo(b, OdGeTol(1e-12))) << t;
  }

  // A cusp (two equal control points at the start of a quadratic) has no tangent there.
  const auto cusp = [] {
    OdGePoint3dArray points;
    points.append(OdGePoint3d(0, 0, 0));
    points.append(OdGePoint3d(0, 0, 0));
    points.append(OdGePoint3d(1, 1, 0));
    const double knots[] = {0, 0, 0, 1, 1, 1};
    return ABc_NURBSCurve(OdGeNurbCurve3d(2, OdGeKnotVector(6, knots), points, OdGeDoubleArray()));
  }();
  EXPECT_TRUE(cusp.unitTangentAt(0.0).isZeroLength());
  EXPECT_NEAR(cusp.unitTangentAt(0.5).length(), 1.0, 1e-12);

  // A line over a bounded interval.
  const OdGeInterval interval(2.0, 4.0);
  const auto line = ABc_NURBSCurve::line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), &interval);
  OdGePoint3d mid;
  ASSERT_TRUE(line->pointAt(3.0, mid));
  EXPECT_TRUE(mid.isEqualTo(OdGePoint3d(1, 0, 0)));
}

TEST(AbcNurbs, ClosedCurvesWrapAroundTheirRange) {
  const ABc_NURBSEllipse circle(
      OdGeEllipArc3d(OdGeCircArc3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 2.0)), -kPi, kPi, 0,
      0, 0, 1);
  ASSERT_TRUE(circle.isClosed());
  OdGePoint3d before;
  OdGePoint3d wrapped;
  ASSERT_TRUE(circle.pointAt(-0.25, before));
  ASSERT_TRUE(circle.pointAt(0.75, wrapped));
  EXPECT_TRUE(before.isEqualTo(wrapped, OdGeTol(1e-12)));
}

TEST(AbcNurbs, EllipsesAreExactRationalQuadratics) {
  struct Case {
    double start;
    double end;
    OdInt32 minSegments;
    OdInt32 segments;
    OdInt32 points;
  };
  const Case cases[] = {
      {-kPi, kPi, 1, 4, 9},          // a full turn
      {0, kPi / 2, 1, 1, 3},         // exactly a quarter
      {0, kPi / 2 + 1e-6, 1, 2, 5},  // a little more
      {0, kPi / 2, 3, 3, 7},         // the minimum raises the count
      {0, kPi / 2, 9, 4, 9},         // a minimum beyond the table is clamped
      {1.0, 1.0 - kPi / 2, 1, 3, 7}, // the end raised by a turn
  };
  const OdGeEllipArc3d e = ellipse();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " " << c.end << " " << c.minSegments);
    const ABc_NURBSEllipse arc(e, c.start, c.end, 1, 0, 0, c.minSegments);
    EXPECT_EQ(arc.segmentCount(), c.segments);
    ASSERT_EQ(arc.numControlPoints(), c.points);
    const double w = std::cos(arc.segmentAngle() / 2.0);
    for (OdInt32 i = 1; i < c.points; i += 2)
      EXPECT_NEAR(arc.controlPoints()[i].weight, w, 1e-15);
    // Knots over the angles; every sample lies on the ellipse at its own angle.
    EXPECT_DOUBLE_EQ(arc.startParam(), c.start);
    EXPECT_NEAR(arc.endParam() - arc.startParam(), arc.segmentAngle() * c.segments, 1e-12);
    OdGeNurbCurve3d nurbs;
    ASSERT_TRUE(arc.toNurbCurve3d(nurbs));
    for (int i = 0; i <= 16; ++i) {
      const double t = arc.startParam() + (arc.endParam() - arc.startParam()) * i / 16.0;
      const OdGePoint3d p = nurbs.evalPoint(t);
      const double x = (p.x - 1.0) / 3.0;
      const double y = (p.y - 2.0) / 2.0;
      EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
    }
  }
  // Range modes: 2 maps onto [lower, upper]; others stay on [0, 1].
  const ABc_NURBSEllipse mapped(e, 0, kPi, 2, 10, 20, 1);
  EXPECT_EQ(mapped.startParam(), 10.0);
  EXPECT_EQ(mapped.endParam(), 20.0);
  const ABc_NURBSEllipse unit(e, 0, kPi, 0, 10, 20, 1);
  EXPECT_EQ(unit.endParam(), 1.0);
}

TEST(AbcNurbs, ToolkitFunctions) {
  EXPECT_EQ(segmentsForAngle(kPi / 2), 1);
  EXPECT_EQ(segmentsForAngle(kPi), 2);
  EXPECT_EQ(segmentsForAngle(4.71238898038469), 3);
  EXPECT_EQ(segmentsForAngle(4.72), 4);

  double lower = -1.0;
  double upper = 3.0;
  bool reversed = false;
  applyIntervalBounds(OdGeInterval(-3.0, 1.0), lower, upper, reversed);
  EXPECT_TRUE(reversed);
  applyIntervalBounds(OdGeInterval(-3.0, 1.0), lower, upper, reversed);
  EXPECT_FALSE(reversed);
  EXPECT_EQ(lower, -3.0);

  for (const OdGeVector3d& v : {OdGeVector3d(1, 2, 3), OdGeVector3d(0, 0, 1),
                                OdGeVector3d(-5, 0.1, 0.2), OdGeVector3d(0.3, -4, 0)})
    EXPECT_NEAR(perpendicularVector(v).dotProduct(v), 0.0, 1e-15);
  OdGeVector3d reference(1, 0, 1);
  OdGeVector3d second;
  OdGeVector3d axis(0, 0, 2);
  completeFrame(reference, second, axis);
  EXPECT_TRUE(reference.isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(second.isEqualTo(OdGeVector3d::kYAxis));
  EXPECT_TRUE(axis.isEqualTo(OdGeVector3d::kZAxis));

  OdGeMatrix3d scaling;
  scalingAcrossDirection(OdGeVector3d::kZAxis, 2.0, scaling, OdGePoint3d(1, 1, 1));
  EXPECT_TRUE((scaling * OdGePoint3d(2, 1, 5)).isEqualTo(OdGePoint3d(3, 1, 5)));
}

TEST(AbcNurbs, SurfacesOfRevolutionSumsAndRows) {
  // A straight profile parallel to the axis revolved a quarter turn: one segment, three points
  // per profile point, the middle one weighted cos 45° and pushed out by 1 / cos 45°.
  const auto profile = ABc_NURBSCurve::line(OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 4));
  const ABc_NURBSSurface quarter(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, *profile, 0, 1, 0,
                                 kPi / 2);
  ASSERT_EQ(quarter.numControlPointsU(), 2);
  ASSERT_EQ(quarter.numControlPointsV(), 3);
  OdGePoint3d corner;
  quarter.controlPoint(0, 1)->toPoint(corner);
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(2, 2, 0)));
  EXPECT_NEAR(quarter.controlPoint(0, 1)->weight, std::cos(kPi / 4), 1e-15);
  OdGeNurbSurface nurbs;
  ASSERT_TRUE(quarter.toNurbSurface(nurbs));
  for (int i = 0; i <= 4; ++i) {
    const OdGePoint3d p = nurbs.evalPoint(OdGePoint2d(0.5, kPi / 2 * i / 4.0));
    EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
    EXPECT_NEAR(p.z, 2.0, 1e-12);
  }
  // Points i outer, j inner.
  OdGePoint3dArray points;
  nurbs.getControlPoints(points);
  EXPECT_TRUE(points[1].isEqualTo(OdGePoint3d(2, 2, 0)));
  EXPECT_TRUE(points[3].isEqualTo(OdGePoint3d(2, 0, 4)));

  // A profile whose middle lies on the axis is revolved at radius 5.
  const auto onAxis = ABc_NURBSCurve::line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
  const ABc_NURBSSurface pole(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, *onAxis, 0, 1, 0, kPi);
  EXPECT_EQ(pole.numControlPointsV(), 5);

  // The sum of two lines is their parallelogram; two rows move a curve by two offsets.
  const auto u = ABc_NURBSCurve::line(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 1, 0));
  const auto v = ABc_NURBSCurve::line(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 5));
  const ABc_NURBSSurface sum(*u, *v, OdGePoint3d(1, 1, 0));
  ASSERT_TRUE(sum.toNurbSurface(nurbs));
  EXPECT_TRUE(nurbs.evalPoint(OdGePoint2d(0.5, 0.5)).isEqualTo(OdGePoint3d(2, 1, 2.5)));
  const ABc_NURBSSurface rows(OdGeVector3d(0, 0, 0), OdGeVector3d(0, 0, 1), 0, 2, *u);
  EXPECT_EQ(rows.numControlPointsU(), 2);
  ASSERT_TRUE(rows.toNurbSurface(nurbs));
  EXPECT_TRUE(nurbs.evalPoint(OdGePoint2d(1, 0.5)).isEqualTo(OdGePoint3d(2, 1, 0.5)));
}

} // namespace
