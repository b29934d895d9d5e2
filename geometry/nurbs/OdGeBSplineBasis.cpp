/*
 * Evaluates B-spline basis functions over a knot vector and moves a control net along its own
 * normals. Single functions and their derivatives come from plain recursion on the degree. The
 * table function instead finds the span of the parameter first and builds the p + 1 functions of
 * that span together, sharing their knot differences. Its scratch tables and its result come from
 * the allocator near the end and are released by a guard unless the result is handed to the
 * caller. The net offset uses none of this and works on a bare point array.
 */
#include "geometry/nurbs/OdGeBSplineBasis.h"

#include "geometry/internal/OdGeControlNetOffset.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Distance within which a parameter counts as one end of the range.
constexpr double kEndTolerance = 1e-10;
// Below this magnitude a knot difference of the basis table counts as zero.
constexpr double kZeroKnotSpan = 1e-10;
// The fourth quadrant of the net offset takes points this close (squared) as one place.
constexpr double kSamePlaceSquared = 1e-10;

// Runs before the recursions below, since a negative degree would start past the p == 0 case that
// ends them.
void requireDegree(int p) {
  if (p < 0)
    throw OdError(eInvalidInput);
}

// The knot difference U[high] - U[low], or 0 for a span the knot tolerance counts as empty.
double spanOrZero(const OdGeKnotVector& knots, int low, int high) {
  // Callers skip a term whose span is 0, which gives the 0/0 := 0 convention of the recursion and
  // avoids dividing by a repeated knot's zero difference.
  const double span = knots[high] - knots[low];
  return std::fabs(span) <= knots.tolerance() ? 0.0 : span;
}

// Blends two functions of degree p - 1 with weights linear in x. It reads knots i to i + p + 1, so
// an index whose support leaves the vector ends in the knot vector's index error. Each level calls
// itself up to twice, so the cost grows quickly with the degree.
double basis(const OdGeKnotVector& knots, int i, int p, double x) {
  if (p == 0) {
    if (knots[i] <= x && x < knots[i + 1])
      return 1.0;
    // The end of the range belongs to the spans that end there.
    return x == knots[i + 1] && x == knots[knots.length() - 1] ? 1.0 : 0.0;
  }
  double value = 0.0;
  if (const double left = spanOrZero(knots, i, i + p); left != 0.0)
    value += basis(knots, i, p - 1, x) * (x - knots[i]) / left;
  if (const double right = spanOrZero(knots, i + 1, i + p + 1); right != 0.0)
    value += basis(knots, i + 1, p - 1, x) * (knots[i + p + 1] - x) / right;
  return value;
}

// Product rule on the terms of basis(): the left weight (x - U[i]) / left has slope 1 / left,
// giving (N + N' * (x - U[i])) / left. The right weight falls with x, hence the minus sign before
// its basis value.
double deriv1(const OdGeKnotVector& knots, int i, int p, double x) {
  if (p == 0)
    return 0.0;
  double value = 0.0;
  if (const double left = spanOrZero(knots, i, i + p); left != 0.0)
    value += (basis(knots, i, p - 1, x) + deriv1(knots, i, p - 1, x) * (x - knots[i])) / left;
  if (const double right = spanOrZero(knots, i + 1, i + p + 1); right != 0.0)
    value +=
        (deriv1(knots, i + 1, p - 1, x) * (knots[i + p + 1] - x) - basis(knots, i + 1, p - 1, x)) /
        right;
  return value;
}

// Differentiates deriv1() once more. The weights are linear, so their second derivative vanishes
// and the cross term N' appears twice, which is the factor 2.0. Degree 1 is piecewise linear and
// stops the recursion with 0.
double deriv2(const OdGeKnotVector& knots, int i, int p, double x) {
  if (p <= 1)
    return 0.0;
  double value = 0.0;
  if (const double left = spanOrZero(knots, i, i + p); left != 0.0)
    value +=
        (2.0 * deriv1(knots, i, p - 1, x) + deriv2(knots, i, p - 1, x) * (x - knots[i])) / left;
  if (const double right = spanOrZero(knots, i + 1, i + p + 1); right != 0.0)
    value += (deriv2(knots, i + 1, p - 1, x) * (knots[i + p + 1] - x) -
              2.0 * deriv1(knots, i + 1, p - 1, x)) /
             right;
  return value;
}

// Frees the tables of one computation on every exit.
class TableGuard {
public:
  explicit TableGuard(double**& table) : m_table(table) {}
  ~TableGuard() { odgeFreeDoubleTable(m_table); }
  TableGuard(const TableGuard&) = delete;
  TableGuard& operator=(const TableGuard&) = delete;

private:
  // A reference to the caller's pointer, not a copy: setting that pointer to null later makes the
  // destructor free nothing.
  double**& m_table;
};

// The difference from point (i, j) to the first point in the direction (di, dj) along the row or
// column that is not at the same place; zero when there is none.
template <class SamePlace>
OdGeVector3d edgeVector(const OdGePoint3dArray& points, int uCount, int vCount, int i, int j,
                        int di, int dj, SamePlace samePlace) {
  // Points are stored with the second index running fastest, so (i, j) is at i * vCount + j.
  const OdGePoint3d& from = points[OdUInt32(i * vCount + j)];
  for (int k = i + di, l = j + dj; k >= 0 && k < uCount && l >= 0 && l < vCount; k += di, l += dj) {
    const OdGeVector3d edge = points[OdUInt32(k * vCount + l)] - from;
    if (!samePlace(edge))
      return edge;
  }
  return OdGeVector3d(0.0, 0.0, 0.0);
}

} // namespace

// With knots {0, 0, 0, 1, 2, 2, 2} and p = 2 the range is [0, 2]. For x = 0.5 the bisection tries
// 3, finds 0.5 < 1, then tries 2 and returns it; x = 2 returns 7 - 2 - 2 = 3 without searching.
int odgeFindSpan(double x, const OdGeKnotVector& knots, int p) {
  requireDegree(p);
  const int m = knots.length();
  const double rangeEnd = knots[m - p - 1];
  const double rangeStart = knots[p];

  // Snapping comes before the range test, so rounding that puts x slightly outside an end is not
  // rejected.
  double c = rangeEnd;
  if (std::fabs(x - rangeEnd) > kEndTolerance)
    c = std::fabs(x - rangeStart) <= kEndTolerance ? rangeStart : x;
  // The half-open test in the bisection can't match the end of the range, so the end is answered
  // here.
  if (std::fabs(c - rangeEnd) <= kEndTolerance)
    return m - p - 2;
  if (c > rangeEnd || c < rangeStart)
    return -1;

  int low = p;
  int high = m - p - 1;
  // Knots that decrease somewhere can leave no span: the bisection then ends without one.
  while (high > low) {
    const int middle = (low + high) / 2;
    if (knots[middle] <= c && c < knots[middle + 1])
      return middle;
    if (c < knots[middle])
      high = middle;
    else if (middle == low)
      break;
    else
      low = middle;
  }
  return -1;
}

double odgeBasisFunction(const OdGeKnotVector& knots, int i, int p, double x) {
  requireDegree(p);
  return basis(knots, i, p, x);
}

double odgeBasisFunctionDeriv1(const OdGeKnotVector& knots, int i, int p, double x) {
  requireDegree(p);
  return deriv1(knots, i, p, x);
}

double odgeBasisFunctionDeriv2(const OdGeKnotVector& knots, int i, int p, double x) {
  requireDegree(p);
  return deriv2(knots, i, p, x);
}

// The functions in columns 0 to p of the table are N(span - p) to N(span). For knots {0, 0, 0, 1,
// 1, 1}, p = 2 and x = 0.5 the span is 2 and row 0 becomes 0.25, 0.5, 0.25.
int odgeBasisFunctionDerivs(const OdGeKnotVector& knots, double x, int p, int n, double**& table) {
  requireDegree(p);
  if (n > p)
    throw OdError(eInvalidInput);
  const int span = odgeFindSpan(x, knots, p);
  if (span < 0)
    return -1;

  double** result = odgeAllocDoubleTable(p + 1, p + 1);
  TableGuard resultGuard(result);
  // Basis values in the upper triangle, knot differences in the lower.
  double** work = odgeAllocDoubleTable(p + 1, p + 1);
  TableGuard workGuard(work);
  double** a = odgeAllocDoubleTable(2, p + 1);
  TableGuard aGuard(a);
  double** sides = odgeAllocDoubleTable(2, p + 1);
  TableGuard sidesGuard(sides);
  double* left = sides[0];
  double* right = sides[1];

  work[0][0] = 1.0;
  // Pass j raises the degree from j - 1 to j: column j of work receives the j + 1 values of degree
  // j, while row j keeps the knot differences that the derivative pass divides by. The part of
  // each quotient weighted by left is carried in saved to the next function.
  for (int j = 1; j <= p; ++j) {
    left[j] = x - knots[span + 1 - j];
    right[j] = knots[span + j] - x;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      work[j][r] = right[r + 1] + left[j - r];
      const double temp = std::fabs(work[j][r]) > kZeroKnotSpan ? work[r][j - 1] / work[j][r] : 0.0;
      work[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    work[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j)
    result[0][j] = work[j][p];

  // For function r, the two rows of a hold the coefficients of derivative orders k - 1 and k. Each
  // order needs just the one before it, so s1 and s2 swap roles instead of storing all orders.
  for (int r = 0; r <= p; ++r) {
    int s1 = 0;
    int s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= n; ++k) {
      double d = 0.0;
      const int rk = r - k;
      const int pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / work[pk + 1][rk];
        d = a[s2][0] * work[rk][pk];
      }
      // The bounds keep rk + j within 0 to pk, the functions that exist at degree p - k. With p =
      // 3, r = 0 and k = 2, j1 is 2 and j2 is 1, so the loop is empty and the closing term alone
      // contributes.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / work[pk + 1][rk + j];
        d += a[s2][j] * work[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / work[pk + 1][r];
        d += a[s2][k] * work[r][pk];
      }
      result[k][r] = d;
      std::swap(s1, s2);
    }
  }

  // The pass above leaves out the factor p! / (p - k)!. It is built up row by row: for p = 3 the
  // rows 1, 2 and 3 are multiplied by 3, 6 and 6.
  double factor = p;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j <= p; ++j)
      result[k][j] *= factor;
    factor *= p - k;
  }

  // Nulling result makes resultGuard release nothing, so the table passes to the caller while the
  // scratch tables are still freed.
  table = std::exchange(result, nullptr);
  return span;
}

double** odgeAllocDoubleTable(int rows, int columns) {
  if (rows < 0 || columns < 0)
    throw OdError(eInvalidInput);
  // The product is formed in 64 bits because two large int sizes could overflow int before the
  // limit is checked.
  const std::uint64_t count = std::uint64_t(rows) * std::uint64_t(columns);
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
    throw OdError(eOutOfMemory);
  // Zeroed, so rows a computation does not reach read as 0. Row 0 always addresses the data block
  // (at least one double), which is how odgeFreeDoubleTable finds it; a table without rows has
  // none.
  double* data = nullptr;
  if (rows > 0) {
    data = static_cast<double*>(std::calloc(count == 0 ? 1 : std::size_t(count), sizeof(double)));
    if (!data)
      throw OdError(eOutOfMemory);
  }
  auto** rowPointers =
      static_cast<double**>(std::malloc((std::size_t(rows) + 1) * sizeof(double*)));
  if (!rowPointers) {
    std::free(data);
    throw OdError(eOutOfMemory);
  }
  for (int r = 0; r < rows; ++r)
    rowPointers[r] = data + std::size_t(r) * std::size_t(columns);
  rowPointers[rows] = nullptr;
  return rowPointers;
}

void odgeFreeDoubleTable(double**& table) {
  if (!table)
    return;
  // Row 0 must still hold the start of the block here, so row pointers must not be reordered. For
  // a table without rows this is the null terminator, and free ignores it.
  std::free(table[0]);
  std::free(table);
  table = nullptr;
}

// Sums the unit normals of up to four corners around each point, so long edges weigh no more than
// short ones. A net with a single row or column has no corner and returns false; one with a zero
// count returns true with nothing moved.
bool odgeOffsetControlNet(OdGePoint3dArray& points, int uCount, int vCount, double distance) {
  if (uCount < 0 || vCount < 0 ||
      std::uint64_t(points.length()) < std::uint64_t(uCount) * std::uint64_t(vCount))
    throw OdError_InvalidIndex();
  const OdGeTol& tol = OdGeContext::tol;
  auto zeroLength = [&tol](const OdGeVector3d& edge) { return edge.isZeroLength(tol); };
  auto closeSquared = [](const OdGeVector3d& edge) {
    return edge.lengthSqrd() <= kSamePlaceSquared;
  };

  // Results are collected apart so that later normals are still measured on unmoved neighbours,
  // and so that a false return leaves points untouched.
  OdGePoint3dArray moved;
  moved.resize(OdUInt32(uCount) * OdUInt32(vCount));
  for (int i = 0; i < uCount; ++i) {
    for (int j = 0; j < vCount; ++j) {
      OdGeVector3d normal(0.0, 0.0, 0.0);
      // A quadrant adds the normal of its corner when both its edges exist.
      auto addQuadrant = [&normal, &tol](const OdGeVector3d& first, const OdGeVector3d& second) {
        if (first.isZeroLength(tol) || second.isZeroLength(tol))
          return;
        normal += first.crossProduct(second).normal(tol);
      };
      // The four quadrants go round the point in one rotational sense, so their cross products
      // agree in side. In a flat net with the first index along x and the second along y, x × y, y
      // × -x, -x × -y and -y × x all give +z.
      if (i < uCount - 1 && j < vCount - 1)
        addQuadrant(edgeVector(points, uCount, vCount, i, j, 1, 0, zeroLength),
                    edgeVector(points, uCount, vCount, i, j, 0, 1, zeroLength));
      if (j < vCount - 1 && i >= 1)
        addQuadrant(edgeVector(points, uCount, vCount, i, j, 0, 1, zeroLength),
                    edgeVector(points, uCount, vCount, i, j, -1, 0, zeroLength));
      if (i >= 1 && j >= 1)
        addQuadrant(edgeVector(points, uCount, vCount, i, j, -1, 0, zeroLength),
                    edgeVector(points, uCount, vCount, i, j, 0, -1, zeroLength));
      if (j >= 1 && i < uCount - 1)
        addQuadrant(edgeVector(points, uCount, vCount, i, j, 0, -1, closeSquared),
                    edgeVector(points, uCount, vCount, i, j, 1, 0, closeSquared));
      if (normal.isZeroLength(tol))
        return false;
      const OdUInt32 index = OdUInt32(i * vCount + j);
      moved[index] = points[index] + normal.normal(tol) * distance;
    }
  }
  for (OdUInt32 k = 0; k < moved.length(); ++k)
    points[k] = moved[k];
  return true;
}
