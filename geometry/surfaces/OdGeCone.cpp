/*
 * Evaluates and inverts a circular cone whose surface points are the base circle's points moved
 * along a ruling by u base radii. The public class's methods reach the implementation object
 * through coneImpl() and let it do the work. Defining values enter through set(), which refuses
 * bad input before writing anything and stores angle and radius ahead of the height, because the
 * height is clipped at an apex computed from them. The apex, envelope and parameters are not
 * cached but worked out from the stored values on request. paramOf() and evalPoint() invert each
 * other on the surface, and project() builds on both.
 */
#include "geometry/surfaces/OdGeCone.h"

#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/surfaces/OdGeAnalyticAxes.h"
#include "geometry/surfaces/OdGeConeImpl.h"

#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeConeImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Relative radius below which a point counts as the apex in paramOf.
constexpr double kApexBand = 1e-10;

// Yields a writable implementation even from a const cone, so getters and setters can share it; a
// const method must not write through the result.
OdGeConeImpl& coneImpl(const OdGeCone& cone) {
  return OdGeEntityPriv::implAs<OdGeConeImpl>(cone, kCone);
}

} // namespace

// Turns a requested height into stored bounds that do not pass the apex. With the apex at -2.67,
// [-5, 3] is stored as [-2.67, 3], while [-5, -3], wholly beyond the apex, shrinks to the single
// height -2.67.
void odgeSetConeHeight(OdGeInterval& stored, const OdGeInterval& height, double apexHeight) {
  // The base sits at height 0 and the apex can be on either side of it, so the minimum and maximum
  // put the two in ascending order.
  if (height == OdGeInterval(1e-12)) {
    stored.set(std::fmin(apexHeight, 0.0), std::fmax(apexHeight, 0.0));
    return;
  }
  if (!height.isBounded())
    return;
  double lower = height.lowerBound();
  double upper = height.upperBound();
  // Nothing of the height lies beyond the apex.
  if (apexHeight < 0.0) {
    // Both bounds are clipped, since the interval may arrive with its bounds swapped and either
    // one can be beyond the apex.
    lower = std::fmax(lower, apexHeight);
    upper = std::fmax(upper, apexHeight);
  } else {
    lower = std::fmin(lower, apexHeight);
    upper = std::fmin(upper, apexHeight);
  }
  stored = height;
  if (upper < lower)
    stored.set(upper, lower);
  else
    stored.set(lower, upper);
}

// A virtual call made during construction resolves to this class's own set(). When set() refuses
// the input, the numeric members keep their in-class zeros.
OdGeConeImpl::OdGeConeImpl(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                           double baseRadius, const OdGeVector3d& axisOfSymmetry,
                           const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
                           double endAng) {
  set(cosineAngle, sineAngle, baseCenter, baseRadius, axisOfSymmetry, refAxis, height, startAng,
      endAng);
}

bool OdGeConeImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kCone || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeConeImpl::type() const {
  return kCone;
}

OdGeEntity3dImpl* OdGeConeImpl::copy() const {
  return new OdGeConeImpl(*this);
}

// The exact type test is what makes the downcast valid. The cosine is compared with its sign, so
// two cones opening opposite ways along the same axis differ.
bool OdGeConeImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kCone)
    return false;
  const auto& cone = static_cast<const OdGeConeImpl&>(other);
  const double bound = tol.equalPoint();
  return std::fabs(m_sine - cone.m_sine) <= bound && std::fabs(m_cosine - cone.m_cosine) <= bound &&
         std::fabs(m_baseRadius - cone.m_baseRadius) <= bound &&
         std::fabs(m_startAng - cone.m_startAng) <= bound &&
         std::fabs(m_endAng - cone.m_endAng) <= bound &&
         std::fabs(m_height.lowerBound() - cone.m_height.lowerBound()) <= bound &&
         std::fabs(m_height.upperBound() - cone.m_height.upperBound()) <= bound &&
         m_axis.isEqualTo(cone.m_axis, tol) && m_refAxis.isEqualTo(cone.m_refAxis, tol) &&
         m_baseCenter.isEqualTo(cone.m_baseCenter, tol);
}

// Inverts evalPoint(). With radius 2, sine 0.6 and cosine 0.8, a point 1.6 above the base gives u
// = 1.6 / 2 / 0.8 = 1 and k = 1.6, which is the cone's radius there, 3.2, over the base radius.
OdGePoint2d OdGeConeImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  const OdGeVector3d d = point - m_baseCenter;
  const double u = d.dotProduct(m_axis) / m_baseRadius / m_cosine;
  const double k = u * m_sine + 1.0;
  double v = 0.0;
  // At the apex k reaches 0: the division below would blow up and no angle is defined, so v stays
  // 0.
  if (std::fabs(k) > kApexBand) {
    // Removing the axial part leaves the radial offset in base radii, and dividing by k makes it a
    // unit vector for a surface point. Past the apex k is negative, which turns q round to the
    // side where the same ruling crosses the base circle, so v is constant along a whole ruling.
    const OdGeVector3d q = (d / m_baseRadius - m_axis * (u * m_cosine)) / k;
    if (!q.isZeroLength(tol)) {
      // The helper answers in [0, 2pi), so the upper half is folded down: 3pi/2 becomes -pi/2.
      v = odgeAngleAbout(m_refAxis, q, m_axis);
      if (v > kPi)
        v -= kTwoPi;
    }
  }
  return OdGePoint2d(u, v);
}

void OdGeConeImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  const double scale = m_baseRadius * m_cosine;
  const double a = m_height.lowerBound() / scale;
  const double b = m_height.upperBound() / scale;
  uRange = OdGeInterval(std::fmin(a, b), std::fmax(a, b), 1e-12);
  vRange.set(m_startAng, m_endAng);
}

bool OdGeConeImpl::isClosedInU(const OdGeTol&) const {
  return false;
}

bool OdGeConeImpl::isClosedInV(const OdGeTol& tol) const {
  return isClosed(tol);
}

// The turned vector w has unit length only because both axes are unit and perpendicular, as set()
// leaves them. The circle's radius at u is r(1 + u·sin), which falls to 0 at the apex.
OdGePoint3d OdGeConeImpl::evalPoint(const OdGePoint2d& param) const {
  const OdGeVector3d w =
      m_refAxis * std::cos(param.y) + m_axis.crossProduct(m_refAxis) * std::sin(param.y);
  const double u = param.x;
  return m_baseCenter + w * (m_baseRadius * (1.0 + u * m_sine)) +
         m_axis * (m_baseRadius * u * m_cosine);
}

OdGePoint3d OdGeConeImpl::evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray& derivatives,
                                    OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param);
  const OdGePoint3d top = apex();
  derivatives.clear();
  // At the apex the ruling has no length, so the cross products below would vanish and leave
  // nothing to normalize.
  if (point.isEqualTo(top)) {
    normal = m_axis;
    return point;
  }
  // The normal of the plane through the point, the apex and the base centre, turned about the
  // ruling: perpendicular to the ruling in the axial plane, away from the axis.
  const OdGeVector3d planeNormal = (point - top).crossProduct(m_baseCenter - top);
  normal = planeNormal.crossProduct(top - point);
  if (!isOuterNormal())
    normal.negate();
  normal.normalize(OdGeContext::tol);
  return point;
}

// Drops the point perpendicularly onto a ruling, so its height generally changes. Neither the
// height interval nor the angle range is tested, and the output is left untouched on failure.
bool OdGeConeImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  const OdGePoint3d top = apex();
  if (point.isEqualTo(top)) {
    projected = point;
    return true;
  }
  // The ruling of the cone's own nappe at the point's angle, through the base circle: a point
  // beyond the apex then lies behind it.
  OdGeVector3d ruling = evalPoint(OdGePoint2d(0.0, paramOf(point, OdGeContext::tol).y)) - top;
  if (ruling.isZeroLength(OdGeContext::tol)) {
    // At the apex's height: the ruling through the base circle at the point's angle.
    OdGeVector3d radial = (point - m_baseCenter) / m_baseRadius;
    radial -= m_axis * radial.dotProduct(m_axis);
    const double angle =
        radial.isZeroLength(OdGeContext::tol) ? 0.0 : odgeAngleAbout(m_refAxis, radial, m_axis);
    ruling = evalPoint(OdGePoint2d(0.0, angle)) - top;
  }
  ruling.normalize(OdGeContext::tol);
  // The unit ruling points from the apex towards the base circle, so t is the signed distance from
  // the apex and a negative value lies behind it.
  const double t = (point - top).dotProduct(ruling);
  if (t < 0.0)
    return false;
  projected = top + ruling * t;
  return true;
}

double OdGeConeImpl::baseRadius() const {
  return m_baseRadius;
}

OdGePoint3d OdGeConeImpl::baseCenter() const {
  return m_baseCenter;
}

void OdGeConeImpl::getAngles(double& start, double& end) const {
  start = m_startAng;
  end = m_endAng;
}

double OdGeConeImpl::halfAngle() const {
  return std::asin(m_sine);
}

void OdGeConeImpl::getHalfAngle(double& cosineAngle, double& sineAngle) const {
  cosineAngle = m_cosine;
  sineAngle = m_sine;
}

void OdGeConeImpl::getHeight(OdGeInterval& height) const {
  height = m_height;
}

double OdGeConeImpl::heightAt(double u) const {
  return m_baseRadius * u * m_cosine;
}

OdGeVector3d OdGeConeImpl::axisOfSymmetry() const {
  return m_axis;
}

OdGeVector3d OdGeConeImpl::refAxis() const {
  return m_refAxis;
}

// Puts u = -1/sin into heightAt(). Radius 2, sine 0.6 and cosine 0.8 give -2.67; the result is
// negative when sine and cosine have the same sign.
double OdGeConeImpl::apexHeight() const {
  return -(m_baseRadius * m_cosine / m_sine);
}

OdGePoint3d OdGeConeImpl::apex() const {
  return m_baseCenter + m_axis * apexHeight();
}

// The exact comparison still accepts the default angles, because pi - (-pi) equals kTwoPi without
// rounding.
bool OdGeConeImpl::isClosed(const OdGeTol&) const {
  return m_endAng - m_startAng >= kTwoPi;
}

// Orientation has two sources, the cosine's sign and the reversed flag, and the flag inverts what
// the sign says.
bool OdGeConeImpl::isOuterNormal() const {
  return m_normalReversed ? m_cosine < 0.0 : !(m_cosine < 0.0);
}

// The apex moves with the radius at once, while m_height is clipped only in setHeight(), so set
// the radius before the height.
OdGeConeImpl& OdGeConeImpl::setBaseRadius(double radius) {
  m_baseRadius = std::fabs(radius);
  return *this;
}

OdGeConeImpl& OdGeConeImpl::setAngles(double startAng, double endAng) {
  m_startAng = std::fmin(startAng, endAng);
  m_endAng = std::fmax(startAng, endAng);
  return *this;
}

OdGeConeImpl& OdGeConeImpl::setHeight(const OdGeInterval& height) {
  odgeSetConeHeight(m_height, height, apexHeight());
  return *this;
}

OdGeConeImpl& OdGeConeImpl::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                                double baseRadius, const OdGeVector3d& axisOfSymmetry,
                                const OdGeVector3d& refAxis, const OdGeInterval& height,
                                double startAng, double endAng) {
  // The apex, the height clipping and the parameters divide by the sine.
  if (sineAngle == 0.0) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  if (!odgeCheckAxis(refAxis))
    return *this;
  m_cosine = cosineAngle;
  m_sine = sineAngle;
  m_baseCenter = baseCenter;
  setBaseRadius(baseRadius);
  // Must follow the sine, cosine and radius, which setHeight() reads through apexHeight().
  setHeight(height);
  setAngles(startAng, endAng);
  m_refAxis = refAxis.normal(OdGeContext::tol);
  // Must follow the line above, since the helper expects a reference axis of unit length. The
  // reference axis keeps its direction and the axis of symmetry gives way.
  m_axis = odgeAxisPerpendicularTo(axisOfSymmetry, m_refAxis);
  return *this;
}

// The interval passed here is the marker that odgeSetConeHeight() replaces with the span between
// apex and base.
OdGeConeImpl& OdGeConeImpl::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                                double baseRadius, const OdGeVector3d& axisOfSymmetry) {
  return set(cosineAngle, sineAngle, baseCenter, baseRadius, axisOfSymmetry,
             axisOfSymmetry.perpVector(), OdGeInterval(1e-12), -kPi, kPi);
}

// The two points are not written, so callers must go by the result or the count.
bool OdGeConeImpl::intersectWith(const OdGeLinearEnt3dImpl&, int& numInt, OdGePoint3d&,
                                 OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeConeImpl::intersectWith");
  numInt = 0;
  return false;
}

// OdGeCone

OdGeCone::OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                   double baseRadius, const OdGeVector3d& axisOfSymmetry,
                   const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
                   double endAng)
    : OdGeSurface(new OdGeConeImpl(cosineAngle, sineAngle, baseCenter, baseRadius, axisOfSymmetry,
                                   refAxis, height, startAng, endAng)) {}

// Builds a separate implementation object, so later setters on one cone do not affect the other.
OdGeCone::OdGeCone(const OdGeCone& source) : OdGeSurface(new OdGeConeImpl(coneImpl(source))) {}

// The lambda overwrites the implementation's members and keeps the object itself.
OdGeCone& OdGeCone::operator=(const OdGeCone& cone) {
  assignTyped(cone, kCone, [&] { coneImpl(*this) = coneImpl(cone); });
  return *this;
}

double OdGeCone::baseRadius() const {
  return coneImpl(*this).baseRadius();
}

OdGePoint3d OdGeCone::baseCenter() const {
  return coneImpl(*this).baseCenter();
}

void OdGeCone::getAngles(double& start, double& end) const {
  coneImpl(*this).getAngles(start, end);
}

double OdGeCone::halfAngle() const {
  return coneImpl(*this).halfAngle();
}

void OdGeCone::getHalfAngle(double& cosineAngle, double& sineAngle) const {
  coneImpl(*this).getHalfAngle(cosineAngle, sineAngle);
}

void OdGeCone::getHeight(OdGeInterval& height) const {
  coneImpl(*this).getHeight(height);
}

double OdGeCone::heightAt(double u) const {
  return coneImpl(*this).heightAt(u);
}

OdGeVector3d OdGeCone::axisOfSymmetry() const {
  return coneImpl(*this).axisOfSymmetry();
}

OdGeVector3d OdGeCone::refAxis() const {
  return coneImpl(*this).refAxis();
}

OdGePoint3d OdGeCone::apex() const {
  return coneImpl(*this).apex();
}

bool OdGeCone::isClosed(const OdGeTol& tol) const {
  return coneImpl(*this).isClosed(tol);
}

bool OdGeCone::isOuterNormal() const {
  return coneImpl(*this).isOuterNormal();
}

// As with the other setters here, returning the cone lets calls be chained.
OdGeCone& OdGeCone::setBaseRadius(double radius) {
  coneImpl(*this).setBaseRadius(radius);
  return *this;
}

OdGeCone& OdGeCone::setAngles(double startAng, double endAng) {
  coneImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeCone& OdGeCone::setHeight(const OdGeInterval& height) {
  coneImpl(*this).setHeight(height);
  return *this;
}

OdGeCone& OdGeCone::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                        double baseRadius, const OdGeVector3d& axisOfSymmetry) {
  coneImpl(*this).set(cosineAngle, sineAngle, baseCenter, baseRadius, axisOfSymmetry);
  return *this;
}

OdGeCone& OdGeCone::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                        double baseRadius, const OdGeVector3d& axisOfSymmetry,
                        const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
                        double endAng) {
  coneImpl(*this).set(cosineAngle, sineAngle, baseCenter, baseRadius, axisOfSymmetry, refAxis,
                      height, startAng, endAng);
  return *this;
}

bool OdGeCone::intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1,
                             OdGePoint3d& p2, const OdGeTol& tol) const {
  return coneImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d), numInt, p1, p2, tol);
}
