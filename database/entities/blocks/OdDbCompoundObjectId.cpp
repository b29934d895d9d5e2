/*
 * Stores an object's identity as a path of ids, block references first and the object last, and
 * turns that path into a placement matrix. A handle owns one implementation object, and the path
 * work happens in that implementation. The setters and the two readers fill one element array,
 * which the getters, the comparison, the writers and the transform then use. Each writer emits
 * fields in exactly the order its reader consumes them, so the two must change together. Asking an
 * empty path for ids throws, so fill it first.
 */
#include "database/entities/blocks/OdDbCompoundObjectId.h"

#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbCompoundObjectId, OdRxObject, &OdDbCompoundObjectId::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdDbCompoundObjectIdImpl, OdRxObject, nullptr,
                   .className = u"AcDbImpCompoundObjectId")
OD_RX_DEFINE_CLASS(OdDbImpBlockRefPathObjectId, OdDbCompoundObjectIdImpl,
                   &OdDbImpBlockRefPathObjectId::pseudoConstructor,
                   .className = u"AcDbImpBlockRefPathObjectId")

namespace {

// These values are stored in drawings by dwgOut and dxfOut, so renumbering them would change the
// meaning of saved paths.
constexpr OdUInt8 kSameDatabase = 1;
constexpr OdUInt8 kOtherDatabase = 2;

OdUInt8 locationOf(const OdDbObjectId& id, const OdDbDatabase* database) {
  return id.database() == database ? kSameDatabase : kOtherDatabase;
}

} // namespace

// --- the handle ---

OdRxObjectPtr OdDbCompoundObjectId::pseudoConstructor() {
  return OdRxObjectImpl<OdDbCompoundObjectId>::createObject();
}

OdDbCompoundObjectId::~OdDbCompoundObjectId() {
  setImpl(nullptr);
}

// No reference is added here: the handle takes over the one the caller holds. The early return
// matters because releasing and then storing the same pointer could leave the handle with a
// destroyed object.
void OdDbCompoundObjectId::setImpl(OdDbCompoundObjectIdImpl* impl) noexcept {
  if (impl == m_pImpl)
    return;
  if (m_pImpl)
    m_pImpl->releaseReference();
  m_pImpl = impl;
}

// --- the block-reference path ---

OdRxObjectPtr OdDbImpBlockRefPathObjectId::pseudoConstructor() {
  return OdRxObjectImpl<OdDbImpBlockRefPathObjectId>::createObject();
}

// Order counts, and so do the spare and location bytes: two paths with the same ids but locations
// 1 and 2 are unequal. A null argument or another implementation class fails the cast and gives
// false.
bool OdDbImpBlockRefPathObjectId::isEqualTo(const OdDbCompoundObjectIdImpl* other) const {
  const auto* path = dynamic_cast<const OdDbImpBlockRefPathObjectId*>(other);
  if (!path || path->m_path.length() != m_path.length())
    return false;
  for (unsigned i = 0; i < m_path.length(); ++i) {
    const Element& mine = m_path[i];
    const Element& theirs = path->m_path[i];
    if (mine.id != theirs.id || mine.spare != theirs.spare || mine.location != theirs.location)
      return false;
  }
  return true;
}

OdDbObjectId OdDbImpBlockRefPathObjectId::firstId() const {
  if (m_path.isEmpty())
    throw OdError(eInvalidIndex);
  return m_path[0].id;
}

OdDbObjectId OdDbImpBlockRefPathObjectId::lastId() const {
  if (m_path.isEmpty())
    throw OdError(eInvalidIndex);
  return m_path.last().id;
}

// An empty path counts as simple too, so a true result does not mean that firstId can be called.
bool OdDbImpBlockRefPathObjectId::isSimple() const {
  return m_path.length() < 2;
}

OdResult OdDbImpBlockRefPathObjectId::dwgIn(OdDbDwgFiler* filer) {
  // The value is dropped, but it must be read to reach the count that dwgOut writes after it.
  filer->readInt16();
  const OdInt32 count = filer->readInt32();
  // Elements are added as they are read: a damaged count allocates nothing ahead.
  for (OdInt32 i = 0; i < count; ++i) {
    Element element;
    element.spare = static_cast<OdUInt8>(filer->readInt8());
    element.location = static_cast<OdUInt8>(filer->readInt8());
    element.id = filer->readSoftPointerId();
    m_path.append(element);
  }
  return eOk;
}

void OdDbImpBlockRefPathObjectId::dwgOut(OdDbDwgFiler* filer) const {
  filer->writeInt16(0);
  filer->writeInt32(static_cast<OdInt32>(m_path.length()));
  for (const Element& element : m_path) {
    filer->writeInt8(static_cast<OdInt8>(element.spare));
    filer->writeInt8(static_cast<OdInt8>(element.location));
    filer->writeSoftPointerId(element.id);
  }
}

// Groups must arrive in exactly the order dxfOut writes them. An element is appended only once its
// three groups are read, so after an error the path keeps the complete elements before it.
OdResult OdDbImpBlockRefPathObjectId::dxfIn(OdDbDxfFiler* filer) {
  if (filer->nextItem() != 90)
    return eBadDxfSequence;
  filer->readInt32();
  if (filer->nextItem() != 91)
    return eBadDxfSequence;
  const OdInt32 count = filer->readInt32();
  for (OdInt32 i = 0; i < count; ++i) {
    Element element;
    if (filer->nextItem() != 281)
      return eBadDxfSequence;
    element.spare = static_cast<OdUInt8>(filer->readInt8());
    if (filer->nextItem() != 280)
      return eBadDxfSequence;
    element.location = static_cast<OdUInt8>(filer->readInt8());
    if (filer->nextItem() != 332)
      return eBadDxfSequence;
    element.id = filer->readObjectId();
    m_path.append(element);
  }
  return eOk;
}

void OdDbImpBlockRefPathObjectId::dxfOut(OdDbDxfFiler* filer) const {
  filer->writeInt32(90, 0);
  filer->writeInt32(91, static_cast<OdInt32>(m_path.length()));
  for (const Element& element : m_path) {
    filer->writeInt8(281, static_cast<OdInt8>(element.spare));
    filer->writeInt8(280, static_cast<OdInt8>(element.location));
    filer->writeObjectId(332, element.id);
  }
}

// A path of the same class is copied element by element, locations included, and `database` is
// ignored. Any other class is reduced to its ids, and the locations are worked out again against
// `database`. `other` must not be null.
void OdDbImpBlockRefPathObjectId::copyFrom(const OdDbCompoundObjectIdImpl* other,
                                           OdDbDatabase* database) {
  if (const auto* path = dynamic_cast<const OdDbImpBlockRefPathObjectId*>(other)) {
    m_path = path->m_path;
    return;
  }
  OdArray<OdDbObjectId> ids;
  other->getFullPath(ids);
  setFullPath(ids, database);
}

void OdDbImpBlockRefPathObjectId::setSimple(const OdDbObjectId& id) {
  m_path.clear();
  m_path.append(Element{0, kSameDatabase, id});
}

// With no database given, an object in drawing A and references in A and B give locations 1, 2
// and, for the object, 1.
void OdDbImpBlockRefPathObjectId::setPath(const OdDbObjectId& id,
                                          const OdArray<OdDbObjectId>& references,
                                          OdDbDatabase* database) {
  if (!database)
    database = id.database();
  OdArray<Element> path;
  path.setCapacity(references.length() + 1);
  for (const OdDbObjectId& reference : references)
    path.append(Element{0, locationOf(reference, database), reference});
  path.append(Element{0, kSameDatabase, id});
  m_path = path;
}

void OdDbImpBlockRefPathObjectId::getFullPath(OdArray<OdDbObjectId>& ids) const {
  if (m_path.isEmpty())
    throw OdError(eInvalidIndex);
  ids.clear();
  for (const Element& element : m_path)
    ids.append(element.id);
}

// A one-element path gives an empty list. The check comes before the clear, so the caller's array
// is untouched when this throws.
void OdDbImpBlockRefPathObjectId::getPath(OdArray<OdDbObjectId>& ids) const {
  if (m_path.isEmpty())
    throw OdError(eInvalidIndex);
  ids.clear();
  for (unsigned i = 0; i + 1 < m_path.length(); ++i)
    ids.append(m_path[i].id);
}

// Unlike setPath, the last id is classified like the others: ids from drawings A and B with no
// database give 1 and 2. An empty list is accepted, empties the path and returns 0.
int OdDbImpBlockRefPathObjectId::setFullPath(const OdArray<OdDbObjectId>& ids,
                                             OdDbDatabase* database) {
  if (!database && !ids.isEmpty())
    database = ids[0].database();
  OdArray<Element> path;
  path.setCapacity(ids.length());
  for (const OdDbObjectId& id : ids)
    path.append(Element{0, locationOf(id, database), id});
  m_path = path;
  return static_cast<int>(ids.length());
}

bool OdDbImpBlockRefPathObjectId::remap(const OdDbIdMapping& mapping) {
  bool changed = false;
  for (unsigned i = 0; i < m_path.length(); ++i) {
    OdDbIdPair pair(m_path[i].id);
    // An id the mapping doesn't know, or maps to itself, stays and does not count as a change.
    if (mapping.lookup(pair) && pair.value() != m_path[i].id) {
      m_path[i].id = pair.value();
      changed = true;
    }
  }
  return changed;
}

// The last element is the object itself and is never opened, so a path of fewer than two elements
// gives identity. For references R0 and R1 the result is M1 * M0: a point goes through R0's block
// transform, then R1's. The path therefore runs from the innermost reference outwards.
void OdDbImpBlockRefPathObjectId::getTransform(OdGeMatrix3d& transform) const {
  transform = OdGeMatrix3d::kIdentity;
  for (unsigned i = 0; i + 1 < m_path.length(); ++i) {
    const OdRxObjectPtr object = m_path[i].id.openObjectOrThrow(OdDb::kForRead);
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::castChecked(object.get());
    transform.preMultBy(reference->blockTransform());
  }
}
