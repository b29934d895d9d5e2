#pragma once
// The cone definition: a base ellipse and the sine and cosine of the half angle. It also holds
// cylinders (sine 0), elliptical cones and cylinders (a base ellipse that is not a circle) and,
// with cosine 0, planes.

#include "modeler/acis/curves/EllipseDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class ConeDef : public SurfaceDef {
public:
  // A unit base circle, sine -1, cosine 0, u scale 1.
  explicit ConeDef(File* file);
  ~ConeDef() override;

  // The base ellipse (with its interval from version 106), sine, cosine, from version 400 the u
  // scale (below: the major radius), from version 103 the reversal, then the ranges.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // With tolerance 1e-8: cosine 0 a plane (25); else a cone (33) or elliptical cone (75) when the
  // sine is not 0, a cylinder (31) or elliptical cylinder (76) when it is.
  OdInt32 surfaceType() const override;
  // Asked of the engine surface.
  bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
  // A planar patch when the cosine is 0; otherwise two rows of control points (degree 1 along
  // the cone, the base section's rational quadratic around it) over the u range, which must be
  // bounded. The v range is not used by a cone that is not planar.
  bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
               const OdGeInterval& vRange) const override;
  // The plane, cylinder, cone, elliptical cone or elliptical cylinder of the kind, with an
  // unbounded height and angles from -π to π; made on first use.
  const OdGeSurface* geSurface() const override;

  const EllipseDef& baseEllipse() const { return m_ellipse; }
  double sine() const { return m_sine; }
  double cosine() const { return m_cosine; }
  double uScale() const { return m_uScale; }
  bool isReversed() const { return m_reversal.value(); }
  void set(const OdGeEllipArc3d& base, double sine, double cosine);
  // The section at axial parameter x: its centre moves along the normal by -x·cosine·R, its
  // radii scale by 1 - x·sine.
  OdGeEllipArc3d section(double x) const;
  // c - (R·cosine / sine)·n.
  OdGePoint3d apex() const;

private:
  bool isCylindrical() const;

  EllipseDef m_ellipse;
  double m_sine = -1.0;
  double m_cosine = 0.0;
  double m_uScale = 1.0;
  AUXLogicalReverse m_reversal;
  mutable std::unique_ptr<OdGeSurface> m_surface;
};

} // namespace ACIS
