/*
 * Does the parameter arithmetic beneath a NURBS curve: it finds the knot span that holds a
 * parameter and computes the k basis functions, or their derivatives, that are non-zero there.
 * Both evaluators start from findSpan and return its span, which tells the caller which control
 * points the k values belong to. Tolerances scale with the parameter range, so lookups behave
 * alike on short and long ranges. The vector functions at the end build perpendicular directions
 * and frames and use no knots.
 */
#include "modeler/acis/geom/ABc_KnotVector.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

namespace ACIS {

AUXpPoint AUXpPoint::assign(const AUXpPoint& other) {
  if (this != &other)
    *this = other;
  return *this;
}

AUXpPoint AUXpPoint::add(const AUXpPoint& other) {
  weightedX += other.weightedX;
  weightedY += other.weightedY;
  weightedZ += other.weightedZ;
  weight += other.weight;
  return *this;
}

void AUXpPoint::toPoint(OdGePoint3d& point) const {
  point.set(weightedX / weight, weightedY / weight, weightedZ / weight);
}

AUXpPoint AUXpPoint::transformedBy(const OdGeMatrix3d& m) const {
  const double in[4] = {weightedX, weightedY, weightedZ, weight};
  double out[4] = {0.0, 0.0, 0.0, 0.0};
  // The translation column is multiplied by the weight, so (2, 0, 0, 2) moved by 5 in x becomes
  // (12, 0, 0, 2), which is 1 + 5 = 6 after division.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[r] += m(r, c) * in[c];
  return AUXpPoint(out[0], out[1], out[2], out[3]);
}

AUXpPoint operator+(const AUXpPoint& a, const AUXpPoint& b) {
  return AUXpPoint(a.weightedX + b.weightedX, a.weightedY + b.weightedY, a.weightedZ + b.weightedZ,
                   a.weight + b.weight);
}

AUXpPoint operator*(double factor, const AUXpPoint& point) {
  return AUXpPoint(factor * point.weightedX, factor * point.weightedY, factor * point.weightedZ,
                   factor * point.weight);
}

ABc_KnotVector::ABc_KnotVector(OdInt32 lastIndex, OdInt32 order, const double* knots) {
  if (lastIndex <= 0 || order <= 0)
    return;
  m_lastIndex = lastIndex;
  m_order = order;
  // n + 1 control points of order k need n + k + 1 knots; a given array must hold that many.
  const std::size_t count = static_cast<std::size_t>(lastIndex) + order + 1;
  m_knots.assign(count, 0.0);
  if (knots != nullptr)
    std::copy(knots, knots + count, m_knots.begin());
}

ABc_KnotVector::ABc_KnotVector(const ABc_KnotVector& source, double t, OdInt32 span) {
  if (source.m_knots.empty())
    return;
  m_lastIndex = source.m_lastIndex + 1;
  m_order = source.m_order;
  if (span <= m_order)
    span = source.findSpan(t);
  if (span < 0 || span >= source.numKnots()) {
    *this = source;
    return;
  }
  m_knots.reserve(source.m_knots.size() + 1);
  m_knots.assign(source.m_knots.begin(), source.m_knots.begin() + span + 1);
  m_knots.push_back(t);
  m_knots.insert(m_knots.end(), source.m_knots.begin() + span + 1, source.m_knots.end());
}

double ABc_KnotVector::knotAt(OdInt32 index) const {
  if (index < 0 || index >= numKnots())
    return -9999.0;
  return m_knots[static_cast<std::size_t>(index)];
}

double ABc_KnotVector::startParam() const {
  return m_knots.empty() ? 0.0 : m_knots[static_cast<std::size_t>(m_order - 1)];
}

double ABc_KnotVector::endParam() const {
  return m_knots.empty() ? 0.0 : m_knots[static_cast<std::size_t>(m_lastIndex + 1)];
}

OdInt32 ABc_KnotVector::findSpan(double t) const {
  if (m_knots.empty())
    return -1;
  const double eps = 1e-6 * (endParam() - startParam());
  // The end parameter lies in no half-open span, so it is assigned to the last one here.
  if (std::fabs(t - endParam()) <= eps)
    return m_lastIndex;
  if (m_lastIndex < m_order - 1)
    return -1;
  for (OdInt32 i = m_order - 1; i <= m_lastIndex; ++i) {
    const double lo = m_knots[static_cast<std::size_t>(i)];
    const double hi = m_knots[static_cast<std::size_t>(i) + 1];
    // Both bounds shift down by eps, so a parameter just under a knot counts as on it, and a span
    // of zero length never matches. With knots 0 0 0 1 2 2 2 and order 3, t = 1 gives span 3, not
    // 2.
    if (t >= lo - eps && t < hi - eps)
      return i;
  }
  return -1;
}

// Counts forwards only, so the index must be the first of a run to get its full multiplicity: in 0
// 0 1 1 2 2, index 2 gives 2 and index 3 gives 1.
OdInt32 ABc_KnotVector::multiplicity(OdInt32 index) const {
  if (m_knots.empty() || index < 0 || index >= numKnots())
    return 0;
  const double tol = 1e-8 * (endParam() - startParam());
  const double knot = m_knots[static_cast<std::size_t>(index)];
  OdInt32 count = 1;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_knots.size(); ++i) {
    if (std::fabs(m_knots[i] - knot) > tol)
      break;
    ++count;
  }
  return count;
}

// Raises the degree step by step in place with the Cox-de Boor recurrence; `values` needs room for
// k numbers. Knots 0 0 1 1, order 2 and t = 0.25 give span 1 and the values 0.75, 0.25.
OdInt32 ABc_KnotVector::basisFunctions(double t, double* values) const {
  if (values == nullptr)
    return -1;
  const OdInt32 span = findSpan(t);
  if (span < 0)
    return -1;
  const OdInt32 p = m_order - 1;
  constexpr OdInt32 kLocal = 16;
  double localLeft[kLocal + 1];
  double localRight[kLocal + 1];
  std::vector<double> heapLeft;
  std::vector<double> heapRight;
  double* left = localLeft;
  double* right = localRight;
  if (p > kLocal) {
    heapLeft.assign(static_cast<std::size_t>(p) + 1, 0.0);
    heapRight.assign(static_cast<std::size_t>(p) + 1, 0.0);
    left = heapLeft.data();
    right = heapRight.data();
  }
  const auto u = [&](OdInt32 i) { return m_knots[static_cast<std::size_t>(i)]; };
  values[0] = 1.0;
  for (OdInt32 j = 1; j <= p; ++j) {
    left[j] = t - u(span + 1 - j);
    right[j] = u(span + j) - t;
    double saved = 0.0;
    for (OdInt32 r = 0; r < j; ++r) {
      const double denominator = right[r + 1] + left[j - r];
      // Repeated knots can make the difference zero; the term then counts as 0.
      const double temp = denominator != 0.0 ? values[r] / denominator : 0.0;
      values[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    values[j] = saved;
  }
  return span;
}

OdInt32 ABc_KnotVector::basisDerivatives(double t, OdInt32 m, ABc_Rows& table) const {
  const OdInt32 span = findSpan(t);
  if (span < 0 || m < 0)
    return -1;
  const OdInt32 p = m_order - 1;
  const std::size_t k = static_cast<std::size_t>(m_order);
  const auto u = [&](OdInt32 i) { return m_knots[static_cast<std::size_t>(i)]; };
  ABc_Rows ndu(k, std::vector<double>(k, 0.0));
  std::vector<double> left(k + 1, 0.0);
  std::vector<double> right(k + 1, 0.0);
  ndu[0][0] = 1.0;
  for (OdInt32 j = 1; j <= p; ++j) {
    left[j] = t - u(span + 1 - j);
    right[j] = u(span + j) - t;
    double saved = 0.0;
    for (OdInt32 r = 0; r < j; ++r) {
      // The lower triangle keeps the knot differences and the upper one the function values of
      // each degree; the derivative pass below needs both.
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  ABc_Rows ders(static_cast<std::size_t>(m) + 1, std::vector<double>(k, 0.0));
  for (OdInt32 j = 0; j <= p; ++j)
    ders[0][j] = ndu[j][p];
  // Two rows of coefficients suffice because order d is computed from order d − 1 alone; s1 and s2
  // swap roles after each order.
  ABc_Rows a(2, std::vector<double>(k, 0.0));
  for (OdInt32 r = 0; r <= p; ++r) {
    OdInt32 s1 = 0;
    OdInt32 s2 = 1;
    a[0][0] = 1.0;
    for (OdInt32 d = 1; d <= std::min(m, p); ++d) {
      double value = 0.0;
      const OdInt32 rk = r - d;
      const OdInt32 pk = p - d;
      if (r >= d) {
        a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
        value = a[s2][0] * ndu[rk][pk];
      }
      // These limits keep rk + j within 0 .. pk, inside the stored triangle.
      const OdInt32 j1 = rk >= -1 ? 1 : -rk;
      const OdInt32 j2 = r - 1 <= pk ? d - 1 : p - r;
      for (OdInt32 j = j1; j <= j2; ++j) {
        a[s2][j] =
            ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
        value += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][d] = ndu[pk + 1][r] != 0.0 ? -a[s1][d - 1] / ndu[pk + 1][r] : 0.0;
        value += a[s2][d] * ndu[r][pk];
      }
      ders[d][r] = value;
      std::swap(s1, s2);
    }
  }
  // The loop above leaves out the factor p·(p − 1)·…·(p − d + 1); for degree 3 the rows are
  // multiplied by 3, 6 and 6.
  double factor = p;
  for (OdInt32 d = 1; d <= std::min(m, p); ++d) {
    for (OdInt32 j = 0; j <= p; ++j)
      ders[d][j] *= factor;
    factor *= p - d;
  }
  table = std::move(ders);
  return span;
}

void ABc_KnotVector::reverse() {
  if (m_knots.empty())
    return;
  // Subtracting from the sum keeps the knots ascending and the end values in place: 0 0 1 3 3
  // becomes 0 0 2 3 3.
  const double sum = m_knots.front() + m_knots.back();
  std::reverse(m_knots.begin(), m_knots.end());
  for (double& knot : m_knots)
    knot = sum - knot;
}

void ABc_KnotVector::setRange(double a, double b) {
  if (m_knots.empty())
    return;
  const double first = m_knots.front();
  const double span = m_knots.back() - first;
  if (span == 0.0)
    return;
  const double c = (b - a) / span;
  for (double& knot : m_knots)
    knot = a + (knot - first) * c;
}

void ABc_KnotVector::clear() {
  m_knots.clear();
  m_lastIndex = 0;
  m_order = 0;
}

void splitAlongDirection(const OdGeVector3d& u, const OdGeVector3d& v, OdGeVector3d& along,
                         OdGeVector3d& across) {
  // There is no division by u's length, so u = (2, 0, 0) would make `along` four times too long.
  // `along` must not be the same object as v, which is read again afterwards.
  along = u * u.dotProduct(v);
  across = v - along;
}

// Drops the component of smallest size, swaps the other two and negates one: the dot product with
// v is zero, and because the largest component stays, a non-zero v gives a non-zero result. The
// length is not normalised; (0, 0, 1) gives (1, 0, 0).
OdGeVector3d perpendicularVector(const OdGeVector3d& v) {
  const double a = std::fabs(v.x);
  const double b = std::fabs(v.y);
  const double c = std::fabs(v.z);
  enum { kX, kY, kZ } smallest;
  if (a >= b)
    smallest = b > c ? kZ : kY;
  else
    smallest = a > c ? kZ : kX;
  switch (smallest) {
  case kX:
    return b > c ? OdGeVector3d(0.0, v.z, -v.y) : OdGeVector3d(0.0, -v.z, v.y);
  case kY:
    return a > c || a < 1e-6 ? OdGeVector3d(v.z, 0.0, -v.x) : OdGeVector3d(-v.z, 0.0, v.x);
  default:
    return a > b ? OdGeVector3d(v.y, -v.x, 0.0) : OdGeVector3d(-v.y, v.x, 0.0);
  }
}

void completeFrame(OdGeVector3d& reference, OdGeVector3d& second, OdGeVector3d& axis) {
  if (axis.isZeroLength()) {
    reference = OdGeVector3d(1.0, 0.0, 0.0);
    second = OdGeVector3d(0.0, 1.0, 0.0);
    axis = OdGeVector3d(0.0, 0.0, 1.0);
    return;
  }
  axis.normalize();
  if (reference.isZeroLength()) {
    reference = perpendicularVector(axis);
  } else {
    // Relies on the axis having been normalised above. Axis (0, 0, 2) with reference (1, 0, 1)
    // leaves (1, 0, 0), and second becomes (0, 1, 0).
    reference -= axis * axis.dotProduct(reference);
    if (reference.isZeroLength())
      reference = perpendicularVector(axis);
  }
  reference.normalize();
  second = axis.crossProduct(reference);
  second.normalize();
}

} // namespace ACIS
