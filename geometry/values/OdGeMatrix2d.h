#pragma once
// A 3x3 transformation of the plane acting on column vectors: columns 0 and 1 are the images of the
// axes, entries [0][2] and [1][2] the translation; row 2 is (0, 0, 1) when affine.

#include "geometry/values/OdGePoint2d.h"

class OdGeLine2d;

class OdGeMatrix2d {
public:
  constexpr OdGeMatrix2d() : entry{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}} {}

  static const OdGeMatrix2d kIdentity;

  constexpr double operator()(unsigned int row, unsigned int column) const {
    return entry[row][column];
  }
  constexpr double& operator()(unsigned int row, unsigned int column) { return entry[row][column]; }

  OdGeMatrix2d& setToIdentity();
  // this = a·b, formed in a temporary, so either operand may be this.
  OdGeMatrix2d& setToProduct(const OdGeMatrix2d& a, const OdGeMatrix2d& b);
  OdGeMatrix2d operator*(const OdGeMatrix2d& b) const;

  // A determinant within 1e-100 of zero reports 5 through OdGeContext::errorFunc and gives the
  // identity.
  OdGeMatrix2d inverse() const;

  OdGeMatrix2d& setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis,
                               const OdGeVector2d& yAxis);
  void getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis, OdGeVector2d& yAxis) const;

  // Counter-clockwise about the centre.
  OdGeMatrix2d& setToRotation(double angle, const OdGePoint2d& centre = OdGePoint2d::kOrigin);
  static OdGeMatrix2d rotation(double angle, const OdGePoint2d& centre = OdGePoint2d::kOrigin);
  static OdGeMatrix2d translation(const OdGeVector2d& v);
  static OdGeMatrix2d scaling(double factor, const OdGePoint2d& centre = OdGePoint2d::kOrigin);
  static OdGeMatrix2d mirroring(const OdGeLine2d& line);

  // The larger length of the two axis columns.
  double scale() const;
  bool isUniformOrthogonal(const OdGeTol& tol = OdGeContext::tol) const;

  // Row by row: entry[row][column].
  double entry[3][3];
};

inline constexpr OdGeMatrix2d OdGeMatrix2d::kIdentity{};
