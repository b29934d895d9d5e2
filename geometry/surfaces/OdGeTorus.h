#pragma once
// A torus patch: the tube circle of the minor radius swept along the major circle about the axis
// of symmetry. u is the angle around the tube, v the angle around the axis, measured from the
// reference axis. The point is C + |minor|·(cos u·d + sin u·axis), C the major circle's point at
// v and d the unit direction from the centre to C (turned round for the inner part of a spindle
// torus).

#include "geometry/surfaces/OdGeSurface.h"

class OdGeLinearEnt3d;

class OdGeTorus : public OdGeSurface {
public:
  // Major radius 1 about the z axis through the origin, minor radius 0.5, u and v from -pi to pi.
  OdGeTorus();
  OdGeTorus(const OdGeTorus& source);
  // Both ranges -pi to pi; the reference axis is the axis's perpendicular vector.
  OdGeTorus(double majorRadius, double minorRadius, const OdGePoint3d& center,
            const OdGeVector3d& axisOfSymmetry);
  OdGeTorus(double majorRadius, double minorRadius, const OdGePoint3d& center,
            const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis, double startAngleU,
            double endAngleU, double startAngleV, double endAngleV);

  // Copies the data in place when both are tori.
  OdGeTorus& operator=(const OdGeTorus& torus);

  double majorRadius() const;
  // Negative when the normal points towards the tube's centre circle.
  double minorRadius() const;
  void getAnglesInU(double& start, double& end) const;
  void getAnglesInV(double& start, double& end) const;
  OdGePoint3d center() const;
  OdGeVector3d axisOfSymmetry() const;
  OdGeVector3d refAxis() const;
  bool isOuterNormal() const;

  OdGeTorus& setMajorRadius(double radius);
  OdGeTorus& setMinorRadius(double radius);
  OdGeTorus& setAnglesInU(double start, double end);
  OdGeTorus& setAnglesInV(double start, double end);
  OdGeTorus& set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                 const OdGeVector3d& axisOfSymmetry);
  OdGeTorus& set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                 const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                 double startAngleU, double endAngleU, double startAngleV, double endAngleV);

  // Up to four points of the line, ray or segment on the patch, in the order of the roots of the
  // intersection quartic; unused points are the origin.
  bool intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     OdGePoint3d& p3, OdGePoint3d& p4, const OdGeTol& tol = OdGeContext::tol) const;

  // Shape tests on the signed minor radius, with a band of 1e-10.
  bool isSpindleInnerPart() const;
  bool isSpindleOuterPart() const;
  bool isHornTorus() const;
  bool isRingTorus() const;
  bool isDegenerateShape() const;
  bool isRingShaped() const;
};
