/*
 * Evaluates a curve that runs beside a base curve, on demand and without storing any points. The
 * implementation keeps a pointer to the base, a normal, a signed distance and a copy of the base's
 * interval taken at construction; the public class forwards to it. Each evaluation asks the base
 * for its point and derivatives and moves the point sideways along normal × tangent. Sampling lets
 * the base choose the parameters and then replaces its points with offset ones.
 */
#include "geometry/curves/OdGeOffsetCurve3d.h"

#include "geometry/curves/OdGeOffsetCurve3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

ODGE_DEFINE_POOLED(OdGeOffsetCurve3dImpl)

namespace {

// Serves two purposes: the largest difference at which two offset distances count as equal, and
// the base speed at or below which the derivative evaluation finds no tangent. A change affects
// both.
constexpr double kDistanceTolerance = 1e-10;

// Gives mutable access even from a const curve; the setters below write through it.
OdGeOffsetCurve3dImpl& offsetImpl(const OdGeOffsetCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGeOffsetCurve3dImpl>(curve, kOffsetCurve3d);
}

// Entry i of the base curve's derivatives, the zero vector where it gave fewer.
OdGeVector3d derivativeAt(const OdGeVector3dArray& derivatives, OdUInt32 i) {
  return i < derivatives.length() ? derivatives[i] : OdGeVector3d();
}

} // namespace

// OdGeOffsetCurve3dImpl

OdGeOffsetCurve3dImpl::OdGeOffsetCurve3dImpl(const OdGeCurve3d& baseCurve,
                                             const OdGeVector3d& planeNormal, double offsetDistance)
    : m_curve(&baseCurve), m_normal(planeNormal.normal(OdGeContext::tol)),
      m_offsetDistance(offsetDistance) {
  // Taken once. The interval is a copy, so a base curve whose range changes later does not alter
  // it.
  baseCurve.getInterval(m_interval);
}

bool OdGeOffsetCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kOffsetCurve3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeOffsetCurve3dImpl::type() const {
  return kOffsetCurve3d;
}

// The copy shares the base curve pointer, so the base has to outlive the copy as well as the
// source.
OdGeEntity3dImpl* OdGeOffsetCurve3dImpl::copy() const {
  return new OdGeOffsetCurve3dImpl(*this);
}

bool OdGeOffsetCurve3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kOffsetCurve3d)
    return false;
  const auto& offset = static_cast<const OdGeOffsetCurve3dImpl&>(other);
  // Base curves are compared by their geometry, so two distinct but equal bases match. The
  // caller's tolerance covers the base and the normal; the distance uses the fixed one.
  return m_curve->isEqualTo(*offset.m_curve, tol) && m_normal.isEqualTo(offset.m_normal, tol) &&
         std::fabs(m_offsetDistance - offset.m_offsetDistance) <= kDistanceTolerance &&
         m_interval == offset.m_interval;
}

void OdGeOffsetCurve3dImpl::getInterval(OdGeInterval& interval) const {
  interval = m_interval;
}

// An interval without a lower bound has no start, and `startPoint` is then left as it was.
bool OdGeOffsetCurve3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  if (!m_interval.isBoundedBelow())
    return false;
  startPoint = evalPoint(m_interval.lowerBound());
  return true;
}

bool OdGeOffsetCurve3dImpl::hasEndPoint(OdGePoint3d& endPoint) const {
  if (!m_interval.isBoundedAbove())
    return false;
  endPoint = evalPoint(m_interval.upperBound());
  return true;
}

OdGePoint3d OdGeOffsetCurve3dImpl::evalPoint(double param, int derivativeCount,
                                             OdGeVector3dArray& derivatives) const {
  // One derivative more than asked for: each derivative of the offset needs the next one of the
  // base.
  const int order = derivativeCount < 1 ? 1 : (derivativeCount == 1 ? 2 : 3);
  // The order requested is 1 for a bare point, 2 for one derivative and 3 from two on.
  OdGeVector3dArray base;
  const OdGePoint3d point = m_curve->evalPoint(param, order, base);
  const OdGeVector3d d1 = derivativeAt(base, 0);
  const OdGeVector3d d2 = derivativeAt(base, 1);
  const OdGeVector3d d3 = derivativeAt(base, 2);

  const double speed = d1.length();
  // As many derivatives as asked for, none for a count below 1, as for every curve.
  derivatives.resize(static_cast<OdUInt32>(std::max(derivativeCount, 0)));
  for (OdGeVector3d& derivative : derivatives)
    derivative = OdGeVector3d();
  // No tangent, no side to offset to: reported like the point evaluation does.
  if (!(speed > kDistanceTolerance)) {
    // The derivatives are already sized and zeroed here, and the base point is returned without an
    // offset. The negated comparison also catches a speed that is NaN.
    OdGeContext::errorFunc(eInvalidInput);
    return point;
  }
  // With speed = √f, the offset is u · k, where u = normal × d1 and k = distance / speed. On a
  // circle of radius 2 at (2,0,0), with d1 = (0,2,0), normal (0,0,1) and distance 1, k is 0.5, u
  // is (-2,0,0) and the point is (1,0,0): a positive distance goes to the left of travel seen from
  // the tip of the normal.
  const double f = d1.lengthSqrd();
  const double k = m_offsetDistance / speed;
  const OdGeVector3d u = m_normal.crossProduct(d1);
  const double i = d1.dotProduct(d2);
  const OdGePoint3d result = point + u * k;
  if (derivativeCount < 1)
    return result;
  // The rate at which the speed grows relative to itself, so k changes by -k · iOverF. This is
  // where the minus term of the first derivative comes from.
  const double iOverF = i / f;
  const OdGeVector3d nD2 = m_normal.crossProduct(d2);
  // The product rule on u · k. For the same circle d2 is (-2,0,0), i is 0 and nD2 is (0,-2,0),
  // which gives (0,2,0) + 0.5 · (0,-2,0) = (0,1,0), the tangent of a circle of radius 1.
  derivatives[0] = d1 + (nD2 - u * iOverF) * k;
  if (derivativeCount >= 2) {
    // The derivative of iOverF by the quotient rule, using that f itself changes by 2i. It is
    // needed because the first derivative contains iOverF.
    const double z = ((d2.dotProduct(d2) + d1.dotProduct(d3)) * f - 2.0 * i * i) / (f * f);
    derivatives[1] = d2 + m_normal.crossProduct(d3) * k - nD2 * (2.0 * k * iOverF) +
                     u * (k * (iOverF * iOverF - z));
  }
  return result;
}

// The same offset as in the overload with derivatives, reached by making the tangent unit instead
// of dividing by the speed; a change to one formula must be made in the other too.
OdGePoint3d OdGeOffsetCurve3dImpl::evalPoint(double param) const {
  OdGeVector3dArray base;
  const OdGePoint3d point = m_curve->evalPoint(param, 1, base);
  const OdGeVector3d tangent = derivativeAt(base, 0).normal(OdGeContext::tol);
  return point + m_normal.crossProduct(tangent) * m_offsetDistance;
}

void OdGeOffsetCurve3dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                               OdGePoint3dArray& points,
                                               OdGeDoubleArray* params) const {
  OdGeDoubleArray scratch;
  // The parameters are needed to evaluate the offset even when the caller doesn't want them, so
  // they then go to a local array.
  OdGeDoubleArray& baseParams = params ? *params : scratch;
  // Both arrays may already hold entries from earlier calls, and the marks keep those untouched.
  // With 5 points present and 3 appended, only entries 5 to 7 are replaced.
  const OdUInt32 pointMark = points.length();
  const OdUInt32 paramMark = baseParams.length();
  // The base curve chooses the sample parameters, so approxEps is applied to its shape and not to
  // that of the offset.
  m_curve->appendSamplePoints(fromParam, toParam, approxEps, points, &baseParams);
  const OdUInt32 appended = points.length() - pointMark;
  // Pairs each new point with its parameter by position. The second condition stops the loop if
  // the base gave fewer parameters than points.
  for (OdUInt32 k = 0; k < appended && paramMark + k < baseParams.length(); ++k)
    points[pointMark + k] = evalPoint(baseParams[paramMark + k]);
}

const OdGeCurve3d* OdGeOffsetCurve3dImpl::curve() const {
  return m_curve;
}

OdGeVector3d OdGeOffsetCurve3dImpl::normal() const {
  return m_normal;
}

double OdGeOffsetCurve3dImpl::offsetDistance() const {
  return m_offsetDistance;
}

bool OdGeOffsetCurve3dImpl::paramDirection() const {
  notImplemented("OdGeOffsetCurve3dImpl::paramDirection");
  return false;
}

OdGeMatrix3d OdGeOffsetCurve3dImpl::transformation() const {
  notImplemented("OdGeOffsetCurve3dImpl::transformation");
  return OdGeMatrix3d::kIdentity;
}

OdGeOffsetCurve3dImpl& OdGeOffsetCurve3dImpl::setCurve(const OdGeCurve3d& baseCurve) {
  // Only the pointer is replaced, so the new base must stay alive from here on and the old one is
  // no longer needed by this object.
  m_curve = &baseCurve;
  return *this;
}

OdGeOffsetCurve3dImpl& OdGeOffsetCurve3dImpl::setNormal(const OdGeVector3d& planeNormal) {
  m_normal = planeNormal;
  return *this;
}

OdGeOffsetCurve3dImpl& OdGeOffsetCurve3dImpl::setOffsetDistance(double offsetDistance) {
  // The sign picks the side, so negating the distance mirrors the offset across the base curve; 0
  // gives back the base points.
  m_offsetDistance = offsetDistance;
  return *this;
}

// OdGeOffsetCurve3d

OdGeOffsetCurve3d::OdGeOffsetCurve3d(const OdGeCurve3d& baseCurve, const OdGeVector3d& planeNormal,
                                     double offsetDistance)
    : OdGeCurve3d(new OdGeOffsetCurve3dImpl(baseCurve, planeNormal, offsetDistance)) {}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::operator=(const OdGeOffsetCurve3d& curve) {
  // No fields are held in the public class, so the entity base does the whole assignment.
  OdGeEntity3d::operator=(curve);
  return *this;
}

const OdGeCurve3d* OdGeOffsetCurve3d::curve() const {
  return offsetImpl(*this).curve();
}

OdGeVector3d OdGeOffsetCurve3d::normal() const {
  return offsetImpl(*this).normal();
}

double OdGeOffsetCurve3d::offsetDistance() const {
  return offsetImpl(*this).offsetDistance();
}

bool OdGeOffsetCurve3d::paramDirection() const {
  return offsetImpl(*this).paramDirection();
}

OdGeMatrix3d OdGeOffsetCurve3d::transformation() const {
  return offsetImpl(*this).transformation();
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::setCurve(const OdGeCurve3d& baseCurve) {
  offsetImpl(*this).setCurve(baseCurve);
  return *this;
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::setNormal(const OdGeVector3d& planeNormal) {
  offsetImpl(*this).setNormal(planeNormal);
  return *this;
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::setOffsetDistance(double offsetDistance) {
  offsetImpl(*this).setOffsetDistance(offsetDistance);
  return *this;
}
