/*
 * Checks the 3d line, segment and ray: point tests, intersections, closest points, parameters,
 * planes, boxes and copying. The three share an origin and a direction, and the parameter interval
 * decides which results are accepted or clamped. A segment's interval can also be moved, which
 * changes its ends but not all of its measurements. Zero directions are tested separately because
 * the line and the segment treat them differently. Operations that are not provided must report
 * the implementing method and the kind of entity.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeRay3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/entities/OdGePointOnCurve3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

TEST(GeLine3d, SegmentOnTests) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  struct Row {
    OdGePoint3d point;
    bool on;
  };
  // The sideways offsets 1e-11 and 2e-10 lie on either side of the default tolerance, and so do
  // the overshoots 5e-11 and 1e-9 along the segment.
  const Row rows[] = {
      {{1, 1e-11, 0}, true}, {{1, 2e-10, 0}, false},    {{3, 0, 0}, false},
      {{2, 0, 0}, true},     {{2 + 5e-11, 0, 0}, true}, {{-1e-9, 0, 0}, false},
      {{0, 0, 0}, true},     {{1.5, 0, -1e-11}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << " " << row.point.y << " " << row.point.z);
    EXPECT_EQ(segment.isOn(row.point), row.on);
  }
  double param = -1.0;
  // The parameter is 0.5 / 2 = 0.25. On a miss the call still overwrites it, with 0, which is also
  // a valid position, so the return value has to be checked first.
  EXPECT_TRUE(segment.isOn(OdGePoint3d(0.5, 0, 0), param));
  EXPECT_EQ(param, 0.25);
  EXPECT_FALSE(segment.isOn(OdGePoint3d(0.5, 1, 0), param));
  EXPECT_EQ(param, 0.0);

  const OdGeRay3d ray(OdGePoint3d(1, 1, 1), OdGeVector3d(0, 0, 2));
  EXPECT_TRUE(ray.isOn(OdGePoint3d(1, 1, 100)));
  // The start belongs to the ray. The next point is on the carrier but at parameter -0.25, so it
  // is rejected.
  EXPECT_TRUE(ray.isOn(OdGePoint3d(1, 1, 1)));
  EXPECT_FALSE(ray.isOn(OdGePoint3d(1, 1, 0.5)));
}

// The segment's interval decides its end points; distanceTo keeps measuring over [0, 1], and a
// copy is a segment between the ends with the interval [0, 1].
TEST(GeLine3d, IntervalMovesTheEnds) {
  OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  // On a segment of length 2 the interval puts the ends at 2 * 0.25 = 0.5 and 2 * 0.75 = 1.5, and
  // the middle and length follow them.
  ASSERT_TRUE(segment.setInterval(OdGeInterval(0.25, 0.75)));
  expectNear(segment.startPoint(), OdGePoint3d(0.5, 0, 0));
  expectNear(segment.endPoint(), OdGePoint3d(1.5, 0, 0));
  expectNear(segment.midPoint(), OdGePoint3d(1, 0, 0));
  EXPECT_NEAR(segment.length(), 1.0, 1e-15);
  // The two calls disagree on purpose: the distance is measured to (2, 0, 0), the end at parameter
  // 1, while the closest point is clamped to the moved end at 1.5. The distance to the returned
  // closest point would be 1.
  EXPECT_NEAR(segment.distanceTo(OdGePoint3d(2.5, 0, 0)), 0.5, 1e-15);
  expectNear(segment.closestPointTo(OdGePoint3d(2.5, 0, 0)), OdGePoint3d(1.5, 0, 0));

  // The copy is built from the current ends, so it keeps the shape but not the parameters: what
  // was 0.25 on the source is 0 on the copy.
  const OdGeLineSeg3d copied(segment);
  OdGeInterval interval;
  copied.getInterval(interval);
  EXPECT_EQ(interval.lowerBound(), 0.0);
  EXPECT_EQ(interval.upperBound(), 1.0);
  expectNear(copied.startPoint(), OdGePoint3d(0.5, 0, 0));
  expectNear(copied.endPoint(), OdGePoint3d(1.5, 0, 0));

  // Without an argument the interval returns to 0 to 1. This has to come before the reversal for
  // the full ends 2 and 0 to be expected below.
  segment.setInterval();
  segment.getInterval(interval);
  EXPECT_EQ(interval.upperBound(), 1.0);
  segment.reverseParam();
  expectNear(segment.startPoint(), OdGePoint3d(2, 0, 0));
  expectNear(segment.endPoint(), OdGePoint3d(0, 0, 0));
}

TEST(GeLine3d, LinearEntitiesIntersect) {
  const OdGeLine3d xAxis(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  const OdGeLine3d crossing(OdGePoint3d(2, -1, 3), OdGeVector3d(0, 1, -3));
  const OdGeLine3d skew(OdGePoint3d(2, -1, 1e-9), OdGeVector3d(0, 1, 0));
  // The gap of 5e-11 is within the default tolerance and counts as meeting, whereas the gap of
  // 1e-9 on the line above leaves the pair skew.
  const OdGeLine3d nearlyMeeting(OdGePoint3d(2, -1, 5e-11), OdGeVector3d(0, 1, 0));
  const OdGeLine3d coincident(OdGePoint3d(5, 0, 0), OdGeVector3d(-2, 0, 0));
  const OdGeLineSeg3d segment(OdGePoint3d(1, 0, 0), OdGePoint3d(3, 0, 0));
  const OdGeLineSeg3d shortOfTheAxis(OdGePoint3d(2, 3, 0), OdGePoint3d(2, 1, 0));
  const OdGeLineSeg3d startingOnIt(OdGePoint3d(1.5, 0, 0), OdGePoint3d(1.5, 4, 4));
  const OdGeRay3d rayAway(OdGePoint3d(2, 1, 0), OdGeVector3d(0, 1, 0));
  struct Row {
    const char* name;
    const OdGeLinearEnt3d& first;
    const OdGeLinearEnt3d& second;
    bool intersects;
    OdGePoint3d point;
  };
  // Lines that coincide share no single point and give false. The short segment would reach the
  // axis at parameter 1.5 and the ray at -1, so both fail on range, while a hit at parameter 0
  // counts.
  const Row rows[] = {
      {"crossing lines", xAxis, crossing, true, {2, 0, 0}},
      {"skew lines 1e-9 apart", xAxis, skew, false, {}},
      {"lines 5e-11 apart", xAxis, nearlyMeeting, true, {2, 0, 0}},
      {"coincident lines", xAxis, coincident, false, {}},
      {"segment and crossing line", segment, crossing, true, {2, 0, 0}},
      {"segment ending short of the line", xAxis, shortOfTheAxis, false, {}},
      {"segment starting on the line", xAxis, startingOnIt, true, {1.5, 0, 0}},
      {"ray pointing away", segment, rayAway, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePoint3d point(-9, -9, -9);
    EXPECT_EQ(row.first.intersectWith(row.second, point), row.intersects);
    // The point is compared just for hits, so nothing is fixed here about its value after a miss.
    // The tolerance of 1e-9 leaves room for the pair that is 5e-11 apart, whose result may lie on
    // either line.
    if (row.intersects)
      expectNear(point, row.point, 1e-9);
  }
}

TEST(GeLine3d, ClosestPointsOfTwoLines) {
  const OdGeLine3d xAxis(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0));
  const OdGeLine3d above(OdGePoint3d(3, -4, 1), OdGeVector3d(0, 1, 0));
  OdGePointOnCurve3d onThis;
  OdGePointOnCurve3d onOther;
  xAxis.getClosestPointTo(above, onThis, onOther);
  // Both parameters are in units of their own line's direction: x = 3 is 3 / 2 = 1.5 here, and y =
  // 0 is four unit steps from -4 on the other.
  EXPECT_NEAR(onThis.parameter(), 1.5, 1e-12);
  EXPECT_NEAR(onOther.parameter(), 4.0, 1e-12);
  expectNear(onThis.point(), OdGePoint3d(3, 0, 0));
  expectNear(onOther.point(), OdGePoint3d(3, 0, 1));

  // The same query in terms of points: the point on this line is returned and the one on the other
  // line goes to the output argument.
  OdGePoint3d onAbove;
  expectNear(xAxis.closestPointTo(above, onAbove), OdGePoint3d(3, 0, 0));
  expectNear(onAbove, OdGePoint3d(3, 0, 1));
  EXPECT_NEAR(xAxis.distanceTo(OdGePoint3d(3, 4, 0)), 4.0, 1e-12);

  // Parallel lines: 0 on this line, the projection of this origin on the other.
  const OdGeLine3d parallel(OdGePoint3d(5, 1, 0), OdGeVector3d(-1, 0, 0));
  xAxis.getClosestPointTo(parallel, onThis, onOther);
  // With parallel lines each point has an equally close partner, so the answer fixes this line at
  // its origin. On the other line x = 5 - t reaches 0 at t = 5.
  EXPECT_EQ(onThis.parameter(), 0.0);
  EXPECT_NEAR(onOther.parameter(), 5.0, 1e-12);

  // Only unbounded lines are provided.
  const OdGeLineSeg3d segment(OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0));
  expectGeNotImplemented([&] { xAxis.getClosestPointTo(segment, onThis, onOther); },
                         u"OdGeCurve3dImpl::getClosestPointTo", u"kLine3d");
}

TEST(GeLine3d, ClosestPointClampsToTheInterval) {
  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0));
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  const OdGeRay3d ray(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0));
  struct Row {
    const char* name;
    const OdGeCurve3d& curve;
    OdGePoint3d point;
    OdGePoint3d closest;
  };
  // The projection of x = 5 is at parameter 2.5. The line keeps it, the segment clamps it to 1,
  // and the ray clamps only below 0, so x = 7 at parameter 3.5 stays.
  const Row rows[] = {
      {"line beyond", line, {5, 1, 0}, {5, 0, 0}},
      {"line behind", line, {-5, 1, 0}, {-5, 0, 0}},
      {"segment beyond", segment, {5, 1, 0}, {2, 0, 0}},
      {"segment behind", segment, {-5, 1, 0}, {0, 0, 0}},
      {"segment inside", segment, {1, 3, 3}, {1, 0, 0}},
      {"ray behind", ray, {-5, 1, 0}, {0, 0, 0}},
      {"ray ahead", ray, {7, 1, 0}, {7, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectNear(row.curve.closestPointTo(row.point), row.closest);
  }
}

TEST(GeLine3d, ParametersAndDerivatives) {
  const OdGeLine3d line(OdGePoint3d(1, 0, 0), OdGeVector3d(2, 0, 0));
  // The length is divided by the length of the direction, 5 / 2 = 2.5, and the flag chooses
  // whether to step up or down from the given parameter.
  EXPECT_EQ(line.paramAtLength(0, 5, false), -2.5);
  EXPECT_EQ(line.paramAtLength(1, 5, true), 3.5);
  EXPECT_EQ(line.paramOf(OdGePoint3d(4, 7, 0)), 1.5);
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  EXPECT_EQ(segment.length(0.25, 0.75), 1.0);
  // The length is signed here: descending parameters give a negative result, unlike the 2d
  // segment, which returns the absolute value.
  EXPECT_EQ(segment.length(0.75, 0.25), -1.0);

  OdGeVector3dArray derivatives;
  // A leftover entry shows that evalPoint replaces the contents of the array instead of appending
  // to them.
  derivatives.append(OdGeVector3d(9, 9, 9));
  expectNear(line.evalPoint(0.5, 3, derivatives), OdGePoint3d(2, 0, 0));
  ASSERT_EQ(derivatives.length(), 3u);
  // The first derivative is the stored direction with its length of 2, not a unit vector; the
  // higher ones vanish because the curve is straight.
  EXPECT_EQ(derivatives[0], OdGeVector3d(2, 0, 0));
  EXPECT_EQ(derivatives[1], OdGeVector3d(0, 0, 0));
  EXPECT_EQ(derivatives[2], OdGeVector3d(0, 0, 0));
  // A negative count is no count at all.
  expectNear(line.evalPoint(0.5, -1, derivatives), OdGePoint3d(2, 0, 0));
  EXPECT_TRUE(derivatives.isEmpty());
}

TEST(GeLine3d, DirectionTests) {
  const OdGeLineSeg3d xSegment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  const OdGeLine3d antiParallel(OdGePoint3d(0, 5, 5), OdGeVector3d(-3, 0, 0));
  const OdGeLine3d perpendicular(OdGePoint3d(0, 5, 5), OdGeVector3d(0, 0, 4));
  const OdGeLine3d zero(OdGePoint3d(0, 5, 5), OdGeVector3d(0, 0, 0));
  EXPECT_TRUE(xSegment.isParallelTo(antiParallel));
  EXPECT_FALSE(xSegment.isParallelTo(perpendicular));
  // A zero direction is parallel to nothing, not even to itself, and the 3d test says so by
  // returning false. The 2d test throws eInvalidInput in that case.
  EXPECT_FALSE(xSegment.isParallelTo(zero));
  EXPECT_FALSE(zero.isParallelTo(zero));
  EXPECT_TRUE(xSegment.isPerpendicularTo(perpendicular));
  EXPECT_FALSE(xSegment.isPerpendicularTo(antiParallel));
  expectNear(xSegment.direction(), OdGeVector3d(1, 0, 0));
  // Normalising leaves a zero direction at zero and reports nothing.
  EXPECT_EQ(zero.direction(), OdGeVector3d(0, 0, 0));
  expectGeNotImplemented([&] { xSegment.isColinearTo(antiParallel); },
                         u"OdGeLinearEnt3dImpl::isColinearTo", u"kLineSeg3d");
}

TEST(GeLine3d, SegmentsOverlap) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  // Runs against the direction of the first segment and shares x from 1 to 2 with it, so the ends
  // must be put in order before the ranges are compared.
  const OdGeLineSeg3d overlapping(OdGePoint3d(3, 0, 0), OdGePoint3d(1, 0, 0));
  const OdGeLineSeg3d containing(OdGePoint3d(-1, 0, 0), OdGePoint3d(5, 0, 0));
  const OdGeLineSeg3d apart(OdGePoint3d(3, 0, 0), OdGePoint3d(4, 0, 0));
  const OdGeLineSeg3d offset(OdGePoint3d(0, 1, 0), OdGePoint3d(2, 1, 0));
  // Lies inside the other segment but has no direction, and the expected answer is still false.
  const OdGeLineSeg3d point(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 0));
  struct Row {
    const char* name;
    const OdGeLineSeg3d& first;
    const OdGeLineSeg3d& second;
    bool overlaps;
  };
  const Row rows[] = {
      {"overlapping", segment, overlapping, true}, {"containing", segment, containing, true},
      {"contained", containing, segment, true},    {"apart", segment, apart, false},
      {"parallel offset", segment, offset, false}, {"point segment", point, segment, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeLinearEnt3d* piece = nullptr;
    EXPECT_EQ(row.first.overlap(row.second, piece), row.overlaps);
    // The pointer stays null even when the segments overlap, so callers learn that there is an
    // overlap but receive no piece to use or delete.
    EXPECT_EQ(piece, nullptr);
  }
  OdGeLinearEnt3d* piece = nullptr;
  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  expectGeNotImplemented([&] { line.overlap(segment, piece); }, u"OdGeLinearEnt3dImpl::overlap",
                         u"kLine3d");
}

TEST(GeLine3d, PlanesLinesAndBoxesOfLinearEntities) {
  const OdGeLineSeg3d segment(OdGePoint3d(1, 2, 3), OdGePoint3d(3, 2, 3));
  OdGePlane plane;
  ASSERT_TRUE(segment.isPlanar(plane));
  // Infinitely many planes contain a segment, so the test checks containment of both ends and not
  // a particular normal.
  EXPECT_TRUE(plane.isOn(segment.startPoint()));
  EXPECT_TRUE(plane.isOn(segment.endPoint()));
  OdGeLine3d line;
  ASSERT_TRUE(segment.isLinear(line));
  EXPECT_TRUE(line.isOn(OdGePoint3d(10, 2, 3)));

  segment.bisectorPlane(plane);
  // The bisecting plane passes through the middle of the segment, and its normal is the unit
  // vector along it, although the stored direction has length 2.
  expectNear(plane.pointOnPlane(), OdGePoint3d(2, 2, 3));
  expectNear(plane.normal(), OdGeVector3d(1, 0, 0));
  segment.perpendicularPlane(OdGePoint3d(0, 0, 0), plane);
  // The plane goes through the given point, not through the segment: with the normal along x it is
  // x = 0, which contains (0, 5, 5).
  EXPECT_TRUE(plane.isOn(OdGePoint3d(0, 5, 5)));
  expectNear(segment.pointAtFraction(0.25), OdGePoint3d(1.5, 2, 3));

  // The box of parameters 0 and 1, also for an unbounded line.
  const OdGeLine3d unbounded(OdGePoint3d(1, 1, 1), OdGeVector3d(-1, 2, 0));
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  // Parameters 0 and 1 give (1, 1, 1) and (0, 3, 1). Since x falls while y rises, the minimum and
  // maximum must be taken per coordinate and match neither point.
  unbounded.orthoBoundBlock().getMinMaxPoints(minPoint, maxPoint);
  EXPECT_EQ(minPoint, OdGePoint3d(0, 1, 1));
  EXPECT_EQ(maxPoint, OdGePoint3d(1, 3, 1));
}

TEST(GeLine3d, ZeroDirections) {
  // The line's on-test normalises its direction and reports a zero one.
  const OdGeLine3d line(OdGePoint3d(1, 1, 1), OdGeVector3d(0, 0, 0));
  // No recorder is active, so the report reaches the test as an exception, and the failure line
  // runs if nothing is thrown.
  try {
    line.isOn(OdGePoint3d(1, 1, 1));
    ADD_FAILURE() << "a zero direction must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // A point segment is the point.
  const OdGeLineSeg3d segment(OdGePoint3d(1, 1, 1), OdGeVector3d(0, 0, 0));
  EXPECT_TRUE(segment.isOn(OdGePoint3d(1, 1, 1)));
  EXPECT_FALSE(segment.isOn(OdGePoint3d(1, 1, 2)));
  // With no direction to divide by, the parameter is fixed at 0 for whatever point is given, and
  // the closest point and the distance then follow from the single stored point.
  EXPECT_EQ(segment.paramOf(OdGePoint3d(5, 5, 5)), 0.0);
  EXPECT_EQ(segment.distanceTo(OdGePoint3d(1, 1, 4)), 3.0);
  EXPECT_EQ(segment.closestPointTo(OdGePoint3d(1, 1, 4)), OdGePoint3d(1, 1, 1));
  OdGeLineSeg3d moved(segment);
  moved.transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(moved.startPoint(), OdGePoint3d(2, 1, 1));
}

TEST(GeLine3d, StaticAxesAndAssignment) {
  EXPECT_EQ(OdGeLine3d::kXAxis.direction(), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(OdGeLine3d::kYAxis.direction(), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(OdGeLine3d::kZAxis.direction(), OdGeVector3d(0, 0, 1));
  EXPECT_EQ(OdGeLine3d::kZAxis.pointOnLine(), OdGePoint3d::kOrigin);

  OdGeLine3d line(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 1, 1));
  // Assignment must copy the data into the existing implementation object. The pointer taken here
  // has to be the same afterwards, so code holding it stays valid.
  const OdGeEntity3dImpl* before = OdGeEntityPriv::impl(line);
  line = OdGeLine3d::kYAxis;
  EXPECT_EQ(OdGeEntityPriv::impl(line), before);
  EXPECT_TRUE(line.isEqualTo(OdGeLine3d::kYAxis));
  // Equality compares the stored data: the same line through another point is not equal.
  EXPECT_FALSE(line.isEqualTo(OdGeLine3d(OdGePoint3d(0, 1, 0), OdGeVector3d(0, 1, 0))));
  // The directions are compared with the global tolerance, whatever the one given.
  EXPECT_FALSE(
      line.isEqualTo(OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1.001, 0)), OdGeTol(0.01)));

  OdGeLine3d mirrored(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  mirrored.mirror(OdGePlane::kXYPlane);
  // The mirror acts on the point and on the direction: both z values change sign, so the line also
  // runs the other way.
  EXPECT_EQ(mirrored.pointOnLine(), OdGePoint3d(1, 2, -3));
  EXPECT_EQ(mirrored.direction(), OdGeVector3d(0, 0, -1));
}

TEST(GeLine3d, OperationsTheyLeaveOut) {
  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  // The lambdas for reverseParam and setInterval need a line that is not const. They capture by
  // reference, so these locals have to outlive the table.
  OdGeLine3d mutableLine(line);
  OdGeInterval interval;
  OdGePoint3d start;
  OdGePoint3d end;
  double param = 0.0;
  bool success = false;
  // The method text names the class that reported, and the kind names the object. Calls that do
  // arrive at an implementation for one kind can be left out for another: a segment can reverse
  // its parameters, a line cannot.
  struct Row {
    const char16_t* method;
    const char16_t* kind;
    std::function<void()> operation;
  };
  const Row rows[] = {
      {u"OdGeCurve3dImpl::getInterval", u"kLine3d",
       [&] { line.getInterval(interval, start, end); }},
      {u"OdGeCurve3dImpl::reverseParam", u"kLine3d", [&] { mutableLine.reverseParam(); }},
      {u"OdGeCurve3dImpl::setInterval", u"kLine3d", [&] { mutableLine.setInterval(); }},
      {u"OdGeCurve3dImpl::length", u"kLine3d", [&] { line.length(); }},
      {u"OdGeCurve3dImpl::distanceTo", u"kLineSeg3d", [&] { segment.distanceTo(line); }},
      {u"OdGeCurve3dImpl::boundBlock", u"kLineSeg3d", [&] { segment.boundBlock(); }},
      {u"OdGeCurve3dImpl::isPeriodic", u"kLineSeg3d", [&] { segment.isPeriodic(param); }},
      {u"OdGeLinearEnt3dImpl::isOn", u"kLineSeg3d", [&] { segment.isOn(OdGePlane::kXYPlane); }},
      {u"OdGeLinearEnt3dImpl::isParallelTo", u"kLine3d",
       [&] { line.isParallelTo(OdGePlane::kXYPlane); }},
      {u"OdGeLineSeg3dImpl::set", u"kLineSeg3d",
       [&] { segment.set(line, OdGePoint3d(1, 1, 1), param, success); }},
  };
  for (const Row& row : rows) {
    // The position in the table identifies the row, because the names are UTF-16 text and the same
    // method name may come up with another overload.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    expectGeNotImplemented(row.operation, row.method, row.kind);
  }
  // The area of an unbounded line cannot be approximated.
  try {
    // This is a different kind of failure from the rows above: the operation exists but rejects
    // the entity, so the code is eInvalidInput and not a missing operation.
    line.area(0, 1, param);
    ADD_FAILURE() << "the area of a line must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

} // namespace
