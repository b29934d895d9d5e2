/*
 * Implements an elliptical arc as a centre, two unit axes, two radii, a start angle and a sweep. A
 * point comes from pointAtAngle, which weighs the axes by the cosine and sine of an ellipse angle;
 * curve parameters count from the start angle, so they run from 0 to the sweep. The direction of
 * travel lies in the handedness of the axes: a minor axis clockwise from the major one makes a
 * clockwise arc. Angles enter through setAngles, which turns an end angle into a sweep. The public
 * class holds no logic and passes its calls to the implementation through arcImpl.
 */
#include "geometry/curves/OdGeEllipArc2d.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipseMath.h"
#include "geometry/curves/OdGeLinearEnt2d.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEllipArc2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/internal/OdGePeriods.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeEllipArc2dImpl)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Below this an arc has no sweep and the curve no length.
constexpr double kZeroSweep = 1e-10;

// Takes a const handle but returns a writable implementation, so getters and setters share it.
// Constness is therefore kept by the public method signatures, not by this helper.
OdGeEllipArc2dImpl& arcImpl(const OdGeEllipArc2d& arc) {
  return OdGeEntityPriv::implAs<OdGeEllipArc2dImpl>(arc, kEllipArc2d);
}

// The angle reduced into [0, 2pi) by whole turns; a value that is not finite stays.
double reduceToTurn(double angle) {
  // Infinity would turn into NaN in the subtraction below, so it is passed through unchanged.
  if (!std::isfinite(angle))
    return angle;
  // floor also handles negative angles: -1 gives floor(-0.159) = -1 and thus 5.283, while 7 gives
  // floor(1.114) = 1 and thus 0.717.
  angle -= std::floor(angle / kTwoPi) * kTwoPi;
  // Rounding can land exactly on the excluded upper end: -1e-20 plus a full turn is stored as 2pi,
  // which becomes 0 here.
  if (angle >= kTwoPi)
    angle -= kTwoPi;
  // Guards the lower end in the same way against a tiny negative remainder.
  if (angle < 0.0)
    angle = 0.0;
  return angle;
}

// The polar angle of v from the axis, counted towards `side` (a vector on the positive side):
// the unsigned angle, negated when v and `side` lie on opposite sides of the axis.
double signedAngleFrom(const OdGeVector2d& axis, const OdGeVector2d& v, const OdGeVector2d& side) {
  // With the axis (1, 0) and side (0, 1), the vector (0, -2) has cross products -2 and 1, so its
  // angle of pi/2 becomes -pi/2. With side (0, -1) it stays pi/2. A vector along the axis line has
  // a zero cross product and keeps its unsigned angle, so the opposite direction gives +pi, not
  // -pi.
  const double angle = axis.angleTo(v);
  const double crossV = axis.crossProduct(v);
  const double crossSide = axis.crossProduct(side);
  return (crossV < 0.0 && crossSide > 0.0) || (crossV > 0.0 && crossSide < 0.0) ? -angle : angle;
}

} // namespace

// OdGeEllipArc2dImpl

bool OdGeEllipArc2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEllipArc2d || OdGeCurve2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeEllipArc2dImpl::type() const {
  return kEllipArc2d;
}

OdGeEntity2dImpl* OdGeEllipArc2dImpl::copy() const {
  return new OdGeEllipArc2dImpl(*this);
}

bool OdGeEllipArc2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  // The exact type must match before the static_cast below.
  if (other.type() != kEllipArc2d)
    return false;
  const auto& arc = static_cast<const OdGeEllipArc2dImpl&>(other);
  // Compares the stored values, not the traced points: arcs whose start angles differ by a whole
  // turn count as different. Centre and angles use the point tolerance, axes and radii the vector
  // tolerance.
  return m_center.isEqualTo(arc.m_center, tol) && m_majorAxis.isEqualTo(arc.m_majorAxis, tol) &&
         m_minorAxis.isEqualTo(arc.m_minorAxis, tol) &&
         std::fabs(m_majorRadius - arc.m_majorRadius) <= tol.equalVector() &&
         std::fabs(m_minorRadius - arc.m_minorRadius) <= tol.equalVector() &&
         std::fabs(m_startAngle - arc.m_startAngle) <= tol.equalPoint() &&
         std::fabs(m_sweep - arc.m_sweep) <= tol.equalPoint();
}

OdGeEntity2dImpl& OdGeEllipArc2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  // Every point is taken from the old state first, because startPoint and endPoint read the
  // members that are overwritten further down.
  OdGePoint2d center = m_center;
  OdGePoint2d start = startPoint();
  OdGePoint2d end = endPoint();
  OdGePoint2d majorVertex = m_center + m_majorAxis * m_majorRadius;
  OdGePoint2d minorVertex = m_center + m_minorAxis * m_minorRadius;
  center.transformBy(matrix);
  start.transformBy(matrix);
  end.transformBy(matrix);
  majorVertex.transformBy(matrix);
  minorVertex.transformBy(matrix);

  // The images of the two semi-axes; their lengths become the new radii.
  const OdGeVector2d m = majorVertex - center;
  const OdGeVector2d n = minorVertex - center;
  OdGeVector2d major = m;
  OdGeVector2d minor = n;
  // The transformation made the minor axis the longer one: the axes swap, keeping the sense.
  if (n.lengthSquared() > m.lengthSquared()) {
    // Swapping alone would flip the handedness, so one vector is negated. For m = (1, 0) and n =
    // (0, 2) the new pair is (0, 2) and (-1, 0), and its cross product is 2, as it was for m and
    // n.
    major = n;
    minor = -m;
  }
  m_center = center;
  // Each call yields the radius and leaves a unit vector behind, so it has to come before the axes
  // are stored. The tiny limit lets very small ellipses keep their directions.
  m_majorRadius = major.normalizeGetLength(1e-300);
  m_minorRadius = minor.normalizeGetLength(1e-300);
  m_majorAxis = major;
  m_minorAxis = minor;

  // On a full ellipse the start and end coincide, so their angles say nothing about the sweep; the
  // stored angles are kept.
  if (std::fabs(m_sweep - kTwoPi) <= kZeroSweep)
    return *this;
  // Turns a polar angle into the angle pointAtAngle expects. With radii 2 and 1 the ratio is 0.5,
  // and a polar angle of 45 degrees becomes about 63.4 degrees.
  const double ratio = m_minorRadius / m_majorRadius;
  const OdGeVector2d ccwSide = m_majorAxis.perpVector();
  double startAngle =
      odgeEllipseParamOfPolarAngle(signedAngleFrom(m_majorAxis, start - center, ccwSide), ratio);
  double endAngle =
      odgeEllipseParamOfPolarAngle(signedAngleFrom(m_majorAxis, end - center, ccwSide), ratio);
  // A mirrored arc runs clockwise: its angles count the other way round. The sense is read from
  // the new axes themselves; after a swap the minor image is parallel to the new major axis and
  // its cross product says nothing.
  if (m_majorAxis.crossProduct(m_minorAxis) < 0.0) {
    startAngle = -startAngle;
    endAngle = -endAngle;
  }
  // Both angles move by the same turn, so their difference stays: -90 and 45 degrees become 270
  // and 405.
  if (startAngle < 0.0) {
    startAngle += kTwoPi;
    endAngle += kTwoPi;
  }
  setAngles(startAngle, endAngle);
  return *this;
}

void OdGeEllipArc2dImpl::getInterval(OdGeInterval& interval) const {
  interval.set(0.0, m_sweep);
}

OdGeCurve2dImpl& OdGeEllipArc2dImpl::reverseParam() {
  // With the minor axis negated, an angle t names the point that was at -t. A start of 30 degrees
  // with a sweep of 60 becomes 270 degrees, which is the old -270 or 90 degrees, the former end.
  // The sweep keeps its value.
  m_minorAxis.negate();
  m_startAngle = kTwoPi - (m_startAngle + m_sweep);
  return *this;
}

// The bounds are exact and inclusive; the tolerance is left unnamed because it plays no part.
bool OdGeEllipArc2dImpl::isOn(double param, const OdGeTol&) const {
  return 0.0 <= param && param <= m_sweep;
}

double OdGeEllipArc2dImpl::paramOf(const OdGePoint2d& point, const OdGeTol&) const {
  // Measuring towards the minor axis makes the angle grow in the arc's own direction, whether that
  // is clockwise or not.
  const double polar = signedAngleFrom(m_majorAxis, point - m_center, m_minorAxis);
  const double angle = odgeEllipseParamOfPolarAngle(polar, m_minorRadius / m_majorRadius);
  double param = angle - m_startAngle;
  if (m_sweep < 0.0)
    param = -param;
  // A point just before the start gets a value close to a full turn, not a small negative one: on
  // a circle, a start of 90 degrees and a point at 45 give 315. A point off the arc can thus get a
  // parameter beyond the sweep.
  return reduceToTurn(param);
}

bool OdGeEllipArc2dImpl::isClosed(const OdGeTol& tol) const {
  // Converts the missing angle into a distance, using the larger radius as the worst case: at
  // radius 100, a gap of 1e-6 radians counts as 1e-4.
  return std::max(m_majorRadius, m_minorRadius) * std::fabs(m_sweep - kTwoPi) <= tol.equalPoint();
}

// An arc is bounded, so the answer is true without any test.
bool OdGeEllipArc2dImpl::hasStartPoint(OdGePoint2d& point) const {
  point = startPoint();
  return true;
}

bool OdGeEllipArc2dImpl::hasEndPoint(OdGePoint2d& point) const {
  point = endPoint();
  return true;
}

OdGePoint2d OdGeEllipArc2dImpl::evalPoint(double param) const {
  return pointAtAngle(m_startAngle + param);
}

double OdGeEllipArc2dImpl::length(double fromParam, double toParam, const OdGeTol& tol) const {
  const OdGeEllipseSpeed speed =
      odgeEllipseSpeed(m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius);
  // The parameters are shifted to ellipse angles first. The absolute value makes the order of the
  // two limits irrelevant.
  return std::fabs(
      speed.length(m_startAngle + fromParam, m_startAngle + toParam, tol.equalPoint()));
}

double OdGeEllipArc2dImpl::paramAtLength(double datumParam, double length, bool forward,
                                         const OdGeTol& tol) const {
  const OdGeEllipseSpeed speed =
      odgeEllipseSpeed(m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius);
  // Here the start angle goes in separately and datumParam stays relative to it, unlike in length.
  // min and max hand over the parameter range in rising order whatever the sign of the sweep.
  return odgeEllipseParamAtLength(speed, m_startAngle, std::min(0.0, m_sweep),
                                  std::max(0.0, m_sweep), datumParam, length, forward,
                                  tol.equalPoint());
}

void OdGeEllipArc2dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                            OdGePoint2dArray& points,
                                            OdGeDoubleArray* params) const {
  if (approxEps <= 0.0)
    approxEps = m_minorRadius / 500.0;
  // Equal limits ask for the whole arc, not for a single point.
  if (fromParam == toParam) {
    fromParam = 0.0;
    toParam = m_sweep;
  }
  const bool clockwise = isClockwise();
  double a0 = m_startAngle + fromParam;
  double a1 = m_startAngle + toParam;
  // The loop below draws in a counter-clockwise frame, where a clockwise arc's minor axis is -y.
  // Since sin(-a) = -sin(a) and cos(-a) = cos(a), negated angles give the same points.
  if (clockwise) {
    a0 = -a0;
    a1 = -a1;
  }
  double count = 1.0;
  // A flat ellipse has no deviation to measure: one chord.
  if (std::fabs(m_minorRadius) > 1e-10) {
    // The allowed deviation is taken relative to the minor radius, and the resulting step is cut
    // into five. With a step of 0.5 a quarter turn needs ceil(1.571 / 0.1) = 16 chords, hence 17
    // points.
    const double step = odgeChordStepAngle(approxEps / m_minorRadius);
    count = std::ceil(std::fabs(a1 - a0) / (step / 5.0));
    // An arc without sweep would give no chords and make the divisions below divide by zero.
    if (count == 0.0)
      count = 1.0;
  }
  // A range no array could hold (or not a number at all) is bad input, not a reason to run
  // out of memory.
  if (!(count < 4294967295.0)) {
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // test stands before the cast because converting a double that does not fit the integer is
    // undefined. Nothing has been appended yet at this point.
    OdGeContext::errorFunc(eInvalidInput);
    return;
  }
  const OdUInt32 n = static_cast<OdUInt32>(count);
  const double angleStep = (a1 - a0) / count;
  // Kept apart from angleStep because on a clockwise arc the two steps have opposite signs.
  const double paramStep = (toParam - fromParam) / count;
  // The frame of the major axis with y a right angle counter-clockwise from it: the negated angles
  // of a clockwise arc land on its points.
  const OdGeVector2d xAxis = m_majorAxis;
  const OdGeVector2d yAxis = m_majorAxis.perpVector();
  // Runs through n inclusive, giving one more point than chords. The strict limit above keeps n
  // below the largest OdUInt32; at that value k <= n would hold forever.
  for (OdUInt32 k = 0; k <= n; ++k) {
    // The last point takes the end angle itself, so accumulated rounding cannot leave a gap at the
    // end.
    const double angle = k == n ? a1 : a0 + angleStep * k;
    const double x = m_majorRadius * std::cos(angle);
    const double y = m_minorRadius * std::sin(angle);
    points.append(m_center + xAxis * x + yAxis * y);
    if (params)
      params->append(k == n ? toParam : fromParam + paramStep * k);
  }
}

bool OdGeEllipArc2dImpl::intersectWith(const OdGeLinearEnt2dImpl& line, int& numInt,
                                       OdGePoint2d& p1, OdGePoint2d& p2, const OdGeTol& tol) const {
  // A degenerate arc is refused before numInt is reset, so on this path numInt, p1 and p2 keep the
  // caller's values.
  if (std::fabs(m_sweep) <= kZeroSweep || m_majorAxis.isZeroLength(tol) ||
      m_minorAxis.isZeroLength(tol) || std::fabs(m_majorRadius) <= tol.equalVector() ||
      std::fabs(m_minorRadius) <= tol.equalVector())
    return false;
  numInt = 0;
  const double eps = tol.equalPoint();
  const double bigR = m_majorRadius;
  const double smallR = m_minorRadius;
  const OdGePoint2d p = line.origin();
  const OdGePoint2d q = p + line.storedDirection();

  OdGePoint2d candidates[2];
  int candidateCount = 0;
  if (p.isEqualTo(q, tol)) {
    candidates[candidateCount++] = p;
  } else if (std::fabs(p.x - q.x) <= eps) {
    if (-(bigR + eps) <= p.x && p.x <= bigR + eps) {
      const double y = smallR * std::sqrt(std::max(0.0, bigR * bigR - p.x * p.x)) / bigR;
      candidates[candidateCount++] = OdGePoint2d(p.x, y);
      if (std::fabs(y) > eps)
        candidates[candidateCount++] = OdGePoint2d(p.x, -y);
    }
  } else if (std::fabs(p.y - q.y) <= eps) {
    if (-(smallR + eps) <= p.y && p.y <= smallR + eps) {
      const double x =
          std::fabs(bigR * std::sqrt(std::max(0.0, 1.0 - p.y * p.y / (smallR * smallR))));
      candidates[candidateCount++] = OdGePoint2d(x, p.y);
      if (std::fabs(x) > eps)
        candidates[candidateCount++] = OdGePoint2d(-x, p.y);
    }
  } else {
    const double slope = (q.y - p.y) / (q.x - p.x);
    const double offset = p.y - slope * p.x;
    double roots[2] = {0.0, 0.0};
    const int kind = odgeSolveQuadratic(roots, smallR * smallR / (bigR * bigR) + slope * slope,
                                        2.0 * slope * offset, offset * offset - smallR * smallR);
    const int rootCount = kind == 2 ? 2 : (kind == 1 || kind == -1) ? 1 : 0;
    for (int i = 0; i < rootCount; ++i)
      candidates[candidateCount++] = OdGePoint2d(roots[i], slope * roots[i] + offset);
  }

  // The candidates the line holds, in order.
  for (int i = 0; i < candidateCount; ++i) {
    if (!line.isOn(candidates[i], tol))
      continue;
    (numInt == 0 ? p1 : p2) = candidates[i];
    ++numInt;
  }
  // Then those on the arc itself.
  if (numInt == 2 && !isOn(p2, tol))
    numInt = 1;
  // p2 has been tested already, so if p1 drops out, a remaining p2 is known to lie on the arc and
  // moves into its place. A single result is therefore found in p1.
  if (numInt > 0 && !isOn(p1, tol)) {
    --numInt;
    if (numInt == 1)
      p1 = p2;
  }
  return numInt > 0;
}

bool OdGeEllipArc2dImpl::isCircular(const OdGeTol& tol) const {
  // Equal radii alone are not enough: with oblique axes the same formula draws an ellipse. The dot
  // product works as a cosine here because the axes are unit vectors.
  return std::fabs(m_majorAxis.dotProduct(m_minorAxis)) <= tol.equalVector() &&
         std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
}

// Tests against the full ellipse and ignores the sweep. The circles of the minor and major radius
// settle most of the plane quickly; only the ring between them needs the exact distance to the
// curve.
bool OdGeEllipArc2dImpl::isInside(const OdGePoint2d& point, const OdGeTol& tol) const {
  const OdGeVector2d toPoint = point - m_center;
  const double distance = toPoint.length();
  if (m_minorRadius + tol.equalPoint() > distance)
    return true;
  if (m_majorRadius + tol.equalPoint() <= distance)
    return false;
  // The unsigned angle is enough, since both halves beside the major axis mirror each other. For
  // radii 2 and 1 and the point (0.8, 0.8), the distance is 1.131 and the reach 1.265, so the
  // point is inside.
  const double angle =
      odgeEllipseParamOfPolarAngle(toPoint.angleTo(m_majorAxis), m_minorRadius / m_majorRadius);
  const double reach = (m_majorAxis * (m_majorRadius * std::cos(angle)) +
                        m_minorAxis * (m_minorRadius * std::sin(angle)))
                           .length();
  return reach + tol.equalPoint() > distance;
}

OdGePoint2d OdGeEllipArc2dImpl::center() const {
  return m_center;
}

double OdGeEllipArc2dImpl::minorRadius() const {
  return m_minorRadius;
}

double OdGeEllipArc2dImpl::majorRadius() const {
  return m_majorRadius;
}

OdGeVector2d OdGeEllipArc2dImpl::minorAxis() const {
  return m_minorAxis;
}

OdGeVector2d OdGeEllipArc2dImpl::majorAxis() const {
  return m_majorAxis;
}

double OdGeEllipArc2dImpl::startAng() const {
  // With a positive sweep the stored angle comes back unreduced, so setAngles(7, 8) reports 7.
  // Otherwise it is mirrored and brought into one turn: 1 becomes 5.283.
  return m_sweep > 0.0 ? m_startAngle : reduceToTurn(-m_startAngle);
}

double OdGeEllipArc2dImpl::endAng() const {
  // Not reduced, so it can pass a full turn: a start of 350 degrees with a sweep of 20 ends at
  // 370.
  return startAng() + m_sweep;
}

OdGePoint2d OdGeEllipArc2dImpl::startPoint() const {
  return evalPoint(0.0);
}

OdGePoint2d OdGeEllipArc2dImpl::endPoint() const {
  return evalPoint(m_sweep);
}

bool OdGeEllipArc2dImpl::isClockwise() const {
  // Read from the axes, not from the sign of the sweep, so negating one axis, as reverseParam
  // does, is enough to flip it.
  return m_majorAxis.crossProduct(m_minorAxis) < 0.0;
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::setCenter(const OdGePoint2d& center) {
  m_center = center;
  return *this;
}

// The value is stored as given. Keep it no larger than the major radius, since isInside treats the
// minor radius as that of the inner circle.
OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::setMinorRadius(double radius) {
  m_minorRadius = radius;
  return *this;
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::setMajorRadius(double radius) {
  m_majorRadius = radius;
  return *this;
}

// Only the directions count; the lengths of the vectors are dropped and the radii stay. The axes
// are not made perpendicular, and the angles now refer to the new axes.
OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::setAxes(const OdGeVector2d& majorAxis,
                                                const OdGeVector2d& minorAxis) {
  m_majorAxis = majorAxis;
  m_majorAxis.normalize(OdGeContext::tol);
  m_minorAxis = minorAxis;
  m_minorAxis.normalize(OdGeContext::tol);
  return *this;
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::setAngles(double startAngle, double endAngle) {
  // Lifts an end angle that lies below the start by whole turns before the sweep is taken: 300 and
  // 30 degrees become 300 and 390, a sweep of 90. The start angle is stored unreduced.
  endAngle = odgeRaiseByPeriods(endAngle, startAngle, kTwoPi);
  m_startAngle = startAngle;
  m_sweep = endAngle - startAngle;
  return *this;
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::set(const OdGeCircArc2dImpl& arc) {
  m_center = arc.center();
  // The axes are fixed to x and y instead of the circle's reference vector, so the direction of
  // that vector has to be added to both angles.
  m_majorAxis = OdGeVector2d(1.0, 0.0);
  m_minorAxis = OdGeVector2d(0.0, 1.0);
  m_majorRadius = m_minorRadius = arc.radius();
  double refAngle = arc.refVec().angle();
  // The angles of a clockwise arc read clockwise from its reference vector.
  if (arc.isClockwise()) {
    // The minor axis points down so that angles count clockwise, and the reference angle changes
    // sign with it. A reference vector at 90 degrees gives -90, which measured clockwise from x is
    // again (0, 1).
    m_minorAxis = OdGeVector2d(0.0, -1.0);
    refAngle = -refAngle;
  }
  return setAngles(arc.startAng() + refAngle, arc.endAng() + refAngle);
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::set(const OdGePoint2d& center,
                                            const OdGeVector2d& majorAxis,
                                            const OdGeVector2d& minorAxis, double majorRadius,
                                            double minorRadius, double startAngle,
                                            double endAngle) {
  m_center = center;
  m_majorAxis = majorAxis;
  m_minorAxis = minorAxis;
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  // Uses zeroTol where setAxes uses the general tolerance, so the two can differ for very short
  // axis vectors.
  m_majorAxis.normalize(OdGeContext::zeroTol);
  m_minorAxis.normalize(OdGeContext::zeroTol);
  return setAngles(startAngle, endAngle);
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::set(const OdGePoint2d& center,
                                            const OdGeVector2d& majorAxis,
                                            const OdGeVector2d& minorAxis, double majorRadius,
                                            double minorRadius) {
  m_center = center;
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  setAxes(majorAxis, minorAxis);
  // A complete ellipse is stored as a sweep of one turn, which is what isClosed and transformBy
  // look for.
  return setAngles(0.0, kTwoPi);
}

void OdGeEllipArc2dImpl::getGeomExtents(OdGeExtents2d& extents) const {
  // Starts from fresh extents, so whatever the caller's object held is discarded.
  extents = OdGeExtents2d();
  addExtents(extents);
}

// The angle is the ellipse's own parameter, not the polar angle: with radii 2 and 1, 45 degrees
// gives (1.414, 0.707), seen from the centre at about 26.6 degrees.
OdGePoint2d OdGeEllipArc2dImpl::pointAtAngle(double angle) const {
  return m_center + m_majorAxis * (m_majorRadius * std::cos(angle)) +
         m_minorAxis * (m_minorRadius * std::sin(angle));
}

OdGePoint2d OdGeEllipArc2dImpl::pointAlongSweep(double param) const {
  // The parameter counts away from the start whichever sign the sweep has: with a negative sweep,
  // a start of 90 degrees and a parameter of 30 give 60. paramOf uses the same convention.
  return pointAtAngle(m_sweep < 0.0 ? m_startAngle - param : m_startAngle + param);
}

// OdGeEllipArc2d

OdGeEllipArc2d::OdGeEllipArc2d() : OdGeCurve2d(new OdGeEllipArc2dImpl()) {}

// Builds a new implementation from the source's, so later changes to one arc do not reach the
// other.
OdGeEllipArc2d::OdGeEllipArc2d(const OdGeEllipArc2d& source)
    : OdGeCurve2d(new OdGeEllipArc2dImpl(arcImpl(source))) {}

// The delegated default constructor creates the implementation first, and set needs it to write
// into.
OdGeEllipArc2d::OdGeEllipArc2d(const OdGeCircArc2d& arc) : OdGeEllipArc2d() {
  set(arc);
}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                               const OdGeVector2d& minorAxis, double majorRadius,
                               double minorRadius)
    : OdGeEllipArc2d() {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                               const OdGeVector2d& minorAxis, double majorRadius,
                               double minorRadius, double startAng, double endAng)
    : OdGeEllipArc2d() {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

OdGeEllipArc2d& OdGeEllipArc2d::operator=(const OdGeEllipArc2d& arc) {
  OdGeEntity2d::operator=(arc);
  return *this;
}

// The line may be any entity of the linear kind, and its own isOn decides which points lie within
// its bounds.
bool OdGeEllipArc2d::intersectWith(const OdGeLinearEnt2d& line, int& numInt, OdGePoint2d& p1,
                                   OdGePoint2d& p2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt2dImpl>(line, kLinearEnt2d), numInt, p1, p2, tol);
}

bool OdGeEllipArc2d::isCircular(const OdGeTol& tol) const {
  return arcImpl(*this).isCircular(tol);
}

bool OdGeEllipArc2d::isInside(const OdGePoint2d& point, const OdGeTol& tol) const {
  return arcImpl(*this).isInside(point, tol);
}

OdGePoint2d OdGeEllipArc2d::center() const {
  return arcImpl(*this).center();
}

double OdGeEllipArc2d::minorRadius() const {
  return arcImpl(*this).minorRadius();
}

double OdGeEllipArc2d::majorRadius() const {
  return arcImpl(*this).majorRadius();
}

OdGeVector2d OdGeEllipArc2d::minorAxis() const {
  return arcImpl(*this).minorAxis();
}

OdGeVector2d OdGeEllipArc2d::majorAxis() const {
  return arcImpl(*this).majorAxis();
}

double OdGeEllipArc2d::startAng() const {
  return arcImpl(*this).startAng();
}

double OdGeEllipArc2d::endAng() const {
  return arcImpl(*this).endAng();
}

OdGePoint2d OdGeEllipArc2d::startPoint() const {
  return arcImpl(*this).startPoint();
}

OdGePoint2d OdGeEllipArc2d::endPoint() const {
  return arcImpl(*this).endPoint();
}

bool OdGeEllipArc2d::isClockwise() const {
  return arcImpl(*this).isClockwise();
}

// Like the setters that follow, it returns the arc itself, so calls can be chained.
OdGeEllipArc2d& OdGeEllipArc2d::setCenter(const OdGePoint2d& center) {
  arcImpl(*this).setCenter(center);
  return *this;
}

// When both radii change, choose the order so that the minor one does not exceed the major one in
// between: from 5 and 3 to 10 and 8, set the major radius first.
OdGeEllipArc2d& OdGeEllipArc2d::setMinorRadius(double radius) {
  arcImpl(*this).setMinorRadius(radius);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::setMajorRadius(double radius) {
  arcImpl(*this).setMajorRadius(radius);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::setAxes(const OdGeVector2d& majorAxis,
                                        const OdGeVector2d& minorAxis) {
  arcImpl(*this).setAxes(majorAxis, minorAxis);
  return *this;
}

// Angles are in radians, measured from the major axis towards the minor axis.
OdGeEllipArc2d& OdGeEllipArc2d::setAngles(double startAng, double endAng) {
  arcImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::set(const OdGeCircArc2d& arc) {
  arcImpl(*this).set(OdGeEntityPriv::implAs<OdGeCircArc2dImpl>(arc, kCircArc2d));
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                    const OdGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius) {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                    const OdGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius, double startAng, double endAng) {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
  return *this;
}

// Unlike getGeomExtents, this does not reset the caller's extents first.
void OdGeEllipArc2d::addExtents(OdGeExtents2d& extents) const {
  arcImpl(*this).addExtents(extents);
}

void OdGeEllipArc2d::getGeomExtents(OdGeExtents2d& extents) const {
  arcImpl(*this).getGeomExtents(extents);
}
