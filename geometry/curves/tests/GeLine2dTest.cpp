/*
 * Checks the 2d line, segment and ray, which share one description, an origin and an unnormalised
 * direction, and differ in the parameter range they accept: unbounded, 0 to 1, or from 0 upwards.
 * The cases use small hand-computed coordinates to fix what each operation returns, what it writes
 * to its output arguments and when it reports an error. Points are seeded with values no answer
 * uses where it matters whether a call wrote them. Operations that are not provided must report
 * the implementing method and the kind of entity, which the last test checks both with and without
 * an error recorder in place.
 */
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeRay2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Compares each coordinate on its own with an absolute tolerance, for results that went through
// rounding; exactly representable results use EXPECT_EQ instead.
void expectNear(const OdGePoint2d& actual, const OdGePoint2d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

TEST(GeLine2d, SegmentsCrossingOnlyWhenExtendedGiveTheCrossing) {
  const OdGeLineSeg2d first(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  const OdGeLineSeg2d second(OdGePoint2d(4, 0), OdGePoint2d(3, 1));
  OdGePoint2d crossing(-1, -1);
  // The carriers y = x and x + y = 4 meet at parameter 2 on both segments, outside 0 to 1. The
  // call returns false but still writes the point, so a caller must not take a changed point as
  // proof of an intersection.
  EXPECT_FALSE(first.intersectWith(second, crossing));
  expectNear(crossing, OdGePoint2d(2, 2));
}

TEST(GeLine2d, Intersections) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  const OdGeLineSeg2d touching(OdGePoint2d(2, 0), OdGePoint2d(3, 5));
  const OdGeLineSeg2d crossing(OdGePoint2d(1, -1), OdGePoint2d(1, 1));
  const OdGeLineSeg2d parallel(OdGePoint2d(0, 1), OdGePoint2d(-2, 1));
  const OdGeLine2d vertical(OdGePoint2d(5, 7), OdGeVector2d(0, 3));
  const OdGeRay2d rayAhead(OdGePoint2d(1, -2), OdGeVector2d(0, 1));
  const OdGeRay2d rayAway(OdGePoint2d(1, -2), OdGeVector2d(0, -1));
  // The return value and the writing of the point are separate expectations, because a miss on
  // non-parallel carriers can still deliver the crossing of those carriers.
  struct Row {
    const char* name;
    const OdGeLinearEnt2d& first;
    const OdGeLinearEnt2d& second;
    bool intersects;
    bool written;
    OdGePoint2d point;
  };
  // The receiver matters on a miss: a segment that asks about a ray pointing away writes (1, 0),
  // while the same ray asking about the segment leaves the point alone. Parallel carriers have no
  // crossing to write.
  const Row rows[] = {
      {"shared end point", segment, touching, true, true, {2, 0}},
      {"crossing segments", segment, crossing, true, true, {1, 0}},
      {"parallel segments", segment, parallel, false, false, {}},
      {"segment and a line beyond it", segment, vertical, false, true, {5, 0}},
      {"line and a segment it misses", vertical, segment, false, true, {5, 0}},
      {"segment and a ray reaching it", segment, rayAhead, true, true, {1, 0}},
      {"ray reaching a segment", rayAhead, segment, true, true, {1, 0}},
      {"ray pointing away", rayAway, segment, false, false, {}},
      {"segment and a ray pointing away", segment, rayAway, false, true, {1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGePoint2d untouched(-9, -9);
    // Reset for each row, so a point written by an earlier row cannot pass for an untouched one.
    OdGePoint2d point = untouched;
    EXPECT_EQ(row.first.intersectWith(row.second, point), row.intersects);
    expectNear(point, row.written ? row.point : untouched);
  }
}

// The ray's parallel test scales the sine by its own direction only: a long ray meeting a line
// at a tiny angle counts as parallel, while the line still finds the crossing.
TEST(GeLine2d, RayHasItsOwnParallelTest) {
  const OdGeRay2d ray(OdGePoint2d(0, 0), OdGeVector2d(1000, 0));
  const OdGeLine2d line(OdGePoint2d(5, -1), OdGeVector2d(1, 1e-8));
  OdGePoint2d point(-9, -9);
  EXPECT_FALSE(ray.intersectWith(line, point));
  EXPECT_EQ(point, OdGePoint2d(-9, -9));
  EXPECT_TRUE(line.intersectWith(ray, point));
  // The line climbs 1e-8 per unit of x and has to rise by 1, so it meets the ray at parameter 1e8.
  // The tolerance is wide because the coordinate itself is that large.
  EXPECT_NEAR(point.x, 5 + 1e8, 1e-3);
}

TEST(GeLine2d, DirectionTests) {
  const OdGeLine2d xLine(OdGePoint2d(0, 0), OdGeVector2d(2, 0));
  // The direction tests must ignore both sense and length, hence the reversed vector of length 5
  // against one of length 2.
  const OdGeLine2d antiParallelApart(OdGePoint2d(0, 3), OdGeVector2d(-5, 0));
  const OdGeLine2d antiParallelOn(OdGePoint2d(7, 0), OdGeVector2d(-5, 0));
  const OdGeLine2d upright(OdGePoint2d(1, 1), OdGeVector2d(0, 4));
  EXPECT_TRUE(xLine.isParallelTo(antiParallelApart));
  EXPECT_FALSE(xLine.isParallelTo(upright));
  EXPECT_TRUE(xLine.isPerpendicularTo(upright));
  EXPECT_FALSE(xLine.isPerpendicularTo(antiParallelOn));
  EXPECT_TRUE(xLine.isColinearTo(antiParallelOn));
  // Parallel lines apart do not lie on one line.
  EXPECT_FALSE(xLine.isColinearTo(antiParallelApart));
}

TEST(GeLine2d, ZeroDirectionInParallelTestIsInvalidInput) {
  const OdGeLineSeg2d point(OdGePoint2d(1, 1), OdGePoint2d(1, 1));
  // The error arrives as an exception here because no recorder has been created yet; creating it
  // earlier would change how this call behaves.
  try {
    point.isParallelTo(OdGeLine2d::kXAxis);
    FAIL() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // With the recorder in place, a report from the perpendicular test would appear among the codes.
  // The empty list shows that a zero direction simply gives false there.
  GeErrorRecorder recorder;
  EXPECT_FALSE(point.isPerpendicularTo(OdGeLine2d::kXAxis));
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
}

TEST(GeLine2d, PerpendicularLineAndBisectorTurnOppositeWays) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  OdGeLine2d perpendicular;
  segment.getPerpendicularLine(OdGePoint2d(1, 1), perpendicular);
  // The direction (2, 0) is turned clockwise and keeps its length of 2. Equality compares the
  // stored vector, so (0, 2) would fail although it describes the same line.
  EXPECT_TRUE(perpendicular.isEqualTo(OdGeLine2d(OdGePoint2d(1, 1), OdGeVector2d(0, -2))));

  OdGeLine2d bisector;
  segment.perpendicularBisector(bisector);
  // The bisector passes through the middle and turns counterclockwise, with a direction of length
  // 1.
  EXPECT_TRUE(bisector.isEqualTo(OdGeLine2d(OdGePoint2d(1, 0), OdGeVector2d(0, 1))));

  OdGeLine2d carrier;
  segment.getCarrierLine(carrier);
  EXPECT_TRUE(carrier.isEqualTo(OdGeLine2d(OdGePoint2d(0, 0), OdGeVector2d(2, 0))));
}

TEST(GeLine2d, ZeroLengthSegment) {
  const OdGeLineSeg2d segment(OdGePoint2d(3, 4), OdGePoint2d(3, 4));
  // A segment without length has no carrier to project on, so the test comes down to the distance
  // from its single point: 1e-11 passes and 0.001 does not.
  EXPECT_TRUE(segment.isOn(OdGePoint2d(3, 4 + 1e-11)));
  EXPECT_FALSE(segment.isOn(OdGePoint2d(3, 4.001)));
  EXPECT_EQ(segment.length(), 0.0);
  // The zero vector comes back as it is, without a division by its length.
  EXPECT_EQ(segment.direction(), OdGeVector2d(0, 0));
}

TEST(GeLine2d, SegmentPointTest) {
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(4, 2));
  struct Row {
    const char* name;
    OdGePoint2d point;
    bool on;
  };
  // The carrier points lie at parameters 1.5 and -0.5, so they pass a pure line test and fail on
  // the range alone. The end is widened by the tolerance: an overshoot of 5e-11 still counts.
  const Row rows[] = {
      {"inside", {2, 1}, true},
      {"start", {0, 0}, true},
      {"end within tol", {4 + 5e-11, 2}, true},
      {"beyond the end on the carrier", {6, 3}, false},
      {"before the start on the carrier", {-2, -1}, false},
      {"beside the segment", {2, 1.001}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(segment.isOn(row.point), row.on);
  }
  // A line tests only its carrier.
  const OdGeLine2d line(OdGePoint2d(0, 0), OdGePoint2d(4, 2));
  EXPECT_TRUE(line.isOn(OdGePoint2d(-2, -1)));
  EXPECT_FALSE(line.isOn(OdGePoint2d(2, 1.001)));
}

TEST(GeLine2d, ReversingSwapsTheEnds) {
  OdGeLineSeg2d segment(OdGePoint2d(1, 2), OdGePoint2d(5, 3));
  // Taken before the reversal, because reverseParam changes the segment in place.
  const OdGeLineSeg2d original(segment);
  segment.reverseParam();
  EXPECT_EQ(segment.startPoint(), OdGePoint2d(5, 3));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(1, 2));
  // The same points, described the other way: not equal.
  EXPECT_FALSE(segment.isEqualTo(original));
  EXPECT_TRUE(segment.isEqualTo(OdGeLineSeg2d(OdGePoint2d(5, 3), OdGePoint2d(1, 2))));
}

TEST(GeLine2d, EqualityComparesTheStoredDescription) {
  const OdGeLine2d line(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  // Origin and direction may each differ by less than the tolerance. The next two checks describe
  // the same line, yet fail because the origin is shifted by 3 or the direction is twice as long.
  EXPECT_TRUE(line.isEqualTo(OdGeLine2d(OdGePoint2d(5e-11, 0), OdGeVector2d(1, 5e-11))));
  EXPECT_FALSE(line.isEqualTo(OdGeLine2d(OdGePoint2d(3, 0), OdGeVector2d(1, 0))));
  EXPECT_FALSE(line.isEqualTo(OdGeLine2d(OdGePoint2d(0, 0), OdGeVector2d(2, 0))));
}

TEST(GeLine2d, ParameterRanges) {
  const OdGeLine2d line(OdGePoint2d(1, 1), OdGeVector2d(2, 0));
  const OdGeLineSeg2d segment(OdGePoint2d(1, 1), OdGePoint2d(3, 1));
  const OdGeRay2d ray(OdGePoint2d(1, 1), OdGeVector2d(2, 0));
  // Seeded with finite bounds, so the unbounded answers show that the call cleared them. The same
  // object then passes through the other two entities and must be replaced each time.
  OdGeInterval interval(5.0, 6.0);
  line.getInterval(interval);
  EXPECT_FALSE(interval.isBoundedBelow());
  EXPECT_FALSE(interval.isBoundedAbove());
  segment.getInterval(interval);
  EXPECT_TRUE(interval == OdGeInterval(0.0, 1.0));
  ray.getInterval(interval);
  EXPECT_TRUE(interval.isBoundedBelow());
  EXPECT_FALSE(interval.isBoundedAbove());
  EXPECT_EQ(interval.lowerBound(), 0.0);

  // Every linear entity gives origin and origin + direction as its end points.
  OdGePoint2d start;
  OdGePoint2d end;
  // The line has no ends, as hasStartPoint and hasEndPoint confirm below, so these two points mark
  // parameters 0 and 1 and are not limits.
  line.getInterval(interval, start, end);
  EXPECT_EQ(start, OdGePoint2d(1, 1));
  EXPECT_EQ(end, OdGePoint2d(3, 1));

  OdGePoint2d point;
  EXPECT_FALSE(line.hasStartPoint(point));
  EXPECT_FALSE(line.hasEndPoint(point));
  EXPECT_TRUE(ray.hasStartPoint(point));
  EXPECT_EQ(point, OdGePoint2d(1, 1));
  EXPECT_FALSE(ray.hasEndPoint(point));
  EXPECT_TRUE(segment.hasEndPoint(point));
  EXPECT_EQ(point, OdGePoint2d(3, 1));
  EXPECT_FALSE(line.isClosed());
  EXPECT_FALSE(segment.isClosed());
  EXPECT_FALSE(ray.isClosed());
}

TEST(GeLine2d, ParametersDistancesAndLengths) {
  const OdGeLine2d line(OdGePoint2d(1, 1), OdGeVector2d(2, 0));
  // Parameters count in units of the stored direction: (4 - 1) / 2 = 1.5. Distances do not, and
  // direction() returns the normalised vector, so (2, 0) comes back as (1, 0).
  EXPECT_DOUBLE_EQ(line.paramOf(OdGePoint2d(4, 7)), 1.5);
  expectNear(line.evalPoint(-0.5), OdGePoint2d(0, 1));
  EXPECT_DOUBLE_EQ(line.distanceTo(OdGePoint2d(4, 7)), 6.0);
  EXPECT_EQ(line.direction(), OdGeVector2d(1, 0));
  EXPECT_EQ(line.basePoint(), OdGePoint2d(1, 1));

  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(3, 4));
  EXPECT_DOUBLE_EQ(segment.length(), 5.0);
  // The length between two parameters is absolute, so giving them in descending order does not
  // make it negative.
  EXPECT_DOUBLE_EQ(segment.length(0.5, -0.5), 5.0);
  EXPECT_EQ(segment.middlePoint(), OdGePoint2d(1.5, 2));
  // Neither call clamps to the segment: parameter 2 gives the point one full length beyond the
  // end.
  EXPECT_EQ(segment.blendPoint(2.0), OdGePoint2d(6, 8));
  EXPECT_EQ(segment.evalPoint(2.0), OdGePoint2d(6, 8));
  // Squaring 3e200 overflows a double, so a plain square root of the sum of squares would return
  // infinity. The length has to be computed in a scaled way.
  const OdGeLineSeg2d huge(OdGePoint2d(0, 0), OdGePoint2d(3e200, 4e200));
  EXPECT_DOUBLE_EQ(huge.length(), 5e200);
}

TEST(GeLine2d, SamplingGivesTheTwoEnds) {
  const OdGeLine2d line(OdGePoint2d(1, 1), OdGeVector2d(2, 0));
  OdGePoint2dArray points;
  OdGeDoubleArray params;
  // A straight line needs no points between its ends, so two samples suffice even at a zero
  // tolerance. They lie at 1 + 2 * -1 = -1 and 1 + 2 * 3 = 7.
  line.getSamplePoints(-1.0, 3.0, 0.0, points, params);
  ASSERT_EQ(points.length(), 2u);
  EXPECT_EQ(points[0], OdGePoint2d(-1, 1));
  EXPECT_EQ(points[1], OdGePoint2d(7, 1));
  ASSERT_EQ(params.length(), 2u);
  EXPECT_EQ(params[0], -1.0);
  EXPECT_EQ(params[1], 3.0);
  // A segment samples [0, 1] by count and measures its generic length by its chord.
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(4, 0));
  // Five samples are 0.25 apart in parameter, so index 3 is at 0.75, which is x = 3 on a length of
  // 4.
  segment.getSamplePoints(5, points);
  ASSERT_EQ(points.length(), 5u);
  EXPECT_EQ(points[3], OdGePoint2d(3, 0));
  EXPECT_DOUBLE_EQ(segment.paramAtLength(0.0, 1.0), 0.25);
}

TEST(GeLine2d, TransformsKeepTheDirectionUnnormalised) {
  // The steps build on one another: the end goes from (3, 0) to (3, 5), (5, 5), (1, 9) and (-1,
  // 9). Scaling and rotating about the start leaves it in place, so only the direction changes in
  // those two steps.
  OdGeLineSeg2d segment(OdGePoint2d(1, 0), OdGePoint2d(3, 0));
  segment.transformBy(OdGeMatrix2d::translation(OdGeVector2d(0, 5)));
  EXPECT_EQ(segment.startPoint(), OdGePoint2d(1, 5));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(3, 5));
  segment.scaleBy(2.0, OdGePoint2d(1, 5));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(5, 5));
  segment.rotateBy(std::numbers::pi / 2, OdGePoint2d(1, 5));
  // The sine and cosine of pi / 2 are not exact in floating point, so from here on the points are
  // compared with a tolerance.
  expectNear(segment.endPoint(), OdGePoint2d(1, 9));
  segment.mirror(OdGeLine2d::kYAxis);
  expectNear(segment.startPoint(), OdGePoint2d(-1, 5));
  expectNear(segment.endPoint(), OdGePoint2d(-1, 9));
}

TEST(GeLine2d, SetTakesPointAndVectorUnchanged) {
  OdGeLine2d line;
  EXPECT_EQ(line.basePoint(), OdGePoint2d(0, 0));
  // A zero direction is stored without an error; it matters only to operations that need a
  // direction.
  line.set(OdGePoint2d(2, 3), OdGeVector2d(0, 0));
  EXPECT_TRUE(line.isEqualTo(OdGeLine2d(OdGePoint2d(2, 3), OdGeVector2d(0, 0))));
  line.set(OdGePoint2d(1, 1), OdGePoint2d(4, 5));
  // The overload with two points stores their difference, (4 - 1, 5 - 1) = (3, 4), so both ways of
  // describing the line compare equal.
  EXPECT_TRUE(line.isEqualTo(OdGeLine2d(OdGePoint2d(1, 1), OdGeVector2d(3, 4))));
  EXPECT_TRUE(line.isEqualTo(OdGeLine2d(OdGePoint2d(1, 1), OdGePoint2d(4, 5))));

  OdGeLineSeg2d segment;
  segment.set(OdGePoint2d(1, 1), OdGeVector2d(3, 4));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(4, 5));
  segment.set(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(2, 0));
  // A segment from another linear entity takes its origin and direction.
  const OdGeLineSeg2d fromLine(line);
  EXPECT_EQ(fromLine.startPoint(), OdGePoint2d(1, 1));
  EXPECT_EQ(fromLine.endPoint(), OdGePoint2d(4, 5));
}

TEST(GeLine2d, MissingOperationsReportTheirNames) {
  OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  const OdGeLineSeg2d other(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  OdGeLinearEnt2d* overlap = nullptr;
  double param1 = 0.0;
  double param2 = 0.0;
  bool success = false;
  // The reported method names the class whose implementation was reached, here the linear base,
  // while the kind names the object it was called on.
  expectGeNotImplemented([&] { segment.overlap(other, overlap); }, u"OdGeLinearEnt2dImpl::overlap",
                         u"kLineSeg2d");
  expectGeNotImplemented([&] { segment.set(other, other, param1, param2, success); },
                         u"OdGeLineSeg2dImpl::set", u"kLineSeg2d");
  expectGeNotImplemented([&] { segment.set(other, OdGePoint2d(1, 1), param1, success); },
                         u"OdGeLineSeg2dImpl::set", u"kLineSeg2d");
  // The lines inherit what the curve base does not provide.
  OdGeLine2d line;
  expectGeNotImplemented([&] { line.boundBlock(); }, u"OdGeCurve2dImpl::boundBlock", u"kLine2d");
  expectGeNotImplemented([&] { line.setInterval(); }, u"OdGeCurve2dImpl::setInterval", u"kLine2d");

  // With a recorder present the calls return instead of throwing, which makes their fallback
  // results visible: false, a null overlap and a segment that keeps its old end.
  GeErrorRecorder recorder;
  EXPECT_FALSE(segment.overlap(other, overlap));
  EXPECT_EQ(overlap, nullptr);
  segment.set(other, other, param1, param2, success);
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(1, 0));
}

} // namespace
