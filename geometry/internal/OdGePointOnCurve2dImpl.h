#pragma once
// A parameter bound to a public 2d curve: how the closest-point operations of the 2d curves hand
// back their results.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGePointEnt2dImpl.h"

class OdGeCurve2d;

class OdGePointOnCurve2dImpl : public OdGePointEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  // No curve, parameter 0.
  OdGePointOnCurve2dImpl() = default;
  OdGePointOnCurve2dImpl(const OdGeCurve2d* curve, double param)
      : m_curve(curve), m_parameter(param) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Shares the curve.
  OdGeEntity2dImpl* copy() const override;
  // Same kind, parameters within equalPoint and curves equal by their own test; false when either
  // point has no curve.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  OdGePoint2d point2d() const override;

  // The curve is not owned.
  virtual const OdGeCurve2d* curve() const;
  virtual double parameter() const;
  // Without a curve: OdGeContext::errorFunc gets 254 and the answer is the origin.
  virtual OdGePoint2d point() const;
  virtual OdGePoint2d point(double param);
  virtual OdGePoint2d point(const OdGeCurve2d& curve, double param);
  // Derivatives, singularity and curvature are not provided.
  virtual OdGeVector2d deriv(int order) const;
  virtual OdGeVector2d deriv(int order, double param);
  virtual OdGeVector2d deriv(int order, const OdGeCurve2d& curve, double param);
  virtual bool isSingular(const OdGeTol& tol) const;
  virtual bool curvature(double& value);
  virtual bool curvature(double param, double& value);
  virtual OdGePointOnCurve2dImpl& setCurve(const OdGeCurve2d& curve);
  virtual OdGePointOnCurve2dImpl& setParameter(double param);

private:
  const OdGeCurve2d* m_curve = nullptr;
  double m_parameter = 0.0;
};
