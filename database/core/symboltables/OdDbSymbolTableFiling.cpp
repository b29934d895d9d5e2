// Symbol tables: DWG and DXF filing, audit and the release conversions.

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>

namespace {

// Reads and writes symbol tables in DWG and DXF, audits them and takes their records through the
// release conversions. In DXF the table's own groups come first and its records follow up to
// "ENDTAB", each entering through the virtual add; in DWG the table holds just a count and ids.
// DWG filing and audit work directly on m_items, the entries in the order of adding, and
// m_sortedItems, which lists positions in m_items by name. A dropped entry is therefore blanked
// and not taken out, and m_sorted is cleared whenever names may no longer match the index.
const OdChar kSubclass[] = u"AcDbSymbolTable";
// Entries read from a file reserve room in steps, so that a damaged count cannot allocate for
// entries that are not there.
constexpr OdInt32 kReserveStep = 4096;

// A table without a database has no VISRETAIN to ask, so its dependent records are kept.
bool keepsDependentRecords(const OdDbDatabase* database) {
  return !database || database->getVISRETAIN() != 0;
}

// An id that does not open, or opens as something other than a record, counts as not dependent. A
// caller that must treat such ids differently has to test for them itself, as writeDwgFields does.
bool isDependentRecord(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(id.openObjectOrNull(OdDb::kForRead));
  return !record.isNull() && record->isDependent();
}

} // namespace

// --- DXF ---

void OdDbSymbolTable::writeDxf(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxf(filer);
  // Other filers receive the table's own data alone, without records or "ENDTAB".
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const bool dependents = keepsDependentRecords(database());
  // The virtual iterator is used instead of m_items, so that tables with records outside their
  // entries, such as the two spaces of the block table, write those too. By default it skips
  // erased records.
  for (OdDbSymbolTableIteratorPtr it = newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = it->getRecord();
    if (record.isNull() || (!dependents && record->isDependent()))
      continue;
    record->writeDxf(filer);
  }
  filer->writeString(0, OdString(u"ENDTAB"));
}

void OdDbSymbolTable::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObjectImpl* object = requireOpenForRead();
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  filer->writeString(2, impl->dxfTableName());
  filer->writeHandle(5, object->objectId().getHandle());
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  if (!object->m_persistentReactors.isEmpty()) {
    filer->writeString(102, OdString(u"{ACAD_REACTORS"));
    for (const OdDbObjectId& id : object->m_persistentReactors) {
      // Erased reactors are left out of files only; any other filer receives the list as it
      // stands.
      if (fileFiler && id.isErased())
        continue;
      filer->writeObjectId(330, id);
    }
    filer->writeString(102, OdString(u"}"));
  }
  const OdDbObjectId dictionary =
      object->isResident() ? object->extensionDictionary() : OdDbObjectId();
  if (!dictionary.isErased()) {
    filer->writeString(102, OdString(u"{ACAD_XDICTIONARY"));
    filer->writeObjectId(360, dictionary);
    filer->writeString(102, OdString(u"}"));
  }
  filer->writeObjectId(330, object->ownerId());
  filer->writeSubclassMarker(OdString(kSubclass));
  // The count is the length of m_items, not the number of records written: five entries with one
  // erased give 70 = 5 while four records follow. Reading does not depend on it.
  filer->writeInt16(70, static_cast<OdInt16>(impl->m_items.length()));
}

// The short form is the name and the count alone: no handle, reactors, dictionary, owner or
// subclass marker.
void OdDbSymbolTable::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  filer->writeString(2, impl->dxfTableName());
  filer->writeInt16(70, static_cast<OdInt16>(impl->m_items.length()));
}

namespace {

// A record the table leaves out: to the filer's audit information, else to the host as a warning.
void reportIgnoredRecord(OdDbDxfFiler* filer, const OdDbObject* record, const OdString& message) {
  const OdDbDatabase* database = filer->database();
  // With audit information the message goes into the report and the host is not warned as well.
  if (OdAuditInfo* audit = filer->getAuditInfo()) {
    OdDbAuditReport report(record, audit, database);
    report.error(message, report.text(eInvalid), report.text(eIgnored));
    return;
  }
  if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
    host->warning(oddbFormatObject(record) + OdString(u": ") + message + OdString(u" - ") +
                  oddbAuditText(database, eIgnored));
  }
}

// Passes over the groups of one object, its group 0 first.
void skipObject(OdDbDxfFiler* filer) {
  // The first call takes the group 0 that readDxf pushed back; the loop then stops at the end of
  // the object, where readDxf expects the next group 0.
  filer->nextItem();
  while (!filer->atEndOfObject())
    filer->nextItem();
}

} // namespace

// After the table's own groups, each turn of the loop handles one object and must begin at its
// group 0. Every path that continues the loop relies on the loader or skipObject having left the
// filer there.
OdResult OdDbSymbolTable::readDxf(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxf(filer); result != eOk)
    return result;
  OdDbDatabase* db = database() ? database() : filer->database();
  const bool dropDependents = filer->filerType() == OdDb::kFileFiler && !keepsDependentRecords(db);
  OdDbFilerController* loader = filer->controller();
  for (;;) {
    if (filer->nextItem() != 0)
      throw OdError(eBadDxfSequence);
    const OdString recordName = filer->readStringValue();
    if (recordName == u"ENDTAB")
      return eOk;
    // The group goes back because the loader needs the object's name, and because a "TABLE" or
    // "ENDSEC" belongs to whoever reads on after this table.
    filer->pushBackItem();
    // A table that the next TABLE or the section's end follows lacks its ENDTAB: it ends here.
    if (recordName == u"TABLE" || recordName == u"ENDSEC") {
      OdString where;
      if (filer->lineNumber() > 0) {
        where.format(u"ENDTAB missing before line %llu",
                     static_cast<unsigned long long>(filer->lineNumber()));
      } else {
        // Stays 0 when the filer cannot tell its position, so the message then names offset 0.
        OdUInt64 offset = 0;
        try {
          offset = filer->tell();
        } catch (const OdError&) {
          // A filer without positions names none.
        }
        where.format(u"ENDTAB missing before byte offset %llu",
                     static_cast<unsigned long long>(offset));
      }
      reportIgnoredRecord(filer, this, where);
      return eOk;
    }
    const OdDbObjectPtr object = loader ? loader->loadObject() : OdDbObjectPtr();
    // A loader that returns null must have moved past the object itself, as only the case without
    // a loader skips the groups here.
    if (object.isNull()) {
      // Nothing read it: its groups are passed over.
      if (!loader)
        skipObject(filer);
      continue;
    }
    const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object);
    if (record.isNull())
      throw OdError_NotThatKindOfClass(object->getRxClass(),
                                       OdDbSymbolTableRecord::classDescriptor());
    // A record that already has an id is in the database and must be erased; one without an id
    // just goes out of scope with its pointer.
    if (dropDependents && record->isDependent()) {
      if (!record->objectId().isNull())
        record->erase(true);
      continue;
    }
    try {
      // The call is virtual, so each table's own rules decide what is refused. The viewport table,
      // for example, accepts repeated names and never reaches the duplicate branch.
      add(record);
    } catch (const OdError_DuplicateRecordName& duplicate) {
      if (filer->dwgVersion() <= OdDb::kAC1009) {
        // Old files repeat records: the last one's data wins.
        const OdDbObjectPtr existing = duplicate.objectId().openObjectOrThrow(OdDb::kForWrite);
        // The existing record keeps its id and its place in the table and takes over the data.
        // With two layers "WALLS", the first stays the entry with the second's contents, and the
        // second is erased if it had an id.
        existing->copyFromObject(record);
        if (!record->objectId().isNull())
          record->erase(true);
      } else {
        reportIgnoredRecord(filer, record,
                            oddbAuditText(db, eDuplicateRecordName_619, record->getName()));
      }
    } catch (const OdError& error) {
      // Only an empty name is forgiven; any other error ends the reading of the table.
      if (error.code() != eEmptyRecordName)
        throw;
      reportIgnoredRecord(filer, record, oddbAuditText(db, eRecordNameIsEmpty));
    }
  }
}

OdResult OdDbSymbolTable::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // The count of group 70 is not trusted: the records themselves make the entries.
  if (filer->atSubclassData(OdString(kSubclass))) {
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  return eOk;
}

OdResult OdDbSymbolTable::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // Stops before extended data and leaves it unread for the caller.
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    filer->nextItem();
  return eOk;
}

// --- DWG ---

void OdDbSymbolTable::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  const bool hideDependents = fileFiler && !keepsDependentRecords(database());
  // The ids are gathered first because the count precedes them in the file and is known only after
  // the end has been trimmed.
  OdArray<OdDbObjectId> ids;
  ids.setCapacity(impl->m_items.length());
  for (const OdSymbolTableItem& item : impl->m_items) {
    OdDbObjectId id = item.m_id;
    if (hideDependents && !id.isNull()) {
      const OdDbObjectPtr record = id.openObjectOrNull(OdDb::kForRead);
      // A hidden or unreadable record becomes a null id instead of being left out, so later
      // entries keep their positions: A, a dependent B and C are written as A, null, C with count
      // 3.
      if (record.isNull() || isDependentRecord(id))
        id = OdDbObjectId();
    }
    ids.append(id);
  }
  // A file holds an erased record as the null id, and its reader drops the null ids at the end:
  // those are not written, so that the count read is the count written.
  if (fileFiler) {
    OdUInt32 length = ids.length();
    // Trims from the end only: A, null, B, erased, null is cut to A, null, B, and the null in the
    // middle stays.
    while (length > 0 && (ids[length - 1].isNull() || ids[length - 1].isErased()))
      --length;
    ids.resize(length);
  }
  filer->writeInt32(static_cast<OdInt32>(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeSoftOwnershipId(id);
}

OdResult OdDbSymbolTable::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  const OdInt32 count =
      OdInt32(filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences));
  // Reading replaces the former entries instead of adding to them. Entries and index are both
  // empty at this point and so agree, which is why m_sorted may be true.
  impl->m_items.clear();
  impl->m_sortedItems.clear();
  impl->m_sorted = true;
  impl->entriesChanged();
  for (OdInt32 done = 0; done < count;) {
    // A count of 10000 is read in steps of 4096, 4096 and 1808. Room for a step is reserved only
    // after the ids of the step before have been read.
    const OdInt32 step = std::min(count - done, kReserveStep);
    impl->m_items.setCapacity(impl->m_items.length() + static_cast<OdUInt32>(step));
    for (OdInt32 i = 0; i < step; ++i)
      impl->appendLoadedId(filer->readSoftOwnershipId());
    done += step;
  }
  if (filer->filerType() == OdDb::kFileFiler) {
    // Null ids at the end are dropped; those in the middle keep their places.
    OdUInt32 length = impl->m_items.length();
    while (length > 0 && impl->m_items[length - 1].m_id.isNull())
      --length;
    impl->m_items.resize(length);
  }
  return eOk;
}

// --- audit ---

void OdDbSymbolTable::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbSymbolTableImpl::getImpl(this)->auditTable(this, auditInfo);
}

// Two passes. The first goes through the entries in the order of adding and finds repeated ids,
// objects of a wrong class and bad names; the second goes through the sorted index and finds
// repeated names. Outside fix mode entries are not dropped and duplicates are not renamed, only
// reported.
void OdDbSymbolTableImpl::auditTable(OdDbSymbolTable* table, OdAuditInfo* auditInfo) {
  const OdDbDatabase* db = database();
  // Compared after the first pass to see whether this table's own audit found anything.
  const OdInt32 foundBefore = auditInfo->errorsFound();
  const bool fix = auditInfo->isFixMode();
  // The entry is blanked in place: the index and the running loop both hold positions in m_items,
  // and removing an element would shift all those after it. Its position leaves the index first,
  // so the index does not point at a null id.
  const auto dropEntry = [this, table](OdUInt32 entry) {
    table->requireOpenForWrite();
    for (OdUInt32 position = 0; position < m_sortedItems.length(); ++position) {
      if (m_sortedItems[position] == entry) {
        m_sortedItems.removeAt(position);
        break;
      }
    }
    m_items[entry].m_id = OdDbObjectId();
    entriesChanged();
  };

  // The visited mark sits on the stubs, which outlive this audit. Each marked stub is remembered
  // so that the mark can be cleared on normal and exceptional exit alike; a mark left behind would
  // make the next audit report a single entry as a repeated one.
  OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>> visited;
  const auto clearVisited = [&visited] {
    for (OdDbStub* stub : visited)
      stub->clearFlags(OdDbStub::kAuditVisited);
  };
  try {
    OdDbAuditReport report(table, auditInfo, db);
    for (OdUInt32 entry = 0; entry < m_items.length(); ++entry) {
      const OdDbObjectId id = m_items[entry].m_id;
      if (id.isErased())
        continue;
      OdDbStub* stub = id.stub();
      // The first entry of an id stays and later ones go: with A, B, A, entry 2 is reported and
      // entry 0 kept.
      if (stub->hasFlag(OdDbStub::kAuditVisited)) {
        report.error(report.text(eMultipleEntriesOfReference, oddbFormatObjectId(id)),
                     report.text(eInvalid), report.text(eRemoved));
        if (fix)
          dropEntry(entry);
        continue;
      }
      stub->setFlags(OdDbStub::kAuditVisited);
      visited.append(stub);

      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
      if (object.isNull() || !isValidRecordClass(object->getRxClass())) {
        const OdString found = object.isNull() ? oddbFormatObjectId(id) : oddbFormatObject(object);
        report.error(report.text(eEntryObject, found), report.text(eInvalid),
                     report.text(eRemoved));
        if (fix)
          dropEntry(entry);
      }
      const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object);
      if (!record.isNull()) {
        OdDbSymbolTableRecordImpl* recordImpl = OdDbSymbolTableRecordImpl::getImpl(record);
        recordImpl->auditXrefDependency(record, auditInfo);
        recordImpl->auditName(record, auditInfo);
      }
    }
  } catch (...) {
    clearVisited();
    throw;
  }
  clearVisited();
  // Fixes in the first pass can change names, which leaves the index in the wrong order.
  if (fix && auditInfo->errorsFound() != foundBefore)
    m_sorted = false;

  // Null asks about the table as a whole; below, the same question is put for each record, since
  // single records may be exempt.
  if (!requiresUniqueName(nullptr))
    return;
  // The pass below compares each name only with the one before it, so equal names must stand side
  // by side.
  sort();
  OdDbAuditReport report(table, auditInfo, db);
  OdString previousName;
  OdUInt32 previousEntry = 0;
  bool havePrevious = false;
  // A copy keeps the order of the walk fixed even if the table's index is rebuilt after a rename.
  const OdSymbolTableIndexArray index = m_sortedItems;
  for (const OdUInt32 entry : index) {
    const OdDbObjectId id = m_items[entry].m_id;
    // Entries of another class were reported above.
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrNull(OdDb::kForRead));
    if (record.isNull() || !requiresUniqueName(record))
      continue;
    const OdString name = OdDbSymbolTableRecordImpl::getImpl(record)->name();
    // Names starting with a star may repeat, as "*Active" does among viewports. Skipped records
    // leave previousName and previousEntry untouched.
    if (name.isEmpty() || name.wideChars()[0] == u'*')
      continue;
    if (!havePrevious || odrxCompareNoCase(name.wideChars(), previousName.wideChars()) != 0) {
      previousName = name;
      previousEntry = entry;
      havePrevious = true;
      continue;
    }
    // Of two records of one name the one added later is renamed.
    const OdUInt32 later = std::max(entry, previousEntry);
    const OdDbObjectId renamedId = m_items[later].m_id;
    const OdDbSymbolTableRecordPtr renamed =
        later == entry ? record
                       : OdDbSymbolTableRecord::cast(renamedId.openObjectOrNull(OdDb::kForRead));
    if (renamed.isNull())
      continue;
    const OdString generated = oddbAuditGeneratedNameForId(renamedId);
    // Reported before the rename, while the record still carries the name the message shows.
    report.error(
        renamed.get(),
        report.text(eDuplicateRecordName_619, OdDbSymbolTableRecordImpl::getImpl(renamed)->name()),
        report.text(eInvalid), generated);
    if (fix) {
      const OdDbSymbolTableRecordPtr writable =
          OdDbSymbolTableRecord::cast(renamedId.openObjectOrThrow(OdDb::kForWrite));
      OdDbSymbolTableRecordImpl::getImpl(writable)->setNameRaw(generated);
      // The index was sorted with the old name, so it has to be sorted again before it is next
      // used.
      m_sorted = false;
    }
    // The record that kept its name takes over as the one the next entries are compared with.
    if (later == previousEntry) {
      previousEntry = entry;
      previousName = name;
    }
  }
}

// --- release conversions ---

void OdDbSymbolTableImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // The loop runs over a copy, so a conversion that changes the table's entries cannot disturb it.
  const OdSymbolTableItemArray items = m_items;
  for (const OdSymbolTableItem& item : items) {
    if (item.m_id.isErased())
      continue;
    const OdDbObjectPtr record = item.m_id.openObjectOrNull(OdDb::kForWrite);
    if (record.isNull())
      continue;
    OdDbObjectImpl::getImpl(record)->decomposeForSave(record, format, version);
    // A conversion may already have given up write access, hence the test before the record is
    // taken down to read.
    if (record->isWriteEnabled())
      record->downgradeToRead();
  }
}

void OdDbSymbolTableImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDatabaseImpl* databaseImpl = this->databaseImpl();
  // While the database has a filer controller, the records are not converted here; only the
  // table's own conversion above has run.
  if (databaseImpl && !databaseImpl->m_pFilerController.isNull())
    return;
  // The database's audit information takes precedence over the argument, which serves only a table
  // without a database.
  OdAuditInfo* loadAudit = databaseImpl ? databaseImpl->m_pAuditInfo : auditInfo;
  const OdSymbolTableItemArray items = m_items;
  for (const OdSymbolTableItem& item : items) {
    if (item.m_id.isErased())
      continue;
    const OdDbObjectPtr record = item.m_id.openObjectOrNull(OdDb::kForWrite);
    if (!record.isNull())
      record->convertAfterLoad(format, version, loadAudit);
  }
}
