#pragma once
// The two curve definitions without a curve: the null curve (the absence of one, written inline
// only, with no fields at all) and the degenerate curve (a curve shrunk to one point).

#include "modeler/acis/definitions/CurveDef.h"

namespace ACIS {

class Null_curveDef : public CurveDef {
public:
  explicit Null_curveDef(File* file);

  // Nothing, not even the interval.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // (0, 0, 0); parameters 0 to 1, periodic with period 1.
  OdGePoint3d evalPoint(double param) const override;
  double startParam() const override;
  double endParam() const override;
  bool isPeriodic() const override;
  double period() const override;
  // ABException 6.
  double paramOf(const OdGePoint3d& point) const override;
  // False and null: there is no curve.
  bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const override;
  const OdGeNurbCurve3d* nurbsCurve() const override;
  OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const override;
};

class Degenerate_curveDef : public CurveDef {
public:
  // At the origin, with an unbounded interval.
  explicit Degenerate_curveDef(File* file);

  // The point, then the interval.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // Points, parameters and the period throw ABException 5; not periodic.
  OdGePoint3d evalPoint(double param) const override;
  double startParam() const override;
  double endParam() const override;
  bool isPeriodic() const override;
  double period() const override;
  double paramOf(const OdGePoint3d& point) const override;
  // False and null: there is no curve.
  bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const override;
  const OdGeNurbCurve3d* nurbsCurve() const override;
  OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const override;

  const OdGePoint3d& position() const { return m_position; }
  void setPosition(const OdGePoint3d& position) { m_position = position; }

private:
  OdGePoint3d m_position;
};

} // namespace ACIS
