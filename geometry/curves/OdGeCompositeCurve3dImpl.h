#pragma once
// The implementation behind OdGeCompositeCurve3d: the members, their lengths and intervals as of
// the last update, and the composite's own interval ([0, total length] after every update;
// setInterval may replace it without changing the mapping of parameters).

#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeCompositeCurve3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  // No members, the interval [0, 0].
  OdGeCompositeCurve3dImpl();
  // Shares the array; then update.
  explicit OdGeCompositeCurve3dImpl(const OdGeCurve3dSharedPtrArray& curves);
  // Clones every member.
  OdGeCompositeCurve3dImpl(const OdGeCompositeCurve3dImpl& source);
  OdGeCompositeCurve3dImpl& operator=(const OdGeCompositeCurve3dImpl&) = delete;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind and count, members equal within tol, lengths and intervals within 1e-10.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // Every member, then update.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  using OdGeCurve3dImpl::isOn;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  // The members in reverse order, each reversed; then update.
  OdGeCurve3dImpl& reverseParam() override;
  // A bounded interval replaces the own one; an unbounded one is refused.
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve3dImpl::setInterval;
  // The nearest member's answer (the earlier one on a tie) as a composite parameter. No members:
  // OdError_InvalidIndex.
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // toParam - fromParam: the parameter is the length.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // The member's point and derivatives with respect to its own parameter.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  // Each member in the range appends its own samples, so a joint point comes twice; the
  // parameters appended are composite parameters.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

  virtual void getCurveList(OdGeCurve3dSharedPtrArray& curveList) const;
  virtual OdGeCompositeCurve3dImpl& setCurveList(const OdGeCurve3d* const* curves, int count);
  virtual OdGeCompositeCurve3dImpl& setCurveList(const OdGeCurve3dSharedPtrArray& curveList);
  virtual double globalToLocalParam(double param, int& segNum) const;
  virtual double localToGlobalParam(double param, int segNum) const;

private:
  // Lengths, member intervals and the own interval from the members.
  void update();
  // Into [lower, upper] by whole totals when the composite is closed.
  double wrapParam(double param, double lower, double upper) const;
  double totalLength() const;

  OdGeCurve3dSharedPtrArray m_curves;
  OdGeDoubleArray m_lengths;
  OdArray<OdGeInterval, OdMemoryAllocator<OdGeInterval>> m_intervals;
  OdGeInterval m_interval;
};
