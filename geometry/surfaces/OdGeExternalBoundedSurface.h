#pragma once
// A modeler face surface that may carry boundary contours, reached through
// OdIGeExternalBoundedSurface (or, for its surface queries, a plain OdIGeExternalSurface). Every
// query is forwarded; a query the wrapped object cannot answer reports not implemented under
// "OdGeExternalBoundedSurfaceImpl::<method>" and "kExternalBoundedSurface".

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/surfaces/OdIGeExtSurface.h"

class OdGeExternalSurface;

class OdGeExternalBoundedSurface : public OdGeSurface {
public:
  // No surface (kind kExternalSurfaceUndefined).
  OdGeExternalBoundedSurface();
  // As set.
  OdGeExternalBoundedSurface(void* surfaceDef, OdInt32 kind, bool makeCopy = true);
  OdGeExternalBoundedSurface(const OdGeExternalBoundedSurface& source);
  // Copies the wrapper in place when both are bounded external surfaces.
  OdGeExternalBoundedSurface& operator=(const OdGeExternalBoundedSurface& surface);

  OdInt32 externalSurfaceKind() const;
  bool isDefined() const;
  void getExternalSurface(void*& surfaceDef) const;
  // An external surface owning a copy of the wrapped modeler surface.
  void getBaseSurface(OdGeExternalSurface& surface) const;
  // The face's own answer; over a plain modeler surface, its native surface when the modeler
  // keeps one (the modeler's), else a new OdGeExternalSurface owning a copy, which the caller
  // deletes as such.
  void getBaseSurface(OdGeSurface*& surface) const;
  bool isPlane() const;
  bool isSphere() const;
  bool isCylinder() const;
  bool isCone() const;
  bool isEllipCylinder() const;
  bool isEllipCone() const;
  bool isTorus() const;
  bool isNurbs() const;
  // Neither NURBS nor one of the analytic shapes.
  bool isExternalSurface() const;
  OdInt32 numContours() const;
  void getContours(OdInt32& count, OdGeCurve3dPtrArray& contours) const;

  // Wraps the modeler surface, referring to it or owning a copy of it. Nothing changes when the
  // arguments are refused: makeCopy with a kind other than 0 and 3 reports not implemented,
  // makeCopy with kind 0 and no object reports 5 through the geometry error hook.
  OdGeExternalBoundedSurface& set(void* surfaceDef, OdInt32 kind, bool makeCopy = true);
  bool isOwnerOfSurface() const;
  OdGeExternalBoundedSurface& setToOwnSurface();
};
