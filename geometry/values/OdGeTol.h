#pragma once
// Tolerance pair of the geometric tests: vector tests (zero length, direction, matrix entries)
// read equalVector, point tests (distance, containment) read equalPoint.

class OdGeTol {
public:
  constexpr OdGeTol(double tol = 1e-10) : m_equalVector(tol), m_equalPoint(tol) {}
  constexpr OdGeTol(double equalVector, double equalPoint)
      : m_equalVector(equalVector), m_equalPoint(equalPoint) {}

  constexpr double equalVector() const { return m_equalVector; }
  constexpr double equalPoint() const { return m_equalPoint; }
  constexpr void setEqualVector(double tol) { m_equalVector = tol; }
  constexpr void setEqualPoint(double tol) { m_equalPoint = tol; }

private:
  double m_equalVector;
  double m_equalPoint;
};
