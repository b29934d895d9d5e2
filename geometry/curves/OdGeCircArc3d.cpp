/*
 * Stores a circular arc in space as a centre, normal, reference vector, radius, start angle and
 * sweep, and evaluates, measures, transforms and tests it. Points turn counter-clockwise about the
 * normal, and the parameter is the angle from the reference vector in radians. The sweep is stored
 * instead of the end angle, so the end is derived as start plus sweep wherever it is needed.
 * Three-point construction borrows the 2d arc, while extents and sampling borrow the ellipse. The
 * public OdGeCircArc3d methods fetch the implementation object behind the handle and forward to
 * it.
 */
#include "geometry/curves/OdGeCircArc3d.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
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

ODGE_DEFINE_POOLED(OdGeCircArc3dImpl)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPi = std::numbers::pi;
// Angular band of paramOf and the full-circle test of transformBy.
constexpr double kAngleBand = 1e-10;

// Gives a mutable reference even from a const arc, so readers and setters share this one accessor.
// Constness is therefore not enforced by the compiler here, and a const method must itself take
// care only to read.
OdGeCircArc3dImpl& arcImpl(const OdGeCircArc3d& arc) {
  return OdGeEntityPriv::implAs<OdGeCircArc3dImpl>(arc, kCircArc3d);
}

} // namespace

// Construction and data

OdGeCircArc3dImpl::OdGeCircArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& normal,
                                     double radius)
    : m_center(), m_normal(), m_refVec(), m_radius(0.0), m_startAng(0.0), m_sweep(kTwoPi) {
  set(center, normal, radius);
}

OdGeCircArc3dImpl::OdGeCircArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& normal,
                                     const OdGeVector3d& refVec, double radius, double startAng,
                                     double endAng)
    : m_normal(), m_refVec() {
  set(center, normal, refVec, radius, startAng, endAng);
}

OdGeCircArc3dImpl::OdGeCircArc3dImpl(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                     const OdGePoint3d& point3)
    : m_normal(), m_refVec() {
  OdGeStatus status = kGeStatusOk;
  set(point1, point2, point3, status);
  // A constructor has no status to hand back, so a failure of the three points goes to the
  // library's error function instead.
  if (status != kGeStatusOk)
    OdGeContext::errorFunc(eInvalidInput);
}

// Answers for its own kind first and then asks the base class, so the arc also counts as each kind
// the base accepts.
bool OdGeCircArc3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kCircArc3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeCircArc3dImpl::type() const {
  return kCircArc3d;
}

// The copy is a new heap object holding the same values, and the caller receives the raw pointer
// to it.
OdGeEntity3dImpl* OdGeCircArc3dImpl::copy() const {
  return new OdGeCircArc3dImpl(*this);
}

// Makes a full circle. The caller does not choose the reference vector here: it comes from
// perpVector, which decides where on the circle angle 0 lies. Use the overload with a reference
// vector when the start point matters.
OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                          double radius) {
  m_center = center;
  m_normal = normal;
  m_normal.normalize(OdGeContext::tol);
  m_refVec = normal.perpVector();
  m_radius = radius;
  m_startAng = 0.0;
  m_sweep = kTwoPi;
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                          const OdGeVector3d& refVec, double radius,
                                          double startAng, double endAng) {
  m_center = center;
  m_normal = normal;
  m_normal.normalize(OdGeContext::zeroTol);
  m_refVec = refVec;
  m_refVec.normalize(OdGeContext::zeroTol);
  m_radius = radius;
  // Goes through setAngles so that an end angle below the start is wrapped in the same way as in a
  // later change of the angles.
  setAngles(startAng, endAng);
  return *this;
}

// Keeps the start as given and adds one turn to the end when it lies below the start. From 3pi/2
// to pi/2 the sweep is pi/2 + 2pi - 3pi/2 = pi, and endAng then answers 5pi/2, not pi/2. Equal
// angles give a sweep of 0, not a full circle; a full circle needs angles 2pi apart.
OdGeCircArc3dImpl& OdGeCircArc3dImpl::setAngles(double startAng, double endAng) {
  m_startAng = startAng;
  m_sweep = (startAng > endAng ? endAng + kTwoPi : endAng) - startAng;
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                          const OdGePoint3d& point3, OdGeStatus& status) {
  // The order of the points fixes the side of the normal, so that the arc runs counter-clockwise
  // from point1 through point2 to point3. For (1,0,0), (0,1,0), (-1,0,0) the product is (-1,1,0) x
  // (-1,-1,0) = (0,0,2), which gives a normal along +z; the reverse order gives -z.
  m_normal = (point2 - point1).crossProduct(point3 - point2);
  const double normalLength = m_normal.length();
  // The length is twice the area of the triangle of the points, so coincident points are caught
  // here as well as points in a row. The test also guards the division below. Because it measures
  // an area, it depends on the size of the triangle and not only on its angles.
  if (normalLength <= OdGeContext::tol.equalVector()) {
    status = kGeStatusCollinear;
    return *this;
  }
  m_normal /= normalLength;
  // The circle is solved in plane coordinates, where the normal is the z axis. The three points
  // then share one z, and x and y alone describe the problem for the 2d arc.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_normal);
  const OdGeMatrix3d toPlane = toWorld.inverse();
  OdGePoint3d mapped[3] = {point1, point2, point3};
  for (OdGePoint3d& point : mapped)
    point.transformBy(toPlane);
  OdGeCircArc2dImpl arc2d;
  arc2d.set(OdGePoint2d(mapped[0].x, mapped[0].y), OdGePoint2d(mapped[1].x, mapped[1].y),
            OdGePoint2d(mapped[2].x, mapped[2].y), status);
  if (status != kGeStatusOk)
    return *this;
  const OdGePoint2d center2d = arc2d.center();
  // The shared height has to be put back before the return to world space; with z = 0 the centre
  // would miss the plane of the points whenever that plane is off the origin.
  m_center = OdGePoint3d(center2d.x, center2d.y, mapped[0].z).transformBy(toWorld);
  const OdGeVector2d ref2d = arc2d.refVec();
  m_refVec = OdGeVector3d(ref2d.x, ref2d.y, 0.0).transformBy(toWorld);
  m_radius = arc2d.radius();
  m_startAng = arc2d.startAng();
  // The sweep is taken as the plain difference of the 2d angles, without the wrap of setAngles.
  m_sweep = arc2d.endAng() - arc2d.startAng();
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                          const OdGePoint3d& point3) {
  OdGeStatus status = kGeStatusOk;
  set(point1, point2, point3, status);
  if (status != kGeStatusOk)
    OdGeContext::errorFunc(eInvalidInput);
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::set(const OdGeCurve3d&, const OdGeCurve3d&,
                                          const OdGeCurve3d&, double&, double&, double&, bool&) {
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::setCenter(const OdGePoint3d& center) {
  m_center = center;
  return *this;
}

// Stores both vectors as given, without normalizing them. They should be perpendicular unit
// vectors, because startPoint, endPoint and the one-argument evalPoint multiply the reference
// vector by the radius directly. The angles stay, so the arc turns with the new axes.
OdGeCircArc3dImpl& OdGeCircArc3dImpl::setAxes(const OdGeVector3d& normal,
                                              const OdGeVector3d& refVec) {
  m_normal = normal;
  m_refVec = refVec;
  return *this;
}

OdGeCircArc3dImpl& OdGeCircArc3dImpl::setRadius(double radius) {
  m_radius = radius;
  return *this;
}

OdGePoint3d OdGeCircArc3dImpl::center() const {
  return m_center;
}

OdGeVector3d OdGeCircArc3dImpl::normal() const {
  return m_normal;
}

OdGeVector3d OdGeCircArc3dImpl::refVec() const {
  return m_refVec;
}

double OdGeCircArc3dImpl::radius() const {
  return m_radius;
}

double OdGeCircArc3dImpl::startAng() const {
  return m_startAng;
}

// May exceed 2pi, since it is the start plus the sweep and is not reduced to one turn.
double OdGeCircArc3dImpl::endAng() const {
  return m_startAng + m_sweep;
}

// Turns the radius vector about the normal by the start angle. With perpendicular unit axes this
// is the same point as evalPoint at the start angle.
OdGePoint3d OdGeCircArc3dImpl::startPoint() const {
  OdGeVector3d radial = m_refVec * m_radius;
  return m_center + radial.rotateBy(m_startAng, m_normal);
}

OdGePoint3d OdGeCircArc3dImpl::endPoint() const {
  OdGeVector3d radial = m_refVec * m_radius;
  return m_center + radial.rotateBy(m_startAng + m_sweep, m_normal);
}

OdGePlaneImpl& OdGeCircArc3dImpl::getPlane(OdGePlaneImpl& plane) const {
  return plane.set(m_center, m_normal);
}

// A circle lies in a plane whatever the tolerance, so the plane is filled in and the answer is
// true in each case.
bool OdGeCircArc3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol&) const {
  getPlane(plane);
  return true;
}

// Even an arc of huge radius or tiny sweep is not treated as a line, and the line argument is left
// untouched.
bool OdGeCircArc3dImpl::isLinear(OdGeLine3dImpl&, const OdGeTol&) const {
  return false;
}

// Evaluation

void odgeArcDerivatives(const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, double c, double s,
                        int count, OdGeVector3dArray& derivatives) {
  // A negative count would size the array beyond any memory: no derivatives then, as for every
  // curve.
  count = std::max(count, 0);
  // Entry i holds the derivative of order i + 1; the point itself is not stored in the array.
  derivatives.resize(static_cast<unsigned int>(count));
  for (int i = 0; i < count; ++i) {
    // The derivatives of sine and cosine repeat after four steps, so the order modulo 4 picks the
    // formula. The factors c and s already contain the radius. With radius 2 at parameter 0, c = 2
    // and s = 0, and the entries run 2y, -2x, -2y, 2x, then 2y again.
    switch (i % 4) {
    case 0:
      derivatives[i] = xAxis * -s + yAxis * c;
      break;
    case 1:
      derivatives[i] = xAxis * -c - yAxis * s;
      break;
    case 2:
      derivatives[i] = xAxis * s - yAxis * c;
      break;
    default:
      derivatives[i] = xAxis * c + yAxis * s;
      break;
    }
  }
}

// The y axis is the normal crossed with the reference vector, which makes growing parameters turn
// counter-clockwise about the normal. The parameter is not limited to the arc: values beyond its
// ends give points on the rest of the circle.
OdGePoint3d OdGeCircArc3dImpl::evalPoint(double param) const {
  const OdGeVector3d yAxis = m_normal.crossProduct(m_refVec);
  return m_center + m_refVec * (m_radius * std::cos(param)) + yAxis * (m_radius * std::sin(param));
}

OdGePoint3d OdGeCircArc3dImpl::evalPoint(double param, int derivativeCount,
                                         OdGeVector3dArray& derivatives) const {
  // Unlike the overload without derivatives, this one normalizes both axes, so the stored vectors
  // set the directions only and the radius alone sets the size.
  const OdGeVector3d xAxis = m_refVec.normal(OdGeContext::tol);
  const OdGeVector3d yAxis = m_normal.crossProduct(m_refVec).normal(OdGeContext::tol);
  const double c = m_radius * std::cos(param);
  const double s = m_radius * std::sin(param);
  odgeArcDerivatives(xAxis, yAxis, c, s, derivativeCount, derivatives);
  return m_center + xAxis * c + yAxis * s;
}

// An arc has both ends even when it is a full circle; the start and end points then coincide.
bool OdGeCircArc3dImpl::hasStartPoint(OdGePoint3d& point) const {
  point = startPoint();
  return true;
}

bool OdGeCircArc3dImpl::hasEndPoint(OdGePoint3d& point) const {
  point = endPoint();
  return true;
}

// Parameters and on-curve tests

void OdGeCircArc3dImpl::getInterval(OdGeInterval& interval) const {
  interval.set(m_startAng, m_startAng + m_sweep);
}

// An interval lacking a bound is refused and the arc stays as it was. Otherwise the bounds become
// the start and end angles by the rules of setAngles.
bool OdGeCircArc3dImpl::setInterval(const OdGeInterval& interval) {
  if (!interval.isBounded())
    return false;
  setAngles(interval.lowerBound(), interval.upperBound());
  return true;
}

// Projects the point onto the plane of the arc and measures its angle from the reference vector.
// Neither the distance from the centre nor the height above the plane affects the result, so a
// parameter comes back for points off the curve too; isOn makes the real check.
double OdGeCircArc3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const OdGeVector3d unitNormal = m_normal.normal(OdGeContext::tol);
  const OdGeVector3d d = m_center - point;
  // With d pointing from the point to the centre, this is the vector from the centre to the point
  // with its part along the normal removed.
  const OdGeVector3d inPlane = unitNormal * d.dotProduct(unitNormal) - d;
  // A point on the axis through the centre has no angle, so it gets 0, even if 0 lies outside the
  // arc.
  if (inPlane.isZeroLength())
    return 0.0;
  // Whole turns up to the start, then down to the end, each within the band.
  const double param =
      odgeRaiseByPeriods(m_refVec.angleTo(inPlane, unitNormal), m_startAng - kAngleBand, kTwoPi);
  // The order of the two shifts decides what a point off the arc gets. For an arc from 3pi/2 to
  // 5pi/2, a point at angle 0 is raised to 2pi and stays there. A point at angle pi is raised to
  // 3pi, which is past the end, and lowered again to pi, below the start, where the interval test
  // of isOn rejects it.
  return odgeLowerByPeriods(param, m_startAng + m_sweep + kAngleBand, kTwoPi);
}

bool OdGeCircArc3dImpl::isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const {
  OdGeInterval interval(1e-12);
  getInterval(interval);
  const double candidate = paramOf(point, OdGeContext::tol);
  if (!interval.contains(candidate))
    return false;
  // The parameter ignores radius and height, so the point must also match the curve point at that
  // parameter. A point at twice the radius has a valid angle and fails only here.
  if (!evalPoint(candidate).isEqualTo(point, tol))
    return false;
  // Written only on success, so a caller's value survives a negative answer.
  param = candidate;
  return true;
}

bool OdGeCircArc3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  double param = 0.0;
  return isOn(point, param, tol);
}

bool OdGeCircArc3dImpl::isClosed(const OdGeTol& tol) const {
  // Multiplying the missing angle by the radius turns it into a distance along the circle, which
  // can be compared with a point tolerance. The same small gap in the angle may thus close a small
  // arc and leave a large one open.
  return tol.equalPoint() >= m_radius * std::fabs(m_sweep - kTwoPi);
}

double OdGeCircArc3dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  // The result is signed: it is negative when toParam lies below fromParam.
  return (toParam - fromParam) * m_radius;
}

double OdGeCircArc3dImpl::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                        const OdGeTol&) const {
  // The inverse of length: with radius 2, a length of pi moves the parameter by pi/2, up or down
  // by the flag. The result is not held within the arc.
  return positiveParamDir ? datumParam + length / m_radius : datumParam - length / m_radius;
}

// Transformation and reversal

OdGeEntity3dImpl& OdGeCircArc3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  m_center.transformBy(matrix);
  // The old axes are kept because the start direction further down must be built in the
  // untransformed frame, after the members have already changed.
  const OdGeVector3d oldNormal = m_normal;
  const OdGeVector3d oldRefVec = m_refVec;
  m_normal.transformBy(matrix);
  m_refVec.transformBy(matrix);
  m_radius *= matrix.scale();
  // A mirroring reverses the sense of rotation. Turning the normal round makes the arc
  // counter-clockwise about its normal again, so the sweep can stay positive.
  if (matrix.determinant() < 0.0)
    m_normal.negate();
  m_normal.normalize(OdGeContext::tol);
  m_refVec.normalize(OdGeContext::tol);
  // A sweep of whole turns needs no start direction, so the circle is set to begin at its
  // transformed reference vector. A circle that started at another angle gets a new start point by
  // this.
  if (std::fmod(m_sweep, kTwoPi) < kAngleBand) {
    m_startAng = 0.0;
    m_sweep = kTwoPi;
    return *this;
  }
  OdGeVector3d start = oldRefVec;
  start.rotateBy(m_startAng, oldNormal);
  start.transformBy(matrix);
  // Only the start angle is measured anew; the sweep keeps its value. Mirror x for an arc with
  // reference +x, normal +z and start pi/2: the reference becomes -x, the normal -z, and the start
  // direction +y stays. From -x to +y about -z is again pi/2.
  m_startAng = m_refVec.angleTo(start, m_normal);
  return *this;
}

// Runs the same points in the opposite direction. With the normal and the reference vector both
// negated, the point at old angle a lies at pi - a. An arc from 0 to pi/2 becomes one from pi/2 to
// pi, whose start is the old end.
OdGeCurve3dImpl& OdGeCircArc3dImpl::reverseParam() {
  m_normal.negate();
  m_refVec.negate();
  // Both angles are read before setAngles overwrites the members they come from.
  const double start = m_startAng;
  const double end = m_startAng + m_sweep;
  setAngles(kPi - end, kPi - start);
  return *this;
}

// Equality

bool OdGeCircArc3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kCircArc3d)
    return false;
  const auto& arc = static_cast<const OdGeCircArc3dImpl&>(other);
  // Angles are compared as stored, without removing whole turns, so arcs starting at 0 and at 2pi
  // differ although they cover the same points.
  if (std::fabs(m_startAng - arc.m_startAng) > tol.equalPoint() ||
      std::fabs(m_sweep - arc.m_sweep) > tol.equalPoint())
    return false;
  // The comparison is of the definition, not the point set: two equal circles with different
  // reference vectors or opposite normals are unequal.
  return m_center.isEqualTo(arc.m_center, tol) && m_refVec.isEqualTo(arc.m_refVec, tol) &&
         m_normal.isEqualTo(arc.m_normal, tol) &&
         std::fabs(m_radius - arc.m_radius) <= tol.equalVector();
}

// Bounds and sampling

void OdGeCircArc3dImpl::getExtents(OdGeExtents3d& extents) const {
  // The absolute value lets a negative radius take the ellipse route as well. A radius near zero
  // skips the ellipse, and the extents shrink to the centre.
  if (std::fabs(m_radius) > 1e-10) {
    const OdGeEllipArc3dImpl ellipse(*this);
    ellipse.getExtents(extents);
  } else {
    extents.set(m_center, m_center);
  }
}

OdGeBoundBlock3d OdGeCircArc3dImpl::orthoBoundBlock() const {
  OdGeExtents3d extents;
  getExtents(extents);
  return OdGeBoundBlock3d(extents.minPoint(), extents.maxPoint());
}

void OdGeCircArc3dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                           OdGePoint3dArray& points,
                                           OdGeDoubleArray* params) const {
  const OdGeEllipArc3dImpl ellipse(*this);
  // The parameters are handed over unchanged, which relies on the ellipse built from this arc
  // using the same angles as its parameter.
  ellipse.appendSamplePoints(fromParam, toParam, approxEps, points, params);
}

// Tangent line and inside test

bool OdGeCircArc3dImpl::tangent(const OdGePoint3d& point, OdGeLine3dImpl& line, const OdGeTol& tol,
                                OdGeStatus& status) const {
  // The distance is compared with the radius first, and on a mismatch only the status is written;
  // the line keeps its old value.
  const double distance = (point - m_center).length();
  if (std::fabs(distance - m_radius) > tol.equalPoint()) {
    status = distance < m_radius ? kGeStatusPointInside : kGeStatusPointOutside;
    return false;
  }
  OdGeVector3d direction = point - m_center;
  // A quarter turn of the radius vector about the normal gives the tangent, pointing the way the
  // parameter grows. For a centre at the origin, normal +z and point (2,0,0) the direction is
  // (0,2,0).
  direction.rotateBy(kPi / 2.0, m_normal);
  line.set(point, direction);
  status = kGeStatusPointOn;
  return true;
}

bool OdGeCircArc3dImpl::tangent(const OdGePoint3d& point, OdGeLine3dImpl& line,
                                const OdGeTol& tol) const {
  OdGeStatus status = kGeStatusOk;
  return tangent(point, line, tol, status);
}

// Tests against the full disc, whatever the start angle and sweep are. The plane test comes first,
// since distance from the centre alone would accept points above or below the disc.
bool OdGeCircArc3dImpl::isInside(const OdGePoint3d& point, const OdGeTol& tol) const {
  OdGePlaneImpl plane;
  getPlane(plane);
  return plane.isOn(point, tol) && (point - m_center).length() < m_radius + tol.equalPoint();
}

// OdGeCircArc3d

namespace {

// Asks for the general linear kind and not for one exact type, so the intersection methods can
// share it for the various linear entities.
const OdGeLinearEnt3dImpl& linearImpl(const OdGeLinearEnt3d& line) {
  return OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d);
}

const OdGePlanarEntImpl& planarImpl(const OdGePlanarEnt& plane) {
  return OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt);
}

} // namespace

OdGeCircArc3d::OdGeCircArc3d() : OdGeCurve3d(new OdGeCircArc3dImpl()) {}

// Builds a new implementation object from the values of the source, so later changes to one arc do
// not show in the other.
OdGeCircArc3d::OdGeCircArc3d(const OdGeCircArc3d& source)
    : OdGeCurve3d(new OdGeCircArc3dImpl(arcImpl(source))) {}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
    : OdGeCurve3d(new OdGeCircArc3dImpl(center, normal, radius)) {}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal,
                             const OdGeVector3d& refVec, double radius, double startAng,
                             double endAng)
    : OdGeCurve3d(new OdGeCircArc3dImpl(center, normal, refVec, radius, startAng, endAng)) {}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& point1, const OdGePoint3d& point2,
                             const OdGePoint3d& point3)
    : OdGeCurve3d(new OdGeCircArc3dImpl(point1, point2, point3)) {}

OdGeCircArc3d& OdGeCircArc3d::operator=(const OdGeCircArc3d& arc) {
  // The lambda assigns the values of one implementation to the other, not the pointer, so the two
  // arcs stay independent.
  assignTyped(arc, kCircArc3d, [&] { arcImpl(*this) = arcImpl(arc); });
  return *this;
}

OdGePoint3d OdGeCircArc3d::closestPointToPlane(const OdGePlanarEnt& plane,
                                               OdGePoint3d& pointOnPlane,
                                               const OdGeTol& tol) const {
  return arcImpl(*this).closestPointToPlane(planarImpl(plane), pointOnPlane, tol);
}

bool OdGeCircArc3d::intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                                  OdGePoint3d& point2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(linearImpl(line), count, point1, point2, tol);
}

bool OdGeCircArc3d::intersectWith(const OdGeCircArc3d& arc, int& count, OdGePoint3d& point1,
                                  OdGePoint3d& point2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(arcImpl(arc), count, point1, point2, tol);
}

bool OdGeCircArc3d::intersectWith(const OdGePlanarEnt& plane, int& count, OdGePoint3d& point1,
                                  OdGePoint3d& point2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(planarImpl(plane), count, point1, point2, tol);
}

bool OdGeCircArc3d::projIntersectWith(const OdGeLinearEnt3d& line,
                                      const OdGeVector3d& projectDirection, int& count,
                                      OdGePoint3d& pointOnArc1, OdGePoint3d& pointOnArc2,
                                      OdGePoint3d& pointOnLine1, OdGePoint3d& pointOnLine2,
                                      const OdGeTol& tol) const {
  return arcImpl(*this).projIntersectWith(linearImpl(line), projectDirection, count, pointOnArc1,
                                          pointOnArc2, pointOnLine1, pointOnLine2, tol);
}

bool OdGeCircArc3d::tangent(const OdGePoint3d& point, OdGeLine3d& line, const OdGeTol& tol,
                            OdGeStatus& status) const {
  // The result is written straight into the implementation of the caller's line, which is why that
  // object is requested as the exact line kind.
  auto& lineImplRef = OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d);
  return arcImpl(*this).tangent(point, lineImplRef, tol, status);
}

bool OdGeCircArc3d::tangent(const OdGePoint3d& point, OdGeLine3d& line, const OdGeTol& tol) const {
  auto& lineImplRef = OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d);
  return arcImpl(*this).tangent(point, lineImplRef, tol);
}

void OdGeCircArc3d::getPlane(OdGePlane& plane) const {
  // Fills the caller's plane in place, with the arc's centre as its point and the arc's normal as
  // its normal.
  arcImpl(*this).getPlane(OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane));
}

bool OdGeCircArc3d::isInside(const OdGePoint3d& point, const OdGeTol& tol) const {
  return arcImpl(*this).isInside(point, tol);
}

OdGePoint3d OdGeCircArc3d::center() const {
  return arcImpl(*this).center();
}

OdGeVector3d OdGeCircArc3d::normal() const {
  return arcImpl(*this).normal();
}

OdGeVector3d OdGeCircArc3d::refVec() const {
  return arcImpl(*this).refVec();
}

double OdGeCircArc3d::radius() const {
  return arcImpl(*this).radius();
}

double OdGeCircArc3d::startAng() const {
  return arcImpl(*this).startAng();
}

double OdGeCircArc3d::endAng() const {
  return arcImpl(*this).endAng();
}

OdGePoint3d OdGeCircArc3d::startPoint() const {
  return arcImpl(*this).startPoint();
}

OdGePoint3d OdGeCircArc3d::endPoint() const {
  return arcImpl(*this).endPoint();
}

// Like the other setters, returns the arc itself so that calls can be chained.
OdGeCircArc3d& OdGeCircArc3d::setCenter(const OdGePoint3d& center) {
  arcImpl(*this).setCenter(center);
  return *this;
}

// The vectors pass through unnormalized, so callers should give perpendicular unit vectors.
OdGeCircArc3d& OdGeCircArc3d::setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec) {
  arcImpl(*this).setAxes(normal, refVec);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::setRadius(double radius) {
  arcImpl(*this).setRadius(radius);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::setAngles(double startAng, double endAng) {
  arcImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                  double radius) {
  arcImpl(*this).set(center, normal, radius);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                  const OdGeVector3d& refVec, double radius, double startAng,
                                  double endAng) {
  arcImpl(*this).set(center, normal, refVec, radius, startAng, endAng);
  return *this;
}

// Reports points without a circle through the status only; the overload without a status calls the
// error function instead.
OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                  const OdGePoint3d& point3, OdGeStatus& status) {
  arcImpl(*this).set(point1, point2, point3, status);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                  const OdGePoint3d& point3) {
  arcImpl(*this).set(point1, point2, point3);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                  const OdGeCurve3d& curve3, double& param1, double& param2,
                                  double& param3, bool& success) {
  arcImpl(*this).set(curve1, curve2, curve3, param1, param2, param3, success);
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                  double radius, double& param1, double& param2, bool& success) {
  arcImpl(*this).set(curve1, curve2, radius, param1, param2, success);
  return *this;
}
