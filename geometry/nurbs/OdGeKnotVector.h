#pragma once
// The non-decreasing knots of a spline with their knot tolerance. The knots live in a shared
// copy-on-write array; the inserting operations keep them in order, nothing re-sorts them.

#include "geometry/values/OdGeDoubleArray.h"

class OdGeKnotVector {
public:
  explicit OdGeKnotVector(double tol = 1e-9) : m_tolerance(tol) {}
  // Shares the array.
  explicit OdGeKnotVector(const OdGeDoubleArray& knots, double tol = 1e-9)
      : m_knots(knots), m_tolerance(tol) {}
  // Copies the first count values.
  OdGeKnotVector(OdInt32 count, const double* knots, double tol = 1e-9);

  // Replaces the knots by the first count values and sets the tolerance.
  OdGeKnotVector& set(OdInt32 count, const double* knots, double tol = 1e-9);

  double tolerance() const { return m_tolerance; }
  OdGeKnotVector& setTolerance(double tol);
  // Null when empty.
  const double* getPtr() const { return m_knots.asArrayPtr(); }

  OdInt32 length() const { return static_cast<OdInt32>(m_knots.length()); }
  bool isEmpty() const { return m_knots.isEmpty(); }
  // OdError_InvalidIndex outside [0, length).
  double operator[](OdInt32 index) const;
  // Unshares the knots first; OdError_InvalidIndex outside [0, length).
  double& operator[](OdInt32 index);
  // The first and the last knot; OdError_InvalidIndex when empty.
  double startParam() const;
  double endParam() const;

  // Returns the new length.
  OdInt32 append(double knot);
  // Before the first knot not smaller than it, found by bisection; never at index 0.
  OdGeKnotVector& insert(double knot);
  // An index outside [0, length) does nothing.
  OdGeKnotVector& removeAt(OdInt32 index);
  // Within the tolerance of a neighbouring knot; a value below the first knot counts as on.
  bool isOn(double knot) const;
  // The knots of the reversed parameterisation: order reversed, signs changed.
  OdGeKnotVector& reverse();
  // Maps the knots linearly onto [lower, upper]; nothing unless upper > lower, and nothing when
  // the first and last knots are equal.
  OdGeKnotVector& setRange(double lower, double upper);
  // The distinct knots, each run of knots within the tolerance of its first knot counted once,
  // and optionally the length of each run. Nothing when the vector is empty.
  void getDistinctKnots(OdGeDoubleArray& distinct, OdGeIntArray* multiplicities = nullptr) const;

private:
  // The position of the first knot not smaller than the value (1 or more with two knots or more).
  OdUInt32 bisect(double value) const;

  OdGeDoubleArray m_knots;
  double m_tolerance;
};
