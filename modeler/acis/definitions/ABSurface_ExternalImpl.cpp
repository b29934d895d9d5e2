/*
 * Wraps one engine surface, either borrowed or owned, and forwards geometric queries to it. The
 * pointer and the ownership flag form one state that changes only in set and release; construction
 * with a surface, copying, assignment and taking ownership all go through set. Forwarded queries
 * reach the surface through held, which throws when there is none, while the kind tests and
 * isDefined can be called on an empty adapter. A borrowed surface must outlive the adapter's use
 * of it.
 */
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"

#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

namespace ACIS {

namespace {

// A surface handle holding a copy of the surface's data, whatever its kind.
OdGeSurface* copyOf(const OdGeSurface& surface) {
  // The caller owns the new handle; set keeps it, and isNativeSurface passes it on to its own
  // caller.
  return new OdGeSurface(surface);
}

} // namespace

// The cast is needed because set takes a non-const pointer. Without a copy, the adapter works on
// the caller's own object, and reverseNormal is then forwarded to that object although it was
// passed as const.
ABSurface_ExternalImpl::ABSurface_ExternalImpl(const OdGeSurface& surface, bool makeCopy) {
  set(const_cast<OdGeSurface*>(&surface), kExternalNativeSurface, makeCopy);
}

ABSurface_ExternalImpl::~ABSurface_ExternalImpl() {
  release();
}

// Both fields are reset together, so a second call deletes nothing. A borrowed surface is only
// forgotten.
void ABSurface_ExternalImpl::release() noexcept {
  if (m_ownsSurface)
    delete m_surface;
  m_surface = nullptr;
  m_ownsSurface = false;
}

// Gives the forwarding methods one place for the null test, so they can use the result without
// testing it themselves.
const OdGeSurface& ABSurface_ExternalImpl::held() const {
  if (m_surface == nullptr)
    throw OdError(eNotInitializedYet);
  return *m_surface;
}

OdGeSurface& ABSurface_ExternalImpl::held() {
  if (m_surface == nullptr)
    throw OdError(eNotInitializedYet);
  return *m_surface;
}

OdInt32 ABSurface_ExternalImpl::externalSurfaceKind() const {
  return kExternalModelerSurface;
}

// In this and the following kind tests the pointer is checked first, so an empty adapter answers
// false where the forwarded queries would throw.
bool ABSurface_ExternalImpl::isPlane() const {
  return m_surface && m_surface->type() == kPlane;
}

bool ABSurface_ExternalImpl::isSphere() const {
  return m_surface && m_surface->type() == kSphere;
}

bool ABSurface_ExternalImpl::isCylinder() const {
  return m_surface && m_surface->type() == kCylinder;
}

bool ABSurface_ExternalImpl::isCone() const {
  return m_surface && m_surface->type() == kCone;
}

bool ABSurface_ExternalImpl::isEllipCylinder() const {
  return m_surface && m_surface->type() == kEllipCylinder;
}

bool ABSurface_ExternalImpl::isEllipCone() const {
  return m_surface && m_surface->type() == kEllipCone;
}

bool ABSurface_ExternalImpl::isTorus() const {
  return m_surface && m_surface->type() == kTorus;
}

bool ABSurface_ExternalImpl::isOwnerOfSurface() const {
  return m_ownsSurface;
}

void ABSurface_ExternalImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  held().getEnvelope(uRange, vRange);
}

bool ABSurface_ExternalImpl::isClosedInU(const OdGeTol& tol) const {
  return held().isClosedInU(tol);
}

bool ABSurface_ExternalImpl::isClosedInV(const OdGeTol& tol) const {
  return held().isClosedInV(tol);
}

OdGePoint3d ABSurface_ExternalImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                              OdGeVector3dArray& derivatives,
                                              OdGeVector3d& normal) const {
  return held().evalPoint(param, derivativeCount, derivatives, normal);
}

OdGePoint3d ABSurface_ExternalImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                              OdGeVector3dArray& derivatives) const {
  return held().evalPoint(param, derivativeCount, derivatives);
}

OdGePoint3d ABSurface_ExternalImpl::evalPoint(const OdGePoint2d& param) const {
  return held().evalPoint(param);
}

OdGePoint2d ABSurface_ExternalImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  return held().paramOf(point, tol);
}

bool ABSurface_ExternalImpl::isNormalReversed() const {
  return held().isNormalReversed();
}

bool ABSurface_ExternalImpl::isOn(const OdGePoint3d& point, OdGePoint2d& param,
                                  const OdGeTol& tol) const {
  return held().isOn(point, param, tol);
}

OdGePoint3d ABSurface_ExternalImpl::closestPointTo(const OdGePoint3d& point,
                                                   const OdGeTol& tol) const {
  return held().closestPointTo(point, tol);
}

double ABSurface_ExternalImpl::distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return held().distanceTo(point, tol);
}

// Acts on the held surface itself. When it is borrowed, call setToOwnSurface first if its owner
// must not be affected.
void ABSurface_ExternalImpl::reverseNormal() {
  held().reverseNormal();
}

void ABSurface_ExternalImpl::getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                                               const OdGeTol& tol) const {
  held().getClosestPointTo(point, result, tol);
}

// This is the kind of the adapter, not of the surface inside: with a plane held, type() still
// gives kExternalSurface while isPlane() is true.
OdGeEntityKind ABSurface_ExternalImpl::type() const {
  return kExternalSurface;
}

bool ABSurface_ExternalImpl::isNurbs() const {
  return false;
}

bool ABSurface_ExternalImpl::isDefined() const {
  return m_surface != nullptr;
}

// The result is true even when no surface is held, and the pointer is then null, so callers must
// test the pointer. Each call with a surface makes another copy to be deleted.
bool ABSurface_ExternalImpl::isNativeSurface(OdGeSurface*& nativeSurface) const {
  nativeSurface = m_surface ? copyOf(*m_surface) : nullptr;
  return true;
}

// The pointer is cast without a check, so it must point to an OdGeSurface or be null. The kind
// argument is ignored.
void ABSurface_ExternalImpl::set(void* surfaceDef, OdInt32, bool makeCopy) {
  OdGeSurface* surface = static_cast<OdGeSurface*>(surfaceDef);
  // Setting the surface already held changes nothing, ownership included. Going on would delete an
  // owned surface in release and then store the pointer to it again.
  if (surface == m_surface && !makeCopy) {
    return;
  }
  // The copy must be made before release, because the source may be the held surface itself, as it
  // is in setToOwnSurface. If copying throws, the adapter also still has its old surface.
  OdGeSurface* kept = makeCopy && surface ? copyOf(*surface) : surface;
  release();
  m_surface = kept;
  // Only a copy made here is owned; a null surface leaves the flag false even when a copy was
  // asked for.
  m_ownsSurface = makeCopy && kept != nullptr;
}

// Does nothing when the surface is already owned or when there is none, so repeated calls make no
// further copies.
void ABSurface_ExternalImpl::setToOwnSurface() {
  if (!m_ownsSurface && m_surface)
    set(m_surface, kExternalNativeSurface, true);
}

// The new adapter owns its surface even when this one only borrows. An empty adapter gives an
// empty copy.
OdIGeExternalSurface* ABSurface_ExternalImpl::copy() const {
  auto* adapter = new ABSurface_ExternalImpl();
  if (m_surface)
    adapter->set(m_surface, kExternalNativeSurface, true);
  return adapter;
}

// The other adapter's ownership flag is passed as makeCopy: an owned surface is duplicated, so
// that each adapter deletes its own, while a borrowed one is shared by pointer.
ABSurface_ExternalImpl& ABSurface_ExternalImpl::operator=(const OdIGeExternalSurface& other) {
  const auto* adapter = dynamic_cast<const ABSurface_ExternalImpl*>(&other);
  if (adapter == nullptr) {
    odgeReportNotImplemented("ACIS::ABSurface_ExternalImpl::operator =", kExternalSurface);
    return *this;
  }
  if (adapter != this)
    set(adapter->m_surface, kExternalNativeSurface, adapter->m_ownsSurface);
  return *this;
}

// The cast selects the overload above; without it this operator would call itself without end. It
// has to be defined because a memberwise assignment would leave two adapters owning one surface.
ABSurface_ExternalImpl& ABSurface_ExternalImpl::operator=(const ABSurface_ExternalImpl& other) {
  return *this = static_cast<const OdIGeExternalSurface&>(other);
}

} // namespace ACIS
