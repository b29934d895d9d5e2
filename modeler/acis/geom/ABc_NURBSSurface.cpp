/*
 * Builds control nets and hands them to the geometry library. A constructor settles the point
 * counts and knot vectors, calls allocate() to size the net from those counts, and then fills it.
 * Points are moved, added and rotated without their weights, which are carried over or multiplied
 * separately. An empty net stands for "no surface", and controlPoint() and toNurbSurface() test
 * for it. planePatch() stands apart: it fills a library surface directly.
 */
#include "modeler/acis/geom/ABc_NURBSSurface.h"

#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSEllipse.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr double kOnAxis = 1e-6;
constexpr double kOffAxisRadius = 5.0;

OdGePoint3d cartesian(const AUXpPoint& point) {
  OdGePoint3d result;
  point.toPoint(result);
  return result;
}

} // namespace

ABc_NURBSSurface::ABc_NURBSSurface(const AUXpPoint* net, OdInt32 numU, OdInt32 numV,
                                   const double* uKnots, OdInt32 numUKnots, const double* vKnots,
                                   OdInt32 numVKnots)
    : m_numU(numU), m_numV(numV) {
  // The order follows from the counts: 6 knots for 3 points give order 3, which is degree 2.
  m_uKnots = std::make_unique<ABc_KnotVector>(numU - 1, numUKnots - numU, uKnots);
  m_vKnots = std::make_unique<ABc_KnotVector>(numV - 1, numVKnots - numV, vKnots);
  allocate();
  copyControlPointsFrom(net);
}

ABc_NURBSSurface::ABc_NURBSSurface(const OdGeVector3d& p0, const OdGeVector3d& p1, double a,
                                   double b, const ABc_NURBSCurve& curve) {
  twoRows(true, p0, p1, a, b, curve);
}

ABc_NURBSSurface::ABc_NURBSSurface(const ABc_NURBSCurve& curve, const OdGeVector3d& p0,
                                   const OdGeVector3d& p1, double a, double b) {
  twoRows(false, p0, p1, a, b, curve);
}

void ABc_NURBSSurface::twoRows(bool curveInV, const OdGeVector3d& p0, const OdGeVector3d& p1,
                               double a, double b, const ABc_NURBSCurve& curve) {
  // Doubled end knots make a single straight segment: 2 points and 4 knots give order 2.
  const double segment[4] = {a, a, b, b};
  const OdInt32 count = curve.numControlPoints();
  auto rows = std::make_unique<ABc_KnotVector>(1, 2, segment);
  auto along = std::make_unique<ABc_KnotVector>(count - 1, curve.numKnots() - count, curve.knots());
  // The counts must be set before allocate(), which sizes the net from them, and before at(),
  // which uses m_numU as its stride.
  m_numU = curveInV ? 2 : count;
  m_numV = curveInV ? count : 2;
  m_uKnots = curveInV ? std::move(rows) : std::move(along);
  m_vKnots = curveInV ? std::move(along) : std::move(rows);
  allocate();
  if (m_points.empty() || curve.controlPoints() == nullptr)
    return;
  for (OdInt32 c = 0; c < count; ++c) {
    const AUXpPoint& q = curve.controlPoints()[c];
    const OdGePoint3d point = cartesian(q);
    (curveInV ? at(0, c) : at(c, 0)) = AUXpPoint(point + p0, q.weight);
    (curveInV ? at(1, c) : at(c, 1)) = AUXpPoint(point + p1, q.weight);
  }
}

ABc_NURBSSurface::ABc_NURBSSurface(const ABc_NURBSCurve& curveU, const ABc_NURBSCurve& curveV,
                                   const OdGePoint3d& origin)
    : m_numU(curveU.numControlPoints()), m_numV(curveV.numControlPoints()) {
  m_uKnots =
      std::make_unique<ABc_KnotVector>(m_numU - 1, curveU.numKnots() - m_numU, curveU.knots());
  m_vKnots =
      std::make_unique<ABc_KnotVector>(m_numV - 1, curveV.numKnots() - m_numV, curveV.knots());
  allocate();
  if (m_points.empty() || curveU.controlPoints() == nullptr || curveV.controlPoints() == nullptr)
    return;
  for (OdInt32 i = 0; i < m_numU; ++i)
    for (OdInt32 j = 0; j < m_numV; ++j) {
      const AUXpPoint& u = curveU.controlPoints()[i];
      const AUXpPoint& v = curveV.controlPoints()[j];
      // With weights multiplied, the rational basis splits into one factor per direction, so
      // adding the points gives the sum surface exactly. Points (1, 0, 0) and (0, 2, 0) with
      // weights 0.5 and 1 and the origin at zero give (1, 2, 0) with weight 0.5.
      at(i, j) = AUXpPoint(cartesian(u) + cartesian(v).asVector() - origin.asVector(),
                           u.weight * v.weight);
    }
}

ABc_NURBSSurface::ABc_NURBSSurface(const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection,
                                   const ABc_NURBSCurve& profile, double t0, double t1,
                                   double startAngle, double endAngle) {
  m_uFlags = profile.flags();
  // A closed profile loses the flag of value 1 and gains that of value 2, so flags 5 become 6.
  if (profile.isClosed())
    m_uFlags = (m_uFlags & ~1) | 2;
  if (profile.numControlPoints() < 1 || axisDirection.isZeroLength())
    return;

  // The middle of the profile gives the circle its radius and reference direction. Neither reaches
  // the net: only counts, knots and the segment angle are taken from the arc, and the profile's
  // points keep their own distances from the axis.
  OdGePoint3d middle;
  profile.pointAt((t0 + t1) / 2.0, middle);
  OdGeVector3d d = axisDirection;
  d.normalize();
  OdGeVector3d along;
  OdGeVector3d across;
  splitAlongDirection(d, middle - axisPoint, along, across);
  double radius = across.length();
  OdGeVector3d reference;
  if (radius >= kOnAxis) {
    reference = across / radius;
  } else {
    // Dividing by so small a length would give no reliable direction, so a frame about the axis
    // supplies one.
    radius = kOffAxisRadius;
    reference = OdGeVector3d::kXAxis;
    OdGeVector3d second;
    OdGeVector3d axis = d;
    completeFrame(reference, second, axis);
  }
  const OdGeCircArc3d circle(axisPoint, d, reference, radius, startAngle, endAngle);
  // Range mode 1 puts the knots over the angles, so v is the angle of revolution.
  const ABc_NURBSEllipse arc(OdGeEllipArc3d(circle), startAngle, endAngle, 1, startAngle, endAngle,
                             1);
  if (arc.numControlPoints() == 0)
    return;

  m_numU = profile.numControlPoints();
  m_uKnots = std::make_unique<ABc_KnotVector>(m_numU - 1, profile.order(), profile.knots());
  m_numV = arc.numControlPoints();
  m_vKnots = std::make_unique<ABc_KnotVector>(m_numV - 1, 3, arc.knots());
  allocate();

  const OdInt32 segments = arc.segmentCount();
  const double phi = arc.segmentAngle();
  const double cw = std::cos(phi / 2.0);
  const OdGeMatrix3d r0 = OdGeMatrix3d::rotation(startAngle, d, axisPoint);
  const OdGeMatrix3d rPhi = OdGeMatrix3d::rotation(phi, d, axisPoint);
  OdGeMatrix3d scale;
  scalingAcrossDirection(d, 1.0 / cw, scale, axisPoint);
  // h turns a point back by half a segment and moves it away from the axis by 1 / cos(φ/2), so the
  // first turn by φ brings it to the corner where the tangents meet. For φ = 90°, distance 1 at 0°
  // becomes 1.414 at -45° and then at 45°, which is (1, 1).
  const OdGeMatrix3d h = OdGeMatrix3d::rotation(-phi / 2.0, d, axisPoint) * scale;
  for (OdInt32 i = 0; i < m_numU; ++i) {
    const AUXpPoint& q = profile.controlPoints()[i];
    at(i, 0) = q.transformedBy(r0);
    OdGePoint3d point = cartesian(at(i, 0));
    OdGePoint3d middlePoint = h * point;
    for (OdInt32 j = 1; j <= segments && 2 * j < m_numV; ++j) {
      // Each step turns the previous results by φ. Even columns hold points on the circle, odd
      // ones the corners, whose weight is reduced by cos(φ/2).
      point = rPhi * point;
      at(i, 2 * j) = AUXpPoint(point, q.weight);
      middlePoint = rPhi * middlePoint;
      at(i, 2 * j - 1) = AUXpPoint(middlePoint, q.weight * cw);
    }
  }
}

ABc_NURBSSurface::~ABc_NURBSSurface() = default;

void ABc_NURBSSurface::allocate() {
  m_points.clear();
  if (m_numU > 0 && m_numV > 0)
    m_points.assign(static_cast<std::size_t>(m_numU) * static_cast<std::size_t>(m_numV),
                    AUXpPoint());
}

void ABc_NURBSSurface::copyControlPointsFrom(const AUXpPoint* net) {
  if (net == nullptr || m_points.empty())
    return;
  // The caller's array must hold numU × numV points.
  std::copy(net, net + m_points.size(), m_points.begin());
}

void ABc_NURBSSurface::clear() {
  // The knot vectors and flags stay; the empty net is enough to make toNurbSurface() return false.
  m_points.clear();
  m_numU = 0;
  m_numV = 0;
}

const AUXpPoint* ABc_NURBSSurface::controlPoint(OdInt32 i, OdInt32 j) const {
  if (m_points.empty() || i < 0 || j < 0 || i >= m_numU || j >= m_numV)
    return nullptr;
  return &m_points[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_numU];
}

bool ABc_NURBSSurface::toNurbSurface(OdGeNurbSurface& surface) const {
  if (m_points.empty() || !m_uKnots || !m_vKnots)
    return false;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  // The net is stored with u fastest but handed over with v fastest: for 2 × 3 points the entries
  // are taken in the order 0, 2, 4, 1, 3, 5.
  for (OdInt32 i = 0; i < m_numU; ++i)
    for (OdInt32 j = 0; j < m_numV; ++j) {
      const AUXpPoint& p = *controlPoint(i, j);
      points.append(cartesian(p));
      weights.append(p.weight);
    }
  const OdGeKnotVector uKnots(m_uKnots->numKnots(), m_uKnots->knots(), 1e-9);
  const OdGeKnotVector vKnots(m_vKnots->numKnots(), m_vKnots->knots(), 1e-9);
  try {
    surface.set(m_uKnots->order() - 1, m_vKnots->order() - 1, m_uFlags, m_vFlags, m_numU, m_numV,
                points, weights, uKnots, vKnots);
  } catch (const OdError&) {
    return false;
  }
  return true;
}

bool planePatch(const OdGeSurface& surface, const OdGeInterval& u, const OdGeInterval& v,
                OdGeNurbSurface& out) {
  if (!u.isBounded() || !v.isBounded())
    return false;
  OdGePoint3dArray corners;
  // The corners are gathered with v fastest, the same order that toNurbSurface() hands over.
  for (double uValue : {u.lowerBound(), u.upperBound()})
    for (double vValue : {v.lowerBound(), v.upperBound()})
      corners.append(surface.evalPoint(OdGePoint2d(uValue, vValue)));
  const double unit[4] = {0.0, 0.0, 1.0, 1.0};
  OdGeKnotVector uKnots(4, unit, 1e-9);
  OdGeKnotVector vKnots(4, unit, 1e-9);
  // Stretching the unit knots to the box keeps the surface's own parameters at the corners: 0 0 1
  // 1 over [2, 5] becomes 2 2 5 5.
  uKnots.setRange(u.lowerBound(), u.upperBound());
  vKnots.setRange(v.lowerBound(), v.upperBound());
  constexpr int kOpenWithoutPoles = OdGeNurbSurface::kOpen | OdGeNurbSurface::kNoPoles;
  try {
    // The empty weight array makes the patch non-rational.
    out.set(1, 1, kOpenWithoutPoles, kOpenWithoutPoles, 2, 2, corners, OdGeDoubleArray(), uKnots,
            vKnots);
  } catch (const OdError&) {
    return false;
  }
  return true;
}

} // namespace ACIS
