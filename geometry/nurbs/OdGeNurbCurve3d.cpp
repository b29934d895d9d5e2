/*
 * Keeps a NURBS curve as a SISL record, which is either built from degree, knots, points and
 * weights or computed on demand from fit points. Queries reach the record through definition(),
 * which interpolates when there are fit points but no record; fit edits discard the record, so the
 * next query builds a new one. New definitions pass through storeDefinition, which brings the
 * accepted knot layouts to one clamped form. The dimension is a field, so the same code serves
 * planar curves with two coordinates per point. The public class forwards to the implementation
 * object.
 */
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/entities/OdGePosition3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/internal/OdGePeriods.h"
#include "geometry/internal/OdGePolyline3dImpl.h"
#include "geometry/nurbs/OdGeBSplineBasis.h"
#include "geometry/values/OdGeMatrix.h"

#include <sisl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

ODGE_DEFINE_POOLED(OdGe_NurbCurve3dImpl)

namespace {

// Knots closer than this are one knot when the clamping of a stored curve is tested.
constexpr double kClampTolerance = 1e-10;
// A split parameter this close to an end of the range splits at that end.
constexpr double kSplitSnap = 1e-9;
// Knot tolerance of the interpolation's knot vectors.
constexpr double kFitKnotTolerance = 1e-10;
// A quarter turn: the arc constructor adds a span for each one that the sweep goes beyond, up to
// four.
constexpr double kHalfPi = 1.5707963267948966;

// Returns a mutable implementation from a const curve, so const and non-const methods can share
// it.
OdGe_NurbCurve3dImpl& nurbImpl(const OdGeNurbCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGe_NurbCurve3dImpl>(curve, kNurbCurve3d);
}

// Hands the code to the handler of the context. Callers here return or finish by themselves
// afterwards and do not count on an exception, so the object must be in a usable state before the
// call.
void report(OdResult code) {
  OdGeContext::errorFunc(code);
}

// A record that owns nothing else; released by freeCurve on every path.
struct RecordHolder {
  // Null means that nothing is held, which is the case when a library call produced no curve.
  SISLCurve* record = nullptr;
  RecordHolder() = default;
  explicit RecordHolder(SISLCurve* curve) : record(curve) {}
  // Copying is forbidden because two holders of one record would free it twice.
  RecordHolder(const RecordHolder&) = delete;
  RecordHolder& operator=(const RecordHolder&) = delete;
  ~RecordHolder() {
    if (record)
      freeCurve(record);
  }
  // Passes ownership to the caller and clears the field, so the destructor no longer frees the
  // record.
  SISLCurve* release() {
    SISLCurve* curve = record;
    record = nullptr;
    return curve;
  }
};

// The non-rational first derivative sum over the control points at x.
OdGeVector3d polynomialDerivative(const OdGeKnotVector& knots, const OdGePoint3dArray& points,
                                  double x) {
  // The degree is fixed at 3 and weights are ignored, so this suits the cubic that interpolation
  // produces and not a general curve. An empty point array gives the zero vector.
  OdGeVector3d derivative;
  for (int i = 0; i < static_cast<int>(points.length()); ++i) {
    const double basis = odgeBasisFunctionDeriv1(knots, i, 3, x);
    derivative += (points[i] - OdGePoint3d::kOrigin) * basis;
  }
  return derivative;
}

// Inserts u into the knots U of a degree p curve with homogeneous points H (Boehm's rule); u lies
// in [U[p], U.back()) .
void insertKnot(int p, std::vector<double>& U, std::vector<std::array<double, 4>>& H, double u) {
  // The span of u; the end of the range belongs to the last span of the control points.
  int k = static_cast<int>(H.size()) - 1;
  // Finds the last knot not above u, but goes no lower than p. With p = 2, knots 0 to 6 and 4
  // points, u = 2.5 starts at k = 3, sees U[3] = 3 above u and stops at k = 2.
  while (k > p && U[k] > u)
    --k;
  // One knot more means one point more. The first points are copied, p points in the middle are
  // blended from neighbours, and the rest move up by one.
  std::vector<std::array<double, 4>> Q(H.size() + 1);
  for (int i = 0; i <= k - p; ++i)
    Q[i] = H[i];
  for (int i = k - p + 1; i <= k; ++i) {
    // In the example with u = 2.5, i = 1 gives (2.5 - 1) / (3 - 1) = 0.75 and i = 2 gives (2.5 -
    // 2) / (4 - 2) = 0.25. So Q[1] is three quarters of H[1] and one quarter of H[0]. The weight
    // is blended in the same way as the coordinates.
    const double alpha = (u - U[i]) / (U[i + p] - U[i]);
    for (int c = 0; c < 4; ++c)
      Q[i][c] = alpha * H[i][c] + (1.0 - alpha) * H[i - 1][c];
  }
  for (int i = k; i < static_cast<int>(H.size()); ++i)
    Q[i + 1] = H[i];
  // Placed after position k, which keeps the knots in ascending order. The blending above needed
  // the old vector, so this must come last.
  U.insert(U.begin() + k + 1, u);
  H.swap(Q);
}

// Compares exactly. That works in clampEnds because the inserted knots are copies of values taken
// from the same vector; knots that are merely close count as different.
int multiplicity(const std::vector<double>& U, double u) {
  return static_cast<int>(std::count(U.begin(), U.end(), u));
}

} // namespace

// Clamps an unclamped vector to [K[d], K[m - d - 1]]: both ends are inserted up to full
// multiplicity d + 1, and the knots and points outside are dropped; the shape over the range
// does not change.
void OdGe_NurbCurve3dImpl::clampEnds(int d, std::vector<double>& K, std::vector<OdGePoint3d>& P,
                                     std::vector<double>& W) {
  // Number of knots, which must equal points + d + 1 for the indices below to be right.
  const int m = static_cast<int>(K.size());
  // Vectors that are clamped at both ends already are left exactly as given, which avoids rounding
  // in the points.
  if (std::abs(K[0] - K[d]) <= kClampTolerance &&
      std::abs(K[m - d - 1] - K[m - 1]) <= kClampTolerance)
    return;
  // The curve is defined between these two knots; they must be read before K is rewritten.
  const double a = K[d];
  const double b = K[m - d - 1];
  // Knot insertion is linear in homogeneous coordinates, so each point is multiplied by its weight
  // first. Without weights the fourth coordinate is 1 and stays 1.
  std::vector<std::array<double, 4>> H(P.size());
  for (std::size_t i = 0; i < P.size(); ++i) {
    const double w = W.empty() ? 1.0 : W[i];
    H[i] = {P[i].x * w, P[i].y * w, P[i].z * w, w};
  }
  std::vector<double> U = K;
  // Every insertion adds one knot and one point, so the points stay in step with the vector. For d
  // = 2 and knots 0 to 6, a = 2 is inserted twice to occur three times.
  while (multiplicity(U, a) < d + 1)
    insertKnot(d, U, H, a);
  // The second condition keeps insertKnot within its precondition: when b is the last knot,
  // nothing is inserted there.
  while (multiplicity(U, b) < d + 1 && b < U.back())
    insertKnot(d, U, H, b);
  // The first copy of a and the last copy of b limit what is kept. In the example U becomes 0 1 2
  // 2 2 3 4 4 4 5 6, so first = 2 and last = 8.
  const int first = static_cast<int>(std::find(U.begin(), U.end(), a) - U.begin());
  const int last = static_cast<int>(U.rend() - std::find(U.rbegin(), U.rend(), b)) - 1;
  K.assign(U.begin() + first, U.begin() + last + 1);
  // There are last - first + 1 knots left, and a curve has d + 1 fewer points than knots. The
  // example gives 8 - 2 - 2 = 4 points for the 7 knots 2 2 2 3 4 4 4.
  const int count = last - first - d;
  P.resize(count);
  if (!W.empty())
    W.resize(count);
  for (int i = 0; i < count; ++i) {
    // Dropping the first knots drops as many points at the front, so the points kept start at the
    // same index.
    const std::array<double, 4>& h = H[first + i];
    // Division by the weight turns the homogeneous point back into an ordinary one.
    P[i] = OdGePoint3d(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    if (!W.empty())
      W[i] = h[3];
  }
}

// Construction

void OdGe_NurbCurve3dImpl::initFields(int dimension) {
  // Must run before a constructor sets or assigns anything, because those steps free the record
  // that m_curve points to.
  m_curve = nullptr;
  m_dimension = dimension;
  // As long as this interval has no bounds, startParam and endParam take the range from the knots
  // of the record.
  m_interval = OdGeInterval(1e-12);
  m_fitKnots = OdGeKnotVector(1e-9);
  m_fitPoints.clear();
  m_startTangent = OdGeVector3d();
  m_endTangent = OdGeVector3d();
  // This tolerance is the limit at which interpolation begins to smooth, so by default the curve
  // passes through its fit points without smoothing.
  m_fitTol = OdGeTol(1e-10, 1e-10);
  m_periodic = false;
  m_startTangentDefined = false;
  m_endTangentDefined = false;
  m_fitKnotRule = kFitChord;
}

OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension) {
  initFields(dimension);
}

OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(const OdGe_NurbCurve3dImpl& source)
    : OdGeSplineEnt3dImpl(source) {
  // Gives m_curve a null value before the assignment, which releases the old record of its target.
  initFields(source.m_dimension);
  *this = source;
}

OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                                           const OdGePoint3dArray& controlPoints, bool periodic) {
  initFields(dimension);
  set(degree, knots, controlPoints, OdGeDoubleArray(), periodic);
}

OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                                           const OdGePoint3dArray& controlPoints,
                                           const OdGeDoubleArray& weights, bool periodic) {
  initFields(dimension);
  set(degree, knots, controlPoints, weights, periodic);
}

OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                                           const OdGePoint3d* controlPoints, int pointCount,
                                           const double* weights, int weightCount, bool periodic) {
  initFields(dimension);
  // The raw arrays are copied into array objects so that the ordinary set can check and store
  // them.
  OdGePoint3dArray points;
  OdGeDoubleArray weightArray;
  // Without points both arrays stay empty, and set then leaves the curve without a definition.
  if (pointCount > 0 && controlPoints) {
    // Checked before the loop, which reads one weight per point and would run past a shorter
    // array. More weights than points gets through here but is refused by set, which compares the
    // two counts.
    if (weightCount > 0 && weightCount < pointCount)
      throw OdError_InvalidIndex();
    points.resize(pointCount);
    if (weightCount > 0)
      weightArray.resize(weightCount);
    for (int i = 0; i < pointCount; ++i) {
      points[i] = controlPoints[i];
      if (weightCount > 0)
        weightArray[i] = weights[i];
    }
  }
  set(degree, knots, points, weightArray, periodic);
}

// Builds a polynomial curve of degree 1 with two control points and gives it the parameter range
// of the segment.
OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension, const OdGeLineSeg3d& segment) {
  initFields(dimension);
  OdGeInterval range;
  segment.getInterval(range);
  const double t0 = range.lowerBound();
  const double t1 = range.upperBound();
  const OdGePoint3d start = segment.startPoint();
  const OdGePoint3d end = segment.endPoint();
  // Three coordinates are filled in for either dimension; the library reads as many as the
  // dimension it is given.
  double startCoords[3] = {start.x, start.y, start.z};
  double endCoords[3] = {end.x, end.y, end.z};
  double endParam = 0.0;
  SISLCurve* line = nullptr;
  int status = 0;
  s1602(startCoords, endCoords, 2, m_dimension, t0, &endParam, &line, &status);
  // Takes the library's record at once, so it is released on the error return and at the end. The
  // record kept by this object is a new one.
  RecordHolder holder(line);
  if (!line || status < 0) {
    report(eGeneralModelingFailure);
    return;
  }
  // The library parameterises by length from t0; the segment's own end parameter is kept.
  std::vector<double> knots(line->et, line->et + 4);
  // Two points of order 2 have four knots. For a segment of length 10 with range 0 to 1 the
  // library gives 0 0 10 10, and this makes it 0 0 1 1, so parameters mean the same on both
  // curves.
  knots[2] = knots[3] = t1;
  // The copy flag 1 makes the new record own its arrays. This is needed because the local knots
  // and the library's line are both gone after the constructor.
  adoptRecord(newCurve(line->in, line->ik, knots.data(), line->ecoef, 1, m_dimension, 1));
  if (!m_curve)
    report(eGeneralModelingFailure);
}

// Builds a rational quadratic. Each span has a point on the arc, the corner where the tangents at
// its two ends meet, and the next point on the arc, with weights 1, cos(delta / 2), 1.
// Neighbouring spans share their arc point, so there are 2 * spans + 1 control points.
OdGe_NurbCurve3dImpl::OdGe_NurbCurve3dImpl(int dimension, const OdGeEllipArc3d& arc, int minSpans) {
  initFields(dimension);
  const double a0 = arc.startAng();
  const double a1 = arc.endAng();
  const double sweep = a1 - a0;
  // A half turn gives two spans of a quarter turn each, with an inner weight of cos(45 degrees),
  // about 0.7071. It has 5 points and 3 + 2 + 3 = 8 knots, which is points + degree + 1.
  int spans = 4;
  if (sweep <= kHalfPi)
    spans = 1;
  else if (sweep <= 2.0 * kHalfPi)
    spans = 2;
  else if (sweep <= 3.0 * kHalfPi)
    spans = 3;
  // The caller can raise the number of spans but not lower it below what the sweep needs.
  spans = std::max(spans, minSpans);
  const double delta = sweep / spans;
  const double innerWeight = std::cos(delta / 2.0);

  const OdGePoint3d center = arc.center();
  // Scaling the axes by the radii makes one formula serve circle and ellipse; the angle is then
  // the ellipse parameter and not the angle seen from the centre.
  const OdGeVector3d major = arc.majorAxis() * arc.majorRadius();
  const OdGeVector3d minor = arc.minorAxis() * arc.minorRadius();
  auto pointAt = [&](double t) { return center + major * std::cos(t) + minor * std::sin(t); };
  // The derivative of pointAt, scaled to unit length, since only its direction matters for the
  // tangent line.
  auto tangentAt = [&](double t) {
    OdGeVector3d tangent = minor * std::cos(t) - major * std::sin(t);
    OdGeStatus status = kGeStatusOk;
    tangent.normalize(OdGeContext::zeroTol, status); // a zero tangent stays zero
    return tangent;
  };

  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  points.append(pointAt(a0));
  weights.append(1.0);
  // The tangent line at the last arc point reached; the loop intersects it with the next one and
  // then moves it on.
  OdGeLine3d previous(points[0], tangentAt(a0));
  for (int i = 1; i <= spans; ++i) {
    const double angle = a0 + i * delta;
    const OdGePoint3d onArc = pointAt(angle);
    const OdGeLine3d next(onArc, tangentAt(angle));
    // If the loop stops here, there are fewer points than the knots below call for. The count
    // check in set then reports a failure, and the curve has no definition.
    OdGePoint3d corner;
    // Tangent lines that do not meet (a degenerate arc) end the control polygon here.
    if (!previous.intersectWith(next, corner))
      break;
    points.append(corner);
    weights.append(innerWeight);
    points.append(onArc);
    weights.append(1.0);
    previous = next;
  }

  // The ends occur three times, which clamps the quadratic, and each inner joint twice, so the
  // curve passes through the arc point there. Knots are angles, so the curve keeps the range of
  // the arc.
  OdGeKnotVector knots(1e-9);
  for (int i = 0; i < 3; ++i)
    knots.append(a0);
  for (int i = 1; i < spans; ++i) {
    knots.append(a0 + i * delta);
    knots.append(a0 + i * delta);
  }
  for (int i = 0; i < 3; ++i)
    knots.append(a1);
  set(2, knots, points, weights, false);
}

OdGe_NurbCurve3dImpl::~OdGe_NurbCurve3dImpl() {
  releaseDefinition();
}

// Copies the state in full, including the fit data and the stored interval. A source with fit
// points but no record is copied as such, and the target interpolates when it needs to.
OdGe_NurbCurve3dImpl& OdGe_NurbCurve3dImpl::operator=(const OdGe_NurbCurve3dImpl& other) {
  if (&other == this)
    return *this;
  m_dimension = other.m_dimension;
  OdGeSplineEnt3dImpl::operator=(other);
  // The new record is made before the old one is freed, so when copying fails, the exception
  // leaves m_curve pointing to a live record.
  SISLCurve* copied = other.m_curve ? copyCurve(other.m_curve) : nullptr;
  if (other.m_curve && !copied)
    throw OdError(eOutOfMemory);
  releaseDefinition();
  m_curve = copied;
  m_fitPoints = other.m_fitPoints;
  m_startTangent = other.m_startTangent;
  m_endTangent = other.m_endTangent;
  m_periodic = other.m_periodic;
  m_startTangentDefined = other.m_startTangentDefined;
  m_endTangentDefined = other.m_endTangentDefined;
  m_fitTol = other.m_fitTol;
  m_interval = other.m_interval;
  m_fitKnotRule = other.m_fitKnotRule;
  m_fitKnots = other.m_fitKnots;
  return *this;
}

// Entity

bool OdGe_NurbCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kNurbCurve3d || OdGeSplineEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGe_NurbCurve3dImpl::type() const {
  return kNurbCurve3d;
}

// The copy has its own record, and the caller owns it.
OdGeEntity3dImpl* OdGe_NurbCurve3dImpl::copy() const {
  return new OdGe_NurbCurve3dImpl(*this);
}

// Record helpers

void OdGe_NurbCurve3dImpl::releaseDefinition() {
  // Setting the pointer to null matters as much as freeing: definition() takes a null pointer as
  // the sign to interpolate again.
  if (m_curve) {
    freeCurve(m_curve);
    m_curve = nullptr;
  }
}

// Called by the fit edits: without a record, the next definition() call builds one from the fit
// points. The periodic flag goes too, as it describes the record that was dropped.
void OdGe_NurbCurve3dImpl::dropDefinition() {
  releaseDefinition();
  m_periodic = false;
}

// Takes ownership of the record. Null is accepted and leaves the curve without a definition.
void OdGe_NurbCurve3dImpl::adoptRecord(SISLCurve* record) {
  // Adopting the record already held would otherwise free it and then keep the dead pointer.
  if (record == m_curve)
    return;
  releaseDefinition();
  m_curve = record;
}

// The gate to the record. It is const but may compute and store the record, so a first query can
// be costly and changes the object inside. The pointer remains owned by this object and is valid
// until the record is next replaced. Null means no definition, and callers must check for it.
SISLCurve* OdGe_NurbCurve3dImpl::definition() const {
  if (!m_curve && !m_fitPoints.isEmpty())
    const_cast<OdGe_NurbCurve3dImpl*>(this)->interpolateFitData();
  return m_curve;
}

// Needs a record, so callers test m_curve or call definition() first. The result is the knot range
// of the record, without regard to an interval set by setInterval.
void OdGe_NurbCurve3dImpl::libraryRange(double& start, double& end) const {
  int status = 0;
  s1363(m_curve, &start, &end, &status);
}

// Reads m_dimension numbers and no more, because in a planar record the next number belongs to the
// following point.
OdGePoint3d OdGe_NurbCurve3dImpl::recordPoint(const double* coefficients) const {
  return OdGePoint3d(coefficients[0], coefficients[1], m_dimension > 2 ? coefficients[2] : 0.0);
}

// Definition

void OdGe_NurbCurve3dImpl::set(int degree, const OdGeKnotVector& knots,
                               const OdGePoint3dArray& controlPoints,
                               const OdGeDoubleArray& weights, bool periodic) {
  const int n = static_cast<int>(controlPoints.length());
  const int m = knots.length();
  // No points is a valid request that clears the definition, so it skips the count check and goes
  // on to storeDefinition.
  if (n > 0) {
    // For 5 points of degree 3 this accepts 9 knots, 5 knots or, when periodic, 6. storeDefinition
    // tells the layouts apart by the same counts.
    const bool countFits = m == n + degree + 1 || m == n || (periodic && m == n + 1);
    if (!countFits) {
      report(eGeneralModelingFailure);
      return;
    }
  }
  // Weights are either absent, which gives a polynomial curve, or one per point.
  const int w = static_cast<int>(weights.length());
  if (w != 0 && w != n) {
    report(eGeneralModelingFailure);
    return;
  }
  // The last argument drops the fit data: a definition given directly would no longer agree with
  // the old fit points.
  storeDefinition(degree, knots.getPtr(), m, controlPoints.asArrayPtr(), n,
                  w ? weights.asArrayPtr() : nullptr, periodic, true);
}

void OdGe_NurbCurve3dImpl::set(int degree, const OdGeKnotVector& knots,
                               const OdGePoint3dArray& controlPoints,
                               const OdGeDoubleArray& weights, const OdGePoint3dArray& fitPoints,
                               const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
                               bool startTangentDefined, bool endTangentDefined, bool periodic,
                               const OdGeTol& fitTol) {
  set(degree, knots, controlPoints, weights, periodic);
  // Stored after the definition because set clears the fit data. Record and fit points now exist
  // side by side, and the record is used as given until a fit edit discards it.
  m_fitPoints = fitPoints;
  m_startTangent = startTangent;
  m_endTangent = endTangent;
  m_startTangentDefined = startTangentDefined;
  m_endTangentDefined = endTangentDefined;
  m_fitTol = fitTol;
}

void OdGe_NurbCurve3dImpl::storeDefinition(int degree, const double* knots, int knotCount,
                                           const OdGePoint3d* controlPoints, int pointCount,
                                           const double* weights, bool periodic, bool dropFit) {
  // Interpolation passes false here, since the fit points it has just used must remain editable.
  if (dropFit)
    dropFitData();
  const int d = degree;
  const int n = pointCount;
  const int m = knotCount;
  // No points means no curve; the periodic flag is cleared along with the record.
  if (n == 0) {
    dropDefinition();
    return;
  }
  // Knots may repeat but not decrease. This returns before the old record is touched.
  for (int i = 1; i < m; ++i) {
    if (knots[i] < knots[i - 1]) {
      report(eGeneralModelingFailure);
      return;
    }
  }
  // The library needs at least order control points; the knot forms read that many.
  if (d < 1 || n < d + 1 - (periodic && m == n + 1 ? 1 : 0) || !knots) {
    // A cubic needs 4 points, or 3 in the periodic layout with one knot more than points, where
    // wrapping adds d points.
    report(eGeneralModelingFailure);
    return;
  }

  std::vector<double> K;
  std::vector<OdGePoint3d> P;
  std::vector<double> W;
  // Tells whether the knots might be unclamped; the layout with as many knots as points is built
  // clamped and skips the step.
  bool clampable = true;
  if (periodic && m == n + 1) {
    // One knot per control point plus the closing one: wrap d points and 2d knots around.
    P.reserve(n + d);
    // The last d points are repeated in front. With d = 2 and 4 points the list becomes P2 P3 P0
    // P1 P2 P3.
    for (int i = n - d; i < n; ++i)
      P.push_back(controlPoints[i]);
    P.insert(P.end(), controlPoints, controlPoints + n);
    if (weights) {
      for (int i = n - d; i < n; ++i)
        W.push_back(weights[i]);
      W.insert(W.end(), weights, weights + n);
    }
    // The given knots are placed in the middle, leaving d free places on each side. With d = 2 and
    // knots 0 1 2 3 4 the array has 9 places, and positions 2 to 6 are filled.
    K.assign(n + 2 * d + 1, 0.0);
    for (int j = 0; j <= n; ++j)
      K[d + j] = knots[j];
    // Continues past the end with the steps found at the beginning: the example gets 5 and 6.
    for (int i = 0; i < d; ++i)
      K[n + d + 1 + i] = K[n + d + i] + (knots[i + 1] - knots[i]);
    // Continues before the start with the steps found at the end: the example gets -1 and -2. Its
    // 9 knots now fit 6 points of degree 2, and the range is still 0 to 4.
    for (int i = 0; i < d; ++i)
      K[d - 1 - i] = K[d - i] - (knots[n - i] - knots[n - 1 - i]);
  } else if (m == n) {
    // As many knots as points: clamped at the two given ends (K[1..d-1] are not used).
    K.assign(d + 1, knots[0]);
    // Knots d to n - 2 become the inner knots. For 6 points of degree 3 these are knots 3 and 4,
    // so K has 4 + 2 + 4 = 10 entries, as the full layout requires.
    for (int i = d; i <= n - 2; ++i)
      K.push_back(knots[i]);
    K.insert(K.end(), d + 1, knots[n - 1]);
    P.assign(controlPoints, controlPoints + n);
    if (weights)
      W.assign(weights, weights + n);
    clampable = false;
  } else if (m == n + d + 1) {
    // The full layout is taken as it is; clamping follows if its ends need it.
    K.assign(knots, knots + m);
    P.assign(controlPoints, controlPoints + n);
    if (weights)
      W.assign(weights, weights + n);
  } else {
    report(eGeneralModelingFailure);
    return;
  }

  // This also turns the wrapped periodic layout into a clamped curve over the given range.
  if (clampable)
    clampEnds(d, K, P, W);

  // The old record is gone before the new one is made, so a failure from here on leaves the curve
  // without a definition.
  releaseDefinition();
  SISLCurve* record = makeRecord(d + 1, K, P, W);
  if (!record) {
    report(eGeneralModelingFailure);
    return;
  }
  m_curve = record;

  // Set only once a record exists, so a failed store does not mark the curve with the new flag.
  m_periodic = periodic;
  if (periodic)
    closeCurve();
}

// Builds a record without touching the object; the caller owns the result and must handle null.
SISLCurve* OdGe_NurbCurve3dImpl::makeRecord(int order, const std::vector<double>& K,
                                            const std::vector<OdGePoint3d>& P,
                                            const std::vector<double>& W) const {
  const int count = static_cast<int>(P.size());
  const bool rational = !W.empty();
  // In the rational layout the weight follows the coordinates of its point.
  const int stride = m_dimension + (rational ? 1 : 0);
  std::vector<double> coefficients(static_cast<std::size_t>(count) * stride);
  for (int i = 0; i < count; ++i) {
    const double weight = rational ? W[i] : 1.0;
    const double xyz[3] = {P[i].x, P[i].y, P[i].z};
    // The library wants rational coordinates already multiplied by the weight. The planar point
    // (3, 4) with weight 0.5 is stored as 1.5, 2, 0.5.
    for (int c = 0; c < m_dimension; ++c)
      coefficients[i * stride + c] = weight * xyz[c];
    if (rational)
      coefficients[i * stride + m_dimension] = weight;
  }
  // newCurve copies both arrays (copy flag 1); the vectors stay ours.
  std::vector<double> knots(K);
  // Kind 2 is a rational B-spline and kind 1 a polynomial one in SISL; the kind must match the
  // stride used above.
  return newCurve(count, order, knots.data(), coefficients.data(), rational ? 2 : 1, m_dimension,
                  1);
}

// The counterpart of makeRecord. It reads the record as it stands and does not interpolate, so a
// curve with nothing but fit points gives three empty vectors.
void OdGe_NurbCurve3dImpl::readRecord(std::vector<double>& K, std::vector<OdGePoint3d>& P,
                                      std::vector<double>& W) const {
  K.clear();
  P.clear();
  W.clear();
  if (!m_curve)
    return;
  K.assign(m_curve->et, m_curve->et + m_curve->in + m_curve->ik);
  P.resize(m_curve->in);
  // In SISL, ecoef holds the plain coordinates even for a rational curve, so no division by the
  // weight is needed; the step is the dimension alone.
  for (int i = 0; i < m_curve->in; ++i)
    P[i] = recordPoint(m_curve->ecoef + i * m_dimension);
  if (m_curve->ikind == 2) {
    W.resize(m_curve->in);
    // The weighted form is kept in rcoef, where each point takes one place more and the weight is
    // the last of them.
    for (int i = 0; i < m_curve->in; ++i)
      W[i] = m_curve->rcoef[i * (m_dimension + 1) + m_dimension];
  }
}

void OdGe_NurbCurve3dImpl::replaceRecord(int order, const std::vector<double>& K,
                                         const std::vector<OdGePoint3d>& P,
                                         const std::vector<double>& W) {
  // A record keeps cached boxes and directions: it is replaced, never edited in place.
  SISLCurve* record = makeRecord(order, K, P, W);
  // Unlike storeDefinition, a failure here keeps the old record, because the new one is made
  // before the old one is released.
  if (!record) {
    report(eGeneralModelingFailure);
    return;
  }
  adoptRecord(record);
}

void OdGe_NurbCurve3dImpl::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                             OdGeKnotVector& knots, OdGePoint3dArray& controlPoints,
                                             OdGeDoubleArray& weights) const {
  SISLCurve* curve = definition();
  // Read after definition(), because interpolating stores a new record and sets the flag with it.
  periodic = m_periodic;
  if (!curve) {
    degree = 0;
    rational = false;
    // The result is an empty vector that keeps the caller's knot tolerance.
    knots = OdGeKnotVector(knots.tolerance());
    controlPoints.clear();
    weights.clear();
    return;
  }
  degree = curve->ik - 1;
  rational = curve->ikind == 2;
  controlPoints.resize(curve->in);
  for (int i = 0; i < curve->in; ++i)
    controlPoints[i] = recordPoint(curve->ecoef + i * m_dimension);
  // Emptied first, so a polynomial curve returns no weights and not those of an earlier call.
  weights.clear();
  if (rational) {
    weights.resize(curve->in);
    for (int i = 0; i < curve->in; ++i)
      weights[i] = weightAtIndex(i);
  }
  // The caller's own tolerance is passed back in, so only the knots change.
  knots.set(curve->in + curve->ik, curve->et, knots.tolerance());
}

// Returns copies that do not depend on the record, so they stay usable after the record is
// replaced.
OdGe_NurbCurve3dImpl::DefinitionData OdGe_NurbCurve3dImpl::definitionData() const {
  DefinitionData data;
  getDefinitionData(data.degree, data.rational, data.periodic, data.knots, data.controlPoints,
                    data.weights);
  return data;
}

// Zero for a polynomial curve, so this also tells whether weightAtIndex may be called.
int OdGe_NurbCurve3dImpl::weightCount() const {
  SISLCurve* curve = definition();
  return curve && curve->ikind == 2 ? curve->in : 0;
}

double OdGe_NurbCurve3dImpl::weightAtIndex(int index) const {
  SISLCurve* curve = definition();
  if (!curve || curve->ikind != 2 || index < 0 || index >= curve->in)
    throw OdError_InvalidIndex();
  return curve->rcoef[index * (m_dimension + 1) + m_dimension];
}

int OdGe_NurbCurve3dImpl::evalMode() const {
  notImplemented("OdGe_NurbCurve3dImpl::evalMode");
  return 0;
}

void OdGe_NurbCurve3dImpl::setEvalMode(bool) {
  notImplemented("OdGe_NurbCurve3dImpl::setEvalMode");
}

void OdGe_NurbCurve3dImpl::getParamsOfC1Discontinuity(OdGeDoubleArray&, const OdGeTol&) const {
  notImplemented("OdGe_NurbCurve3dImpl::getParamsOfC1Discontinuity");
}

void OdGe_NurbCurve3dImpl::getParamsOfG1Discontinuity(OdGeDoubleArray&, const OdGeTol&) const {
  notImplemented("OdGe_NurbCurve3dImpl::getParamsOfG1Discontinuity");
}

void OdGe_NurbCurve3dImpl::makeNonPeriodic() {
  notImplemented("OdGe_NurbCurve3dImpl::makeNonPeriodic");
}

void OdGe_NurbCurve3dImpl::makeOpen() {
  notImplemented("OdGe_NurbCurve3dImpl::makeOpen");
}

void OdGe_NurbCurve3dImpl::trimToRange(double a, double b) {
  // Comes first because it interpolates a curve that has just fit points; otherwise there would be
  // no record to trim. The fit data is gone even if the range is refused below.
  dropFitData();
  if (!m_curve)
    return;
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  if (a < s || b > e) {
    report(eInvalidInput);
    return;
  }
  // A range this short has no usable piece, so the curve ends up without a definition. Callers
  // such as length test for that.
  if (std::abs(a - b) > 1e-10) {
    SISLCurve* piece = nullptr;
    int status = 0;
    s1712(m_curve, a, b, &piece, &status);
    // If the library gives no piece, the untrimmed record stays in place.
    if (piece)
      adoptRecord(piece);
  } else {
    dropDefinition();
  }
}

// Spline queries

bool OdGe_NurbCurve3dImpl::isRational() const {
  SISLCurve* curve = definition();
  return curve && curve->ikind == 2;
}

// Without a definition the degree is 0, so order() then answers 1.
int OdGe_NurbCurve3dImpl::degree() const {
  SISLCurve* curve = definition();
  return curve ? curve->ik - 1 : 0;
}

int OdGe_NurbCurve3dImpl::order() const {
  return degree() + 1;
}

int OdGe_NurbCurve3dImpl::numKnots() const {
  SISLCurve* curve = definition();
  return curve ? curve->in + curve->ik : 0;
}

// Refills m_fitKnots from the record and returns a reference to it, so the contents change with
// the next call. That member also holds the custom knots for interpolation, and changeFitKnotRule
// relies on this side effect to capture them.
const OdGeKnotVector& OdGe_NurbCurve3dImpl::knots() const {
  SISLCurve* curve = definition();
  if (curve)
    m_fitKnots.set(curve->in + curve->ik, curve->et, 1e-9);
  else
    m_fitKnots = OdGeKnotVector(1e-9);
  return m_fitKnots;
}

int OdGe_NurbCurve3dImpl::numControlPoints() const {
  SISLCurve* curve = definition();
  return curve ? curve->in : 0;
}

// A stored interval wins over the knot range and does not need a record. The fallback is the start
// of the knots, or 0 without a definition.
double OdGe_NurbCurve3dImpl::startParam() const {
  if (m_interval.isBoundedBelow())
    return m_interval.lowerBound();
  if (!definition())
    return 0.0;
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  return s;
}

double OdGe_NurbCurve3dImpl::endParam() const {
  if (m_interval.isBoundedAbove())
    return m_interval.upperBound();
  if (!definition())
    return 0.0;
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  return e;
}

// The point at the start of the interval in force, which need not be the first control point.
OdGePoint3d OdGe_NurbCurve3dImpl::startPoint() const {
  return evalPoint(startParam());
}

OdGePoint3d OdGe_NurbCurve3dImpl::endPoint() const {
  return evalPoint(endParam());
}

bool OdGe_NurbCurve3dImpl::hasFitData() const {
  return !m_fitPoints.isEmpty();
}

// Valid indices run over all knots of the record with repeats counted, which is points + order.
double OdGe_NurbCurve3dImpl::knotAt(int index) const {
  SISLCurve* curve = definition();
  if (!curve || index < 0 || index >= curve->in + curve->ik)
    throw OdError_InvalidIndex();
  return curve->et[index];
}

OdGePoint3d OdGe_NurbCurve3dImpl::controlPointAt(int index) const {
  SISLCurve* curve = definition();
  if (!curve || index < 0 || index >= curve->in)
    throw OdError_InvalidIndex();
  return recordPoint(curve->ecoef + index * m_dimension);
}

// Curve queries

bool OdGe_NurbCurve3dImpl::isClosedForWrap(double eps) const {
  // Comes before the test of m_periodic because interpolation may change that flag.
  SISLCurve* curve = definition();
  if (!curve)
    return false;
  if (m_periodic)
    return true;
  // SISL answers 0 for an open curve, 1 for a closed and 2 for a periodic one; a negative value is
  // an error and counts as open here.
  int status = 0;
  s1364(curve, eps, &status);
  return status >= 1;
}

// Brings a parameter into the knot range: by whole periods on a closed curve, by clamping on an
// open one. The record must exist.
double OdGe_NurbCurve3dImpl::wrapParam(double x) const {
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  if (s > e) {
    report(eNotApplicable);
    return x;
  }
  if ((x < s || x > e) && isClosedForWrap(m_fitTol.equalPoint())) {
    // A range of length 0 has no period to wrap by; such a curve is only clamped.
    const double period = e - s;
    // For the range 0 to 10, x = 23 gives ceil(-2.3) = -2 periods and becomes 3, and x = -4 gives
    // ceil(0.4) = 1 and becomes 6.
    if (period > 0.0)
      x += std::ceil((s - x) / period) * period;
  }
  // Clamps parameters of open curves and also removes small rounding overshoot after the shift, so
  // the library gets a value within the range.
  return std::clamp(x, s, e);
}

OdGePoint3d OdGe_NurbCurve3dImpl::evalPoint(double param, int derivativeCount,
                                            OdGeVector3dArray& derivatives) const {
  SISLCurve* curve = definition();
  if (!curve) {
    derivatives.clear();
    return OdGePoint3d::kOrigin;
  }
  // A negative count is treated as 0, which evaluates the point alone.
  const int k = std::max(derivativeCount, 0);
  const double x = wrapParam(param);
  // One block of m_dimension numbers for the point and one for each derivative. In the plane with
  // two derivatives these are x y, x' y', x'' y'', six numbers in all.
  std::vector<double> values(static_cast<std::size_t>(k + 1) * m_dimension, 0.0);
  int left = 0; // the knot-interval hint is local to each evaluation
  int status = 0;
  s1221(curve, k, x, &left, values.data(), &status);
  derivatives.resize(k);
  for (int j = 0; j < k; ++j) {
    // Skips block 0, which is the point, so derivatives[0] is the first derivative.
    const double* block = values.data() + (j + 1) * m_dimension;
    derivatives[j] = OdGeVector3d(block[0], block[1], m_dimension > 2 ? block[2] : 0.0);
  }
  return recordPoint(values.data());
}

OdGePoint3d OdGe_NurbCurve3dImpl::evalPoint(double param) const {
  SISLCurve* curve = definition();
  if (!curve)
    return OdGePoint3d::kOrigin;
  const double x = wrapParam(param);
  // Large enough for both dimensions; a planar evaluation fills the first two.
  double values[3] = {0.0, 0.0, 0.0};
  int left = 0;
  int status = 0;
  s1221(curve, 0, x, &left, values, &status);
  return recordPoint(values);
}

void OdGe_NurbCurve3dImpl::getInterval(OdGeInterval& interval, OdGePoint3d& startPt,
                                       OdGePoint3d& endPt) const {
  getInterval(interval);
  startPt = startPoint();
  endPt = endPoint();
}

void OdGe_NurbCurve3dImpl::getInterval(OdGeInterval& interval) const {
  interval.set(startParam(), endParam());
}

bool OdGe_NurbCurve3dImpl::setInterval(const OdGeInterval& interval) {
  // An unbounded interval is refused, so this call cannot restore the full range by clearing the
  // bounds.
  if (!definition() || !interval.isBounded())
    return false;
  // A closed curve takes any bounded interval, since evalPoint wraps its parameters. An open one
  // would clamp and repeat its end point, so the interval must lie within the knots.
  if (!isClosedForWrap(m_fitTol.equalPoint())) {
    double s = 0.0;
    double e = 0.0;
    libraryRange(s, e);
    if (interval.lowerBound() < s || interval.upperBound() > e)
      return false;
  }
  m_interval = interval;
  return true;
}

// True strictly inside the interval. The tolerance is applied to the parameter, so both ends and a
// margin of that size are excluded.
bool OdGe_NurbCurve3dImpl::isOn(double param, const OdGeTol& tol) const {
  return startParam() + tol.equalPoint() < param && param < endParam() - tol.equalPoint();
}

double OdGe_NurbCurve3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  SISLCurve* curve = definition();
  if (!curve)
    return 0.0;
  double coords[3] = {point.x, point.y, point.z};
  double param = 0.0;
  double distance = 0.0;
  int status = 0;
  // First asks for the single closest point, and the result is accepted if its distance is within
  // the tolerance.
  s1957(curve, coords, m_dimension, 0.0, tol.equalPoint(), &param, &distance, &status);
  if (status >= 0 && distance <= tol.equalPoint())
    return param;

  // Otherwise a full search for closest points is made, and the first parameter found replaces the
  // earlier one. If it finds none, the parameter of the first attempt is returned, so the result
  // may belong to a point away from the curve.
  int pointCount = 0;
  double* params = nullptr;
  int curveCount = 0;
  SISLIntcurve** curves = nullptr;
  int searchStatus = 0;
  s1953(curve, coords, m_dimension, 0.0, tol.equalPoint(), &pointCount, &params, &curveCount,
        &curves, &searchStatus);
  if (pointCount > 0 && params)
    param = params[0];
  // Both lists were allocated by the library: the parameters go back through free, the
  // intersection curves through the library's own routine.
  if (params)
    std::free(params);
  if (curves)
    freeIntcrvlist(curves, curveCount);
  return param;
}

// Compares the points at the ends of the interval in force. A closed record limited to part of its
// range is therefore open here, while isClosedForWrap looks at the record itself.
bool OdGe_NurbCurve3dImpl::isClosed(const OdGeTol& tol) const {
  if (!definition())
    return false;
  return startPoint().isEqualTo(endPoint(), tol);
}

bool OdGe_NurbCurve3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const {
  // A planar record needs no test, and the plane argument is left untouched in this case.
  if (m_dimension == 2)
    return true;
  // With positive weights a curve lies in the convex hull of its control points, so a flat control
  // polygon means a flat curve.
  const OdGePolyline3dImpl controlPolygon(definitionData().controlPoints);
  return controlPolygon.isPlanar(plane, tol);
}

bool OdGe_NurbCurve3dImpl::isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const {
  SISLCurve* curve = definition();
  // A closed curve has coinciding ends, which do not define a line.
  if (!curve || isClosed(OdGeContext::tol))
    return false;
  const OdGePoint3d start = startPoint();
  const OdGePoint3d end = endPoint();
  const OdGeLine3dImpl candidate(start, end);
  // Tests the control points and not samples: if they lie on the line through the ends, so does
  // the curve between them. The caller's line is written after the last one passes.
  for (int i = 0; i < curve->in; ++i) {
    if (!candidate.isOn(controlPointAt(i), tol))
      return false;
  }
  line = candidate;
  return true;
}

// Answers from the flag alone; the period is the length of the interval in force.
bool OdGe_NurbCurve3dImpl::isPeriodic(double& period) const {
  if (!m_periodic) {
    period = 0.0;
    return false;
  }
  period = endParam() - startParam();
  return true;
}

double OdGe_NurbCurve3dImpl::length(double fromParam, double toParam, const OdGeTol& tol) const {
  return length(fromParam, toParam, tol.equalPoint());
}

double OdGe_NurbCurve3dImpl::length(double fromParam, double toParam, double tol) const {
  if (!definition())
    return 0.0;
  // Trimming destroys fit data and replaces the record, so it is done on a copy.
  OdGe_NurbCurve3dImpl trimmed(*this);
  trimmed.trimToRange(fromParam, toParam);
  if (!trimmed.m_curve)
    return 0.0;
  double value = 0.0;
  int status = 0;
  // The tolerance is kept at 1e-6 or more, so a finer request does not make the computation finer.
  s1240(trimmed.m_curve, std::max(tol, 1e-6), &value, &status);
  return value;
}

// The longest side of the axis-parallel box around the control points. It gives sampling a sense
// of scale, and 0 means that the points coincide.
double OdGe_NurbCurve3dImpl::controlExtent() const {
  SISLCurve* curve = definition();
  if (!curve || curve->in == 0)
    return 0.0;
  OdGePoint3d low = controlPointAt(0);
  OdGePoint3d high = low;
  for (int i = 1; i < curve->in; ++i) {
    const OdGePoint3d point = controlPointAt(i);
    low.set(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
    high.set(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
  }
  return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

void OdGe_NurbCurve3dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                              OdGePoint3dArray& points,
                                              OdGeDoubleArray* params) const {
  if (!definition())
    return;
  // An endless range has no samples, and wrapping it would never end.
  if (!std::isfinite(fromParam) || !std::isfinite(toParam)) {
    report(eInvalidInput);
    return;
  }
  double eps = approxEps;
  bool generic = true;
  // A negative tolerance is a request to use its absolute value as it is, without fitting it to
  // the size of the curve.
  if (eps < 0.0) {
    eps = -eps;
  } else {
    // For an extent of 50, a tolerance of 0 becomes 0.05 and one of 1e-9 is raised to 5e-7. The
    // lower limits keep the number of samples within bounds.
    const double extent = controlExtent();
    if (eps != 0.0 && eps < extent * 1e-8)
      eps = extent * 1e-8;
    if (eps == 0.0)
      eps = extent / 1000.0;
    // When the control points coincide there is nothing to refine, so the two end points will do.
    generic = extent != 0.0;
    eps = std::max(eps, 5e-10);
  }
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  // A knot range without length gives no samples, and the caller's arrays are unchanged.
  if (e - s <= 1e-10)
    return;
  // On a closed curve a range may run through the seam. For knots from 0 to 10, sampling from 8 to
  // 3 goes on to 13 instead of running backwards.
  if (isClosedForWrap(eps) && fromParam > toParam)
    toParam = odgeRaiseByPeriods(toParam, fromParam, e - s);
  if (generic) {
    OdGeCurve3dImpl::appendSamplePoints(fromParam, toParam, eps, points, params);
    return;
  }
  points.append(evalPoint(fromParam));
  points.append(evalPoint(toParam));
  if (params) {
    params->append(fromParam);
    params->append(toParam);
  }
}

// The box encloses samples of the curve, not its control points, so it is tight but exact only to
// about the sampling tolerance. A curve that yields no samples throws.
OdGeBoundBlock3d OdGe_NurbCurve3dImpl::orthoBoundBlock() const {
  OdGePoint3dArray samples;
  appendSamplePoints(startParam(), endParam(), 1e-6, samples, nullptr);
  if (samples.isEmpty())
    throw OdError_InvalidIndex();
  OdGeBoundBlock3d box(samples[0], samples[0]);
  for (unsigned i = 1; i < samples.length(); ++i)
    box.extend(samples[i]);
  return box;
}

bool OdGe_NurbCurve3dImpl::isDegenerate(OdGeEntity3d*& degenerateEntity, const OdGeTol& tol) const {
  SISLCurve* curve = definition();
  // Without a definition the answer is true, but the entity pointer is not written; callers should
  // set it to null beforehand, as the other overload does.
  if (!curve || curve->in == 0)
    return true;
  int degenerate = 0;
  int status = 0;
  s1451(curve, tol.equalPoint(), &degenerate, &status);
  if (!degenerate)
    return false;
  // A degenerate curve shrinks to a point, and the first control point represents it. The caller
  // owns the new entity.
  degenerateEntity = new OdGePosition3d(controlPointAt(0));
  return true;
}

bool OdGe_NurbCurve3dImpl::isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const {
  // Must start as null, because the call below can answer true without creating an entity; the
  // kind is then given as a position.
  OdGeEntity3d* entity = nullptr;
  if (!isDegenerate(entity, tol))
    return false;
  if (entity) {
    degenerateKind = entity->type();
    delete entity;
  } else {
    degenerateKind = kPosition3d;
  }
  return true;
}

// Splits the record and wraps the parts as new public curves that the caller owns. Parts the
// library does not deliver stay null, and the pieces carry no fit data.
void OdGe_NurbCurve3dImpl::getSplitCurves(double param, OdGeCurve3d*& piece1,
                                          OdGeCurve3d*& piece2) const {
  piece1 = nullptr;
  piece2 = nullptr;
  SISLCurve* curve = definition();
  if (!curve)
    return;
  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  double t = param;
  // Pulls the parameter exactly onto the end of the range, which also rescues values just outside
  // it that would otherwise be refused.
  if (std::abs(t - s) <= kSplitSnap)
    t = s;
  else if (std::abs(t - e) <= kSplitSnap)
    t = e;
  else if (t < s || t > e) {
    report(eInvalidInput);
    return;
  }
  SISLCurve* first = nullptr;
  SISLCurve* second = nullptr;
  int status = 0;
  s1710(curve, t, &first, &second, &status);
  // The holders own the raw records until wrap takes them, so a failure in between frees them.
  RecordHolder firstHolder(first);
  RecordHolder secondHolder(second);
  auto wrap = [this](RecordHolder& holder) -> OdGeCurve3d* {
    if (!holder.record)
      return nullptr;
    // A temporary object owns the record while it is being examined, which allows isClosed to
    // evaluate it.
    OdGe_NurbCurve3dImpl temporary(m_dimension);
    temporary.m_curve = holder.release();
    // A part of a periodic curve stays periodic only if it still closes on itself.
    temporary.m_periodic = m_periodic && temporary.isClosed(OdGeContext::tol);
    auto* impl = new OdGe_NurbCurve3dImpl(m_dimension);
    try {
      *impl = temporary;
    } catch (...) {
      delete impl;
      throw;
    }
    // The public curve takes over the implementation object.
    return new OdGeNurbCurve3d(impl);
  };
  // If wrapping the second piece fails, the first is deleted and its pointer cleared, so the
  // caller gets both pieces or an exception, not one of them.
  piece1 = wrap(firstHolder);
  try {
    piece2 = wrap(secondHolder);
  } catch (...) {
    delete piece1;
    piece1 = nullptr;
    throw;
  }
}

bool OdGe_NurbCurve3dImpl::hasStartPoint(OdGePoint3d& point) const {
  point = startPoint();
  return true;
}

bool OdGe_NurbCurve3dImpl::hasEndPoint(OdGePoint3d& point) const {
  point = endPoint();
  return true;
}

// Fit data

int OdGe_NurbCurve3dImpl::fitPointCount() const {
  return static_cast<int>(m_fitPoints.length());
}

bool OdGe_NurbCurve3dImpl::fitPointAt(int index, OdGePoint3d& point) const {
  if (index < 0 || index >= fitPointCount())
    return false;
  point = m_fitPoints[index];
  return true;
}

// Writes the stored tolerance in both cases; false means that there are no fit points.
bool OdGe_NurbCurve3dImpl::fitTolerance(OdGeTol& fitTol) const {
  fitTol = m_fitTol;
  return !m_fitPoints.isEmpty();
}

bool OdGe_NurbCurve3dImpl::fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const {
  startTangent = m_startTangent;
  endTangent = m_endTangent;
  return m_startTangentDefined || m_endTangentDefined;
}

// The flags show which tangents interpolation uses; a vector whose flag is false may still hold a
// stored value.
bool OdGe_NurbCurve3dImpl::fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent,
                                       bool& startTangentDefined, bool& endTangentDefined) const {
  startTangentDefined = m_startTangentDefined;
  endTangentDefined = m_endTangentDefined;
  return fitTangents(startTangent, endTangent);
}

bool OdGe_NurbCurve3dImpl::getFitKnotParameterization(FitKnotRule& rule) const {
  rule = m_fitKnotRule;
  return true;
}

// Fills the outputs even when there are no fit points, whereas the overload with the knot rule
// leaves them untouched in that case.
bool OdGe_NurbCurve3dImpl::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol,
                                      bool& tangentsExist, OdGeVector3d& startTangent,
                                      OdGeVector3d& endTangent) const {
  fitPoints = m_fitPoints;
  fitTol = m_fitTol;
  tangentsExist = m_startTangentDefined || m_endTangentDefined;
  startTangent = m_startTangent;
  endTangent = m_endTangent;
  return !m_fitPoints.isEmpty();
}

bool OdGe_NurbCurve3dImpl::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol,
                                      bool& tangentsExist, OdGeVector3d& startTangent,
                                      OdGeVector3d& endTangent, FitKnotRule& rule) const {
  if (m_fitPoints.isEmpty())
    return false;
  rule = m_fitKnotRule;
  return getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent);
}

bool OdGe_NurbCurve3dImpl::replaceFitPoint(int index, const OdGePoint3d& point) {
  if (index < 0 || index >= fitPointCount())
    return false;
  // The record no longer matches the points, so it is dropped; the next definition() call
  // interpolates again. The other fit edits follow the same pattern.
  dropDefinition();
  m_fitPoints[index] = point;
  return true;
}

bool OdGe_NurbCurve3dImpl::insertFitPoint(int index, const OdGePoint3d& point) {
  const int count = fitPointCount();
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > count)
    return false;
  if (count > 0) {
    // The neighbour checked is the point now at the index, or the last one when appending. If it
    // equals the new point within the fit tolerance, the call succeeds without a change, which
    // avoids a chord of almost no length in the knot vector.
    const OdGePoint3d& present = m_fitPoints[index < count ? index : count - 1];
    if (present.isEqualTo(point, m_fitTol))
      return true;
  }
  dropDefinition();
  m_fitPoints.insertAt(index, point);
  return true;
}

bool OdGe_NurbCurve3dImpl::removeFitPoint(int index) {
  if (index < 0 || index >= fitPointCount())
    return false;
  // Removal may leave a single point or none; interpolation needs two, so the curve then has no
  // definition.
  dropDefinition();
  m_fitPoints.removeAt(index);
  return true;
}

bool OdGe_NurbCurve3dImpl::changeFitTolerance(const OdGeTol& fitTol) {
  if (m_fitPoints.isEmpty())
    return false;
  dropDefinition();
  m_fitTol = fitTol;
  return true;
}

bool OdGe_NurbCurve3dImpl::changeFitKnotRule(FitKnotRule rule) {
  if (m_fitPoints.isEmpty())
    return false;
  // Must happen before the rule changes and the record is dropped, since the knots come from the
  // current definition. A cubic through n fit points has n + 6 knots, exactly the count that
  // fitKnotVector asks for.
  if (rule == kFitCustom)
    knots(); // captures the knots of the current definition as the custom ones
  m_fitKnotRule = rule;
  dropDefinition();
  return true;
}

// Marks both tangents as defined; the longer overload lets the caller choose for each end.
bool OdGe_NurbCurve3dImpl::changeFitTangents(const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent) {
  return changeFitTangents(startTangent, endTangent, true, true);
}

bool OdGe_NurbCurve3dImpl::changeFitTangents(const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent,
                                             bool startTangentDefined, bool endTangentDefined) {
  if (m_fitPoints.isEmpty())
    return false;
  dropDefinition();
  m_startTangent = startTangent;
  m_endTangent = endTangent;
  m_startTangentDefined = startTangentDefined;
  m_endTangentDefined = endTangentDefined;
  return true;
}

void OdGe_NurbCurve3dImpl::setFitData(const OdGePoint3dArray& fitPoints,
                                      const OdGeVector3d& startTangent,
                                      const OdGeVector3d& endTangent, const OdGeTol& fitTol) {
  // Nothing is computed here. The knot rule is not touched, so one chosen earlier still applies to
  // the new points.
  dropDefinition();
  m_fitPoints = fitPoints;
  m_startTangent = startTangent;
  m_endTangent = endTangent;
  m_fitTol = fitTol;
  m_startTangentDefined = true;
  m_endTangentDefined = true;
}

void OdGe_NurbCurve3dImpl::setFitData(const OdGePoint3dArray& fitPoints,
                                      const OdGeVector3d& startTangent,
                                      const OdGeVector3d& endTangent, FitKnotRule rule,
                                      const OdGeTol& fitTol) {
  // The points must be in place before the rule is changed, because changeFitKnotRule refuses to
  // act without fit points.
  setFitData(fitPoints, startTangent, endTangent, fitTol);
  changeFitKnotRule(rule);
}

void OdGe_NurbCurve3dImpl::setFitData(int, const OdGePoint3dArray& fitPoints,
                                      const OdGeTol& fitTol) {
  // The degree is unnamed and not read, as interpolation here is cubic. Tangents, their flags and
  // the knot rule stay as they were.
  dropDefinition();
  m_fitPoints = fitPoints;
  m_fitTol = fitTol;
}

void OdGe_NurbCurve3dImpl::setFitData(const OdGeKnotVector& fitKnots,
                                      const OdGePoint3dArray& fitPoints,
                                      const OdGeVector3d& startTangent,
                                      const OdGeVector3d& endTangent, const OdGeTol& fitTol,
                                      bool periodic) {
  // Interpolating n points with a cubic takes n + 2 control points and thus n + 6 knots: 11 for 5
  // fit points. A mismatch is reported and changes nothing.
  if (fitKnots.length() != static_cast<int>(fitPoints.length()) + 6) {
    report(eInvalidInput);
    return;
  }
  setFitData(fitPoints, startTangent, endTangent, fitTol);
  // Knots, rule and flag follow the call above because it drops the definition, which would clear
  // the periodic flag.
  m_fitKnots = fitKnots;
  m_fitKnotRule = kFitCustom;
  m_periodic = periodic;
}

bool OdGe_NurbCurve3dImpl::dropFitData() {
  // Interpolates before clearing, since the points are the only source of the shape when there is
  // no record.
  if (!m_curve && !m_fitPoints.isEmpty())
    interpolateFitData();
  m_fitPoints.clear();
  m_startTangentDefined = false;
  m_endTangentDefined = false;
  m_startTangent = OdGeVector3d();
  m_endTangent = OdGeVector3d();
  return true;
}

// Produces n + 6 clamped knots in which fit point v sits at knot v + 3. False means that the rule
// provides none, and the caller then gives up.
bool OdGe_NurbCurve3dImpl::fitKnotVector(const OdGePoint3dArray& points,
                                         OdGeKnotVector& knots) const {
  const int n = static_cast<int>(points.length());
  if (m_fitKnotRule == kFitNoKnots)
    return false;
  // Custom knots that no longer match the fit points (a point was inserted or removed since)
  // would be read past their end: the chord rule stands in for them.
  if (m_fitKnotRule == kFitCustom && m_fitKnots.length() == n + 6) {
    knots = m_fitKnots;
    return true;
  }
  // The zeros already give the four equal knots at the start.
  std::vector<double> values(static_cast<std::size_t>(n) + 6, 0.0);
  // Three points with distances 3 and 5 give 0 0 0 0 3 8 8 8 8 by the chord rule. The square root
  // rule adds the roots of the distances, and the remaining rules add 1 per point.
  for (int i = 0; i + 1 < n; ++i) {
    double step = 1.0;
    if (m_fitKnotRule == kFitChord || m_fitKnotRule == kFitCustom)
      step = points[i + 1].distanceTo(points[i]);
    else if (m_fitKnotRule == kFitSqrtChord)
      step = std::sqrt(points[i + 1].distanceTo(points[i]));
    values[i + 4] = values[i + 3] + step;
  }
  // Repeats the last value so that the end is clamped as well.
  values[n + 3] = values[n + 4] = values[n + 5] = values[n + 2];
  knots.set(n + 6, values.data(), kFitKnotTolerance);
  return true;
}

// Computes a cubic with n + 2 control points through n fit points by solving a tridiagonal system.
// It returns without a record for fewer than two points or when the knot rule gives no knots.
void OdGe_NurbCurve3dImpl::interpolateFitData() {
  const int n = fitPointCount();
  if (n <= 1 || m_fitKnotRule == kFitNoKnots)
    return;
  OdGeKnotVector K(kFitKnotTolerance);
  if (!fitKnotVector(m_fitPoints, K))
    return;
  const OdGePoint3dArray& Q = m_fitPoints;

  // Rows 0 and n + 1 pin the ends, rows 1 and n set the end tangents or a zero second
  // derivative, and each inner fit point gives one row.
  const int size = n + 2;
  OdGeTridiagonalMatrix system(size);
  std::fill(system.band.begin(), system.band.end(), 0.0);
  // Row r uses columns r - 1 to r + 1, so this index packs the three diagonals without gaps: row 1
  // lies at 2, 3, 4 and row 2 at 5, 6, 7. A column farther from the diagonal would hit another
  // row's entry.
  auto at = [&system](int row, int column) -> double& { return system.entries[2 * row + column]; };
  OdGePoint3dArray rhs;
  rhs.resize(size, OdGePoint3d::kOrigin);
  OdGePoint3dArray P;
  P.resize(size, OdGePoint3d::kOrigin);

  at(0, 0) = 1.0;
  rhs[0] = Q[0];
  // The first derivative of a clamped cubic at its start is 3 * (P1 - P0) / (K[4] - K[3]). Solved
  // for P1 - P0, this gives the row with -1 and 1 and the scaled tangent on the right.
  if (m_startTangentDefined) {
    at(1, 0) = -1.0;
    at(1, 1) = 1.0;
    rhs[1] = OdGePoint3d::kOrigin + m_startTangent * ((K[4] - K[3]) / 3.0);
  } else {
    // Without a tangent the second derivative is set to zero here; the right side is already the
    // origin.
    for (int j = 0; j < 3; ++j)
      at(1, j) = odgeBasisFunctionDeriv2(K, j, 3, K[0]);
  }
  // At a simple inner knot three cubic basis functions are nonzero, which is why each row has
  // three entries. Fit point v must lie on the curve at K[3 + v].
  for (int r = 2; r <= n - 1; ++r) {
    const int v = r - 1;
    for (int j = 0; j < 3; ++j)
      at(r, v + j) = odgeBasisFunction(K, v + j, 3, K[3 + v]);
    rhs[r] = Q[v];
  }
  // Mirrors the start: the last two control points differ by the end tangent times a third of the
  // last knot step.
  if (m_endTangentDefined) {
    at(n, n) = -1.0;
    at(n, n + 1) = 1.0;
    rhs[n] = OdGePoint3d::kOrigin + m_endTangent * ((K[n + 2] - K[n + 1]) / 3.0);
  } else {
    for (int j = 0; j < 3; ++j)
      at(n, n - 1 + j) = odgeBasisFunctionDeriv2(K, n - 1 + j, 3, K[n + 2]);
  }
  at(n + 1, n + 1) = 1.0;
  rhs[n + 1] = Q[n - 1];
  // Solves for the control points in P; rhs and the matrix must be complete by now.
  odgeSolveTridiagonal(system, rhs, P);

  // The fit points are kept, as they are the source of this record, and the curve is stored as not
  // periodic.
  storeDefinition(3, K.getPtr(), K.length(), P.asArrayPtr(), size, nullptr, false, false);
  // Two points leave nothing to move between the ends, and at the default tolerance the curve is
  // to pass through its points unsmoothed.
  if (m_fitTol.equalPoint() > 1e-10 && n > 2 && m_curve)
    smoothFitData(K);
}

// Uses the fit tolerance to calm the curve: each inner point moves toward one cubic Bezier
// spanning the whole range, by no more than the tolerance, and the moved points are interpolated.
// The stored fit points are not changed.
void OdGe_NurbCurve3dImpl::smoothFitData(const OdGeKnotVector& K) {
  const int n = fitPointCount();
  const OdGePoint3dArray& Q = m_fitPoints;
  double start = 0.0;
  double end = 0.0;
  libraryRange(start, end);

  // Copies of the knots and points of the exact interpolation just stored; the end tangents are
  // taken from them when the user gave none.
  OdGeKnotVector curveKnots(m_curve->in + m_curve->ik, m_curve->et, kFitKnotTolerance);
  OdGePoint3dArray curvePoints;
  curvePoints.resize(m_curve->in);
  for (int i = 0; i < m_curve->in; ++i)
    curvePoints[i] = controlPointAt(i);
  // The derivative is taken 1e-10 inside the range and not on the end knot itself.
  const OdGeVector3d T0 = m_startTangentDefined
                              ? m_startTangent
                              : polynomialDerivative(curveKnots, curvePoints, start + 1e-10);
  const OdGeVector3d T1 = m_endTangentDefined
                              ? m_endTangent
                              : polynomialDerivative(curveKnots, curvePoints, end - 1e-10);

  // A Bezier over this range has the end derivative 3 * (B1 - B0) / (end - start), so a third of
  // the range times the tangent places B1 and B2.
  const double h = (end - start) / 3.0;
  const OdGePoint3d B0 = Q[0];
  const OdGePoint3d B1 = Q[0] + T0 * h;
  const OdGePoint3d B2 = Q[n - 1] - T1 * h;
  const OdGePoint3d B3 = Q[n - 1];
  // The cubic Bernstein form: u = 0 gives B0 and u = 1 gives B3, so the guide curve meets the
  // first and last fit points.
  auto bezier = [&](double u) {
    const double v = 1.0 - u;
    const double b0 = v * v * v;
    const double b1 = 3.0 * u * v * v;
    const double b2 = 3.0 * u * u * v;
    const double b3 = u * u * u;
    return OdGePoint3d(b0 * B0.x + b1 * B1.x + b2 * B2.x + b3 * B3.x,
                       b0 * B0.y + b1 * B1.y + b2 * B2.y + b3 * B3.y,
                       b0 * B0.z + b1 * B1.z + b2 * B2.z + b3 * B3.z);
  };

  double e = m_fitTol.equalPoint();
  // On a closed curve a large tolerance could pull the points together onto the common end. The
  // limit of 0.9 times the farthest distance keeps some of the shape.
  if (Q[0].isEqualTo(Q[n - 1], OdGeContext::tol)) {
    double farthest = 0.0;
    for (int i = 0; i < n; ++i)
      farthest = std::max(farthest, Q[i].distanceTo(Q[0]));
    e = std::min(e, 0.9 * farthest);
  }

  OdGePoint3dArray moved;
  moved.resize(n);
  // The ends do not move, so the smoothed curve starts and ends exactly where the fit points do.
  moved[0] = Q[0];
  moved[n - 1] = Q[n - 1];
  const double span = end - start;
  for (int v = 1; v <= n - 2; ++v) {
    // The knot of fit point v, scaled to 0 to 1 for the guide curve; a range without length would
    // divide by zero and gives 0.
    const double u = span > 0.0 ? std::clamp((K[v + 3] - start) / span, 0.0, 1.0) : 0.0;
    const OdGePoint3d C = bezier(u);
    const double d = C.distanceTo(Q[v]);
    // A point within the tolerance of the guide goes all the way; one farther off moves by exactly
    // e. With d = 0.5 and e = 0.1 it covers a fifth of the way.
    moved[v] = d <= e ? C : Q[v] + (C - Q[v]) * (e / d);
  }

  // A separate object does the second interpolation, so the original fit points, tangents and
  // tolerance of this curve are not overwritten.
  OdGe_NurbCurve3dImpl temporary(m_dimension);
  temporary.setFitData(moved, T0, T1, OdGeContext::tol);
  temporary.changeFitKnotRule(m_fitKnotRule);
  SISLCurve* smooth = temporary.definition();
  // Without a result the exact interpolation stored before remains in place.
  if (!smooth)
    return;
  const DefinitionData data = temporary.definitionData();
  // Takes over the smoothed control points and knots but keeps the fit data, since dropFit is
  // false.
  storeDefinition(data.degree, data.knots.getPtr(), data.knots.length(),
                  data.controlPoints.asArrayPtr(), static_cast<int>(data.controlPoints.length()),
                  nullptr, false, false);
}

// Works back from a record to fit points, the reverse of interpolateFitData: the curve points at
// the inner knots become fit points, and the end tangents come from the control polygon. The
// record itself stays in use.
bool OdGe_NurbCurve3dImpl::buildFitData(FitKnotRule rule) {
  // Tests m_curve and not definition(), so a curve that has just fit points and no record yet is
  // refused.
  if (!m_curve)
    return false;
  const int currentDegree = m_curve->ik - 1;
  if (currentDegree > 3) {
    notImplemented("OdGe_NurbCurve3dImpl::buildFitData");
    return false;
  }
  // Interpolation produces cubics, so lower degrees are raised first to make the formulas below
  // apply.
  if (currentDegree < 3)
    raiseDegree(3 - currentDegree);
  // Clears old tangents and flags so that an end without a usable tangent is left undefined below.
  dropFitData();

  const int c = m_curve->in;
  OdGePoint3dArray points;
  points.resize(c);
  for (int i = 0; i < c; ++i)
    points[i] = controlPointAt(i);
  // Points into the record, so nothing in the rest of this method may replace it.
  const double* K = m_curve->et;
  OdGePoint3dArray fit;
  fit.append(points[0]);
  // With the ends clamped, K[4] to K[c - 1] are the inner knots. Five control points have one of
  // them, which gives three fit points in all.
  for (int i = 4; i <= c - 1; ++i)
    fit.append(evalPoint(K[i]));
  fit.append(points[c - 1]);

  const OdGeVector3d startStep = points[1] - points[0];
  // Coinciding control points give no direction, so the tangent stays undefined and a later
  // interpolation uses the zero second derivative.
  if (!startStep.isZeroLength(OdGeContext::tol)) {
    // The same relation as in interpolateFitData, solved for the tangent: three times the control
    // point step divided by the first knot step.
    m_startTangent = startStep * (3.0 / (K[4] - K[3]));
    m_startTangentDefined = true;
  }
  const OdGeVector3d endStep = points[c - 1] - points[c - 2];
  if (!endStep.isZeroLength(OdGeContext::tol)) {
    m_endTangent = endStep * (3.0 / (K[c] - K[c - 1]));
    m_endTangentDefined = true;
  }
  m_fitPoints = fit;
  m_fitKnotRule = rule;
  return true;
}

// Computes a closed cubic through the fit points whose ends join smoothly, and stores it as
// periodic. It changes the fit data too: a closing point may be added, and tangents and tolerance
// are reset.
void OdGe_NurbCurve3dImpl::interpolatePeriodicFitData() {
  if (fitPointCount() < 2)
    return;
  OdGePoint3dArray Q = m_fitPoints;
  // The first point is repeated at the end unless it is there already, so the last chord closes
  // the loop.
  if (!Q[0].isEqualTo(Q[Q.length() - 1], OdGeContext::tol))
    Q.append(Q[0]);
  m_fitPoints = Q;
  const int n = static_cast<int>(Q.length());
  // A closed curve has no free ends for tangents to act on; the closing equations below take their
  // place.
  m_startTangentDefined = false;
  m_endTangentDefined = false;
  m_startTangent = OdGeVector3d();
  m_endTangent = OdGeVector3d();
  // A tolerance of 0 keeps a later interpolation of these points from smoothing them.
  m_fitTol = OdGeTol(0.0, 0.0);
  OdGeKnotVector K(kFitKnotTolerance);
  if (!fitKnotVector(Q, K))
    return;
  // Replaces the repeated end knots by steps from the other end. Chords 1, 2, 3 give 0 0 0 0 1 3 6
  // 6 6 6 at first and -6 -5 -3 0 1 3 6 7 9 12 afterwards. The order of j matters, as each knot
  // builds on the one before.
  for (int j = 0; j < 3; ++j) {
    K[n + 3 + j] = K[n + 2 + j] + (K[4 + j] - K[3 + j]);
    K[2 - j] = K[3 - j] - (K[n + 2 - j] - K[n + 1 - j]);
  }

  const int size = n + 2;
  OdGeMatrix M(size);
  M.setToIdentity();
  OdGePoint3dArray rhs;
  rhs.resize(size, OdGePoint3d::kOrigin);
  // Covers n - 1 points; the last one repeats the first and is met through the closing rows. The
  // entry takes the column first and then the row.
  for (int i = 0; i <= n - 2; ++i) {
    for (int j = i; j <= i + 2; ++j)
      M.entry(j, i) = odgeBasisFunction(K, j, 3, K[3 + i]);
    rhs[i] = Q[i];
  }
  // The last three rows demand that control points 0, 1, 2 equal the last three. Together with the
  // periodic knots this makes the position and the first two derivatives agree at the seam.
  for (int c = 0; c < 3; ++c) {
    const int row = n - 1 + c;
    // Clears the identity entries set above, which would otherwise remain in these rows.
    for (int column = 0; column < size; ++column)
      M.entry(column, row) = 0.0;
    M.entry(c, row) = 1.0;
    M.entry(n - 1 + c, row) = -1.0;
  }
  OdGePoint3dArray P;
  P.resize(size, OdGePoint3d::kOrigin);
  // A singular matrix is reported, and the previous record, if there is one, stays in place; the
  // changes to the fit data remain.
  if (!M.invert() || !M.multiply(rhs, P)) {
    report(eGeneralModelingFailure);
    return;
  }
  // The knots are unclamped here; storeDefinition clamps them to the range of the fit points and
  // keeps the shape.
  storeDefinition(3, K.getPtr(), K.length(), P.asArrayPtr(), size, nullptr, true, false);
}

// OdGeNurbCurve3d

OdGeNurbCurve3d::OdGeNurbCurve3d(OdGe_NurbCurve3dImpl* impl) : OdGeSplineEnt3d(impl) {}

// Dimension 3 is fixed by the public constructors of this class; the planar curve creates the same
// implementation with 2.
OdGeNurbCurve3d::OdGeNurbCurve3d() : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(3)) {}

// The implementation is copied, so the two curves share no record.
OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeNurbCurve3d& source)
    : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(nurbImpl(source))) {}

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots,
                                 const OdGePoint3dArray& controlPoints, bool isPeriodic)
    : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(3, degree, knots, controlPoints, isPeriodic)) {}

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots,
                                 const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
    : OdGeSplineEnt3d(
          new OdGe_NurbCurve3dImpl(3, degree, knots, controlPoints, weights, isPeriodic)) {}

// The raw arrays are read during construction and need not outlive it.
OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots,
                                 const OdGePoint3d* controlPoints, int pointCount,
                                 const double* weights, int weightCount, bool isPeriodic)
    : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(3, degree, knots, controlPoints, pointCount, weights,
                                               weightCount, isPeriodic)) {}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeLineSeg3d& segment)
    : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(3, segment)) {}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeEllipArc3d& arc, int minSpans)
    : OdGeSplineEnt3d(new OdGe_NurbCurve3dImpl(3, arc, minSpans)) {}

OdGeNurbCurve3d& OdGeNurbCurve3d::operator=(const OdGeNurbCurve3d& curve) {
  // Copies the contents of the implementation, so this curve keeps its own object.
  assignTyped(curve, kNurbCurve3d, [&] { nurbImpl(*this) = nurbImpl(curve); });
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::set(int degree, const OdGeKnotVector& knots,
                                      const OdGePoint3dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic) {
  nurbImpl(*this).set(degree, knots, controlPoints, weights, isPeriodic);
  return *this;
}

OdGeNurbCurve3d&
OdGeNurbCurve3d::set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                     const OdGeDoubleArray& weights, const OdGePoint3dArray& fitPoints,
                     const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
                     bool startTangentDefined, bool endTangentDefined, bool isPeriodic,
                     const OdGeTol& fitTol) {
  // Record and fit data are given together, and the caller is responsible for their agreement;
  // nothing here compares them.
  nurbImpl(*this).set(degree, knots, controlPoints, weights, fitPoints, startTangent, endTangent,
                      startTangentDefined, endTangentDefined, isPeriodic, fitTol);
  return *this;
}

void OdGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                        OdGeKnotVector& knots, OdGePoint3dArray& controlPoints,
                                        OdGeDoubleArray& weights) const {
  nurbImpl(*this).getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
}

int OdGeNurbCurve3d::weightCount() const {
  return nurbImpl(*this).weightCount();
}

double OdGeNurbCurve3d::weightAtIndex(int index) const {
  return nurbImpl(*this).weightAtIndex(index);
}

bool OdGeNurbCurve3d::evalMode() const {
  return nurbImpl(*this).evalMode() != 0;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setEvalMode(bool mode) {
  nurbImpl(*this).setEvalMode(mode);
  return *this;
}

void OdGeNurbCurve3d::getParamsOfC1Discontinuity(OdGeDoubleArray& params,
                                                 const OdGeTol& tol) const {
  nurbImpl(*this).getParamsOfC1Discontinuity(params, tol);
}

void OdGeNurbCurve3d::getParamsOfG1Discontinuity(OdGeDoubleArray& params,
                                                 const OdGeTol& tol) const {
  nurbImpl(*this).getParamsOfG1Discontinuity(params, tol);
}

OdGeNurbCurve3d& OdGeNurbCurve3d::makeNonPeriodic() {
  nurbImpl(*this).makeNonPeriodic();
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::makeOpen() {
  nurbImpl(*this).makeOpen();
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::trimToRange(double newStartParam, double newEndParam) {
  nurbImpl(*this).trimToRange(newStartParam, newEndParam);
  return *this;
}

int OdGeNurbCurve3d::fitPointCount() const {
  return nurbImpl(*this).fitPointCount();
}

bool OdGeNurbCurve3d::fitPointAt(int index, OdGePoint3d& point) const {
  return nurbImpl(*this).fitPointAt(index, point);
}

bool OdGeNurbCurve3d::fitTolerance(OdGeTol& fitTol) const {
  return nurbImpl(*this).fitTolerance(fitTol);
}

bool OdGeNurbCurve3d::fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const {
  return nurbImpl(*this).fitTangents(startTangent, endTangent);
}

bool OdGeNurbCurve3d::fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent,
                                  bool& startTangentDefined, bool& endTangentDefined) const {
  return nurbImpl(*this).fitTangents(startTangent, endTangent, startTangentDefined,
                                     endTangentDefined);
}

bool OdGeNurbCurve3d::getFitKnotParameterization(FitKnotRule& rule) const {
  // The public class and the implementation have separate enums for the knot rule, converted by
  // number. Their values must stay aligned when one of them is extended.
  OdGe_NurbCurve3dImpl::FitKnotRule value = OdGe_NurbCurve3dImpl::kFitChord;
  const bool result = nurbImpl(*this).getFitKnotParameterization(value);
  rule = static_cast<FitKnotRule>(value);
  return result;
}

bool OdGeNurbCurve3d::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector3d& startTangent, OdGeVector3d& endTangent) const {
  return nurbImpl(*this).getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent);
}

bool OdGeNurbCurve3d::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector3d& startTangent, OdGeVector3d& endTangent,
                                 FitKnotRule& rule) const {
  OdGe_NurbCurve3dImpl::FitKnotRule value = OdGe_NurbCurve3dImpl::kFitChord;
  const bool result =
      nurbImpl(*this).getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent, value);
  // Without fit points the caller's rule is left as it was, because the local default was not
  // replaced by a stored rule.
  if (result)
    rule = static_cast<FitKnotRule>(value);
  return result;
}

bool OdGeNurbCurve3d::replaceFitPoint(int index, const OdGePoint3d& point) {
  return nurbImpl(*this).replaceFitPoint(index, point);
}

bool OdGeNurbCurve3d::insertFitPoint(int index, const OdGePoint3d& point) {
  return nurbImpl(*this).insertFitPoint(index, point);
}

bool OdGeNurbCurve3d::removeFitPoint(int index) {
  return nurbImpl(*this).removeFitPoint(index);
}

bool OdGeNurbCurve3d::changeFitTolerance(const OdGeTol& fitTol) {
  return nurbImpl(*this).changeFitTolerance(fitTol);
}

bool OdGeNurbCurve3d::changeFitKnotRule(FitKnotRule rule) {
  // Converts by number in the other direction, under the same need for matching values.
  return nurbImpl(*this).changeFitKnotRule(static_cast<OdGe_NurbCurve3dImpl::FitKnotRule>(rule));
}

bool OdGeNurbCurve3d::changeFitTangents(const OdGeVector3d& startTangent,
                                        const OdGeVector3d& endTangent) {
  return nurbImpl(*this).changeFitTangents(startTangent, endTangent);
}

bool OdGeNurbCurve3d::changeFitTangents(const OdGeVector3d& startTangent,
                                        const OdGeVector3d& endTangent, bool startTangentDefined,
                                        bool endTangentDefined) {
  return nurbImpl(*this).changeFitTangents(startTangent, endTangent, startTangentDefined,
                                           endTangentDefined);
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(const OdGePoint3dArray& fitPoints,
                                             const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent,
                                             const OdGeTol& fitTol) {
  nurbImpl(*this).setFitData(fitPoints, startTangent, endTangent, fitTol);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(const OdGePoint3dArray& fitPoints,
                                             const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent, FitKnotRule rule,
                                             const OdGeTol& fitTol) {
  nurbImpl(*this).setFitData(fitPoints, startTangent, endTangent,
                             static_cast<OdGe_NurbCurve3dImpl::FitKnotRule>(rule), fitTol);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(int degree, const OdGePoint3dArray& fitPoints,
                                             const OdGeTol& fitTol) {
  nurbImpl(*this).setFitData(degree, fitPoints, fitTol);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(const OdGeKnotVector& fitKnots,
                                             const OdGePoint3dArray& fitPoints,
                                             const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent, const OdGeTol& fitTol,
                                             bool isPeriodic) {
  // The knot count must be fit points + 6; on a mismatch the error is reported and the curve stays
  // as it was, while the call still returns the curve.
  nurbImpl(*this).setFitData(fitKnots, fitPoints, startTangent, endTangent, fitTol, isPeriodic);
  return *this;
}

bool OdGeNurbCurve3d::dropFitData() {
  return nurbImpl(*this).dropFitData();
}

bool OdGeNurbCurve3d::buildFitData(FitKnotRule rule) {
  // False when there is no record yet or when the degree is above 3.
  return nurbImpl(*this).buildFitData(static_cast<OdGe_NurbCurve3dImpl::FitKnotRule>(rule));
}

void OdGeNurbCurve3d::interpolatePeriodicFitData() {
  // Returns nothing, so a caller learns of a failure from the error handler or by checking the
  // definition afterwards.
  nurbImpl(*this).interpolatePeriodicFitData();
}
