/*
 * Checks NURBS surfaces against a second evaluation written here, so that evaluation, inversion,
 * derivatives and iso curves are compared with numbers the surface class did not produce. Patch
 * holds one definition in plain vectors and serves both sides: make() hands it to the surface
 * constructor, while at() sums the same data through basis(). The tests on definitions, bad input,
 * closure, equality and control net offset compare with the input data or with fixed values. Each
 * test builds its own surfaces, so they can run in any order.
 */
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/nurbs/OdGeBSplineBasis.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/nurbs/internal/OdGeNurbSurfaceImpl.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Turns a thrown OdError into its code so that tests can compare codes. Without a throw the answer
// is eOk; an exception of another type passes through.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Independent evaluation: Cox-de Boor basis functions and the tensor-product sum in homogeneous
// coordinates, point (i, j) at index i * numV + j.
double basis(const std::vector<double>& U, int i, int p, double x) {
  // Spans are half open, so an inner knot belongs to the span on its right. The last non-empty
  // span also takes its right end; otherwise x == U.back() would lie in no span and at() would
  // divide 0 by 0. For U = {0, 0, 1, 1} and x = 1, only i = 1 answers 1.
  if (p == 0) {
    const bool lastSpan = x == U.back() && U[i + 1] == U.back() && U[i] < U[i + 1];
    return (U[i] <= x && x < U[i + 1]) || lastSpan ? 1.0 : 0.0;
  }
  double value = 0.0;
  // Repeated knots make a denominator zero, and such a term counts as 0. With U = {0, 0, 1, 1}, i
  // = 0, p = 1 and x = 0.25 the first term drops out and the second gives (1 - 0.25) / (1 - 0) * 1
  // = 0.75.
  if (U[i + p] > U[i])
    value += (x - U[i]) / (U[i + p] - U[i]) * basis(U, i, p - 1, x);
  if (U[i + p + 1] > U[i + 1])
    value += (U[i + p + 1] - x) / (U[i + p + 1] - U[i + 1]) * basis(U, i + 1, p - 1, x);
  return value;
}

// The sizes must agree: numU * numV points, numU + degreeU + 1 knots in u and likewise in v, and
// weights either empty (non-rational) or one per point.
struct Patch {
  int degreeU;
  int degreeV;
  int numU;
  int numV;
  std::vector<double> u;
  std::vector<double> v;
  std::vector<OdGePoint3d> points;
  std::vector<double> weights;

  OdGePoint3dArray pointArray() const {
    OdGePoint3dArray array;
    for (const OdGePoint3d& point : points)
      array.append(point);
    return array;
  }
  OdGeDoubleArray weightArray() const {
    OdGeDoubleArray array;
    for (double weight : weights)
      array.append(weight);
    return array;
  }
  OdGeKnotVector uKnots() const { return OdGeKnotVector(static_cast<OdInt32>(u.size()), u.data()); }
  OdGeKnotVector vKnots() const { return OdGeKnotVector(static_cast<OdInt32>(v.size()), v.data()); }
  OdGeNurbSurface make(int propsU, int propsV) const {
    return OdGeNurbSurface(degreeU, degreeV, propsU, propsV, numU, numV, pointArray(),
                           weightArray(), uKnots(), vKnots());
  }

  // The parameters must lie in the knot range. Nothing wraps or clamps them, and outside it every
  // basis function is 0, so the final division has no usable denominator.
  OdGePoint3d at(double s, double t) const {
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < numU; ++i) {
      const double bu = basis(u, i, degreeU, s);
      for (int j = 0; j < numV; ++j) {
        const double b = bu * basis(v, j, degreeV, t);
        const double w = weights.empty() ? 1.0 : weights[i * numV + j];
        const OdGePoint3d& p = points[i * numV + j];
        sum[0] += b * w * p.x;
        sum[1] += b * w * p.y;
        sum[2] += b * w * p.z;
        sum[3] += b * w;
      }
    }
    return OdGePoint3d(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]);
  }
};

Patch bilinear() {
  return {1, 1, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, 0}, {0, 2, 1}, {3, 0, 0}, {3, 2, 2}}, {}};
}

// A rational bicubic patch with an inner knot in u: 5 x 4 points.
Patch rationalBicubic() {
  // Degree 3 with 5 points needs 5 + 3 + 1 = 9 knots in u, with 4 points 8 in v. The directions
  // differ in point count and in range, [0, 1] against [0, 2], so mixing them up changes the
  // result.
  Patch patch{3, 3, 5, 4, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0, 2, 2, 2, 2}, {}, {}};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      patch.points.push_back(
          OdGePoint3d(i * 1.5, j * 1.0 + 0.2 * i, std::sin(0.9 * i) * std::cos(0.7 * j)));
      // The weights cycle through 1.0, 1.3 and 1.6; for i = 0 they are 1.0, 1.6, 1.3, 1.0. Equal
      // weights would cancel in the quotient and hide an error in the rational part.
      patch.weights.push_back(1.0 + 0.3 * ((i + 2 * j) % 3));
    }
  }
  return patch;
}

constexpr int kOpenPatch = OdGeNurbSurface::kOpen | OdGeNurbSurface::kNoPoles;
constexpr int kOpenRationalPatch = kOpenPatch | OdGeNurbSurface::kRational;

TEST(NurbSurface, BilinearPatch) {
  const Patch patch = bilinear();
  const OdGeNurbSurface surface = patch.make(kOpenPatch, kOpenPatch);
  EXPECT_EQ(surface.type(), kNurbSurface);
  EXPECT_TRUE(surface.isKindOf(kSurface));
  OdGeInterval u;
  OdGeInterval v;
  surface.getEnvelope(u, v);
  EXPECT_DOUBLE_EQ(u.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(u.upperBound(), 1.0);
  EXPECT_DOUBLE_EQ(v.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(v.upperBound(), 1.0);
  // In the middle each of the four basis products is 0.25, so the point is the mean of the
  // corners: x = (3 + 3) / 4, y = (2 + 2) / 4, z = (1 + 2) / 4.
  expectNear(surface.evalPoint(OdGePoint2d(0.5, 0.5)), OdGePoint3d(1.5, 1.0, 0.75), 1e-12);
  EXPECT_FALSE(surface.isRationalInU());
  EXPECT_FALSE(surface.isClosedInU());
  EXPECT_EQ(surface.propertiesInU(), kOpenPatch);
  EXPECT_EQ(surface.controlPointIndex(1, 0), 2);
  for (double s : {0.1, 0.5, 0.8}) {
    for (double t : {0.2, 0.5, 0.9}) {
      SCOPED_TRACE(testing::Message() << "(" << s << ", " << t << ")");
      const OdGePoint3d point = surface.evalPoint(OdGePoint2d(s, t));
      expectNear(point, patch.at(s, t), 1e-12);
      expectNear(surface.paramOf(point), OdGePoint2d(s, t), 1e-8);
    }
  }
  // A point off the surface: no sample of the patch is nearer than the point found.
  const OdGePoint3d above(1.5, 1.0, 5.0);
  // The distance reached is held against a 21 x 21 grid of samples from at(); the 1e-9 leaves room
  // for rounding.
  const double found = surface.evalPoint(surface.closestParamTo(above)).distanceTo(above);
  for (int a = 0; a <= 20; ++a) {
    for (int b = 0; b <= 20; ++b)
      EXPECT_LE(found, patch.at(a / 20.0, b / 20.0).distanceTo(above) + 1e-9);
  }
}

TEST(NurbSurface, RationalBicubicPatch) {
  const Patch patch = rationalBicubic();
  const OdGeNurbSurface surface = patch.make(kOpenRationalPatch, kOpenRationalPatch);
  EXPECT_TRUE(surface.isRationalInU());
  EXPECT_TRUE(surface.isRationalInV());
  EXPECT_EQ(surface.degreeInU(), 3);
  EXPECT_EQ(surface.numControlPointsInU(), 5);
  EXPECT_EQ(surface.numKnotsInU(), 9);
  // 0.4 is the inner knot, where two polynomial pieces meet; the other values lie on both sides of
  // it.
  for (double s : {0.05, 0.3, 0.4, 0.55, 0.93}) {
    for (double t : {0.1, 0.7, 1.0, 1.6}) {
      SCOPED_TRACE(testing::Message() << "(" << s << ", " << t << ")");
      const OdGePoint3d point = surface.evalPoint(OdGePoint2d(s, t));
      expectNear(point, patch.at(s, t), 1e-12);
      expectNear(surface.paramOf(point), OdGePoint2d(s, t), 1e-8);
    }
  }
}

TEST(NurbSurface, GetDefinitionReturnsWhatSetReceived) {
  for (const Patch& patch : {bilinear(), rationalBicubic()}) {
    SCOPED_TRACE(testing::Message() << "degree " << patch.degreeU);
    const int props = patch.weights.empty() ? kOpenPatch : kOpenRationalPatch;
    const OdGeNurbSurface surface = patch.make(props, props);
    int degreeU = 0;
    int degreeV = 0;
    int propsU = 0;
    int propsV = 0;
    int numU = 0;
    int numV = 0;
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    OdGeKnotVector uKnots;
    OdGeKnotVector vKnots;
    surface.getDefinition(degreeU, degreeV, propsU, propsV, numU, numV, points, weights, uKnots,
                          vKnots);
    EXPECT_EQ(degreeU, patch.degreeU);
    EXPECT_EQ(degreeV, patch.degreeV);
    EXPECT_EQ(propsU, props);
    EXPECT_EQ(propsV, props);
    EXPECT_EQ(numU, patch.numU);
    EXPECT_EQ(numV, patch.numV);
    // The length checks are fatal because the loops after them would otherwise index past the
    // returned arrays. For the bilinear patch the weights must come back empty.
    ASSERT_EQ(points.length(), patch.points.size());
    for (std::size_t k = 0; k < patch.points.size(); ++k)
      expectNear(points[k], patch.points[k], 1e-12);
    ASSERT_EQ(weights.length(), patch.weights.size());
    for (std::size_t k = 0; k < patch.weights.size(); ++k)
      EXPECT_NEAR(weights[k], patch.weights[k], 1e-12);
    EXPECT_EQ(std::vector<double>(uKnots.getPtr(), uKnots.getPtr() + uKnots.length()), patch.u);
    EXPECT_EQ(std::vector<double>(vKnots.getPtr(), vKnots.getPtr() + vKnots.length()), patch.v);
  }
}

TEST(NurbSurface, DerivativesInTheCallersOrderAndTheNormal) {
  const Patch patch = rationalBicubic();
  OdGeNurbSurface surface = patch.make(kOpenRationalPatch, kOpenRationalPatch);
  const OdGePoint2d at(0.3, 0.8);
  const double h = 1e-4;
  // Central differences of at() replace exact derivatives. The step keeps every sample inside the
  // u span from 0 to 0.4, so no difference straddles the inner knot. Subtracting the origin gives
  // vectors, which can be added and scaled.
  auto p = [&](double ds, double dt) {
    return patch.at(at.x + ds, at.y + dt) - OdGePoint3d::kOrigin;
  };
  const OdGeVector3d su = (p(h, 0) - p(-h, 0)) * (1.0 / (2 * h));
  const OdGeVector3d sv = (p(0, h) - p(0, -h)) * (1.0 / (2 * h));
  // Second differences divide rounding errors by h * h = 1e-8, hence the wider tolerance of 1e-3
  // for them below.
  const OdGeVector3d suu = (p(h, 0) - p(0, 0) * 2.0 + p(-h, 0)) * (1.0 / (h * h));
  const OdGeVector3d svv = (p(0, h) - p(0, 0) * 2.0 + p(0, -h)) * (1.0 / (h * h));
  const OdGeVector3d suv = (p(h, h) - p(h, -h) - p(-h, h) + p(-h, -h)) * (1.0 / (4 * h * h));

  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  surface.evalPoint(at, 2, derivatives, normal);
  ASSERT_EQ(derivatives.length(), 5u);
  expectNear(derivatives[0], su, 1e-6);
  expectNear(derivatives[1], suu, 1e-3);
  expectNear(derivatives[2], sv, 1e-6);
  expectNear(derivatives[3], svv, 1e-3);
  expectNear(derivatives[4], suv, 1e-3);
  expectNear(normal, su.crossProduct(sv).normal(), 1e-8);

  surface.evalPoint(at, 1, derivatives);
  // Order 1 gives su and sv alone, so sv moves from index 2 to index 1. Code that reads the list
  // must know the order it asked for.
  ASSERT_EQ(derivatives.length(), 2u);
  expectNear(derivatives[1], sv, 1e-6);

  surface.reverseNormal();
  OdGeVector3d reversed;
  surface.evalPoint(at, 0, derivatives, reversed);
  EXPECT_TRUE(derivatives.isEmpty());
  expectNear(reversed, -normal, 1e-12);
}

TEST(NurbSurface, SetChecksItsInputAndKeepsTheOldDefinition) {
  const Patch patch = rationalBicubic();
  OdGeNurbSurface surface = patch.make(kOpenRationalPatch, kOpenRationalPatch);
  const OdGeNurbSurface before(surface);
  std::vector<double> shortU(patch.u.begin(), patch.u.end() - 1);
  const OdGeKnotVector shortKnots(static_cast<OdInt32>(shortU.size()), shortU.data());
  {
    // While the recorder lives, a reported error is noted and set() returns, so both calls run and
    // leave one code each. The block ends its life; after that the same bad call throws.
    GeErrorRecorder recorder;
    surface.set(3, 3, 0, 0, 5, 4, patch.pointArray(), patch.weightArray(), shortKnots,
                patch.vKnots());
    std::vector<double> shortV(patch.v.begin(), patch.v.end() - 1);
    surface.set(3, 3, 0, 0, 5, 4, patch.pointArray(), patch.weightArray(), patch.uKnots(),
                OdGeKnotVector(static_cast<OdInt32>(shortV.size()), shortV.data()));
    EXPECT_EQ(recorder.codes(), std::vector<OdResult>({eInvalidInput, eInvalidInput}));
  }
  EXPECT_EQ(codeOf([&] {
              surface.set(3, 3, 0, 0, 5, 4, patch.pointArray(), patch.weightArray(), shortKnots,
                          patch.vKnots());
            }),
            eInvalidInput);
  OdGePoint3dArray fewer = patch.pointArray();
  fewer.removeAt(fewer.length() - 1);
  EXPECT_EQ(codeOf([&] {
              surface.set(3, 3, 0, 0, 5, 4, fewer, patch.weightArray(), patch.uKnots(),
                          patch.vKnots());
            }),
            eInvalidIndex);
  // isEqualTo ignores the knots, so it is the evaluation on the next line that shows the old knots
  // survived too.
  EXPECT_TRUE(surface.isEqualTo(before));
  expectNear(surface.evalPoint(OdGePoint2d(0.5, 1.0)), patch.at(0.5, 1.0), 1e-12);
}

TEST(NurbSurface, ClosedDirectionWrapsTheParameter) {
  // A degree-1 band around a triangle: closed in u over [0, 3], open in v.
  Patch band{1, 1, 4, 2, {0, 0, 1, 2, 3, 3}, {0, 0, 1, 1}, {}, {}};
  // The fourth corner repeats the first, which closes the band although make() below gets no
  // flags. Each corner adds its points at z 0 and z 2 together, because v runs fastest in the net.
  const OdGePoint3d corners[4] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}};
  for (const OdGePoint3d& corner : corners) {
    band.points.push_back(corner);
    band.points.push_back(corner + OdGeVector3d(0, 0, 2));
  }
  const OdGeNurbSurface surface = band.make(0, 0);
  EXPECT_TRUE(surface.isClosedInU());
  EXPECT_FALSE(surface.isClosedInV());
  EXPECT_TRUE(surface.propertiesInU() & OdGeNurbSurface::kClosed);
  double period = 0.0;
  EXPECT_FALSE(surface.isPeriodicInU(period)); // the corners break the smoothness
  EXPECT_DOUBLE_EQ(period, 3.0);
  // Whole periods of 3 bring u back into [0, 3]: 4.25 - 3 = 1.25, -0.5 + 3 = 2.5 and -301.5 + 101
  // * 3 = 1.5.
  expectNear(surface.evalPoint(OdGePoint2d(4.25, 0.5)), surface.evalPoint(OdGePoint2d(1.25, 0.5)),
             1e-12);
  expectNear(surface.evalPoint(OdGePoint2d(-0.5, 0.5)), surface.evalPoint(OdGePoint2d(2.5, 0.5)),
             1e-12);
  expectNear(surface.evalPoint(OdGePoint2d(-301.5, 0.5)), surface.evalPoint(OdGePoint2d(1.5, 0.5)),
             1e-9);
  // An infinite parameter has no period to wrap by; the evaluation still returns.
  surface.evalPoint(OdGePoint2d(std::numeric_limits<double>::infinity(), 0.5));
}

TEST(NurbSurface, EmptySurfaceAndEquality) {
  const OdGeNurbSurface empty;
  EXPECT_EQ(empty.degreeInU(), 0);
  EXPECT_EQ(empty.numControlPointsInV(), 0);
  EXPECT_EQ(empty.numKnotsInU(), 0);
  OdGeDoubleArray weights;
  weights.append(5.0);
  EXPECT_FALSE(empty.getWeights(weights));
  EXPECT_TRUE(weights.isEmpty());
  // An empty surface answers inversion with (0, 0) and evaluation with the origin instead of
  // reporting an error.
  expectNear(empty.paramOf(OdGePoint3d(1, 2, 3)), OdGePoint2d(0, 0));
  expectNear(empty.evalPoint(OdGePoint2d(0.5, 0.5)), OdGePoint3d::kOrigin);
  EXPECT_TRUE(empty.isEqualTo(OdGeNurbSurface()));

  // Equality ignores the knots.
  Patch patch = bilinear();
  const OdGeNurbSurface first = patch.make(kOpenPatch, kOpenPatch);
  // Stretches the u range to [0, 5]. The net stays the same but a given u now leads to another
  // point, so surfaces that compare equal need not evaluate alike.
  patch.u = {0, 0, 5, 5};
  const OdGeNurbSurface second = patch.make(kOpenPatch, kOpenPatch);
  EXPECT_TRUE(first.isEqualTo(second));
  EXPECT_FALSE(first.isEqualTo(empty));
  patch.points[3].z += 1.0;
  EXPECT_FALSE(first.isEqualTo(patch.make(kOpenPatch, kOpenPatch)));

  // Weights all 1 still make a rational surface.
  Patch ones = bilinear();
  ones.weights = {1, 1, 1, 1};
  const OdGeNurbSurface rational = ones.make(0, 0);
  EXPECT_TRUE(rational.isRationalInU());
  EXPECT_TRUE(rational.getWeights(weights));
  EXPECT_FALSE(rational.isEqualTo(first));
}

TEST(NurbSurface, InversionToleranceAndIsoCurves) {
  const Patch patch = rationalBicubic();
  const OdGeNurbSurface surface = patch.make(kOpenRationalPatch, kOpenRationalPatch);
  const auto& impl = OdGeEntityPriv::implAs<OdGeNurbSurfaceImpl>(surface, kNurbSurface);
  // Before any inversion the tolerance has its starting value. paramOf, though called on a const
  // surface, then sets it from the size of the net, and impl sees the change because it refers to
  // the surface's own data.
  EXPECT_DOUBLE_EQ(impl.fitTolerance(), 1e-10);
  surface.paramOf(patch.at(0.5, 1.0));
  double lowX = 1e20, lowY = 1e20, lowZ = 1e20, highX = -1e20, highY = -1e20, highZ = -1e20;
  for (const OdGePoint3d& p : patch.points) {
    lowX = std::min(lowX, p.x);
    lowY = std::min(lowY, p.y);
    lowZ = std::min(lowZ, p.z);
    highX = std::max(highX, p.x);
    highY = std::max(highY, p.y);
    highZ = std::max(highZ, p.z);
  }
  const double halfDiagonal =
      0.5 * std::sqrt((highX - lowX) * (highX - lowX) + (highY - lowY) * (highY - lowY) +
                      (highZ - lowZ) * (highZ - lowZ));
  // One hundredth of half the diagonal of the box round the control points, weights left out, but
  // at least 1e-4. Here the diagonal is about 7.25, so the value is near 0.036 and the lower bound
  // does not act.
  EXPECT_NEAR(impl.fitTolerance(), std::max(0.01 * halfDiagonal, 1e-4), 1e-12);

  OdGeNurbCurve3d atU;
  // Fixing u leaves a curve that keeps the surface's v parameter, hence samples up to 2.0; fixing
  // v leaves one over u in [0, 1].
  surface.isoCurveAtU(0.55, atU);
  OdGeNurbCurve3d atV;
  surface.isoCurveAtV(1.3, atV);
  EXPECT_TRUE(atU.isRational());
  for (double t : {0.0, 0.5, 1.3, 2.0})
    expectNear(atU.evalPoint(t), patch.at(0.55, t), 1e-10);
  for (double s : {0.0, 0.3, 0.7, 1.0})
    expectNear(atV.evalPoint(s), patch.at(s, 1.3), 1e-10);
}

TEST(NurbSurface, ControlNetOffset) {
  // A flat 3 x 3 grid moves by the distance along u x v.
  Patch grid{2, 2, 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {}, {}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      grid.points.push_back(OdGePoint3d(i, j, 1.0));
  }
  OdGeNurbSurface surface = grid.make(kOpenPatch, kOpenPatch);
  // The net's edges run along x in u and along y in v, so u x v points up and z goes from 1 to 3.
  // The later offset of -0.5 brings it to 2.5.
  ASSERT_TRUE(odgeOffsetNurbSurfaceControlNet(surface, 2.0));
  OdGePoint3dArray points;
  surface.getControlPoints(points);
  ASSERT_EQ(points.length(), 9u);
  for (int k = 0; k < 9; ++k)
    expectNear(points[k], grid.points[k] + OdGeVector3d(0, 0, 2), 1e-12);
  // The member form moves the net the same way and answers success.
  ASSERT_TRUE(surface.offsetByControlPoints(-0.5));
  expectNear(surface.evalPoint(OdGePoint2d(0.5, 0.5)), OdGePoint3d(1, 1, 2.5), 1e-12);

  // With all points in one place the net has no direction to move along; both forms answer false
  // and leave the surface as it was.
  Patch collapsed = bilinear();
  for (OdGePoint3d& point : collapsed.points)
    point.set(1, 1, 1);
  OdGeNurbSurface degenerate = collapsed.make(0, 0);
  EXPECT_FALSE(odgeOffsetNurbSurfaceControlNet(degenerate, 2.0));
  EXPECT_FALSE(degenerate.offsetByControlPoints(2.0));
  expectNear(degenerate.evalPoint(OdGePoint2d(0.5, 0.5)), OdGePoint3d(1, 1, 1), 1e-12);

  // The net's own offset decides: a corner whose edges run the same way reports.
  Patch folded = bilinear();
  // At the first corner the edge in u is (0, 2, 0) and the edge in v is (0, 1, 0), so their cross
  // product is zero. Unlike the collapsed net, this one fails with a thrown error and not with
  // false, so callers have to expect both.
  folded.points = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 2, 0),
                   OdGePoint3d(1, 1, 0)};
  OdGeNurbSurface foldedSurface = folded.make(0, 0);
  EXPECT_THROW(odgeOffsetNurbSurfaceControlNet(foldedSurface, 2.0), OdError);
}

} // namespace
