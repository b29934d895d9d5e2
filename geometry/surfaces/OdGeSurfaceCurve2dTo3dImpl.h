#pragma once
// The curve on a surface. On a closed surface a point has many (u, v) one period apart: the
// inversion brings the surface's answer next to the 2d curve before it inverts the 2d curve.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"

class OdGeCurve2d;
class OdGeSurface;

class OdGeSurfaceCurve2dTo3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  // Copies both.
  OdGeSurfaceCurve2dTo3dImpl(const OdGeCurve2d& curve2d, const OdGeSurface& surface);
  // Fresh copies of the source's curve and surface.
  OdGeSurfaceCurve2dTo3dImpl(const OdGeSurfaceCurve2dTo3dImpl& source);
  OdGeSurfaceCurve2dTo3dImpl& operator=(const OdGeSurfaceCurve2dTo3dImpl& source);
  ~OdGeSurfaceCurve2dTo3dImpl() override;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Not provided.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // Transforms the surface; the 2d curve stays.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  // Not provided: the error hook gets 3 and the answer is false.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeCurve3dImpl::isOn;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  OdGeCurve3dImpl& reverseParam() override;
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve3dImpl::setInterval;
  // The surface's (u, v) of the point (retried with both tolerances × 1e5; 145 through the error
  // hook when that fails too), moved by whole periods next to the 2d curve's box on a closed
  // surface, then the 2d curve's parameter.
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // The points at the ends of the interval are equal under tol.
  bool isClosed(const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // Not provided: the error hook gets 3 and the answer is the origin.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  // A curve whose ends meet (within 1e-4) repeats with its interval's length.
  OdGePoint3d evalPoint(double param) const override;
  // Subdivision at midpoints until neighbouring points are at most approxEps apart (or 1e-10
  // apart in parameter). approxEps not above 1e-10 stands for a hundredth of the largest extent
  // of 10 sample points. OdError 5 unless fromParam < toParam, both finite.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

private:
  // The surface's point at the 2d curve's point, without wrapping.
  OdGePoint3d pointAt(double param) const;
  void subdivide(double from, double to, const OdGePoint3d& fromPoint, const OdGePoint3d& toPoint,
                 const OdGeTol& tol, OdGePoint3dArray& points, OdGeDoubleArray* params) const;

  OdGeCurve2d* m_curve;
  OdGeSurface* m_surface;
};
