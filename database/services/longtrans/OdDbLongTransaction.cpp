/*
 * Keeps the record of one in-place edit and carries it through undo and redo. The id mapping leads
 * from source to clone and the work set holds a flag byte per object; together they decide which
 * sources are hidden or shown. Undo data comes in two forms: the full state, which writeDwgFields
 * and readDwgFields exchange with undo filers in one fixed order, and short opcode records, which
 * recordUndo writes and applyPartialUndo replays. The id mapping travels in the opcode records,
 * not in the full state. lockEditedReference has to run before restoreEditedReference, which goes
 * back to the layer saved there.
 */
#include "database/services/longtrans/OdDbLongTransaction.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/longtrans/OdDbLongTransactionImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstdio>
#include <vector>

OD_DB_DEFINE_CONCRETE_CLASS(OdDbLongTransaction, OdDbObject, OdDbLongTransactionImpl)

namespace {

// While undo is recorded, replaying a record writes its inverse, so undo and redo can alternate.
// The id mapping is stored with the records whose replay must bring it back, the undo of a
// check-in and the redo of a check-out; the other two release it.
enum LongTransactionUndo : OdInt16 {
  kUndoCheckIn = 0,      // origin database, id mapping
  kUndoCheckInRedo = 1,  // origin database
  kUndoCheckOut = 2,     // origin database
  kUndoCheckOutRedo = 3, // origin database, id mapping
};

using Impl = OdDbLongTransactionImpl;

OdDbEntityPtr openEntity(const OdDbObjectId& id, bool openErased = false) {
  const OdDbEntityPtr entity =
      OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite, openErased).get());
  if (entity.isNull())
    throw OdError(eNotThatKindOfClass);
  return entity;
}

// Walks the transaction's own map, not a copy, so flag changes made during the walk are seen.
// Inserting entries meanwhile leaves the position valid, as std::map guarantees; taking the
// current entry out would not.
class WorkSetIterator : public OdDbLongTransWorkSetIterator {
public:
  void init(const OdDbLongTransaction* transaction) {
    m_transaction = const_cast<OdDbLongTransaction*>(transaction);
    m_pWorkSet = &Impl::getImpl(transaction)->m_workSet;
  }
  // init must have run, as the walk starts from the work set pointer it stores. The first entry
  // may not be acceptable, so skip moves to one that is, or to the end.
  void restart(bool includeRemoved, bool includeUnflagged) override {
    m_includeRemoved = includeRemoved;
    m_includeUnflagged = includeUnflagged;
    m_position = m_pWorkSet->begin();
    skip();
  }
  bool isDone() const override { return m_position == m_pWorkSet->end(); }
  void next() override {
    if (isDone())
      return;
    ++m_position;
    skip();
  }
  OdDbObjectId currentId() const override { return isDone() ? OdDbObjectId() : m_position->first; }
  bool isCurrentErased() const override { return currentId().isErased(); }
  bool isCurrentRemoved() const override { return currentFlags() & OdDbLongTransaction::kRemoved; }
  bool isCurrentPrimary() const override { return currentFlags() & OdDbLongTransaction::kPrimary; }

private:
  // A flag byte of 0 at the end makes isCurrentRemoved and isCurrentPrimary answer false there
  // instead of dereferencing the end position.
  OdUInt8 currentFlags() const { return isDone() ? 0 : m_position->second; }
  // With both options off, flags 0x01 pass, 0x00 fails for want of kPrimary and 0x03 fails because
  // of kRemoved. An entry of 0x02 needs both options. The position must not be at the end, which
  // skip checks first.
  bool acceptable() const {
    const OdUInt8 flags = m_position->second;
    return ((flags & OdDbLongTransaction::kPrimary) || m_includeUnflagged) &&
           (!(flags & OdDbLongTransaction::kRemoved) || m_includeRemoved);
  }
  void skip() {
    while (!isDone() && !acceptable())
      ++m_position;
  }

  OdSmartPtr<OdDbLongTransaction> m_transaction; // keeps the work set alive
  const Impl::WorkSet* m_pWorkSet = nullptr;
  Impl::WorkSet::const_iterator m_position;
  bool m_includeRemoved = false;
  bool m_includeUnflagged = false;
};

} // namespace

// An absent id and an entry without flags both give 0; isInWorkSet looks into the map itself
// because it has to tell them apart.
OdUInt8 OdDbLongTransactionImpl::flagsOf(const OdDbObjectId& id) const {
  const auto found = m_workSet.find(id);
  return found == m_workSet.end() ? 0 : found->second;
}

// Writes the fields in the order applyPartialUndo reads them: the class that routes the record,
// the opcode, the address of the origin database and, when asked, the mapping. A change of layout
// must also be made there, including in the redo records it writes itself.
void OdDbLongTransactionImpl::recordUndo(OdDbLongTransaction* transaction, OdInt16 opcode,
                                         bool withMap) {
  // The next write access writes a record header even when the object was recorded already.
  if (OdDbDatabase* database = transaction->database())
    OdDbDatabaseImpl::getImpl(database)->setLinksChanged();
  transaction->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  auto* undoFiler = static_cast<OdDbUndoFiler*>(transaction->undoFiler());
  if (!undoFiler)
    return;
  undoFiler->writeClass(OdDbLongTransaction::classDescriptor());
  undoFiler->writeInt16(opcode);
  undoFiler->writeAddress(m_originBlockId.database());
  if (withMap) {
    // An empty mapping stands in for a missing one, so the reader finds a mapping after the
    // address in either case.
    const OdDbIdMappingPtr map = m_idMap.isNull() ? OdDbIdMapping::createObject() : m_idMap;
    oddbWriteIdMapping(map.get(), undoFiler);
  }
}

void OdDbLongTransactionImpl::recordCheckOutUndo(OdDbLongTransaction* transaction) {
  recordUndo(transaction, kUndoCheckOut, false);
}

void OdDbLongTransactionImpl::recordCheckInUndo(OdDbLongTransaction* transaction) {
  recordUndo(transaction, kUndoCheckIn, true);
}

// Goes through the mapping from source (key) to clone (value) and changes a source when its clone
// is flagged primary. Without a mapping, as after its release, it does nothing.
void OdDbLongTransactionImpl::setSourcesVisible(bool visible, bool skipWasInvisible) {
  if (m_idMap.isNull())
    return;
  for (OdDbIdMappingIterPtr it = m_idMap->newIterator(); !it->done(); it->next()) {
    OdDbIdPair pair;
    if (!it->getPair(pair) || pair.value().isNull())
      continue;
    const OdUInt8 flags = flagsOf(pair.value());
    if (!(flags & OdDbLongTransaction::kPrimary))
      continue;
    // A clone flagged 0x21 (kPrimary and kWasInvisible) came from an invisible source, so showing
    // skips it; hiding passes false and treats it like the others.
    if (skipWasInvisible && (flags & OdDbLongTransaction::kWasInvisible))
      continue;
    // A source that does not open gives null, and dynamic_cast leaves null as it is, so it is
    // passed over like an object that is no entity.
    const OdDbObjectPtr source = pair.key().openObjectOrNull(OdDb::kForWrite);
    if (auto* entity = dynamic_cast<OdDbEntity*>(source.get()))
      entity->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible, true);
  }
}

void OdDbLongTransactionImpl::showSources() {
  setSourcesVisible(true, true);
}

// The old layer id is saved before setLayerId replaces it. When the reference does not open, the
// saved layer is cleared and the sources are hidden all the same. An object that is no entity
// throws before a layer is made or a source hidden.
void OdDbLongTransactionImpl::lockEditedReference(const OdDbObjectId& blockRefId) {
  m_editedBlockRefId = blockRefId;
  const OdDbObjectPtr object = blockRefId.openObjectOrNull(OdDb::kForWrite);
  if (object.isNull()) {
    m_savedLayerId = OdDbObjectId();
  } else {
    auto* reference = dynamic_cast<OdDbEntity*>(object.get());
    if (!reference)
      throw OdError(eNotThatKindOfClass);
    m_savedLayerId = reference->layerId();
    OdDbDatabase* database = reference->database();
    const OdDbSymbolTablePtr layers = OdDbSymbolTable::castChecked(
        database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    const OdString base = reference->layer();
    OdString name;
    // The name is rebuilt from the base on each pass: for layer WALLS with WALLS-RefEdit0 and
    // WALLS-RefEdit1 taken, n runs 0, 1, 2 and the loop ends with WALLS-RefEdit2.
    for (int n = 0;; ++n) {
      name = base + OdString(u"-RefEdit");
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", n);
      for (const char* c = digits; *c; ++c)
        name += OdChar(*c);
      if (!layers->has(name))
        break;
    }
    layer->setName(name);
    layer->setIsLocked(true);
    const OdDbObjectId layerId = layers->add(layer.get());
    reference->setLayerId(layerId, true, false);
  }
  // Sources that are invisible already are included, which does them no harm: kWasInvisible in the
  // work set is what keeps them hidden later.
  setSourcesVisible(false, false);
}

void OdDbLongTransactionImpl::restoreEditedReference() {
  const OdDbObjectPtr object = m_editedBlockRefId.openObjectOrNull(OdDb::kForWrite);
  if (object.isNull())
    return;
  auto* reference = dynamic_cast<OdDbEntity*>(object.get());
  if (!reference)
    throw OdError(eNotThatKindOfClass);
  // The RefEdit layer's id is not stored but read off the reference, so this has to happen before
  // the saved layer is put back.
  const OdDbObjectPtr layer = reference->layerId().openObjectOrNull(OdDb::kForWrite);
  if (!layer.isNull())
    layer->erase();
  reference->setLayerId(m_savedLayerId, true, false);
}

// An entry flagged 0x02 is left alone in either case, one flagged 0x08 only with `keepAdded`. The
// entries themselves stay in the work set.
void OdDbLongTransactionImpl::eraseWorkSet(bool keepAdded) {
  // The ids first: erasing may reach back into the transaction.
  std::vector<OdDbObjectId> ids;
  for (const auto& [id, flags] : m_workSet) {
    if ((flags & OdDbLongTransaction::kRemoved) ||
        (keepAdded && (flags & OdDbLongTransaction::kAdded)))
      continue;
    ids.push_back(id);
  }
  for (const OdDbObjectId& id : ids) {
    // Erased objects are opened too and then passed over, so one erased during the edit, or by an
    // earlier step of this loop, is not erased twice.
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
    if (!object.isNull() && !object->isErased())
      object->erase();
  }
}

OdDbObjectId OdDbLongTransaction::destinationBlock() const {
  requireOpenForRead();
  return Impl::getImpl(this)->m_destinationBlockId;
}

OdDbObjectId OdDbLongTransaction::originBlock() const {
  requireOpenForRead();
  return Impl::getImpl(this)->m_originBlockId;
}

OdInt32 OdDbLongTransaction::type() const {
  requireOpenForRead();
  return Impl::getImpl(this)->m_cloneKind;
}

bool OdDbLongTransaction::isInWorkSet(const OdDbObjectId& id, bool includeRemoved) const {
  requireOpenForRead();
  const Impl* impl = Impl::getImpl(this);
  const auto found = impl->m_workSet.find(id);
  if (found == impl->m_workSet.end())
    return false;
  return includeRemoved || (!(found->second & kRemoved) && !id.isErased());
}

OdDbLongTransWorkSetIteratorPtr
OdDbLongTransaction::newWorkSetIterator(bool includeRemoved, bool includeUnflagged) const {
  requireOpenForRead();
  const OdSmartPtr<WorkSetIterator> iterator = OdRxObjectImpl<WorkSetIterator>::createObject();
  iterator->init(this);
  iterator->restart(includeRemoved, includeUnflagged);
  return iterator;
}

// Un-erasing does not bring the mapping back; after an undone check-in it returns through the
// opcode record.
OdResult OdDbLongTransaction::handleErase(bool erasing) {
  const OdResult result = OdDbObject::handleErase(erasing);
  if (erasing)
    Impl::getImpl(this)->m_idMap.release();
  return result;
}

OdResult OdDbLongTransaction::readDwgFields(OdDbDwgFiler* filer) {
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  if (filer->filerType() != OdDb::kUndoFiler)
    return eOk;
  Impl* impl = Impl::getImpl(this);
  // The object is refilled in place, so the present entries must go first; otherwise the loop
  // would merge them with the recorded ones.
  impl->m_workSet.clear();
  const OdInt32 count = filer->readInt32();
  for (OdInt32 i = 0; i < count; ++i) {
    const OdDbObjectId id = filer->readSoftPointerId();
    impl->m_workSet[id] = filer->readUInt8();
  }
  impl->m_originBlockId = filer->readSoftPointerId();
  impl->m_destinationBlockId = filer->readSoftPointerId();
  impl->m_editedBlockRefId = filer->readSoftPointerId();
  impl->m_savedLayerId = filer->readSoftPointerId();
  impl->m_cloneKind = filer->readInt32();
  return eOk;
}

void OdDbLongTransaction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  if (filer->filerType() != OdDb::kUndoFiler)
    return;
  const Impl* impl = Impl::getImpl(this);
  filer->writeInt32(OdInt32(impl->m_workSet.size()));
  for (const auto& [id, flags] : impl->m_workSet) {
    filer->writeSoftPointerId(id);
    filer->writeUInt8(flags);
  }
  filer->writeSoftPointerId(impl->m_originBlockId);
  filer->writeSoftPointerId(impl->m_destinationBlockId);
  filer->writeSoftPointerId(impl->m_editedBlockRefId);
  filer->writeSoftPointerId(impl->m_savedLayerId);
  filer->writeInt32(impl->m_cloneKind);
}

void OdDbLongTransaction::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  if (classObj != classDescriptor()) {
    OdDbObject::applyPartialUndo(undoFiler, classObj);
    return;
  }
  Impl* impl = Impl::getImpl(this);
  const OdInt16 opcode = undoFiler->readInt16();
  auto* other = static_cast<OdDbDatabase*>(undoFiler->readAddress());
  OdDbDatabase* own = database();
  // The clone into or out of another database is one undo step there, kept in step with this one.
  const bool inOther = other && other != own;
  switch (opcode) {
  case kUndoCheckIn: {
    if (inOther)
      other->undo();
    impl->m_idMap = oddbReadIdMappingForUndo(undoFiler);
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    // The parameter hides the member function of the same name, hence `this->`: the old record is
    // read from the parameter, the inverse goes to the filer the member function returns.
    if (auto* redo = static_cast<OdDbUndoFiler*>(this->undoFiler())) {
      redo->writeClass(classDescriptor());
      redo->writeInt16(kUndoCheckInRedo);
      redo->writeAddress(other);
    }
    break;
  }
  case kUndoCheckInRedo:
    // The record has to be written while the mapping is still held; after the release it would
    // carry an empty one.
    impl->recordCheckInUndo(this);
    impl->m_idMap.release();
    if (inOther)
      other->redo();
    break;
  case kUndoCheckOut: {
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    if (auto* redo = static_cast<OdDbUndoFiler*>(this->undoFiler())) {
      redo->writeClass(classDescriptor());
      redo->writeInt16(kUndoCheckOutRedo);
      redo->writeAddress(other);
      // Written ahead of the release below, since the redo takes the mapping from this record.
      const OdDbIdMappingPtr map =
          impl->m_idMap.isNull() ? OdDbIdMapping::createObject() : impl->m_idMap;
      oddbWriteIdMapping(map.get(), redo);
    }
    impl->m_idMap.release();
    if (inOther)
      other->undo();
    break;
  }
  case kUndoCheckOutRedo:
    if (inOther)
      other->redo();
    impl->m_idMap = oddbReadIdMappingForUndo(undoFiler);
    // This record needs no mapping: a further undo of the check-out writes the mapping held by
    // then into its own redo record.
    impl->recordCheckOutUndo(this);
    break;
  default:
    break;
  }
}
