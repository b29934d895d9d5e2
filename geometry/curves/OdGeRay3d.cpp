/*
 * Implements the 3d ray as a public handle whose constructors allocate a pooled implementation and
 * whose setter forwards to it through rayImpl. The implementation takes the infinite line's
 * behaviour and cuts it at the origin, in the interval, the end points and the point test.
 */
#include "geometry/curves/OdGeRay3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/values/OdGeInterval.h"

ODGE_DEFINE_POOLED(OdGeRay3dImpl)

namespace {

OdGeRay3dImpl& rayImpl(const OdGeRay3d& ray) {
  return OdGeEntityPriv::implAs<OdGeRay3dImpl>(ray, kRay3d);
}

} // namespace

// OdGeRay3dImpl

bool OdGeRay3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kRay3d || OdGeLinearEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeRay3dImpl::type() const {
  return kRay3d;
}

OdGeEntity3dImpl* OdGeRay3dImpl::copy() const {
  return new OdGeRay3dImpl(*this);
}

// The line test comes first, then the side is decided. A point within tolerance of the origin
// counts even when slightly behind it; otherwise the dot product must be positive. From origin (0,
// 0, 0) along x, (-5, 0, 0) is on the line but gives -5 and is refused.
bool OdGeRay3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (!OdGeLinearEnt3dImpl::isOn(point, tol))
    return false;
  return point.isEqualTo(m_origin, tol) || (point - m_origin).dotProduct(m_direction) > 0.0;
}

void OdGeRay3dImpl::getInterval(OdGeInterval& interval) const {
  // Clears both bounds first, so an upper bound left in the caller's interval does not survive.
  interval.set();
  interval.setLower(0.0);
}

bool OdGeRay3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  startPoint = m_origin;
  return true;
}

bool OdGeRay3dImpl::hasEndPoint(OdGePoint3d&) const {
  return false;
}

OdGeRay3dImpl& OdGeRay3dImpl::set(const OdGePoint3d& point, const OdGeVector3d& vector) {
  m_origin = point;
  m_direction = vector;
  return *this;
}

// OdGeRay3d

OdGeRay3d::OdGeRay3d() : OdGeLinearEnt3d(new OdGeRay3dImpl()) {}

OdGeRay3d::OdGeRay3d(const OdGeRay3d& source)
    : OdGeLinearEnt3d(new OdGeRay3dImpl(rayImpl(source))) {}

OdGeRay3d::OdGeRay3d(const OdGePoint3d& origin, const OdGeVector3d& direction)
    : OdGeLinearEnt3d(new OdGeRay3dImpl(origin, direction)) {}

OdGeRay3d& OdGeRay3d::operator=(const OdGeRay3d& ray) {
  OdGeEntity3d::operator=(ray);
  return *this;
}

OdGeRay3d& OdGeRay3d::set(const OdGePoint3d& origin, const OdGeVector3d& direction) {
  rayImpl(*this).set(origin, direction);
  return *this;
}
