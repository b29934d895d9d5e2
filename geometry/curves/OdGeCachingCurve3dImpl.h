#pragma once
// The implementation behind OdGeCachingCurve3d: the base curve (not owned) and its samples. The
// sample arrays are shared by copies.

#include "geometry/curves/OdGeBaseCurveRef3dImpl.h"
#include "geometry/entities/OdGeImplPool.h"

class OdGeCachingCurve3dImpl : public OdGeBaseCurveRef3dImpl {
  ODGE_DECLARE_POOLED

public:
  // Samples the base curve over its whole interval with the deviation as approximation
  // tolerance.
  OdGeCachingCurve3dImpl(const OdGeCurve3d& baseCurve, double deviation);
  // Shares the sample arrays and the base curve.
  OdGeCachingCurve3dImpl(const OdGeCachingCurve3dImpl&) = default;
  OdGeCachingCurve3dImpl& operator=(const OdGeCachingCurve3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Base curves equal within tol, the same samples (points within tol, parameters and segment
  // lengths within 1e-10).
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;

  // Edits and the remaining queries: as OdGeBaseCurveRef3dImpl.

  // [first parameter, last parameter]; no samples: OdError_InvalidIndex.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  // Along the polyline; a part of a segment counts in proportion to its parameter span.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // The first derivative is the direction of the segment over its parameter step.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;

private:
  // The segment holding the parameter; `param` is clamped into the sampled range when there are
  // more than two samples (two samples extrapolate). Fewer than two samples, or a parameter
  // outside the range by more than 1e-10: OdError 147.
  OdUInt32 span(double& param) const;
  OdGePoint3d pointInSpan(OdUInt32 span, double param) const;

  OdGePoint3dArray m_points;
  OdGeDoubleArray m_params;
  OdGeDoubleArray m_segmentLengths;
  OdInt32 m_count = 0;
};
