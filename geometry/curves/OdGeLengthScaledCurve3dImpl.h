#pragma once
// The implementation behind OdGeLengthScaledCurve3d: the base curve (not owned) and the factor
// its lengths are read with.

#include "geometry/curves/OdGeBaseCurveRef3dImpl.h"
#include "geometry/entities/OdGeImplPool.h"

class OdGeLengthScaledCurve3dImpl : public OdGeBaseCurveRef3dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeLengthScaledCurve3dImpl(const OdGeCurve3d& baseCurve, double lengthScale)
      : OdGeBaseCurveRef3dImpl(baseCurve), m_lengthScale(lengthScale) {}
  OdGeLengthScaledCurve3dImpl(const OdGeLengthScaledCurve3dImpl&) = default;
  OdGeLengthScaledCurve3dImpl& operator=(const OdGeLengthScaledCurve3dImpl&) = default;

  OdGeEntity3dImpl* copy() const override;
  // Another length-scaled curve with an equal base curve and a scale within 1e-10.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // These throw OdError 3 (not implemented), as do the other queries of the base class.
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;

  // The base curve's.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  // The base curve's length times the scale.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  // The base curve's parameter at length / scale.
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;

private:
  double m_lengthScale;
};
