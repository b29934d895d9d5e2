#pragma once
// Helpers shared by the polygon and shell clipping of the prism intersector.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

#include <vector>

using OdGiPoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
using OdGiIndexArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

// The unit normal of the plane the points fit (tolerance 1e-8; exactly (0, 0, 1) when equal to
// it within that); false when the points span no plane.
bool odgiFitPolygonPlane(OdUInt32 numPoints, const OdGePoint3d* points, OdGeVector3d& normal);
// The plane's own coordinate system (in-plane axes of the normal, origin) to world.
OdGeMatrix3d odgiPlaneToWorld(const OdGePoint3d& origin, const OdGeVector3d& normal);
// Triangles ("3, i, j, k") of the region the contours bound: each outer contour with the hole
// contours inside it. `vertices` receives every contour point in order; the faces index them.
// False when no triangle was made.
bool odgiTessellateContours(const OdArray<OdGiPoint2dArray>& contours,
                            const std::vector<bool>& holes, double pointTolerance,
                            OdGiPoint2dArray& vertices, OdGiIndexArray& faces);
