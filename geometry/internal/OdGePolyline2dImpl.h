#pragma once
// 2d chains of straight and circular segments given by vertices and bulges. Segment i runs from
// vertex i to vertex i + 1 with bulge i (missing bulges count as 0); a bulge b above 1e-10 in
// magnitude makes it the arc with tan(sweep / 4) = b, counter-clockwise for b > 0. The parameter
// is the arc length from the first vertex. When the chain is closed, the segment from the last
// vertex back to the first (bulge index count - 1) belongs to it: for a polyline closed means
// that the first and last vertices are equal, so that segment has no length; a segment chain
// keeps a flag of its own and gets a real closing segment.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSplineEnt2dImpl.h"

// The segment chain has a kind without a name.
inline constexpr OdGeEntityKind kSegmentChain2dKind = static_cast<OdGeEntityKind>(36);

class OdGePolyline2dImpl : public OdGeSplineEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  // No vertices, no bulges.
  OdGePolyline2dImpl() = default;
  // Shares both arrays.
  OdGePolyline2dImpl(const OdGePolyline2dImpl&) = default;
  OdGePolyline2dImpl& operator=(const OdGePolyline2dImpl&) = default;
  // The curve's sample points over its whole range, no bulges. A range unbounded at either end
  // reports 5 and leaves the polyline empty.
  OdGePolyline2dImpl(const OdGeCurve2dImpl& curve, double approxEps);

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Same kind, bulges within equalPoint, vertices within the tolerance, counts equal.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // Every vertex as a point; a mirroring matrix negates every bulge, so the outline keeps its
  // shape.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;

  // [0, total length].
  void getInterval(OdGeInterval& interval) const override;
  using OdGeSplineEnt2dImpl::getInterval;
  // The arc length to the first segment holding the point; a point on no segment must be the
  // last vertex (otherwise 5 is reported) and gets the total length.
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const override;
  // An empty polyline is closed; otherwise the first and last vertices are equal within tol.
  bool isClosed(const OdGeTol& tol) const override;
  // Every segment straight and every vertex within equalPoint of the line through the first
  // vertex and the last one (or, when those coincide, the first vertex apart from the first).
  bool isLinear(OdGeLine2d& line, const OdGeTol& tol) const override;
  // Start equal to end, or the whole range: the area of the whole outline. Otherwise the area of
  // the sub-chain between the two parameters closed by its chord; false when it cannot be cut.
  bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint2d& point) const override;
  bool hasEndPoint(OdGePoint2d& point) const override;
  // Parameters beyond the end wrap around a closed chain; a negative parameter or one beyond the
  // end of an open chain reports 5 and gives the first or the last vertex.
  OdGePoint2d evalPoint(double param) const override;
  using OdGeSplineEnt2dImpl::evalPoint;
  // Each segment appends its own points (arcs by the arc sampler, straight segments their two
  // ends), so a vertex between two segments appears twice. Equal parameters sample the whole
  // chain.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;
  using OdGeSplineEnt2dImpl::appendSamplePoints;

  // 0 without vertices, else the parameters of the first and the last vertex.
  double startParam() const override;
  double endParam() const override;
  // OdError_InvalidIndex without vertices.
  OdGePoint2d startPoint() const override;
  OdGePoint2d endPoint() const override;

  virtual int numFitPoints() const;
  // OdError_InvalidIndex outside [0, numFitPoints).
  virtual OdGePoint2d fitPointAt(int index) const;
  // Out of range: OdGeContext::errorFunc gets 5 and nothing changes.
  virtual OdGeSplineEnt2dImpl& setFitPointAt(int index, const OdGePoint2d& point);

  // The arrays themselves, for filling in place.
  OdGeDoubleArray& bulges() { return m_bulges; }
  const OdGeDoubleArray& bulges() const { return m_bulges; }
  OdGePoint2dArray& vertices() { return m_points; }
  const OdGePoint2dArray& vertices() const { return m_points; }
  // Any bulge outside ±1e-10.
  bool hasBulges() const;

private:
  OdGeDoubleArray m_bulges;
  OdGePoint2dArray m_points;
};

class OdGeSegmentChain2dImpl : public OdGePolyline2dImpl {
  ODGE_DECLARE_POOLED

public:
  // Empty and open.
  OdGeSegmentChain2dImpl() = default;
  OdGeSegmentChain2dImpl(const OdGeSegmentChain2dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Same kind and flag, then as a polyline.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The stored flag; the tolerance plays no part.
  bool isClosed(const OdGeTol& tol) const override;

  void setClosed(bool closed) { m_closed = closed; }

private:
  bool m_closed = false;
};
