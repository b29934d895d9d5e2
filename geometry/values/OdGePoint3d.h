#pragma once
// A 3d location. A plain value: copied freely, no heap.

#include "geometry/values/OdGeVector3d.h"

class OdGeMatrix3d;
class OdGePlanarEnt;

class OdGePoint3d {
public:
  constexpr OdGePoint3d() = default;
  constexpr OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const OdGePoint3d kOrigin;

  constexpr OdGePoint3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }

  constexpr double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }

  constexpr OdGePoint3d operator+(const OdGeVector3d& v) const {
    return {x + v.x, y + v.y, z + v.z};
  }
  constexpr OdGePoint3d operator-(const OdGeVector3d& v) const {
    return {x - v.x, y - v.y, z - v.z};
  }
  constexpr OdGeVector3d operator-(const OdGePoint3d& p) const {
    return {x - p.x, y - p.y, z - p.z};
  }
  constexpr OdGePoint3d& operator+=(const OdGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  constexpr OdGePoint3d& operator-=(const OdGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  constexpr OdGePoint3d operator*(double factor) const {
    return {x * factor, y * factor, z * factor};
  }
  constexpr OdGePoint3d operator/(double divisor) const {
    return {x / divisor, y / divisor, z / divisor};
  }

  constexpr OdGeVector3d asVector() const { return {x, y, z}; }

  // Plain square root of the summed squared differences.
  double distanceTo(const OdGePoint3d& p) const;
  // Squared distance <= equalPoint² (inclusive).
  bool isEqualTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::tol) const;
  bool operator==(const OdGePoint3d& p) const { return isEqualTo(p); }
  bool operator!=(const OdGePoint3d& p) const { return !isEqualTo(p); }

  // Full projective transform: the division by row 3's product is always made.
  OdGePoint3d& transformBy(const OdGeMatrix3d& matrix);
  OdGePoint3d& setToProduct(const OdGeMatrix3d& matrix, const OdGePoint3d& p);
  OdGePoint3d& rotateBy(double angle, const OdGeVector3d& axis,
                        const OdGePoint3d& centre = kOrigin);

  // The foot of the perpendicular on the plane.
  OdGePoint3d orthoProject(const OdGePlanarEnt& plane) const;
  // Along the direction onto the plane; a direction parallel to the plane reports 148 and gives
  // the origin.
  OdGePoint3d project(const OdGePlanarEnt& plane, const OdGeVector3d& direction) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline constexpr OdGePoint3d OdGePoint3d::kOrigin{0.0, 0.0, 0.0};

constexpr OdGePoint3d operator*(double factor, const OdGePoint3d& p) {
  return p * factor;
}
// Projective transform of the point (as OdGePoint3d::transformBy).
OdGePoint3d operator*(const OdGeMatrix3d& matrix, const OdGePoint3d& p);
