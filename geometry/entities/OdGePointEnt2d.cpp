/*
 * Gives 2d point entities their shared base: the public object forwards point2d() to its
 * implementation object, whose base version reports not implemented and answers the origin until a
 * derived implementation overrides it.
 */
#include "geometry/entities/OdGePointEnt2d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointEnt2dImpl.h"

ODGE_DEFINE_POOLED(OdGePointEnt2dImpl)

// OdGePointEnt2dImpl

bool OdGePointEnt2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPointEnt2d || OdGeEntity2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePointEnt2dImpl::type() const {
  return kPointEnt2d;
}

OdGeEntity2dImpl* OdGePointEnt2dImpl::copy() const {
  notImplemented("OdGePointEnt2dImpl::copy");
  return nullptr;
}

OdGePoint2d OdGePointEnt2dImpl::point2d() const {
  // If the report throws, the caller gets no point at all; the origin is answered only when it
  // returns.
  notImplemented("OdGePointEnt2dImpl::point2d");
  return OdGePoint2d::kOrigin;
}

// OdGePointEnt2d

OdGePointEnt2d& OdGePointEnt2d::operator=(const OdGePointEnt2d& entity) {
  OdGeEntity2d::operator=(entity);
  return *this;
}

OdGePoint2d OdGePointEnt2d::point2d() const {
  return OdGeEntityPriv::implAs<OdGePointEnt2dImpl>(*this, kPointEnt2d).point2d();
}
