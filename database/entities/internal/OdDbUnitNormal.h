#pragma once

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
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

// Whether the normal is exactly the world Z axis, whose entity coordinates are world ones.
inline bool oddbIsWorldZ(const OdGeVector3d& normal) {
  return normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
}

// Points (and vectors) between world coordinates and the entity coordinate system of `normal`; the
// world Z normal maps nothing, bit for bit.
inline OdGePoint3d oddbOcsToWorld(OdGePoint3d point, const OdGeVector3d& normal) {
  if (!oddbIsWorldZ(normal))
    point.transformBy(OdGeMatrix3d::planeToWorld(normal));
  return point;
}
inline OdGeVector3d oddbOcsToWorld(OdGeVector3d vector, const OdGeVector3d& normal) {
  if (!oddbIsWorldZ(normal))
    vector.transformBy(OdGeMatrix3d::planeToWorld(normal));
  return vector;
}
inline OdGePoint3d oddbWorldToOcs(OdGePoint3d point, const OdGeVector3d& normal) {
  if (!oddbIsWorldZ(normal))
    point.transformBy(OdGeMatrix3d::worldToPlane(normal));
  return point;
}

// Whether two points hold exactly the same coordinates (no tolerance).
inline bool oddbSameCoordinates(const OdGePoint3d& a, const OdGePoint3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The entity coordinates of `world` for filing: the point a file gave (`filed`, when there is
// one) while it still maps exactly to `world`, else the converted point. The conversion there
// and back may round in the last bit; keeping the filed point lets a record read and written
// again give the same bits.
inline OdGePoint3d oddbWorldToOcsAsFiled(const OdGePoint3d& world, const OdGeVector3d& normal,
                                         const OdGePoint3d* filed) {
  if (filed && oddbSameCoordinates(oddbOcsToWorld(*filed, normal), world))
    return *filed;
  return oddbWorldToOcs(world, normal);
}
