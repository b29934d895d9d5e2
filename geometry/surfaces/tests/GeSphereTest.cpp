/*
 * Checks a sphere's parametrisation and its inverse, the effect of a negative radius, intersection
 * with lines, closure, and a point object bound to a surface. The parameter u is the latitude and
 * v the longitude, and the sign of the radius carries the direction of the normal. Error paths run
 * under a recorder, which collects the codes so that the test can go on and inspect them.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGePointOnSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

TEST(GeSphere, DefaultParametrisation) {
  const OdGeSphere sphere;
  EXPECT_EQ(sphere.type(), kSphere);
  struct Row {
    OdGePoint2d param;
    OdGePoint3d point;
  };
  // The rows fit (cos u · cos v, sin u, -cos u · sin v): the poles lie on the y axis, and a
  // growing v turns from +x towards -z.
  const Row rows[] = {{OdGePoint2d(0, 0), OdGePoint3d(1, 0, 0)},
                      {OdGePoint2d(kPi / 2.0, 0), OdGePoint3d(0, 1, 0)},
                      {OdGePoint2d(0, kPi / 2.0), OdGePoint3d(0, 0, -1)}};
  for (const Row& row : rows) {
    // Both parameters go into one number so that the rows can be told apart: 0, about 1.57 and
    // about 15.7.
    SCOPED_TRACE(row.param.x + 10.0 * row.param.y);
    expectNear(sphere.evalPoint(row.param), row.point, 1e-15);
  }
  OdGeInterval u;
  OdGeInterval v;
  sphere.getEnvelope(u, v);
  EXPECT_EQ(u.lowerBound(), -kPi / 2.0);
  EXPECT_EQ(u.upperBound(), kPi / 2.0);
  EXPECT_EQ(v.lowerBound(), -kPi);
  EXPECT_EQ(v.upperBound(), kPi);
  EXPECT_TRUE(sphere.isClosedInV());
  EXPECT_FALSE(sphere.isClosedInU());
}

TEST(GeSphere, ParamOfInvertsEvaluation) {
  // Centre, radius and axes all differ from the defaults, so an inverse that forgot to undo one of
  // them would fail.
  const OdGeSphere sphere(2.0, OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0),
                          -kPi / 2.0, kPi / 2.0, -kPi, kPi);
  for (const OdGePoint2d& param :
       {OdGePoint2d(0.3, 1.2), OdGePoint2d(-0.4, -2.5), OdGePoint2d(1.0, 0.0)}) {
    SCOPED_TRACE(param.y);
    expectNear(sphere.paramOf(sphere.evalPoint(param)), param, 1e-12);
  }
  // On the seam both -π and π name the same point; the upper end is the one expected back.
  EXPECT_NEAR(sphere.paramOf(sphere.evalPoint(OdGePoint2d(0.2, kPi))).y, kPi, 1e-12);
  const GeErrorRecorder recorder;
  // The centre has no direction and hence no latitude or longitude. Only the first recorded code
  // is checked below, so further ones are tolerated.
  sphere.paramOf(OdGePoint3d(1, 2, 3));
  ASSERT_FALSE(GeErrorRecorder::codes().empty());
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
}

TEST(GeSphere, SignedRadiusAndNormal) {
  // A negative radius turns the normal inward but leaves the poles in place: north stays at +y, at
  // distance 2.
  OdGeSphere sphere(-2.0, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(sphere.radius(), -2.0);
  EXPECT_FALSE(sphere.isOuterNormal());
  expectNear(sphere.northPole(), OdGePoint3d(0, 2, 0));
  expectNear(sphere.southPole(), OdGePoint3d(0, -2, 0));
  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  sphere.evalPoint(OdGePoint2d(0, 0), 1, derivatives, normal);
  expectNear(normal, OdGeVector3d(-1, 0, 0));
  // Reversing the normal is done by negating the radius, so radius() changes sign along with
  // isOuterNormal().
  sphere.reverseNormal();
  EXPECT_EQ(sphere.radius(), 2.0);
  EXPECT_TRUE(sphere.isOuterNormal());
  sphere.evalPoint(OdGePoint2d(0, 0), 1, derivatives, normal);
  expectNear(normal, OdGeVector3d(1, 0, 0));
  // No derivatives come back even though order 1 was requested.
  EXPECT_EQ(derivatives.length(), 0u);
}

TEST(GeSphere, IntersectWithLine) {
  const OdGeSphere sphere(2.0, OdGePoint3d(1, 0, 0));
  int count = 0;
  OdGePoint3d p1;
  OdGePoint3d p2;
  EXPECT_TRUE(
      sphere.intersectWith(OdGeLine3d(OdGePoint3d(1, 0, 0), OdGeVector3d(0, 0, 3)), count, p1, p2));
  EXPECT_EQ(count, 2);
  // The first point is the one further along the line's direction. The direction's length of 3
  // does not scale the result: the points stay 2 from the centre.
  expectNear(p1, OdGePoint3d(1, 0, 2));
  expectNear(p2, OdGePoint3d(1, 0, -2));
  EXPECT_TRUE(
      sphere.intersectWith(OdGeLine3d(OdGePoint3d(3, 5, 0), OdGeVector3d(0, 1, 0)), count, p1, p2));
  // The line x = 3 is exactly 2 from the centre at x = 1 and touches once; at x = 3.1 the distance
  // of 2.1 exceeds the radius and the count drops to 0.
  EXPECT_EQ(count, 1);
  expectNear(p1, OdGePoint3d(3, 0, 0));
  EXPECT_FALSE(sphere.intersectWith(OdGeLine3d(OdGePoint3d(3.1, 5, 0), OdGeVector3d(0, 1, 0)),
                                    count, p1, p2));
  EXPECT_EQ(count, 0);
  // A segment counts as its supporting line.
  EXPECT_TRUE(sphere.intersectWith(OdGeLineSeg3d(OdGePoint3d(1, 0, 5), OdGePoint3d(1, 0, 6)), count,
                                   p1, p2));
  EXPECT_EQ(count, 2);
}

TEST(GeSphere, ClosureEqualityAndNotImplemented) {
  OdGeSphere sphere;
  // A gap of 1e-12 in the full turn is already enough to make the sphere open and unequal to the
  // default one.
  sphere.setAnglesInV(0.0, kTwoPi - 1e-12);
  EXPECT_FALSE(sphere.isClosedInV());
  EXPECT_FALSE(sphere.isEqualTo(OdGeSphere()));
  sphere.setAnglesInV(-kPi, kPi);
  EXPECT_TRUE(sphere.isEqualTo(OdGeSphere()));
  OdGeSphere assigned(3.0, OdGePoint3d(1, 1, 1));
  assigned = sphere;
  EXPECT_TRUE(assigned.isEqualTo(sphere));
  // The report comes from the entity base under the sphere's type name.
  expectGeNotImplemented([&] { sphere.transformBy(OdGeMatrix3d()); },
                         u"OdGeEntity3dImpl::transformBy", u"kSphere");
}

TEST(GeSphere, PointOnSurface) {
  const OdGeSphere sphere(2.0, OdGePoint3d(0, 0, 0));
  OdGePointOnSurface point;
  EXPECT_EQ(point.type(), kPointOnSurface);
  {
    // Without a surface the point reads as the origin and reports one code, which the recorder
    // holds for the checks below.
    const GeErrorRecorder recorder;
    expectNear(point.point(), OdGePoint3d(0, 0, 0));
    ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
    EXPECT_EQ(GeErrorRecorder::codes()[0], eNotInitializedYet);
  }
  // This overload also stores the surface and parameter it is given. The point keeps the sphere's
  // address, so the sphere has to outlive it.
  expectNear(point.point(sphere, OdGePoint2d(kPi / 2.0, 0)), OdGePoint3d(0, 2, 0));
  EXPECT_EQ(point.surface(), &sphere);
  // Only the parameter changes; the surface set above is still used for the evaluation.
  point.setParameter(OdGePoint2d(0, 0));
  expectNear(point.point3d(), OdGePoint3d(2, 0, 0));
  const OdGePointOnSurface same(sphere, OdGePoint2d(0, 0));
  EXPECT_TRUE(point.isEqualTo(same));
  EXPECT_FALSE(point.isEqualTo(OdGePointOnSurface()));
  expectGeNotImplemented([&] { point.normal(); }, u"OdGePointOnSurfaceImpl::normal",
                         u"kPointOnSurface");
  expectGeNotImplemented([&] { point.uDeriv(1); }, u"OdGePointOnSurfaceImpl::uDeriv",
                         u"kPointOnSurface");
}

} // namespace
