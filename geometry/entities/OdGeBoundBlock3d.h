#pragma once
// A bounding block in 3d: an axis-aligned box or a parallelepiped that can follow a rotation
// without growing. Curves return it as their bounding block.

#include "geometry/entities/OdGeEntity3d.h"

class OdGeBoundBlock3d : public OdGeEntity3d {
public:
  // The empty box (min 1e20, max -1e20).
  OdGeBoundBlock3d();
  // The box with these corners, not reordered.
  OdGeBoundBlock3d(const OdGePoint3d& point1, const OdGePoint3d& point2);
  // The parallelepiped spanned by the sides from the base; OdError 5 for parallel or coplanar
  // sides.
  OdGeBoundBlock3d(const OdGePoint3d& base, const OdGeVector3d& side1, const OdGeVector3d& side2,
                   const OdGeVector3d& side3);
  OdGeBoundBlock3d(const OdGeBoundBlock3d& source);

  // Copies in place when both hold bound blocks.
  OdGeBoundBlock3d& operator=(const OdGeBoundBlock3d& block);

  // The axis-aligned box around the block.
  void getMinMaxPoints(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const;
  OdGePoint3d minPoint() const;
  OdGePoint3d maxPoint() const;
  OdGePoint3d center() const;
  void get(OdGePoint3d& base, OdGeVector3d& side1, OdGeVector3d& side2, OdGeVector3d& side3) const;

  OdGeBoundBlock3d& set(const OdGePoint3d& point1, const OdGePoint3d& point2);
  // Parallel or coplanar sides throw OdError 5 and leave the block as it was.
  OdGeBoundBlock3d& set(const OdGePoint3d& base, const OdGeVector3d& side1,
                        const OdGeVector3d& side2, const OdGeVector3d& side3);
  OdGeBoundBlock3d& extend(const OdGePoint3d& point);
  // Moves every face out by the distance.
  OdGeBoundBlock3d& swell(double distance);

  bool contains(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  bool isDisjoint(const OdGeBoundBlock3d& block, const OdGeTol& tol = OdGeContext::tol) const;

  bool isBox() const;
  OdGeBoundBlock3d& setToBox(bool toBox);
};
