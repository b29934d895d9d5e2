#pragma once
// An unbounded plane.

#include "geometry/surfaces/OdGePlanarEnt.h"

class OdGeLine3d;
class OdGeLineSeg3d;

class OdGePlane : public OdGePlanarEnt {
public:
  // The XY plane.
  OdGePlane();
  OdGePlane(const OdGePlane& source);
  // The axis rule of set(origin, normal).
  OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal);
  OdGePlane(const OdGePoint3d& uPoint, const OdGePoint3d& origin, const OdGePoint3d& vPoint);
  OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis);

  // Copies the data in place when both are planes.
  OdGePlane& operator=(const OdGePlane& plane);

  // Shared by the whole program; the mirroring matrix recognises them by identity.
  static const OdGePlane kXYPlane;
  static const OdGePlane kYZPlane;
  static const OdGePlane kZXPlane;

  // (point - origin)·normal.
  double signedDistanceTo(const OdGePoint3d& point) const;

  using OdGePlanarEnt::intersectWith;
  // The intersection line (through a point of both planes, along normal × other normal, not
  // normalised). False, and the line unchanged, for parallel or coincident planes.
  bool intersectWith(const OdGePlane& plane, OdGeLine3d& line,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // With a bounded plane: not provided.
  bool intersectWith(const OdGePlanarEnt& boundedPlane, OdGeLineSeg3d& segment,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // The line through the point along the direction; false (result untouched) when it is
  // parallel to the plane.
  bool intersectWith(const OdGePoint3d& point, const OdGeVector3d& direction, OdGePoint3d& result,
                     const OdGeTol& tol = OdGeContext::tol) const;

  // u from the normal's perpendicular vector (the arbitrary-axis rule), v = normal × u, whose
  // length is that of the given normal; the stored normal is unit. A zero normal reports 5.
  OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& normal);
  OdGePlane& set(const OdGePoint3d& uPoint, const OdGePoint3d& origin, const OdGePoint3d& vPoint);
  // The axes are stored unchanged; the normal is unit(uAxis) × unit(vAxis).
  OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis);
  // The plane a·x + b·y + c·z + d = 0: its coefficients read back describe the same plane.
  OdGePlane& set(double a, double b, double c, double d);

private:
  explicit constexpr OdGePlane(OdGeEntity3dImpl* impl) : OdGePlanarEnt(impl) {}
};
