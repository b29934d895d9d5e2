/*
 * Checks the B-spline basis functions and the control net offset against values that can be worked
 * out by hand. Most basis tests share one clamped cubic knot vector and compare independent routes
 * to the same number: span search, recursion, finite differences and the derivative table. The
 * table tests also fix its memory layout and what happens to the caller's pointer on failure. The
 * offset tests use small nets, some with coincident points or parallel edges, to separate a moved
 * net, a reported error and a plain false.
 */
#include "geometry/internal/OdGeControlNetOffset.h"
#include "geometry/nurbs/OdGeBSplineBasis.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Uniform cubic knots over [0, 3].
OdGeKnotVector cubicKnots() {
  // The end knots stand degree + 1 = 4 times, which leaves 10 - 3 - 1 = 6 basis functions. The
  // non-empty spans are 3 for [0, 1], 4 for [1, 2] and 5 for [2, 3].
  const double knots[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  return OdGeKnotVector(10, knots);
}

// Frees a basis table however the test ends.
struct TableHolder {
  // Also runs when an ASSERT leaves the test early. A table that was not allocated is still null,
  // which odgeFreeDoubleTable accepts.
  ~TableHolder() { odgeFreeDoubleTable(table); }
  double** table = nullptr;
};

TEST(GeBSplineBasis, FindSpanEndConventions) {
  const OdGeKnotVector knots = cubicKnots();
  struct Row {
    double x;
    int span;
  };
  // An inner knot belongs to the span it starts, so 1.0 gives 4 and 0.999 gives 3. The end 3.0 has
  // no span to start and goes to the last non-empty one, 5. Overshoot of 1e-11 is pulled back to
  // the nearest end, while -0.5 and 3.5 give -1.
  const Row rows[] = {
      {3.0, 5},   {0.0, 3}, {1.5, 4}, {3.5, -1},  {3.0 - 1e-11, 5}, {-1e-11, 3},
      {-0.5, -1}, {1.0, 4}, {2.0, 5}, {0.999, 3}, {3.0 + 1e-11, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(odgeFindSpan(row.x, knots, 3), row.span);
  }
}

TEST(GeBSplineBasis, FindSpanOfATooShortKnotVector) {
  const double knots[] = {0, 1};
  // Two knots cannot hold a cubic span, which is an index error; the negative degree below is
  // rejected as well.
  EXPECT_THROW(odgeFindSpan(0.5, OdGeKnotVector(2, knots), 3), OdError_InvalidIndex);
  EXPECT_THROW(odgeFindSpan(0.5, OdGeKnotVector(2, knots), -1), OdError);
}

TEST(GeBSplineBasis, RecursiveBasisIsAPartitionOfUnity) {
  const OdGeKnotVector knots = cubicKnots();
  // The samples touch all three spans, include the knots 0 and 1, and stop just short of the end.
  for (double x : {0.0, 0.3, 1.0, 1.7, 2.5, 2.999}) {
    SCOPED_TRACE(x);
    double sum = 0.0;
    double derivSum = 0.0;
    double deriv2Sum = 0.0;
    for (int i = 0; i < 6; ++i) {
      sum += odgeBasisFunction(knots, i, 3, x);
      derivSum += odgeBasisFunctionDeriv1(knots, i, 3, x);
      deriv2Sum += odgeBasisFunctionDeriv2(knots, i, 3, x);
    }
    // The six functions add up to the constant 1, so their first and second derivatives must add
    // up to 0. The tolerance widens by a factor of ten with each derivative.
    EXPECT_NEAR(sum, 1.0, 1e-14);
    EXPECT_NEAR(derivSum, 0.0, 1e-13);
    EXPECT_NEAR(deriv2Sum, 0.0, 1e-12);
  }
}

TEST(GeBSplineBasis, RecursiveDerivativesMatchDifferences) {
  const OdGeKnotVector knots = cubicKnots();
  const double h = 1e-6;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Far enough from the knots 1 and 2 that x - h and x + h stay in one span. Functions 1 to 4
    // are non-zero there; for 0 and 5 both sides of the comparison are zero.
    const double x = 1.3;
    const double slope =
        (odgeBasisFunction(knots, i, 3, x + h) - odgeBasisFunction(knots, i, 3, x - h)) / (2 * h);
    EXPECT_NEAR(odgeBasisFunctionDeriv1(knots, i, 3, x), slope, 1e-8);
    // Differences the first derivative once more instead of the values twice, which would divide
    // rounding errors by h squared, 1e-12.
    const double bend = (odgeBasisFunctionDeriv1(knots, i, 3, x + h) -
                         odgeBasisFunctionDeriv1(knots, i, 3, x - h)) /
                        (2 * h);
    EXPECT_NEAR(odgeBasisFunctionDeriv2(knots, i, 3, x), bend, 1e-7);
  }
}

TEST(GeBSplineBasis, DegreeZeroAtTheLastKnot) {
  const double knots[] = {0, 1, 2, 2, 2};
  const OdGeKnotVector vector(5, knots);
  // The last non-empty span and the empty spans after it.
  const double expected[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(odgeBasisFunction(vector, i, 0, 2.0), expected[i]);
  }
  // Inside the range the half-open spans apply: 0.5 lies in [0, 1), so function 0 alone is 1.
  EXPECT_EQ(odgeBasisFunction(vector, 0, 0, 0.5), 1.0);
  EXPECT_EQ(odgeBasisFunction(vector, 1, 0, 0.5), 0.0);
}

TEST(GeBSplineBasis, LowDegreeDerivativesAreZero) {
  const OdGeKnotVector knots = cubicKnots();
  // A degree 0 function is constant on its span and a degree 1 function is linear, so these
  // derivatives are exactly zero and are compared without a tolerance.
  EXPECT_EQ(odgeBasisFunctionDeriv1(knots, 3, 0, 0.5), 0.0);
  EXPECT_EQ(odgeBasisFunctionDeriv2(knots, 3, 1, 0.5), 0.0);
  // Degree 0 has no second derivative to recurse into.
  EXPECT_EQ(odgeBasisFunctionDeriv2(knots, 3, 0, 0.5), 0.0);
  EXPECT_THROW(odgeBasisFunction(knots, 3, -1, 0.5), OdError);
}

TEST(GeBSplineBasis, DerivsTableMatchesTheRecursion) {
  const OdGeKnotVector knots = cubicKnots();
  for (double x : {0.0, 0.4, 1.0, 2.25, 3.0}) {
    SCOPED_TRACE(x);
    TableHolder holder;
    // The arguments are the parameter, the degree 3 and then the highest derivative wanted, 2.
    const int span = odgeBasisFunctionDerivs(knots, x, 3, 2, holder.table);
    ASSERT_EQ(span, odgeFindSpan(x, knots, 3));
    ASSERT_NE(holder.table, nullptr);
    // The table has a row for each derivative from 0 to the degree, four in all, although only two
    // derivatives were asked for. The closing null therefore stands at index 4.
    EXPECT_EQ(holder.table[4], nullptr);
    double sum = 0.0;
    double derivSum = 0.0;
    for (int j = 0; j <= 3; ++j) {
      // Column j belongs to basis function span - degree + j. At x = 1.0 the span is 4, so the
      // columns 0 to 3 stand for functions 1 to 4.
      const int i = span - 3 + j;
      sum += holder.table[0][j];
      derivSum += holder.table[1][j];
      // The recursion puts the end of the range in no span; compare inside it.
      if (x < 3.0) {
        EXPECT_NEAR(holder.table[0][j], odgeBasisFunction(knots, i, 3, x), 1e-14);
        EXPECT_NEAR(holder.table[1][j], odgeBasisFunctionDeriv1(knots, i, 3, x), 1e-13);
        EXPECT_NEAR(holder.table[2][j], odgeBasisFunctionDeriv2(knots, i, 3, x), 1e-12);
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    EXPECT_NEAR(derivSum, 0.0, 1e-13);
  }
}

TEST(GeBSplineBasis, DerivsOutsideTheRangeLeaveTheTable) {
  const OdGeKnotVector knots = cubicKnots();
  // A recognisable address for the table pointer, so that a call which replaced, freed or cleared
  // it would show in the comparisons below.
  double* marker[1] = {nullptr};
  double** table = marker;
  EXPECT_EQ(odgeBasisFunctionDerivs(knots, 3.5, 3, 1, table), -1);
  EXPECT_EQ(table, marker);
  // The table has rows for derivatives up to the degree only.
  EXPECT_THROW(odgeBasisFunctionDerivs(knots, 1.5, 3, 4, table), OdError);
  EXPECT_EQ(table, marker);
}

TEST(GeBSplineBasis, DoubleTableLayout) {
  double** table = odgeAllocDoubleTable(3, 2);
  ASSERT_NE(table, nullptr);
  // The rows lie in one block, two values apart, so row 2 starts at offset 4; the row pointers end
  // with a null.
  EXPECT_EQ(table[1], table[0] + 2);
  EXPECT_EQ(table[2], table[0] + 4);
  EXPECT_EQ(table[3], nullptr);
  // Writes the last of the 3 * 2 values, at offset 5 of the block.
  table[2][1] = 5.0;
  odgeFreeDoubleTable(table);
  EXPECT_EQ(table, nullptr);
  // The first call set the pointer to null, and freeing a null table must do nothing.
  odgeFreeDoubleTable(table);

  // With no rows there is still an array of row pointers, holding just the closing null, and it
  // has to be freed too.
  double** empty = odgeAllocDoubleTable(0, 4);
  EXPECT_EQ(empty[0], nullptr);
  odgeFreeDoubleTable(empty);
  EXPECT_THROW(odgeAllocDoubleTable(-1, 2), OdError);
}

// A uCount x vCount grid in the plane z = 0 with unit spacing.
OdGePoint3dArray flatGrid(int uCount, int vCount) {
  OdGePoint3dArray points;
  // The second index runs fastest, so point (i, j) stands at i * vCount + j, the order the offset
  // expects.
  for (int i = 0; i < uCount; ++i)
    for (int j = 0; j < vCount; ++j)
      points.append(OdGePoint3d(i, j, 0));
  return points;
}

TEST(GeBSplineBasis, FlatControlNetMovesAlongItsNormal) {
  OdGePoint3dArray points = flatGrid(3, 4);
  // The u edges run along x and the v edges along y, so their cross product points to +z and a
  // positive distance raises the net to z = 2.
  ASSERT_TRUE(odgeOffsetControlNet(points, 3, 4, 2.0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      expectNear(points[OdUInt32(i * 4 + j)], OdGePoint3d(i, j, 2.0), 1e-14);
}

TEST(GeBSplineBasis, CoincidentControlPointsAreSkippedAlongTheEdges) {
  // Row 1 repeats row 0: the edge from row 0 goes on to row 2.
  OdGePoint3dArray points;
  for (int i : {0, 0, 1})
    for (int j = 0; j < 2; ++j)
      points.append(OdGePoint3d(i, j, 0));
  // Row 1 has no edge of its own to row 0, yet its points must still find a normal and move with
  // the rest. The negative distance takes them to z = -1.
  ASSERT_TRUE(odgeOffsetControlNet(points, 3, 2, -1.0));
  for (const OdGePoint3d& point : points)
    EXPECT_NEAR(point.z, -1.0, 1e-14);
}

// A corner whose two edges run the same way has no normal to add: normalising the zero cross
// product reports, and with a hook that returns the net is left alone.
OdGePoint3dArray foldedNet() {
  // Read as a 2 x 2 net, corner (0, 0) has its v edge to (0, 1, 0) and its u edge to (0, 2, 0).
  // Both run along +y, so their cross product is zero.
  OdGePoint3dArray points;
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 2, 0), OdGePoint3d(1, 1, 0)})
    points.append(point);
  return points;
}

TEST(GeBSplineBasis, ControlNetCornerWithParallelEdgesReports) {
  OdGePoint3dArray points = foldedNet();
  EXPECT_THROW(odgeOffsetControlNet(points, 2, 2, 1.0), OdError);
  const GeErrorRecorder recorder;
  // Rebuilt because the offset works on the array in place, and the check on point 0 needs a known
  // start.
  points = foldedNet();
  EXPECT_FALSE(odgeOffsetControlNet(points, 2, 2, 1.0));
  EXPECT_EQ(GeErrorRecorder::codes().front(), eInvalidInput);
  EXPECT_EQ(points[0], OdGePoint3d(0, 0, 0));
}

TEST(GeBSplineBasis, ControlNetWithoutANormalIsLeftAlone) {
  OdGePoint3dArray points;
  for (int k = 0; k < 4; ++k)
    points.append(OdGePoint3d(1, 2, 3));
  // Coincident points give no edges at all, which is answered by false without an error, unlike
  // the parallel edges above; a throw here would fail the test.
  EXPECT_FALSE(odgeOffsetControlNet(points, 2, 2, 1.0));
  for (const OdGePoint3d& point : points)
    EXPECT_EQ(point, OdGePoint3d(1, 2, 3));

  // Four points are too few for the 3 * 2 = 6 that the counts ask for.
  OdGePoint3dArray tooFew = flatGrid(2, 2);
  EXPECT_THROW(odgeOffsetControlNet(tooFew, 3, 2, 1.0), OdError_InvalidIndex);
}

} // namespace
