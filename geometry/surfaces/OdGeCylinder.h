#pragma once
// A circular cylinder bounded by a height interval along its axis and an angle interval about
// it: P(u, v) = origin + R·(u·axis + cos v·refAxis + sin v·(axis × refAxis)), R the radius, so u is
// the height in multiples of the radius.

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLinearEnt3d;

class OdGeCylinder : public OdGeSurface {
public:
  // The axis is made perpendicular to the reference axis; the smaller angle starts; a zero
  // reference axis reports 5.
  OdGeCylinder(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
               const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
               double endAng);
  OdGeCylinder(const OdGeCylinder& source);

  // Copies the data in place when both are cylinders.
  OdGeCylinder& operator=(const OdGeCylinder& cylinder);

  double radius() const;
  OdGePoint3d origin() const;
  void getAngles(double& start, double& end) const;
  void getHeight(OdGeInterval& height) const;
  // The height of parameter u: radius·u.
  double heightAt(double u) const;
  OdGeVector3d axisOfSymmetry() const;
  OdGeVector3d refAxis() const;
  bool isOuterNormal() const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;

  // Keeps the orientation.
  OdGeCylinder& setRadius(double radius);
  OdGeCylinder& setAngles(double startAng, double endAng);
  OdGeCylinder& setHeight(const OdGeInterval& height);
  OdGeCylinder& setIsOuterNormal(bool isOuterNormal);
  OdGeCylinder& set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                    const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
                    double endAng);
  OdGeCylinder& set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry);

  // Up to two points of the line, ray or segment on the patch; unused points are the origin.
  bool intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     const OdGeTol& tol = OdGeContext::tol) const;
};
