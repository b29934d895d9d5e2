#pragma once
// Base of the public 2d lines, segments and rays: a point (parameter 0) and a direction vector
// (parameter 1), never normalised when stored.

#include "geometry/curves/OdGeCurve2d.h"

class OdGeLine2d;

class OdGeLinearEnt2d : public OdGeCurve2d {
public:
  OdGeLinearEnt2d(const OdGeLinearEnt2d& source) = default;
  OdGeLinearEnt2d& operator=(const OdGeLinearEnt2d& line);

  // The crossing of the carrier lines is written to `point` before the bounds of the two entities
  // are tested, so it holds the crossing also when the answer is false; parallel entities leave
  // it as it was.
  bool intersectWith(const OdGeLinearEnt2d& line, OdGePoint2d& point,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // Not provided by the linear entities.
  bool overlap(const OdGeLinearEnt2d& line, OdGeLinearEnt2d*& overlap,
               const OdGeTol& tol = OdGeContext::tol) const;
  // Opposite directions are parallel. A zero direction reports 5 (invalid input).
  bool isParallelTo(const OdGeLinearEnt2d& line, const OdGeTol& tol = OdGeContext::tol) const;
  bool isPerpendicularTo(const OdGeLinearEnt2d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // Parallel and on one carrier line.
  bool isColinearTo(const OdGeLinearEnt2d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // The line through the point along the direction turned clockwise by a right angle, not
  // normalised.
  void getPerpendicularLine(const OdGePoint2d& point, OdGeLine2d& line) const;
  // The point at parameter 0.
  OdGePoint2d basePoint() const;
  // The unit direction.
  OdGeVector2d direction() const;
  // The unbounded line through the origin along the stored direction.
  void getCarrierLine(OdGeLine2d& line) const;

protected:
  explicit constexpr OdGeLinearEnt2d(OdGeEntity2dImpl* impl) : OdGeCurve2d(impl) {}
};
