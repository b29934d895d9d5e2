#pragma once
// A circular cone given by its base circle, the cosine and sine of its half angle, a height
// interval along the axis and an angle interval about it. With w(v) the reference axis turned by
// v about the axis: P(u, v) = baseCenter + r·w(v) + r·u·(sin·w(v) + cos·axis), so u runs along
// the rulings in multiples of the base radius and the apex is u = -1/sin.

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLinearEnt3d;

class OdGeCone : public OdGeSurface {
public:
  // The sine must not be 0 and the reference axis not zero (both report 5). The axis is made
  // perpendicular to the reference axis; the height is clipped at the apex.
  OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter, double baseRadius,
           const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
           const OdGeInterval& height, double startAng, double endAng);
  OdGeCone(const OdGeCone& source);

  // Copies the data in place when both are cones.
  OdGeCone& operator=(const OdGeCone& cone);

  double baseRadius() const;
  OdGePoint3d baseCenter() const;
  void getAngles(double& start, double& end) const;
  double halfAngle() const;
  void getHalfAngle(double& cosineAngle, double& sineAngle) const;
  void getHeight(OdGeInterval& height) const;
  double heightAt(double u) const;
  OdGeVector3d axisOfSymmetry() const;
  OdGeVector3d refAxis() const;
  OdGePoint3d apex() const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;
  bool isOuterNormal() const;

  OdGeCone& setBaseRadius(double radius);
  OdGeCone& setAngles(double startAng, double endAng);
  OdGeCone& setHeight(const OdGeInterval& height);
  OdGeCone& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                double baseRadius, const OdGeVector3d& axisOfSymmetry);
  OdGeCone& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                double baseRadius, const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                const OdGeInterval& height, double startAng, double endAng);

  // Not implemented for cones.
  bool intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     const OdGeTol& tol = OdGeContext::tol) const;
};
