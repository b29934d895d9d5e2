#pragma once
// The null surface definition: the absence of a surface, written inline only, with no fields at
// all.

#include "modeler/acis/definitions/SurfaceDef.h"

namespace ACIS {

class Null_surfaceDef : public SurfaceDef {
public:
  explicit Null_surfaceDef(File* file);

  // Nothing, not even the ranges.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // 60; no surface, no projection, no NURBS form.
  OdInt32 surfaceType() const override;
  OdGeSurface* createGeSurface() const override;
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  const OdGeSurface* geSurface() const override;
};

} // namespace ACIS
