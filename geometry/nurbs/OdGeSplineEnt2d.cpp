/*
 * Supplies both halves of the 2d spline base: implementation defaults that report not implemented,
 * and public methods that forward to the implementation. A public call finds its implementation
 * through splineImpl and then dispatches virtually, so a derived implementation answers where it
 * overrides and the default here answers otherwise. A default that reports still returns a neutral
 * value, for the case where the report hands control back. The public class holds no fields of its
 * own, so an edit lands in the implementation.
 */
#include "geometry/nurbs/OdGeSplineEnt2d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeSplineEnt2dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"

namespace {

// Takes a const spline yet returns a mutable implementation, so queries and setters can share it.
// The lookup goes by the kind kSplineEnt2d, where the 3d counterpart has to use a dynamic_cast.
OdGeSplineEnt2dImpl& splineImpl(const OdGeSplineEnt2d& spline) {
  return OdGeEntityPriv::implAs<OdGeSplineEnt2dImpl>(spline, kSplineEnt2d);
}

} // namespace

// OdGeSplineEnt2dImpl

bool OdGeSplineEnt2dImpl::isKindOf(OdGeEntityKind kind) const {
  // Tests its own kind first and then passes the question up, so a spline also counts as whatever
  // its base accepts.
  return kind == kSplineEnt2d || OdGeCurve2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSplineEnt2dImpl::type() const {
  return kSplineEnt2d;
}

OdGeEntity2dImpl* OdGeSplineEnt2dImpl::copy() const {
  // A concrete implementation has to override this: a caller that gets past the report receives
  // null, not a copy.
  notImplemented("OdGeSplineEnt2dImpl::copy");
  return nullptr;
}

bool OdGeSplineEnt2dImpl::isRational() const {
  notImplemented("OdGeSplineEnt2dImpl::isRational");
  return false;
}

int OdGeSplineEnt2dImpl::degree() const {
  notImplemented("OdGeSplineEnt2dImpl::degree");
  return 0;
}

int OdGeSplineEnt2dImpl::order() const {
  notImplemented("OdGeSplineEnt2dImpl::order");
  return 0;
}

int OdGeSplineEnt2dImpl::numKnots() const {
  notImplemented("OdGeSplineEnt2dImpl::numKnots");
  return 0;
}

// The vector is returned by value, so an empty one can be built on the spot; the 3d version
// returns a reference and needs a static object.
OdGeKnotVector OdGeSplineEnt2dImpl::knots() const {
  notImplemented("OdGeSplineEnt2dImpl::knots");
  return OdGeKnotVector();
}

int OdGeSplineEnt2dImpl::numControlPoints() const {
  notImplemented("OdGeSplineEnt2dImpl::numControlPoints");
  return 0;
}

// OdGe_NurbCurve2dImpl declares no override of this query, so a 2d NURBS curve is answered here.
int OdGeSplineEnt2dImpl::continuityAtKnot(int, const OdGeTol&) const {
  notImplemented("OdGeSplineEnt2dImpl::continuityAtKnot");
  return 0;
}

double OdGeSplineEnt2dImpl::startParam() const {
  notImplemented("OdGeSplineEnt2dImpl::startParam");
  return 0.0;
}

double OdGeSplineEnt2dImpl::endParam() const {
  notImplemented("OdGeSplineEnt2dImpl::endParam");
  return 0.0;
}

OdGePoint2d OdGeSplineEnt2dImpl::startPoint() const {
  notImplemented("OdGeSplineEnt2dImpl::startPoint");
  return OdGePoint2d::kOrigin;
}

OdGePoint2d OdGeSplineEnt2dImpl::endPoint() const {
  notImplemented("OdGeSplineEnt2dImpl::endPoint");
  return OdGePoint2d::kOrigin;
}

bool OdGeSplineEnt2dImpl::hasFitData() const {
  notImplemented("OdGeSplineEnt2dImpl::hasFitData");
  return false;
}

double OdGeSplineEnt2dImpl::knotAt(int) const {
  notImplemented("OdGeSplineEnt2dImpl::knotAt");
  return 0.0;
}

OdGeSplineEnt2dImpl& OdGeSplineEnt2dImpl::setKnotAt(int, double) {
  notImplemented("OdGeSplineEnt2dImpl::setKnotAt");
  return *this;
}

OdGePoint2d OdGeSplineEnt2dImpl::controlPointAt(int) const {
  notImplemented("OdGeSplineEnt2dImpl::controlPointAt");
  return OdGePoint2d::kOrigin;
}

OdGeSplineEnt2dImpl& OdGeSplineEnt2dImpl::setControlPointAt(int, const OdGePoint2d&) {
  notImplemented("OdGeSplineEnt2dImpl::setControlPointAt");
  return *this;
}

// OdGeSplineEnt2d

OdGeSplineEnt2d& OdGeSplineEnt2d::operator=(const OdGeSplineEnt2d& spline) {
  // Goes straight to the entity base, since neither this class nor its header adds a field to
  // assign.
  OdGeEntity2d::operator=(spline);
  return *this;
}

bool OdGeSplineEnt2d::isRational() const {
  return splineImpl(*this).isRational();
}

int OdGeSplineEnt2d::degree() const {
  return splineImpl(*this).degree();
}

int OdGeSplineEnt2d::order() const {
  return splineImpl(*this).order();
}

int OdGeSplineEnt2d::numKnots() const {
  return splineImpl(*this).numKnots();
}

OdGeKnotVector OdGeSplineEnt2d::knots() const {
  return splineImpl(*this).knots();
}

int OdGeSplineEnt2d::numControlPoints() const {
  return splineImpl(*this).numControlPoints();
}

int OdGeSplineEnt2d::continuityAtKnot(int index, const OdGeTol& tol) const {
  return splineImpl(*this).continuityAtKnot(index, tol);
}

double OdGeSplineEnt2d::startParam() const {
  return splineImpl(*this).startParam();
}

double OdGeSplineEnt2d::endParam() const {
  return splineImpl(*this).endParam();
}

OdGePoint2d OdGeSplineEnt2d::startPoint() const {
  return splineImpl(*this).startPoint();
}

OdGePoint2d OdGeSplineEnt2d::endPoint() const {
  return splineImpl(*this).endPoint();
}

bool OdGeSplineEnt2d::hasFitData() const {
  return splineImpl(*this).hasFitData();
}

double OdGeSplineEnt2d::knotAt(int index) const {
  return splineImpl(*this).knotAt(index);
}

OdGeSplineEnt2d& OdGeSplineEnt2d::setKnotAt(int index, double value) {
  // The implementation's own return value is dropped; callers chain on the public object instead.
  splineImpl(*this).setKnotAt(index, value);
  return *this;
}

OdGePoint2d OdGeSplineEnt2d::controlPointAt(int index) const {
  return splineImpl(*this).controlPointAt(index);
}

OdGeSplineEnt2d& OdGeSplineEnt2d::setControlPointAt(int index, const OdGePoint2d& point) {
  splineImpl(*this).setControlPointAt(index, point);
  return *this;
}
