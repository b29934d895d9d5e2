/*
 * Builds planes from a point and normal, three points, two axes or equation coefficients, and
 * intersects them with lines and other planes. The constructors with arguments first make a
 * default implementation, a copy of the static XY plane's, and then run the same set overload that
 * the public setters use. The three-point form ends in the axes form and the coefficient form in
 * the normal form, so those two set overloads alone write the fields. Distances and crossings rely
 * on the unit normal they store.
 */
#include "geometry/surfaces/OdGePlane.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGePlaneImpl)

namespace {

OdGePlaneImpl& planeImpl(const OdGePlane& plane) {
  return OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane);
}

// Storage of a static plane's implementation that the language never destroys: the public object
// destroys it at exit through its deleting destructor, which leaves the storage alone. The normal
// is the cross product of the unit axes, as set (origin, uAxis, vAxis) makes it.
union StaticPlaneImpl {
  // Has to be constexpr, as constinit below rejects an initialiser that needs to run at start-up.
  constexpr StaticPlaneImpl(const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
      : impl(OdGePlaneImpl(OdGePoint3d::kOrigin, uAxis, vAxis, uAxis.crossProduct(vAxis))) {}
  // Must be written out, because a union whose member has a non-trivial destructor gets a deleted
  // one. The empty body leaves the member undestroyed.
  ~StaticPlaneImpl() {}

  OdGeStaticImpl<OdGePlaneImpl> impl;
};

// The axes go in cyclic order, which gives the normals +Z, +X and +Y for these three planes.
// Swapping a pair would turn the normal round and change the sign of every distance to that plane.
constinit StaticPlaneImpl xyPlaneImpl(OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
constinit StaticPlaneImpl yzPlaneImpl(OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
constinit StaticPlaneImpl zxPlaneImpl(OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);

} // namespace

// Constant-initialised, so static objects of any library may use them.
constinit const OdGePlane OdGePlane::kXYPlane(&xyPlaneImpl.impl);
constinit const OdGePlane OdGePlane::kYZPlane(&yzPlaneImpl.impl);
constinit const OdGePlane OdGePlane::kZXPlane(&zxPlaneImpl.impl);

// OdGePlaneImpl

OdGePlaneImpl::OdGePlaneImpl() : OdGePlaneImpl(xyPlaneImpl.impl) {}

bool OdGePlaneImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPlane || OdGePlanarEntImpl::isKindOf(kind);
}

OdGeEntityKind OdGePlaneImpl::type() const {
  return kPlane;
}

OdGeEntity3dImpl* OdGePlaneImpl::copy() const {
  return new OdGePlaneImpl(*this);
}

// Positive on the side the normal points to: for the plane z = 5 with normal (0, 0, 1), a point at
// z = 2 gives -3. reverseNormal turns the sign round.
double OdGePlaneImpl::signedDistanceTo(const OdGePoint3d& point) const {
  return (point - m_origin).dotProduct(m_normal);
}

// Treats the direction as an unbounded line, so a plane behind the start point is hit as well. The
// direction need not be unit, but its length enters the parallel test: a very short one can be
// refused though it points at the plane. `result` is left alone when the answer is false.
bool OdGePlaneImpl::intersectWith(const OdGePoint3d& point, const OdGeVector3d& direction,
                                  OdGePoint3d& result, const OdGeTol& tol) const {
  const double along = direction.dotProduct(m_normal);
  if (std::fabs(along) < tol.equalVector())
    return false;
  result = point + direction * ((m_origin - point).dotProduct(m_normal) / along);
  return true;
}

bool OdGePlaneImpl::intersectWith(const OdGePlanarEntImpl&, OdGeLineSeg3dImpl&,
                                  const OdGeTol&) const {
  notImplemented("OdGePlaneImpl::intersectWith");
  return false;
}

bool OdGePlaneImpl::intersectWith(const OdGePlaneImpl& plane, OdGeLine3dImpl& line,
                                  const OdGeTol& tol) const {
  // The line lies in both planes and is thus perpendicular to both normals. Parallel planes,
  // coincident ones included, give a zero vector and leave `line` untouched. Exchanging the two
  // planes turns the direction round.
  const OdGeVector3d direction = m_normal.crossProduct(plane.m_normal);
  if (direction.isZeroLength(tol))
    return false;
  // From this origin along this plane, across the line, to the other plane.
  const OdGeVector3d across = m_normal.crossProduct(direction).normal(OdGeContext::tol);
  // For z = 0 with its origin at (0, 0, 0) and x = 3 with its origin at (3, 0, 0), the direction
  // is (0, 1, 0) and `across` is (-1, 0, 0). That makes `along` 3 / -1 = -3 and the line point (3,
  // 0, 0). The divisor is not zero because parallel planes have already returned.
  const double along =
      (plane.m_origin - m_origin).dotProduct(plane.m_normal) / across.dotProduct(plane.m_normal);
  line.set(m_origin + across * along, direction);
  return true;
}

OdGePlaneImpl& OdGePlaneImpl::set(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                                  const OdGeVector3d& vAxis) {
  // Stored in this order, so a failing normalisation leaves the origin set and the rest as it was.
  m_origin = origin;
  // Unit copies of the axes are crossed, while the axes themselves are stored at full length to
  // set the parameter scale. The axes need to be perpendicular for a unit normal, as the length of
  // this product is the sine of their angle.
  m_normal = uAxis.normal(OdGeContext::tol).crossProduct(vAxis.normal(OdGeContext::tol));
  m_uAxis = uAxis;
  m_vAxis = vAxis;
  return *this;
}

// The origin is the point of the plane nearest to (0, 0, 0), so the coefficients read back
// describe the same plane.
OdGePlaneImpl& OdGePlaneImpl::set(double a, double b, double c, double d) {
  const OdGeVector3d normal(a, b, c);
  const double lengthSqrd = normal.lengthSqrd();
  // For (0, 0, 2, -10) the squared length is 4 and the origin is (0, 0, 5); the coefficients read
  // back are (0, 0, 1, -5), scaled to the unit normal. The test avoids dividing by zero for a zero
  // normal, which is still passed on to set.
  const OdGePoint3d origin =
      lengthSqrd > 0.0 ? OdGePoint3d::kOrigin - normal * (d / lengthSqrd) : OdGePoint3d::kOrigin;
  return set(origin, normal);
}

// The point differences become the axes unscaled, so uPoint has parameters (1, 0) and vPoint (0,
// 1). The three points must not lie on one line, or the axes span no plane.
OdGePlaneImpl& OdGePlaneImpl::set(const OdGePoint3d& uPoint, const OdGePoint3d& origin,
                                  const OdGePoint3d& vPoint) {
  return set(origin, uPoint - origin, vPoint - origin);
}

OdGePlaneImpl& OdGePlaneImpl::set(const OdGePoint3d& origin, const OdGeVector3d& normal) {
  m_origin = origin;
  m_normal = normal;
  m_normal.normalize(OdGeContext::tol);
  // The u axis is some perpendicular of the normal, so callers who need a particular in-plane
  // direction have to use the axes form. Taking v as normal × u makes u × v point along the
  // normal, and isNormalReversed therefore starts out false.
  m_uAxis = normal.perpVector();
  // From the given normal, so the v axis has its length.
  m_vAxis = normal.crossProduct(m_uAxis);
  return *this;
}

// OdGePlane

OdGePlane::OdGePlane() : OdGePlanarEnt(new OdGePlaneImpl()) {}

// Gives the new plane an implementation of its own, so changing either plane later does not affect
// the other.
OdGePlane::OdGePlane(const OdGePlane& source)
    : OdGePlanarEnt(new OdGePlaneImpl(planeImpl(source))) {}

OdGePlane::OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal)
    : OdGePlanarEnt(new OdGePlaneImpl()) {
  planeImpl(*this).set(origin, normal);
}

OdGePlane::OdGePlane(const OdGePoint3d& uPoint, const OdGePoint3d& origin,
                     const OdGePoint3d& vPoint)
    : OdGePlanarEnt(new OdGePlaneImpl()) {
  planeImpl(*this).set(uPoint, origin, vPoint);
}

OdGePlane::OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                     const OdGeVector3d& vAxis)
    : OdGePlanarEnt(new OdGePlaneImpl()) {
  planeImpl(*this).set(origin, uAxis, vAxis);
}

OdGePlane& OdGePlane::operator=(const OdGePlane& plane) {
  // The lambda copies values from one implementation to the other and exchanges no pointers;
  // running it is left to assignTyped.
  assignTyped(plane, kPlane, [&] { planeImpl(*this) = planeImpl(plane); });
  return *this;
}

double OdGePlane::signedDistanceTo(const OdGePoint3d& point) const {
  return planeImpl(*this).signedDistanceTo(point);
}

// The result goes straight into the implementation of the caller's line, which keeps its former
// value when the planes are parallel.
bool OdGePlane::intersectWith(const OdGePlane& plane, OdGeLine3d& line, const OdGeTol& tol) const {
  return planeImpl(*this).intersectWith(planeImpl(plane),
                                        OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d), tol);
}

bool OdGePlane::intersectWith(const OdGePlanarEnt& boundedPlane, OdGeLineSeg3d& segment,
                              const OdGeTol& tol) const {
  return planeImpl(*this).intersectWith(
      OdGeEntityPriv::implAs<OdGePlanarEntImpl>(boundedPlane, kPlanarEnt),
      OdGeEntityPriv::implAs<OdGeLineSeg3dImpl>(segment, kLineSeg3d), tol);
}

bool OdGePlane::intersectWith(const OdGePoint3d& point, const OdGeVector3d& direction,
                              OdGePoint3d& result, const OdGeTol& tol) const {
  return planeImpl(*this).intersectWith(point, direction, result, tol);
}

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& normal) {
  planeImpl(*this).set(origin, normal);
  return *this;
}

OdGePlane& OdGePlane::set(const OdGePoint3d& uPoint, const OdGePoint3d& origin,
                          const OdGePoint3d& vPoint) {
  planeImpl(*this).set(uPoint, origin, vPoint);
  return *this;
}

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                          const OdGeVector3d& vAxis) {
  planeImpl(*this).set(origin, uAxis, vAxis);
  return *this;
}

OdGePlane& OdGePlane::set(double a, double b, double c, double d) {
  planeImpl(*this).set(a, b, c, d);
  return *this;
}
