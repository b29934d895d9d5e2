/*
 * Grows, transforms and compares boxes held as two corner points. Growth goes through addPoint:
 * expandBy feeds it two moved corners, and transformBy collapses the box to one point and rebuilds
 * it with expandBy. The tests widen by a tolerance, but intersectWith compares exactly when it has
 * to write the common box.
 */
#include "geometry/values/OdGeExtents3d.h"

#include "geometry/values/OdGeMatrix3d.h"

namespace {

// An edge shorter than this contributes nothing to a transformed box (a flat box stays flat).
constexpr double kNegligibleEdge = 1e-200;

} // namespace

OdGeExtents3d& OdGeExtents3d::addPoint(const OdGePoint3d& p) {
  if (!isValidExtents()) {
    m_min = m_max = p;
    return *this;
  }
  // In a valid box min <= max, so a coordinate above the maximum cannot also lie below the minimum
  // and one branch per axis is enough.
  for (unsigned int i = 0; i < 3; ++i) {
    if (m_max[i] < p[i])
      m_max[i] = p[i];
    else if (m_min[i] > p[i])
      m_min[i] = p[i];
  }
  return *this;
}

OdGeExtents3d& OdGeExtents3d::addExt(const OdGeExtents3d& extents) {
  if (!isValidExtents()) {
    *this = extents;
    return *this;
  }
  // Two separate tests per axis, because a larger argument can move both sides at once.
  for (unsigned int i = 0; i < 3; ++i) {
    if (extents.m_max[i] > m_max[i])
      m_max[i] = extents.m_max[i];
    if (extents.m_min[i] < m_min[i])
      m_min[i] = extents.m_min[i];
  }
  return *this;
}

OdGeExtents3d& OdGeExtents3d::expandBy(const OdGeVector3d& v) {
  const OdGePoint3d movedMin = m_min + v;
  const OdGePoint3d movedMax = m_max + v;
  addPoint(movedMin);
  return addPoint(movedMax);
}

OdGeExtents3d& OdGeExtents3d::transformBy(const OdGeMatrix3d& matrix) {
  // The size must be taken before the next line overwrites both corners.
  const OdGeVector3d size = m_max - m_min;
  m_min = m_max = matrix * m_min;
  // Each edge from the transformed minimum corner sweeps the box over its image.
  const OdGeVector3d axes[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
  // For a box (0,0,0)-(2,1,0) turned 90 degrees about z, the x edge becomes (0,2,0) and stretches
  // the point to (0,0,0)-(0,2,0); the y edge becomes (-1,0,0) and gives (-1,0,0)-(0,2,0). The z
  // edge is 0 and is skipped.
  for (unsigned int i = 0; i < 3; ++i) {
    if (size[i] < -kNegligibleEdge || size[i] > kNegligibleEdge)
      expandBy(matrix * (axes[i] * size[i]));
  }
  return *this;
}

bool OdGeExtents3d::contains(const OdGePoint3d& p, const OdGeTol& tol) const {
  const double t = tol.equalPoint();
  return p.x + t >= m_min.x && p.y + t >= m_min.y && p.z + t >= m_min.z && p.x - t <= m_max.x &&
         p.y - t <= m_max.y && p.z - t <= m_max.z;
}

bool OdGeExtents3d::contains(const OdGeExtents3d& extents, const OdGeTol& tol) const {
  const double t = tol.equalPoint();
  const OdGePoint3d& otherMin = extents.m_min;
  const OdGePoint3d& otherMax = extents.m_max;
  return otherMin.x + t >= m_min.x && otherMin.y + t >= m_min.y && otherMin.z + t >= m_min.z &&
         otherMax.x - t <= m_max.x && otherMax.y - t <= m_max.y && otherMax.z - t <= m_max.z;
}

bool OdGeExtents3d::isDisjoint(const OdGeExtents3d& extents, const OdGeTol& tol) const {
  const double t = tol.equalPoint();
  for (unsigned int i = 0; i < 3; ++i) {
    if (extents.m_min[i] - t > m_max[i] || extents.m_max[i] + t < m_min[i])
      return true;
  }
  return false;
}

OdGeExtents3d::IntersectionStatus OdGeExtents3d::intersectWith(const OdGeExtents3d& extents,
                                                               OdGeExtents3d* result) const {
  if (!result) {
    if (isDisjoint(extents))
      return kExtIntersectDisjoint;
    // Equal boxes pass both containment tests; this one runs first, so they report contains.
    if (contains(extents))
      return kExtIntersectContains;
    if (extents.contains(*this))
      return kExtIntersectInside;
    return kExtIntersectOverlap;
  }
  OdGePoint3d low, high;
  bool empty = false;
  for (unsigned int i = 0; i < 3; ++i) {
    low[i] = extents.m_min[i] >= m_min[i] ? extents.m_min[i] : m_min[i];
    high[i] = extents.m_max[i] <= m_max[i] ? extents.m_max[i] : m_max[i];
    // Written as a negation so that a NaN in low or high counts as empty.
    if (!(low[i] <= high[i]))
      empty = true;
  }
  // Written even when empty: x ranges 0..1 and 3..4 leave low 3 and high 1, an invalid box. Both
  // corners are complete by now, so the result may be one of the operands.
  result->set(low, high);
  return empty ? kExtIntersectEmpty : kExtIntersectOverlap;
}
