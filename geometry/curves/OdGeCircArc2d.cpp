/*
 * Implements a circular arc held as a centre, a radius, a unit reference vector, a start angle
 * counted from that vector and a signed sweep. The sign of the sweep is the sense of the arc,
 * positive for counter-clockwise, and the parameter is the angle travelled from the start, from 0
 * to the sweep's absolute value. The set methods build these fields from points, bulges, angles or
 * tangent curves, and evaluation, intersection, sampling and extents work from them. The tangent
 * constructions reuse the intersection code on helper circles and shifted lines to find the new
 * centre. The public class at the end forwards to the implementation.
 */
#include "geometry/curves/OdGeCircArc2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeCircArc2dImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Fixed thresholds of the arc constructions, not tolerances.
constexpr double kNegligible = 1e-10;
// Reference vectors this short are left as they are instead of being normalised.
constexpr double kUnnormalisableLength = 1e-300;

// Gives a modifiable implementation even for a const arc, so getters and setters of the public
// class share this one helper.
OdGeCircArc2dImpl& arcImpl(const OdGeCircArc2d& arc) {
  return OdGeEntityPriv::implAs<OdGeCircArc2dImpl>(arc, kCircArc2d);
}

// Asks only for the general curve kind; the set method that takes two curves tells arcs from
// linear entities itself.
OdGeCurve2dImpl& curveImpl(const OdGeCurve2d& curve) {
  return OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve, kCurve2d);
}

// Into [0, 2pi).
double reduceAngle(double angle) {
  // Floor rather than truncation brings negative angles up: -pi/2 gives floor(-0.25) = -1, so one
  // turn is added and the result is 3pi/2. Exactly 2pi becomes 0.
  return angle - std::floor(angle / kTwoPi) * kTwoPi;
}

OdGeVector2d turned(const OdGeVector2d& vector, double angle) {
  OdGeVector2d result = vector;
  return result.rotateBy(angle);
}

// The unit vector; a zero vector stays zero.
OdGeVector2d unitOf(const OdGeVector2d& vector) {
  OdGeVector2d unit = vector;
  unit.normalizeGetLength(0.0);
  return unit;
}

// The unit vector turned counter-clockwise by a right angle.
OdGeVector2d unitPerpendicular(const OdGeVector2d& direction) {
  return unitOf(direction.perpVector());
}

// The angle from `from` to `to`, between 0 and pi, negative when `to` is clockwise of `from` or
// on its line behind it.
double signedAngle(const OdGeVector2d& from, const OdGeVector2d& to) {
  // Seen from (1, 0), the vector (0, 1) gives pi/2 and (0, -1) gives -pi/2. The opposite vector
  // (-1, 0) has a zero cross product and so gives -pi.
  const double angle = from.angleTo(to);
  return from.crossProduct(to) <= 0.0 ? -angle : angle;
}

// A copy of a linear entity moved by the vector.
std::unique_ptr<OdGeLinearEnt2dImpl> movedCopy(const OdGeLinearEnt2dImpl& line,
                                               const OdGeVector2d& offset) {
  // The line passed in is const, so the shift is made on a copy, owned from the start. Callers
  // treat a null result as a failed construction.
  std::unique_ptr<OdGeEntity2dImpl> copied(line.copy());
  if (!copied)
    return nullptr;
  copied->translateBy(offset);
  return std::unique_ptr<OdGeLinearEnt2dImpl>(static_cast<OdGeLinearEnt2dImpl*>(copied.release()));
}

// Angular step of the sampler for the ratio of the approximation tolerance to the radius.
double samplingStep(double ratio) {
  // A chord spanning the angle t leaves its arc by radius * (1 - cos(t / 2)), so the tolerated
  // step is 2 * acos(1 - ratio). Without a positive ratio a fixed step of 32 to the full turn is
  // used.
  if (ratio <= 0.0)
    return kPi / 16.0;
  // Bounds the work for very fine tolerances at 1000 steps a turn, about where the formula stands
  // at this ratio: 2 * acos(1 - 5e-6) is 0.00632 against 0.00628.
  if (ratio < 5e-6)
    return kTwoPi / 1000.0;
  // From here on 1 - ratio would leave the domain of acos.
  if (ratio >= 2.0)
    return kPi / 2.0;
  // A ratio of 0.01 gives a step of about 0.283, or 23 steps for a full circle. The cap of pi/4
  // takes over at a ratio of about 0.076.
  return std::min(2.0 * std::acos(1.0 - ratio), kPi / 4.0);
}

} // namespace

// OdGeCircArc2dImpl

OdGeCircArc2dImpl::OdGeCircArc2dImpl(const OdGePoint2d& center, double radius)
    : m_center(center), m_radius(radius) {}

// Goes through the bulge form of set, which assigns no field when it rejects the input.
OdGeCircArc2dImpl::OdGeCircArc2dImpl(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint,
                                     double value, bool isBulgeHeight) {
  set(startPoint, endPoint, value, isBulgeHeight);
}

bool OdGeCircArc2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kCircArc2d || OdGeCurve2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeCircArc2dImpl::type() const {
  return kCircArc2d;
}

OdGeEntity2dImpl* OdGeCircArc2dImpl::copy() const {
  return new OdGeCircArc2dImpl(*this);
}

// Compares the stored description, not the points covered: an arc starting at pi/2 from (1, 0)
// differs from the same arc starting at 0 from (0, 1). The type check makes the cast below valid.
bool OdGeCircArc2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  const auto& arc = static_cast<const OdGeCircArc2dImpl&>(other);
  return std::fabs(m_startAngle - arc.m_startAngle) <= tol.equalPoint() &&
         std::fabs(m_sweep - arc.m_sweep) <= tol.equalPoint() &&
         m_center.isEqualTo(arc.m_center, tol) && m_refVec.isEqualTo(arc.m_refVec, tol) &&
         std::fabs(m_radius - arc.m_radius) <= tol.equalVector();
}

OdGeEntity2dImpl& OdGeCircArc2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  m_center.transformBy(matrix);
  m_refVec.transformBy(matrix);
  // The matrix may have scaled the reference vector; it goes back to unit length because the scale
  // belongs in the radius. A single factor for the radius presumes equal scaling in all
  // directions.
  m_refVec.normalize(OdGeContext::zeroTol);
  m_radius *= matrix.scale();
  // A mirroring matrix keeps the points and reverses the sense.
  const OdGeVector2d xImage = matrix * OdGeVector2d::kXAxis;
  const OdGeVector2d yImage = matrix * OdGeVector2d::kYAxis;
  // The images of the axes turn clockwise when the matrix mirrors. Mirrored in the x axis, a start
  // at pi/2 from (1, 0) moves from the top of the circle to the bottom, which is -pi/2 from the
  // unchanged reference vector.
  if (xImage.crossProduct(yImage) < 0.0) {
    m_startAngle = -m_startAngle;
    m_sweep = -m_sweep;
  }
  return *this;
}

// The angle of the point from the start, taken in the arc's sense, must lie within the sweep
// widened by the angle of equalPoint on the circle at both ends.
bool OdGeCircArc2dImpl::isOn(const OdGePoint2d& point, const OdGeTol& tol) const {
  const OdGeVector2d offset = point - m_center;
  if (std::fabs(offset.length() - m_radius) > tol.equalPoint())
    return false;
  // An arc shrunk to its centre has no usable angles, and the margin below would divide by a
  // radius near zero.
  if (std::fabs(m_radius) <= tol.equalVector())
    return true;
  // A distance along the circle becomes an angle by dividing by the radius: 0.001 on a radius of
  // 10 is 0.0001.
  const double margin = tol.equalPoint() / m_radius;
  const double angle = signedAngle(m_refVec, offset);
  const double turn =
      m_sweep > 0.0 ? reduceAngle(angle - m_startAngle) : reduceAngle(m_startAngle - angle);
  // The second test catches points just before the start, whose turn has been reduced to almost
  // 2pi rather than to a small negative value.
  return turn <= std::fabs(m_sweep) + margin || turn >= kTwoPi - margin;
}

void OdGeCircArc2dImpl::getInterval(OdGeInterval& interval) const {
  // The parameter counts from the start in the arc's own sense, so the interval begins at 0 for
  // clockwise arcs too, whatever the start angle is.
  interval.set(0.0, std::fabs(m_sweep));
}

OdGeCurve2dImpl& OdGeCircArc2dImpl::reverseParam() {
  // The old end becomes the start. A start at 0 with sweep pi/2 turns into a start at pi/2 with
  // sweep -pi/2, covering the same points. The start has to be updated while the sweep still has
  // its old sign.
  m_startAngle = reduceAngle(m_startAngle + m_sweep);
  m_sweep = -m_sweep;
  return *this;
}

double OdGeCircArc2dImpl::paramOf(const OdGePoint2d& point, const OdGeTol&) const {
  // Inverts evalPoint(). Only the direction from the centre counts, so a point off the circle gets
  // the parameter of its radial projection. The result is not limited to the sweep, and the line
  // intersection relies on that to tell points off the arc.
  double angle = signedAngle(m_refVec, point - m_center) - m_startAngle;
  if (m_sweep < 0.0)
    angle = -angle;
  // Lifts the angle by whole turns until it is no longer negative. With the start at pi/2 from (1,
  // 0), the bottom of a counter-clockwise circle gives -pi/2 - pi/2 = -pi, which becomes pi.
  if (angle < 0.0)
    angle += (std::floor(std::fabs(angle) / kTwoPi) + 1.0) * kTwoPi;
  else if (angle >= kTwoPi)
    angle -= kTwoPi;
  return angle;
}

bool OdGeCircArc2dImpl::isClosed(const OdGeTol& tol) const {
  // The angle missing from a full turn is measured as a length on the circle, so the same gap may
  // be closed on a small arc and open on a large one. A zero radius counts as closed.
  return std::fabs(std::fabs(m_sweep) - kTwoPi) * m_radius <= tol.equalPoint();
}

bool OdGeCircArc2dImpl::area(double startParam, double endParam, double& value,
                             const OdGeTol&) const {
  // The area lies between the arc and its chord, not the sector to the centre. With radius 2 and a
  // turn of pi it is 4 * (pi - 0) / 2 = 2pi, half the disc.
  double turn = std::fabs(endParam - startParam);
  if (turn > kTwoPi)
    turn -= std::trunc(turn / kTwoPi) * kTwoPi;
  // An empty range, or one of several whole turns, stands for the arc's own sweep.
  if (std::fabs(turn) <= kNegligible)
    turn = m_sweep;
  value = m_radius * m_radius * (turn - std::sin(turn)) / 2.0;
  return true;
}

OdGeBoundBlock2d OdGeCircArc2dImpl::boundBlock() const {
  OdGeBoundBlock2d block;
  // A closed arc has no chord to build on: the box of the whole circle.
  if (isClosed(OdGeContext::tol)) {
    const OdGeVector2d corner(m_radius, m_radius);
    block.set(m_center - corner, m_center + corner);
    return block;
  }
  const OdGePoint2d start = startPoint();
  const OdGePoint2d end = endPoint();
  const OdGeVector2d chord = end - start;
  const OdGePoint2d chordMiddle((start.x + end.x) * 0.5, (start.y + end.y) * 0.5);
  const double turn = std::fabs(m_sweep);
  // For a half circle the chord's middle is the centre, so the vector between them has no
  // direction to build on. The start radius turned by a quarter in the arc's sense gives the
  // second side instead.
  if (std::fabs(turn - kPi) <= kNegligible) {
    const OdGeVector2d bulge = turned(start - m_center, m_sweep > 0.0 ? kPi / 2.0 : -kPi / 2.0);
    block.set(start, chord, bulge);
  } else if (turn < kPi) {
    // Up to half a turn the arc stays between its chord and the parallel through its highest
    // point. With radius 5 and the chord 3 from the centre, the second side is 5 - 3 = 2 long.
    const OdGeVector2d toMiddle = chordMiddle - m_center;
    const OdGeVector2d sagitta = unitOf(toMiddle) * (m_radius - toMiddle.length());
    block.set(start, chord, sagitta);
  } else {
    // The chord is extended to the diameter; the second side reaches across the centre.
    const double chordLength = chord.length();
    // With radius 5 and a chord of 8, each end is extended by 1 to reach the diameter of 10, and
    // the second side is 3 + 5 = 8 long, from the chord across the centre to the far side.
    const OdGeVector2d along = unitOf(chord);
    const OdGeVector2d extension = along * (m_radius - chordLength / 2.0);
    const OdGePoint2d base = start - extension;
    const OdGeVector2d acrossCentre = m_center - chordMiddle;
    block.set(base, (end + extension) - base,
              unitOf(acrossCentre) * (acrossCentre.length() + m_radius));
  }
  return block;
}

bool OdGeCircArc2dImpl::hasStartPoint(OdGePoint2d& point) const {
  point = startPoint();
  return true;
}

bool OdGeCircArc2dImpl::hasEndPoint(OdGePoint2d& point) const {
  point = endPoint();
  return true;
}

OdGePoint2d OdGeCircArc2dImpl::evalPoint(double param) const {
  // The parameter is added or subtracted according to the sense: from a start at 0, parameter pi/2
  // on a clockwise arc is the angle -pi/2. It isn't checked against the interval, so larger values
  // run on round the circle.
  const double angle = m_sweep < 0.0 ? m_startAngle - param : m_startAngle + param;
  return m_center + turned(m_refVec, angle) * m_radius;
}

void OdGeCircArc2dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                           OdGePoint2dArray& points,
                                           OdGeDoubleArray* params) const {
  // Two zero parameters stand for the whole arc and not for an empty range.
  const bool wholeArc = fromParam == 0.0 && toParam == 0.0;
  double firstAngle = m_startAngle;
  double turn = m_sweep;
  if (!wholeArc) {
    const bool counterClockwise = m_sweep >= 0.0;
    // Parameters count in the arc's sense, so for a clockwise arc they are turned into decreasing
    // angles here and the turn becomes negative.
    firstAngle = counterClockwise ? m_startAngle + fromParam : m_startAngle - fromParam;
    turn = counterClockwise ? toParam - fromParam : fromParam - toParam;
  }
  int steps = 1;
  if (std::fabs(m_radius) > kNegligible) {
    // Rounded up so that no step exceeds the allowed one. A quarter circle at a tolerance of 0.01
    // of the radius needs (pi/2) / 0.283 = 5.55, hence 6 steps and 7 points.
    steps = static_cast<int>(std::ceil(std::fabs(turn) / samplingStep(approxEps / m_radius)));
    // An empty turn would leave zero steps and a division by zero below.
    if (steps == 0)
      steps = 1;
  }
  // One rotation, applied again and again.
  const double stepAngle = turn / steps;
  const double cosine = std::cos(stepAngle);
  const double sine = std::sin(stepAngle);
  OdGeVector2d radial = turned(m_refVec, firstAngle) * m_radius;
  for (int k = 0; k <= steps; ++k) {
    points.append(m_center + radial);
    // Both coordinates are computed from the old vector before set() stores them. Sine and cosine
    // are evaluated once for all steps, so rounding adds up and the last point can differ slightly
    // from endPoint().
    radial.set(cosine * radial.x - sine * radial.y, cosine * radial.y + sine * radial.x);
  }
  if (!params)
    return;
  const double firstParam = wholeArc ? 0.0 : fromParam;
  const double lastParam = wholeArc ? std::fabs(m_sweep) : toParam;
  // One parameter for each point, evenly spaced. The last is appended separately so that it equals
  // the end of the range exactly.
  for (int k = 0; k < steps; ++k)
    params->append(firstParam + (lastParam - firstParam) * k / steps);
  params->append(lastParam);
}

bool OdGeCircArc2dImpl::intersectWith(const OdGeCircArc2dImpl& arc, int& count, OdGePoint2d& point1,
                                      OdGePoint2d& point2, const OdGeTol& tol) const {
  count = 0;
  // Both points are reset, so a caller finds the origin in whichever is not filled.
  point1 = OdGePoint2d::kOrigin;
  point2 = OdGePoint2d::kOrigin;
  const double radiusA = m_radius;
  const double radiusB = arc.m_radius;
  const OdGeVector2d between = arc.m_center - m_center;
  const double distanceSqrd = between.lengthSquared();
  // Squared lengths compared with the linear tolerance.
  const double e = tol.equalVector();
  // Coinciding circles share no separate points to return, so they count as not intersecting.
  if (std::fabs(distanceSqrd) <= e && std::fabs(radiusA - radiusB) <= e)
    return false;
  const double outer = (radiusA + radiusB) * (radiusA + radiusB);
  const double inner = (radiusA - radiusB) * (radiusA - radiusB);
  // The circles miss each other when the centres are further apart than the sum of the radii or
  // closer than their difference.
  if (distanceSqrd - outer > e || distanceSqrd - inner < -e)
    return false;

  OdGePoint2d candidates[2];
  int candidateCount = 1;
  // Touching from outside: the contact divides the line of centres by the radii. Radii 3 and 2 at
  // distance 5 put it 3/5 of the way along.
  if (outer <= distanceSqrd) {
    candidates[0] = m_center + between * (radiusA / (radiusA + radiusB));
  } else if (distanceSqrd <= inner) {
    // Touching from inside: radii 5 and 3 at distance 2 give the factor 5 / 2, a point 5 from this
    // centre. Equal radii reach this branch only with equal centres, which were turned away above,
    // so the difference is not zero.
    candidates[0] = m_center + between * (radiusA / (radiusA - radiusB));
  } else {
    // k and w are fractions of the distance between the centres, along it and across it. Two radii
    // of 5 at distance 8 give k = 0.5 and w = sqrt(25/64 - 1/4) = 0.375, so the points lie 4 along
    // and 3 to each side.
    const double k = ((radiusA * radiusA - radiusB * radiusB) / distanceSqrd + 1.0) / 2.0;
    const OdGePoint2d middle = m_center + between * k;
    const double w = std::sqrt(radiusA * radiusA / distanceSqrd - k * k);
    const OdGeVector2d across(between.y, -between.x);
    // Taken last first.
    candidates[0] = middle + across * w;
    candidates[1] = middle - across * w;
    candidateCount = 2;
  }
  for (int i = 0; i < candidateCount; ++i) {
    // The formulas above work on whole circles; a candidate counts only if both sweeps contain it.
    if (!isOn(candidates[i], tol) || !arc.isOn(candidates[i], tol))
      continue;
    (count == 0 ? point1 : point2) = candidates[i];
    ++count;
  }
  return count > 0;
}

bool OdGeCircArc2dImpl::intersectWith(const OdGeLinearEnt2dImpl& line, int& count,
                                      OdGePoint2d& point1, OdGePoint2d& point2,
                                      const OdGeTol& tol) const {
  count = 0;
  const OdGeTol& global = OdGeContext::tol;
  OdGePoint2d q;
  OdGePoint2d s;
  // Something that lacks either end is handled as a line, and a start point already stored in q is
  // overwritten below.
  const bool isSegment = line.hasStartPoint(q) && line.hasEndPoint(s);
  if (isSegment) {
    if (q.isEqualTo(s, global))
      return false;
    // A disc is convex, so a segment with both ends in it cannot leave it.
    if (isInside(q, global) && isInside(s, global))
      return false;
  } else {
    // Lines and rays alike: the whole carrier line.
    q = line.basePoint();
    // A second point at some distance along the line, to get coefficients from; it coincides with
    // q when there is no direction.
    s = q + line.direction() * 10.0;
    if (q.isEqualTo(s, global))
      return false;
  }
  // a·x + b·y + c = 0 through q and s, taken about the centre.
  const double a = s.y - q.y;
  const double b = q.x - s.x;
  // With x and y counted from the centre the line is a·x + b·y + d = 0, which keeps the centre out
  // of the quadratic.
  const double d = a * (m_center.x - q.x) + b * (m_center.y - q.y);
  // Eliminates the coordinate with the larger coefficient, so the division below is by the larger
  // of a and b. It is not zero because q and s differ.
  const bool solveForY = std::fabs(a) >= std::fabs(b);
  const double k = solveForY ? b : a;
  const double kSqrdOther = solveForY ? a * a : b * b;
  const double sumSqrd = a * a + b * b;
  const double m = 2.0 * d * k;
  // Discriminant of sumSqrd·u² + m·u + (d² - kSqrdOther·r²) = 0. About the origin with radius 5,
  // the line from (-10, 3) to (10, 3) gives a = 0, b = -20, d = 60 and a root of 3200, so x =
  // ±3200 / 800 = ±4 and y = 3.
  const double discriminant = m * m - 4.0 * sumSqrd * (d * d - kSqrdOther * m_radius * m_radius);
  if (discriminant < 0.0)
    return false;
  const double root = std::sqrt(discriminant);
  OdGePoint2d candidates[2];
  for (int i = 0; i < 2; ++i) {
    const double solved = (-m + (i == 0 ? -root : root)) / (2.0 * sumSqrd);
    const OdGeVector2d offset = solveForY ? OdGeVector2d((-d - b * solved) / a, solved)
                                          : OdGeVector2d(solved, (-d - a * solved) / b);
    candidates[i] = m_center + offset;
  }
  const double chord = (s - q).length();
  int accepted = 0;
  for (const OdGePoint2d& candidate : candidates) {
    // The roots belong to the whole circle; a parameter beyond the sweep lies in the part the arc
    // leaves out.
    if (!(paramOf(candidate, global) < std::fabs(m_sweep)))
      continue;
    // On the segment the distances to both ends add up to its length. A point 2 beyond the end of
    // a segment of length 10 gives 12 + 2 - 10 = 4 and is dropped.
    if (isSegment &&
        !((candidate - q).length() + (candidate - s).length() - chord < tol.equalPoint()))
      continue;
    (accepted == 0 ? point1 : point2) = candidate;
    ++accepted;
  }
  if (accepted == 0)
    return false;
  // Where the line touches the circle both roots give the same point, which is then counted once.
  count = candidates[0].isEqualTo(candidates[1], tol) ? 1 : accepted;
  return true;
}

bool OdGeCircArc2dImpl::tangent(const OdGePoint2d& point, OdGeLine2dImpl& line, const OdGeTol& tol,
                                OdGeStatus& status) const {
  const OdGeVector2d offset = point - m_center;
  const double offsetLength = offset.length();
  // The point is tested against the whole circle, whatever the sweep, and has to lie on it within
  // tol. Otherwise the status tells on which side it is and the line is left unchanged.
  const double difference = offsetLength - m_radius;
  if (difference < -tol.equalPoint() || difference > tol.equalPoint()) {
    status = offsetLength < m_radius ? kGeStatusPointInside : kGeStatusPointOutside;
    return false;
  }
  // The tangent runs through the given point at a right angle to its radius.
  line.set(point, offset.perpVector());
  status = kGeStatusPointOn;
  return true;
}

bool OdGeCircArc2dImpl::tangent(const OdGePoint2d& point, OdGeLine2dImpl& line,
                                const OdGeTol& tol) const {
  OdGeStatus status = kGeStatusOk;
  return tangent(point, line, tol, status);
}

bool OdGeCircArc2dImpl::isInside(const OdGePoint2d& point, const OdGeTol& tol) const {
  // Tests the full disc, not the sector of the arc. The tolerance widens it, so points on the
  // circle count as inside.
  return (point - m_center).length() < m_radius + tol.equalPoint();
}

OdGePoint2d OdGeCircArc2dImpl::center() const {
  return m_center;
}

double OdGeCircArc2dImpl::radius() const {
  return m_radius;
}

double OdGeCircArc2dImpl::startAng() const {
  // For a clockwise arc the stored angle is the negative of the angle counted clockwise, so it is
  // negated back: set() with a start of pi/2 stores -pi/2, and this returns pi/2.
  return m_sweep > 0.0 ? m_startAngle : reduceAngle(-m_startAngle);
}

double OdGeCircArc2dImpl::endAng() const {
  // Not reduced, so it is not below the start and may pass 2pi: a start at 3pi/2 with a sweep of
  // pi ends at 5pi/2.
  return startAng() + std::fabs(m_sweep);
}

bool OdGeCircArc2dImpl::isClockwise() const {
  return m_sweep < 0.0;
}

OdGeVector2d OdGeCircArc2dImpl::refVec() const {
  return m_refVec;
}

OdGePoint2d OdGeCircArc2dImpl::startPoint() const {
  return m_center + turned(m_refVec, m_startAngle) * m_radius;
}

OdGePoint2d OdGeCircArc2dImpl::endPoint() const {
  return m_center + turned(m_refVec, m_startAngle + m_sweep) * m_radius;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::setCenter(const OdGePoint2d& center) {
  m_center = center;
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::setRadius(double radius) {
  m_radius = radius;
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::setAngles(double startAng, double endAng) {
  // The angles are taken as signed counter-clockwise ones and not reduced, so their order sets the
  // sense: from pi to 0 gives a clockwise sweep of -pi. The set() that takes an isClockwise flag
  // derives the sweep differently.
  m_startAngle = startAng;
  m_sweep = endAng - startAng;
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::complement() {
  // The remaining part of the circle runs from the same start to the same end the other way round:
  // a sweep of pi/2 becomes -3pi/2. A closed arc has no remainder and would shrink to nothing, so
  // just its sense changes.
  if (isClosed(OdGeContext::tol))
    m_sweep = -m_sweep;
  else
    m_sweep = m_sweep > 0.0 ? m_sweep - kTwoPi : m_sweep + kTwoPi;
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::setRefVec(const OdGeVector2d& vector) {
  // The angles count from this vector, so changing it turns the whole arc about its centre.
  m_refVec = vector.normal();
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGeCurve2dImpl&, const OdGeCurve2dImpl&,
                                          const OdGeCurve2dImpl&, double&, double&, double&,
                                          bool&) {
  notImplemented("OdGeCircArc2dImpl::set");
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGeCurve2dImpl& curve1,
                                          const OdGeCurve2dImpl& curve2, double radius,
                                          double& param1, double& param2, bool& success) {
  // The parameters work both ways: on entry they mark the points near which the contacts are
  // wanted, on success they receive the contacts. Curve kinds not covered below leave success
  // false, and a failed construction leaves the arc's fields as they were.
  success = false;
  const bool arc1 = curve1.type() == kCircArc2d;
  const bool arc2 = curve2.type() == kCircArc2d;
  const bool linear1 = curve1.isKindOf(kLinearEnt2d);
  const bool linear2 = curve2.isKindOf(kLinearEnt2d);
  if (arc1 && arc2) {
    success =
        setTangentToArcs(static_cast<const OdGeCircArc2dImpl&>(curve1),
                         static_cast<const OdGeCircArc2dImpl&>(curve2), radius, param1, param2);
  } else if (arc1 && linear2) {
    success = setTangentToArcAndLine(static_cast<const OdGeCircArc2dImpl&>(curve1),
                                     static_cast<const OdGeLinearEnt2dImpl&>(curve2), radius,
                                     param1, param2);
  } else if (linear1 && arc2) {
    // The same construction with the arc in second place; the parameters are swapped so that each
    // result goes back to its own curve.
    success = setTangentToArcAndLine(static_cast<const OdGeCircArc2dImpl&>(curve2),
                                     static_cast<const OdGeLinearEnt2dImpl&>(curve1), radius,
                                     param2, param1);
  } else if (linear1 && linear2) {
    success =
        setTangentToLines(static_cast<const OdGeLinearEnt2dImpl&>(curve1),
                          static_cast<const OdGeLinearEnt2dImpl&>(curve2), radius, param1, param2);
  }
  return *this;
}

// The centres of the wanted circles lie on the circles about the two centres whose radii are
// changed by the (negated) radius; the candidate facing the given points best wins.
bool OdGeCircArc2dImpl::setTangentToArcs(const OdGeCircArc2dImpl& arc1,
                                         const OdGeCircArc2dImpl& arc2, double radius,
                                         double& param1, double& param2) {
  const OdGeTol& global = OdGeContext::tol;
  // Radii of 2 and -2 both give an offset of -2. An arc of radius 10 then gets a carrier of radius
  // 8, and a circle of radius 2 centred there touches the arc from inside, at 8 + 2 = 10.
  const double offset = radius > kNegligible ? -radius : radius;
  const OdGeCircArc2dImpl carrier1(arc1.m_center, arc1.m_radius + offset);
  const OdGeCircArc2dImpl carrier2(arc2.m_center, arc2.m_radius + offset);
  int count = 0;
  OdGePoint2d candidates[2];
  if (!carrier1.intersectWith(carrier2, count, candidates[0], candidates[1], global))
    return false;
  const OdGeVector2d near1 = unitOf(arc1.evalPoint(param1) - arc1.m_center);
  const OdGeVector2d near2 = unitOf(arc2.evalPoint(param2) - arc2.m_center);
  bool found = false;
  double bestScore = 0.0;
  OdGePoint2d center;
  OdGePoint2d contact1;
  OdGePoint2d contact2;
  for (int i = 0; i < count; ++i) {
    const OdGePoint2d& candidate = candidates[i];
    const OdGeVector2d from1 = unitOf(candidate - arc1.m_center);
    const OdGeVector2d from2 = unitOf(candidate - arc2.m_center);
    const OdGePoint2d touch1 = candidate - from1 * offset;
    const OdGePoint2d touch2 = candidate - from2 * offset;
    // The carriers ignore the ends of the arcs, so a contact off either arc rules the candidate
    // out.
    if (!arc1.isOn(touch1, global) || !arc2.isOn(touch2, global))
      continue;
    // The sum of two cosines, 2 at best, when both contacts lie exactly in the directions of the
    // given points.
    const double score = from1.dotProduct(near1) + from2.dotProduct(near2);
    // Strict: the first of equal scores wins.
    if (!found || score > bestScore) {
      found = true;
      bestScore = score;
      center = candidate;
      contact1 = touch1;
      contact2 = touch2;
    }
  }
  if (!found)
    return false;
  m_center = center;
  m_radius = std::fabs(radius);
  // The arc starts at its contact with the first curve.
  const OdGeVector2d toContact1 = unitOf(contact1 - center);
  // With a zero radius the contact coincides with the centre and gives no direction, so the
  // direction from the first arc's centre is taken instead.
  m_refVec = toContact1.isZeroLength() ? unitOf(center - arc1.m_center) : toContact1;
  m_startAngle = 0.0;
  // Reduced to a non-negative angle, so the arc runs counter-clockwise from the first contact to
  // the second.
  m_sweep = reduceAngle((contact2 - center).angle() - m_refVec.angle());
  param1 = arc1.paramOf(contact1, global);
  param2 = arc2.paramOf(contact2, global);
  return true;
}

bool OdGeCircArc2dImpl::setTangentToArcAndLine(const OdGeCircArc2dImpl& arc,
                                               const OdGeLinearEnt2dImpl& line, double radius,
                                               double& arcParam, double& lineParam) {
  const OdGeTol& global = OdGeContext::tol;
  const double size = std::fabs(radius);
  // The side of the line where the arc's given point lies.
  OdGeVector2d side = unitPerpendicular(line.direction());
  if (side.dotProduct(arc.evalPoint(arcParam) - line.basePoint()) < -kNegligible)
    side.negate();
  const OdGePoint2d foot = line.evalPoint(line.paramOf(arc.m_center, global));
  const double distance = (arc.m_center - foot).length();
  const OdGeCircArc2dImpl carrier(arc.m_center, distance > radius ? arc.m_radius - radius
                                                                  : arc.m_radius + radius);
  const std::unique_ptr<OdGeLinearEnt2dImpl> moved = movedCopy(line, side * size);
  if (!moved)
    return false;
  int count = 0;
  OdGePoint2d candidates[2];
  // The centre has to be at the given distance from the line and on the carrier, so it is where
  // the carrier meets the shifted line.
  if (!carrier.intersectWith(*moved, count, candidates[0], candidates[1], global))
    return false;
  const OdGePoint2d nearPoint = line.evalPoint(lineParam);
  bool found = false;
  double bestDistance = 0.0;
  OdGePoint2d center;
  OdGePoint2d arcContact;
  for (int i = 0; i < count; ++i) {
    const OdGePoint2d& candidate = candidates[i];
    // The contact lies on the ray from the arc's centre through the candidate, whether the circles
    // touch from inside or outside.
    const OdGePoint2d touch = arc.m_center + unitOf(candidate - arc.m_center) * arc.m_radius;
    if (!arc.isOn(touch, global))
      continue;
    const double candidateDistance = (candidate - nearPoint).length();
    // Strict: the first of equally near candidates wins.
    if (!found || candidateDistance < bestDistance) {
      found = true;
      bestDistance = candidateDistance;
      center = candidate;
      arcContact = touch;
    }
  }
  if (!found)
    return false;
  const OdGePoint2d lineContact = center - side * size;
  m_center = center;
  m_radius = size;
  // The arc begins at its contact with the arc, whichever side of the circle that is on.
  const OdGeVector2d toContact = unitOf(arcContact - center);
  if (!toContact.isZeroLength())
    m_refVec = toContact;
  else
    m_refVec =
        radius > kNegligible ? unitOf(center - arc.m_center) : -unitOf(center - arc.m_center);
  m_startAngle = 0.0;
  // paramOf() reads the centre, reference vector, start angle and sign of the sweep, so all of
  // them must be in place first. The temporary positive sweep makes it measure counter-clockwise,
  // and setAngles() then stores the real one.
  m_sweep = kTwoPi;
  setAngles(0.0, paramOf(lineContact, global));
  arcParam = arc.paramOf(arcContact, global);
  lineParam = line.paramOf(lineContact, global);
  return true;
}

bool OdGeCircArc2dImpl::setTangentToLines(const OdGeLinearEnt2dImpl& line1,
                                          const OdGeLinearEnt2dImpl& line2, double radius,
                                          double& param1, double& param2) {
  const OdGeTol& global = OdGeContext::tol;
  if (line1.isParallelTo(line2, global))
    return false;
  const double size = std::fabs(radius);
  const OdGePoint2d near1 = line1.evalPoint(param1);
  const OdGePoint2d near2 = line2.evalPoint(param2);
  // Each offset turned towards the other curve's given point.
  OdGeVector2d side1 = unitPerpendicular(line1.direction());
  // Two crossing lines leave four corners for the circle; turning each offset towards the other
  // line's given point picks one of them.
  if (side1.dotProduct(near2 - near1) < -kNegligible)
    side1.negate();
  OdGeVector2d side2 = unitPerpendicular(line2.direction());
  if (side2.dotProduct(near1 - near2) < -kNegligible)
    side2.negate();
  const std::unique_ptr<OdGeLinearEnt2dImpl> moved1 = movedCopy(line1, side1 * size);
  const std::unique_ptr<OdGeLinearEnt2dImpl> moved2 = movedCopy(line2, side2 * size);
  if (!moved1 || !moved2)
    return false;
  OdGePoint2d center;
  if (!moved1->intersectWith(*moved2, center, global))
    return false;
  const OdGePoint2d contact1 = center - side1 * size;
  const OdGePoint2d contact2 = center - side2 * size;
  // The shifted lines cross where the centre must be, but a contact may still fall beyond the end
  // of a segment, and then the construction fails.
  if (!line1.isOn(contact1, global) || !line2.isOn(contact2, global))
    return false;
  m_center = center;
  m_radius = size;
  m_refVec = unitOf(contact1 - center);
  m_startAngle = 0.0;
  m_sweep = kTwoPi;
  // The sweep is counter-clockwise from the first contact, so the order of the lines matters. With
  // the x and y axes, radius 1 and centre (1, 1), the contacts (1, 0) and (0, 1) give 3pi/2, and
  // the swapped axes give pi/2.
  setAngles(0.0, paramOf(contact2, global));
  param1 = line1.paramOf(contact1, global);
  param2 = line2.paramOf(contact2, global);
  return true;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGePoint2d& startPoint,
                                          const OdGePoint2d& endPoint, double value,
                                          bool isBulgeHeight) {
  if (startPoint.isEqualTo(endPoint, OdGeContext::tol)) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  // Half the chord, from the end to the middle.
  const OdGeVector2d halfChord = (startPoint - endPoint) / 2.0;
  // A bulge is the height of the arc over half its chord: a height of 2 on a chord of 8 gives 0.5.
  const double bulge = isBulgeHeight ? value / halfChord.length() : value;
  // A straight segment is no arc.
  if (std::fabs(bulge) <= OdGeContext::tol.equalVector()) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  // k is the centre's signed distance from the chord, in halves of the chord. From (1, 0) to (-1,
  // 0) with bulge 0.5, k = 0.75, so the centre is (0, -0.75), the radius 1.25 and the height 1.25
  // - 0.75 = 0.5.
  const double k = (1.0 / bulge - bulge) / 2.0;
  const OdGeVector2d toStart = halfChord + halfChord.perpVector() * k;
  m_center = startPoint - toStart;
  m_radius = toStart.length();
  // The radius is at least half the chord, which is not zero after the check above.
  m_refVec = toStart / m_radius;
  m_startAngle = 0.0;
  // The bulge is the tangent of a quarter of the sweep, so 1 gives a half circle and a negative
  // bulge a clockwise arc.
  m_sweep = 4.0 * std::atan(bulge);
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                          const OdGePoint2d& point3, OdGeStatus& status) {
  // The centre is where the perpendicular bisectors of the two chords cross.
  const OdGeVector2d chord1 = point2 - point1;
  const OdGeVector2d chord2 = point3 - point2;
  const OdGeLine2dImpl bisector1(point1 + chord1 * 0.5, chord1.perpVector());
  const OdGeLine2dImpl bisector2(point2 + chord2 * 0.5, chord2.perpVector());
  // Points on one line have parallel bisectors and no centre; the radius, reference vector and
  // angles are then left unassigned.
  if (!bisector1.intersectWith(bisector2, m_center, OdGeContext::tol)) {
    status = kGeStatusCollinear;
    return *this;
  }
  m_refVec = point1 - m_center;
  const OdGeVector2d toEnd = point3 - m_center;
  m_startAngle = 0.0;
  // atan2 gives the shorter way round, which need not pass through point2; the correction below
  // adds or takes off a full turn.
  m_sweep = std::atan2(m_refVec.crossProduct(toEnd), m_refVec.dotProduct(toEnd));
  m_radius = m_refVec.length();
  m_refVec.normalizeGetLength(kUnnormalisableLength);
  // From point1 through point2 to point3: the turn of the points gives the sense.
  if (chord1.crossProduct(chord2) > 0.0) {
    // For (1, 0), (0, 1), (0, -1) the points turn left while atan2 gives -pi/2, so the sweep
    // becomes 3pi/2.
    if (m_sweep < 0.0)
      m_sweep += kTwoPi;
  } else if (m_sweep > 0.0) {
    m_sweep -= kTwoPi;
  }
  status = kGeStatusOk;
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                          const OdGePoint2d& point3) {
  OdGeStatus status = kGeStatusOk;
  set(point1, point2, point3, status);
  // This form has no status to return, so collinear points are reported through the error
  // function.
  if (status != kGeStatusOk)
    OdGeContext::errorFunc(eInvalidInput);
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGePoint2d& center, double radius, double startAng,
                                          double endAng, const OdGeVector2d& refVec,
                                          bool isClockwise) {
  m_center = center;
  m_radius = radius;
  m_refVec = refVec.normal();
  // The sweep is the distance from startAng to endAng in the arc's own sense, in (0, 2pi].
  if (isClockwise) {
    // Clockwise angles count clockwise from the reference vector but are stored as
    // counter-clockwise ones, hence the negation that startAng() undoes.
    m_startAngle = -startAng;
    m_sweep = startAng - endAng;
    // fmod keeps the sign of its argument, so one turn taken off makes the sweep negative:
    // clockwise from pi/2 to 0 gives pi/2 - 2pi = -3pi/2. A difference already in the right sense
    // is kept as given.
    if (m_sweep > 0.0)
      m_sweep = std::fmod(m_sweep, kTwoPi) - kTwoPi;
  } else {
    m_startAngle = startAng;
    m_sweep = endAng - startAng;
    if (m_sweep < 0.0)
      m_sweep = std::fmod(m_sweep, kTwoPi) + kTwoPi;
  }
  return *this;
}

OdGeCircArc2dImpl& OdGeCircArc2dImpl::set(const OdGePoint2d& center, double radius) {
  // The reference vector and angles stay, so a partial arc remains partial.
  m_center = center;
  m_radius = radius;
  return *this;
}

double OdGeCircArc2dImpl::xAxisStartAng() const {
  // As with startAng(), a clockwise arc is measured clockwise, here from the x axis. Starting at
  // (0, 1), it gives -pi/2, reduced to 3pi/2.
  const double angle = m_refVec.angle() + m_startAngle;
  return reduceAngle(m_sweep < 0.0 ? -angle : angle);
}

double OdGeCircArc2dImpl::xAxisEndAng() const {
  return xAxisStartAng() + std::fabs(m_sweep);
}

void OdGeCircArc2dImpl::addToExtents(OdGeExtents2d& extents) const {
  const double first = xAxisStartAng();
  const double last = first + std::fabs(m_sweep);
  // An arc reaches its extreme coordinates at its ends or where it crosses an axis direction, so
  // four quadrants and two ends are the most there can be.
  double angles[6];
  int count = 0;
  for (const double quadrant : {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0}) {
    const bool inside = first < quadrant && quadrant < last;
    // An arc running past 2pi meets its later quadrants one turn on. From 3pi/2 to 5pi/2, quadrant
    // 0 is found because -pi/2 < 0 < pi/2. The ends are added below anyway, so the tests can be
    // strict.
    const bool insideAfterTurn =
        last > kTwoPi && first - kTwoPi < quadrant && quadrant < last - kTwoPi;
    if (inside || insideAfterTurn)
      angles[count++] = quadrant;
  }
  angles[count++] = first;
  angles[count++] = last;
  // A clockwise arc's angles are read clockwise.
  const double ySense = m_sweep < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < count; ++i)
    extents.addPoint(OdGePoint2d(m_center.x + m_radius * std::cos(angles[i]),
                                 m_center.y + ySense * m_radius * std::sin(angles[i])));
}

// OdGeCircArc2d

OdGeCircArc2d::OdGeCircArc2d() : OdGeCurve2d(new OdGeCircArc2dImpl()) {}

// Copies the implementation, so later edits to either arc do not reach the other.
OdGeCircArc2d::OdGeCircArc2d(const OdGeCircArc2d& source)
    : OdGeCurve2d(new OdGeCircArc2dImpl(arcImpl(source))) {}

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& center, double radius)
    : OdGeCurve2d(new OdGeCircArc2dImpl(center, radius)) {}

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& center, double radius, double startAng,
                             double endAng, const OdGeVector2d& refVec, bool isClockwise)
    : OdGeCurve2d(new OdGeCircArc2dImpl()) {
  // The default implementation has to exist first, because set() works through arcImpl() on this
  // object.
  arcImpl(*this).set(center, radius, startAng, endAng, refVec, isClockwise);
}

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint,
                             double value, bool isBulgeHeight)
    : OdGeCurve2d(new OdGeCircArc2dImpl(startPoint, endPoint, value, isBulgeHeight)) {}

OdGeCircArc2d& OdGeCircArc2d::operator=(const OdGeCircArc2d& arc) {
  OdGeEntity2d::operator=(arc);
  return *this;
}

bool OdGeCircArc2d::intersectWith(const OdGeCircArc2d& arc, int& count, OdGePoint2d& point1,
                                  OdGePoint2d& point2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(arcImpl(arc), count, point1, point2, tol);
}

bool OdGeCircArc2d::intersectWith(const OdGeLinearEnt2d& line, int& count, OdGePoint2d& point1,
                                  OdGePoint2d& point2, const OdGeTol& tol) const {
  return arcImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGeLinearEnt2dImpl>(line, kLinearEnt2d), count, point1, point2, tol);
}

bool OdGeCircArc2d::tangent(const OdGePoint2d& point, OdGeLine2d& line, const OdGeTol& tol,
                            OdGeStatus& status) const {
  // The result is written into the implementation of the caller's line.
  return arcImpl(*this).tangent(point, OdGeEntityPriv::implAs<OdGeLine2dImpl>(line, kLine2d), tol,
                                status);
}

bool OdGeCircArc2d::tangent(const OdGePoint2d& point, OdGeLine2d& line, const OdGeTol& tol) const {
  return arcImpl(*this).tangent(point, OdGeEntityPriv::implAs<OdGeLine2dImpl>(line, kLine2d), tol);
}

bool OdGeCircArc2d::isInside(const OdGePoint2d& point, const OdGeTol& tol) const {
  return arcImpl(*this).isInside(point, tol);
}

OdGePoint2d OdGeCircArc2d::center() const {
  return arcImpl(*this).center();
}

double OdGeCircArc2d::radius() const {
  return arcImpl(*this).radius();
}

double OdGeCircArc2d::startAng() const {
  return arcImpl(*this).startAng();
}

double OdGeCircArc2d::endAng() const {
  return arcImpl(*this).endAng();
}

bool OdGeCircArc2d::isClockwise() const {
  return arcImpl(*this).isClockwise();
}

OdGeVector2d OdGeCircArc2d::refVec() const {
  return arcImpl(*this).refVec();
}

OdGePoint2d OdGeCircArc2d::startPoint() const {
  return arcImpl(*this).startPoint();
}

OdGePoint2d OdGeCircArc2d::endPoint() const {
  return arcImpl(*this).endPoint();
}

double OdGeCircArc2d::xAxisStartAng() const {
  return arcImpl(*this).xAxisStartAng();
}

double OdGeCircArc2d::xAxisEndAng() const {
  return arcImpl(*this).xAxisEndAng();
}

void OdGeCircArc2d::addToExtents(OdGeExtents2d& extents) const {
  arcImpl(*this).addToExtents(extents);
}

OdGeCircArc2d& OdGeCircArc2d::setCenter(const OdGePoint2d& center) {
  // The setters change the implementation in place and return the arc, so calls can be chained.
  arcImpl(*this).setCenter(center);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::setRadius(double radius) {
  arcImpl(*this).setRadius(radius);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::setAngles(double startAng, double endAng) {
  arcImpl(*this).setAngles(startAng, endAng);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::complement() {
  arcImpl(*this).complement();
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::setRefVec(const OdGeVector2d& vector) {
  arcImpl(*this).setRefVec(vector);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2,
                                  const OdGeCurve2d& curve3, double& param1, double& param2,
                                  double& param3, bool& success) {
  arcImpl(*this).set(curveImpl(curve1), curveImpl(curve2), curveImpl(curve3), param1, param2,
                     param3, success);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2,
                                  double radius, double& param1, double& param2, bool& success) {
  // The parameters are passed on by reference, so the caller's starting values are read and then
  // replaced by the contacts.
  arcImpl(*this).set(curveImpl(curve1), curveImpl(curve2), radius, param1, param2, success);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint,
                                  double value, bool isBulgeHeight) {
  arcImpl(*this).set(startPoint, endPoint, value, isBulgeHeight);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                  const OdGePoint2d& point3, OdGeStatus& status) {
  // Collinear points are reported in status here; the overload without it calls the error function
  // instead.
  arcImpl(*this).set(point1, point2, point3, status);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                  const OdGePoint2d& point3) {
  arcImpl(*this).set(point1, point2, point3);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& center, double radius, double startAng,
                                  double endAng, const OdGeVector2d& refVec, bool isClockwise) {
  arcImpl(*this).set(center, radius, startAng, endAng, refVec, isClockwise);
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& center, double radius) {
  arcImpl(*this).set(center, radius);
  return *this;
}
