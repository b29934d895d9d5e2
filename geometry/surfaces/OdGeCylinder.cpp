/*
 * Evaluates, inverts, projects onto and intersects a circular cylinder limited by a height
 * interval and an angle range. The public class's methods forward to the implementation found
 * through cylinderImpl(). The sign of the stored radius carries the orientation of the normal, so
 * geometric code uses its magnitude or its square, and setRadius() preserves the sign. The
 * parameter u counts radii along the axis, and paramOf(), evalPoint(), heightAt() and
 * getEnvelope() share that scale. intersectWith() solves for the infinite cylinder first, then
 * uses paramOf() to reject points outside the limits.
 */
#include "geometry/surfaces/OdGeCylinder.h"

#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/surfaces/OdGeAnalyticAxes.h"
#include "geometry/surfaces/OdGeCylinderImpl.h"

#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeCylinderImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Margin of the full-turn test and the side band of paramOf.
constexpr double kAngleBand = 1e-10;

// Gives writable access even from a const cylinder, which lets the setters use it too; const
// methods must only read through it.
OdGeCylinderImpl& cylinderImpl(const OdGeCylinder& cylinder) {
  return OdGeEntityPriv::implAs<OdGeCylinderImpl>(cylinder, kCylinder);
}

} // namespace

OdGeCylinderImpl::OdGeCylinderImpl(double radius, const OdGePoint3d& origin,
                                   const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                                   const OdGeInterval& height, double startAng, double endAng) {
  set(radius, origin, axisOfSymmetry, refAxis, height, startAng, endAng);
}

bool OdGeCylinderImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kCylinder || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeCylinderImpl::type() const {
  return kCylinder;
}

OdGeEntity3dImpl* OdGeCylinderImpl::copy() const {
  return new OdGeCylinderImpl(*this);
}

// Radii are compared with their signs, so cylinders of the same shape but opposite orientation
// differ unless the radius is within tolerance of 0.
bool OdGeCylinderImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kCylinder)
    return false;
  const auto& cylinder = static_cast<const OdGeCylinderImpl&>(other);
  const double bound = tol.equalPoint();
  return std::fabs(m_radius - cylinder.m_radius) <= bound &&
         std::fabs(m_startAng - cylinder.m_startAng) <= bound &&
         std::fabs(m_endAng - cylinder.m_endAng) <= bound &&
         std::fabs(m_height.lowerBound() - cylinder.m_height.lowerBound()) <= bound &&
         std::fabs(m_height.upperBound() - cylinder.m_height.upperBound()) <= bound &&
         m_axis.isEqualTo(cylinder.m_axis) && m_refAxis.isEqualTo(cylinder.m_refAxis) &&
         m_origin.isEqualTo(cylinder.m_origin);
}

// Splits the offset from the origin into a height h along the axis and a radial part w. With
// radius 2, the z axis and x as reference, the point (0, -2, 4) gives u = 2 and v = -pi/2.
OdGePoint2d OdGeCylinderImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const OdGeVector3d d = point - m_origin;
  const double h = d.dotProduct(m_axis);
  const double u = h / std::fabs(m_radius);
  const OdGeVector3d w = d - m_axis * h;
  const double length = w.length();
  double angle = 0.0;
  // Its length and the dot product with the reference axis both scale with |w|, so their ratio
  // gives the angle without normalizing w. A point on the axis keeps angle 0.
  const OdGeVector3d turn = m_refAxis.crossProduct(w);
  // The arccosine of (w·x)/|w|, through atan2 for full precision near 0 and pi.
  if (length > 0.0)
    angle = std::atan2(turn.length(), w.dotProduct(m_refAxis));
  // The arctangent of a length covers only [0, pi]; the side of the reference axis comes from the
  // sign of turn along the axis. The band keeps rounding noise near pi from switching sides.
  if (turn.dotProduct(m_axis) < -kAngleBand)
    angle = kTwoPi - angle;
  // Folds the angle into (-pi, pi], the range of the default angles: 3pi/2 becomes -pi/2.
  if (angle > kPi)
    angle -= kTwoPi;
  return OdGePoint2d(u, angle);
}

// Heights are divided by the radius to match u. An interval open on just one side also reports an
// entirely unbounded u range.
void OdGeCylinderImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  if (m_height.isBounded()) {
    const double r = std::fabs(m_radius);
    uRange.set(m_height.lowerBound() / r, m_height.upperBound() / r);
  } else {
    uRange = OdGeInterval(1e-12);
  }
  vRange.set(m_startAng, m_endAng);
}

bool OdGeCylinderImpl::isClosedInU(const OdGeTol&) const {
  return false;
}

bool OdGeCylinderImpl::isClosedInV(const OdGeTol& tol) const {
  return isClosed(tol);
}

// All three terms are scaled by the radius, the axial one included, so u = 1 rises by one radius.
// The y axis has unit length because set() leaves the two axes unit and perpendicular.
OdGePoint3d OdGeCylinderImpl::evalPoint(const OdGePoint2d& param) const {
  const OdGeVector3d yAxis = m_axis.crossProduct(m_refAxis);
  return m_origin + (m_axis * param.x + m_refAxis * std::cos(param.y) + yAxis * std::sin(param.y)) *
                        std::fabs(m_radius);
}

// Supplies the point and unit normal; the derivative count is ignored and the array is left as it
// was.
OdGePoint3d OdGeCylinderImpl::evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray&,
                                        OdGeVector3d& normal) const {
  const OdGeVector3d yAxis = m_axis.crossProduct(m_refAxis);
  normal = (m_refAxis * std::cos(param.y) + yAxis * std::sin(param.y)) * std::fabs(m_radius);
  if (!isOuterNormal())
    normal.negate();
  normal.normalize(OdGeContext::tol);
  return evalPoint(param);
}

// Moves the point radially at its own height. With radius 2 about the z axis, (3, 4, 1) has radial
// length 5 and lands on (1.2, 1.6, 1). The height must lie in the interval, but the angle range is
// not tested, and the output is untouched on failure.
bool OdGeCylinderImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  const OdGeVector3d d = point - m_origin;
  const double h = d.dotProduct(m_axis);
  if (!m_height.contains(h))
    return false;
  const OdGeVector3d w = d - m_axis * h;
  // A point on the axis is equally far from the whole circle, so there is no direction to project
  // along.
  if (w.isZeroLength(OdGeContext::tol))
    return false;
  projected = m_origin + m_axis * h + w.normal(OdGeContext::tol) * std::fabs(m_radius);
  return true;
}

double OdGeCylinderImpl::radius() const {
  return std::fabs(m_radius);
}

OdGePoint3d OdGeCylinderImpl::origin() const {
  return m_origin;
}

void OdGeCylinderImpl::getAngles(double& start, double& end) const {
  start = m_startAng;
  end = m_endAng;
}

void OdGeCylinderImpl::getHeight(OdGeInterval& height) const {
  height = m_height;
}

double OdGeCylinderImpl::heightAt(double u) const {
  return std::fabs(m_radius) * u;
}

OdGeVector3d OdGeCylinderImpl::axisOfSymmetry() const {
  return m_axis;
}

OdGeVector3d OdGeCylinderImpl::refAxis() const {
  return m_refAxis;
}

// The radius sign gives the orientation, and the reversed flag inverts it.
bool OdGeCylinderImpl::isOuterNormal() const {
  return m_normalReversed ? m_radius < 0.0 : !(m_radius < 0.0);
}

// A span short of a full turn by up to 1e-10 still counts as closed, which absorbs rounding in the
// angles.
bool OdGeCylinderImpl::isClosed(const OdGeTol&) const {
  return m_endAng - m_startAng - kTwoPi >= -kAngleBand;
}

// Only the magnitude of the argument counts: passing -3 stores 3, or -3 if the stored radius was
// already negative.
OdGeCylinderImpl& OdGeCylinderImpl::setRadius(double radius) {
  m_radius = m_radius < 0.0 ? -std::fabs(radius) : std::fabs(radius);
  return *this;
}

OdGeCylinderImpl& OdGeCylinderImpl::setAngles(double startAng, double endAng) {
  m_startAng = std::fmin(startAng, endAng);
  m_endAng = std::fmax(startAng, endAng);
  return *this;
}

// Swapping is limited to intervals bounded on both sides; other intervals are stored as given.
OdGeCylinderImpl& OdGeCylinderImpl::setHeight(const OdGeInterval& height) {
  m_height = height;
  if (m_height.isBounded() && m_height.upperBound() < m_height.lowerBound())
    m_height.set(height.upperBound(), height.lowerBound());
  return *this;
}

OdGeCylinderImpl& OdGeCylinderImpl::set(double radius, const OdGePoint3d& origin,
                                        const OdGeVector3d& axisOfSymmetry,
                                        const OdGeVector3d& refAxis, const OdGeInterval& height,
                                        double startAng, double endAng) {
  // Tested before the first assignment, so a refused call leaves the cylinder unchanged.
  if (!odgeCheckAxis(refAxis))
    return *this;
  m_origin = origin;
  setRadius(radius);
  setHeight(height);
  setAngles(startAng, endAng);
  m_refAxis = refAxis.normal(OdGeContext::tol);
  // Needs the unit reference axis stored just above. If the given axis is not perpendicular to it,
  // the axis is the one adjusted.
  m_axis = odgeAxisPerpendicularTo(axisOfSymmetry, m_refAxis);
  return *this;
}

OdGeCylinderImpl& OdGeCylinderImpl::set(double radius, const OdGePoint3d& origin,
                                        const OdGeVector3d& axisOfSymmetry) {
  return set(radius, origin, axisOfSymmetry, axisOfSymmetry.perpVector(), OdGeInterval(1e-12), -kPi,
             kPi);
}

// Finds up to two points where the line meets the bounded surface. The count and points are reset
// first, so a miss leaves 0 and two origins, and a single hit is stored in p1.
bool OdGeCylinderImpl::intersectWith(const OdGeLinearEnt3dImpl& line, int& numInt, OdGePoint3d& p1,
                                     OdGePoint3d& p2, const OdGeTol& tol) const {
  numInt = 0;
  p1 = OdGePoint3d::kOrigin;
  p2 = OdGePoint3d::kOrigin;
  OdGePoint3d* const slots[2] = {&p1, &p2};

  // Cylinder frame: the reference axis as x, the axis as z.
  const OdGeVector3d& xAxis = m_refAxis;
  const OdGeVector3d yAxis = m_axis.crossProduct(xAxis).normal(OdGeContext::tol);
  const OdGeVector3d& zAxis = m_axis;
  const OdGeVector3d D = line.direction();
  const OdGePoint3d P = line.pointOnLine();
  // Working in the cylinder's frame reduces the problem to a circle in x and y, with z left for
  // the height.
  OdGeVector3d d(D.dotProduct(xAxis), D.dotProduct(yAxis), D.dotProduct(zAxis));
  if (d.isZeroLength(OdGeContext::tol)) {
    OdGeContext::errorFunc(eInvalidInput);
    return false;
  }
  // The equations use a unit direction, but points are built from the original D, so distances are
  // divided by L before use.
  const double L = d.length();
  d /= L;
  const OdGeVector3d local = P - m_origin;
  const double px = local.dotProduct(xAxis);
  const double py = local.dotProduct(yAxis);
  const double pz = local.dotProduct(zAxis);

  // The full turn -pi..pi puts no limit on the angle.
  const bool anyAngle = m_startAng == -kPi && m_endAng == kPi;
  const OdGeInterval angles(m_startAng, m_endAng, 1e-12);
  const auto angleInRange = [&](double v) { return anyAngle || angles.contains(v); };
  const auto store = [&](const OdGePoint3d& candidate) {
    if (numInt < 2)
      *slots[numInt] = candidate;
    ++numInt;
  };

  // A direction this close to the axis has almost no x or y part, and the quadratic below would
  // divide by a value near 0.
  if (std::fabs(d.z) >= 1.0 - tol.equalVector()) {
    // Along the axis: only a line on the surface meets a bounded cylinder, at its two ends.
    if (!(px * px + py * py == m_radius * m_radius) || !m_height.isBounded())
      return false;
    const double bounds[2] = {m_height.lowerBound(), m_height.upperBound()};
    for (int i = 0; i < 2; ++i) {
      // D rises by L·d.z per unit of parameter. With pz = 1, D = (0, 0, 2) and a bound of 5, the
      // parameter is (5 - 1) / 2 = 2.
      const OdGePoint3d candidate = P + D * ((bounds[i] - pz) / (L * d.z));
      // Both ends lie on the same ruling and share one angle, so testing the first is enough.
      if (i == 0 && !angleInRange(paramOf(candidate, tol).y))
        return false;
      if (line.isOn(candidate, tol))
        store(candidate);
    }
    return numInt > 0;
  }

  // Solves a·s² + 2b·s + c = 0 for the distance s, with c = px² + py² - r². For radius 5, local
  // start (-10, 3, 0) and D = (2, 0, 0): a = 1, b = -10, c = 84 and disc = 16, so s is 6 or 14,
  // the parameters are 3 and 7, and x is -4 and 4.
  const double a = d.x * d.x + d.y * d.y;
  const double b = px * d.x + py * d.y;
  const double disc = b * b - a * (px * px + py * py - m_radius * m_radius);
  if (disc < -tol.equalPoint())
    return false;
  double params[2];
  int count = 0;
  // A near-tangent line gives one point, at its closest approach to the axis, instead of two
  // almost equal ones.
  if (std::fabs(disc) <= tol.equalPoint()) {
    params[count++] = -(b / a) / L;
  } else {
    const double root = std::sqrt(disc);
    // Because a is positive, the smaller root comes first and the points are stored in order along
    // D.
    params[count++] = (-b - root) / a / L;
    params[count++] = (root - b) / a / L;
  }
  for (int i = 0; i < count; ++i) {
    const OdGePoint3d candidate = P + D * params[i];
    const OdGePoint2d param = paramOf(candidate, tol);
    // Multiplying by the radius undoes the scaling in paramOf() and gives back a height. The
    // line's own isOn() test must also accept the point.
    if (m_height.contains(param.x * radius()) && angleInRange(param.y) && line.isOn(candidate, tol))
      store(candidate);
  }
  return numInt > 0;
}

// Changes only the sign of the stored radius; radius() reports the same value before and after.
void OdGeCylinderImpl::setIsOuterNormal(bool isOuterNormal) {
  m_radius = isOuterNormal ? std::fabs(m_radius) : -std::fabs(m_radius);
}

// OdGeCylinder

OdGeCylinder::OdGeCylinder(double radius, const OdGePoint3d& origin,
                           const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                           const OdGeInterval& height, double startAng, double endAng)
    : OdGeSurface(new OdGeCylinderImpl(radius, origin, axisOfSymmetry, refAxis, height, startAng,
                                       endAng)) {}

// Copies the implementation into a new object, so the two cylinders can be changed independently.
OdGeCylinder::OdGeCylinder(const OdGeCylinder& source)
    : OdGeSurface(new OdGeCylinderImpl(cylinderImpl(source))) {}

OdGeCylinder& OdGeCylinder::operator=(const OdGeCylinder& cylinder) {
  assignTyped(cylinder, kCylinder, [&] { cylinderImpl(*this) = cylinderImpl(cylinder); });
  return *this;
}

double OdGeCylinder::radius() const {
  return cylinderImpl(*this).radius();
}

OdGePoint3d OdGeCylinder::origin() const {
  return cylinderImpl(*this).origin();
}

void OdGeCylinder::getAngles(double& start, double& end) const {
  cylinderImpl(*this).getAngles(start, end);
}

void OdGeCylinder::getHeight(OdGeInterval& height) const {
  cylinderImpl(*this).getHeight(height);
}

double OdGeCylinder::heightAt(double u) const {
  return cylinderImpl(*this).heightAt(u);
}

OdGeVector3d OdGeCylinder::axisOfSymmetry() const {
  return cylinderImpl(*this).axisOfSymmetry();
}

OdGeVector3d OdGeCylinder::refAxis() const {
  return cylinderImpl(*this).refAxis();
}

bool OdGeCylinder::isOuterNormal() const {
  return cylinderImpl(*this).isOuterNormal();
}

bool OdGeCylinder::isClosed(const OdGeTol& tol) const {
  return cylinderImpl(*this).isClosed(tol);
}

// The sign of the argument has no effect on orientation; use setIsOuterNormal() for that.
OdGeCylinder& OdGeCylinder::setRadius(double radius) {
  cylinderImpl(*this).setRadius(radius);
  return *this;
}

OdGeCylinder& OdGeCylinder::setAngles(double startAng, double endAng) {
  cylinderImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeCylinder& OdGeCylinder::setHeight(const OdGeInterval& height) {
  cylinderImpl(*this).setHeight(height);
  return *this;
}

OdGeCylinder& OdGeCylinder::setIsOuterNormal(bool isOuterNormal) {
  cylinderImpl(*this).setIsOuterNormal(isOuterNormal);
  return *this;
}

OdGeCylinder& OdGeCylinder::set(double radius, const OdGePoint3d& origin,
                                const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                                const OdGeInterval& height, double startAng, double endAng) {
  cylinderImpl(*this).set(radius, origin, axisOfSymmetry, refAxis, height, startAng, endAng);
  return *this;
}

OdGeCylinder& OdGeCylinder::set(double radius, const OdGePoint3d& origin,
                                const OdGeVector3d& axisOfSymmetry) {
  cylinderImpl(*this).set(radius, origin, axisOfSymmetry);
  return *this;
}

// The line is requested as the general kLinearEnt3d kind, and the implementation uses only its
// direction, a point on it and its isOn() test.
bool OdGeCylinder::intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1,
                                 OdGePoint3d& p2, const OdGeTol& tol) const {
  return cylinderImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d), numInt, p1, p2, tol);
}
