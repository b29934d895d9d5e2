#pragma once
// An axis-aligned 2d box. The empty extents (min 1e20, max -1e20) are invalid, and the first point
// added replaces them. The 2d tests apply no tolerance.

#include "geometry/values/OdGePoint2d.h"

class OdGeExtents2d {
public:
  enum IntersectionStatus : OdInt32 {
    kExtIntersectEmpty = 0, // (with a result) the intersection is empty
    kExtIntersectDisjoint = 1,
    kExtIntersectContains = 2, // the argument lies inside this
    kExtIntersectInside = 3,   // this lies inside the argument
    kExtIntersectOverlap = 4,  // (with a result) the intersection is not empty
  };

  constexpr OdGeExtents2d() : m_min(1e20, 1e20), m_max(-1e20, -1e20) {}
  constexpr OdGeExtents2d(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint)
      : m_min(minPoint), m_max(maxPoint) {}

  constexpr const OdGePoint2d& minPoint() const { return m_min; }
  constexpr const OdGePoint2d& maxPoint() const { return m_max; }

  // Both corners as given, not reordered.
  constexpr OdGeExtents2d& set(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint) {
    m_min = minPoint;
    m_max = maxPoint;
    return *this;
  }

  constexpr bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y; }

  // An invalid box becomes the single point.
  constexpr OdGeExtents2d& addPoint(const OdGePoint2d& p) {
    if (!isValidExtents()) {
      m_min = m_max = p;
      return *this;
    }
    for (unsigned int i = 0; i < 2; ++i) {
      if (m_max[i] < p[i])
        m_max[i] = p[i];
      else if (m_min[i] > p[i])
        m_min[i] = p[i];
    }
    return *this;
  }

  // An invalid box becomes a copy of the argument; adding the empty extents changes nothing.
  constexpr OdGeExtents2d& addExt(const OdGeExtents2d& extents) {
    if (!isValidExtents()) {
      *this = extents;
      return *this;
    }
    for (unsigned int i = 0; i < 2; ++i) {
      if (extents.m_max[i] > m_max[i])
        m_max[i] = extents.m_max[i];
      if (extents.m_min[i] < m_min[i])
        m_min[i] = extents.m_min[i];
    }
    return *this;
  }

  // Adds both corners moved by the vector; an invalid box is left unchanged.
  constexpr OdGeExtents2d& expandBy(const OdGeVector2d& v) {
    if (!isValidExtents())
      return *this;
    const OdGePoint2d movedMin = m_min + v;
    const OdGePoint2d movedMax = m_max + v;
    addPoint(movedMin);
    return addPoint(movedMax);
  }

  // The argument lies inside this box (borders included).
  constexpr bool contains(const OdGeExtents2d& extents) const {
    return m_min.x <= extents.m_min.x && m_min.y <= extents.m_min.y && extents.m_max.x <= m_max.x &&
           extents.m_max.y <= m_max.y;
  }

  // Without a result: disjoint, contains, inside or overlap (touching boxes overlap). With a
  // result: the intersection is written and the answer is overlap when it is not empty, else empty.
  constexpr IntersectionStatus intersectWith(const OdGeExtents2d& extents,
                                             OdGeExtents2d* result = nullptr) const {
    if (!result) {
      if (m_max.x < extents.m_min.x || m_max.y < extents.m_min.y || extents.m_max.x < m_min.x ||
          extents.m_max.y < m_min.y)
        return kExtIntersectDisjoint;
      if (contains(extents))
        return kExtIntersectContains;
      if (extents.contains(*this))
        return kExtIntersectInside;
      return kExtIntersectOverlap;
    }
    OdGePoint2d low, high;
    bool empty = false;
    for (unsigned int i = 0; i < 2; ++i) {
      low[i] = extents.m_min[i] >= m_min[i] ? extents.m_min[i] : m_min[i];
      high[i] = extents.m_max[i] <= m_max[i] ? extents.m_max[i] : m_max[i];
      if (!(low[i] <= high[i]))
        empty = true;
    }
    result->set(low, high);
    return empty ? kExtIntersectEmpty : kExtIntersectOverlap;
  }

private:
  OdGePoint2d m_min;
  OdGePoint2d m_max;
};
