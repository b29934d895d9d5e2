#pragma once
// The implementation behind OdGeOffsetCurve3d.

#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeOffsetCurve3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeOffsetCurve3dImpl(const OdGeCurve3d& baseCurve, const OdGeVector3d& planeNormal,
                        double offsetDistance);
  OdGeOffsetCurve3dImpl(const OdGeOffsetCurve3dImpl&) = default;
  OdGeOffsetCurve3dImpl& operator=(const OdGeOffsetCurve3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Shares the base curve.
  OdGeEntity3dImpl* copy() const override;
  // Same kind, base curves equal within tol, normals within tol, distances within 1e-10 and
  // equal intervals.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeCurve3dImpl::isOn;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // The point and up to two derivatives of the offset point; further entries are zero vectors.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  // A zero tangent of the base curve reports 5.
  OdGePoint3d evalPoint(double param) const override;
  // The base curve's samples (the tolerance controls them), each moved onto the offset curve.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

  virtual const OdGeCurve3d* curve() const;
  virtual OdGeVector3d normal() const;
  virtual double offsetDistance() const;
  virtual bool paramDirection() const;
  virtual OdGeMatrix3d transformation() const;
  virtual OdGeOffsetCurve3dImpl& setCurve(const OdGeCurve3d& baseCurve);
  virtual OdGeOffsetCurve3dImpl& setNormal(const OdGeVector3d& planeNormal);
  virtual OdGeOffsetCurve3dImpl& setOffsetDistance(double offsetDistance);

private:
  const OdGeCurve3d* m_curve;
  OdGeVector3d m_normal;
  double m_offsetDistance;
  OdGeInterval m_interval;
};
