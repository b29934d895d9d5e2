#pragma once
// The spline surface definition: a reversal and a spline-surface subtype object (Spl_sur), which
// gives the surface as an engine surface of its own or as its B-spline surface.

#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class SUBTYPE_OBJECT;

class SplineDef : public SurfaceDef {
public:
  explicit SplineDef(File* file);
  ~SplineDef() override;

  // From version 103 the reversal, the subtype object, then the ranges.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // 51.
  OdInt32 surfaceType() const override;
  // The subtype's own engine surface when it makes one; else the B-spline surface wrapped as
  // every definition's; null without either.
  OdGeSurface* createGeSurface() const override;
  // Always false.
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  // The subtype's B-spline surface (the ranges are not used); false without one.
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  // A copy of the subtype's B-spline surface, kept by the definition; null without one.
  const OdGeSurface* geSurface() const override;

  bool reversal() const { return m_reversal.value(); }
  void setReversal(bool reversed) { m_reversal.setValue(reversed); }
  // ABException 6 when a subtype is held already. The file owns subtype objects.
  void setSubtype(SUBTYPE_OBJECT* subtype);
  SUBTYPE_OBJECT* subtype() const { return m_subtype; }
  // The subtype's B-spline surface, or null (also for a subtype of another kind).
  const OdGeNurbSurface* nurbsSurface() const;

private:
  AUXLogicalReverse m_reversal;
  SUBTYPE_OBJECT* m_subtype = nullptr;
  mutable std::unique_ptr<OdGeNurbSurface> m_nurbs;
};

} // namespace ACIS
