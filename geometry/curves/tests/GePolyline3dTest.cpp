/*
 * Exercises a polyline whose parameter is the distance walked along its vertices, so lengths,
 * parameters and points can be checked by hand. Two helpers build the shapes, and most tests share
 * the same elbow of segments 3 and 4. Bad input is probed in two modes: without a GeErrorRecorder
 * an error surfaces as an exception, while a live recorder collects the codes and lets the call
 * return a fallback value. Where a recorder appears in a test, its position therefore decides
 * which calls it covers. Index errors on fit points throw in both modes.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

OdGePolyline3d polylineOf(std::initializer_list<OdGePoint3d> vertices) {
  const std::vector<OdGePoint3d> points(vertices);
  return OdGePolyline3d(static_cast<OdInt32>(points.size()), points.data());
}

// Vertices (0,0,0), (3,0,0), (3,4,0): segments 3 and 4 long, parameters [0, 7].
OdGePolyline3d elbow() {
  return polylineOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
}

TEST(GePolyline3d, ParameterIsTheArcLength) {
  const OdGePolyline3d polyline = elbow();
  OdGeInterval interval;
  polyline.getInterval(interval);
  EXPECT_TRUE(interval.isBounded());
  EXPECT_EQ(interval.lowerBound(), 0.0);
  EXPECT_EQ(interval.upperBound(), 7.0);
  struct Row {
    double param;
    OdGePoint3d point;
  };
  // Parameter 5 lies 2 past the corner at 3, hence (3, 2, 0). The last row is 5e-11 beyond the end
  // and still gives the last vertex, whereas 8 further down is refused.
  const Row rows[] = {
      {0, {0, 0, 0}}, {1.5, {1.5, 0, 0}}, {3, {3, 0, 0}},
      {5, {3, 2, 0}}, {7, {3, 4, 0}},     {7 + 5e-11, {3, 4, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.param);
    expectNear(polyline.evalPoint(row.param), row.point);
  }
  // The nearest point is (3, 1, 0) on the second segment: 3 for the first segment plus 1 along the
  // second gives 4.
  EXPECT_EQ(polyline.paramOf(OdGePoint3d(4, 1, 0)), 4.0);
  // A point before the start is clamped to the first vertex, so no negative parameter comes back.
  EXPECT_EQ(polyline.paramOf(OdGePoint3d(-1, -1, 0)), 0.0);
  EXPECT_EQ(polyline.length(), 7.0);
  EXPECT_EQ(polyline.length(2, 6), 4.0);
  // Because the parameter is itself a length, walking 2.5 from 1 ends at 3.5; the false flag walks
  // backwards, from 5 to 2.5.
  EXPECT_EQ(polyline.paramAtLength(1, 2.5), 3.5);
  EXPECT_EQ(polyline.paramAtLength(5, 2.5, false), 2.5);
  expectNear(polyline.closestPointTo(OdGePoint3d(4, 1, 0)), OdGePoint3d(3, 1, 0));
  EXPECT_NEAR(polyline.distanceTo(OdGePoint3d(4, 1, 0)), 1.0, 1e-15);
  EXPECT_TRUE(polyline.isOn(OdGePoint3d(3, 4, 0)));
  EXPECT_FALSE(polyline.isClosed());

  // From here errors are recorded instead of thrown. Parameters outside [0, 7] give the origin,
  // and a reversed length range gives the signed difference 2 - 6 = -4; the three calls report one
  // code apiece.
  GeErrorRecorder recorder;
  EXPECT_EQ(polyline.evalPoint(8), OdGePoint3d::kOrigin);
  EXPECT_EQ(polyline.evalPoint(-1), OdGePoint3d::kOrigin);
  EXPECT_EQ(polyline.length(6, 2), -4.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>(3, eInvalidInput));
}

TEST(GePolyline3d, EvaluationWithDerivatives) {
  const OdGePolyline3d polyline = elbow();
  OdGeVector3dArray derivatives;
  // The derivative has length 1 because the parameter is arc length; on a segment it is simply the
  // unit direction.
  expectNear(polyline.evalPoint(2, 1, derivatives), OdGePoint3d(2, 0, 0));
  ASSERT_EQ(derivatives.length(), 1u);
  expectNear(derivatives[0], OdGeVector3d(1, 0, 0));
  expectNear(polyline.evalPoint(5, 2, derivatives), OdGePoint3d(3, 2, 0));
  ASSERT_EQ(derivatives.length(), 2u);
  expectNear(derivatives[0], OdGeVector3d(0, 1, 0));
  // A straight segment has no second derivative, so this one is compared without a tolerance.
  EXPECT_EQ(derivatives[1], OdGeVector3d(0, 0, 0));
  // The end of the last segment belongs to it.
  expectNear(polyline.evalPoint(7, 1, derivatives), OdGePoint3d(3, 4, 0));
  expectNear(derivatives[0], OdGeVector3d(0, 1, 0));
  expectNear(polyline.evalPoint(2, 0, derivatives), OdGePoint3d(2, 0, 0));
  EXPECT_TRUE(derivatives.isEmpty());
  // A negative count gives no derivatives, as for every curve.
  derivatives.append(OdGeVector3d(9, 9, 9));
  // The stale (9, 9, 9) entry shows that the call empties the array itself and does not merely
  // leave it alone.
  expectNear(polyline.evalPoint(2, -1, derivatives), OdGePoint3d(2, 0, 0));
  EXPECT_TRUE(derivatives.isEmpty());

  // A repeated vertex: skipped with derivatives, so the point where it sits takes the
  // direction of the segment after it.
  const OdGePolyline3d repeated = polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // The segment lengths are 1, 0 and 1, so both copies of (1, 0, 0) sit at parameter 1 and plain
  // evaluation gives the same point for either.
  expectNear(repeated.evalPoint(1), OdGePoint3d(1, 0, 0));
  expectNear(repeated.evalPoint(1, 1, derivatives), OdGePoint3d(1, 0, 0));
  expectNear(derivatives[0], OdGeVector3d(0, 1, 0));
  expectNear(repeated.evalPoint(0.5, 1, derivatives), OdGePoint3d(0.5, 0, 0));
  expectNear(derivatives[0], OdGeVector3d(1, 0, 0));
}

TEST(GePolyline3d, Equality) {
  const OdGePolyline3d polyline = elbow();
  EXPECT_TRUE(polyline.isEqualTo(polyline));
  EXPECT_TRUE(polyline.isEqualTo(elbow()));
  // A vertex 1e-9 away counts as different and one 1e-11 away as equal, so the default tolerance
  // lies between the two.
  EXPECT_FALSE(polyline.isEqualTo(polylineOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 1e-9}})));
  EXPECT_TRUE(polyline.isEqualTo(polylineOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 1e-11}})));
  EXPECT_FALSE(polyline.isEqualTo(polylineOf({{0, 0, 0}, {3, 0, 0}})));
  // Another kind of curve is unequal even where it traces the elbow's first segment.
  EXPECT_FALSE(polyline.isEqualTo(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0))));
}

TEST(GePolyline3d, Planarity) {
  // The origin and normal are read only for planar rows; the others leave them empty.
  struct Row {
    const char* name;
    OdGePolyline3d polyline;
    bool planar;
    OdGePoint3d origin;
    OdGeVector3d normal;
  };
  // In the second row the steps (1, 0, 0) and (0, 1, 0) give the normal (0, 0, 1), and the final
  // vertex at z = 5 goes unnoticed. In the third row the vertex at z = 1 has another one after it,
  // so it is tested and the answer is false. A repeated point has no direction at all and falls
  // back to the Z axis.
  const Row rows[] = {
      {"elbow", elbow(), true, {0, 0, 0}, {0, 0, 1}},
      // The last vertex is not tested.
      {"last vertex off the plane",
       polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 5}}),
       true,
       {0, 0, 0},
       {0, 0, 1}},
      {"middle vertex off the plane",
       polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 0}}),
       false,
       {},
       {}},
      // No turn: the normal is the perpendicular vector of the first step.
      {"collinear",
       polylineOf({{1, 1, 1}, {1, 3, 1}, {1, 5, 1}}),
       true,
       {1, 1, 1},
       OdGeVector3d(0, 2, 0).perpVector()},
      {"one point repeated", polylineOf({{2, 2, 2}, {2, 2, 2}}), true, {2, 2, 2}, {0, 0, 1}},
      {"empty", OdGePolyline3d(), false, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePlane plane;
    // An assertion, not an expectation, because the plane read below has a meaning only when the
    // answer was the expected one.
    ASSERT_EQ(row.polyline.isPlanar(plane), row.planar);
    if (!row.planar)
      continue;
    expectNear(plane.pointOnPlane(), row.origin);
    expectNear(plane.normal(), row.normal);
  }
}

TEST(GePolyline3d, Linearity) {
  OdGeLine3d line;
  ASSERT_TRUE(polylineOf({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}).isLinear(line));
  expectNear(line.pointOnLine(), OdGePoint3d(0, 0, 0));
  EXPECT_TRUE(line.direction().isParallelTo(OdGeVector3d(1, 1, 1)));
  EXPECT_FALSE(elbow().isLinear(line));
  // A closed chain has no direction from its ends; there and back again is still on a line.
  EXPECT_FALSE(polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}).isLinear(line));
  // The ends coincide here as well, yet the answer is true: the three points share the X axis,
  // while the triangle above leaves it.
  EXPECT_TRUE(polylineOf({{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}).isLinear(line));
  // The point (5, 0, 0) is beyond the chain, which reaches x = 2, so this checks the direction of
  // the unbounded line.
  EXPECT_TRUE(line.isOn(OdGePoint3d(5, 0, 0)));
  // An empty polyline throws instead of answering false, so a caller has to know that there are
  // vertices before asking.
  try {
    OdGePolyline3d().isLinear(line);
    ADD_FAILURE() << "an empty polyline must throw";
  } catch (const OdError_InvalidIndex&) {
  }
}

TEST(GePolyline3d, AreaOfTheOutline) {
  // The first vertex is repeated to close the outline. With four sides of length 1 the parameters
  // run from 0 to 4, one unit per side.
  const OdGePolyline3d square = polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
  EXPECT_TRUE(square.isClosed());
  double area = 0.0;
  ASSERT_TRUE(square.area(0, 4, area));
  EXPECT_NEAR(area, 1.0, 1e-15);
  // Equal bounds on a closed outline mean one full turn, not an empty range.
  ASSERT_TRUE(square.area(2, 2, area));
  EXPECT_NEAR(area, 1.0, 1e-15);
  // From the start to the far corner: the triangle under the diagonal.
  ASSERT_TRUE(square.area(0, 2, area));
  EXPECT_NEAR(area, 0.5, 1e-15);
  // From the middle of the first side: the triangle (0.5, 0), (1, 0), (1, 1).
  ASSERT_TRUE(square.area(0.5, 2, area));
  EXPECT_NEAR(area, 0.25, 1e-15);
  // The third vertex is lifted to z = 1, so the outline has no plane and the area is refused with
  // false, not with an exception.
  const OdGePolyline3d twisted = polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}});
  EXPECT_FALSE(twisted.area(0, 1, area));
}

TEST(GePolyline3d, FitPoints) {
  OdGePolyline3d polyline = elbow();
  EXPECT_EQ(polyline.numFitPoints(), 3);
  EXPECT_EQ(polyline.fitPointAt(2), OdGePoint3d(3, 4, 0));
  const OdGePolyline3d copied(polyline);
  polyline.setFitPointAt(1, OdGePoint3d(3, 5, 0));
  EXPECT_EQ(polyline.fitPointAt(1), OdGePoint3d(3, 5, 0));
  // The lengths and the interval stay as they were.
  OdGeInterval interval;
  polyline.getInterval(interval);
  EXPECT_EQ(interval.upperBound(), 7.0);
  // Parameter 3 still belongs to vertex 1, although the first segment now runs from (0, 0, 0) to
  // (3, 5, 0) and is about 5.83 long. After such a change the parameter is no longer the true arc
  // length.
  expectNear(polyline.evalPoint(3), OdGePoint3d(3, 5, 0));
  // The copy shared the vertices until the change.
  EXPECT_EQ(copied.fitPointAt(1), OdGePoint3d(3, 0, 0));

  // The indices just outside the valid range 0 to 2. The getter is checked before the recorder
  // exists, so the single code counted below comes from the setter, which reports and then throws
  // even when the report returns.
  for (const int index : {-1, 3}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(polyline.fitPointAt(index), OdError_InvalidIndex);
    GeErrorRecorder recorder;
    EXPECT_THROW(polyline.setFitPointAt(index, OdGePoint3d(1, 1, 1)), OdError_InvalidIndex);
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
  }
}

TEST(GePolyline3d, BoxAndSamples) {
  const OdGePolyline3d polyline = elbow();
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  polyline.orthoBoundBlock().getMinMaxPoints(minPoint, maxPoint);
  EXPECT_EQ(minPoint, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(maxPoint, OdGePoint3d(3, 4, 0));
  EXPECT_THROW(OdGePolyline3d().orthoBoundBlock(), OdError_InvalidIndex);

  struct Row {
    double from;
    double to;
    std::vector<double> params;
  };
  // The samples are the two ends plus the vertices strictly between them. The last row ends on the
  // corner at 3, which must not appear twice.
  const Row rows[] = {
      {0, 7, {0, 3, 7}},
      {1, 5, {1, 3, 5}},
      {4, 6, {4, 6}},
      {0, 3, {0, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    polyline.getSamplePoints(row.from, row.to, 0.5, points, params);
    ASSERT_EQ(params.length(), row.params.size());
    for (OdUInt32 i = 0; i < params.length(); ++i) {
      EXPECT_EQ(params[i], row.params[i]);
      expectNear(points[i], polyline.evalPoint(params[i]));
    }
  }
}

TEST(GePolyline3d, ApproximatesOtherCurves) {
  // The ends differ by (3, 4, 0), so the length is 5, and a straight segment needs no points
  // besides its ends.
  const OdGeLineSeg3d segment(OdGePoint3d(1, 1, 1), OdGePoint3d(4, 5, 1));
  const OdGePolyline3d polyline(segment, 0.01);
  ASSERT_EQ(polyline.numFitPoints(), 2);
  EXPECT_EQ(polyline.fitPointAt(1), OdGePoint3d(4, 5, 1));
  EXPECT_EQ(polyline.length(), 5.0);

  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  // An unbounded line has no ends to sample between. Without a recorder the constructor throws;
  // with one it reports eInvalidInput and leaves a polyline without vertices.
  EXPECT_THROW(OdGePolyline3d(line, 0.01), OdError);
  GeErrorRecorder recorder;
  const OdGePolyline3d empty(line, 0.01);
  EXPECT_EQ(empty.numFitPoints(), 0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
}

TEST(GePolyline3d, OperationsItRefuses) {
  OdGePolyline3d polyline = elbow();
  OdGeInterval interval;
  OdGePoint3d point;
  const std::u16string kind = u"kPolyline3d";
  struct Row {
    const char16_t* method;
    std::function<void()> operation;
  };
  // Each row pairs a call with the method name expected in the report, which is the place where
  // the call ends up and not necessarily the one called: scaleBy reports as transformBy.
  const Row rows[] = {
      {u"OdGeEntity3dImpl::transformBy", [&] { polyline.transformBy(OdGeMatrix3d::kIdentity); }},
      {u"OdGeEntity3dImpl::transformBy", [&] { polyline.scaleBy(2.0); }},
      {u"OdGeCurve3dImpl::getInterval", [&] { polyline.getInterval(interval, point, point); }},
      {u"OdGeCurve3dImpl::reverseParam", [&] { polyline.reverseParam(); }},
      {u"OdGeCurve3dImpl::setInterval", [&] { polyline.setInterval(interval); }},
      {u"OdGeCurve3dImpl::boundBlock", [&] { polyline.boundBlock(); }},
      // A point inside a segment needs the parameter test, which is not provided.
      {u"OdGeCurve3dImpl::isOn", [&] { polyline.isOn(OdGePoint3d(1, 0, 0)); }},
      {u"OdGeSplineEnt3dImpl::degree", [&] { polyline.degree(); }},
      {u"OdGeSplineEnt3dImpl::knots", [&] { polyline.knots(); }},
      {u"OdGeSplineEnt3dImpl::startPoint", [&] { polyline.startPoint(); }},
      {u"OdGeSplineEnt3dImpl::setControlPointAt",
       [&] { polyline.setControlPointAt(0, OdGePoint3d(1, 1, 1)); }},
  };
  for (const Row& row : rows) {
    // The row number is traced because a method name can occur in more than one row.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    expectGeNotImplemented(row.operation, row.method, kind);
  }
  // With a recorder in place the refused calls return neutral answers: a count of 0, the origin,
  // and the polyline itself.
  GeErrorRecorder recorder;
  EXPECT_EQ(polyline.numControlPoints(), 0);
  EXPECT_EQ(polyline.controlPointAt(1), OdGePoint3d::kOrigin);
  EXPECT_EQ(&polyline.setKnotAt(0, 1.0), &polyline);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>(3, eNotImplementedYet));
}

} // namespace
