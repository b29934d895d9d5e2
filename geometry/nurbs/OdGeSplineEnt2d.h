#pragma once
// Base of the public 2d splines (the polyline and the NURBS curve). Its queries forward to the
// implementation; a class that does not provide one reports not implemented.

#include "geometry/curves/OdGeCurve2d.h"

class OdGeKnotVector;

class OdGeSplineEnt2d : public OdGeCurve2d {
public:
  OdGeSplineEnt2d(const OdGeSplineEnt2d& source) = default;
  OdGeSplineEnt2d& operator=(const OdGeSplineEnt2d& spline);

  bool isRational() const;
  int degree() const;
  int order() const;
  int numKnots() const;
  OdGeKnotVector knots() const;
  int numControlPoints() const;
  int continuityAtKnot(int index, const OdGeTol& tol = OdGeContext::tol) const;
  double startParam() const;
  double endParam() const;
  OdGePoint2d startPoint() const;
  OdGePoint2d endPoint() const;
  bool hasFitData() const;
  double knotAt(int index) const;
  OdGeSplineEnt2d& setKnotAt(int index, double value);
  OdGePoint2d controlPointAt(int index) const;
  OdGeSplineEnt2d& setControlPointAt(int index, const OdGePoint2d& point);

protected:
  explicit constexpr OdGeSplineEnt2d(OdGeEntity2dImpl* impl) : OdGeCurve2d(impl) {}
};
