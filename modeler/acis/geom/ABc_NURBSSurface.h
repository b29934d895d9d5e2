#pragma once
// NURBS surfaces of the solid modeler's own toolkit: a control net of homogeneous points (u varies
// fastest) with a knot vector per direction, built from a net, from a curve swept along a segment,
// as the sum of two curves or as a profile revolved about an axis, and converted to the geometry
// library's NURBS surface. Also the planar patch of a surface over a box of parameters.

#include "modeler/acis/geom/ABc_KnotVector.h"

#include "runtime/OdTypes.h"

#include "geometry/values/OdGePoint3d.h"

#include <memory>
#include <vector>

class OdGeInterval;
class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

class ABc_NURBSCurve;

class ABc_NURBSSurface {
public:
  // A net of numU × numV points (u fastest) with the knots of each direction.
  ABc_NURBSSurface(const AUXpPoint* net, OdInt32 numU, OdInt32 numV, const double* uKnots,
                   OdInt32 numUKnots, const double* vKnots, OdInt32 numVKnots);
  // Two rows in u over [a, b]: the curve moved by p0 and by p1.
  ABc_NURBSSurface(const OdGeVector3d& p0, const OdGeVector3d& p1, double a, double b,
                   const ABc_NURBSCurve& curve);
  // The same with u and v exchanged.
  ABc_NURBSSurface(const ABc_NURBSCurve& curve, const OdGeVector3d& p0, const OdGeVector3d& p1,
                   double a, double b);
  // The sum surface U(u) + V(v) − origin.
  ABc_NURBSSurface(const ABc_NURBSCurve& curveU, const ABc_NURBSCurve& curveV,
                   const OdGePoint3d& origin);
  // The profile between t0 and t1 revolved about the axis through `axisPoint` along
  // `axisDirection` from `startAngle` to `endAngle`; a profile whose middle lies on the axis is
  // revolved at radius 5.
  ABc_NURBSSurface(const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection,
                   const ABc_NURBSCurve& profile, double t0, double t1, double startAngle,
                   double endAngle);
  ABc_NURBSSurface(const ABc_NURBSSurface&) = delete;
  ABc_NURBSSurface& operator=(const ABc_NURBSSurface&) = delete;
  virtual ~ABc_NURBSSurface();

  // numU × numV default points when both are positive.
  void allocate();
  void copyControlPointsFrom(const AUXpPoint* net);
  // No points; both counts 0.
  void clear();

  OdInt32 numControlPointsU() const { return m_numU; }
  OdInt32 numControlPointsV() const { return m_numV; }
  // Point (i, j); null outside the net.
  const AUXpPoint* controlPoint(OdInt32 i, OdInt32 j) const;
  const ABc_KnotVector* uKnotVector() const { return m_uKnots.get(); }
  const ABc_KnotVector* vKnotVector() const { return m_vKnots.get(); }
  OdInt32 uFlags() const { return m_uFlags; }
  OdInt32 vFlags() const { return m_vFlags; }

  // Points i outer, j inner. False, with the surface unchanged, without a net or when the
  // geometry library refuses it.
  bool toNurbSurface(OdGeNurbSurface& surface) const;

private:
  AUXpPoint& at(OdInt32 i, OdInt32 j) {
    return m_points[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_numU];
  }
  void twoRows(bool curveInV, const OdGeVector3d& p0, const OdGeVector3d& p1, double a, double b,
               const ABc_NURBSCurve& curve);

  std::vector<AUXpPoint> m_points;
  OdInt32 m_numU = 0;
  OdInt32 m_numV = 0;
  std::unique_ptr<ABc_KnotVector> m_uKnots;
  std::unique_ptr<ABc_KnotVector> m_vKnots;
  OdInt32 m_uFlags = 0;
  OdInt32 m_vFlags = 0;
};

// The patch of degree 1 by 1 through the surface's points at the four corners of the parameter
// box; false, with `out` unchanged, when it cannot be built.
bool planePatch(const OdGeSurface& surface, const OdGeInterval& u, const OdGeInterval& v,
                OdGeNurbSurface& out);

} // namespace ACIS
