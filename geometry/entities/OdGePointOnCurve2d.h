#pragma once
// A parameter on a 2d curve. The curve is not owned: it must outlive the uses of the point.

#include "geometry/entities/OdGePointEnt2d.h"

class OdGeCurve2d;

class OdGePointOnCurve2d : public OdGePointEnt2d {
public:
  // No curve, parameter 0.
  OdGePointOnCurve2d();
  explicit OdGePointOnCurve2d(const OdGeCurve2d& curve, double param = 0.0);
  OdGePointOnCurve2d(const OdGePointOnCurve2d& source);

  OdGePointOnCurve2d& operator=(const OdGePointOnCurve2d& point);

  // Null when none is set.
  const OdGeCurve2d* curve() const;
  double parameter() const;
  // The curve's point at the parameter; without a curve OdGeContext::errorFunc gets 254 (not
  // initialised yet) and the answer is the origin.
  OdGePoint2d point() const;
  // Store the parameter (and the curve) first.
  OdGePoint2d point(double param);
  OdGePoint2d point(const OdGeCurve2d& curve, double param);

  // Derivatives, singularity and curvature are not provided (not implemented).
  OdGeVector2d deriv(int order) const;
  OdGeVector2d deriv(int order, double param);
  OdGeVector2d deriv(int order, const OdGeCurve2d& curve, double param);
  bool isSingular(const OdGeTol& tol = OdGeContext::tol) const;
  bool curvature(double& value);
  bool curvature(double param, double& value);

  OdGePointOnCurve2d& setCurve(const OdGeCurve2d& curve);
  OdGePointOnCurve2d& setParameter(double param);
};
