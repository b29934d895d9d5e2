#pragma once
// Analysis of point sets, curve chains and surfaces: the plane of points or of a chain of curves,
// and how a parametric surface closes on itself and collapses at its edges.

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeGbl.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeCurve3d;
class OdGePlane;
class OdGeSurface;

// Closure flags of a surface in one parameter direction.
enum OdGeSurfaceClosure : OdInt32 {
  kGeSurfOpen = 1,
  kGeSurfClosed = 2,
  kGeSurfVaryingWeights = 8,
  kGeSurfNoDegenerateEdge = 16,
  kGeSurfDegenerateAtStart = 32,
  kGeSurfDegenerateAtEnd = 64,
  kGeSurfDegenerateAtBoth = 128
};

// The plane through the two extreme points of the widest axis and the point farthest from their
// line (not a least-squares fit). 13 for no points or points on a line, 14 when the extremes
// coincide, 12 (plane set) when a point lies off the plane.
OdGeStatus odgeFitPlaneToPoints(const OdGePoint3d* points, int count, OdGePlane& plane,
                                const OdGeTol& tol = OdGeContext::tol);
OdGeStatus odgeFitPlaneToPoints(const OdGePoint3dArray& points, OdGePlane& plane,
                                const OdGeTol& tol = OdGeContext::tol);
// The fitted plane's unit normal, exactly (0, 0, 1) when equal to it within tol; the normal is
// written only on success and when not null.
OdGeStatus odgeComputePlaneNormal(const OdGePoint3d* points, int count, OdGeVector3d* normal,
                                  const OdGeTol& tol = OdGeContext::tol);
OdGeStatus odgeComputePlaneNormal(const OdGePoint3dArray& points, OdGeVector3d* normal,
                                  const OdGeTol& tol = OdGeContext::tol);
// The plane of a chain of curves, oriented so that the chain runs counter-clockwise about its
// normal; a circular or elliptical arc gives its own plane. 12 when a curve leaves the plane.
OdGeStatus odgeGetPlaneOfCurves(const OdGeCurve3d* const* curves, int count, OdGePlane& plane,
                                const OdGeTol& tol = OdGeContext::tol);
// The same, under the name the modeler's callers use: 0 and the plane when the curves lie in one
// plane, 13 for a null array.
inline OdGeStatus odgeCommonPlaneOfCurves(const OdGeCurve3d* const* curves, int count,
                                          OdGePlane& plane, const OdGeTol& tol = OdGeContext::tol) {
  return odgeGetPlaneOfCurves(curves, count, plane, tol);
}
// Closure and edge collapse in u and v from a 6 × 6 grid of the envelope; false (flags not
// written) when the envelope is unbounded.
bool odgeClassifySurfaceClosure(const OdGeSurface& surface, OdInt32& uFlags, OdInt32& vFlags,
                                const OdGeTol& tol = OdGeContext::tol);
