/*
 * Checks square matrices of run-time size, the tridiagonal solver and the per-axis scale. Matrices
 * are written by rows through a helper and read back straight from the array, so a mix-up of row
 * and column in the entry accessor would show. Inversion is covered for regular, singular, tiny
 * and empty input, and the solvers for arrays of the wrong length. The scale tests go from factors
 * to matrix and back, including mirrored and collapsed axes.
 */
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeMatrix.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// A matrix from its rows.
OdGeMatrix matrixOf(std::initializer_list<std::initializer_list<double>> rows) {
  // The row count fixes the dimension, so each row is expected to hold as many values as there are
  // rows.
  OdGeMatrix matrix(int(rows.size()));
  int r = 0;
  for (const auto& row : rows) {
    int c = 0;
    for (double value : row)
      matrix.entry(c++, r) = value;
    ++r;
  }
  return matrix;
}

// The entry at row r, column c, read straight from the array.
double at(const OdGeMatrix& matrix, int r, int c) {
  // Entries lie row after row: in a 2 by 2 matrix, row 1, column 0 is index 1 * 2 + 0 = 2.
  return matrix[OdUInt32(r * matrix.dimension() + c)];
}

OdGePoint3dArray pointsOf(std::initializer_list<OdGePoint3d> points) {
  OdGePoint3dArray result;
  for (const OdGePoint3d& point : points)
    result.append(point);
  return result;
}

TEST(GeMatrixN, EntryTakesTheColumnFirst) {
  OdGeMatrix matrix(2);
  matrix.setToIdentity();
  matrix.entry(1, 0) = 5.0;
  // Column 1 of row 0 is array index 0 * 2 + 1 = 1.
  EXPECT_EQ(matrix[1], 5.0);
  EXPECT_EQ(at(matrix, 0, 1), 5.0);
  // Column 2 of row 1 would be index 1 * 2 + 2 = 4, one past the four entries.
  EXPECT_THROW(matrix.entry(2, 1), OdError_InvalidIndex);
  EXPECT_THROW(matrix.entry(-1, 0), OdError_InvalidIndex);
}

TEST(GeMatrixN, EntryUnsharesTheBuffer) {
  OdGeMatrix matrix(2);
  matrix.setToIdentity();
  // The copy is made before the write, so a buffer still shared at that moment would let the 7
  // show up in it.
  const OdGeMatrix copy(matrix);
  matrix.entry(0, 0) = 7.0;
  EXPECT_EQ(at(copy, 0, 0), 1.0);
  EXPECT_EQ(at(matrix, 0, 0), 7.0);
}

TEST(GeMatrixN, InvertsTheTwoByTwoExample) {
  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {{6, -7}, {-2, 4}} divided by 10.
  OdGeMatrix matrix = matrixOf({{4, 7}, {2, 6}});
  ASSERT_TRUE(matrix.invert());
  EXPECT_NEAR(at(matrix, 0, 0), 0.6, 1e-15);
  EXPECT_NEAR(at(matrix, 0, 1), -0.7, 1e-15);
  EXPECT_NEAR(at(matrix, 1, 0), -0.2, 1e-15);
  EXPECT_NEAR(at(matrix, 1, 1), 0.4, 1e-15);
}

TEST(GeMatrixN, InverseTimesMatrixIsTheIdentity) {
  const OdGeMatrix original = matrixOf({{2, -1, 0, 3}, {1, 4, 2, 0}, {0, 1, 5, -2}, {3, 0, 1, 1}});
  // Inverting works in place, so the original is kept for the product below.
  OdGeMatrix inverse(original);
  ASSERT_TRUE(inverse.invert());
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += at(original, r, k) * at(inverse, k, c);
      // The streamed row and column name the failing entry, since one assertion serves all
      // sixteen.
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-14) << r << ',' << c;
    }
  }
}

TEST(GeMatrixN, InvertsIdentityAndScaledPermutations) {
  OdGeMatrix identity(3);
  identity.setToIdentity();
  ASSERT_TRUE(identity.invert());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(at(identity, r, c), r == c ? 1.0 : 0.0);

  // The zero diagonal forces the inversion to find its pivots elsewhere. The factors are powers of
  // two, so their reciprocals are exact and can be compared without a tolerance.
  OdGeMatrix permutation = matrixOf({{0, 2, 0}, {0, 0, 4}, {8, 0, 0}});
  ASSERT_TRUE(permutation.invert());
  const OdGeMatrix expected = matrixOf({{0, 0, 0.125}, {0.5, 0, 0}, {0, 0.25, 0}});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(at(permutation, r, c), at(expected, r, c)) << r << ',' << c;
}

TEST(GeMatrixN, SingularMatrixIsFilledWhereNotReduced) {
  // The third row is the sum of the first two; quarters keep the elimination exact, so the last
  // pivot candidate is exactly 0.
  OdGeMatrix matrix = matrixOf({{1, 0, 2}, {0, 4, 1}, {1, 4, 3}});
  EXPECT_FALSE(matrix.invert());
  int filledRows = 0;
  int filledColumns = 0;
  // Which row and column stay without a pivot depends on the pivot order, so the test counts those
  // filled throughout with 1e300 instead of naming them.
  for (int k = 0; k < 3; ++k) {
    bool rowFilled = true;
    bool columnFilled = true;
    for (int m = 0; m < 3; ++m) {
      rowFilled = rowFilled && at(matrix, k, m) == 1e300;
      columnFilled = columnFilled && at(matrix, m, k) == 1e300;
    }
    // A bool adds 0 or 1.
    filledRows += rowFilled;
    filledColumns += columnFilled;
  }
  // One row and one column had no pivot.
  EXPECT_EQ(filledRows, 1);
  EXPECT_EQ(filledColumns, 1);
}

TEST(GeMatrixN, PivotThresholdIsInclusive) {
  struct Row {
    double pivot;
    bool invertible;
  };
  // In a 1 by 1 matrix the single entry is the pivot: 1e-99 itself is accepted and a value just
  // below it is refused.
  for (const Row& row : {Row{1e-99, true}, Row{0.99e-99, false}, Row{0.0, false}}) {
    SCOPED_TRACE(row.pivot);
    OdGeMatrix matrix = matrixOf({{row.pivot}});
    EXPECT_EQ(matrix.invert(), row.invertible);
  }
}

TEST(GeMatrixN, EmptyMatrixInvertsAndMultiplies) {
  OdGeMatrix matrix(0);
  // With no rows there is no pivot to fail on, so inversion succeeds; a negative dimension is
  // rejected by the constructor.
  EXPECT_TRUE(matrix.invert());
  OdGePoint3dArray in;
  OdGePoint3dArray out;
  EXPECT_TRUE(matrix.multiply(in, out));
  EXPECT_THROW(OdGeMatrix(-1), OdError);
}

TEST(GeMatrixN, MultiplyAppliesTheRowsToThePoints) {
  OdGeMatrix identity(2);
  identity.setToIdentity();
  const OdGePoint3dArray in = pointsOf({{1, 2, 3}, {4, 5, 6}});
  // out is given its two points beforehand, matching the dimension of the matrix.
  OdGePoint3dArray out = pointsOf({{0, 0, 0}, {0, 0, 0}});
  ASSERT_TRUE(identity.multiply(in, out));
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);

  // Row 0 combines the points as 1 * (1,2,3) + 2 * (4,5,6) = (9,12,15); row 1 gives -1 * (4,5,6).
  OdGeMatrix matrix = matrixOf({{1, 2}, {0, -1}});
  ASSERT_TRUE(matrix.multiply(in, out));
  EXPECT_EQ(out[0], OdGePoint3d(9, 12, 15));
  EXPECT_EQ(out[1], OdGePoint3d(-4, -5, -6));
}

TEST(GeMatrixN, MultiplyRefusesArraysOfTheWrongLength) {
  OdGeMatrix matrix(2);
  matrix.setToIdentity();
  const OdGePoint3dArray shortIn = pointsOf({{1, 2, 3}});
  // Distinct starting values show that a refused call writes nothing to the output.
  OdGePoint3dArray out = pointsOf({{7, 7, 7}, {8, 8, 8}});
  EXPECT_FALSE(matrix.multiply(shortIn, out));
  EXPECT_EQ(out[0], OdGePoint3d(7, 7, 7));
  EXPECT_EQ(out[1], OdGePoint3d(8, 8, 8));
}

TEST(GeMatrixN, ShortenedArrayReportsInvalidIndex) {
  OdGeMatrix matrix(2);
  matrix.setToIdentity();
  // Three entries are too few for a 2 by 2 matrix, so reaching index 3 must throw and not read
  // past the array.
  matrix.resize(3);
  EXPECT_THROW(matrix.invert(), OdError_InvalidIndex);
  EXPECT_THROW(matrix.setToIdentity(), OdError_InvalidIndex);
}

TEST(GeMatrixN, TridiagonalBandLayout) {
  const OdGeTridiagonalMatrix matrix(3);
  EXPECT_EQ(matrix.n, 3);
  // Three diagonal entries and two neighbouring diagonals of two entries each make 3 * 3 - 2 = 7.
  EXPECT_EQ(matrix.band.length(), 7u);
  // entries points into the band's own storage, and it is null when the band is empty.
  EXPECT_EQ(matrix.entries, matrix.band.asArrayPtr());
  const OdGeTridiagonalMatrix empty(0);
  EXPECT_EQ(empty.band.length(), 0u);
  EXPECT_EQ(empty.entries, nullptr);
}

TEST(GeMatrixN, SolvesTridiagonalSystems) {
  OdGeTridiagonalMatrix two(2);
  // The band holds {2, 1} and {1, 3}, so the solution 1, 1 gives 2 + 1 = 3 and 1 + 3 = 4. The
  // matrix is symmetric, so reading the band by rows or by columns gives the same system.
  const double band2[] = {2, 1, 1, 3};
  for (int k = 0; k < 4; ++k)
    two.entries[k] = band2[k];
  const OdGePoint3dArray rhs2 = pointsOf({{3, 0, 0}, {4, 0, 0}});
  OdGePoint3dArray x2 = pointsOf({{0, 0, 0}, {0, 0, 0}});
  odgeSolveTridiagonal(two, rhs2, x2);
  expectNear(x2[0], OdGePoint3d(1, 0, 0));
  expectNear(x2[1], OdGePoint3d(1, 0, 0));

  // M = [[4, 1, 0], [1, 4, 1], [0, 1, 4]], x = (1, 2, 3), (−1, 0, 1), (0, 0, 2).
  OdGeTridiagonalMatrix three(3);
  const double band3[] = {4, 1, 1, 4, 1, 1, 4};
  for (int k = 0; k < 7; ++k)
    three.entries[k] = band3[k];
  // Each coordinate is a right-hand side of its own. For x = 1, 2, 3 the rows give 4 + 2 = 6, 1 +
  // 8 + 3 = 12 and 2 + 12 = 14.
  const OdGePoint3dArray rhs3 = pointsOf({{6, -4, 0}, {12, 0, 2}, {14, 4, 8}});
  OdGePoint3dArray x3 = pointsOf({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  odgeSolveTridiagonal(three, rhs3, x3);
  expectNear(x3[0], OdGePoint3d(1, -1, 0), 1e-14);
  expectNear(x3[1], OdGePoint3d(2, 0, 0), 1e-14);
  expectNear(x3[2], OdGePoint3d(3, 1, 2), 1e-14);
}

TEST(GeMatrixN, TridiagonalEdgeSizes) {
  const OdGeTridiagonalMatrix empty(0);
  OdGePoint3dArray untouched = pointsOf({{5, 5, 5}});
  // The same array serves as right-hand side and solution; with no equations it must come back
  // unchanged.
  odgeSolveTridiagonal(empty, untouched, untouched);
  EXPECT_EQ(untouched[0], OdGePoint3d(5, 5, 5));

  // A single equation is solved directly.
  OdGeTridiagonalMatrix one(1);
  // One equation has a band of a single entry, so the solution is the right-hand side divided by
  // 4.
  one.entries[0] = 4.0;
  const OdGePoint3dArray rhs = pointsOf({{2, 4, -8}});
  OdGePoint3dArray x = pointsOf({{0, 0, 0}});
  odgeSolveTridiagonal(one, rhs, x);
  EXPECT_EQ(x[0], OdGePoint3d(0.5, 1, -2));

  // x is never resized: too short an array is an index error, not a write past its end.
  OdGeTridiagonalMatrix two(2);
  OdGePoint3dArray shortX = pointsOf({{0, 0, 0}});
  // The right-hand side has both of its points, so the short solution array is the one length that
  // does not fit.
  EXPECT_THROW(odgeSolveTridiagonal(two, pointsOf({{1, 1, 1}, {1, 1, 1}}), shortX),
               OdError_InvalidIndex);
}

TEST(GeScale3d, MatrixScalesEachAxis) {
  const OdGeScale3d scale(2, 3, 4);
  const OdGeMatrix3d matrix = scale.getMatrix();
  EXPECT_EQ(matrix * OdGePoint3d(1, 1, 1), OdGePoint3d(2, 3, 4));
  // Starting from a translation shows that the overload replaces the whole matrix instead of
  // scaling what it holds.
  OdGeMatrix3d into = OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5));
  scale.getMatrix(into);
  EXPECT_TRUE(into.isEqualTo(matrix));
  // About a centre: the centre stays.
  const OdGeMatrix3d about = OdGeMatrix3d::scaling(scale, OdGePoint3d(1, 1, 1));
  EXPECT_EQ(about * OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1));
  // (2,2,2) lies (1,1,1) from the centre; the offset becomes (2,3,4), which lands on (3,4,5).
  EXPECT_EQ(about * OdGePoint3d(2, 2, 2), OdGePoint3d(3, 4, 5));

  const OdGeScale3d doubled = scale * 2.0;
  EXPECT_EQ(doubled.sx, 4.0);
  EXPECT_EQ(doubled.sy, 6.0);
  EXPECT_EQ(doubled.sz, 8.0);
}

TEST(GeScale3d, ExtractAndRemoveScale) {
  struct Row {
    const char* name;
    OdGeVector3d xAxis, yAxis, zAxis;
    OdGeScale3d expected;
  };
  // The row "mirrored y" expects the minus on sx: a determinant tells that there is a mirror but
  // not along which axis.
  const Row rows[] = {
      {"scaled", {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {2, 3, 4}},
      {"mirrored x", {-2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 1, 1}},
      {"mirrored y", {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {-1, 1, 1}},
  };
  const OdGePoint3d origin(7, 8, 9);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeMatrix3d matrix;
    matrix.setCoordSystem(origin, row.xAxis, row.yAxis, row.zAxis);

    // Starting from zeros keeps the default factors of 1 from passing for extracted ones.
    OdGeScale3d extracted(0, 0, 0);
    extracted.extractScale(matrix);
    // Extraction yields lengths, so the sign of a mirrored row is dropped from the expectation.
    EXPECT_EQ(extracted.sx, std::fabs(row.expected.sx));
    EXPECT_EQ(extracted.sy, std::fabs(row.expected.sy));
    EXPECT_EQ(extracted.sz, std::fabs(row.expected.sz));

    OdGeScale3d removed;
    // This rewrites the matrix, so the extraction above has to come first.
    removed.removeScale(matrix);
    EXPECT_EQ(removed.sx, row.expected.sx);
    EXPECT_EQ(removed.sy, row.expected.sy);
    EXPECT_EQ(removed.sz, row.expected.sz);
    // Unit axes, and any mirror is taken into sx: what is left is a rotation.
    EXPECT_EQ(matrix.determinant(), 1.0);
    EXPECT_EQ(matrix.getTranslation(), origin.asVector());
    EXPECT_NEAR(matrix.getXAxis().length(), 1.0, 1e-15);
    EXPECT_NEAR(matrix.getYAxis().length(), 1.0, 1e-15);
    EXPECT_NEAR(matrix.getZAxis().length(), 1.0, 1e-15);
  }
}

TEST(GeScale3d, RemoveScaleKeepsACollapsedAxis) {
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(2, 0, 0), OdGeVector3d(0, 0, 0),
                        OdGeVector3d(0, 0, 3));
  OdGeScale3d scale;
  scale.removeScale(matrix);
  // A zero determinant counts as not positive.
  EXPECT_EQ(scale.sx, -2.0);
  EXPECT_EQ(scale.sy, 0.0);
  // The factor -2 turns the x axis (2,0,0) into (-1,0,0), although nothing was mirrored.
  EXPECT_EQ(matrix.getXAxis(), OdGeVector3d(-1, 0, 0));
  // The zero axis is not divided by its zero factor and stays zero, free of NaNs.
  EXPECT_EQ(matrix.getYAxis(), OdGeVector3d(0, 0, 0));
  EXPECT_EQ(matrix.getZAxis(), OdGeVector3d(0, 0, 1));
}

TEST(GeScale3d, IsUniformComparesMagnitudes) {
  struct Row {
    OdGeScale3d scale;
    bool uniform;
  };
  // The default tolerance is 1e-10, so a difference of 1e-9 fails and 1e-11 passes, while signs do
  // not count.
  const Row rows[] = {
      {{2, -2, 2}, true},   {{2, 2, 2 + 1e-9}, false}, {{2, 2, 2 + 1e-11}, true},
      {{-1, -1, -1}, true}, {{1, 2, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale.sz);
    EXPECT_EQ(row.scale.isUniform(), row.uniform);
  }
  // A single value sets both tolerances, and the difference of exactly 0.5 still passes because
  // the limit is inclusive.
  EXPECT_TRUE(OdGeScale3d(2, 2, 2.5).isUniform(OdGeTol(0.5)));
}

} // namespace
