/*
 * Keeps a point on a 2d curve as a curve pointer plus a parameter and computes the coordinates on
 * request. The public class holds no data of its own here: its methods fetch the implementation
 * object through pointImpl and forward to it. Overloads that take a curve or a parameter store
 * them first and then run the plain version, so they change the state that later calls see.
 * Nothing is cached, so a change to the curve shows up in the next evaluation.
 */
#include "geometry/entities/OdGePointOnCurve2d.h"

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnCurve2dImpl.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGePointOnCurve2dImpl)

namespace {

// Takes a const point but returns a mutable implementation, so that const and non-const methods
// can share it. The compiler therefore won't stop a const method from changing state through it;
// keep const methods to const calls.
OdGePointOnCurve2dImpl& pointImpl(const OdGePointOnCurve2d& point) {
  return OdGeEntityPriv::implAs<OdGePointOnCurve2dImpl>(point, kPointOnCurve2d);
}

} // namespace

// OdGePointOnCurve2dImpl

bool OdGePointOnCurve2dImpl::isKindOf(OdGeEntityKind kind) const {
  // Asked for kPointEnt2d, the first test fails and the base class answers true, so the point
  // counts as its own kind and as its ancestors' kinds.
  return kind == kPointOnCurve2d || OdGePointEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePointOnCurve2dImpl::type() const {
  return kPointOnCurve2d;
}

OdGeEntity2dImpl* OdGePointOnCurve2dImpl::copy() const {
  return new OdGePointOnCurve2dImpl(*this);
}

// Compares parameters, not positions: on a closed curve the start and end parameters give the same
// location but still count as different.
bool OdGePointOnCurve2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  const auto& otherPoint = static_cast<const OdGePointOnCurve2dImpl&>(other);
  // With parameters 0.50 and 0.52 and an equalPoint of 0.01, the difference 0.02 ends the
  // comparison. The negated form also rejects a NaN parameter, for which <= is false.
  if (!(std::fabs(m_parameter - otherPoint.m_parameter) <= tol.equalPoint()))
    return false;
  // Without both curves there is nothing to compare the parameters on.
  if (!m_curve || !otherPoint.m_curve)
    return false;
  // The curves may be two separate objects; equal kind and equal geometry within the tolerance are
  // enough.
  return m_curve->type() == otherPoint.m_curve->type() &&
         m_curve->isEqualTo(*otherPoint.m_curve, tol);
}

OdGePoint2d OdGePointOnCurve2dImpl::point2d() const {
  return point();
}

const OdGeCurve2d* OdGePointOnCurve2dImpl::curve() const {
  return m_curve;
}

double OdGePointOnCurve2dImpl::parameter() const {
  return m_parameter;
}

OdGePoint2d OdGePointOnCurve2dImpl::point() const {
  if (m_curve)
    return m_curve->evalPoint(m_parameter);
  // When the hook returns, the origin that follows looks like a real result, so callers that need
  // to tell the two apart should check curve() for null.
  OdGeContext::errorFunc(eNotInitializedYet);
  return OdGePoint2d::kOrigin;
}

OdGePoint2d OdGePointOnCurve2dImpl::point(double param) {
  setParameter(param);
  return point();
}

// Both values stay stored after the call, so a later point() without arguments evaluates the same
// curve at the same parameter.
OdGePoint2d OdGePointOnCurve2dImpl::point(const OdGeCurve2d& curve, double param) {
  setCurve(curve);
  setParameter(param);
  return point();
}

// The order is ignored, so no value of it is rejected; the zero vector comes back only if the
// report returns.
OdGeVector2d OdGePointOnCurve2dImpl::deriv(int) const {
  notImplemented("OdGePointOnCurve2dImpl::deriv");
  return OdGeVector2d(0.0, 0.0);
}

OdGeVector2d OdGePointOnCurve2dImpl::deriv(int order, double param) {
  // The new parameter is kept even when the derivative is then reported as not implemented.
  setParameter(param);
  return deriv(order);
}

OdGeVector2d OdGePointOnCurve2dImpl::deriv(int order, const OdGeCurve2d& curve, double param) {
  setCurve(curve);
  setParameter(param);
  return deriv(order);
}

bool OdGePointOnCurve2dImpl::isSingular(const OdGeTol&) const {
  notImplemented("OdGePointOnCurve2dImpl::isSingular");
  return false;
}

// The output argument is left untouched, so a caller must look at the false result before reading
// it.
bool OdGePointOnCurve2dImpl::curvature(double&) {
  notImplemented("OdGePointOnCurve2dImpl::curvature");
  return false;
}

bool OdGePointOnCurve2dImpl::curvature(double param, double& value) {
  setParameter(param);
  return curvature(value);
}

OdGePointOnCurve2dImpl& OdGePointOnCurve2dImpl::setCurve(const OdGeCurve2d& curve) {
  // Only the address is kept, so passing a temporary curve leaves a dangling pointer once the full
  // expression ends.
  m_curve = &curve;
  return *this;
}

OdGePointOnCurve2dImpl& OdGePointOnCurve2dImpl::setParameter(double param) {
  m_parameter = param;
  return *this;
}

// OdGePointOnCurve2d

OdGePointOnCurve2d::OdGePointOnCurve2d() : OdGePointEnt2d(new OdGePointOnCurve2dImpl()) {}

OdGePointOnCurve2d::OdGePointOnCurve2d(const OdGeCurve2d& curve, double param)
    : OdGePointEnt2d(new OdGePointOnCurve2dImpl(&curve, param)) {}

// Builds a separate implementation from the source's, so moving one point along the curve later
// does not move the other.
OdGePointOnCurve2d::OdGePointOnCurve2d(const OdGePointOnCurve2d& source)
    : OdGePointEnt2d(new OdGePointOnCurve2dImpl(pointImpl(source))) {}

OdGePointOnCurve2d& OdGePointOnCurve2d::operator=(const OdGePointOnCurve2d& point) {
  OdGeEntity2d::operator=(point);
  return *this;
}

const OdGeCurve2d* OdGePointOnCurve2d::curve() const {
  return pointImpl(*this).curve();
}

double OdGePointOnCurve2d::parameter() const {
  return pointImpl(*this).parameter();
}

OdGePoint2d OdGePointOnCurve2d::point() const {
  return pointImpl(*this).point();
}

OdGePoint2d OdGePointOnCurve2d::point(double param) {
  return pointImpl(*this).point(param);
}

OdGePoint2d OdGePointOnCurve2d::point(const OdGeCurve2d& curve, double param) {
  return pointImpl(*this).point(curve, param);
}

OdGeVector2d OdGePointOnCurve2d::deriv(int order) const {
  return pointImpl(*this).deriv(order);
}

OdGeVector2d OdGePointOnCurve2d::deriv(int order, double param) {
  return pointImpl(*this).deriv(order, param);
}

OdGeVector2d OdGePointOnCurve2d::deriv(int order, const OdGeCurve2d& curve, double param) {
  return pointImpl(*this).deriv(order, curve, param);
}

bool OdGePointOnCurve2d::isSingular(const OdGeTol& tol) const {
  return pointImpl(*this).isSingular(tol);
}

bool OdGePointOnCurve2d::curvature(double& value) {
  return pointImpl(*this).curvature(value);
}

bool OdGePointOnCurve2d::curvature(double param, double& value) {
  return pointImpl(*this).curvature(param, value);
}

OdGePointOnCurve2d& OdGePointOnCurve2d::setCurve(const OdGeCurve2d& curve) {
  pointImpl(*this).setCurve(curve);
  return *this;
}

OdGePointOnCurve2d& OdGePointOnCurve2d::setParameter(double param) {
  pointImpl(*this).setParameter(param);
  return *this;
}
