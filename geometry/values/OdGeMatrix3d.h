#pragma once
// A 4x4 transformation acting on column vectors: a point p maps to M·(p, 1). Columns 0 to 2 are the
// images of the x, y and z axes, column 3 is the translation; row 3 is (0, 0, 0, 1) when affine.

#include "geometry/values/OdGePoint3d.h"

class OdGePlanarEnt;
class OdGePlane;
class OdGeScale3d;

class OdGeMatrix3d {
public:
  constexpr OdGeMatrix3d()
      : entry{{1.0, 0.0, 0.0, 0.0},
              {0.0, 1.0, 0.0, 0.0},
              {0.0, 0.0, 1.0, 0.0},
              {0.0, 0.0, 0.0, 1.0}} {}

  static const OdGeMatrix3d kIdentity;

  constexpr double operator()(unsigned int row, unsigned int column) const {
    return entry[row][column];
  }
  constexpr double& operator()(unsigned int row, unsigned int column) { return entry[row][column]; }

  OdGeMatrix3d& setToIdentity();
  // this = a·b, formed in a temporary, so either operand may be this.
  OdGeMatrix3d& setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b);
  OdGeMatrix3d operator*(const OdGeMatrix3d& b) const;
  // this = left·this.
  OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left);
  // this = this·right.
  OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right);

  // The affine inverse (row 3 is not read). A 3x3 determinant below 1e-300 in magnitude reports
  // 147 through OdGeContext::errorFunc and gives the identity.
  OdGeMatrix3d inverse() const;
  OdGeMatrix3d& invert();
  OdGeMatrix3d transpose() const;
  OdGeMatrix3d& transposeIt();
  // Of the upper-left 3x3 part.
  double determinant() const;
  // The largest length of the three axis columns.
  double scale() const;

  // Every entry within equalVector (inclusive).
  bool isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol = OdGeContext::tol) const;
  bool operator==(const OdGeMatrix3d& m) const { return isEqualTo(m); }
  bool operator!=(const OdGeMatrix3d& m) const { return !isEqualTo(m); }
  bool isUniformOrthogonal(const OdGeTol& tol = OdGeContext::tol) const;
  bool isScaledOrthogonal(const OdGeTol& tol = OdGeContext::tol) const;
  bool isSingular(const OdGeTol& tol = OdGeContext::tol) const;
  bool hasPerspective(const OdGeTol& tol = OdGeContext::tol) const;
  // Entries within equalPoint of zero become exactly zero.
  OdGeMatrix3d& snapToZero(const OdGeTol& tol = OdGeContext::tol);

  // Axes are stored as given (not normalised); row 3 becomes (0, 0, 0, 1).
  OdGeMatrix3d& setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                               const OdGeVector3d& yAxis, const OdGeVector3d& zAxis);
  void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                      OdGeVector3d& zAxis) const;
  OdGeVector3d getTranslation() const;
  OdGeVector3d getXAxis() const;
  OdGeVector3d getYAxis() const;
  OdGeVector3d getZAxis() const;
  // Only the translation column changes.
  OdGeMatrix3d& setTranslation(const OdGeVector3d& v);

  OdGeMatrix3d& setToTranslation(const OdGeVector3d& v);
  static OdGeMatrix3d translation(const OdGeVector3d& v);
  // Counter-clockwise seen from the axis tip. Angles below 1e-10 in magnitude give the identity;
  // beyond 1e10 report 5 and give the identity.
  OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axis,
                              const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis,
                               const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  OdGeMatrix3d& setToScaling(double factor, const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  static OdGeMatrix3d scaling(double factor, const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  OdGeMatrix3d& setToScaling(const OdGeScale3d& scale,
                             const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  static OdGeMatrix3d scaling(const OdGeScale3d& scale,
                              const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  // The static planes are recognised by identity; any other plane goes the general way.
  OdGeMatrix3d& setToMirroring(const OdGePlane& plane);
  static OdGeMatrix3d mirroring(const OdGePlane& plane);

  // The plane system of a normal: the arbitrary-axis rule chooses the x axis (the same rule as
  // odgePerpendicularVector), no translation.
  OdGeMatrix3d& setToPlaneToWorld(const OdGeVector3d& normal);
  static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
  OdGeMatrix3d& setToWorldToPlane(const OdGeVector3d& normal);
  static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal);
  // Columns: the plane's u axis, v axis and normal as stored; translation: its origin.
  OdGeMatrix3d& setToPlaneToWorld(const OdGePlanarEnt& plane);
  static OdGeMatrix3d planeToWorld(const OdGePlanarEnt& plane);
  OdGeMatrix3d& setToWorldToPlane(const OdGePlanarEnt& plane);
  static OdGeMatrix3d worldToPlane(const OdGePlanarEnt& plane);

  // Maps the "from" frame onto the "to" frame: To·inverse(From).
  OdGeMatrix3d& setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                   const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                   const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                   const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);
  static OdGeMatrix3d alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                    const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                    const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                    const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);

  // Parallel projection onto the plane along the direction.
  OdGeMatrix3d& setToProjection(const OdGePlanarEnt& plane, const OdGeVector3d& direction);
  static OdGeMatrix3d projection(const OdGePlanarEnt& plane, const OdGeVector3d& direction);

  // Row by row: entry[row][column].
  double entry[4][4];
};

inline constexpr OdGeMatrix3d OdGeMatrix3d::kIdentity{};

// The full inverse of a projective (4 x 4) matrix, row 3 included, by Gauss-Jordan elimination
// with partial pivoting; false, and `inverse` unchanged, when no pivot of magnitude 1e-300 or more
// is left.
bool odgeProjectiveInverse(const OdGeMatrix3d& matrix, OdGeMatrix3d& inverse);
