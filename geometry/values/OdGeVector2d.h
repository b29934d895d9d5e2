#pragma once
// A 2d direction and length. A plain value: copied freely, no heap.

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeGbl.h"

class OdGeMatrix2d;

class OdGeVector2d {
public:
  constexpr OdGeVector2d() = default;
  constexpr OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  static const OdGeVector2d kXAxis;
  static const OdGeVector2d kYAxis;

  constexpr OdGeVector2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }

  constexpr double operator[](unsigned int i) const { return i == 0 ? x : y; }
  constexpr double& operator[](unsigned int i) { return i == 0 ? x : y; }

  constexpr OdGeVector2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
  constexpr OdGeVector2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
  constexpr OdGeVector2d operator-() const { return {-x, -y}; }
  constexpr OdGeVector2d operator*(double factor) const { return {x * factor, y * factor}; }
  constexpr OdGeVector2d operator/(double divisor) const { return {x / divisor, y / divisor}; }
  constexpr OdGeVector2d& operator+=(const OdGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  constexpr OdGeVector2d& operator-=(const OdGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  constexpr OdGeVector2d& operator*=(double factor) {
    x *= factor;
    y *= factor;
    return *this;
  }
  constexpr OdGeVector2d& operator/=(double divisor) {
    x /= divisor;
    y /= divisor;
    return *this;
  }
  constexpr OdGeVector2d& negate() {
    x = -x;
    y = -y;
    return *this;
  }

  constexpr double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
  // z component of the 3d cross product: positive when v lies counter-clockwise of this.
  constexpr double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }

  // Scaled by the larger component, so huge and tiny vectors neither overflow nor underflow.
  double length() const;
  constexpr double lengthSquared() const { return x * x + y * y; }
  bool isZeroLength(const OdGeTol& tol = OdGeContext::tol) const;
  // The length of the difference within equalVector: a distance, unlike the component-wise 3d
  // test.
  bool isEqualTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool operator==(const OdGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const OdGeVector2d& v) const { return !isEqualTo(v); }

  OdGeVector2d& normalize(const OdGeTol& tol = OdGeContext::tol);
  OdGeVector2d& normalize(const OdGeTol& tol, OdGeStatus& status);
  double normalizeGetLength(double threshold);
  OdGeVector2d normal(const OdGeTol& tol = OdGeContext::tol) const;
  // Turned by +90 degrees.
  constexpr OdGeVector2d perpVector() const { return {-y, x}; }
  // Counter-clockwise.
  OdGeVector2d& rotateBy(double angle);
  // The upper-left 2x2 part of the matrix times this.
  OdGeVector2d& transformBy(const OdGeMatrix2d& matrix);

  // Polar angle in [0, 2pi); the zero vector has 3pi/2.
  double angle() const;
  // In [0, pi].
  double angleTo(const OdGeVector2d& v) const;
  // angleTo, negative when v lies clockwise of this.
  double signedAngleTo(const OdGeVector2d& v) const;

  bool isParallelTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool isParallelTo(const OdGeVector2d& v, const OdGeTol& tol, OdGeStatus& status) const;
  bool isCodirectionalTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::tol) const;
  // The raw dot product within equalVector (the vectors are not normalised).
  bool isPerpendicularTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::tol) const;

  double x = 0.0;
  double y = 0.0;
};

inline constexpr OdGeVector2d OdGeVector2d::kXAxis{1.0, 0.0};
inline constexpr OdGeVector2d OdGeVector2d::kYAxis{0.0, 1.0};

constexpr OdGeVector2d operator*(double factor, const OdGeVector2d& v) {
  return v * factor;
}
// The upper-left 2x2 part of the matrix times the vector.
OdGeVector2d operator*(const OdGeMatrix2d& matrix, const OdGeVector2d& v);
