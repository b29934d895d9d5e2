#pragma once
// A sphere or a patch of one, parameterised by latitude u and longitude v: the point is
// center + r·cos u·cos v·refAxis + r·sin u·northAxis - r·cos u·sin v·(refAxis × northAxis).

#include "geometry/surfaces/OdGeSurface.h"

class OdGeLinearEnt3d;

class OdGeSphere : public OdGeSurface {
public:
  // Radius 1 about the origin, north along y, reference along x.
  OdGeSphere();
  OdGeSphere(const OdGeSphere& source);
  OdGeSphere(double radius, const OdGePoint3d& center);
  OdGeSphere(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
             const OdGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
             double endAngleV);

  // Copies the data in place when both are spheres.
  OdGeSphere& operator=(const OdGeSphere& sphere);

  // Negative when the normal is reversed.
  double radius() const;
  OdGePoint3d center() const;
  void getAnglesInU(double& start, double& end) const;
  void getAnglesInV(double& start, double& end) const;
  OdGeVector3d northAxis() const;
  OdGeVector3d refAxis() const;
  OdGePoint3d northPole() const;
  OdGePoint3d southPole() const;
  bool isOuterNormal() const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;

  OdGeSphere& setRadius(double radius);
  OdGeSphere& setAnglesInU(double start, double end);
  OdGeSphere& setAnglesInV(double start, double end);
  OdGeSphere& set(double radius, const OdGePoint3d& center);
  OdGeSphere& set(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                  const OdGeVector3d& refAxis, double startAngleU, double endAngleU,
                  double startAngleV, double endAngleV);

  // The points of the supporting line of a line, ray or segment.
  bool intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                     OdGePoint3d& point2, const OdGeTol& tol = OdGeContext::tol) const;
};
