#pragma once
// The torus definition: centre, axis, major radius R and minor radius r (negative for normals
// towards the tube's centre circle), from version 103 with a reference direction and the
// v-direction logical. For self-intersecting tori the range around the tube is narrowed to the
// outer (apple) or inner (lemon) part.

#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/surfaces/OdGeTorus.h"

namespace ACIS {

class TorusDef : public SurfaceDef {
public:
  explicit TorusDef(File* file);
  ~TorusDef() override;

  // Centre, axis, R, r, from version 103 the reference direction (a zero one is replaced by a
  // perpendicular of the axis) and the v-direction logical, then the ranges.
  void read(AUXStreamIn& in) override;
  // The axis and the reference direction are written unit length.
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // 32.
  OdInt32 surfaceType() const override;
  // Through the nearest point of the tube's centre circle; false on the axis or on that circle
  // (within 1e-6).
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  // The tube circle revolved about the axis (the ranges are not used); false when the revolution
  // cannot be built.
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  const OdGeSurface* geSurface() const override;

  const OdGeTorus& torus() const { return m_torus; }
  // Takes the torus and narrows its tube range as reading does.
  void setTorus(const OdGeTorus& torus);

private:
  // The tube range of a self-intersecting torus: -d to d (lemon) or d - π to π - d (apple), with
  // d = arccos |R / r|.
  void narrowTubeRange();

  OdGeTorus m_torus;
  AUXLogicalVDir m_vReversed;
};

} // namespace ACIS
