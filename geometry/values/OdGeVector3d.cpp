/*
 * Implements the 3d vector operations that need square roots, trigonometry, a tolerance, a matrix
 * or a plane. The parallel and codirectional tests share one helper that sorts out zero lengths
 * and supplies unit vectors, and their overloads without a status forward to those with one.
 * Matrix products funnel through setToProduct, which rotation also reaches by way of transformBy.
 * Plane queries project onto the plane's two axes and hand the result to the 2d vector.
 */
#include "geometry/values/OdGeVector3d.h"

#include "geometry/surfaces/OdGePlanarEnt.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this magnitude of both x and y a normal is taken as the z axis by the arbitrary-axis rule.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

} // namespace

double OdGeVector3d::length() const {
  const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  if (largest == 0.0)
    return 0.0;
  const double sx = x / largest;
  const double sy = y / largest;
  const double sz = z / largest;
  return largest * std::sqrt(sx * sx + sy * sy + sz * sz);
}

bool OdGeVector3d::isZeroLength(const OdGeTol& tol) const {
  return lengthSqrd() <= tol.equalVector() * tol.equalVector();
}

bool OdGeVector3d::isEqualTo(const OdGeVector3d& v, const OdGeTol& tol) const {
  const double limit = tol.equalVector();
  return std::fabs(x - v.x) <= limit && std::fabs(y - v.y) <= limit && std::fabs(z - v.z) <= limit;
}

OdGeVector3d& OdGeVector3d::normalize(const OdGeTol& tol) {
  const double len = length();
  if (len > tol.equalVector())
    *this /= len;
  else
    OdGeContext::errorFunc(eInvalidInput);
  return *this;
}

OdGeVector3d& OdGeVector3d::normalize(const OdGeTol& tol, OdGeStatus& status) {
  // The status is written on both paths, so the caller need not initialise it; a length exactly
  // equal to the tolerance counts as zero.
  const double len = length();
  if (len > tol.equalVector()) {
    *this /= len;
    status = kGeStatusOk;
  } else {
    status = kGeStatusThisZero;
  }
  return *this;
}

double OdGeVector3d::normalizeGetLength(double threshold) {
  const double len = length();
  if (!(len > threshold))
    return 0.0;
  *this /= len;
  return len;
}

OdGeVector3d OdGeVector3d::normal(const OdGeTol& tol) const {
  OdGeVector3d result(*this);
  result.normalize(tol);
  return result;
}

OdGeVector3d OdGeVector3d::perpVector() const {
  OdGeVector3d result(0.0, 0.0, 0.0);
  // The routine is called through the context, so replacing the function there changes what this
  // method returns.
  OdGeContext::perpVectorFunc(*this, result);
  return result;
}

// Crosses a fixed axis with the unit normal, so the same source gives the same perpendicular:
// (0,0,1) yields (1,0,0) and (1,0,0) yields (0,1,0). The source is copied into n before result is
// written, so both may be the same object. A zero-length source is reported through the error
// function by normal.
void odgePerpendicularVector(const OdGeVector3d& source, OdGeVector3d& result) {
  const OdGeVector3d n = source.normal(OdGeContext::tol);
  // Close to the z axis, kZAxis × n would be very short and its direction dominated by rounding,
  // so the y axis is used instead.
  if (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
    result.set(n.z, 0.0, -n.x); // kYAxis × n
  else
    result.set(-n.y, n.x, 0.0); // kZAxis × n
  result.normalize(OdGeContext::tol);
}

double OdGeVector3d::angleTo(const OdGeVector3d& v) const {
  // Squared lengths multiplied before the root keep c exactly 1 for equal vectors, where acos is
  // most sensitive.
  const double scale = std::sqrt(lengthSqrd() * v.lengthSqrd());
  // A zero vector has no direction; its angle is defined as 0 and the division below is avoided.
  if (!(scale > 0.0))
    return 0.0;
  const double c = dotProduct(v) / scale;
  // Rounding may carry the quotient slightly outside [-1, 1], the range acos accepts.
  if (c > 1.0)
    return 0.0;
  if (c < -1.0)
    return std::numbers::pi;
  return std::acos(c);
}

double OdGeVector3d::angleTo(const OdGeVector3d& v, const OdGeVector3d& reference) const {
  // The sign of this triple product tells on which side of the reference the turn lies. From y to
  // x about z it is -1, so pi/2 becomes 3pi/2; from x to y it is +1 and pi/2 stays.
  const double turn = crossProduct(v).dotProduct(reference);
  const double angle = angleTo(v);
  // The small negative limit keeps rounding noise between nearly parallel vectors from turning an
  // angle of 0 into 2pi.
  return turn < -1e-10 ? 2.0 * std::numbers::pi - angle : angle;
}

namespace {

// Splits the parallel and codirectional tests into their zero-length cases; on kGeStatusOk the
// two unit vectors are returned.
OdGeStatus unitPair(const OdGeVector3d& a, const OdGeVector3d& b, const OdGeTol& tol,
                    OdGeVector3d& unitA, OdGeVector3d& unitB, bool& bothZero) {
  const double lengthA = a.length();
  const double lengthB = b.length();
  bothZero = false;
  // This vector is checked first, so two zero vectors report kGeStatusThisZero and differ from a
  // single one just by bothZero. The unit vectors are not written on either failure path.
  if (lengthA <= tol.equalVector()) {
    bothZero = lengthB <= tol.equalVector();
    return kGeStatusThisZero;
  }
  if (lengthB <= tol.equalVector())
    return kGeStatusArgZero;
  unitA = a / lengthA;
  unitB = b / lengthB;
  return kGeStatusOk;
}

} // namespace

bool OdGeVector3d::isParallelTo(const OdGeVector3d& v, const OdGeTol& tol,
                                OdGeStatus& status) const {
  OdGeVector3d unitA, unitB;
  bool bothZero = false;
  status = unitPair(*this, v, tol, unitA, unitB, bothZero);
  // Two zero vectors count as parallel, so the result can be true while the status is
  // kGeStatusThisZero.
  if (status != kGeStatusOk)
    return bothZero;
  return unitA.isEqualTo(unitB, tol) || unitA.isEqualTo(-unitB, tol);
}

bool OdGeVector3d::isParallelTo(const OdGeVector3d& v, const OdGeTol& tol) const {
  OdGeStatus status;
  return isParallelTo(v, tol, status);
}

bool OdGeVector3d::isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol,
                                     OdGeStatus& status) const {
  OdGeVector3d unitA, unitB;
  bool bothZero = false;
  status = unitPair(*this, v, tol, unitA, unitB, bothZero);
  // As in isParallelTo, two zero vectors give true together with a status that is not ok.
  if (status != kGeStatusOk)
    return bothZero;
  return unitA.isEqualTo(unitB, tol);
}

bool OdGeVector3d::isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol) const {
  OdGeStatus status;
  return isCodirectionalTo(v, tol, status);
}

bool OdGeVector3d::isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol,
                                     OdGeStatus& status) const {
  const double lengthA = length();
  if (lengthA <= tol.equalVector()) {
    status = kGeStatusThisZero;
    return true;
  }
  const double lengthB = v.length();
  if (lengthB <= tol.equalVector()) {
    status = kGeStatusArgZero;
    return true;
  }
  status = kGeStatusOk;
  // Both vectors are brought to unit length first, so the tolerance bounds the cosine of the angle
  // whatever the lengths; the 2d test compares the raw product.
  return std::fabs((*this / lengthA).dotProduct(v / lengthB)) <= tol.equalVector();
}

bool OdGeVector3d::isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol) const {
  OdGeStatus status;
  return isPerpendicularTo(v, tol, status);
}

OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& matrix) {
  return setToProduct(matrix, *this);
}

OdGeVector3d& OdGeVector3d::setToProduct(const OdGeMatrix3d& matrix, const OdGeVector3d& v) {
  const auto& m = matrix.entry;
  // v may be this very object, as transformBy passes it, so its components are saved before x, y
  // and z are overwritten.
  const double vx = v.x, vy = v.y, vz = v.z;
  x = m[0][0] * vx + m[0][1] * vy + m[0][2] * vz;
  y = m[1][0] * vx + m[1][1] * vy + m[1][2] * vz;
  z = m[2][0] * vx + m[2][1] * vy + m[2][2] * vz;
  return *this;
}

OdGeVector3d operator*(const OdGeMatrix3d& matrix, const OdGeVector3d& v) {
  OdGeVector3d result;
  return result.setToProduct(matrix, v);
}

OdGeVector3d& OdGeVector3d::rotateBy(double angle, const OdGeVector3d& axis) {
  return transformBy(OdGeMatrix3d::rotation(angle, axis, OdGePoint3d::kOrigin));
}

OdGeVector3d OdGeVector3d::orthoProject(const OdGeVector3d& planeNormal) const {
  // The formula needs a unit normal: (1,2,3) with normal (0,0,5) uses (0,0,1), subtracts 3 along z
  // and leaves (1,2,0).
  const OdGeVector3d n = planeNormal.normal(OdGeContext::tol);
  return *this - n * n.dotProduct(*this);
}

OdGeVector2d OdGeVector3d::convert2d(const OdGePlanarEnt& plane) const {
  OdGePoint3d origin;
  OdGeVector3d axis1;
  OdGeVector3d axis2;
  // The origin is fetched because the call returns it, but a direction has no position, so it
  // plays no part in the result.
  plane.getCoordSystem(origin, axis1, axis2);
  return OdGeVector2d(dotProduct(axis1), dotProduct(axis2));
}

double OdGeVector3d::angleOnPlane(const OdGePlanarEnt& plane) const {
  // Measured from the plane's first axis towards its second. A vector whose projection is exactly
  // zero gets 3pi/2, the 2d answer for the zero vector.
  return convert2d(plane).angle();
}
