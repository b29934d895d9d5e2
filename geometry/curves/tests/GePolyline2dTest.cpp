/*
 * Checks 2D curves built from straight and bulged segments: their length-based parameters, areas,
 * samples, equality and linearity, then closed chains and points held on curves. Small builders
 * turn vertex and bulge lists into implementation objects or public chains, and the tests compare
 * the results with values worked out by hand. A hand-written diamond curve exercises the generic
 * curve base class, which the segment classes partly override. Where a failure is expected, a
 * recorder kept alive in the scope collects the error codes, so that the call returns its fallback
 * value and that value can be checked too.
 */
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGePolyline2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/entities/OdGePointOnCurve2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnCurve2dImpl.h"
#include "geometry/internal/OdGePolyline2dImpl.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// A polyline implementation with these vertices and bulges.
OdGePolyline2dImpl polylineOf(std::initializer_list<OdGePoint2d> points,
                              std::initializer_list<double> bulges = {}) {
  // Bulge i shapes the segment from vertex i to vertex i + 1. The list may be shorter than the
  // number of segments; those without an entry are straight.
  OdGePolyline2dImpl polyline;
  for (const OdGePoint2d& point : points)
    polyline.vertices().append(point);
  for (double bulge : bulges)
    polyline.bulges().append(bulge);
  return polyline;
}

// Builds the public chain class rather than an implementation object. In a closed chain the bulge
// of the last vertex belongs to the segment back to the first one.
OdGeSegmentChain2d chainOf(std::initializer_list<OdGePoint2d> points,
                           std::initializer_list<double> bulges, bool closed) {
  OdGeSegmentChain2d chain;
  for (const OdGePoint2d& point : points)
    chain.vertices().append(point);
  for (double bulge : bulges)
    chain.bulges().append(bulge);
  chain.setClosed(closed);
  return chain;
}

// Polyline ranges start at 0 and run by length, so for them this is the total length, arcs
// included.
double upperBound(const OdGeCurve2dImpl& curve) {
  OdGeInterval interval;
  curve.getInterval(interval);
  return interval.upperBound();
}

double areaOf(const OdGeCurve2dImpl& curve, double start, double end) {
  // No area is negative, so -1 shows up in the caller's comparison if the call succeeds without
  // writing its result.
  double value = -1.0;
  EXPECT_TRUE(curve.area(start, end, value, OdGeContext::tol));
  return value;
}

// The unit square, counter-clockwise and closed by a repeated first vertex.
OdGePolyline2dImpl unitSquare(std::initializer_list<double> bulges = {}) {
  return polylineOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, bulges);
}

TEST(GePolyline2d, BulgedSegmentIsMeasuredAlongItsArc) {
  // A bulge is the tangent of a quarter of the arc's angle: 4 * atan(1) is pi, a half circle. Its
  // chord of 2 gives radius 1 and so length pi. A positive bulge runs counter-clockwise, which
  // takes the arc from (0, 0) down through (1, -1).
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {2, 0}}, {1.0});
  OdGeInterval interval;
  polyline.getInterval(interval);
  EXPECT_EQ(interval.lowerBound(), 0.0);
  EXPECT_NEAR(interval.upperBound(), kPi, 1e-14);
  expectNear(polyline.evalPoint(kPi / 2), OdGePoint2d(1, -1), 1e-14);
  EXPECT_NEAR(polyline.paramOf(OdGePoint2d(1, -1), OdGeContext::tol), kPi / 2, 1e-14);
  // The end of a bulged segment, and a negative bulge turning the other way.
  expectNear(polyline.evalPoint(kPi), OdGePoint2d(2, 0), 1e-14);
  const OdGePolyline2dImpl clockwise = polylineOf({{0, 0}, {2, 0}}, {-1.0});
  expectNear(clockwise.evalPoint(kPi / 2), OdGePoint2d(1, 1), 1e-14);
}

TEST(GePolyline2d, EvaluatesAndInvertsAcrossSegments) {
  // The repeated vertex (3, 4) makes a segment of length zero, which must not break evaluation or
  // inversion. The lengths 3 + 4 + 0 + 3 give the range of 10.
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {3, 0}, {3, 4}, {3, 4}, {0, 4}});
  EXPECT_EQ(upperBound(polyline), 10.0);
  struct Row {
    double param;
    OdGePoint2d point;
  };
  // Parameter 8.5 lies 1.5 into the last side, since the sides before it take up 7, and that side
  // runs left from (3, 4) to (1.5, 4). Parameter 7 is the doubled vertex itself, where several
  // segments meet.
  for (const Row& row : {Row{0, {0, 0}}, Row{2, {2, 0}}, Row{3, {3, 0}}, Row{5, {3, 2}},
                         Row{7, {3, 4}}, Row{8.5, {1.5, 4}}, Row{10, {0, 4}}}) {
    // Names the failing row by its parameter, as the checks below share their source lines.
    SCOPED_TRACE(row.param);
    expectNear(polyline.evalPoint(row.param), row.point, 1e-14);
    EXPECT_NEAR(polyline.paramOf(row.point, OdGeContext::tol), row.param, 1e-14);
  }
  EXPECT_EQ(polyline.startParam(), 0.0);
  EXPECT_EQ(polyline.endParam(), 10.0);
}

TEST(GePolyline2d, ParametersOutsideTheRangeReportInvalidInput) {
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {1, 0}, {1, 1}});
  GeErrorRecorder recorder;
  // The range is 0 to 2. A parameter before it gives the start point and one after it the end
  // point, with an error code for each.
  EXPECT_EQ(polyline.evalPoint(-0.5), OdGePoint2d(0, 0));
  EXPECT_EQ(polyline.evalPoint(2.5), OdGePoint2d(1, 1));
  // A point on neither segment has no parameter; the error comes with the end parameter as the
  // fallback.
  EXPECT_EQ(polyline.paramOf(OdGePoint2d(5, 5), OdGeContext::tol), 2.0);
  EXPECT_EQ(GeErrorRecorder::codes(),
            (std::vector<OdResult>{eInvalidInput, eInvalidInput, eInvalidInput}));
  // Within 1e-10 past the end is the end.
  GeErrorRecorder::codes().clear();
  EXPECT_EQ(polyline.evalPoint(2.0 + 1e-11), OdGePoint2d(1, 1));
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
}

TEST(GePolyline2d, EmptyPolyline) {
  // Without vertices the range is [0, 0] and the area 0, while anything that has to return a point
  // throws. The has-point queries are the way to ask first.
  const OdGePolyline2dImpl polyline;
  EXPECT_TRUE(polyline.isClosed(OdGeContext::tol));
  // An arbitrary value that must survive, since a query that returns false leaves its argument as
  // it was.
  OdGePoint2d point(3, 3);
  EXPECT_FALSE(polyline.hasStartPoint(point));
  EXPECT_FALSE(polyline.hasEndPoint(point));
  EXPECT_EQ(point, OdGePoint2d(3, 3));
  EXPECT_EQ(polyline.startParam(), 0.0);
  EXPECT_EQ(polyline.endParam(), 0.0);
  EXPECT_EQ(upperBound(polyline), 0.0);
  EXPECT_THROW(polyline.startPoint(), OdError_InvalidIndex);
  EXPECT_THROW(polyline.endPoint(), OdError_InvalidIndex);
  EXPECT_THROW(polyline.evalPoint(0.0), OdError_InvalidIndex);
  EXPECT_EQ(areaOf(polyline, 0, 0), 0.0);
}

TEST(GePolyline2d, FitPointAccess) {
  // A straight segment needs just its two ends, whatever the approximation tolerance of 0.1 would
  // allow.
  OdGePolyline2d polyline(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(2, 0)), 0.1);
  ASSERT_EQ(polyline.numFitPoints(), 2);
  EXPECT_EQ(polyline.fitPointAt(1), OdGePoint2d(2, 0));
  EXPECT_THROW(polyline.fitPointAt(2), OdError_InvalidIndex);
  EXPECT_THROW(polyline.fitPointAt(-1), OdError_InvalidIndex);
  // Moving a vertex changes the parameter range as well: the segment now runs from (0, 0) to (0,
  // 3), so the end parameter becomes 3.
  polyline.setFitPointAt(1, OdGePoint2d(0, 3));
  EXPECT_EQ(polyline.endPoint(), OdGePoint2d(0, 3));
  EXPECT_EQ(polyline.endParam(), 3.0);

  GeErrorRecorder recorder;
  // Writing to a bad index reports eInvalidInput, unlike reading, which throws
  // OdError_InvalidIndex. Neither call may alter or add a vertex, as the last two checks confirm.
  polyline.setFitPointAt(2, OdGePoint2d(9, 9));
  polyline.setFitPointAt(-1, OdGePoint2d(9, 9));
  EXPECT_EQ(GeErrorRecorder::codes(), (std::vector<OdResult>{eInvalidInput, eInvalidInput}));
  EXPECT_EQ(polyline.fitPointAt(0), OdGePoint2d(0, 0));
  EXPECT_EQ(polyline.fitPointAt(1), OdGePoint2d(0, 3));
}

TEST(GePolyline2d, ApproximatesABoundedCurveOnly) {
  const OdGePolyline2d polyline(OdGeLineSeg2d(OdGePoint2d(1, 1), OdGePoint2d(4, 5)), 0.01);
  EXPECT_EQ(polyline.startPoint(), OdGePoint2d(1, 1));
  EXPECT_EQ(polyline.endPoint(), OdGePoint2d(4, 5));
  EXPECT_EQ(polyline.type(), kPolyline2d);
  EXPECT_TRUE(polyline.isKindOf(kSplineEnt2d));

  GeErrorRecorder recorder;
  // An infinite line has no ends to sample between, so the constructor reports the error and
  // leaves a polyline without points.
  const OdGePolyline2d unbounded(OdGeLine2d(OdGePoint2d(0, 0), OdGeVector2d(1, 0)), 0.01);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
  EXPECT_EQ(unbounded.numFitPoints(), 0);
}

TEST(GePolyline2d, SquareOutlineArea) {
  const OdGePolyline2dImpl square = unitSquare();
  EXPECT_EQ(upperBound(square), 4.0);
  // Equal parameters stand for the whole outline, wherever they lie, and so give the same area as
  // the full range from 0 to 4.
  EXPECT_DOUBLE_EQ(areaOf(square, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(areaOf(square, 2.5, 2.5), 1.0);
  EXPECT_DOUBLE_EQ(areaOf(square, 0, 4), 1.0);
  // Clockwise: the same magnitude.
  const OdGePolyline2dImpl reversed = polylineOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_DOUBLE_EQ(areaOf(reversed, 0, 0), 1.0);

  // A half disc of radius 0.5 outside the first side; inside it when the bulge turns inwards.
  EXPECT_NEAR(areaOf(unitSquare({1.0}), 0, 0), 1.0 + kPi / 8, 1e-14);
  EXPECT_NEAR(areaOf(unitSquare({-1.0}), 0, 0), 1.0 - kPi / 8, 1e-14);
  // Bulges on two sides, the last one absent.
  EXPECT_NEAR(areaOf(unitSquare({1.0, 0.0, 1.0}), 0, 0), 1.0 + kPi / 4, 1e-14);
}

TEST(GePolyline2d, SubChainAreaWithinOneArc) {
  // The lower half of the unit circle about (1, 0): a quarter of it cut off by its chord.
  const OdGePolyline2dImpl halfDisc = polylineOf({{0, 0}, {2, 0}}, {1.0});
  // The area is enclosed by the part of the curve and the chord joining its ends, so the full arc
  // encloses the whole half disc.
  EXPECT_NEAR(areaOf(halfDisc, 0, kPi), kPi / 2, 1e-14);
  // A quarter circle of radius 1 has a sector of pi / 4, less the triangle of 1 / 2, which leaves
  // about 0.285.
  EXPECT_NEAR(areaOf(halfDisc, 0, kPi / 2), (kPi / 2 - 1) / 2, 1e-14);
  // The same quarter turn with both ends inside the arc: where the cut starts must not matter,
  // just its length.
  EXPECT_NEAR(areaOf(halfDisc, kPi / 4, 3 * kPi / 4), (kPi / 2 - 1) / 2, 1e-14);
}

TEST(GePolyline2d, SubChainAreaAcrossABulgedSegment) {
  // From the bottom of the half disc on the first side to the middle of the third side.
  const OdGePolyline2dImpl square = unitSquare({1.0});
  // The first side is now an arc of radius 0.5 and length pi / 2, so this parameter is its
  // midpoint, (0.5, -0.5).
  const double quarterArc = kPi / 4;
  // Area of the polygon (0.5, -0.5), (1, 0), (1, 1), (0.5, 1), whose cross products add up to 1.25
  // before halving.
  const double polygon = 0.625;
  // The piece between the remaining quarter arc and its chord, r * r * (angle - sin(angle)) / 2
  // with r = 0.5 and an angle of pi / 2.
  const double segment = 0.25 * (kPi / 2 - 1) / 2;
  EXPECT_NEAR(areaOf(square, quarterArc, kPi / 2 + 1.5), polygon + segment, 1e-14);
  // Ending on a vertex, and an end slightly past the last vertex.
  EXPECT_NEAR(areaOf(square, 0.0, kPi / 2 + 1), 0.5 + kPi / 8, 1e-14);
  const double total = upperBound(square);
  // Starts at (1, 0.5) on the second side and passes (1, 1), (0, 1) and (0, 0), a trapezium of
  // 0.75. The overshoot of 5e-11 is within the tolerance, so the cut ends at the last vertex.
  EXPECT_NEAR(areaOf(square, kPi / 2 + 0.5, total + 5e-11), 0.75, 1e-14);
}

TEST(GePolyline2d, SubChainThatCannotBeCut) {
  const OdGePolyline2dImpl square = unitSquare();
  double value = -1.0;
  // Rejected in turn are a start before the range, a start after the end, an end beyond the range
  // and a single vertex, which has no segment. A failed call leaves the output untouched, so the
  // value is still -1 at the end.
  EXPECT_FALSE(square.area(-1.0, 2.0, value, OdGeContext::tol));
  EXPECT_FALSE(square.area(3.0, 2.0, value, OdGeContext::tol));
  EXPECT_FALSE(square.area(4.0, 5.0, value, OdGeContext::tol));
  EXPECT_FALSE(polylineOf({{0, 0}}).area(0.0, 1.0, value, OdGeContext::tol));
  EXPECT_EQ(value, -1.0);
}

TEST(GePolyline2d, SamplesEachSegmentWithItsOwnPoints) {
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {1, 0}, {1, 1}});
  OdGePoint2dArray points;
  OdGeDoubleArray params;
  polyline.getSamplePoints(0.0, 1.0, 0.0, points, params);
  ASSERT_EQ(points.length(), 2u);
  EXPECT_EQ(points[1], OdGePoint2d(1, 0));

  // Equal parameters sample the whole polyline. Each segment brings both its ends, so the shared
  // vertex (1, 0) appears twice. The count of 4 also shows that the arrays are refilled, not
  // extended.
  polyline.getSamplePoints(0.5, 0.5, 0.0, points, params);
  ASSERT_EQ(points.length(), 4u);
  EXPECT_EQ(points[1], points[2]);
  EXPECT_EQ(params[3], 2.0);

  // The cut ends replace the outer vertices, while the shared vertex stays doubled: (0.5, 0), (1,
  // 0), (1, 0), (1, 0.5).
  polyline.getSamplePoints(0.5, 1.5, 0.0, points, params);
  ASSERT_EQ(points.length(), 4u);
  EXPECT_EQ(points[0], OdGePoint2d(0.5, 0));
  EXPECT_EQ(points[3], OdGePoint2d(1, 0.5));
  EXPECT_EQ(params[0], 0.5);
  EXPECT_EQ(params[3], 1.5);

  // A reversed range yields no samples, and the points of the previous call are gone.
  polyline.getSamplePoints(1.5, 0.5, 0.0, points, params);
  EXPECT_TRUE(points.isEmpty());
}

TEST(GePolyline2d, SamplesArcsWithTheArcSampler) {
  // A half circle of radius 1 at the coarse step of pi/16: 17 points.
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {2, 0}, {2, 1}}, {1.0});
  OdGePoint2dArray points;
  OdGeDoubleArray params;
  polyline.getSamplePoints(0.0, 0.0, 0.0, points, params);
  // The straight segment adds its own two points to the 17 of the arc. Index 16 ends the arc, 17
  // repeats that vertex and 18 is the end at pi + 1.
  ASSERT_EQ(points.length(), 19u);
  ASSERT_EQ(params.length(), 19u);
  // Eight steps of pi / 16 make pi / 2, the bottom of the arc.
  expectNear(points[8], OdGePoint2d(1, -1), 1e-14);
  EXPECT_NEAR(params[8], kPi / 2, 1e-14);
  expectNear(points[16], OdGePoint2d(2, 0), 1e-14);
  EXPECT_NEAR(params[18], kPi + 1, 1e-14);
  // Points and parameters must stay paired by index: evaluating the polyline at each returned
  // parameter has to give the point next to it.
  for (OdUInt32 k = 0; k < points.length(); ++k)
    expectNear(polyline.evalPoint(params[k]), points[k], 1e-13);
}

TEST(GePolyline2d, MirroringNegatesTheBulges) {
  OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {2, 0}, {2, 2}}, {1.0, -0.5});
  // Must be taken before mirroring, which changes the polyline in place.
  const OdGePoint2d onArc = polyline.evalPoint(kPi / 2);
  // Mirroring reverses the sense of rotation. With its old sign the first arc, now from (0, 0) to
  // (-2, 0), would pass through (-1, 1) instead of the mirrored point (-1, -1).
  polyline.mirror(OdGeLine2d::kYAxis);
  EXPECT_EQ(polyline.bulges()[0], -1.0);
  EXPECT_EQ(polyline.bulges()[1], 0.5);
  expectNear(polyline.evalPoint(kPi / 2), OdGePoint2d(-onArc.x, onArc.y), 1e-14);
  // A rotation keeps them.
  polyline.rotateBy(kPi / 3, OdGePoint2d::kOrigin);
  EXPECT_EQ(polyline.bulges()[0], -1.0);
}

TEST(GePolyline2d, EqualityComparesVerticesAndBulges) {
  const OdGePolyline2dImpl polyline = polylineOf({{0, 0}, {1, 0}}, {0.5});
  // Differences of 1e-11 in a vertex and in a bulge are within the default tolerance.
  EXPECT_TRUE(polyline.isEqualTo(polylineOf({{0, 0}, {1, 1e-11}}, {0.5 + 1e-11})));
  // An extra zero bulge leaves the shape the same, but the numbers of bulges differ and that is
  // enough to make them unequal.
  EXPECT_FALSE(polyline.isEqualTo(polylineOf({{0, 0}, {1, 0}}, {0.5, 0.0})));
  EXPECT_FALSE(polyline.isEqualTo(polylineOf({{0, 0}, {1, 0}}, {0.6})));
  EXPECT_FALSE(polyline.isEqualTo(polylineOf({{0, 0}, {1, 0}, {2, 0}}, {0.5})));
  // Holds the same vertices and bulges, yet an object of another kind does not compare equal.
  OdGeSegmentChain2dImpl chain;
  chain.vertices() = polyline.vertices();
  chain.bulges() = polyline.bulges();
  EXPECT_FALSE(polyline.isEqualTo(chain));
}

TEST(GePolyline2d, OwnLinearityTest) {
  struct Row {
    const char* name;
    OdGePolyline2dImpl polyline;
    bool linear;
  };
  // The back and forth case ends where it starts, so first and last vertex alone give no
  // direction, yet it counts as linear. Vertices all in one place define no line, and neither does
  // an empty polyline.
  const Row rows[] = {
      {"collinear", polylineOf({{0, 0}, {1, 1}, {3, 3}}), true},
      {"back and forth", polylineOf({{0, 0}, {2, 0}, {1, 0}, {0, 0}}), true},
      {"bent", polylineOf({{0, 0}, {1, 1e-3}, {2, 0}}), false},
      {"bulged", polylineOf({{0, 0}, {2, 0}}, {0.5}), false},
      {"one place", polylineOf({{1, 1}, {1, 1}}), false},
      {"empty", polylineOf({}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeLine2d line;
    EXPECT_EQ(row.polyline.isLinear(line, OdGeContext::tol), row.linear);
  }
  OdGeLine2d line;
  // An assertion, because the checks on the line mean nothing unless the call succeeded. The line
  // has slope 2 through (1, 1), so it meets x = 0 at y = -1, and its parameter 0 is the first
  // vertex.
  ASSERT_TRUE(polylineOf({{1, 1}, {2, 3}, {3, 5}}).isLinear(line, OdGeContext::tol));
  EXPECT_TRUE(line.isOn(OdGePoint2d(0, -1)));
  EXPECT_EQ(line.evalPoint(0.0), OdGePoint2d(1, 1));
}

TEST(GePolyline2d, SplineQueriesAreNotImplemented) {
  // No vertices are needed: the expected error names the base class function that was reached and
  // the kind of the object.
  const OdGePolyline2d polyline;
  expectGeNotImplemented([&] { polyline.degree(); }, u"OdGeSplineEnt2dImpl::degree",
                         u"kPolyline2d");
  expectGeNotImplemented([&] { polyline.controlPointAt(0); },
                         u"OdGeSplineEnt2dImpl::controlPointAt", u"kPolyline2d");
  OdGeVector2dArray derivatives;
  // Asking for a derivative reaches the base class, although plain evaluation is implemented for
  // polylines.
  expectGeNotImplemented([&] { polyline.evalPoint(0.0, 1, derivatives); },
                         u"OdGeCurve2dImpl::evalPoint", u"kPolyline2d");
}

// The diamond through (1, 0), (0, 1), (-1, 0) and (0, -1), one unit of parameter per side. Its
// closest point to anything is the one its test sets up.
class DiamondCurveImpl : public OdGeCurve2dImpl {
public:
  // An override hides the base class overloads of the same name, hence the using declarations
  // after this and similar methods.
  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, 4.0); }
  using OdGeCurve2dImpl::getInterval;
  // Start and end are both corner 0, which makes the curve closed.
  bool hasStartPoint(OdGePoint2d& point) const override {
    point = corner(0);
    return true;
  }
  bool hasEndPoint(OdGePoint2d& point) const override {
    point = corner(0);
    return true;
  }
  OdGePoint2d evalPoint(double param, int, OdGeVector2dArray&) const override {
    // The whole part picks the side and the fraction moves along it: 1.25 is a quarter of the way
    // from (0, 1) to (-1, 0), at (-0.25, 0.75). Parameters must not be negative, as the side
    // serves as an array index.
    const double side = std::floor(param);
    return corner(int(side)) + (corner(int(side) + 1) - corner(int(side))) * (param - side);
  }
  using OdGeCurve2dImpl::evalPoint;
  void appendSamplePoints(double fromParam, double toParam, double, OdGePoint2dArray& points,
                          OdGeDoubleArray* params) const override {
    // Steps to the next whole number so that no corner between the ends is missed: 0.5 to 2.5
    // visits 0.5, 1 and 2. The end is appended after the loop, so it appears once even when it is
    // a corner.
    for (double param = fromParam; param < toParam; param = std::floor(param) + 1.0) {
      points.append(evalPoint(param));
      if (params)
        params->append(param);
    }
    points.append(evalPoint(toParam));
    if (params)
      params->append(toParam);
  }
  using OdGeCurve2dImpl::appendSamplePoints;
  // Ignores the query and hands back the prepared answer, so that a test sees just what the base
  // class makes of it.
  void getClosestPointTo(const OdGePoint2d&, OdGePointOnCurve2dImpl& result,
                         const OdGeTol&) const override {
    bind(result, answerParam);
  }
  void getClosestPointTo(const OdGeCurve2dImpl&, OdGePointOnCurve2dImpl& onThis,
                         OdGePointOnCurve2dImpl& onOther, const OdGeTol&) const override {
    bind(onThis, answerParam);
    bind(onOther, otherParam);
  }

  // Not owned, and it has to be set before a closest point is asked for, because bind dereferences
  // it.
  const OdGeCurve2d* answerCurve = nullptr;
  double answerParam = 0.0;
  double otherParam = 0.0;

private:
  static OdGePoint2d corner(int k) {
    const OdGePoint2d corners[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // The wrap lets the fourth side end at corner(4), the starting corner.
    return corners[k % 4];
  }
  void bind(OdGePointOnCurve2dImpl& result, double param) const {
    result.setCurve(*answerCurve);
    result.setParameter(param);
  }
};

TEST(GePolyline2d, GenericCurveAreaOfAClosedCurve) {
  const DiamondCurveImpl diamond;
  // The whole range, however it is asked for, is the whole outline.
  EXPECT_DOUBLE_EQ(areaOf(diamond, 0.0, 4.0), 2.0);
  // The diagonals are both 2 long, so the outline encloses 2 * 2 / 2 = 2.
  EXPECT_DOUBLE_EQ(areaOf(diamond, 1.0, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(areaOf(diamond, 5e-11, 4.0 - 5e-11), 2.0);
  OdGeLine2d line;
  EXPECT_FALSE(diamond.isLinear(line, OdGeContext::tol));
}

TEST(GePolyline2d, GenericClosestPointsReadThePointsOnCurves) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  DiamondCurveImpl diamond;
  diamond.answerCurve = &segment;
  diamond.answerParam = 0.25;
  diamond.otherParam = 0.75;
  // Parameter 0.25 on the segment is (0.5, 0). Evaluated on the diamond it would be (0.75, 0.25),
  // so the check proves that the curve stored in the result is the one used.
  expectNear(diamond.closestPointTo(OdGePoint2d(9, 9), OdGeContext::tol), OdGePoint2d(0.5, 0));
  OdGePoint2d onOther;
  expectNear(diamond.closestPointTo(diamond, onOther, OdGeContext::tol), OdGePoint2d(0.5, 0));
  expectNear(onOther, OdGePoint2d(1.5, 0));
}

TEST(GePolyline2d, GenericCurveOperationsGoThroughAPolyline) {
  // An approximated curve answers area and linearity through its sample points.
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 2));
  OdGeLine2d line;
  ASSERT_TRUE(segment.isLinear(line));
  EXPECT_TRUE(line.isOn(OdGePoint2d(5, 5)));
  double value = -1.0;
  // A straight piece encloses nothing; the 0 also shows that the initial -1 was overwritten.
  EXPECT_TRUE(segment.area(0.0, 1.0, value));
  EXPECT_EQ(value, 0.0);
}

TEST(GeSegmentChain2d, ClosedFlagAddsAClosingSegment) {
  const OdGeSegmentChain2d open = chainOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, false);
  // The same four vertices; the flag alone adds the side from (0, 1) back to (0, 0) and raises the
  // length from 3 to 4.
  const OdGeSegmentChain2d closed = chainOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, true);
  OdGeInterval interval;
  open.getInterval(interval);
  EXPECT_EQ(interval.upperBound(), 3.0);
  closed.getInterval(interval);
  EXPECT_EQ(interval.upperBound(), 4.0);
  EXPECT_FALSE(open.isClosed());
  EXPECT_TRUE(closed.isClosed());

  expectNear(closed.evalPoint(3.5), OdGePoint2d(0, 0.5));
  // Beyond the end a closed chain wraps around.
  expectNear(closed.evalPoint(4.5), OdGePoint2d(0.5, 0));
  // Wrapping covers more than one turn: 9.25 - 2 * 4 = 1.25, a quarter of the way up the second
  // side.
  expectNear(closed.evalPoint(9.25), OdGePoint2d(1, 0.25));
  // The closing side starts at 3 and runs downwards, so y = 0.25 lies 0.75 into it.
  EXPECT_EQ(closed.paramOf(OdGePoint2d(0, 0.25)), 3.75);
  double value = 0.0;
  EXPECT_TRUE(closed.area(0.0, 0.0, value));
  EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST(GeSegmentChain2d, ClosingSegmentCarriesTheLastBulge) {
  // A half disc: the chord (0, 0) to (2, 0), then the closing arc back.
  const OdGeSegmentChain2d chain = chainOf({{0, 0}, {2, 0}}, {0.0, 1.0}, true);
  OdGeInterval interval;
  chain.getInterval(interval);
  EXPECT_NEAR(interval.upperBound(), 2 + kPi, 1e-14);
  // The closing arc runs from (2, 0) to (0, 0). Counter-clockwise in that direction means over the
  // top, through (1, 1).
  expectNear(chain.evalPoint(2 + kPi / 2), OdGePoint2d(1, 1), 1e-14);
  double value = 0.0;
  EXPECT_TRUE(chain.area(0.0, 0.0, value));
  EXPECT_NEAR(value, kPi / 2, 1e-14);
}

TEST(GeSegmentChain2d, HasBulgesAboveTheThreshold) {
  struct Row {
    std::vector<double> bulges;
    bool expected;
  };
  // The magnitude counts, and it must exceed 1e-10: a bulge of exactly that size is still treated
  // as straight.
  const Row rows[] = {
      {{}, false}, {{0.0, 1e-10, -1e-10}, false}, {{0.0, -2e-10}, true}, {{0.5}, true}};
  for (const Row& row : rows) {
    // The rows have different numbers of bulges, so the size identifies the failing one.
    SCOPED_TRACE(row.bulges.size());
    OdGeSegmentChain2d chain;
    for (double bulge : row.bulges)
      chain.bulges().append(bulge);
    EXPECT_EQ(chain.hasBulges(), row.expected);
  }
}

TEST(GeSegmentChain2d, KindCopyAndEquality) {
  const OdGeSegmentChain2d chain = chainOf({{0, 0}, {1, 0}}, {0.25}, true);
  EXPECT_EQ(chain.type(), OdGeEntityKind(36));
  EXPECT_TRUE(chain.isKindOf(kPolyline2d));
  EXPECT_TRUE(chain.isKindOf(kSplineEnt2d));
  EXPECT_FALSE(chain.isKindOf(kLine2d));

  const OdGeSegmentChain2d copy(chain);
  EXPECT_TRUE(copy.isClosed());
  EXPECT_TRUE(copy.isEqualTo(chain));
  // Differs from the chain just in the closed flag, which is therefore part of equality.
  EXPECT_FALSE(chainOf({{0, 0}, {1, 0}}, {0.25}, false).isEqualTo(chain));

  // The arrays are shared until written.
  OdGeSegmentChain2d edited(chain);
  // Writing through the copy must give it its own array first, or the original chain would change
  // with it. The end point is the last stored vertex here, even though the chain is closed.
  edited.vertices()[1] = OdGePoint2d(5, 5);
  EXPECT_EQ(chain.endPoint(), OdGePoint2d(1, 0));
  EXPECT_EQ(edited.endPoint(), OdGePoint2d(5, 5));
}

TEST(GePointOnCurve2d, HoldsACurveAndAParameter) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  OdGePointOnCurve2d point;
  EXPECT_EQ(point.curve(), nullptr);
  EXPECT_EQ(point.parameter(), 0.0);
  // Evaluating with a curve also stores the curve and the parameter, as the following checks show.
  // The curve is held by address, so it must outlive the point.
  EXPECT_EQ(point.point(segment, 0.5), OdGePoint2d(1, 0));
  EXPECT_EQ(point.curve(), &segment);
  EXPECT_EQ(point.parameter(), 0.5);
  EXPECT_EQ(point.point(), OdGePoint2d(1, 0));
  EXPECT_EQ(point.point2d(), point.point());
  // Replaces the parameter and keeps the curve.
  EXPECT_EQ(point.point(0.25), OdGePoint2d(0.5, 0));
  EXPECT_EQ(point.type(), kPointOnCurve2d);
  EXPECT_TRUE(point.isKindOf(kPointEnt2d));
}

TEST(GePointOnCurve2d, EqualityNeedsEqualCurves) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  const OdGeLineSeg2d sameSegment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  const OdGeLineSeg2d otherSegment(OdGePoint2d(0, 0), OdGePoint2d(3, 0));
  const OdGePointOnCurve2d point(segment, 0.5);
  // The segments are separate objects with equal geometry, so curves are compared by value.
  // Parameters may differ by up to about 1e-10: 5e-11 passes and 2e-10 does not.
  EXPECT_TRUE(point.isEqualTo(OdGePointOnCurve2d(sameSegment, 0.5 + 5e-11)));
  EXPECT_FALSE(point.isEqualTo(OdGePointOnCurve2d(sameSegment, 0.5 + 2e-10)));
  EXPECT_FALSE(point.isEqualTo(OdGePointOnCurve2d(otherSegment, 0.5)));
  // Without a curve there is nothing to compare on.
  EXPECT_FALSE(OdGePointOnCurve2d().isEqualTo(OdGePointOnCurve2d()));
  EXPECT_FALSE(point.isEqualTo(OdGePointOnCurve2d()));
}

TEST(GePointOnCurve2d, MissingCurveAndOperations) {
  OdGePointOnCurve2d point;
  try {
    // With no recorder alive the error is thrown.
    point.point();
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  {
    // The inner scope ends the recording before the checks that follow. While it is active, the
    // same call returns the origin instead of throwing.
    GeErrorRecorder recorder;
    EXPECT_EQ(point.point(), OdGePoint2d(0, 0));
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotInitializedYet});
  }
  double value = 0.0;
  expectGeNotImplemented([&] { point.deriv(1); }, u"OdGePointOnCurve2dImpl::deriv",
                         u"kPointOnCurve2d");
  expectGeNotImplemented([&] { point.isSingular(); }, u"OdGePointOnCurve2dImpl::isSingular",
                         u"kPointOnCurve2d");
  expectGeNotImplemented([&] { point.curvature(0.5, value); }, u"OdGePointOnCurve2dImpl::curvature",
                         u"kPointOnCurve2d");
  // The curvature call stored its parameter before it failed.
  EXPECT_EQ(point.parameter(), 0.5);
  expectGeNotImplemented([&] { point.transformBy(OdGeMatrix2d()); },
                         u"OdGeEntity2dImpl::transformBy", u"kPointOnCurve2d");
}

} // namespace
