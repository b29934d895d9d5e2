/*
 * Supplies the shared default behaviour of 2d curves and the public handle that forwards to it. A
 * call on the handle unwraps it with curveImpl and lands in the matching method of the
 * implementation, where a concrete curve may put its own answer. The defaults come in two sorts:
 * basic operations such as the interval, paramOf and evaluation with derivatives report not
 * implemented, while length, closedness, linearity, area and sampling by count are composed from
 * those operations or from a polyline approximation. The composed ones therefore work only for a
 * curve that supplies the basic operations they call.
 */
#include "geometry/curves/OdGeCurve2d.h"

#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/entities/OdGePointOnCurve2d.h"
#include "geometry/internal/OdGeCurve2dImpl.h"
#include "geometry/internal/OdGeCurveWalk.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnCurve2dImpl.h"
#include "geometry/internal/OdGePolyline2dImpl.h"
#include "geometry/values/OdGeInterval.h"

#include <cmath>

namespace {

using OdGeCurveWalk::kRangeTolerance;

// Takes a const handle yet returns a mutable implementation, so one helper serves both the const
// queries and modifying calls such as reverseParam. The kind passed to implAs has to name the same
// class as the template argument.
OdGeCurve2dImpl& curveImpl(const OdGeCurve2d& curve) {
  return OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve, kCurve2d);
}

// The closest-point searches write into implementations, so this unwraps a public point and lets
// the result land inside the object that is asked for its point afterwards.
OdGePointOnCurve2dImpl& pointOnCurveImpl(const OdGePointOnCurve2d& point) {
  return OdGeEntityPriv::implAs<OdGePointOnCurve2dImpl>(point, kPointOnCurve2d);
}

} // namespace

// OdGeCurve2dImpl

bool OdGeCurve2dImpl::isKindOf(OdGeEntityKind kind) const {
  // Answers for its own kind and passes the rest to the base, so a query climbs the hierarchy
  // until a kind matches. An override has to keep that call, or the curve stops counting as a
  // kCurve2d.
  return kind == kCurve2d || OdGeEntity2dImpl::isKindOf(kind);
}

// A concrete curve has to override this together with isKindOf, or the two would disagree about
// what it is.
OdGeEntityKind OdGeCurve2dImpl::type() const {
  return kCurve2d;
}

// A curve of unknown shape can't be duplicated here; if the report returns, the caller gets null.
OdGeEntity2dImpl* OdGeCurve2dImpl::copy() const {
  notImplemented("OdGeCurve2dImpl::copy");
  return nullptr;
}

// Drops the parameter that the three-argument form finds, so both forms reach the same verdict and
// a curve class has just one of them to specialise.
bool OdGeCurve2dImpl::isOn(const OdGePoint2d& point, const OdGeTol& tol) const {
  double param = 0.0;
  return isOn(point, param, tol);
}

void OdGeCurve2dImpl::getInterval(OdGeInterval&, OdGePoint2d&, OdGePoint2d&) const {
  notImplemented("OdGeCurve2dImpl::getInterval");
}

// Whole-curve length, the area of a closed curve and sampling by count ask this overload for their
// range, so a curve that relies on those defaults has to override it.
void OdGeCurve2dImpl::getInterval(OdGeInterval&) const {
  notImplemented("OdGeCurve2dImpl::getInterval");
}

OdGeCurve2dImpl& OdGeCurve2dImpl::reverseParam() {
  notImplemented("OdGeCurve2dImpl::reverseParam");
  return *this;
}

bool OdGeCurve2dImpl::setInterval(const OdGeInterval&) {
  notImplemented("OdGeCurve2dImpl::setInterval");
  return false;
}

OdGeCurve2dImpl& OdGeCurve2dImpl::setInterval() {
  notImplemented("OdGeCurve2dImpl::setInterval");
  return *this;
}

// The 0.0 after the report only completes the signature; it isn't a measured distance and doesn't
// mean that the curves touch.
double OdGeCurve2dImpl::distanceTo(const OdGeCurve2dImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::distanceTo");
  return 0.0;
}

double OdGeCurve2dImpl::distanceTo(const OdGePoint2d&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::distanceTo");
  return 0.0;
}

// Lets getClosestPointTo find both points at once, then hands out the one on the other curve
// through the reference and returns the one on this curve. A class that overrides the search gets
// this form with it.
OdGePoint2d OdGeCurve2dImpl::closestPointTo(const OdGeCurve2dImpl& curve,
                                            OdGePoint2d& pointOnOtherCurve,
                                            const OdGeTol& tol) const {
  OdGePointOnCurve2d onThis;
  OdGePointOnCurve2d onOther;
  getClosestPointTo(curve, pointOnCurveImpl(onThis), pointOnCurveImpl(onOther), tol);
  pointOnOtherCurve = onOther.point();
  return onThis.point();
}

// The single-point form of the same scheme: the search fills onCurve, and only its position is
// returned. A caller that also needs the parameter has to use getClosestPointTo.
OdGePoint2d OdGeCurve2dImpl::closestPointTo(const OdGePoint2d& point, const OdGeTol& tol) const {
  OdGePointOnCurve2d onCurve;
  getClosestPointTo(point, pointOnCurveImpl(onCurve), tol);
  return onCurve.point();
}

void OdGeCurve2dImpl::getClosestPointTo(const OdGeCurve2dImpl&, OdGePointOnCurve2dImpl&,
                                        OdGePointOnCurve2dImpl&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getClosestPointTo");
}

void OdGeCurve2dImpl::getClosestPointTo(const OdGePoint2d&, OdGePointOnCurve2dImpl&,
                                        const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getClosestPointTo");
}

bool OdGeCurve2dImpl::getNormalPoint(const OdGePoint2d&, OdGePointOnCurve2dImpl&,
                                     const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getNormalPoint");
  return false;
}

bool OdGeCurve2dImpl::isOn(double, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::isOn");
  return false;
}

// Passes the curve itself to a walk shared with the 3d curves. The test works through the curve's
// own methods, so it follows whatever the concrete class overrides.
bool OdGeCurve2dImpl::isOn(const OdGePoint2d& point, double& param, const OdGeTol& tol) const {
  return OdGeCurveWalk::isOn(*this, point, param, tol);
}

double OdGeCurve2dImpl::paramOf(const OdGePoint2d&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::paramOf");
  return 0.0;
}

void OdGeCurve2dImpl::getTrimmedOffset(double, OdGeCurve2dPtrArray&, OdInt32,
                                       const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getTrimmedOffset");
}

// The point type is named as a template argument because the same test also serves the 3d curves.
bool OdGeCurve2dImpl::isClosed(const OdGeTol& tol) const {
  return OdGeCurveWalk::isClosed<OdGeCurve2dImpl, OdGePoint2d>(*this, tol);
}

bool OdGeCurve2dImpl::isPeriodic(double&) const {
  notImplemented("OdGeCurve2dImpl::isPeriodic");
  return false;
}

// Judges the polyline approximation and not the curve, so a deviation too small to show up in the
// samples still counts as straight. The same equalPoint governs the sampling and, through tol, the
// test itself.
bool OdGeCurve2dImpl::isLinear(OdGeLine2d& line, const OdGeTol& tol) const {
  const OdGePolyline2dImpl approximation(*this, tol.equalPoint());
  return approximation.isLinear(line, tol);
}

double OdGeCurve2dImpl::length(const OdGeTol& tol) const {
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  // An unbounded curve has no finite ends to hand to the range overload, so the method stops here;
  // the 0.0 is not a length.
  if (!range.isBounded()) {
    notImplemented("OdGeCurve2dImpl::length");
    return 0.0;
  }
  return length(range.lowerBound(), range.upperBound(), tol);
}

// The tolerance is left unnamed because it has no effect: the range is sampled with an
// approximation tolerance of 0.0 however coarse an answer the caller would accept. Chords cut
// corners, so apart from rounding the result never exceeds the true length.
double OdGeCurve2dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  OdGePoint2dArray points;
  getSamplePoints(fromParam, toParam, 0.0, points, nullptr);
  return OdGeCurveWalk::chordLength(points);
}

double OdGeCurve2dImpl::paramAtLength(double datumParam, double length, bool forward,
                                      const OdGeTol& tol) const {
  return OdGeCurveWalk::paramAtLength<OdGePoint2dArray>(*this, datumParam, length, forward, tol);
}

// Measures the area on a polyline sampled within equalPoint. The steps in between only adjust the
// two parameters, so that a request for the whole outline reaches the polyline as a pair of equal
// values.
bool OdGeCurve2dImpl::area(double startParam, double endParam, double& value,
                           const OdGeTol& tol) const {
  const OdGePolyline2dImpl approximation(*this, tol.equalPoint());
  const double eps = tol.equalPoint();
  // Parameters closer together than the tolerance are made exactly equal, so a difference in the
  // last digits can't turn a request for the whole outline into one for a sliver.
  if (std::fabs(endParam - startParam) <= eps) {
    endParam = startParam;
  } else if (isClosed(tol)) {
    // The whole range of a closed curve ends with start equal to end, which the polyline reads as
    // its whole outline.
    OdGeInterval range(kRangeTolerance);
    getInterval(range);
    // With the range [0, 10], the pair 0 and 10 comes out as 0 and 0: the end snaps to 10 and then
    // wraps to 0. An end of 12 is first cut back to 10 and takes the same path. A start of 3 with
    // an end of 10 becomes 3 and 0.
    if (endParam > range.upperBound() - eps)
      endParam = range.upperBound();
    if (std::fabs(endParam - range.upperBound()) < eps)
      endParam = range.lowerBound();
    // A start slightly off the lower bound is snapped as well, as it would otherwise differ from
    // the wrapped end and the pair would no longer be equal.
    if (std::fabs(startParam - range.lowerBound()) < eps)
      startParam = range.lowerBound();
  }
  // The curve's parameters go to the polyline unchanged, although its own parameter is the
  // length along the approximation.
  return approximation.area(startParam, endParam, value, tol);
}

bool OdGeCurve2dImpl::isDegenerate(OdGeEntityKind&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::isDegenerate");
  return false;
}

bool OdGeCurve2dImpl::isDegenerate(OdGeEntity2d*&, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::isDegenerate");
  return false;
}

void OdGeCurve2dImpl::getSplitCurves(double, OdGeCurve2d*&, OdGeCurve2d*&) const {
  notImplemented("OdGeCurve2dImpl::getSplitCurves");
}

bool OdGeCurve2dImpl::explode(OdGeCurve2dPtrArray&, OdGeIntArray&) const {
  notImplemented("OdGeCurve2dImpl::explode");
  return false;
}

void OdGeCurve2dImpl::getLocalClosestPoints(const OdGePoint2d&, OdGePointOnCurve2dImpl&,
                                            const OdGeInterval*, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getLocalClosestPoints");
}

void OdGeCurve2dImpl::getLocalClosestPoints(const OdGeCurve2dImpl&, OdGePointOnCurve2dImpl&,
                                            OdGePointOnCurve2dImpl&, const OdGeInterval*,
                                            const OdGeInterval*, const OdGeTol&) const {
  notImplemented("OdGeCurve2dImpl::getLocalClosestPoints");
}

// The block returned after the report is a default-constructed one and says nothing about where
// the curve lies.
OdGeBoundBlock2d OdGeCurve2dImpl::boundBlock(const OdGeInterval&) const {
  notImplemented("OdGeCurve2dImpl::boundBlock");
  return OdGeBoundBlock2d();
}

OdGeBoundBlock2d OdGeCurve2dImpl::boundBlock() const {
  notImplemented("OdGeCurve2dImpl::boundBlock");
  return OdGeBoundBlock2d();
}

OdGeBoundBlock2d OdGeCurve2dImpl::orthoBoundBlock(const OdGeInterval&) const {
  notImplemented("OdGeCurve2dImpl::orthoBoundBlock");
  return OdGeBoundBlock2d();
}

OdGeBoundBlock2d OdGeCurve2dImpl::orthoBoundBlock() const {
  notImplemented("OdGeCurve2dImpl::orthoBoundBlock");
  return OdGeBoundBlock2d();
}

bool OdGeCurve2dImpl::hasStartPoint(OdGePoint2d&) const {
  notImplemented("OdGeCurve2dImpl::hasStartPoint");
  return false;
}

bool OdGeCurve2dImpl::hasEndPoint(OdGePoint2d&) const {
  notImplemented("OdGeCurve2dImpl::hasEndPoint");
  return false;
}

// This is the form a curve has to supply: plain evaluation, and through it sampling by count, ends
// up here unless the class overrides evalPoint(param) too.
OdGePoint2d OdGeCurve2dImpl::evalPoint(double, int, OdGeVector2dArray&) const {
  notImplemented("OdGeCurve2dImpl::evalPoint");
  return OdGePoint2d::kOrigin;
}

// Asks for zero derivatives with a scratch array that is then dropped, so a class that implements
// only the form with derivatives gets this one as well.
OdGePoint2d OdGeCurve2dImpl::evalPoint(double param) const {
  OdGeVector2dArray derivatives;
  return evalPoint(param, 0, derivatives);
}

// The arrays are emptied before the append, which adds behind whatever is there. Both are cleared
// together so that points[i] and params[i] belong to the same sample; params may be null when only
// the points are wanted.
void OdGeCurve2dImpl::getSamplePoints(double fromParam, double toParam, double approxEps,
                                      OdGePoint2dArray& points, OdGeDoubleArray* params) const {
  points.clear();
  if (params)
    params->clear();
  appendSamplePoints(fromParam, toParam, approxEps, points, params);
}

// Because the clearing comes first, a count below 2 or an unbounded curve leaves an empty array
// here and not the caller's old points.
void OdGeCurve2dImpl::getSamplePoints(int count, OdGePoint2dArray& points) const {
  points.clear();
  appendSamplePoints(count, points);
}

// The reference form is for callers who always want the parameters; it passes the address on, so
// the append sees a non-null pointer.
void OdGeCurve2dImpl::getSamplePoints(double fromParam, double toParam, double approxEps,
                                      OdGePoint2dArray& points, OdGeDoubleArray& params) const {
  points.clear();
  params.clear();
  appendSamplePoints(fromParam, toParam, approxEps, points, &params);
}

// Spreads the samples evenly over the parameter, not over the length, so they crowd together where
// the curve moves slowly. An unbounded range or a count below 2 adds nothing; the latter also
// keeps the division by count - 1 from dividing by zero.
void OdGeCurve2dImpl::appendSamplePoints(int count, OdGePoint2dArray& points) const {
  OdGeInterval range(kRangeTolerance);
  getInterval(range);
  if (!range.isBounded() || count < 2)
    return;
  const double lower = range.lowerBound();
  const double upper = range.upperBound();
  // Both ends count as samples, hence count - 1 steps. For [0, 10] and a count of 5 the step is
  // 2.5 and the parameters are 0, 2.5, 5, 7.5 and 10; a closed curve omits the 10 and gives four
  // points.
  const double step = (upper - lower) / (count - 1);
  points.append(evalPoint(lower));
  // The parameter grows by adding the step, as the samples of other curves do.
  double param = lower;
  // Covers the inner samples only, so a count of 2 skips it. The final sample is evaluated at the
  // upper bound itself, so the rounding gathered in param can't shift the end point.
  for (int k = 1; k <= count - 2; ++k) {
    param += step;
    points.append(evalPoint(param));
  }
  // A closed curve would repeat its start point.
  if (!isClosed(OdGeContext::tol))
    points.append(evalPoint(upper));
}

// OdGeCurve2d

OdGeCurve2d& OdGeCurve2d::operator=(const OdGeCurve2d& curve) {
  // The base does the whole assignment, since this class adds no data of its own.
  OdGeEntity2d::operator=(curve);
  return *this;
}

// From here on the handle's methods unwrap and forward. They do no checking of their own, so
// preconditions and failure results are those of the implementation behind the handle.
void OdGeCurve2d::getInterval(OdGeInterval& interval) const {
  curveImpl(*this).getInterval(interval);
}

void OdGeCurve2d::getInterval(OdGeInterval& interval, OdGePoint2d& startPoint,
                              OdGePoint2d& endPoint) const {
  curveImpl(*this).getInterval(interval, startPoint, endPoint);
}

// Returns the handle and not the implementation's reference, so chained calls stay on the public
// type.
OdGeCurve2d& OdGeCurve2d::reverseParam() {
  curveImpl(*this).reverseParam();
  return *this;
}

OdGeCurve2d& OdGeCurve2d::setInterval() {
  curveImpl(*this).setInterval();
  return *this;
}

bool OdGeCurve2d::setInterval(const OdGeInterval& interval) {
  return curveImpl(*this).setInterval(interval);
}

double OdGeCurve2d::distanceTo(const OdGePoint2d& point, const OdGeTol& tol) const {
  return curveImpl(*this).distanceTo(point, tol);
}

// The second curve is unwrapped too, because implementations deal only with each other and never
// with public curves here.
double OdGeCurve2d::distanceTo(const OdGeCurve2d& curve, const OdGeTol& tol) const {
  return curveImpl(*this).distanceTo(curveImpl(curve), tol);
}

OdGePoint2d OdGeCurve2d::closestPointTo(const OdGePoint2d& point, const OdGeTol& tol) const {
  return curveImpl(*this).closestPointTo(point, tol);
}

OdGePoint2d OdGeCurve2d::closestPointTo(const OdGeCurve2d& curve, OdGePoint2d& pointOnOtherCurve,
                                        const OdGeTol& tol) const {
  return curveImpl(*this).closestPointTo(curveImpl(curve), pointOnOtherCurve, tol);
}

bool OdGeCurve2d::isOn(const OdGePoint2d& point, double& param, const OdGeTol& tol) const {
  return curveImpl(*this).isOn(point, param, tol);
}

bool OdGeCurve2d::isOn(double param, const OdGeTol& tol) const {
  return curveImpl(*this).isOn(param, tol);
}

double OdGeCurve2d::paramOf(const OdGePoint2d& point, const OdGeTol& tol) const {
  return curveImpl(*this).paramOf(point, tol);
}

void OdGeCurve2d::getTrimmedOffset(double distance, OdGeCurve2dPtrArray& offsetCurves,
                                   OdInt32 extensionType, const OdGeTol& tol) const {
  curveImpl(*this).getTrimmedOffset(distance, offsetCurves, extensionType, tol);
}

bool OdGeCurve2d::isClosed(const OdGeTol& tol) const {
  return curveImpl(*this).isClosed(tol);
}

bool OdGeCurve2d::isPeriodic(double& period) const {
  return curveImpl(*this).isPeriodic(period);
}

// Unlike the curves, the line is passed on as the public object, which the implementation fills
// directly.
bool OdGeCurve2d::isLinear(OdGeLine2d& line, const OdGeTol& tol) const {
  return curveImpl(*this).isLinear(line, tol);
}

double OdGeCurve2d::length(const OdGeTol& tol) const {
  return curveImpl(*this).length(tol);
}

double OdGeCurve2d::length(double fromParam, double toParam, const OdGeTol& tol) const {
  return curveImpl(*this).length(fromParam, toParam, tol);
}

double OdGeCurve2d::paramAtLength(double datumParam, double length, bool forward,
                                  const OdGeTol& tol) const {
  return curveImpl(*this).paramAtLength(datumParam, length, forward, tol);
}

bool OdGeCurve2d::area(double startParam, double endParam, double& value,
                       const OdGeTol& tol) const {
  return curveImpl(*this).area(startParam, endParam, value, tol);
}

bool OdGeCurve2d::isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const {
  return curveImpl(*this).isDegenerate(degenerateKind, tol);
}

bool OdGeCurve2d::isDegenerate(OdGeEntity2d*& degenerateEntity, const OdGeTol& tol) const {
  return curveImpl(*this).isDegenerate(degenerateEntity, tol);
}

void OdGeCurve2d::getSplitCurves(double param, OdGeCurve2d*& piece1, OdGeCurve2d*& piece2) const {
  curveImpl(*this).getSplitCurves(param, piece1, piece2);
}

bool OdGeCurve2d::explode(OdGeCurve2dPtrArray& explodedCurves,
                          OdGeIntArray& newExplodedCurves) const {
  return curveImpl(*this).explode(explodedCurves, newExplodedCurves);
}

OdGeBoundBlock2d OdGeCurve2d::boundBlock() const {
  return curveImpl(*this).boundBlock();
}

OdGeBoundBlock2d OdGeCurve2d::boundBlock(const OdGeInterval& range) const {
  return curveImpl(*this).boundBlock(range);
}

OdGeBoundBlock2d OdGeCurve2d::orthoBoundBlock() const {
  return curveImpl(*this).orthoBoundBlock();
}

OdGeBoundBlock2d OdGeCurve2d::orthoBoundBlock(const OdGeInterval& range) const {
  return curveImpl(*this).orthoBoundBlock(range);
}

bool OdGeCurve2d::hasStartPoint(OdGePoint2d& startPoint) const {
  return curveImpl(*this).hasStartPoint(startPoint);
}

bool OdGeCurve2d::hasEndPoint(OdGePoint2d& endPoint) const {
  return curveImpl(*this).hasEndPoint(endPoint);
}

OdGePoint2d OdGeCurve2d::evalPoint(double param) const {
  return curveImpl(*this).evalPoint(param);
}

OdGePoint2d OdGeCurve2d::evalPoint(double param, int derivativeCount,
                                   OdGeVector2dArray& derivatives) const {
  return curveImpl(*this).evalPoint(param, derivativeCount, derivatives);
}

// The two range forms differ only in params: this one needs an array, while the pointer form below
// accepts null.
void OdGeCurve2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint2dArray& points, OdGeDoubleArray& params) const {
  curveImpl(*this).getSamplePoints(fromParam, toParam, approxEps, points, params);
}

void OdGeCurve2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint2dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).getSamplePoints(fromParam, toParam, approxEps, points, params);
}

void OdGeCurve2d::getSamplePoints(int count, OdGePoint2dArray& points) const {
  curveImpl(*this).getSamplePoints(count, points);
}

// Keeps what is already in points and adds behind it, which lets a caller gather several curves in
// one array.
void OdGeCurve2d::appendSamplePoints(int count, OdGePoint2dArray& points) const {
  curveImpl(*this).appendSamplePoints(count, points);
}

void OdGeCurve2d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint2dArray& points, OdGeDoubleArray* params) const {
  curveImpl(*this).appendSamplePoints(fromParam, toParam, approxEps, points, params);
}
