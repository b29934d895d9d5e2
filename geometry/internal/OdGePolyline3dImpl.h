#pragma once
// A chain of straight segments through its vertices, parameterised by arc length from the first
// vertex. Besides the public polyline it is the approximation through which the generic curve
// algorithms answer planarity, linearity, area and the box of any curve.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSplineEnt3dImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGePolyline3dImpl : public OdGeSplineEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  // No vertices, an unbounded interval.
  OdGePolyline3dImpl() = default;
  OdGePolyline3dImpl(const OdGePolyline3dImpl&) = default;
  // Shares the array's buffer.
  explicit OdGePolyline3dImpl(const OdGePoint3dArray& vertices);
  OdGePolyline3dImpl(OdInt32 count, const OdGePoint3d* vertices);
  // The curve's sample points over its whole interval; an unbounded curve reports 5 and leaves
  // the polyline empty.
  OdGePolyline3dImpl(const OdGeCurve3dImpl& curve, double approxEps);
  // Shares the other's arrays.
  OdGePolyline3dImpl& operator=(const OdGePolyline3dImpl& other);

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind, counts, vertices within the tolerance and segment lengths within equalPoint.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeSplineEnt3dImpl::getInterval;
  // The box of the vertices; OdError_InvalidIndex without vertices.
  OdGeBoundBlock3d orthoBoundBlock() const override;
  using OdGeSplineEnt3dImpl::orthoBoundBlock;
  // The arc length to the nearest point of the chain; OdError_InvalidIndex below two vertices.
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // The last vertex is not tested.
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  // to - from: the parameter is the arc length.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeSplineEnt3dImpl::length;
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  // The area of the planar outline between the two parameters (the whole outline for equal
  // ones).
  bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // A negative count leaves the derivative array as it is.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  // The points at the two parameters and the vertices between them; approxEps is not used.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeSplineEnt3dImpl::appendSamplePoints;

  virtual int numFitPoints() const;
  // OdError_InvalidIndex outside [0, numFitPoints).
  virtual OdGePoint3d fitPointAt(int index) const;
  // Out of range: OdGeContext::errorFunc gets 5, then OdError_InvalidIndex. The lengths and the
  // interval are not recomputed.
  virtual OdGeSplineEnt3dImpl& setFitPointAt(int index, const OdGePoint3d& point);

  // The segment lengths and the interval [0, total length].
  void computeLengths();
  // The point at the arc length, and the index of its segment.
  OdGePoint3d segmentPointAt(double param, int& segment) const;

  const OdGePoint3dArray& vertices() const { return m_vertices; }
  const OdGeDoubleArray& lengths() const { return m_lengths; }

private:
  OdGeInterval m_interval{1e-12};
  OdGePoint3dArray m_vertices;
  OdGeDoubleArray m_lengths;
};

// The longest running sum of the turn cross products (p[i] - p[i-1]) × (p[i+1] - p[i]); zero
// below three points.
OdGeVector3d polygonNormal(const OdGePoint3dArray& points);
// Half the length of the fan sum of (p[i] - p[0]) × (p[i+1] - p[0]); 0 for one or two points,
// OdError_InvalidIndex for none.
double polygonArea(const OdGePoint3dArray& points);
