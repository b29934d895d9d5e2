#pragma once
// A 2d chain of straight and circular segments through its vertices (the fit points); a bulge b
// per segment makes it the arc with tan(sweep / 4) = b, counter-clockwise for b > 0. The
// parameter is the arc length from the first vertex. The polyline is closed when its first and
// last vertices are equal.

#include "geometry/nurbs/OdGeSplineEnt2d.h"

class OdGePolyline2d : public OdGeSplineEnt2d {
public:
  // No vertices, no bulges.
  OdGePolyline2d();
  OdGePolyline2d(const OdGePolyline2d& source);
  // Through the curve's sample points for the approximation tolerance, without bulges; an
  // unbounded curve reports 5 and gives an empty polyline.
  OdGePolyline2d(const OdGeCurve2d& curve, double approxEps);

  OdGePolyline2d& operator=(const OdGePolyline2d& polyline);

  int numFitPoints() const;
  // OdError_InvalidIndex outside [0, numFitPoints).
  OdGePoint2d fitPointAt(int index) const;
  // Replaces one vertex. Out of range: OdGeContext::errorFunc gets 5 and nothing changes.
  OdGeSplineEnt2d& setFitPointAt(int index, const OdGePoint2d& point);

protected:
  explicit OdGePolyline2d(OdGeEntity2dImpl* impl) : OdGeSplineEnt2d(impl) {}
};
