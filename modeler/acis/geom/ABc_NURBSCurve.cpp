/*
 * Evaluates and edits NURBS curves whose control points are stored already multiplied by their
 * weights, so insertion and evaluation are linear sums and the division by the weight comes last.
 * Evaluation asks the knot vector for a span and basis values, then blends the k control points
 * ending at that span. Point count and knot vector belong together: code that builds a curve sets
 * both, then allocates, then writes the points. The free functions at the end handle angles,
 * parameter bounds and a directional scaling.
 */
#include "modeler/acis/geom/ABc_NURBSCurve.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace ACIS {

namespace {

// Row j holds the binomial factors of the quotient rule for derivative j; the table ends at row 4,
// the highest order `derivatives` accepts.
constexpr double kBinomial[5][5] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

} // namespace

ABc_NURBSCurve::ABc_NURBSCurve() = default;

ABc_NURBSCurve::ABc_NURBSCurve(const OdGeNurbCurve3d& curve) {
  const OdInt32 count = curve.numControlPoints();
  const OdGeKnotVector& knots = curve.knots();
  m_numControlPoints = count;
  // The order follows from the counts: 4 points and 8 knots give order 4 and last index 3.
  setKnotVector(count - 1, knots.length() - count, knots.getPtr());
  allocate();
  const bool rational = curve.isRational();
  for (OdInt32 i = 0; i < count; ++i)
    pointRef(i) = AUXpPoint(curve.controlPointAt(i), rational ? curve.weightAtIndex(i) : 1.0);
}

ABc_NURBSCurve::ABc_NURBSCurve(const ABc_NURBSCurve& source)
    : m_points(source.m_points), m_numControlPoints(source.m_numControlPoints),
      m_flags(source.m_flags) {
  if (source.m_knotVector)
    m_knotVector = std::make_unique<ABc_KnotVector>(*source.m_knotVector);
}

ABc_NURBSCurve::ABc_NURBSCurve(const ABc_NURBSCurve& source, double t, OdInt32 span) {
  if (!source.m_knotVector || source.m_knotVector->numKnots() == 0 || source.m_points.empty())
    return;
  const ABc_KnotVector& old = *source.m_knotVector;
  const OdInt32 k = old.order();
  if (span <= k)
    span = old.findSpan(t);
  // A parameter without a span leaves the new curve empty, with neither points nor knots.
  if (span < 0)
    return;
  m_knotVector = std::make_unique<ABc_KnotVector>(old, t, span);
  m_numControlPoints = source.m_numControlPoints + 1;
  allocate();
  const OdInt32 p = k - 1;
  const OdInt32 c = span - p;
  // Points up to c keep their place, the next p are blended from two neighbours, and the rest move
  // up by one. For a quadratic on 0 0 0 1 1 1 with t = 0.5 the span is 2 and c is 0, giving P0,
  // (P0 + P1)/2, (P1 + P2)/2, P2.
  for (OdInt32 i = 0; i < m_numControlPoints; ++i) {
    if (i <= c) {
      pointRef(i) = source.m_points[static_cast<std::size_t>(i)];
    } else if (i <= span) {
      const double ui = old.knotAt(i);
      const double denominator = old.knotAt(i + p) - ui;
      const double a = denominator != 0.0 ? (t - ui) / denominator : 0.0;
      pointRef(i) = a * source.m_points[static_cast<std::size_t>(i)] +
                    (1.0 - a) * source.m_points[static_cast<std::size_t>(i - 1)];
    } else {
      pointRef(i) = source.m_points[static_cast<std::size_t>(i - 1)];
    }
  }
}

ABc_NURBSCurve::~ABc_NURBSCurve() = default;

std::unique_ptr<ABc_NURBSCurve> ABc_NURBSCurve::line(const OdGePoint3d& p0, const OdGePoint3d& p1,
                                                     const OdGeInterval* interval) {
  double a = 0.0;
  double b = 1.0;
  if (interval != nullptr && interval->isBounded()) {
    a = interval->lowerBound();
    b = interval->upperBound();
  }
  auto curve = std::make_unique<ABc_NURBSCurve>();
  // Doubled end knots make the parameter run linearly: over [2, 6], t = 3 gives the point a
  // quarter of the way from p0 to p1.
  const double knots[4] = {a, a, b, b};
  curve->m_numControlPoints = 2;
  curve->setKnotVector(1, 2, knots);
  curve->allocate();
  curve->pointRef(0) = AUXpPoint(p0, 1.0);
  curve->pointRef(1) = AUXpPoint(p1, 1.0);
  return curve;
}

void ABc_NURBSCurve::setKnotVector(OdInt32 lastIndex, OdInt32 order, const double* knots) {
  m_knotVector = std::make_unique<ABc_KnotVector>(lastIndex, order, knots);
}

// Replaces any earlier points; the point count must be set first, and a negative one counts as 0.
void ABc_NURBSCurve::allocate() {
  m_points.assign(static_cast<std::size_t>(std::max<OdInt32>(m_numControlPoints, 0)), AUXpPoint());
}

void ABc_NURBSCurve::clearPoints() {
  m_points.clear();
  m_numControlPoints = 0;
}

// Copies as many points as are allocated, so allocation comes first and `points` must hold at
// least that many.
void ABc_NURBSCurve::copyControlPointsFrom(const AUXpPoint* points) {
  if (points == nullptr || m_points.empty())
    return;
  std::copy(points, points + m_points.size(), m_points.begin());
}

bool ABc_NURBSCurve::controlPoint(OdInt32 index, OdGePoint3d& point) const {
  if (index < 0 || index >= static_cast<OdInt32>(m_points.size()))
    return false;
  m_points[static_cast<std::size_t>(index)].toPoint(point);
  return true;
}

const double* ABc_NURBSCurve::knots() const {
  return m_knotVector ? m_knotVector->knots() : nullptr;
}

OdInt32 ABc_NURBSCurve::numKnots() const {
  return m_knotVector ? m_knotVector->numKnots() : 0;
}

OdInt32 ABc_NURBSCurve::order() const {
  return m_knotVector ? m_knotVector->order() : 0;
}

double ABc_NURBSCurve::startParam() const {
  return m_knotVector ? m_knotVector->startParam() : 0.0;
}

double ABc_NURBSCurve::endParam() const {
  return m_knotVector ? m_knotVector->endParam() : 0.0;
}

OdInt32 ABc_NURBSCurve::flags(OdInt32& out) const {
  out = m_flags;
  return m_flags;
}

bool ABc_NURBSCurve::isClosed() const {
  if (m_points.empty())
    return false;
  OdGePoint3d first;
  OdGePoint3d last;
  m_points.front().toPoint(first);
  m_points.back().toPoint(last);
  return first.isEqualTo(last);
}

bool ABc_NURBSCurve::evaluate(double t, AUXpPoint& out) const {
  out = AUXpPoint();
  if (m_points.empty() || !m_knotVector || m_knotVector->numKnots() == 0)
    return false;
  const double start = startParam();
  const double end = endParam();
  if (isClosed()) {
    // One period at most is added or removed: on [0, 4], t = −1 becomes 3, but t = 9 becomes 5 and
    // then finds no span.
    if (t < start)
      t += end - start;
    else if (t > end)
      t -= end - start;
  }
  const OdInt32 k = m_knotVector->order();
  constexpr OdInt32 kLocal = 17;
  double local[kLocal];
  std::vector<double> heap;
  double* basis = local;
  if (k > kLocal) {
    heap.assign(static_cast<std::size_t>(k), 0.0);
    basis = heap.data();
  }
  const OdInt32 span = m_knotVector->basisFunctions(t, basis);
  if (span < 0)
    return false;
  // The weight must start at 0, since the default of 1 would be added to the sum.
  AUXpPoint sum(0.0, 0.0, 0.0, 0.0);
  for (OdInt32 i = 0; i < k; ++i) {
    const OdInt32 index = span - k + 1 + i;
    if (index < 0 || index >= static_cast<OdInt32>(m_points.size()))
      return false;
    sum.add(basis[i] * m_points[static_cast<std::size_t>(index)]);
  }
  out = sum;
  return true;
}

bool ABc_NURBSCurve::pointAt(double t, OdGePoint3d& point) const {
  AUXpPoint homogeneous;
  const bool ok = evaluate(t, homogeneous);
  // After a failure this writes the origin, because evaluate has reset its result to (0, 0, 0, 1).
  homogeneous.toPoint(point);
  return ok;
}

bool ABc_NURBSCurve::derivatives(double t, OdInt32 m, OdGeVector3d* out) const {
  if (m < 1 || m > 4 || out == nullptr || m_points.empty() || !m_knotVector)
    return false;
  const OdInt32 k = m_knotVector->order();
  // Homogeneous derivatives above the degree are zero, yet those of a rational curve need not be,
  // so the division loop below still runs to m.
  const OdInt32 top = std::min(m, k - 1);
  ABc_Rows table;
  const OdInt32 span = m_knotVector->basisDerivatives(t, top, table);
  if (span < 0)
    return false;
  OdGeVector3d a[5];
  double w[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  for (OdInt32 j = 0; j <= top; ++j)
    for (OdInt32 i = 0; i < k; ++i) {
      const OdInt32 index = span - k + 1 + i;
      if (index < 0 || index >= static_cast<OdInt32>(m_points.size()))
        return false;
      const AUXpPoint& p = m_points[static_cast<std::size_t>(index)];
      const double n = table[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      a[j] += OdGeVector3d(p.weightedX, p.weightedY, p.weightedZ) * n;
      w[j] += p.weight * n;
    }
  if (w[0] == 0.0)
    return false;
  OdGeVector3d c[5];
  // Solves the product rule for each derivative in turn, lower orders first: c2 = (a2 − 2·w1·c1 −
  // w2·c0) / w0.
  for (OdInt32 j = 0; j <= m; ++j) {
    OdGeVector3d v = a[j];
    for (OdInt32 i = 1; i <= j; ++i)
      v -= c[j - i] * (kBinomial[j][i] * w[i]);
    c[j] = v / w[0];
  }
  std::copy(c, c + m + 1, out);
  return true;
}

OdGeVector3d ABc_NURBSCurve::unitTangentAt(double t) const {
  OdGeVector3d d[2];
  // A zero vector also reports a failed evaluation; parameters of closed curves are not wrapped
  // here, unlike in evaluate.
  if (!derivatives(t, 1, d))
    return OdGeVector3d(0.0, 0.0, 0.0);
  const double length = d[1].length();
  if (length < 1e-6)
    return OdGeVector3d(0.0, 0.0, 0.0);
  return d[1] / length;
}

void ABc_NURBSCurve::setKnotRange(double a, double b) {
  if (m_knotVector)
    m_knotVector->setRange(a, b);
}

bool ABc_NURBSCurve::reverse() {
  if (m_points.empty() || !m_knotVector)
    return false;
  // Points and knots must both be reversed, so that the new curve at first + last − t is the old
  // one at t.
  std::reverse(m_points.begin(), m_points.end());
  m_knotVector->reverse();
  return true;
}

std::unique_ptr<ABc_NURBSCurve> ABc_NURBSCurve::bezierDecomposition() const {
  auto result = std::make_unique<ABc_NURBSCurve>(*this);
  const OdInt32 k = order();
  const OdInt32 degree = k - 1;
  if (degree <= 1 || !m_knotVector)
    return result;
  OdInt32 index = k;
  // The first and last k knots are taken as the ends and skipped. The bound is read again on each
  // pass because insertions lengthen the vector.
  while (index < result->numKnots() - k) {
    const double knot = result->m_knotVector->knotAt(index);
    OdInt32 multiplicity = result->m_knotVector->multiplicity(index);
    while (multiplicity % degree != 0) {
      // The new knot goes after the last copy in its run. A cubic on 0 0 0 0 1 2 2 2 2 gets knot 1
      // twice more, so 5 points become 7: two Bezier pieces sharing one point.
      result = std::make_unique<ABc_NURBSCurve>(*result, knot, index + multiplicity - 1);
      ++multiplicity;
    }
    index += std::max<OdInt32>(multiplicity, 1);
  }
  return result;
}

bool ABc_NURBSCurve::toNurbCurve3d(OdGeNurbCurve3d& curve) const {
  if (m_points.empty() || !m_knotVector || m_knotVector->numKnots() == 0)
    return false;
  OdGeKnotVector knots(m_knotVector->numKnots(), m_knotVector->knots(), 1e-9);
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  for (const AUXpPoint& p : m_points) {
    OdGePoint3d point;
    p.toPoint(point);
    points.append(point);
    weights.append(p.weight);
  }
  try {
    curve.set(m_knotVector->order() - 1, knots, points, weights, false);
  } catch (const OdError&) {
    return false;
  }
  return true;
}

// Counts the quarter turns needed to cover an angle in radians; a limit met exactly keeps the
// lower count, so π gives 2.
OdInt32 segmentsForAngle(double angle) {
  if (angle <= 1.5707963267948966)
    return 1;
  if (angle <= 3.141592653589793)
    return 2;
  if (angle <= 4.71238898038469)
    return 3;
  return 4;
}

void applyIntervalBounds(const OdGeInterval& interval, double& lower, double& upper,
                         bool& reversed) {
  const double newLower = interval.isBoundedBelow() ? interval.lowerBound() : lower;
  const double newUpper = interval.isBoundedAbove() ? interval.upperBound() : upper;
  // Without this test an unchanged symmetric range such as [−2, 2] would count as reversed. Old
  // bounds [1, 3] and new bounds [−3, −1] give true; the comparison is exact.
  const bool changed = newLower != lower || newUpper != upper;
  reversed = changed && lower == -newUpper && upper == -newLower;
  lower = newLower;
  upper = newUpper;
}

void scalingAcrossDirection(const OdGeVector3d& direction, double factor, OdGeMatrix3d& out,
                            const OdGePoint3d& point) {
  const OdGeMatrix3d r = OdGeMatrix3d::planeToWorld(direction);
  OdGeMatrix3d rInverse = r;
  rInverse.invert();
  OdGeMatrix3d s;
  s(0, 0) = factor;
  s(1, 1) = factor;
  const OdGeVector3d offset = point.asVector();
  // Applied from right to left: point to origin, direction to z, scaling in x and y, and back.
  // With direction z, point (1, 0, 0) and factor 2, (3, 0, 5) becomes (5, 0, 5).
  out = OdGeMatrix3d::translation(offset) * r * s * rInverse * OdGeMatrix3d::translation(-offset);
}

} // namespace ACIS
