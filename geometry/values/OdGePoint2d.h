#pragma once
// A 2d location. A plain value: copied freely, no heap.

#include "geometry/values/OdGeVector2d.h"

class OdGeMatrix2d;

class OdGePoint2d {
public:
  constexpr OdGePoint2d() = default;
  constexpr OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const OdGePoint2d kOrigin;

  constexpr OdGePoint2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }

  constexpr double operator[](unsigned int i) const { return i == 0 ? x : y; }
  constexpr double& operator[](unsigned int i) { return i == 0 ? x : y; }

  constexpr OdGePoint2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
  constexpr OdGePoint2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
  constexpr OdGeVector2d operator-(const OdGePoint2d& p) const { return {x - p.x, y - p.y}; }
  constexpr OdGePoint2d& operator+=(const OdGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  constexpr OdGePoint2d& operator-=(const OdGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  constexpr OdGePoint2d operator*(double factor) const { return {x * factor, y * factor}; }
  constexpr OdGePoint2d operator/(double divisor) const { return {x / divisor, y / divisor}; }

  constexpr OdGeVector2d asVector() const { return {x, y}; }

  double distanceTo(const OdGePoint2d& p) const;
  // Plain square root of the squared differences within equalPoint (inclusive).
  bool isEqualTo(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::tol) const;
  bool operator==(const OdGePoint2d& p) const { return isEqualTo(p); }
  bool operator!=(const OdGePoint2d& p) const { return !isEqualTo(p); }

  // Affine: row 2 of the matrix is not read and nothing is divided.
  OdGePoint2d& transformBy(const OdGeMatrix2d& matrix);
  // Counter-clockwise about the centre.
  OdGePoint2d& rotateBy(double angle, const OdGePoint2d& centre = kOrigin);

  double x = 0.0;
  double y = 0.0;
};

inline constexpr OdGePoint2d OdGePoint2d::kOrigin{0.0, 0.0};

constexpr OdGePoint2d operator*(double factor, const OdGePoint2d& p) {
  return p * factor;
}
// Affine transform of the point (as OdGePoint2d::transformBy).
OdGePoint2d operator*(const OdGeMatrix2d& matrix, const OdGePoint2d& p);
