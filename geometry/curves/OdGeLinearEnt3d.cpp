/*
 * Implements the geometry shared by 3d lines, segments and rays, with each point written as origin
 * plus parameter times a stored direction of any length. The public methods at the end hold no
 * geometry: they fetch the implementation object behind each entity and forward to it. Queries on
 * distance and parameter divide by the squared direction length, so most of them first answer
 * separately for a zero direction. The formulas describe the unbounded carrier line; bounds enter
 * through getInterval, or through the isOn and type calls at the end of the line crossing.
 * Operations that are not provided report so and return false or null.
 */
#include "geometry/curves/OdGeLinearEnt3d.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

// Every range query starts from an unbounded interval of this tolerance.
constexpr double kRangeTolerance = 1e-12;

// Takes a const entity but hands back a mutable implementation, so a const method that calls this
// must itself take care not to change the object.
OdGeLinearEnt3dImpl& linearImpl(const OdGeLinearEnt3d& line) {
  return OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d);
}

OdGePlanarEntImpl& planarImpl(const OdGePlanarEnt& plane) {
  return OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt);
}

// The unit vector, or false when the vector is not longer than equalVector.
bool unitOf(const OdGeVector3d& vector, const OdGeTol& tol, OdGeVector3d& unit) {
  // The status argument brings the failure back as a return value, so callers can treat a zero
  // vector as an ordinary case. After false, `unit` must not be used as a direction.
  OdGeStatus status = kGeStatusOk;
  unit = vector;
  unit.normalize(tol, status);
  return status == kGeStatusOk;
}

} // namespace

// OdGeLinearEnt3dImpl

bool OdGeLinearEnt3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kLinearEnt3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLinearEnt3dImpl::type() const {
  return kLinearEnt3d;
}

// There is nothing to copy at this level, so callers get null. A derived entity that is to be
// copied has to override this.
OdGeEntity3dImpl* OdGeLinearEnt3dImpl::copy() const {
  notImplemented("OdGeLinearEnt3dImpl::copy");
  return nullptr;
}

// Two entities on the same carrier line still differ when their origins or the lengths of their
// directions differ, because the stored values are compared and not the sets of points.
bool OdGeLinearEnt3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  // The cast relies on the type test above, which also makes entities of different kinds unequal
  // even with the same point and direction. The origin is compared with the caller's tolerance,
  // the direction with the global one.
  const auto& line = static_cast<const OdGeLinearEnt3dImpl&>(other);
  return m_origin.isEqualTo(line.m_origin, tol) &&
         m_direction.isEqualTo(line.m_direction, OdGeContext::tol);
}

// The direction is transformed as a vector and is not made unit again, so a scaling changes its
// length and a parameter still names the image of the same point.
OdGeEntity3dImpl& OdGeLinearEnt3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  m_origin.transformBy(matrix);
  m_direction.transformBy(matrix);
  return *this;
}

// Tests against the carrier line only; the parameter range plays no part here. A zero direction is
// handled first because both sides of the final comparison would be zero, and every point would
// pass.
bool OdGeLinearEnt3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (m_direction.isZeroLength(tol))
    return point.isEqualTo(m_origin, tol);
  if (point.isEqualTo(m_origin, tol))
    return true;
  // The distance to the carrier line within equalPoint, without a division.
  const double crossSqrd = (point - m_origin).crossProduct(m_direction).lengthSqrd();
  return crossSqrd <= tol.equalPoint() * tol.equalPoint() * m_direction.lengthSqrd();
}

// Projects the point on the carrier line, then moves the parameter to the nearer bound if it falls
// outside the entity's range. With origin 0, direction (2,0,0) and point (3,1,0) the parameter is
// 6/4 = 1.5; a range of 0 to 1 cuts it to 1 and gives (2,0,0), an unbounded one keeps (3,0,0).
OdGePoint3d OdGeLinearEnt3dImpl::closestPointTo(const OdGePoint3d& point,
                                                const OdGeTol& tol) const {
  if (m_direction.isZeroLength(tol))
    return m_origin;
  double param = (point - m_origin).dotProduct(m_direction) / m_direction.lengthSqrd();
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  // A parameter outside the range and not above an upper bound must lie below the lower one, so
  // the lower bound exists whenever it is read here.
  if (!range.contains(param))
    param = range.isBoundedAbove() && range.upperBound() < param ? range.upperBound()
                                                                 : range.lowerBound();
  return m_origin + m_direction * param;
}

// Spans the points at parameters 0 and 1 only, whatever the range of the entity is.
OdGeBoundBlock3d OdGeLinearEnt3dImpl::orthoBoundBlock() const {
  OdGeBoundBlock3d block(m_origin, m_origin);
  block.extend(m_origin + m_direction);
  return block;
}

bool OdGeLinearEnt3dImpl::isOn(double param, const OdGeTol& tol) const {
  return isOn(evalPoint(param), tol);
}

// The parameter is set to 0 when the point is off the line. Since 0 is also the parameter of the
// origin, only the returned flag tells the two cases apart.
bool OdGeLinearEnt3dImpl::isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const {
  const bool on = isOn(point, tol);
  param = on ? paramOf(point, tol) : 0.0;
  return on;
}

// The parameter of the point's projection on the carrier line, neither clamped to the range nor
// checked for distance. With origin (1,0,0), direction (2,0,0) and point (4,5,0) it is 6/4 = 1.5.
// A zero direction gives 0, which avoids the division.
double OdGeLinearEnt3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  if (m_direction.isZeroLength(OdGeContext::tol))
    return 0.0;
  return (point - m_origin).dotProduct(m_direction) / m_direction.lengthSqrd();
}

bool OdGeLinearEnt3dImpl::isClosed(const OdGeTol&) const {
  return false;
}

// A line lies in infinitely many planes; this picks the one through the origin whose normal is the
// perpendicular that perpVector chooses.
bool OdGeLinearEnt3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol&) const {
  plane.set(m_origin, m_direction.perpVector());
  return true;
}

// Passes the stored direction on unchanged, so parameters on the resulting line match those here,
// unlike getLine, which passes the unit direction.
bool OdGeLinearEnt3dImpl::isLinear(OdGeLine3dImpl& line, const OdGeTol&) const {
  line.set(m_origin, m_direction);
  return true;
}

// Parameters advance by one per direction length, so the length is divided by it. With a direction
// of length 4, a datum of 1 and a length of 2 the result is 1.5 forwards and 0.5 backwards. The
// direction must not be zero, and the result is not clamped to the range.
double OdGeLinearEnt3dImpl::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                          const OdGeTol&) const {
  const double step = length / m_direction.length();
  return positiveParamDir ? datumParam + step : datumParam - step;
}

OdGePoint3d OdGeLinearEnt3dImpl::evalPoint(double param, int derivativeCount,
                                           OdGeVector3dArray& derivatives) const {
  // A negative count would size the array beyond any memory.
  const OdUInt32 count = derivativeCount > 0 ? static_cast<OdUInt32>(derivativeCount) : 0;
  derivatives.resize(count);
  // The first derivative is the direction itself and the higher ones vanish: a count of 3 gives
  // the direction and two zero vectors.
  for (OdUInt32 i = 0; i < count; ++i)
    derivatives[i] = i == 0 ? m_direction : OdGeVector3d();
  return evalPoint(param);
}

OdGePoint3d OdGeLinearEnt3dImpl::evalPoint(double param) const {
  return m_origin + m_direction * param;
}

// The two ends describe a straight piece exactly, so the approximation tolerance is ignored. Both
// arrays are appended to, and points and parameters go in the same order so that callers can pair
// them.
void OdGeLinearEnt3dImpl::appendSamplePoints(double fromParam, double toParam, double,
                                             OdGePoint3dArray& points,
                                             OdGeDoubleArray* params) const {
  points.append(evalPoint(fromParam));
  points.append(evalPoint(toParam));
  if (params) {
    params->append(fromParam);
    params->append(toParam);
  }
}

// The false only follows the report and says nothing about the geometry. The same holds for the
// other methods here that report not implemented.
bool OdGeLinearEnt3dImpl::isOn(const OdGePlanarEntImpl&, const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::isOn");
  return false;
}

bool OdGeLinearEnt3dImpl::intersectWith(const OdGePlanarEntImpl& plane, OdGePoint3d& point,
                                        const OdGeTol& tol) const {
  return plane.intersectWith(*this, point, tol);
}

// Rejects parallel entities, then skew ones, and crosses the rest as 2d lines in the plane they
// share.
bool OdGeLinearEnt3dImpl::intersectWith(const OdGeLinearEnt3dImpl& line, OdGePoint3d& point,
                                        const OdGeTol& tol) const {
  // Must come first: parallel directions have a zero cross product, which leaves no normal to
  // build the frame from. Coincident entities end here as well.
  if (isParallelTo(line, tol))
    return false;
  // Answers with the other origin as stored, free of rounding. A zero direction passes the
  // parallel test, so an other entity that is just a point gets its positive answer here.
  if (isOn(line.m_origin, tol)) {
    point = line.m_origin;
    return true;
  }
  if (m_direction.isZeroLength(tol) || line.m_direction.isZeroLength(tol))
    return false;
  // Made unit so that the dot product below is a true distance. For the x axis and a line through
  // (0,0,2) along y the normal is (0,0,1) and the distance 2.
  const OdGeVector3d normal = m_direction.normal(OdGeContext::tol)
                                  .crossProduct(line.m_direction.normal(OdGeContext::tol))
                                  .normal(OdGeContext::tol);
  // Skew lines pass each other farther apart than equalPoint.
  if (std::fabs((line.m_origin - m_origin).dotProduct(normal)) > tol.equalPoint())
    return false;

  // Crossed in the plane of the two directions, as 2d lines.
  OdGeMatrix3d frame;
  // The two directions serve as axes although they need be neither unit nor at right angles. In
  // this frame they become (1,0) and (0,1) and this origin becomes zero. With this direction
  // (2,0,0) from 0 and the other (0,3,0) from (1,-3,0), the other origin becomes (0.5,-1), the
  // crossing is (0.5,0), and it maps back to (1,0,0).
  frame.setCoordSystem(m_origin, m_direction, line.m_direction, normal);
  const OdGeMatrix3d toFrame = frame.inverse();
  const OdGePoint3d thisOrigin = toFrame * m_origin;
  const OdGePoint3d otherOrigin = toFrame * line.m_origin;
  const OdGeVector3d thisDirection = toFrame * m_direction;
  const OdGeVector3d otherDirection = toFrame * line.m_direction;
  const OdGeLine2dImpl thisLine(OdGePoint2d(thisOrigin.x, thisOrigin.y),
                                OdGeVector2d(thisDirection.x, thisDirection.y));
  const OdGeLine2dImpl otherLine(OdGePoint2d(otherOrigin.x, otherOrigin.y),
                                 OdGeVector2d(otherDirection.x, otherDirection.y));
  OdGePoint2d crossing;
  if (!thisLine.intersectWith(otherLine, crossing, tol))
    return false;
  // Written before the bounds are tested, so `point` holds the carrier crossing even when the
  // answer is false because an entity ends short of it.
  point = frame * OdGePoint3d(crossing.x, crossing.y, 0.0);
  // An unbounded line contains any crossing of its carrier, so only the other kinds are asked
  // whether the point is on them.
  return (type() == kLine3d || isOn(point, tol)) &&
         (line.type() == kLine3d || line.isOn(point, tol));
}

bool OdGeLinearEnt3dImpl::projIntersectWith(const OdGeLinearEnt3dImpl&, const OdGeVector3d&,
                                            OdGePoint3d&, OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::projIntersectWith");
  return false;
}

bool OdGeLinearEnt3dImpl::overlap(const OdGeLinearEnt3dImpl&, OdGeLinearEnt3d*&,
                                  const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::overlap");
  return false;
}

bool OdGeLinearEnt3dImpl::isParallelTo(const OdGePlanarEntImpl&, const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::isParallelTo");
  return false;
}

bool OdGeLinearEnt3dImpl::isParallelTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const {
  OdGeVector3d thisUnit;
  OdGeVector3d otherUnit;
  if (!unitOf(m_direction, tol, thisUnit) || !unitOf(line.m_direction, tol, otherUnit))
    return false;
  // For small angles the length of the difference of two unit vectors is close to the angle in
  // radians, so equalVector acts as an angular limit. The sum covers opposite directions: (2,0,0)
  // and (-5,0,0) give a difference of length 2 but a sum of 0.
  return (thisUnit - otherUnit).length() <= tol.equalVector() ||
         (thisUnit + otherUnit).length() <= tol.equalVector();
}

bool OdGeLinearEnt3dImpl::isPerpendicularTo(const OdGePlanarEntImpl&, const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::isPerpendicularTo");
  return false;
}

// Compares directions only; the two lines need not meet.
bool OdGeLinearEnt3dImpl::isPerpendicularTo(const OdGeLinearEnt3dImpl& line,
                                            const OdGeTol& tol) const {
  return m_direction.isPerpendicularTo(line.m_direction, tol);
}

bool OdGeLinearEnt3dImpl::isColinearTo(const OdGeLinearEnt3dImpl&, const OdGeTol&) const {
  notImplemented("OdGeLinearEnt3dImpl::isColinearTo");
  return false;
}

OdGePlaneImpl& OdGeLinearEnt3dImpl::perpendicularPlane(const OdGePoint3d& point,
                                                       OdGePlaneImpl& plane) const {
  return plane.set(point, m_direction);
}

OdGePoint3d OdGeLinearEnt3dImpl::pointOnLine() const {
  return m_origin;
}

OdGeVector3d OdGeLinearEnt3dImpl::direction() const {
  OdGeVector3d unit;
  // A direction too short to be made unit is returned as stored, so callers can't rely on length 1
  // for a degenerate entity.
  return unitOf(m_direction, OdGeContext::tol, unit) ? unit : m_direction;
}

// The result has a unit direction, so its parameters measure distance: with a stored direction
// (0,0,5), parameter 1 lies 1 from the origin here and 5 from it on this entity.
void OdGeLinearEnt3dImpl::getLine(OdGeLine3dImpl& line) const {
  line.set(pointOnLine(), direction());
}

// OdGeLinearEnt3d

OdGeLinearEnt3d& OdGeLinearEnt3d::operator=(const OdGeLinearEnt3d& line) {
  // This class adds no fields, so assignment is left wholly to the entity base.
  OdGeEntity3d::operator=(line);
  return *this;
}

bool OdGeLinearEnt3d::isOn(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return linearImpl(*this).isOn(planarImpl(plane), tol);
}

bool OdGeLinearEnt3d::intersectWith(const OdGePlanarEnt& plane, OdGePoint3d& point,
                                    const OdGeTol& tol) const {
  return linearImpl(*this).intersectWith(planarImpl(plane), point, tol);
}

bool OdGeLinearEnt3d::intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point,
                                    const OdGeTol& tol) const {
  return linearImpl(*this).intersectWith(linearImpl(line), point, tol);
}

bool OdGeLinearEnt3d::projIntersectWith(const OdGeLinearEnt3d& line,
                                        const OdGeVector3d& projectDirection,
                                        OdGePoint3d& pointOnThis, OdGePoint3d& pointOnOther,
                                        const OdGeTol& tol) const {
  return linearImpl(*this).projIntersectWith(linearImpl(line), projectDirection, pointOnThis,
                                             pointOnOther, tol);
}

bool OdGeLinearEnt3d::overlap(const OdGeLinearEnt3d& line, OdGeLinearEnt3d*& overlap,
                              const OdGeTol& tol) const {
  return linearImpl(*this).overlap(linearImpl(line), overlap, tol);
}

bool OdGeLinearEnt3d::isParallelTo(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return linearImpl(*this).isParallelTo(planarImpl(plane), tol);
}

bool OdGeLinearEnt3d::isParallelTo(const OdGeLinearEnt3d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isParallelTo(linearImpl(line), tol);
}

bool OdGeLinearEnt3d::isPerpendicularTo(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return linearImpl(*this).isPerpendicularTo(planarImpl(plane), tol);
}

bool OdGeLinearEnt3d::isPerpendicularTo(const OdGeLinearEnt3d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isPerpendicularTo(linearImpl(line), tol);
}

bool OdGeLinearEnt3d::isColinearTo(const OdGeLinearEnt3d& line, const OdGeTol& tol) const {
  return linearImpl(*this).isColinearTo(linearImpl(line), tol);
}

OdGePlane& OdGeLinearEnt3d::perpendicularPlane(const OdGePoint3d& point, OdGePlane& plane) const {
  // The caller's plane is overwritten in place and then returned, which allows chaining; the point
  // need not lie on the line.
  linearImpl(*this).perpendicularPlane(point, OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane));
  return plane;
}

OdGePoint3d OdGeLinearEnt3d::pointOnLine() const {
  return linearImpl(*this).pointOnLine();
}

OdGeVector3d OdGeLinearEnt3d::direction() const {
  return linearImpl(*this).direction();
}

void OdGeLinearEnt3d::getLine(OdGeLine3d& line) const {
  // The target must be a line entity, since its implementation is fetched as kLine3d and
  // overwritten.
  linearImpl(*this).getLine(OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d));
}
