#pragma once
// An elliptical arc as an exact rational quadratic B-spline, from a start angle to an end angle,
// with its knots over a chosen range. This form builds it through the engine's NURBS form of an
// elliptical arc; the NURBS toolkit completes it.

#include "runtime/OdTypes.h"

#include <memory>

class OdGeEllipArc3d;
class OdGeNurbCurve3d;

namespace ACIS {

class ABc_NURBSEllipse {
public:
  // The arc of the ellipse from `startAngle` to `endAngle` (raised by whole turns until it lies
  // beyond the start), in at least `minSegments` segments. Range mode 1: knots over the angles;
  // mode 2: over [lower, upper] when upper is greater; any other mode: over [0, 1]. Equal angles
  // (within 1e-8) give no control points.
  ABc_NURBSEllipse(const OdGeEllipArc3d& ellipse, double startAngle, double endAngle,
                   OdInt32 rangeMode, double lower, double upper, OdInt32 minSegments);
  virtual ~ABc_NURBSEllipse();
  ABc_NURBSEllipse(const ABc_NURBSEllipse&) = delete;
  ABc_NURBSEllipse& operator=(const ABc_NURBSEllipse&) = delete;

  OdInt32 numControlPoints() const;
  double startAngle() const { return m_startAngle; }
  double endAngle() const { return m_endAngle; }
  // False, with the curve unchanged, when there are no control points.
  bool toNurbCurve3d(OdGeNurbCurve3d& curve) const;

private:
  double m_startAngle;
  double m_endAngle;
  std::unique_ptr<OdGeNurbCurve3d> m_curve;
};

} // namespace ACIS
