#pragma once
// The external-surface adapter through which the engine sees an ACIS surface: it holds one engine
// surface (owned or not) and answers the external-surface queries by forwarding them to it.

#include "geometry/surfaces/OdIGeExtSurface.h"

namespace ACIS {

class ABSurface_ExternalImpl : public OdIGeExternalSurface {
public:
  // No surface.
  ABSurface_ExternalImpl() = default;
  // As set.
  ABSurface_ExternalImpl(const OdGeSurface& surface, bool makeCopy);
  // Deletes the surface when it owns it.
  ~ABSurface_ExternalImpl() override;
  ABSurface_ExternalImpl(const ABSurface_ExternalImpl&) = delete;

  // 0: a modeler surface.
  OdInt32 externalSurfaceKind() const override;
  // By the held surface's engine type.
  bool isPlane() const override;
  bool isSphere() const override;
  bool isCylinder() const override;
  bool isCone() const override;
  bool isEllipCylinder() const override;
  bool isEllipCone() const override;
  bool isTorus() const override;
  bool isOwnerOfSurface() const override;
  // Forwarded to the held surface; without one OdError 254 (not initialised).
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isNormalReversed() const override;
  bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const override;
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void reverseNormal() override;
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                         const OdGeTol& tol) const override;
  // 50, the external surface.
  OdGeEntityKind type() const override;
  // False.
  bool isNurbs() const override;
  // True when a surface is held.
  bool isDefined() const override;
  // True and a new copy of the held surface (the caller owns it).
  bool isNativeSurface(OdGeSurface*& nativeSurface) const override;
  // Holds a copy of the surface (an OdGeSurface, whatever the kind) when asked to, else the
  // surface itself.
  void set(void* surfaceDef, OdInt32 kind, bool makeCopy) override;
  // A surface held but not owned is replaced by an owned copy.
  void setToOwnSurface() override;
  // A new adapter owning a copy of the surface.
  OdIGeExternalSurface* copy() const override;

  // From another adapter of this class: its surface and ownership, as set. Any other external
  // surface reports "not implemented" through the geometry error hook (OdError_GeNotImplemted
  // when the hook throws code 3) and leaves this adapter unchanged.
  ABSurface_ExternalImpl& operator=(const OdIGeExternalSurface& other);
  ABSurface_ExternalImpl& operator=(const ABSurface_ExternalImpl& other);

  const OdGeSurface* surface() const { return m_surface; }

private:
  const OdGeSurface& held() const;
  OdGeSurface& held();
  void release() noexcept;

  OdGeSurface* m_surface = nullptr;
  bool m_ownsSurface = false;
};

} // namespace ACIS
