/*
 * Builds, combines, inverts and classifies 4x4 transformations of space. The static builders fill
 * a fresh matrix through the matching setTo method, which overwrites its object and returns it.
 * Rotation about a general axis and mirroring in a general plane enter a plane system with
 * worldToPlane, apply an elementary matrix there and leave with planeToWorld. Products act right
 * to left on a point, so the order of factors matters. The member inverse is affine and falls back
 * to the identity, whereas odgeProjectiveInverse includes row 3 and returns false on failure.
 */
#include "geometry/values/OdGeMatrix3d.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Absolute bound of the determinant below which a matrix counts as singular for inversion.
constexpr double kSingularDeterminant = 1e-300;
// Below this magnitude of both x and y a normal is taken as the z axis by the arbitrary-axis rule.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

// Expands by the rule of Sarrus, arguments given row by row. The inverse also calls it with one
// column replaced by the translation.
double determinant3(double a00, double a01, double a02, double a10, double a11, double a12,
                    double a20, double a21, double a22) {
  return a00 * a11 * a22 + a01 * a12 * a20 + a02 * a10 * a21 - a02 * a11 * a20 - a00 * a12 * a21 -
         a01 * a10 * a22;
}

OdGeVector3d column(const OdGeMatrix3d& m, int c) {
  return {m.entry[0][c], m.entry[1][c], m.entry[2][c]};
}

// Row 3 is left as it was; a caller that needs an affine matrix sets that row itself, as
// setCoordSystem does.
void setColumn(OdGeMatrix3d& m, int c, double x, double y, double z) {
  m.entry[0][c] = x;
  m.entry[1][c] = y;
  m.entry[2][c] = z;
}

} // namespace

OdGeMatrix3d& OdGeMatrix3d::setToIdentity() {
  *this = kIdentity;
  return *this;
}

// All four rows and columns take part, so perspective terms in row 3 carry through. On a column
// vector b acts first and a second.
OdGeMatrix3d& OdGeMatrix3d::setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b) {
  OdGeMatrix3d product;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += a.entry[i][k] * b.entry[k][j];
      product.entry[i][j] = sum;
    }
  }
  *this = product;
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& b) const {
  OdGeMatrix3d product;
  return product.setToProduct(*this, b);
}

OdGeMatrix3d& OdGeMatrix3d::preMultBy(const OdGeMatrix3d& left) {
  return setToProduct(left, *this);
}

OdGeMatrix3d& OdGeMatrix3d::postMultBy(const OdGeMatrix3d& right) {
  return setToProduct(*this, right);
}

// Starts from the identity, so the failure path can return it as it is, and row 3 of a good result
// is already (0, 0, 0, 1).
OdGeMatrix3d OdGeMatrix3d::inverse() const {
  OdGeMatrix3d result;
  const auto& m = entry;
  const double d = determinant();
  if (std::fabs(d) < kSingularDeterminant) {
    OdGeContext::errorFunc(eDegenerateGeometry);
    return result;
  }
  auto& r = result.entry;
  // Adjugate over the determinant.
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
  // Translation −A⁻¹t by Cramer's rule: entry i is the determinant with column i replaced by t.
  const double t0 = m[0][3], t1 = m[1][3], t2 = m[2][3];
  // For a uniform scale of 2 with an x translation of 6, d is 8 and the replaced determinant is
  // 6·2·2 = 24, giving -24 / 8 = -3. The inverse x is then 0.5·x - 3, which takes 8 back to 1.
  r[0][3] = -determinant3(t0, m[0][1], m[0][2], t1, m[1][1], m[1][2], t2, m[2][1], m[2][2]) / d;
  r[1][3] = -determinant3(m[0][0], t0, m[0][2], m[1][0], t1, m[1][2], m[2][0], t2, m[2][2]) / d;
  r[2][3] = -determinant3(m[0][0], m[0][1], t0, m[1][0], m[1][1], t1, m[2][0], m[2][1], t2) / d;
  return result;
}

OdGeMatrix3d& OdGeMatrix3d::invert() {
  *this = inverse();
  return *this;
}

// Swaps across the full 4x4, so the translation column lands in row 3 and an affine matrix with a
// translation does not stay affine.
OdGeMatrix3d OdGeMatrix3d::transpose() const {
  OdGeMatrix3d result;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      result.entry[i][j] = entry[j][i];
  return result;
}

OdGeMatrix3d& OdGeMatrix3d::transposeIt() {
  *this = transpose();
  return *this;
}

double OdGeMatrix3d::determinant() const {
  const auto& m = entry;
  return determinant3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1],
                      m[2][2]);
}

double OdGeMatrix3d::scale() const {
  return std::sqrt(std::max({column(*this, 0).lengthSqrd(), column(*this, 1).lengthSqrd(),
                             column(*this, 2).lengthSqrd()}));
}

bool OdGeMatrix3d::isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol) const {
  // The negated comparison makes a NaN entry count as unequal, since NaN fails every <= test.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(entry[i][j] - m.entry[i][j]) <= tol.equalVector()))
        return false;
  return true;
}

bool OdGeMatrix3d::isUniformOrthogonal(const OdGeTol& tol) const {
  const OdGeVector3d x = column(*this, 0), y = column(*this, 1), z = column(*this, 2);
  const double lx = x.length(), ly = y.length(), lz = z.length();
  // All three pairs are checked because closeness within a tolerance is not transitive: y and z
  // can each be close to x yet too far from each other.
  if (!odgeIsEqual(lx, ly, tol.equalVector()) || !odgeIsEqual(lx, lz, tol.equalVector()) ||
      !odgeIsEqual(ly, lz, tol.equalVector()))
    return false;
  return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && z.isPerpendicularTo(x, tol);
}

bool OdGeMatrix3d::isScaledOrthogonal(const OdGeTol& tol) const {
  const OdGeVector3d x = column(*this, 0), y = column(*this, 1), z = column(*this, 2);
  return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && z.isPerpendicularTo(x, tol);
}

// Decides from the axis columns, not the determinant. Zero lengths are ruled out first because a
// zero vector has no direction to compare.
bool OdGeMatrix3d::isSingular(const OdGeTol& tol) const {
  const OdGeVector3d x = column(*this, 0), y = column(*this, 1), z = column(*this, 2);
  if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol))
    return true;
  return x.isParallelTo(y, tol) || y.isParallelTo(z, tol) || z.isParallelTo(x, tol);
}

// Looks at the first three entries of row 3; entry[3][3] is not consulted.
bool OdGeMatrix3d::hasPerspective(const OdGeTol& tol) const {
  return odgeIsNonZero(entry[3][0], tol.equalVector()) ||
         odgeIsNonZero(entry[3][1], tol.equalVector()) ||
         odgeIsNonZero(entry[3][2], tol.equalVector());
}

// Covers all sixteen entries, translation and row 3 included, with one absolute limit whatever the
// scale of the matrix.
OdGeMatrix3d& OdGeMatrix3d::snapToZero(const OdGeTol& tol) {
  const double limit = tol.equalPoint();
  for (auto& row : entry)
    for (double& value : row)
      if (value >= -limit && value <= limit)
        value = 0.0;
  return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                           const OdGeVector3d& yAxis, const OdGeVector3d& zAxis) {
  setColumn(*this, 0, xAxis.x, xAxis.y, xAxis.z);
  setColumn(*this, 1, yAxis.x, yAxis.y, yAxis.z);
  setColumn(*this, 2, zAxis.x, zAxis.y, zAxis.z);
  setColumn(*this, 3, origin.x, origin.y, origin.z);
  entry[3][0] = entry[3][1] = entry[3][2] = 0.0;
  entry[3][3] = 1.0;
  return *this;
}

void OdGeMatrix3d::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                  OdGeVector3d& zAxis) const {
  origin.set(entry[0][3], entry[1][3], entry[2][3]);
  xAxis = column(*this, 0);
  yAxis = column(*this, 1);
  zAxis = column(*this, 2);
}

OdGeVector3d OdGeMatrix3d::getTranslation() const {
  return column(*this, 3);
}
OdGeVector3d OdGeMatrix3d::getXAxis() const {
  return column(*this, 0);
}
OdGeVector3d OdGeMatrix3d::getYAxis() const {
  return column(*this, 1);
}
OdGeVector3d OdGeMatrix3d::getZAxis() const {
  return column(*this, 2);
}

OdGeMatrix3d& OdGeMatrix3d::setTranslation(const OdGeVector3d& v) {
  setColumn(*this, 3, v.x, v.y, v.z);
  return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToTranslation(const OdGeVector3d& v) {
  setToIdentity();
  return setTranslation(v);
}

OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v) {
  OdGeMatrix3d result;
  return result.setToTranslation(v);
}

OdGeMatrix3d& OdGeMatrix3d::setToRotation(double angle, const OdGeVector3d& axis,
                                          const OdGePoint3d& centre) {
  setToIdentity();
  if (std::fabs(angle) < 1e-10)
    return *this;
  if (std::fabs(angle) > 1e10) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  OdGeMatrix3d rotationZ;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  rotationZ.entry[0][0] = rotationZ.entry[1][1] = c;
  rotationZ.entry[1][0] = s;
  rotationZ.entry[0][1] = -s;

  // The centre is shifted to the origin, the turn made and the shift undone. A quarter turn about
  // z with centre (1, 0, 0) takes the origin to (-1, 0, 0), then (0, -1, 0), then (1, -1, 0).
  const OdGeVector3d toCentre = centre.asVector();
  if (axis != OdGeVector3d::kZAxis) {
    // Turn about z in the plane system of the axis; a negative z axis goes this way too.
    rotationZ = planeToWorld(axis) * rotationZ * worldToPlane(axis);
  }
  *this = translation(toCentre) * rotationZ * translation(-toCentre);
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::rotation(double angle, const OdGeVector3d& axis,
                                    const OdGePoint3d& centre) {
  OdGeMatrix3d result;
  return result.setToRotation(angle, axis, centre);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(double factor, const OdGePoint3d& centre) {
  setToIdentity();
  entry[0][0] = entry[1][1] = entry[2][2] = factor;
  // Keeps the centre fixed: with factor 2 and centre x 3 the translation is 3 - 6 = -3, and 2·3 -
  // 3 gives 3 again.
  entry[0][3] = centre.x - factor * centre.x;
  entry[1][3] = centre.y - factor * centre.y;
  entry[2][3] = centre.z - factor * centre.z;
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::scaling(double factor, const OdGePoint3d& centre) {
  OdGeMatrix3d result;
  return result.setToScaling(factor, centre);
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGeVector3d& normal) {
  const OdGeVector3d n = normal.normal(OdGeContext::tol);
  OdGeVector3d xAxis;
  // The cross product needs an axis well away from n, or it would shrink towards zero. For n = (0,
  // 0, 1) the y axis is used and the matrix comes out as the identity; for n = (1, 0, 0) the z
  // axis gives x = (0, 1, 0) and y = (0, 0, 1).
  if (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
    xAxis = OdGeVector3d::kYAxis.crossProduct(n);
  else
    xAxis = OdGeVector3d::kZAxis.crossProduct(n);
  xAxis.normalize(OdGeContext::tol);
  const OdGeVector3d yAxis = n.crossProduct(xAxis);
  return setCoordSystem(OdGePoint3d::kOrigin, xAxis, yAxis, n);
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal) {
  OdGeMatrix3d result;
  return result.setToPlaneToWorld(normal);
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGeVector3d& normal) {
  *this = planeToWorld(normal).inverse();
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGeVector3d& normal) {
  OdGeMatrix3d result;
  return result.setToWorldToPlane(normal);
}

OdGeMatrix3d&
OdGeMatrix3d::setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                 const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                 const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                 const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis) {
  OdGeMatrix3d from;
  from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
  OdGeMatrix3d to;
  to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
  // The inverse expresses a point in the from frame, and to places those same coordinates in the
  // target frame. If the from axes are linearly dependent, inverse reports the error and yields
  // the identity, so the result is the to frame itself.
  return setToProduct(to, from.inverse());
}

OdGeMatrix3d OdGeMatrix3d::alignCoordSys(const OdGePoint3d& fromOrigin,
                                         const OdGeVector3d& fromXAxis,
                                         const OdGeVector3d& fromYAxis,
                                         const OdGeVector3d& fromZAxis, const OdGePoint3d& toOrigin,
                                         const OdGeVector3d& toXAxis, const OdGeVector3d& toYAxis,
                                         const OdGeVector3d& toZAxis) {
  OdGeMatrix3d result;
  return result.setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin, toXAxis,
                                   toYAxis, toZAxis);
}

// Each axis has its own factor, and the translation is worked out per axis so that the centre
// stays fixed.
OdGeMatrix3d& OdGeMatrix3d::setToScaling(const OdGeScale3d& scale, const OdGePoint3d& centre) {
  setToIdentity();
  entry[0][0] = scale.sx;
  entry[1][1] = scale.sy;
  entry[2][2] = scale.sz;
  entry[0][3] = centre.x - scale.sx * centre.x;
  entry[1][3] = centre.y - scale.sy * centre.y;
  entry[2][3] = centre.z - scale.sz * centre.z;
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::scaling(const OdGeScale3d& scale, const OdGePoint3d& centre) {
  OdGeMatrix3d result;
  return result.setToScaling(scale, centre);
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePlane& plane) {
  setToIdentity();
  // The static planes are known by the object, not by value.
  if (&plane == &OdGePlane::kYZPlane) {
    entry[0][0] = -1.0;
    return *this;
  }
  if (&plane == &OdGePlane::kZXPlane) {
    entry[1][1] = -1.0;
    return *this;
  }
  if (&plane == &OdGePlane::kXYPlane) {
    entry[2][2] = -1.0;
    return *this;
  }
  // In the plane system the plane lies at z = 0, so negating z reflects. For a plane at z = 5,
  // height 7 becomes 2, then -2, then 3. A copy of a static plane also takes this path.
  OdGeMatrix3d flip;
  flip.entry[2][2] = -1.0;
  *this = planeToWorld(plane) * flip * worldToPlane(plane);
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGePlane& plane) {
  OdGeMatrix3d result;
  return result.setToMirroring(plane);
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGePlanarEnt& plane) {
  OdGePoint3d origin;
  OdGeVector3d uAxis;
  OdGeVector3d vAxis;
  plane.get(origin, uAxis, vAxis);
  return setCoordSystem(origin, uAxis, vAxis, plane.normal());
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGePlanarEnt& plane) {
  OdGeMatrix3d result;
  return result.setToPlaneToWorld(plane);
}

// Uses the general affine inverse because the plane's axes are taken unnormalised and its origin
// adds a translation; a transpose would serve only for orthonormal axes at the origin.
OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGePlanarEnt& plane) {
  *this = planeToWorld(plane).inverse();
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGePlanarEnt& plane) {
  OdGeMatrix3d result;
  return result.setToWorldToPlane(plane);
}

OdGeMatrix3d& OdGeMatrix3d::setToProjection(const OdGePlanarEnt& plane,
                                            const OdGeVector3d& direction) {
  // A point p maps to p - v·(n·p + d)/(n·v), for the plane n·p + d = 0 and the direction v.
  OdGeVector3d normal;
  double d = 0.0;
  plane.getCoefficients(normal.x, normal.y, normal.z, d);
  // The lengths of normal and direction cancel in the divisions below. For the plane z = 5, with
  // normal (0, 0, 1) and d = -5, and direction (0, 0, 2), along is 2; the z row becomes 0, 0, 0
  // and 2·5 / 2 = 5, while x and y pass through.
  const double along = normal.dotProduct(direction);
  setToIdentity();
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j)
      entry[i][j] = ((i == j ? along : 0.0) - direction[i] * normal[j]) / along;
    entry[i][3] = -direction[i] * d / along;
  }
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::projection(const OdGePlanarEnt& plane, const OdGeVector3d& direction) {
  OdGeMatrix3d result;
  return result.setToProjection(plane, direction);
}

bool odgeProjectiveInverse(const OdGeMatrix3d& matrix, OdGeMatrix3d& inverse) {
  // The left half holds the matrix and the right half the identity. Row operations that turn the
  // left half into the identity turn the right half into the inverse.
  double a[4][8];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 8; ++column)
      a[row][column] = column < 4 ? matrix(row, column) : (column - 4 == row ? 1.0 : 0.0);
  for (int column = 0; column < 4; ++column) {
    // Taking the largest entry at or below the diagonal limits rounding error and copes with a
    // zero on the diagonal of an invertible matrix.
    int pivot = column;
    for (int row = column + 1; row < 4; ++row)
      if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
        pivot = row;
    if (std::fabs(a[pivot][column]) < 1e-300)
      return false;
    if (pivot != column)
      for (int k = 0; k < 8; ++k)
        std::swap(a[pivot][k], a[column][k]);
    // Copied first, because the loop overwrites a[column][column] with 1 on the way.
    const double scale = a[column][column];
    for (int k = 0; k < 8; ++k)
      a[column][k] /= scale;
    // Clears the column above as well as below the pivot, so no back substitution is needed.
    for (int row = 0; row < 4; ++row) {
      if (row == column || a[row][column] == 0.0)
        continue;
      const double factor = a[row][column];
      for (int k = 0; k < 8; ++k)
        a[row][k] -= factor * a[column][k];
    }
  }
  // Written only after every pivot has passed, which leaves inverse untouched on failure and lets
  // both arguments be the same object.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      inverse(row, column) = a[row][column + 4];
  return true;
}
