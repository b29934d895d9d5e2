/*
 * Supplies the fallback behaviour of surface implementations and the public surface class that
 * calls through to them. Most fallbacks report the operation as not implemented and then return a
 * neutral value such as false, zero or the origin; a concrete surface replaces the ones it can
 * answer. The public methods fetch the implementation with surfaceImpl and call the virtual of the
 * same name, so the concrete surface decides the result. The one piece of state handled here is
 * the reversed-normal flag, which concrete surfaces read when they orient their normals.
 */
#include "geometry/surfaces/OdGeSurface.h"

#include "geometry/entities/OdGePointOnSurface.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnSurfaceImpl.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

namespace {

// Takes a const surface but gives a mutable implementation, so one helper serves both the queries
// and reverseNormal. Keeping const queries free of changes is therefore up to the methods here.
OdGeSurfaceImpl& surfaceImpl(const OdGeSurface& surface) {
  return OdGeEntityPriv::implAs<OdGeSurfaceImpl>(surface, kSurface);
}

} // namespace

// OdGeSurfaceImpl

bool OdGeSurfaceImpl::isKindOf(OdGeEntityKind kind) const {
  // Each level accepts its own kind and passes the rest up. A torus asked for kSurface fails its
  // own comparison and gets its true from here.
  return kind == kSurface || OdGeEntity3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSurfaceImpl::type() const {
  return kSurface;
}

// A concrete surface overrides this to return a new object of its own class. The null is reached
// when the report returns to its caller.
OdGeEntity3dImpl* OdGeSurfaceImpl::copy() const {
  notImplemented("OdGeSurfaceImpl::copy");
  return nullptr;
}

bool OdGeSurfaceImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  return OdGeEntity3dImpl::isEqualTo(other, tol);
}

OdGeEntity3dImpl& OdGeSurfaceImpl::transformBy(const OdGeMatrix3d& matrix) {
  return OdGeEntity3dImpl::transformBy(matrix);
}

// The origin is also a valid (u, v), so a caller can't recognise this fallback from the value; the
// report is the signal.
OdGePoint2d OdGeSurfaceImpl::paramOf(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::paramOf");
  return OdGePoint2d::kOrigin;
}

bool OdGeSurfaceImpl::isOn(const OdGePoint3d&, OdGePoint2d&, const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::isOn");
  return false;
}

OdGePoint3d OdGeSurfaceImpl::closestPointTo(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::closestPointTo");
  return OdGePoint3d::kOrigin;
}

void OdGeSurfaceImpl::getClosestPointTo(const OdGePoint3d&, OdGePointOnSurfaceImpl&,
                                        const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::getClosestPointTo");
}

double OdGeSurfaceImpl::distanceTo(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::distanceTo");
  return 0.0;
}

bool OdGeSurfaceImpl::isNormalReversed() const {
  return m_normalReversed;
}

// Flips the flag and touches neither shape nor parameters, so two calls cancel out. The torus
// turns the flag into the sign of its minor radius.
OdGeSurfaceImpl& OdGeSurfaceImpl::reverseNormal() {
  m_normalReversed = !m_normalReversed;
  return *this;
}

void OdGeSurfaceImpl::getEnvelope(OdGeInterval&, OdGeInterval&) const {
  notImplemented("OdGeSurfaceImpl::getEnvelope");
}

// Curves on a surface ask for closedness in both directions whenever they invert a point, so a
// surface used there has to override this and isClosedInV.
bool OdGeSurfaceImpl::isClosedInU(const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::isClosedInU");
  return false;
}

bool OdGeSurfaceImpl::isClosedInV(const OdGeTol&) const {
  notImplemented("OdGeSurfaceImpl::isClosedInV");
  return false;
}

// The three evalPoint fallbacks are independent: none calls another. A class that overrides one of
// them still gets the report from the other two.
OdGePoint3d OdGeSurfaceImpl::evalPoint(const OdGePoint2d&, int, OdGeVector3dArray&,
                                       OdGeVector3d&) const {
  notImplemented("OdGeSurfaceImpl::evalPoint");
  return OdGePoint3d::kOrigin;
}

OdGePoint3d OdGeSurfaceImpl::evalPoint(const OdGePoint2d&, int, OdGeVector3dArray&) const {
  notImplemented("OdGeSurfaceImpl::evalPoint");
  return OdGePoint3d::kOrigin;
}

OdGePoint3d OdGeSurfaceImpl::evalPoint(const OdGePoint2d&) const {
  notImplemented("OdGeSurfaceImpl::evalPoint");
  return OdGePoint3d::kOrigin;
}

bool OdGeSurfaceImpl::project(const OdGePoint3d&, OdGePoint3d&) const {
  notImplemented("OdGeSurfaceImpl::project");
  return false;
}

// OdGeSurface

OdGeSurface& OdGeSurface::operator=(const OdGeSurface& surface) {
  // The whole assignment is left to the entity base, because the public class adds no data of its
  // own beside the implementation.
  OdGeEntity3d::operator=(surface);
  return *this;
}

OdGePoint2d OdGeSurface::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  return surfaceImpl(*this).paramOf(point, tol);
}

bool OdGeSurface::isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const {
  return surfaceImpl(*this).isOn(point, param, tol);
}

OdGePoint3d OdGeSurface::closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return surfaceImpl(*this).closestPointTo(point, tol);
}

void OdGeSurface::getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                                    const OdGeTol& tol) const {
  // Binding comes first because the implementation sees just the result's own implementation
  // object, not this public surface. After the call the result refers to this surface and holds
  // what the implementation wrote.
  result.setSurface(*this);
  surfaceImpl(*this).getClosestPointTo(
      point, OdGeEntityPriv::implAs<OdGePointOnSurfaceImpl>(result, kPointOnSurface), tol);
}

double OdGeSurface::distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return surfaceImpl(*this).distanceTo(point, tol);
}

bool OdGeSurface::isNormalReversed() const {
  return surfaceImpl(*this).isNormalReversed();
}

OdGeSurface& OdGeSurface::reverseNormal() {
  surfaceImpl(*this).reverseNormal();
  return *this;
}

void OdGeSurface::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  surfaceImpl(*this).getEnvelope(uRange, vRange);
}

bool OdGeSurface::isClosedInU(const OdGeTol& tol) const {
  return surfaceImpl(*this).isClosedInU(tol);
}

bool OdGeSurface::isClosedInV(const OdGeTol& tol) const {
  return surfaceImpl(*this).isClosedInV(tol);
}

OdGePoint3d OdGeSurface::evalPoint(const OdGePoint2d& param) const {
  return surfaceImpl(*this).evalPoint(param);
}

OdGePoint3d OdGeSurface::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                   OdGeVector3dArray& derivatives) const {
  return surfaceImpl(*this).evalPoint(param, derivativeCount, derivatives);
}

OdGePoint3d OdGeSurface::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                   OdGeVector3dArray& derivatives, OdGeVector3d& normal) const {
  return surfaceImpl(*this).evalPoint(param, derivativeCount, derivatives, normal);
}

// The return value has to be checked before the projected point is used.
bool OdGeSurface::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  return surfaceImpl(*this).project(point, projected);
}
