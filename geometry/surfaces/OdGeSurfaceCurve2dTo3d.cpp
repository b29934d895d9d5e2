/*
 * Evaluates, inverts and samples a 3d curve that is defined by a 2d curve running through a
 * surface's parameter space. Evaluation goes from the parameter through the 2d curve to (u, v) and
 * then through the surface to a point; inversion goes the other way and has to pick the right
 * period on a closed surface. The interval and its direction belong to the 2d curve, while
 * transformations go to the surface. Sampling halves parameter steps recursively and takes its
 * points from the same evaluation, including its wrapping.
 */
#include "geometry/surfaces/OdGeSurfaceCurve2dTo3d.h"

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/surfaces/OdGeSurfaceCurve2dTo3dImpl.h"
#include "geometry/values/OdGeInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

ODGE_DEFINE_POOLED(OdGeSurfaceCurve2dTo3dImpl)

namespace {

// Below this the caller gave no deviation; also the smallest parameter step of the sampling.
constexpr double kParamBand = 1e-10;
// The closedness that makes evaluation repeat with the interval.
constexpr OdGeTol kMeetTol(1e-4, 1e-4);
// The tolerance factor of the second inversion attempt.
constexpr double kRetryFactor = 1e5;
// Floor for the derived deviation, used when the samples have no extent. It lies above kParamBand,
// so the derived value would itself count as a given deviation.
constexpr double kSmallestSpacing = 5e-10;

OdGeSurfaceCurve2dTo3dImpl& curveImpl(const OdGeSurfaceCurve2dTo3d& curve) {
  return OdGeEntityPriv::implAs<OdGeSurfaceCurve2dTo3dImpl>(curve, kSurfaceCurve2dTo3d);
}

// A surface marks a failed inversion by negative infinity in either coordinate. Infinity compares
// exactly, so no tolerance is needed; NaN does not count as a failure here.
bool failed(const OdGePoint2d& param) {
  constexpr double kFailure = -std::numeric_limits<double>::infinity();
  return param.x == kFailure || param.y == kFailure;
}

// Moves x by whole periods p into [low, high] as far as it can: below low it rises, above high it
// drops. Only a positive finite period and a finite x can be moved.
double intoRange(double x, double low, double high, double p) {
  if (!(p > 0.0) || !std::isfinite(p) || !std::isfinite(x))
    return x;
  // The ceiling gives the fewest periods that bring x down to high or below. With range [0, 4] and
  // p = 4, x = 9 drops by two periods to 1.
  if (x > high)
    x -= std::ceil((x - high) / p) * p;
  // This runs after the drop, since a range shorter than p can be jumped over. With range [0, 1]
  // and p = 4, x = 3 drops to -1 and rises back to 3, so the result can still lie above high but
  // not below low.
  if (x < low)
    x += std::ceil((low - x) / p) * p;
  return x;
}

} // namespace

OdGeSurfaceCurve2dTo3dImpl::OdGeSurfaceCurve2dTo3dImpl(const OdGeCurve2d& curve2d,
                                                       const OdGeSurface& surface) {
  // The destructor does not run when a constructor throws, so the unique_ptr holds the curve copy
  // until the surface copy has succeeded.
  auto curve = std::make_unique<OdGeCurve2d>(curve2d);
  m_surface = new OdGeSurface(surface);
  m_curve = curve.release();
}

OdGeSurfaceCurve2dTo3dImpl::OdGeSurfaceCurve2dTo3dImpl(const OdGeSurfaceCurve2dTo3dImpl& source)
    : OdGeSurfaceCurve2dTo3dImpl(*source.m_curve, *source.m_surface) {}

OdGeSurfaceCurve2dTo3dImpl&
OdGeSurfaceCurve2dTo3dImpl::operator=(const OdGeSurfaceCurve2dTo3dImpl& source) {
  // Assigns through the pointers, so each object keeps its own two copies and nothing is shared
  // with the source.
  if (this != &source) {
    *m_curve = *source.m_curve;
    *m_surface = *source.m_surface;
  }
  return *this;
}

OdGeSurfaceCurve2dTo3dImpl::~OdGeSurfaceCurve2dTo3dImpl() {
  delete m_curve;
  delete m_surface;
}

bool OdGeSurfaceCurve2dTo3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kSurfaceCurve2dTo3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSurfaceCurve2dTo3dImpl::type() const {
  return kSurfaceCurve2dTo3d;
}

OdGeEntity3dImpl* OdGeSurfaceCurve2dTo3dImpl::copy() const {
  return new OdGeSurfaceCurve2dTo3dImpl(*this);
}

bool OdGeSurfaceCurve2dTo3dImpl::isEqualTo(const OdGeEntity3dImpl& other,
                                           const OdGeTol& tol) const {
  return OdGeEntity3dImpl::isEqualTo(other, tol);
}

OdGeEntity3dImpl& OdGeSurfaceCurve2dTo3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  // The 2d curve needs no change because its coordinates are surface parameters, not points in
  // space.
  m_surface->transformBy(matrix);
  return *this;
}

bool OdGeSurfaceCurve2dTo3dImpl::isOn(const OdGePoint3d&, const OdGeTol&) const {
  OdGeContext::errorFunc(eNotImplementedYet);
  return false;
}

void OdGeSurfaceCurve2dTo3dImpl::getInterval(OdGeInterval& interval) const {
  m_curve->getInterval(interval);
}

OdGeCurve3dImpl& OdGeSurfaceCurve2dTo3dImpl::reverseParam() {
  m_curve->reverseParam();
  return *this;
}

bool OdGeSurfaceCurve2dTo3dImpl::setInterval(const OdGeInterval& interval) {
  return m_curve->setInterval(interval);
}

double OdGeSurfaceCurve2dTo3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  OdGePoint2d uv = m_surface->paramOf(point, tol);
  if (failed(uv)) {
    uv = m_surface->paramOf(
        point, OdGeTol(tol.equalVector() * kRetryFactor, tol.equalPoint() * kRetryFactor));
    // If the error hook returns, the failed value goes on. An infinite coordinate passes the
    // period moves below unchanged, because intoRange leaves non-finite values alone.
    if (failed(uv))
      OdGeContext::errorFunc(eOutOfRange);
  }

  const bool closedInU = m_surface->isClosedInU();
  const bool closedInV = m_surface->isClosedInV();
  if (closedInU || closedInV) {
    OdGeInterval uRange, vRange;
    // The length of the envelope in a closed direction serves as the period there.
    m_surface->getEnvelope(uRange, vRange);
    OdGeInterval range;
    m_curve->getInterval(range);
    OdGePoint2dArray samples;
    m_curve->getSamplePoints(range.lowerBound(), range.upperBound(), 0.0, samples, nullptr);
    // Inverted start values, so the first sample sets both corners of the box.
    OdGePoint2d low(1e20, 1e20);
    OdGePoint2d high(-1e20, -1e20);
    for (const OdGePoint2d& sample : samples) {
      low.x = std::min(low.x, sample.x);
      low.y = std::min(low.y, sample.y);
      high.x = std::max(high.x, sample.x);
      high.y = std::max(high.y, sample.y);
    }
    // Without samples there is no box to move towards.
    const double e = tol.equalPoint();
    auto adjust = [&](double x, double min, double max, double p) {
      if (samples.isEmpty())
        return x;
      // Example with e left out: box [0, 1], p = 6, x = 5. intoRange gives 5 back, which is 4
      // above the box; one period lower, -1 is 1 below it, so -1 is taken.
      x = intoRange(x, min - e, max + e, p);
      // Wider than the box: take the nearer of the two ends.
      if (x > max + e && min - (x - p) < x - max)
        x -= p;
      return x;
    };
    // The directions are moved independently, and one that is not closed keeps the surface's
    // answer, since a shifted value there would name another point.
    if (closedInU)
      uv.x = adjust(uv.x, low.x, high.x, uRange.length());
    if (closedInV)
      uv.y = adjust(uv.y, low.y, high.y, vRange.length());
  }
  return m_curve->paramOf(uv, tol);
}

bool OdGeSurfaceCurve2dTo3dImpl::isClosed(const OdGeTol& tol) const {
  OdGeInterval range;
  m_curve->getInterval(range);
  // An unbounded interval has no two ends to compare, so it is rejected before its bounds are
  // used.
  if (!range.isBounded())
    return false;
  return pointAt(range.lowerBound()).isEqualTo(pointAt(range.upperBound()), tol);
}

bool OdGeSurfaceCurve2dTo3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  OdGeInterval range;
  m_curve->getInterval(range);
  startPoint = evalPoint(range.lowerBound());
  return true;
}

bool OdGeSurfaceCurve2dTo3dImpl::hasEndPoint(OdGePoint3d& endPoint) const {
  OdGeInterval range;
  m_curve->getInterval(range);
  endPoint = evalPoint(range.upperBound());
  return true;
}

OdGePoint3d OdGeSurfaceCurve2dTo3dImpl::evalPoint(double, int, OdGeVector3dArray&) const {
  OdGeContext::errorFunc(eNotImplementedYet);
  return OdGePoint3d::kOrigin;
}

// With interval [0, 4] and meeting ends, 5 evaluates at 1 and -1 at 3, while 4 itself stays 4. The
// closedness test costs two surface evaluations, so it comes after the cheap range checks. On an
// open or unbounded curve the parameter goes to the 2d curve as given.
OdGePoint3d OdGeSurfaceCurve2dTo3dImpl::evalPoint(double param) const {
  OdGeInterval range;
  m_curve->getInterval(range);
  // Only a parameter outside the interval can move, and only by a positive finite length.
  if (range.isBounded() && (param < range.lowerBound() || param > range.upperBound()) &&
      isClosed(kMeetTol))
    param = intoRange(param, range.lowerBound(), range.upperBound(), range.length());
  return pointAt(param);
}

OdGePoint3d OdGeSurfaceCurve2dTo3dImpl::pointAt(double param) const {
  return m_surface->evalPoint(m_curve->evalPoint(param));
}

void OdGeSurfaceCurve2dTo3dImpl::appendSamplePoints(double fromParam, double toParam,
                                                    double approxEps, OdGePoint3dArray& points,
                                                    OdGeDoubleArray* params) const {
  // A negative deviation is taken by its size; NaN stands for none given.
  approxEps = std::fabs(approxEps);
  if (!(approxEps > kParamBand)) {
    OdGePoint3dArray samples;
    getSamplePoints(10, samples);
    double extent = 0.0;
    if (!samples.isEmpty()) {
      OdGePoint3d low = samples[0];
      OdGePoint3d high = samples[0];
      for (const OdGePoint3d& sample : samples) {
        low = OdGePoint3d(std::min(low.x, sample.x), std::min(low.y, sample.y),
                          std::min(low.z, sample.z));
        high = OdGePoint3d(std::max(high.x, sample.x), std::max(high.y, sample.y),
                           std::max(high.z, sample.z));
      }
      extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    }
    // The samples cover the whole curve, not just the requested part. A largest extent of 50 gives
    // a deviation of 0.5.
    approxEps = std::max(extent / 100.0, kSmallestSpacing);
  }
  // Unbounded ends would be halved for ever.
  if (!(fromParam < toParam) || !std::isfinite(fromParam) || !std::isfinite(toParam))
    throw OdError(eInvalidInput);

  const OdGeTol tol(approxEps, approxEps);
  // The first split is unconditional. On a closed curve sampled over its full interval the two end
  // points coincide, and subdivide would stop at once and lose everything between them.
  const double middle = (fromParam + toParam) / 2.0;
  const OdGePoint3d fromPoint = evalPoint(fromParam);
  const OdGePoint3d middlePoint = evalPoint(middle);
  const OdGePoint3d toPoint = evalPoint(toParam);
  // Points are added in rising parameter order behind whatever the array already holds, and params
  // gets one entry for each point. The input check above throws before anything is appended.
  points.append(fromPoint);
  if (params)
    params->append(fromParam);
  subdivide(fromParam, middle, fromPoint, middlePoint, tol, points, params);
  points.append(middlePoint);
  if (params)
    params->append(middle);
  subdivide(middle, toParam, middlePoint, toPoint, tol, points, params);
  points.append(toPoint);
  if (params)
    params->append(toParam);
}

// Adds just the points strictly between the two ends; the caller appends the ends, so shared
// points are not doubled.
void OdGeSurfaceCurve2dTo3dImpl::subdivide(double from, double to, const OdGePoint3d& fromPoint,
                                           const OdGePoint3d& toPoint, const OdGeTol& tol,
                                           OdGePoint3dArray& points,
                                           OdGeDoubleArray* params) const {
  // The parameter limit ends the recursion where neighbouring points stay apart however close
  // their parameters are. A step from 0 to 1 reaches it after 34 halvings.
  if (fromPoint.isEqualTo(toPoint, tol) || std::fabs(to - from) <= kParamBand)
    return;
  const double middle = (from + to) / 2.0;
  const OdGePoint3d middlePoint = evalPoint(middle);
  subdivide(from, middle, fromPoint, middlePoint, tol, points, params);
  points.append(middlePoint);
  if (params)
    params->append(middle);
  subdivide(middle, to, middlePoint, toPoint, tol, points, params);
}

// OdGeSurfaceCurve2dTo3d

OdGeSurfaceCurve2dTo3d::OdGeSurfaceCurve2dTo3d(const OdGeCurve2d& curve2d,
                                               const OdGeSurface& surface)
    : OdGeCurve3d(new OdGeSurfaceCurve2dTo3dImpl(curve2d, surface)) {}

OdGeSurfaceCurve2dTo3d::OdGeSurfaceCurve2dTo3d(const OdGeSurfaceCurve2dTo3d& source)
    : OdGeCurve3d(new OdGeSurfaceCurve2dTo3dImpl(curveImpl(source))) {}

OdGeSurfaceCurve2dTo3d& OdGeSurfaceCurve2dTo3d::operator=(const OdGeSurfaceCurve2dTo3d& curve) {
  // The callback copies into the existing implementation and is meant for the case where both
  // sides are of this kind.
  assignTyped(curve, kSurfaceCurve2dTo3d, [&] { curveImpl(*this) = curveImpl(curve); });
  return *this;
}
