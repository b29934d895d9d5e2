/*
 * Supplies the shared default behaviour of 3d curves and the public handle in front of it. Each
 * handle method unwraps its arguments to implementations and forwards. The generic implementation
 * reports not implemented for the operations that depend on the curve's shape and builds the
 * others on them, mostly by sampling: an adaptive subdivision turns the curve into points, and
 * length and the closest point to a point are read from those, while planarity, linearity, area
 * and the ortho block go through a polyline approximation. A curve class therefore has to supply
 * at least its interval and its evaluation with derivatives before those answers mean anything.
 */
#include "geometry/curves/OdGeCurve3d.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/entities/OdGePointOnCurve3d.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/internal/OdGeCurveWalk.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"
#include "geometry/internal/OdGePolyline3dImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeInterval.h"

#include <limits>

namespace {

using OdGeCurveWalk::kRangeTolerance;
// An approximation tolerance of exactly 0 samples as this one.
constexpr double kZeroApproxEps = 1e-15;
// The inner points of a span tested against the chord, besides its middle; the two weights sum
// to exactly 1.
constexpr double kNearWeight = 0.3102637180713;
// Swapping the two weights gives two probes placed symmetrically about the middle: on the span [0,
// 10] they sit near 3.1026 and 6.8974.
constexpr double kFarWeight = 0.6897362819287;
// The deepest subdivision level that still appends samples.
constexpr int kMaxSubdivisionDepth = 20;

// Accepts a const handle and returns a mutable implementation, which lets the same helper serve
// const queries and calls that change the curve. The kind and the template argument have to name
// the same class.
OdGeCurve3dImpl& curveImpl(const OdGeCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGeCurve3dImpl>(curve, kCurve3d);
}

// Gives the searches direct access to the caller's point object, so what they store is visible
// through the public point as soon as they return.
OdGePointOnCurve3dImpl& pointImpl(const OdGePointOnCurve3d& point) {
  return OdGeEntityPriv::implAs<OdGePointOnCurve3dImpl>(point, kPointOnCurve3d);
}

// Used both for planes that are read, as in project, and for planes that receive a result, as in
// isPlanar; in the latter case the caller's plane is changed through this reference.
OdGePlaneImpl& planeImpl(const OdGePlane& plane) {
  return OdGeEntityPriv::implAs<OdGePlaneImpl>(plane, kPlane);
}

OdGeLine3dImpl& lineImpl(const OdGeLine3d& line) {
  return OdGeEntityPriv::implAs<OdGeLine3dImpl>(line, kLine3d);
}

// a·wa + b·wb, component by component.
OdGePoint3d weightedSum(const OdGePoint3d& a, double wa, const OdGePoint3d& b, double wb) {
  // With a = (0, 0, 0), b = (10, 0, 0) and the near and far weights in that order, the result is
  // (6.897362819287, 0, 0). It is a point on the chord only because the weights sum to 1.
  return OdGePoint3d(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}

// The range asked for, or the curve's own (filled into ownRange) where none is; null when it is
// unbounded.
const OdGeInterval* boundedRange(const OdGeCurve3dImpl& curve, const OdGeInterval* range,
                                 OdGeInterval& ownRange) {
  // The result may point at ownRange, so the caller has to keep that object alive as long as it
  // uses the pointer. The curve is asked for its interval only when no range was given.
  if (!range) {
    curve.getInterval(ownRange);
    range = &ownRange;
  }
  return range->isBounded() ? range : nullptr;
}

} // namespace

// OdGeCurve3dImpl

bool OdGeCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  // The chain to the base has to survive in overrides, or a concrete curve is no longer recognised
  // as a kCurve3d.
  return kind == kCurve3d || OdGeEntity3dImpl::isKindOf(kind);
}

// A concrete class overrides this along with isKindOf, so that both name the same kind.
OdGeEntityKind OdGeCurve3dImpl::type() const {
  return kCurve3d;
}

OdGeEntity3dImpl* OdGeCurve3dImpl::copy() const {
  notImplemented("OdGeCurve3dImpl::copy");
  return nullptr;
}

// Discards the parameter, so a class that changes the three-argument test changes this one too.
bool OdGeCurve3dImpl::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  double param = 0.0;
  return isOn(point, param, tol);
}

void OdGeCurve3dImpl::getInterval(OdGeInterval&, OdGePoint3d&, OdGePoint3d&) const {
  notImplemented("OdGeCurve3dImpl::getInterval");
}

// The length, the closest point to a point and the sampling without an explicit range all start
// from this overload. A curve that keeps those defaults has to override it.
void OdGeCurve3dImpl::getInterval(OdGeInterval&) const {
  notImplemented("OdGeCurve3dImpl::getInterval");
}

OdGeCurve3dImpl& OdGeCurve3dImpl::reverseParam() {
  notImplemented("OdGeCurve3dImpl::reverseParam");
  return *this;
}

bool OdGeCurve3dImpl::setInterval(const OdGeInterval&) {
  notImplemented("OdGeCurve3dImpl::setInterval");
  return false;
}

OdGeCurve3dImpl& OdGeCurve3dImpl::setInterval() {
  notImplemented("OdGeCurve3dImpl::setInterval");
  return *this;
}

double OdGeCurve3dImpl::distanceTo(const OdGeCurve3dImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::distanceTo");
  return 0.0;
}

// Derives the distance from closestPointTo, so the two can't contradict each other and a class
// that supplies an exact closest point gets an exact distance as well.
double OdGeCurve3dImpl::distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return point.distanceTo(closestPointTo(point, tol));
}

// The points are evaluated at the parameters found: the temporary points on curves are bound to
// no public curve, and asking them for their points would only report that.
OdGePoint3d OdGeCurve3dImpl::closestPointTo(const OdGeCurve3dImpl& curve,
                                            OdGePoint3d& pointOnOtherCurve,
                                            const OdGeTol& tol) const {
  // One search fills both points. Each parameter has to be evaluated on its own curve: onOther
  // belongs to the argument and onThis to this object, and mixing them would give points that have
  // nothing to do with each other.
  OdGePointOnCurve3dImpl onThis;
  OdGePointOnCurve3dImpl onOther;
  getClosestPointTo(curve, onThis, onOther, tol);
  pointOnOtherCurve = curve.evalPoint(onOther.parameter());
  return evalPoint(onThis.parameter());
}

// Samples the whole curve within equalPoint and takes the nearest point on any chord between
// neighbouring samples. The answer therefore lies on the approximation, not necessarily on the
// curve itself. The cost grows with the number of samples, so a class with a direct solution
// should override this.
OdGePoint3d OdGeCurve3dImpl::closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  // An unbounded curve can't be sampled from end to end. If the error function returns, the origin
  // is handed back and is no real answer.
  if (!range.isBounded()) {
    OdGeContext::errorFunc(eNotImplementedYet);
    return OdGePoint3d::kOrigin;
  }
  OdGePoint3dArray samples;
  getSamplePoints(range.lowerBound(), range.upperBound(), tol.equalPoint(), samples, nullptr);
  // The default sampling appends both ends and so never gives fewer than two points; this and the
  // next test serve classes that sample in their own way.
  if (samples.isEmpty()) {
    OdGeContext::errorFunc(eDegenerateGeometry);
    return OdGePoint3d::kOrigin;
  }
  // A curve that samples as one point has that point as its closest one.
  if (samples.length() == 1)
    return samples[0];
  // Squared distances are enough for a comparison and save a square root per chord. Starting from
  // the largest double lets the first chord with a smaller distance take over, so the origin in
  // best is normally replaced at once.
  double bestDistanceSqrd = std::numeric_limits<double>::max();
  OdGePoint3d best = OdGePoint3d::kOrigin;
  for (OdUInt32 i = 1; i < samples.length(); ++i) {
    // Each chord is a bounded segment, so a foot point beyond its ends is not taken. For the
    // samples (0,0,0), (10,0,0), (10,10,0) and the point (12,4,0), the first chord offers (10,0,0)
    // at squared distance 20 and the second (10,4,0) at 4, which wins.
    const OdGeLineSeg3dImpl chord(samples[i - 1], samples[i]);
    const OdGePoint3d candidate = chord.closestPointTo(point, tol);
    const double distanceSqrd = (candidate - point).lengthSqrd();
    // Strict: of equally near chords the earlier one wins.
    if (bestDistanceSqrd > distanceSqrd) {
      bestDistanceSqrd = distanceSqrd;
      best = candidate;
    }
  }
  return best;
}

void OdGeCurve3dImpl::getClosestPointTo(const OdGeCurve3dImpl&, OdGePointOnCurve3dImpl&,
                                        OdGePointOnCurve3dImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getClosestPointTo");
}

void OdGeCurve3dImpl::getClosestPointTo(const OdGePoint3d&, OdGePointOnCurve3dImpl&,
                                        const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getClosestPointTo");
}

// Projected counterpart of closestPointTo: the direction only influences the search, while the
// points returned are evaluated on the curves themselves and are not projected images.
OdGePoint3d OdGeCurve3dImpl::projClosestPointTo(const OdGeCurve3dImpl& curve,
                                                const OdGeVector3d& projectDirection,
                                                OdGePoint3d& pointOnOtherCurve,
                                                const OdGeTol& tol) const {
  OdGePointOnCurve3dImpl onThis;
  OdGePointOnCurve3dImpl onOther;
  getProjClosestPointTo(curve, projectDirection, onThis, onOther, tol);
  pointOnOtherCurve = curve.evalPoint(onOther.parameter());
  return evalPoint(onThis.parameter());
}

// Only the parameter is taken from the search result; the position comes from this curve's own
// evalPoint.
OdGePoint3d OdGeCurve3dImpl::projClosestPointTo(const OdGePoint3d& point,
                                                const OdGeVector3d& projectDirection,
                                                const OdGeTol& tol) const {
  OdGePointOnCurve3dImpl onThis;
  getProjClosestPointTo(point, projectDirection, onThis, tol);
  return evalPoint(onThis.parameter());
}

void OdGeCurve3dImpl::getProjClosestPointTo(const OdGeCurve3dImpl&, const OdGeVector3d&,
                                            OdGePointOnCurve3dImpl&, OdGePointOnCurve3dImpl&,
                                            const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getProjClosestPointTo");
}

void OdGeCurve3dImpl::getProjClosestPointTo(const OdGePoint3d&, const OdGeVector3d&,
                                            OdGePointOnCurve3dImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getProjClosestPointTo");
}

bool OdGeCurve3dImpl::getNormalPoint(const OdGePoint3d&, OdGePointOnCurve3dImpl&,
                                     const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getNormalPoint");
  return false;
}

OdGeBoundBlock3d OdGeCurve3dImpl::boundBlock(const OdGeInterval&) const {
  notImplemented("OdGeCurve3dImpl::boundBlock");
  return OdGeBoundBlock3d();
}

OdGeBoundBlock3d OdGeCurve3dImpl::boundBlock() const {
  notImplemented("OdGeCurve3dImpl::boundBlock");
  return OdGeBoundBlock3d();
}

OdGeBoundBlock3d OdGeCurve3dImpl::orthoBoundBlock(const OdGeInterval&) const {
  notImplemented("OdGeCurve3dImpl::orthoBoundBlock");
  return OdGeBoundBlock3d();
}

// The block encloses a polyline built with approximation tolerance 0.0, the finest on offer, so it
// follows the samples and not the exact extremes of the curve. The overload with a range has no
// such default.
OdGeBoundBlock3d OdGeCurve3dImpl::orthoBoundBlock() const {
  const OdGePolyline3dImpl approximation(*this, 0.0);
  return approximation.orthoBoundBlock();
}

OdGeEntity3d* OdGeCurve3dImpl::project(const OdGePlaneImpl&, const OdGeVector3d&,
                                       const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::project");
  return nullptr;
}

OdGeEntity3d* OdGeCurve3dImpl::orthoProject(const OdGePlaneImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::orthoProject");
  return nullptr;
}

bool OdGeCurve3dImpl::isOn(double, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::isOn");
  return false;
}

// Shares its walk with the 2d curves and works through this object's own methods, so the verdict
// follows the concrete class.
bool OdGeCurve3dImpl::isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const {
  return OdGeCurveWalk::isOn(*this, point, param, tol);
}

double OdGeCurve3dImpl::paramOf(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::paramOf");
  return 0.0;
}

void OdGeCurve3dImpl::getTrimmedOffset(double, const OdGeVector3d&, OdGeCurve3dPtrArray&, OdInt32,
                                       const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getTrimmedOffset");
}

bool OdGeCurve3dImpl::isClosed(const OdGeTol& tol) const {
  return OdGeCurveWalk::isClosed<OdGeCurve3dImpl, OdGePoint3d>(*this, tol);
}

// The verdict is that of the polyline: a bulge out of the plane too small for the sampling to
// notice does not count. equalPoint controls the sampling, and the whole tol goes on to the
// planarity test.
bool OdGeCurve3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const {
  const OdGePolyline3dImpl approximation(*this, tol.equalPoint());
  return approximation.isPlanar(plane, tol);
}

// Works like isPlanar, with the line filled by the polyline's own test.
bool OdGeCurve3dImpl::isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const {
  const OdGePolyline3dImpl approximation(*this, tol.equalPoint());
  return approximation.isLinear(line, tol);
}

// Needs each curve to be planar by itself before the planes are compared. The second curve is
// approximated only if the first one passes, which saves the work when the answer is already no.
bool OdGeCurve3dImpl::isCoplanar(const OdGeCurve3dImpl& curve, OdGePlaneImpl& plane,
                                 const OdGeTol& tol) const {
  OdGePlaneImpl thisPlane;
  OdGePlaneImpl otherPlane;
  if (!isPlanar(thisPlane, tol) || !curve.isPlanar(otherPlane, tol))
    return false;
  if (!thisPlane.isCoplanarTo(otherPlane, tol))
    return false;
  // Written last, so the caller's plane keeps its old value on each path that returns false. The
  // plane handed out is the one found for this curve, not an average of the two.
  plane = thisPlane;
  return true;
}

bool OdGeCurve3dImpl::isPeriodic(double&) const {
  notImplemented("OdGeCurve3dImpl::isPeriodic");
  return false;
}

// Hands the curve's own bounds to the overload with a range, so a class that overrides that
// overload alone gets a consistent total as well.
double OdGeCurve3dImpl::length(const OdGeTol& tol) const {
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  if (!range.isBounded())
    notImplemented("OdGeCurve3dImpl::length");
  return length(range.lowerBound(), range.upperBound(), tol);
}

// The tolerance has no influence: the samples are taken with 0.0, which the default sampling
// raises to kZeroApproxEps. Chords cut corners, so apart from rounding the result is never longer
// than the curve.
double OdGeCurve3dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  OdGePoint3dArray samples;
  getSamplePoints(fromParam, toParam, 0.0, samples, nullptr);
  return OdGeCurveWalk::chordLength(samples);
}

// The point array type is given as a template argument so that the walk shared with the 2d curves
// knows what to collect.
double OdGeCurve3dImpl::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                      const OdGeTol& tol) const {
  return OdGeCurveWalk::paramAtLength<OdGePoint3dArray>(*this, datumParam, length, positiveParamDir,
                                                        tol);
}

bool OdGeCurve3dImpl::area(double startParam, double endParam, double& value,
                           const OdGeTol& tol) const {
  const OdGePolyline3dImpl approximation(*this, tol.equalPoint());
  // The polyline's parameter is its arc length: the curve's parameters are mapped through the
  // points they give.
  double from = startParam;
  // Equal parameters go on unchanged, with no point to look up. Different ones are mapped, so on a
  // straight curve of length 20 over the range [0, 1] the parameters 0.25 and 0.75 become the
  // lengths 5 and 15.
  double to = endParam;
  if (startParam != endParam) {
    from = approximation.paramOf(evalPoint(startParam), tol);
    to = approximation.paramOf(evalPoint(endParam), tol);
  }
  return approximation.area(from, to, value, tol);
}

bool OdGeCurve3dImpl::isDegenerate(OdGeEntityKind&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::isDegenerate");
  return false;
}

bool OdGeCurve3dImpl::isDegenerate(OdGeEntity3d*&, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::isDegenerate");
  return false;
}

void OdGeCurve3dImpl::getSplitCurves(double, OdGeCurve3d*&, OdGeCurve3d*&) const {
  notImplemented("OdGeCurve3dImpl::getSplitCurves");
}

bool OdGeCurve3dImpl::explode(OdGeCurve3dPtrArray&, OdGeIntArray&) const {
  notImplemented("OdGeCurve3dImpl::explode");
  return false;
}

void OdGeCurve3dImpl::getLocalClosestPoints(const OdGePoint3d&, OdGePointOnCurve3dImpl&,
                                            const OdGeInterval*, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getLocalClosestPoints");
}

void OdGeCurve3dImpl::getLocalClosestPoints(const OdGeCurve3dImpl&, OdGePointOnCurve3dImpl&,
                                            OdGePointOnCurve3dImpl&, const OdGeInterval*,
                                            const OdGeInterval*, const OdGeTol&) const {
  notImplemented("OdGeCurve3dImpl::getLocalClosestPoints");
}

bool OdGeCurve3dImpl::hasStartPoint(OdGePoint3d&) const {
  notImplemented("OdGeCurve3dImpl::hasStartPoint");
  return false;
}

bool OdGeCurve3dImpl::hasEndPoint(OdGePoint3d&) const {
  notImplemented("OdGeCurve3dImpl::hasEndPoint");
  return false;
}

// The form a concrete curve has to supply: the default sampling evaluates points through it, and
// so do the methods built on sampling.
OdGePoint3d OdGeCurve3dImpl::evalPoint(double, int, OdGeVector3dArray&) const {
  notImplemented("OdGeCurve3dImpl::evalPoint");
  return OdGePoint3d::kOrigin;
}

// Requests no derivatives and drops the scratch array. It is called up to five times per span
// while sampling, so a class with a cheaper way to get the bare point gains from overriding it.
OdGePoint3d OdGeCurve3dImpl::evalPoint(double param) const {
  OdGeVector3dArray derivatives;
  return evalPoint(param, 0, derivatives);
}

// A null range stands for the curve's own interval. If the range turns out to be unbounded nothing
// happens at all: the arrays are not even cleared, because the clearing is left to the overload
// called here.
void OdGeCurve3dImpl::getSamplePoints(const OdGeInterval* range, double approxEps,
                                      OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  OdGeInterval ownRange(kRangeTolerance);
  if (const OdGeInterval* bounded = boundedRange(*this, range, ownRange))
    getSamplePoints(bounded->lowerBound(), bounded->upperBound(), approxEps, points, params);
}

// Emptying both arrays before the append keeps the points and their parameters in step from index
// 0 on.
void OdGeCurve3dImpl::getSamplePoints(double fromParam, double toParam, double approxEps,
                                      OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  points.clear();
  if (params)
    params->clear();
  appendSamplePoints(fromParam, toParam, approxEps, points, params);
}

// Clears before the count is looked at, so a count of 0 leaves two empty arrays.
void OdGeCurve3dImpl::getSamplePoints(int count, OdGePoint3dArray& points,
                                      OdGeDoubleArray& params) const {
  points.clear();
  params.clear();
  appendSamplePoints(count, points, &params);
}

void OdGeCurve3dImpl::getSamplePoints(int count, OdGePoint3dArray& points) const {
  points.clear();
  appendSamplePoints(count, points, nullptr);
}

// The last argument is ignored, as nothing is stored between calls and the curve is sampled afresh
// each time.
void OdGeCurve3dImpl::getSamplePoints(double fromParam, double toParam, double approxEps,
                                      OdGePoint3dArray& points, OdGeDoubleArray& params,
                                      bool) const {
  points.clear();
  params.clear();
  appendSamplePoints(fromParam, toParam, approxEps, points, &params);
}

// ownRange is declared outside the condition because bounded may point into it while the samples
// are being taken.
void OdGeCurve3dImpl::appendSamplePoints(const OdGeInterval* range, double approxEps,
                                         OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  OdGeInterval ownRange(kRangeTolerance);
  if (const OdGeInterval* bounded = boundedRange(*this, range, ownRange))
    appendSamplePoints(bounded->lowerBound(), bounded->upperBound(), approxEps, points, params);
}

// Takes evenly spaced parameters over the whole curve, whatever its shape; the overload with a
// tolerance adapts to curvature instead. An unbounded curve or a count of 0 or less adds nothing.
void OdGeCurve3dImpl::appendSamplePoints(int count, OdGePoint3dArray& points,
                                         OdGeDoubleArray* params) const {
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  if (!range.isBounded() || count <= 0)
    return;
  const double lower = range.lowerBound();
  const double upper = range.upperBound();
  points.append(evalPoint(lower));
  if (params)
    params->append(lower);
  // A single sample is the start point. Leaving here also keeps the division by count - 1 from
  // dividing by zero.
  if (count == 1)
    return;
  const double step = (upper - lower) / (count - 1);
  // The parameter grows by adding the step, as the samples of other curves do.
  double param = lower;
  // For [0, 12] and a count of 4 the step is 4, so this loop adds the parameters 4 and 8. With a
  // count of 2 it adds none, and the end is left to the code below.
  for (int k = 1; k <= count - 2; ++k) {
    param += step;
    points.append(evalPoint(param));
    if (params)
      params->append(param);
  }
  // A closed curve would repeat its start point.
  if (isClosed(OdGeContext::tol))
    return;
  // Evaluated at the bound itself and not at the accumulated param, so rounding in the steps can't
  // move the end point.
  points.append(evalPoint(upper));
  if (params)
    params->append(upper);
}

// Appends the start, the inner samples and the end, in that order, and one parameter per point if
// params is given. Both ends are added without comparing them, so the full range of a closed curve
// lists its joint twice, unlike the overload with a count. fromParam may be the larger one; the
// samples then run backwards.
void OdGeCurve3dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                         OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  // With a tolerance of exactly zero the flatness test would demand bitwise agreement, which
  // rounding defeats even on a straight line, and the subdivision would tend to run to its depth
  // limit.
  if (approxEps == 0.0)
    approxEps = kZeroApproxEps;
  points.append(evalPoint(fromParam));
  if (params)
    params->append(fromParam);
  // The two ends are left out by subdivide, which is why they are appended around this call.
  subdivide(fromParam, toParam, 0, OdGeTol(approxEps, approxEps), points, params);
  points.append(evalPoint(toParam));
  if (params)
    params->append(toParam);
}

// Appends the samples strictly inside [from, to], in the order of the walk from `from`.
void OdGeCurve3dImpl::subdivide(double from, double to, int depth, const OdGeTol& flatness,
                                OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  // Levels 0 to 20 may each add a middle point. A span that never passes the flatness test thus
  // ends after 1 + 2 + 4 + ... + 2^20 = 2097151 inner samples and does not recurse forever, as
  // could happen at a jump in the curve.
  if (depth > kMaxSubdivisionDepth)
    return;
  // The ends are evaluated again at each level although the caller already had them; the price is
  // extra evaluations, the gain a recursion that passes only parameters.
  const OdGePoint3d startPoint = evalPoint(from);
  const OdGePoint3d endPoint = evalPoint(to);
  const double middle = (from + to) * 0.5;
  const OdGePoint3d middlePoint = evalPoint(middle);
  const OdGePoint3d chordMiddle((startPoint.x + endPoint.x) * 0.5,
                                (startPoint.y + endPoint.y) * 0.5,
                                (startPoint.z + endPoint.z) * 0.5);
  // The middle alone would be fooled by an S shape: y = sin(2πt) over [0, 1] meets its chord at t
  // = 0.5, yet at t = 0.6897 it lies about 0.93 away. Curve and chord are compared at equal
  // parameter fractions, so a straight piece run through at uneven speed is divided too. The tests
  // stop at the first failure, which saves evaluations on curved spans.
  const bool flat =
      middlePoint.isEqualTo(chordMiddle, flatness) &&
      evalPoint(from * kNearWeight + to * kFarWeight)
          .isEqualTo(weightedSum(startPoint, kNearWeight, endPoint, kFarWeight), flatness) &&
      evalPoint(from * kFarWeight + to * kNearWeight)
          .isEqualTo(weightedSum(startPoint, kFarWeight, endPoint, kNearWeight), flatness);
  if (flat)
    return;
  // Left half, middle, right half: this order keeps the parameters running steadily from one end
  // to the other. For the parabola y = t² over [0, 1] with a tolerance of 0.01, the gap at the
  // middle is a quarter of the squared span: 0.25, 0.0625, 0.015625, then 0.0039. Division stops
  // at spans of 0.125, giving 7 inner samples.
  subdivide(from, middle, depth + 1, flatness, points, params);
  points.append(middlePoint);
  if (params)
    params->append(middle);
  subdivide(middle, to, depth + 1, flatness, points, params);
}

// OdGeCurve3d

OdGeCurve3d& OdGeCurve3d::operator=(const OdGeCurve3d& curve) {
  // The handle has nothing of its own to copy, so the base's assignment is complete.
  OdGeEntity3d::operator=(curve);
  return *this;
}

// The methods from here on are the public side. They add no checks, so limits, error reports and
// fallback values are those of the implementation that the call reaches.
void OdGeCurve3d::getInterval(OdGeInterval& interval) const {
  curveImpl(*this).getInterval(interval);
}

void OdGeCurve3d::getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                              OdGePoint3d& endPoint) const {
  curveImpl(*this).getInterval(interval, startPoint, endPoint);
}

// Gives back the handle, so calls can be chained without exposing the implementation.
OdGeCurve3d& OdGeCurve3d::reverseParam() {
  curveImpl(*this).reverseParam();
  return *this;
}

OdGeCurve3d& OdGeCurve3d::setInterval() {
  curveImpl(*this).setInterval();
  return *this;
}

bool OdGeCurve3d::setInterval(const OdGeInterval& interval) {
  return curveImpl(*this).setInterval(interval);
}

double OdGeCurve3d::distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return curveImpl(*this).distanceTo(point, tol);
}

// The argument is unwrapped as well, since the implementation's overloads take implementations.
double OdGeCurve3d::distanceTo(const OdGeCurve3d& curve, const OdGeTol& tol) const {
  return curveImpl(*this).distanceTo(curveImpl(curve), tol);
}

OdGePoint3d OdGeCurve3d::closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const {
  return curveImpl(*this).closestPointTo(point, tol);
}

OdGePoint3d OdGeCurve3d::closestPointTo(const OdGeCurve3d& curve, OdGePoint3d& pointOnOtherCurve,
                                        const OdGeTol& tol) const {
  return curveImpl(*this).closestPointTo(curveImpl(curve), pointOnOtherCurve, tol);
}

void OdGeCurve3d::getClosestPointTo(const OdGePoint3d& point, OdGePointOnCurve3d& pointOnCurve,
                                    const OdGeTol& tol) const {
  // The point is tied to this curve before the search, so the parameter the search stores can be
  // read as a position on it. Whatever curve the point referred to before is given up.
  pointOnCurve.setCurve(*this);
  curveImpl(*this).getClosestPointTo(point, pointImpl(pointOnCurve), tol);
}

void OdGeCurve3d::getClosestPointTo(const OdGeCurve3d& curve, OdGePointOnCurve3d& pointOnThisCurve,
                                    OdGePointOnCurve3d& pointOnOtherCurve,
                                    const OdGeTol& tol) const {
  // Each point is tied to its own curve. The order of the arguments matters from here on: the
  // first point belongs to this curve, the second to the one passed in.
  pointOnThisCurve.setCurve(*this);
  pointOnOtherCurve.setCurve(curve);
  curveImpl(*this).getClosestPointTo(curveImpl(curve), pointImpl(pointOnThisCurve),
                                     pointImpl(pointOnOtherCurve), tol);
}

OdGePoint3d OdGeCurve3d::projClosestPointTo(const OdGePoint3d& point,
                                            const OdGeVector3d& projectDirection,
                                            const OdGeTol& tol) const {
  return curveImpl(*this).projClosestPointTo(point, projectDirection, tol);
}

OdGePoint3d OdGeCurve3d::projClosestPointTo(const OdGeCurve3d& curve,
                                            const OdGeVector3d& projectDirection,
                                            OdGePoint3d& pointOnOtherCurve,
                                            const OdGeTol& tol) const {
  return curveImpl(*this).projClosestPointTo(curveImpl(curve), projectDirection, pointOnOtherCurve,
                                             tol);
}

void OdGeCurve3d::getProjClosestPointTo(const OdGePoint3d& point,
                                        const OdGeVector3d& projectDirection,
                                        OdGePointOnCurve3d& pointOnCurve,
                                        const OdGeTol& tol) const {
  curveImpl(*this).getProjClosestPointTo(point, projectDirection, pointImpl(pointOnCurve), tol);
}

void OdGeCurve3d::getProjClosestPointTo(const OdGeCurve3d& curve,
                                        const OdGeVector3d& projectDirection,
                                        OdGePointOnCurve3d& pointOnThisCurve,
                                        OdGePointOnCurve3d& pointOnOtherCurve,
                                        const OdGeTol& tol) const {
  curveImpl(*this).getProjClosestPointTo(curveImpl(curve), projectDirection,
                                         pointImpl(pointOnThisCurve), pointImpl(pointOnOtherCurve),
                                         tol);
}

bool OdGeCurve3d::getNormalPoint(const OdGePoint3d& point, OdGePointOnCurve3d& pointOnCurve,
                                 const OdGeTol& tol) const {
  return curveImpl(*this).getNormalPoint(point, pointImpl(pointOnCurve), tol);
}

OdGeBoundBlock3d OdGeCurve3d::boundBlock() const {
  return curveImpl(*this).boundBlock();
}

OdGeBoundBlock3d OdGeCurve3d::boundBlock(const OdGeInterval& range) const {
  return curveImpl(*this).boundBlock(range);
}

OdGeBoundBlock3d OdGeCurve3d::orthoBoundBlock() const {
  return curveImpl(*this).orthoBoundBlock();
}

OdGeBoundBlock3d OdGeCurve3d::orthoBoundBlock(const OdGeInterval& range) const {
  return curveImpl(*this).orthoBoundBlock(range);
}

// The plane is only read here; the result is a general entity because a projected curve need not
// stay a curve, and the generic implementation returns null.
OdGeEntity3d* OdGeCurve3d::project(const OdGePlane& projectionPlane,
                                   const OdGeVector3d& projectDirection, const OdGeTol& tol) const {
  return curveImpl(*this).project(planeImpl(projectionPlane), projectDirection, tol);
}

OdGeEntity3d* OdGeCurve3d::orthoProject(const OdGePlane& projectionPlane,
                                        const OdGeTol& tol) const {
  return curveImpl(*this).orthoProject(planeImpl(projectionPlane), tol);
}

bool OdGeCurve3d::isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const {
  return curveImpl(*this).isOn(point, param, tol);
}

bool OdGeCurve3d::isOn(double param, const OdGeTol& tol) const {
  return curveImpl(*this).isOn(param, tol);
}

double OdGeCurve3d::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  return curveImpl(*this).paramOf(point, tol);
}

void OdGeCurve3d::getTrimmedOffset(double distance, const OdGeVector3d& planeNormal,
                                   OdGeCurve3dPtrArray& offsetCurves, OdInt32 extensionType,
                                   const OdGeTol& tol) const {
  curveImpl(*this).getTrimmedOffset(distance, planeNormal, offsetCurves, extensionType, tol);
}

bool OdGeCurve3d::isClosed(const OdGeTol& tol) const {
  return curveImpl(*this).isClosed(tol);
}

// The caller's plane is unwrapped so that the result is written straight into it.
bool OdGeCurve3d::isPlanar(OdGePlane& plane, const OdGeTol& tol) const {
  return curveImpl(*this).isPlanar(planeImpl(plane), tol);
}

bool OdGeCurve3d::isLinear(OdGeLine3d& line, const OdGeTol& tol) const {
  return curveImpl(*this).isLinear(lineImpl(line), tol);
}

// Two curves go in and one plane comes out; in the generic implementation it is filled only when
// the answer is true.
bool OdGeCurve3d::isCoplanar(const OdGeCurve3d& curve, OdGePlane& plane, const OdGeTol& tol) const {
  return curveImpl(*this).isCoplanar(curveImpl(curve), planeImpl(plane), tol);
}

bool OdGeCurve3d::isPeriodic(double& period) const {
  return curveImpl(*this).isPeriodic(period);
}

double OdGeCurve3d::length(const OdGeTol& tol) const {
  return curveImpl(*this).length(tol);
}

double OdGeCurve3d::length(double fromParam, double toParam, const OdGeTol& tol) const {
  return curveImpl(*this).length(fromParam, toParam, tol);
}

double OdGeCurve3d::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                  const OdGeTol& tol) const {
  return curveImpl(*this).paramAtLength(datumParam, length, positiveParamDir, tol);
}

bool OdGeCurve3d::area(double startParam, double endParam, double& value,
                       const OdGeTol& tol) const {
  return curveImpl(*this).area(startParam, endParam, value, tol);
}

bool OdGeCurve3d::isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const {
  return curveImpl(*this).isDegenerate(degenerateKind, tol);
}

bool OdGeCurve3d::isDegenerate(OdGeEntity3d*& degenerateEntity, const OdGeTol& tol) const {
  return curveImpl(*this).isDegenerate(degenerateEntity, tol);
}

void OdGeCurve3d::getSplitCurves(double param, OdGeCurve3d*& piece1, OdGeCurve3d*& piece2) const {
  curveImpl(*this).getSplitCurves(param, piece1, piece2);
}

bool OdGeCurve3d::explode(OdGeCurve3dPtrArray& explodedCurves,
                          OdGeIntArray& newExplodedCurves) const {
  return curveImpl(*this).explode(explodedCurves, newExplodedCurves);
}

// The neighbourhood is passed on as the pointer it is, so the meaning of null is up to the curve
// class.
void OdGeCurve3d::getLocalClosestPoints(const OdGePoint3d& point, OdGePointOnCurve3d& approxPoint,
                                        const OdGeInterval* neighbourhood,
                                        const OdGeTol& tol) const {
  curveImpl(*this).getLocalClosestPoints(point, pointImpl(approxPoint), neighbourhood, tol);
}

// neighbourhood1 goes with this curve and neighbourhood2 with the other, in the same order as the
// two points.
void OdGeCurve3d::getLocalClosestPoints(const OdGeCurve3d& curve,
                                        OdGePointOnCurve3d& approxPointOnThis,
                                        OdGePointOnCurve3d& approxPointOnOther,
                                        const OdGeInterval* neighbourhood1,
                                        const OdGeInterval* neighbourhood2,
                                        const OdGeTol& tol) const {
  curveImpl(*this).getLocalClosestPoints(curveImpl(curve), pointImpl(approxPointOnThis),
                                         pointImpl(approxPointOnOther), neighbourhood1,
                                         neighbourhood2, tol);
}

bool OdGeCurve3d::hasStartPoint(OdGePoint3d& startPoint) const {
  return curveImpl(*this).hasStartPoint(startPoint);
}

bool OdGeCurve3d::hasEndPoint(OdGePoint3d& endPoint) const {
  return curveImpl(*this).hasEndPoint(endPoint);
}

OdGePoint3d OdGeCurve3d::evalPoint(double param) const {
  return curveImpl(*this).evalPoint(param);
}

OdGePoint3d OdGeCurve3d::evalPoint(double param, int derivativeCount,
                                   OdGeVector3dArray& derivatives) const {
  return curveImpl(*this).evalPoint(param, derivativeCount, derivatives);
}

// The generic implementation treats a null range as the curve's whole interval, so callers need
// not fetch it first.
void OdGeCurve3d::getSamplePoints(const OdGeInterval* range, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).getSamplePoints(range, approxEps, points, params);
}

void OdGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).getSamplePoints(fromParam, toParam, approxEps, points, params);
}

// forceResampling is handed on for curve classes that make use of it; the generic implementation
// samples anew in either case.
void OdGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray& params,
                                  bool forceResampling) const {
  curveImpl(*this).getSamplePoints(fromParam, toParam, approxEps, points, params, forceResampling);
}

void OdGeCurve3d::getSamplePoints(int count, OdGePoint3dArray& points) const {
  curveImpl(*this).getSamplePoints(count, points);
}

void OdGeCurve3d::getSamplePoints(int count, OdGePoint3dArray& points,
                                  OdGeDoubleArray& params) const {
  curveImpl(*this).getSamplePoints(count, points, params);
}

void OdGeCurve3d::appendSamplePoints(const OdGeInterval* range, double approxEps,
                                     OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).appendSamplePoints(range, approxEps, points, params);
}

// The append forms keep earlier contents, so several curves can be gathered in one array. If
// params is used, it should be as long as points beforehand, or the two no longer match by index.
void OdGeCurve3d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint3dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).appendSamplePoints(fromParam, toParam, approxEps, points, params);
}

// On a closed curve the generic implementation adds one point fewer than count when count is above
// 1, so a caller should read the array's length and not assume it.
void OdGeCurve3d::appendSamplePoints(int count, OdGePoint3dArray& points,
                                     OdGeDoubleArray* params) const {
  curveImpl(*this).appendSamplePoints(count, points, params);
}
