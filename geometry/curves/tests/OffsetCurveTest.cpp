/*
 * Checks a curve that displaces a base curve by a distance along normal × tangent. The offset
 * refers to its base by address and copies refer to the same one, so a base has to outlive the
 * offsets made from it. Positions are worked out by hand on a segment, derivatives are checked
 * against a circle of known radius and against differences on an ellipse. The last test covers the
 * refused operations, first as reports and then, under a recorder, through their fallback values.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One static segment, returned by reference: the tests compare its address with curve(), and
// offsets keep pointing at it. Returning it by value would break both.
const OdGeLineSeg3d& baseSegment() {
  static const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  return segment;
}

TEST(OffsetCurve, OffsetsToTheSideOfNormalCrossTangent) {
  OdGeOffsetCurve3d offset(baseSegment(), OdGeVector3d(0, 0, 1), 2.0);
  EXPECT_EQ(offset.type(), kOffsetCurve3d);
  EXPECT_TRUE(offset.isKindOf(kCurve3d));
  EXPECT_EQ(offset.curve(), &baseSegment());
  // Normal (0, 0, 1) × tangent (1, 0, 0) is (0, 1, 0), so the midpoint (5, 0, 0) moves by 2 to (5,
  // 2, 0).
  expectNear(offset.evalPoint(0.5), OdGePoint3d(5, 2, 0));
  OdGePoint3d point;
  ASSERT_TRUE(offset.hasStartPoint(point));
  expectNear(point, OdGePoint3d(0, 2, 0));
  ASSERT_TRUE(offset.hasEndPoint(point));
  expectNear(point, OdGePoint3d(10, 2, 0));

  // A negative distance goes to the other side; the normal is not touched.
  offset.setOffsetDistance(-2.0);
  EXPECT_DOUBLE_EQ(offset.offsetDistance(), -2.0);
  expectNear(offset.evalPoint(0.5), OdGePoint3d(5, -2, 0));
}

TEST(OffsetCurve, NormalIsUnitOnlyFromTheConstructor) {
  OdGeOffsetCurve3d offset(baseSegment(), OdGeVector3d(0, 0, 5), 1.0);
  expectNear(offset.normal(), OdGeVector3d(0, 0, 1));
  expectNear(offset.evalPoint(0.5), OdGePoint3d(5, 1, 0));
  // The constructor normalises its normal but this setter stores it raw, so its length multiplies
  // the distance: 5 × 1 moves the point by 5.
  offset.setNormal(OdGeVector3d(0, 0, 5));
  expectNear(offset.normal(), OdGeVector3d(0, 0, 5));
  expectNear(offset.evalPoint(0.5), OdGePoint3d(5, 5, 0));

  GeErrorRecorder recorder;
  // A zero vector cannot be normalised, which the constructor reports.
  OdGeOffsetCurve3d zeroNormal(baseSegment(), OdGeVector3d(0, 0, 0), 1.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
}

TEST(OffsetCurve, CircleOffsetInwards) {
  // Counter-clockwise: normal × tangent points to the centre.
  const OdGeCircArc3d circle(OdGePoint3d(1, 2, 0), OdGeVector3d(0, 0, 1), 5.0);
  // Moving 1 towards the centre turns radius 5 into radius 4, the distance checked in both loops
  // below.
  const OdGeOffsetCurve3d offset(circle, OdGeVector3d(0, 0, 1), 1.0);
  for (int k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    const double param = kTwoPi * k / 100.0;
    OdGeVector3dArray derivatives;
    const OdGePoint3d point = offset.evalPoint(param, 3, derivatives);
    EXPECT_NEAR(point.distanceTo(OdGePoint3d(1, 2, 0)), 4.0, 1e-12);
    expectNear(offset.evalPoint(param), point);
    ASSERT_EQ(derivatives.length(), 3u);
    OdGeVector3dArray base;
    circle.evalPoint(param, 1, base);
    // The offset has the same angular parameter on a smaller radius, so its speed is 4 / 5 = 0.8
    // of the base speed.
    EXPECT_NEAR(derivatives[0].length(), 0.8 * base[0].length(), 1e-12);
    // The offset circle's second derivative: radius 4 towards the centre.
    expectNear(derivatives[1], (OdGePoint3d(1, 2, 0) - point), 1e-12);
    expectNear(derivatives[2], OdGeVector3d(0, 0, 0), 0.0);
  }

  OdGePoint3dArray points;
  OdGeDoubleArray params;
  offset.getSamplePoints(0.0, kTwoPi, 0.01, points, params);
  ASSERT_GT(points.length(), 10u);
  ASSERT_EQ(points.length(), params.length());
  for (OdUInt32 i = 0; i < points.length(); ++i)
    EXPECT_NEAR(points[i].distanceTo(OdGePoint3d(1, 2, 0)), 4.0, 1e-12);
  // Without a parameter array the same points.
  OdGePoint3dArray unparametrised;
  // The parameter array is optional and may be null; the points must not depend on it.
  offset.getSamplePoints(0.0, kTwoPi, 0.01, unparametrised, nullptr);
  ASSERT_EQ(unparametrised.length(), points.length());
  expectNear(unparametrised[1], points[1]);
}

TEST(OffsetCurve, DerivativesOfAGeneralCurveMatchDifferences) {
  // An ellipse, whose speed changes: the derivative formulas against central differences of
  // the offset points.
  const OdGeEllipArc3d ellipse(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0),
                               3.0, 1.0);
  OdGeOffsetCurve3d offset(ellipse, OdGeVector3d(0, 0, 1), -0.5);
  // Set after construction, so it is stored as given; 0.36 + 0.64 = 1 makes it a unit vector
  // anyway. The tilt out of the ellipse's plane gives the cross product a Z component as well.
  offset.setNormal(OdGeVector3d(0, 0.6, 0.8));
  const double t = 0.7;
  // The second difference divides by h² = 1e-8 and so magnifies rounding in the points, which is
  // why its tolerance is the looser one.
  const double h = 1e-4;
  OdGeVector3dArray derivatives;
  offset.evalPoint(t, 2, derivatives);
  const OdGePoint3d before = offset.evalPoint(t - h);
  const OdGePoint3d at = offset.evalPoint(t);
  const OdGePoint3d after = offset.evalPoint(t + h);
  expectNear(derivatives[0], (after - before) / (2 * h), 1e-6);
  expectNear(derivatives[1], ((after - at) - (at - before)) / (h * h), 1e-5);
}

TEST(OffsetCurve, UnboundedBaseHasNoEnds) {
  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  const OdGeOffsetCurve3d offset(line, OdGeVector3d(0, 0, 1), 1.0);
  OdGePoint3d point;
  // An unbounded base makes both queries answer false, yet evaluation still works at a finite
  // parameter: (3, 0, 0) moves by 1 along Y.
  EXPECT_FALSE(offset.hasStartPoint(point));
  EXPECT_FALSE(offset.hasEndPoint(point));
  expectNear(offset.evalPoint(3.0), OdGePoint3d(3, 1, 0));
}

TEST(OffsetCurve, CopiesShareTheBaseCurve) {
  const OdGeOffsetCurve3d offset(baseSegment(), OdGeVector3d(0, 0, 1), 2.0);
  const OdGeOffsetCurve3d copy(offset);
  EXPECT_EQ(copy.curve(), &baseSegment());
  EXPECT_TRUE(copy.isEqualTo(offset));
  OdGeOffsetCurve3d other(offset);
  // Comparison is by value under the default tolerance, and a distance 1e-9 off is already too
  // far.
  other.setOffsetDistance(2.0 + 1e-9);
  EXPECT_FALSE(other.isEqualTo(offset));
}

TEST(OffsetCurve, NotImplementedOperations) {
  OdGeOffsetCurve3d offset(baseSegment(), OdGeVector3d(0, 0, 1), 2.0);
  // Operations the offset class does not provide itself are reported under the base class's name;
  // the last two are reported under its own.
  expectGeNotImplemented([&] { offset.paramOf(OdGePoint3d(5, 2, 0)); }, u"OdGeCurve3dImpl::paramOf",
                         u"kOffsetCurve3d");
  expectGeNotImplemented([&] { offset.reverseParam(); }, u"OdGeCurve3dImpl::reverseParam",
                         u"kOffsetCurve3d");
  expectGeNotImplemented([&] { offset.transformBy(OdGeMatrix3d::kIdentity); },
                         u"OdGeEntity3dImpl::transformBy", u"kOffsetCurve3d");
  expectGeNotImplemented([&] { offset.paramDirection(); }, u"OdGeOffsetCurve3dImpl::paramDirection",
                         u"kOffsetCurve3d");
  expectGeNotImplemented([&] { offset.transformation(); }, u"OdGeOffsetCurve3dImpl::transformation",
                         u"kOffsetCurve3d");

  // A hook that returns gets the neutral answers.
  GeErrorRecorder recorder;
  // The fallback answers are false and the identity matrix, with one code recorded for each of the
  // two calls.
  EXPECT_FALSE(offset.paramDirection());
  const OdGeMatrix3d matrix = offset.transformation();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(matrix(row, column), row == column ? 1.0 : 0.0);
  EXPECT_EQ(GeErrorRecorder::codes(),
            (std::vector<OdResult>{eNotImplementedYet, eNotImplementedYet}));
}

} // namespace
