#pragma once
// A query shape bounded by up to six planes: the four sides of a viewing pyramid with its apex
// at the eye, and optional front and back planes across the viewing direction.

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <array>

namespace OdSi {

class Volume : public OdSiShape {
public:
  // Slots 0-3 are the sides, 4 the front plane, 5 the back plane.
  enum { kFrontSlot = 4, kBackSlot = 5, kMaxPlanes = 6 };

  struct Plane {
    OdGePoint3d point;
    OdGeVector3d normal;
    double d = 0.0; // -(normal . point)
  };

  // The reference rectangle lies at k = max(front, 1) along the direction; a and b are the
  // width and height angles, or with widthFromHeight a is the width over height ratio, and
  // with heightFromWidth b is the width over height ratio.
  Volume(const OdGePoint3d& apex, const OdGeVector3d& direction, const OdGeVector3d& up,
         const OdGeVector3d& side, double a, double b, bool widthFromHeight, bool heightFromWidth,
         bool frontEnabled, double front, bool backEnabled, double back);

  // Every enabled plane in use has the box's far corner on its inner side, then the near one.
  bool contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  // Every enabled plane in use has the box's far corner on its inner side (conservative).
  bool intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  OdSiShape* clone() const override;
  void transformBy(const OdGeMatrix3d& matrix) override;

  // No plane: contains everything.
  Volume() = default;

  OdUInt32 planeCount() const { return m_planeCount; }
  bool isPlaneEnabled(int slot) const { return m_planeEnabled[slot] != 0; }
  const Plane& plane(int slot) const { return m_planes[slot]; }

private:
  bool inUse(int slot) const {
    return m_planeEnabled[slot] != 0 && static_cast<OdUInt32>(slot) < m_planeCount;
  }
  // Through p0 with the unit normal of (p1 - p0) x (p2 - p0); false when degenerate.
  static bool planeThrough(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2,
                           Plane& plane);

  OdUInt32 m_planeCount = 0;
  std::array<Plane, kMaxPlanes> m_planes{};
  std::array<OdUInt8, kMaxPlanes> m_planeEnabled{};
};

} // namespace OdSi
