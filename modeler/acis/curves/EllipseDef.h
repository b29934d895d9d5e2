#pragma once
// The ellipse definition: centre, normal, major axis (its length the major radius) and the ratio
// of the minor radius to the major. The parameter is the angle: centre + R cos t · major + r sin t
// · minor, minor = normal × major. Circles and circular arcs are ellipses of ratio 1.

#include "modeler/acis/definitions/CurveDef.h"

#include "geometry/curves/OdGeEllipArc3d.h"

#include <memory>

namespace ACIS {

class EllipseDef : public CurveDef {
public:
  // A unit circle about the z axis.
  explicit EllipseDef(File* file);
  ~EllipseDef() override;

  // Centre, normal, major axis, ratio, then the interval. A zero major axis, or a normal along
  // it, throws ABException 2.
  void read(AUXStreamIn& in) override;
  // Centre, normal, major axis, ratio, then the interval: as read, or for an arc set from engine
  // geometry its unit normal, unit major axis × major radius and minor / major radius.
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  OdGePoint3d evalPoint(double param) const override;
  // 0 and 2π; periodic with period 2π.
  double startParam() const override;
  double endParam() const override;
  bool isPeriodic() const override;
  double period() const override;
  double paramOf(const OdGePoint3d& point) const override;
  // The arc over the interval when it is bounded on both sides, else over 0 to 2π.
  bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const override;
  // Over the definition's own interval when it is bounded on both sides, else over -π to π;
  // built once and kept.
  const OdGeNurbCurve3d* nurbsCurve() const override;
  // A copy of the arc, its angles the interval's bounds when it is bounded on both sides.
  OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const override;

  OdGeVector3d majorAxis() const;
  OdGeVector3d minorAxis() const;
  OdGeVector3d normal() const;
  const OdGeEllipArc3d& arc() const { return m_arc; }
  // A copy of the arc, angles included; the kept NURBS form is dropped.
  void setArc(const OdGeEllipArc3d& arc);

private:
  OdGeEllipArc3d m_arc;
  mutable std::unique_ptr<OdGeNurbCurve3d> m_nurbs;
  // The values the arc was built from, written back unchanged so that a write of what was read
  // gives the same numbers.
  OdGeVector3d m_normal;
  OdGeVector3d m_major;
  double m_ratio = 1.0;
};

} // namespace ACIS
