#pragma once
// A NURBS curve of the solid modeler's own toolkit, held in homogeneous form with its own knot
// vector: evaluation, derivatives, knot insertion, Bezier decomposition, reversal and conversion
// to and from the geometry library's NURBS curve.

#include "modeler/acis/geom/ABc_KnotVector.h"

#include "runtime/OdTypes.h"

#include <memory>
#include <vector>

class OdGeInterval;
class OdGeMatrix3d;
class OdGeNurbCurve3d;

namespace ACIS {

class ABc_NURBSCurve {
public:
  ABc_NURBSCurve();
  // The curve's control points with their weights (1 when not rational) and its knots.
  explicit ABc_NURBSCurve(const OdGeNurbCurve3d& curve);
  ABc_NURBSCurve(const ABc_NURBSCurve& source);
  // Boehm's insertion of t once after the knot at `span` (looked up when not above the order).
  ABc_NURBSCurve(const ABc_NURBSCurve& source, double t, OdInt32 span);
  ABc_NURBSCurve& operator=(const ABc_NURBSCurve&) = delete;
  virtual ~ABc_NURBSCurve();

  // Two points of weight 1, order 2, over the interval when bounded, else [0, 1].
  static std::unique_ptr<ABc_NURBSCurve> line(const OdGePoint3d& p0, const OdGePoint3d& p1,
                                              const OdGeInterval* interval = nullptr);

  // numControlPoints default points.
  void allocate();
  // No points; the knot vector stays.
  void clearPoints();
  void copyControlPointsFrom(const AUXpPoint* points);
  bool controlPoint(OdInt32 index, OdGePoint3d& point) const;
  const AUXpPoint* controlPoints() const { return m_points.empty() ? nullptr : m_points.data(); }
  OdInt32 numControlPoints() const { return m_numControlPoints; }
  const ABc_KnotVector* knotVector() const { return m_knotVector.get(); }
  const double* knots() const;
  OdInt32 numKnots() const;
  OdInt32 order() const;
  double startParam() const;
  double endParam() const;
  OdInt32 flags(OdInt32& out) const;
  OdInt32 flags() const { return m_flags; }

  // The first and last control points equal within the global tolerance.
  bool isClosed() const;
  // A closed curve wraps parameters outside its range by one period. False (out (0, 0, 0, 1))
  // without points or knots, or outside every span.
  bool evaluate(double t, AUXpPoint& out) const;
  bool pointAt(double t, OdGePoint3d& point) const;
  // Position (index 0) and derivatives 1 .. m (1 <= m <= 4) into m + 1 vectors; false, leaving
  // them untouched, outside the range or without a span.
  bool derivatives(double t, OdInt32 m, OdGeVector3d* out) const;
  // The first derivative normalised; zero when shorter than 1e-6.
  OdGeVector3d unitTangentAt(double t) const;
  // Points end for end and the knot vector reversed; false without points or knots.
  bool reverse();
  // The knots mapped linearly onto [a, b]; nothing happens without knots or when the first knot
  // equals the last.
  void setKnotRange(double a, double b);
  // Every interior knot raised to a multiple of the degree.
  std::unique_ptr<ABc_NURBSCurve> bezierDecomposition() const;
  // False, with the curve unchanged, without points or knots, or when the library refuses them.
  bool toNurbCurve3d(OdGeNurbCurve3d& curve) const;

protected:
  void setKnotVector(OdInt32 lastIndex, OdInt32 order, const double* knots);
  AUXpPoint& pointRef(OdInt32 index) { return m_points[static_cast<std::size_t>(index)]; }

  std::vector<AUXpPoint> m_points;
  OdInt32 m_numControlPoints = 0;
  std::unique_ptr<ABc_KnotVector> m_knotVector;
  OdInt32 m_flags = 0;
};

// 1 up to π/2, 2 up to π, 3 up to 3π/2, else 4.
OdInt32 segmentsForAngle(double angle);
// The interval's bounds where bounded, else the old ones; `reversed` when they changed into the
// negated old bounds swapped.
void applyIntervalBounds(const OdGeInterval& interval, double& lower, double& upper,
                         bool& reversed);
// A scaling by `factor` perpendicular to `direction` about `point`.
void scalingAcrossDirection(const OdGeVector3d& direction, double factor, OdGeMatrix3d& out,
                            const OdGePoint3d& point);

} // namespace ACIS
