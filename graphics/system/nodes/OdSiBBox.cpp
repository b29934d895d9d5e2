/*
 * Answers containment and overlap queries about extents for a bound block, by testing corner
 * points or by handing the extents to the box or block test that fits.
 */
#include "graphics/system/nodes/OdSiBBox.h"

#include "geometry/values/OdGeExtents3d.h"
#include "spatialindex/OdSiShapes.h"

#include <cmath>

namespace OdSi {

bool BBox::contains(const OdGeExtents3d& extents, bool, const OdGeTol& tol) const {
  const OdGePoint3d& lo = extents.minPoint();
  const OdGePoint3d& hi = extents.maxPoint();
  if (!contains(lo, tol) || !contains(hi, tol) || !contains(OdGePoint3d(hi.x, lo.y, lo.z), tol) ||
      !contains(OdGePoint3d(lo.x, hi.y, lo.z), tol))
    return false;
  // Within tolerance hi then lies in the plane of the other three points, so all four corners are
  // already tested.
  if (std::fabs(hi.z - lo.z) <= tol.equalPoint())
    return true;
  return contains(OdGePoint3d(hi.x, lo.y, hi.z), tol) &&
         contains(OdGePoint3d(lo.x, hi.y, hi.z), tol);
}

bool BBox::intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const {
  if (isBox())
    return Extent3d(minPoint(), maxPoint()).intersects(extents, planar, tol);
  return !isDisjoint(OdGeBoundBlock3d(extents.minPoint(), extents.maxPoint()), tol);
}

} // namespace OdSi
