/*
 * Evaluates, projects onto and edits a cone with elliptical sections, held as a base ellipse, an
 * axis, the sine and cosine of the half angle, and spans of height and angle. The public methods
 * find the implementation object through one helper and forward to it, so the geometry itself sits
 * in the implementation class. evalPoint goes from height and angle to a point, and paramOf goes
 * back. The apex is not stored but worked out from the major radius, sine and cosine, and the
 * normal, the projection and the height limits all depend on it.
 */
#include "geometry/surfaces/OdGeEllipCone.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGeAnalyticAxes.h"
#include "geometry/surfaces/OdGeConeImpl.h"
#include "geometry/surfaces/OdGeEllipConeImpl.h"

#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeEllipConeImpl)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A section's major radius at most this is the apex.
constexpr double kApexBand = 1e-10;

// Takes a const cone yet returns a mutable implementation, so the getters and setters below can
// share this one lookup.
OdGeEllipConeImpl& ellipConeImpl(const OdGeEllipCone& cone) {
  return OdGeEntityPriv::implAs<OdGeEllipConeImpl>(cone, kEllipCone);
}

} // namespace

// When set returns early the members keep their in-class defaults, with sine, cosine, radii and
// angles all 0.
OdGeEllipConeImpl::OdGeEllipConeImpl(double cosineAngle, double sineAngle,
                                     const OdGePoint3d& baseOrigin, double minorRadius,
                                     double majorRadius, const OdGeVector3d& axisOfSymmetry,
                                     const OdGeVector3d& majorAxis, const OdGeInterval& height,
                                     double startAng, double endAng) {
  set(cosineAngle, sineAngle, baseOrigin, minorRadius, majorRadius, axisOfSymmetry, majorAxis,
      height, startAng, endAng);
}

bool OdGeEllipConeImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEllipCone || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeEllipConeImpl::type() const {
  return kEllipCone;
}

OdGeEntity3dImpl* OdGeEllipConeImpl::copy() const {
  return new OdGeEllipConeImpl(*this);
}

// Neither parameter is limited to the stored spans. Sections are scaled copies of the base
// ellipse, so the base radii also give the angle for other heights on the base's side of the apex.
OdGePoint2d OdGeEllipConeImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const double u = (point - m_baseOrigin).dotProduct(m_axis);
  // The base origin has no direction about the axis, so its angle stays 0.
  double v = 0.0;
  // The base ellipse's parameter of the point's projection onto the base plane.
  if (!point.isEqualTo(m_baseOrigin))
    v = odgeEllipseAngle(point - m_baseOrigin, m_majorAxis, minorAxis(), m_majorRadius,
                         m_minorRadius);
  return OdGePoint2d(u, v);
}

void OdGeEllipConeImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange = m_height;
  vRange.set(m_startAng, m_endAng);
}

bool OdGeEllipConeImpl::isClosedInU(const OdGeTol&) const {
  return false;
}

bool OdGeEllipConeImpl::isClosedInV(const OdGeTol& tol) const {
  return isClosed(tol);
}

OdGePoint3d OdGeEllipConeImpl::evalPoint(const OdGePoint2d& param) const {
  const double u = param.x;
  const OdGePoint3d center = m_baseOrigin + m_axis * u;
  // Sine over |cosine| is the radius gained per unit of height. With major radius 2, sine 0.6 and
  // cosine 0.8 it is 0.75, so u = 4 gives 2 + 3 = 5. The absolute value keeps the orientation sign
  // out of the shape.
  const double major = m_majorRadius + u * m_sine / std::fabs(m_cosine);
  // Written as a negated comparison so that a NaN radius also returns the centre.
  if (!(std::fabs(major) > kApexBand))
    return center;
  const double minor = major * m_minorRadius / m_majorRadius;
  return center + m_majorAxis * (major * std::cos(param.y)) +
         minorAxis() * (minor * std::sin(param.y));
}

OdGePoint3d OdGeEllipConeImpl::evalPoint(const OdGePoint2d& param, int,
                                         OdGeVector3dArray& derivatives,
                                         OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param);
  derivatives.clear();
  // The rulings meet at the apex and leave no single normal there, so the axis stands in, whatever
  // the orientation.
  if (point.isEqualTo(apex())) {
    normal = m_axis;
    return point;
  }
  // The v tangent crossed with the u tangent, divided by the section's major radius.
  const double ratio = m_minorRadius / m_majorRadius;
  const double slope = m_sine / std::fabs(m_cosine);
  // Dividing out the section radius keeps this vector from shrinking near the apex. With equal
  // radii and slope 0.75 it is majorAxis - 0.75·axis at v = 0, which normalises to 0.8 and -0.6.
  normal = m_majorAxis * (ratio * std::cos(param.y)) + minorAxis() * std::sin(param.y) -
           m_axis * (slope * ratio);
  const OdGeVector3d radial = point - (m_baseOrigin + m_axis * param.x);
  // The division also dropped the radius's sign. Past the apex the radius is negative and the
  // vector points at the axis, so it is turned outwards here before the orientation is applied.
  if (normal.dotProduct(radial) < 0.0)
    normal.negate();
  if (!isOuterNormal())
    normal.negate();
  normal.normalize(OdGeContext::tol);
  return point;
}

// The result is the foot of the perpendicular on one ruling, taken as an endless line. The height
// and angle spans are not tested.
bool OdGeEllipConeImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  const OdGePoint3d top = apex();
  if (point.isEqualTo(top)) {
    projected = point;
    return true;
  }
  const OdGeVector3d d = point - top;
  const double along = d.dotProduct(m_axis);
  // Without its axial part the offset points straight away from the axis. On the axis nothing is
  // left, no ruling can be chosen, and projected stays unwritten.
  OdGeVector3d w = d - m_axis * along;
  if (w.isZeroLength(OdGeContext::tol))
    return false;
  w.normalize(OdGeContext::tol);
  // This is the opposite of minorAxis(), but it both measures c2 and places the base point, so the
  // sign cancels.
  const OdGeVector3d side = m_majorAxis.crossProduct(m_axis).normal(OdGeContext::tol);
  double c1 = w.dotProduct(m_majorAxis);
  double c2 = w.dotProduct(side);
  // With a positive sine, a point below the apex lies on a ruling that meets the base on the
  // opposite side of the axis, so both components change sign.
  if (along < 0.0) {
    c1 = -c1;
    c2 = -c2;
  }
  // The components of the unit direction serve as cosine and sine of the base ellipse's parameter.
  const OdGePoint3d onBase =
      m_baseOrigin + m_majorAxis * (m_majorRadius * c1) + side * (m_minorRadius * c2);
  const OdGeVector3d ruling = (onBase - top).normal(OdGeContext::tol);
  // For radii 2, sine 0.6 and cosine 0.8, a point 5 out along the major axis at height 0 lands at
  // distance 3.08 and height 1.44, where the section radius is 2 + 0.75·1.44 = 3.08.
  projected = top + ruling * d.dotProduct(ruling);
  return true;
}

void OdGeEllipConeImpl::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin,
                            double minorRadius, double majorRadius,
                            const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                            const OdGeInterval& height, double startAng, double endAng) {
  // The apex, the height clipping and the parameters divide by the sine.
  if (sineAngle == 0.0) {
    OdGeContext::errorFunc(eInvalidInput);
    return;
  }
  // Both checks must stay ahead of the first assignment, or a rejected call would leave a
  // half-changed cone.
  if (!odgeCheckAxis(majorAxis))
    return;
  m_cosine = cosineAngle;
  m_sine = sineAngle;
  m_baseOrigin = baseOrigin;
  m_minorRadius = minorRadius;
  m_majorRadius = majorRadius;
  m_startAng = std::fmin(startAng, endAng);
  m_endAng = std::fmax(startAng, endAng);
  // Comes before the axis, which is made perpendicular to this vector.
  m_majorAxis = majorAxis.normal(OdGeContext::tol);
  m_axis = odgeAxisPerpendicularTo(axisOfSymmetry, m_majorAxis);
  // Must come last: the clipping reads the apex height, which needs the new sine, cosine and major
  // radius.
  setHeight(height);
}

// Solves R + u·sin/|cos| = 0 for u. Major radius 2, sine 0.6 and cosine 0.8 give about -2.67; a
// negative sine puts the apex above the base instead.
double OdGeEllipConeImpl::apexHeight() const {
  return -(m_majorRadius * std::fabs(m_cosine) / m_sine);
}

void OdGeEllipConeImpl::setHeight(const OdGeInterval& height) {
  odgeSetConeHeight(m_height, height, apexHeight());
}

OdGePoint3d OdGeEllipConeImpl::apex() const {
  return m_baseOrigin + m_axis * apexHeight();
}

// The cosine is not consulted, so the angle takes the sine's sign and stays within -pi/2 to pi/2.
double OdGeEllipConeImpl::halfAngle() const {
  return std::asin(m_sine);
}

void OdGeEllipConeImpl::getHalfAngle(double& cosineAngle, double& sineAngle) const {
  cosineAngle = m_cosine;
  sineAngle = m_sine;
}

double OdGeEllipConeImpl::radiusRatio() const {
  return m_minorRadius / m_majorRadius;
}

// A negative cosine and the reversed flag each flip the orientation, so together they cancel.
bool OdGeEllipConeImpl::isOuterNormal() const {
  return m_normalReversed ? m_cosine < 0.0 : !(m_cosine < 0.0);
}

// Angles -pi to pi span exactly kTwoPi and count as closed; a span that rounding leaves just short
// does not.
bool OdGeEllipConeImpl::isClosed(const OdGeTol&) const {
  return m_endAng - m_startAng >= kTwoPi;
}

// OdGeEllipCone

OdGeEllipCone::OdGeEllipCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin,
                             double minorRadius, double majorRadius,
                             const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                             const OdGeInterval& height, double startAng, double endAng)
    : OdGeSurface(new OdGeEllipConeImpl(cosineAngle, sineAngle, baseOrigin, minorRadius,
                                        majorRadius, axisOfSymmetry, majorAxis, height, startAng,
                                        endAng)) {}

OdGeEllipCone::OdGeEllipCone(const OdGeEllipCone& source)
    : OdGeSurface(new OdGeEllipConeImpl(ellipConeImpl(source))) {}

// The lambda copies member values from one implementation to the other, so the two cones do not
// come to share an object.
OdGeEllipCone& OdGeEllipCone::operator=(const OdGeEllipCone& cone) {
  assignTyped(cone, kEllipCone, [&] { ellipConeImpl(*this) = ellipConeImpl(cone); });
  return *this;
}

double OdGeEllipCone::radiusRatio() const {
  return ellipConeImpl(*this).radiusRatio();
}

double OdGeEllipCone::minorRadius() const {
  return ellipConeImpl(*this).minorRadius();
}

double OdGeEllipCone::majorRadius() const {
  return ellipConeImpl(*this).majorRadius();
}

OdGePoint3d OdGeEllipCone::baseCenter() const {
  return ellipConeImpl(*this).baseOrigin();
}

void OdGeEllipCone::getAngles(double& start, double& end) const {
  ellipConeImpl(*this).getAngles(start, end);
}

double OdGeEllipCone::halfAngle() const {
  return ellipConeImpl(*this).halfAngle();
}

void OdGeEllipCone::getHalfAngle(double& cosineAngle, double& sineAngle) const {
  ellipConeImpl(*this).getHalfAngle(cosineAngle, sineAngle);
}

// This is the span after clipping at the apex, which can differ from the one passed in.
void OdGeEllipCone::getHeight(OdGeInterval& height) const {
  height = ellipConeImpl(*this).height();
}

OdGeVector3d OdGeEllipCone::axisOfSymmetry() const {
  return ellipConeImpl(*this).axisOfSymmetry();
}

OdGeVector3d OdGeEllipCone::majorAxis() const {
  return ellipConeImpl(*this).majorAxis();
}

OdGePoint3d OdGeEllipCone::apex() const {
  return ellipConeImpl(*this).apex();
}

bool OdGeEllipCone::isOuterNormal() const {
  return ellipConeImpl(*this).isOuterNormal();
}

bool OdGeEllipCone::isClosed(const OdGeTol& tol) const {
  return ellipConeImpl(*this).isClosed(tol);
}

// Clips against the apex of the current shape, so the sine, cosine and major radius must already
// be right.
OdGeEllipCone& OdGeEllipCone::setHeight(const OdGeInterval& height) {
  ellipConeImpl(*this).setHeight(height);
  return *this;
}

OdGeEllipCone& OdGeEllipCone::set(double cosineAngle, double sineAngle,
                                  const OdGePoint3d& baseOrigin, double minorRadius,
                                  double majorRadius, const OdGeVector3d& axisOfSymmetry,
                                  const OdGeVector3d& majorAxis, const OdGeInterval& height,
                                  double startAng, double endAng) {
  ellipConeImpl(*this).set(cosineAngle, sineAngle, baseOrigin, minorRadius, majorRadius,
                           axisOfSymmetry, majorAxis, height, startAng, endAng);
  return *this;
}
