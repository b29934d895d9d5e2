#pragma once
// The 3d point entities: a base without a point of its own, a position given by its coordinates
// and a parameter bound to a public 3d curve (how the closest-point operations of the curves
// report their results).

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeEntity3dImpl.h"

class OdGeCurve3d;

class OdGePointEnt3dImpl : public OdGeEntity3dImpl {
public:
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Reports not implemented and answers null.
  OdGeEntity3dImpl* copy() const override;

  // Reports not implemented and answers the origin.
  virtual OdGePoint3d point3d() const;
  operator OdGePoint3d() const { return point3d(); }
};

class OdGePosition3dImpl : public OdGePointEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGePosition3dImpl() = default;
  explicit OdGePosition3dImpl(const OdGePoint3d& point) : m_point(point) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind and the points within equalPoint.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  OdGePoint3d point3d() const override;

  virtual OdGePosition3dImpl& set(double x, double y, double z);
  virtual OdGePosition3dImpl& set(const OdGePoint3d& point);

private:
  OdGePoint3d m_point;
};

class OdGePointOnCurve3dImpl : public OdGePointEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  // No curve, parameter 0.
  OdGePointOnCurve3dImpl() = default;
  OdGePointOnCurve3dImpl(const OdGeCurve3d* curve, double param)
      : m_curve(curve), m_parameter(param) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind, parameters within equalPoint and equal curves (or both without one).
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  OdGePoint3d point3d() const override;

  // The curve is not owned.
  virtual const OdGeCurve3d* curve() const;
  virtual double parameter() const;
  // Without a curve: OdGeContext::errorFunc gets 254 and the answer is the origin.
  virtual OdGePoint3d point() const;
  virtual OdGePoint3d point(double param);
  virtual OdGePoint3d point(const OdGeCurve3d& curve, double param);
  // Derivatives, singularity and curvature are not provided.
  virtual OdGeVector3d deriv(int order) const;
  virtual OdGeVector3d deriv(int order, double param);
  virtual OdGeVector3d deriv(int order, const OdGeCurve3d& curve, double param);
  virtual bool isSingular(const OdGeTol& tol) const;
  virtual bool curvature(double& value);
  virtual bool curvature(double param, double& value);
  virtual OdGePointOnCurve3dImpl& setCurve(const OdGeCurve3d& curve);
  virtual OdGePointOnCurve3dImpl& setParameter(double param);

private:
  const OdGeCurve3d* m_curve = nullptr;
  double m_parameter = 0.0;
};
