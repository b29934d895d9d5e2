#pragma once
// The fixed query shapes: an axis-aligned box, the whole space and no space. The two fixed
// shapes have one instance each for the whole run; users recognise them by address.

#include "geometry/values/OdGeExtents3d.h"
#include "spatialindex/OdSiSpatialIndex.h"

namespace OdSi {

// A box; t below is the tolerance's point value.
class Extent3d : public OdGeExtents3d, public OdSiShape {
public:
  Extent3d() = default;
  Extent3d(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
      : OdGeExtents3d(minPoint, maxPoint) {}
  explicit Extent3d(const OdGeExtents3d& extents) : OdGeExtents3d(extents) {}

  // In three dimensions whatever `planar` says: B.min + t >= min and B.max - t <= max.
  bool contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  // False when the boxes are apart by more than t on an axis (x and y only when planar).
  bool intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override;
  using OdGeExtents3d::contains;
  OdSiShape* clone() const override { return new Extent3d(*this); }
  // The box around the transformed box.
  void transformBy(const OdGeMatrix3d& matrix) override { OdGeExtents3d::transformBy(matrix); }
};

// Contains and meets every box.
class OverallSpace : public OdSiShape {
public:
  static const OverallSpace& instance();
  bool contains(const OdGeExtents3d&, bool, const OdGeTol&) const override { return true; }
  bool intersects(const OdGeExtents3d&, bool, const OdGeTol&) const override { return true; }
};

// Contains and meets no box.
class NoSpace : public OdSiShape {
public:
  static const NoSpace& instance();
  bool contains(const OdGeExtents3d&, bool, const OdGeTol&) const override { return false; }
  bool intersects(const OdGeExtents3d&, bool, const OdGeTol&) const override { return false; }
};

} // namespace OdSi
