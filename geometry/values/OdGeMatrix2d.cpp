/*
 * Builds, combines and inverts 2d transforms held as 3 x 3 matrices that act on column vectors:
 * the first two columns are the images of the axes and the third is the translation. In a product
 * the right-hand factor therefore acts first, which fixes the order of the factors in mirroring.
 * Transforms about a centre choose the translation that leaves that centre in place.
 */
#include "geometry/values/OdGeMatrix2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"

#include <algorithm>
#include <cmath>

namespace {

// Absolute bound of the determinant within which a 2d matrix counts as singular.
constexpr double kSingularDeterminant = 1e-100;

} // namespace

OdGeMatrix2d& OdGeMatrix2d::setToIdentity() {
  *this = kIdentity;
  return *this;
}

OdGeMatrix2d& OdGeMatrix2d::setToProduct(const OdGeMatrix2d& a, const OdGeMatrix2d& b) {
  // Formed apart, so either factor may be this matrix.
  OdGeMatrix2d product;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += a.entry[i][k] * b.entry[k][j];
      product.entry[i][j] = sum;
    }
  }
  *this = product;
  return *this;
}

OdGeMatrix2d OdGeMatrix2d::operator*(const OdGeMatrix2d& b) const {
  OdGeMatrix2d product;
  return product.setToProduct(*this, b);
}

OdGeMatrix2d OdGeMatrix2d::inverse() const {
  OdGeMatrix2d result;
  const auto& m = entry;
  // Only the 2 x 2 part enters the determinant, and the bottom row is never read: it is taken to
  // be 0, 0, 1.
  const double d = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  // Written as a negation so that a NaN determinant counts as singular. The bound is absolute: a
  // uniform scale of 1e-51 has determinant 1e-102 and is refused.
  if (!(d > kSingularDeterminant || d < -kSingularDeterminant)) {
    OdGeContext::errorFunc(eInvalidInput);
    return result;
  }
  auto& r = result.entry;
  r[0][0] = m[1][1] / d;
  r[0][1] = -m[0][1] / d;
  r[1][0] = -m[1][0] / d;
  r[1][1] = m[0][0] / d;
  // The new translation is minus the inverted 2 x 2 part applied to the old one. A scale of 2 with
  // translation (6, 4) has d = 4 and gives -12 / 4 = -3 and -8 / 4 = -2.
  r[0][2] = (m[1][2] * m[0][1] - m[1][1] * m[0][2]) / d;
  r[1][2] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) / d;
  return result;
}

OdGeMatrix2d& OdGeMatrix2d::setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis,
                                           const OdGeVector2d& yAxis) {
  entry[0][0] = xAxis.x;
  entry[1][0] = xAxis.y;
  entry[0][1] = yAxis.x;
  entry[1][1] = yAxis.y;
  entry[0][2] = origin.x;
  entry[1][2] = origin.y;
  entry[2][0] = entry[2][1] = 0.0;
  entry[2][2] = 1.0;
  return *this;
}

void OdGeMatrix2d::getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis,
                                  OdGeVector2d& yAxis) const {
  origin.set(entry[0][2], entry[1][2]);
  xAxis.set(entry[0][0], entry[1][0]);
  yAxis.set(entry[0][1], entry[1][1]);
}

OdGeMatrix2d& OdGeMatrix2d::setToRotation(double angle, const OdGePoint2d& centre) {
  setToIdentity();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  entry[0][0] = entry[1][1] = c;
  entry[1][0] = s;
  entry[0][1] = -s;
  // The translation is the centre minus its rotated image. For 90 degrees about (1, 0) it is (1,
  // -1), which brings the rotated centre (0, 1) back to (1, 0).
  entry[0][2] = centre.x - c * centre.x + s * centre.y;
  entry[1][2] = centre.y - s * centre.x - c * centre.y;
  return *this;
}

OdGeMatrix2d OdGeMatrix2d::rotation(double angle, const OdGePoint2d& centre) {
  OdGeMatrix2d result;
  return result.setToRotation(angle, centre);
}

OdGeMatrix2d OdGeMatrix2d::translation(const OdGeVector2d& v) {
  OdGeMatrix2d result;
  result.entry[0][2] = v.x;
  result.entry[1][2] = v.y;
  return result;
}

OdGeMatrix2d OdGeMatrix2d::scaling(double factor, const OdGePoint2d& centre) {
  OdGeMatrix2d result;
  result.entry[0][0] = result.entry[1][1] = factor;
  // The same rule as for rotation: factor 3 about (2, 1) gives the translation (-4, -2), and 3 * 2
  // - 4 = 2 again.
  result.entry[0][2] = centre.x - factor * centre.x;
  result.entry[1][2] = centre.y - factor * centre.y;
  return result;
}

OdGeMatrix2d OdGeMatrix2d::mirroring(const OdGeLine2d& line) {
  const auto& lineImpl = OdGeEntityPriv::implAs<OdGeLinearEnt2dImpl>(line, kLinearEnt2d);
  const OdGeVector2d& direction = lineImpl.storedDirection();
  OdGeMatrix2d reflection;
  // Negates y, which is the reflection about the x axis; both branches below bring the line onto
  // that axis first.
  reflection.entry[1][1] = -1.0;

  // Not parallel to the x axis: turn the line about its crossing with the x axis onto that axis,
  // reflect, and turn back.
  OdGePoint2d crossing;
  const double cross = -direction.y; // direction × (1, 0)
  if ((cross < -1e-10 || cross > 1e-10) &&
      line.intersectWith(OdGeLine2d::kXAxis, crossing, OdGeContext::tol)) {
    const double angle = OdGeVector2d::kXAxis.angleTo(direction);
    // The sign comes from direction.y: a line pointing upwards is turned clockwise, one pointing
    // downwards counter-clockwise. For the line y = x the turn is -45 degrees about the origin,
    // and the whole product takes (1, 0) to (0, 1).
    const OdGeMatrix2d toAxis = rotation(direction.y > 0.0 ? -angle : angle, crossing);
    return toAxis.inverse() * reflection * toAxis;
  }
  // Parallel to the x axis (or too nearly so to cross it): reflect about the line's own point.
  const OdGeVector2d offset = lineImpl.origin().asVector();
  // For a line through (5, 3) along x, the point (5, 4) moves to (0, 1), is reflected to (0, -1)
  // and returns as (5, 2).
  return translation(offset) * reflection * translation(-offset);
}

double OdGeMatrix2d::scale() const {
  const OdGeVector2d xAxis(entry[0][0], entry[1][0]);
  const OdGeVector2d yAxis(entry[0][1], entry[1][1]);
  // The longer axis image decides, so factors 2 and 3 give 3; the result carries no sign, and a
  // mirror gives 1.
  return std::max(xAxis.length(), yAxis.length());
}

bool OdGeMatrix2d::isUniformOrthogonal(const OdGeTol& tol) const {
  const OdGeVector2d xAxis(entry[0][0], entry[1][0]);
  const OdGeVector2d yAxis(entry[0][1], entry[1][1]);
  // Zero-length axes are refused first, as they have no direction to test for a right angle.
  if (xAxis.isZeroLength(tol) || yAxis.isZeroLength(tol))
    return false;
  if (!xAxis.isPerpendicularTo(yAxis, tol))
    return false;
  // The lengths are compared by absolute difference. Handedness is not tested, so a mirror passes
  // too.
  return std::fabs(xAxis.length() - yAxis.length()) <= tol.equalVector();
}
