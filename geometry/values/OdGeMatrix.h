#pragma once
// Dense n x n matrices of doubles and tridiagonal systems, the linear algebra of curve fitting.
// Right-hand sides are 3d points, so the x, y and z coordinates are solved together.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"

// The n² entries row by row: entry (row r, column c) is array position r·n + c.
class OdGeMatrix : public OdArray<double, OdMemoryAllocator<double>> {
public:
  // n² entries, not initialised: callers fill them, usually after setToIdentity. A negative n
  // throws OdError 5.
  explicit OdGeMatrix(int n);
  virtual ~OdGeMatrix();

  int dimension() const { return m_n; }

  // The entry at row j, column i (the column comes first). OdError_InvalidIndex when the position
  // lies outside the array.
  double& entry(int i, int j);
  OdGeMatrix& setToIdentity();
  // out[r] = sum over c of entry (r, c) × in[c], per coordinate. False, and nothing written, unless
  // both arrays hold exactly n points.
  bool multiply(const OdGePoint3dArray& in, OdGePoint3dArray& out);
  // Gauss-Jordan elimination in place with full pivoting. False for a singular matrix (no pivot of
  // magnitude 1e-99 or more left); the rows and columns not yet reduced then hold 1e300.
  bool invert();

private:
  // Throws OdError_InvalidIndex when the array is shorter than n².
  double* entriesChecked();

  int m_n;
};

// A tridiagonal n x n matrix as a band of 3n − 2 doubles: entry (i, j) with |i − j| ≤ 1 lies at
// band position 2i + j (M00, M01; M10, M11, M12; …; M(n−1)(n−2), M(n−1)(n−1)).
struct OdGeTridiagonalMatrix {
  // Sizes the band (entries not initialised) and caches the address of its first double.
  explicit OdGeTridiagonalMatrix(int n);
  // The cached address belongs to this object's band.
  OdGeTridiagonalMatrix(const OdGeTridiagonalMatrix&) = delete;
  OdGeTridiagonalMatrix& operator=(const OdGeTridiagonalMatrix&) = delete;

  OdGeDoubleArray band;
  // Null when the band is empty.
  double* entries;
  int n;
};

// Solves matrix · x = rhs by elimination without pivoting; rhs and x hold at least n points (x is
// not resized, OdError_InvalidIndex otherwise). Denominators are not tested: a zero pivot gives
// infinities or NaNs.
void odgeSolveTridiagonal(const OdGeTridiagonalMatrix& matrix, const OdGePoint3dArray& rhs,
                          OdGePoint3dArray& x);
