/*
 * Gives the 2d handle its behaviour and the implementation class its fallbacks. A public call goes
 * straight to the object behind m_pImpl; the handle adds the ownership rules, so copying
 * duplicates that object and destruction deletes it. On the implementation side, translate,
 * rotate, mirror and scale each build a matrix and end in transformBy. The base copy, transformBy
 * and isOn have no general answer: they report themselves with the object's kind and, if the
 * report returns, give a neutral result.
 */
#include "geometry/entities/OdGeEntity2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/internal/OdGeEntity2dImpl.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <memory>

namespace {

// A copy of the source's implementation for a new public object. A hook that lets a missing copy
// return leaves nothing to hold, so the construction fails with code 3.
OdGeEntity2dImpl* copyForNewObject(const OdGeEntity2dImpl* source) {
  // A null source takes the same path as a failed copy, so both end in the throw and no handle is
  // built around null here.
  OdGeEntity2dImpl* copied = source ? source->copy() : nullptr;
  if (!copied)
    throw OdError(eNotImplementedYet);
  return copied;
}

} // namespace

// OdGeEntity2dImpl

bool OdGeEntity2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEntity2d;
}

OdGeEntityKind OdGeEntity2dImpl::type() const {
  return kEntity2d;
}

OdGeEntity2dImpl* OdGeEntity2dImpl::copy() const {
  notImplemented("OdGeEntity2dImpl::copy");
  return nullptr;
}

// By default two objects count as different, and unlike the neighbouring fallbacks this one does
// not report.
bool OdGeEntity2dImpl::isEqualTo(const OdGeEntity2dImpl&, const OdGeTol&) const {
  return false;
}

OdGeEntity2dImpl& OdGeEntity2dImpl::transformBy(const OdGeMatrix2d&) {
  notImplemented("OdGeEntity2dImpl::transformBy");
  // Reached only when the report returns; the object is then unchanged.
  return *this;
}

OdGeEntity2dImpl& OdGeEntity2dImpl::translateBy(const OdGeVector2d& vector) {
  return transformBy(OdGeMatrix2d::translation(vector));
}

OdGeEntity2dImpl& OdGeEntity2dImpl::rotateBy(double angle, const OdGePoint2d& centre) {
  return transformBy(OdGeMatrix2d::rotation(angle, centre));
}

OdGeEntity2dImpl& OdGeEntity2dImpl::mirror(const OdGeLine2d& line) {
  return transformBy(OdGeMatrix2d::mirroring(line));
}

OdGeEntity2dImpl& OdGeEntity2dImpl::scaleBy(double factor, const OdGePoint2d& centre) {
  return transformBy(OdGeMatrix2d::scaling(factor, centre));
}

bool OdGeEntity2dImpl::isOn(const OdGePoint2d&, const OdGeTol&) const {
  notImplemented("OdGeEntity2dImpl::isOn");
  return false;
}

void OdGeEntity2dImpl::notImplemented(const char* method) const {
  odgeReportNotImplemented(method, type());
}

// OdGeEntity2d

OdGeEntity2d::OdGeEntity2d(const OdGeEntity2d& source)
    : m_pImpl(copyForNewObject(source.m_pImpl)) {}

OdGeEntity2d::~OdGeEntity2d() {
  delete m_pImpl;
}

OdGeEntity2d& OdGeEntity2d::operator=(const OdGeEntity2d& entity) {
  // The copy is made before anything is deleted, so assigning an object to itself works and a
  // throw from copy leaves this object as it was.
  OdGeEntity2dImpl* copied = entity.m_pImpl->copy();
  // A missing copy whose report returned: keep what this object holds rather than hold nothing.
  if (!copied)
    return *this;
  // If copy hands back the very object held here, it must survive, because it is stored again
  // below.
  if (m_pImpl != copied)
    delete m_pImpl;
  m_pImpl = copied;
  return *this;
}

bool OdGeEntity2d::isKindOf(OdGeEntityKind kind) const {
  return m_pImpl->isKindOf(kind);
}

OdGeEntityKind OdGeEntity2d::type() const {
  return m_pImpl->type();
}

OdGeEntity2d* OdGeEntity2d::copy() const {
  // The guard owns the copy until the new handle exists, so a failed allocation of the handle
  // frees it. Ownership passes at release; without that call both the guard and the handle would
  // delete it.
  std::unique_ptr<OdGeEntity2dImpl> copied(m_pImpl->copy());
  if (!copied)
    return nullptr;
  auto* entity = new OdGeEntity2d(copied.get());
  copied.release();
  return entity;
}

bool OdGeEntity2d::isEqualTo(const OdGeEntity2d& other, const OdGeTol& tol) const {
  // Differing kinds stop here, so the implementation compares itself only with an object that
  // reports the same kind.
  if (type() != other.type())
    return false;
  return m_pImpl->isEqualTo(*other.m_pImpl, tol);
}

OdGeEntity2d& OdGeEntity2d::transformBy(const OdGeMatrix2d& matrix) {
  m_pImpl->transformBy(matrix);
  return *this;
}

OdGeEntity2d& OdGeEntity2d::translateBy(const OdGeVector2d& vector) {
  m_pImpl->translateBy(vector);
  return *this;
}

OdGeEntity2d& OdGeEntity2d::rotateBy(double angle, const OdGePoint2d& centre) {
  m_pImpl->rotateBy(angle, centre);
  return *this;
}

OdGeEntity2d& OdGeEntity2d::mirror(const OdGeLine2d& line) {
  m_pImpl->mirror(line);
  return *this;
}

OdGeEntity2d& OdGeEntity2d::scaleBy(double factor, const OdGePoint2d& centre) {
  m_pImpl->scaleBy(factor, centre);
  return *this;
}

bool OdGeEntity2d::isOn(const OdGePoint2d& point, const OdGeTol& tol) const {
  return m_pImpl->isOn(point, tol);
}
