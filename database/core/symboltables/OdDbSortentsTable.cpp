/*
 * Keeps the draw order of a block's entities as sort handles, where an entity without one is drawn
 * at its own handle. The order exists in two forms: a pair of indexes (entity to sort handle, and
 * sort handle to entities), and an array of key and entity sorted by key. Each form is built from
 * the other when needed: rebuildDrawOrder fills an empty array from the indexes and the block, and
 * syncIndexesFromArray refills the indexes after invalidateIndexes. Filing and lookups use the
 * indexes, while reordering, auditing and the iterator work on the array. At least one form must
 * hold the order at any time, so neither may be cleared before the other is current.
 */
#include "database/core/symboltables/OdDbSortentsTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/OdStubMutexLock.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTableImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const OdChar* kMarker = u"AcDbSortentsTable";

using Element = OdDbSortentsTableImpl::Element;

OdUInt64 handleOf(const OdDbObjectId& id) {
  return id.getHandle();
}

// The order of the draw-order array: by key; at an equal key the element that sits at its own
// handle first; elements of the same kind, and any element of a null entity, are equivalent.
bool elementLess(const Element& a, const Element& b) {
  if (a.key != b.key)
    return a.key < b.key;
  const OdUInt64 ownA = handleOf(a.id);
  const OdUInt64 ownB = handleOf(b.id);
  // A null entity compares equal to every element with its key. A search probe made of a key and a
  // null id therefore stops at the first element of that key's run.
  if (ownA == 0 || ownB == 0)
    return false;
  // Lowering the key by one puts the entity at its own handle first. With key 0x20, entity 0x20
  // compares as 0x1F and entity 0x35 as 0x20, so 0x20 comes before 0x35.
  const OdUInt64 loweredA = a.key == ownA ? a.key - 1 : a.key;
  const OdUInt64 loweredB = b.key == ownB ? b.key - 1 : b.key;
  return loweredA < loweredB;
}

// The lock of the table's data, taken only while several threads run.
class TableLock {
public:
  // The lock is held for as long as this object lives, so it covers the rest of the enclosing
  // scope.
  explicit TableLock(const OdDbSortentsTableImpl* impl)
      : m_lock(impl->objectId().stub(), impl->databaseImpl()) {}

private:
  OdStubMutexLock m_lock;
};

void removeFromHandleIndex(OdDbSortentsTableImpl* impl, OdUInt64 sortHandle,
                           const OdDbObjectId& entityId) {
  const auto found = impl->m_handleIndex.find(sortHandle);
  if (found == impl->m_handleIndex.end())
    return;
  std::vector<OdDbObjectId>& entities = found->second;
  const auto at = std::find(entities.begin(), entities.end(), entityId);
  if (at != entities.end())
    entities.erase(at);
  // A sort handle with no entities left is dropped, so the index holds no empty lists after a
  // removal.
  if (entities.empty())
    impl->m_handleIndex.erase(found);
}

// A key as audit reports name handles: its hexadecimal digits in parentheses.
OdString keyText(OdUInt64 key) {
  return oddbFormatHandle(OdDbHandle(key));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSortentsTable, OdDbObject, &OdDbSortentsTable::pseudoConstructor,
                   .dwgVersion = 20, .maintVersion = 0, .proxyFlags = 0x8000,
                   .dxfName = u"SORTENTSTABLE", .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbSortentsTable")

void OdDbSortentsTable::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSortentsTable, OdDbSortentsTableImpl)

void OdDbSortentsTable::registerClass() {
  rxInit();
}

void OdDbSortentsTable::unregisterClass() {
  rxUninit();
}

// --- implementation ---

OdDbObjectId OdDbSortentsTableImpl::ownerBlockId() {
  // Once found, the id is reused without opening the block again. Otherwise the path is table,
  // owning dictionary, dictionary's owner. An owner that is no dictionary throws, while a
  // dictionary not owned by a block leaves the id as it was.
  if (m_blockId.isValid())
    return m_blockId;
  const OdDbObjectPtr owner = ownerId().openObjectOrThrow(OdDb::kForRead);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner.get());
  if (dictionary.isNull())
    throw OdError_NotThatKindOfClass(owner->getRxClass(), OdDbDictionary::classDescriptor());
  const OdDbObjectPtr block = dictionary->ownerId().openObjectOrNull(OdDb::kForRead);
  if (!OdDbBlockTableRecord::cast(block.get()).isNull())
    m_blockId = block->objectId();
  return m_blockId;
}

void OdDbSortentsTableImpl::setSortHandle(OdUInt64 sortHandle, const OdDbObjectId& entityId) {
  // An entity has one sort handle at most, so its old entry is taken out of the handle index
  // first. Setting 0x10 and then 0x20 for one entity leaves it listed under 0x20 only.
  const auto found = m_entityIndex.find(entityId);
  if (found != m_entityIndex.end())
    removeFromHandleIndex(this, found->second, entityId);
  m_handleIndex[sortHandle].push_back(entityId);
  m_entityIndex[entityId] = sortHandle;
}

void OdDbSortentsTableImpl::syncIndexesFromArray() {
  if (m_indexesValid)
    return;
  const TableLock lock(this);
  for (const Element& element : std::as_const(m_drawOrder)) {
    // Elements at their own handle get no entry, because keyOf falls back to the handle. The
    // indexes thus list only the entities that were moved.
    if (element.key != handleOf(element.id))
      setSortHandle(element.key, element.id);
  }
  m_indexesValid = true;
}

void OdDbSortentsTableImpl::invalidateIndexes() {
  // Call this only when the array holds the order or the indexes are about to be filled anew; the
  // sort handles are lost otherwise.
  m_entityIndex.clear();
  m_handleIndex.clear();
  m_indexesValid = false;
}

void OdDbSortentsTableImpl::dropDrawOrder() {
  // After a reorder the array can be the only holder of the order, so it is copied into the
  // indexes before it is dropped.
  syncIndexesFromArray();
  // A new empty array: iterators keep the buffer they share.
  m_drawOrder = OdArray<Element>();
}

OdUInt64 OdDbSortentsTableImpl::keyOf(const OdDbObjectId& entityId) const {
  // Reads the index as it stands, so callers must bring it up to date first.
  const auto found = m_entityIndex.find(entityId);
  return found != m_entityIndex.end() ? found->second : handleOf(entityId);
}

// Gives the index of the first element whose key is not below the given one, or the array's length
// if there is none. The array must be sorted by key.
OdUInt32 OdDbSortentsTableImpl::lowerBound(OdUInt64 key) const {
  const Element probe{key, OdDbObjectId()};
  const Element* begin = m_drawOrder.begin();
  return static_cast<OdUInt32>(
      std::lower_bound(begin, begin + m_drawOrder.length(), probe, elementLess) - begin);
}

void OdDbSortentsTableImpl::rebuildDrawOrder() {
  // A filled array is taken as current, even if entities have since joined the block; it has to be
  // dropped before a rebuild can see them.
  if (!m_drawOrder.isEmpty())
    return;
  syncIndexesFromArray();
  const OdDbObjectPtr opened = ownerBlockId().openObjectOrThrow(OdDb::kForRead);
  const OdDbBlockTableRecord* block = OdDbBlockTableRecord::castChecked(opened.get()).get();

  // The block's entities, erased ones included, by ascending handle; entities listed in handle
  // order (the rule) cost one pass.
  std::vector<OdDbObjectId> ids;
  for (OdDbObjectIteratorPtr it = block->newIterator(true, false, false); !it->done();
       it->step(true, false))
    ids.push_back(it->objectId());
  const auto byHandle = [](const OdDbObjectId& a, const OdDbObjectId& b) {
    return handleOf(a) < handleOf(b);
  };
  if (!std::is_sorted(ids.begin(), ids.end(), byHandle))
    std::stable_sort(ids.begin(), ids.end(), byHandle);

  const TableLock lock(this);
  // Entries of entities that left the block take no place; those of the block mark their
  // entities, which then sit at their sort handle.
  std::vector<OdUInt8> hasSortHandle(ids.size(), 0);
  {
    std::size_t position = 0;
    for (const auto& [entityId, sortHandle] : m_entityIndex) {
      const OdUInt64 handle = handleOf(entityId);
      // Both lists are walked in step, so the position never goes back. This relies on the entity
      // index running by ascending handle, like ids.
      while (position < ids.size() && handleOf(ids[position]) < handle)
        ++position;
      if (position < ids.size() && ids[position] == entityId)
        hasSortHandle[position] = 1;
      else
        removeFromHandleIndex(this, sortHandle, entityId);
    }
  }

  OdArray<Element> order;
  order.setCapacity(static_cast<OdUInt32>(ids.size()));
  const auto appendKey = [&](const std::pair<const OdUInt64, std::vector<OdDbObjectId>>& entry) {
    for (const OdDbObjectId& id : entry.second) {
      if (id.isValid())
        order.append(Element{entry.first, id});
    }
  };
  std::size_t next = 0;
  auto key = m_handleIndex.begin();
  while (next < ids.size() && key != m_handleIndex.end()) {
    // Merges two ascending lists, with the block's own handle going first on a tie. For entities
    // 0x10, 0x20 and 0x30, where 0x30 has sort handle 0x10, the result is 0x10, 0x30, 0x20. Marked
    // entities are passed over here because appendKey places them.
    if (handleOf(ids[next]) <= key->first) {
      if (!hasSortHandle[next])
        order.append(Element{handleOf(ids[next]), ids[next]});
      ++next;
    } else {
      appendKey(*key);
      ++key;
    }
  }
  for (; key != m_handleIndex.end(); ++key)
    appendKey(*key);
  for (; next < ids.size(); ++next) {
    if (!hasSortHandle[next])
      order.append(Element{handleOf(ids[next]), ids[next]});
  }
  m_drawOrder = order;
}

void OdDbSortentsTableImpl::audit(OdDbSortentsTable* table, OdAuditInfo* auditInfo) {
  OdDbDatabase* db = database();
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;

  const OdDbObjectId blockId = ownerBlockId();
  const OdDbObjectPtr block = blockId.openObjectOrNull(OdDb::kForRead);
  if (OdDbBlockTableRecord::cast(block.get()).isNull()) {
    ++errors;
    OdString value;
    value.format(u"BlockTableRecord %ls", oddbFormatObjectId(blockId).wideChars());
    auditInfo->printError(table, value, oddbAuditText(db, eInvalid), oddbAuditText(db, eRepaired));
    bool repaired = false;
    if (fix) {
      // The owner is looked up again through the dictionary because ownerBlockId returns a stored
      // id without checking that it names a block.
      const OdDbObjectPtr dictionary = ownerId().openObjectOrNull(OdDb::kForRead);
      const OdDbObjectPtr owner = dictionary.isNull()
                                      ? OdDbObjectPtr()
                                      : dictionary->ownerId().openObjectOrNull(OdDb::kForRead);
      if (!OdDbBlockTableRecord::cast(owner.get()).isNull()) {
        oddbOpenForRepair(table);
        m_blockId = owner->objectId();
        repaired = true;
      }
    }
    auditInfo->addErrorsFound(errors);
    // Without a block the draw order cannot be rebuilt, so the audit ends here. After a repair the
    // count starts again at zero, so that this error is not reported twice.
    if (!repaired)
      return;
    auditInfo->addErrorsFixed(errors);
    errors = 0;
  }

  rebuildDrawOrder();
  if (!m_drawOrder.isEmpty()) {
    if (fix)
      oddbOpenForRepair(table);
    // Walks the array run by run, a run being neighbours with one key. In fix mode each key
    // becomes greater than the one before: 5, 5, 6 turns into 5, 6, 7, since splitting the first
    // run pushes the 6 up. Only the run of equal keys counts as an error, not the shift it causes.
    OdUInt64 expected = m_drawOrder[0].key;
    OdUInt32 runStart = 0;
    while (runStart < m_drawOrder.length()) {
      OdUInt32 runEnd = runStart + 1;
      while (runEnd < m_drawOrder.length() && m_drawOrder[runEnd].key == m_drawOrder[runStart].key)
        ++runEnd;
      // The whole run is raised together, so its members still share a key and are split below.
      if (fix && m_drawOrder[runStart].key < expected) {
        for (OdUInt32 i = runStart; i < runEnd; ++i)
          m_drawOrder[i].key = expected;
        ++expected;
      }
      if (runEnd - runStart > 1) {
        ++errors;
        OdString expectedText;
        expectedText.format(u"%ls", keyText(expected).wideChars());
        auditInfo->printError(table, keyText(m_drawOrder[runStart + 1].key),
                              OdString(u"Duplicate keys were found"), expectedText);
        if (fix) {
          for (OdUInt32 i = runStart + 1; i < runEnd; ++i)
            m_drawOrder[i].key = m_drawOrder[i - 1].key + 1;
        }
      }
      expected = m_drawOrder[runEnd - 1].key + 1;
      runStart = runEnd;
    }
  }
  if (errors == 0)
    return;
  auditInfo->addErrorsFound(errors);
  if (fix) {
    auditInfo->addErrorsFixed(errors);
    // The new keys are in the array only, so the indexes must be refilled from it at the next use.
    invalidateIndexes();
  }
}

// --- table ---

OdDbObjectId OdDbSortentsTable::ownerBlockId() const {
  requireOpenForRead();
  return OdDbSortentsTableImpl::getImpl(this)->ownerBlockId();
}

void OdDbSortentsTable::collectDrawOrder(OdDbObjectIdArray& ids) const {
  requireOpenForRead();
  ids.clear();
  const OdDbObjectPtr opened = ownerBlockId().openObjectOrThrow(OdDb::kForRead);
  const OdDbBlockTableRecord* block = OdDbBlockTableRecord::castChecked(opened.get()).get();
  const OdDbObjectIteratorPtr it =
      OdDbSortedEntitiesIterator::createObject(this, block, true, true);
  // The first pass only counts, so that the capacity is set once. The second start reuses the
  // order the iterator already took. Erased entities are left out of both passes.
  OdUInt32 count = 0;
  for (; !it->done(); it->step(true, true))
    ++count;
  ids.setCapacity(count);
  for (it->start(true, true); !it->done(); it->step(true, true))
    ids.append(it->objectId());
}

void OdDbSortentsTable::sortIdsByDrawOrder(OdDbObjectIdArray& ids) const {
  requireOpenForRead();
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  impl->syncIndexesFromArray();
  // If none of the ids has a sort handle, plain handles decide and the lookup for each id is
  // saved.
  const bool anySortHandle = std::any_of(ids.begin(), ids.end(), [&](const OdDbObjectId& id) {
    return impl->m_entityIndex.count(id) != 0;
  });
  std::vector<std::pair<OdUInt64, OdDbObjectId>> keyed;
  keyed.reserve(ids.length());
  for (const OdDbObjectId& id : ids)
    keyed.emplace_back(anySortHandle ? impl->keyOf(id) : handleOf(id), id);
  // Only the keys are compared and the sort is not stable, so ids with equal keys may come out in
  // either order.
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (OdUInt32 i = 0; i < ids.length(); ++i)
    ids[i] = keyed[i].second;
}

void OdDbSortentsTable::reorderEntities(const OdDbObjectIdArray& ids) {
  requireOpenForWrite();
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  impl->rebuildDrawOrder();
  if (impl->m_drawOrder.isEmpty())
    return;
  impl->syncIndexesFromArray();

  // Each entity's place: the element that holds that very entity within the run of its key (two
  // entities that share a key keep places of their own). An entity met twice keeps its first.
  std::vector<OdUInt32> positions;
  std::vector<OdDbObjectId> given;
  positions.reserve(ids.length());
  for (const OdDbObjectId& id : ids) {
    if (std::find(given.begin(), given.end(), id) != given.end())
      continue;
    const OdUInt64 key = impl->keyOf(id);
    const OdArray<OdDbSortentsTableImpl::Element>& order = std::as_const(impl->m_drawOrder);
    OdUInt32 position = impl->lowerBound(key);
    while (position < order.length() && order[position].key == key && order[position].id != id)
      ++position;
    // An entity outside the array ends the call before any element has been changed.
    if (position >= order.length() || order[position].key != key)
      throw OdError(eKeyNotFound);
    positions.push_back(position);
    given.push_back(id);
  }
  // The given entities share out the places they already hold, lowest first, and others stay put.
  // With A, B, C at keys 1, 2, 3 and the request C, A, the places are 0 and 2, which gives C, B,
  // A.
  std::sort(positions.begin(), positions.end());
  const TableLock lock(impl);
  for (std::size_t i = 0; i < positions.size(); ++i)
    impl->m_drawOrder[positions[i]].id = given[i];
  // The keys stayed where they were while the entities moved, so the old entity-to-key entries no
  // longer hold.
  impl->invalidateIndexes();
}

bool OdDbSortentsTable::getSortHandle(const OdDbObjectId& entityId, OdDbHandle& sortHandle) const {
  requireOpenForRead();
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  impl->syncIndexesFromArray();
  const auto found = impl->m_entityIndex.find(entityId);
  // The caller's handle is left untouched when the entity has no entry; it is then drawn at its
  // own handle.
  if (found == impl->m_entityIndex.end())
    return false;
  sortHandle = OdDbHandle(found->second);
  return true;
}

void OdDbSortentsTable::getPairs(OdDbObjectIdArray& entityIds,
                                 OdArray<OdDbHandle>& sortHandles) const {
  requireOpenForRead();
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  impl->syncIndexesFromArray();
  entityIds.clear();
  sortHandles.clear();
  // Both arrays are filled in step, so equal indexes belong to one pair.
  for (const auto& [entityId, sortHandle] : impl->m_entityIndex) {
    entityIds.append(entityId);
    sortHandles.append(OdDbHandle(sortHandle));
  }
}

void OdDbSortentsTable::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  const OdDb::FilerType type = filer->filerType();
  // Copies made by cloning carry the block id but no pairs. A table read back from such data has
  // empty indexes and draws by entity handle.
  if (type == OdDb::kDeepCloneFiler || type == OdDb::kWblockCloneFiler) {
    filer->writeInt32(0);
    filer->writeSoftPointerId(impl->m_blockId);
    return;
  }
  impl->syncIndexesFromArray();
  filer->writeInt32(static_cast<OdInt32>(impl->m_entityIndex.size()));
  filer->writeSoftPointerId(impl->m_blockId);
  for (const auto& [entityId, sortHandle] : impl->m_entityIndex) {
    // The sort handle goes before its entity here, while DXF writes the entity first; each reader
    // depends on its own order.
    filer->writeDbHandle(OdDbHandle(sortHandle));
    filer->writeSoftPointerId(entityId);
  }
}

OdResult OdDbSortentsTable::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  // Each pair holds at least a handle and an id.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 2);
  // setSortHandle adds to whatever is there, so old entries must go first. The array is emptied
  // too, or rebuildDrawOrder would keep the previous order.
  impl->invalidateIndexes();
  impl->m_drawOrder = OdArray<OdDbSortentsTableImpl::Element>();
  impl->m_blockId = filer->readSoftPointerId();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbHandle sortHandle = filer->readDbHandle();
    const OdDbObjectId entityId = filer->readSoftPointerId();
    impl->setSortHandle(sortHandle, entityId);
  }
  // The indexes now hold the order and the array is empty, so there is nothing to copy from it.
  impl->m_indexesValid = true;
  return eOk;
}

void OdDbSortentsTable::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kMarker));
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  filer->writeObjectId(330, impl->ownerBlockId());
  impl->syncIndexesFromArray();
  for (const auto& [entityId, sortHandle] : impl->m_entityIndex) {
    filer->writeObjectId(331, entityId);
    filer->writeHandle(5, OdDbHandle(sortHandle));
  }
}

OdResult OdDbSortentsTable::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kMarker)))
    return eOk;
  requireOpenForWrite();
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(this);
  OdDbObjectId entityId;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 330:
      impl->m_blockId = filer->readObjectId();
      break;
    case 331:
      entityId = filer->readObjectId();
      break;
    case 5:
      // Uses the entity read last, so each 331 must stand before its 5.
      impl->setSortHandle(filer->readHandle(), entityId);
      break;
    default:
      break;
    }
  }
  impl->m_indexesValid = true;
  return eOk;
}

void OdDbSortentsTable::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbSortentsTableImpl::getImpl(this)->audit(this, auditInfo);
}

// --- sorted iterator ---

OdDbObjectIteratorPtr OdDbSortedEntitiesIterator::createObject(const OdDbSortentsTable* table,
                                                               const OdDbBlockTableRecord* block,
                                                               bool atBeginning, bool skipErased) {
  const OdSmartPtr<OdDbSortedEntitiesIterator> iterator =
      OdRxObjectImpl<OdDbSortedEntitiesIterator>::createObject();
  // The table is held as non-const because taking the order may fill its array and indexes. It
  // must be set before start, which reads it.
  iterator->m_pTable = const_cast<OdDbSortentsTable*>(table);
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(table);
  // Threads of a regeneration draw one block under several inserts at once: the table's owner
  // and its draw order are taken under the table's lock.
  const TableLock lock(impl);
  // The block passed in replaces the stored one before start, because a rebuild lists the entities
  // of the stored block.
  if (impl->m_blockId != block->objectId())
    impl->m_blockId = block->objectId();
  // A rebuild started from here locks the same table again in the same thread, so the lock has to
  // allow nesting.
  iterator->start(atBeginning, skipErased);
  return OdDbObjectIteratorPtr(iterator.get());
}

void OdDbSortedEntitiesIterator::takeOrder() {
  // Once taken, the order stays fixed for this iterator, however the table changes. An empty order
  // is asked for again at the next start.
  if (!m_order.isEmpty())
    return;
  OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(m_pTable.get());
  impl->rebuildDrawOrder();
  // A counted share of the table's array: later changes of the table copy it first.
  m_order = impl->m_drawOrder;
}

void OdDbSortedEntitiesIterator::start(bool atBeginning, bool skipErased) {
  takeOrder();
  // A backward start needs a last element, so an empty order throws. A forward start on an empty
  // order is simply done at once.
  if (!atBeginning && m_order.isEmpty())
    throw OdError_InvalidIndex();
  m_position = atBeginning ? 0 : OdInt64(m_order.length()) - 1;
  m_bForward = atBeginning;
  m_bSkipErased = skipErased;
  skip(m_bForward, m_bSkipErased);
}

bool OdDbSortedEntitiesIterator::done() const {
  // The end is judged by the direction set in start or restartAtId, not by the direction of the
  // last step.
  return m_bForward ? m_position >= OdInt64(m_order.length()) : m_position < 0;
}

OdDbObjectId OdDbSortedEntitiesIterator::objectId() const {
  if (m_position < 0 || m_position >= OdInt64(m_order.length()))
    return OdDbObjectId();
  return std::as_const(m_order)[static_cast<OdUInt32>(m_position)].id;
}

OdSmartPtr<OdDbObject> OdDbSortedEntitiesIterator::entity(OdDb::OpenMode mode,
                                                          bool openErasedEntity) {
  // An id that cannot be opened gives a null pointer, while an object that is no entity throws.
  const OdDbObjectPtr object = objectId().openObjectOrNull(mode, openErasedEntity);
  if (!object.isNull() && !oddbIsEntity(object.get()))
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbObject::classDescriptor());
  return object;
}

void OdDbSortedEntitiesIterator::step(bool forward, bool skipErased) {
  m_position += forward ? 1 : -1;
  skip(forward, skipErased);
}

void OdDbSortedEntitiesIterator::skip(bool forward, bool skipErased) {
  const OdInt64 length = m_order.length();
  // Stops at the first acceptable element or just outside the array, at -1 or at its length. Null
  // ids are passed over in either case, erased entities only on request.
  while (m_position >= 0 && m_position < length) {
    const OdDbObjectId& id = std::as_const(m_order)[static_cast<OdUInt32>(m_position)].id;
    if (!id.isNull() && !(skipErased && id.isErased()))
      return;
    m_position += forward ? 1 : -1;
  }
}

bool OdDbSortedEntitiesIterator::seek(const OdDbObject* entity) {
  return seek(entity->objectId());
}

bool OdDbSortedEntitiesIterator::seek(const OdDbObjectId& id) {
  if (id.isNull()) {
    m_position = 0;
  } else {
    OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(m_pTable.get());
    // keyOf reads the entity index, which may be out of date after a reorder.
    impl->syncIndexesFromArray();
    const Element probe{impl->keyOf(id), OdDbObjectId()};
    const Element* begin = std::as_const(m_order).begin();
    // The search goes by key and not by entity, so it lands on the first element with that key, or
    // on the next higher key if there is none.
    m_position = std::lower_bound(begin, begin + m_order.length(), probe, elementLess) - begin;
  }
  skip(m_bForward, m_bSkipErased);
  return true;
}

void OdDbSortedEntitiesIterator::restartAtId(const OdDbObjectId& id, bool forward,
                                             bool skipErased) {
  takeOrder();
  // Direction and erased handling are stored before seek, because its closing skip uses them.
  m_bForward = forward;
  m_bSkipErased = skipErased;
  seek(id);
}

OdRxObjectPtr OdDbSortedEntitiesIterator::cloneObject() const {
  const OdSmartPtr<OdDbSortedEntitiesIterator> copy =
      OdRxObjectImpl<OdDbSortedEntitiesIterator>::createObject();
  copy->m_pTable = m_pTable;
  // The copy shares the array but has its own position, so the two iterators move independently.
  copy->m_order = m_order;
  copy->m_position = m_position;
  copy->m_bForward = m_bForward;
  copy->m_bSkipErased = m_bSkipErased;
  return copy;
}
