/*
 * Turns a face into a surface wrapper in two stages. An external surface is first exchanged for a
 * native one where its base, or its exact sphere or torus, can be had; the resulting surface is
 * then wrapped by its type. The exchange must come first, because the wrapping looks only at the
 * type and would give an external surface the generic wrapper. Ownership travels in unique_ptrs
 * until a wrapper takes the raw pointer.
 */
#include "modeler/brrender/wrSurfaceFactory.h"

#include "modeler/brrender/wrSurface.h"

#include "modeler/acis/ABException.h"
#include "modeler/br/OdBrException.h"
#include "modeler/br/OdBrFace.h"

#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "runtime/objects/OdError.h"

#include <memory>
#include <new>

namespace {

// Must list the same kinds as the cases of wrap. A kind added only to wrap would not be picked up
// from a bounded surface, whose base is taken only when this returns true.
bool hasWrapperKind(OdInt32 kind) {
  switch (kind) {
  case kPlane:
  case kSphere:
  case kCylinder:
  case kTorus:
  case kCone:
  case kNurbSurface:
  case kEllipCone:
  case kEllipCylinder:
    return true;
  default:
    return false;
  }
}

// The base of a bounded external surface; null when it has none or cannot give it.
std::unique_ptr<OdGeSurface> baseOf(const OdGeExternalBoundedSurface& bounded) {
  OdGeSurface* base = nullptr;
  try {
    bounded.getBaseSurface(base);
  } catch (const OdError&) {
    return nullptr;
  } catch (const ACIS::ABException&) {
    return nullptr;
  }
  return std::unique_ptr<OdGeSurface>(base);
}

// The native sphere or torus of an external surface that is one, so that it is gridded by the
// angle setting; null otherwise.
std::unique_ptr<OdGeSurface> exactSurfaceOf(const OdGeExternalSurface& external) {
  OdGeSurface* native = nullptr;
  try {
    if (!(external.isSphere() || external.isTorus()) || !external.isNativeSurface(native))
      return nullptr;
  } catch (const OdError&) {
    return nullptr;
  } catch (const ACIS::ABException&) {
    return nullptr;
  }
  // Owned before the type test, so that a native surface of another kind is freed on the null
  // return.
  std::unique_ptr<OdGeSurface> owned(native);
  if (!owned || (owned->type() != kSphere && owned->type() != kTorus))
    return nullptr;
  return owned;
}

wrSurface* wrap(std::unique_ptr<OdGeSurface> surface, const OdBrFace& face) {
  switch (surface->type()) {
  case kPlane:
    return new wrPlane(static_cast<OdGePlane*>(surface.release()));
  case kSphere:
    return new wrSphere(static_cast<OdGeSphere*>(surface.release()));
  case kCylinder:
    return new wrCylinder(static_cast<OdGeCylinder*>(surface.release()));
  case kTorus:
    return new wrTorus(static_cast<OdGeTorus*>(surface.release()));
  case kCone:
    return new wrCone(static_cast<OdGeCone*>(surface.release()));
  case kNurbSurface:
    return new wrNurbSurface(static_cast<OdGeNurbSurface*>(surface.release()));
  case kEllipCone:
    return new wrEllipCone(static_cast<OdGeEllipCone*>(surface.release()));
  case kEllipCylinder:
    return new wrEllipCylinder(static_cast<OdGeEllipCylinder*>(surface.release()));
  default: {
    // Both surfaces are still held by unique_ptrs while getSurfaceAsNurb runs, so an exception
    // from it leaks neither.
    auto nurbs = std::make_unique<OdGeNurbSurface>();
    face.getSurfaceAsNurb(*nurbs);
    return new wrUnkSurface(surface.release(), nurbs.release());
  }
  }
}

} // namespace

wrSurface* wrSurfaceFactory(const OdBrFace& face) {
  try {
    std::unique_ptr<OdGeSurface> surface;
    try {
      surface.reset(face.getSurface());
    } catch (const OdBrException&) { // an uninitialised face: no surface
      return nullptr;
    } catch (const ACIS::ABException&) { // the model's face has no surface
      return nullptr;
    }
    if (!surface)
      return nullptr;
    if (surface->type() == kExternalBoundedSurface) {
      std::unique_ptr<OdGeSurface> base =
          baseOf(static_cast<const OdGeExternalBoundedSurface&>(*surface));
      // A base that is itself external is resolved one level further: a bounded surface over an
      // external sphere ends as an OdGeSphere in a wrSphere. Over another external shape the base
      // becomes null, and the bounded surface itself goes on to the generic wrapper.
      if (base && base->type() == kExternalSurface)
        base = exactSurfaceOf(static_cast<const OdGeExternalSurface&>(*base));
      if (base && hasWrapperKind(base->type()))
        surface = std::move(base);
    } else if (surface->type() == kExternalSurface) {
      if (std::unique_ptr<OdGeSurface> exact =
              exactSurfaceOf(static_cast<const OdGeExternalSurface&>(*surface)))
        surface = std::move(exact);
    }
    return wrap(std::move(surface), face);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
