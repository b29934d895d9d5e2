/*
 * Evaluates, projects onto and edits a cylinder with an elliptical section, bounded by a height
 * span and an angle span. The public methods look up the implementation object and forward to it.
 * The stored major radius carries the orientation in its sign, so the geometry code takes its
 * absolute value and the code that writes it has to look after the sign. Projection is paramOf
 * followed by evalPoint, which means the two must agree on the axes, the radii and the meaning of
 * u and v.
 */
#include "geometry/surfaces/OdGeEllipCylinder.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGeAnalyticAxes.h"
#include "geometry/surfaces/OdGeEllipCylinderImpl.h"

#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeEllipCylinderImpl)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Margin of the full-turn test.
constexpr double kAngleBand = 1e-10;

// The handle may be const while the implementation returned is not, which lets getters and setters
// use the same lookup.
OdGeEllipCylinderImpl& ellipCylinderImpl(const OdGeEllipCylinder& cylinder) {
  return OdGeEntityPriv::implAs<OdGeEllipCylinderImpl>(cylinder, kEllipCylinder);
}

} // namespace

OdGeEllipCylinderImpl::OdGeEllipCylinderImpl(double minorRadius, double majorRadius,
                                             const OdGePoint3d& origin,
                                             const OdGeVector3d& axisOfSymmetry,
                                             const OdGeVector3d& majorAxis,
                                             const OdGeInterval& height, double startAng,
                                             double endAng) {
  set(minorRadius, majorRadius, origin, axisOfSymmetry, majorAxis, height, startAng, endAng);
}

bool OdGeEllipCylinderImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEllipCylinder || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeEllipCylinderImpl::type() const {
  return kEllipCylinder;
}

OdGeEntity3dImpl* OdGeEllipCylinderImpl::copy() const {
  return new OdGeEllipCylinderImpl(*this);
}

// Here u is a plain distance along the axis, not a multiple of the radius as on the circular
// cylinder. The result is not limited to the height or angle span.
OdGePoint2d OdGeEllipCylinderImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const double u = (point - m_origin).dotProduct(m_axis);
  // Along the axis onto the base plane, then the base ellipse's parameter.
  const OdGePoint3d onBase = point - m_axis * u;
  const double v = odgeEllipseAngle(onBase - m_origin, m_majorAxis, minorAxis(),
                                    std::fabs(m_majorRadius), m_minorRadius);
  return OdGePoint2d(u, v);
}

// The angles are handed out as stored, in ascending order but not brought into a standard turn.
void OdGeEllipCylinderImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange = m_height;
  vRange.set(m_startAng, m_endAng);
}

// The rulings are straight lines, so moving along u never comes back to its start.
bool OdGeEllipCylinderImpl::isClosedInU(const OdGeTol&) const {
  return false;
}

bool OdGeEllipCylinderImpl::isClosedInV(const OdGeTol& tol) const {
  return isClosed(tol);
}

// Parameters outside the spans are evaluated too, on the unbounded cylinder. For major radius 4
// and minor radius 2, v = pi/4 lies about 2.83 along the major axis and 1.41 along the minor one.
OdGePoint3d OdGeEllipCylinderImpl::evalPoint(const OdGePoint2d& param) const {
  return m_origin + m_axis * param.x +
         m_majorAxis * (std::fabs(m_majorRadius) * std::cos(param.y)) +
         minorAxis() * (m_minorRadius * std::sin(param.y));
}

// The requested derivative count is ignored and the array comes back empty; the normal is the
// extra result of this overload.
OdGePoint3d OdGeEllipCylinderImpl::evalPoint(const OdGePoint2d& param, int,
                                             OdGeVector3dArray& derivatives,
                                             OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param);
  // The v tangent crossed with the axis: perpendicular to the surface and away from the axis.
  normal = m_majorAxis * (m_minorRadius * std::cos(param.y)) +
           minorAxis() * (std::fabs(m_majorRadius) * std::sin(param.y));
  // A minor radius of 0 makes this vector vanish at v = 0. The offset from the axis, there the
  // major radius along the major axis, then gives the direction.
  if (normal.isZeroLength(OdGeContext::tol))
    normal = point - (m_origin + m_axis * param.x);
  // Both ways of getting the normal point away from the axis, so one flip is enough for an inward
  // orientation.
  if (!isOuterNormal())
    normal.negate();
  normal.normalize(OdGeContext::tol);
  derivatives.clear();
  return point;
}

// The point moves within its own section plane, so its height is kept. The angle span is not
// tested, and the result can lie outside the patch.
bool OdGeEllipCylinderImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  const OdGePoint2d param = paramOf(point, OdGeContext::tol);
  // A point beyond the ends is refused, not moved to the nearest end, and projected is left
  // unwritten.
  if (!m_height.contains(param.x))
    return false;
  projected = evalPoint(param);
  return true;
}

void OdGeEllipCylinderImpl::set(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                                const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                                const OdGeInterval& height, double startAng, double endAng) {
  // Checked before anything is written, so a rejected major axis leaves the old cylinder whole.
  if (!odgeCheckAxis(majorAxis))
    return;
  m_origin = origin;
  m_minorRadius = std::fabs(minorRadius);
  // Keeps the orientation already stored and takes only the size from the argument: a stored -3
  // and a new radius of 5 give -5. The sign of the argument is dropped.
  m_majorRadius = m_majorRadius < 0.0 ? -std::fabs(majorRadius) : std::fabs(majorRadius);
  setHeight(height);
  m_startAng = std::fmin(startAng, endAng);
  m_endAng = std::fmax(startAng, endAng);
  // Has to precede the axis, which is derived from it.
  m_majorAxis = majorAxis.normal(OdGeContext::tol);
  m_axis = odgeAxisPerpendicularTo(axisOfSymmetry, m_majorAxis);
}

void OdGeEllipCylinderImpl::setHeight(const OdGeInterval& height) {
  m_height = height;
  // Only a span bounded at both ends has two bounds to compare, so a half-open or unbounded one is
  // kept as given. Bounds 5 and 2 become 2 and 5.
  if (m_height.isBounded() && m_height.upperBound() < m_height.lowerBound())
    m_height.set(height.upperBound(), height.lowerBound());
}

// Rewrites the sign alone. Taking the absolute value first makes repeated calls with the same
// argument harmless.
void OdGeEllipCylinderImpl::setIsOuterNormal(bool isOuterNormal) {
  m_majorRadius = isOuterNormal ? std::fabs(m_majorRadius) : -std::fabs(m_majorRadius);
}

// The reversed flag inverts what the radius sign says, so a negative radius on a reversed surface
// counts as outward.
bool OdGeEllipCylinderImpl::isOuterNormal() const {
  return m_normalReversed ? m_majorRadius < 0.0 : !(m_majorRadius < 0.0);
}

// The margin lets a span that rounding left slightly short still count as a full turn: 2pi - 1e-11
// is closed, 2pi - 1e-9 is not.
bool OdGeEllipCylinderImpl::isClosed(const OdGeTol&) const {
  return m_endAng - m_startAng - kTwoPi >= -kAngleBand;
}

// The absolute value keeps the orientation sign out of the ratio.
double OdGeEllipCylinderImpl::radiusRatio() const {
  return m_minorRadius / std::fabs(m_majorRadius);
}

// OdGeEllipCylinder

OdGeEllipCylinder::OdGeEllipCylinder(double minorRadius, double majorRadius,
                                     const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                                     const OdGeVector3d& majorAxis, const OdGeInterval& height,
                                     double startAng, double endAng)
    : OdGeSurface(new OdGeEllipCylinderImpl(minorRadius, majorRadius, origin, axisOfSymmetry,
                                            majorAxis, height, startAng, endAng)) {}

// Builds a second implementation from the source's values, so later setters on one cylinder do not
// reach the other.
OdGeEllipCylinder::OdGeEllipCylinder(const OdGeEllipCylinder& source)
    : OdGeSurface(new OdGeEllipCylinderImpl(ellipCylinderImpl(source))) {}

// The implementation's members are assigned as a whole, so the radius sign and with it the
// orientation come from the source, unlike in set.
OdGeEllipCylinder& OdGeEllipCylinder::operator=(const OdGeEllipCylinder& cylinder) {
  assignTyped(cylinder, kEllipCylinder,
              [&] { ellipCylinderImpl(*this) = ellipCylinderImpl(cylinder); });
  return *this;
}

double OdGeEllipCylinder::radiusRatio() const {
  return ellipCylinderImpl(*this).radiusRatio();
}

double OdGeEllipCylinder::minorRadius() const {
  return ellipCylinderImpl(*this).minorRadius();
}

double OdGeEllipCylinder::majorRadius() const {
  return ellipCylinderImpl(*this).majorRadius();
}

OdGePoint3d OdGeEllipCylinder::origin() const {
  return ellipCylinderImpl(*this).origin();
}

void OdGeEllipCylinder::getAngles(double& start, double& end) const {
  ellipCylinderImpl(*this).getAngles(start, end);
}

// The caller gets a copy, with ascending bounds when both ends are bounded.
void OdGeEllipCylinder::getHeight(OdGeInterval& height) const {
  height = ellipCylinderImpl(*this).height();
}

OdGeVector3d OdGeEllipCylinder::axisOfSymmetry() const {
  return ellipCylinderImpl(*this).axisOfSymmetry();
}

OdGeVector3d OdGeEllipCylinder::majorAxis() const {
  return ellipCylinderImpl(*this).majorAxis();
}

bool OdGeEllipCylinder::isOuterNormal() const {
  return ellipCylinderImpl(*this).isOuterNormal();
}

bool OdGeEllipCylinder::isClosed(const OdGeTol& tol) const {
  return ellipCylinderImpl(*this).isClosed(tol);
}

// Shape and parameters stay the same, because evaluation and paramOf use the radius without its
// sign.
OdGeEllipCylinder& OdGeEllipCylinder::setIsOuterNormal(bool isOuterNormal) {
  ellipCylinderImpl(*this).setIsOuterNormal(isOuterNormal);
  return *this;
}

OdGeEllipCylinder& OdGeEllipCylinder::setHeight(const OdGeInterval& height) {
  ellipCylinderImpl(*this).setHeight(height);
  return *this;
}

// The surface keeps its orientation through this call; setIsOuterNormal is the way to change it.
OdGeEllipCylinder& OdGeEllipCylinder::set(double minorRadius, double majorRadius,
                                          const OdGePoint3d& origin,
                                          const OdGeVector3d& axisOfSymmetry,
                                          const OdGeVector3d& majorAxis, const OdGeInterval& height,
                                          double startAng, double endAng) {
  ellipCylinderImpl(*this).set(minorRadius, majorRadius, origin, axisOfSymmetry, majorAxis, height,
                               startAng, endAng);
  return *this;
}
