/*
 * Gives a planar NURBS curve its behaviour by wrapping the 3d implementation instead of repeating
 * it. The public curve class fetches its implementation object through nurbImpl and forwards to
 * it, and that object owns one inner 3d implementation created with dimension 2. Points and
 * vectors gain z = 0 on the way in and lose z on the way out, while parameters, knots and weights
 * pass through unchanged. Line intersection is the exception: it takes the inner SISL record and
 * calls the library itself. Checks, lazy interpolation of fit points and error reports therefore
 * happen in the inner object.
 */
#include "geometry/nurbs/OdGeNurbCurve2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLinearEnt2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/internal/OdGeNurbCurve2dImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <sisl.h>

#include <cstdlib>
#include <memory>

ODGE_DEFINE_POOLED(OdGe_NurbCurve2dImpl)

namespace {

// Takes a const curve yet returns a mutable implementation, so const and non-const methods share
// one accessor. Constness is kept by what the caller then does with the result.
OdGe_NurbCurve2dImpl& nurbImpl(const OdGeNurbCurve2d& curve) {
  return OdGeEntityPriv::implAs<OdGe_NurbCurve2dImpl>(curve, kNurbCurve2d);
}

// Zero is the z that fits the inner curve: a record of dimension 2 stores x and y alone, but fit
// points are kept as full 3d points, and distances between them would count a stray z.
OdGePoint3d to3d(const OdGePoint2d& point) {
  return OdGePoint3d(point.x, point.y, 0.0);
}

OdGeVector3d to3d(const OdGeVector2d& vector) {
  return OdGeVector3d(vector.x, vector.y, 0.0);
}

// Dropping z loses nothing for points read from the inner record, because recordPoint fills z with
// 0 when the dimension is 2.
OdGePoint2d to2d(const OdGePoint3d& point) {
  return OdGePoint2d(point.x, point.y);
}

OdGeVector2d to2d(const OdGeVector3d& vector) {
  return OdGeVector2d(vector.x, vector.y);
}

// Keeps the order and the count of the points; an empty array gives an empty array, which the
// inner set treats as a request for no definition.
OdGePoint3dArray to3d(const OdGePoint2dArray& points) {
  OdGePoint3dArray result;
  result.resize(points.length());
  for (unsigned i = 0; i < points.length(); ++i)
    result[i] = to3d(points[i]);
  return result;
}

// Overwrites whatever the result held: it is first resized to the source length, so no old entries
// remain behind the new ones.
void to2d(const OdGePoint3dArray& points, OdGePoint2dArray& result) {
  result.resize(points.length());
  for (unsigned i = 0; i < points.length(); ++i)
    result[i] = to2d(points[i]);
}

} // namespace

// Construction

OdGe_NurbCurve2dImpl::OdGe_NurbCurve2dImpl() : m_inner(new OdGe_NurbCurve3dImpl(2)) {}

// Deep copy. The copy gets an inner object with its own record, so editing one curve leaves the
// other alone and each destructor deletes its own.
OdGe_NurbCurve2dImpl::OdGe_NurbCurve2dImpl(const OdGe_NurbCurve2dImpl& source)
    : OdGeSplineEnt2dImpl(source), m_inner(new OdGe_NurbCurve3dImpl(*source.m_inner)) {}

// The inner constructor checks the counts. If they do not fit, it reports the failure and the
// object exists without a definition, so construction alone does not prove that there is a curve.
OdGe_NurbCurve2dImpl::OdGe_NurbCurve2dImpl(int degree, const OdGeKnotVector& knots,
                                           const OdGePoint2dArray& controlPoints,
                                           const OdGeDoubleArray& weights, bool periodic)
    : m_inner(new OdGe_NurbCurve3dImpl(2, degree, knots, to3d(controlPoints), weights, periodic)) {}

// The inner object belongs to this one alone, and it frees its SISL record in its own destructor.
OdGe_NurbCurve2dImpl::~OdGe_NurbCurve2dImpl() {
  delete m_inner;
}

// Copies into the existing inner object rather than replacing the pointer, so m_inner stays the
// same object for the lifetime of this one. The inner assignment copies the record, the fit data,
// the interval and the flags.
OdGe_NurbCurve2dImpl& OdGe_NurbCurve2dImpl::operator=(const OdGe_NurbCurve2dImpl& other) {
  if (&other != this)
    *m_inner = *other.m_inner;
  return *this;
}

// Answers true for its own kind and for the kinds the base classes accept, since the question is
// passed up the chain.
bool OdGe_NurbCurve2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kNurbCurve2d || OdGeSplineEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGe_NurbCurve2dImpl::type() const {
  return kNurbCurve2d;
}

// The caller owns the returned object, which has its own inner curve.
OdGeEntity2dImpl* OdGe_NurbCurve2dImpl::copy() const {
  return new OdGe_NurbCurve2dImpl(*this);
}

bool OdGe_NurbCurve2dImpl::isEqualTo(const OdGeEntity2dImpl&, const OdGeTol&) const {
  return false;
}

// Lifts the 2d matrix to 3d by way of its coordinate system, then lets the inner curve do the
// work. A 2d shift by (5, 7) has origin (5, 7) and unit axes, so it becomes a 3d shift by (5, 7,
// 0).
OdGeEntity2dImpl& OdGe_NurbCurve2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  OdGePoint2d origin;
  OdGeVector2d xAxis;
  OdGeVector2d yAxis;
  matrix.getCoordSystem(origin, xAxis, yAxis);
  OdGeMatrix3d spatial;
  // The unit z axis keeps the plane z = 0 in place and keeps the 3d matrix invertible whenever the
  // 2d one is.
  spatial.setCoordSystem(to3d(origin), to3d(xAxis), to3d(yAxis), OdGeVector3d(0.0, 0.0, 1.0));
  m_inner->transformBy(spatial);
  return *this;
}

// Curve queries

void OdGe_NurbCurve2dImpl::getInterval(OdGeInterval& interval, OdGePoint2d& startPt,
                                       OdGePoint2d& endPt) const {
  // The inner call evaluates the curve at both ends of its interval, so the points belong to the
  // interval in force, which may be one stored by setInterval and not the whole knot range.
  OdGePoint3d start;
  OdGePoint3d end;
  m_inner->getInterval(interval, start, end);
  startPt = to2d(start);
  endPt = to2d(end);
}

void OdGe_NurbCurve2dImpl::getInterval(OdGeInterval& interval) const {
  m_inner->getInterval(interval);
}

OdGeCurve2dImpl& OdGe_NurbCurve2dImpl::reverseParam() {
  m_inner->reverseParam();
  return *this;
}

// Refuses an unbounded interval, a curve without a definition and, for an open curve, an interval
// that reaches past the knot range. A closed curve accepts bounded intervals beyond the range
// because its parameters wrap.
bool OdGe_NurbCurve2dImpl::setInterval(const OdGeInterval& interval) {
  return m_inner->setInterval(interval);
}

// Returns a parameter even when the point is farther from the curve than the tolerance, so a
// caller that needs the point to be on the curve must evaluate there and compare. Without a
// definition the answer is 0.
double OdGe_NurbCurve2dImpl::paramOf(const OdGePoint2d& point, const OdGeTol& tol) const {
  return m_inner->paramOf(to3d(point), tol);
}

bool OdGe_NurbCurve2dImpl::isClosed(const OdGeTol& tol) const {
  return m_inner->isClosed(tol);
}

// Writes 0 to the period when the curve is not periodic, so the argument is set on either answer.
bool OdGe_NurbCurve2dImpl::isPeriodic(double& period) const {
  return m_inner->isPeriodic(period);
}

bool OdGe_NurbCurve2dImpl::isLinear(OdGeLine2d& line, const OdGeTol& tol) const {
  // Receives the line through the two curve ends once the inner test has found the control points
  // on it. On failure the caller's line is left untouched.
  OdGeLine3dImpl spatial;
  if (!m_inner->isLinear(spatial, tol))
    return false;
  line.set(to2d(spatial.origin()), to2d(spatial.storedDirection()));
  return true;
}

// The inner curve measures a trimmed copy of itself, so asking for a length does not change this
// curve or its fit data.
double OdGe_NurbCurve2dImpl::length(double fromParam, double toParam, const OdGeTol& tol) const {
  return m_inner->length(fromParam, toParam, tol);
}

// The inner curve splits its record into 3d objects of dimension 2, and each one is rebuilt here
// as a 2d curve. The caller owns the two results, and a result stays null when the inner split
// gives no such piece, as for a parameter outside the range.
void OdGe_NurbCurve2dImpl::getSplitCurves(double param, OdGeCurve2d*& piece1,
                                          OdGeCurve2d*& piece2) const {
  // Cleared first so that both outputs are null if the split gives nothing or an exception leaves
  // this method.
  piece1 = nullptr;
  piece2 = nullptr;
  OdGeCurve3d* spatial1 = nullptr;
  OdGeCurve3d* spatial2 = nullptr;
  m_inner->getSplitCurves(param, spatial1, spatial2);
  // The holders take the 3d pieces at once; they are freed on return and also when building a 2d
  // piece throws.
  std::unique_ptr<OdGeCurve3d> holder1(spatial1);
  std::unique_ptr<OdGeCurve3d> holder2(spatial2);
  // Reads the piece as plain data and feeds it to set. The knots read from a record come in the
  // full form, points + degree + 1, so set accepts them as they are.
  auto flatten = [](const OdGeCurve3d* piece) -> OdGeCurve2d* {
    if (!piece)
      return nullptr;
    const OdGe_NurbCurve3dImpl::DefinitionData data =
        OdGeEntityPriv::implAs<OdGe_NurbCurve3dImpl>(*piece, kNurbCurve3d).definitionData();
    OdGePoint2dArray flat;
    to2d(data.controlPoints, flat);
    // Held by a smart pointer until it is filled, so an exception from set does not leak the new
    // curve.
    auto result = std::make_unique<OdGeNurbCurve2d>();
    result->set(data.degree, data.knots, flat, data.weights, data.periodic);
    return result.release();
  };
  // Both results are held until the second one is complete. If the second conversion throws, the
  // first is released here and the caller's pointers are still null.
  std::unique_ptr<OdGeCurve2d> result1(flatten(spatial1));
  std::unique_ptr<OdGeCurve2d> result2(flatten(spatial2));
  piece1 = result1.release();
  piece2 = result2.release();
}

// The inner curve answers true even without a definition, and the point is then the origin. A true
// result therefore does not prove that a curve exists.
bool OdGe_NurbCurve2dImpl::hasStartPoint(OdGePoint2d& point) const {
  OdGePoint3d spatial;
  const bool result = m_inner->hasStartPoint(spatial);
  point = to2d(spatial);
  return result;
}

bool OdGe_NurbCurve2dImpl::hasEndPoint(OdGePoint2d& point) const {
  OdGePoint3d spatial;
  const bool result = m_inner->hasEndPoint(spatial);
  point = to2d(spatial);
  return result;
}

OdGePoint2d OdGe_NurbCurve2dImpl::evalPoint(double param, int derivativeCount,
                                            OdGeVector2dArray& derivatives) const {
  // Entry 0 becomes the first derivative, entry 1 the second, and so on; the point itself is the
  // return value. A negative count asks for no derivatives, and a curve without a definition
  // returns the origin and an empty array.
  OdGeVector3dArray spatial;
  const OdGePoint3d point = m_inner->evalPoint(param, derivativeCount, spatial);
  derivatives.resize(spatial.length());
  for (unsigned i = 0; i < spatial.length(); ++i)
    derivatives[i] = to2d(spatial[i]);
  return to2d(point);
}

OdGePoint2d OdGe_NurbCurve2dImpl::evalPoint(double param) const {
  return to2d(m_inner->evalPoint(param));
}

// Adds behind the points the caller already has and does not clear them. The parameters need no
// conversion, so the caller's array goes straight to the inner curve.
void OdGe_NurbCurve2dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                              OdGePoint2dArray& points,
                                              OdGeDoubleArray* params) const {
  OdGePoint3dArray spatial;
  m_inner->appendSamplePoints(fromParam, toParam, approxEps, spatial, params);
  for (unsigned i = 0; i < spatial.length(); ++i)
    points.append(to2d(spatial[i]));
}

// Spline queries

bool OdGe_NurbCurve2dImpl::isRational() const {
  return m_inner->isRational();
}

int OdGe_NurbCurve2dImpl::degree() const {
  return m_inner->degree();
}

// Degree plus one, so a curve without a definition answers 1 here while its degree is 0.
int OdGe_NurbCurve2dImpl::order() const {
  return m_inner->order();
}

int OdGe_NurbCurve2dImpl::numKnots() const {
  return m_inner->numKnots();
}

// Returns a copy on purpose of lifetime: the inner curve hands out a reference to a member vector
// that it refills on each call.
OdGeKnotVector OdGe_NurbCurve2dImpl::knots() const {
  return m_inner->knots();
}

int OdGe_NurbCurve2dImpl::numControlPoints() const {
  return m_inner->numControlPoints();
}

// An interval stored by setInterval takes precedence over the knots of the record.
double OdGe_NurbCurve2dImpl::startParam() const {
  return m_inner->startParam();
}

double OdGe_NurbCurve2dImpl::endParam() const {
  return m_inner->endParam();
}

OdGePoint2d OdGe_NurbCurve2dImpl::startPoint() const {
  return to2d(m_inner->startPoint());
}

OdGePoint2d OdGe_NurbCurve2dImpl::endPoint() const {
  return to2d(m_inner->endPoint());
}

bool OdGe_NurbCurve2dImpl::hasFitData() const {
  return m_inner->hasFitData();
}

// The index counts repeated knots separately and must lie in 0 to numKnots() - 1; otherwise the
// inner curve throws OdError_InvalidIndex.
double OdGe_NurbCurve2dImpl::knotAt(int index) const {
  return m_inner->knotAt(index);
}

OdGeSplineEnt2dImpl& OdGe_NurbCurve2dImpl::setKnotAt(int index, double value) {
  m_inner->setKnotAt(index, value);
  return *this;
}

// Throws OdError_InvalidIndex for an index outside the control points, including any index on a
// curve without a definition.
OdGePoint2d OdGe_NurbCurve2dImpl::controlPointAt(int index) const {
  return to2d(m_inner->controlPointAt(index));
}

OdGeSplineEnt2dImpl& OdGe_NurbCurve2dImpl::setControlPointAt(int index, const OdGePoint2d& point) {
  m_inner->setControlPointAt(index, to3d(point));
  return *this;
}

// Definition

void OdGe_NurbCurve2dImpl::set(int degree, const OdGeKnotVector& knots,
                               const OdGePoint2dArray& controlPoints,
                               const OdGeDoubleArray& weights, bool periodic) {
  // The counts are checked inside. With 4 points and degree 3, 8 or 4 knots fit, and 5 also fit
  // when periodic; the weights must be none or 4. Once the counts pass, the old fit data is
  // dropped.
  m_inner->set(degree, knots, to3d(controlPoints), weights, periodic);
}

void OdGe_NurbCurve2dImpl::set(int degree, const OdGeKnotVector& knots,
                               const OdGePoint2dArray& controlPoints,
                               const OdGeDoubleArray& weights, bool periodic,
                               const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                               const OdGeVector2d& endTangent) {
  // This overload has no tolerance argument, but the inner set overwrites the stored one. Reading
  // it first and passing it back keeps it as it was. The result is ignored because the tolerance
  // is written even when there are no fit points.
  OdGeTol fitTol;
  m_inner->fitTolerance(fitTol);
  // With both flags false the tangents are stored but not used: a later interpolation puts a zero
  // second derivative at the ends instead. The given definition stays in force until an edit of
  // the fit data discards it.
  m_inner->set(degree, knots, to3d(controlPoints), weights, to3d(fitPoints), to3d(startTangent),
               to3d(endTangent), false, false, periodic, fitTol);
}

void OdGe_NurbCurve2dImpl::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                             OdGeKnotVector& knots, OdGePoint2dArray& controlPoints,
                                             OdGeDoubleArray& weights) const {
  // Collects the 3d points first and flattens them last; the knots, weights and flags go directly
  // into the caller's arguments.
  OdGePoint3dArray spatial;
  m_inner->getDefinitionData(degree, rational, periodic, knots, spatial, weights);
  to2d(spatial, controlPoints);
}

int OdGe_NurbCurve2dImpl::weightCount() const {
  return m_inner->weightCount();
}

// Throws for a curve without weights too, not just for a bad index, so check weightCount() first.
double OdGe_NurbCurve2dImpl::weightAtIndex(int index) const {
  return m_inner->weightAtIndex(index);
}

// Fit data

int OdGe_NurbCurve2dImpl::fitPointCount() const {
  return m_inner->fitPointCount();
}

// The caller's point is written only when the index is valid.
bool OdGe_NurbCurve2dImpl::fitPointAt(int index, OdGePoint2d& point) const {
  OdGePoint3d spatial;
  if (!m_inner->fitPointAt(index, spatial))
    return false;
  point = to2d(spatial);
  return true;
}

// The tolerance is written in both cases; the result tells whether there are fit points for it to
// apply to.
bool OdGe_NurbCurve2dImpl::fitTolerance(OdGeTol& fitTol) const {
  return m_inner->fitTolerance(fitTol);
}

// Both vectors are written whatever the result, which is true when at least one tangent is marked
// as defined.
bool OdGe_NurbCurve2dImpl::fitTangents(OdGeVector2d& startTangent, OdGeVector2d& endTangent) const {
  OdGeVector3d start;
  OdGeVector3d end;
  const bool result = m_inner->fitTangents(start, end);
  startTangent = to2d(start);
  endTangent = to2d(end);
  return result;
}

// The inner curve discards its record, and the next query that needs the definition interpolates
// the points again. The cost of an edit thus falls on the first query after it.
bool OdGe_NurbCurve2dImpl::replaceFitPoint(int index, const OdGePoint2d& point) {
  return m_inner->replaceFitPoint(index, to3d(point));
}

// An index equal to the number of points appends. The answer is also true when a point equal
// within the fit tolerance is already there, and then nothing is inserted.
bool OdGe_NurbCurve2dImpl::insertFitPoint(int index, const OdGePoint2d& point) {
  return m_inner->insertFitPoint(index, to3d(point));
}

bool OdGe_NurbCurve2dImpl::removeFitPoint(int index) {
  return m_inner->removeFitPoint(index);
}

// The number must be a value of the inner enum, as it is cast without a range check. Without fit
// points nothing changes and the answer is false.
bool OdGe_NurbCurve2dImpl::changeFitKnotRule(OdInt32 rule) {
  return m_inner->changeFitKnotRule(static_cast<OdGe_NurbCurve3dImpl::FitKnotRule>(rule));
}

bool OdGe_NurbCurve2dImpl::changeFitTolerance(const OdGeTol& fitTol) {
  return m_inner->changeFitTolerance(fitTol);
}

// Marks both tangents as defined, so the next interpolation pins the direction and size of the
// first derivative at both ends.
bool OdGe_NurbCurve2dImpl::changeFitTangents(const OdGeVector2d& startTangent,
                                             const OdGeVector2d& endTangent) {
  return m_inner->changeFitTangents(to3d(startTangent), to3d(endTangent));
}

// Stores the data and discards the old definition; nothing is interpolated until the definition is
// asked for.
void OdGe_NurbCurve2dImpl::setFitData(const OdGePoint2dArray& fitPoints,
                                      const OdGeVector2d& startTangent,
                                      const OdGeVector2d& endTangent, const OdGeTol& fitTol) {
  m_inner->setFitData(to3d(fitPoints), to3d(startTangent), to3d(endTangent), fitTol);
}

// Curves known only by fit points are interpolated before the points are cleared, so the shape
// survives.
bool OdGe_NurbCurve2dImpl::dropFitData() {
  return m_inner->dropFitData();
}

// Editing

void OdGe_NurbCurve2dImpl::removeControlPoint(int index) {
  m_inner->removeControlPoint(index);
}

void OdGe_NurbCurve2dImpl::insertKnotIfNew(double knot) {
  m_inner->insertKnotIfNew(knot);
}

void OdGe_NurbCurve2dImpl::insertKnotValue(double knot) {
  m_inner->insertKnotValue(knot);
}

void OdGe_NurbCurve2dImpl::changeWeight(int index, double weight) {
  m_inner->changeWeight(index, weight);
}

void OdGe_NurbCurve2dImpl::appendCurve(const OdGe_NurbCurve2dImpl& other) {
  m_inner->appendCurve(*other.m_inner);
}

// Fit data is dropped even if the range is then refused. Bounds outside the knot range are
// reported, and a range no longer than 1e-10 leaves the curve without a definition.
void OdGe_NurbCurve2dImpl::trimToRange(double a, double b) {
  m_inner->trimToRange(a, b);
}

void OdGe_NurbCurve2dImpl::assignUniformWeights(double weight) {
  m_inner->assignUniformWeights(weight);
}

void OdGe_NurbCurve2dImpl::closeCurve() {
  m_inner->closeCurve();
}

void OdGe_NurbCurve2dImpl::raiseDegree(int increment) {
  m_inner->raiseDegree(increment);
}

// Solves on the SISL record directly. The line is taken as endless, so points beyond the ends of a
// segment count too. Both output arrays are overwritten, not appended to, and stay parallel:
// params[i] belongs to points[i].
bool OdGe_NurbCurve2dImpl::intersectWithLine(const OdGeLinearEnt2d& line, OdGePoint2dArray& points,
                                             const OdGeTol& tol, OdGeDoubleArray* params) const {
  // Asking through definition() interpolates pending fit points first. With no record at all the
  // outputs are emptied, so the caller does not read results of an earlier call.
  SISLCurve* curve = m_inner->definition();
  if (!curve) {
    points.clear();
    if (params)
      params->clear();
    return false;
  }
  const OdGePoint2d base = line.basePoint();
  const OdGeVector2d direction = line.direction();
  // For base (0, 2) and direction (1, 0) the normal is (0, 1), so the points sought are those with
  // y = 2.
  double point[2] = {base.x, base.y};
  // The library takes the line as a point and the normal of its direction.
  double normal[2] = {-direction.y, direction.x};
  // The library allocates both result lists, which this method must then release: isolated points
  // as parameters, and stretches where curve and line coincide as intersection curves.
  int pointCount = 0;
  double* found = nullptr;
  int curveCount = 0;
  SISLIntcurve** curves = nullptr;
  int status = 0;
  s1850(curve, point, normal, 2, 0.0, tol.equalPoint(), &pointCount, &found, &curveCount, &curves,
        &status);
  // The array comes from the C allocator, so it is released with free. The holder also covers an
  // exception from the evaluation or the resizing below.
  std::unique_ptr<double, decltype(&std::free)> foundHolder(found, &std::free);
  // Coincident stretches are released without being reported; the results are the isolated points
  // alone.
  if (curves)
    freeIntcrvlist(curves, curveCount);
  // A negative status is an error in SISL, and its count is then not used.
  const int count = status < 0 || !found ? 0 : pointCount;
  points.resize(count);
  if (params)
    params->resize(count);
  for (int i = 0; i < count; ++i) {
    // The library returns parameters, so the points come from evaluating this curve and agree with
    // what a caller gets for the same parameter.
    points[i] = evalPoint(found[i]);
    if (params)
      (*params)[i] = found[i];
  }
  return count > 0;
}

// OdGeNurbCurve2d

OdGeNurbCurve2d::OdGeNurbCurve2d(OdGe_NurbCurve2dImpl* impl) : OdGeSplineEnt2d(impl) {}

OdGeNurbCurve2d::OdGeNurbCurve2d() : OdGeSplineEnt2d(new OdGe_NurbCurve2dImpl()) {}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGeNurbCurve2d& source)
    : OdGeSplineEnt2d(new OdGe_NurbCurve2dImpl(nurbImpl(source))) {}

// The empty weight array makes the curve non-rational.
OdGeNurbCurve2d::OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots,
                                 const OdGePoint2dArray& controlPoints, bool isPeriodic)
    : OdGeSplineEnt2d(
          new OdGe_NurbCurve2dImpl(degree, knots, controlPoints, OdGeDoubleArray(), isPeriodic)) {}

OdGeNurbCurve2d::OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots,
                                 const OdGePoint2dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
    : OdGeSplineEnt2d(new OdGe_NurbCurve2dImpl(degree, knots, controlPoints, weights, isPeriodic)) {
}

// The lambda copies one implementation into the other, so this object keeps its own implementation
// and shares nothing with the source.
OdGeNurbCurve2d& OdGeNurbCurve2d::operator=(const OdGeNurbCurve2d& curve) {
  assignTyped(curve, kNurbCurve2d, [&] { nurbImpl(*this) = nurbImpl(curve); });
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::set(int degree, const OdGeKnotVector& knots,
                                      const OdGePoint2dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic) {
  nurbImpl(*this).set(degree, knots, controlPoints, weights, isPeriodic);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::set(int degree, const OdGeKnotVector& knots,
                                      const OdGePoint2dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic,
                                      const OdGePoint2dArray& fitPoints,
                                      const OdGeVector2d& startTangent,
                                      const OdGeVector2d& endTangent) {
  nurbImpl(*this).set(degree, knots, controlPoints, weights, isPeriodic, fitPoints, startTangent,
                      endTangent);
  return *this;
}

void OdGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                        OdGeKnotVector& knots, OdGePoint2dArray& controlPoints,
                                        OdGeDoubleArray& weights) const {
  nurbImpl(*this).getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
}

int OdGeNurbCurve2d::weightCount() const {
  return nurbImpl(*this).weightCount();
}

double OdGeNurbCurve2d::weightAtIndex(int index) const {
  return nurbImpl(*this).weightAtIndex(index);
}

int OdGeNurbCurve2d::fitPointCount() const {
  return nurbImpl(*this).fitPointCount();
}

bool OdGeNurbCurve2d::fitPointAt(int index, OdGePoint2d& point) const {
  return nurbImpl(*this).fitPointAt(index, point);
}

bool OdGeNurbCurve2d::fitTolerance(OdGeTol& fitTol) const {
  return nurbImpl(*this).fitTolerance(fitTol);
}

bool OdGeNurbCurve2d::fitTangents(OdGeVector2d& startTangent, OdGeVector2d& endTangent) const {
  return nurbImpl(*this).fitTangents(startTangent, endTangent);
}

bool OdGeNurbCurve2d::replaceFitPoint(int index, const OdGePoint2d& point) {
  return nurbImpl(*this).replaceFitPoint(index, point);
}

bool OdGeNurbCurve2d::insertFitPoint(int index, const OdGePoint2d& point) {
  return nurbImpl(*this).insertFitPoint(index, point);
}

bool OdGeNurbCurve2d::removeFitPoint(int index) {
  return nurbImpl(*this).removeFitPoint(index);
}

bool OdGeNurbCurve2d::changeFitKnotRule(OdInt32 rule) {
  return nurbImpl(*this).changeFitKnotRule(rule);
}

bool OdGeNurbCurve2d::changeFitTolerance(const OdGeTol& fitTol) {
  return nurbImpl(*this).changeFitTolerance(fitTol);
}

bool OdGeNurbCurve2d::changeFitTangents(const OdGeVector2d& startTangent,
                                        const OdGeVector2d& endTangent) {
  return nurbImpl(*this).changeFitTangents(startTangent, endTangent);
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setFitData(const OdGePoint2dArray& fitPoints,
                                             const OdGeVector2d& startTangent,
                                             const OdGeVector2d& endTangent,
                                             const OdGeTol& fitTol) {
  nurbImpl(*this).setFitData(fitPoints, startTangent, endTangent, fitTol);
  return *this;
}

bool OdGeNurbCurve2d::dropFitData() {
  return nurbImpl(*this).dropFitData();
}

OdGeNurbCurve2d& OdGeNurbCurve2d::removeControlPoint(int index) {
  nurbImpl(*this).removeControlPoint(index);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::insertKnotIfNew(double knot) {
  nurbImpl(*this).insertKnotIfNew(knot);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::insertKnotValue(double knot) {
  nurbImpl(*this).insertKnotValue(knot);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::changeWeight(int index, double weight) {
  nurbImpl(*this).changeWeight(index, weight);
  return *this;
}

// Both curves are unwrapped so that the inner 3d objects are joined directly; the argument is
// passed on as const.
OdGeNurbCurve2d& OdGeNurbCurve2d::appendCurve(const OdGeNurbCurve2d& curve) {
  nurbImpl(*this).appendCurve(nurbImpl(curve));
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::trimToRange(double newStartParam, double newEndParam) {
  nurbImpl(*this).trimToRange(newStartParam, newEndParam);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::assignUniformWeights(double weight) {
  nurbImpl(*this).assignUniformWeights(weight);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::closeCurve() {
  nurbImpl(*this).closeCurve();
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::raiseDegree(int increment) {
  nurbImpl(*this).raiseDegree(increment);
  return *this;
}

bool OdGeNurbCurve2d::intersectWithLine(const OdGeLinearEnt2d& line, OdGePoint2dArray& points,
                                        const OdGeTol& tol, OdGeDoubleArray* params) const {
  return nurbImpl(*this).intersectWithLine(line, points, tol, params);
}

bool OdGeNurbCurve2d::getFitData(OdGePoint2dArray&, OdGeTol&, bool&, OdGeVector2d&,
                                 OdGeVector2d&) const {
  // From here down, the methods hand their name to notProvided. Their parameters are unnamed and
  // unread, so output arguments keep the values the caller gave them.
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::getFitData");
  return false;
}

bool OdGeNurbCurve2d::getFitData(OdGePoint2dArray&, OdGeTol&, bool&, OdGeVector2d&, OdGeVector2d&,
                                 OdInt32&) const {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::getFitData");
  return false;
}

bool OdGeNurbCurve2d::getFitKnotParameterization(OdInt32&) const {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::getFitKnotParameterization");
  return false;
}

bool OdGeNurbCurve2d::evalMode() const {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::evalMode");
  return false;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setEvalMode(bool) {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::setEvalMode");
  return *this;
}

void OdGeNurbCurve2d::getParamsOfC1Discontinuity(OdGeDoubleArray&, const OdGeTol&) const {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::getParamsOfC1Discontinuity");
}

void OdGeNurbCurve2d::getParamsOfG1Discontinuity(OdGeDoubleArray&, const OdGeTol&) const {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::getParamsOfG1Discontinuity");
}

bool OdGeNurbCurve2d::addControlPointAt(double, const OdGePoint2d&, double) {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::addControlPointAt");
  return false;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setFitData(const OdGePoint2dArray&, const OdGeVector2d&,
                                             const OdGeVector2d&, OdInt32, const OdGeTol&) {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::setFitData");
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setFitData(int, const OdGePoint2dArray&, const OdGeTol&) {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::setFitData");
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::makePeriodic() {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::makePeriodic");
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::makeNonPeriodic() {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::makeNonPeriodic");
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::makeOpen() {
  nurbImpl(*this).notProvided("OdGe_NurbCurve2dImpl::makeOpen");
  return *this;
}
