#pragma once
// The plane definition: a root point, a normal and the u direction of its parameters (v along
// normal × u direction), with the v-direction logical.

#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/values/AUXLogical.h"

class OdGePlane;

namespace ACIS {

class PlaneDef : public SurfaceDef {
public:
  // Root at the origin, normal (0, 0, 1), u direction (1, 0, 0).
  explicit PlaneDef(File* file);
  // The root, the normal made unit length and a u direction perpendicular to it.
  PlaneDef(File* file, const OdGePoint3d& root, const OdGeVector3d& normal);
  ~PlaneDef() override;

  // Root, normal, from version 103 the u direction (a zero one is replaced by a perpendicular of
  // the normal) and the v-direction logical, then the ranges.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // 25.
  OdInt32 surfaceType() const override;
  // Along the normal (taken as unit length) onto the plane; always succeeds.
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  // The planar patch over both ranges when both are bounded; false otherwise.
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  // The plane through the root with u axis the u direction and v axis normal × u direction.
  const OdGeSurface* geSurface() const override;

  const OdGePoint3d& root() const { return m_root; }
  const OdGeVector3d& normal() const { return m_normal; }
  const OdGeVector3d& uDirection() const { return m_uDirection; }
  bool isVReversed() const { return m_vReversed.value(); }
  void set(const OdGePoint3d& root, const OdGeVector3d& normal, const OdGeVector3d& uDirection);

private:
  const OdGePlane& plane() const;

  OdGePoint3d m_root;
  OdGeVector3d m_normal;
  OdGeVector3d m_uDirection;
  AUXLogicalVDir m_vReversed;
  mutable std::unique_ptr<OdGePlane> m_plane;
};

} // namespace ACIS
