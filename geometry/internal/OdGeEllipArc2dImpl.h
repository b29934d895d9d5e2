#pragma once
// A 2d ellipse or elliptical arc: the point at angle a is
// center + majorAxis · (majorRadius · cos a) + minorAxis · (minorRadius · sin a); parameter t lies
// at angle startAngle + t and runs over [0, sweep]. The setters keep the axes unit; nothing keeps
// them perpendicular. The arc runs clockwise when majorAxis × minorAxis is negative.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve2dImpl.h"
#include "geometry/values/OdGeDoubleArray.h"

#include <numbers>

class OdGeCircArc2dImpl;
class OdGeExtents2d;
class OdGeLinearEnt2dImpl;

class OdGeEllipArc2dImpl : public OdGeCurve2dImpl {
  ODGE_DECLARE_POOLED

public:
  // The unit circle about the origin, counter-clockwise from the x axis.
  OdGeEllipArc2dImpl() = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Same kind; centres within equalPoint, axes within equalVector, radii within equalVector,
  // start angles and sweeps within equalPoint.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // Through the images of the centre, the ends and the two vertices; the axes swap when the
  // minor one becomes the longer.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;
  using OdGeCurve2dImpl::isOn;

  // [0, sweep].
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve2dImpl::getInterval;
  // The same points traversed the other way: the minor axis flips.
  OdGeCurve2dImpl& reverseParam() override;
  // 0 <= param <= sweep; the tolerance is not read.
  bool isOn(double param, const OdGeTol& tol) const override;
  // Through the point's polar angle from the major axis; a point at the centre reports 5.
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint2d& startPoint) const override;
  bool hasEndPoint(OdGePoint2d& endPoint) const override;
  OdGePoint2d evalPoint(double param) const override;
  using OdGeCurve2dImpl::evalPoint;
  // Equal angle steps for the chord deviation approxEps (minorRadius / 500 when not positive);
  // equal parameters sample the whole arc.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve2dImpl::appendSamplePoints;
  // As for the 3d arc: the length by quadrature and its inverse within the interval.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve2dImpl::length;
  double paramAtLength(double datumParam, double length, bool forward,
                       const OdGeTol& tol) const override;

  // Up to two points of the line on the arc. False, with the count untouched, for a degenerate
  // ellipse. The candidates are exact for an ellipse centred at the origin with its major axis
  // along x; other positions find no point.
  virtual bool intersectWith(const OdGeLinearEnt2dImpl& line, int& numInt, OdGePoint2d& p1,
                             OdGePoint2d& p2, const OdGeTol& tol) const;
  virtual bool isCircular(const OdGeTol& tol) const;
  // Inside the full ellipse (the angles are ignored); points within equalPoint of it count.
  virtual bool isInside(const OdGePoint2d& point, const OdGeTol& tol) const;
  virtual OdGePoint2d center() const;
  virtual double minorRadius() const;
  virtual double majorRadius() const;
  virtual OdGeVector2d minorAxis() const;
  virtual OdGeVector2d majorAxis() const;
  // The start angle; for a sweep of 0 the negated start angle within [0, 2pi).
  virtual double startAng() const;
  virtual double endAng() const;
  virtual OdGePoint2d startPoint() const;
  virtual OdGePoint2d endPoint() const;
  virtual bool isClockwise() const;
  virtual OdGeEllipArc2dImpl& setCenter(const OdGePoint2d& center);
  virtual OdGeEllipArc2dImpl& setMinorRadius(double radius);
  virtual OdGeEllipArc2dImpl& setMajorRadius(double radius);
  // Both made unit with the global tolerance (a shorter vector reports 5).
  virtual OdGeEllipArc2dImpl& setAxes(const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis);
  // The end is raised by whole turns until it is not below the start; equal angles give sweep 0.
  virtual OdGeEllipArc2dImpl& setAngles(double startAngle, double endAngle);
  // The same points at the same parameters as the circular arc, on the x and y axes.
  virtual OdGeEllipArc2dImpl& set(const OdGeCircArc2dImpl& arc);
  // Axes normalised with the zero tolerance (only a zero vector reports 5), then setAngles.
  virtual OdGeEllipArc2dImpl& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                  const OdGeVector2d& minorAxis, double majorRadius,
                                  double minorRadius, double startAngle, double endAngle);
  // The full ellipse; axes normalised with the global tolerance.
  virtual OdGeEllipArc2dImpl& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                  const OdGeVector2d& minorAxis, double majorRadius,
                                  double minorRadius);

  // Adds the arc's end points and the extreme points it passes in x and in y, found in closed
  // form.
  void addExtents(OdGeExtents2d& extents) const;
  // Appends the parameters in [0, |sweep|] where the tangent is parallel to the direction.
  void appendExtremeParams(const OdGeVector2d& direction, OdGeDoubleArray& params) const;
  // The box around the arc alone: the extents are replaced.
  void getGeomExtents(OdGeExtents2d& extents) const;

private:
  // The point at angle a.
  OdGePoint2d pointAtAngle(double angle) const;
  // The point at a parameter measured from the start along a sweep of either sign.
  OdGePoint2d pointAlongSweep(double param) const;

  OdGePoint2d m_center;
  OdGeVector2d m_majorAxis{1.0, 0.0};
  OdGeVector2d m_minorAxis{0.0, 1.0};
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_startAngle = 0.0;
  double m_sweep = 2.0 * std::numbers::pi;
};
