#pragma once

// The generic curve algorithms of the 2d and 3d curve bases. They ask the curve only for its
// range, samples, ends and points, so one template serves both dimensions.

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

namespace OdGeCurveWalk {

// Every range query starts from an unbounded interval of this tolerance and lets the curve fill
// it.
inline constexpr double kRangeTolerance = 1e-12;

// The summed distances between consecutive points.
template <class PointArray>
double chordLength(const PointArray& points) {
  double total = 0.0;
  for (OdUInt32 i = 1; i < points.length(); ++i)
    total += points[i - 1].distanceTo(points[i]);
  return total;
}

// param = paramOf(point) with the global tolerance, kept whatever the answer; then the end
// points, then the parameter.
template <class CurveImpl, class Point>
bool isOn(const CurveImpl& curve, const Point& point, double& param, const OdGeTol& tol) {
  param = curve.paramOf(point, OdGeContext::tol);
  Point endPoint;
  if (curve.hasStartPoint(endPoint) && endPoint.isEqualTo(point, tol))
    return true;
  if (curve.hasEndPoint(endPoint) && endPoint.isEqualTo(point, tol))
    return true;
  if (!curve.isOn(param, tol))
    return false;
  return curve.evalPoint(param).isEqualTo(point, tol);
}

template <class CurveImpl, class Point>
bool isClosed(const CurveImpl& curve, const OdGeTol& tol) {
  Point startPoint;
  Point endPoint;
  if (!curve.hasStartPoint(startPoint) || !curve.hasEndPoint(endPoint))
    return false;
  return startPoint.isEqualTo(endPoint, tol);
}

// Walks the chords of the samples from datumParam and interpolates the parameter linearly inside
// the chord where the length runs out.
template <class PointArray, class CurveImpl>
double paramAtLength(const CurveImpl& curve, double datumParam, double length, bool forward,
                     const OdGeTol& tol) {
  OdGeInterval range(kRangeTolerance);
  curve.getInterval(range);
  PointArray points;
  OdGeDoubleArray params;

  if (forward) {
    curve.getSamplePoints(datumParam, range.upperBound(), tol.equalPoint(), points, &params);
    // A negative length asks for the span after the first sample, which must exist.
    if (points.length() < 2 && length < 0.0)
      throw OdError_InvalidIndex();
    double walked = 0.0;
    for (OdUInt32 i = 1; i < points.length(); ++i) {
      const double before = walked;
      walked += points[i - 1].distanceTo(points[i]);
      // Strict: a length equal to the walked sum moves on to the next span.
      if (length < walked)
        return params[i - 1] + (params[i] - params[i - 1]) * (length - before) / (walked - before);
    }
    return range.upperBound();
  }

  // Backwards the samples are always taken with approximation tolerance 0.
  curve.getSamplePoints(range.lowerBound(), datumParam, 0.0, points, &params);
  double walked = 0.0;
  for (OdUInt32 k = points.length(); k >= 2; --k) {
    const OdUInt32 i = k - 2;
    const double before = walked;
    walked += points[i + 1].distanceTo(points[i]);
    if (length < walked)
      return params[i + 1] - (params[i + 1] - params[i]) * (length - before) / (walked - before);
  }
  if (length > walked + tol.equalPoint())
    OdGeContext::errorFunc(eInvalidInput);
  return range.lowerBound();
}

} // namespace OdGeCurveWalk
