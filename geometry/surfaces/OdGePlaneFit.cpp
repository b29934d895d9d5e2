/*
 * Fits a plane to points or to a chain of curves, and samples a surface to see where its parameter
 * edges meet or shrink to a point. The point fit is the base: the normal computation and the curve
 * routine both run it and pass its failure status on. The curve routine works in two passes, first
 * finding a candidate plane from an arc or from collected points, then testing the curves against
 * it. The surface classification shares no state with the plane code.
 */
#include "geometry/surfaces/OdGePlaneFit.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"

#include <cmath>

namespace {

// The double signed area of the closed polygon of the points in the plane's frame.
double doubleArea(const OdGePoint3dArray& points, const OdGePoint3d& origin,
                  const OdGeVector3d& axis1, const OdGeVector3d& axis2) {
  // Sums the cross products of successive points, measured from origin; a positive result means
  // counter-clockwise about axis1 × axis2. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 +
  // 0 = 2.
  const unsigned int count = points.length();
  // An empty array has to leave here: count is unsigned, so count - 1 below would wrap round.
  if (count == 0)
    return 0.0;
  double area = 0.0;
  const auto term = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    const OdGeVector3d va = a - origin;
    const OdGeVector3d vb = b - origin;
    return va.dotProduct(axis1) * vb.dotProduct(axis2) -
           va.dotProduct(axis2) * vb.dotProduct(axis1);
  };
  for (unsigned int i = 0; i + 1 < count; ++i)
    area += term(points[i], points[i + 1]);
  if (!points[count - 1].isEqualTo(points[0], OdGeContext::tol))
    area += term(points[count - 1], points[0]);
  return area;
}

// Weights this far apart vary.
constexpr double kWeightTolerance = 1e-10;

// kGeSurfVaryingWeights in a direction whose weights change along it: weight (i, j) at
// i * numV + j, v flags from the rows (fixed i), u flags from the columns (fixed j).
void weightFlags(const OdGeNurbSurface& surface, OdInt32& uFlags, OdInt32& vFlags) {
  // Both flags must be 0 on entry, since the loops stop as soon as a flag is set. Missing or too
  // few weights leave them as they were.
  OdGeDoubleArray weights;
  surface.getWeights(weights);
  const int numU = surface.numControlPointsInU();
  const int numV = surface.numControlPointsInV();
  if (weights.isEmpty() || numU <= 0 || numV <= 0 ||
      weights.length() < static_cast<OdUInt32>(numU) * static_cast<OdUInt32>(numV))
    return;
  const auto at = [&](int i, int j) { return weights[static_cast<OdUInt32>(i * numV + j)]; };
  // Each row is compared with its own first weight, so rows that differ from each other but are
  // constant inside do not set the v flag; the second pair of loops finds that difference for u.
  for (int i = 0; i < numU && !vFlags; ++i)
    for (int j = 1; j < numV && !vFlags; ++j)
      if (std::fabs(at(i, j) - at(i, 0)) > kWeightTolerance)
        vFlags = kGeSurfVaryingWeights;
  for (int j = 0; j < numV && !uFlags; ++j)
    for (int i = 1; i < numU && !uFlags; ++i)
      if (std::fabs(at(i, j) - at(0, j)) > kWeightTolerance)
        uFlags = kGeSurfVaryingWeights;
}

} // namespace

OdGeStatus odgeFitPlaneToPoints(const OdGePoint3d* points, int count, OdGePlane& plane,
                                const OdGeTol& tol) {
  // Picks a long base line between two extreme points, then the point farthest from it, and
  // finally tests the whole set. The base comes from the widest axis because a short one would
  // magnify errors in the normal.
  if (count <= 0 || !points)
    return kGeStatusDegenerate;
  // The first point reaching each extreme of each axis.
  int lowest[3] = {0, 0, 0};
  int highest[3] = {0, 0, 0};
  for (int i = 1; i < count; ++i) {
    for (unsigned int axis = 0; axis < 3; ++axis) {
      if (points[i][axis] < points[lowest[axis]][axis])
        lowest[axis] = i;
      if (points[i][axis] > points[highest[axis]][axis])
        highest[axis] = i;
    }
  }
  double spread[3];
  for (unsigned int axis = 0; axis < 3; ++axis)
    spread[axis] = points[highest[axis]][axis] - points[lowest[axis]][axis];
  // Equal spreads go to the later axis: (5, 5, 1) picks axis 1, and (5, 5, 5) picks axis 2.
  unsigned int chosen = 2;
  if (spread[0] > spread[1] && spread[0] > spread[2])
    chosen = 0;
  else if (spread[1] > spread[2])
    chosen = 1;
  const OdGePoint3d& p = points[lowest[chosen]];
  const OdGePoint3d& q = points[highest[chosen]];
  // A single point ends here too, as both extremes are then the same element.
  if (p.isEqualTo(q, OdGeContext::tol))
    return kGeStatusSingularPoint;
  const OdGeVector3d d = q - p;
  OdGeVector3d normal;
  // Starting below zero makes the first point set the normal, even when its cross product is the
  // zero vector.
  double largest = -1.0;
  for (int i = 0; i < count; ++i) {
    // The length of this product is |d| times the point's distance from the line p-q, and |d| is
    // the same for all points, so the largest product marks the farthest point.
    const OdGeVector3d cross = d.crossProduct(points[i] - p);
    if (cross.lengthSqrd() > largest) {
      largest = cross.lengthSqrd();
      normal = cross;
    }
  }
  const double equalPoint = tol.equalPoint();
  // Dividing both sides by |d|² leaves distance² <= equalPoint². With |d| = 10 and a point 0.5 off
  // the line, largest is 25 and is compared with 100 · equalPoint².
  if (largest <= d.lengthSqrd() * equalPoint * equalPoint)
    return kGeStatusDegenerate;
  // The cross product still carries the factor |d|, so the tolerance for normalising is scaled by
  // it, matching the test just passed.
  const double bound = d.length() * equalPoint;
  normal.normalize(OdGeTol(bound, bound));
  plane.set(p + d / 2.0, normal);
  // Three points fixed the plane; this pass decides whether the others agree. The plane is already
  // written by then.
  for (int i = 0; i < count; ++i) {
    if (!plane.isOn(points[i], tol))
      return kGeStatusNonCoplanar;
  }
  return kGeStatusOk;
}

OdGeStatus odgeFitPlaneToPoints(const OdGePoint3dArray& points, OdGePlane& plane,
                                const OdGeTol& tol) {
  return odgeFitPlaneToPoints(points.begin(), static_cast<int>(points.length()), plane, tol);
}

OdGeStatus odgeComputePlaneNormal(const OdGePoint3d* points, int count, OdGeVector3d* normal,
                                  const OdGeTol& tol) {
  OdGePlane plane;
  const OdGeStatus status = odgeFitPlaneToPoints(points, count, plane, tol);
  // A null normal is allowed and turns the call into a plain coplanarity test.
  if (status == kGeStatusOk && normal) {
    *normal = plane.normal().normal(OdGeContext::tol);
    // Snapping removes rounding noise for the common horizontal case. It applies to +Z alone; a
    // normal near (0, 0, -1) keeps its computed values.
    if (normal->isEqualTo(OdGeVector3d::kZAxis, tol))
      *normal = OdGeVector3d::kZAxis;
  }
  return status;
}

OdGeStatus odgeComputePlaneNormal(const OdGePoint3dArray& points, OdGeVector3d* normal,
                                  const OdGeTol& tol) {
  return odgeComputePlaneNormal(points.begin(), static_cast<int>(points.length()), normal, tol);
}

OdGeStatus odgeGetPlaneOfCurves(const OdGeCurve3d* const* curves, int count, OdGePlane& plane,
                                const OdGeTol& tol) {
  if (!curves)
    return kGeStatusDegenerate;
  OdGePoint3dArray points;
  bool fromArc = false;
  // The first arc ends the search, because it defines a plane by itself; points collected before
  // it are then not used.
  for (int i = 0; i < count && !fromArc; ++i) {
    const OdGeCurve3d* curve = curves[i];
    if (!curve)
      continue;
    if (curve->type() == kCircArc3d) {
      static_cast<const OdGeCircArc3d*>(curve)->getPlane(plane);
      fromArc = true;
    } else if (curve->type() == kEllipArc3d) {
      static_cast<const OdGeEllipArc3d*>(curve)->getPlane(plane);
      fromArc = true;
    } else {
      // A spline can bend between its ends, so samples along it join the fit. Other curves give
      // just their start point, and in a connected chain the next start stands for their end.
      if (curve->type() == kNurbCurve3d)
        curve->appendSamplePoints(10, points);
      OdGePoint3d start;
      if (curve->hasStartPoint(start))
        points.append(start);
    }
  }
  if (!fromArc) {
    const OdGeStatus status = odgeFitPlaneToPoints(points, plane, tol);
    if (status != kGeStatusOk)
      return status;
    OdGePoint3d origin;
    OdGeVector3d axis1;
    OdGeVector3d axis2;
    plane.getCoordSystem(origin, axis1, axis2);
    // The sign of the fitted normal depends on which point was farthest, not on the direction of
    // travel. Negating one axis turns axis1 × axis2 round and keeps the origin, so a clockwise
    // chain becomes counter-clockwise. An arc's plane skips this step.
    if (doubleArea(points, origin, axis1, axis2) < 0.0)
      plane.set(origin, axis1, -axis2);
  }
  // The second pass is needed even after a good fit, since the fit saw just some points of each
  // curve, and after an arc the other curves have not been looked at.
  for (int i = 0; i < count; ++i) {
    const OdGeCurve3d* curve = curves[i];
    if (!curve)
      continue;
    bool onPlane = true;
    switch (curve->type()) {
    case kCircArc3d: {
      OdGePlane own;
      const auto* arc = static_cast<const OdGeCircArc3d*>(curve);
      arc->getPlane(own);
      // One common point and parallel normals together mean the same plane; either test alone
      // would accept a tilted or a shifted circle.
      onPlane = plane.isOn(own.pointOnPlane(), OdGeContext::tol) &&
                arc->normal().isParallelTo(plane.normal(), tol);
      break;
    }
    case kEllipArc3d: {
      OdGePlane own;
      const auto* arc = static_cast<const OdGeEllipArc3d*>(curve);
      arc->getPlane(own);
      onPlane =
          plane.isOn(own.pointOnPlane(), tol) && arc->normal().isParallelTo(plane.normal(), tol);
      break;
    }
    case kLineSeg3d: {
      const auto* segment = static_cast<const OdGeLineSeg3d*>(curve);
      onPlane = plane.isOn(segment->startPoint(), tol) && plane.isOn(segment->endPoint(), tol);
      break;
    }
    case kNurbCurve3d: {
      const auto* nurbs = static_cast<const OdGeNurbCurve3d*>(curve);
      // A spline point is a weighted mean of control points, so control points on the plane keep
      // the whole curve on it.
      for (int k = 0; k < nurbs->numControlPoints() && onPlane; ++k)
        onPlane = plane.isOn(nurbs->controlPointAt(k), tol);
      break;
    }
    default:
      break;
    }
    // The caller's plane has been overwritten by now, also when this status is returned.
    if (!onPlane)
      return kGeStatusNonCoplanar;
  }
  return kGeStatusOk;
}

bool odgeClassifySurfaceClosure(const OdGeSurface& surface, OdInt32& uFlags, OdInt32& vFlags,
                                const OdGeTol& tol) {
  OdInt32 uResult = 0;
  OdInt32 vResult = 0;
  if (surface.isKindOf(kNurbSurface))
    weightFlags(static_cast<const OdGeNurbSurface&>(surface), uResult, vResult);
  OdGeInterval uRange(1e-12);
  OdGeInterval vRange(1e-12);
  surface.getEnvelope(uRange, vRange);
  if (!uRange.isBounded() || !vRange.isBounded())
    return false;
  double u[6];
  double v[6];
  u[0] = uRange.lowerBound();
  v[0] = vRange.lowerBound();
  for (int i = 1; i < 5; ++i) {
    u[i] = u[i - 1] + uRange.length() / 5.0;
    v[i] = v[i - 1] + vRange.length() / 5.0;
  }
  // The last parameter is taken from the bound itself, not from five added steps, so rounding
  // cannot move the sample off the edge. A range 0 to 10 gives 0, 2, 4, 6, 8, 10.
  u[5] = uRange.upperBound();
  v[5] = vRange.upperBound();
  const auto at = [&](double uu, double vv) { return surface.evalPoint(OdGePoint2d(uu, vv)); };

  // Closed in v means the edges at the lowest and highest v coincide at all six u samples; the
  // first mismatch settles it as open.
  bool closedInV = true;
  for (int j = 0; j < 6 && closedInV; ++j)
    closedInV = at(u[j], v[0]).isEqualTo(at(u[j], v[5]), tol);
  vResult |= closedInV ? kGeSurfClosed : kGeSurfOpen;
  bool closedInU = true;
  for (int k = 0; k < 6 && closedInU; ++k)
    closedInU = at(u[0], v[k]).isEqualTo(at(u[5], v[k]), tol);
  uResult |= closedInU ? kGeSurfClosed : kGeSurfOpen;

  // Corner a lies on both start edges and corner b on both end edges, so an edge has collapsed
  // when its six samples all equal its corner.
  const OdGePoint3d a = at(u[0], v[0]);
  const OdGePoint3d b = at(u[5], v[5]);
  const auto edgeFlags = [](bool atStart, bool atEnd) {
    if (atStart && atEnd)
      return kGeSurfDegenerateAtBoth;
    if (atEnd)
      return kGeSurfDegenerateAtEnd;
    if (atStart)
      return kGeSurfDegenerateAtStart;
    return kGeSurfNoDegenerateEdge;
  };
  bool startV = true;
  bool endV = true;
  for (int l = 0; l < 6 && (startV || endV); ++l) {
    startV = startV && at(u[l], v[0]).isEqualTo(a, tol);
    endV = endV && at(u[l], v[5]).isEqualTo(b, tol);
  }
  vResult |= edgeFlags(startV, endV);
  bool startU = true;
  bool endU = true;
  for (int s = 0; s < 6 && (startU || endU); ++s) {
    startU = startU && at(u[0], v[s]).isEqualTo(a, tol);
    endU = endU && at(u[5], v[s]).isEqualTo(b, tol);
  }
  // A full OdGeSphere shows the combination: its u edges are the two poles, giving open +
  // degenerate at both = 1 + 128 = 129, while its v edges are one shared meridian, giving closed +
  // no degenerate edge = 2 + 16 = 18.
  uResult |= edgeFlags(startU, endU);
  uFlags = uResult;
  vFlags = vResult;
  return true;
}
