#pragma once
// The straight-line definition: root + t × direction, the direction kept as read (its length is
// the parameter's unit).

#include "modeler/acis/definitions/CurveDef.h"

#include "geometry/curves/OdGeLine3d.h"

class OdGeLineSeg3d;

namespace ACIS {

class StraightDef : public CurveDef {
public:
  // The line through the origin with a zero direction.
  explicit StraightDef(File* file);

  // Root, direction, then the interval.
  void read(AUXStreamIn& in) override;
  // The root and the direction, then the interval.
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  OdGePoint3d evalPoint(double param) const override;
  // The interval's bounds, infinite where it is unbounded.
  double startParam() const override;
  double endParam() const override;
  bool isPeriodic() const override;
  double period() const override;
  // The distance along the direction in units of its length.
  double paramOf(const OdGePoint3d& point) const override;
  bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const override;
  // ABException 5: a straight keeps no NURBS form.
  const OdGeNurbCurve3d* nurbsCurve() const override;
  // A new segment on the line, over the interval when it is bounded on both sides.
  OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const override;

  const OdGeLine3d& line() const { return m_line; }
  OdGePoint3d root() const;
  // As read or set: the point at parameter 1 minus the root, without the rounding of that
  // difference.
  const OdGeVector3d& direction() const { return m_direction; }
  void set(const OdGePoint3d& root, const OdGeVector3d& direction);

private:
  // The segment from the root along the direction, over [0, 1].
  OdGeLineSeg3d workingSegment() const;

  OdGeLine3d m_line;
  OdGeVector3d m_direction;
};

} // namespace ACIS
