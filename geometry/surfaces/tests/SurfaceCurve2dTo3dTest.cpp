/*
 * Tests a 3d curve made by running a 2d curve's points through a surface: evaluation, inversion,
 * sampling, wrapping of closed images and error reports. Most expected values come from evaluating
 * the 2d curve and the surface by hand and comparing with the combined curve. A stub modeler
 * surface with a controllable inversion failure shows how often, and with which tolerances, the
 * curve asks its surface for parameters. Tests of reported errors install a recorder first,
 * because its hook returns and lets the call run to its end.
 */
#include "geometry/surfaces/OdGeSurfaceCurve2dTo3d.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGePolyline2d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Radius 1 about the z axis, heights -10 to 10, a whole turn: closed in v.
OdGeCylinder fullCylinder() {
  return OdGeCylinder(1.0, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                      OdGeInterval(-10, 10), -kPi, kPi);
}

// Checks that neighbouring points lie within the bound and that parameters strictly increase, so a
// repeated sample fails. A failed ASSERT leaves only this helper; the calling test goes on.
void expectSpacing(const OdGePoint3dArray& points, const OdGeDoubleArray& params, double bound) {
  ASSERT_EQ(points.length(), params.length());
  // Even the shortest sampling has both ends and a middle point.
  ASSERT_GE(points.length(), 3u);
  for (OdUInt32 i = 1; i < points.length(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(points[i].distanceTo(points[i - 1]), bound);
    EXPECT_GT(params[i], params[i - 1]);
  }
}

TEST(SurfaceCurve2dTo3d, EvaluatesThroughSurface) {
  const OdGeCylinder cylinder = fullCylinder();
  // The line's parameter runs from 0 to 1, so t = 0.5 gives the surface parameters (2 * 0.5, 4 *
  // 0.5) = (1, 2): height 1 and angle 2.
  const OdGeLineSeg2d line(OdGePoint2d(0, 0), OdGePoint2d(2, 4));
  const OdGeSurfaceCurve2dTo3d curve(line, cylinder);
  EXPECT_EQ(curve.type(), kSurfaceCurve2dTo3d);
  EXPECT_TRUE(curve.isKindOf(kCurve3d));
  OdGeInterval range;
  curve.getInterval(range);
  EXPECT_EQ(range, OdGeInterval(0, 1));
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    SCOPED_TRACE(t);
    expectNear(curve.evalPoint(t), cylinder.evalPoint(line.evalPoint(t)));
  }
  OdGePoint3d end;
  EXPECT_TRUE(curve.hasEndPoint(end));
  expectNear(end, cylinder.evalPoint(OdGePoint2d(2, 4)));
  EXPECT_FALSE(curve.isClosed());

  // Copies own their own curve and surface.
  OdGeSurfaceCurve2dTo3d copy(curve);
  // After the reversal the copy starts at (2, 4) while the original still starts at (0, 0); with a
  // shared 2d curve both would have turned round.
  copy.reverseParam();
  expectNear(copy.evalPoint(0.0), cylinder.evalPoint(OdGePoint2d(2, 4)));
  expectNear(curve.evalPoint(0.0), cylinder.evalPoint(OdGePoint2d(0, 0)));
  OdGeEntity3d* heapCopy = curve.copy();
  EXPECT_EQ(heapCopy->type(), kSurfaceCurve2dTo3d);
  delete heapCopy;
}

TEST(SurfaceCurve2dTo3d, ParamOfAcrossThePeriod) {
  // v runs past pi: the cylinder inverts the end point to v = 4 - 2 pi.
  const OdGeCylinder cylinder = fullCylinder();
  // At parameter t the angle v is 4t. For t = 0.9 it is 3.6, which the cylinder gives back as 3.6
  // - 2 pi, about -2.68, a value off the line. The curve has to add the period again to reach 0.9.
  // For t = 0.25 the angle is 1 and no shift is needed.
  const OdGeSurfaceCurve2dTo3d curve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(0, 4)), cylinder);
  const OdGePoint3d end = curve.evalPoint(1.0);
  EXPECT_NEAR(cylinder.paramOf(end).y, 4 - 2 * kPi, 1e-9);
  EXPECT_NEAR(curve.paramOf(end), 1.0, 1e-9);
  EXPECT_NEAR(curve.paramOf(curve.evalPoint(0.9)), 0.9, 1e-9);
  EXPECT_NEAR(curve.paramOf(curve.evalPoint(0.25)), 0.25, 1e-9);
}

// The xy plane as a modeler surface whose inversion fails (minus infinity) for point tolerances
// below `failBelow`; it records the tolerances it is asked with.
class FailingInversion : public OdIGeExternalSurface {
public:
  // An attempt fails when its point tolerance is strictly below this value; a tolerance equal to
  // it succeeds.
  explicit FailingInversion(double failBelow) : m_failBelow(failBelow) {}

  OdInt32 externalSurfaceKind() const override { return 0; }
  bool isPlane() const override { return true; }
  bool isSphere() const override { return false; }
  bool isCylinder() const override { return false; }
  bool isCone() const override { return false; }
  bool isEllipCylinder() const override { return false; }
  bool isEllipCone() const override { return false; }
  bool isTorus() const override { return false; }
  bool isOwnerOfSurface() const override { return false; }
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override {
    uRange = OdGeInterval();
    vRange = OdGeInterval();
  }
  bool isClosedInU(const OdGeTol&) const override { return false; }
  bool isClosedInV(const OdGeTol&) const override { return false; }
  OdGePoint3d evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray&,
                        OdGeVector3d&) const override {
    return evalPoint(param);
  }
  // The overloads that take derivatives ignore the order and leave the arrays untouched, so this
  // stub serves only for points and inversion.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray&) const override {
    return evalPoint(param);
  }
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override {
    return OdGePoint3d(param.x, param.y, 0);
  }
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override {
    // Recorded before the outcome is decided, so failed attempts are counted too.
    tolerances.push_back(tol.equalPoint());
    if (tol.equalPoint() < m_failBelow)
      return OdGePoint2d(-std::numeric_limits<double>::infinity(), 0);
    return OdGePoint2d(point.x, point.y);
  }
  bool isNormalReversed() const override { return false; }
  bool isOn(const OdGePoint3d&, OdGePoint2d&, const OdGeTol&) const override { return true; }
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol&) const override {
    return point;
  }
  double distanceTo(const OdGePoint3d&, const OdGeTol&) const override { return 0; }
  void reverseNormal() override {}
  void getClosestPointTo(const OdGePoint3d&, OdGePointOnSurface&, const OdGeTol&) const override {}
  OdGeEntityKind type() const override { return kExternalSurface; }
  bool isNurbs() const override { return false; }
  bool isDefined() const override { return true; }
  bool isNativeSurface(OdGeSurface*&) const override { return false; }
  void set(void*, OdInt32, bool) override {}
  void setToOwnSurface() override {}
  // A copy starts with the tolerances recorded so far and then fills its own vector. The tests
  // read the vector of the original object, so they also depend on the curve's calls reaching that
  // object and not a copy.
  OdIGeExternalSurface* copy() const override { return new FailingInversion(*this); }

  // Mutable because the const inversion writes to it.
  mutable std::vector<double> tolerances;

private:
  double m_failBelow;
};

TEST(SurfaceCurve2dTo3d, FailedInversionIsRetriedWithWiderTolerance) {
  const OdGeLineSeg2d line(OdGePoint2d(0, 0), OdGePoint2d(4, 0));
  const OdGeTol tol(1e-10, 1e-8);
  {
    // The first attempt uses the caller's 1e-8, which is below 1e-4 and fails. The second uses
    // 1e-3, which is above it and succeeds. The modeler lives on the stack, so the wrapper is told
    // not to own it.
    FailingInversion modeler(1e-4);
    const OdGeSurfaceCurve2dTo3d curve(line,
                                       OdGeExternalSurface(static_cast<OdIGeExtSurface*>(&modeler),
                                                           kExternalModelerSurface, false));
    // The line runs from x = 0 to x = 4, so x = 1 is a quarter of the way.
    EXPECT_NEAR(curve.paramOf(OdGePoint3d(1, 0, 0), tol), 0.25, 1e-12);
    ASSERT_EQ(modeler.tolerances.size(), 2u);
    EXPECT_EQ(modeler.tolerances[0], 1e-8);
    EXPECT_NEAR(modeler.tolerances[1], 1e-3, 1e-18);
  }
  {
    // Now both 1e-8 and 1e-3 lie below the limit. The curve gives up after the second attempt and
    // reports one error instead of widening further.
    FailingInversion modeler(1.0);
    const OdGeSurfaceCurve2dTo3d curve(line,
                                       OdGeExternalSurface(static_cast<OdIGeExtSurface*>(&modeler),
                                                           kExternalModelerSurface, false));
    // The recorder must exist before the call, since its constructor clears the codes and installs
    // the hook.
    GeErrorRecorder recorder;
    curve.paramOf(OdGePoint3d(1, 0, 0), tol);
    EXPECT_EQ(modeler.tolerances.size(), 2u);
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eOutOfRange});
  }
}

TEST(SurfaceCurve2dTo3d, SamplesWithinTolerance) {
  // The image climbs 6 while turning through 7 radians at radius 1, so it is about sqrt(36 + 49) =
  // 9.22 long and needs some 922 steps of 0.01.
  const OdGeSurfaceCurve2dTo3d curve(OdGeLineSeg2d(OdGePoint2d(-3, -2), OdGePoint2d(3, 5)),
                                     fullCylinder());
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  curve.appendSamplePoints(0.0, 1.0, 0.01, points, &params);
  expectSpacing(points, params, 0.01);
  expectNear(points[0], curve.evalPoint(0.0));
  expectNear(points.last(), curve.evalPoint(1.0));
  // The range ends must come back exactly, not as a rounded sum of steps.
  EXPECT_EQ(params[0], 0.0);
  EXPECT_EQ(params.last(), 1.0);

  // On a sphere, over a part of the range, appending after what the arrays hold.
  const OdGeSphere sphere(2.0, OdGePoint3d(1, 1, 1));
  const OdGeSurfaceCurve2dTo3d onSphere(OdGeLineSeg2d(OdGePoint2d(-1.2, -3), OdGePoint2d(1.3, 3)),
                                        sphere);
  OdGePoint3dArray spherePoints;
  // One entry in each array stands for earlier contents. The first new parameter must therefore
  // land at index 1.
  spherePoints.append(OdGePoint3d::kOrigin);
  OdGeDoubleArray sphereParams;
  sphereParams.append(-1.0);
  onSphere.appendSamplePoints(0.2, 0.7, 0.01, spherePoints, &sphereParams);
  EXPECT_EQ(sphereParams[1], 0.2);
  // The leading entries go before the spacing check, because the jump from the origin to the
  // sphere is far longer than 0.01.
  spherePoints.removeAt(0);
  sphereParams.removeAt(0);
  expectSpacing(spherePoints, sphereParams, 0.01);
}

TEST(SurfaceCurve2dTo3d, SampleSpacingWithoutDeviation) {
  // The 10-point box is 200 wide: points at most 2 apart.
  const OdGeSurfaceCurve2dTo3d curve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(200, 0)),
                                     OdGePlane::kXYPlane);
  // None of these gives a usable spacing: zero, a value too small to follow, and NaN, which
  // compares false with every number. The spacing then comes from the size of the image.
  for (double eps : {0.0, 1e-11, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(eps);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    curve.appendSamplePoints(0.0, 1.0, eps, points, &params);
    expectSpacing(points, params, 2.0 + 1e-9);
    // Steps of 2 over a length of 200 need at least 100 intervals. The limit of 257 points leaves
    // room for 256, so a sampler that refines without need is caught.
    EXPECT_LE(points.length(), 257u);
  }
  // A negative deviation counts by its size.
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  // A spacing of 50 over 200 needs at least 4 intervals, or 5 points; up to 8 intervals are
  // accepted.
  curve.appendSamplePoints(0.0, 1.0, -50.0, points, &params);
  expectSpacing(points, params, 50.0);
  EXPECT_LE(points.length(), 9u);
}

TEST(SurfaceCurve2dTo3d, SamplingRefusesEmptyAndUnboundedRanges) {
  const OdGeSurfaceCurve2dTo3d curve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)),
                                     OdGePlane::kXYPlane);
  const double inf = std::numeric_limits<double>::infinity();
  // In order: an empty range, a reversed one, and one unbounded at each end.
  const double rows[][2] = {{1, 1}, {2, 1}, {-inf, 1}, {0, inf}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    // A catch block is used because the error's code is checked as well as its type.
    try {
      curve.appendSamplePoints(row[0], row[1], 0.01, points, &params);
      ADD_FAILURE() << "no error was thrown";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
    // The refusal has to come before anything is appended, so the caller's arrays stay as they
    // were.
    EXPECT_TRUE(points.isEmpty());
    EXPECT_TRUE(params.isEmpty());
  }
}

TEST(SurfaceCurve2dTo3d, DegenerateImageGivesEndsAndMiddle) {
  // Latitude pi/2 is the north pole for every longitude.
  const OdGeSphere sphere(1.0, OdGePoint3d::kOrigin);
  const OdGeSurfaceCurve2dTo3d curve(
      OdGeLineSeg2d(OdGePoint2d(kPi / 2, -1), OdGePoint2d(kPi / 2, 1)), sphere);
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  // Every sample falls on the same point, so the image has no size from which to derive a spacing.
  // The result is still the fixed minimum of three points, at parameters 0, 0.5 and 1.
  curve.appendSamplePoints(0.0, 1.0, 0.0, points, &params);
  ASSERT_EQ(points.length(), 3u);
  EXPECT_EQ(params[1], 0.5);
}

TEST(SurfaceCurve2dTo3d, ClosedImageRepeatsWithItsInterval) {
  // A closed polyline (from a circle) on the xy plane: evaluation below the start wraps to the
  // end instead of reaching the polyline with a negative parameter.
  const OdGePolyline2d loop(OdGeCircArc2d(OdGePoint2d(3, 1), 2.0), 0.01);
  const OdGeSurfaceCurve2dTo3d curve(loop, OdGePlane::kXYPlane);
  // The wrapping checks below mean nothing for an open curve, so the test stops here if the ends
  // do not meet.
  ASSERT_TRUE(curve.isClosed(OdGeTol(1e-4, 1e-4)));
  OdGeInterval range;
  curve.getInterval(range);
  const double length = range.length();
  // Guarantees that an offset of 0.25 from either end stays inside the interval.
  ASSERT_GT(length, 1.0);
  expectNear(curve.evalPoint(range.upperBound() + 0.25), curve.evalPoint(range.lowerBound() + 0.25),
             1e-9);
  expectNear(curve.evalPoint(range.lowerBound() - 0.25), curve.evalPoint(range.upperBound() - 0.25),
             1e-9);
  // This parameter lies more than three periods below the start, so adding a single period is not
  // enough. Four are needed: lower - 3 * length - 0.25 + 4 * length = upper - 0.25.
  expectNear(curve.evalPoint(range.lowerBound() - 3 * length - 0.25),
             curve.evalPoint(range.upperBound() - 0.25), 1e-9);
}

TEST(SurfaceCurve2dTo3d, WrappingNeedsFinitePeriodAndParameter) {
  const OdGePolyline2d loop(OdGeCircArc2d(OdGePoint2d(0, 0), 1.0), 0.01);
  const OdGeSurfaceCurve2dTo3d curve(loop, OdGePlane::kXYPlane);
  // An infinite parameter is not moved (the polyline itself reports the negative one).
  GeErrorRecorder recorder;
  // Adding any number of periods to minus infinity leaves it unchanged, so no shift could bring it
  // into the interval. Exactly one code is expected.
  curve.evalPoint(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
}

TEST(SurfaceCurve2dTo3d, NotProvidedOperations) {
  const OdGeSurfaceCurve2dTo3d curve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)),
                                     OdGePlane::kXYPlane);
  {
    // Because the recording hook returns, both calls finish and yield fallback results: false, and
    // the origin in place of (0.5, 0, 0). Each call adds one code.
    GeErrorRecorder recorder;
    EXPECT_FALSE(curve.isOn(OdGePoint3d(0.5, 0, 0)));
    OdGeVector3dArray derivatives;
    expectNear(curve.evalPoint(0.5, 1, derivatives), OdGePoint3d::kOrigin);
    EXPECT_EQ(GeErrorRecorder::codes(),
              (std::vector<OdResult>{eNotImplementedYet, eNotImplementedYet}));
  }
  // The names expected in the report are those of the implementation method and the entity kind,
  // even though the call goes through the wrapper.
  expectGeNotImplemented([&] { curve.isEqualTo(curve); }, u"OdGeEntity3dImpl::isEqualTo",
                         u"kSurfaceCurve2dTo3d");
}

} // namespace
