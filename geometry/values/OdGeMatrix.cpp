/*
 * Inverts and multiplies dense square matrices in place in their array, and solves tridiagonal
 * systems kept as a band. The dense operations fetch their data through entriesChecked, because
 * the inherited array can be resized independently of the stored dimension. The tridiagonal solver
 * runs one forward sweep that expresses each unknown by the next, then substitutes backwards from
 * the last one.
 */
#include "geometry/values/OdGeMatrix.h"

#include "runtime/objects/OdError.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Below this magnitude no pivot is usable and the matrix counts as singular.
constexpr double kSingularPivot = 1e-99;
// What the rows and columns of a singular matrix that were not reduced are filled with.
constexpr double kSingularFill = 1e300;

OdUInt32 squareLength(int n) {
  if (n < 0)
    throw OdError(eInvalidInput);
  // Multiplied in 64 bits so the limit can be tested: 65535 squared still fits a 32-bit length,
  // 65536 squared does not.
  const std::uint64_t count = std::uint64_t(n) * std::uint64_t(n);
  if (count > 0xFFFFFFFFu)
    throw OdError(eOutOfMemory);
  return OdUInt32(count);
}

} // namespace

// OdGeMatrix

OdGeMatrix::OdGeMatrix(int n) : m_n(n) {
  resize(squareLength(n));
}

OdGeMatrix::~OdGeMatrix() = default;

double& OdGeMatrix::entry(int i, int j) {
  // With n = 3, entry(2, 1) is column 2 of row 1, position 1 * 3 + 2 = 5. The 64-bit product
  // cannot overflow for large j.
  const std::int64_t position = std::int64_t(j) * m_n + i;
  if (i < 0 || j < 0 || position >= std::int64_t(length()))
    throw OdError_InvalidIndex();
  return at(OdUInt32(position));
}

double* OdGeMatrix::entriesChecked() {
  if (std::uint64_t(length()) < std::uint64_t(m_n) * std::uint64_t(m_n))
    throw OdError_InvalidIndex();
  return asArrayPtr();
}

OdGeMatrix& OdGeMatrix::setToIdentity() {
  double* a = entriesChecked();
  for (int r = 0; r < m_n; ++r)
    for (int c = 0; c < m_n; ++c)
      a[r * m_n + c] = r == c ? 1.0 : 0.0;
  return *this;
}

bool OdGeMatrix::multiply(const OdGePoint3dArray& in, OdGePoint3dArray& out) {
  if (in.length() != OdUInt32(m_n) || out.length() != OdUInt32(m_n))
    return false;
  if (m_n == 0)
    return true;
  const double* a = entriesChecked();
  // Formed apart first: `out` may share its buffer with `in`.
  std::vector<OdGePoint3d> result(m_n);
  for (int r = 0; r < m_n; ++r) {
    for (unsigned int k = 0; k < 3; ++k) {
      double sum = 0.0;
      for (int c = 0; c < m_n; ++c)
        sum += a[r * m_n + c] * in[c][k];
      result[r][k] = sum;
    }
  }
  OdGePoint3d* target = out.asArrayPtr();
  for (int r = 0; r < m_n; ++r)
    target[r] = result[r];
  return true;
}

// Works in place, so the original entries are lost even on failure; a caller that still needs them
// must keep a copy.
bool OdGeMatrix::invert() {
  const int n = m_n;
  if (n == 0)
    return true;
  double* data = entriesChecked();
  auto a = [data, n](int row, int column) -> double& { return data[row * n + column]; };

  // -1 marks an index that already holds a pivot.
  std::vector<int> colList(n);
  std::vector<int> rowList(n);
  for (int k = 0; k < n; ++k)
    colList[k] = rowList[k] = k;

  for (int step = 0; step < n; ++step) {
    // Strictly greater: ties go to the highest column, then the highest row.
    double best = -1.0;
    // These stay -1 only if every free entry is NaN; best is then still -1, and the singular test
    // returns before they are used as indices.
    int pc = -1;
    int pr = -1;
    for (int i = n - 1; i >= 0; --i) {
      if (colList[i] == -1)
        continue;
      for (int d = n - 1; d >= 0; --d) {
        if (rowList[d] == -1)
          continue;
        const double magnitude = std::fabs(a(d, i));
        if (magnitude > best) {
          best = magnitude;
          pc = i;
          pr = d;
        }
      }
    }

    if (best < kSingularPivot) {
      for (int c = n - 1; c >= 0; --c) {
        if (colList[c] != -1)
          for (int r = 0; r < n; ++r)
            a(r, c) = kSingularFill;
        if (rowList[c] != -1)
          for (int k = 0; k < n; ++k)
            a(c, k) = kSingularFill;
      }
      return false;
    }

    // The pivot from original row w and original column v is moved to row v, column w, which is
    // its place in the inverse. That is why no reordering is needed at the end. For rows (0, 2)
    // and (1, 0), the 2 goes to row 1, column 0, and ends as the 0.5 of the inverse (0, 1), (0.5,
    // 0).
    const int v = colList[pc];
    const int w = rowList[pr];
    for (int r = 0; r < n; ++r)
      std::swap(a(r, w), a(r, pc));
    for (int c = 0; c < n; ++c)
      std::swap(a(v, c), a(pr, c));
    // The lists follow the two swaps before row v and column w are marked as used; the reverse
    // order would copy the -1 marks.
    colList[pc] = colList[w];
    rowList[pr] = rowList[v];
    rowList[v] = -1;
    colList[w] = -1;

    const double pivot = a(v, w);
    // The 1 stands in for the identity column, so the final division leaves 1 / pivot here.
    a(v, w) = 1.0;
    for (int c = n - 1; c >= 0; --c) {
      if (c == w)
        continue;
      const double factor = a(v, c) / pivot;
      a(v, c) = 0.0;
      for (int d = n - 1; d >= 0; --d)
        a(d, c) -= a(d, w) * factor;
    }
    // Divided last, because the loop above needs the undivided pivot column for every other
    // column.
    for (int d = n - 1; d >= 0; --d)
      a(d, w) /= pivot;
  }
  return true;
}

// OdGeTridiagonalMatrix

OdGeTridiagonalMatrix::OdGeTridiagonalMatrix(int dimension) : entries(nullptr), n(dimension) {
  if (dimension < 0)
    throw OdError(eInvalidInput);
  // Dimension 0 is handled apart, since 3 * 0 - 2 would wrap around in unsigned arithmetic.
  const std::uint64_t bandLength = dimension == 0 ? 0 : 3 * std::uint64_t(dimension) - 2;
  if (bandLength > 0xFFFFFFFFu)
    throw OdError(eOutOfMemory);
  band.resize(OdUInt32(bandLength));
  // Taken after the resize, which sets up the buffer; the band must not be resized later, or this
  // address may go stale.
  entries = band.asArrayPtr();
}

void odgeSolveTridiagonal(const OdGeTridiagonalMatrix& matrix, const OdGePoint3dArray& rhs,
                          OdGePoint3dArray& x) {
  const int n = matrix.n;
  if (n <= 0)
    return;
  if (!matrix.entries || std::uint64_t(matrix.band.length()) < 3 * std::uint64_t(n) - 2 ||
      rhs.length() < OdUInt32(n) || x.length() < OdUInt32(n))
    throw OdError_InvalidIndex();
  const double* band = matrix.entries;
  auto diagonal = [band](int i) { return band[3 * i]; };
  auto upper = [band](int i) { return band[3 * i + 1]; };
  // The entry (i, i − 1).
  auto lower = [band](int i) { return band[3 * i - 1]; };

  OdGePoint3d* result = x.asArrayPtr();
  // A single equation has no upper entry, and alpha and beta below would be empty.
  if (n == 1) {
    result[0] = rhs[0] / diagonal(0);
    return;
  }

  // The sweep keeps x[i] = alpha[i] * x[i + 1] + beta[i]. For rows (2, 1), (1, 2) and right side
  // 3, 3: alpha[0] = -0.5 and beta[0] = 1.5, then x[1] = (3 - 1.5) / (2 - 0.5) = 1 and x[0] = -0.5
  // + 1.5 = 1.
  std::vector<double> alpha(n - 1);
  std::vector<OdGePoint3d> beta(n - 1);
  alpha[0] = -(upper(0) / diagonal(0));
  beta[0] = rhs[0] / diagonal(0);
  for (int i = 1; i <= n - 2; ++i) {
    const double den = diagonal(i) + alpha[i - 1] * lower(i);
    alpha[i] = -(upper(i) / den);
    beta[i] = (rhs[i] - (beta[i - 1] * lower(i)).asVector()) / den;
  }
  // The last row has no upper entry, so its unknown follows directly. rhs is not read after this
  // first write, so x may be the same array.
  const int last = n - 1;
  result[last] = (rhs[last] - (beta[last - 1] * lower(last)).asVector()) /
                 (diagonal(last) + lower(last) * alpha[last - 1]);
  for (int i = n - 2; i >= 0; --i)
    result[i] = (result[i + 1] * alpha[i]) + beta[i].asVector();
}
