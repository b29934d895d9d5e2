// The block table: the two spaces kept apart from the entries, anonymous numbering, iteration,
// DWG and DXF filing, the R12 space names and the audit.

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

namespace {

// Lookups compare with these two names regardless of case; audit also writes them back, in this
// spelling, to a space record whose name is not a space name.
const OdString kModelSpace(u"*Model_Space");
const OdString kPaperSpace(u"*Paper_Space");
// Anonymous blocks that a loaded drawing still needs: reached by a hard pointer of the file, or
// the block of a loaded dimension.
constexpr OdUInt32 kKeptAnonymousBlock = OdDbStub::kHardPointerTarget | OdDbStub::kDimensionBlock;

bool sameName(const OdString& first, const OdString& second) {
  return odrxCompareNoCase(first.wideChars(), second.wideChars()) == 0;
}

OdDbBlockTableImpl* blockTableImpl(const OdDbBlockTable* table) {
  return OdDbBlockTableImpl::getImpl(table);
}

// Opens erased records as well. An id that cannot be opened throws, so callers use the result
// without a null test.
OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = id.openObjectOrThrow(mode, /*openErased=*/true);
  return OdDbBlockTableRecord::castChecked(object.get());
}

// An id that does not open, or opens as something other than a block record, gives an empty string
// instead of an error.
OdString fullNameOf(const OdDbObjectId& id) {
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
  return block ? OdDbBlockTableRecordImpl::getImpl(block)->m_fullName : OdString();
}

// Base name *U with index 12 gives *U12.
OdString indexedName(const OdString& baseName, OdInt32 index) {
  OdString name;
  name.format(u"%ls%d", baseName.wideChars(), index);
  return name;
}

} // namespace

// --- implementation ---

OdDbObjectId OdDbBlockTableImpl::idByName(const OdString& name, bool getErased) const {
  // The two spaces have no place in m_items, so they are compared first, model space before paper
  // space. getErased has no effect on them: it matters for the search of the entries below.
  for (const OdDbObjectId& spaceId : {m_modelSpaceId, m_paperSpaceId}) {
    if (spaceId.isNull())
      continue;
    // A space in memory gives its full name in place, as fullNameOf would.
    const OdDbObject* inPlace = oddbObjectInPlace(spaceId);
    // Class descriptors decide whether the object is a block record; dynamic_cast is the fallback
    // when either descriptor is null.
    const OdRxClass* spaceClass = inPlace ? inPlace->getRxClass() : nullptr;
    const OdRxClass* recordClass = OdDbBlockTableRecord::classDescriptor();
    // An object in memory that is not a block record counts as having an empty name, which is what
    // fullNameOf would return, so it matches an empty lookup name and no other.
    bool same = false;
    if (!inPlace)
      same = sameName(fullNameOf(spaceId), name);
    else if (spaceClass && recordClass
                 ? spaceClass->isDerivedFrom(recordClass)
                 : dynamic_cast<const OdDbBlockTableRecord*>(inPlace) != nullptr)
      same = sameName(
          OdDbBlockTableRecordImpl::getImpl(static_cast<const OdDbBlockTableRecord*>(inPlace))
              ->m_fullName,
          name);
    else
      same = name.isEmpty();
    if (same)
      return spaceId;
  }
  return getIdByName(name, getErased);
}

// A negative result means the id has no entry. A space kept in its own slot is not found this way,
// which is why has(id) tests the slots before calling this.
OdInt32 OdDbBlockTableImpl::itemIndex(const OdDbObjectId& id) const {
  return entryOfId(id);
}

// Hands each block its position in m_items as its number, so the block at position 7 is given 7.
// Positions with a null id are passed over but still count, which keeps the numbers of the later
// blocks unchanged.
void OdDbBlockTableImpl::updateAnonymousNames(bool eraseUnreferenced) {
  for (OdUInt32 position = 0; position < m_items.length(); ++position) {
    const OdDbObjectId id = m_items[position].m_id;
    if (id.isNull())
      continue;
    // Erased blocks are opened and renumbered too; the erase step below then leaves them alone.
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
    auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
    if (!block)
      continue;
    OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block);
    impl->updateIndexedName(nullptr, OdInt32(position));
    if (eraseUnreferenced && impl->isAnonymous() && !block->isErased() &&
        !id.stub()->hasFlag(kKeptAnonymousBlock)) {
      // A read that lost records (damage, a recover) may have lost what named the block: what
      // the block holds is then the save's to name; otherwise it goes with the block.
      const OdDbDatabaseImpl* owning = OdDbDatabaseImpl::getImpl(block->database());
      if (!owning->m_pAuditInfo && owning->m_objectsSkippedOnRead == 0)
        oddbNotSavedReport(block->database()).noteTakenIn(id);
      block->erase(true);
    }
  }
  // The name index is ordered by names that the loop may have changed, so it is marked stale.
  m_sorted = false;
}

void OdDbBlockTableImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  // Formats other than DWG, at R12 or older, use the dollar names for the spaces. The renaming
  // comes before the base class converts the records.
  if (format != OdDb::kDwg && version <= OdDb::kAC1009) {
    const struct {
      const OdChar* oldName;
      OdDbObjectId spaceId;
    } spaces[] = {{u"$MODEL_SPACE", m_modelSpaceId}, {u"$PAPER_SPACE", m_paperSpaceId}};
    for (const auto& space : spaces) {
      const OdString oldName(space.oldName);
      // Another block may already hold the old name. It is erased first, so that the space can
      // take the name without two live blocks sharing it.
      const OdDbObjectId clash = getIdByName(oldName, /*getErased=*/false);
      if (!clash.isNull()) {
        const OdDbBlockTableRecordPtr item = openBlock(clash, OdDb::kForWrite);
        item->erase(true);
        item->downgradeToRead();
      }
      if (!space.spaceId.isNull())
        openBlock(space.spaceId, OdDb::kForWrite)->setName(oldName);
    }
  }
  OdDbSymbolTableImpl::decomposeForSave(object, format, version);
  // Model and paper space are kept beside the records: their entities convert too.
  for (const OdDbObjectId& spaceId : {m_modelSpaceId, m_paperSpaceId}) {
    if (spaceId.isErased())
      continue;
    const OdDbObjectPtr space = spaceId.openObjectOrNull(OdDb::kForWrite);
    if (space.isNull())
      continue;
    // The spaces are converted here because they are not among the entries.
    OdDbObjectImpl::getImpl(space)->decomposeForSave(space, format, version);
    if (space->isWriteEnabled())
      space->downgradeToRead();
  }
}

void OdDbBlockTableImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbSymbolTableImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDatabaseImpl* databaseImpl = this->databaseImpl();
  // While a filer controller is attached to the database, the spaces are left unconverted and the
  // base class part is all that runs.
  if (databaseImpl && !databaseImpl->m_pFilerController.isNull())
    return;
  // The database's own audit information takes precedence, even when it is null; the argument
  // counts when there is no database.
  OdAuditInfo* loadAudit = databaseImpl ? databaseImpl->m_pAuditInfo : auditInfo;
  for (const OdDbObjectId& spaceId : {m_modelSpaceId, m_paperSpaceId}) {
    if (spaceId.isErased())
      continue;
    if (const OdDbObjectPtr space = spaceId.openObjectOrNull(OdDb::kForWrite))
      space->convertAfterLoad(format, version, loadAudit);
  }
}

// --- lookups ---

OdDbObjectId OdDbBlockTable::getModelSpaceId() const {
  return blockTableImpl(this)->m_modelSpaceId;
}

OdDbObjectId OdDbBlockTable::getPaperSpaceId() const {
  return blockTableImpl(this)->m_paperSpaceId;
}

// Goes through idByName, which compares with the names the space records carry at the moment. A
// space renamed to $MODEL_SPACE is therefore found under that name.
OdDbObjectId OdDbBlockTable::getAt(const OdString& name, bool getErased) const {
  requireOpenForRead();
  return blockTableImpl(this)->idByName(name, getErased);
}

OdDbSymbolTableRecordPtr OdDbBlockTable::getAt(const OdString& name, OdDb::OpenMode mode,
                                               bool getErased) const {
  requireOpenForRead();
  const OdDbBlockTableImpl* impl = blockTableImpl(this);
  OdDbObjectId id;
  // Compares with the fixed names and not with the records' current ones, so *Model_Space leads to
  // the model space slot even while its record carries an R12 name.
  if (sameName(name, kModelSpace))
    id = impl->m_modelSpaceId;
  else if (sameName(name, kPaperSpace))
    id = impl->m_paperSpaceId;
  else
    id = impl->getIdByName(name, getErased);
  if (id.isNull())
    return OdDbSymbolTableRecordPtr();
  // A missing name and an object that does not open both give a null pointer. An object of another
  // class is left to castChecked.
  const OdDbObjectPtr object = id.openObjectOrNull(mode, getErased);
  if (object.isNull())
    return OdDbSymbolTableRecordPtr();
  return OdDbSymbolTableRecord::castChecked(object);
}

bool OdDbBlockTable::has(const OdString& name) const {
  // The two space names are answered without looking at the slots, so the result is true even
  // while a slot is still null.
  if (sameName(name, kModelSpace) || sameName(name, kPaperSpace))
    return true;
  // The qualified call goes straight to the base class lookup among the entries, past this class's
  // own getAt.
  return !OdDbSymbolTable::getAt(name, /*getErased=*/false).isNull();
}

bool OdDbBlockTable::has(const OdDbObjectId& id) const {
  requireOpenForRead();
  if (id.isNull())
    return false;
  const OdDbBlockTableImpl* impl = blockTableImpl(this);
  if (id == impl->m_modelSpaceId || id == impl->m_paperSpaceId)
    return true;
  return impl->itemIndex(id) >= 0;
}

OdDbSymbolTableIteratorPtr OdDbBlockTable::newIterator(bool atBeginning, bool skipErased) const {
  requireOpenForRead();
  OdDbBlockTableIteratorPtr iterator = OdDbBlockTableIterator::create(blockTableImpl(this));
  iterator->start(atBeginning, skipErased);
  return OdDbSymbolTableIteratorPtr(iterator.get());
}

// --- adding ---

OdDbObjectId OdDbBlockTable::add(OdDbSymbolTableRecord* record) {
  // Full undo recording is declined here. The branch that fills a space slot calls
  // requireOpenForWrite again, with its default, just before it changes the slot.
  requireOpenForWrite(/*recordFullUndo=*/false);
  if (!record)
    throw OdError(eInvalidInput);
  auto* block = dynamic_cast<OdDbBlockTableRecord*>(record);
  if (!block)
    throw OdError_NotThatKindOfClass(record->getRxClass(), OdDbBlockTableRecord::classDescriptor());
  OdDbBlockTableImpl* impl = blockTableImpl(this);
  OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block);
  const OdString baseName = blockImpl->baseName();
  if (!baseName.isEmpty() && baseName.charAt(0) == u'*') {
    // A star and one letter, such as *U, marks an anonymous block. Longer starred names are tested
    // as space names instead.
    if (baseName.length() == 2) {
      blockImpl->m_flags |= OdDbBlockTableRecordImpl::kAnonymous;
    } else {
      const bool modelSpace = oddbIsModelSpaceName(baseName, OdDb::kAC1027);
      const bool paperSpace = oddbIsPaperSpaceName(baseName, OdDb::kAC1027);
      OdDbObjectId* space = nullptr;
      // A space name claims its slot only while that slot is null. A second block named
      // *Paper_Space finds the slot taken, falls through and becomes an ordinary entry.
      if (modelSpace && impl->m_modelSpaceId.isNull())
        space = &impl->m_modelSpaceId;
      else if (paperSpace && impl->m_paperSpaceId.isNull())
        space = &impl->m_paperSpaceId;
      if (space) {
        // A block without an id enters the database with this table as owner; one that already has
        // an id just gets its owner set. Either way it returns from here without an entry in
        // m_items.
        OdDbObjectId id = block->objectId();
        if (id.isNull())
          id = database()->addObject(block, objectId());
        else
          block->setOwnerId(objectId());
        requireOpenForWrite();
        *space = id;
        // The database holds its own copy of the model space id, which has to follow the slot.
        if (modelSpace)
          if (OdDbDatabaseImpl* databaseImpl = impl->databaseImpl())
            databaseImpl->m_modelSpaceId = id;
        return id;
      }
    }
    if (blockImpl->m_stateFlags & OdDbBlockTableRecordImpl::kNameNeedsNumber) {
      // The number of its place, or the next one free: while a file loads, its blocks keep the
      // names it gave them until the load numbers them afresh.
      OdInt32 index = OdInt32(impl->m_items.length());
      // With three entries and base name *U the search starts at *U3 and goes on to *U4 if that is
      // taken. Names of erased blocks count as taken too.
      while (!impl->getIdByName(indexedName(baseName, index), /*getErased=*/true).isNull())
        ++index;
      blockImpl->m_fullName = indexedName(baseName, index);
    }
  }
  return OdDbSymbolTable::add(record);
}

// Exchanges places: the block leaves its entry for the paper space slot, and the former paper
// space takes over that entry at the same position. A block without an entry throws
// eInvalidDrawing before anything changes.
void oddbSwapPaperSpaceBlock(OdDbBlockTable* table, const OdDbObjectId& blockId) {
  table->requireOpenForRead();
  OdDbBlockTableImpl* impl = OdDbBlockTableImpl::getImpl(table);
  const OdInt32 position = impl->itemIndex(blockId);
  if (position < 0)
    throw OdError(eInvalidDrawing);
  table->requireOpenForWrite();
  const OdDbObjectId oldPaperSpaceId = impl->m_paperSpaceId;
  const OdDbBlockTableRecordPtr block = openBlock(blockId, OdDb::kForWrite);
  OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block.get());
  impl->m_items[OdUInt32(position)].m_id = oldPaperSpaceId;
  impl->m_paperSpaceId = blockId;
  // The names follow the exchange. With base name *Paper_Space and position 3, the incoming block
  // becomes plain *Paper_Space and the outgoing one *Paper_Space3.
  blockImpl->m_fullName = blockImpl->baseName();
  if (!oldPaperSpaceId.isNull()) {
    const OdDbBlockTableRecordPtr oldBlock = openBlock(oldPaperSpaceId, OdDb::kForWrite);
    OdDbBlockTableRecordImpl* oldImpl = OdDbBlockTableRecordImpl::getImpl(oldBlock.get());
    oldImpl->m_fullName = indexedName(oldImpl->baseName(), position);
  } else {
    // No former paper space takes the entry: it goes from the name index too.
    impl->m_items[OdUInt32(position)].m_id = OdDbObjectId();
  }
  // The entries were edited directly above, so the table has to be told of the change.
  impl->entriesChanged();
  impl->m_sorted = false;
  impl->m_sortedItems.clear();
  // Rebuilds the index in position order, leaving out null entries. That is not name order, hence
  // m_sorted stays false.
  for (OdUInt32 item = 0; item < impl->m_items.length(); ++item) {
    if (!impl->m_items[item].m_id.isNull())
      impl->m_sortedItems.append(item);
  }
}

void OdDbBlockTable::setPaperSpaceBlock(const OdDbObjectId& blockId) {
  requireOpenForRead();
  // The current paper space has no entry, so passing it on would throw eInvalidDrawing. Returning
  // here also spares the table a needless write.
  if (blockId == blockTableImpl(this)->m_paperSpaceId)
    return;
  oddbSwapPaperSpaceBlock(this, blockId);
}

// --- DWG ---

void OdDbBlockTable::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbSymbolTable::writeDwgFields(filer);
  const OdDbBlockTableImpl* impl = blockTableImpl(this);
  // Model space comes before paper space, after the base class fields; readDwgFields relies on the
  // same order.
  filer->writeHardOwnershipId(impl->m_modelSpaceId);
  filer->writeHardOwnershipId(impl->m_paperSpaceId);
}

OdResult OdDbBlockTable::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // A failed base class read returns before the space ids are touched.
  if (const OdResult result = OdDbSymbolTable::readDwgFields(filer); result != eOk)
    return result;
  OdDbBlockTableImpl* impl = blockTableImpl(this);
  impl->m_modelSpaceId = filer->readHardOwnershipId();
  impl->m_paperSpaceId = filer->readHardOwnershipId();
  return eOk;
}

// --- DXF ---

namespace {

// A record the table repairs or leaves out: to the filer's audit information, else to the host.
void reportRecord(OdDbDxfFiler* filer, const OdDbSymbolTableRecord* record, const OdString& message,
                  OdResult action, const OdString& actionText) {
  const OdDbDatabase* database = filer->database();
  // Counts one error as both found and fixed, since callers have already dealt with the record.
  // With neither audit information nor a host the message is dropped. A non-empty actionText
  // replaces the text of the action code.
  if (OdAuditInfo* audit = filer->getAuditInfo()) {
    audit->addErrorsFound(1);
    audit->addErrorsFixed(1);
    audit->printError(record, message, oddbAuditText(database, eInvalid),
                      actionText.isEmpty() ? oddbAuditText(database, action) : actionText);
    return;
  }
  if (OdDbHostAppServices* host = database ? database->appServices() : nullptr)
    host->warning(oddbFormatObject(record) + OdString(u": ") + message + OdString(u" - ") +
                  (actionText.isEmpty() ? oddbAuditText(database, action) : actionText));
}

} // namespace

OdResult OdDbBlockTable::readDxf(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxf(filer); result != eOk)
    return result;
  OdDbDatabase* db = database() ? database() : filer->database();
  OdDbFilerController* loader = filer->controller();
  OdDbBlockTableImpl* impl = blockTableImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  // Takes one record per pass until ENDTAB, the normal way out. An item whose group code is not 0
  // where a record should start throws.
  for (;;) {
    if (filer->nextItem() != 0)
      throw OdError(eBadDxfSequence);
    if (filer->readStringValue() == u"ENDTAB")
      return eOk;
    // The record's type name was read just to test for ENDTAB; it goes back so that the loader
    // sees the record from its start.
    filer->pushBackItem();
    const OdDbObjectPtr object = loader ? loader->loadObject() : OdDbObjectPtr();
    if (object.isNull()) {
      // Without a controller nothing can build the record, so its items are skipped up to the next
      // object. With one, a null result simply moves on to the next record.
      if (!loader) {
        filer->nextItem();
        while (!filer->atEndOfObject())
          filer->nextItem();
      }
      continue;
    }
    auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
    if (!block)
      throw OdError_NotThatKindOfClass(object->getRxClass(),
                                       OdDbBlockTableRecord::classDescriptor());
    // A block already in a slot or among the entries is not added a second time.
    if (has(block->objectId()))
      continue;
    OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block);
    const OdString readName = blockImpl->m_fullName;
    // An empty name could not be looked up, so the record gets the generated audit text followed
    // by _0. If that name is already in use, the duplicate test below leaves the record out.
    if (readName.isEmpty()) {
      OdString generated;
      generated.format(u"%ls_%d", oddbAuditText(db, eTDAUDITGENERATED).wideChars(), 0);
      blockImpl->setNameRaw(generated);
      reportRecord(filer, block, oddbAuditText(db, eRecordNameIsEmpty), eOk, generated);
    }
    const OdString name = blockImpl->m_fullName;
    // Space names are judged by the version of the file being read. These blocks go through this
    // class's add, which can place them in the slots.
    if (oddbIsModelSpaceName(name, version) || oddbIsPaperSpaceName(name, version)) {
      // For the other blocks the first live holder of a name wins and later ones are reported and
      // ignored; an erased holder does not count as a duplicate.
      add(block);
    } else if (!impl->getIdByName(name, /*getErased=*/false).isNull()) {
      reportRecord(filer, block, oddbAuditText(db, eDuplicateRecordName_619, name), eIgnored,
                   OdString());
      continue;
    } else {
      // Calling the base class directly avoids the numbering in this class's add, so an anonymous
      // block keeps the number from the file.
      OdDbSymbolTable::add(block);
    }
    // Adding can change the name. The name from the file is put back, and the index is marked
    // stale because it may have been ordered by the other one.
    if (blockImpl->m_fullName != name) {
      blockImpl->setNameRaw(name);
      impl->m_sorted = false;
    }
  }
}

// --- audit ---

void OdDbBlockTable::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTable::audit(auditInfo);
  OdDbBlockTableImpl* impl = blockTableImpl(this);
  OdDbDatabase* db = database();
  OdDbAuditReport report(this, auditInfo, db);
  const bool fix = report.fix();
  for (OdUInt32 position = 0; position < impl->m_items.length(); ++position) {
    const OdDbObjectId id = impl->m_items[position].m_id;
    if (id.isErased())
      continue;
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
    OdString message;
    // A space belongs in its slot alone, so finding its id among the entries as well is an error.
    // The entry is dropped and the slot stays.
    if (block && (id == impl->m_modelSpaceId || id == impl->m_paperSpaceId)) {
      message = report.text(eDuplicateEntryOfInBlockRecordTable,
                            id == impl->m_modelSpaceId ? kModelSpace : kPaperSpace);
    } else if (!block) {
      // The text names the handle when nothing opens, or describes the object when it opens as
      // another class.
      message = report.text(eEntryObject, object.isNull() ? id.getHandle().toHexString()
                                                          : oddbFormatObject(object.get()));
    }
    if (!message.isEmpty()) {
      report.error(message, report.text(eInvalid), report.text(eRemoved));
      if (fix) {
        // The index row is removed while the entry still holds the id it is looked up by.
        OdUInt32 indexPosition = 0;
        if (impl->findId(id, indexPosition))
          impl->m_sortedItems.removeAt(indexPosition);
        // The entry is emptied, not removed: removing it would shift the later positions, and
        // those serve as the numbers in anonymous block names.
        impl->m_items[position].m_id = OdDbObjectId();
        impl->entriesChanged();
      }
    } else if (fix) {
      // No message means the entry opened as a block record, so block is not null here.
      block->upgradeToWrite();
      OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block);
      blockImpl->updateIndexedName(this, OdInt32(position));
      blockImpl->m_blockReferenceIds.clear();
    }
  }
  // Without a database the names are judged by the AC1027 form.
  const OdDb::DwgVersion version = db ? db->originalFileVersion() : OdDb::kAC1027;
  const struct {
    OdDbObjectId id;
    const OdString& name;
    bool modelSpace;
  } spaces[] = {{impl->m_modelSpaceId, kModelSpace, true},
                {impl->m_paperSpaceId, kPaperSpace, false}};
  for (const auto& space : spaces) {
    if (space.id.isNull())
      continue;
    // A slot whose id cannot be opened as a block record throws and ends the audit here.
    const OdDbBlockTableRecordPtr block = openBlock(space.id, OdDb::kForRead);
    OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block.get());
    if (fix) {
      block->upgradeToWrite();
      blockImpl->m_blockReferenceIds.clear();
    }
    // A drawing of an old release keeps the old names until its load converts them to the
    // current ones: either form is right.
    const OdString name = blockImpl->m_fullName;
    const auto isSpaceName = [&](OdDb::DwgVersion form) {
      return space.modelSpace ? oddbIsModelSpaceName(name, form) : oddbIsPaperSpaceName(name, form);
    };
    const bool right = isSpaceName(version) || isSpaceName(OdDb::kCurrentVersion);
    if (right)
      continue;
    // The wrong name is reported in either mode; the record is renamed only when fixing.
    report.error(report.text(eRecordName, space.name, name), report.text(eInvalid),
                 report.text(eRepaired));
    if (fix) {
      block->upgradeToWrite();
      block->setName(space.name);
    }
  }
}

// A null database and a table of the wrong class throw, whereas an unknown name gives a null id.
// The search goes through idByName, so the two spaces are found as well as ordinary blocks.
OdDbObjectId oddbGetBlockIdByName(OdDbDatabase* database, const OdString& name) {
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbBlockTablePtr table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForRead));
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  return table->getAt(name);
}
