#pragma once

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

// The normal a planar entity's setter stores: `normal` made unit. OdError eInvalidInput when it
// is not longer than the vector tolerance.
inline OdGeVector3d oddbUnitNormalOrThrow(const OdGeVector3d& normal) {
  const double length = normal.length();
  if (!(length > OdGeContext::tol.equalVector()))
    throw OdError(eInvalidInput);
  return normal / length;
}
