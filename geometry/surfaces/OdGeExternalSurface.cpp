/*
 * Wraps a surface supplied as an untyped pointer plus a kind, and answers geometry queries by
 * casting the pointer back to a modeler interface or to a native OdGeSurface.
 * OdGeExternalSurfaceBase, which the bounded wrapper also uses, keeps the pointer, the kind and
 * the ownership flag, and does the cloning, freeing and replacing. OdGeExternalSurfaceImpl adds
 * the queries that depend on the kind, and the public class forwards to it. The three fields have
 * to change together: a new surface is cloned first, then the old one is freed under its old kind,
 * then all three are overwritten.
 */
#include "geometry/surfaces/OdGeExternalSurface.h"

#include "geometry/entities/OdGePointOnSurface.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnSurfaceImpl.h"
#include "geometry/surfaces/OdGeExternalSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

ODGE_DEFINE_POOLED(OdGeExternalSurfaceImpl)

namespace {

// Gives mutable access from a const wrapper, so queries and setters alike go through it.
OdGeExternalSurfaceImpl& externalImpl(const OdGeExternalSurface& surface) {
  return OdGeEntityPriv::implAs<OdGeExternalSurfaceImpl>(surface, kExternalSurface);
}

// Queries of a wrapper whose kind is none it supports.
[[noreturn]] void throwNotImplemented() {
  throw OdError(eNotImplementedYet);
}

// A cast from void* makes no pointer adjustment, so the address must have been an OdIGeExtSurface*
// when it was turned into void*. Callers of set have to convert a derived pointer to that type
// first.
OdIGeExtSurface* asModeler(void* surfaceDef) {
  return static_cast<OdIGeExtSurface*>(surfaceDef);
}

} // namespace

// OdGeExternalSurfaceBase

OdGeExternalSurfaceBase::~OdGeExternalSurfaceBase() {
  freeSurface();
}

// An owned surface is cloned so that each wrapper frees its own. A referred one is shared, and
// must then outlive both wrappers.
OdGeExternalSurfaceBase::OdGeExternalSurfaceBase(const OdGeExternalSurfaceBase& source)
    : OdGeSurfaceImpl(source), m_kind(source.m_kind), m_ownsSurface(source.m_ownsSurface) {
  m_surface = source.m_ownsSurface ? copyOf(source.m_surface, source.m_kind) : source.m_surface;
}

OdGeExternalSurfaceBase& OdGeExternalSurfaceBase::operator=(const OdGeExternalSurfaceBase& source) {
  // Self-assignment would otherwise clone and free an owned surface for nothing.
  if (this == &source)
    return *this;
  // Copy first: the source may be the only holder of what this wrapper frees.
  void* kept = source.m_ownsSurface ? copyOf(source.m_surface, source.m_kind) : source.m_surface;
  OdGeSurfaceImpl::operator=(source);
  // Must come before replace, because it reads the old kind and ownership flag to decide whether
  // and how to delete.
  freeSurface();
  replace(kept, source.m_kind, source.m_ownsSurface);
  return *this;
}

// Null for another kind, for a null pointer, and for an object of neither interface type. Callers
// treat all three alike, so a non-null result is enough to forward a call.
OdIGeExtSurface* OdGeExternalSurfaceBase::modelerSurface() const {
  if (m_kind != kExternalModelerSurface || !m_surface)
    return nullptr;
  OdIGeExtSurface* surface = asModeler(m_surface);
  if (surface->isKindOf(kExternalBoundedSurface) || surface->isKindOf(kExternalSurface))
    return surface;
  return nullptr;
}

// An object that answers to both kinds counts as bounded, so this and boundedSurface are never
// both non-null for the same object. Whenever modelerSurface gives a pointer, exactly one of the
// two does as well.
OdIGeExternalSurface* OdGeExternalSurfaceBase::plainSurface() const {
  if (m_kind != kExternalModelerSurface || !m_surface)
    return nullptr;
  OdIGeExtSurface* surface = asModeler(m_surface);
  if (surface->isKindOf(kExternalBoundedSurface) || !surface->isKindOf(kExternalSurface))
    return nullptr;
  return static_cast<OdIGeExternalSurface*>(surface);
}

OdIGeExternalBoundedSurface* OdGeExternalSurfaceBase::boundedSurface() const {
  if (m_kind != kExternalModelerSurface || !m_surface)
    return nullptr;
  OdIGeExtSurface* surface = asModeler(m_surface);
  // The downcast below is unchecked, so this kind test is what makes it valid.
  if (!surface->isKindOf(kExternalBoundedSurface))
    return nullptr;
  return static_cast<OdIGeExternalBoundedSurface*>(surface);
}

OdGeSurface* OdGeExternalSurfaceBase::nativeSurface() const {
  return m_kind == kExternalNativeSurface ? static_cast<OdGeSurface*>(m_surface) : nullptr;
}

// The caller owns the result. Null comes back for a null pointer, an unsupported kind, or a
// modeler object of neither interface type, so a copy can come out empty without an error.
void* OdGeExternalSurfaceBase::copyOf(void* surfaceDef, OdInt32 kind) {
  if (!surfaceDef)
    return nullptr;
  // The clone is a plain OdGeSurface even if the original is of a derived class, which matches the
  // type freeSurface deletes it as.
  if (kind == kExternalNativeSurface)
    return new OdGeSurface(*static_cast<OdGeSurface*>(surfaceDef));
  if (kind != kExternalModelerSurface)
    return nullptr;
  OdIGeExtSurface* surface = asModeler(surfaceDef);
  // Stored as the common interface, whichever kind of object it is.
  if (surface->isKindOf(kExternalBoundedSurface)) {
    OdIGeExtSurface* copy = static_cast<OdIGeExternalBoundedSurface*>(surface)->copy();
    return copy;
  }
  if (surface->isKindOf(kExternalSurface)) {
    OdIGeExtSurface* copy = static_cast<OdIGeExternalSurface*>(surface)->copy();
    return copy;
  }
  return nullptr;
}

// Deletes through the type that the kind stands for, so m_kind must still describe m_surface. A
// referred surface is left alone and its pointer stays set; the kind and the flag are not reset,
// which is why callers go on to replace.
void OdGeExternalSurfaceBase::freeSurface() noexcept {
  if (!m_ownsSurface || !m_surface)
    return;
  if (m_kind == kExternalModelerSurface)
    delete asModeler(m_surface);
  else if (m_kind == kExternalNativeSurface)
    delete static_cast<OdGeSurface*>(m_surface);
  m_surface = nullptr;
}

// Overwrites without releasing anything, so an owned surface has to be freed beforehand or it
// leaks. Being noexcept, it cannot stop halfway after the old surface is gone.
void OdGeExternalSurfaceBase::replace(void* surfaceDef, OdInt32 kind, bool owns) noexcept {
  m_surface = surfaceDef;
  m_kind = kind;
  m_ownsSurface = owns;
}

// Takes over the surface with no argument checks; those belong to set. The clone is made before
// the old surface is freed, so if cloning throws the wrapper is unchanged, and the pointer already
// held can be the one copied. The undefined kind drops the pointer: adopt(p,
// kExternalSurfaceUndefined, true) stores null, not owned.
void OdGeExternalSurfaceBase::adopt(void* surfaceDef, OdInt32 kind, bool makeCopy) {
  void* kept = nullptr;
  bool owns = false;
  if (kind != kExternalSurfaceUndefined) {
    owns = makeCopy;
    kept = makeCopy ? copyOf(surfaceDef, kind) : surfaceDef;
  }
  freeSurface();
  replace(kept, kind, owns);
}

// Passes the wrapper's own pointer back through set, so the argument checks there apply to it. The
// previous object is not deleted, since the wrapper was only referring to it. Does nothing when
// the surface is already owned or null.
void OdGeExternalSurfaceBase::setToOwnSurface() {
  if (!m_ownsSurface && m_surface)
    set(m_surface, m_kind, true);
}

// Here and in the queries down to reverseNormal only a modeler object is forwarded to. A native
// surface is not consulted; the base class answers for it.
bool OdGeExternalSurfaceBase::isOn(const OdGePoint3d& point, OdGePoint2d& param,
                                   const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->isOn(point, param, tol);
  return OdGeSurfaceImpl::isOn(point, param, tol);
}

OdGePoint3d OdGeExternalSurfaceBase::closestPointTo(const OdGePoint3d& point,
                                                    const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->closestPointTo(point, tol);
  return OdGeSurfaceImpl::closestPointTo(point, tol);
}

void OdGeExternalSurfaceBase::getClosestPointTo(const OdGePoint3d& point,
                                                OdGePointOnSurfaceImpl& result,
                                                const OdGeTol& tol) const {
  OdIGeExtSurface* surface = modelerSurface();
  if (!surface) {
    OdGeSurfaceImpl::getClosestPointTo(point, result, tol);
    return;
  }
  // The modeler answers into a public point bound like `result`.
  OdGePointOnSurface bound;
  // Only a result that already has a surface passes one on; otherwise the temporary point keeps
  // its default one.
  if (result.surface())
    bound.setSurface(*result.surface());
  bound.setParameter(result.parameter());
  surface->getClosestPointTo(point, bound, tol);
  // Only the parameter travels back, so the result stays bound to the surface it had before the
  // call.
  result.setParameter(bound.parameter());
}

double OdGeExternalSurfaceBase::distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->distanceTo(point, tol);
  return OdGeSurfaceImpl::distanceTo(point, tol);
}

bool OdGeExternalSurfaceBase::isNormalReversed() const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->isNormalReversed();
  return OdGeSurfaceImpl::isNormalReversed();
}

// Reverses the modeler object itself, not a flag of this wrapper. If the wrapper only refers to
// the object, everything else using that object sees the change too.
OdGeSurfaceImpl& OdGeExternalSurfaceBase::reverseNormal() {
  if (OdIGeExtSurface* surface = modelerSurface())
    surface->reverseNormal();
  else
    OdGeSurfaceImpl::reverseNormal();
  return *this;
}

// OdGeExternalSurfaceImpl

OdGeExternalSurfaceImpl::OdGeExternalSurfaceImpl(void* surfaceDef, OdInt32 kind, bool makeCopy) {
  set(surfaceDef, kind, makeCopy);
}

bool OdGeExternalSurfaceImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kExternalSurface || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeExternalSurfaceImpl::type() const {
  return kExternalSurface;
}

OdGeEntity3dImpl* OdGeExternalSurfaceImpl::copy() const {
  return new OdGeExternalSurfaceImpl(*this);
}

// The pattern of the parameter and evaluation queries below: forward for the modeler and native
// kinds, let the base class answer when such a kind has no usable object, and throw for any other
// kind, so an empty wrapper throws. The bounded wrapper leaves that last case to the base class
// here.
OdGePoint2d OdGeExternalSurfaceImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->paramOf(point, tol);
  } else if (kind() == kExternalNativeSurface) {
    if (OdGeSurface* surface = nativeSurface())
      return surface->paramOf(point, tol);
  } else {
    throwNotImplemented();
  }
  return OdGeSurfaceImpl::paramOf(point, tol);
}

void OdGeExternalSurfaceImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      surface->getEnvelope(uRange, vRange);
    else
      OdGeSurfaceImpl::getEnvelope(uRange, vRange);
  } else if (kind() == kExternalNativeSurface) {
    // A native kind with a null pointer leaves both ranges as the caller passed them, whereas the
    // modeler kind falls back to the base class.
    if (OdGeSurface* surface = nativeSurface())
      surface->getEnvelope(uRange, vRange);
  } else {
    throwNotImplemented();
  }
}

bool OdGeExternalSurfaceImpl::isClosedInU(const OdGeTol& tol) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->isClosedInU(tol);
    return OdGeSurfaceImpl::isClosedInU(tol);
  }
  if (kind() == kExternalNativeSurface) {
    OdGeSurface* surface = nativeSurface();
    // A missing native surface counts as not closed; the base class is not asked.
    return surface && surface->isClosedInU(tol);
  }
  // No return is needed after this, because the helper is declared [[noreturn]].
  throwNotImplemented();
}

bool OdGeExternalSurfaceImpl::isClosedInV(const OdGeTol& tol) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->isClosedInV(tol);
    return OdGeSurfaceImpl::isClosedInV(tol);
  }
  if (kind() == kExternalNativeSurface) {
    OdGeSurface* surface = nativeSurface();
    return surface && surface->isClosedInV(tol);
  }
  throwNotImplemented();
}

OdGePoint3d OdGeExternalSurfaceImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                               OdGeVector3dArray& derivatives,
                                               OdGeVector3d& normal) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->evalPoint(param, derivativeCount, derivatives, normal);
  } else if (kind() == kExternalNativeSurface) {
    if (OdGeSurface* surface = nativeSurface())
      return surface->evalPoint(param, derivativeCount, derivatives, normal);
  } else {
    throwNotImplemented();
  }
  return OdGeSurfaceImpl::evalPoint(param, derivativeCount, derivatives, normal);
}

OdGePoint3d OdGeExternalSurfaceImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                               OdGeVector3dArray& derivatives) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->evalPoint(param, derivativeCount, derivatives);
  } else if (kind() == kExternalNativeSurface) {
    if (OdGeSurface* surface = nativeSurface())
      return surface->evalPoint(param, derivativeCount, derivatives);
  } else {
    throwNotImplemented();
  }
  return OdGeSurfaceImpl::evalPoint(param, derivativeCount, derivatives);
}

// With a null native pointer the base class evaluates the point, while the bounded wrapper returns
// the origin in that case.
OdGePoint3d OdGeExternalSurfaceImpl::evalPoint(const OdGePoint2d& param) const {
  if (kind() == kExternalModelerSurface) {
    if (OdIGeExtSurface* surface = modelerSurface())
      return surface->evalPoint(param);
  } else if (kind() == kExternalNativeSurface) {
    if (OdGeSurface* surface = nativeSurface())
      return surface->evalPoint(param);
  } else {
    throwNotImplemented();
  }
  return OdGeSurfaceImpl::evalPoint(param);
}

// The pointer is the stored one and stays under the wrapper's control: if the wrapper owns it, it
// becomes invalid when the wrapper is destroyed or set to another surface.
void OdGeExternalSurfaceImpl::getExternalSurface(void*& surfaceDef) const {
  surfaceDef = this->surfaceDef();
}

// A modeler object gives its own kind, which may differ from the stored one. When there is no
// usable object the stored kind is returned, and nothing throws.
OdInt32 OdGeExternalSurfaceImpl::externalSurfaceKind() const {
  if (OdIGeExtSurface* surface = modelerSurface())
    return surface->externalSurfaceKind();
  return kind();
}

// This and the other shape tests ask a modeler object only. A native surface therefore gives false
// even if it is a plane, and a missing object gives false without the report the bounded wrapper
// makes.
bool OdGeExternalSurfaceImpl::isPlane() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isPlane();
}

bool OdGeExternalSurfaceImpl::isSphere() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isSphere();
}

bool OdGeExternalSurfaceImpl::isCylinder() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isCylinder();
}

bool OdGeExternalSurfaceImpl::isCone() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isCone();
}

bool OdGeExternalSurfaceImpl::isEllipCylinder() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isEllipCylinder();
}

bool OdGeExternalSurfaceImpl::isEllipCone() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isEllipCone();
}

bool OdGeExternalSurfaceImpl::isTorus() const {
  OdIGeExtSurface* surface = modelerSurface();
  return surface && surface->isTorus();
}

bool OdGeExternalSurfaceImpl::isNurbs() const {
  if (OdIGeExternalSurface* surface = plainSurface())
    return surface->isNurbs();
  if (OdIGeExternalBoundedSurface* surface = boundedSurface())
    return surface->isNurbs();
  return false;
}

// Looks only at whether a pointer is stored and does not ask the modeler object, unlike the
// bounded wrapper. A native surface therefore counts as defined here.
bool OdGeExternalSurfaceImpl::isDefined() const {
  return surfaceDef() != nullptr;
}

// For a native kind the output is the wrapper's own object, not a copy, so the caller must not
// delete it. A bounded modeler object is not asked and gives false, with the output unchanged.
bool OdGeExternalSurfaceImpl::isNativeSurface(OdGeSurface*& native) const {
  if (kind() == kExternalModelerSurface) {
    OdIGeExternalSurface* surface = plainSurface();
    return surface && surface->isNativeSurface(native);
  }
  if (kind() == kExternalNativeSurface) {
    native = nativeSurface();
    return true;
  }
  return false;
}

void OdGeExternalSurfaceImpl::set(void* surfaceDef, OdInt32 kind, bool makeCopy) {
  // Refused arguments leave the wrapper as it was.
  if (makeCopy) {
    // An unsupported kind throws here, where the bounded wrapper only reports it, and a native
    // surface is accepted for copying. Without makeCopy neither check runs: a null pointer with
    // the modeler kind is stored as given, and isDefined is then false.
    if (kind != kExternalModelerSurface && kind != kExternalNativeSurface &&
        kind != kExternalSurfaceUndefined)
      throwNotImplemented();
    if (kind != kExternalSurfaceUndefined && !surfaceDef) {
      OdGeContext::errorFunc(eInvalidInput);
      return;
    }
  }
  adopt(surfaceDef, kind, makeCopy);
}

// This is the wrapper's own flag for every kind; the modeler object is not asked.
bool OdGeExternalSurfaceImpl::isOwnerOfSurface() const {
  return ownsSurface();
}

// OdGeExternalSurface

OdGeExternalSurface::OdGeExternalSurface() : OdGeSurface(new OdGeExternalSurfaceImpl()) {}

// With makeCopy an unsupported kind throws out of the constructor, so no wrapper comes into being.
OdGeExternalSurface::OdGeExternalSurface(void* surfaceDef, OdInt32 kind, bool makeCopy)
    : OdGeSurface(new OdGeExternalSurfaceImpl(surfaceDef, kind, makeCopy)) {}

OdGeExternalSurface::OdGeExternalSurface(const OdGeExternalSurface& source)
    : OdGeSurface(new OdGeExternalSurfaceImpl(externalImpl(source))) {}

// The in-place copy goes through the base assignment, so afterwards this wrapper owns a clone if
// the source owned its surface, and otherwise refers to the same object.
OdGeExternalSurface& OdGeExternalSurface::operator=(const OdGeExternalSurface& surface) {
  assignTyped(surface, kExternalSurface, [&] { externalImpl(*this) = externalImpl(surface); });
  return *this;
}

void OdGeExternalSurface::getExternalSurface(void*& surfaceDef) const {
  externalImpl(*this).getExternalSurface(surfaceDef);
}

OdInt32 OdGeExternalSurface::externalSurfaceKind() const {
  return externalImpl(*this).externalSurfaceKind();
}

bool OdGeExternalSurface::isPlane() const {
  return externalImpl(*this).isPlane();
}

bool OdGeExternalSurface::isSphere() const {
  return externalImpl(*this).isSphere();
}

bool OdGeExternalSurface::isCylinder() const {
  return externalImpl(*this).isCylinder();
}

bool OdGeExternalSurface::isCone() const {
  return externalImpl(*this).isCone();
}

bool OdGeExternalSurface::isEllipCylinder() const {
  return externalImpl(*this).isEllipCylinder();
}

bool OdGeExternalSurface::isEllipCone() const {
  return externalImpl(*this).isEllipCone();
}

bool OdGeExternalSurface::isTorus() const {
  return externalImpl(*this).isTorus();
}

bool OdGeExternalSurface::isNurbs() const {
  return externalImpl(*this).isNurbs();
}

bool OdGeExternalSurface::isDefined() const {
  return externalImpl(*this).isDefined();
}

bool OdGeExternalSurface::isNativeSurface(OdGeSurface*& nativeSurface) const {
  return externalImpl(*this).isNativeSurface(nativeSurface);
}

// An unsupported kind combined with makeCopy leaves by exception, with the earlier surface still
// held.
OdGeExternalSurface& OdGeExternalSurface::set(void* surfaceDef, OdInt32 kind, bool makeCopy) {
  externalImpl(*this).set(surfaceDef, kind, makeCopy);
  return *this;
}

bool OdGeExternalSurface::isOwnerOfSurface() const {
  return externalImpl(*this).isOwnerOfSurface();
}

// Useful before the referred object goes away: afterwards the wrapper holds its own clone and no
// longer depends on the original.
OdGeExternalSurface& OdGeExternalSurface::setToOwnSurface() {
  externalImpl(*this).setToOwnSurface();
  return *this;
}
