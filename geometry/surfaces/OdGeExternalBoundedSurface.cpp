/*
 * Answers surface queries for a modeler object held behind an untyped pointer, which may be a
 * bounded face or a plain surface. The public class holds no state of its own: its methods fetch
 * the implementation through boundedImpl and pass the call on. The implementation inherits the
 * pointer, its kind and the ownership flag from OdGeExternalSurfaceBase and picks a view of the
 * object for each query: modelerSurface for what both interfaces share, boundedSurface or
 * plainSurface where they differ. Both accessors and forwards depend on set having stored a
 * matching kind and pointer, since the pointer is cast according to the kind.
 */
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGeExternalSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

ODGE_DEFINE_POOLED(OdGeExternalBoundedSurfaceImpl)

namespace {

// Takes a const wrapper but hands back a mutable implementation, so the const queries and the
// setters share this one accessor. Constness is therefore kept by the public signatures and not by
// this function.
OdGeExternalBoundedSurfaceImpl& boundedImpl(const OdGeExternalBoundedSurface& surface) {
  return OdGeEntityPriv::implAs<OdGeExternalBoundedSurfaceImpl>(surface, kExternalBoundedSurface);
}

} // namespace

// The argument must be a string literal, because it is joined to the class prefix by literal
// concatenation. Code after a use still supplies a fallback result, so each caller has to leave
// its outputs and return value in a defined state itself.
#define ODGE_BOUNDED_NI(method) notImplemented("OdGeExternalBoundedSurfaceImpl::" method)

// Arguments that set refuses leave the members at their defaults, so the result is then the same
// empty wrapper the default constructor gives.
OdGeExternalBoundedSurfaceImpl::OdGeExternalBoundedSurfaceImpl(void* surfaceDef, OdInt32 kind,
                                                               bool makeCopy) {
  set(surfaceDef, kind, makeCopy);
}

bool OdGeExternalBoundedSurfaceImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kExternalBoundedSurface || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeExternalBoundedSurfaceImpl::type() const {
  return kExternalBoundedSurface;
}

// The base copy constructor decides how deep this goes: an owned surface is cloned, a referred one
// is shared by both wrappers.
OdGeEntity3dImpl* OdGeExternalBoundedSurfaceImpl::copy() const {
  return new OdGeExternalBoundedSurfaceImpl(*this);
}

// The surface queries: forwarded for kind 0 with an object of either interface type, otherwise
// the surface base's answer.

OdGePoint2d OdGeExternalBoundedSurfaceImpl::paramOf(const OdGePoint3d& point,
                                                    const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->paramOf(point, tol);
  return OdGeSurfaceImpl::paramOf(point, tol);
}

OdGePoint3d OdGeExternalBoundedSurfaceImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                                      OdGeVector3dArray& derivatives,
                                                      OdGeVector3d& normal) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->evalPoint(param, derivativeCount, derivatives, normal);
  return OdGeSurfaceImpl::evalPoint(param, derivativeCount, derivatives, normal);
}

OdGePoint3d OdGeExternalBoundedSurfaceImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                                      OdGeVector3dArray& derivatives) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->evalPoint(param, derivativeCount, derivatives);
  return OdGeSurfaceImpl::evalPoint(param, derivativeCount, derivatives);
}

// Differs from the overloads above, which leave every kind but the modeler's to the base class.
// Here a native surface is evaluated directly, and a kind that is neither native nor modeler
// throws.
OdGePoint3d OdGeExternalBoundedSurfaceImpl::evalPoint(const OdGePoint2d& param) const {
  if (kind() == kExternalNativeSurface) {
    OdGeSurface* surface = nativeSurface();
    // A native kind with a null pointer evaluates to the origin instead of throwing.
    return surface ? surface->evalPoint(param) : OdGePoint3d::kOrigin;
  }
  if (kind() != kExternalModelerSurface)
    throw OdError(eNotImplementedYet);
  // Reached for the modeler kind only, so the base class answers just when the pointer is null or
  // the object is of neither interface type.
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->evalPoint(param);
  return OdGeSurfaceImpl::evalPoint(param);
}

// The queries of its own: not implemented unless forwarded.

void OdGeExternalBoundedSurfaceImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  // Without a usable modeler object both ranges keep whatever the caller had in them.
  if (OdIGeExtSurface* surface = modelerSurface())
    surface->getEnvelope(uRange, vRange);
  else
    ODGE_BOUNDED_NI("getEnvelope");
}

bool OdGeExternalBoundedSurfaceImpl::isClosedInU(const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->isClosedInU(tol);
  ODGE_BOUNDED_NI("isClosedInU");
  return false;
}

bool OdGeExternalBoundedSurfaceImpl::isClosedInV(const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->isClosedInV(tol);
  ODGE_BOUNDED_NI("isClosedInV");
  return false;
}

// For the modeler kind the wrapped object is asked for its kind, so the result can differ from the
// kind stored in the wrapper. For other kinds the stored value is returned without a report.
OdInt32 OdGeExternalBoundedSurfaceImpl::externalSurfaceKind() const {
  if (kind() != kExternalModelerSurface)
    return kind();
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->externalSurfaceKind();
  ODGE_BOUNDED_NI("externalSurfaceKind");
  return 0;
}

// A wrapper of another kind, an empty one included, is quietly undefined. The report is kept for a
// modeler kind whose object is missing or of neither interface type.
bool OdGeExternalBoundedSurfaceImpl::isDefined() const {
  if (kind() != kExternalModelerSurface)
    return false;
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    return surface->isDefined();
  if (OdIGeExternalSurface* surface = plainSurface())
    return surface->isDefined();
  ODGE_BOUNDED_NI("isDefined");
  return false;
}

// Hands out the stored pointer itself, not a copy, so ownership stays where it was. With a
// non-modeler kind the pointer is still delivered after the report; with a modeler kind but no
// usable object the output is left untouched.
void OdGeExternalBoundedSurfaceImpl::getExternalSurface(void*& surfaceDef) const {
  if (kind() != kExternalModelerSurface) {
    ODGE_BOUNDED_NI("getExternalSurface");
    surfaceDef = this->surfaceDef();
    return;
  }
  if (modelerSurface())
    surfaceDef = this->surfaceDef();
  else
    ODGE_BOUNDED_NI("getExternalSurface");
}

// A face fills the output itself. A plain surface is its own base, so the output becomes a wrapper
// with its own clone, independent of this wrapper's lifetime.
void OdGeExternalBoundedSurfaceImpl::getBaseSurface(OdGeExternalSurface& surface) const {
  if (OdIGeExternalBoundedSurface* bounded = boundedSurface())
    bounded->getBaseSurface(surface);
  else if (plainSurface())
    surface.set(surfaceDef(), kExternalModelerSurface, true);
  else
    ODGE_BOUNDED_NI("getBaseSurface");
}

void OdGeExternalBoundedSurfaceImpl::getBaseSurface(OdGeSurface*& surface) const {
  if (OdIGeExternalBoundedSurface* bounded = boundedSurface()) {
    bounded->getBaseSurface(surface);
  } else if (OdIGeExternalSurface* plain = plainSurface()) {
    // isNativeSurface fills the output when it succeeds, so a new wrapper is allocated only when
    // it returns false. The two outcomes differ in ownership: only the new wrapper is the caller's
    // to delete.
    if (!plain->isNativeSurface(surface))
      surface = new OdGeExternalSurface(surfaceDef(), kExternalModelerSurface, true);
  } else {
    ODGE_BOUNDED_NI("getBaseSurface");
  }
}

// Defines one shape query per use, with the name serving both as the call on the modeler object
// and as the text of the report. For example, isPlane on an empty wrapper returns false silently,
// while on a modeler kind with a null pointer it reports "OdGeExternalBoundedSurfaceImpl::isPlane"
// and then returns false.
#define ODGE_BOUNDED_SHAPE_QUERY(method)                                                           \
  bool OdGeExternalBoundedSurfaceImpl::method() const {                                            \
    if (kind() != kExternalModelerSurface)                                                         \
      return false;                                                                                \
    if (OdIGeExtSurface* surface = modelerSurface())                                               \
      return surface->method();                                                                    \
    ODGE_BOUNDED_NI(#method);                                                                      \
    return false;                                                                                  \
  }

ODGE_BOUNDED_SHAPE_QUERY(isPlane)
ODGE_BOUNDED_SHAPE_QUERY(isSphere)
ODGE_BOUNDED_SHAPE_QUERY(isCylinder)
ODGE_BOUNDED_SHAPE_QUERY(isCone)
ODGE_BOUNDED_SHAPE_QUERY(isEllipCylinder)
ODGE_BOUNDED_SHAPE_QUERY(isEllipCone)
ODGE_BOUNDED_SHAPE_QUERY(isTorus)

#undef ODGE_BOUNDED_SHAPE_QUERY

bool OdGeExternalBoundedSurfaceImpl::isNurbs() const {
  // Written out instead of using the macro because the question goes through the bounded or the
  // plain interface, not the common one. At most one of the two accessors gives a pointer, so the
  // order of the tests does not affect the answer.
  if (kind() != kExternalModelerSurface)
    return false;
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    return surface->isNurbs();
  if (OdIGeExternalSurface* surface = plainSurface())
    return surface->isNurbs();
  ODGE_BOUNDED_NI("isNurbs");
  return false;
}

bool OdGeExternalBoundedSurfaceImpl::isExternalSurface() const {
  if (kind() != kExternalModelerSurface)
    return false;
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    return surface->isExternalSurface();
  // For a plain surface the answer is worked out by elimination: true only when all eight shape
  // tests fail. A shape query added to the plain interface has to be added here too, or such a
  // surface would still count as external.
  if (OdIGeExternalSurface* surface = plainSurface())
    return !surface->isNurbs() && !surface->isTorus() && !surface->isSphere() &&
           !surface->isCone() && !surface->isEllipCone() && !surface->isPlane() &&
           !surface->isCylinder() && !surface->isEllipCylinder();
  ODGE_BOUNDED_NI("isExternalSurface");
  return false;
}

// Only a face can be asked for contours. A plain modeler surface therefore reports and gives 0,
// while a wrapper of another kind gives 0 with no report.
OdInt32 OdGeExternalBoundedSurfaceImpl::numContours() const {
  if (kind() != kExternalModelerSurface)
    return 0;
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    return surface->numContours();
  ODGE_BOUNDED_NI("numContours");
  return 0;
}

// Has no kind test ahead of it, so an empty wrapper reports here although numContours stays quiet.
// The count and the array are unchanged in that case, so the caller should initialise them.
void OdGeExternalBoundedSurfaceImpl::getContours(OdInt32& count,
                                                 OdGeCurve3dPtrArray& contours) const {
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    surface->getContours(count, contours);
  else
    ODGE_BOUNDED_NI("getContours");
}

void OdGeExternalBoundedSurfaceImpl::set(void* surfaceDef, OdInt32 kind, bool makeCopy) {
  // Refused arguments leave the wrapper as it was.
  if (makeCopy) {
    // The checks apply only when a copy is asked for; a reference is stored with any kind and even
    // a null pointer. A native surface can thus be referred to but not owned by this class, which
    // also makes setToOwnSurface report and leave such a wrapper referring.
    if (kind != kExternalModelerSurface && kind != kExternalSurfaceUndefined) {
      ODGE_BOUNDED_NI("set");
      return;
    }
    if (kind == kExternalModelerSurface && !surfaceDef) {
      OdGeContext::errorFunc(eInvalidInput);
      return;
    }
  }
  adopt(surfaceDef, kind, makeCopy);
}

// For the modeler kind this is the wrapped object's own answer and not this wrapper's flag; the
// flag is returned only for other kinds.
bool OdGeExternalBoundedSurfaceImpl::isOwnerOfSurface() const {
  if (kind() != kExternalModelerSurface)
    return ownsSurface();
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->isOwnerOfSurface();
  ODGE_BOUNDED_NI("isOwnerOfSurface");
  return false;
}

#undef ODGE_BOUNDED_NI

// OdGeExternalBoundedSurface

OdGeExternalBoundedSurface::OdGeExternalBoundedSurface()
    : OdGeSurface(new OdGeExternalBoundedSurfaceImpl()) {}

OdGeExternalBoundedSurface::OdGeExternalBoundedSurface(void* surfaceDef, OdInt32 kind,
                                                       bool makeCopy)
    : OdGeSurface(new OdGeExternalBoundedSurfaceImpl(surfaceDef, kind, makeCopy)) {}

OdGeExternalBoundedSurface::OdGeExternalBoundedSurface(const OdGeExternalBoundedSurface& source)
    : OdGeSurface(new OdGeExternalBoundedSurfaceImpl(boundedImpl(source))) {}

// The lambda is the in-place copy. It ends in the base assignment, which clones an owned surface
// before releasing the one held here.
OdGeExternalBoundedSurface&
OdGeExternalBoundedSurface::operator=(const OdGeExternalBoundedSurface& surface) {
  assignTyped(surface, kExternalBoundedSurface, [&] { boundedImpl(*this) = boundedImpl(surface); });
  return *this;
}

// This and the following public queries add no checks, so results, reports and untouched outputs
// are those of the implementation method of the same name.
OdInt32 OdGeExternalBoundedSurface::externalSurfaceKind() const {
  return boundedImpl(*this).externalSurfaceKind();
}

bool OdGeExternalBoundedSurface::isDefined() const {
  return boundedImpl(*this).isDefined();
}

void OdGeExternalBoundedSurface::getExternalSurface(void*& surfaceDef) const {
  boundedImpl(*this).getExternalSurface(surfaceDef);
}

void OdGeExternalBoundedSurface::getBaseSurface(OdGeExternalSurface& surface) const {
  boundedImpl(*this).getBaseSurface(surface);
}

void OdGeExternalBoundedSurface::getBaseSurface(OdGeSurface*& surface) const {
  boundedImpl(*this).getBaseSurface(surface);
}

bool OdGeExternalBoundedSurface::isPlane() const {
  return boundedImpl(*this).isPlane();
}

bool OdGeExternalBoundedSurface::isSphere() const {
  return boundedImpl(*this).isSphere();
}

bool OdGeExternalBoundedSurface::isCylinder() const {
  return boundedImpl(*this).isCylinder();
}

bool OdGeExternalBoundedSurface::isCone() const {
  return boundedImpl(*this).isCone();
}

bool OdGeExternalBoundedSurface::isEllipCylinder() const {
  return boundedImpl(*this).isEllipCylinder();
}

bool OdGeExternalBoundedSurface::isEllipCone() const {
  return boundedImpl(*this).isEllipCone();
}

bool OdGeExternalBoundedSurface::isTorus() const {
  return boundedImpl(*this).isTorus();
}

bool OdGeExternalBoundedSurface::isNurbs() const {
  return boundedImpl(*this).isNurbs();
}

bool OdGeExternalBoundedSurface::isExternalSurface() const {
  return boundedImpl(*this).isExternalSurface();
}

OdInt32 OdGeExternalBoundedSurface::numContours() const {
  return boundedImpl(*this).numContours();
}

void OdGeExternalBoundedSurface::getContours(OdInt32& count, OdGeCurve3dPtrArray& contours) const {
  boundedImpl(*this).getContours(count, contours);
}

// Returns the wrapper for chaining even when the arguments were refused, so the return value does
// not tell whether anything changed.
OdGeExternalBoundedSurface& OdGeExternalBoundedSurface::set(void* surfaceDef, OdInt32 kind,
                                                            bool makeCopy) {
  boundedImpl(*this).set(surfaceDef, kind, makeCopy);
  return *this;
}

bool OdGeExternalBoundedSurface::isOwnerOfSurface() const {
  return boundedImpl(*this).isOwnerOfSurface();
}

OdGeExternalBoundedSurface& OdGeExternalBoundedSurface::setToOwnSurface() {
  boundedImpl(*this).setToOwnSurface();
  return *this;
}
