/*
 * Checks circular and elliptical cones against hand-worked values, with numeric differentiation
 * and round trips where no closed value is written down. A cone is fixed by the cosine and sine of
 * its half angle, a base circle and an axis, so the apex height, the clipped height range, the u
 * range and the orientation all follow from those inputs. The early tests pin these derived
 * values, and the later ones rely on them for evaluation, inversion, normals and projection.
 * Refused input is tested both with the throwing error hook and with a recorder that lets the call
 * return, because the state left behind can be seen only in the second case.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/surfaces/OdGeCone.h"
#include "geometry/surfaces/OdGeEllipCone.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Cosine 0.6, sine 0.8, base radius 1 about the z axis through the origin, angle 0 along x.
OdGeCone exampleCone(const OdGeInterval& height = OdGeInterval(1e-12)) {
  return OdGeCone(0.6, 0.8, OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                  height, -kPi, kPi);
}

// Central difference of evalPoint along one parameter, giving a tangent that does not depend on
// the normal code under test. With h at 1e-6, rounding in the points is magnified about a million
// times, so callers compare with 1e-8 rather than a tolerance near machine precision.
OdGeVector3d tangent(const OdGeSurface& surface, const OdGePoint2d& param, bool alongU) {
  const double h = 1e-6;
  const OdGeVector2d step = alongU ? OdGeVector2d(h, 0) : OdGeVector2d(0, h);
  return (surface.evalPoint(param + step) - surface.evalPoint(param - step)) / (2.0 * h);
}

TEST(Cones, HalfAngleExample) {
  const OdGeCone cone = exampleCone();
  EXPECT_EQ(cone.type(), kCone);
  EXPECT_TRUE(cone.isKindOf(kSurface));
  // The apex lies where the radius 1 + h·0.8/0.6 reaches zero, so h = -0.6/0.8 = -0.75.
  expectNear(cone.apex(), OdGePoint3d(0, 0, -0.75));
  EXPECT_NEAR(cone.heightAt(1.0), 0.6, 1e-15);
  // u is not the height here: u = 1 gives height 0.6, and the radius there is 1 + 0.6·0.8/0.6 =
  // 1.8.
  expectNear(cone.evalPoint(OdGePoint2d(1, 0)), OdGePoint3d(1.8, 0, 0.6));
  expectNear(cone.paramOf(OdGePoint3d(1.8, 0, 0.6)), OdGePoint2d(1, 0));
  EXPECT_NEAR(cone.halfAngle(), std::asin(0.8), 1e-15);
  double cosine = 0.0;
  double sine = 0.0;
  cone.getHalfAngle(cosine, sine);
  EXPECT_EQ(cosine, 0.6);
  EXPECT_EQ(sine, 0.8);

  // The default height runs from the apex to the base.
  OdGeInterval height;
  cone.getHeight(height);
  EXPECT_NEAR(height.lowerBound(), -0.75, 1e-15);
  EXPECT_EQ(height.upperBound(), 0.0);
  OdGeInterval u;
  OdGeInterval v;
  cone.getEnvelope(u, v);
  // The lower u bound is the apex height divided by the cosine, -0.75/0.6 = -1.25.
  EXPECT_NEAR(u.lowerBound(), -1.25, 1e-15);
  EXPECT_EQ(u.upperBound(), 0.0);
  EXPECT_EQ(v.lowerBound(), -kPi);
  EXPECT_EQ(v.upperBound(), kPi);

  // The five-argument set must replace the 0..1 height with the apex-to-base default, store the
  // radius -1 as 1, and choose the reference axis from the new axis.
  OdGeCone five = exampleCone(OdGeInterval(0, 1));
  five.set(0.6, 0.8, OdGePoint3d::kOrigin, -1.0, OdGeVector3d::kZAxis);
  five.getHeight(height);
  EXPECT_NEAR(height.lowerBound(), -0.75, 1e-15);
  EXPECT_EQ(height.upperBound(), 0.0);
  EXPECT_EQ(five.baseRadius(), 1.0);
  expectNear(five.refAxis(), OdGeVector3d::kZAxis.perpVector());
}

// A height range must never run through the apex onto the other nappe. The bound beyond the apex
// is pulled back to it, bounds given in reverse are put in order first, and a range wholly past
// the apex, such as -3..-2 with the apex at -0.75, shrinks to that single height.
TEST(Cones, HeightClippedAtTheApex) {
  struct Row {
    const char* name;
    double cosine;
    double sine;
    OdGeInterval height;
    bool bounded;
    double lower;
    double upper;
  };
  // Apex at -0.75 for (0.6, 0.8), at 2 for (-0.6, 0.3).
  const Row rows[] = {
      {"apex above, 0..5", -0.6, 0.3, OdGeInterval(0, 5), true, 0, 2},
      {"apex above, reversed bounds", -0.6, 0.3, OdGeInterval(5, -1), true, -1, 2},
      {"apex below, -1..5", 0.6, 0.8, OdGeInterval(-1, 5), true, -0.75, 5},
      {"apex below, -3..-2", 0.6, 0.8, OdGeInterval(-3, -2), true, -0.75, -0.75},
      {"apex above, default", -0.6, 0.3, OdGeInterval(1e-12), true, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeCone cone(row.cosine, row.sine, OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis,
                        OdGeVector3d::kXAxis, row.height, -kPi, kPi);
    OdGeInterval height;
    cone.getHeight(height);
    EXPECT_TRUE(height.isBounded());
    EXPECT_NEAR(height.lowerBound(), row.lower, 1e-15);
    EXPECT_NEAR(height.upperBound(), row.upper, 1e-15);
  }
  // Bounded on one side only: the height stays.
  OdGeCone cone = exampleCone(OdGeInterval(-0.5, 3));
  // With just an upper bound set there is no complete range to clip, so setHeight must leave
  // -0.5..3 untouched.
  OdGeInterval oneSided;
  oneSided.setUpper(1.0);
  cone.setHeight(oneSided);
  OdGeInterval height;
  cone.getHeight(height);
  EXPECT_EQ(height.lowerBound(), -0.5);
  EXPECT_EQ(height.upperBound(), 3.0);
}

// A negative cosine means an inward normal on both cone types, but on the circular cone it also
// moves the apex to the other side of the base: 0.6/0.8 puts it at +0.75 instead of -0.75.
TEST(Cones, OrientationFromTheCosine) {
  OdGeCone cone = exampleCone();
  EXPECT_TRUE(cone.isOuterNormal());
  cone.reverseNormal();
  EXPECT_FALSE(cone.isOuterNormal());
  const OdGeCone flipped(-0.6, 0.8, OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis,
                         OdGeVector3d::kXAxis, OdGeInterval(), -kPi, kPi);
  EXPECT_FALSE(flipped.isOuterNormal());
  expectNear(flipped.apex(), OdGePoint3d(0, 0, 0.75));
  // The sign of a radius carries no orientation, so it is dropped and 2 is stored.
  cone.setBaseRadius(-2.0);
  EXPECT_EQ(cone.baseRadius(), 2.0);

  // The elliptical cone's geometry uses |cos|; only the orientation follows the sign.
  const OdGeEllipCone up(0.6, 0.8, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                         OdGeVector3d::kXAxis, OdGeInterval(0, 1), -kPi, kPi);
  const OdGeEllipCone down(-0.6, 0.8, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                           OdGeVector3d::kXAxis, OdGeInterval(0, 1), -kPi, kPi);
  EXPECT_TRUE(up.isOuterNormal());
  EXPECT_FALSE(down.isOuterNormal());
  // Both apexes are at height -2·0.6/0.8 = -1.5, because the major radius 2 sets the distance and
  // the sign of the cosine is ignored.
  expectNear(up.apex(), down.apex());
  for (const OdGePoint2d param : {OdGePoint2d(0.5, 1.0), OdGePoint2d(-1.0, -2.0)})
    expectNear(up.evalPoint(param), down.evalPoint(param));
}

TEST(Cones, EllipticalExample) {
  const OdGeEllipCone cone(0.5, 0.5, OdGePoint3d(1, 1, 1), 1.0, 2.0, OdGeVector3d::kZAxis,
                           OdGeVector3d::kXAxis, OdGeInterval(1e-12), -kPi, kPi);
  EXPECT_EQ(cone.type(), kEllipCone);
  EXPECT_EQ(cone.radiusRatio(), 0.5);
  expectNear(cone.apex(), OdGePoint3d(1, 1, -1));
  // At the apex the radii are zero, so the angle has no effect and every v tried must land on the
  // same point.
  for (const double v : {0.0, 1.0, -2.5})
    expectNear(cone.evalPoint(OdGePoint2d(-2, v)), OdGePoint3d(1, 1, -1));
  // A quarter turn from the reference axis meets the minor radius 1, which takes y from 1 to 2;
  // the major radius 2 lies along x.
  expectNear(cone.evalPoint(OdGePoint2d(0, kPi / 2.0)), OdGePoint3d(1, 2, 1));
  // Sine and cosine are equal, so the radius grows as fast as the height: 2 above the base the
  // major radius is 2 + 2 = 4, giving x = 1 + 4 and z = 1 + 2.
  expectNear(cone.evalPoint(OdGePoint2d(2, 0)), OdGePoint3d(5, 1, 3));
  OdGeInterval height;
  cone.getHeight(height);
  EXPECT_EQ(height.lowerBound(), -2.0);
  EXPECT_EQ(height.upperBound(), 0.0);
  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  cone.evalPoint(OdGePoint2d(-2, 0), 0, derivatives, normal);
  // All rulings meet at the apex, so no tangent plane exists there; the axis is returned as a
  // usable unit vector.
  expectNear(normal, OdGeVector3d::kZAxis);
  expectNear(cone.paramOf(OdGePoint3d(1, 1, 1)), OdGePoint2d(0, 0));
}

TEST(Cones, ClosedOnlyForAFullTurn) {
  struct Row {
    double span;
    bool closed;
  };
  // The middle row shows that closure gets no slack of even 1e-12: a span that falls short of a
  // full turn by that much is open.
  const Row rows[] = {{kTwoPi, true}, {kTwoPi - 1e-12, false}, {kPi, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.span);
    const OdGeCone cone(0.6, 0.8, OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis,
                        OdGeVector3d::kXAxis, OdGeInterval(), -kPi, -kPi + row.span);
    EXPECT_EQ(cone.isClosed(), row.closed);
    EXPECT_EQ(cone.isClosedInV(), row.closed);
    EXPECT_FALSE(cone.isClosedInU());
    const OdGeEllipCone ellip(0.6, 0.8, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                              OdGeVector3d::kXAxis, OdGeInterval(), -kPi, -kPi + row.span);
    EXPECT_EQ(ellip.isClosed(), row.closed);
  }
}

// The apex distance is the radius times cosine over sine, so a zero sine would be a division by
// zero and leaves no apex.
TEST(Cones, ZeroSineIsRefused) {
  // With the default hook the construction throws 5.
  try {
    OdGeCone cone(1.0, 0.0, OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                  OdGeInterval(), -kPi, kPi);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  EXPECT_THROW(OdGeEllipCone(1.0, 0.0, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                             OdGeVector3d::kXAxis, OdGeInterval(), -kPi, kPi),
               OdError);

  // With a hook that returns, set leaves the cone as it was.
  OdGeCone cone = exampleCone();
  OdGeEllipCone ellip(0.6, 0.8, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                      OdGeVector3d::kXAxis, OdGeInterval(), -kPi, kPi);
  // Created after the throwing checks, since from here on errors are recorded and the calls
  // return, which is what lets the unchanged state be inspected.
  const GeErrorRecorder recorder;
  cone.set(1.0, 0.0, OdGePoint3d(5, 5, 5), 3.0, OdGeVector3d::kXAxis);
  // The half angle is valid in this call; the default-constructed reference axis is what gets
  // refused.
  cone.set(0.6, 0.8, OdGePoint3d(5, 5, 5), 3.0, OdGeVector3d::kXAxis, OdGeVector3d(),
           OdGeInterval(), 0, 1);
  ellip.set(1.0, 0.0, OdGePoint3d(5, 5, 5), 3.0, 4.0, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
            OdGeInterval(), 0, 1);
  // One report for each of the three refused calls. ASSERT stops the test here if the count is
  // off.
  ASSERT_EQ(GeErrorRecorder::codes().size(), 3u);
  for (const OdResult code : GeErrorRecorder::codes())
    EXPECT_EQ(code, eInvalidInput);
  EXPECT_TRUE(cone.isEqualTo(exampleCone()));
  double cosine = 0.0;
  double sine = 0.0;
  ellip.getHalfAngle(cosine, sine);
  EXPECT_EQ(sine, 0.8);
  EXPECT_EQ(ellip.majorRadius(), 2.0);
  expectNear(ellip.baseCenter(), OdGePoint3d::kOrigin);
  // Still -2·0.6/0.8 = -1.5, so neither the new centre nor the new radii were partly applied.
  expectNear(ellip.apex(), OdGePoint3d(0, 0, -1.5));
}

// The tilted axis and off-origin base keep a mistake in the local frame from cancelling out, as it
// could with the z axis at the origin.
TEST(Cones, ParamOfInvertsEvalPointOnInteriorGrid) {
  const OdGeVector3d axis = OdGeVector3d(-1, 2, 2).normal();
  const OdGeVector3d ref = axis.perpVector();
  const OdGeCone circular(0.6, 0.8, OdGePoint3d(2, 0, -1), 1.5, axis, ref, OdGeInterval(-1, 4),
                          -kPi, kPi);
  const OdGeCone flipped(-0.8, 0.6, OdGePoint3d(2, 0, -1), 1.5, axis, ref, OdGeInterval(-1, 4),
                         -kPi, kPi);
  const double c = std::sqrt(3.0) / 2.0;
  // Apex at u = -2·c/0.5 = -3.46.
  const OdGeEllipCone elliptical(c, 0.5, OdGePoint3d(2, 0, -1), 1.0, 2.0, axis, ref,
                                 OdGeInterval(-3, 3), -kPi, kPi);
  struct Row {
    const char* name;
    const OdGeSurface* surface;
    double uLow;
    double uHigh;
  };
  const Row rows[] = {{"circular", &circular, -1.0, 2.0},
                      {"negative cosine", &flipped, -1.0, 2.0},
                      {"elliptical", &elliptical, -3.0, 3.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The loops skip both ends. The angles -pi and pi name the same point, so paramOf could
    // rightly return either, and the elliptical u stays within -2.4..2.4, clear of the apex at
    // -3.46, where the angle is lost.
    for (int i = 1; i < 10; ++i) {
      for (int j = 1; j < 16; ++j) {
        const OdGePoint2d param(row.uLow + (row.uHigh - row.uLow) * i / 10.0,
                                -kPi + kTwoPi * j / 16.0);
        SCOPED_TRACE(testing::Message() << param.x << ", " << param.y);
        expectNear(row.surface->paramOf(row.surface->evalPoint(param)), param, 1e-9);
      }
    }
  }
}

TEST(Cones, NormalsAreUnitAndFollowOrientation) {
  const OdGeVector3d axis = OdGeVector3d(1, 1, 0).normal();
  const OdGePoint3d base(0, 1, 2);
  OdGeCone circular(0.6, 0.8, base, 1.5, axis, axis.perpVector(), OdGeInterval(-1, 4), -kPi, kPi);
  OdGeCone flipped(-0.6, 0.8, base, 1.5, axis, axis.perpVector(), OdGeInterval(-1, 4), -kPi, kPi);
  OdGeEllipCone elliptical(0.8, 0.6, base, 0.5, 2.0, axis, axis.perpVector(), OdGeInterval(-1, 4),
                           -kPi, kPi);
  // The first pass uses the surfaces as constructed, the second after one reverseNormal on each,
  // so both starting orientations are also seen reversed.
  for (int state = 0; state < 2; ++state) {
    SCOPED_TRACE(state);
    for (OdGeSurface* surface :
         {static_cast<OdGeSurface*>(&circular), static_cast<OdGeSurface*>(&flipped),
          static_cast<OdGeSurface*>(&elliptical)}) {
      SCOPED_TRACE(surface == &circular ? "circular" : surface == &flipped ? "flipped" : "ellip");
      if (state == 1)
        surface->reverseNormal();
      // The address identifies the elliptical cone before the cast, so the static_cast to OdGeCone
      // is reached only for the two circular ones.
      const bool outer = surface == &elliptical ? elliptical.isOuterNormal()
                                                : static_cast<OdGeCone*>(surface)->isOuterNormal();
      for (double v = -3.0; v < 3.1; v += 0.5) {
        const OdGePoint2d param(0.5, v);
        OdGeVector3dArray derivatives;
        // The array starts with one entry to prove that evalPoint empties it, even though one
        // derivative order is requested.
        derivatives.append(OdGeVector3d::kXAxis);
        OdGeVector3d normal;
        const OdGePoint3d point = surface->evalPoint(param, 1, derivatives, normal);
        EXPECT_EQ(derivatives.length(), 0u);
        EXPECT_NEAR(normal.length(), 1.0, 1e-12);
        // The part of the offset from the base that is perpendicular to the axis points outwards,
        // so the sign of its dot product with the normal tells outer from inner.
        const OdGeVector3d radial = (point - base).orthoProject(axis);
        EXPECT_EQ(normal.dotProduct(radial) > 0.0, outer);
        EXPECT_NEAR(normal.dotProduct(tangent(*surface, param, true).normal()), 0.0, 1e-8);
        EXPECT_NEAR(normal.dotProduct(tangent(*surface, param, false).normal()), 0.0, 1e-8);
      }
    }
  }
}

TEST(Cones, Projection) {
  const OdGeCone cone = exampleCone(OdGeInterval(-1, 5));
  // The value (9, 9, 9) marks the output as unwritten, so a failed projection can be shown to
  // leave it alone.
  OdGePoint3d projected(9, 9, 9);
  // Onto the ruling at angle 0 (direction (0.8, 0, 0.6) from the apex).
  EXPECT_TRUE(cone.project(OdGePoint3d(2, 0, 0), projected));
  const OdGePoint3d apex = cone.apex();
  const OdGeVector3d ruling(0.8, 0, 0.6);
  // The ruling has unit length, so the dot product 2·0.8 + 0.75·0.6 = 2.05 is the distance from
  // the apex, and the foot is (1.64, 0, 0.48).
  expectNear(projected, apex + ruling * ruling.dotProduct(OdGePoint3d(2, 0, 0) - apex));
  EXPECT_TRUE(cone.project(apex, projected));
  expectNear(projected, apex);
  // On the other nappe.
  projected.set(9, 9, 9);
  EXPECT_FALSE(cone.project(OdGePoint3d(0.1, 0, -3), projected));
  expectNear(projected, OdGePoint3d(9, 9, 9));

  const OdGeEllipCone ellip(0.5, 0.5, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                            OdGeVector3d::kXAxis, OdGeInterval(1e-12), -kPi, kPi);
  // This point lies on the axis, where no angle is defined to choose a ruling by.
  EXPECT_FALSE(ellip.project(OdGePoint3d(0, 0, 3), projected));
  EXPECT_TRUE(ellip.project(OdGePoint3d(3, 0, 0), projected));
  // The ruling through (2, 0, 0) from the apex (0, 0, -2).
  expectNear(projected, OdGePoint3d(2.5, 0, 0.5));
}

TEST(Cones, CopyEqualityAndReports) {
  const OdGeCone cone = exampleCone();
  const std::unique_ptr<OdGeEntity3d> copy(cone.copy());
  EXPECT_TRUE(copy->isEqualTo(cone));
  OdGeCone other = cone;
  other.setAngles(-kPi, 3.0);
  EXPECT_FALSE(other.isEqualTo(cone));
  other = cone;
  EXPECT_TRUE(other.isEqualTo(cone));

  // Starts at -1 so that the zero expected below must have been written by the refused call.
  int count = -1;
  OdGePoint3d p1;
  OdGePoint3d p2;
  expectGeNotImplemented(
      [&] {
        cone.intersectWith(OdGeLine3d(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis), count, p1, p2);
      },
      u"OdGeConeImpl::intersectWith", u"kCone");
  {
    const GeErrorRecorder recorder;
    EXPECT_FALSE(
        cone.intersectWith(OdGeLine3d(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis), count, p1, p2));
    EXPECT_EQ(count, 0);
  }
  OdGeCone moved = cone;
  expectGeNotImplemented([&] { moved.scaleBy(2.0); }, u"OdGeEntity3dImpl::transformBy", u"kCone");

  const OdGeEllipCone ellip(0.5, 0.5, OdGePoint3d::kOrigin, 1.0, 2.0, OdGeVector3d::kZAxis,
                            OdGeVector3d::kXAxis, OdGeInterval(1e-12), -kPi, kPi);
  const std::unique_ptr<OdGeEntity3d> ellipCopy(ellip.copy());
  EXPECT_EQ(ellipCopy->type(), kEllipCone);
  // Equality is not available for the elliptical cone, even against its own copy, which is why the
  // copy is checked by type alone.
  expectGeNotImplemented([&] { ellip.isEqualTo(*ellipCopy); }, u"OdGeEntity3dImpl::isEqualTo",
                         u"kEllipCone");
}

} // namespace
