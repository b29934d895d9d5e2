/*
 * Checks the circular and the elliptical cylinder surface through their public calls: evaluation
 * and its inverse, orientation, ranges, line intersection, projection, copying and comparison.
 * Several tests start from one radius 2 cylinder whose numbers can be worked out by hand; those on
 * skew axes check properties instead, such as the distance from the axis. In a parameter pair x
 * runs along the axis and y is the angle, but x is the height divided by the radius on the
 * circular cylinder and the plain height on the elliptical one.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeEllipCylinder.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Radius 2 about the z axis through the origin, angle 0 along x.
OdGeCylinder zCylinder(const OdGeInterval& height = OdGeInterval(0.0, 4.0)) {
  // The arguments after the radius are origin, axis, reference axis, height range and angle range.
  // The default height of 0 to 4 makes the first parameter run from 0 to 2.
  return OdGeCylinder(2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, height,
                      -kPi, kPi);
}

// The derivative of the surface point by v, by central differences.
OdGeVector3d vTangent(const OdGeSurface& surface, const OdGePoint2d& param) {
  // The quotient is off by about h squared from the step and by less than 1e-9 from rounding on
  // coordinates of a few units, which stays under the 1e-8 the normal test allows. A much smaller
  // step would let rounding win.
  const double h = 1e-6;
  return (surface.evalPoint(OdGePoint2d(param.x, param.y + h)) -
          surface.evalPoint(OdGePoint2d(param.x, param.y - h))) /
         (2.0 * h);
}

OdGeVector3d uTangent(const OdGeSurface& surface, const OdGePoint2d& param) {
  const double h = 1e-6;
  return (surface.evalPoint(OdGePoint2d(param.x + h, param.y)) -
          surface.evalPoint(OdGePoint2d(param.x - h, param.y))) /
         (2.0 * h);
}

TEST(Cylinders, RadiusTwoExamples) {
  const OdGeCylinder cylinder = zCylinder();
  EXPECT_EQ(cylinder.type(), kCylinder);
  EXPECT_TRUE(cylinder.isKindOf(kSurface));
  // The first parameter times the radius is the height, so 1 becomes z = 2. The inverse on the
  // next line divides: z = 5 gives 2.5, although the height range ends at 4, so paramOf does not
  // clamp.
  expectNear(cylinder.evalPoint(OdGePoint2d(1, 0)), OdGePoint3d(2, 0, 2));
  expectNear(cylinder.paramOf(OdGePoint3d(0, -2, 5)), OdGePoint2d(2.5, -kPi / 2.0));
  EXPECT_EQ(cylinder.heightAt(1.0), 2.0);
  OdGeInterval u;
  OdGeInterval v;
  cylinder.getEnvelope(u, v);
  EXPECT_EQ(u.lowerBound(), 0.0);
  EXPECT_EQ(u.upperBound(), 2.0);
  EXPECT_EQ(v.lowerBound(), -kPi);
  EXPECT_EQ(v.upperBound(), kPi);
  EXPECT_FALSE(cylinder.isClosedInU());
  EXPECT_TRUE(cylinder.isClosedInV());

  // An unbounded height has no bounds to divide by the radius, and its tolerance comes through
  // unscaled: 1e-12 and not 5e-13.
  zCylinder(OdGeInterval(1e-12)).getEnvelope(u, v);
  EXPECT_TRUE(u.isUnbounded());
  EXPECT_EQ(u.tolerance(), 1e-12);
}

TEST(Cylinders, RadiusSignAndOrientation) {
  OdGeCylinder cylinder = zCylinder();
  cylinder.setRadius(-3.0);
  EXPECT_EQ(cylinder.radius(), 3.0);
  EXPECT_TRUE(cylinder.isOuterNormal());
  cylinder.setIsOuterNormal(false);
  EXPECT_EQ(cylinder.radius(), 3.0);
  EXPECT_FALSE(cylinder.isOuterNormal());
  cylinder.setRadius(5.0);
  EXPECT_FALSE(cylinder.isOuterNormal());
  cylinder.reverseNormal();
  EXPECT_TRUE(cylinder.isOuterNormal());
  // setIsOuterNormal does not overwrite an earlier reverseNormal; the two combine. The reversal
  // above is still in force, so asking for an outer normal now yields an inner one.
  cylinder.setIsOuterNormal(true);
  EXPECT_FALSE(cylinder.isOuterNormal());

  OdGeEllipCylinder ellip(1.0, -2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                          OdGeVector3d::kXAxis, OdGeInterval(0, 1), -kPi, kPi);
  EXPECT_EQ(ellip.majorRadius(), 2.0);
  EXPECT_EQ(ellip.radiusRatio(), 0.5);
  // The elliptical cylinder shows its orientation in the sign of the major radius, which becomes
  // -2 here. The set further down drops the signs it is given and applies this one: 3.0 reads back
  // as -3 and -1.5 as 1.5.
  ellip.setIsOuterNormal(false);
  EXPECT_EQ(ellip.majorRadius(), -2.0);
  EXPECT_FALSE(ellip.isOuterNormal());
  ellip.reverseNormal();
  EXPECT_TRUE(ellip.isOuterNormal());
  // A later set keeps the sign.
  ellip.set(-1.5, 3.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
            OdGeInterval(0, 1), -kPi, kPi);
  EXPECT_EQ(ellip.majorRadius(), -3.0);
  EXPECT_EQ(ellip.minorRadius(), 1.5);
}

TEST(Cylinders, AnglesHeightAndClosedness) {
  OdGeCylinder cylinder = zCylinder();
  double start = 0.0;
  double end = 0.0;
  cylinder.setAngles(1.0, -1.0);
  cylinder.getAngles(start, end);
  EXPECT_EQ(start, -1.0);
  EXPECT_EQ(end, 1.0);
  cylinder.setHeight(OdGeInterval(5.0, 1.0));
  OdGeInterval height;
  cylinder.getHeight(height);
  EXPECT_EQ(height.lowerBound(), 1.0);
  EXPECT_EQ(height.upperBound(), 5.0);

  struct Row {
    double span;
    bool closed;
  };
  // A span counts as closed when it misses a whole turn by 1e-11 but not by 1e-9, so the deciding
  // tolerance lies between the two.
  const Row rows[] = {{kTwoPi, true}, {kTwoPi - 1e-11, true}, {kTwoPi - 1e-9, false}};
  OdGeEllipCylinder ellip(1.0, 2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                          OdGeVector3d::kXAxis, OdGeInterval(0, 1), -kPi, kPi);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.span);
    cylinder.setAngles(-kPi, -kPi + row.span);
    EXPECT_EQ(cylinder.isClosed(), row.closed);
    EXPECT_EQ(cylinder.isClosedInV(), row.closed);
    ellip.set(1.0, 2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
              OdGeInterval(0, 1), -kPi, -kPi + row.span);
    EXPECT_EQ(ellip.isClosed(), row.closed);
  }
}

TEST(Cylinders, AxisMadePerpendicularToReference) {
  // The reference axis wins, and the part of the axis along it is removed: from (1, 0, 1) the x
  // part goes and (0, 0, 1) remains.
  const OdGeCylinder tilted(1.0, OdGePoint3d::kOrigin, OdGeVector3d(1, 0, 1), OdGeVector3d::kXAxis,
                            OdGeInterval(0, 1), -kPi, kPi);
  expectNear(tilted.axisOfSymmetry(), OdGeVector3d::kZAxis);
  // Here removing the part along the reference leaves a zero vector, so the axis falls back to a
  // perpendicular of the reference axis.
  const OdGeCylinder parallel(1.0, OdGePoint3d::kOrigin, OdGeVector3d(2, 0, 0),
                              OdGeVector3d::kXAxis, OdGeInterval(0, 1), -kPi, kPi);
  expectNear(parallel.axisOfSymmetry(), OdGeVector3d::kXAxis.perpVector());

  // A zero reference axis reports 5 and changes nothing.
  OdGeCylinder cylinder = zCylinder();
  const GeErrorRecorder recorder;
  cylinder.set(7.0, OdGePoint3d(1, 1, 1), OdGeVector3d::kZAxis, OdGeVector3d(), OdGeInterval(), 0.0,
               1.0);
  ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
  EXPECT_TRUE(cylinder.isEqualTo(zCylinder()));
}

TEST(Cylinders, ParamOfInvertsEvalPointOnInteriorGrid) {
  const OdGeVector3d axis = OdGeVector3d(1, 2, 3).normal();
  const OdGeCylinder circular(1.5, OdGePoint3d(3, -1, 2), axis, axis.perpVector(),
                              OdGeInterval(-3, 6), -kPi, kPi);
  const OdGeEllipCylinder elliptical(0.75, 2.5, OdGePoint3d(3, -1, 2), axis, axis.perpVector(),
                                     OdGeInterval(-3, 6), -kPi, kPi);
  for (const OdGeSurface* surface :
       {static_cast<const OdGeSurface*>(&circular), static_cast<const OdGeSurface*>(&elliptical)}) {
    SCOPED_TRACE(surface->type());
    for (int i = 1; i < 10; ++i) {
      for (int j = 1; j < 16; ++j) {
        // x runs from -1.6 to 1.6, inside the range of both surfaces: -3 / 1.5 = -2 to 6 / 1.5 = 4
        // for the circular one, -3 to 6 for the other. y stops pi / 8 short of either end, because
        // -pi and pi name the same point and paramOf can return just one of them.
        const OdGePoint2d param(-2.0 + 4.0 * i / 10.0, -kPi + kTwoPi * j / 16.0);
        SCOPED_TRACE(testing::Message() << param.x << ", " << param.y);
        expectNear(surface->paramOf(surface->evalPoint(param)), param, 1e-9);
      }
    }
  }
}

TEST(Cylinders, NormalsAreUnitAndFollowOrientation) {
  const OdGeVector3d axis = OdGeVector3d(0, 1, 1).normal();
  const OdGePoint3d origin(1, 1, 1);
  OdGeCylinder circular(1.5, origin, axis, axis.perpVector(), OdGeInterval(-3, 6), -kPi, kPi);
  OdGeEllipCylinder elliptical(0.5, 2.0, origin, axis, axis.perpVector(), OdGeInterval(-3, 6), -kPi,
                               kPi);
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(state);
    circular.setIsOuterNormal(state < 2);
    elliptical.setIsOuterNormal(state < 2);
    if (state % 2 == 1) {
      circular.reverseNormal();
      elliptical.reverseNormal();
    }
    for (OdGeSurface* surface :
         {static_cast<OdGeSurface*>(&circular), static_cast<OdGeSurface*>(&elliptical)}) {
      const bool outer =
          surface == &circular ? circular.isOuterNormal() : elliptical.isOuterNormal();
      for (double v = -3.0; v < 3.1; v += 0.5) {
        const OdGePoint2d param(0.7, v);
        OdGeVector3dArray derivatives;
        OdGeVector3d normal;
        const OdGePoint3d point = surface->evalPoint(param, 1, derivatives, normal);
        EXPECT_NEAR(normal.length(), 1.0, 1e-12);
        // The part of the offset perpendicular to the axis points outward. On the ellipse the
        // normal is in general not parallel to it, so only the sign of the product is compared,
        // and the two tangents check the exact direction.
        const OdGeVector3d radial = (point - origin).orthoProject(axis);
        EXPECT_EQ(normal.dotProduct(radial) > 0.0, outer);
        // Perpendicular to the surface, the ellipse's too.
        EXPECT_NEAR(normal.dotProduct(vTangent(*surface, param).normal()), 0.0, 1e-8);
        EXPECT_NEAR(normal.dotProduct(uTangent(*surface, param).normal()), 0.0, 1e-8);
      }
    }
    // The reversal has to be undone, since setIsOuterNormal in the next round would not clear it
    // and the following state would come out inverted.
    if (state % 2 == 1) {
      circular.reverseNormal();
      elliptical.reverseNormal();
    }
  }
}

TEST(Cylinders, LineIntersections) {
  struct Row {
    const char* name;
    OdGeInterval height;
    double startAngle;
    double endAngle;
    OdGePoint3d point;
    OdGeVector3d direction;
    // In the order met along the line direction; the row with the direction turned round expects
    // the same two points swapped.
    std::vector<OdGePoint3d> expected;
  };
  const double r = std::sqrt(2.0);
  // clang-format off
  const Row rows[] = {
      {"along the axis on the surface", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(2, 0, -1),
       OdGeVector3d(0, 0, 1), {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 4)}},
      {"along the axis, 1e-9 off", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(2 + 1e-9, 0, -1),
       OdGeVector3d(0, 0, 1), {}},
      {"along the axis, unbounded", OdGeInterval(), -kPi, kPi, OdGePoint3d(2, 0, -1),
       OdGeVector3d(0, 0, 1), {}},
      {"along the axis outside the angles", OdGeInterval(0, 4), 0.5, 1.0, OdGePoint3d(2, 0, -1),
       OdGeVector3d(0, 0, -1), {}},
      {"across the axis", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(0, 0, 1),
       OdGeVector3d(1, 0, 0), {OdGePoint3d(-2, 0, 1), OdGePoint3d(2, 0, 1)}},
      {"across, reversed", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(0, 0, 1),
       OdGeVector3d(-1, 0, 0), {OdGePoint3d(2, 0, 1), OdGePoint3d(-2, 0, 1)}},
      {"tangent", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(2, -5, 1), OdGeVector3d(0, 1, 0),
       {OdGePoint3d(2, 0, 1)}},
      {"quarter of the angles", OdGeInterval(0, 4), 0.0, kPi / 2.0, OdGePoint3d(0, 0, 1),
       OdGeVector3d(1, 1, 0), {OdGePoint3d(r, r, 1)}},
      {"above the height", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(0, 0, 5),
       OdGeVector3d(1, 0, 0), {}},
      {"missing", OdGeInterval(0, 4), -kPi, kPi, OdGePoint3d(0, 3, 1), OdGeVector3d(1, 0, 0), {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeCylinder cylinder(2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                                OdGeVector3d::kXAxis, row.height, row.startAngle, row.endAngle);
    int count = -1;
    OdGePoint3d p1(9, 9, 9);
    OdGePoint3d p2(9, 9, 9);
    const bool found = cylinder.intersectWith(OdGeLine3d(row.point, row.direction), count, p1, p2);
    EXPECT_EQ(found, !row.expected.empty());
    ASSERT_EQ(count, static_cast<int>(row.expected.size()));
    if (count > 0)
      expectNear(p1, row.expected[0], 1e-12);
    if (count > 1)
      expectNear(p2, row.expected[1], 1e-12);
    // With fewer than two hits the second point is reset to the origin rather than left at (9, 9,
    // 9).
    if (count < 2)
      expectNear(p2, OdGePoint3d::kOrigin);
  }

  // A segment keeps its bounds.
  const OdGeCylinder cylinder = zCylinder();
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  // The infinite line would also hit (-2, 0, 1); the segment starts on the axis, so that side is
  // outside its bounds.
  ASSERT_TRUE(cylinder.intersectWith(OdGeLineSeg3d(OdGePoint3d(0, 0, 1), OdGePoint3d(5, 0, 1)),
                                     count, p1, p2));
  ASSERT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(2, 0, 1));
}

TEST(Cylinders, RandomLinesMeetOnLineAndSurface) {
  const OdGeVector3d axis = OdGeVector3d(2, -1, 1).normal();
  const OdGePoint3d origin(1, 2, 3);
  const OdGeCylinder cylinder(1.75, origin, axis, axis.perpVector(), OdGeInterval(-4, 5), -kPi,
                              kPi);
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> coordinate(-6.0, 6.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int total = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const OdGePoint3d point =
        origin + OdGeVector3d(coordinate(random), coordinate(random), coordinate(random)) * 0.3;
    const OdGeVector3d direction(unit(random), unit(random), unit(random));
    if (direction.length() < 0.1)
      continue;
    const OdGeLine3d line(point, direction);
    int count = 0;
    OdGePoint3d p[2];
    cylinder.intersectWith(line, count, p[0], p[1]);
    ASSERT_LE(count, 2);
    total += count;
    for (int i = 0; i < count; ++i) {
      const OdGeVector3d d = p[i] - origin;
      const double h = d.dotProduct(axis);
      EXPECT_NEAR((d - axis * h).length(), 1.75, 1e-8);
      EXPECT_GE(h, -4.0 - 1e-8);
      EXPECT_LE(h, 5.0 + 1e-8);
      EXPECT_LE(line.distanceTo(p[i]), 1e-8);
    }
  }
  // Guards against a loop that passes because nothing is hit: the 300 rounds must average more
  // than one hit.
  EXPECT_GT(total, 300);
}

TEST(Cylinders, Projection) {
  const OdGeCylinder cylinder = zCylinder();
  OdGePoint3d projected(9, 9, 9);
  EXPECT_TRUE(cylinder.project(OdGePoint3d(0, 5, 1), projected));
  expectNear(projected, OdGePoint3d(0, 2, 1));
  projected.set(9, 9, 9);
  // There is no result beyond the height range (6 over 4) or on the axis, where no direction is
  // preferred. Both failures leave the output point as it was.
  EXPECT_FALSE(cylinder.project(OdGePoint3d(0, 5, 6), projected));
  EXPECT_FALSE(cylinder.project(OdGePoint3d(0, 0, 1), projected));
  expectNear(projected, OdGePoint3d(9, 9, 9));

  const OdGeEllipCylinder ellip(1.0, 2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                                OdGeVector3d::kXAxis, OdGeInterval(0, 4), -kPi, kPi);
  // The ellipse takes the first parameter as the height itself, so 3 gives z = 3. The angle pi / 2
  // lies on the minor axis, hence y = 1.
  expectNear(ellip.evalPoint(OdGePoint2d(3, kPi / 2.0)), OdGePoint3d(0, 1, 3));
  EXPECT_TRUE(ellip.project(OdGePoint3d(4, 0, 1), projected));
  expectNear(projected, OdGePoint3d(2, 0, 1));
  EXPECT_FALSE(ellip.project(OdGePoint3d(4, 0, -1), projected));
}

TEST(Cylinders, CopyEqualityAndReports) {
  const OdGeCylinder cylinder = zCylinder();
  const std::unique_ptr<OdGeEntity3d> copy(cylinder.copy());
  EXPECT_TRUE(copy->isEqualTo(cylinder));
  // The heights differ by 1e-9, too much for the default tolerance. Of the pair passed below,
  // 1e-10 would still refuse it, so the second value, 1e-8, lets it pass.
  OdGeCylinder other = zCylinder(OdGeInterval(0, 4 + 1e-9));
  EXPECT_FALSE(other.isEqualTo(cylinder));
  EXPECT_TRUE(other.isEqualTo(cylinder, OdGeTol(1e-10, 1e-8)));
  other = cylinder;
  EXPECT_TRUE(other.isEqualTo(cylinder));

  OdGeCylinder moved = cylinder;
  expectGeNotImplemented([&] { moved.translateBy(OdGeVector3d::kXAxis); },
                         u"OdGeEntity3dImpl::transformBy", u"kCylinder");
  OdGeVector3dArray derivatives;
  expectGeNotImplemented([&] { cylinder.evalPoint(OdGePoint2d(), 1, derivatives); },
                         u"OdGeSurfaceImpl::evalPoint", u"kCylinder");

  const OdGeEllipCylinder ellip(1.0, 2.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                                OdGeVector3d::kXAxis, OdGeInterval(0, 4), -kPi, kPi);
  EXPECT_EQ(ellip.type(), kEllipCylinder);
  const std::unique_ptr<OdGeEntity3d> ellipCopy(ellip.copy());
  EXPECT_EQ(ellipCopy->type(), kEllipCylinder);
  // Comparison is not provided for this type, so the copy above is checked by its type alone.
  expectGeNotImplemented([&] { ellip.isEqualTo(*ellipCopy); }, u"OdGeEntity3dImpl::isEqualTo",
                         u"kEllipCylinder");
  OdGeInterval u;
  OdGeInterval v;
  ellip.getEnvelope(u, v);
  EXPECT_EQ(u.lowerBound(), 0.0);
  EXPECT_EQ(u.upperBound(), 4.0);
}

} // namespace
