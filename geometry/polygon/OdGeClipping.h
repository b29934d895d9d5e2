#pragma once
// Cutting of segments and polygons by a plane, by a line and by a closed boundary, and the
// projection of a 2d boundary onto a plane (the prism clipper, selection and the complex-linetype
// node use them). A polygon is closed implicitly: its last point joins the first.
//
// The kept side of a plane or line through O with normal N is the side where (P - O)·N >= 0.
// A null point pointer with a non-zero count throws OdError 5.

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeMatrix3d;
class OdGePlane;

using OdGePoint2dArrayArray = OdArray<OdGePoint2dArray>;
using OdGePoint3dArrayArray = OdArray<OdGePoint3dArray>;
using OdGeLineSeg2dArray = OdArray<OdGeLineSeg2d>;

// Clips the segment a-b by the half-space, tolerance tol.equalVector() on the signed distances.
// False when the segment stays whole. True when it was shortened (a or b moved onto the plane)
// or lies wholly on the removed side (a and b unchanged).
bool odgeClipSegmentByHalfSpace(OdGePoint3d& a, OdGePoint3d& b, const OdGePoint3d& planePoint,
                                const OdGeVector3d& planeNormal,
                                const OdGeTol& tol = OdGeContext::tol);

// The part of the polygon on the kept side of the plane into `result` (replaced). Points equal
// within the tolerance are not repeated.
void odgeClipPolygonByHalfSpace(const OdGePoint3dArray& polygon, OdGePoint3dArray& result,
                                const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                                const OdGeTol& tol = OdGeContext::tol);

// The part of the polygon on the kept side of the line through linePoint perpendicular to
// lineNormal into `result` (replaced).
void odgeClipPolygonByHalfPlane(const OdGePoint2d* points, OdUInt32 count, OdGePoint2dArray& result,
                                const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                                const OdGeTol& tol = OdGeContext::tol);

// Moves each boundary point (x, y, 0) along z onto the plane (a point whose line misses the plane
// stays at z 0), transforms it by the matrix and appends its x and y. A boundary of two points is
// the rectangle (x0, y0), (x0, y1), (x1, y1), (x1, y0).
void odgeProjectBoundaryToPlane(const OdGePoint2d* points, OdUInt32 count, OdGePoint2dArray& result,
                                const OdGePlane& plane, const OdGeMatrix3d& matrix);

// As odgeProjectBoundaryToPlane, keeping only the part of the plane where lowerZ <= z <= upperZ,
// each limit when its flag is set. `result` is replaced.
void odgeProjectBoundaryWithZLimits(const OdGePoint2d* points, OdUInt32 count,
                                    OdGePoint2dArray& result, const OdGePlane& plane,
                                    const OdGeMatrix3d& matrix, bool useLowerZ, double lowerZ,
                                    bool useUpperZ, double upperZ,
                                    const OdGeTol& tol = OdGeContext::tol);

// Appends the parts of the polygon on the kept side as separate closed polygons to `pieces`.
// True when the polygon was cut or wholly removed; a polygon wholly on the kept side is appended
// unchanged and answers false.
bool odgeCutPolygonByPlane(const OdGePoint3dArray& polygon, OdGePoint3dArrayArray& pieces,
                           const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                           const OdGeTol& tol = OdGeContext::tol);
// Each polygon in order into the one list; true when any was cut or removed.
bool odgeCutPolygonsByPlane(const OdGePoint3dArrayArray& polygons, OdGePoint3dArrayArray& pieces,
                            const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                            const OdGeTol& tol = OdGeContext::tol);
// The same in 2d, by the line through linePoint perpendicular to lineNormal.
bool odgeCutPolygonByLine(const OdGePoint2dArray& polygon, OdGePoint2dArrayArray& pieces,
                          const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                          const OdGeTol& tol = OdGeContext::tol);
bool odgeCutPolygonsByLine(const OdGePoint2dArrayArray& polygons, OdGePoint2dArrayArray& pieces,
                           const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                           const OdGeTol& tol = OdGeContext::tol);

// Appends the pieces of the segment inside (or on) the closed polygon to `result`, in order from
// the segment's start; a stretch between two boundary points that runs outside (the segment only
// touching a vertex) is no piece. True when the segment meets the boundary or lies wholly outside
// it.
bool odgeClipSegmentByPolygon(const OdGeLineSeg2d& segment, const OdGePoint2d* polygon,
                              OdUInt32 count, OdGeLineSeg2dArray& result,
                              const OdGeTol& tol = OdGeContext::tol);
