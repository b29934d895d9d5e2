#pragma once
// The implementations of the external surface wrappers. Both hold the wrapped object, its kind
// and whether they own it; kind 3 (no surface, not owning) after default construction.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/surfaces/OdIGeExtSurface.h"

// Fields, the queries both wrappers forward alike, and the shared parts of set, copy and
// destruction.
class OdGeExternalSurfaceBase : public OdGeSurfaceImpl {
public:
  ~OdGeExternalSurfaceBase() override;

  void* surfaceDef() const { return m_surface; }
  OdInt32 kind() const { return m_kind; }
  bool ownsSurface() const { return m_ownsSurface; }

  // Forwarded to a modeler surface of kind 0 (plain or bounded), else the surface base's answer.
  bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const override;
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurfaceImpl& result,
                         const OdGeTol& tol) const override;
  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isNormalReversed() const override;
  OdGeSurfaceImpl& reverseNormal() override;

  // Wraps the surface definition; each wrapper refuses its own arguments.
  virtual void set(void* surfaceDef, OdInt32 kind, bool makeCopy) = 0;
  // A referring wrapper takes a copy of its surface through set.
  void setToOwnSurface();

protected:
  OdGeExternalSurfaceBase() = default;
  // Takes the source's flag; the surface is copied when the source owns it.
  OdGeExternalSurfaceBase(const OdGeExternalSurfaceBase& source);
  OdGeExternalSurfaceBase& operator=(const OdGeExternalSurfaceBase& source);

  // The modeler object of kind 0 when it is of a type these wrappers forward to (plain or
  // bounded), else null.
  OdIGeExtSurface* modelerSurface() const;
  OdIGeExternalSurface* plainSurface() const;
  OdIGeExternalBoundedSurface* boundedSurface() const;
  // The native surface of kind 2, or null.
  OdGeSurface* nativeSurface() const;

  // The copy that an owning wrapper keeps of `surfaceDef`, or null. Only kinds 0 and 2 copy.
  static void* copyOf(void* surfaceDef, OdInt32 kind);
  // Deletes the held surface when owned.
  void freeSurface() noexcept;
  // Frees the held surface and holds `surfaceDef` (a copy of it when `makeCopy`); set's work once
  // the wrapper has accepted the arguments.
  void adopt(void* surfaceDef, OdInt32 kind, bool makeCopy);
  // Replaces the fields; `surfaceDef` is already what the wrapper keeps.
  void replace(void* surfaceDef, OdInt32 kind, bool owns) noexcept;

private:
  void* m_surface = nullptr;
  OdInt32 m_kind = kExternalSurfaceUndefined;
  bool m_ownsSurface = false;
};

class OdGeExternalSurfaceImpl : public OdGeExternalSurfaceBase {
  ODGE_DECLARE_POOLED

public:
  OdGeExternalSurfaceImpl() = default;
  // As set.
  OdGeExternalSurfaceImpl(void* surfaceDef, OdInt32 kind, bool makeCopy);
  OdGeExternalSurfaceImpl(const OdGeExternalSurfaceImpl&) = default;
  OdGeExternalSurfaceImpl& operator=(const OdGeExternalSurfaceImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;

  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;

  virtual void getExternalSurface(void*& surfaceDef) const;
  virtual OdInt32 externalSurfaceKind() const;
  virtual bool isPlane() const;
  virtual bool isSphere() const;
  virtual bool isCylinder() const;
  virtual bool isCone() const;
  virtual bool isEllipCylinder() const;
  virtual bool isEllipCone() const;
  virtual bool isTorus() const;
  virtual bool isNurbs() const;
  virtual bool isDefined() const;
  virtual bool isNativeSurface(OdGeSurface*& nativeSurface) const;
  void set(void* surfaceDef, OdInt32 kind, bool makeCopy) override;
  virtual bool isOwnerOfSurface() const;
};

class OdGeExternalBoundedSurfaceImpl : public OdGeExternalSurfaceBase {
  ODGE_DECLARE_POOLED

public:
  OdGeExternalBoundedSurfaceImpl() = default;
  // As set.
  OdGeExternalBoundedSurfaceImpl(void* surfaceDef, OdInt32 kind, bool makeCopy);
  OdGeExternalBoundedSurfaceImpl(const OdGeExternalBoundedSurfaceImpl&) = default;
  OdGeExternalBoundedSurfaceImpl& operator=(const OdGeExternalBoundedSurfaceImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;

  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;

  virtual OdInt32 externalSurfaceKind() const;
  virtual bool isDefined() const;
  virtual void getExternalSurface(void*& surfaceDef) const;
  virtual void getBaseSurface(OdGeExternalSurface& surface) const;
  virtual void getBaseSurface(OdGeSurface*& surface) const;
  virtual bool isPlane() const;
  virtual bool isSphere() const;
  virtual bool isCylinder() const;
  virtual bool isCone() const;
  virtual bool isEllipCylinder() const;
  virtual bool isEllipCone() const;
  virtual bool isTorus() const;
  virtual bool isNurbs() const;
  virtual bool isExternalSurface() const;
  virtual OdInt32 numContours() const;
  virtual void getContours(OdInt32& count, OdGeCurve3dPtrArray& contours) const;
  void set(void* surfaceDef, OdInt32 kind, bool makeCopy) override;
  virtual bool isOwnerOfSurface() const;
};
