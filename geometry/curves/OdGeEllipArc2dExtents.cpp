// The closed-form extents of the 2d elliptical arc: the tangent is parallel to a direction at
// two angles of the full ellipse, and only those the arc passes count.

#include "geometry/internal/OdGeEllipArc2dImpl.h"
#include "geometry/internal/OdGePeriods.h"
#include "geometry/values/OdGeExtents2d.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

void OdGeEllipArc2dImpl::appendExtremeParams(const OdGeVector2d& direction,
                                             OdGeDoubleArray& params) const {
  const OdGeVector2d u = m_majorAxis * m_majorRadius;
  const OdGeVector2d v = m_minorAxis * m_minorRadius;
  // The tangent -sin θ·u + cos θ·v is parallel to d where e·sin θ + f·cos θ = 0; with
  // tan(θ/2) = (e ± h) / f that gives the two angles below.
  const double e = direction.x * u.y - direction.y * u.x;
  const double f = direction.y * v.x - direction.x * v.y;
  const double h = std::sqrt(e * e + f * f);
  double candidates[2] = {0.0, kPi};
  if (std::fabs(f) > 1e-10) {
    candidates[0] = 2.0 * std::atan2(h + e, f);
    candidates[1] = 2.0 * std::atan2(e - h, f);
  }
  const double sweep = std::fabs(m_sweep);
  for (double angle : candidates) {
    double param = angle - m_startAngle;
    if (m_sweep < 0.0)
      param = -param;
    if (!std::isfinite(param))
      continue;
    param = odgeRaiseByPeriods(param, 0.0, kTwoPi);
    if (param <= sweep)
      params.append(param);
  }
}

void OdGeEllipArc2dImpl::addExtents(OdGeExtents2d& extents) const {
  OdGeDoubleArray params(6);
  // A tangent along x marks an extreme in y, one along y an extreme in x.
  appendExtremeParams(OdGeVector2d(1.0, 0.0), params);
  appendExtremeParams(OdGeVector2d(0.0, 1.0), params);
  params.append(0.0);
  params.append(std::fabs(m_sweep));
  for (double param : params)
    extents.addPoint(pointAlongSweep(param));
}
