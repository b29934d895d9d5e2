/*
 * Does the geometry of an unbounded plane held as an origin, two axes and a normal. The public
 * methods fetch the implementations of the entities they are given through planarImpl and
 * linearImpl and hand them on, so the maths sits in OdGePlanarEntImpl. Parameters run along the
 * axes at their stored lengths, while distances, projections and crossings go through the normal,
 * which is read as a unit vector. transformBy rebuilds that normal from the axes, and
 * reverseNormal changes it alone. The ranges given to setEnvelope limit none of the tests here.
 */
#include "geometry/surfaces/OdGePlanarEnt.h"

#include "geometry/curves/OdGeLinearEnt3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

// Every range query starts from an unbounded interval of this tolerance.
constexpr double kRangeTolerance = 1e-12;

// Takes a const plane but returns a mutable implementation, so the const queries and setEnvelope
// can share it.
OdGePlanarEntImpl& planarImpl(const OdGePlanarEnt& plane) {
  return OdGeEntityPriv::implAs<OdGePlanarEntImpl>(plane, kPlanarEnt);
}

OdGeLinearEnt3dImpl& linearImpl(const OdGeLinearEnt3d& line) {
  return OdGeEntityPriv::implAs<OdGeLinearEnt3dImpl>(line, kLinearEnt3d);
}

} // namespace

// OdGePlanarEntImpl

bool OdGePlanarEntImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPlanarEnt || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGePlanarEntImpl::type() const {
  return kPlanarEnt;
}

OdGeEntity3dImpl* OdGePlanarEntImpl::copy() const {
  notImplemented("OdGePlanarEntImpl::copy");
  return nullptr;
}

// Compares the stored definition, not the set of points: two coplanar planes with different
// origins or axes are unequal, and isCoplanarTo is the test for the same plane. The type check
// comes first because the cast below relies on it.
bool OdGePlanarEntImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  const auto& plane = static_cast<const OdGePlanarEntImpl&>(other);
  return m_origin.isEqualTo(plane.m_origin, tol) && m_uAxis.isEqualTo(plane.m_uAxis, tol) &&
         m_vAxis.isEqualTo(plane.m_vAxis, tol) && m_normal.isEqualTo(plane.m_normal, tol);
}

OdGeEntity3dImpl& OdGePlanarEntImpl::transformBy(const OdGeMatrix3d& matrix) {
  m_origin.transformBy(matrix);
  m_uAxis.transformBy(matrix);
  m_vAxis.transformBy(matrix);
  // Rebuilt from the transformed axes, because a normal moved as a plain vector does not stay
  // perpendicular to the plane under shear or uneven scaling. The result follows uAxis × vAxis, so
  // a reversal made before the transform is not carried over.
  m_normal = m_uAxis.crossProduct(m_vAxis).normal(OdGeContext::tol);
  return *this;
}

bool OdGePlanarEntImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  return std::fabs((point - m_origin).dotProduct(m_normal)) <= tol.equalPoint();
}

// Inverts evalPoint for perpendicular axes, each axis being solved by itself. Dividing by the
// squared length allows for axes that are not unit: with uAxis (2, 0, 0), origin (0, 0, 0) and
// point (6, 0, 0), u is 12 / 4 = 3. An offset along the normal adds nothing, so a point off the
// plane gets the parameters of its foot.
OdGePoint2d OdGePlanarEntImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const OdGeVector3d offset = point - m_origin;
  return OdGePoint2d(offset.dotProduct(m_uAxis) / m_uAxis.lengthSqrd(),
                     offset.dotProduct(m_vAxis) / m_vAxis.lengthSqrd());
}

// No flag records a reversal. It is read from the stored normal disagreeing with the unit uAxis ×
// vAxis, so code that changes the axes has to update the normal as well.
bool OdGePlanarEntImpl::isNormalReversed() const {
  return m_normal != m_uAxis.crossProduct(m_vAxis).normal(OdGeContext::tol);
}

// The axes stay as they are, so parameters keep their meaning. What changes is the sign of the
// coefficients, of distances along the normal and of the second axis from getCoordSystem.
OdGeSurfaceImpl& OdGePlanarEntImpl::reverseNormal() {
  m_normal.negate();
  return *this;
}

void OdGePlanarEntImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange = m_uRange;
  vRange = m_vRange;
}

bool OdGePlanarEntImpl::isClosedInU(const OdGeTol&) const {
  return false;
}

bool OdGePlanarEntImpl::isClosedInV(const OdGeTol&) const {
  return false;
}

OdGePoint3d OdGePlanarEntImpl::evalPoint(const OdGePoint2d& param, int,
                                         OdGeVector3dArray& derivatives,
                                         OdGeVector3d& normal) const {
  // Undoes a reversal, so the normal given out here follows uAxis × vAxis, whereas normal()
  // returns the stored one with its reversal.
  normal = isNormalReversed() ? -m_normal : m_normal;
  normal.normalize(OdGeContext::zeroTol);
  derivatives.clear();
  return evalPoint(param);
}

// A parameter counts axis lengths, not distance: with a uAxis of length 2, u = 3 lies 6 units from
// the origin. Parameters outside the envelope are evaluated like the rest.
OdGePoint3d OdGePlanarEntImpl::evalPoint(const OdGePoint2d& param) const {
  return m_origin + m_uAxis * param.x + m_vAxis * param.y;
}

// The dot product is the signed distance back to the plane, so points on both sides move towards
// it. For the plane z = 0 and a point at z = 5 it is -5, and the point moves 5 against the normal.
// This needs a unit normal. There is no failing case.
bool OdGePlanarEntImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  projected = point + m_normal * (m_origin - point).dotProduct(m_normal);
  return true;
}

bool OdGePlanarEntImpl::intersectWith(const OdGeLinearEnt3dImpl& line, OdGePoint3d& point,
                                      const OdGeTol& tol) const {
  const OdGePoint3d linePoint = line.pointOnLine();
  const OdGeVector3d lineDirection = line.direction();
  // How fast the line approaches the plane per unit of its parameter. It is the divisor below, so
  // a line parallel to the plane, or lying in it, is turned away first and `point` keeps its old
  // value.
  const double along = lineDirection.dotProduct(m_normal);
  // The point tolerance, applied to this dot product.
  if (std::fabs(along) <= tol.equalPoint())
    return false;
  // For the plane z = 0, a line point (0, 0, 4) and direction (0, 0, -2), `along` is -2 and the
  // quotient is -4 / -2 = 2, which lands on (0, 0, 0).
  point = linePoint + lineDirection * ((m_origin - linePoint).dotProduct(m_normal) / along);
  return line.isOn(point, tol);
}

OdGePoint3d OdGePlanarEntImpl::closestPointToLinear(const OdGeLinearEnt3dImpl& line,
                                                    OdGePoint3d& pointOnLine,
                                                    const OdGeTol& tol) const {
  // A crossing on the line is at distance zero, so nothing can be nearer. When this answers false
  // it may still have written a crossing beyond the line's ends; pointOnLine is overwritten below.
  if (intersectWith(line, pointOnLine, tol))
    return pointOnLine;
  // The nearer end of the line's range; an unbounded range has both bounds 0.
  OdGeInterval range(kRangeTolerance);
  line.getInterval(range);
  const OdGePoint3d lowerPoint = line.evalPoint(range.lowerBound());
  const OdGePoint3d upperPoint = line.evalPoint(range.upperBound());
  const double lowerDistance = std::fabs((lowerPoint - m_origin).dotProduct(m_normal));
  const double upperDistance = std::fabs((upperPoint - m_origin).dotProduct(m_normal));
  // Distance to a plane changes linearly along a line, so without a crossing an end of the range
  // is nearest. On a tie, as with a segment parallel to the plane, the upper end is taken.
  pointOnLine = lowerDistance < upperDistance ? lowerPoint : upperPoint;
  OdGePoint3d result;
  project(pointOnLine, result);
  return result;
}

OdGePoint3d OdGePlanarEntImpl::closestPointToPlanar(const OdGePlanarEntImpl& plane,
                                                    OdGePoint3d& pointOnOtherPlane,
                                                    const OdGeTol& tol) const {
  OdGeVector3d thisNormal;
  double thisD = 0.0;
  getCoefficients(thisNormal.x, thisNormal.y, thisNormal.z, thisD);
  OdGeVector3d otherNormal;
  double otherD = 0.0;
  plane.getCoefficients(otherNormal.x, otherNormal.y, otherNormal.z, otherD);
  const double f = thisNormal.lengthSqrd();
  const double m = otherNormal.lengthSqrd();
  const double c = thisNormal.dotProduct(otherNormal);
  // The squared length of the cross product of the normals, which for unit normals is the squared
  // sine of the angle between the planes. A tolerance of 1e-10 therefore treats planes as parallel
  // up to about 1e-5 radians. It also divides below, so it must not be near zero.
  const double g = f * m - c * c;
  if (std::fabs(g) > tol.equalPoint()) {
    // The planes cross: the point of their intersection line in the span of the two normals.
    const OdGeVector3d onBoth = -(thisNormal * ((m * thisD - c * otherD) / g) +
                                  otherNormal * ((f * otherD - c * thisD) / g));
    // Solves both plane equations at once. For z = 2 and x = 3 the normals are (0, 0, 1) and (1,
    // 0, 0) with d of -2 and -3, so c is 0, g is 1 and the point is (3, 0, 2). It lies on both
    // planes, so it serves as both answers.
    pointOnOtherPlane = OdGePoint3d::kOrigin + onBoth;
    return pointOnOtherPlane;
  }
  const double thisToOther = std::fabs((plane.m_origin - m_origin).dotProduct(m_normal));
  const double otherToThis = std::fabs((m_origin - plane.m_origin).dotProduct(plane.m_normal));
  if (thisToOther - otherToThis < -tol.equalPoint()) {
    plane.project(m_origin, pointOnOtherPlane);
    return m_origin;
  }
  // Exactly parallel planes arrive here, since their two distances agree. The pair is then the
  // other plane's origin and its foot on this plane.
  pointOnOtherPlane = plane.pointOnPlane();
  OdGePoint3d result;
  project(pointOnOtherPlane, result);
  return result;
}

// A line runs along the plane when it is perpendicular to the normal, so the vector test is the
// opposite of the method's name. A line lying in the plane counts as parallel.
bool OdGePlanarEntImpl::isParallelTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const {
  return m_normal.isPerpendicularTo(line.direction(), tol);
}

bool OdGePlanarEntImpl::isParallelTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const {
  return m_normal.isParallelTo(plane.m_normal, tol);
}

// Again the opposite vector test: a line perpendicular to the plane runs along its normal.
bool OdGePlanarEntImpl::isPerpendicularTo(const OdGeLinearEnt3dImpl& line,
                                          const OdGeTol& tol) const {
  return m_normal.isParallelTo(line.direction(), tol);
}

bool OdGePlanarEntImpl::isPerpendicularTo(const OdGePlanarEntImpl& plane,
                                          const OdGeTol& tol) const {
  return m_normal.isPerpendicularTo(plane.m_normal, tol);
}

// Once the normals are parallel, one point of the other plane decides the matter, because its
// other points lie at the same distance.
bool OdGePlanarEntImpl::isCoplanarTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const {
  return m_normal.isParallelTo(plane.m_normal, tol) &&
         std::fabs((m_origin - plane.pointOnPlane()).dotProduct(m_normal)) <= tol.equalPoint();
}

// Points in the form that OdGePlaneImpl::set takes, which gets the axes back by subtracting the
// origin.
void OdGePlanarEntImpl::get(OdGePoint3d& uPoint, OdGePoint3d& origin, OdGePoint3d& vPoint) const {
  uPoint = m_origin + m_uAxis;
  origin = m_origin;
  vPoint = m_origin + m_vAxis;
}

void OdGePlanarEntImpl::get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const {
  origin = m_origin;
  uAxis = m_uAxis;
  vAxis = m_vAxis;
}

OdGePoint3d OdGePlanarEntImpl::pointOnPlane() const {
  return m_origin;
}

OdGeVector3d OdGePlanarEntImpl::normal() const {
  return m_normal;
}

void OdGePlanarEntImpl::getCoefficients(double& a, double& b, double& c, double& d) const {
  a = m_normal.x;
  b = m_normal.y;
  c = m_normal.z;
  // Follows from the origin satisfying the equation: the plane z = 5 with normal (0, 0, 1) gives d
  // = -5. Reversing the normal negates all four values and describes the same plane.
  d = -m_normal.dotProduct(m_origin.asVector());
}

void OdGePlanarEntImpl::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& axis1,
                                       OdGeVector3d& axis2) const {
  origin = m_origin;
  axis1 = m_uAxis.normal(OdGeContext::tol);
  // Built from the normal rather than from vAxis, so it is perpendicular to axis1 even when the
  // stored axes are skewed. With a reversed normal it points away from vAxis: u axis (1, 0, 0) and
  // normal (0, 0, -1) give (0, -1, 0).
  axis2 = m_normal.crossProduct(axis1);
}

OdGePlanarEntImpl& OdGePlanarEntImpl::setEnvelope(const OdGeInterval& uRange,
                                                  const OdGeInterval& vRange) {
  m_uRange = uRange;
  m_vRange = vRange;
  return *this;
}

// OdGePlanarEnt

OdGePlanarEnt& OdGePlanarEnt::operator=(const OdGePlanarEnt& plane) {
  OdGeEntity3d::operator=(plane);
  return *this;
}

bool OdGePlanarEnt::intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point,
                                  const OdGeTol& tol) const {
  return planarImpl(*this).intersectWith(linearImpl(line), point, tol);
}

OdGePoint3d OdGePlanarEnt::closestPointToLinear(const OdGeLinearEnt3d& line,
                                                OdGePoint3d& pointOnLine,
                                                const OdGeTol& tol) const {
  return planarImpl(*this).closestPointToLinear(linearImpl(line), pointOnLine, tol);
}

OdGePoint3d OdGePlanarEnt::closestPointToPlanar(const OdGePlanarEnt& plane,
                                                OdGePoint3d& pointOnOtherPlane,
                                                const OdGeTol& tol) const {
  return planarImpl(*this).closestPointToPlanar(planarImpl(plane), pointOnOtherPlane, tol);
}

bool OdGePlanarEnt::isParallelTo(const OdGeLinearEnt3d& line, const OdGeTol& tol) const {
  return planarImpl(*this).isParallelTo(linearImpl(line), tol);
}

bool OdGePlanarEnt::isParallelTo(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return planarImpl(*this).isParallelTo(planarImpl(plane), tol);
}

bool OdGePlanarEnt::isPerpendicularTo(const OdGeLinearEnt3d& line, const OdGeTol& tol) const {
  return planarImpl(*this).isPerpendicularTo(linearImpl(line), tol);
}

bool OdGePlanarEnt::isPerpendicularTo(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return planarImpl(*this).isPerpendicularTo(planarImpl(plane), tol);
}

bool OdGePlanarEnt::isCoplanarTo(const OdGePlanarEnt& plane, const OdGeTol& tol) const {
  return planarImpl(*this).isCoplanarTo(planarImpl(plane), tol);
}

void OdGePlanarEnt::get(OdGePoint3d& uPoint, OdGePoint3d& origin, OdGePoint3d& vPoint) const {
  planarImpl(*this).get(uPoint, origin, vPoint);
}

void OdGePlanarEnt::get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const {
  planarImpl(*this).get(origin, uAxis, vAxis);
}

OdGePoint3d OdGePlanarEnt::pointOnPlane() const {
  return planarImpl(*this).pointOnPlane();
}

OdGeVector3d OdGePlanarEnt::normal() const {
  return planarImpl(*this).normal();
}

void OdGePlanarEnt::getCoefficients(double& a, double& b, double& c, double& d) const {
  planarImpl(*this).getCoefficients(a, b, c, d);
}

void OdGePlanarEnt::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& axis1,
                                   OdGeVector3d& axis2) const {
  planarImpl(*this).getCoordSystem(origin, axis1, axis2);
}

OdGePlanarEnt& OdGePlanarEnt::setEnvelope(const OdGeInterval& uRange, const OdGeInterval& vRange) {
  planarImpl(*this).setEnvelope(uRange, vRange);
  return *this;
}
