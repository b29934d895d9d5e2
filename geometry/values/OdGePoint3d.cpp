/*
 * Measures, transforms and projects points in space. Matrix transforms, rotation included, end in
 * setToProduct, which holds the projective arithmetic. The two projections reach the plane's
 * implementation object through implAs and let it do the geometry.
 */
#include "geometry/values/OdGePoint3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/surfaces/OdGePlanarEnt.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

double OdGePoint3d::distanceTo(const OdGePoint3d& p) const {
  return std::sqrt((*this - p).lengthSqrd());
}

// Compares squares on both sides, which avoids the root that distanceTo takes.
bool OdGePoint3d::isEqualTo(const OdGePoint3d& p, const OdGeTol& tol) const {
  return (*this - p).lengthSqrd() <= tol.equalPoint() * tol.equalPoint();
}

OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& matrix) {
  return setToProduct(matrix, *this);
}

OdGePoint3d& OdGePoint3d::setToProduct(const OdGeMatrix3d& matrix, const OdGePoint3d& p) {
  const auto& m = matrix.entry;
  // The coordinates are copied because transformBy passes this point as p, and writing x would
  // otherwise spoil the sums for y and z.
  const double px = p.x, py = p.y, pz = p.z;
  // Projective: the division by row 3's product is made even for affine matrices (it is 1).
  const double w = m[3][0] * px + m[3][1] * py + m[3][2] * pz + m[3][3];
  // With w = 2 and the other rows those of the identity, (2, 4, 6) becomes (1, 2, 3).
  x = (m[0][0] * px + m[0][1] * py + m[0][2] * pz + m[0][3]) / w;
  y = (m[1][0] * px + m[1][1] * py + m[1][2] * pz + m[1][3]) / w;
  z = (m[2][0] * px + m[2][1] * py + m[2][2] * pz + m[2][3]) / w;
  return *this;
}

OdGePoint3d operator*(const OdGeMatrix3d& matrix, const OdGePoint3d& p) {
  OdGePoint3d result;
  return result.setToProduct(matrix, p);
}

OdGePoint3d& OdGePoint3d::rotateBy(double angle, const OdGeVector3d& axis,
                                   const OdGePoint3d& centre) {
  return transformBy(OdGeMatrix3d::rotation(angle, axis, centre));
}

OdGePoint3d OdGePoint3d::orthoProject(const OdGePlanarEnt& plane) const {
  OdGePoint3d projected(0.0, 0.0, 0.0);
  OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt).project(*this, projected);
  return projected;
}

// Intersects the plane with a line through this point along the direction.
OdGePoint3d OdGePoint3d::project(const OdGePlanarEnt& plane, const OdGeVector3d& direction) const {
  const OdGeLine3dImpl line(*this, direction);
  OdGePoint3d projected(0.0, 0.0, 0.0);
  if (!OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt)
           .intersectWith(line, projected, OdGeContext::tol)) {
    // The direction runs parallel to the plane.
    OdGeContext::errorFunc(eInvalidAxis);
    // Returns an explicit origin, so the result does not depend on what the failed intersection
    // left in projected.
    return OdGePoint3d(0.0, 0.0, 0.0);
  }
  return projected;
}
