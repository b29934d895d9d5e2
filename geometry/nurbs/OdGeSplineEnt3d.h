#pragma once
// Base of the public 3d splines. Its queries forward to the implementation; a class that does not
// provide one reports not implemented.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeKnotVector;

class OdGeSplineEnt3d : public OdGeCurve3d {
public:
  OdGeSplineEnt3d(const OdGeSplineEnt3d& source) = default;
  OdGeSplineEnt3d& operator=(const OdGeSplineEnt3d& spline);

  bool isRational() const;
  int degree() const;
  int order() const;
  int numKnots() const;
  // The knots held by the implementation; the next call or change of the curve refills them.
  const OdGeKnotVector& knots() const;
  int numControlPoints() const;
  int continuityAtKnot(int index, const OdGeTol& tol = OdGeContext::tol) const;
  double startParam() const;
  double endParam() const;
  OdGePoint3d startPoint() const;
  OdGePoint3d endPoint() const;
  bool hasFitData() const;
  double knotAt(int index) const;
  OdGeSplineEnt3d& setKnotAt(int index, double value);
  OdGePoint3d controlPointAt(int index) const;
  OdGeSplineEnt3d& setControlPointAt(int index, const OdGePoint3d& point);

protected:
  explicit constexpr OdGeSplineEnt3d(OdGeEntity3dImpl* impl) : OdGeCurve3d(impl) {}
};
