/*
 * Implements the 2d vector operations that need square roots, trigonometry or a tolerance.
 * Normalizing divides by the scaled length, and the angle, parallel and codirectional tests
 * compare the unit copies that normal returns. A vector too short for the tolerance stays
 * unchanged; depending on the overload, the caller learns of it through the context's error
 * function, a status or a zero return.
 */
#include "geometry/values/OdGeVector2d.h"

#include "geometry/values/OdGeMatrix2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double OdGeVector2d::length() const {
  const double largest = std::max(std::fabs(x), std::fabs(y));
  if (largest == 0.0)
    return 0.0;
  // For (3e200, 4e200) the ratios are 0.75 and 1, giving 4e200 * 1.25 = 5e200, where squaring the
  // raw components would overflow.
  const double sx = x / largest;
  const double sy = y / largest;
  return largest * std::sqrt(sx * sx + sy * sy);
}

bool OdGeVector2d::isZeroLength(const OdGeTol& tol) const {
  return lengthSquared() <= tol.equalVector() * tol.equalVector();
}

bool OdGeVector2d::isEqualTo(const OdGeVector2d& v, const OdGeTol& tol) const {
  return (*this - v).length() <= tol.equalVector();
}

OdGeVector2d& OdGeVector2d::normalize(const OdGeTol& tol) {
  const double len = length();
  if (len > tol.equalVector())
    *this /= len;
  else
    OdGeContext::errorFunc(eInvalidInput);
  return *this;
}

OdGeVector2d& OdGeVector2d::normalize(const OdGeTol& tol, OdGeStatus& status) {
  const double len = length();
  if (len > tol.equalVector()) {
    *this /= len;
    status = kGeStatusOk;
  } else {
    status = kGeStatusThisZero;
  }
  return *this;
}

double OdGeVector2d::normalizeGetLength(double threshold) {
  const double len = length();
  // Written as a negation so that a NaN length also returns 0 and leaves the vector as it was.
  if (!(len > threshold))
    return 0.0;
  *this /= len;
  return len;
}

OdGeVector2d OdGeVector2d::normal(const OdGeTol& tol) const {
  OdGeVector2d result(*this);
  result.normalize(tol);
  return result;
}

OdGeVector2d& OdGeVector2d::rotateBy(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The new y needs the x from before the turn: (1, 0) turned by pi/2 ends at about (0, 1).
  const double oldX = x;
  x = c * oldX - s * y;
  y = c * y + s * oldX;
  return *this;
}

OdGeVector2d& OdGeVector2d::transformBy(const OdGeMatrix2d& matrix) {
  *this = matrix * *this;
  return *this;
}

OdGeVector2d operator*(const OdGeMatrix2d& matrix, const OdGeVector2d& v) {
  const auto& m = matrix.entry;
  return {m[0][0] * v.x + m[0][1] * v.y, m[1][0] * v.x + m[1][1] * v.y};
}

double OdGeVector2d::angle() const {
  const double a = std::atan2(y, x);
  // atan2 answers in [-pi, pi], so the lower half plane is shifted up: (0, -1) gives -pi/2 and
  // becomes 3pi/2.
  if (a < 0.0)
    return a + 2.0 * std::numbers::pi;
  if (a > 0.0)
    return a;
  // atan2 gives exactly 0 for y zero and x not negative (and for NaN input it is not reached).
  if (x > 1e-10)
    return 0.0;
  if (x < -1e-10)
    return std::numbers::pi;
  return y > 1e-10 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
}

double OdGeVector2d::angleTo(const OdGeVector2d& v) const {
  // The zero tolerance: only an exactly zero vector is reported.
  const OdGeVector2d a = normal(OdGeContext::zeroTol);
  const OdGeVector2d b = v.normal(OdGeContext::zeroTol);
  const double c = a.dotProduct(b);
  // Rounding can push the product of two unit vectors just past 1 or -1, where acos would return
  // NaN.
  if (c >= 1.0)
    return 0.0;
  if (c <= -1.0)
    return std::numbers::pi;
  return std::acos(c);
}

double OdGeVector2d::signedAngleTo(const OdGeVector2d& v) const {
  const double angle = angleTo(v);
  // A zero cross product takes the negative branch, so exactly opposite vectors such as (1, 0) and
  // (-1, 0) give -pi.
  return crossProduct(v) > 0.0 ? angle : -angle;
}

bool OdGeVector2d::isParallelTo(const OdGeVector2d& v, const OdGeTol& tol) const {
  // Tested before normal is called, which would report an error for each of the two short vectors.
  if (isZeroLength(tol) && v.isZeroLength(tol))
    return true;
  const OdGeVector2d a = normal(tol);
  const OdGeVector2d b = v.normal(tol);
  // The sum catches opposite directions: (1, 0) and (-2, 0) have units that add up to zero.
  return (a - b).length() <= tol.equalVector() || (a + b).length() <= tol.equalVector();
}

bool OdGeVector2d::isParallelTo(const OdGeVector2d& v, const OdGeTol& tol,
                                OdGeStatus& status) const {
  // Two zero vectors end here with false, while the overload without a status answers true for
  // them.
  if (isZeroLength(tol)) {
    status = kGeStatusThisZero;
    return false;
  }
  if (v.isZeroLength(tol)) {
    status = kGeStatusArgZero;
    return false;
  }
  status = kGeStatusOk;
  return isParallelTo(v, tol);
}

bool OdGeVector2d::isCodirectionalTo(const OdGeVector2d& v, const OdGeTol& tol) const {
  return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool OdGeVector2d::isPerpendicularTo(const OdGeVector2d& v, const OdGeTol& tol) const {
  return std::fabs(dotProduct(v)) <= tol.equalVector();
}
