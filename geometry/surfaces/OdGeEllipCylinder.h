#pragma once
// An elliptical cylinder bounded by a height interval and an angle interval: P(u, v) = origin +
// u·axis + |major|·cos v·majorAxis + minor·sin v·(axis × majorAxis), so u is the height itself.

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"

class OdGeEllipCylinder : public OdGeSurface {
public:
  // The axis is made perpendicular to the major axis; the smaller angle starts; a zero major axis
  // reports 5. The orientation is set with setIsOuterNormal.
  OdGeEllipCylinder(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                    const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                    const OdGeInterval& height, double startAng, double endAng);
  OdGeEllipCylinder(const OdGeEllipCylinder& source);

  // Copies the data in place when both are elliptical cylinders.
  OdGeEllipCylinder& operator=(const OdGeEllipCylinder& cylinder);

  // minor / |major|.
  double radiusRatio() const;
  double minorRadius() const;
  // Signed: negative when the normal points towards the axis (with the flag clear).
  double majorRadius() const;
  OdGePoint3d origin() const;
  void getAngles(double& start, double& end) const;
  void getHeight(OdGeInterval& height) const;
  OdGeVector3d axisOfSymmetry() const;
  OdGeVector3d majorAxis() const;
  bool isOuterNormal() const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;

  OdGeEllipCylinder& setIsOuterNormal(bool isOuterNormal);
  OdGeEllipCylinder& setHeight(const OdGeInterval& height);
  OdGeEllipCylinder& set(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                         const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                         const OdGeInterval& height, double startAng, double endAng);
};
