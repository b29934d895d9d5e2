#pragma once
// The common part of the 3d curves read over a base curve that they refer to (not owned): the
// caching and the length-scaled curve. Neither can be edited or asked the queries that would need
// the base curve's own geometry.

#include "geometry/internal/OdGeCurve3dImpl.h"

class OdGeBaseCurveRef3dImpl : public OdGeCurve3dImpl {
public:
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
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;
  using OdGeCurve3dImpl::isOn;
  // Reports 3 through the geometry error hook and answers null.
  OdGeEntity3d* project(const OdGePlaneImpl& plane, const OdGeVector3d& projectDirection,
                        const OdGeTol& tol) const override;

protected:
  explicit OdGeBaseCurveRef3dImpl(const OdGeCurve3d& baseCurve) : m_curve(&baseCurve) {}
  OdGeBaseCurveRef3dImpl(const OdGeBaseCurveRef3dImpl&) = default;
  OdGeBaseCurveRef3dImpl& operator=(const OdGeBaseCurveRef3dImpl&) = default;

  // The same base curve, or equal ones within tol.
  bool hasSameBase(const OdGeBaseCurveRef3dImpl& other, const OdGeTol& tol) const;
  // Throws OdError 3 (not implemented).
  [[noreturn]] static void notProvided();

  const OdGeCurve3d* m_curve;
};
