/*
 * Converts between per-axis scale factors and matrices, in both directions. Factors become a
 * scaling about the origin, or are read back as the lengths of the axis columns. Lengths carry no
 * sign, so removal also consults the determinant and puts a mirror into sx.
 */
#include "geometry/values/OdGeScale3d.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

OdGeMatrix3d OdGeScale3d::getMatrix() const {
  OdGeMatrix3d matrix;
  return getMatrix(matrix);
}

OdGeMatrix3d& OdGeScale3d::getMatrix(OdGeMatrix3d& matrix) const {
  return matrix.setToScaling(*this, OdGePoint3d::kOrigin);
}

OdGeScale3d& OdGeScale3d::extractScale(const OdGeMatrix3d& matrix) {
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis, zAxis;
  matrix.getCoordSystem(origin, xAxis, yAxis, zAxis);
  sx = xAxis.length();
  sy = yAxis.length();
  sz = zAxis.length();
  return *this;
}

OdGeScale3d& OdGeScale3d::removeScale(OdGeMatrix3d& matrix) {
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis, zAxis;
  matrix.getCoordSystem(origin, xAxis, yAxis, zAxis);
  sx = xAxis.length();
  sy = yAxis.length();
  sz = zAxis.length();
  // Axes (1,0,0), (0,-1,0), (0,0,1) have determinant -1, so sx becomes -1; dividing the x axis by
  // it makes the determinant +1.
  if (!(matrix.determinant() > 0.0))
    sx = -sx;
  // Dividing a collapsed axis by its zero factor would fill the matrix with NaNs.
  if (sx != 0.0)
    xAxis /= sx;
  if (sy != 0.0)
    yAxis /= sy;
  if (sz != 0.0)
    zAxis /= sz;
  matrix.setCoordSystem(origin, xAxis, yAxis, zAxis);
  return *this;
}

bool OdGeScale3d::isUniform(const OdGeTol& tol) const {
  return std::fabs(std::fabs(sx) - std::fabs(sy)) <= tol.equalVector() &&
         std::fabs(std::fabs(sy) - std::fabs(sz)) <= tol.equalVector();
}
