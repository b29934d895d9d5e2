/*
 * Implements a 3d segment as an origin, a direction vector and an interval of parameters. The
 * start, middle and end points are evaluated from the interval's bounds, so the stored origin is
 * the start just when the lower bound is 0. Changing the interval therefore moves the ends while
 * the origin and direction stay put. Copying and setting bring a segment back to the plain form
 * with the interval [0, 1]. The public object forwards to the implementation through segmentImpl.
 */
#include "geometry/curves/OdGeLineSeg3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

ODGE_DEFINE_POOLED(OdGeLineSeg3dImpl)

namespace {

OdGeLineSeg3dImpl& segmentImpl(const OdGeLineSeg3d& segment) {
  return OdGeEntityPriv::implAs<OdGeLineSeg3dImpl>(segment, kLineSeg3d);
}

OdGeCurve3dImpl& curveImpl(const OdGeCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGeCurve3dImpl>(curve, kCurve3d);
}

} // namespace

// OdGeLineSeg3dImpl

OdGeLineSeg3dImpl::OdGeLineSeg3dImpl(const OdGeLineSeg3dImpl& source)
    : OdGeLinearEnt3dImpl(source.startPoint(), source.endPoint() - source.startPoint()) {}

bool OdGeLineSeg3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kLineSeg3d || OdGeLinearEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLineSeg3dImpl::type() const {
  return kLineSeg3d;
}

// The copy constructor rebuilds the segment from its end points, so parameters may change their
// meaning. A source with origin (0, 0, 0), direction (4, 0, 0) and interval [0.25, 0.75] is copied
// as origin (1, 0, 0) and direction (2, 0, 0).
OdGeEntity3dImpl* OdGeLineSeg3dImpl::copy() const {
  return new OdGeLineSeg3dImpl(*this);
}

OdGeEntity3dImpl& OdGeLineSeg3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  m_origin.transformBy(matrix);
  // A direction of zero length within the context tolerance is left as it is; the origin has been
  // moved by then.
  if (!m_direction.isZeroLength(OdGeContext::tol))
    m_direction.transformBy(matrix);
  return *this;
}

// Uses the evaluated ends rather than the stored origin, so the current interval decides what
// belongs to the segment.
bool OdGeLineSeg3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (!OdGeLinearEnt3dImpl::isOn(point, tol))
    return false;
  const OdGePoint3d start = startPoint();
  const OdGePoint3d end = endPoint();
  if (point.isEqualTo(start, tol) || point.isEqualTo(end, tol))
    return true;
  // Strictly between the end points.
  return (point - start).dotProduct(point - end) < 0.0;
}

void OdGeLineSeg3dImpl::getInterval(OdGeInterval& interval, OdGePoint3d& start,
                                    OdGePoint3d& end) const {
  interval = m_interval;
  start = startPoint();
  end = endPoint();
}

void OdGeLineSeg3dImpl::getInterval(OdGeInterval& interval) const {
  interval = m_interval;
}

OdGeCurve3dImpl& OdGeLineSeg3dImpl::reverseParam() {
  // The end must be read before the direction is negated, because it is evaluated from that
  // direction. A segment from (0, 0, 0) to (4, 0, 0) with interval [0, 1] becomes origin (4, 0, 0)
  // and direction (-4, 0, 0).
  m_origin = endPoint();
  m_direction.negate();
  return *this;
}

// Takes any interval and reports success. With direction (4, 0, 0), going from [0, 1] to [0, 2]
// moves the end from 4 to 8 along x.
bool OdGeLineSeg3dImpl::setInterval(const OdGeInterval& interval) {
  m_interval = interval;
  return true;
}

OdGeCurve3dImpl& OdGeLineSeg3dImpl::setInterval() {
  m_interval = OdGeInterval(0.0, 1.0, 1e-12);
  return *this;
}

double OdGeLineSeg3dImpl::distanceTo(const OdGePoint3d& point, const OdGeTol&) const {
  const double lengthSqrd = m_direction.lengthSqrd();
  // A point segment: the quotient below would be undefined.
  if (!(lengthSqrd > 0.0))
    return point.distanceTo(m_origin);
  // Position of the perpendicular foot in multiples of the direction vector. For origin (0, 0, 0),
  // direction (4, 0, 0) and point (7, 4, 0) it is 28 / 16 = 1.75; being above 1, the distance is
  // taken to (4, 0, 0) and is 5.
  const double param = (point - m_origin).dotProduct(m_direction) / lengthSqrd;
  if (param < 0.0)
    return point.distanceTo(m_origin);
  if (param > 1.0)
    return point.distanceTo(m_origin + m_direction);
  return point.distanceTo(m_origin + m_direction * param);
}

bool OdGeLineSeg3dImpl::hasStartPoint(OdGePoint3d& point) const {
  point = startPoint();
  return true;
}

bool OdGeLineSeg3dImpl::hasEndPoint(OdGePoint3d& point) const {
  point = endPoint();
  return true;
}

// Measured between the evaluated ends, so an interval of [0, 2] counts the direction vector twice.
double OdGeLineSeg3dImpl::length(const OdGeTol&) const {
  return (endPoint() - startPoint()).length();
}

// The sign follows the order of the parameters: with a direction of length 4, going from 0.75 to
// 0.25 gives -2.
double OdGeLineSeg3dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  return m_direction.length() * (toParam - fromParam);
}

OdGeVector3d OdGeLineSeg3dImpl::direction() const {
  OdGeVector3d unit = m_direction;
  OdGeStatus status = kGeStatusOk;
  // The status goes no further than this method, so a caller that needs a real direction tests for
  // zero length itself, as overlap does.
  unit.normalize(OdGeContext::zeroTol, status);
  return unit;
}

// The answer is the return value alone; the pointer argument is not written.
bool OdGeLineSeg3dImpl::overlap(const OdGeLinearEnt3dImpl& line, OdGeLinearEnt3d*&,
                                const OdGeTol& tol) const {
  const OdGePoint3d start = startPoint();
  const OdGePoint3d end = endPoint();
  // A segment shrunk to a point has no direction to compare, so it overlaps nothing.
  if (start.isEqualTo(end, tol))
    return false;
  const OdGeVector3d otherDirection = line.direction();
  if (otherDirection.isZeroLength(tol) || !direction().isParallelTo(otherDirection, tol))
    return false;
  // Once the two are parallel, an end of this segment on the other entity proves contact, which
  // also covers an unbounded line along the same carrier.
  if (line.isOn(start, tol) || line.isOn(end, tol))
    return true;
  // Remaining case: the other entity lies wholly inside this segment. With this one from 0 to 10
  // and the other from 3 to 5, neither 0 nor 10 is on the other, so one of its points is tested
  // against this segment.
  return isOn(line.pointOnLine(), tol);
}

OdGePlaneImpl& OdGeLineSeg3dImpl::bisectorPlane(OdGePlaneImpl& plane) const {
  return plane.set(midPoint(), m_direction);
}

// The fraction is not clamped. For a segment from (0, 0, 0) to (8, 0, 0) with interval [0, 1],
// 0.25 gives (2, 0, 0) and 1.5 gives (12, 0, 0).
OdGePoint3d OdGeLineSeg3dImpl::pointAtFraction(double fraction) const {
  return m_origin + (endPoint() - m_origin) * fraction;
}

OdGePoint3d OdGeLineSeg3dImpl::startPoint() const {
  return evalPoint(m_interval.lowerBound());
}

// The mean of the bounds is the middle of the segment because evaluation is linear in the
// parameter.
OdGePoint3d OdGeLineSeg3dImpl::midPoint() const {
  return evalPoint((m_interval.lowerBound() + m_interval.upperBound()) * 0.5);
}

OdGePoint3d OdGeLineSeg3dImpl::endPoint() const {
  return evalPoint(m_interval.upperBound());
}

OdGeLineSeg3dImpl& OdGeLineSeg3dImpl::set(const OdGeCurve3dImpl&, const OdGePoint3d&, double&,
                                          bool&) {
  notImplemented("OdGeLineSeg3dImpl::set");
  return *this;
}

OdGeLineSeg3dImpl& OdGeLineSeg3dImpl::set(const OdGeCurve3dImpl&, const OdGeCurve3dImpl&, double&,
                                          double&, bool&) {
  notImplemented("OdGeLineSeg3dImpl::set");
  return *this;
}

OdGeLineSeg3dImpl& OdGeLineSeg3dImpl::set(const OdGePoint3d& startPoint,
                                          const OdGePoint3d& endPoint) {
  return set(startPoint, endPoint - startPoint);
}

OdGeLineSeg3dImpl& OdGeLineSeg3dImpl::set(const OdGePoint3d& point, const OdGeVector3d& vector) {
  m_origin = point;
  m_direction = vector;
  // Without this reset an earlier interval would still apply: with [0, 2] the end would land at
  // twice the given vector.
  m_interval = OdGeInterval(0.0, 1.0, 1e-12);
  return *this;
}

// OdGeLineSeg3d

OdGeLineSeg3d::OdGeLineSeg3d() : OdGeLinearEnt3d(new OdGeLineSeg3dImpl()) {}

OdGeLineSeg3d::OdGeLineSeg3d(const OdGeLineSeg3d& source)
    : OdGeLinearEnt3d(new OdGeLineSeg3dImpl(segmentImpl(source))) {}

OdGeLineSeg3d::OdGeLineSeg3d(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint)
    : OdGeLinearEnt3d(new OdGeLineSeg3dImpl(startPoint, endPoint)) {}

OdGeLineSeg3d::OdGeLineSeg3d(const OdGePoint3d& point, const OdGeVector3d& vector)
    : OdGeLinearEnt3d(new OdGeLineSeg3dImpl(point, vector)) {}

OdGeLineSeg3d& OdGeLineSeg3d::operator=(const OdGeLineSeg3d& line) {
  OdGeEntity3d::operator=(line);
  return *this;
}

// Overwrites the caller's plane and returns that same object, so calls can be chained.
OdGePlane& OdGeLineSeg3d::bisectorPlane(OdGePlane& plane) const {
  segmentImpl(*this).bisectorPlane(OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane));
  return plane;
}

OdGePoint3d OdGeLineSeg3d::pointAtFraction(double fraction) const {
  return segmentImpl(*this).pointAtFraction(fraction);
}

OdGePoint3d OdGeLineSeg3d::startPoint() const {
  return segmentImpl(*this).startPoint();
}

OdGePoint3d OdGeLineSeg3d::midPoint() const {
  return segmentImpl(*this).midPoint();
}

OdGePoint3d OdGeLineSeg3d::endPoint() const {
  return segmentImpl(*this).endPoint();
}

OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGeCurve3d& curve, const OdGePoint3d& point, double& param,
                                  bool& success) {
  segmentImpl(*this).set(curveImpl(curve), point, param, success);
  return *this;
}

OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                  double& param1, double& param2, bool& success) {
  segmentImpl(*this).set(curveImpl(curve1), curveImpl(curve2), param1, param2, success);
  return *this;
}

OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint) {
  segmentImpl(*this).set(startPoint, endPoint);
  return *this;
}

OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGePoint3d& point, const OdGeVector3d& vector) {
  segmentImpl(*this).set(point, vector);
  return *this;
}
