#pragma once
// A 3d direction and length. A plain value: copied freely, no heap.

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeGbl.h"

class OdGeMatrix3d;
class OdGePlanarEnt;
class OdGeVector2d;

class OdGeVector3d {
public:
  constexpr OdGeVector3d() = default;
  constexpr OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const OdGeVector3d kXAxis;
  static const OdGeVector3d kYAxis;
  static const OdGeVector3d kZAxis;

  constexpr OdGeVector3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }

  constexpr double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }

  constexpr OdGeVector3d operator+(const OdGeVector3d& v) const {
    return {x + v.x, y + v.y, z + v.z};
  }
  constexpr OdGeVector3d operator-(const OdGeVector3d& v) const {
    return {x - v.x, y - v.y, z - v.z};
  }
  constexpr OdGeVector3d operator-() const { return {-x, -y, -z}; }
  constexpr OdGeVector3d operator*(double factor) const {
    return {x * factor, y * factor, z * factor};
  }
  constexpr OdGeVector3d operator/(double divisor) const {
    return {x / divisor, y / divisor, z / divisor};
  }
  constexpr OdGeVector3d& operator+=(const OdGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  constexpr OdGeVector3d& operator-=(const OdGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  constexpr OdGeVector3d& operator*=(double factor) {
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
  }
  constexpr OdGeVector3d& operator/=(double divisor) {
    x /= divisor;
    y /= divisor;
    z /= divisor;
    return *this;
  }
  constexpr OdGeVector3d& negate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }

  constexpr double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr OdGeVector3d crossProduct(const OdGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }

  // Scaled by the largest component, so huge and tiny vectors neither overflow nor underflow.
  double length() const;
  constexpr double lengthSqrd() const { return x * x + y * y + z * z; }
  // x²+y²+z² <= equalVector² (inclusive).
  bool isZeroLength(const OdGeTol& tol = OdGeContext::tol) const;
  // Component-wise, each difference within equalVector (inclusive).
  bool isEqualTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool operator==(const OdGeVector3d& v) const { return isEqualTo(v); }
  bool operator!=(const OdGeVector3d& v) const { return !isEqualTo(v); }

  // Divides by the length when it is strictly greater than equalVector; otherwise reports 5
  // through OdGeContext::errorFunc and leaves the vector unchanged.
  OdGeVector3d& normalize(const OdGeTol& tol = OdGeContext::tol);
  // As normalize, reporting kGeStatusThisZero through the status instead of an error.
  OdGeVector3d& normalize(const OdGeTol& tol, OdGeStatus& status);
  // Divides by the length when it exceeds the threshold and returns the old length; else 0.
  double normalizeGetLength(double threshold);
  OdGeVector3d normal(const OdGeTol& tol = OdGeContext::tol) const;
  // The result of OdGeContext::perpVectorFunc (by default odgePerpendicularVector).
  OdGeVector3d perpVector() const;

  // In [0, pi].
  double angleTo(const OdGeVector3d& v) const;
  // In [0, 2pi), measured counter-clockwise about the reference vector.
  double angleTo(const OdGeVector3d& v, const OdGeVector3d& reference) const;

  bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol, OdGeStatus& status) const;
  bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol, OdGeStatus& status) const;
  // A zero vector is perpendicular to everything.
  bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::tol) const;
  bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol, OdGeStatus& status) const;

  // Only the upper-left 3x3 part of the matrix applies; translation and row 3 are ignored.
  OdGeVector3d& transformBy(const OdGeMatrix3d& matrix);
  OdGeVector3d& setToProduct(const OdGeMatrix3d& matrix, const OdGeVector3d& v);
  OdGeVector3d& rotateBy(double angle, const OdGeVector3d& axis);

  // This minus its component along the unit plane normal.
  OdGeVector3d orthoProject(const OdGeVector3d& planeNormal) const;
  // Coordinates along the plane's orthonormal in-plane axes.
  OdGeVector2d convert2d(const OdGePlanarEnt& plane) const;
  double angleOnPlane(const OdGePlanarEnt& plane) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline constexpr OdGeVector3d OdGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline constexpr OdGeVector3d OdGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline constexpr OdGeVector3d OdGeVector3d::kZAxis{0.0, 0.0, 1.0};

constexpr OdGeVector3d operator*(double factor, const OdGeVector3d& v) {
  return v * factor;
}
// The upper-left 3x3 part of the matrix times the vector.
OdGeVector3d operator*(const OdGeMatrix3d& matrix, const OdGeVector3d& v);
