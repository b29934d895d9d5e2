#pragma once
// The 3d linear entities: a base that stores a point (parameter 0) and a direction vector
// (parameter 1, never normalised when stored) and implements the line geometry once, and the
// unbounded line, the segment (with a parameter interval) and the ray.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLinearEnt3d;
class OdGePlanarEntImpl;

class OdGeLinearEnt3dImpl : public OdGeCurve3dImpl {
public:
  // Origin and direction zero.
  constexpr OdGeLinearEnt3dImpl() = default;
  constexpr OdGeLinearEnt3dImpl(const OdGePoint3d& origin, const OdGeVector3d& direction)
      : m_origin(origin), m_direction(direction) {}
  constexpr OdGeLinearEnt3dImpl(const OdGeLinearEnt3dImpl&) = default;
  OdGeLinearEnt3dImpl& operator=(const OdGeLinearEnt3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind, origins within the tolerance, directions component-wise within the global
  // equalVector (whatever tolerance is given).
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The origin as a point, the direction by the 3x3 part.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  // On the carrier line: within equalPoint of it. A zero direction compares with the origin.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;

  // The foot of the perpendicular, clamped to the interval.
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::closestPointTo;
  // The box of the origin and origin + direction.
  OdGeBoundBlock3d orthoBoundBlock() const override;
  using OdGeCurve3dImpl::orthoBoundBlock;
  bool isOn(double param, const OdGeTol& tol) const override;
  // param is paramOf(point) when on, else 0.
  bool isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const override;
  // ((point - origin)·direction)/|direction|², not clamped; 0 for a zero direction.
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  // derivatives[0] = direction, the others zero; a negative count counts as 0.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  // Exactly the two points at fromParam and toParam.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

  // Lying on a plane: not provided.
  virtual bool isOn(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  // The plane's intersection with this entity.
  virtual bool intersectWith(const OdGePlanarEntImpl& plane, OdGePoint3d& point,
                             const OdGeTol& tol) const;
  // Parallel or coincident entities do not intersect; skew ones neither.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, OdGePoint3d& point,
                             const OdGeTol& tol) const;
  // Not provided.
  virtual bool projIntersectWith(const OdGeLinearEnt3dImpl& line,
                                 const OdGeVector3d& projectDirection, OdGePoint3d& pointOnThis,
                                 OdGePoint3d& pointOnOther, const OdGeTol& tol) const;
  // Provided by the segment only; the overlap entity is never written.
  virtual bool overlap(const OdGeLinearEnt3dImpl& line, OdGeLinearEnt3d*& overlap,
                       const OdGeTol& tol) const;
  // With a plane: not provided.
  virtual bool isParallelTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  // Unit directions equal or opposite within equalVector; a zero direction is parallel to
  // nothing.
  virtual bool isParallelTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const;
  // With a plane: not provided.
  virtual bool isPerpendicularTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  virtual bool isPerpendicularTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const;
  // Not provided.
  virtual bool isColinearTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const;
  // The plane through the point with the direction as its normal.
  virtual OdGePlaneImpl& perpendicularPlane(const OdGePoint3d& point, OdGePlaneImpl& plane) const;
  virtual OdGePoint3d pointOnLine() const;
  // Unit; a direction of zero length (global tolerance) is returned as stored.
  virtual OdGeVector3d direction() const;
  // The unbounded line through pointOnLine along direction.
  virtual void getLine(OdGeLine3dImpl& line) const;

  const OdGePoint3d& origin() const { return m_origin; }
  const OdGeVector3d& storedDirection() const { return m_direction; }

protected:
  OdGePoint3d m_origin;
  OdGeVector3d m_direction;
};

class OdGeLine3dImpl : public OdGeLinearEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  constexpr OdGeLine3dImpl() = default;
  constexpr OdGeLine3dImpl(const OdGePoint3d& origin, const OdGeVector3d& direction)
      : OdGeLinearEnt3dImpl(origin, direction) {}
  OdGeLine3dImpl(const OdGePoint3d& point1, const OdGePoint3d& point2)
      : OdGeLinearEnt3dImpl(point1, point2 - point1) {}
  constexpr OdGeLine3dImpl(const OdGeLine3dImpl&) = default;
  OdGeLine3dImpl& operator=(const OdGeLine3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Within equalPoint of the line; a zero direction reports 5.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeLinearEnt3dImpl::isOn;

  // Unbounded; the interval's tolerance stays.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeLinearEnt3dImpl::getInterval;
  // With another unbounded line: the parameters of the closest pair of points.
  void getClosestPointTo(const OdGeCurve3dImpl& curve, OdGePointOnCurve3dImpl& pointOnThis,
                         OdGePointOnCurve3dImpl& pointOnOther, const OdGeTol& tol) const override;
  // Only the parameter of the result is set.
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnCurve3dImpl& pointOnCurve,
                         const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;

  virtual OdGeLine3dImpl& set(const OdGePoint3d& point1, const OdGePoint3d& point2);
  // Both taken unchanged; a zero vector is accepted.
  virtual OdGeLine3dImpl& set(const OdGePoint3d& point, const OdGeVector3d& vector);
};

class OdGeLineSeg3dImpl : public OdGeLinearEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  // Start and end at the origin, interval [0, 1].
  OdGeLineSeg3dImpl() = default;
  // A segment with the other's end points and the interval [0, 1].
  OdGeLineSeg3dImpl(const OdGeLineSeg3dImpl& source);
  OdGeLineSeg3dImpl(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint)
      : OdGeLinearEnt3dImpl(startPoint, endPoint - startPoint) {}
  OdGeLineSeg3dImpl(const OdGePoint3d& point, const OdGeVector3d& vector)
      : OdGeLinearEnt3dImpl(point, vector) {}
  OdGeLineSeg3dImpl& operator=(const OdGeLineSeg3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // A zero-length direction is left as it is.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  // On the carrier line and on the closed segment.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeLinearEnt3dImpl::isOn;

  void getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                   OdGePoint3d& endPoint) const override;
  void getInterval(OdGeInterval& interval) const override;
  // The origin moves to the end point and the direction turns; the interval stays.
  OdGeCurve3dImpl& reverseParam() override;
  bool setInterval(const OdGeInterval& interval) override;
  // [0, 1].
  OdGeCurve3dImpl& setInterval() override;
  // Measured over the parameter range [0, 1], whatever the interval.
  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  using OdGeLinearEnt3dImpl::distanceTo;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  double length(const OdGeTol& tol) const override;
  // |direction|·(to - from), signed.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  // Unit for any non-zero length.
  OdGeVector3d direction() const override;
  // Both parallel and touching; the overlap entity is not written.
  bool overlap(const OdGeLinearEnt3dImpl& line, OdGeLinearEnt3d*& overlap,
               const OdGeTol& tol) const override;

  // The plane through the midpoint with the direction as its normal.
  virtual OdGePlaneImpl& bisectorPlane(OdGePlaneImpl& plane) const;
  // origin + (endPoint - origin)·fraction.
  virtual OdGePoint3d pointAtFraction(double fraction) const;
  virtual OdGePoint3d startPoint() const;
  virtual OdGePoint3d midPoint() const;
  virtual OdGePoint3d endPoint() const;
  // Tangent segments to curves: not provided.
  virtual OdGeLineSeg3dImpl& set(const OdGeCurve3dImpl& curve, const OdGePoint3d& point,
                                 double& param, bool& success);
  virtual OdGeLineSeg3dImpl& set(const OdGeCurve3dImpl& curve1, const OdGeCurve3dImpl& curve2,
                                 double& param1, double& param2, bool& success);
  virtual OdGeLineSeg3dImpl& set(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint);
  // The interval becomes [0, 1].
  virtual OdGeLineSeg3dImpl& set(const OdGePoint3d& point, const OdGeVector3d& vector);

private:
  OdGeInterval m_interval{0.0, 1.0, 1e-12};
};

class OdGeRay3dImpl : public OdGeLinearEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeRay3dImpl() = default;
  OdGeRay3dImpl(const OdGePoint3d& origin, const OdGeVector3d& direction)
      : OdGeLinearEnt3dImpl(origin, direction) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // On the carrier line and not behind the origin.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeLinearEnt3dImpl::isOn;

  // [0, unbounded).
  void getInterval(OdGeInterval& interval) const override;
  using OdGeLinearEnt3dImpl::getInterval;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;

  virtual OdGeRay3dImpl& set(const OdGePoint3d& point, const OdGeVector3d& vector);
};
