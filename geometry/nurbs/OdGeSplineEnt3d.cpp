/*
 * Supplies both halves of the 3d spline base: implementation defaults that report not implemented,
 * and public methods that forward to whatever implementation the entity carries. Forwarding runs
 * through splineImpl, which checks the C++ type and throws before a wrong implementation can be
 * used; the virtual call then picks the derived override or the default. It also holds the step
 * that turns a bare implementation into a public entity, including the cleanup when that fails.
 * Public setters write through to the implementation and return the public object.
 */
#include "geometry/nurbs/OdGeSplineEnt3d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeSplineEnt3dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "runtime/memory/OdAlloc.h"

namespace {

// The polyline is a spline implementation without being of the spline kind, so the kind test
// cannot find the base here.
OdGeSplineEnt3dImpl& splineImpl(const OdGeSplineEnt3d& spline) {
  // The cast looks at the class hierarchy and not at isKindOf, which is what lets the polyline
  // through. A null implementation also ends in the throw below, because dynamic_cast of a null
  // pointer gives null.
  auto* found = dynamic_cast<OdGeSplineEnt3dImpl*>(OdGeEntityPriv::impl(spline));
  if (!found)
    throw OdError(eNotThatKindOfClass);
  return *found;
}

} // namespace

// OdGeSplineEnt3dImpl

OdGeSplineEnt3dImpl& OdGeSplineEnt3dImpl::operator=(const OdGeSplineEnt3dImpl& other) {
  // Self-assignment is skipped, so the base assignment does not have to cope with a source that is
  // also its target.
  if (&other != this)
    OdGeCurve3dImpl::operator=(other);
  return *this;
}

bool OdGeSplineEnt3dImpl::isKindOf(OdGeEntityKind kind) const {
  // An implementation that derives from this class but answers isKindOf differently, as the
  // polyline does, is still accepted by splineImpl.
  return kind == kSplineEnt3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSplineEnt3dImpl::type() const {
  return kSplineEnt3d;
}

OdGeEntity3dImpl* OdGeSplineEnt3dImpl::copy() const {
  // Null comes back if the report returns; wrapImplementation passes such a null on without
  // building an entity.
  notImplemented("OdGeSplineEnt3dImpl::copy");
  return nullptr;
}

// Takes over the implementation: on success the new entity carries it, on failure it is deleted
// here, so the caller must not delete it in either case. A null argument gives a null result and
// is not an error.
OdGeEntity3d* OdGeSplineEnt3dImpl::wrapImplementation(OdGeEntity3dImpl* impl) {
  if (!impl)
    return nullptr;
  OdGeEntity3d* entity = OdGeEntityPriv::newEntity(impl);
  if (!entity) {
    // Nothing else owns the implementation once it has been handed over.
    delete impl;
    // Comes after the delete because control is not expected back from here; in the opposite order
    // the implementation would leak.
    odrxThrowBadAlloc();
  }
  return entity;
}

bool OdGeSplineEnt3dImpl::isRational() const {
  notImplemented("OdGeSplineEnt3dImpl::isRational");
  return false;
}

int OdGeSplineEnt3dImpl::degree() const {
  notImplemented("OdGeSplineEnt3dImpl::degree");
  return 0;
}

int OdGeSplineEnt3dImpl::order() const {
  notImplemented("OdGeSplineEnt3dImpl::order");
  return 0;
}

int OdGeSplineEnt3dImpl::numKnots() const {
  notImplemented("OdGeSplineEnt3dImpl::numKnots");
  return 0;
}

const OdGeKnotVector& OdGeSplineEnt3dImpl::knots() const {
  notImplemented("OdGeSplineEnt3dImpl::knots");
  // The method returns a reference, so the empty vector must outlive the call. One static object
  // serves all callers and is const, so none of them can fill it for the others.
  static const OdGeKnotVector empty;
  return empty;
}

int OdGeSplineEnt3dImpl::numControlPoints() const {
  notImplemented("OdGeSplineEnt3dImpl::numControlPoints");
  return 0;
}

int OdGeSplineEnt3dImpl::continuityAtKnot(int, const OdGeTol&) const {
  notImplemented("OdGeSplineEnt3dImpl::continuityAtKnot");
  return 0;
}

double OdGeSplineEnt3dImpl::startParam() const {
  notImplemented("OdGeSplineEnt3dImpl::startParam");
  return 0.0;
}

double OdGeSplineEnt3dImpl::endParam() const {
  notImplemented("OdGeSplineEnt3dImpl::endParam");
  return 0.0;
}

OdGePoint3d OdGeSplineEnt3dImpl::startPoint() const {
  notImplemented("OdGeSplineEnt3dImpl::startPoint");
  return OdGePoint3d::kOrigin;
}

OdGePoint3d OdGeSplineEnt3dImpl::endPoint() const {
  notImplemented("OdGeSplineEnt3dImpl::endPoint");
  return OdGePoint3d::kOrigin;
}

bool OdGeSplineEnt3dImpl::hasFitData() const {
  notImplemented("OdGeSplineEnt3dImpl::hasFitData");
  return false;
}

double OdGeSplineEnt3dImpl::knotAt(int) const {
  notImplemented("OdGeSplineEnt3dImpl::knotAt");
  return 0.0;
}

OdGeSplineEnt3dImpl& OdGeSplineEnt3dImpl::setKnotAt(int, double) {
  notImplemented("OdGeSplineEnt3dImpl::setKnotAt");
  return *this;
}

OdGePoint3d OdGeSplineEnt3dImpl::controlPointAt(int) const {
  notImplemented("OdGeSplineEnt3dImpl::controlPointAt");
  return OdGePoint3d::kOrigin;
}

OdGeSplineEnt3dImpl& OdGeSplineEnt3dImpl::setControlPointAt(int, const OdGePoint3d&) {
  notImplemented("OdGeSplineEnt3dImpl::setControlPointAt");
  return *this;
}

// OdGeSplineEnt3d

OdGeSplineEnt3d& OdGeSplineEnt3d::operator=(const OdGeSplineEnt3d& spline) {
  // Neither this class nor its header adds fields, so the entity base does the whole assignment.
  OdGeEntity3d::operator=(spline);
  return *this;
}

bool OdGeSplineEnt3d::isRational() const {
  return splineImpl(*this).isRational();
}

int OdGeSplineEnt3d::degree() const {
  return splineImpl(*this).degree();
}

int OdGeSplineEnt3d::order() const {
  return splineImpl(*this).order();
}

int OdGeSplineEnt3d::numKnots() const {
  return splineImpl(*this).numKnots();
}

// Passes on the implementation's reference without a copy; a caller that wants to keep the knots
// across further calls has to copy them.
const OdGeKnotVector& OdGeSplineEnt3d::knots() const {
  return splineImpl(*this).knots();
}

int OdGeSplineEnt3d::numControlPoints() const {
  return splineImpl(*this).numControlPoints();
}

int OdGeSplineEnt3d::continuityAtKnot(int index, const OdGeTol& tol) const {
  return splineImpl(*this).continuityAtKnot(index, tol);
}

double OdGeSplineEnt3d::startParam() const {
  return splineImpl(*this).startParam();
}

double OdGeSplineEnt3d::endParam() const {
  return splineImpl(*this).endParam();
}

OdGePoint3d OdGeSplineEnt3d::startPoint() const {
  return splineImpl(*this).startPoint();
}

OdGePoint3d OdGeSplineEnt3d::endPoint() const {
  return splineImpl(*this).endPoint();
}

bool OdGeSplineEnt3d::hasFitData() const {
  return splineImpl(*this).hasFitData();
}

double OdGeSplineEnt3d::knotAt(int index) const {
  return splineImpl(*this).knotAt(index);
}

OdGeSplineEnt3d& OdGeSplineEnt3d::setKnotAt(int index, double value) {
  // The edit reaches the implementation through a reference to its base type, so a class without
  // its own setKnotAt ends in the default that reports.
  splineImpl(*this).setKnotAt(index, value);
  return *this;
}

OdGePoint3d OdGeSplineEnt3d::controlPointAt(int index) const {
  return splineImpl(*this).controlPointAt(index);
}

OdGeSplineEnt3d& OdGeSplineEnt3d::setControlPointAt(int index, const OdGePoint3d& point) {
  splineImpl(*this).setControlPointAt(index, point);
  return *this;
}
