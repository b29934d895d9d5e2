/*
 * Tests the planar elliptical arc through its extents, its arc length and its error report. Most
 * geometry checks go through expectExtents, because the bounding box shows at once whether centre,
 * axes, radii, angles and direction were taken over correctly. The length tests then use length
 * and paramAtLength as inverses of each other, with a parameter that starts at 0 whatever the
 * start angle is.
 */
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeExtents2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

void expectExtents(const OdGeEllipArc2d& arc, const OdGePoint2d& minPoint,
                   const OdGePoint2d& maxPoint) {
  // Filled whatever it held before.
  OdGeExtents2d extents(OdGePoint2d(-50, -50), OdGePoint2d(50, 50));
  arc.getGeomExtents(extents);
  expectNear(extents.minPoint(), minPoint, 1e-14);
  expectNear(extents.maxPoint(), maxPoint, 1e-14);
}

TEST(GeEllipArc2d, DefaultIsTheUnitCircle) {
  const OdGeEllipArc2d arc;
  EXPECT_EQ(arc.type(), kEllipArc2d);
  EXPECT_TRUE(arc.isKindOf(kCurve2d));
  EXPECT_EQ(arc.center(), OdGePoint2d(0, 0));
  expectExtents(arc, OdGePoint2d(-1, -1), OdGePoint2d(1, 1));
  const OdGeEllipArc2d copy(arc);
  expectExtents(copy, OdGePoint2d(-1, -1), OdGePoint2d(1, 1));
}

TEST(GeEllipArc2d, FiveValuesMakeAFullEllipse) {
  // The axis vectors give directions and the radii the size: lengths 3 and 5 have no effect, and
  // the box is the centre (1, 2) plus and minus (2, 1).
  const OdGeEllipArc2d arc(OdGePoint2d(1, 2), OdGeVector2d(3, 0), OdGeVector2d(0, -5), 2.0, 1.0);
  EXPECT_EQ(arc.center(), OdGePoint2d(1, 2));
  expectExtents(arc, OdGePoint2d(-1, 1), OdGePoint2d(3, 3));

  // A rotated ellipse reaches sqrt(a² cos² + b² sin²) along each axis.
  const OdGeEllipArc2d rotated(OdGePoint2d(0, 0), OdGeVector2d(1, 1), OdGeVector2d(-1, 1), 2.0,
                               1.0);
  // For radii 2 and 1 at 45 degrees this is sqrt(4 * 0.5 + 1 * 0.5).
  const double reach = std::sqrt(2.5);
  expectExtents(rotated, OdGePoint2d(-reach, -reach), OdGePoint2d(reach, reach));
}

TEST(GeEllipArc2d, ArcExtentsFollowTheAngles) {
  struct Row {
    const char* name;
    double startAng;
    double endAng;
    OdGePoint2d minPoint;
    OdGePoint2d maxPoint;
  };
  // The box covers both ends and each axis extreme in between. Across angle 0 the ends have x =
  // 2cos(pi/4) = sqrt(2), but the extreme at angle 0 moves the right side to 2. The last row needs
  // four whole turns to bring the end up to pi/2.
  const Row rows[] = {
      {"first quadrant", 0.0, kPi / 2, {0, 0}, {2, 1}},
      // The end below the start is raised by a whole turn: three quarters from pi/2.
      {"raised end", kPi / 2, 0.0, {-2, -1}, {2, 1}},
      {"across angle 0", -kPi / 4, kPi / 4, {std::sqrt(2.0), -std::sqrt(0.5)}, {2, std::sqrt(0.5)}},
      {"end many turns below", 0.0, -8 * kPi + kPi / 2, {0, 0}, {2, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeEllipArc2d arc;
    arc.set(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0, row.startAng,
            row.endAng);
    expectExtents(arc, row.minPoint, row.maxPoint);
  }
}

TEST(GeEllipArc2d, FromACircularArc) {
  // A counter-clockwise quarter about (1, 1).
  const OdGeCircArc2d counterClockwise(OdGePoint2d(1, 1), 1.0, 0.0, kPi / 2);
  const OdGeEllipArc2d fromCounterClockwise(counterClockwise);
  EXPECT_EQ(fromCounterClockwise.center(), OdGePoint2d(1, 1));
  expectExtents(fromCounterClockwise, OdGePoint2d(1, 1), OdGePoint2d(2, 2));

  // Clockwise angles read clockwise from the reference vector: a quarter from (1, 0) to (0, -1),
  // and three quarters from (1, 0) to (0, 1).
  const OdGeCircArc2d clockwise(OdGePoint2d(0, 0), 1.0, 0.0, kPi / 2, OdGeVector2d(1, 0), true);
  // The box in the fourth quadrant proves the direction: read counter-clockwise, the same angles
  // would fill the first one.
  expectExtents(OdGeEllipArc2d(clockwise), OdGePoint2d(0, -1), OdGePoint2d(1, 0));
  const OdGeCircArc2d clockwiseLong(OdGePoint2d(0, 0), 1.0, 0.0, 3 * kPi / 2, OdGeVector2d(1, 0),
                                    true);
  expectExtents(OdGeEllipArc2d(clockwiseLong), OdGePoint2d(-1, -1), OdGePoint2d(1, 1));
}

// The parameter runs from 0 at the start angle; length and paramAtLength measure along it.
TEST(GeEllipArc2d, LengthIsAccurateAndParamAtLengthItsInverse) {
  const OdGeEllipArc2d circle;
  EXPECT_NEAR(circle.length(0.0, 2 * kPi), 2 * kPi, 1e-10);
  // A quarter of the ellipse of radii 4 and 2 with turned axes; then half of it from angle 1.
  const OdGeEllipArc2d arc(OdGePoint2d(3, 4), OdGeVector2d(0, 1), OdGeVector2d(-1, 0), 4.0, 2.0,
                           0.0, kPi / 2);
  EXPECT_NEAR(arc.length(0.0, kPi / 2), 4.8442241102738, 1e-10);
  const OdGeEllipArc2d shifted(OdGePoint2d(3, 4), OdGeVector2d(0, 1), OdGeVector2d(-1, 0), 4.0, 2.0,
                               1.0, 1.0 + kPi);
  // Half a turn of an ellipse has half the perimeter from whatever angle it starts, so two quarter
  // lengths are expected although the arc starts at 1.
  const double half = shifted.length(0.0, kPi);
  EXPECT_NEAR(half, 2 * 4.8442241102738, 1e-9);
  // The largest distance stays just below the half length of about 9.69, so neither search runs
  // past an end.
  for (const double distance : {0.0, 1.0, 4.0, 9.5}) {
    SCOPED_TRACE(distance);
    EXPECT_NEAR(shifted.length(0.0, shifted.paramAtLength(0.0, distance)), distance, 1e-9);
    EXPECT_NEAR(shifted.length(shifted.paramAtLength(kPi, distance, false), kPi), distance, 1e-9);
  }
  // A distance beyond the end gives exactly the end parameter, which is the sweep pi and not the
  // end angle 1 + pi.
  EXPECT_EQ(shifted.paramAtLength(0.0, 2 * half), kPi);
}

// A zero vector has no direction to serve as an axis. The recorder is set up before the call so
// that the code can be read afterwards.
TEST(GeEllipArc2d, ZeroAxisReportsInvalidInput) {
  GeErrorRecorder recorder;
  OdGeEllipArc2d arc;
  arc.set(OdGePoint2d(0, 0), OdGeVector2d(0, 0), OdGeVector2d(0, 1), 1.0, 1.0, 0.0, 1.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
}

} // namespace
