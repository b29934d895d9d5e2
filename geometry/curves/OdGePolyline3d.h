#pragma once
// A 3d polyline: straight segments through its vertices (the fit points), parameterised by the
// arc length from the first vertex.

#include "geometry/nurbs/OdGeSplineEnt3d.h"

class OdGePolyline3d : public OdGeSplineEnt3d {
public:
  // No vertices.
  OdGePolyline3d();
  OdGePolyline3d(const OdGePolyline3d& source);
  // Shares the array's buffer.
  explicit OdGePolyline3d(const OdGePoint3dArray& vertices);
  OdGePolyline3d(OdInt32 count, const OdGePoint3d* vertices);
  // Through the curve's sample points for the approximation tolerance; an unbounded curve
  // reports 5 and gives an empty polyline.
  OdGePolyline3d(const OdGeCurve3d& curve, double approxEps);

  OdGePolyline3d& operator=(const OdGePolyline3d& polyline);

  int numFitPoints() const;
  // OdError_InvalidIndex outside [0, numFitPoints).
  OdGePoint3d fitPointAt(int index) const;
  // Moves one vertex; the parameter range and the segment lengths are not recomputed. Out of
  // range: OdGeContext::errorFunc gets 5, then OdError_InvalidIndex.
  OdGeSplineEnt3d& setFitPointAt(int index, const OdGePoint3d& point);
};
