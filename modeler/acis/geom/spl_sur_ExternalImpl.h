#pragma once
// The surface of revolution offered to the geometry library as an exact external surface: points,
// derivatives, normals and parameters come from the profile curve and the axis, not from the
// approximating B-spline. Operations it cannot answer (second derivatives, closest points,
// distances, copies of the surface) report "not implemented" through the geometry error hook
// and, when the hook returns, answer a neutral value.

#include "geometry/surfaces/OdIGeExtSurface.h"

#include <memory>

namespace ACIS {

class Rot_spl_sur;

class spl_sur_ExternalImpl : public OdIGeExternalSurface {
public:
  spl_sur_ExternalImpl() = default;
  // Deletes the profile curve; a surface marked owned is reported, never deleted (the file owns
  // its subtypes).
  ~spl_sur_ExternalImpl() override;
  spl_sur_ExternalImpl(const spl_sur_ExternalImpl&) = delete;

  // 0.
  OdInt32 externalSurfaceKind() const override;
  // False: a revolution is none of the analytic kinds.
  bool isPlane() const override;
  bool isSphere() const override;
  bool isCylinder() const override;
  bool isCone() const override;
  bool isEllipCylinder() const override;
  bool isEllipCone() const override;
  bool isTorus() const override;
  bool isOwnerOfSurface() const override;
  // The surface's u and v ranges.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  // By the surface's closure words ("CLOSED" or "PERIODIC").
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // As below, then the normal u derivative × v derivative (negated when reversed). Fewer than two
  // derivatives throw OdError eInvalidIndex.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  // The point and the two first derivatives (u, then v); more than one derivative is reported
  // not implemented.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  // The profile's point at u rotated by the angle v about the axis.
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  // v from the angle about the axis, brought into the v envelope by whole turns; u from the
  // profile. A profile that is not planar is reported not implemented.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isNormalReversed() const override;
  // The parameter of the point, inside both ranges, evaluating back to the point within tol.
  bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const override;
  // Not implemented: (0, 0, 0) when the hook returns.
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // Not implemented: -1.0 when the hook returns.
  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void reverseNormal() override;
  // Not implemented: nothing filled in when the hook returns.
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                         const OdGeTol& tol) const override;
  // 50, the external surface.
  OdGeEntityKind type() const override;
  bool isNurbs() const override;
  // True when a surface is held.
  bool isDefined() const override;
  // False: there is no native surface.
  bool isNativeSurface(OdGeSurface*& nativeSurface) const override;
  // Refers to the Rot_spl_sur; asking for a copy is reported not implemented (a surface of
  // revolution cannot be copied) and, when the hook returns, marks the surface owned.
  void set(void* surfaceDef, OdInt32 kind, bool makeCopy) override;
  // set(surface, 0, true) when the surface is not owned yet.
  void setToOwnSurface() override;
  // A new adapter on the same surface, with its ownership and normal direction.
  OdIGeExternalSurface* copy() const override;

  // From another adapter of this class: its surface, ownership and normal direction. Any other
  // external surface is reported not implemented and leaves this adapter unchanged.
  spl_sur_ExternalImpl& operator=(const OdIGeExternalSurface& other);

  const Rot_spl_sur* surface() const { return m_surface; }

private:
  // The profile over the surface's u range, made on first use; OdError eNotInitializedYet
  // without a surface or a profile that gives a curve.
  const OdGeCurve3d& profileCurve() const;
  const Rot_spl_sur& held() const;

  const Rot_spl_sur* m_surface = nullptr;
  bool m_ownsSurface = false;
  mutable std::unique_ptr<OdGeCurve3d> m_profileCurve;
  bool m_normalReversed = false;
};

} // namespace ACIS
