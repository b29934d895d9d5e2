#pragma once
// The sphere definition: centre and radius (negative for inward normals), from version 103 with a
// reference direction, a pole direction and the v-direction logical.

#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/surfaces/OdGeSphere.h"

namespace ACIS {

class SphereDef : public SurfaceDef {
public:
  // Radius 1 about the origin.
  explicit SphereDef(File* file);
  ~SphereDef() override;

  // Centre, radius, from version 103 the reference and pole directions and the v-direction
  // logical, then the ranges.
  void read(AUXStreamIn& in) override;
  // The directions are written unit length.
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // 30.
  OdInt32 surfaceType() const override;
  // Along the line from the centre; false for the centre itself.
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  // The half meridian from the south pole to the north revolved about the pole (the ranges are
  // not used); false when the revolution cannot be built.
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  const OdGeSurface* geSurface() const override;

  const OdGeSphere& sphere() const { return m_sphere; }
  void setSphere(const OdGeSphere& sphere) { m_sphere = sphere; }

private:
  OdGeSphere m_sphere;
  AUXLogicalVDir m_vReversed;
};

} // namespace ACIS
