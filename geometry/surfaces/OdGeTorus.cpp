/*
 * Models a torus patch as a major circle plus a tube, and intersects it with lines. The circle
 * holds the centre, axis, reference direction, major radius and v range; the minor radius and u
 * range are kept beside it. evalPoint and paramOf are inverse to each other and must agree on the
 * radial direction from which u is measured. intersectWith solves a quartic in the torus's own
 * frame, refines its roots, and uses paramOf to keep the points inside the patch. The public class
 * forwards to this implementation, and the signs of the radii carry meaning throughout.
 */
#include "geometry/surfaces/OdGeTorus.h"

#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/surfaces/OdGeAnalyticAxes.h"
#include "geometry/surfaces/OdGePolynomialRoots.h"
#include "geometry/surfaces/OdGeTorusImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeTorusImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Band of the shape tests.
constexpr double kShapeBand = 1e-10;

OdGeTorusImpl& torusImpl(const OdGeTorus& torus) {
  return OdGeEntityPriv::implAs<OdGeTorusImpl>(torus, kTorus);
}

// An angle lies in the range as it is or one turn either way.
bool containsAngle(const OdGeInterval& range, double angle) {
  // The turns matter because an angle and a range can describe the same direction one turn apart.
  // With range [-π, 0], an angle of 3π/2 is accepted as -π/2.
  return range.contains(angle) || range.contains(angle + kTwoPi) || range.contains(angle - kTwoPi);
}

// The closed-form quartic roots can be off by some 1e-8 for ordinary lines; two Newton steps,
// each kept only when it lowers the residual, bring them back to full precision.
double polishedRoot(const OdGeDoubleArray& coefficients, double t) {
  for (int step = 0; step < 2; ++step) {
    double value = 0.0;
    double slope = 0.0;
    // Horner's scheme from the highest power down, where coefficients[i] belongs to t to the power
    // i. The slope must be updated first, as it needs the value from before this step. For t² - 2
    // at t = 1.5 it ends with value 0.25 and slope 3, and the next t is about 1.4167.
    for (int i = static_cast<int>(coefficients.length()) - 1; i >= 0; --i) {
      slope = slope * t + value;
      value = value * t + coefficients[i];
    }
    // Stops at an exact root, and at a flat spot where the Newton step would divide by zero.
    if (value == 0.0 || slope == 0.0)
      break;
    const double next = t - value / slope;
    double nextValue = 0.0;
    for (int i = static_cast<int>(coefficients.length()) - 1; i >= 0; --i)
      nextValue = nextValue * next + coefficients[i];
    // Written as a negated comparison so that a NaN residual also ends the refinement and keeps
    // the last good t.
    if (!(std::fabs(nextValue) < std::fabs(value)))
      break;
    t = next;
  }
  return t;
}

} // namespace

OdGeTorusImpl::OdGeTorusImpl() {
  // The same v range as the four-argument set gives: a full turn centred on the reference
  // direction.
  m_circle.setAngles(-kPi, kPi);
}

OdGeTorusImpl::OdGeTorusImpl(double majorRadius, double minorRadius, const OdGePoint3d& center,
                             const OdGeVector3d& axisOfSymmetry) {
  set(majorRadius, minorRadius, center, axisOfSymmetry);
}

bool OdGeTorusImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kTorus || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeTorusImpl::type() const {
  return kTorus;
}

OdGeEntity3dImpl* OdGeTorusImpl::copy() const {
  return new OdGeTorusImpl(*this);
}

bool OdGeTorusImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  // The kind has to be checked before the cast below. Angles are compared as plain numbers with
  // the point tolerance, so ranges one turn apart are unequal. The reversed-normal flag takes no
  // part.
  if (other.type() != kTorus)
    return false;
  const auto& torus = static_cast<const OdGeTorusImpl&>(other);
  const double bound = tol.equalPoint();
  return m_circle.isEqualTo(torus.m_circle, tol) &&
         std::fabs(m_minorRadius - torus.m_minorRadius) <= bound &&
         std::fabs(m_startAngleU - torus.m_startAngleU) <= bound &&
         std::fabs(m_endAngleU - torus.m_endAngleU) <= bound;
}

// Direction in which u = 0 lies, not yet of unit length. It points away from the centre, or
// towards it on the inner part of a spindle. evalPoint applies the same flip itself, and the two
// must stay in step or paramOf would no longer invert evalPoint.
OdGeVector3d OdGeTorusImpl::radialAt(const OdGePoint3d& circlePoint) const {
  return isSpindleInnerPart() ? m_circle.center() - circlePoint : circlePoint - m_circle.center();
}

OdGePoint2d OdGeTorusImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  // v: the major circle's parameter of the point.
  const OdGePoint3d center = m_circle.center();
  const OdGeVector3d axis = m_circle.normal();
  // Dropping the part along the axis leaves the direction that fixes v. A point on the axis has
  // none, and v then stays 0.
  const OdGeVector3d inPlane = (point - center).orthoProject(axis);
  double v = 0.0;
  if (!inPlane.isZeroLength())
    v = odgeAngleIntoArc(odgeAngleAbout(m_circle.refVec(), inPlane, axis), m_circle.startAng(),
                         m_circle.endAng() - m_circle.startAng());

  // u: the parameter on the tube circle about the major circle's point, from the radial
  // direction d towards the axis, with the u range as its angles.
  const OdGePoint3d circlePoint = m_circle.evalPoint(v);
  const OdGeVector3d d = radialAt(circlePoint).normal(OdGeContext::zeroTol);
  // With this order of the product, a positive turn about n leads from d to the axis, which
  // matches the d·cos u + axis·sin u of evalPoint. Swapping the factors would negate u.
  const OdGeVector3d n = d.crossProduct(axis).normal(OdGeContext::zeroTol);
  // Removes what lies outside the plane of the tube circle. A point at the tube's centre leaves
  // nothing to measure, and u stays 0.
  const OdGeVector3d inTube = (point - circlePoint).orthoProject(n);
  double u = 0.0;
  if (!inTube.isZeroLength()) {
    // A start above the end means that the range runs through a full turn. From 3π/2 to π/2 the
    // sweep is π/2 + 2π - 3π/2 = π.
    const double sweep =
        (m_startAngleU > m_endAngleU ? m_endAngleU + kTwoPi : m_endAngleU) - m_startAngleU;
    u = odgeAngleIntoArc(odgeAngleAbout(d, inTube, n), m_startAngleU, sweep);
  }
  return OdGePoint2d(u, v);
}

void OdGeTorusImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  double start = 0.0;
  double end = 0.0;
  getAnglesInU(start, end);
  uRange.set(start, end);
  getAnglesInV(start, end);
  vRange.set(start, end);
}

bool OdGeTorusImpl::isClosedInU(const OdGeTol& tol) const {
  // The tolerance is taken off the full turn, so a range that rounding left slightly short still
  // counts as closed.
  return m_endAngleU - m_startAngleU > kTwoPi - tol.equalVector();
}

bool OdGeTorusImpl::isClosedInV(const OdGeTol& tol) const {
  return m_circle.endAng() - m_circle.startAng() > kTwoPi - tol.equalVector();
}

// Goes to the major circle by v and from there around the tube by u. With radii 5 and 2, u = 0
// lies 7 from the centre, u = π lies 3 from it, and u = π/2 lies 2 above the circle along the
// axis. The minor radius enters by its size, so its sign does not move the point.
OdGePoint3d OdGeTorusImpl::evalPoint(const OdGePoint2d& param) const {
  const OdGePoint3d circlePoint = m_circle.evalPoint(param.y);
  OdGeVector3d d = circlePoint - m_circle.center();
  d.normalize(OdGeContext::tol);
  if (isSpindleInnerPart())
    d.negate();
  const OdGeVector3d axis = m_circle.normal();
  return circlePoint +
         (d * std::cos(param.x) + axis * std::sin(param.x)) * std::fabs(m_minorRadius);
}

OdGePoint3d OdGeTorusImpl::evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray& derivatives,
                                     OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param);
  const OdGePoint3d circlePoint = m_circle.evalPoint(param.y);
  // The line from the tube's centre to the point is perpendicular to the surface, so no
  // derivatives are needed; its direction follows the sign of the minor radius.
  normal = isOuterNormal() ? point - circlePoint : circlePoint - point;
  normal.normalize(OdGeContext::tol);
  derivatives.clear();
  return point;
}

double OdGeTorusImpl::majorRadius() const {
  return m_circle.radius();
}

double OdGeTorusImpl::minorRadius() const {
  // The sign combines the stored sign with the reversed flag, so a stored -2 on a reversed surface
  // reads as 2 and its normal points outward. The shape tests below go through this method, while
  // the geometry uses the stored value by its size or square.
  return m_normalReversed ? -m_minorRadius : m_minorRadius;
}

void OdGeTorusImpl::getAnglesInU(double& start, double& end) const {
  start = m_startAngleU;
  end = m_endAngleU;
}

void OdGeTorusImpl::getAnglesInV(double& start, double& end) const {
  start = m_circle.startAng();
  end = m_circle.endAng();
}

OdGePoint3d OdGeTorusImpl::center() const {
  return m_circle.center();
}

OdGeVector3d OdGeTorusImpl::axisOfSymmetry() const {
  return m_circle.normal();
}

OdGeVector3d OdGeTorusImpl::refAxis() const {
  return m_circle.refVec();
}

bool OdGeTorusImpl::isOuterNormal() const {
  // A minor radius of zero counts as outer.
  return !(minorRadius() < 0.0);
}

OdGeTorusImpl& OdGeTorusImpl::setMajorRadius(double radius) {
  m_circle.setRadius(radius);
  return *this;
}

OdGeTorusImpl& OdGeTorusImpl::setMinorRadius(double radius) {
  // Stored as given, without touching the reversed flag: on a reversed surface, setting 2 makes
  // minorRadius() return -2.
  m_minorRadius = radius;
  return *this;
}

OdGeTorusImpl& OdGeTorusImpl::setAnglesInU(double start, double end) {
  // The angles are neither ordered nor brought into one turn; paramOf handles a start above the
  // end.
  m_startAngleU = start;
  m_endAngleU = end;
  return *this;
}

OdGeTorusImpl& OdGeTorusImpl::setAnglesInV(double start, double end) {
  m_circle.setAngles(start, end);
  return *this;
}

OdGeTorusImpl& OdGeTorusImpl::set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                                  const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                                  double startAngleU, double endAngleU, double startAngleV,
                                  double endAngleV) {
  // The v range travels with the circle, and the u range is set separately below. The reversed
  // flag keeps its value.
  m_circle.set(center, axisOfSymmetry, refAxis, majorRadius, startAngleV, endAngleV);
  m_minorRadius = minorRadius;
  setAnglesInU(startAngleU, endAngleU);
  return *this;
}

OdGeTorusImpl& OdGeTorusImpl::set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                                  const OdGeVector3d& axisOfSymmetry) {
  // No reference direction is given, so the circle settles it. The angles follow afterwards, so
  // both ranges are full turns whatever the circle's set left behind.
  m_circle.set(center, axisOfSymmetry, majorRadius);
  m_minorRadius = minorRadius;
  setAnglesInU(-kPi, kPi);
  setAnglesInV(-kPi, kPi);
  return *this;
}

bool OdGeTorusImpl::intersectWith(const OdGeLinearEnt3dImpl& line, int& numInt, OdGePoint3d& p1,
                                  OdGePoint3d& p2, OdGePoint3d& p3, OdGePoint3d& p4,
                                  const OdGeTol& tol) const {
  // The count and all four points are reset first, so slots without a hit hold the origin.
  numInt = 0;
  OdGePoint3d* const slots[4] = {&p1, &p2, &p3, &p4};
  for (OdGePoint3d* slot : slots)
    *slot = OdGePoint3d::kOrigin;

  // Torus frame: centre at the origin, the axis of symmetry as z.
  const OdGeVector3d xAxis = refAxis().normal(OdGeContext::tol);
  const OdGeVector3d zAxis = axisOfSymmetry();
  // z × x completes a right-handed frame.
  const OdGeVector3d yAxis = zAxis.crossProduct(xAxis).normal(OdGeContext::tol);
  OdGeMatrix3d toWorld;
  toWorld.setCoordSystem(center(), xAxis, yAxis, zAxis);
  const OdGeMatrix3d toLocal = toWorld.inverse();

  const double R = majorRadius();
  const double r = m_minorRadius;
  // The line as P + t·D in the torus frame. D is not assumed to be of unit length, which is why A
  // stays in the coefficients.
  const OdGeVector3d P = (toLocal * line.pointOnLine()).asVector();
  const OdGeVector3d D = toLocal * line.direction();
  const double R2 = R * R;
  const double r2 = r * r;
  const double A = D.dotProduct(D);
  const double B = D.dotProduct(P);
  const double K = P.dotProduct(P) - (r2 + R2);

  OdGeDoubleArray coefficients;
  coefficients.resize(5);
  // A point X lies on the torus when (|X|² - R² - r²)² = 4R²(r² - z²); putting P + t·D for X and
  // sorting by powers of t gives these five values, constant term first. For R = 5, r = 2 and the
  // x axis as line, the equation is t⁴ - 58t² + 441 = 0, with roots ±3 and ±7.
  coefficients[0] = K * K - 4.0 * R2 * (r2 - P.z * P.z);
  coefficients[1] = 4.0 * B * K + 8.0 * R2 * P.z * D.z;
  coefficients[2] = 4.0 * R2 * D.z * D.z + 4.0 * B * B + 2.0 * A * K;
  coefficients[3] = 4.0 * A * B;
  coefficients[4] = A * A;
  OdGeDoubleArray roots;
  odgeSolvePolynomial(coefficients, roots);

  OdGeInterval uRange(std::min(m_startAngleU, m_endAngleU), std::max(m_startAngleU, m_endAngleU),
                      tol.equalVector());
  OdGeInterval vRange(1e-12);
  m_circle.getInterval(vRange);
  for (double t : roots) {
    t = polishedRoot(coefficients, t);
    // The same t holds in both frames, and the point goes back to world coordinates because
    // paramOf and the line's isOn work there.
    const OdGePoint3d candidate = toWorld * (OdGePoint3d::kOrigin + (P + D * t));
    const OdGePoint2d param = paramOf(candidate, tol);
    // The quartic knows the full torus and the unlimited line. The two angle tests cut the hits
    // down to the patch, and isOn then drops points outside a ray or segment.
    if (!containsAngle(uRange, param.x) || !containsAngle(vRange, param.y) ||
        !line.isOn(candidate, tol))
      continue;
    // Counts accepted hits even beyond the four slots; the error hook is called once, at the
    // fifth, and the loop goes on.
    ++numInt;
    if (numInt <= 4)
      *slots[numInt - 1] = candidate;
    else if (numInt == 5)
      OdGeContext::errorFunc(eOutOfRange);
  }
  return numInt > 0;
}

// A negative major radius selects the inner part, provided the tube reaches the axis: -2 with a
// minor radius of 5 qualifies, -5 with 2 does not. The band lets equal sizes pass.
bool OdGeTorusImpl::isSpindleInnerPart() const {
  const double major = majorRadius();
  return major < 0.0 && std::fabs(minorRadius()) + kShapeBand > std::fabs(major);
}

// The positive counterpart, such as major 2 and minor 5, but without a band: equal radii fail
// here.
bool OdGeTorusImpl::isSpindleOuterPart() const {
  const double major = majorRadius();
  return std::fabs(minorRadius()) > major && major > 0.0;
}

// The tube just touches the axis: the radii have equal size within the band, whatever their signs.
bool OdGeTorusImpl::isHornTorus() const {
  return !(std::fabs(std::fabs(majorRadius()) - std::fabs(minorRadius())) > kShapeBand);
}

// The tube stays clear of the axis by more than the band, as with 5 and 2. Signs do not matter, so
// a reversed normal leaves the answer unchanged.
bool OdGeTorusImpl::isRingTorus() const {
  return std::fabs(minorRadius()) + kShapeBand < std::fabs(majorRadius());
}

// Unlike the ring test, this one looks at signs. A minor radius that is negative or below the band
// gives true, as does a major radius that does not exceed the tube's size by more than the band.
bool OdGeTorusImpl::isDegenerateShape() const {
  const double minor = minorRadius();
  return minor - kShapeBand < 0.0 || std::fabs(minor) + kShapeBand > majorRadius();
}

bool OdGeTorusImpl::isRingShaped() const {
  return isRingTorus();
}

// OdGeTorus

OdGeTorus::OdGeTorus() : OdGeSurface(new OdGeTorusImpl()) {}

OdGeTorus::OdGeTorus(const OdGeTorus& source) : OdGeSurface(new OdGeTorusImpl(torusImpl(source))) {}

OdGeTorus::OdGeTorus(double majorRadius, double minorRadius, const OdGePoint3d& center,
                     const OdGeVector3d& axisOfSymmetry)
    : OdGeSurface(new OdGeTorusImpl(majorRadius, minorRadius, center, axisOfSymmetry)) {}

OdGeTorus::OdGeTorus(double majorRadius, double minorRadius, const OdGePoint3d& center,
                     const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                     double startAngleU, double endAngleU, double startAngleV, double endAngleV)
    : OdGeSurface(new OdGeTorusImpl()) {
  // The implementation starts in its default state and then gets all its values here, through the
  // same set that the public set uses.
  torusImpl(*this).set(majorRadius, minorRadius, center, axisOfSymmetry, refAxis, startAngleU,
                       endAngleU, startAngleV, endAngleV);
}

OdGeTorus& OdGeTorus::operator=(const OdGeTorus& torus) {
  // The callback copies the data into the existing implementation instead of replacing it.
  assignTyped(torus, kTorus, [&] { torusImpl(*this) = torusImpl(torus); });
  return *this;
}

double OdGeTorus::majorRadius() const {
  return torusImpl(*this).majorRadius();
}

double OdGeTorus::minorRadius() const {
  return torusImpl(*this).minorRadius();
}

void OdGeTorus::getAnglesInU(double& start, double& end) const {
  torusImpl(*this).getAnglesInU(start, end);
}

void OdGeTorus::getAnglesInV(double& start, double& end) const {
  torusImpl(*this).getAnglesInV(start, end);
}

OdGePoint3d OdGeTorus::center() const {
  return torusImpl(*this).center();
}

OdGeVector3d OdGeTorus::axisOfSymmetry() const {
  return torusImpl(*this).axisOfSymmetry();
}

OdGeVector3d OdGeTorus::refAxis() const {
  return torusImpl(*this).refAxis();
}

bool OdGeTorus::isOuterNormal() const {
  return torusImpl(*this).isOuterNormal();
}

OdGeTorus& OdGeTorus::setMajorRadius(double radius) {
  // The public setters change the implementation in place and return this object, so calls can be
  // chained.
  torusImpl(*this).setMajorRadius(radius);
  return *this;
}

OdGeTorus& OdGeTorus::setMinorRadius(double radius) {
  torusImpl(*this).setMinorRadius(radius);
  return *this;
}

OdGeTorus& OdGeTorus::setAnglesInU(double start, double end) {
  torusImpl(*this).setAnglesInU(start, end);
  return *this;
}

OdGeTorus& OdGeTorus::setAnglesInV(double start, double end) {
  torusImpl(*this).setAnglesInV(start, end);
  return *this;
}

OdGeTorus& OdGeTorus::set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                          const OdGeVector3d& axisOfSymmetry) {
  torusImpl(*this).set(majorRadius, minorRadius, center, axisOfSymmetry);
  return *this;
}

OdGeTorus& OdGeTorus::set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                          const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                          double startAngleU, double endAngleU, double startAngleV,
                          double endAngleV) {
  torusImpl(*this).set(majorRadius, minorRadius, center, axisOfSymmetry, refAxis, startAngleU,
                       endAngleU, startAngleV, endAngleV);
  return *this;
}

bool OdGeTorus::intersectWith(const OdGeLinearEnt3d& line, int& numInt, OdGePoint3d& p1,
                              OdGePoint3d& p2, OdGePoint3d& p3, OdGePoint3d& p4,
                              const OdGeTol& tol) const {
  // The line is passed on as its implementation, whose isOn lets a ray or segment limit the hits.
  return torusImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d), numInt, p1, p2, p3, p4, tol);
}

bool OdGeTorus::isSpindleInnerPart() const {
  return torusImpl(*this).isSpindleInnerPart();
}

bool OdGeTorus::isSpindleOuterPart() const {
  return torusImpl(*this).isSpindleOuterPart();
}

bool OdGeTorus::isHornTorus() const {
  return torusImpl(*this).isHornTorus();
}

bool OdGeTorus::isRingTorus() const {
  return torusImpl(*this).isRingTorus();
}

bool OdGeTorus::isDegenerateShape() const {
  return torusImpl(*this).isDegenerateShape();
}

bool OdGeTorus::isRingShaped() const {
  return torusImpl(*this).isRingShaped();
}
