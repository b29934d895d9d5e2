#pragma once
// Axis rules shared by the cylinders and cones.

#include "geometry/values/OdGeVector3d.h"

#include <cmath>
#include <numbers>

// The unit axis of symmetry derived from the given one and a unit reference axis: the part of
// the axis perpendicular to the reference axis, or the reference axis's perpendicular vector when
// the two are parallel (default tolerance).
inline OdGeVector3d odgeAxisPerpendicularTo(const OdGeVector3d& axis,
                                            const OdGeVector3d& unitRefAxis) {
  OdGeVector3d result = axis.isParallelTo(unitRefAxis, OdGeContext::tol)
                            ? unitRefAxis.perpVector()
                            : unitRefAxis.crossProduct(axis).crossProduct(unitRefAxis);
  result.normalize(OdGeContext::tol);
  return result;
}

// A reference or major axis must have a direction: false after reporting 5 "Invalid input"
// through the geometry error hook, so a setter can refuse before it changes anything.
inline bool odgeCheckAxis(const OdGeVector3d& axis) {
  if (!axis.isZeroLength(OdGeContext::tol))
    return true;
  OdGeContext::errorFunc(eInvalidInput);
  return false;
}

// The angle from `from` to `to` about `reference`, in [0, 2pi): the unsigned angle, or 2pi minus
// it when the turn is clockwise beyond 1e-10. The same rule as OdGeVector3d::angleTo with a
// reference, but through atan2, which keeps full precision near 0 and pi where the arccosine
// loses half the digits.
inline double odgeAngleAbout(const OdGeVector3d& from, const OdGeVector3d& to,
                             const OdGeVector3d& reference) {
  const OdGeVector3d cross = from.crossProduct(to);
  const double angle = std::atan2(cross.length(), from.dotProduct(to));
  return cross.dotProduct(reference) < -1e-10 ? 2.0 * std::numbers::pi - angle : angle;
}

// The angle of an arc's parameter brought into the arc's range [start, start + sweep] a turn at a
// time, with a band of 1e-10 at either end, as a circular arc places its parameters.
inline double odgeAngleIntoArc(double angle, double start, double sweep) {
  constexpr double kBand = 1e-10;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  if (!std::isfinite(angle))
    return angle;
  while (std::fabs(angle - start) > kBand && angle < start)
    angle += kTwoPi;
  const double end = start + sweep;
  while (std::fabs(angle - end) > kBand && angle > end)
    angle -= kTwoPi;
  return angle;
}

// The eccentric angle in (-pi, pi] of a vector from the centre of an ellipse with unit axes
// xAxis and yAxis and radii xRadius and yRadius; -pi for a vector on the centre (the parameter
// of an ellipse arc from -pi to pi).
inline double odgeEllipseAngle(const OdGeVector3d& vector, const OdGeVector3d& xAxis,
                               const OdGeVector3d& yAxis, double xRadius, double yRadius) {
  const OdGeVector3d unit(vector.dotProduct(xAxis) / xRadius, vector.dotProduct(yAxis) / yRadius,
                          0.0);
  if (unit.isZeroLength(OdGeContext::tol))
    return -std::numbers::pi;
  const double angle = odgeAngleAbout(OdGeVector3d::kXAxis, unit, OdGeVector3d::kZAxis);
  return angle > std::numbers::pi ? angle - 2.0 * std::numbers::pi : angle;
}
