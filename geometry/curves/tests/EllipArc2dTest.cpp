/*
 * Checks the 2D elliptical arc: parameter and angle conventions, sampling, transforms, line
 * intersection, inside test and extents, plus a few checks of the 2D ray and the segment chain.
 * The tests share one convention: a curve parameter starts at 0 at the arc's start point and runs
 * to the sweep, so it is an offset from the start angle and not the angle itself. Many cases are
 * rows of a local table, walked by a loop that puts the row's name or values into the failure
 * trace. Expected values come from closed forms on small ellipses, or from a second route through
 * the same class such as evalPoint.
 */
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeEllipseMath.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeRay2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Writes only the two diagonal entries and so relies on a default-constructed matrix being the
// identity. A negative factor mirrors: axisScaling(-1, 1) sends (1, 0) to (-1, 0) and thereby
// turns the sense of an arc over.
OdGeMatrix2d axisScaling(double sx, double sy) {
  OdGeMatrix2d matrix;
  matrix(0, 0) = sx;
  matrix(1, 1) = sy;
  return matrix;
}

// Since the parameter interval begins at 0, its upper bound is the arc's sweep in radians, for
// clockwise arcs too. The tests read the sweep through this.
double upperBound(const OdGeCurve2d& curve) {
  OdGeInterval interval;
  curve.getInterval(interval);
  return interval.upperBound();
}

// The ellipse parameter t of a polar angle a satisfies tan t = tan a / ratio, in the same quadrant
// and the same turn as a. With ratio 0.5 and a = π/4 this gives tan t = 2, hence atan(2); at 5π/4
// a half turn is added to that. Multiples of a quarter turn map to themselves, and ratio 1 changes
// nothing.
TEST(EllipArc2d, PolarAngleToEllipseParameter) {
  struct Row {
    const char* name;
    double angle;
    double ratio;
    double expected;
  };
  const Row rows[] = {
      {"zero", 0.0, 0.5, 0.0},
      {"next to zero", 1e-11, 0.5, 0.0},
      {"next to a full turn", kTwoPi - 1e-11, 0.5, kTwoPi},
      {"a full turn", kTwoPi, 0.5, kTwoPi},
      {"quarter", kPi / 2, 0.5, kPi / 2},
      {"eighth", kPi / 4, 0.5, std::atan(2.0)},
      {"third quadrant keeps its turn", 5 * kPi / 4, 0.5, kPi + std::atan(2.0)},
      {"negative", -kPi / 4, 0.5, -std::atan(2.0)},
      {"second turn", kTwoPi + kPi / 4, 0.5, kTwoPi + std::atan(2.0)},
      {"circle", 2.5, 1.0, 2.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The tolerance is far below the 1e-11 offsets in the table, so the two "next to" rows pass
    // only if the function snaps to 0 or 2π. Plain scaling would turn 1e-11 into about 2e-11 and
    // fail.
    EXPECT_NEAR(odgeEllipseParamOfPolarAngle(row.angle, row.ratio), row.expected, 1e-14);
  }
}

TEST(EllipArc2d, DefaultIsTheUnitCircle) {
  const OdGeEllipArc2d arc;
  expectNear(arc.evalPoint(kPi / 2), OdGePoint2d(0, 1));
  EXPECT_DOUBLE_EQ(upperBound(arc), kTwoPi);
  EXPECT_TRUE(arc.isClosed());
  EXPECT_TRUE(arc.isCircular());
  EXPECT_FALSE(arc.isClockwise());
  EXPECT_TRUE(arc.isEqualTo(OdGeEllipArc2d(arc)));
  // The other arc differs from the unit circle in its minor radius alone, so equality has to
  // compare both radii.
  EXPECT_FALSE(arc.isEqualTo(
      OdGeEllipArc2d(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 1.0, 0.5)));
}

// An end angle below the start is moved up by a full turn: from 3π/2 to π/2 the end reads back as
// 5π/2 and the sweep is π. Code that reads endAng must therefore expect values above 2π.
TEST(EllipArc2d, SetAnglesNormalisesTheSweep) {
  OdGeEllipArc2d arc;
  arc.setAngles(3 * kPi / 2, kPi / 2);
  EXPECT_DOUBLE_EQ(arc.startAng(), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(upperBound(arc), kPi);
  EXPECT_DOUBLE_EQ(arc.endAng(), 5 * kPi / 2);
  EXPECT_FALSE(arc.isClosed());

  // Equal angles mean an empty arc with sweep 0, not a full turn. The start does not read back as
  // 1.0 but as 2π − 1.0.
  arc.setAngles(1.0, 1.0);
  EXPECT_DOUBLE_EQ(upperBound(arc), 0.0);
  EXPECT_NEAR(arc.startAng(), kTwoPi - 1.0, 1e-15);
}

// Runs evalPoint and then paramOf and expects the parameter back. The start angle of π/2 makes a
// mix-up between parameter and angle visible, and the rows cover equal radii, turned axes and a
// clockwise pair of axes: (0, 1) to (1, 0) has a negative cross product.
TEST(EllipArc2d, ParamOfInvertsEvalPoint) {
  struct Row {
    const char* name;
    OdGeVector2d majorAxis;
    OdGeVector2d minorAxis;
    double minorRadius;
  };
  const Row rows[] = {
      {"circle", {1, 0}, {0, 1}, 2.0},
      {"ellipse", {1, 0}, {0, 1}, 1.0},
      {"rotated ellipse", {1, 1}, {-1, 1}, 0.5},
      {"clockwise ellipse", {0, 1}, {1, 0}, 1.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeEllipArc2d arc(OdGePoint2d(1, -2), row.majorAxis, row.minorAxis, 2.0, row.minorRadius,
                       kPi / 2, 3 * kPi / 2);
    // This isOn takes a parameter, not a point. The sweep is π, so 0.1 lies on the arc and 3.2
    // lies just past its end.
    EXPECT_TRUE(arc.isOn(0.1));
    EXPECT_FALSE(arc.isOn(3.2));
    for (double param : {0.0, 0.3, 1.2, 2.5, 3.1}) {
      SCOPED_TRACE(param);
      EXPECT_NEAR(arc.paramOf(arc.evalPoint(param)), param, 1e-12);
    }
  }
  // The centre has no angle.
  try {
    // The call has to throw before ADD_FAILURE is reached; without that line a paramOf that
    // returned normally would let the test pass unnoticed.
    OdGeEllipArc2d().paramOf(OdGePoint2d(0, 0));
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST(EllipArc2d, SamplingInEqualAngleSteps) {
  const OdGeEllipArc2d arc;
  OdGePoint2dArray points;
  OdGeDoubleArray params;
  // The range 0 to 0 stands for the whole arc, as the last parameter of 2π below shows. The 112
  // samples make 111 steps, and on a closed curve the first and last points coincide.
  arc.getSamplePoints(0.0, 0.0, 0.01, points, params);
  ASSERT_EQ(points.length(), 112u);
  ASSERT_EQ(params.length(), 112u);
  expectNear(points[0], OdGePoint2d(1, 0));
  expectNear(points.last(), OdGePoint2d(1, 0));
  EXPECT_DOUBLE_EQ(params[0], 0.0);
  EXPECT_DOUBLE_EQ(params.last(), kTwoPi);

  // A tolerance of 0 is minorRadius / 500.
  OdGePoint2dArray byZero;
  OdGePoint2dArray byRadius;
  // With minor radius 1 the default tolerance is 1/500, so both calls must give the same number of
  // samples: 250, or 249 steps. The null argument leaves the parameters out.
  arc.getSamplePoints(0.0, kTwoPi, 0.0, byZero, nullptr);
  arc.getSamplePoints(0.0, kTwoPi, 1.0 / 500.0, byRadius, nullptr);
  EXPECT_EQ(byZero.length(), byRadius.length());
  EXPECT_EQ(byZero.length(), 250u);
  // A range beyond any array is refused.
  {
    // The recorder has to exist before the call so that it collects the reported error. The range
    // is refused as a whole: no sample is appended and exactly one code is reported.
    GeErrorRecorder recorder;
    OdGePoint2dArray none;
    arc.appendSamplePoints(0.0, 1e300, 0.01, none, nullptr);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
  }

  // Every sample lies at its parameter, on a rotated clockwise ellipse too.
  const OdGeEllipArc2d clockwise(OdGePoint2d(3, 1), OdGeVector2d(1, 1), OdGeVector2d(1, -1), 3.0,
                                 1.0, 0.5, 2.0);
  // Guards the setup: (1, 1) to (1, -1) has cross product -2, so the axes really make a clockwise
  // arc and the loop below tests that sense.
  ASSERT_TRUE(clockwise.isClockwise());
  // appendSamplePoints adds to what the arrays hold, so the samples of the circle must go first or
  // params[0] would still be 0.
  points.clear();
  params.clear();
  clockwise.appendSamplePoints(0.2, 1.1, 0.001, points, &params);
  ASSERT_GT(points.length(), 3u);
  EXPECT_DOUBLE_EQ(params[0], 0.2);
  EXPECT_DOUBLE_EQ(params.last(), 1.1);
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    SCOPED_TRACE(i);
    expectNear(points[i], clockwise.evalPoint(params[i]), 1e-12);
  }
}

TEST(EllipArc2d, FlatEllipseUpToTheThresholdSamplesAsOneChord) {
  // A minor radius within 1e-10 of 0, the threshold itself included, has no deviation to measure.
  const struct {
    double minorRadius;
    OdUInt32 samples;
  } rows[] = {{0.0, 2u}, {1e-10, 2u}, {2e-10, 250u}};
  // At tolerance 0 the deviation allowed is a fixed fraction of the minor radius, so an ellipse
  // only just above the threshold, at 2e-10, gets the same 250 samples as the unit circle. At or
  // below the threshold only the two ends of the range remain.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.minorRadius);
    const OdGeEllipArc2d flat(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 1.0,
                              row.minorRadius, 0.0, kTwoPi);
    OdGePoint2dArray points;
    flat.appendSamplePoints(0.0, kTwoPi, 0.0, points, nullptr);
    EXPECT_EQ(points.length(), row.samples);
  }
}

// Mirroring in x moves the start from (1, 0) to (-1, 0) and leaves the end at (0, 1). The arc
// keeps its direction of travel from start to end, so the sense must become clockwise while the
// sweep stays π/2.
TEST(EllipArc2d, MirroredQuarterArcIsClockwise) {
  OdGeEllipArc2d arc(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 1.0, 1.0, 0.0,
                     kPi / 2);
  arc.transformBy(axisScaling(-1.0, 1.0));
  EXPECT_TRUE(arc.isClockwise());
  expectNear(arc.startPoint(), OdGePoint2d(-1, 0));
  expectNear(arc.endPoint(), OdGePoint2d(0, 1));
  EXPECT_NEAR(upperBound(arc), kPi / 2, 1e-12);
}

// The stretch turns radii 2 and 1 into 2 along x and 4 along y. Since the major radius must stay
// the larger one, the axes change roles and the start angle has to move with them, or the arc
// would begin at another point. The end points and the sweep of π/2 show that the same piece of
// curve is kept.
TEST(EllipArc2d, TransformSwapsAxesWhenTheMinorGrowsLonger) {
  struct Row {
    const char* name;
    double sx;
    double sy;
    OdGePoint2d start;
    OdGePoint2d end;
    bool clockwise;
  };
  // A quarter of the ellipse with radii 2 and 1 stretched four times along y.
  const Row rows[] = {
      {"stretched", 1.0, 4.0, {2, 0}, {0, 4}, false},
      // Mirrored as well: the sense comes from the new axes.
      {"stretched and mirrored", -1.0, 4.0, {-2, 0}, {0, 4}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeEllipArc2d arc(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0, 0.0,
                       kPi / 2);
    arc.transformBy(axisScaling(row.sx, row.sy));
    EXPECT_NEAR(arc.majorRadius(), 4.0, 1e-12);
    EXPECT_NEAR(arc.minorRadius(), 2.0, 1e-12);
    expectNear(arc.majorAxis(), OdGeVector2d(0, 1));
    EXPECT_EQ(arc.isClockwise(), row.clockwise);
    expectNear(arc.startPoint(), row.start, 1e-12);
    expectNear(arc.endPoint(), row.end, 1e-12);
    EXPECT_NEAR(upperBound(arc), kPi / 2, 1e-12);
  }

  // A full ellipse keeps its angles.
  OdGeEllipArc2d full(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0);
  // A pure translation moves only the centre, so parameter 0 stays at the end of the major axis:
  // (0 + 2 + 1, 0 + 1) = (3, 1).
  full.transformBy(OdGeMatrix2d::translation(OdGeVector2d(1, 1)));
  EXPECT_DOUBLE_EQ(upperBound(full), kTwoPi);
  expectNear(full.evalPoint(0.0), OdGePoint2d(3, 1));
}

// With the minor axis turned over, a point at angle a is found at −a. The old end at 1.9 thus
// becomes the new start at −1.9, stored as 2π − 1.9, and the sweep of 1.6 is unchanged. Parameter
// p afterwards names the point that 1.6 − p named before.
TEST(EllipArc2d, ReverseParamTraversesBackwards) {
  OdGeEllipArc2d arc(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0, 0.3, 1.9);
  const OdGeEllipArc2d original(arc);
  arc.reverseParam();
  EXPECT_TRUE(arc.isClockwise());
  // The minor axis turns over and the start moves to 2π − (start + sweep); the sweep stays.
  expectNear(arc.minorAxis(), OdGeVector2d(0, -1));
  expectNear(arc.majorAxis(), OdGeVector2d(1, 0));
  EXPECT_NEAR(arc.startAng(), kTwoPi - 1.9, 1e-15);
  EXPECT_NEAR(upperBound(arc), 1.6, 1e-15);
  for (double param : {0.0, 0.4, 1.6}) {
    SCOPED_TRACE(param);
    expectNear(arc.evalPoint(param), original.evalPoint(1.6 - param), 1e-12);
  }
}

// The circle's angles count from its reference vector (0, 1), while the ellipse gets the major
// axis (1, 0). The conversion therefore has to carry the reference direction over into the angles;
// if it were dropped, the first arc would start at (3, 1) instead of (1, 3).
TEST(EllipArc2d, FromACircularArc) {
  const OdGeCircArc2d circle(OdGePoint2d(1, 1), 2.0, 0.0, kPi / 2, OdGeVector2d(0, 1), false);
  const OdGeEllipArc2d arc(circle);
  expectNear(arc.startPoint(), OdGePoint2d(1, 3));
  expectNear(arc.endPoint(), OdGePoint2d(-1, 1));
  expectNear(arc.majorAxis(), OdGeVector2d(1, 0));

  const OdGeCircArc2d clockwise(OdGePoint2d(0, 0), 1.0, 0.0, kPi / 2, OdGeVector2d(0, 1), true);
  const OdGeEllipArc2d fromClockwise(clockwise);
  EXPECT_TRUE(fromClockwise.isClockwise());
  expectNear(fromClockwise.startPoint(), OdGePoint2d(0, 1));
  expectNear(fromClockwise.endPoint(), OdGePoint2d(1, 0));
}

// The rows fix the order of the two points as well as their values. That order can't be read off
// the line's direction: the vertical line going up reports (0, 1) first, whereas the slanted one
// reports the point nearer its tail first.
TEST(EllipArc2d, IntersectionWithLines) {
  const OdGeEllipArc2d ellipse;
  struct Row {
    const char* name;
    OdGeLine2d line;
    int count;
    OdGePoint2d p1;
    OdGePoint2d p2;
  };
  const double half = std::sqrt(0.5);
  const Row rows[] = {
      {"vertical through the centre", {{0, 0}, OdGeVector2d(0, 1)}, 2, {0, 1}, {0, -1}},
      {"tangent", {{0, 1}, OdGeVector2d(1, 0)}, 1, {0, 1}, {}},
      {"slanted", {{0, 0}, OdGeVector2d(1, 1)}, 2, {-half, -half}, {half, half}},
      {"missing", {{0, 2}, OdGeVector2d(1, 0)}, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starting at -1 shows that a miss really writes 0 to the count and doesn't just leave it as
    // it was.
    int count = -1;
    OdGePoint2d p1;
    OdGePoint2d p2;
    EXPECT_EQ(ellipse.intersectWith(row.line, count, p1, p2), row.count > 0);
    ASSERT_EQ(count, row.count);
    if (count > 0)
      expectNear(p1, row.p1, 1e-12);
    if (count > 1)
      expectNear(p2, row.p2, 1e-12);
  }

  // The upper half keeps only its own point; a short segment holds none.
  const OdGeEllipArc2d upper(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 1.0, 1.0,
                             0.0, kPi);
  // The line meets the full circle at (0, 1) and (0, -1). Only the first lies within the angles 0
  // to π, and it is returned in p1 with a count of 1.
  int count = -1;
  OdGePoint2d p1;
  OdGePoint2d p2;
  ASSERT_TRUE(
      upper.intersectWith(OdGeLine2d(OdGePoint2d(0, 0), OdGeVector2d(0, -1)), count, p1, p2));
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint2d(0, 1));
  // The segment ends at height 0.5, inside the circle, so the hit its infinite line would have is
  // dropped.
  EXPECT_FALSE(
      ellipse.intersectWith(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(0, 0.5)), count, p1, p2));
  EXPECT_EQ(count, 0);

  // A degenerate arc leaves the count alone.
  OdGeEllipArc2d empty;
  // Gives the arc a sweep of 0. The call below then returns false without writing the count, so
  // callers must look at the return value before they read it.
  empty.setAngles(1.0, 1.0);
  count = 7;
  EXPECT_FALSE(
      empty.intersectWith(OdGeLine2d(OdGePoint2d(0, 0), OdGeVector2d(0, 1)), count, p1, p2));
  EXPECT_EQ(count, 7);
}

// The major axis points along y, so the ellipse reaches 2 up and down and 1 to each side of (1,
// 1). For (1.5, 2.5) the sum is 0.5² + 0.75² = 0.8125, inside; for (1.8, 2.5) it is 0.8² + 0.75² =
// 1.2025, outside. The boundary point (1, 3) counts as inside.
TEST(EllipArc2d, InsideTest) {
  const OdGeEllipArc2d ellipse(OdGePoint2d(1, 1), OdGeVector2d(0, 1), OdGeVector2d(-1, 0), 2.0,
                               1.0);
  struct Row {
    OdGePoint2d point;
    bool inside;
  };
  const Row rows[] = {{{1, 1}, true},    {{1, 2.9}, true},   {{1, 3}, true},     {{1, 3.1}, false},
                      {{2.5, 1}, false}, {{1.5, 2.5}, true}, {{1.8, 2.5}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << ", " << row.point.y);
    EXPECT_EQ(ellipse.isInside(row.point), row.inside);
  }
}

TEST(EllipArc2d, ExtentsInClosedForm) {
  {
    SCOPED_TRACE("circle");
    const OdGeEllipArc2d circle(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 3.0,
                                3.0);
    OdGeExtents2d extents;
    circle.addExtents(extents);
    expectNear(extents.minPoint(), OdGePoint2d(-3, -3), 1e-14);
    expectNear(extents.maxPoint(), OdGePoint2d(3, 3), 1e-14);
  }
  {
    SCOPED_TRACE("quarter without extremes");
    const OdGeEllipArc2d arc(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0,
                             kPi / 8, 3 * kPi / 8);
    OdGeExtents2d extents;
    // Between π/8 and 3π/8 neither coordinate has an extreme: x falls and y rises throughout. The
    // box is therefore spanned by the two end points alone, with min x and max y from the end.
    arc.addExtents(extents);
    const OdGePoint2d start = arc.startPoint();
    const OdGePoint2d end = arc.endPoint();
    expectNear(extents.minPoint(), OdGePoint2d(end.x, start.y), 1e-14);
    expectNear(extents.maxPoint(), OdGePoint2d(start.x, end.y), 1e-14);
  }
  {
    SCOPED_TRACE("grows what is there");
    const OdGeEllipArc2d arc;
    OdGeExtents2d extents(OdGePoint2d(0, 0), OdGePoint2d(5, 0.5));
    // The box given in is joined with the circle's box and not replaced: x = 5 survives from the
    // old one, and the other three sides come from the circle.
    arc.addExtents(extents);
    expectNear(extents.minPoint(), OdGePoint2d(-1, -1), 1e-14);
    expectNear(extents.maxPoint(), OdGePoint2d(5, 1), 1e-14);
  }
}

TEST(EllipArc2d, ExtentsOfTurnedAndSkewedArcsMatchDenseSampling) {
  struct Row {
    const char* name;
    OdGeVector2d major;
    OdGeVector2d minor;
    double start;
    double end;
  };
  const Row rows[] = {
      {"turned full ellipse",
       {std::cos(0.5), std::sin(0.5)},
       {-std::sin(0.5), std::cos(0.5)},
       0,
       kTwoPi},
      {"turned arc", {std::cos(0.5), std::sin(0.5)}, {-std::sin(0.5), std::cos(0.5)}, 0.3, 2.0},
      {"clockwise arc", {std::cos(2.0), std::sin(2.0)}, {std::sin(2.0), -std::cos(2.0)}, 1.0, 4.5},
      {"skewed axes", {1, 0}, {std::cos(1.2), std::sin(1.2)}, 5.0, 8.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeEllipArc2d arc(OdGePoint2d(1, 2), row.major, row.minor, 3.0, 1.0, row.start, row.end);
    OdGeExtents2d extents;
    arc.addExtents(extents);
    OdGeExtents2d sampled;
    // With a sweep of at most 2π an extreme lies within about 1.6e-4 radians of a sample, which at
    // radius 3 is an error of roughly 4e-8. That is well under the 1e-6 allowed below.
    const int count = 20000;
    const double sweep = upperBound(arc);
    // The bound is inclusive so that the arc's end point is sampled too. The product sweep * i is
    // a double, so the division is not an integer one.
    for (int i = 0; i <= count; ++i)
      sampled.addPoint(arc.evalPoint(sweep * i / count));
    expectNear(extents.minPoint(), sampled.minPoint(), 1e-6);
    expectNear(extents.maxPoint(), sampled.maxPoint(), 1e-6);
    // No sample lies outside: the closed-form extremes are the true ones.
    EXPECT_LE(extents.minPoint().x, sampled.minPoint().x + 1e-12);
    EXPECT_LE(extents.minPoint().y, sampled.minPoint().y + 1e-12);
    EXPECT_GE(extents.maxPoint().x, sampled.maxPoint().x - 1e-12);
    EXPECT_GE(extents.maxPoint().y, sampled.maxPoint().y - 1e-12);
  }
}

// A ray is bounded at its base point and open ahead. The line x = -1 crosses the ray's carrier
// line behind the base, so there is no hit and the output point keeps its old value of (9, 9).
TEST(EllipArc2d, RayIntersection) {
  OdGeRay2d ray(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  OdGeInterval interval;
  ray.getInterval(interval);
  EXPECT_TRUE(interval.isBoundedBelow());
  EXPECT_FALSE(interval.isBoundedAbove());
  OdGePoint2d point(9, 9);
  EXPECT_FALSE(ray.intersectWith(OdGeLine2d(OdGePoint2d(-1, 0), OdGeVector2d(0, 1)), point));
  EXPECT_EQ(point, OdGePoint2d(9, 9));
  ASSERT_TRUE(ray.intersectWith(OdGeLine2d(OdGePoint2d(2, 5), OdGeVector2d(0, 1)), point));
  expectNear(point, OdGePoint2d(2, 0));
  // Parallel: nothing.
  EXPECT_FALSE(ray.intersectWith(OdGeLine2d(OdGePoint2d(0, 1), OdGeVector2d(3, 0)), point));

  // The two-point form takes a second point, not a direction. The hit at (1, 4) lies beyond that
  // point (1, 3), so the point only aims the ray and doesn't end it.
  ray.set(OdGePoint2d(1, 1), OdGePoint2d(1, 3));
  EXPECT_EQ(ray.basePoint(), OdGePoint2d(1, 1));
  ASSERT_TRUE(ray.intersectWith(OdGeLine2d(OdGePoint2d(0, 4), OdGeVector2d(1, 0)), point));
  expectNear(point, OdGePoint2d(1, 4));
  ray.set(OdGePoint2d(0, 0), OdGeVector2d(-1, 0));
  EXPECT_FALSE(ray.intersectWith(OdGeLine2d(OdGePoint2d(2, 5), OdGeVector2d(0, 1)), point));
}

// Closedness is a stored flag and is not derived from the vertices: the first and last vertex
// differ throughout. Copying carries the flag along and equality compares it, so two chains with
// the same vertices can be unequal. The check on 36 fails if the type's number ever changes.
TEST(EllipArc2d, SegmentChainKeepsItsOwnClosedFlag) {
  OdGeSegmentChain2d chain;
  chain.vertices().append(OdGePoint2d(0, 0));
  chain.vertices().append(OdGePoint2d(1, 0));
  chain.vertices().append(OdGePoint2d(1, 1));
  EXPECT_FALSE(chain.isClosed());
  chain.setClosed(true);
  EXPECT_TRUE(chain.isClosed());
  EXPECT_EQ(static_cast<OdInt32>(chain.type()), 36);

  OdGeSegmentChain2d open(chain);
  EXPECT_TRUE(open.isEqualTo(chain));
  open.setClosed(false);
  EXPECT_FALSE(open.isEqualTo(chain));
}

} // namespace
