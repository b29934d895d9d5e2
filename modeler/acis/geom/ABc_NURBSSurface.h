#pragma once
// NURBS surfaces that definitions build from their own data: the surface of revolution of a
// profile ellipse about an axis, and the planar patch of a surface over a box of parameters. This
// form builds neither (both answer that they cannot); the NURBS toolkit completes them.

#include "runtime/OdTypes.h"

#include "geometry/values/OdGePoint3d.h"

class OdGeInterval;
class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

class ABc_NURBSEllipse;

class ABc_NURBSSurface {
public:
  // The profile, between its angles, revolved about the axis through `axisPoint` along
  // `axisDirection` from `startAngle` to `endAngle`.
  ABc_NURBSSurface(const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection,
                   const ABc_NURBSEllipse& profile, double profileStart, double profileEnd,
                   double startAngle, double endAngle);
  virtual ~ABc_NURBSSurface();

  // False, with the surface unchanged, when the surface could not be built.
  bool toNurbSurface(OdGeNurbSurface& surface) const;
};

// The patch of degree 1 by 1 through the surface's points at the four corners of the parameter
// box; false, with `out` unchanged, when it cannot be built.
bool planePatch(const OdGeSurface& surface, const OdGeInterval& u, const OdGeInterval& v,
                OdGeNurbSurface& out);

} // namespace ACIS
