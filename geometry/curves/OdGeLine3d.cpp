/*
 * Implements an unbounded 3d line as a public object over a pooled implementation with an origin
 * and an unnormalised direction. Most of the work is the closest-point search, which reports its
 * results as parameters in multiples of the direction vector. Two lines are solved directly, with
 * degenerate and parallel pairs sorted out first, and other curves go to the base class. The axis
 * lines use static storage that is filled at constant initialisation.
 */
#include "geometry/curves/OdGeLine3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"
#include "geometry/values/OdGeInterval.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGeLine3dImpl)

namespace {

// Below this magnitude a length or a determinant is taken as zero by the closest-point search.
constexpr double kNegligibleLength = 1e-10;
// The determinant equals minus the squared lengths of both directions times the squared sine of
// their angle, so it depends on scale. For two unit directions the limit is reached at an angle of
// about 1e-8 radians.
constexpr double kNegligibleDeterminant = 1e-16;

OdGeLine3dImpl& lineImpl(const OdGeLine3d& line) {
  return OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d);
}

// Storage of an axis line's implementation that the language never destroys: the public object
// destroys it at exit through its deleting destructor, which leaves the storage alone.
union StaticLine3dImpl {
  constexpr explicit StaticLine3dImpl(const OdGeVector3d& direction)
      : impl(OdGeLine3dImpl(OdGePoint3d::kOrigin, direction)) {}
  ~StaticLine3dImpl() {}

  OdGeStaticImpl<OdGeLine3dImpl> impl;
};

constinit StaticLine3dImpl xAxisImpl(OdGeVector3d::kXAxis);
constinit StaticLine3dImpl yAxisImpl(OdGeVector3d::kYAxis);
constinit StaticLine3dImpl zAxisImpl(OdGeVector3d::kZAxis);

} // namespace

// The axis lines are constant-initialised, so static objects of any library may use them.
constinit const OdGeLine3d OdGeLine3d::kXAxis(&xAxisImpl.impl);
constinit const OdGeLine3d OdGeLine3d::kYAxis(&yAxisImpl.impl);
constinit const OdGeLine3d OdGeLine3d::kZAxis(&zAxisImpl.impl);

// OdGeLine3dImpl

bool OdGeLine3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kLine3d || OdGeLinearEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLine3dImpl::type() const {
  return kLine3d;
}

OdGeEntity3dImpl* OdGeLine3dImpl::copy() const {
  return new OdGeLine3dImpl(*this);
}

// With a unit direction the cross product's length is the distance from the line, here compared
// squared to avoid a root. For direction (0, 0, 5) and an offset of (3, 4, 10) that distance is 5.
bool OdGeLine3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  const OdGeVector3d unit = m_direction.normal(OdGeContext::tol);
  return unit.crossProduct(point - m_origin).lengthSqrd() <= tol.equalPoint() * tol.equalPoint();
}

void OdGeLine3dImpl::getInterval(OdGeInterval& interval) const {
  interval.set();
}

void OdGeLine3dImpl::getClosestPointTo(const OdGeCurve3dImpl& curve,
                                       OdGePointOnCurve3dImpl& pointOnThis,
                                       OdGePointOnCurve3dImpl& pointOnOther,
                                       const OdGeTol& tol) const {
  // The test is on the exact type, so segments take the base class path too, and the cast below is
  // sure to meet a line.
  if (curve.type() != kLine3d) {
    OdGeLinearEnt3dImpl::getClosestPointTo(curve, pointOnThis, pointOnOther, tol);
    return;
  }
  const auto& other = static_cast<const OdGeLine3dImpl&>(curve);
  const OdGePoint3d& thisOrigin = m_origin;
  const OdGePoint3d& otherOrigin = other.m_origin;
  // The other line is just a point here, so its parameter is fixed at 0 and the point search does
  // the rest.
  if (other.m_direction.length() < tol.equalVector()) {
    pointOnOther.setParameter(0.0);
    getClosestPointTo(otherOrigin, pointOnThis, tol);
    return;
  }
  // Parallel lines have endless equally near pairs; the one at this line's origin is chosen. The
  // same branch serves a line without direction, whose length is tested before isParallelTo is
  // asked.
  if (m_direction.length() < tol.equalVector() || isParallelTo(other, tol)) {
    pointOnThis.setParameter(0.0);
    other.getClosestPointTo(thisOrigin, pointOnOther, tol);
    return;
  }
  // The directions as differences of two points, as the lines would give them.
  const OdGeVector3d u = (otherOrigin + other.m_direction) - otherOrigin;
  const OdGeVector3d w = (thisOrigin + m_direction) - thisOrigin;
  const OdGeVector3d w0 = otherOrigin - thisOrigin;
  const double p = u.dotProduct(w0);
  const double q = w.dotProduct(w0);
  const double k = w.lengthSqrd();
  const double m = w.dotProduct(u);
  // Determinant of the two conditions that the connecting vector is perpendicular to w and to u.
  // It is zero or negative apart from rounding, and it is the divisor below.
  const double n = -u.lengthSqrd() * k + m * m;
  if (std::fabs(n) < kNegligibleDeterminant) {
    pointOnOther.setParameter(0.0);
    getClosestPointTo(otherOrigin, pointOnThis, tol);
    return;
  }
  // With this line along (1, 0, 0) from the origin and the other along (0, 1, 0) from (3, 2, 5): p
  // = 2, q = 3, k = 1, m = 0 and n = -1. The parameters become 3 and -2, giving the points (3, 0,
  // 0) and (3, 0, 5).
  pointOnThis.setParameter((-u.lengthSqrd() * q + m * p) / n);
  pointOnOther.setParameter((p * k - q * m) / n);
}

void OdGeLine3dImpl::getClosestPointTo(const OdGePoint3d& point,
                                       OdGePointOnCurve3dImpl& pointOnCurve, const OdGeTol&) const {
  const OdGeVector3d toPoint = point - m_origin;
  const double directionLength = m_direction.length();
  const double pointDistance = toPoint.length();
  double param = 0.0;
  // If the point is at the origin or the direction is negligible, the cosine would divide by about
  // zero, so the parameter stays 0. Otherwise, for direction (2, 0, 0) and offset (3, 4, 0), the
  // cosine is 6 / 10 and the result 5 × 0.6 / 2 = 1.5.
  if (std::fabs(pointDistance) > kNegligibleLength &&
      std::fabs(directionLength) > kNegligibleLength)
    param = pointDistance * (m_direction.dotProduct(toPoint) / (directionLength * pointDistance)) /
            directionLength;
  pointOnCurve.setParameter(param);
}

bool OdGeLine3dImpl::hasStartPoint(OdGePoint3d&) const {
  return false;
}

bool OdGeLine3dImpl::hasEndPoint(OdGePoint3d&) const {
  return false;
}

OdGeLine3dImpl& OdGeLine3dImpl::set(const OdGePoint3d& point1, const OdGePoint3d& point2) {
  return set(point1, point2 - point1);
}

OdGeLine3dImpl& OdGeLine3dImpl::set(const OdGePoint3d& point, const OdGeVector3d& vector) {
  m_origin = point;
  m_direction = vector;
  return *this;
}

// OdGeLine3d

OdGeLine3d::OdGeLine3d() : OdGeLinearEnt3d(new OdGeLine3dImpl()) {}

OdGeLine3d::OdGeLine3d(const OdGeLine3d& source)
    : OdGeLinearEnt3d(new OdGeLine3dImpl(lineImpl(source))) {}

OdGeLine3d::OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& vector)
    : OdGeLinearEnt3d(new OdGeLine3dImpl(point, vector)) {}

OdGeLine3d::OdGeLine3d(const OdGePoint3d& point1, const OdGePoint3d& point2)
    : OdGeLinearEnt3d(new OdGeLine3dImpl(point1, point2)) {}

OdGeLine3d& OdGeLine3d::operator=(const OdGeLine3d& line) {
  assignTyped(line, kLine3d, [&] { lineImpl(*this) = lineImpl(line); });
  return *this;
}

OdGeLine3d& OdGeLine3d::set(const OdGePoint3d& point, const OdGeVector3d& vector) {
  lineImpl(*this).set(point, vector);
  return *this;
}

OdGeLine3d& OdGeLine3d::set(const OdGePoint3d& point1, const OdGePoint3d& point2) {
  lineImpl(*this).set(point1, point2);
  return *this;
}
