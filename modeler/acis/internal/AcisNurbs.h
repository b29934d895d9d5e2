#pragma once
// The knots of a NURBS curve mapped linearly onto another parameter range.

#include "geometry/nurbs/OdGeNurbCurve3d.h"

namespace ACIS {

inline void acisSetKnotRange(OdGeNurbCurve3d& curve, double lower, double upper) {
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
  knots.setRange(lower, upper);
  curve.set(degree, knots, points, weights, periodic);
}

} // namespace ACIS
