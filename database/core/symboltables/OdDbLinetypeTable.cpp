// The linetype table: "ByBlock" and "ByLayer" in fields of their own, the iterator that visits
// them first, filing and the audit of the special records.

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCaseFold.h"

namespace {

using Impl = OdDbLinetypeTableImpl;

// The cast relies on the implementation object of a linetype table being an OdDbLinetypeTableImpl.
// The pointer it gives is not const even for a const table, so const methods reach the same fields
// through it as the writers do.
Impl* implOf(const OdDbLinetypeTable* table) {
  return static_cast<Impl*>(OdDbSymbolTableImpl::getImpl(table));
}

// Null ids, erased ids and ids whose object does not open all give a null pointer, so audit() can
// treat the three cases alike as a missing record with one isNull() test.
OdDbLinetypeTableRecordPtr openLinetype(const OdDbObjectId& id) {
  if (id.isNull() || id.isErased())
    return OdDbLinetypeTableRecordPtr();
  const OdDbObjectPtr object = id.openObjectOrNull();
  return object.isNull() ? OdDbLinetypeTableRecordPtr()
                         : OdDbLinetypeTableRecord::castChecked(object.get());
}

// The name has to be set before the record goes to add(), because add() reads it to choose between
// the two special fields and the ordinary list.
OdDbObjectId addNamedLinetype(OdDbLinetypeTable* table, const char16_t* name) {
  const OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
  record->setName(OdString(name));
  return table->add(record.get());
}

} // namespace

// --- iterator ---

OD_RX_DEFINE_CLASS(OdDbLinetypeTableIterator, OdDbSymbolTableIterator, nullptr)

OdDbLinetypeTableIterator::OdDbLinetypeTableIterator(const OdDbLinetypeTableImpl* table) noexcept
    : OdDbSymbolTableIterator(&table->m_items), OdDbLinetypeTableIteratorImpl(table) {}

// A forward pass visits ByBlock, ByLayer and then the ordinary entries, and a backward pass runs
// the same sequence in reverse. With one entry A the orders are ByBlock, ByLayer, A and A,
// ByLayer, ByBlock. skipErased reaches only the base iterator, so the two special positions are
// visited whatever the state of their records.
void OdDbLinetypeTableIterator::start(bool atBeginning, bool skipErased) {
  m_state = atBeginning ? kByBlock : kEntries;
  m_backward = !atBeginning;
  OdDbSymbolTableIterator::start(atBeginning, skipErased);
  // With no ordinary entry to stand on, a backward pass has to begin at ByLayer. The test must
  // follow the base start(), which decides whether there is such an entry.
  if (m_backward && OdDbSymbolTableIterator::done())
    m_state = kByLayer;
}

// The direction chosen in start() decides which end counts as finished: a backward pass ends only
// in front of ByBlock, a forward pass only behind the last ordinary entry. That is why m_backward
// is stored and not derived from the state.
bool OdDbLinetypeTableIterator::done() const {
  if (m_backward)
    return m_state == kBeforeStart;
  return m_state == kEntries && OdDbSymbolTableIterator::done();
}

OdDbObjectId OdDbLinetypeTableIterator::getRecordId() const {
  switch (m_state) {
  case kEntries:
    return OdDbSymbolTableIterator::getRecordId();
  case kByLayer:
    return m_pTable->m_byLayerId;
  case kByBlock:
  // The position in front of ByBlock still answers with the ByBlock id, so the id alone does not
  // tell that a backward pass has ended; done() does.
  case kBeforeStart:
    return m_pTable->m_byBlockId;
  }
  return OdDbObjectId();
}

// The result is null when a special field is unset or its record does not open with the given mode
// and erased flag, so loops such as writeDxf() test each record before using it.
OdDbSymbolTableRecordPtr OdDbLinetypeTableIterator::getRecord(OdDb::OpenMode mode,
                                                              bool openErased) const {
  const OdDbObjectId id = getRecordId();
  if (id.isNull())
    return OdDbSymbolTableRecordPtr();
  const OdDbObjectPtr object = id.openObjectOrNull(mode, openErased);
  return object.isNull() ? OdDbSymbolTableRecordPtr()
                         : OdDbSymbolTableRecord::castChecked(object.get());
}

bool OdDbLinetypeTableIterator::step(bool forward, bool skipErased) {
  switch (m_state) {
  case kByBlock:
    m_state = forward ? kByLayer : kBeforeStart;
    return true;
  case kByLayer:
    if (!forward) {
      m_state = kByBlock;
      return true;
    }
    m_state = kEntries;
    // The base cursor is put back on the first entry, because an earlier backward pass may have
    // moved it off the front of the list. With an empty list the step reports false and done()
    // becomes true in a forward pass.
    OdDbSymbolTableIterator::start(true, skipErased);
    return !OdDbSymbolTableIterator::done();
  case kEntries:
    if (forward)
      return OdDbSymbolTableIterator::step(true, skipErased);
    // Running off the front of the ordinary entries is not the end of the sequence: ByLayer comes
    // next, so this branch reports success either way.
    if (!OdDbSymbolTableIterator::step(false, skipErased) || OdDbSymbolTableIterator::done())
      m_state = kByLayer;
    return true;
  case kBeforeStart:
    if (forward)
      return OdDbSymbolTableIterator::step(true, skipErased);
    return false;
  }
  return false;
}

bool OdDbLinetypeTableIterator::seek(const OdDbObjectId& id) {
  // The special ids are compared with the fields first, and any other id is looked up among the
  // ordinary entries. The direction set by start() is kept, so done() goes on judging by it after
  // a seek.
  if (id == m_pTable->m_byLayerId) {
    m_state = kByLayer;
    return true;
  }
  if (id == m_pTable->m_byBlockId) {
    m_state = kByBlock;
    return true;
  }
  m_state = kEntries;
  return OdDbSymbolTableIterator::seek(id);
}

// --- implementation ---

OdDbObjectId OdDbLinetypeTableImpl::idAt(OdUInt32 entry) const {
  // The special linetypes have reserved entry values that are no positions in the ordinary list.
  // They have to be caught before the base class takes the value as such a position.
  if (entry == kByLayerEntry)
    return m_byLayerId;
  if (entry == kByBlockEntry)
    return m_byBlockId;
  return OdDbSymbolTableImpl::idAt(entry);
}

OdInt32 OdDbLinetypeTableImpl::indexOfId(const OdDbObjectId& id) const {
  // A null id counts as ByLayer. Testing it first also keeps it from matching a ByBlock field that
  // is still unset.
  if (id.isNull() || id == m_byLayerId)
    return kByLayerEntry;
  if (id == m_byBlockId)
    return kByBlockEntry;
  return OdDbSymbolTableImpl::indexOfId(id);
}

// The special names are constants and are not read from the records, so the answer stays the same
// while a field is unset or its record carries a wrong name, which audit() can repair.
OdString OdDbLinetypeTableImpl::nameAt(OdUInt32 entry) const {
  if (entry == kByLayerEntry)
    return OdString(u"ByLayer");
  if (entry == kByBlockEntry)
    return OdString(u"ByBlock");
  return OdDbSymbolTableImpl::nameAt(entry);
}

OdInt32 OdDbLinetypeTableImpl::indexOfName(const OdString& name) const {
  if (oddbIsByLayerName(name))
    return kByLayerEntry;
  if (oddbIsByBlockName(name))
    return kByBlockEntry;
  return OdDbSymbolTableImpl::indexOfName(name);
}

// --- table operations ---

OdDbObjectId OdDbLinetypeTable::byBlockId() const {
  requireOpenForRead();
  return implOf(this)->m_byBlockId;
}

OdDbObjectId OdDbLinetypeTable::byLayerId() const {
  requireOpenForRead();
  return implOf(this)->m_byLayerId;
}

OdDbObjectId OdDbLinetypeTable::getAt(const OdString& name, bool getErased) const {
  requireOpenForRead();
  // For the special names getErased plays no part: the field is returned as it stands, which may
  // be a null id. The overload that opens the record does pass the flag on.
  if (oddbIsByBlockName(name))
    return implOf(this)->m_byBlockId;
  if (oddbIsByLayerName(name))
    return implOf(this)->m_byLayerId;
  return OdDbSymbolTable::getAt(name, getErased);
}

OdDbSymbolTableRecordPtr OdDbLinetypeTable::getAt(const OdString& name, OdDb::OpenMode mode,
                                                  bool getErased) const {
  requireOpenForRead();
  const bool byBlock = oddbIsByBlockName(name);
  if (!byBlock && !oddbIsByLayerName(name))
    return OdDbSymbolTable::getAt(name, mode, getErased);
  const OdDbObjectId id = byBlock ? implOf(this)->m_byBlockId : implOf(this)->m_byLayerId;
  if (id.isNull())
    return OdDbSymbolTableRecordPtr();
  const OdDbObjectPtr object = id.openObjectOrNull(mode, getErased);
  return object.isNull() ? OdDbSymbolTableRecordPtr()
                         : OdDbSymbolTableRecord::castChecked(object.get());
}

bool OdDbLinetypeTable::has(const OdDbObjectId& id) const {
  requireOpenForRead();
  // An unset special field is itself a null id, so without this test a null argument would compare
  // equal to it and be reported as present.
  if (id.isNull())
    return false;
  if (id == implOf(this)->m_byLayerId || id == implOf(this)->m_byBlockId)
    return true;
  return OdDbSymbolTable::has(id);
}

bool OdDbLinetypeTable::has(const OdString& name) const {
  requireOpenForRead();
  // The two special names are answered from the name alone, without a look at the fields, so a
  // true result does not promise that getAt() returns a usable id.
  if (oddbIsByLayerName(name) || oddbIsByBlockName(name))
    return true;
  return OdDbSymbolTable::has(name);
}

OdDbSymbolTableIteratorPtr OdDbLinetypeTable::newIterator(bool atBeginning, bool skipErased) const {
  requireOpenForRead();
  OdDbSymbolTableIteratorPtr iterator =
      OdRxObjectImpl<OdDbLinetypeTableIterator, OdDbSymbolTableIterator>::createObject(
          implOf(this));
  // The iterator is positioned before it is handed out, so callers can test done() at once, as the
  // loop in writeDxf() does.
  iterator->start(atBeginning, skipErased);
  return iterator;
}

// A record named ByBlock or ByLayer, in any letter case, goes into its own field and never into
// the ordinary list; every other name is left to the base class. The null and class checks come
// first, so a refused record leaves the table untouched.
OdDbObjectId OdDbLinetypeTable::add(OdDbSymbolTableRecord* record) {
  if (!record)
    throw OdError(eNullObjectPointer);
  if (OdDbLinetypeTableRecord::cast(record).isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbLinetypeTableRecord::classDescriptor());
  requireOpenForWrite();
  const OdString name = record->getName();
  const bool byBlock = oddbIsByBlockName(name);
  if (!byBlock && !oddbIsByLayerName(name))
    return OdDbSymbolTable::add(record);

  Impl* impl = implOf(this);
  OdDbObjectId& field = byBlock ? impl->m_byBlockId : impl->m_byLayerId;
  // A special field can be filled again only once isErased() holds for the id in it; otherwise the
  // name counts as a duplicate, and the exception carries the id already there.
  if (!field.isErased())
    throw OdError_DuplicateRecordName(field);
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDbObjectId id = record->objectId();
  // A record that already has an id is in a database and only changes its owner. A new one gets
  // its id and its owner together from addObject().
  if (!id.isNull())
    record->setOwnerId(objectId());
  else
    id = db->addObject(record, objectId());
  field = id;
  // The database implementation keeps its own copies of the two ids, so field and copy have to
  // change together. audit() updates the same copies after a repair.
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(db);
  (byBlock ? databaseImpl->m_linetypeByBlockId : databaseImpl->m_linetypeByLayerId) = id;
  return id;
}

// --- filing ---

void OdDbLinetypeTable::writeDxf(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxf(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const bool r12 = filer->dwgVersion() <= OdDb::kAC1009;
  // The iterator also yields ByBlock and ByLayer, which puts them in front of the ordinary records
  // in the output. Up to AC1009 both are left out by name, so only ordinary linetypes are written
  // there.
  for (OdDbSymbolTableIteratorPtr it = newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = it->getRecord();
    if (record.isNull())
      continue;
    if (r12) {
      const OdString name = record->getName();
      if (oddbIsByBlockName(name) || oddbIsByLayerName(name))
        continue;
    }
    record->writeDxf(filer);
  }
  filer->writeString(0, OdString(u"ENDTAB"));
}

void OdDbLinetypeTable::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbSymbolTable::writeDwgFields(filer);
  // The two ids follow the base data without a tag or a count, so readDwgFields() must read them
  // in this order, ByBlock first. Swapping them on one side only would exchange the two linetypes.
  filer->writeHardOwnershipId(implOf(this)->m_byBlockId);
  filer->writeHardOwnershipId(implOf(this)->m_byLayerId);
}

OdResult OdDbLinetypeTable::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbSymbolTable::readDwgFields(filer);
  implOf(this)->m_byBlockId = filer->readHardOwnershipId();
  implOf(this)->m_byLayerId = filer->readHardOwnershipId();
  return eOk;
}

// --- audit ---

void OdDbLinetypeTable::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTable::audit(auditInfo);
  Impl* impl = implOf(this);
  OdDbDatabase* db = database();
  OdDbAuditReport report(this, auditInfo, db);
  const bool fix = report.fix();

  // The candidates are records found during the checks that can fill a special field. They are
  // gathered for both fields before either is filled, because the record for one may sit in the
  // other.
  OdDbObjectId byBlockCandidate;
  OdDbObjectId byLayerCandidate;
  int misplaced = 0;

  // Each row binds one special field to its names, error codes and copy in the database, so one
  // loop serves both. The reference members make assignments through a row change the table's
  // field and the candidates above.
  struct Special {
    OdDbObjectId& field;
    OdDbObjectId& candidate;
    OdDbObjectId& otherCandidate;
    const char16_t* name;
    OdResult invalidName;
    OdResult inOrdinaryList;
    bool (*isOwnName)(const OdString&);
    bool (*isOtherName)(const OdString&);
    OdDbObjectId OdDbDatabaseImpl::*cache;
  };
  Special specials[] = {
      {impl->m_byBlockId, byBlockCandidate, byLayerCandidate, u"ByBlock",
       eLineTypeByBlockHasInvalidName, eLineTypeByBlockPlacedInOrdinaryList, &oddbIsByBlockName,
       &oddbIsByLayerName, &OdDbDatabaseImpl::m_linetypeByBlockId},
      {impl->m_byLayerId, byLayerCandidate, byBlockCandidate, u"ByLayer",
       eLineTypeByLayerHasInvalidName, eLineTypeByLayerPlacedInOrdinaryList, &oddbIsByLayerName,
       &oddbIsByBlockName, &OdDbDatabaseImpl::m_linetypeByLayerId},
  };
  for (Special& special : specials) {
    const OdString ownName(special.name);
    const OdDbLinetypeTableRecordPtr record = openLinetype(special.field);
    if (record.isNull()) {
      // A missing special record is what the audit exists to repair: it is created below.
      report.error(report.text(eLineTypeMissing, ownName), report.text(eInvalid),
                   report.text(eCreated));
      if (fix) {
        oddbOpenForRepair(this);
        special.field = OdDbObjectId();
      }
      continue;
    }
    const OdString name = OdDbSymbolTableRecordImpl::getImpl(record)->name();
    if (special.isOwnName(name))
      continue;
    report.error(report.text(special.invalidName, name), ownName, ownName);
    OdUInt32 position = 0;
    // The field holds a record with a wrong name, so the right one may have been filed among the
    // ordinary entries. findByName() gives a position in the sorted index, which m_sortedItems
    // turns into a position in m_items.
    if (impl->findByName(ownName, position)) {
      special.candidate = impl->m_items[impl->m_sortedItems[position]].m_id;
      ++misplaced;
      report.error(report.text(special.inOrdinaryList), report.text(eInvalid),
                   report.text(eRemoved));
    }
    if (!fix)
      continue;
    oddbOpenForRepair(this);
    // Exchanged records are put right here. If the ByBlock field holds a record named ByLayer and
    // the other way round, the first pass offers that record for ByLayer, the second offers the
    // other one for ByBlock, and both fields are filled below. A candidate already found is not
    // replaced.
    if (special.isOtherName(name)) {
      if (special.otherCandidate.isNull())
        special.otherCandidate = special.field;
    } else if (!impl->findByName(name, position)) {
      record->upgradeToWrite();
      OdDbSymbolTable::add(record.get());
    }
    // The null field is the mark by which the next loop knows that it has to be filled.
    special.field = OdDbObjectId();
  }

  if (fix) {
    OdDbDatabaseImpl* databaseImpl = db ? OdDbDatabaseImpl::getImpl(db) : nullptr;
    for (Special& special : specials) {
      if (!special.field.isNull())
        continue;
      if (special.candidate.isNull() && db) {
        // Made directly in the field: add() refuses the name while the field is live.
        const OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
        record->setName(OdString(special.name));
        special.candidate = db->addObject(record.get(), objectId());
      }
      special.field = special.candidate;
      if (databaseImpl)
        databaseImpl->*special.cache = special.candidate;
    }
    // A record promoted from the ordinary list must not stay in it as well. misplaced counts the
    // records found there, and the loop stops once that many have been taken out.
    for (OdUInt32 i = 0; i < impl->m_items.length() && misplaced > 0; ++i) {
      const OdDbObjectId id = impl->m_items[i].m_id;
      if (id.isNull() || (id != impl->m_byBlockId && id != impl->m_byLayerId))
        continue;
      OdUInt32 position = 0;
      // The sorted index is corrected first, because findId() looks for the id that the next step
      // clears. The slot in m_items is emptied and not removed, so the positions held in
      // m_sortedItems stay valid for the other entries.
      if (impl->findId(id, position))
        impl->m_sortedItems.removeAt(position);
      impl->m_items[i].m_id = OdDbObjectId();
      impl->entriesChanged();
      --misplaced;
    }
  }

  const OdString continuous(u"Continuous");
  OdUInt32 position = 0;
  if (!impl->findByName(continuous, position)) {
    report.error(report.text(eLineTypeMissing, continuous), report.text(eInvalid),
                 report.text(eCreated));
    if (fix) {
      oddbOpenForRepair(this);
      addNamedLinetype(this, u"Continuous");
    }
  }
  // The name is looked up again because adding the record changes the positions. In a run without
  // repair a missing Continuous is not found here either, and the check of its place is skipped.
  if (impl->findByName(continuous, position)) {
    const OdDbObjectId id = impl->m_items[impl->m_sortedItems[position]].m_id;
    if (impl->m_items.isEmpty())
      throw OdError(eInvalidIndex);
    // Continuous has to be the first ordinary entry. If it stands third, at index 2, the error is
    // reported and moveToFront() brings it to index 0.
    if (impl->m_items[0].m_id != id) {
      report.error(report.text(eLineTypeContinuousHasInvalidIndex,
                               OdInt32(static_cast<OdInt16>(impl->indexOfId(id)))),
                   report.text(eNot_487, 0), report.text(eSetTo_503, 0));
      if (fix) {
        oddbOpenForRepair(this);
        impl->moveToFront(id);
      }
    }
  }
}
