/*
 * Implements the 3d elliptical arc as a center, two unit axes, two radii, a start angle and a
 * sweep, with the point at angle a being center + cos a · majorRadius · majorAxis + sin a ·
 * minorRadius · minorAxis. The curve parameter is that angle itself, so it runs from the start
 * angle to start plus sweep. Public methods only unwrap their arguments and forward to the
 * implementation object, which holds the data. The axes may be skew: makeAxesPerpendicular turns
 * them into principal axes, and on-curve tests map points through the scaled axes instead of
 * assuming a right angle. Box extents and edge-on projection both rest on one search for the
 * angles where the tangent has a given direction.
 */
#include "geometry/curves/OdGeEllipArc3d.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipseMath.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEllipArc3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePeriods.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeEllipArc3dImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Normalisation threshold that accepts any representable length.
constexpr double kTinyLength = 1e-300;

// Takes a const arc but hands out a mutable implementation, so const queries and setters share
// this one helper; constness of the arc does not carry over to the result.
OdGeEllipArc3dImpl& ellipImpl(const OdGeEllipArc3d& arc) {
  return OdGeEntityPriv::implAs<OdGeEllipArc3dImpl>(arc, kEllipArc3d);
}

// Into [0, 2pi) by whole turns; an angle that is not finite stays.
double intoTurn(double angle) {
  // The order matters: negatives are lifted first, then whole turns are taken off. A tiny negative
  // such as -1e-20 becomes exactly 2pi once a turn is added, and the last test folds that to 0 so
  // the range stays half open.
  angle = odgeRaiseByPeriods(angle, 0.0, kTwoPi);
  angle = odgeLowerByPeriods(angle, kTwoPi, kTwoPi);
  return angle >= kTwoPi ? 0.0 : angle;
}

// The angle of the point's projection onto z = 0, counter-clockwise from the x axis.
double planarAngle(const OdGePoint3d& point) {
  return OdGeVector3d::kXAxis.angleTo(OdGeVector3d(point.x, point.y, 0.0), OdGeVector3d::kZAxis);
}

} // namespace

// Construction and data

OdGeEllipArc3dImpl::OdGeEllipArc3dImpl(const OdGeCircArc3dImpl& arc)
    : m_majorAxis(), m_minorAxis(), m_majorRadius(0.0), m_minorRadius(0.0) {
  set(arc);
}

OdGeEllipArc3dImpl::OdGeEllipArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                       const OdGeVector3d& minorAxis, double majorRadius,
                                       double minorRadius)
    : m_majorAxis(), m_minorAxis() {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

// Unlike set with angles, this constructor sorts the two angles instead of raising the end. Start
// 3 and end 1 give the arc from 1 to 3 here, while set gives the arc from 3 to 1 + 2pi = 7.283.
OdGeEllipArc3dImpl::OdGeEllipArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                       const OdGeVector3d& minorAxis, double majorRadius,
                                       double minorRadius, double startAng, double endAng)
    : m_majorAxis(), m_minorAxis() {
  const double low = std::min(startAng, endAng);
  double high = std::max(startAng, endAng);
  // Angles closer than 1e-6 collapse to a sweep of exactly 0, a single point.
  if (high - low < 1e-6)
    high = low;
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, low, high);
}

bool OdGeEllipArc3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEllipArc3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeEllipArc3dImpl::type() const {
  return kEllipArc3d;
}

// The caller owns the new object.
OdGeEntity3dImpl* OdGeEllipArc3dImpl::copy() const {
  return new OdGeEllipArc3dImpl(*this);
}

// Gives the full ellipse. The lengths of the axis vectors are discarded by the normalisation, so
// the size comes from the radii alone.
OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::set(const OdGePoint3d& center,
                                            const OdGeVector3d& majorAxis,
                                            const OdGeVector3d& minorAxis, double majorRadius,
                                            double minorRadius) {
  m_center = center;
  m_majorAxis = majorAxis;
  m_majorAxis.normalize(OdGeContext::tol);
  m_minorAxis = minorAxis;
  m_minorAxis.normalize(OdGeContext::tol);
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  m_startAng = 0.0;
  m_sweep = kTwoPi;
  return *this;
}

OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::set(const OdGePoint3d& center,
                                            const OdGeVector3d& majorAxis,
                                            const OdGeVector3d& minorAxis, double majorRadius,
                                            double minorRadius, double startAng, double endAng) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius);
  // Must follow the call above, which resets the angles to a full turn.
  setAngles(startAng, endAng);
  return *this;
}

// The start is stored as given, not folded into one turn; only the end moves, up by whole turns
// until it is not below the start. Start 5 and end 1 raise the end to 7.283 and give a sweep of
// 2.283.
OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::setAngles(double startAng, double endAng) {
  m_startAng = startAng;
  m_sweep = odgeRaiseByPeriods(endAng, startAng, kTwoPi) - startAng;
  return *this;
}

// The minor axis is normal × reference vector, a quarter turn counter-clockwise from the major
// axis about the normal, so an angle on the circle names the same point on the ellipse. The sweep
// is the plain difference of the circle's angles, without the raising that setAngles does.
OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::set(const OdGeCircArc3dImpl& arc) {
  m_center = arc.center();
  m_majorAxis = arc.refVec().normal(OdGeContext::tol);
  m_minorAxis = arc.normal().crossProduct(arc.refVec()).normal(OdGeContext::tol);
  m_majorRadius = arc.radius();
  m_minorRadius = arc.radius();
  m_startAng = arc.startAng();
  m_sweep = arc.endAng() - arc.startAng();
  return *this;
}

// Radii and angles stay, so the arc's points move with the axes. The two need not be
// perpendicular; makeAxesPerpendicular resolves a skew pair.
OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::setAxes(const OdGeVector3d& majorAxis,
                                                const OdGeVector3d& minorAxis) {
  m_majorAxis = majorAxis;
  m_majorAxis.normalize(OdGeContext::tol);
  m_minorAxis = minorAxis;
  m_minorAxis.normalize(OdGeContext::tol);
  return *this;
}

OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::setCenter(const OdGePoint3d& center) {
  m_center = center;
  return *this;
}

// Neither radius setter reorders the axes, so the major radius can become the smaller one.
// isClosed and appendTangentParams take the larger of the two for that case.
OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::setMinorRadius(double radius) {
  m_minorRadius = radius;
  return *this;
}

OdGeEllipArc3dImpl& OdGeEllipArc3dImpl::setMajorRadius(double radius) {
  m_majorRadius = radius;
  return *this;
}

OdGePoint3d OdGeEllipArc3dImpl::center() const {
  return m_center;
}

double OdGeEllipArc3dImpl::minorRadius() const {
  return m_minorRadius;
}

double OdGeEllipArc3dImpl::majorRadius() const {
  return m_majorRadius;
}

OdGeVector3d OdGeEllipArc3dImpl::minorAxis() const {
  return m_minorAxis;
}

OdGeVector3d OdGeEllipArc3dImpl::majorAxis() const {
  return m_majorAxis;
}

OdGeVector3d OdGeEllipArc3dImpl::normal() const {
  OdGeVector3d result = m_majorAxis.crossProduct(m_minorAxis);
  // The tiny threshold keeps the direction of nearly parallel axes, whose cross product is short
  // but still usable. With truly parallel axes or a zero one there is no such direction, and a
  // perpendicular of the major axis stands in.
  if (result.normalizeGetLength(kTinyLength) != 0.0)
    return result;
  return m_majorAxis.perpVector();
}

double OdGeEllipArc3dImpl::startAng() const {
  return m_startAng;
}

// Can exceed 2pi, as when start 5 and sweep 2.283 give 7.283. Callers that compare parameters have
// to use this range and not [0, 2pi].
double OdGeEllipArc3dImpl::endAng() const {
  return m_startAng + m_sweep;
}

OdGePoint3d OdGeEllipArc3dImpl::startPoint() const {
  return evalPoint(m_startAng);
}

OdGePoint3d OdGeEllipArc3dImpl::endPoint() const {
  return evalPoint(m_startAng + m_sweep);
}

// The unit axes become the plane's two directions, with the center as its origin.
OdGePlaneImpl& OdGeEllipArc3dImpl::getPlane(OdGePlaneImpl& plane) const {
  return plane.set(m_center, m_majorAxis, m_minorAxis);
}

bool OdGeEllipArc3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol&) const {
  getPlane(plane);
  return true;
}

// Even an ellipse flattened to a segment answers false, and the line argument stays untouched.
bool OdGeEllipArc3dImpl::isLinear(OdGeLine3dImpl&, const OdGeTol&) const {
  return false;
}

// With unit axes the dot product is the cosine of the angle between them, hence the vector
// tolerance; the radii are lengths and use the point tolerance. The sweep plays no part.
bool OdGeEllipArc3dImpl::isCircular(const OdGeTol& tol) const {
  return std::fabs(m_majorAxis.dotProduct(m_minorAxis)) <= tol.equalVector() &&
         tol.equalPoint() >= std::fabs(m_majorRadius - m_minorRadius);
}

// Evaluation

OdGePoint3d OdGeEllipArc3dImpl::evalPoint(double param) const {
  // The parameter is not the polar angle of the point unless the ellipse is a circle. With
  // perpendicular axes and radii 2 and 1, pi/4 gives (1.414, 0.707), seen from the center at about
  // 26.6 degrees. Angles outside the arc still evaluate, on the full ellipse.
  return m_center + m_majorAxis * (std::cos(param) * m_majorRadius) +
         m_minorAxis * (std::sin(param) * m_minorRadius);
}

OdGePoint3d OdGeEllipArc3dImpl::evalPoint(double param, int derivativeCount,
                                          OdGeVector3dArray& derivatives) const {
  // The radii are folded into the axes, so the derivatives come out with their true lengths, and
  // one cosine and sine serve both them and the point.
  const OdGeVector3d xAxis = m_majorAxis * m_majorRadius;
  const OdGeVector3d yAxis = m_minorAxis * m_minorRadius;
  const double c = std::cos(param);
  const double s = std::sin(param);
  odgeArcDerivatives(xAxis, yAxis, c, s, derivativeCount, derivatives);
  return m_center + xAxis * c + yAxis * s;
}

// The first derivative made unit, pointing the way the parameter grows.
OdGeVector3d OdGeEllipArc3dImpl::unitTangentAt(double param) const {
  return (m_minorAxis * (std::cos(param) * m_minorRadius) -
          m_majorAxis * (std::sin(param) * m_majorRadius))
      .normal(OdGeContext::tol);
}

// Both ends exist for a closed ellipse too, where they coincide.
bool OdGeEllipArc3dImpl::hasStartPoint(OdGePoint3d& point) const {
  point = startPoint();
  return true;
}

bool OdGeEllipArc3dImpl::hasEndPoint(OdGePoint3d& point) const {
  point = endPoint();
  return true;
}

// Parameters, ranges and on-curve tests

void OdGeEllipArc3dImpl::getInterval(OdGeInterval& interval) const {
  interval.set(m_startAng, m_startAng + m_sweep);
}

void OdGeEllipArc3dImpl::getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                                     OdGePoint3d& endPoint) const {
  getInterval(interval);
  if (interval.isBoundedBelow())
    startPoint = this->startPoint();
  if (interval.isBoundedAbove())
    endPoint = this->endPoint();
}

bool OdGeEllipArc3dImpl::setInterval(const OdGeInterval& interval) {
  // An interval open at either side is refused before anything is changed.
  if (!interval.isBounded())
    return false;
  setAngles(interval.lowerBound(), interval.upperBound());
  return true;
}

// Maps the point into the frame whose x and y units are the scaled axes. There the ellipse is the
// unit circle, even for skew axes, so the plain planar angle is the parameter.
double OdGeEllipArc3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  OdGeMatrix3d toUnit;
  toUnit.setCoordSystem(m_center, m_majorAxis * m_majorRadius, m_minorAxis * m_minorRadius,
                        normal());
  toUnit.invert();
  OdGePoint3d mapped = point;
  mapped.transformBy(toUnit);
  // Dropping z projects the point onto the arc's plane; a caller that cares about the height has
  // to check it afterwards, as isOn does.
  mapped.z = 0.0;
  // The center has no angle, so the start stands in. Since the frame is scaled, this tolerance is
  // relative to the ellipse's size.
  if (mapped.asVector().isZeroLength(OdGeContext::tol))
    return m_startAng;
  // Raised to at least the start, then lowered while above the end. A point the arc does not pass
  // therefore lands below the start: for an arc from 0 to pi/2, a point at pi is returned as -pi,
  // which isOn recognises as outside.
  const double param = odgeRaiseByPeriods(planarAngle(mapped), m_startAng, kTwoPi);
  return odgeLowerByPeriods(param, m_startAng + m_sweep, kTwoPi);
}

bool OdGeEllipArc3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  // The ends are tested first because a point within tolerance but slightly past an end gets a
  // parameter outside the range and would be rejected below.
  if (point.isEqualTo(startPoint(), tol) || point.isEqualTo(endPoint(), tol))
    return true;
  const double param = paramOf(point, OdGeContext::tol);
  if (param < m_startAng || param > m_startAng + m_sweep)
    return false;
  // Compares with the curve point at the same parameter, not the nearest one. This is also what
  // rejects points off the plane, as paramOf ignores height.
  return evalPoint(param).isEqualTo(point, tol);
}

// The missing angle times the larger radius bounds the gap as a length: at radius 100, a sweep
// short by 1e-6 leaves at most 1e-4. A sweep well beyond one turn is not closed either.
bool OdGeEllipArc3dImpl::isClosed(const OdGeTol& tol) const {
  return tol.equalPoint() >= std::max(m_majorRadius, m_minorRadius) * std::fabs(m_sweep - kTwoPi);
}

// The absolute value makes the result the same whichever parameter comes first.
double OdGeEllipArc3dImpl::length(double fromParam, double toParam, const OdGeTol& tol) const {
  return std::fabs(odgeEllipseSpeed(m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius)
                       .length(fromParam, toParam, tol.equalPoint()));
}

double OdGeEllipArc3dImpl::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                         const OdGeTol& tol) const {
  return odgeEllipseParamAtLength(
      odgeEllipseSpeed(m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius), 0.0, m_startAng,
      m_startAng + m_sweep, datumParam, length, positiveParamDir, tol.equalPoint());
}

// Area between the arc and its chord: the sector, half the span times both radii, less the
// triangle, half the sine of the span times both radii; this holds for perpendicular axes. Radii 2
// and 1 over a span of pi give pi, half the ellipse. A reversed range gives a negative value.
bool OdGeEllipArc3dImpl::area(double startParam, double endParam, double& value,
                              const OdGeTol&) const {
  const double span = endParam - startParam;
  // Beyond one turn the chord formula has no single region to measure; value is left untouched.
  if (std::fabs(span) > kTwoPi)
    return false;
  value = (span - std::sin(span)) * 0.5 * m_majorRadius * m_minorRadius;
  return true;
}

// Equality, transformation, reversal

bool OdGeEllipArc3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  // The exact type is required, which is what makes the cast below valid.
  if (other.type() != kEllipArc3d)
    return false;
  const auto& arc = static_cast<const OdGeEllipArc3dImpl&>(other);
  // Compares the stored data, not the traced curve: the same arc with its start shifted by 2pi, or
  // with both axes negated and the angles adjusted, counts as different.
  return m_center.isEqualTo(arc.m_center, tol) && m_majorAxis.isEqualTo(arc.m_majorAxis, tol) &&
         std::fabs(m_majorRadius - arc.m_majorRadius) <= tol.equalVector() &&
         m_minorAxis.isEqualTo(arc.m_minorAxis, tol) &&
         odgeIsEqual(m_minorRadius, arc.m_minorRadius, tol.equalVector()) &&
         odgeIsEqual(m_startAng, arc.m_startAng, tol.equalPoint()) &&
         odgeIsEqual(m_sweep, arc.m_sweep, tol.equalPoint());
}

// Appends after what the arrays already hold and includes both ends, so n steps add n + 1 points.
// A reversed range works as well, with a negative step.
void OdGeEllipArc3dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                            OdGePoint3dArray& points,
                                            OdGeDoubleArray* params) const {
  const double span = toParam - fromParam;
  int count = 0;
  double step = 0.0;
  if (m_majorRadius != 0.0) {
    const double angle = odgeChordStepAngle(approxEps / m_majorRadius);
    // Rounding up keeps each step within the allowed angle: a span of 1.5708 with a limit of 0.4
    // gives 3.93, so 4 steps of 0.3927. An empty span leaves count and step at 0, and a single
    // point is written.
    count = static_cast<int>(std::ceil(std::fabs(span) / angle));
    if (count != 0)
      step = span / count;
  }
  const unsigned int firstPoint = points.length();
  points.resize(firstPoint + static_cast<unsigned int>(count) + 1);
  unsigned int firstParam = 0;
  if (params) {
    firstParam = params->length();
    params->resize(firstParam + static_cast<unsigned int>(count) + 1);
  }
  // Turning by the step with the angle-addition formulas avoids a cos and sin per point.
  const double stepCos = std::cos(step);
  const double stepSin = std::sin(step);
  double c = std::cos(fromParam);
  double s = std::sin(fromParam);
  double param = fromParam;
  for (int i = 0; i <= count; ++i) {
    points[firstPoint + i] =
        m_center + m_majorAxis * (m_majorRadius * c) + m_minorAxis * (m_minorRadius * s);
    if (params)
      (*params)[firstParam + i] = param;
    // The new cosine waits in a temporary because the sine update still needs the old one.
    const double nextCos = c * stepCos - s * stepSin;
    s = s * stepCos + c * stepSin;
    c = nextCos;
    param += step;
  }
}

// The axes are transformed with their radii multiplied in, so scaling ends up in the new radii. A
// shear or uneven scale can leave the axes skew, and they are not straightened here.
OdGeEntity3dImpl& OdGeEllipArc3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  m_center.transformBy(matrix);
  OdGeVector3d first = m_majorAxis * m_majorRadius;
  OdGeVector3d second = m_minorAxis * m_minorRadius;
  first.transformBy(matrix);
  second.transformBy(matrix);
  // Keeps the major axis the longer one. Taking the old minor as major and the negated old major
  // as minor preserves the normal and shifts each point's angle down by a quarter turn, so the
  // start drops by pi/2 and the sweep stays. A start of 0 becomes -pi/2 and is then lifted to
  // 3pi/2.
  if (first.lengthSqrd() < second.lengthSqrd()) {
    const OdGeVector3d oldFirst = first;
    first = second;
    second = -oldFirst;
    m_startAng -= kPi / 2.0;
    if (m_startAng < 0.0)
      m_startAng += kTwoPi;
  }
  m_majorAxis = first;
  m_minorAxis = second;
  // The tiny threshold lets very small radii survive; the length returned is the new radius.
  m_majorRadius = m_majorAxis.normalizeGetLength(kTinyLength);
  m_minorRadius = m_minorAxis.normalizeGetLength(kTinyLength);
  return *this;
}

// With the major axis negated, the point once at angle a sits at pi - a, so the old end becomes
// the new start: 0 to pi/2 turns into pi/2 to pi. The normal flips with it.
OdGeCurve3dImpl& OdGeEllipArc3dImpl::reverseParam() {
  m_majorAxis.negate();
  const double start = m_startAng;
  const double end = m_startAng + m_sweep;
  setAngles(kPi - end, kPi - start);
  return *this;
}

// Principal axes

void OdGeEllipArc3dImpl::makeAxesPerpendicular(const OdGeTol& tol, OdGeStatus& status) {
  // Treats the scaled axes p and q as conjugate half-axes and finds the principal ones of the same
  // ellipse, then recomputes the angles from the old end points. Nothing is stored until the
  // degenerate checks have passed, so a failure leaves the arc as it was.
  const double t = tol.equalPoint();
  const double t2 = t * t;
  const OdGeVector3d p = m_majorAxis * m_majorRadius;
  const OdGeVector3d q = m_minorAxis * m_minorRadius;
  // Taken now, since the old angles mean nothing once the axes change.
  const OdGePoint3d oldStart = startPoint();
  const OdGePoint3d oldEnd = endPoint();
  const double pp = p.lengthSqrd();
  const double qq = q.lengthSqrd();
  // The squared cross product equals pp · qq times the squared sine of the angle between p and q,
  // so the first test is relative to size: it catches axes too close to parallel. The other two
  // catch a vanishing half-axis.
  if (odgeIsZero(p.crossProduct(q).lengthSqrd(), t2 * pp * qq) || odgeIsZero(pp, t2) ||
      odgeIsZero(qq, t2)) {
    status = kGeStatusDegenerate;
    return;
  }
  const double d = p.dotProduct(q);
  if (std::fabs(d) <= t) {
    status = kGeStatusOk;
    return;
  }
  OdGeVector3d major;
  OdGeVector3d minor;
  // With equal lengths the quotient below would divide by about zero; the principal axes then lie
  // halfway between p and q, at angles pi/4 and -pi/4.
  if (odgeIsEqual(pp, qq, t)) {
    const double s = std::sqrt(0.5);
    major = p * s + q * s;
    minor = p * s - q * s;
  } else {
    // The principal angle satisfies tan 2θ = 2d / (pp - qq), and half-angle formulas turn that
    // into c and s. For p = (2, 0) and q = (1, 1), k is 2, h is 0.447, c is 0.851 and s is 0.526.
    const double k = 2.0 * d / (pp - qq);
    const double h = 1.0 / std::sqrt(k * k + 1.0);
    const double c = std::sqrt(0.5 * h + 0.5);
    const double s = std::sqrt(1.0 - c * c);
    const OdGeVector3d a = p * s + q * c;
    const OdGeVector3d b = p * -s + q * c;
    // A tie keeps A as both; C and D below replace only when strictly better.
    major = a.lengthSqrd() >= b.lengthSqrd() ? a : b;
    minor = a.lengthSqrd() <= b.lengthSqrd() ? a : b;
    const double c2 = std::sqrt(0.5 - 0.5 * h);
    const double s2 = std::sqrt(1.0 - c2 * c2);
    // The formulas lose the sign and quadrant of θ, so four combinations are tried and the longest
    // and shortest kept, as the vertices are an ellipse's farthest and nearest points. In the
    // example the squared lengths are 4.342, 0.764, 5.236 and 1.659, so 5.236 and 0.764 win.
    for (const OdGeVector3d& candidate : {p * s2 + q * c2, p * -s2 + q * c2}) {
      if (candidate.lengthSqrd() > major.lengthSqrd())
        major = candidate;
      if (candidate.lengthSqrd() < minor.lengthSqrd())
        minor = candidate;
    }
  }
  // Matters for the equal-length case, where p - q is the longer one when p and q form an obtuse
  // angle.
  if (major.lengthSqrd() < minor.lengthSqrd())
    std::swap(major, minor);
  const OdGeVector3d oldNormal = p.crossProduct(q);
  OdGeVector3d newNormal = major.crossProduct(minor);
  // The chosen pair may turn the other way round. Negating the minor axis restores the old normal,
  // without which the arc would run backwards through the wrong side.
  if (oldNormal.length() > t && newNormal.length() > t &&
      newNormal.isCodirectionalTo(-oldNormal, OdGeTol(t))) {
    minor.negate();
    newNormal.negate();
  }
  const double majorSqrd = major.lengthSqrd();
  const double minorSqrd = minor.lengthSqrd();
  if (odgeIsZero(major.crossProduct(minor).lengthSqrd(), t2 * majorSqrd * minorSqrd) ||
      odgeIsZero(majorSqrd, t2) || odgeIsZero(minorSqrd, t2)) {
    status = kGeStatusDegenerate;
    return;
  }
  // Asked before the angles are replaced: the ends of a full ellipse coincide, and their angles
  // alone would yield a sweep of about 0.
  const bool closed = isClosed(OdGeContext::tol);
  OdGeStatus normalStatus = kGeStatusOk;
  newNormal.normalize(OdGeContext::tol, normalStatus);
  if (normalStatus != kGeStatusOk) {
    status = kGeStatusDegenerate;
    return;
  }
  // Built from the unnormalised axes, so the new ellipse maps to the unit circle and the planar
  // angles of the old ends are their new parameters.
  OdGeMatrix3d toUnit;
  toUnit.setCoordSystem(m_center, major, minor, newNormal);
  toUnit.invert();
  m_majorAxis = major;
  m_minorAxis = minor;
  m_majorRadius = m_majorAxis.normalizeGetLength(kTinyLength);
  m_minorRadius = m_minorAxis.normalizeGetLength(kTinyLength);
  OdGePoint3d start = oldStart;
  OdGePoint3d end = oldEnd;
  start.transformBy(toUnit);
  end.transformBy(toUnit);
  m_startAng = planarAngle(start);
  double endAngle = planarAngle(end);
  if (m_startAng >= kTwoPi)
    m_startAng -= kTwoPi;
  if (m_startAng < 0.0) {
    m_startAng += kTwoPi;
    endAngle += kTwoPi;
  }
  // An end angle below the start belongs to an arc that crosses angle 0, so it gains a turn.
  m_sweep = closed ? kTwoPi : (m_startAng > endAngle ? endAngle + kTwoPi : endAngle) - m_startAng;
  status = kGeStatusOk;
}

// Reports degenerate axes through the context's error function instead of a status; the arc is
// then unchanged.
void OdGeEllipArc3dImpl::makeAxesPerpendicular(const OdGeTol& tol) {
  OdGeStatus status = kGeStatusOk;
  makeAxesPerpendicular(tol, status);
  if (status != kGeStatusOk)
    OdGeContext::errorFunc(eDegenerateGeometry);
}

// Extents and bound block

void OdGeEllipArc3dImpl::appendTangentParams(const OdGeVector3d& direction,
                                             OdGeDoubleArray& params) const {
  // The tangent at θ is cos θ · minor - sin θ · major, with the radii multiplied in. Taking those
  // two vectors as the x and y axes of a frame makes a tangent's coordinates proportional to (cos
  // θ, sin θ), so the angle of the direction in that frame is θ itself.
  const double start = intoTurn(m_startAng);
  OdGeMatrix3d frame;
  frame.setCoordSystem(OdGePoint3d::kOrigin, m_minorAxis * m_minorRadius,
                       m_majorAxis * -m_majorRadius, -normal());
  frame.invert();
  OdGeVector3d v = direction;
  v.transformBy(frame);
  // The inverse frame divides by the radii; multiplying by the larger one undoes that, so the zero
  // test does not depend on the ellipse's size. A direction along the normal has no part in the
  // plane and yields no parameter.
  v *= std::max(m_majorRadius, m_minorRadius);
  v.z = 0.0;
  if (v.isZeroLength(OdGeContext::tol))
    return;
  const double a = OdGeVector3d::kXAxis.angleTo(v, OdGeVector3d::kZAxis);
  // Measured from the start, so the comparison also works for arcs that cross angle 0. The
  // appended value is a itself, which may lie a turn away from the arc's own range but evaluates
  // to the same point.
  const double d = intoTurn(a - start);
  if (d >= 0.0 && d <= m_sweep)
    params.append(a);
  // Half a turn on, the tangent is parallel again but points the opposite way.
  const double a2 = std::fmod(a + kPi, kTwoPi);
  const double d2 = intoTurn(a2 - start);
  if (d2 >= 0.0 && d2 <= m_sweep)
    params.append(a2);
}

// The cross product of the normals runs along both planes, and where the tangent has that
// direction the distance to the given plane is extreme. Parallel planes give a zero vector and so
// no parameters.
void OdGeEllipArc3dImpl::appendExtremeParams(const OdGePlanarEntImpl& plane,
                                             OdGeDoubleArray& params) const {
  appendTangentParams(plane.normal().crossProduct(normal()), params);
}

void OdGeEllipArc3dImpl::getExtents(OdGeExtents3d& extents) const {
  const bool majorDegenerate =
      m_majorAxis.isZeroLength(OdGeContext::tol) || std::fabs(m_majorRadius) <= 1e-10;
  const bool minorDegenerate =
      m_minorAxis.isZeroLength(OdGeContext::tol) || std::fabs(m_minorRadius) <= 1e-10;
  OdGeDoubleArray params;
  if (!majorDegenerate && !minorDegenerate) {
    if (m_majorAxis.isParallelTo(m_minorAxis, OdGeContext::tol)) {
      const double a = std::atan2(m_minorRadius, m_majorRadius);
      params.append(a);
      params.append(a + kPi);
    } else {
      // One plane for each coordinate: the one with its normal along z finds the extremes in z,
      // and likewise for x and y.
      const OdGePlaneImpl planes[3] = {OdGePlaneImpl(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis,
                                                     OdGeVector3d::kYAxis, OdGeVector3d::kZAxis),
                                       OdGePlaneImpl(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis,
                                                     OdGeVector3d::kZAxis, OdGeVector3d::kXAxis),
                                       OdGePlaneImpl(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis,
                                                     OdGeVector3d::kXAxis, OdGeVector3d::kYAxis)};
      for (const OdGePlaneImpl& plane : planes)
        appendExtremeParams(plane, params);
    }
    // The ends of a partial arc can lie beyond its tangent points, so they count too.
    if (std::fabs(m_sweep) < kTwoPi) {
      params.append(m_startAng);
      params.append(m_startAng + m_sweep);
    }
    // Sorting comes first because unique removes only neighbouring duplicates, such as an end that
    // is also an extreme.
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
  } else if (!majorDegenerate) {
    // With only the major axis left the curve is a segment, whose ends are where the cosine is 1
    // and -1; for the minor axis below it is the sine.
    params.append(0.0);
    params.append(kPi);
  } else if (!minorDegenerate) {
    params.append(kPi / 2.0);
    params.append(-kPi / 2.0);
  } else {
    extents.addPoint(m_center);
    return;
  }
  for (double param : params)
    extents.addPoint(evalPoint(param));
}

OdGeBoundBlock3d OdGeEllipArc3dImpl::orthoBoundBlock() const {
  // Starts from fresh extents because getExtents only adds points to what it is given.
  OdGeExtents3d extents;
  getExtents(extents);
  return OdGeBoundBlock3d(extents.minPoint(), extents.maxPoint());
}

// Projection

OdGeEntity3d* OdGeEllipArc3dImpl::project(const OdGePlaneImpl& plane,
                                          const OdGeVector3d& projectDirection,
                                          const OdGeTol& tol) const {
  OdGePoint3d projectedCenter;
  // Fails when the direction runs along the plane. Once the center has projected, the other points
  // do too, since they share the direction, so the lambda ignores the result.
  if (!plane.intersectWith(m_center, projectDirection, projectedCenter, OdGeContext::tol)) {
    OdGeContext::errorFunc(eInvalidAxis);
    return nullptr;
  }
  const auto projected = [&](const OdGePoint3d& point) {
    OdGePoint3d result = point;
    plane.intersectWith(point, projectDirection, result, OdGeContext::tol);
    return result;
  };
  (void)tol;
  // Unless the arc is seen edge-on, a parallel projection keeps center, axes and angles in the
  // same relation, so the projected half-axes describe the projected ellipse.
  if (!normal().isPerpendicularTo(projectDirection, OdGeContext::tol)) {
    const OdGePoint3d ps = projected(startPoint());
    const OdGePoint3d pe = projected(endPoint());
    const OdGePoint3d a = projected(m_center + m_majorAxis * m_majorRadius);
    const OdGePoint3d b = projected(m_center + m_minorAxis * m_minorRadius);
    const OdGeVector3d u = a - projectedCenter;
    const OdGeVector3d v = b - projectedCenter;
    OdGeVector3d major = u;
    OdGeVector3d minor = v;
    // The same quarter-turn exchange as in transformBy, putting the longer half-axis first.
    if (u.length() <= v.length()) {
      major = v;
      minor = -u;
    }
    auto* result = new OdGeEllipArc3d();
    OdGeEllipArc3dImpl& resultImpl = ellipImpl(*result);
    resultImpl.set(projectedCenter, major, minor, major.length(), minor.length());
    // A closed ellipse keeps the full turn from set. Otherwise the angles are read back from the
    // projected ends, which accounts for the exchange; both are looked up while the result still
    // spans a full turn, and setAngles then raises an end below the start.
    if (!isClosed(OdGeContext::tol)) {
      double start = resultImpl.paramOf(ps, OdGeContext::tol);
      if (start < 0.0)
        start += kTwoPi;
      resultImpl.setAngles(start, resultImpl.paramOf(pe, OdGeContext::tol));
    }
    return result;
  }
  // Edge-on, the image is a segment. It turns back where the tangent runs along the projection
  // direction, so those points decide its ends; with none, the arc's own ends do.
  OdGeDoubleArray params;
  appendTangentParams(projectDirection, params);
  const OdGePoint3d ps = projected(startPoint());
  const OdGePoint3d pe = projected(endPoint());
  if (params.isEmpty())
    return new OdGeLineSeg3d(ps, pe);
  if (params.length() == 1) {
    const OdGePoint3d pt = projected(evalPoint(params[0]));
    // With one turning point, that is one end of the image and the arc end farther from it is the
    // other.
    if ((pt - pe).length() > (pt - ps).length())
      return new OdGeLineSeg3d(pt, pe);
    return new OdGeLineSeg3d(ps, pt);
  }
  // Two turning points are the extremes of the whole ellipse, so the arc's ends fall between them.
  return new OdGeLineSeg3d(projected(evalPoint(params[0])), projected(evalPoint(params[1])));
}

OdGeEntity3d* OdGeEllipArc3dImpl::orthoProject(const OdGePlaneImpl& plane,
                                               const OdGeTol& tol) const {
  return project(plane, plane.normal(), tol);
}

// OdGeEllipArc3d

namespace {

const OdGeLinearEnt3dImpl& linearImpl(const OdGeLinearEnt3d& line) {
  return OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d);
}

const OdGePlanarEntImpl& planarImpl(const OdGePlanarEnt& plane) {
  return OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt);
}

const OdGeCircArc3dImpl& circImpl(const OdGeCircArc3d& arc) {
  return OdGeEntityPriv::implAs<OdGeCircArc3dImpl>(arc, kCircArc3d);
}

} // namespace

OdGeEllipArc3d::OdGeEllipArc3d() : OdGeCurve3d(new OdGeEllipArc3dImpl()) {}

// Copies the implementation, so the two arcs can change independently.
OdGeEllipArc3d::OdGeEllipArc3d(const OdGeEllipArc3d& source)
    : OdGeCurve3d(new OdGeEllipArc3dImpl(ellipImpl(source))) {}

OdGeEllipArc3d::OdGeEllipArc3d(const OdGeCircArc3d& arc)
    : OdGeCurve3d(new OdGeEllipArc3dImpl(circImpl(arc))) {}

OdGeEllipArc3d::OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                               const OdGeVector3d& minorAxis, double majorRadius,
                               double minorRadius, double startAng, double endAng)
    : OdGeCurve3d(new OdGeEllipArc3dImpl(center, majorAxis, minorAxis, majorRadius, minorRadius,
                                         startAng, endAng)) {}

OdGeEllipArc3d& OdGeEllipArc3d::operator=(const OdGeEllipArc3d& arc) {
  // The data is copied into the existing implementation object, so the arcs do not share one.
  assignTyped(arc, kEllipArc3d, [&] { ellipImpl(*this) = ellipImpl(arc); });
  return *this;
}

OdGePoint3d OdGeEllipArc3d::closestPointToPlane(const OdGePlanarEnt& plane,
                                                OdGePoint3d& pointOnPlane,
                                                const OdGeTol& tol) const {
  return ellipImpl(*this).closestPointToPlane(planarImpl(plane), pointOnPlane, tol);
}

bool OdGeEllipArc3d::intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                                   OdGePoint3d& point2, const OdGeTol& tol) const {
  return ellipImpl(*this).intersectWith(linearImpl(line), count, point1, point2, tol);
}

bool OdGeEllipArc3d::intersectWith(const OdGePlanarEnt& plane, int& count, OdGePoint3d& point1,
                                   OdGePoint3d& point2, const OdGeTol& tol) const {
  return ellipImpl(*this).intersectWith(planarImpl(plane), count, point1, point2, tol);
}

bool OdGeEllipArc3d::projIntersectWith(const OdGeLinearEnt3d& line,
                                       const OdGeVector3d& projectDirection, int& count,
                                       OdGePoint3d& pointOnArc1, OdGePoint3d& pointOnArc2,
                                       OdGePoint3d& pointOnLine1, OdGePoint3d& pointOnLine2,
                                       const OdGeTol& tol) const {
  return ellipImpl(*this).projIntersectWith(linearImpl(line), projectDirection, count, pointOnArc1,
                                            pointOnArc2, pointOnLine1, pointOnLine2, tol);
}

// Overwrites the caller's plane.
void OdGeEllipArc3d::getPlane(OdGePlane& plane) const {
  ellipImpl(*this).getPlane(OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane));
}

bool OdGeEllipArc3d::isCircular(const OdGeTol& tol) const {
  return ellipImpl(*this).isCircular(tol);
}

bool OdGeEllipArc3d::isInside(const OdGePoint3d& point, const OdGeTol& tol) const {
  return ellipImpl(*this).isInside(point, tol);
}

OdGePoint3d OdGeEllipArc3d::center() const {
  return ellipImpl(*this).center();
}

double OdGeEllipArc3d::minorRadius() const {
  return ellipImpl(*this).minorRadius();
}

double OdGeEllipArc3d::majorRadius() const {
  return ellipImpl(*this).majorRadius();
}

OdGeVector3d OdGeEllipArc3d::minorAxis() const {
  return ellipImpl(*this).minorAxis();
}

OdGeVector3d OdGeEllipArc3d::majorAxis() const {
  return ellipImpl(*this).majorAxis();
}

OdGeVector3d OdGeEllipArc3d::normal() const {
  return ellipImpl(*this).normal();
}

double OdGeEllipArc3d::startAng() const {
  return ellipImpl(*this).startAng();
}

double OdGeEllipArc3d::endAng() const {
  return ellipImpl(*this).endAng();
}

OdGePoint3d OdGeEllipArc3d::startPoint() const {
  return ellipImpl(*this).startPoint();
}

OdGePoint3d OdGeEllipArc3d::endPoint() const {
  return ellipImpl(*this).endPoint();
}

OdGeEllipArc3d& OdGeEllipArc3d::setCenter(const OdGePoint3d& center) {
  ellipImpl(*this).setCenter(center);
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::setMinorRadius(double radius) {
  ellipImpl(*this).setMinorRadius(radius);
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::setMajorRadius(double radius) {
  ellipImpl(*this).setMajorRadius(radius);
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::setAxes(const OdGeVector3d& majorAxis,
                                        const OdGeVector3d& minorAxis) {
  ellipImpl(*this).setAxes(majorAxis, minorAxis);
  return *this;
}

// The end is raised by whole turns, not swapped with the start as in the constructor.
OdGeEllipArc3d& OdGeEllipArc3d::setAngles(double startAng, double endAng) {
  ellipImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGeCircArc3d& arc) {
  ellipImpl(*this).set(circImpl(arc));
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                    const OdGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius, double startAng, double endAng) {
  ellipImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
  return *this;
}

void OdGeEllipArc3d::makeAxesPerpendicular(const OdGeTol& tol, OdGeStatus& status) {
  ellipImpl(*this).makeAxesPerpendicular(tol, status);
}

void OdGeEllipArc3d::makeAxesPerpendicular(const OdGeTol& tol) {
  ellipImpl(*this).makeAxesPerpendicular(tol);
}
