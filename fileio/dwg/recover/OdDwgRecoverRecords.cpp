// The last steps of a recover: every record collected for a table is of the table's record class,
// the records every drawing needs exist, entities nobody asked for are loaded into their blocks
// and paper-space blocks without a layout get one.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <map>
#include <set>

namespace {

// Repairs the symbol table records of a recovered drawing, attaches stray entities to their blocks
// and gives paper-space blocks their layouts. recoverStandardRecords goes through the tables in a
// fixed order, has checkRecordClasses replace records of a wrong class, and makes missing standard
// records. loadRemainingEntities works from m_entries, and repairLayouts from the blocks gathered
// in m_paperSpaceBlocks. The record lists in m_rootSlots are filled by recoverRootTables, which
// must have run before. Where an id exists but its object is unusable, a new object is usually
// bound to the same id, so references to it still resolve.
bool opens(const OdDbObjectId& id) {
  return !id.isNull() && !id.openObjectOrNull().isNull();
}

// Whether the symbol table record of the id has a name no record may have (empty, or with a
// character no name takes).
bool hasDamagedName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull());
  // An id that does not open counts as undamaged here, so the caller has to test opens() as well.
  if (record.isNull())
    return false;
  const OdString name = record->getName();
  try {
    return name.isEmpty() || oddbFindInvalidNameChar(name, /*barAllowed=*/true) >= 0;
  } catch (const OdError&) {
    return true; // longer than any name may be
  }
}

// Opens the id for read, loading it; null when it does not open or its load fails.
OdDbObjectPtr openLoading(const OdDbObjectId& id) {
  // A load that throws becomes a null result, so one unreadable record does not end the loop in
  // checkRecordClasses.
  try {
    return id.openObjectOrNull();
  } catch (const OdError&) {
    return OdDbObjectPtr();
  }
}

// Binds a new object to the id in place of the one it holds, with the owner.
void bindInPlace(const OdDbObjectId& id, OdDbObject* object, const OdDbObjectId& ownerId) {
  OdDbStub* stub = id.stub();
  stub->detachObject();
  stub->setObject(nullptr);
  // The flag must go with the old object: loadRemainingEntities takes a stub that still has
  // kLoadPending as one not read yet.
  stub->clearFlags(OdDbStub::kLoadPending);
  id.bindObject(object);
  object->setOwnerId(ownerId);
}

// The record has a name but no id until the caller adds it to a table or the database, or binds it
// to an existing id.
template <class T>
OdSmartPtr<T> newRecord(const OdChar* name) {
  const OdSmartPtr<T> record = T::createObject();
  record->setName(OdString(name));
  return record;
}

} // namespace

// Puts a new record of the table's class in place of a collected record of another class, under
// the same id and owned by the table.
void OdDwgRecover::checkRecordClasses(int row) {
  OdDbDatabase* db = database();
  OdRxClass* recordClass = oddwgRootTables[row].recordClass();
  const OdDbObjectId tableId = oddwgRootTableId(db, row);
  for (const OdDbObjectId& id : m_rootSlots[row].records) {
    const OdDbObjectPtr object = openLoading(id);
    // The classes must be identical, so a record of a derived class is replaced too. Records that
    // do not open are passed over.
    if (object.isNull() || object->getRxClass() == recordClass)
      continue;
    reportError(message(eInvalidClassTypeOf, oddbFormatObject(object.get())), recordClass->name(),
                recordClass->name());
    const OdDbSymbolTableRecordPtr replacement =
        OdDbSymbolTableRecord::cast(recordClass->createInstance());
    if (replacement.isNull())
      continue;
    // The name is all that is carried over: a layer record "A" listed for the linetype table
    // becomes a new linetype record "A". An object that is no symbol table record leaves the
    // replacement unnamed.
    if (const OdDbSymbolTableRecordPtr wrong = OdDbSymbolTableRecord::cast(object); !wrong.isNull())
      replacement->setName(wrong->getName());
    bindInPlace(id, replacement.get(), tableId);
  }
}

// The tables follow one pattern: check the record classes, load what was queued, then look for the
// records a drawing needs and make those not found. Tables are opened with openObjectOrThrow, so
// recoverRootTables must have put them in place.
void OdDwgRecover::recoverStandardRecords() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  const OdString created = message(eCreated);

  checkRecordClasses(kR12RegAppTable);
  loadPendingObjects();
  {
    const OdDbSymbolTablePtr apps = OdDbSymbolTable::castChecked(
        impl->m_regAppTableId.openObjectOrThrow(OdDb::kForWrite).get());
    if (!apps->has(OdString(u"ACAD"))) {
      reportError(message(eRegAppACAD), created);
      const OdDbRegAppTableRecordPtr acad = newRecord<OdDbRegAppTableRecord>(u"ACAD");
      // The table's first record is the drawing's ACAD: one that does not open, or whose name the
      // damage made one no record may have, is made again in its place.
      const OdArray<OdDbObjectId>& records = m_rootSlots[kR12RegAppTable].records;
      if (!records.isEmpty() && (!opens(records[0]) || hasDamagedName(records[0])))
        bindInPlace(records[0], acad.get(), impl->m_regAppTableId);
      // A bind to the first record's id has already given acad an id. A null id means the list was
      // empty or its first record was usable, say one named "ABC", which stays while acad is added
      // beside it.
      if (acad->objectId().isNull())
        apps->add(acad.get());
    }
  }

  // Linetypes must be through this loop before the next block, which looks for ByBlock, ByLayer
  // and Continuous among them.
  for (const int row :
       {kR12TextStyleTable, kR12UcsTable, kR12ViewportTable, kR12ViewTable, kR12LinetypeTable}) {
    checkRecordClasses(row);
    loadPendingObjects();
  }

  {
    const OdDbSymbolTablePtr linetypes = OdDbSymbolTable::castChecked(
        impl->m_linetypeTableId.openObjectOrThrow(OdDb::kForWrite).get());
    auto* linetypesImpl =
        static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(linetypes));
    // Each row pairs the database's id of a special linetype with the linetype table's own copy,
    // as pointers to members, so one loop can repair both places.
    const struct {
      OdDbObjectId OdDbDatabaseImpl::*cache;
      OdDbObjectId OdDbLinetypeTableImpl::*kept;
      OdResult finding;
      const OdChar* name;
    } specials[] = {
        {&OdDbDatabaseImpl::m_linetypeByBlockId, &OdDbLinetypeTableImpl::m_byBlockId,
         eLineTypeByBlock, u"ByBlock"},
        {&OdDbDatabaseImpl::m_linetypeByLayerId, &OdDbLinetypeTableImpl::m_byLayerId,
         eLineTypeByLayer, u"ByLayer"},
    };
    for (const auto& special : specials) {
      OdDbObjectId& cache = impl->*special.cache;
      OdDbObjectId& kept = linetypesImpl->*special.kept;
      // The database's id wins if it opens, then the table's. With neither, the new record is
      // bound to the database's id, or, if that is null, gets an id from addObject, which names
      // the table as owner without going through linetypes->add.
      if (!opens(cache)) {
        if (opens(kept)) {
          cache = kept;
        } else {
          reportError(message(special.finding), created);
          const OdDbLinetypeTableRecordPtr record =
              newRecord<OdDbLinetypeTableRecord>(special.name);
          if (!cache.isNull())
            bindInPlace(cache, record.get(), impl->m_linetypeTableId);
          else
            cache = db->addObject(record.get(), impl->m_linetypeTableId);
        }
      }
      kept = cache;
    }
    if (!opens(impl->m_linetypeContinuousId)) {
      // The name is tried before anything is made, so a Continuous record the table already lists
      // is adopted without a finding.
      impl->m_linetypeContinuousId = linetypes->getAt(OdString(u"Continuous"));
      if (impl->m_linetypeContinuousId.isNull()) {
        reportError(message(eLineTypeContinuous), created);
        const OdDbLinetypeTableRecordPtr continuous =
            newRecord<OdDbLinetypeTableRecord>(u"Continuous");
        continuous->setComments(OdString(u"Solid line"));
        impl->m_linetypeContinuousId = linetypes->add(continuous.get());
      }
    }
  }

  checkRecordClasses(kR12LayerTable);
  loadPendingObjects();
  {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::castChecked(impl->m_layerTableId.openObjectOrThrow(OdDb::kForWrite).get());
    if (layers->getAt(OdString(u"0"), OdDb::kForRead).isNull()) {
      reportError(message(eLayerZero), created);
      const OdDbLayerTableRecordPtr zero = newRecord<OdDbLayerTableRecord>(u"0");
      layers->add(zero.get());
      // The new layer gets the dictionary's default plot style if that opens as a placeholder.
      // Otherwise it keeps what it was created with.
      const OdDbDictionaryWithDefaultPtr plotStyles =
          OdDbDictionaryWithDefault::cast(impl->m_plotStyleNameDictionaryId.openObjectOrNull());
      if (!plotStyles.isNull() &&
          !OdDbPlaceHolder::cast(plotStyles->defaultId().openObjectOrNull()).isNull())
        zero->setPlotStyleName(plotStyles->defaultId());
    }
  }

  // No loadPendingObjects follows directly, unlike for the other tables; the call at the end of
  // this method picks up what is still queued.
  checkRecordClasses(kR12BlockTable);
  {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::castChecked(impl->m_blockTableId.openObjectOrThrow(OdDb::kForWrite).get());
    auto* blocks = static_cast<OdDbBlockTableImpl*>(OdDbSymbolTableImpl::getImpl(table));
    // Blocks refer to layouts from kAC1500 on, so a missing layout is no finding in older files.
    const bool withLayouts = dwgVersion() >= OdDb::kAC1500;

    const OdDbBlockTableRecordPtr paperSpace =
        OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObjectOrNull());
    // An object of another class casts to null and counts as missing. The new block takes the id
    // held by the block table, or a new one that is stored there.
    if (paperSpace.isNull()) {
      reportError(message(ePaperSpace), created);
      const OdDbBlockTableRecordPtr block = newRecord<OdDbBlockTableRecord>(u"*Paper_Space");
      if (!blocks->m_paperSpaceId.isNull())
        bindInPlace(blocks->m_paperSpaceId, block.get(), impl->m_blockTableId);
      else
        blocks->m_paperSpaceId = db->addObject(block.get(), impl->m_blockTableId);
    } else if (withLayouts && paperSpace->getLayoutId().isNull()) {
      reportError(message(ePaperSpaceHasNoLayout), created);
    }

    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(impl->m_modelSpaceId.openObjectOrNull());
    if (!modelSpace.isNull()) {
      blocks->m_modelSpaceId = impl->m_modelSpaceId;
      if (withLayouts && modelSpace->getLayoutId().isNull())
        reportError(message(eModelSpaceHasNoLayout), created);
    } else {
      reportError(message(eModelSpace), created);
      // The block table's id is the second choice: if it opens as a block, the database takes it
      // over and no block is made. Otherwise the new block goes to the database's old id or a new
      // one, and the table copies that.
      if (!OdDbBlockTableRecord::cast(blocks->m_modelSpaceId.openObjectOrNull()).isNull()) {
        impl->m_modelSpaceId = blocks->m_modelSpaceId;
      } else {
        const OdDbBlockTableRecordPtr block = newRecord<OdDbBlockTableRecord>(u"*Model_Space");
        if (!impl->m_modelSpaceId.isNull())
          bindInPlace(impl->m_modelSpaceId, block.get(), impl->m_blockTableId);
        else
          impl->m_modelSpaceId = db->addObject(block.get(), impl->m_blockTableId);
        blocks->m_modelSpaceId = impl->m_modelSpaceId;
      }
    }
  }

  checkRecordClasses(kR12DimStyleTable);
  loadPendingObjects();
}

void OdDwgRecover::loadRemainingEntities() {
  OdRxClass* entityClass = OdDbEntity::classDescriptor();
  // Entries not read yet; entries read already keep their objects, whatever references they
  // left over.
  const auto remaining = [](const ObjectMapEntry& entry) {
    // Both flags are tested because a record read with references left over has neither set; the
    // cleared kLoadPending then shows that it was read.
    return !entry.loaded && !entry.error && entry.objectClass &&
           entry.id.stub()->hasFlag(OdDbStub::kLoadPending);
  };
  // The entities of each block, once its list is complete.
  std::map<OdDbStub*, std::set<OdDbStub*>> contents;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const ObjectMapEntry& entry = m_entries[i];
    // Tested afresh for each entry, since opening one entity can load others further on in the
    // map.
    if (!remaining(entry) || !entry.objectClass->isDerivedFrom(entityClass))
      continue;
    const OdDbObjectId id = entry.id;
    try {
      const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull());
      if (entity.isNull())
        continue;
      // The links to the neighbouring entities are taken out of the entity and not used: its place
      // in the block comes from the append below.
      if (dwgVersion() <= OdDb::kAC1015) {
        OdDbObjectId previous;
        OdDbObjectId next;
        OdDbObjectImpl::getImpl(entity)->takeEntityLinks(previous, next);
      }
      const OdDbBlockTableRecordPtr owner =
          OdDbBlockTableRecord::cast(entity->ownerId().openObjectOrNull(OdDb::kForWrite));
      if (owner.isNull())
        continue;
      // A block's members are listed once and kept as a set, so later entities of that block need
      // a lookup instead of another walk through it.
      auto found = contents.find(owner->objectId().stub());
      if (found == contents.end()) {
        std::set<OdDbStub*> members;
        for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done(); it->step())
          members.insert(it->objectId().stub());
        found = contents.emplace(owner->objectId().stub(), std::move(members)).first;
      }
      // The insert succeeds if the block did not hold the entity yet. With members {1, 2}, entity
      // 3 is appended, while entity 2 is not entered twice.
      if (found->second.insert(id.stub()).second)
        owner->appendEntity(entity.get());
    } catch (const OdError&) {
      reportError(message(eRemainsEntry), message(eSkip));
    }
  }
  // What the entities own is read with them; the other objects nobody asked for are left out.
  loadPendingObjects();
  // Must come after the queue is drained: an object owned by a newly loaded entity would otherwise
  // still look unread and be released.
  for (const ObjectMapEntry& entry : m_entries) {
    if (remaining(entry))
      releaseStubObject(entry.id);
  }
}

void OdDwgRecover::repairLayouts() {
  OdDbDatabase* db = database();
  // Linking comes first, so the loop below sees the layout ids it leaves in the blocks.
  oddbLinkLayoutsToBlocks(db);
  if (dwgVersion() < OdDb::kAC1500)
    return;
  for (const OdDbObjectId& blockId : m_paperSpaceBlocks) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
    if (block.isNull() || blockId == db->getPaperSpaceId())
      continue;
    OdString name;
    {
      const OdDbDictionaryPtr layouts =
          OdDbDictionary::cast(db->getLayoutDictionaryId().openObjectOrNull());
      if (layouts.isNull())
        continue;
      const OdDbObjectId layoutId = block->getLayoutId();
      // A layout counts if it opens as one and the layout dictionary lists it; with either
      // missing, the block gets a new layout.
      if (oddbLayoutCast(layoutId.openObjectOrNull().get()) && layouts->hasEntryWithId(layoutId))
        continue;
      // Numbering starts at the present count and goes up past names in use: with a count of 3 and
      // the names for 3 and 4 taken, the new layout gets 5. The inner scope then ends, releasing
      // the dictionary before the layout is created.
      OdInt32 number = static_cast<OdInt32>(oddbLayoutCount(db));
      name = message(eLayout, number);
      while (layouts->hasEntryNamed(name))
        name = message(eLayout, ++number);
    }
    oddbCreateLayoutObject(db, name, blockId);
  }
}
