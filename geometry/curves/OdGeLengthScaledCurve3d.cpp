/*
 * Presents a base curve with its arc lengths multiplied by a constant factor while its parameters
 * stay as they are. Interval and length queries go to the base curve, with the factor applied on
 * the way out or divided out on the way in. Point queries are not answered, so the object serves
 * for measuring rather than for evaluating positions.
 */
#include "geometry/curves/OdGeLengthScaledCurve3d.h"

#include "geometry/curves/OdGeLengthScaledCurve3dImpl.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGeLengthScaledCurve3dImpl)

namespace {

constexpr double kScaleTolerance = 1e-10;

} // namespace

// OdGeLengthScaledCurve3dImpl

OdGeEntity3dImpl* OdGeLengthScaledCurve3dImpl::copy() const {
  return new OdGeLengthScaledCurve3dImpl(*this);
}

bool OdGeLengthScaledCurve3dImpl::isEqualTo(const OdGeEntity3dImpl& other,
                                            const OdGeTol& tol) const {
  // An entity of another type gives null here and compares unequal. The scales are compared with a
  // fixed absolute tolerance, whatever tol says.
  const auto* scaled = dynamic_cast<const OdGeLengthScaledCurve3dImpl*>(&other);
  return scaled && hasSameBase(*scaled, tol) &&
         std::fabs(m_lengthScale - scaled->m_lengthScale) <= kScaleTolerance;
}

bool OdGeLengthScaledCurve3dImpl::hasStartPoint(OdGePoint3d&) const {
  // No value follows this call, so it must not return normally; the same holds for the evaluators
  // below.
  notProvided();
}

bool OdGeLengthScaledCurve3dImpl::hasEndPoint(OdGePoint3d&) const {
  notProvided();
}

OdGePoint3d OdGeLengthScaledCurve3dImpl::evalPoint(double, int, OdGeVector3dArray&) const {
  notProvided();
}

OdGePoint3d OdGeLengthScaledCurve3dImpl::evalPoint(double) const {
  notProvided();
}

void OdGeLengthScaledCurve3dImpl::getInterval(OdGeInterval& interval) const {
  m_curve->getInterval(interval);
}

double OdGeLengthScaledCurve3dImpl::length(double fromParam, double toParam,
                                           const OdGeTol& tol) const {
  return m_curve->length(fromParam, toParam, tol) * m_lengthScale;
}

double OdGeLengthScaledCurve3dImpl::paramAtLength(double datumParam, double length,
                                                  bool positiveParamDir, const OdGeTol& tol) const {
  // The inverse of length above: with a scale of 2, a requested length of 10 is 5 on the base
  // curve. The scale must not be zero, and tol reaches the base curve unscaled.
  return m_curve->paramAtLength(datumParam, length / m_lengthScale, positiveParamDir, tol);
}

// OdGeLengthScaledCurve3d

OdGeLengthScaledCurve3d::OdGeLengthScaledCurve3d(const OdGeCurve3d& baseCurve, double lengthScale)
    : OdGeCurve3d(new OdGeLengthScaledCurve3dImpl(baseCurve, lengthScale)) {}

OdGeLengthScaledCurve3d& OdGeLengthScaledCurve3d::operator=(const OdGeLengthScaledCurve3d& curve) {
  OdGeEntity3d::operator=(curve);
  return *this;
}
