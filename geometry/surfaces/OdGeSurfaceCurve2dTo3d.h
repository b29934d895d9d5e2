#pragma once
// A 3d curve given by a 2d curve in the parameter space of a surface: its point at t is the
// surface's point at the (u, v) the 2d curve gives at t. It owns copies of both; its parameter
// interval is the 2d curve's.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeCurve2d;
class OdGeSurface;

class OdGeSurfaceCurve2dTo3d : public OdGeCurve3d {
public:
  // Copies both.
  OdGeSurfaceCurve2dTo3d(const OdGeCurve2d& curve2d, const OdGeSurface& surface);
  OdGeSurfaceCurve2dTo3d(const OdGeSurfaceCurve2dTo3d& source);

  // Copies the data in place when both are curves on a surface.
  OdGeSurfaceCurve2dTo3d& operator=(const OdGeSurfaceCurve2dTo3d& curve);
};
