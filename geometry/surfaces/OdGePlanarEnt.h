#pragma once
// Base of the public planar surfaces: an origin, two in-plane axes and a normal. A point of
// parameter (u, v) is origin + u·uAxis + v·vAxis.

#include "geometry/surfaces/OdGeSurface.h"

class OdGeLinearEnt3d;

class OdGePlanarEnt : public OdGeSurface {
public:
  OdGePlanarEnt(const OdGePlanarEnt& source) = default;
  OdGePlanarEnt& operator=(const OdGePlanarEnt& plane);

  // The crossing is written to `point` before the line's own on-test, so a segment whose carrier
  // line crosses the plane beyond its ends answers false with the crossing in `point`.
  bool intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // A point of the plane nearest to the line, with the line's point in `pointOnLine`.
  OdGePoint3d closestPointToLinear(const OdGeLinearEnt3d& line, OdGePoint3d& pointOnLine,
                                   const OdGeTol& tol = OdGeContext::tol) const;
  // A point of this plane nearest to the other, with the other's point in `pointOnOtherPlane`.
  OdGePoint3d closestPointToPlanar(const OdGePlanarEnt& plane, OdGePoint3d& pointOnOtherPlane,
                                   const OdGeTol& tol = OdGeContext::tol) const;

  bool isParallelTo(const OdGeLinearEnt3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  bool isParallelTo(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;
  bool isPerpendicularTo(const OdGeLinearEnt3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  bool isPerpendicularTo(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;
  bool isCoplanarTo(const OdGePlanarEnt& plane, const OdGeTol& tol = OdGeContext::tol) const;

  // origin + uAxis, origin, origin + vAxis.
  void get(OdGePoint3d& uPoint, OdGePoint3d& origin, OdGePoint3d& vPoint) const;
  // The axes as stored, not normalised.
  void get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const;
  OdGePoint3d pointOnPlane() const;
  OdGeVector3d normal() const;
  // a·x + b·y + c·z + d = 0, (a, b, c) being the stored normal.
  void getCoefficients(double& a, double& b, double& c, double& d) const;
  // The unit u axis and the normal × that axis.
  void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& axis1, OdGeVector3d& axis2) const;
  // The ranges that getEnvelope returns; nothing else reads them.
  OdGePlanarEnt& setEnvelope(const OdGeInterval& uRange, const OdGeInterval& vRange);

protected:
  explicit constexpr OdGePlanarEnt(OdGeEntity3dImpl* impl) : OdGeSurface(impl) {}
};
