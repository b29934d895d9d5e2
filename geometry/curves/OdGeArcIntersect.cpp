// Intersections of 3d circular and elliptical arcs with lines, planes and circular arcs, their
// intersections with a line seen along a direction, and their nearest points to a plane. A
// circle meets a line through the sphere it lies on; an ellipse is mapped to an axis-aligned
// ellipse or to the unit circle in its own plane.

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEllipArc3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/internal/OdGeSphereImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The plane's own frame (origin, u, v, normal as stored) to the world, inverted.
OdGeMatrix3d worldToPlane(const OdGePlanarEntImpl& plane) {
  OdGePoint3d origin;
  OdGeVector3d uAxis;
  OdGeVector3d vAxis;
  plane.get(origin, uAxis, vAxis);
  // The coordinate system matrix takes plane coordinates to world ones, so its inverse gives
  // points of the plane z = 0.
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(origin, uAxis, vAxis, plane.normal());
  return matrix.invert();
}

OdGePlaneImpl planeThrough(const OdGePoint3d& point, const OdGeVector3d& normal) {
  OdGePlaneImpl plane;
  plane.set(point, normal);
  return plane;
}

// The orthogonal projection onto the plane.
OdGePoint3d projectedOnto(const OdGePlanarEntImpl& plane, const OdGePoint3d& point) {
  OdGePoint3d result = point;
  plane.project(point, result);
  return result;
}

// Positive on the side the normal points to; the value is a length only while that normal has unit
// length.
double signedDistance(const OdGePlanarEntImpl& plane, const OdGePoint3d& point) {
  return (point - plane.pointOnPlane()).dotProduct(plane.normal());
}

// Works on a copy and uses the global tolerance, not the one the caller was given.
OdGeVector3d unitOf(const OdGeVector3d& vector) {
  OdGeVector3d result = vector;
  return result.normalize(OdGeContext::tol);
}

// The candidates K ± h·w where the plane cuts the circle (centre, normal, radius), offered to
// the acceptance test in that order; the accepted ones go to point1, then point2.
template <class Accept>
void cutCircleByPlane(const OdGePoint3d& center, const OdGeVector3d& normal, double radius,
                      const OdGePlanarEntImpl& plane, int& count, OdGePoint3d& point1,
                      OdGePoint3d& point2, const OdGeTol& tol, Accept accept) {
  // Projecting the centre onto the cutting plane and back onto the circle's own plane gives the
  // in-plane direction towards the line where the two planes meet. The radial line along it
  // reaches that line at K, its nearest point to the centre.
  const OdGePlaneImpl own = planeThrough(center, normal);
  const OdGePoint3d foot = projectedOnto(own, projectedOnto(plane, center));
  const OdGeVector3d toward = unitOf(foot - center);
  const OdGeLine3dImpl radial(center, center + toward * radius);
  OdGePoint3d k;
  if (!plane.intersectWith(radial, k, tol))
    return;
  // The distance d is measured inside the circle's plane, so a tilted cutting plane needs no
  // correction. With radius 5 and d = 3 the half chord h is 4. Beyond the radius the root would be
  // of a negative number.
  const double d = (k - center).length();
  if (d > radius)
    return;
  const double h = std::sqrt(radius * radius - d * d);
  // Perpendicular to both the normal and K - centre, w runs along the cut line. The projection on
  // the next line removes any rounding component that leaves the circle's plane.
  OdGeVector3d w = unitOf(unitOf(normal.crossProduct(k - center)));
  w = unitOf(projectedOnto(own, center + w) - projectedOnto(own, center));
  // A rejected candidate leaves count alone, so the next accepted one still lands in point1. At
  // exact tangency h is 0 and both candidates are the same point.
  for (const OdGePoint3d& candidate : {k + w * h, k - w * h}) {
    if (!accept(candidate))
      continue;
    (count == 0 ? point1 : point2) = candidate;
    ++count;
  }
}

} // namespace

// Returns 2 for two real roots, 1 for a double root stored twice, 0 for a complex pair, -1 for a
// linear equation with its root in roots[0], -2 for no solution and -3 when every x solves it. The
// last two leave roots untouched, so callers must check the result before reading them.
int odgeSolveQuadratic(double roots[2], double a, double b, double c) {
  if (a == 0.0) {
    if (b == 0.0)
      return c == 0.0 ? -3 : -2;
    roots[0] = -c / b;
    return -1;
  }
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant == 0.0) {
    roots[0] = roots[1] = -b / (2.0 * a);
    return 1;
  }
  if (discriminant < 0.0) {
    // For a complex pair roots[0] is the real part and roots[1] the imaginary part: x² + 2x + 5
    // gives -1 and 2, meaning -1 ± 2i.
    roots[0] = -b * (0.5 / a);
    roots[1] = std::sqrt(-discriminant) * (0.5 / a);
    return 0;
  }
  // The root of the larger magnitude first; the other from the product of the roots.
  const double q = b >= 0.0 ? b + std::sqrt(discriminant) : b - std::sqrt(discriminant);
  // Giving the square root the sign of b avoids subtracting nearly equal numbers. For x² - 5x + 6
  // the discriminant is 1 and q is -6, so the roots are 3 and 6 / 3 = 2. A positive discriminant
  // keeps q away from 0.
  roots[0] = -0.5 * q / a;
  roots[1] = c / (-0.5 * q);
  return 2;
}

// Circular arc

bool OdGeCircArc3dImpl::intersectWith(const OdGeLinearEnt3dImpl& line, int& count,
                                      OdGePoint3d& point1, OdGePoint3d& point2,
                                      const OdGeTol& tol) const {
  count = 0;
  // The sphere with the circle's centre and radius contains the circle, so the line's crossings
  // with it are the only candidates. isOn then keeps those that lie on the arc itself.
  const OdGeSphereImpl sphere(m_radius, m_center);
  int sphereCount = 0;
  OdGePoint3d q1;
  OdGePoint3d q2;
  if (!sphere.intersectWith(line, sphereCount, q1, q2, tol))
    return false;
  if (isOn(q1, tol)) {
    count = 1;
    point1 = q1;
  }
  // When q1 was rejected, count becomes 1 here and q2 goes into point1, so a single result is
  // found there.
  if (sphereCount > 1 && isOn(q2, tol)) {
    ++count;
    (count == 1 ? point1 : point2) = q2;
  }
  return count > 0;
}

bool OdGeCircArc3dImpl::intersectWith(const OdGePlanarEntImpl& plane, int& count,
                                      OdGePoint3d& point1, OdGePoint3d& point2,
                                      const OdGeTol& tol) const {
  count = 0;
  point1 = point2 = OdGePoint3d::kOrigin;
  // Parallel planes either miss each other or coincide, and neither case gives isolated points, so
  // both answer false with the points reset to the origin.
  if (plane.normal().isParallelTo(m_normal, tol))
    return false;
  cutCircleByPlane(m_center, m_normal, m_radius, plane, count, point1, point2, tol,
                   [&](const OdGePoint3d& candidate) { return isOn(candidate, tol); });
  return count > 0;
}

bool OdGeCircArc3dImpl::intersectWith(const OdGeCircArc3dImpl& arc, int& count, OdGePoint3d& point1,
                                      OdGePoint3d& point2, const OdGeTol& tol) const {
  count = 0;
  point1 = point2 = OdGePoint3d::kOrigin;
  // Centres farther apart than both radii together cannot give a common point, which saves the
  // transforms below.
  if (std::fabs(m_radius) + std::fabs(arc.m_radius) + tol.equalPoint() <
      (arc.m_center - m_center).length())
    return false;
  // Both arcs are copied and moved into the frame of this arc's plane. There the second circle is
  // replaced by the one in which its sphere cuts z = 0, leaving two coplanar circles to intersect.
  // The isOn tests at the end discard points that are on the sphere but not on the second arc.
  OdGeCircArc3dImpl first(*this);
  OdGeCircArc3dImpl second(arc);
  OdGePlaneImpl plane;
  getPlane(plane);
  const OdGeMatrix3d toPlane = worldToPlane(plane);
  first.transformBy(toPlane);
  second.transformBy(toPlane);
  const double z2 = second.m_center.z;
  const double r2 = second.m_radius;
  if (std::fabs(r2) < std::fabs(z2))
    return false;
  // Radius of the sphere's section at z = 0: a radius of 5 with the centre 3 above the plane gives
  // 4. The check above keeps the root real.
  const double otherRadius = std::sqrt(r2 * r2 - z2 * z2);
  const double r1 = std::fabs(first.m_radius);
  const OdGePoint3d c1 = first.m_center;
  const double dx = second.m_center.x - c1.x;
  const double dy = second.m_center.y - c1.y;
  const double distanceSqrd = dx * dx + dy * dy;
  // Concentric circles of equal radius coincide, so there are no separate points to report. This
  // also guards the divisions below: the difference of the radii cannot be 0 together with a zero
  // distance after this.
  if (odgeIsZero(distanceSqrd, tol.equalVector()) &&
      std::fabs(r1 - otherRadius) <= tol.equalVector())
    return false;
  const double sum = otherRadius + r1;
  // Squared distances are compared with some slack, so circles that miss tangency only by rounding
  // are still handled as touching.
  if (odgeCompare(distanceSqrd, sum * sum, 2.0 * tol.equalPoint()) > 0)
    return false;
  const double difference = r1 - otherRadius;
  // A distance below the difference of the radii puts one circle wholly inside the other.
  if (odgeCompare(distanceSqrd, difference * difference, 2.0 * tol.equalPoint()) < 0)
    return false;
  OdGePoint3d candidates[2];
  int candidateCount = 1;
  const OdGeVector3d offset(dx, dy, 0.0);
  if (distanceSqrd >= sum * sum) {
    // Touching from outside: with radii 3 and 2 and centres 5 apart, the point is 3/5 of the way
    // to the other centre.
    candidates[0] = c1 + offset * (r1 / sum);
  } else if (distanceSqrd <= difference * difference) {
    // Touching from inside, where the sign of the difference picks the side. Radii 5 and 2 give
    // the factor 5/3, past the other centre; radii 2 and 5 give -2/3, on the side away from it.
    candidates[0] = c1 + offset * (r1 / difference);
  } else {
    // Both a and h are fractions of the centre distance, because offset is not normalised. With
    // both radii 5 and the centres 6 apart, a = 0.5 and h = 2/3, so the points lie 3 along and 4
    // to either side.
    const double a = ((r1 * r1 - otherRadius * otherRadius) / distanceSqrd + 1.0) * 0.5;
    const OdGePoint3d middle = c1 + offset * a;
    const double h = std::sqrt(r1 * r1 / distanceSqrd - a * a);
    candidates[0] = middle + OdGeVector3d(-dy, dx, 0.0) * h;
    candidates[1] = middle + OdGeVector3d(dy, -dx, 0.0) * h;
    candidateCount = 2;
  }
  const OdGeMatrix3d toWorld = toPlane.inverse();
  for (int i = 0; i < candidateCount; ++i) {
    double param = 0.0;
    // The arcs are still in the plane's frame, so the tests must come before the candidate is
    // moved back to the world.
    if (!first.isOn(candidates[i], param, tol) || !second.isOn(candidates[i], param, tol))
      continue;
    OdGePoint3d accepted = candidates[i];
    accepted.transformBy(toWorld);
    (count == 0 ? point1 : point2) = accepted;
    ++count;
  }
  return count > 0;
}

namespace {

// Steps shared by both arcs' projected intersection: `flat` is the arc moved into the frame of
// the projection plane, `toArc` turns a point of the projected intersection into the arc's point.
template <class ArcImpl, class ToArc>
bool projectedIntersection(const ArcImpl& arc, const OdGeEllipArc3dImpl& flat,
                           const OdGeMatrix3d& toPlane, const OdGePlaneImpl& projectionPlane,
                           const OdGeLinearEnt3dImpl& line, int& count, OdGePoint3d& arcPoint1,
                           OdGePoint3d& arcPoint2, OdGePoint3d& linePoint1, OdGePoint3d& linePoint2,
                           const OdGeTol& tol, ToArc toArc) {
  OdGePoint3d start = line.pointOnLine();
  // The end is as far from the start as the line's parameters 0 and 1 are apart, so that a
  // parameter found on the flat line can be passed to line.evalPoint below.
  OdGePoint3d end = start + line.direction() * line.length(0.0, 1.0, OdGeTol(tol.equalPoint()));
  start.transformBy(toPlane);
  end.transformBy(toPlane);
  const OdGePlaneImpl flatPlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                OdGeVector3d::kZAxis);
  // In this frame z is the projection direction, so projecting along it flattens the arc. The
  // returned entity is owned here. An arc seen edge-on has no ellipse as its image, and any other
  // result type counts as no intersection.
  std::unique_ptr<OdGeEntity3d> projected(
      flat.project(flatPlane, OdGeVector3d(0.0, 0.0, -1.0), tol));
  if (!projected || projected->type() != kEllipArc3d)
    return false;
  const auto& ellipse = OdGeEntityPriv::implAs<OdGeEllipArc3dImpl>(*projected, kEllipArc3d);
  // Dropping z projects the line in the same way as the arc.
  start.z = 0.0;
  end.z = 0.0;
  const OdGeLine3dImpl flatLine(start, end);
  int found = 0;
  OdGePoint3d q[2];
  ellipse.intersectWith(flatLine, found, q[0], q[1], tol);
  const OdGeMatrix3d toWorld = toPlane.inverse();
  OdGePlaneImpl arcPlane;
  arc.getPlane(arcPlane);
  for (int i = 0; i < found && i < 2; ++i) {
    OdGePoint3d p = q[i];
    p.transformBy(toWorld);
    const OdGeVector3d normal = projectionPlane.normal();
    const OdGeVector3d direction =
        (p - projectionPlane.pointOnPlane()).dotProduct(normal) < 0.0 ? normal : -normal;
    // Goes back from the flat point, along the projection direction, to the arc's own plane. The
    // starting point is passed as a temporary copy because p also receives the result.
    arcPlane.intersectWith(OdGePoint3d(p), direction, p, tol);
    const OdGePoint3d onArc = toArc(p);
    const OdGePoint3d onLine = line.evalPoint(flatLine.paramOf(q[i], tol));
    OdGePoint3d& arcSlot = count == 0 ? arcPoint1 : arcPoint2;
    OdGePoint3d& lineSlot = count == 0 ? linePoint1 : linePoint2;
    arcSlot = onArc;
    lineSlot = onLine;
    // The flat ellipse is a full one and the flat line is unbounded, so the real extents of arc
    // and line are applied only here. A rejected pair is reset to the origin, and since count does
    // not move, the next pair reuses its slots.
    if (arc.isOn(onArc, tol) && line.isOn(onLine, tol)) {
      ++count;
    } else {
      arcSlot = OdGePoint3d::kOrigin;
      lineSlot = OdGePoint3d::kOrigin;
    }
  }
  return count > 0;
}

} // namespace

bool OdGeCircArc3dImpl::projIntersectWith(const OdGeLinearEnt3dImpl& line,
                                          const OdGeVector3d& projectDirection, int& count,
                                          OdGePoint3d& arcPoint1, OdGePoint3d& arcPoint2,
                                          OdGePoint3d& linePoint1, OdGePoint3d& linePoint2,
                                          const OdGeTol& tol) const {
  count = 0;
  arcPoint1 = arcPoint2 = linePoint1 = linePoint2 = OdGePoint3d::kOrigin;
  const OdGePlaneImpl projectionPlane = planeThrough(OdGePoint3d::kOrigin, projectDirection);
  const OdGeMatrix3d toPlane = worldToPlane(projectionPlane);
  OdGeCircArc3dImpl moved(*this);
  moved.transformBy(toPlane);
  // The shared steps work on an ellipse, so the circle is passed as a full one with two equal
  // radii. Its sweep is checked later against the original arc.
  const OdGeEllipArc3dImpl flat(moved.m_center, moved.m_refVec,
                                moved.m_refVec.crossProduct(moved.m_normal).normal(),
                                moved.m_radius, moved.m_radius);
  return projectedIntersection(*this, flat, toPlane, projectionPlane, line, count, arcPoint1,
                               arcPoint2, linePoint1, linePoint2, tol, [&](const OdGePoint3d& p) {
                                 // Puts the point back at exactly the radius from the centre,
                                 // removing the rounding gathered while projecting to the plane
                                 // and back.
                                 return m_center + unitOf(p - m_center) * m_radius;
                               });
}

OdGePoint3d OdGeCircArc3dImpl::closestPointToPlane(const OdGePlanarEntImpl& plane,
                                                   OdGePoint3d& pointOnPlane,
                                                   const OdGeTol& tol) const {
  const OdGeVector3d m = plane.normal();
  const OdGeVector3d n = m_normal;
  // The part of the plane's normal that lies in the circle's plane. Distance to the plane changes
  // fastest along it, so centre ± w · radius are the full circle's extreme points.
  OdGeVector3d w = m - n * m.dotProduct(n);
  // With parallel planes each point of the arc is equally far away, so the start point serves as
  // the answer.
  if (w.isZeroLength(tol)) {
    const OdGePoint3d start = startPoint();
    pointOnPlane = projectedOnto(plane, start);
    return start;
  }
  w.normalize(tol);
  const OdGePoint3d a = m_center + w * m_radius;
  const OdGePoint3d b = m_center - w * m_radius;
  const double sa = signedDistance(plane, a);
  const double sb = signedDistance(plane, b);
  const OdGePoint3d start = startPoint();
  const OdGePoint3d end = endPoint();
  // Extreme points on opposite sides mean that the full circle crosses the plane, though the
  // crossing may lie outside the arc's sweep.
  if ((sa < 0.0 && sb > 0.0) || (sa > 0.0 && sb < 0.0)) {
    OdGePlaneImpl own;
    getPlane(own);
    const OdGePlaneImpl other = planeThrough(plane.pointOnPlane(), plane.normal());
    OdGeLine3dImpl cut;
    int found = 0;
    OdGePoint3d p1;
    OdGePoint3d p2;
    // The line overload applies the sweep, so a hit is on both arc and plane at distance 0. Of two
    // hits the first is returned.
    if (own.intersectWith(other, cut, tol) && intersectWith(cut, found, p1, p2, tol)) {
      pointOnPlane = p1;
      return p1;
    }
    // The arc itself stays on one side of the plane, so its closest point is an end; a tie goes to
    // the start.
    const OdGePoint3d& nearer =
        std::fabs(signedDistance(plane, start)) <= std::fabs(signedDistance(plane, end)) ? start
                                                                                         : end;
    pointOnPlane = projectedOnto(plane, nearer);
    return nearer;
  }
  // With no crossing, the extreme point nearer the plane wins. For a vertical circle of radius 2
  // whose centre is 5 above a horizontal plane, the distances are 7 and 3, and the lower point is
  // taken.
  const bool takeA = std::fabs(sa) < std::fabs(sb);
  const OdGePoint3d candidate = takeA ? a : b;
  if (isOn(candidate, tol)) {
    pointOnPlane = projectedOnto(plane, candidate);
    return candidate;
  }
  // Distance to the plane grows with the angle from d, so when the best point is outside the
  // sweep, the end at the smaller angle is nearer; a tie goes to the start.
  const OdGeVector3d d = takeA ? w : -w;
  const OdGePoint3d& nearer =
      (end - m_center).angleTo(d) < (start - m_center).angleTo(d) ? end : start;
  pointOnPlane = projectedOnto(plane, nearer);
  return nearer;
}

// Elliptical arc

bool OdGeEllipArc3dImpl::intersectWith(const OdGeLinearEnt3dImpl& line, int& count,
                                       OdGePoint3d& point1, OdGePoint3d& point2,
                                       const OdGeTol& tol) const {
  count = 0;
  // An empty sweep or a vanishing axis or radius leaves no ellipse to solve for, and the formulas
  // below divide by both radii.
  if (std::fabs(m_sweep) <= 1e-10 || m_majorAxis.isZeroLength(tol) ||
      std::fabs(m_majorRadius) <= tol.equalVector() || m_minorAxis.isZeroLength(tol) ||
      odgeIsZero(m_minorRadius, tol.equalVector()))
    return false;
  OdGeEllipArc3dImpl ellipse(*this);
  OdGeLine3dImpl carrier(line.pointOnLine(), line.direction());
  OdGePlaneImpl plane;
  getPlane(plane);
  const OdGeMatrix3d toPlane = worldToPlane(plane);
  ellipse.transformBy(toPlane);
  carrier.transformBy(toPlane);
  // The formulas below treat the ellipse as x²/a² + y²/b² = 1, so the plane's frame must have its
  // origin at the centre and its x axis along the major axis.
  const double a = m_majorRadius;
  const double b = m_minorRadius;
  const double band = tol.equalPoint();
  // l0 and l1 trace the line's shadow on the ellipse's plane. carrier keeps its z, which lets
  // offer reject shadow points that the line passes above or below.
  OdGePoint3d l0 = carrier.pointOnLine();
  OdGePoint3d l1 = l0 + carrier.storedDirection();
  l0.z = 0.0;
  l1.z = 0.0;
  // Offers a candidate to the line; the accepted ones fill point1, then point2.
  const auto offer = [&](const OdGePoint3d& candidate) {
    if (!carrier.isOn(candidate, tol))
      return;
    (count == 0 ? point1 : point2) = candidate;
    ++count;
  };
  // The line is perpendicular to the plane and its shadow is a single point, the only possible
  // hit.
  if (l1.isEqualTo(l0, tol)) {
    if (ellipse.isOn(l0, tol) && carrier.isOn(l0, tol)) {
      count = 1;
      point1 = l0;
    }
  } else if (std::fabs(l0.x - l1.x) <= band) {
    const double x = l0.x;
    if (-(band + a) <= x && x <= band + a) {
      // Just outside by less than the tolerance: the tangent point.
      const double y = b * std::sqrt(std::max(a * a - x * x, 0.0)) / a;
      // With a = 5, b = 3 and x = 4 the height is 3 · 3 / 5 = 1.8. The mirrored point is offered
      // only when y is clear of zero, so a tangent line reports one point.
      offer(OdGePoint3d(x, y, 0.0));
      if (!odgeIsZero(y, band))
        offer(OdGePoint3d(x, -y, 0.0));
    }
  } else if (std::fabs(l0.y - l1.y) <= band) {
    const double y = l0.y;
    if (-(band + b) <= y && y <= band + b) {
      // The same with the axes exchanged: a = 5, b = 3 and y = 1.8 give x = 5 · 2.4 / 3 = 4.
      // Clamping at 0 covers a line outside by less than the tolerance.
      const double x = std::fabs(a * std::sqrt(std::max(b * b - y * y, 0.0)) / b);
      offer(OdGePoint3d(x, y, 0.0));
      if (!odgeIsZero(x, band))
        offer(OdGePoint3d(-x, y, 0.0));
    }
  } else {
    // Putting y = m·x + k into the ellipse equation leaves a quadratic in x. With a = 5, b = 3, m
    // = 0.6 and k = 3 it is 0.72x² + 3.6x = 0, giving the points (-5, 0) and (0, 3). Vertical
    // lines were handled above, so the slope is finite.
    const double m = (l0.y - l1.y) / (l0.x - l1.x);
    const double k = l0.y - m * l0.x;
    double roots[2] = {0.0, 0.0};
    const int result =
        odgeSolveQuadratic(roots, m * m + b * b / (a * a), 2.0 * m * k, k * k - b * b);
    // A complex pair returns 0 and offers nothing; a double root is offered once.
    if (result > 0)
      offer(OdGePoint3d(roots[0], m * roots[0] + k, 0.0));
    if (result == 2)
      offer(OdGePoint3d(roots[1], m * roots[1] + k, 0.0));
  }
  if (count > 0) {
    const OdGeMatrix3d toWorld = toPlane.inverse();
    // So far the candidates were checked only against the full ellipse and the line; the arc's
    // sweep is applied here, while the points are still in the plane's frame.
    const bool firstOn = ellipse.isOn(point1, tol);
    if (count == 2 && ellipse.isOn(point2, tol))
      point2.transformBy(toWorld);
    else
      count = 1;
    // If only the second point survives, it was already moved to the world above, so it is copied
    // into point1 without another transform.
    if (!firstOn) {
      --count;
      if (count > 0)
        point1 = point2;
    } else {
      point1.transformBy(toWorld);
    }
  }
  return count > 0;
}

bool OdGeEllipArc3dImpl::intersectWith(const OdGePlanarEntImpl& plane, int& count,
                                       OdGePoint3d& point1, OdGePoint3d& point2,
                                       const OdGeTol& tol) const {
  point1 = point2 = OdGePoint3d::kOrigin;
  count = 0;
  if (odgeIsZero(m_majorRadius, tol.equalPoint()) || odgeIsZero(m_minorRadius, tol.equalPoint()))
    return false;
  // This matrix maps the unit circle onto the ellipse, with x along the minor and y along the
  // major axis. Its inverse turns the ellipse into a unit circle and the plane into another plane,
  // which reduces the problem to cutting a circle. Zero radii were refused above because the
  // matrix could not be inverted.
  OdGeMatrix3d toWorld;
  toWorld.setCoordSystem(m_center, m_minorAxis * m_minorRadius, m_majorAxis * m_majorRadius,
                         normal());
  const OdGeMatrix3d toUnit = toWorld.inverse();
  OdGePlaneImpl unitPlane = planeThrough(plane.pointOnPlane(), plane.normal());
  unitPlane.transformBy(toUnit);
  OdGeVector3d circleNormal = normal();
  circleNormal.transformBy(toUnit);
  if (unitPlane.normal().isParallelTo(circleNormal, tol))
    return false;
  // The lambda takes its candidate by value: the copy is moved to the world, where tolerance and
  // sweep have their real meaning, while the stored point keeps unit-circle coordinates. That is
  // why the accepted points are transformed afterwards.
  cutCircleByPlane(
      OdGePoint3d::kOrigin, circleNormal.normal(), 1.0, unitPlane, count, point1, point2, tol,
      [&](OdGePoint3d candidate) { return isOn(candidate.transformBy(toWorld), tol); });
  if (count > 0)
    point1.transformBy(toWorld);
  if (count > 1)
    point2.transformBy(toWorld);
  return count > 0;
}

bool OdGeEllipArc3dImpl::projIntersectWith(const OdGeLinearEnt3dImpl& line,
                                           const OdGeVector3d& projectDirection, int& count,
                                           OdGePoint3d& arcPoint1, OdGePoint3d& arcPoint2,
                                           OdGePoint3d& linePoint1, OdGePoint3d& linePoint2,
                                           const OdGeTol& tol) const {
  count = 0;
  arcPoint1 = arcPoint2 = linePoint1 = linePoint2 = OdGePoint3d::kOrigin;
  const OdGePlaneImpl projectionPlane = planeThrough(OdGePoint3d::kOrigin, projectDirection);
  const OdGeMatrix3d toPlane = worldToPlane(projectionPlane);
  OdGeEllipArc3dImpl flat(*this);
  // Projection works on the full ellipse; the original arc's sweep is applied to the points after
  // they have been brought back.
  flat.setAngles(0.0, kTwoPi);
  flat.transformBy(toPlane);
  return projectedIntersection(*this, flat, toPlane, projectionPlane, line, count, arcPoint1,
                               arcPoint2, linePoint1, linePoint2, tol,
                               [](const OdGePoint3d& p) { return p; });
}

OdGePoint3d OdGeEllipArc3dImpl::closestPointToPlane(const OdGePlanarEntImpl& plane,
                                                    OdGePoint3d& pointOnPlane,
                                                    const OdGeTol& tol) const {
  const bool majorZero = odgeIsZero(m_majorRadius, tol.equalPoint());
  const bool minorZero = odgeIsZero(m_minorRadius, tol.equalPoint());
  if ((majorZero && minorZero) || plane.normal().isParallelTo(normal(), tol)) {
    pointOnPlane = projectedOnto(plane, m_center);
    return m_center;
  }
  // With one radius zero the ellipse collapses to a segment along its other axis, and the
  // unit-circle matrix below would have no inverse.
  if (majorZero || minorZero) {
    const OdGeVector3d half = tol.equalVector() <= m_minorRadius ? m_minorAxis * m_minorRadius
                                                                 : m_majorAxis * m_majorRadius;
    const OdGeLineSeg3dImpl segment(m_center - half, m_center + half);
    OdGePoint3d onSegment;
    pointOnPlane = plane.closestPointToLinear(segment, onSegment, tol);
    return onSegment;
  }
  OdGeMatrix3d toWorld;
  toWorld.setCoordSystem(m_center, m_minorAxis * m_minorRadius, m_majorAxis * m_majorRadius,
                         normal());
  const OdGeMatrix3d toUnit = toWorld.inverse();
  OdGePlaneImpl unitPlane = planeThrough(plane.pointOnPlane(), plane.normal());
  unitPlane.transformBy(toUnit);
  const OdGePlaneImpl circlePlane = planeThrough(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  // Projecting the centre onto the plane and back into the circle's plane gives the direction
  // towards the cut line, as in cutCircleByPlane.
  const OdGePoint3d q = projectedOnto(circlePlane, projectedOnto(unitPlane, OdGePoint3d::kOrigin));
  const OdGeVector3d dir = unitOf(q.asVector());
  OdGePoint3d k = OdGePoint3d::kOrigin;
  unitPlane.intersectWith(OdGePoint3d::kOrigin, dir, k, tol);
  const OdGePoint3d start = startPoint();
  const OdGePoint3d end = endPoint();
  // The end point nearer to the plane, the end point on a tie.
  const auto nearerEnd = [&]() -> OdGePoint3d {
    const OdGePoint3d chosen =
        std::fabs(signedDistance(plane, end)) <= std::fabs(signedDistance(plane, start)) ? end
                                                                                         : start;
    pointOnPlane = projectedOnto(plane, chosen);
    return chosen;
  };
  // k is the nearest point of the cut line to the centre in unit-circle space, so a length of at
  // most 1 means that the plane reaches the full ellipse.
  if (k.asVector().length() <= 1.0) {
    int found = 0;
    OdGePoint3d p1;
    OdGePoint3d p2;
    // Both cuts are accepted here and the sweep is tested below, after they have been moved to the
    // world. A cut on the arc is at distance 0, so it serves as both results.
    cutCircleByPlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, 1.0, unitPlane, found, p1, p2, tol,
                     [](const OdGePoint3d&) { return true; });
    p1.transformBy(toWorld);
    p2.transformBy(toWorld);
    for (const OdGePoint3d& candidate : {p1, p2}) {
      if (isOn(candidate, tol)) {
        pointOnPlane = candidate;
        return candidate;
      }
    }
    return nearerEnd();
  }
  // At this point of the unit circle the tangent is parallel to the plane. The mapping keeps
  // parallels, so its image is the full ellipse's nearest point. For a major radius of 5 along
  // world x and the plane x = 8, k has length 1.6 and the image is 5 from the centre, at distance
  // 3.
  OdGePoint3d nearest = OdGePoint3d::kOrigin + dir;
  nearest.transformBy(toWorld);
  const OdGePoint3d projected = projectedOnto(plane, nearest);
  const double distance = (nearest - projected).length();
  // The full ellipse's nearest point counts only if the arc contains it; otherwise an end point is
  // the answer.
  if (std::fabs(signedDistance(plane, start)) < distance ||
      std::fabs(signedDistance(plane, end)) < distance || !isOn(nearest, tol))
    return nearerEnd();
  pointOnPlane = projected;
  return nearest;
}

bool OdGeEllipArc3dImpl::isInside(const OdGePoint3d& point, const OdGeTol& tol) const {
  const double distance = (point - m_center).length();
  // Handled first because the centre has no direction from which to derive a parameter.
  if (distance <= tol.equalPoint())
    return true;
  OdGePlaneImpl plane;
  getPlane(plane);
  if (!plane.isOn(point, tol))
    return false;
  // Compares the distance from the centre with that of the curve point at the same parameter; the
  // added tolerance lets points on the boundary count as inside.
  return distance < (evalPoint(paramOf(point, tol)) - m_center).length() + tol.equalPoint();
}
