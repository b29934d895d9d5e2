/*
 * Represents a point on a 3d curve by a pointer to the curve and a parameter, and evaluates the
 * curve each time the coordinates are wanted. Public methods reach the implementation object
 * through pointImpl and pass their arguments on. A call that brings a new curve or parameter
 * writes it into that object before computing, and it stays there for later calls. Position is the
 * one geometric quantity computed here; derivatives, singularity and curvature end in a
 * not-implemented report.
 */
#include "geometry/entities/OdGePointOnCurve3d.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGePointOnCurve3dImpl)

namespace {

// Drops the constness of the public object, because the methods that store and those that only
// read use the same accessor. A const method must call only const members on the result.
OdGePointOnCurve3dImpl& pointImpl(const OdGePointOnCurve3d& point) {
  return OdGeEntityPriv::implAs<OdGePointOnCurve3dImpl>(point, kPointOnCurve3d);
}

} // namespace

// OdGePointOnCurve3dImpl

bool OdGePointOnCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  // A query for kPointEnt3d fails the first test and is answered by the base class, which lets
  // generic point code accept this entity.
  return kind == kPointOnCurve3d || OdGePointEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePointOnCurve3dImpl::type() const {
  return kPointOnCurve3d;
}

OdGeEntity3dImpl* OdGePointOnCurve3dImpl::copy() const {
  return new OdGePointOnCurve3dImpl(*this);
}

bool OdGePointOnCurve3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  // The cast below relies on this test: only an object of the same kind may be read as a point on
  // a curve.
  if (other.type() != type())
    return false;
  const auto& point = static_cast<const OdGePointOnCurve3dImpl&>(other);
  // The tolerance applies to the parameter difference, not to a distance in space: 1.0 against 1.3
  // fails for an equalPoint of 0.1, however close the two positions are. A NaN difference fails
  // too.
  if (!(std::abs(m_parameter - point.m_parameter) <= tol.equalPoint()))
    return false;
  // Two points without a curve are equal here once their parameters match, while one with a curve
  // never equals one without. The 2d counterpart answers false in both cases.
  if (!m_curve || !point.m_curve)
    return m_curve == point.m_curve;
  return m_curve->type() == point.m_curve->type() && m_curve->isEqualTo(*point.m_curve, tol);
}

// Lets code that holds only the base point entity, including its conversion to OdGePoint3d, get
// the evaluated curve point.
OdGePoint3d OdGePointOnCurve3dImpl::point3d() const {
  return point();
}

const OdGeCurve3d* OdGePointOnCurve3dImpl::curve() const {
  return m_curve;
}

double OdGePointOnCurve3dImpl::parameter() const {
  return m_parameter;
}

OdGePoint3d OdGePointOnCurve3dImpl::point() const {
  if (!m_curve) {
    // The hook may throw, and then no value is returned; otherwise the early return keeps the null
    // curve from being dereferenced.
    OdGeContext::errorFunc(eNotInitializedYet);
    return OdGePoint3d::kOrigin;
  }
  return m_curve->evalPoint(m_parameter);
}

OdGePoint3d OdGePointOnCurve3dImpl::point(double param) {
  m_parameter = param;
  return point();
}

// The curve is stored before evaluation, so it replaces the earlier one even if evalPoint throws.
OdGePoint3d OdGePointOnCurve3dImpl::point(const OdGeCurve3d& curve, double param) {
  m_curve = &curve;
  m_parameter = param;
  return point();
}

// The overloads that take a parameter or a curve end here after storing them, so a real
// computation added here would serve all three.
OdGeVector3d OdGePointOnCurve3dImpl::deriv(int) const {
  notImplemented("OdGePointOnCurve3dImpl::deriv");
  return OdGeVector3d();
}

OdGeVector3d OdGePointOnCurve3dImpl::deriv(int order, double param) {
  m_parameter = param;
  return deriv(order);
}

OdGeVector3d OdGePointOnCurve3dImpl::deriv(int order, const OdGeCurve3d& curve, double param) {
  m_curve = &curve;
  m_parameter = param;
  return deriv(order);
}

bool OdGePointOnCurve3dImpl::isSingular(const OdGeTol&) const {
  notImplemented("OdGePointOnCurve3dImpl::isSingular");
  return false;
}

// Returns false without writing the output argument, so the caller's variable keeps whatever it
// held before.
bool OdGePointOnCurve3dImpl::curvature(double&) {
  notImplemented("OdGePointOnCurve3dImpl::curvature");
  return false;
}

bool OdGePointOnCurve3dImpl::curvature(double param, double& value) {
  m_parameter = param;
  return curvature(value);
}

// Leaves the parameter as it was; a value chosen for the previous curve is applied to the new one
// without a range check.
OdGePointOnCurve3dImpl& OdGePointOnCurve3dImpl::setCurve(const OdGeCurve3d& curve) {
  m_curve = &curve;
  return *this;
}

OdGePointOnCurve3dImpl& OdGePointOnCurve3dImpl::setParameter(double param) {
  m_parameter = param;
  return *this;
}

// OdGePointOnCurve3d

OdGePointOnCurve3d::OdGePointOnCurve3d() : OdGePointEnt3d(new OdGePointOnCurve3dImpl()) {}

OdGePointOnCurve3d::OdGePointOnCurve3d(const OdGeCurve3d& curve, double param)
    : OdGePointEnt3d(new OdGePointOnCurve3dImpl(&curve, param)) {}

// The new point gets its own implementation object, so setParameter on one does not affect the
// other.
OdGePointOnCurve3d::OdGePointOnCurve3d(const OdGePointOnCurve3d& source)
    : OdGePointEnt3d(new OdGePointOnCurve3dImpl(pointImpl(source))) {}

OdGePointOnCurve3d& OdGePointOnCurve3d::operator=(const OdGePointOnCurve3d& point) {
  OdGeEntity3d::operator=(point);
  return *this;
}

const OdGeCurve3d* OdGePointOnCurve3d::curve() const {
  return pointImpl(*this).curve();
}

double OdGePointOnCurve3d::parameter() const {
  return pointImpl(*this).parameter();
}

OdGePoint3d OdGePointOnCurve3d::point() const {
  return pointImpl(*this).point();
}

OdGePoint3d OdGePointOnCurve3d::point(double param) {
  return pointImpl(*this).point(param);
}

OdGePoint3d OdGePointOnCurve3d::point(const OdGeCurve3d& curve, double param) {
  return pointImpl(*this).point(curve, param);
}

OdGeVector3d OdGePointOnCurve3d::deriv(int order) const {
  return pointImpl(*this).deriv(order);
}

OdGeVector3d OdGePointOnCurve3d::deriv(int order, double param) {
  return pointImpl(*this).deriv(order, param);
}

OdGeVector3d OdGePointOnCurve3d::deriv(int order, const OdGeCurve3d& curve, double param) {
  return pointImpl(*this).deriv(order, curve, param);
}

bool OdGePointOnCurve3d::isSingular(const OdGeTol& tol) const {
  return pointImpl(*this).isSingular(tol);
}

bool OdGePointOnCurve3d::curvature(double& value) {
  return pointImpl(*this).curvature(value);
}

bool OdGePointOnCurve3d::curvature(double param, double& value) {
  return pointImpl(*this).curvature(param, value);
}

OdGePointOnCurve3d& OdGePointOnCurve3d::setCurve(const OdGeCurve3d& curve) {
  pointImpl(*this).setCurve(curve);
  return *this;
}

OdGePointOnCurve3d& OdGePointOnCurve3d::setParameter(double param) {
  pointImpl(*this).setParameter(param);
  return *this;
}
