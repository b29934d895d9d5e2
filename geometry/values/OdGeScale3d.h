#pragma once
// One scale factor per axis, as block references keep their X, Y and Z scale.

#include "geometry/values/OdGeContext.h"

class OdGeMatrix3d;

class OdGeScale3d {
public:
  // No scaling.
  constexpr OdGeScale3d() = default;
  constexpr OdGeScale3d(double xFactor, double yFactor, double zFactor)
      : sx(xFactor), sy(yFactor), sz(zFactor) {}

  constexpr OdGeScale3d operator*(double factor) const {
    return {sx * factor, sy * factor, sz * factor};
  }

  // The scaling by (sx, sy, sz) about the origin.
  OdGeMatrix3d getMatrix() const;
  OdGeMatrix3d& getMatrix(OdGeMatrix3d& matrix) const;
  // The lengths of the matrix's x, y and z axis columns.
  OdGeScale3d& extractScale(const OdGeMatrix3d& matrix);
  // As extractScale, with sx negated when the determinant is not positive; the matrix is left with
  // each axis divided by its factor (unit length, a mirrored x axis turned back), same origin. A
  // collapsed axis (length 0) is left as it is.
  OdGeScale3d& removeScale(OdGeMatrix3d& matrix);
  // The magnitudes of the three factors agree within equalVector (inclusive).
  bool isUniform(const OdGeTol& tol = OdGeContext::tol) const;

  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;
};
