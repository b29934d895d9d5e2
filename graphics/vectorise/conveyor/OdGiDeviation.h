#pragma once
// OdGiDeviation: how far a tessellated curve may stray from the true curve near a point. Kinds:
// 0 circles, circular arcs and the arcs of lightweight polylines, 1 every other curve; 2 to 4
// are carried for other users of the deviation settings.

#include "runtime/OdTypes.h"

class OdGePoint3d;

class OdGiDeviation {
public:
  virtual ~OdGiDeviation() = default;
  virtual double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const = 0;
};
