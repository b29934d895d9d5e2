/*
 * Implements the box shape's two tests, both widened by the point tolerance t, and the accessors
 * of the two shared fixed shapes.
 */
#include "spatialindex/OdSiShapes.h"

namespace OdSi {

bool Extent3d::contains(const OdGeExtents3d& extents, bool, const OdGeTol& tol) const {
  const double t = tol.equalPoint();
  const OdGePoint3d& boxMin = extents.minPoint();
  const OdGePoint3d& boxMax = extents.maxPoint();
  // With t = 0.1, a shape from 0 to 10 contains a box from -0.05 to 10.05, because -0.05 + 0.1 >=
  // 0 and 10.05 - 0.1 <= 10.
  return boxMin.x + t >= minPoint().x && boxMin.y + t >= minPoint().y &&
         boxMin.z + t >= minPoint().z && boxMax.x - t <= maxPoint().x &&
         boxMax.y - t <= maxPoint().y && boxMax.z - t <= maxPoint().z;
}

bool Extent3d::intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const {
  const double t = tol.equalPoint();
  const OdGePoint3d& boxMin = extents.minPoint();
  const OdGePoint3d& boxMax = extents.maxPoint();
  if (planar)
    return !(maxPoint().x + t < boxMin.x || maxPoint().y + t < boxMin.y ||
             boxMax.x + t < minPoint().x || boxMax.y + t < minPoint().y);
  return !(boxMin.x - t > maxPoint().x || boxMin.y - t > maxPoint().y ||
           boxMin.z - t > maxPoint().z || boxMax.x + t < minPoint().x ||
           boxMax.y + t < minPoint().y || boxMax.z + t < minPoint().z);
}

const OverallSpace& OverallSpace::instance() {
  // Built on the first call and then shared, so the address stays the same.
  static const OverallSpace shape;
  return shape;
}

const NoSpace& NoSpace::instance() {
  static const NoSpace shape;
  return shape;
}

} // namespace OdSi
