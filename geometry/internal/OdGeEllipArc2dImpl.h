#pragma once
// A 2d ellipse or elliptical arc: the point at parameter t (the eccentric angle) is
// center + cos t · majorRadius · majorAxis + sin t · minorRadius · minorAxis, for t from the start
// angle over the sweep. The axes are kept unit; a clockwise arc has its minor axis clockwise of
// the major one. This class has the construction, centre and extents that hatch boundaries use;
// the curve operations come with the spline and surface classes.

#include "geometry/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve2dImpl.h"

#include <numbers>

class OdGeCircArc2dImpl;
class OdGeExtents2d;

class OdGeEllipArc2dImpl : public OdGeCurve2dImpl {
  ODGE_DECLARE_POOLED

public:
  // The unit circle about the origin, counter-clockwise from the x axis.
  OdGeEllipArc2dImpl() = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Not provided yet: reports not implemented.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve2dImpl::appendSamplePoints;

  // The same points at the same parameters as the circular arc.
  OdGeEllipArc2dImpl& set(const OdGeCircArc2dImpl& arc);
  // Axes normalised (a zero axis reports 5); the end angle is raised by whole turns while it is
  // below the start, and the sweep is end - start.
  OdGeEllipArc2dImpl& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                          const OdGeVector2d& minorAxis, double majorRadius, double minorRadius,
                          double startAng, double endAng);
  OdGePoint2d center() const;
  // The box around the arc: its end points and the extreme points it passes on both axes.
  void getGeomExtents(OdGeExtents2d& extents) const;

private:
  OdGePoint2d pointAt(double param) const;

  OdGePoint2d m_center;
  OdGeVector2d m_majorAxis{1.0, 0.0};
  OdGeVector2d m_minorAxis{0.0, 1.0};
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_startAngle = 0.0;
  double m_sweep = 2.0 * std::numbers::pi;
};
