/*
 * Lets a surface-of-revolution record serve as an external surface of the geometry library.
 * Rot_spl_sur wraps an adapter around itself; the adapter evaluates by turning a point of the
 * profile curve about the axis, with u the profile parameter and v the angle. The record and its
 * curve are reached through held() and profileCurve(), which throw when there is nothing to work
 * with, so set() has to come before evaluation. Unsupported operations are reported through one
 * hook.
 */
#include "modeler/acis/geom/spl_sur_ExternalImpl.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/geom/SplSurSubtypes.h"

#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr double kIntervalTolerance = 1e-12;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr OdInt32 kClosed = 1;
constexpr OdInt32 kPeriodic = 2;

void notImplemented(const char* method) {
  odgeReportNotImplemented(method, kExternalSurface);
}

bool isClosedForm(const Enum::Bs_BigForm& form) {
  return form.value() == kClosed || form.value() == kPeriodic;
}

// The foot of the point on the line through root along direction.
OdGePoint3d footOnAxis(const OdGePoint3d& point, const OdGePoint3d& root,
                       const OdGeVector3d& direction) {
  // The direction need not be a unit vector, because the division by its squared length makes up
  // for it. Point (3, 4, 5) and direction (0, 0, 2) through the origin give 10 / 4 = 2.5 and the
  // foot (0, 0, 5). A zero direction would divide by zero, so the root is returned.
  const double length2 = direction.lengthSqrd();
  if (length2 == 0.0)
    return root;
  return root + direction * ((point - root).dotProduct(direction) / length2);
}

// v moved by whole turns into [low, high] where the envelope allows; the loops step only for a
// finite v.
double intoEnvelope(double v, const OdGeInterval& range) {
  if (!std::isfinite(v))
    return v;
  if (range.isBoundedAbove() && range.upperBound() < v)
    v -= kTwoPi * std::ceil((v - range.upperBound()) / kTwoPi);
  if (range.isBoundedBelow() && range.lowerBound() > v)
    v += kTwoPi * std::ceil((range.lowerBound() - v) / kTwoPi);
  // A range narrower than a turn may have no place for v, and then the nearer end wins. For 0 to π
  // and v = -1 the step above gives 5.28, which is 2.14 past the top, while -1 is only 1 below the
  // bottom, so -1 is returned.
  if (range.isBounded() && v > range.upperBound() &&
      std::fabs(v - kTwoPi - range.lowerBound()) < std::fabs(v - range.upperBound()))
    v -= kTwoPi;
  return v;
}

} // namespace

spl_sur_ExternalImpl::~spl_sur_ExternalImpl() {
  if (m_ownsSurface) {
    // A destructor cannot pass the hook's error on.
    try {
      notImplemented("ACIS::spl_sur_ExternalImpl::~spl_sur_ExternalImpl");
    } catch (...) {
    }
  }
}

const Rot_spl_sur& spl_sur_ExternalImpl::held() const {
  if (m_surface == nullptr)
    throw OdError(eNotInitializedYet);
  return *m_surface;
}

// Made on first use and kept until set() receives a different surface, so later changes to the
// profile or u range of the same surface do not reach it. A failure stores nothing, and the next
// call tries again.
const OdGeCurve3d& spl_sur_ExternalImpl::profileCurve() const {
  if (!m_profileCurve) {
    const Rot_spl_sur& surface = held();
    if (!surface.profile)
      throw OdError(eNotInitializedYet);
    std::unique_ptr<OdGeCurve3d> curve(surface.profile->createGeCurve(surface.rangeU()));
    if (!curve)
      throw OdError(eNotInitializedYet);
    if (surface.rangeU().isBounded())
      curve->setInterval(surface.rangeU());
    m_profileCurve = std::move(curve);
  }
  return *m_profileCurve;
}

OdInt32 spl_sur_ExternalImpl::externalSurfaceKind() const {
  return kExternalModelerSurface;
}

bool spl_sur_ExternalImpl::isPlane() const {
  return false;
}

bool spl_sur_ExternalImpl::isSphere() const {
  return false;
}

bool spl_sur_ExternalImpl::isCylinder() const {
  return false;
}

bool spl_sur_ExternalImpl::isCone() const {
  return false;
}

bool spl_sur_ExternalImpl::isEllipCylinder() const {
  return false;
}

bool spl_sur_ExternalImpl::isEllipCone() const {
  return false;
}

bool spl_sur_ExternalImpl::isTorus() const {
  return false;
}

bool spl_sur_ExternalImpl::isOwnerOfSurface() const {
  return m_ownsSurface;
}

void spl_sur_ExternalImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange = held().rangeU();
  vRange = held().rangeV();
}

// Closure comes from the word stored in the record, not from the geometry, and the tolerance plays
// no part.
bool spl_sur_ExternalImpl::isClosedInU(const OdGeTol&) const {
  return isClosedForm(held().closureU);
}

bool spl_sur_ExternalImpl::isClosedInV(const OdGeTol&) const {
  return isClosedForm(held().closureV);
}

// With the z axis through the origin, profile point (2, 0, 1) and v = π/2 give (0, 2, 1).
OdGePoint3d spl_sur_ExternalImpl::evalPoint(const OdGePoint2d& param) const {
  const Rot_spl_sur& surface = held();
  OdGePoint3d point = profileCurve().evalPoint(param.x);
  return point.rotateBy(param.y, surface.axisDirection, surface.axisRoot);
}

OdGePoint3d spl_sur_ExternalImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                            OdGeVector3dArray& derivatives) const {
  if (derivativeCount > 1)
    notImplemented("ACIS::spl_sur_ExternalImpl::evalPoint");
  const Rot_spl_sur& surface = held();
  OdGeVector3dArray curveDerivatives;
  OdGePoint3d point = profileCurve().evalPoint(param.x, 1, curveDerivatives);
  OdGeVector3d tangent = curveDerivatives.isEmpty() ? OdGeVector3d() : curveDerivatives[0];
  point.rotateBy(param.y, surface.axisDirection, surface.axisRoot);
  tangent.rotateBy(param.y, surface.axisDirection);
  // The point must be turned already, because the v derivative is axis × (point - root) at the
  // turned position: for (0, 2, 1) about z it is (-2, 0, 0). On the axis it vanishes, and axis ×
  // tangent stands in so that the normal can still get a direction.
  OdGeVector3d around = surface.axisDirection.crossProduct(point - surface.axisRoot);
  if (around.isZeroLength())
    around = surface.axisDirection.crossProduct(tangent);
  // Both first derivatives are returned, u then v, whatever count was asked for; the overload with
  // the normal depends on this.
  derivatives.clear();
  derivatives.append(tangent);
  derivatives.append(around);
  return point;
}

OdGePoint3d spl_sur_ExternalImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                            OdGeVector3dArray& derivatives,
                                            OdGeVector3d& normal) const {
  const OdGePoint3d point = evalPoint(param, derivativeCount, derivatives);
  if (derivatives.length() < 2)
    throw OdError(eInvalidIndex);
  normal = derivatives[0].crossProduct(derivatives[1]);
  normal.normalize(OdGeTol(1e-10, 1e-10));
  if (isNormalReversed())
    normal.negate();
  return point;
}

// Measures v about the axis from the profile's middle point to the given point, turns the point
// back by v and asks the profile for u. The middle serves as reference because an end of the
// profile may lie on the axis, where there is no direction to measure from. Middle (2, 0, 0) and
// point (0, 2, 1) about z give v = π/2 and the turned point (2, 0, 1).
OdGePoint2d spl_sur_ExternalImpl::paramOf(const OdGePoint3d& point, const OdGeTol&) const {
  const Rot_spl_sur& surface = held();
  const OdGeCurve3d& curve = profileCurve();
  OdGePlane plane;
  if (!curve.isPlanar(plane, OdGeContext::tol))
    notImplemented("ACIS::spl_sur_ExternalImpl::paramOf");
  const OdGePoint3d& root = surface.axisRoot;
  const OdGeVector3d& direction = surface.axisDirection;
  OdGeInterval interval(kIntervalTolerance);
  curve.getInterval(interval);
  const OdGePoint3d middle = curve.evalPoint((interval.lowerBound() + interval.upperBound()) * 0.5);
  const OdGeVector3d from = footOnAxis(middle, root, direction) - middle;
  const OdGeVector3d to = footOnAxis(point, root, direction) - point;
  double v = from.angleTo(to, direction);
  OdGePoint3d turned = point;
  turned.rotateBy(-v, direction, root);
  const double u = curve.paramOf(turned, OdGeContext::tol);
  OdGeInterval uRange(kIntervalTolerance);
  OdGeInterval vRange(kIntervalTolerance);
  getEnvelope(uRange, vRange);
  v = intoEnvelope(v, vRange);
  return OdGePoint2d(u, v);
}

bool spl_sur_ExternalImpl::isNormalReversed() const {
  return m_normalReversed;
}

// Parameters alone do not prove that the point lies on the surface, so they are checked against
// both ranges and evaluated again. param is filled in even when the answer is false.
bool spl_sur_ExternalImpl::isOn(const OdGePoint3d& point, OdGePoint2d& param,
                                const OdGeTol& tol) const {
  param = paramOf(point, tol);
  const Rot_spl_sur& surface = held();
  return surface.rangeU().contains(param.x) && surface.rangeV().contains(param.y) &&
         evalPoint(param).isEqualTo(point, tol);
}

OdGePoint3d spl_sur_ExternalImpl::closestPointTo(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("ACIS::spl_sur_ExternalImpl::closestPointTo");
  return OdGePoint3d(0.0, 0.0, 0.0);
}

double spl_sur_ExternalImpl::distanceTo(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("ACIS::spl_sur_ExternalImpl::distanceTo");
  return -1.0;
}

// Affects only the normal from evalPoint(); the derivatives keep their directions.
void spl_sur_ExternalImpl::reverseNormal() {
  m_normalReversed = !m_normalReversed;
}

void spl_sur_ExternalImpl::getClosestPointTo(const OdGePoint3d&, OdGePointOnSurface&,
                                             const OdGeTol&) const {
  notImplemented("ACIS::spl_sur_ExternalImpl::getClosestPointTo");
}

OdGeEntityKind spl_sur_ExternalImpl::type() const {
  return kExternalSurface;
}

bool spl_sur_ExternalImpl::isNurbs() const {
  return false;
}

bool spl_sur_ExternalImpl::isDefined() const {
  return m_surface != nullptr;
}

bool spl_sur_ExternalImpl::isNativeSurface(OdGeSurface*&) const {
  return false;
}

// surfaceDef must point to a Rot_spl_sur, as the cast from void* checks nothing. With makeCopy
// false the surface is only borrowed and must outlive the adapter.
void spl_sur_ExternalImpl::set(void* surfaceDef, OdInt32, bool makeCopy) {
  if (makeCopy)
    notImplemented("ACIS::spl_sur_ExternalImpl::set");
  const auto* surface = static_cast<const Rot_spl_sur*>(surfaceDef);
  // The profile curve belongs to the surface it was made from.
  if (surface != m_surface)
    m_profileCurve.reset();
  m_surface = surface;
  m_ownsSurface = makeCopy;
}

void spl_sur_ExternalImpl::setToOwnSurface() {
  if (!m_ownsSurface)
    set(const_cast<Rot_spl_sur*>(m_surface), 0, true);
}

// The new adapter points at the same surface and makes its own profile curve when first needed.
OdIGeExternalSurface* spl_sur_ExternalImpl::copy() const {
  auto adapter = std::make_unique<spl_sur_ExternalImpl>();
  adapter->set(const_cast<Rot_spl_sur*>(m_surface), 0, m_ownsSurface);
  adapter->m_normalReversed = m_normalReversed;
  return adapter.release();
}

spl_sur_ExternalImpl& spl_sur_ExternalImpl::operator=(const OdIGeExternalSurface& other) {
  const auto* adapter = dynamic_cast<const spl_sur_ExternalImpl*>(&other);
  if (adapter == nullptr) {
    notImplemented("ACIS::spl_sur_ExternalImpl::operator =");
    return *this;
  }
  if (adapter != this) {
    set(const_cast<Rot_spl_sur*>(adapter->m_surface), 0, adapter->m_ownsSurface);
    m_normalReversed = adapter->m_normalReversed;
  }
  return *this;
}

OdGeSurface* Rot_spl_sur::makeGeSurface() const {
  // Without a profile that gives a curve the revolution cannot be evaluated: the spline
  // definition then offers the approximation instead.
  if (!profile)
    return nullptr;
  // The curve is made only to learn whether it can be, and is dropped at once. An exception of
  // either kind counts as having no curve.
  try {
    if (!std::unique_ptr<OdGeCurve3d>(profile->createGeCurve(rangeU())))
      return nullptr;
  } catch (const OdError&) {
    return nullptr;
  } catch (const ABException&) {
    return nullptr;
  }
  // The adapter borrows this object, and so does the copy in the wrapper, so the returned surface
  // must not be used once this Rot_spl_sur is gone.
  spl_sur_ExternalImpl adapter;
  adapter.set(const_cast<Rot_spl_sur*>(this), 0, false);
  OdIGeExtSurface* modeler = &adapter;
  // The wrapper keeps the adapter's copy.
  return new OdGeExternalSurface(modeler, kExternalModelerSurface, true);
}

} // namespace ACIS
