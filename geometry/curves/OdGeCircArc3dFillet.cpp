// The fillet arc of a given radius between two circular arcs or linear entities in 3d: its
// centre is where offset copies of the curves meet; hint parameters choose among the candidates.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Sizes up to this count as zero in the sign tests below, so that rounding noise does not flip a
// side.
constexpr double kNegligible = 1e-10;

// Works on a copy, because normalize changes the vector it is called on.
OdGeVector3d unitOf(const OdGeVector3d& vector) {
  OdGeVector3d result = vector;
  return result.normalize(OdGeContext::tol);
}

// The methods below use only the sign, to learn on which side of a line a point lies.
double signedDistance(const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                      const OdGePoint3d& point) {
  OdGePlaneImpl plane;
  plane.set(planePoint, planeNormal);
  return plane.signedDistanceTo(point);
}

// The point stepped by s along its direction from the arc's centre lies within the arc's range.
bool isRadialPointWithinArc(const OdGePoint3d& point, double step, const OdGeCircArc3dImpl& arc) {
  const OdGePoint3d stepped = point + unitOf(point - arc.center()) * step;
  OdGeInterval interval(1e-12);
  arc.getInterval(interval);
  return interval.contains(arc.paramOf(stepped, OdGeContext::tol));
}

// A copy of the linear entity moved by the offset.
std::unique_ptr<OdGeLinearEnt3dImpl> movedCopy(const OdGeLinearEnt3dImpl& line,
                                               const OdGeVector3d& offset) {
  // copy() hands over a raw pointer that the unique_ptr owns from here on. The cast holds because
  // the source is itself a linear entity. The move is applied to the copy, as the line belongs to
  // the caller's curve.
  std::unique_ptr<OdGeLinearEnt3dImpl> copy(static_cast<OdGeLinearEnt3dImpl*>(line.copy()));
  copy->transformBy(OdGeMatrix3d::translation(offset));
  return copy;
}

} // namespace

OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                          double radius, double& param1, double& param2,
                                          bool& success) {
  // Cleared first, so that each early return below reports failure. Up to those returns neither
  // this arc nor the two parameters have been changed.
  success = false;
  const OdGeTol& tol = OdGeContext::tol;
  const OdGeEntity3dImpl* first = OdGeEntityPriv::impl(curve1);
  const OdGeEntity3dImpl* second = OdGeEntityPriv::impl(curve2);
  if (!first || !second)
    return *this;
  // The unsigned radius serves as offset distance and as radius of the result, while the signed
  // one still decides between inner and outer offsets.
  const double size = std::fabs(radius);

  if (first->isKindOf(kCircArc3d) && second->isKindOf(kCircArc3d)) {
    const auto& arc1 = static_cast<const OdGeCircArc3dImpl&>(*first);
    const auto& arc2 = static_cast<const OdGeCircArc3dImpl&>(*second);
    // Inside both circles whatever the sign given.
    if (radius > kNegligible)
      radius = -radius;
    OdGePlaneImpl plane;
    if (!arc1.isCoplanar(arc2, plane, tol))
      return *this;
    // The radius is now negative, so both circles shrink. With radii 5 and 3 and a fillet of 1
    // they become 4 and 2, and a point on both lies 1 inside each original. They are full circles,
    // so the ranges of the arcs are tested for each candidate in the loop.
    const OdGeCircArc3dImpl offset1(arc1.m_center, arc1.m_normal, arc1.m_radius + radius);
    const OdGeCircArc3dImpl offset2(arc2.m_center, arc2.m_normal, arc2.m_radius + radius);
    int count = 0;
    OdGePoint3d points[2];
    if (!offset1.intersectWith(offset2, count, points[0], points[1], tol))
      return *this;
    // The hints are turned into points now, because param1 and param2 are overwritten at the end.
    const OdGePoint3d hint1 = arc1.evalPoint(param1);
    const OdGePoint3d hint2 = arc2.evalPoint(param2);
    bool chosen = false;
    double bestScore = 0.0;
    OdGePoint3d center;
    OdGeVector3d u1;
    OdGePoint3d t1;
    OdGePoint3d t2;
    for (int i = 0; i < count && i < 2; ++i) {
      const OdGePoint3d& q = points[i];
      if (!isRadialPointWithinArc(q, radius, arc1) || !isRadialPointWithinArc(q, radius, arc2))
        continue;
      const OdGeVector3d unit1 = unitOf(q - arc1.m_center);
      const OdGeVector3d unit2 = unitOf(q - arc2.m_center);
      const OdGePoint3d foot1 = q + unit1 * radius;
      const OdGePoint3d foot2 = q + unit2 * radius;
      // Both hints weigh equally: the candidate with the smallest sum of the two distances wins,
      // and on a tie the first one stays.
      const double score = (foot1 - hint1).length() + (foot2 - hint2).length();
      if (!chosen || score < bestScore) {
        chosen = true;
        bestScore = score;
        center = q;
        u1 = unit1;
        t1 = foot1;
        t2 = foot2;
      }
    }
    if (!chosen)
      return *this;
    set(center, arc1.m_normal, u1, size, 0.0, kTwoPi);
    // The full circle set just before makes paramOf measure from u1. With the negative radius, t2
    // lies on the side of the centre facing arc2's centre, opposite to the point of contact, so
    // half a turn is added. An angle of 1.5 pi becomes 2.5 pi and is folded back to 0.5 pi.
    double end = paramOf(t2, tol) + kPi;
    if (end > kTwoPi)
      end -= kTwoPi;
    setAngles(0.0, end);
    param1 = arc1.paramOf(t1, tol);
    param2 = arc2.paramOf(t2, tol);
    success = true;
    return *this;
  }

  // Both orders share one branch. Inside it t1 belongs to the arc and t2 to the line, and the
  // parameters are put back into the caller's order at the end.
  const bool arcThenLine = first->isKindOf(kCircArc3d) && second->isKindOf(kLinearEnt3d);
  const bool lineThenArc = first->isKindOf(kLinearEnt3d) && second->isKindOf(kCircArc3d);
  if (arcThenLine || lineThenArc) {
    const auto& arc = static_cast<const OdGeCircArc3dImpl&>(arcThenLine ? *first : *second);
    const auto& line = static_cast<const OdGeLinearEnt3dImpl&>(arcThenLine ? *second : *first);
    // Only the line's hint takes part in the choice here; the arc's parameter is purely an output.
    const double lineHint = arcThenLine ? param2 : param1;
    const OdGePoint3d c = arc.m_center;
    const OdGeVector3d n = arc.m_normal;
    const OdGeVector3d d = line.direction();
    // The line has to run parallel to the circle's plane, otherwise no offset within that plane
    // keeps a constant distance from it.
    if (!d.isPerpendicularTo(n, tol))
      return *this;
    // v is perpendicular to the line within the plane and is turned toward the arc's centre. With
    // n along z, the line on the x axis and the centre at y = -3, v starts as +y, the signed
    // distance is -3, and v becomes -y.
    OdGeVector3d v = unitOf(n.crossProduct(d));
    if (signedDistance(line.pointOnLine(), v, c) < -kNegligible)
      v.negate();
    const double distance = (line.closestPointTo(c, tol) - c).length();
    // A line farther from the centre than the radius leads to the inner offset, a nearer one to
    // the outer. For an arc of radius 5 and a fillet of 1, a line at distance 3 gives 4 and a line
    // at distance 0.5 gives 6.
    const double offsetRadius = distance > radius ? arc.m_radius - radius : arc.m_radius + radius;
    const OdGeCircArc3dImpl offsetCircle(c, n, offsetRadius);
    int count = 0;
    OdGePoint3d points[2];
    {
      const std::unique_ptr<OdGeLinearEnt3dImpl> offsetLine = movedCopy(line, v * size);
      offsetCircle.intersectWith(*offsetLine, count, points[0], points[1], tol);
    }
    const OdGePoint3d hint = line.evalPoint(lineHint);
    bool chosen = false;
    double bestDistance = 0.0;
    OdGePoint3d q;
    for (int i = 0; i < count && i < 2; ++i) {
      if (!isRadialPointWithinArc(points[i], radius, arc))
        continue;
      // Measured from the candidate centre itself, not from its point of contact on the line.
      const double toHint = (points[i] - hint).length();
      if (!chosen || toHint < bestDistance) {
        chosen = true;
        bestDistance = toHint;
        q = points[i];
      }
    }
    if (!chosen)
      return *this;
    const OdGeVector3d u = unitOf(q - c);
    const OdGePoint3d t1 = q - u * size;
    // Steps back by the same offset that moved the line, which lands on the original line.
    const OdGePoint3d t2 = q - v * size;
    set(q, n, u, size, 0.0, kTwoPi);
    setAngles(0.0, paramOf(t2, tol));
    const double arcParam = arc.paramOf(t1, tol);
    const double lineParam = line.paramOf(t2, tol);
    param1 = arcThenLine ? arcParam : lineParam;
    param2 = arcThenLine ? lineParam : arcParam;
    success = true;
    return *this;
  }

  if (first->isKindOf(kLinearEnt3d) && second->isKindOf(kLinearEnt3d)) {
    const auto& line1 = static_cast<const OdGeLinearEnt3dImpl&>(*first);
    const auto& line2 = static_cast<const OdGeLinearEnt3dImpl&>(*second);
    // Parallel directions have no usable cross product, and the plane normal below depends on it.
    if (line1.isParallelTo(line2, tol))
      return *this;
    const OdGeVector3d d1 = line1.direction();
    const OdGeVector3d d2 = line2.direction();
    const OdGeVector3d n = unitOf(d1.crossProduct(d2));
    // Each e is perpendicular to its line within the common plane. With d1 = x and d2 = y, n is z,
    // e1 is -y and e2 is x. Hints at (3,0) and (0,2) flip e1 to +y and keep e2, so a radius of 1
    // puts the centre at (1,1) and the contacts at (1,0) and (0,1).
    OdGeVector3d e1 = unitOf(d1.crossProduct(n));
    OdGeVector3d e2 = unitOf(d2.crossProduct(n));
    // The hints choose the quadrant: each offset points toward the other line's hint.
    const OdGePoint3d hint1 = line1.evalPoint(param1);
    const OdGePoint3d hint2 = line2.evalPoint(param2);
    if (signedDistance(hint1, e1, hint2) < -kNegligible)
      e1.negate();
    if (signedDistance(hint2, e2, hint1) < -kNegligible)
      e2.negate();
    OdGePoint3d q;
    {
      const std::unique_ptr<OdGeLinearEnt3dImpl> offset1 = movedCopy(line1, e1 * size);
      const std::unique_ptr<OdGeLinearEnt3dImpl> offset2 = movedCopy(line2, e2 * size);
      // Lines that pass each other in space fail here, since offsets perpendicular to n leave the
      // gap along n as it was.
      if (!offset1->intersectWith(*offset2, q, tol))
        return *this;
    }
    const OdGePoint3d t1 = q - e1 * size;
    const OdGePoint3d t2 = q - e2 * size;
    // A contact point off its own entity, as with a segment too short for the radius, rejects the
    // fillet before this arc is touched.
    if (!line1.isOn(t1, tol) || !line2.isOn(t2, tol))
      return *this;
    set(q, n, unitOf(t1 - q), size, 0.0, kTwoPi);
    setAngles(0.0, paramOf(t2, tol));
    param1 = line1.paramOf(t1, tol);
    param2 = line2.paramOf(t2, tol);
    success = true;
  }
  // Pairs of other kinds also end here, with success still false.
  return *this;
}
