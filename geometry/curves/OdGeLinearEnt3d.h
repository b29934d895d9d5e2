#pragma once
// Base of the public 3d lines, segments and rays: a point (parameter 0) and a direction vector
// (parameter 1), never normalised when stored.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeLine3d;
class OdGePlanarEnt;

class OdGeLinearEnt3d : public OdGeCurve3d {
public:
  OdGeLinearEnt3d(const OdGeLinearEnt3d& source) = default;
  OdGeLinearEnt3d& operator=(const OdGeLinearEnt3d& line);

  using OdGeCurve3d::isOn;
  // Lying in a plane: not provided.
  bool isOn(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;

  // The plane's intersection with this entity.
  bool intersectWith(const OdGePlanarEnt& plane, OdGePoint3d& point,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // Parallel or coincident entities do not intersect, nor do skew ones (farther apart than
  // equalPoint).
  bool intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // Not provided.
  bool projIntersectWith(const OdGeLinearEnt3d& line, const OdGeVector3d& projectDirection,
                         OdGePoint3d& pointOnThis, OdGePoint3d& pointOnOther,
                         const OdGeTol& tol = OdGeContext::tol) const;
  // Whether the two share a piece; provided by segments only. The overlap entity is not written.
  bool overlap(const OdGeLinearEnt3d& line, OdGeLinearEnt3d*& overlap,
               const OdGeTol& tol = OdGeContext::tol) const;
  // With a plane: not provided.
  bool isParallelTo(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;
  // Opposite directions are parallel; a zero direction is parallel to nothing.
  bool isParallelTo(const OdGeLinearEnt3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // With a plane: not provided.
  bool isPerpendicularTo(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;
  bool isPerpendicularTo(const OdGeLinearEnt3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // Not provided.
  bool isColinearTo(const OdGeLinearEnt3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // The plane through the point with the direction as its normal.
  OdGePlane& perpendicularPlane(const OdGePoint3d& point, OdGePlane& plane) const;
  OdGePoint3d pointOnLine() const;
  // The unit direction.
  OdGeVector3d direction() const;
  // The unbounded line through pointOnLine along direction.
  void getLine(OdGeLine3d& line) const;

protected:
  explicit constexpr OdGeLinearEnt3d(OdGeEntity3dImpl* impl) : OdGeCurve3d(impl) {}
};
