#pragma once
// The knot vector and homogeneous point of the solid modeler's own NURBS toolkit, and the small
// vector functions its constructions use.

#include "runtime/OdTypes.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <vector>

class OdGeMatrix3d;

namespace ACIS {

// A homogeneous point (x·w, y·w, z·w, w); (0, 0, 0, 1) by default.
class AUXpPoint {
public:
  AUXpPoint() = default;
  AUXpPoint(const OdGePoint3d& point, double w)
      : weightedX(point.x * w), weightedY(point.y * w), weightedZ(point.z * w), weight(w) {}
  AUXpPoint(double x, double y, double z, double w)
      : weightedX(x), weightedY(y), weightedZ(z), weight(w) {}

  AUXpPoint assign(const AUXpPoint& other);
  AUXpPoint add(const AUXpPoint& other);
  // Each weighted coordinate divided by the weight.
  void toPoint(OdGePoint3d& point) const;
  // The matrix applied to the four numbers.
  AUXpPoint transformedBy(const OdGeMatrix3d& matrix) const;

  double weightedX = 0.0;
  double weightedY = 0.0;
  double weightedZ = 0.0;
  double weight = 1.0;
};

AUXpPoint operator+(const AUXpPoint& a, const AUXpPoint& b);
AUXpPoint operator*(double factor, const AUXpPoint& point);

// The basis-function derivatives: row r holds the r-th derivatives of the order's functions.
using ABc_Rows = std::vector<std::vector<double>>;

class ABc_KnotVector {
public:
  ABc_KnotVector() = default;
  // lastIndex n and order k; n + k + 1 knots copied when given. Empty unless both are positive.
  ABc_KnotVector(OdInt32 lastIndex, OdInt32 order, const double* knots);
  // The source with t inserted once after the knot at `span`; a span not above the order is
  // looked up instead.
  ABc_KnotVector(const ABc_KnotVector& source, double t, OdInt32 span);

  OdInt32 lastIndex() const { return m_lastIndex; }
  OdInt32 order() const { return m_order; }
  const double* knots() const { return m_knots.empty() ? nullptr : m_knots.data(); }
  // −9999 outside 0 .. n + k.
  double knotAt(OdInt32 index) const;
  OdInt32 numKnots() const { return static_cast<OdInt32>(m_knots.size()); }
  // Knot k − 1 and knot n + 1; 0 without knots.
  double startParam() const;
  double endParam() const;

  // The span of t within 1e-6 of the range; n at the end; −1 outside or for n < k − 1.
  OdInt32 findSpan(double t) const;
  // 1 plus the knots after the index within 1e-8 of the range; 0 outside.
  OdInt32 multiplicity(OdInt32 index) const;
  // The k non-zero basis functions at t into `values`; the span, or −1 (values unset).
  OdInt32 basisFunctions(double t, double* values) const;
  // Derivatives up to order m of the k functions (rows 0 .. m); the span, or −1 (table unset).
  OdInt32 basisDerivatives(double t, OdInt32 m, ABc_Rows& table) const;
  // Each knot u becomes (first + last) − u, in reversed order.
  void reverse();
  // Mapped linearly onto [a, b]; nothing happens without knots or when the first knot equals the
  // last.
  void setRange(double a, double b);
  void clear();

private:
  OdInt32 m_lastIndex = 0;
  OdInt32 m_order = 0;
  std::vector<double> m_knots;
};

// along = (u·v)·u and across = v − along, for u of unit length.
void splitAlongDirection(const OdGeVector3d& u, const OdGeVector3d& v, OdGeVector3d& along,
                         OdGeVector3d& across);
// A vector perpendicular to v.
OdGeVector3d perpendicularVector(const OdGeVector3d& v);
// An orthonormal frame around the axis: the reference loses its part along the axis (or is
// chosen perpendicular to it when nothing is left), second = axis × reference.
void completeFrame(OdGeVector3d& reference, OdGeVector3d& second, OdGeVector3d& axis);

} // namespace ACIS
