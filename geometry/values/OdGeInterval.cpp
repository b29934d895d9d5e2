/*
 * Keeps a range as two numbers plus a flag per side, and tests, compares and intersects such
 * ranges. A number counts as a bound only while its flag is set, though equality compares the
 * numbers regardless. The interval's own tolerance widens contains alone; intersectWith works on
 * the exact bounds.
 */
#include "geometry/values/OdGeInterval.h"

#include <cmath>

namespace {

// Fixed bound of interval equality; the intervals' own tolerances take no part.
constexpr double kEqualBounds = 1e-10;

} // namespace

OdGeInterval& OdGeInterval::set() {
  // The numbers are zeroed along with the flags because operator== compares them too; leftovers
  // would make two unbounded intervals differ.
  m_upper = m_lower = 0.0;
  m_boundedAbove = m_boundedBelow = false;
  return *this;
}

OdGeInterval& OdGeInterval::set(double lower, double upper) {
  m_lower = lower;
  m_upper = upper;
  m_boundedAbove = m_boundedBelow = true;
  return *this;
}

// Leaves the lower side as it is and does not check that the bounds stay in order.
OdGeInterval& OdGeInterval::setUpper(double upper) {
  m_upper = upper;
  m_boundedAbove = true;
  return *this;
}

OdGeInterval& OdGeInterval::setLower(double lower) {
  m_lower = lower;
  m_boundedBelow = true;
  return *this;
}

OdGeInterval& OdGeInterval::setTolerance(double tol) {
  m_tolerance = tol;
  return *this;
}

void OdGeInterval::getBounds(double& lower, double& upper) const {
  lower = m_lower;
  upper = m_upper;
}

double OdGeInterval::length() const {
  return isBounded() ? m_upper - m_lower : -1.0;
}

bool OdGeInterval::contains(double value) const {
  return (!m_boundedBelow || value >= m_lower - m_tolerance) &&
         (!m_boundedAbove || value <= m_upper + m_tolerance);
}

bool OdGeInterval::operator==(const OdGeInterval& other) const {
  return m_boundedAbove == other.m_boundedAbove && m_boundedBelow == other.m_boundedBelow &&
         std::fabs(m_lower - other.m_lower) <= kEqualBounds &&
         std::fabs(m_upper - other.m_upper) <= kEqualBounds;
}

bool OdGeInterval::intersectWith(const OdGeInterval& other, OdGeInterval& result) const {
  // Both flags are needed, since the number on an unbounded side means nothing. The comparison is
  // strict: 0..1 and 1..2 are not apart and meet in 1..1.
  if (m_boundedAbove && other.m_boundedBelow && other.m_lower > m_upper)
    return false;
  if (m_boundedBelow && other.m_boundedAbove && m_lower > other.m_upper)
    return false;

  // Read both before writing: the result may be one of the operands.
  const OdGeInterval first = *this;
  const OdGeInterval second = other;
  // Clears both flags, so a side that neither operand bounds stays unbounded.
  result.set();
  if (first.m_boundedAbove) {
    result.setUpper(second.m_boundedAbove && second.m_upper < first.m_upper ? second.m_upper
                                                                            : first.m_upper);
  } else if (second.m_boundedAbove) {
    result.setUpper(second.m_upper);
  }
  // The larger lower bound wins, as the smaller upper bound did above. For example, 0..5 with an
  // interval bounded only below at 3 gives 3..5.
  if (first.m_boundedBelow && second.m_boundedBelow)
    result.setLower(second.m_lower > first.m_lower ? second.m_lower : first.m_lower);
  else if (first.m_boundedBelow)
    result.setLower(first.m_lower);
  else if (second.m_boundedBelow)
    result.setLower(second.m_lower);
  return true;
}
