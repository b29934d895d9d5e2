/*
 * Connects 3d handles to the implementation objects they own and supplies the base class's default
 * answers. A handle forwards each operation through m_pImpl, and the modifying ones return the
 * handle so that calls can be chained. The four special transformations are reduced to a matrix
 * and passed to transformBy. Where the base has no geometry to work with, it reports the method
 * and kind first, then returns null, false or the unchanged object if the report lets it continue.
 */
#include "geometry/entities/OdGeEntity3d.h"

#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/internal/OdGeEntity3dImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <memory>

namespace {

// A copy of the source's implementation for a new public object. A hook that lets a missing copy
// return leaves nothing to hold, so the construction fails with code 3.
OdGeEntity3dImpl* copyForNewObject(const OdGeEntity3dImpl* source) {
  // Null in gives null out, which the check below turns into the same error as a copy that could
  // not be made.
  OdGeEntity3dImpl* copied = source ? source->copy() : nullptr;
  if (!copied)
    throw OdError(eNotImplementedYet);
  return copied;
}

} // namespace

// OdGeEntity3dImpl

bool OdGeEntity3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEntity3d;
}

OdGeEntityKind OdGeEntity3dImpl::type() const {
  return kEntity3d;
}

OdGeEntity3dImpl* OdGeEntity3dImpl::copy() const {
  notImplemented("OdGeEntity3dImpl::copy");
  return nullptr;
}

bool OdGeEntity3dImpl::isEqualTo(const OdGeEntity3dImpl&, const OdGeTol&) const {
  // The report comes before the answer, so an unsupported comparison does not pass silently for
  // two unequal objects.
  notImplemented("OdGeEntity3dImpl::isEqualTo");
  return false;
}

OdGeEntity3dImpl& OdGeEntity3dImpl::transformBy(const OdGeMatrix3d&) {
  notImplemented("OdGeEntity3dImpl::transformBy");
  return *this;
}

OdGeEntity3dImpl& OdGeEntity3dImpl::translateBy(const OdGeVector3d& vector) {
  // If transformBy is still the fallback, the report names transformBy and not the method that was
  // called; the same holds for rotateBy, mirror and scaleBy.
  return transformBy(OdGeMatrix3d::translation(vector));
}

OdGeEntity3dImpl& OdGeEntity3dImpl::rotateBy(double angle, const OdGeVector3d& axis,
                                             const OdGePoint3d& centre) {
  return transformBy(OdGeMatrix3d::rotation(angle, axis, centre));
}

OdGeEntity3dImpl& OdGeEntity3dImpl::mirror(const OdGePlane& plane) {
  return transformBy(OdGeMatrix3d::mirroring(plane));
}

OdGeEntity3dImpl& OdGeEntity3dImpl::scaleBy(double factor, const OdGePoint3d& centre) {
  return transformBy(OdGeMatrix3d::scaling(factor, centre));
}

bool OdGeEntity3dImpl::isOn(const OdGePoint3d&, const OdGeTol&) const {
  notImplemented("OdGeEntity3dImpl::isOn");
  return false;
}

void OdGeEntity3dImpl::notImplemented(const char* method) const {
  // The kind is asked of this object at the time of the call, so the report carries it beside the
  // method name.
  odgeReportNotImplemented(method, type());
}

// OdGeEntity3d

OdGeEntity3d::OdGeEntity3d(const OdGeEntity3d& source)
    : m_pImpl(copyForNewObject(source.m_pImpl)) {}

OdGeEntity3d::~OdGeEntity3d() {
  delete m_pImpl;
}

OdGeEntity3d& OdGeEntity3d::operator=(const OdGeEntity3d& entity) {
  // Copying first keeps the old implementation intact if copy throws, and keeps the source alive
  // when both sides are the same object.
  OdGeEntity3dImpl* copied = entity.m_pImpl->copy();
  // A missing copy whose report returned: keep what this object holds rather than hold nothing.
  if (!copied)
    return *this;
  // Guards against deleting an object that is about to be stored as the new implementation.
  if (m_pImpl != copied)
    delete m_pImpl;
  m_pImpl = copied;
  return *this;
}

bool OdGeEntity3d::isKindOf(OdGeEntityKind kind) const {
  return m_pImpl->isKindOf(kind);
}

OdGeEntityKind OdGeEntity3d::type() const {
  return m_pImpl->type();
}

OdGeEntity3d* OdGeEntity3d::copy() const {
  // Held by a guard because allocating the handle can throw. The new handle is a plain
  // OdGeEntity3d whatever this object's class; its kind comes from the implementation it holds.
  std::unique_ptr<OdGeEntity3dImpl> copied(m_pImpl->copy());
  if (!copied)
    return nullptr;
  auto* entity = new OdGeEntity3d(copied.get());
  copied.release();
  return entity;
}

bool OdGeEntity3d::isEqualTo(const OdGeEntity3d& other, const OdGeTol& tol) const {
  // The kinds must match before the implementations meet, so isEqualTo below can rely on its
  // argument having the same kind.
  if (type() != other.type())
    return false;
  return m_pImpl->isEqualTo(*other.m_pImpl, tol);
}

OdGeEntity3d& OdGeEntity3d::transformBy(const OdGeMatrix3d& matrix) {
  m_pImpl->transformBy(matrix);
  return *this;
}

OdGeEntity3d& OdGeEntity3d::translateBy(const OdGeVector3d& vector) {
  m_pImpl->translateBy(vector);
  return *this;
}

OdGeEntity3d& OdGeEntity3d::rotateBy(double angle, const OdGeVector3d& axis,
                                     const OdGePoint3d& centre) {
  m_pImpl->rotateBy(angle, axis, centre);
  return *this;
}

OdGeEntity3d& OdGeEntity3d::mirror(const OdGePlane& plane) {
  m_pImpl->mirror(plane);
  return *this;
}

OdGeEntity3d& OdGeEntity3d::scaleBy(double factor, const OdGePoint3d& centre) {
  m_pImpl->scaleBy(factor, centre);
  return *this;
}

bool OdGeEntity3d::isOn(const OdGePoint3d& point, const OdGeTol& tol) const {
  return m_pImpl->isOn(point, tol);
}
