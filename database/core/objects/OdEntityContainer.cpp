/*
 * Keeps the ordered list of entities that an owner object holds, and files, copies and audits it.
 * The list has three states: a pending chain known only by its first and last ids, a list of ids,
 * or, for an owner outside a database, a list of entity pointers with a reference held on each.
 * m_bHoldsIds tells the last two apart. Adding an entity or removing one by id first turns a
 * pending chain into ids, by following the entities' links forwards and, after a break, backwards
 * from the recorded last one. makeDbResident turns held pointers into ids once the owner is in a
 * database.
 */
#include "database/core/objects/OdEntityContainer.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using List = OdDbObjectIdLinkedArray;
using PointerIterator = OdDbNonDBROObjectIteratorImpl;

// The stubs a walk has met: open addressing with linear probing in one array, at most half full,
// so that a chain of a million entities costs a few allocations rather than one a stub.
class StubSet {
public:
  // False when the stub is in the set already.
  bool insert(OdDbStub* stub) {
    // Null marks a free slot in the array, so a null stub is kept in a flag of its own: the first
    // one returns true, later ones false.
    if (!stub)
      return !std::exchange(m_bHasNull, true);
    // Grows before the new stub would take the array past half full. With 64 slots the 32nd stub
    // still fits (32 * 2 is not above 64), and the 33rd makes it grow to 128. The empty array of a
    // new set grows to 64 here, so slotOf never runs without slots.
    if ((m_nCount + 1) * 2 > m_slots.size())
      grow();
    std::size_t at = slotOf(stub);
    // The mask wraps the index because the size is a power of two, and the loop ends because at
    // least half of the slots are free.
    for (; m_slots[at]; at = (at + 1) & (m_slots.size() - 1)) {
      if (m_slots[at] == stub)
        return false;
    }
    m_slots[at] = stub;
    ++m_nCount;
    return true;
  }

private:
  // Takes the top m_nBits bits of the product as the index: with 6 bits the shift is 58 and the
  // result lies in 0 to 63. The first grow sets 6 bits, so the shift stays below the width of the
  // 64-bit product.
  std::size_t slotOf(const OdDbStub* stub) const noexcept {
    return std::size_t((reinterpret_cast<std::uintptr_t>(stub) * 0x9E3779B97F4A7C15ull) >>
                       (64 - m_nBits));
  }
  void grow() {
    std::vector<OdDbStub*> slots = std::move(m_slots);
    m_nBits = slots.empty() ? 6 : m_nBits + 1;
    m_slots.assign(std::size_t(1) << m_nBits, nullptr);
    // insert counts every stub again as it is put back, so the count starts over. The doubled
    // array is less than half full with the old stubs, so these calls do not grow it again.
    m_nCount = 0;
    for (OdDbStub* stub : slots) {
      if (stub)
        insert(stub);
    }
  }

  std::vector<OdDbStub*> m_slots;
  std::size_t m_nCount = 0;
  int m_nBits = 0;
  bool m_bHasNull = false;
};

// Compares the stub values without looking at what they refer to, so it also serves entries that
// stand for held pointers rather than ids.
bool sameEntry(const OdDbObjectId& entry, const OdDbObjectId& value) {
  return entry.stub() == value.stub();
}

void warnHost(OdDbDatabase* database, OdResult code, const OdDbObjectId& id) {
  if (OdDbHostAppServices* services = database ? database->appServices() : nullptr)
    services->warning(code, id);
}

// Opens a chain entity for its links; null when it does not open. A non-entity throws unless
// `tolerant`, where it ends the walk like a failed open.
OdDbObjectPtr openChainEntity(const OdDbObjectId& id, bool tolerant) {
  try {
    // Erased entities are opened too, because the walk needs their links to reach the entities
    // after them. The class check below throws inside the try, so the tolerant case turns it into
    // null like a failed open.
    OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (!object.isNull() && !oddbIsEntity(object.get()))
      throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbObject::classDescriptor());
    return object;
  } catch (const OdError&) {
    if (!tolerant)
      throw;
    return OdDbObjectPtr();
  }
}

} // namespace

OdEntityContainer::~OdEntityContainer() {
  // The references have to be given up while the list still has its entries, and the cached
  // iterator goes before the list it walks is cleared.
  releaseEntityPointers();
  m_pCachedIterator.release();
  clear();
}

OdDbObjectId OdEntityContainer::ownerId() const {
  return ownerImpl()->objectId();
}

OdDbDatabase* OdEntityContainer::ownerDatabase() const {
  return ownerImpl()->database();
}

// --- list operations ---

OdDbObjectIteratorPtr OdEntityContainer::newIterator(bool atBeginning, bool skipErased) const {
  OdDbObjectIteratorPtr iterator;
  // A pending chain is tested first, since its entities are not in the list yet. It is walked by
  // its ends without being converted.
  if (hasPendingChain())
    iterator = OdDbAc15ListObjectIteratorImpl::createObject(m_firstChainId, m_lastChainId);
  else if (m_bHoldsIds)
    iterator = OdDbObjectIteratorImpl::createObject(this);
  else
    iterator = PointerIterator::createObject(this);
  iterator->start(atBeginning, skipErased);
  return iterator;
}

// A non-resident owner may hold only pointers, so it refuses to add to a list that already has
// ids. An empty list passes whatever its flag says. The test has to come before adoptEntity, which
// clears m_bHoldsIds.
void OdEntityContainer::checkCanAdd() const {
  if (!ownerImpl()->isResident() && m_bHoldsIds && size())
    throw OdError(eObjectNotInDatabase);
}

// Makes the entity belong to this owner and returns the value to store in the list: an id for a
// resident owner, otherwise an entry that encodes the pointer. It does not touch the list's
// entries, so when it throws the caller has inserted nothing.
OdDbObjectId OdEntityContainer::adoptEntity(OdDbObject* entity) {
  if (!entity)
    throw OdError(eNullObjectPointer);
  if (!isAllowedEntityClass(entity->getRxClass()))
    throw OdError(eIllegalEntityType);
  const OdDbObjectId value = entity->objectId();
  OdDbObjectImpl* owner = ownerImpl();
  if (owner->isResident()) {
    const OdDbObjectId ownerObjectId = owner->objectId();
    if (value.isNull())
      return owner->database()->addObject(entity, ownerObjectId);
    const OdDbObjectId currentOwner = entity->ownerId();
    // An entity that has an id but no owner, or has state flag 2 set, is taken over through the
    // normal write path. One that another object owns is refused, except during loading, where the
    // owner is set directly in the implementation object without opening the entity for write.
    if (currentOwner.isNull() || entity->hasStateFlag2()) {
      entity->upgradeToWrite();
      entity->setOwnerId(ownerObjectId);
    } else if (currentOwner != ownerObjectId) {
      if (!OdDbDatabaseImpl::isLoading(owner->database()))
        throw OdError(eAlreadyInDatabase);
      OdDbObjectImpl::getImpl(entity)->setOwnerId(ownerObjectId);
    }
    return value;
  }
  // An entity that already has an id cannot join an owner that is outside a database.
  if (!value.isNull())
    throw OdError(eOwnerNotInDatabase);
  // The list's own reference. releaseEntityPointers, removeHeldEntity or makeDbResident gives it
  // up later.
  entity->addReference();
  m_bHoldsIds = false;
  return PointerIterator::entryOf(entity);
}

OdDbObjectId OdEntityContainer::appendEntity(OdDbObject* entity) {
  convertChainToList();
  checkCanAdd();
  const OdDbObjectId value = adoptEntity(entity);
  insertAt(end(), value);
  // For a non-resident owner the stored value is an encoded pointer and not a usable id, so the
  // caller gets a null id.
  return ownerImpl()->isResident() ? value : OdDbObjectId();
}

// Inserts behind `after`, or at the front when `after` is null. The position is looked up before
// the entity is adopted, so a wrong `after` throws while the entity is still unchanged.
OdDbObjectId OdEntityContainer::insertEntity(const OdDbObject* after, OdDbObject* entity) {
  convertChainToList();
  checkCanAdd();
  const bool resident = ownerImpl()->isResident();
  Position position = begin();
  if (after) {
    const OdDbObjectId afterId = after->objectId();
    if (resident && afterId.isNull())
      throw OdError(eObjectNotInDatabase);
    if (!resident && !afterId.isNull())
      throw OdError(eOwnerNotInDatabase);
    // The value searched for must have the form the list holds: an id for a resident owner, the
    // encoded pointer otherwise.
    const OdDbObjectId wanted =
        resident ? afterId : PointerIterator::entryOf(const_cast<OdDbObject*>(after));
    position = find(wanted, sameEntry);
    if (!isDone(position))
      moveForward(position);
  }
  const OdDbObjectId value = adoptEntity(entity);
  insertAt(position, value);
  dropCachedIterator();
  return resident ? value : OdDbObjectId();
}

OdDbObjectId OdEntityContainer::removeEntity(const OdDbObjectId& id) {
  convertChainToList();
  // Dropped before the removal, because the cached iterator may stand on the entry that goes away.
  dropCachedIterator();
  const Position position = m_bHoldsIds ? find(id) : find(id, sameEntry);
  if (isDone(position))
    throw OdError(eInvalidIndex);
  return removeAt(position);
}

OdDbObjectId OdEntityContainer::removeLastEntity() {
  convertChainToList();
  dropCachedIterator();
  return removeLast();
}

bool OdEntityContainer::removeHeldEntity(OdDbObject* entity) {
  if (!entity || m_bHoldsIds)
    return false;
  dropCachedIterator();
  const Position position = find(PointerIterator::entryOf(entity), sameEntry);
  if (isDone(position))
    return false;
  // The entry leaves the list before the reference is released, since the release may destroy the
  // entity and the list must not still point to it.
  removeAt(position);
  entity->releaseReference();
  return true;
}

// While a chain is pending this is its recorded first id, returned without a test for erased. From
// the list it is the first entry that is not erased; a list of pointers has no ids and gives null.
OdDbObjectId OdEntityContainer::firstEntityId() const {
  if (hasPendingChain())
    return m_firstChainId;
  if (!ownerImpl()->isResident() || !m_bHoldsIds)
    return OdDbObjectId();
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    if (!at(position).isErased())
      return at(position);
  }
  return OdDbObjectId();
}

// Gives up the references but leaves the entries in the list. They must not be read as pointers
// afterwards, so a caller clears or overwrites them, as removeAll and readAllIds do. For a list of
// ids it changes nothing.
void OdEntityContainer::releaseEntityPointers() {
  if (!m_bHoldsIds) {
    for (Position position = begin(); !isDone(position); moveForward(position)) {
      if (OdDbObject* entity = PointerIterator::objectOf(at(position)))
        entity->releaseReference();
    }
  }
  m_bHoldsIds = true;
}

// Forgets the entities without erasing them. The references are released before clear, because the
// release walks the entries.
void OdEntityContainer::removeAll() {
  dropCachedIterator();
  m_firstChainId.setNull();
  m_lastChainId.setNull();
  releaseEntityPointers();
  clear();
}

// Replaces the content with clones of the source's entities, leaving out erased ones and those
// that do not open. A null source leaves this container as it is. Each clone goes through
// appendEntity, so it is added to the database or held by pointer, as this owner requires.
void OdEntityContainer::copyFrom(const OdEntityContainer* source) {
  if (!source)
    return;
  removeAll();
  const_cast<OdEntityContainer*>(source)->convertChainToList();
  for (OdDbObjectIteratorPtr it = source->newIterator(true, true); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    if (entity.isNull())
      continue;
    const OdRxObjectPtr copy = entity->cloneObject();
    auto* clone = dynamic_cast<OdDbObject*>(copy.get());
    if (!clone || !oddbIsEntity(clone))
      throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->getRxClass(),
                                       OdDbObject::classDescriptor());
    appendEntity(clone);
  }
}

void OdEntityContainer::makeDbResident() {
  OdDbObjectImpl* owner = ownerImpl();
  // A list of ids needs no conversion. Only its first entry is compared with the owner's database;
  // an empty list passes.
  if (m_bHoldsIds) {
    if (!size())
      return;
    const OdDbObjectId first = at(begin());
    if (!first.isNull() && first.database() != owner->database())
      throw OdError(eIllegalReplacement);
    return;
  }
  const OdDbObjectId ownerObjectId = owner->objectId();
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    OdDbObject* entity = PointerIterator::objectOf(at(position));
    if (!entity)
      continue;
    OdDbObjectId id = entity->objectId();
    // An entity that came by an id since it was added only gets its owner set; one without an id
    // is added to the owner's database now.
    if (!id.isNull()) {
      entity->upgradeToWrite();
      entity->setOwnerId(ownerObjectId);
    } else {
      id = owner->database()->addObject(entity, ownerObjectId);
      OdDbObjectImpl::getImpl(entity)->clearFlags(OdDbObjectImpl::kNew);
    }
    entity->downgradeToRead();
    // The id replaces the pointer before the list's reference is released, so the entry does not
    // point to an entity that may be gone.
    at(position) = id;
    entity->releaseReference();
  }
  m_bHoldsIds = true;
}

// Returns the id after `id` that is not erased, or the first such id when `id` is null; null at
// the end. With A, erased B and C, a null id gives A, A gives C and C gives null. The cached
// iterator remembers its place, so a caller going through the list in order needs no search at
// each call. Code that changes the list has to drop it.
OdDbObjectId OdEntityContainer::nextEntityId(const OdDbObjectId& id) {
  if (id.isNull()) {
    m_pCachedIterator = newIterator(true, false);
  } else {
    if (m_pCachedIterator.isNull())
      m_pCachedIterator = newIterator(true, false);
    if (m_pCachedIterator->done() || m_pCachedIterator->objectId() != id)
      m_pCachedIterator->seek(id);
    if (!m_pCachedIterator->done())
      m_pCachedIterator->step(true, true);
  }
  while (!m_pCachedIterator->done() && m_pCachedIterator->objectId().isErased())
    m_pCachedIterator->step(true, true);
  return m_pCachedIterator->done() ? OdDbObjectId() : m_pCachedIterator->objectId();
}

void OdEntityContainer::ownerChanged(OdDbObject* newOwner) {
  // Held ids follow through the owner's filing (the owned-object update); held pointers become
  // resident with the owner that now has the id.
  if (newOwner && !m_bHoldsIds && ownerImpl()->isResident())
    makeDbResident();
}

// --- round trip and DXF ---

void OdEntityContainer::composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version) {
  if (holdsNothing())
    return;
  OdDbDatabaseImpl* databaseImpl = ownerImpl()->databaseImpl();
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForWrite, false);
    if (entity.isNull())
      continue;
    entity->convertAfterLoad(format, version, databaseImpl ? databaseImpl->m_pAuditInfo : nullptr);
  }
}

void OdEntityContainer::decomposeForSave(OdDb::SaveType format, OdDb::DwgVersion version) {
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForWrite, false);
    if (entity.isNull())
      continue;
    OdDbObjectImpl::getImpl(entity.get())->decomposeForSave(entity.get(), format, version);
    entity->downgradeToRead();
  }
}

void OdEntityContainer::writeEntitiesDxf(OdDbDxfFiler* filer) const {
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const_cast<OdEntityContainer*>(this)->convertChainToList();
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    if (!entity.isNull())
      entity->writeDxf(filer);
  }
}

// --- DWG filing ---

void OdEntityContainer::dwgOutFields(OdDbDwgFiler* filer) const {
  // The filer decides the layout: files up to kAC1015 get the chain ends and links, later files
  // the ids and their count, undo filers nothing, and the others a count followed by the ids.
  const_cast<OdEntityContainer*>(this)->convertChainToList();
  const OdDb::FilerType kind = filer->filerType();
  if (kind == OdDb::kFileFiler) {
    if (filer->dwgVersion() <= OdDb::kAC1015) {
      writeChainEnds(filer);
      return;
    }
    OdInt32 count = 0;
    for (Position position = begin(); !isDone(position); moveForward(position)) {
      if (!at(position).isErased()) {
        filer->writeHardOwnershipId(at(position));
        ++count;
      }
    }
    filer->writeInt32(count);
    return;
  }
  if (kind == OdDb::kUndoFiler)
    return;
  // Held pointers have no ids to write, so a count of 0 stands in and a reader still finds a
  // count.
  if (!m_bHoldsIds) {
    filer->writeInt32(0);
    return;
  }
  // The count precedes the ids, so the entries are gone through twice. Both passes must leave out
  // the same erased entries, or the reader would take the wrong number of ids: three entries with
  // one erased give 2 and then two ids.
  OdInt32 count = 0;
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    if (!at(position).isErased())
      ++count;
  }
  filer->writeInt32(count);
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    if (!at(position).isErased())
      filer->writeHardOwnershipId(at(position));
  }
}

namespace {

// Reads a count and that many hard-owner ids. The count comes from the file: the ids are
// gathered before the list is sized, so a damaged count fails on the data instead of sizing
// the list.
std::vector<OdDbObjectId> readOwnedIds(OdDbDwgFiler* filer) {
  const OdInt32 count =
      OdInt32(filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences));
  std::vector<OdDbObjectId> ids;
  for (OdInt32 index = 0; index < count; ++index)
    ids.push_back(filer->readHardOwnershipId());
  return ids;
}

} // namespace

void OdEntityContainer::dwgInFields(OdDbDwgFiler* filer) {
  const OdDb::FilerType kind = filer->filerType();
  if (kind == OdDb::kFileFiler && filer->dwgVersion() <= OdDb::kAC1015) {
    readChainEnds(filer);
    return;
  }
  if (kind == OdDb::kCopyFiler) {
    // The ids are read only to move the filer past them; the list stays as it is.
    readOwnedIds(filer);
    return;
  }
  if (kind == OdDb::kUndoFiler)
    return;
  // All ids are read before the list is touched, so a read that throws leaves the old content in
  // place.
  const std::vector<OdDbObjectId> ids = readOwnedIds(filer);
  releaseEntityPointers();
  resize(OdUInt32(ids.size()));
  Position position = begin();
  for (const OdDbObjectId& id : ids) {
    at(position) = id;
    moveForward(position);
  }
  dropCachedIterator();
  m_firstChainId.setNull();
  m_lastChainId.setNull();
}

// Writes every entry, erased ones included, where dwgOutFields leaves those out. readAllIds reads
// this form back.
void OdEntityContainer::writeAllIds(OdDbDwgFiler* filer) const {
  filer->writeInt32(OdInt32(size()));
  for (Position position = begin(); !isDone(position); moveForward(position))
    filer->writeHardOwnershipId(at(position));
}

void OdEntityContainer::readAllIds(OdDbDwgFiler* filer) {
  const std::vector<OdDbObjectId> ids = readOwnedIds(filer);
  releaseEntityPointers();
  resize(OdUInt32(ids.size()));
  Position position = begin();
  for (const OdDbObjectId& id : ids) {
    at(position) = id;
    moveForward(position);
  }
  dropCachedIterator();
}

// Writes the first and last ids that are not erased, then sets on each entity the links to its
// neighbours. With A, erased B and C, the ends are A and C, A gets the links null and C, and C
// gets A and null.
void OdEntityContainer::writeChainEnds(OdDbDwgFiler* filer) const {
  OdDbObjectId first;
  OdDbObjectId last;
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    if (!at(position).isErased()) {
      if (first.isNull())
        first = at(position);
      last = at(position);
    }
  }
  filer->writeSoftPointerId(first);
  filer->writeSoftPointerId(last);

  OdDbDatabase* database = ownerDatabase();
  OdDbObjectId previous;
  OdDbObjectIteratorPtr it = newIterator(true, true);
  while (!it->done()) {
    const OdDbObjectId id = it->objectId();
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    // Steps on before the links are set, since the entity needs the id of the one after it.
    it->step(true, true);
    const OdDbObjectId next = it->done() ? OdDbObjectId() : it->objectId();
    if (entity.isNull())
      continue;
    OdDbObjectImpl* entityImpl = OdDbObjectImpl::getImpl(entity.get());
    OdDbObjectId heldPrevious;
    OdDbObjectId heldNext;
    // Links were already set on the entity before this pass came to it. The host is warned, and
    // the new links replace them.
    if (entityImpl->entityLinks(heldPrevious, heldNext))
      warnHost(database, eEntityReferencesItself, id);
    entityImpl->setEntityLinks(previous, next);
    // The ends are written as soft pointers only, so the owning reference to each entity is added
    // to the filer here.
    filer->addReference(id, OdDb::kHardOwnershipRef);
    previous = id;
  }
}

void OdEntityContainer::readChainEnds(OdDbDwgFiler* filer) {
  m_firstChainId = filer->readSoftPointerId();
  m_lastChainId = filer->readSoftPointerId();
  // A chain without a first entity is an empty list.
  if (m_firstChainId.isNull())
    m_lastChainId.setNull();
  resolvePendingChain(filer);
}

// With audit information the chain is converted tolerantly and a break is reported there; without
// it a bad entity throws and a break goes to the host as a warning.
void OdEntityContainer::resolvePendingChain(OdDbFiler* filer) {
  if (!hasPendingChain())
    return;
  if (OdAuditInfo* auditInfo = filer ? filer->getAuditInfo() : nullptr)
    convertChainToListAudited(auditInfo);
  else
    convertChainToList();
}

// Appends the chain's entities to the list and returns the last one appended, which the caller
// compares with the recorded last id to find a break. For the handles 10, 11, 12, 11 the second 11
// is not above 12, so the three met go into the set, 11 is found there and the walk ends with 12
// as the last.
OdDbObjectId OdEntityContainer::walkChainForward(bool tolerant) {
  // A damaged file may link an entity back to one already met: the walk stops there. While the
  // handles rise, as a save writes them, none can come again: the stubs met join the set only
  // from the first step that does not rise.
  StubSet visited;
  bool rising = true;
  OdUInt32 appended = 0;
  OdUInt64 lastHandle = 0;
  OdDbObjectId current = m_firstChainId;
  OdDbObjectId lastAppended;
  while (!current.isNull()) {
    OdDbStub* stub = current.stub();
    const OdUInt64 handle = OdUInt64(stub->handle());
    if (rising && appended && handle <= lastHandle) {
      rising = false;
      Position met = end();
      // Goes back from the end over just the entries this walk appended, to fill the set with
      // them.
      for (OdUInt32 i = 0; i < appended; ++i) {
        moveBackward(met);
        visited.insert(at(met).stub());
      }
    }
    if (!rising && !visited.insert(stub))
      break;
    lastHandle = handle;
    ++appended;
    // The id is appended before the entity is opened, so one that does not open in a tolerant walk
    // still has its place and is returned as the last.
    insertAt(end(), current);
    lastAppended = current;
    const OdDbObjectPtr entity = openChainEntity(current, tolerant);
    if (entity.isNull())
      break;
    OdDbObjectId previous;
    OdDbObjectId next;
    if (!OdDbObjectImpl::getImpl(entity.get())->takeEntityLinks(previous, next))
      break;
    current = next;
  }
  return lastAppended;
}

void OdEntityContainer::convertChainToList() {
  if (!hasPendingChain())
    return;
  const OdDbObjectId last = walkChainForward(/*tolerant=*/false);
  if (last != m_lastChainId) {
    // A damaged entity breaks the chain: the entities after it come from the recorded last one
    // backwards.
    OdDbDatabase* database = ownerDatabase();
    if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
      const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForRead, true);
      host->warning((owner.isNull() ? oddbFormatObjectId(ownerId()) : oddbFormatObject(owner)) +
                    OdString(u": ") +
                    oddbAuditText(database, eLastEntityDoesNotMatchToLastReferenceInConta,
                                  oddbFormatObjectId(last), oddbFormatObjectId(m_lastChainId)));
    }
    completeChainBackwards(last, /*tolerant=*/false);
  }
  dropCachedIterator();
  // Cleared only after the conversion, because completeChainBackwards starts from m_lastChainId
  // and a set first id marks the chain as pending.
  m_firstChainId.setNull();
  m_lastChainId.setNull();
}

// Fills in the entities behind a break, going from the recorded last one back to `last`, where the
// forward walk ended. In a chain A to E whose C gives no links, the forward walk leaves A, B, C;
// this puts in E, then D before it, and stops on reaching C.
void OdEntityContainer::completeChainBackwards(const OdDbObjectId& last, bool tolerant) {
  StubSet visited;
  for (Position position = begin(); !isDone(position); moveForward(position))
    visited.insert(at(position).stub());
  Position insertion = end();
  OdDbObjectId current = m_lastChainId;
  // The insert both tests and records the stub, so a link back to an entity already in the list
  // ends the walk.
  while (!current.isNull() && current != last && visited.insert(current.stub())) {
    const OdDbObjectPtr entity = openChainEntity(current, tolerant);
    if (entity.isNull())
      break;
    // The next entity goes before the one just inserted, which keeps the chain's order although
    // the walk runs backwards.
    insertion = insertAt(insertion, current);
    OdDbObjectId previous;
    OdDbObjectId next;
    if (!OdDbObjectImpl::getImpl(entity.get())->takeEntityLinks(previous, next))
      break;
    current = previous;
  }
}

void OdEntityContainer::convertChainToListAudited(OdAuditInfo* auditInfo) {
  if (!hasPendingChain())
    return;
  const OdDbObjectId last = walkChainForward(/*tolerant=*/true);
  if (last != m_lastChainId) {
    OdDbDatabase* database = ownerDatabase();
    const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForRead, true);
    auditInfo->printError(owner.get(),
                          oddbAuditText(database, eLastEntityDoesNotMatchToLastReferenceInConta,
                                        oddbFormatObjectId(last),
                                        oddbFormatObjectId(m_lastChainId)),
                          oddbAuditText(database, eInvalid), oddbAuditText(database, eRepaired));
    // Counted as found and fixed without regard to the fix mode, since the list is completed here
    // in either case.
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    // Complete the list backwards from the recorded last entity up to the break.
    completeChainBackwards(last, /*tolerant=*/true);
  }
  dropCachedIterator();
  m_firstChainId.setNull();
  m_lastChainId.setNull();
}

// --- audit ---

void OdEntityContainer::audit(OdAuditInfo* auditInfo) {
  // The checks below go through the list, so a pending chain has to be converted first.
  if (hasPendingChain())
    convertChainToListAudited(auditInfo);
  const OdDbObjectPtr owner = ownerId().openObjectOrThrow(OdDb::kForWrite, /*openErased=*/true);
  OdDbDatabase* database = ownerDatabase();
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  StubSet seen;
  for (Position position = begin(); !isDone(position); moveForward(position)) {
    OdDbObjectId& id = at(position);
    if (id.isErased())
      continue;
    // A second entry for the same entity is an error: with A, B, A the third entry is reported. In
    // fix mode it is set to null and not unlinked, so the position of the running loop stays
    // valid.
    if (!seen.insert(id.stub())) {
      ++errors;
      auditInfo->printError(
          owner.get(), oddbAuditText(database, eMultipleEntriesOfReference, oddbFormatObjectId(id)),
          oddbAuditText(database, eInvalid), oddbAuditText(database, eRemoved));
      if (fix)
        id.setNull();
      continue;
    }
    const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForRead, false);
    // An entity that does not open is passed over without an error; only one that opens with a
    // class the container does not allow is reported.
    if (!entity.isNull() && !isAllowedEntityClass(entity->getRxClass())) {
      ++errors;
      auditInfo->printError(
          owner.get(),
          oddbAuditText(database, eInvalidSubentityType, oddbFormatObject(entity.get())),
          oddbAuditText(database, eInvalid), oddbAuditText(database, eRemoved));
      if (fix)
        id.setNull();
    }
  }
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

// Passes a change in a contained entity on to its owner. Nothing happens when the owner already
// counts as modified, has no entity container, or has one that does not allow the entity's class.
void oddbOnSubObjectModified(OdDbObject* owner, const OdDbObject* subObject) {
  if (!owner || !subObject || owner->isAnyModified())
    return;
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(owner);
  const OdEntityContainer* container = impl->entityContainer();
  if (!container || !container->isAllowedEntityClass(subObject->getRxClass()))
    return;
  // The owner's own data does not change, so it is opened for write without a full undo record; if
  // it has an undo filer, a repeat record is written there before the notification.
  owner->requireOpenForWrite(/*recordFullUndo=*/false);
  if (OdDbDwgFiler* undo = owner->undoFiler())
    oddbUndoRecordRepeat(undo);
  impl->fireSubObjModified(owner, subObject);
}
