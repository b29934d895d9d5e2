#pragma once
// One line family of a hatch pattern, in hatch-plane coordinates.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/containers/OdArray.h"

struct OdHatchPatternLine {
  double angle = 0.0;         // direction of the lines, radians
  OdGePoint2d basePoint;      // a point on one line of the family
  OdGeVector2d patternOffset; // from one line to the next
  OdGeDoubleArray dashes;     // > 0 a dash, 0 a dot, < 0 a gap
};

using OdHatchPattern = OdArray<OdHatchPatternLine>;
