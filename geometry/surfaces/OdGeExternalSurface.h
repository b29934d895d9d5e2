#pragma once
// A surface given by another party: a modeler surface reached through OdIGeExtSurface, or a
// native surface of this library. Every query is forwarded to the wrapped surface; the wrapper
// computes nothing itself. It refers to the surface, or owns a copy of it (copied with the
// wrapper, deleted with it).

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/surfaces/OdIGeExtSurface.h"

class OdGeExternalSurface : public OdGeSurface {
public:
  // No surface (kind kExternalSurfaceUndefined).
  OdGeExternalSurface();
  // As set.
  OdGeExternalSurface(void* surfaceDef, OdInt32 kind, bool makeCopy = true);
  OdGeExternalSurface(const OdGeExternalSurface& source);
  // Copies the wrapper in place when both are external surfaces.
  OdGeExternalSurface& operator=(const OdGeExternalSurface& surface);

  // The wrapped object: an OdIGeExtSurface for kind 0, an OdGeSurface for kind 2, else null.
  void getExternalSurface(void*& surfaceDef) const;
  OdInt32 externalSurfaceKind() const;
  // The modeler's answers; false for other kinds.
  bool isPlane() const;
  bool isSphere() const;
  bool isCylinder() const;
  bool isCone() const;
  bool isEllipCylinder() const;
  bool isEllipCone() const;
  bool isTorus() const;
  bool isNurbs() const;
  bool isDefined() const;
  bool isNativeSurface(OdGeSurface*& nativeSurface) const;

  // Wraps the surface definition (see OdGeExternalSurfaceKind), referring to it or owning a copy
  // of it. Nothing changes when the arguments are refused: OdError 3 for makeCopy with a kind
  // other than 0, 2 and 3, OdError 5 (through the geometry error hook) for makeCopy without an
  // object to copy.
  OdGeExternalSurface& set(void* surfaceDef, OdInt32 kind, bool makeCopy = true);
  bool isOwnerOfSurface() const;
  // A referring wrapper takes a copy of its surface; an owning one is left as it is.
  OdGeExternalSurface& setToOwnSurface();
};
