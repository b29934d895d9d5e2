#pragma once
// The 2d linear entities: one base that stores a point and a direction and implements the line
// geometry once, and the unbounded line, the segment and the ray, which differ only in their
// parameter range, their end points and a few tests.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve2dImpl.h"

class OdGeLine2dImpl;
class OdGeLinearEnt2d;

class OdGeLinearEnt2dImpl : public OdGeCurve2dImpl {
public:
  // Origin and direction zero.
  constexpr OdGeLinearEnt2dImpl() = default;
  constexpr OdGeLinearEnt2dImpl(const OdGePoint2d& origin, const OdGeVector2d& direction)
      : m_origin(origin), m_direction(direction) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // The same kind, origins equal within equalPoint and the stored directions within
  // equalVector: the same line with another origin or a scaled direction is not equal.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The origin as a point, the direction by the linear part; nothing is normalised.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;
  // Whether the point lies on the carrier line.
  bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeCurve2dImpl::isOn;

  // startPoint is the origin and endPoint origin + direction, for every linear entity.
  void getInterval(OdGeInterval& interval, OdGePoint2d& startPoint,
                   OdGePoint2d& endPoint) const override;
  using OdGeCurve2dImpl::getInterval;
  // The same points traversed the other way.
  OdGeCurve2dImpl& reverseParam() override;
  // The parameter of the point's projection; tol is not used.
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const override;
  OdGePoint2d evalPoint(double param) const override;
  using OdGeCurve2dImpl::evalPoint;
  // Exactly the two points at `fromParam` and `toParam`.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve2dImpl::appendSamplePoints;

  // The crossing of the carrier lines goes to `point` before the bounds of both entities are
  // tested; parallel entities leave it untouched.
  virtual bool intersectWith(const OdGeLinearEnt2dImpl& line, OdGePoint2d& point,
                             const OdGeTol& tol) const;
  virtual bool overlap(const OdGeLinearEnt2dImpl& line, OdGeLinearEnt2d*& overlap,
                       const OdGeTol& tol) const;
  // Opposite directions count as parallel; a zero direction reports 5.
  virtual bool isParallelTo(const OdGeLinearEnt2dImpl& line, const OdGeTol& tol) const;
  virtual bool isPerpendicularTo(const OdGeLinearEnt2dImpl& line, const OdGeTol& tol) const;
  // Parallel, and the other's origin lies on this carrier line.
  virtual bool isColinearTo(const OdGeLinearEnt2dImpl& line, const OdGeTol& tol) const;
  // The line through the point along the direction turned clockwise, not normalised.
  virtual void getPerpendicularLine(const OdGePoint2d& point, OdGeLine2dImpl& line) const;
  virtual OdGePoint2d basePoint() const;
  // The unit direction; a direction of length up to 1e-300 is returned as stored.
  virtual OdGeVector2d direction() const;
  virtual void getCarrierLine(OdGeLine2dImpl& line) const;
  // Whether a point already on the carrier line lies in the bounded part.
  virtual bool isWithinBounds(const OdGePoint2d& point, const OdGeTol& tol) const;

  const OdGePoint2d& origin() const { return m_origin; }
  const OdGeVector2d& storedDirection() const { return m_direction; }

protected:
  // The one body of the line's and the segment's set (point, vector): both taken unchanged.
  void setOriginDirection(const OdGePoint2d& origin, const OdGeVector2d& direction) {
    m_origin = origin;
    m_direction = direction;
  }

  OdGePoint2d m_origin;
  OdGeVector2d m_direction;
};

class OdGeLine2dImpl : public OdGeLinearEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  constexpr OdGeLine2dImpl() = default;
  constexpr OdGeLine2dImpl(const OdGePoint2d& origin, const OdGeVector2d& direction)
      : OdGeLinearEnt2dImpl(origin, direction) {}
  OdGeLine2dImpl(const OdGePoint2d& point1, const OdGePoint2d& point2)
      : OdGeLinearEnt2dImpl(point1, point2 - point1) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;

  // Unbounded both ways.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeLinearEnt2dImpl::getInterval;
  // The perpendicular distance to the line.
  double distanceTo(const OdGePoint2d& point, const OdGeTol& tol) const override;
  using OdGeLinearEnt2dImpl::distanceTo;
  bool isClosed(const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint2d& startPoint) const override;
  bool hasEndPoint(OdGePoint2d& endPoint) const override;
  bool isWithinBounds(const OdGePoint2d& point, const OdGeTol& tol) const override;

  virtual OdGeLine2dImpl& set(const OdGePoint2d& point1, const OdGePoint2d& point2);
  virtual OdGeLine2dImpl& set(const OdGePoint2d& point, const OdGeVector2d& vector);
};

class OdGeLineSeg2dImpl : public OdGeLinearEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeLineSeg2dImpl() = default;
  // Origin and direction of any linear entity.
  explicit OdGeLineSeg2dImpl(const OdGeLinearEnt2dImpl& source)
      : OdGeLinearEnt2dImpl(source.origin(), source.storedDirection()) {}
  OdGeLineSeg2dImpl(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint)
      : OdGeLinearEnt2dImpl(startPoint, endPoint - startPoint) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // On the carrier line and on the closed segment.
  bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeLinearEnt2dImpl::isOn;

  // [0, 1].
  void getInterval(OdGeInterval& interval) const override;
  using OdGeLinearEnt2dImpl::getInterval;
  bool isClosed(const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint2d& startPoint) const override;
  bool hasEndPoint(OdGePoint2d& endPoint) const override;
  // |direction|, and |direction| scaled by the parameter span.
  double length(const OdGeTol& tol) const override;
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;

  // Tangent segments to curves: not provided.
  virtual OdGeLineSeg2dImpl& set(const OdGeCurve2dImpl& curve1, const OdGeCurve2dImpl& curve2,
                                 double& param1, double& param2, bool& success);
  virtual OdGeLineSeg2dImpl& set(const OdGeCurve2dImpl& curve, const OdGePoint2d& point,
                                 double& param, bool& success);
  virtual OdGeLineSeg2dImpl& set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint);
  virtual OdGeLineSeg2dImpl& set(const OdGePoint2d& startPoint, const OdGeVector2d& vector);
  // The line through the middle point along the unit direction turned counter-clockwise.
  virtual void perpendicularBisector(OdGeLine2dImpl& line) const;
  // origin + coefficient × direction.
  virtual OdGePoint2d blendPoint(double coefficient) const;
  virtual OdGePoint2d startPoint() const;
  virtual OdGePoint2d middlePoint() const;
  virtual OdGePoint2d endPoint() const;
};

class OdGeRay2dImpl : public OdGeLinearEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeRay2dImpl() = default;
  OdGeRay2dImpl(const OdGePoint2d& origin, const OdGeVector2d& direction)
      : OdGeLinearEnt2dImpl(origin, direction) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;

  // [0, unbounded).
  void getInterval(OdGeInterval& interval) const override;
  using OdGeLinearEnt2dImpl::getInterval;
  bool isClosed(const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint2d& startPoint) const override;
  bool hasEndPoint(OdGePoint2d& endPoint) const override;
  // Its own parallel test (the sine, not squared) and no crossing behind the origin.
  bool intersectWith(const OdGeLinearEnt2dImpl& line, OdGePoint2d& point,
                     const OdGeTol& tol) const override;

  // Origin point1, direction point2 - point1.
  virtual OdGeRay2dImpl& set(const OdGePoint2d& point1, const OdGePoint2d& point2);
  // Both taken unchanged.
  virtual OdGeRay2dImpl& set(const OdGePoint2d& point, const OdGeVector2d& vector);
};
