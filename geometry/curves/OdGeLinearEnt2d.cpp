/*
 * Provides the geometry shared by 2d lines and segments, all of it computed from an origin and an
 * unnormalised direction. Points and parameters are converted by evalPoint and paramOf, where
 * parameter 1 is one direction vector from the origin. Most tests treat the entity as its
 * unbounded carrier line. Where limits matter, as in intersectWith, isWithinBounds asks the
 * derived class for its interval and end points. The public methods unwrap both operands and
 * forward to the implementation.
 */
#include "geometry/curves/OdGeLinearEnt2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <cmath>

namespace {

// Directions this short are left as they are instead of being normalised.
constexpr double kUnnormalisableLength = 1e-300;

OdGeLinearEnt2dImpl& linearImpl(const OdGeLinearEnt2d& line) {
  return OdGeEntityPriv::implAs<OdGeLinearEnt2dImpl>(line, kLinearEnt2d);
}

OdGeLine2dImpl& lineImpl(const OdGeLine2d& line) {
  return OdGeEntityPriv::implAs<OdGeLine2dImpl>(line, kLine2d);
}

} // namespace

// OdGeLinearEnt2dImpl

bool OdGeLinearEnt2dImpl::isKindOf(OdGeEntityKind kind) const {
  // Each class tests its own kind and then asks its base, so a segment also answers to
  // kLinearEnt2d, while type names the exact kind.
  return kind == kLinearEnt2d || OdGeCurve2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLinearEnt2dImpl::type() const {
  return kLinearEnt2d;
}

OdGeEntity2dImpl* OdGeLinearEnt2dImpl::copy() const {
  notImplemented("OdGeLinearEnt2dImpl::copy");
  return nullptr;
}

// Compares the stored form, not the set of points: a line and a segment with the same data differ,
// and so do two lines from one origin with directions (1, 0) and (2, 0).
bool OdGeLinearEnt2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  const auto& line = static_cast<const OdGeLinearEnt2dImpl&>(other);
  return m_origin.isEqualTo(line.m_origin, tol) && m_direction.isEqualTo(line.m_direction, tol);
}

OdGeEntity2dImpl& OdGeLinearEnt2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  m_origin.transformBy(matrix);
  m_direction.transformBy(matrix);
  return *this;
}

bool OdGeLinearEnt2dImpl::isOn(const OdGePoint2d& point, const OdGeTol& tol) const {
  OdGeVector2d unit = m_direction;
  // Without a usable direction there is just one point to compare with. Otherwise the
  // perpendicular part of the offset is the distance from the carrier line, with no regard to
  // limits; the segment adds those.
  if (unit.normalizeGetLength(kUnnormalisableLength) == 0.0)
    return point.isEqualTo(m_origin, tol);
  return std::fabs((point - m_origin).dotProduct(unit.perpVector())) <= tol.equalPoint();
}

void OdGeLinearEnt2dImpl::getInterval(OdGeInterval& interval, OdGePoint2d& startPoint,
                                      OdGePoint2d& endPoint) const {
  getInterval(interval);
  startPoint = m_origin;
  endPoint = m_origin + m_direction;
}

OdGeCurve2dImpl& OdGeLinearEnt2dImpl::reverseParam() {
  // The origin moves before the direction turns, so an old parameter t becomes 1 - t. Origin (1,
  // 0) with direction (4, 0) becomes (5, 0) with (-4, 0), and the point (2, 0) goes from 0.25 to
  // 0.75.
  m_origin += m_direction;
  m_direction.negate();
  return *this;
}

// Parameter of the perpendicular foot, not clamped to any interval: direction (4, 0) and offset
// (6, 3) give 24 / 16 = 1.5. The direction must not be zero.
double OdGeLinearEnt2dImpl::paramOf(const OdGePoint2d& point, const OdGeTol&) const {
  return (point - m_origin).dotProduct(m_direction) / m_direction.lengthSquared();
}

OdGePoint2d OdGeLinearEnt2dImpl::evalPoint(double param) const {
  return m_origin + m_direction * param;
}

// The two ends describe a straight piece fully, so the fourth argument is ignored. Both arrays are
// appended to, not cleared, and a null params skips the parameters.
void OdGeLinearEnt2dImpl::appendSamplePoints(double fromParam, double toParam, double,
                                             OdGePoint2dArray& points,
                                             OdGeDoubleArray* params) const {
  points.append(evalPoint(fromParam));
  points.append(evalPoint(toParam));
  if (params) {
    params->append(fromParam);
    params->append(toParam);
  }
}

bool OdGeLinearEnt2dImpl::intersectWith(const OdGeLinearEnt2dImpl& line, OdGePoint2d& point,
                                        const OdGeTol& tol) const {
  const OdGeVector2d& u = m_direction;
  const OdGeVector2d& w = line.m_direction;
  const OdGePoint2d& p = m_origin;
  const OdGePoint2d& q = line.m_origin;
  const double cross = u.y * w.x - u.x * w.y;
  // Parallel when the squared sine of the angle between the directions is within the
  // tolerance squared.
  const double tolerance = tol.equalVector();
  // Equality counts as parallel, so a zero direction on either side, which makes both sides 0,
  // returns here before the division by cross.
  if (u.lengthSquared() * w.lengthSquared() * tolerance * tolerance >= cross * cross)
    return false;
  // For p = (0, 0), u = (2, 0), q = (3, -1) and w = (0, 1), cross is -2 and t is -3 / -2 = 1.5,
  // which gives the point (3, 0).
  const double t = ((q.y - p.y) * w.x - (q.x - p.x) * w.y) / cross;
  point = p + u * t;
  // The point is already written, so on false it may hold a crossing of the carrier lines outside
  // one of the entities. In the example above, a segment along u would end at (2, 0) and reject
  // it.
  return isWithinBounds(point, tol) && line.isWithinBounds(point, tol);
}

bool OdGeLinearEnt2dImpl::overlap(const OdGeLinearEnt2dImpl&, OdGeLinearEnt2d*&,
                                  const OdGeTol&) const {
  notImplemented("OdGeLinearEnt2dImpl::overlap");
  return false;
}

// Both the difference and the sum of the unit directions are tried, so opposite directions count
// as parallel.
bool OdGeLinearEnt2dImpl::isParallelTo(const OdGeLinearEnt2dImpl& line, const OdGeTol& tol) const {
  const OdGeVector2d first = m_direction.normal(tol);
  const OdGeVector2d second = line.m_direction.normal(tol);
  return (first - second).length() <= tol.equalVector() ||
         (first + second).length() <= tol.equalVector();
}

bool OdGeLinearEnt2dImpl::isPerpendicularTo(const OdGeLinearEnt2dImpl& line,
                                            const OdGeTol& tol) const {
  // A zero direction makes the quotient undefined, and the comparison false.
  const double cosine = std::fabs(m_direction.dotProduct(line.m_direction)) /
                        (m_direction.length() * line.m_direction.length());
  return cosine <= tol.equalVector();
}

// The qualified isOn call bypasses the segment's override and its limits. Segments from 0 to 1 and
// from 5 to 6 on the x axis are therefore colinear although they do not touch.
bool OdGeLinearEnt2dImpl::isColinearTo(const OdGeLinearEnt2dImpl& line, const OdGeTol& tol) const {
  return isParallelTo(line, tol) && OdGeLinearEnt2dImpl::isOn(line.m_origin, tol);
}

// Turns the direction clockwise by a right angle and keeps its length: (3, 1) becomes (1, -3). The
// given point need not lie on this entity.
void OdGeLinearEnt2dImpl::getPerpendicularLine(const OdGePoint2d& point,
                                               OdGeLine2dImpl& line) const {
  line.set(point, OdGeVector2d(m_direction.y, -m_direction.x));
}

OdGePoint2d OdGeLinearEnt2dImpl::basePoint() const {
  return m_origin;
}

OdGeVector2d OdGeLinearEnt2dImpl::direction() const {
  OdGeVector2d unit = m_direction;
  unit.normalizeGetLength(kUnnormalisableLength);
  return unit;
}

// Passing the direction on unnormalised keeps the parameters equal: a point at t here is at t on
// the carrier line.
void OdGeLinearEnt2dImpl::getCarrierLine(OdGeLine2dImpl& line) const {
  line.set(m_origin, m_direction);
}

// Checks the position along the direction but not the distance from the line, so the point should
// already lie on the carrier, as the one from intersectWith does.
bool OdGeLinearEnt2dImpl::isWithinBounds(const OdGePoint2d& point, const OdGeTol& tol) const {
  // The range is compared exactly; the end points then catch points just outside it.
  OdGeInterval range(0.0);
  getInterval(range);
  if (range.contains(paramOf(point, tol)))
    return true;
  OdGePoint2d endPoint;
  if (hasStartPoint(endPoint) && endPoint.isEqualTo(point, tol))
    return true;
  return hasEndPoint(endPoint) && endPoint.isEqualTo(point, tol);
}

// OdGeLinearEnt2d

OdGeLinearEnt2d& OdGeLinearEnt2d::operator=(const OdGeLinearEnt2d& line) {
  OdGeEntity2d::operator=(line);
  return *this;
}

// Both operands are unwrapped as linear entities, so a line and a segment can be mixed in either
// order.
bool OdGeLinearEnt2d::intersectWith(const OdGeLinearEnt2d& line, OdGePoint2d& point,
                                    const OdGeTol& tol) const {
  return linearImpl(*this).intersectWith(linearImpl(line), point, tol);
}

bool OdGeLinearEnt2d::overlap(const OdGeLinearEnt2d& line, OdGeLinearEnt2d*& overlap,
                              const OdGeTol& tol) const {
  return linearImpl(*this).overlap(linearImpl(line), overlap, tol);
}

bool OdGeLinearEnt2d::isParallelTo(const OdGeLinearEnt2d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isParallelTo(linearImpl(line), tol);
}

bool OdGeLinearEnt2d::isPerpendicularTo(const OdGeLinearEnt2d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isPerpendicularTo(linearImpl(line), tol);
}

bool OdGeLinearEnt2d::isColinearTo(const OdGeLinearEnt2d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isColinearTo(linearImpl(line), tol);
}

void OdGeLinearEnt2d::getPerpendicularLine(const OdGePoint2d& point, OdGeLine2d& line) const {
  linearImpl(*this).getPerpendicularLine(point, lineImpl(line));
}

OdGePoint2d OdGeLinearEnt2d::basePoint() const {
  return linearImpl(*this).basePoint();
}

OdGeVector2d OdGeLinearEnt2d::direction() const {
  return linearImpl(*this).direction();
}

void OdGeLinearEnt2d::getCarrierLine(OdGeLine2d& line) const {
  linearImpl(*this).getCarrierLine(lineImpl(line));
}
