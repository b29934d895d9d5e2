/*
 * Turns a base curve into parallel arrays of points and parameters plus the chord length of each
 * segment, and answers later queries by linear interpolation on them. The constructor fills the
 * arrays, and the queries here only read them. Evaluation, length and length-to-parameter queries
 * first go through span(), which rejects unusable input, clamps the parameter and picks the
 * segment index that pointInSpan() and the walks then rely on. The public class at the end just
 * wraps the implementation.
 */
#include "geometry/curves/OdGeCachingCurve3d.h"

#include "geometry/curves/OdGeCachingCurve3dImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <utility>

ODGE_DEFINE_POOLED(OdGeCachingCurve3dImpl)

namespace {

// The reach of the span search beyond the sampled range, and the length below which a walk
// stops.
constexpr double kRangeTolerance = 1e-10;

} // namespace

// OdGeCachingCurve3dImpl

OdGeCachingCurve3dImpl::OdGeCachingCurve3dImpl(const OdGeCurve3d& baseCurve, double deviation)
    : OdGeBaseCurveRef3dImpl(baseCurve) {
  // Points and parameters are filled in step, so one index serves both arrays. n samples give n -
  // 1 segment lengths, and m_segmentLengths[i] belongs to the stretch from sample i to i + 1.
  baseCurve.appendSamplePoints(nullptr, deviation, m_points, &m_params);
  m_count = static_cast<OdInt32>(m_points.length());
  if (m_count > 1)
    m_segmentLengths.setCapacity(static_cast<OdUInt32>(m_count - 1));
  for (OdInt32 i = 0; i + 1 < m_count; ++i)
    m_segmentLengths.append(m_points[i].distanceTo(m_points[i + 1]));
}

bool OdGeCachingCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kExternalCurve3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeCachingCurve3dImpl::type() const {
  return kExternalCurve3d;
}

OdGeEntity3dImpl* OdGeCachingCurve3dImpl::copy() const {
  return new OdGeCachingCurve3dImpl(*this);
}

bool OdGeCachingCurve3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  const auto* cache = dynamic_cast<const OdGeCachingCurve3dImpl*>(&other);
  // Comparing the counts first keeps the loops below inside both caches' arrays.
  if (!cache || !hasSameBase(*cache, tol) || m_count != cache->m_count)
    return false;
  for (OdInt32 i = 0; i < m_count; ++i) {
    if (!m_points[i].isEqualTo(cache->m_points[i], tol) ||
        std::fabs(m_params[i] - cache->m_params[i]) > kRangeTolerance)
      return false;
  }
  for (OdUInt32 i = 0; i < m_segmentLengths.length(); ++i) {
    if (std::fabs(m_segmentLengths[i] - cache->m_segmentLengths[i]) > kRangeTolerance)
      return false;
  }
  return true;
}

void OdGeCachingCurve3dImpl::getInterval(OdGeInterval& interval) const {
  if (m_count == 0)
    throw OdError_InvalidIndex();
  interval.set(m_params[0], m_params.last());
}

// Swapping the ends makes the result independent of direction. With parameters 0, 1, 3 and segment
// lengths 2, 4, the length from 0.5 to 2 is 2 * 0.5 + 4 * 0.5 = 3.
double OdGeCachingCurve3dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  if (fromParam > toParam)
    std::swap(fromParam, toParam);
  const OdUInt32 first = span(fromParam);
  const OdUInt32 last = span(toParam);
  const auto fraction = [this](OdUInt32 s, double from, double to) {
    const double step = m_params[s + 1] - m_params[s];
    // Two samples at the same parameter would otherwise divide by zero.
    return step == 0.0 ? 0.0 : m_segmentLengths[s] * ((to - from) / step);
  };
  if (first == last)
    return fraction(first, fromParam, toParam);
  double total = fraction(first, fromParam, m_params[first + 1]);
  for (OdUInt32 s = first + 1; s < last; ++s)
    total += m_segmentLengths[s];
  return total + fraction(last, m_params[last], toParam);
}

double OdGeCachingCurve3dImpl::paramAtLength(double datumParam, double length,
                                             bool positiveParamDir, const OdGeTol&) const {
  if (std::fabs(length) <= kRangeTolerance)
    return datumParam;
  // span() may clamp datumParam, so the walk starts from the clamped value.
  const OdUInt32 s = span(datumParam);
  const OdGePoint3d datumPoint = pointInSpan(s, datumParam);
  const OdUInt32 count = static_cast<OdUInt32>(m_count);

  if (positiveParamDir) {
    const double rest = datumPoint.distanceTo(m_points[s + 1]);
    if (length < rest + kRangeTolerance)
      return rest > 0.0 ? datumParam + length * (m_params[s + 1] - datumParam) / rest : datumParam;
    // With parameters 0, 1, 3 and lengths 2, 4, going 3 forward from 0.5 uses up 1 in the first
    // segment; the remaining 2 is half of the second, which gives parameter 2.
    double remaining = length - rest;
    for (OdUInt32 i = s + 1;; ++i) {
      // The samples ran out before the length did: the answer stops at the last parameter.
      if (i + 1 >= count)
        return m_params.last();
      if (remaining > m_segmentLengths[i] + kRangeTolerance) {
        remaining -= m_segmentLengths[i];
        continue;
      }
      if (m_segmentLengths[i] == 0.0)
        return m_params[i];
      return m_params[i] + remaining * (m_params[i + 1] - m_params[i]) / m_segmentLengths[i];
    }
  }

  const double rest = datumPoint.distanceTo(m_points[s]);
  if (length < rest + kRangeTolerance)
    return rest > 0.0 ? datumParam - length * (datumParam - m_params[s]) / rest : datumParam;
  double remaining = length - rest;
  // The unsigned index is tested before it is decremented, so the walk visits s - 1 down to 0 and
  // is skipped when the datum lies in the first segment.
  for (OdUInt32 j = s; j-- > 0;) {
    if (remaining > m_segmentLengths[j] + kRangeTolerance) {
      remaining -= m_segmentLengths[j];
      continue;
    }
    if (m_segmentLengths[j] == 0.0)
      return m_params[j + 1];
    return m_params[j + 1] - remaining * (m_params[j + 1] - m_params[j]) / m_segmentLengths[j];
  }
  return m_params[0];
}

bool OdGeCachingCurve3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  if (m_count == 0)
    return false;
  startPoint = m_points[0];
  return true;
}

bool OdGeCachingCurve3dImpl::hasEndPoint(OdGePoint3d& endPoint) const {
  if (m_count == 0)
    return false;
  endPoint = m_points.last();
  return true;
}

OdGePoint3d OdGeCachingCurve3dImpl::evalPoint(double param, int derivativeCount,
                                              OdGeVector3dArray& derivatives) const {
  // Runs first, so a failing lookup throws before the derivatives are touched.
  const OdUInt32 s = span(param);
  // As many derivatives as asked for, none for a count below 1, as for every curve.
  derivatives.resize(static_cast<OdUInt32>(std::max(derivativeCount, 0)));
  for (OdGeVector3d& derivative : derivatives)
    derivative = OdGeVector3d();
  // The interpolation is linear, so entries past the first keep the default vector.
  if (derivativeCount > 0)
    derivatives[0] = (m_points[s + 1] - m_points[s]) / (m_params[s + 1] - m_params[s]);
  return pointInSpan(s, param);
}

OdGePoint3d OdGeCachingCurve3dImpl::evalPoint(double param) const {
  const OdUInt32 s = span(param);
  return pointInSpan(s, param);
}

OdUInt32 OdGeCachingCurve3dImpl::span(double& param) const {
  // A single sample has no segment to interpolate on: as degenerate as none.
  if (m_count < 2)
    throw OdError(eDegenerateGeometry);
  // Returns before the range check and the clamp, which is why two samples extrapolate.
  if (m_count == 2)
    return 0;
  OdUInt32 lo = 0;
  OdUInt32 hi = static_cast<OdUInt32>(m_count - 1);
  while (hi > lo + 1) {
    // Written as a negated test so that a NaN parameter throws too.
    if (!(param >= m_params[lo] - kRangeTolerance && param <= m_params[hi] + kRangeTolerance))
      throw OdError(eDegenerateGeometry);
    param = std::fmin(std::fmax(param, m_params[lo]), m_params[hi]);
    const OdUInt32 mid = (lo + hi) / 2;
    // A parameter equal to an inner sample goes to the segment ending there: with 0, 1, 3 the
    // parameter 1 gives segment 0.
    if (param <= m_params[mid])
      hi = mid;
    else
      lo = mid;
  }
  // Here hi is lo + 1, so callers may index sample s + 1.
  return lo;
}

OdGePoint3d OdGeCachingCurve3dImpl::pointInSpan(OdUInt32 s, double param) const {
  const double step = m_params[s + 1] - m_params[s];
  // Coinciding parameters leave nothing to interpolate; the segment's first point stands for it.
  if (step == 0.0)
    return m_points[s];
  return m_points[s] + (m_points[s + 1] - m_points[s]) * ((param - m_params[s]) / step);
}

// OdGeCachingCurve3d

OdGeCachingCurve3d::OdGeCachingCurve3d(const OdGeCurve3d& baseCurve, double deviation)
    : OdGeCurve3d(new OdGeCachingCurve3dImpl(baseCurve, deviation)) {}

OdGeCachingCurve3d& OdGeCachingCurve3d::operator=(const OdGeCachingCurve3d& curve) {
  OdGeEntity3d::operator=(curve);
  return *this;
}
