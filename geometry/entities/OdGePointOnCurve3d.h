#pragma once
// A parameter on a 3d curve. The curve is not owned: it must outlive the uses of the point.

#include "geometry/entities/OdGePointEnt3d.h"

class OdGeCurve3d;

class OdGePointOnCurve3d : public OdGePointEnt3d {
public:
  // No curve, parameter 0.
  OdGePointOnCurve3d();
  explicit OdGePointOnCurve3d(const OdGeCurve3d& curve, double param = 0.0);
  OdGePointOnCurve3d(const OdGePointOnCurve3d& source);

  OdGePointOnCurve3d& operator=(const OdGePointOnCurve3d& point);

  // Null when none is set.
  const OdGeCurve3d* curve() const;
  double parameter() const;
  // The curve's point at the parameter; without a curve OdGeContext::errorFunc gets 254 (not
  // initialised yet) and the answer is the origin.
  OdGePoint3d point() const;
  // Store the parameter (and the curve) first.
  OdGePoint3d point(double param);
  OdGePoint3d point(const OdGeCurve3d& curve, double param);

  // Derivatives, singularity and curvature are not provided (not implemented).
  OdGeVector3d deriv(int order) const;
  OdGeVector3d deriv(int order, double param);
  OdGeVector3d deriv(int order, const OdGeCurve3d& curve, double param);
  bool isSingular(const OdGeTol& tol = OdGeContext::tol) const;
  bool curvature(double& value);
  bool curvature(double param, double& value);

  OdGePointOnCurve3d& setCurve(const OdGeCurve3d& curve);
  OdGePointOnCurve3d& setParameter(double param);
};
