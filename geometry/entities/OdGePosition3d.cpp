/*
 * Implements a 3d point entity that stores its coordinates directly, so it depends on no curve or
 * surface and always has a point to give. Public constructors create an implementation object, and
 * the setters change it in place through positionImpl. Reading goes through the base class's
 * point3d(), which reaches the override here.
 */
#include "geometry/entities/OdGePosition3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"

ODGE_DEFINE_POOLED(OdGePosition3dImpl)

namespace {

// Returns a mutable implementation from a const position, so the copy constructor can use it on
// its source as well as the setters on themselves.
OdGePosition3dImpl& positionImpl(const OdGePosition3d& position) {
  return OdGeEntityPriv::implAs<OdGePosition3dImpl>(position, kPosition3d);
}

} // namespace

// OdGePosition3dImpl

bool OdGePosition3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPosition3d || OdGePointEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePosition3dImpl::type() const {
  return kPosition3d;
}

OdGeEntity3dImpl* OdGePosition3dImpl::copy() const {
  return new OdGePosition3dImpl(*this);
}

bool OdGePosition3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  // Makes the cast below valid; a point on a curve at the same coordinates is a different kind and
  // so is not equal.
  if (other.type() != type())
    return false;
  return m_point.isEqualTo(static_cast<const OdGePosition3dImpl&>(other).m_point, tol);
}

OdGePoint3d OdGePosition3dImpl::point3d() const {
  return m_point;
}

OdGePosition3dImpl& OdGePosition3dImpl::set(double x, double y, double z) {
  m_point.set(x, y, z);
  return *this;
}

OdGePosition3dImpl& OdGePosition3dImpl::set(const OdGePoint3d& point) {
  m_point = point;
  return *this;
}

// OdGePosition3d

OdGePosition3d::OdGePosition3d() : OdGePointEnt3d(new OdGePosition3dImpl()) {}

OdGePosition3d::OdGePosition3d(const OdGePoint3d& point)
    : OdGePointEnt3d(new OdGePosition3dImpl(point)) {}

OdGePosition3d::OdGePosition3d(double x, double y, double z)
    : OdGePointEnt3d(new OdGePosition3dImpl(OdGePoint3d(x, y, z))) {}

// Duplicates the implementation, so calling set() on the copy leaves the source where it was.
OdGePosition3d::OdGePosition3d(const OdGePosition3d& source)
    : OdGePointEnt3d(new OdGePosition3dImpl(positionImpl(source))) {}

OdGePosition3d& OdGePosition3d::operator=(const OdGePosition3d& position) {
  OdGeEntity3d::operator=(position);
  return *this;
}

OdGePosition3d& OdGePosition3d::set(const OdGePoint3d& point) {
  positionImpl(*this).set(point);
  return *this;
}

OdGePosition3d& OdGePosition3d::set(double x, double y, double z) {
  positionImpl(*this).set(x, y, z);
  return *this;
}
