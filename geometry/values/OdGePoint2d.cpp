/*
 * Measures, compares and moves points of the plane; transformBy goes through the matrix operator,
 * which returns a complete new point before the old one is overwritten.
 */
#include "geometry/values/OdGePoint2d.h"

#include "geometry/values/OdGeMatrix2d.h"

#include <cmath>

double OdGePoint2d::distanceTo(const OdGePoint2d& p) const {
  return std::sqrt((*this - p).lengthSquared());
}

bool OdGePoint2d::isEqualTo(const OdGePoint2d& p, const OdGeTol& tol) const {
  // A plain root of the squares, not the scaled vector length.
  return distanceTo(p) <= tol.equalPoint();
}

OdGePoint2d& OdGePoint2d::transformBy(const OdGeMatrix2d& matrix) {
  *this = matrix * *this;
  return *this;
}

OdGePoint2d operator*(const OdGeMatrix2d& matrix, const OdGePoint2d& p) {
  const auto& m = matrix.entry;
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

// The offset is taken before x changes, so y still uses the old position. A quarter turn of (2, 0)
// about (1, 0) gives (1, 1).
OdGePoint2d& OdGePoint2d::rotateBy(double angle, const OdGePoint2d& centre) {
  const OdGeVector2d d = *this - centre;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  x = centre.x + (d.x * c - s * d.y);
  y = s * d.x + d.y * c + centre.y;
  return *this;
}
