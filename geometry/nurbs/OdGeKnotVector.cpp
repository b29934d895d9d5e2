/*
 * Holds a spline's knots in order and offers lookup, editing and reparameterisation over them. A
 * single bisection finds positions for both insertion and the on-knot test, and it relies on the
 * knots being non-decreasing. The tolerance decides when two knots count as the same, but it plays
 * no part in where a knot is inserted.
 */
#include "geometry/nurbs/OdGeKnotVector.h"

#include "runtime/objects/OdError.h"

OdGeKnotVector::OdGeKnotVector(OdInt32 count, const double* knots, double tol) : m_tolerance(tol) {
  set(count, knots, tol);
}

// The arguments are checked before anything changes, so a throw leaves the old knots in place. The
// new array is filled before it replaces m_knots, which lets the source range lie inside the
// current knots.
OdGeKnotVector& OdGeKnotVector::set(OdInt32 count, const double* knots, double tol) {
  if (count < 0 || (count > 0 && !knots))
    throw OdError(eInvalidInput);
  OdGeDoubleArray values;
  if (count > 0)
    values.insertRange(nullptr, knots, knots + count);
  m_knots = values;
  m_tolerance = tol;
  return *this;
}

OdGeKnotVector& OdGeKnotVector::setTolerance(double tol) {
  m_tolerance = tol;
  return *this;
}

double OdGeKnotVector::operator[](OdInt32 index) const {
  if (index < 0 || index >= length())
    throw OdError_InvalidIndex();
  return m_knots[static_cast<OdUInt32>(index)];
}

// Writes through the returned reference are not checked for order, which bisect() depends on.
double& OdGeKnotVector::operator[](OdInt32 index) {
  if (index < 0 || index >= length())
    throw OdError_InvalidIndex();
  return m_knots[static_cast<OdUInt32>(index)];
}

double OdGeKnotVector::startParam() const {
  if (isEmpty())
    throw OdError_InvalidIndex();
  return m_knots[0];
}

double OdGeKnotVector::endParam() const {
  return m_knots.last();
}

// Compares nothing: the caller keeps the order by passing a value no smaller than the last knot.
OdInt32 OdGeKnotVector::append(double knot) {
  m_knots.append(knot);
  return length();
}

// While searching, high is either count or a knot not smaller than the value. For {0, 1, 1, 2} and
// 1 it moves from 4 to 2 to 1, the first of the equal knots. Index 0 is not tested, and a single
// knot gives 1.
OdUInt32 OdGeKnotVector::bisect(double value) const {
  const OdUInt32 count = m_knots.length();
  const double* knots = m_knots.asArrayPtr();
  OdUInt32 low = 0;
  OdUInt32 high = count;
  if (count > 1) {
    while (low + 1 < high) {
      const OdUInt32 middle = (low + high) / 2;
      if (value <= knots[middle])
        high = middle;
      else
        low = middle;
    }
  }
  return high;
}

OdGeKnotVector& OdGeKnotVector::insert(double knot) {
  m_knots.insertAt(bisect(knot), knot);
  return *this;
}

OdGeKnotVector& OdGeKnotVector::removeAt(OdInt32 index) {
  if (index >= 0 && index < length())
    m_knots.removeAt(static_cast<OdUInt32>(index));
  return *this;
}

// Only the two knots around the bisected position can be nearest. With {0, 1, 2} and tolerance
// 1e-9, 1 + 5e-10 gets position 2 and matches the knot before it. A difference equal to the
// tolerance does not match.
bool OdGeKnotVector::isOn(double knot) const {
  const OdUInt32 count = m_knots.length();
  const double* knots = m_knots.asArrayPtr();
  const OdUInt32 position = bisect(knot);
  // Signed differences: a value below the first knot is taken as on the vector.
  if (position > 0 && knot - knots[position - 1] < m_tolerance)
    return true;
  return position < count && knots[position] - knot < m_tolerance;
}

OdGeKnotVector& OdGeKnotVector::reverse() {
  const OdUInt32 count = m_knots.length();
  if (count == 0)
    return *this;
  double* knots = m_knots.asArrayPtr();
  for (OdUInt32 i = 0; i < count / 2; ++i) {
    const double swapped = knots[i];
    knots[i] = knots[count - 1 - i];
    knots[count - 1 - i] = swapped;
  }
  // Reversing alone would leave the knots decreasing; the sign change restores the order: {0, 1,
  // 3} becomes {3, 1, 0}, then {-3, -1, 0}.
  for (OdUInt32 i = 0; i < count; ++i)
    knots[i] = -knots[i];
  return *this;
}

OdGeKnotVector& OdGeKnotVector::setRange(double lower, double upper) {
  // Written as a negation so that a NaN bound is refused too.
  if (!(upper > lower) || isEmpty())
    return *this;
  const double first = m_knots[0];
  const double last = m_knots.last();
  // Equal end knots have no range to stretch.
  if (last == first)
    return *this;
  // Mapping {0, 1, 4} onto [10, 20] gives scale 2.5 and offset 10, hence {10, 12.5, 20}. The
  // tolerance is not scaled along with the knots.
  const double scale = (upper - lower) / (last - first);
  const double offset = lower - first * scale;
  double* knots = m_knots.asArrayPtr();
  for (OdUInt32 i = 0; i < m_knots.length(); ++i)
    knots[i] = scale * knots[i] + offset;
  return *this;
}

// With tolerance 0.1, {0, 0.06, 0.12, 1} gives the knots {0, 0.12, 1} and the multiplicities {2,
// 1, 1}. An empty vector returns before the clearing, so both outputs keep their former contents.
void OdGeKnotVector::getDistinctKnots(OdGeDoubleArray& distinct,
                                      OdGeIntArray* multiplicities) const {
  const OdUInt32 count = m_knots.length();
  if (count == 0)
    return;
  const double* knots = m_knots.asArrayPtr();
  distinct.clear();
  if (multiplicities)
    multiplicities->clear();
  double runStart = knots[0];
  distinct.append(runStart);
  OdInt32 runLength = 1;
  for (OdUInt32 i = 1; i < count; ++i) {
    // Compared with the run's first knot, not the previous one.
    const double difference = knots[i] - runStart;
    if (difference > m_tolerance || difference < -m_tolerance) {
      runStart = knots[i];
      distinct.append(runStart);
      if (multiplicities)
        multiplicities->append(runLength);
      runLength = 1;
    } else {
      ++runLength;
    }
  }
  // A run's length is stored when the next run begins, so the last run has to be stored here.
  if (multiplicities)
    multiplicities->append(runLength);
}
