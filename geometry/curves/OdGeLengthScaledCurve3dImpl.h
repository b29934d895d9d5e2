#pragma once
// The implementation behind OdGeLengthScaledCurve3d: the base curve (not owned) and the factor
// its lengths are read with.

#include "geometry/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"

class OdGeLengthScaledCurve3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeLengthScaledCurve3dImpl(const OdGeCurve3d& baseCurve, double lengthScale)
      : m_curve(&baseCurve), m_lengthScale(lengthScale) {}
  OdGeLengthScaledCurve3dImpl(const OdGeLengthScaledCurve3dImpl&) = default;
  OdGeLengthScaledCurve3dImpl& operator=(const OdGeLengthScaledCurve3dImpl&) = default;

  OdGeEntity3dImpl* copy() const override;
  // Another length-scaled curve with an equal base curve and a scale within 1e-10.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // These throw OdError 3 (not implemented).
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  OdGeCurve3dImpl& reverseParam() override;
  bool setInterval(const OdGeInterval& interval) override;
  OdGeCurve3dImpl& setInterval() override;
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  bool isPeriodic(double& period) const override;
  void getSplitCurves(double param, OdGeCurve3d*& piece1, OdGeCurve3d*& piece2) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;
  using OdGeCurve3dImpl::isOn;

  // The base curve's.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  // The base curve's length times the scale.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  // The base curve's parameter at length / scale.
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  // Reports 3 through the geometry error hook and answers null.
  OdGeEntity3d* project(const OdGePlaneImpl& plane, const OdGeVector3d& projectDirection,
                        const OdGeTol& tol) const override;

private:
  const OdGeCurve3d* m_curve;
  double m_lengthScale;
};
