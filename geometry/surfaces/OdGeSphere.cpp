/*
 * Implements a sphere, or a patch of one, as a parametric surface: u is the latitude from the
 * equator towards the north axis, v the longitude from the reference axis. The public class holds
 * no data of its own and forwards to an implementation object that stores radius, centre, two axes
 * and four angle limits. Evaluation and its inverse build the same local frame (reference axis,
 * north axis, their cross product), so a change to one must be matched in the other. The sign of
 * the radius carries the direction of the normal, not the shape.
 */
#include "geometry/surfaces/OdGeSphere.h"

#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGeSphereImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeSphereImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Band of the longitude decisions of paramOf.
constexpr double kAngleBand = 1e-10;

// Gives a modifiable implementation even for a const sphere, so getters and setters can share it;
// const methods must take care not to write through it.
OdGeSphereImpl& sphereImpl(const OdGeSphere& sphere) {
  return OdGeEntityPriv::implAs<OdGeSphereImpl>(sphere, kSphere);
}

} // namespace

OdGeSphereImpl::OdGeSphereImpl() {
  set(1.0, OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, OdGeVector3d::kXAxis, -kPi / 2.0, kPi / 2.0,
      -kPi, kPi);
}

OdGeSphereImpl::OdGeSphereImpl(double radius, const OdGePoint3d& center) {
  set(radius, center);
}

bool OdGeSphereImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kSphere || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSphereImpl::type() const {
  return kSphere;
}

OdGeEntity3dImpl* OdGeSphereImpl::copy() const {
  return new OdGeSphereImpl(*this);
}

// Compares the definition, not the set of points: two full spheres with the same centre and radius
// but different reference axes are unequal. Angles are held to the same bound as lengths.
bool OdGeSphereImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kSphere)
    return false;
  const auto& sphere = static_cast<const OdGeSphereImpl&>(other);
  const double bound = tol.equalPoint();
  return std::fabs(m_radius - sphere.m_radius) <= bound &&
         std::fabs(m_startAngleU - sphere.m_startAngleU) <= bound &&
         std::fabs(m_endAngleU - sphere.m_endAngleU) <= bound &&
         std::fabs(m_startAngleV - sphere.m_startAngleV) <= bound &&
         std::fabs(m_endAngleV - sphere.m_endAngleV) <= bound &&
         m_center.isEqualTo(sphere.m_center, tol) &&
         m_northAxis.isEqualTo(sphere.m_northAxis, tol) &&
         m_refAxis.isEqualTo(sphere.m_refAxis, tol);
}

OdGePoint2d OdGeSphereImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  OdGeMatrix3d toLocal;
  toLocal.setCoordSystem(m_center, m_refAxis, m_northAxis, m_refAxis.crossProduct(m_northAxis));
  // The frame maps local to world coordinates; the inverse brings the point into the frame where y
  // is north.
  toLocal.invert();
  OdGePoint3d local = point;
  local.transformBy(toLocal);
  OdGeVector3d q = local.asVector();
  // Scaling to unit length drops the distance from the centre, so a point off the surface gets the
  // parameters of its radial projection and the radius is not needed.
  q.normalize(OdGeContext::tol);
  // Rounding can push a unit component slightly past 1, where asin would give NaN; the clamp
  // prevents it.
  const double u = std::asin(std::clamp(q.y, -1.0, 1.0));
  const double c = OdGeVector3d(q.x, 0.0, q.z).length();
  double v = 0.0;
  // c is the distance from the polar axis. At a pole it vanishes and the longitude is undefined,
  // so v stays 0 and the division is skipped.
  if (c < -kAngleBand || c > kAngleBand) {
    v = std::acos(std::clamp(q.x / c, -1.0, 1.0));
    // acos cannot tell the two halves apart, so z decides the sign; evalPoint gives negative z for
    // positive v. Local (0, 0, -1) yields v = pi/2. On the seam, pi first becomes -pi and the
    // negation below turns it back to pi when z is within the band.
    if (v - kPi >= -kAngleBand)
      v -= kTwoPi;
    if (!(q.z < -kAngleBand))
      v = -v;
  }
  return OdGePoint2d(u, v);
}

void OdGeSphereImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange.set(m_startAngleU, m_endAngleU);
  vRange.set(m_startAngleV, m_endAngleV);
}

bool OdGeSphereImpl::isClosedInU(const OdGeTol&) const {
  // The ends of the latitude range are different points even for the full sphere, whose ends are
  // the two poles.
  return false;
}

bool OdGeSphereImpl::isClosedInV(const OdGeTol&) const {
  // The comparison has no tolerance. The default range -pi to pi passes because its span equals
  // kTwoPi exactly; a span slightly short of a full turn counts as open.
  return m_endAngleV - m_startAngleV >= kTwoPi;
}

OdGePoint3d OdGeSphereImpl::evalPoint(const OdGePoint2d& param) const {
  const double r = std::fabs(m_radius);
  // The minus on z makes v grow counter-clockwise seen from the north pole. On a unit sphere, u =
  // 0 and v = pi/2 give local (0, 0, -1), the point paramOf maps back to the same pair.
  const OdGePoint3d local(r * std::cos(param.x) * std::cos(param.y), r * std::sin(param.x),
                          -r * std::cos(param.x) * std::sin(param.y));
  OdGeMatrix3d toWorld;
  toWorld.setCoordSystem(m_center, m_refAxis, m_northAxis, m_refAxis.crossProduct(m_northAxis));
  OdGePoint3d result = local;
  return result.transformBy(toWorld);
}

OdGePoint3d OdGeSphereImpl::evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray& derivatives,
                                      OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param);
  // The normal comes from the radius vector and not from derivatives, so it is also defined at the
  // poles, where the v derivative vanishes.
  normal = isOuterNormal() ? point - m_center : m_center - point;
  normal.normalize(OdGeContext::zeroTol);
  derivatives.clear();
  return point;
}

double OdGeSphereImpl::radius() const {
  // Two signs combine here: a stored radius of -2 with the reversed flag reads as +2, an outward
  // normal. Code that needs the size alone takes the absolute value of m_radius.
  return m_normalReversed ? -m_radius : m_radius;
}

OdGePoint3d OdGeSphereImpl::center() const {
  return m_center;
}

void OdGeSphereImpl::getAnglesInU(double& start, double& end) const {
  start = m_startAngleU;
  end = m_endAngleU;
}

void OdGeSphereImpl::getAnglesInV(double& start, double& end) const {
  start = m_startAngleV;
  end = m_endAngleV;
}

OdGeVector3d OdGeSphereImpl::northAxis() const {
  return m_northAxis;
}

OdGeVector3d OdGeSphereImpl::refAxis() const {
  return m_refAxis;
}

OdGePoint3d OdGeSphereImpl::northPole() const {
  // The absolute value keeps this pole on the north side when the radius is negative.
  return m_center + m_northAxis * std::fabs(m_radius);
}

OdGePoint3d OdGeSphereImpl::southPole() const {
  return m_center - m_northAxis * std::fabs(m_radius);
}

bool OdGeSphereImpl::isOuterNormal() const {
  return radius() > 0.0;
}

bool OdGeSphereImpl::isClosed(const OdGeTol& tol) const {
  return isClosedInV(tol);
}

OdGeSphereImpl& OdGeSphereImpl::setRadius(double radius) {
  m_radius = radius;
  return *this;
}

OdGeSphereImpl& OdGeSphereImpl::setAnglesInU(double start, double end) {
  m_startAngleU = start;
  m_endAngleU = end;
  return *this;
}

// The limits are stored as given, neither ordered nor reduced to one turn. Their span decides
// isClosed, and getEnvelope reports them as the v range.
OdGeSphereImpl& OdGeSphereImpl::setAnglesInV(double start, double end) {
  m_startAngleV = start;
  m_endAngleV = end;
  return *this;
}

OdGeSphereImpl& OdGeSphereImpl::set(double radius, const OdGePoint3d& center,
                                    const OdGeVector3d& northAxis, const OdGeVector3d& refAxis,
                                    double startAngleU, double endAngleU, double startAngleV,
                                    double endAngleV) {
  // The axes are made unit length but not perpendicular. The caller must pass perpendicular ones,
  // or the local frame is skewed and evaluated points leave the sphere.
  m_radius = radius;
  m_center = center;
  m_northAxis = northAxis;
  m_northAxis.normalize(OdGeContext::tol);
  m_refAxis = refAxis;
  m_refAxis.normalize(OdGeContext::tol);
  setAnglesInU(startAngleU, endAngleU);
  setAnglesInV(startAngleV, endAngleV);
  return *this;
}

OdGeSphereImpl& OdGeSphereImpl::set(double radius, const OdGePoint3d& center) {
  // This short form also resets the axes and the angle limits, so an earlier patch becomes a full
  // sphere again.
  return set(radius, center, OdGeVector3d::kYAxis, OdGeVector3d::kXAxis, -kPi / 2.0, kPi / 2.0,
             -kPi, kPi);
}

bool OdGeSphereImpl::intersectWith(const OdGeLinearEnt3dImpl& line, int& count, OdGePoint3d& point1,
                                   OdGePoint3d& point2, const OdGeTol& tol) const {
  count = 0;
  // Solves t² + 2bt + |w|² - r² = 0 for the distance t along a unit direction. The line gives just
  // a point and a direction, so the ends of a segment do not limit the result, nor do the angle
  // limits of the patch.
  const OdGePoint3d origin = line.pointOnLine();
  const OdGeVector3d direction = line.direction();
  const OdGeVector3d w = origin - m_center;
  const double b = direction.dotProduct(w);
  const double signedRadius = radius();
  const double discriminant = b * b - (w.lengthSqrd() - signedRadius * signedRadius);
  // A miss returns with count 0 and both points untouched. The tolerance is applied to a squared
  // length, and a line that misses by less than it counts as touching.
  if (discriminant <= -tol.equalPoint())
    return false;
  if (discriminant > tol.equalPoint()) {
    count = 2;
    const double root = std::sqrt(discriminant);
    // The first point is the one farther along the direction. For radius 5 at the origin and a
    // line through (0, 3, 0) along x, b = 0 and the discriminant is 25 - 9 = 16, giving (4, 3, 0)
    // and (-4, 3, 0).
    point1 = origin + direction * (root - b);
    point2 = origin + direction * (-b - root);
    return true;
  }
  count = 1;
  // The touching point is the foot of the perpendicular from the centre, so in the tolerance band
  // it may lie slightly off the sphere.
  point1 = origin - direction * b;
  return true;
}

// OdGeSphere

OdGeSphere::OdGeSphere() : OdGeSurface(new OdGeSphereImpl()) {}

// The copy gets its own implementation object, so later setters on one sphere do not affect the
// other.
OdGeSphere::OdGeSphere(const OdGeSphere& source)
    : OdGeSurface(new OdGeSphereImpl(sphereImpl(source))) {}

OdGeSphere::OdGeSphere(double radius, const OdGePoint3d& center)
    : OdGeSurface(new OdGeSphereImpl(radius, center)) {}

OdGeSphere::OdGeSphere(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                       const OdGeVector3d& refAxis, double startAngleU, double endAngleU,
                       double startAngleV, double endAngleV)
    : OdGeSurface(new OdGeSphereImpl()) {
  sphereImpl(*this).set(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV,
                        endAngleV);
}

OdGeSphere& OdGeSphere::operator=(const OdGeSphere& sphere) {
  // The lambda copies all fields into the implementation this sphere already holds, without
  // creating a new one.
  assignTyped(sphere, kSphere, [&] { sphereImpl(*this) = sphereImpl(sphere); });
  return *this;
}

double OdGeSphere::radius() const {
  return sphereImpl(*this).radius();
}

OdGePoint3d OdGeSphere::center() const {
  return sphereImpl(*this).center();
}

void OdGeSphere::getAnglesInU(double& start, double& end) const {
  sphereImpl(*this).getAnglesInU(start, end);
}

void OdGeSphere::getAnglesInV(double& start, double& end) const {
  sphereImpl(*this).getAnglesInV(start, end);
}

OdGeVector3d OdGeSphere::northAxis() const {
  return sphereImpl(*this).northAxis();
}

OdGeVector3d OdGeSphere::refAxis() const {
  return sphereImpl(*this).refAxis();
}

OdGePoint3d OdGeSphere::northPole() const {
  return sphereImpl(*this).northPole();
}

OdGePoint3d OdGeSphere::southPole() const {
  return sphereImpl(*this).southPole();
}

bool OdGeSphere::isOuterNormal() const {
  return sphereImpl(*this).isOuterNormal();
}

bool OdGeSphere::isClosed(const OdGeTol& tol) const {
  return sphereImpl(*this).isClosed(tol);
}

OdGeSphere& OdGeSphere::setRadius(double radius) {
  sphereImpl(*this).setRadius(radius);
  return *this;
}

OdGeSphere& OdGeSphere::setAnglesInU(double start, double end) {
  sphereImpl(*this).setAnglesInU(start, end);
  return *this;
}

OdGeSphere& OdGeSphere::setAnglesInV(double start, double end) {
  sphereImpl(*this).setAnglesInV(start, end);
  return *this;
}

OdGeSphere& OdGeSphere::set(double radius, const OdGePoint3d& center) {
  sphereImpl(*this).set(radius, center);
  return *this;
}

OdGeSphere& OdGeSphere::set(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                            const OdGeVector3d& refAxis, double startAngleU, double endAngleU,
                            double startAngleV, double endAngleV) {
  sphereImpl(*this).set(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV,
                        endAngleV);
  return *this;
}

bool OdGeSphere::intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                               OdGePoint3d& point2, const OdGeTol& tol) const {
  // Asks for the common linear kind, not for one specific class, so the different linear entities
  // share one routine.
  return sphereImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d), count, point1, point2, tol);
}
