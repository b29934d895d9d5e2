#pragma once
// OdSi::BBox: a bound block (an axis-aligned box or a parallelepiped) as a query shape of the
// spatial index, the shape the display of a parallel view queries its containers with.

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "spatialindex/OdSiSpatialIndex.h"

namespace OdSi {

class BBox : public OdGeBoundBlock3d, public OdSiShape {
public:
  BBox() = default;
  explicit BBox(const OdGeBoundBlock3d& block) : OdGeBoundBlock3d(block) {}

  // The block holds the minimum and maximum corners and the two mixed corners of the minimum z
  // plane, and, unless the extents are flat in z, the two mixed corners of the maximum z plane.
  bool contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  // A box compares its own extents; a parallelepiped tests a bound block of the extents.
  bool intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  OdSiShape* clone() const override { return new BBox(*this); }
  void transformBy(const OdGeMatrix3d& matrix) override { OdGeBoundBlock3d::transformBy(matrix); }
  using OdGeBoundBlock3d::contains;
};

} // namespace OdSi
