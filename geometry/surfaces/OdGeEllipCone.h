#pragma once
// An elliptical cone: at height u above the base origin the section is the ellipse about
// baseOrigin + u·axis with major radius R + u·sin/|cos| along the major axis and the base's
// radius ratio; P(u, v) is its point at angle v, so u is the height itself.

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"

class OdGeEllipCone : public OdGeSurface {
public:
  // The sine must not be 0 and the major axis not zero (both report 5). The axis is made
  // perpendicular to the major axis; the height is clipped at the apex.
  OdGeEllipCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin,
                double minorRadius, double majorRadius, const OdGeVector3d& axisOfSymmetry,
                const OdGeVector3d& majorAxis, const OdGeInterval& height, double startAng,
                double endAng);
  OdGeEllipCone(const OdGeEllipCone& source);

  // Copies the data in place when both are elliptical cones.
  OdGeEllipCone& operator=(const OdGeEllipCone& cone);

  // minor / major.
  double radiusRatio() const;
  double minorRadius() const;
  double majorRadius() const;
  OdGePoint3d baseCenter() const;
  void getAngles(double& start, double& end) const;
  double halfAngle() const;
  void getHalfAngle(double& cosineAngle, double& sineAngle) const;
  void getHeight(OdGeInterval& height) const;
  OdGeVector3d axisOfSymmetry() const;
  OdGeVector3d majorAxis() const;
  OdGePoint3d apex() const;
  bool isOuterNormal() const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;

  OdGeEllipCone& setHeight(const OdGeInterval& height);
  OdGeEllipCone& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin,
                     double minorRadius, double majorRadius, const OdGeVector3d& axisOfSymmetry,
                     const OdGeVector3d& majorAxis, const OdGeInterval& height, double startAng,
                     double endAng);
};
