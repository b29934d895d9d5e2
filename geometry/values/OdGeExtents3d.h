#pragma once
// An axis-aligned 3d box: the extents of entities, blocks and views. The empty extents (min 1e20,
// max -1e20) are invalid, and the first point added replaces them.

#include "geometry/values/OdGePoint3d.h"

class OdGeMatrix3d;

class OdGeExtents3d {
public:
  enum IntersectionStatus : OdInt32 {
    kExtIntersectEmpty = 0, // (with a result) the intersection is empty
    kExtIntersectDisjoint = 1,
    kExtIntersectContains = 2, // the argument lies inside this
    kExtIntersectInside = 3,   // this lies inside the argument
    kExtIntersectOverlap = 4,  // (with a result) the intersection is not empty
  };

  constexpr OdGeExtents3d() : m_min(1e20, 1e20, 1e20), m_max(-1e20, -1e20, -1e20) {}
  constexpr OdGeExtents3d(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
      : m_min(minPoint), m_max(maxPoint) {}

  constexpr const OdGePoint3d& minPoint() const { return m_min; }
  constexpr const OdGePoint3d& maxPoint() const { return m_max; }

  // Both corners as given, not reordered.
  constexpr OdGeExtents3d& set(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint) {
    m_min = minPoint;
    m_max = maxPoint;
    return *this;
  }

  constexpr bool isValidExtents() const {
    return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
  }

  // An invalid box becomes the single point.
  OdGeExtents3d& addPoint(const OdGePoint3d& p);
  // An invalid box becomes a copy of the argument; adding the empty extents changes nothing.
  OdGeExtents3d& addExt(const OdGeExtents3d& extents);
  // Adds both corners moved by the vector (both taken from the box before the call).
  OdGeExtents3d& expandBy(const OdGeVector3d& v);
  // The box around the images of the eight corners. Callers test isValidExtents first.
  OdGeExtents3d& transformBy(const OdGeMatrix3d& matrix);

  // Inclusive, the box widened by equalPoint.
  bool contains(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::tol) const;
  // The argument lies inside this box widened by equalPoint.
  bool contains(const OdGeExtents3d& extents, const OdGeTol& tol = OdGeContext::tol) const;
  // Separated by more than equalPoint on some axis.
  bool isDisjoint(const OdGeExtents3d& extents, const OdGeTol& tol = OdGeContext::tol) const;

  // Without a result: disjoint, contains, inside or overlap (with the global tolerance; touching
  // boxes overlap). With a result: the intersection is written (without tolerance) and the answer
  // is overlap when it is not empty, else empty.
  IntersectionStatus intersectWith(const OdGeExtents3d& extents,
                                   OdGeExtents3d* result = nullptr) const;

private:
  OdGePoint3d m_min;
  OdGePoint3d m_max;
};
