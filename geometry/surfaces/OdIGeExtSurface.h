#pragma once
// The interface through which a solid modeler's surface answers the engine's surface queries.
// The modeler (the solid-model reader) implements it; OdGeExternalSurface and
// OdGeExternalBoundedSurface forward to it. An object of type kExternalSurface implements
// OdIGeExternalSurface, one of type kExternalBoundedSurface OdIGeExternalBoundedSurface.
//
// The wrappers take such an object as a `void*` surface definition of kind
// kExternalModelerSurface: pass it converted from OdIGeExtSurface*.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeExternalSurface;
class OdGeInterval;
class OdGePointOnSurface;
class OdGeSurface;

// What the surface definition of an external surface wrapper is.
enum OdGeExternalSurfaceKind : OdInt32 {
  // An OdIGeExtSurface object of the modeler.
  kExternalModelerSurface = 0,
  // A native OdGeSurface of this library (plain external surfaces only).
  kExternalNativeSurface = 2,
  // No surface.
  kExternalSurfaceUndefined = 3,
};

class OdIGeExtSurface {
public:
  virtual ~OdIGeExtSurface() = default;

  virtual OdInt32 externalSurfaceKind() const = 0;
  virtual bool isPlane() const = 0;
  virtual bool isSphere() const = 0;
  virtual bool isCylinder() const = 0;
  virtual bool isCone() const = 0;
  virtual bool isEllipCylinder() const = 0;
  virtual bool isEllipCone() const = 0;
  virtual bool isTorus() const = 0;
  virtual bool isOwnerOfSurface() const = 0;
  virtual void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const = 0;
  virtual bool isClosedInU(const OdGeTol& tol) const = 0;
  virtual bool isClosedInV(const OdGeTol& tol) const = 0;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                                OdGeVector3dArray& derivatives, OdGeVector3d& normal) const = 0;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                                OdGeVector3dArray& derivatives) const = 0;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param) const = 0;
  virtual OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const = 0;
  virtual bool isNormalReversed() const = 0;
  virtual bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const = 0;
  virtual OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const = 0;
  virtual double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const = 0;
  virtual void reverseNormal() = 0;
  // `result` comes bound to the wrapper that asks, holding its last parameter.
  virtual void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                                 const OdGeTol& tol) const = 0;
  virtual OdGeEntityKind type() const = 0;
  virtual bool isKindOf(OdGeEntityKind kind) const { return kind == type(); }
};

// A plain modeler surface (type kExternalSurface).
class OdIGeExternalSurface : public OdIGeExtSurface {
public:
  virtual bool isNurbs() const = 0;
  virtual bool isDefined() const = 0;
  // True, with the surface, when the modeler keeps it as a native surface of this library.
  virtual bool isNativeSurface(OdGeSurface*& nativeSurface) const = 0;
  virtual void set(void* surfaceDef, OdInt32 kind, bool makeCopy) = 0;
  virtual void setToOwnSurface() = 0;
  // A new object the caller owns.
  virtual OdIGeExternalSurface* copy() const = 0;
};

// A modeler face surface that may carry boundary contours (type kExternalBoundedSurface).
class OdIGeExternalBoundedSurface : public OdIGeExtSurface {
public:
  virtual bool isDefined() const = 0;
  virtual void getBaseSurface(OdGeExternalSurface& surface) const = 0;
  // A new surface the caller owns.
  virtual void getBaseSurface(OdGeSurface*& surface) const = 0;
  virtual bool isNurbs() const = 0;
  virtual bool isExternalSurface() const = 0;
  virtual OdInt32 numContours() const = 0;
  // The contour curves, owned by the caller.
  virtual void getContours(OdInt32& count, OdGeCurve3dPtrArray& contours) const = 0;
  // A new object the caller owns.
  virtual OdIGeExternalBoundedSurface* copy() const = 0;
};
