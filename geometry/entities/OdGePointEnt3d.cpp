/*
 * Gives 3d point entities their shared base, with the public point3d() handed to the
 * implementation object and a base implementation that only reports not implemented.
 */
#include "geometry/entities/OdGePointEnt3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"

// OdGePointEnt3dImpl

bool OdGePointEnt3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPointEnt3d || OdGeEntity3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePointEnt3dImpl::type() const {
  return kPointEnt3d;
}

// A derived implementation has to override this to be clonable; here the result is null whenever
// the report returns, so a caller must test it before use.
OdGeEntity3dImpl* OdGePointEnt3dImpl::copy() const {
  notImplemented("OdGePointEnt3dImpl::copy");
  return nullptr;
}

OdGePoint3d OdGePointEnt3dImpl::point3d() const {
  notImplemented("OdGePointEnt3dImpl::point3d");
  return OdGePoint3d::kOrigin;
}

// OdGePointEnt3d

OdGePointEnt3d& OdGePointEnt3d::operator=(const OdGePointEnt3d& entity) {
  OdGeEntity3d::operator=(entity);
  return *this;
}

OdGePoint3d OdGePointEnt3d::point3d() const {
  return OdGeEntityPriv::implAs<OdGePointEnt3dImpl>(*this, kPointEnt3d).point3d();
}
