#pragma once
// A 2d bounding block: an axis-aligned box (two corners) or a parallelogram (a base point and two
// side vectors), so that a block can follow a rotation without growing. A new block is the box
// whose corners are both the origin.

#include "geometry/entities/OdGeEntity2d.h"

class OdGeBoundBlock2d : public OdGeEntity2d {
public:
  OdGeBoundBlock2d();
  OdGeBoundBlock2d(const OdGeBoundBlock2d& source);
  OdGeBoundBlock2d& operator=(const OdGeBoundBlock2d& block);

  // The box's corners as stored, or the extents of the parallelogram's four corners.
  void getMinMaxPoints(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const;
  // A box with these corners, unchanged and unsorted.
  OdGeBoundBlock2d& set(const OdGePoint2d& point1, const OdGePoint2d& point2);
  // A parallelogram with corners base, base + side1, base + side2 and base + side1 + side2.
  OdGeBoundBlock2d& set(const OdGePoint2d& base, const OdGeVector2d& side1,
                        const OdGeVector2d& side2);
  // Grows just enough to hold the point: a box along the axes, a parallelogram along its sides.
  OdGeBoundBlock2d& extend(const OdGePoint2d& point);
};
