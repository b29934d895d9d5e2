#pragma once
// The 3d bound block: an axis-aligned box (two corners) or a parallelepiped (a centre, three unit
// directions and the half-lengths along them), so that a block can follow a rotation without
// growing.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeEntity3dImpl.h"

class OdGeBoundBlock3dImpl : public OdGeEntity3dImpl {
  ODGE_DECLARE_POOLED

public:
  // The empty box: min 1e20, max -1e20.
  OdGeBoundBlock3dImpl();
  OdGeBoundBlock3dImpl(const OdGePoint3d& point1, const OdGePoint3d& point2);
  OdGeBoundBlock3dImpl(const OdGePoint3d& base, const OdGeVector3d& side1,
                       const OdGeVector3d& side2, const OdGeVector3d& side3);

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind and form, points and directions equal within the tolerance.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // Follows the matrix as a parallelepiped, and returns to a box when the directions end up
  // along the axes.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  OdGeEntity3dImpl& translateBy(const OdGeVector3d& vector) override;
  // A box becomes a parallelepiped and stays one.
  OdGeEntity3dImpl& rotateBy(double angle, const OdGeVector3d& axis,
                             const OdGePoint3d& centre) override;
  OdGeEntity3dImpl& mirror(const OdGePlane& plane) override;
  OdGeEntity3dImpl& scaleBy(double factor, const OdGePoint3d& centre) override;

  virtual void getMinMaxPoints(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const;
  virtual void get(OdGePoint3d& base, OdGeVector3d& side1, OdGeVector3d& side2,
                   OdGeVector3d& side3) const;
  // A parallelepiped (a box when every side is zero). Parallel or coplanar sides throw OdError 5
  // and leave the block as it was.
  virtual OdGeBoundBlock3dImpl& set(const OdGePoint3d& base, const OdGeVector3d& side1,
                                    const OdGeVector3d& side2, const OdGeVector3d& side3);
  // A box with these corners, not reordered.
  virtual OdGeBoundBlock3dImpl& set(const OdGePoint3d& point1, const OdGePoint3d& point2);
  // Grows just enough to hold the point; the opposite faces stay.
  virtual OdGeBoundBlock3dImpl& extend(const OdGePoint3d& point);
  virtual OdGeBoundBlock3dImpl& swell(double distance);
  virtual bool contains(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  // Separating-axis test; two boxes compare their extents with the global tolerance.
  virtual bool isDisjoint(const OdGeBoundBlock3dImpl& block,
                          const OdGeTol& tol = OdGeContext::tol) const;
  virtual bool isBox() const;
  virtual OdGeBoundBlock3dImpl& setToBox(bool toBox);

  // Box: the middle of the corners; parallelepiped: the centre.
  OdGePoint3d center() const;

private:
  // A point transform of the centre and the linear part applied to the directions (not
  // renormalised); the half-lengths stay.
  void applyToParallelepiped(const OdGeMatrix3d& matrix);

  bool m_isBox = true;
  // Box: the minimum corner; parallelepiped: the centre.
  OdGePoint3d m_point1;
  // Box: the maximum corner; parallelepiped: the half-lengths along the three directions.
  OdGePoint3d m_point2;
  // Always the unit axes for a box.
  OdGeVector3d m_dirs[3];
};
