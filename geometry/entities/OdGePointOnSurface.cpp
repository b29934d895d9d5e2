/*
 * Describes a point on a surface by a pointer to the surface and a (u, v) pair, and evaluates the
 * surface when the 3d position is requested. The public object forwards to an implementation
 * object obtained through pointImpl. The implementation's longer overloads store the surface, the
 * parameter or both, then call the shortest overload, which does the work from the stored state.
 * For position that is a surface evaluation; for normals, partial derivatives and tangent mappings
 * it is a not-implemented report followed by a default-constructed vector.
 */
#include "geometry/entities/OdGePointOnSurface.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointOnSurfaceImpl.h"
#include "geometry/surfaces/OdGeSurface.h"

ODGE_DEFINE_POOLED(OdGePointOnSurfaceImpl)

namespace {

// Gives mutable access even from a const point, which the copy constructor and the const queries
// need in order to share it with the setters. Const methods must restrict themselves to const
// members.
OdGePointOnSurfaceImpl& pointImpl(const OdGePointOnSurface& point) {
  return OdGeEntityPriv::implAs<OdGePointOnSurfaceImpl>(point, kPointOnSurface);
}

} // namespace

bool OdGePointOnSurfaceImpl::isKindOf(OdGeEntityKind kind) const {
  // Claims its own kind, then defers to the base, so a query for kPointEnt3d is also true.
  return kind == kPointOnSurface || OdGePointEnt3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePointOnSurfaceImpl::type() const {
  return kPointOnSurface;
}

// Equality is decided in parameter space first and on the surfaces second. On a surface that
// closes on itself, two (u, v) pairs for the same location therefore count as different.
bool OdGePointOnSurfaceImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kPointOnSurface)
    return false;
  const auto& point = static_cast<const OdGePointOnSurfaceImpl&>(other);
  // Both coordinates count together as one distance: (0, 0) and (0.3, 0.4) are 0.5 apart, so they
  // fail for an equalPoint of 0.45 although each coordinate differs by less.
  if (m_parameter.distanceTo(point.m_parameter) > tol.equalPoint())
    return false;
  // A point without a surface equals nothing (there is no surface to compare).
  if (!m_surface || !point.m_surface || m_surface->type() != point.m_surface->type())
    return false;
  return m_surface->isEqualTo(*point.m_surface, OdGeContext::tol);
}

// Generic code that sees only a 3d point entity arrives here and gets the same result as point().
OdGePoint3d OdGePointOnSurfaceImpl::point3d() const {
  return point();
}

const OdGeSurface* OdGePointOnSurfaceImpl::surface() const {
  return m_surface;
}

OdGePoint2d OdGePointOnSurfaceImpl::parameter() const {
  return m_parameter;
}

// Replaces the stored surface and parameter for good, not just for this evaluation; a later
// point() uses the new pair.
OdGePoint3d OdGePointOnSurfaceImpl::point(const OdGeSurface& surface, const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return point();
}

OdGePoint3d OdGePointOnSurfaceImpl::point(const OdGePoint2d& param) {
  m_parameter = param;
  return point();
}

OdGePoint3d OdGePointOnSurfaceImpl::point() const {
  // This check protects the dereference below. The origin is a placeholder, indistinguishable from
  // a true point at the origin, so test surface() when that matters.
  if (!m_surface) {
    OdGeContext::errorFunc(eNotInitializedYet);
    return OdGePoint3d::kOrigin;
  }
  return m_surface->evalPoint(m_parameter);
}

// The surface and parameter remain set even if the report in the plain overload throws.
OdGeVector3d OdGePointOnSurfaceImpl::normal(const OdGeSurface& surface, const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return normal();
}

OdGeVector3d OdGePointOnSurfaceImpl::normal(const OdGePoint2d& param) {
  m_parameter = param;
  return normal();
}

// Both storing overloads end here, so an implementation of the normal needs to be written only
// once and can rely on m_surface and m_parameter. It would still have to handle a null surface, as
// point() does.
OdGeVector3d OdGePointOnSurfaceImpl::normal() const {
  notImplemented("OdGePointOnSurfaceImpl::normal");
  return OdGeVector3d();
}

OdGeVector3d OdGePointOnSurfaceImpl::uDeriv(int order, const OdGeSurface& surface,
                                            const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return uDeriv(order);
}

OdGeVector3d OdGePointOnSurfaceImpl::uDeriv(int order, const OdGePoint2d& param) {
  m_parameter = param;
  return uDeriv(order);
}

// The order is not examined, so an unusual value such as 0 or a negative one gets the same report
// as 1.
OdGeVector3d OdGePointOnSurfaceImpl::uDeriv(int) const {
  notImplemented("OdGePointOnSurfaceImpl::uDeriv");
  return OdGeVector3d();
}

// Follows the same store-then-compute order as uDeriv; storing after the call would compute from
// the previous surface and parameter.
OdGeVector3d OdGePointOnSurfaceImpl::vDeriv(int order, const OdGeSurface& surface,
                                            const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return vDeriv(order);
}

OdGeVector3d OdGePointOnSurfaceImpl::vDeriv(int order, const OdGePoint2d& param) {
  m_parameter = param;
  return vDeriv(order);
}

OdGeVector3d OdGePointOnSurfaceImpl::vDeriv(int) const {
  notImplemented("OdGePointOnSurfaceImpl::vDeriv");
  return OdGeVector3d();
}

OdGeVector3d OdGePointOnSurfaceImpl::mixedPartial(const OdGeSurface& surface,
                                                  const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return mixedPartial();
}

OdGeVector3d OdGePointOnSurfaceImpl::mixedPartial(const OdGePoint2d& param) {
  m_parameter = param;
  return mixedPartial();
}

// Takes no order, unlike uDeriv and vDeriv, and depends only on the stored surface and parameter.
OdGeVector3d OdGePointOnSurfaceImpl::mixedPartial() const {
  notImplemented("OdGePointOnSurfaceImpl::mixedPartial");
  return OdGeVector3d();
}

// The vector is passed through and not stored, whereas the surface and parameter persist, so
// several vectors can be mapped at one point with the short overload.
OdGeVector3d OdGePointOnSurfaceImpl::tangentVector(const OdGeVector2d& vector,
                                                   const OdGeSurface& surface,
                                                   const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return tangentVector(vector);
}

OdGeVector3d OdGePointOnSurfaceImpl::tangentVector(const OdGeVector2d& vector,
                                                   const OdGePoint2d& param) {
  m_parameter = param;
  return tangentVector(vector);
}

OdGeVector3d OdGePointOnSurfaceImpl::tangentVector(const OdGeVector2d&) const {
  notImplemented("OdGePointOnSurfaceImpl::tangentVector");
  return OdGeVector3d();
}

// Goes the opposite way to tangentVector, from a 3d vector to a 2d one, with the same lasting
// change of surface and parameter.
OdGeVector2d OdGePointOnSurfaceImpl::inverseTangentVector(const OdGeVector3d& vector,
                                                          const OdGeSurface& surface,
                                                          const OdGePoint2d& param) {
  m_surface = &surface;
  m_parameter = param;
  return inverseTangentVector(vector);
}

OdGeVector2d OdGePointOnSurfaceImpl::inverseTangentVector(const OdGeVector3d& vector,
                                                          const OdGePoint2d& param) {
  m_parameter = param;
  return inverseTangentVector(vector);
}

// The input vector is ignored, so the returned vector says nothing about it; it is reached only if
// the report returns.
OdGeVector2d OdGePointOnSurfaceImpl::inverseTangentVector(const OdGeVector3d&) const {
  notImplemented("OdGePointOnSurfaceImpl::inverseTangentVector");
  return OdGeVector2d();
}

// Keeps the address and not a copy. The parameter is left alone and is not checked against the new
// surface.
OdGePointOnSurfaceImpl& OdGePointOnSurfaceImpl::setSurface(const OdGeSurface& surface) {
  m_surface = &surface;
  return *this;
}

OdGePointOnSurfaceImpl& OdGePointOnSurfaceImpl::setParameter(const OdGePoint2d& param) {
  m_parameter = param;
  return *this;
}

// OdGePointOnSurface

OdGePointOnSurface::OdGePointOnSurface() : OdGePointEnt3d(new OdGePointOnSurfaceImpl()) {}

OdGePointOnSurface::OdGePointOnSurface(const OdGeSurface& surface, const OdGePoint2d& param)
    : OdGePointEnt3d(new OdGePointOnSurfaceImpl(&surface, param)) {}

// The copy has its own implementation object, so later setter calls on either point leave the
// other unchanged.
OdGePointOnSurface::OdGePointOnSurface(const OdGePointOnSurface& source)
    : OdGePointEnt3d(new OdGePointOnSurfaceImpl(pointImpl(source))) {}

OdGePointOnSurface& OdGePointOnSurface::operator=(const OdGePointOnSurface& source) {
  // The lambda copies the whole implementation state in one assignment, so the surface pointer and
  // its parameter stay matched. Both points then refer to the same surface object.
  assignTyped(source, kPointOnSurface, [&] { pointImpl(*this) = pointImpl(source); });
  return *this;
}

const OdGeSurface* OdGePointOnSurface::surface() const {
  return pointImpl(*this).surface();
}

OdGePoint2d OdGePointOnSurface::parameter() const {
  return pointImpl(*this).parameter();
}

OdGePoint3d OdGePointOnSurface::point() const {
  return pointImpl(*this).point();
}

OdGePoint3d OdGePointOnSurface::point(const OdGePoint2d& param) {
  return pointImpl(*this).point(param);
}

OdGePoint3d OdGePointOnSurface::point(const OdGeSurface& surface, const OdGePoint2d& param) {
  return pointImpl(*this).point(surface, param);
}

// The public class has no overload that takes a surface or parameter here, so a caller chooses the
// place beforehand with setSurface and setParameter. The same holds for the derivative and tangent
// queries below.
OdGeVector3d OdGePointOnSurface::normal() const {
  return pointImpl(*this).normal();
}

OdGeVector3d OdGePointOnSurface::uDeriv(int order) const {
  return pointImpl(*this).uDeriv(order);
}

OdGeVector3d OdGePointOnSurface::vDeriv(int order) const {
  return pointImpl(*this).vDeriv(order);
}

OdGeVector3d OdGePointOnSurface::mixedPartial() const {
  return pointImpl(*this).mixedPartial();
}

OdGeVector3d OdGePointOnSurface::tangentVector(const OdGeVector2d& vector) const {
  return pointImpl(*this).tangentVector(vector);
}

OdGeVector2d OdGePointOnSurface::inverseTangentVector(const OdGeVector3d& vector) const {
  return pointImpl(*this).inverseTangentVector(vector);
}

OdGePointOnSurface& OdGePointOnSurface::setSurface(const OdGeSurface& surface) {
  pointImpl(*this).setSurface(surface);
  return *this;
}

// Returns the public object, not the implementation, so calls can be chained, as in
// setSurface(s).setParameter(p).point().
OdGePointOnSurface& OdGePointOnSurface::setParameter(const OdGePoint2d& param) {
  pointImpl(*this).setParameter(param);
  return *this;
}
