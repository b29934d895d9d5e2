#pragma once
// An elliptical arc as an exact rational quadratic B-spline of one to four segments, from a start
// angle to an end angle, with its knots over a chosen range.

#include "modeler/acis/geom/ABc_NURBSCurve.h"

#include "runtime/OdTypes.h"

class OdGeEllipArc3d;

namespace ACIS {

class ABc_NURBSEllipse : public ABc_NURBSCurve {
public:
  // The arc of the ellipse from `startAngle` to `endAngle` (raised by whole turns until it lies
  // beyond the start) in segmentsForAngle(sweep) segments, at least `minSegments` and at most 4.
  // Equal angles (within 1e-8) give a degenerate arc at the start point. Range mode 1: knots over
  // the angles; mode 2: over [lower, upper] when upper is greater; any other mode: over [0, 1].
  ABc_NURBSEllipse(const OdGeEllipArc3d& ellipse, double startAngle, double endAngle,
                   OdInt32 rangeMode, double lower, double upper, OdInt32 minSegments);
  ~ABc_NURBSEllipse() override;

  double startAngle() const { return m_startAngle; }
  double endAngle() const { return m_endAngle; }
  double segmentAngle() const { return m_segmentAngle; }
  OdInt32 segmentCount() const { return m_segmentCount; }

private:
  double m_startAngle;
  double m_endAngle;
  double m_segmentAngle = 0.0;
  OdInt32 m_segmentCount = 0;
};

} // namespace ACIS
