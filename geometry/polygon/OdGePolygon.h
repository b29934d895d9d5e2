#pragma once
// Plain closed polygons in the x, y plane: point classification, self-intersection, crossing
// insertion and even-odd triangulation. The last point joins the first; callers pass no repeated
// closing point.

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"

class OdGeMatrix3d;

using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

// 0 outside, 1 inside, 2 within the point tolerance of an edge. Crossings are counted on the ray
// towards smaller x. Edges whose ends coincide are skipped; OdError 5 for null points.
OdInt32 odgePointInPolygon(const OdGePoint2d& point, const OdGePoint2d* polygon, OdUInt32 count,
                           const OdGeTol& tol = OdGeContext::tol);

// The same for the polygon of the points named in order by the indices, with a boundary test of
// its own: a point near an edge's line is on the boundary when it equals an end within tol or
// lies between the ends. An empty index array gives 0; an index outside the point array throws
// OdError_InvalidIndex.
OdInt32 odgePointInIndexedPolygon(const OdGePoint2d& point, const OdGeIntArray& indices,
                                  const OdGePoint2dArray& points,
                                  const OdGeTol& tol = OdGeContext::tol);

// True when two edges that are not neighbours touch or cross (collinear overlaps included).
// Three points or fewer are never self-intersecting.
bool odgeIsSelfIntersecting2d(const OdGePoint2d* points, OdUInt32 count);
// The same on the x and y of 3d points.
bool odgeIsSelfIntersecting3d(const OdGePoint3d* points, OdUInt32 count);

// Inserts every crossing of two edges of the polygon points[first .. first + count) into both
// crossing edges (z = 0) and returns the new count. OdError_InvalidIndex when the range lies
// outside the array.
OdUInt32 odgeInsertSelfCrossings(OdGePoint3dArray& points, OdUInt32 first, OdUInt32 count);

// Triangles of the polygon's even-odd interior: points receives the triangle corners (z = 0,
// transformed by the matrix), faces a list of "3, i, j, k" entries, all of one orientation.
// Returns the number of triangles.
OdUInt32 odgeTriangulateByStrips(const OdGePoint2d* points, OdUInt32 count, OdGeIntArray& faces,
                                 OdGePoint3dArray& trianglePoints, const OdGeMatrix3d& matrix);

// The normal of a polygon from the fan of triangles (P0, Pi, Pi+1), each adding
// (Pi+1 - P0) × (Pi - P0) to the sum it agrees with: a counter-clockwise polygon in the x, y plane
// gives (0, 0, -1). The sums are added and normalised; when they cancel, the disagreeing one alone.
OdGeVector3d odgePolygonNormal(OdUInt32 count, const OdGePoint3d* points);
