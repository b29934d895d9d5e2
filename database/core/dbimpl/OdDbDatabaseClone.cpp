// Cloning sets of objects: deep clone within a database and wblock clone into another, with the
// pre-mapping of the standard objects, the owner and translation phase and the transfer of draw
// order.

#include "database/core/dbimpl/OdDbDatabaseClone.h"

#include "database/core/contexts/OdDbScaleListMerge.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/objects/OdDbCloneFilers.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <vector>

namespace {

// The mapping must be the cloning's own (its entries on the stubs), not another kind.
void requireStubMapping(const OdDbIdMapping& idMapping) {
  // The class is looked up by name at run time, so the check works only once the mapping class is
  // registered; a missing entry gives eNotInitializedYet and not a failed cast.
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  auto* mappingClass =
      static_cast<OdRxClass*>(classes->getByKey(OdString(u"OdDbIdMappingImpl")).get());
  if (!mappingClass)
    throw OdError(eNotInitializedYet);
  if (!idMapping.getRxClass()->isDerivedFrom(mappingClass))
    throw OdError_NotThatKindOfClass(idMapping.getRxClass(), mappingClass);
}

OdDbObjectId ownIdOf(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->objectId();
}

bool isLive(const OdDbObjectId& id) {
  // The null test comes first, so a null id is never asked whether it is erased.
  return !id.isNull() && !id.isErased();
}

// The copy of a primary object: owned by the owner given, unless the mapping settled its owner.
void ownCopy(OdDbIdMapping& idMapping, const OdDbObjectId& sourceId, const OdDbObjectPtr& copy,
             const OdDbObjectId& ownerId) {
  // Only the owner's id is written here; the owner does not yet hold the copy. oddbTranslateClones
  // reads this id back, finds that it belongs to the destination and appends the copy there.
  if (!copy.isNull()) {
    OdDbObjectImpl::getImpl(copy)->setOwnerId(ownerId);
    return;
  }
  // No copy came back, so the mapping is asked whether the source has one already. That copy gets
  // the new owner through its stub, without being opened; a pair whose owner is translated is left
  // as it is.
  OdDbIdPair pair(sourceId);
  if (idMapping.lookup(pair) && pair.isCloned() && !pair.isOwnerXlated() && pair.value().stub())
    pair.value().stub()->setOwner(ownerId);
}

// The translation phase and the end of the clone, or its abort.
class CloneRun {
public:
  // The mapping is held by reference and must outlive the run. The event object may be null, so
  // each notice is tested first; the transaction and the translation go on without it.
  CloneRun(OdDbIdMapping& idMapping) : m_mapping(idMapping), m_pEvents(odrxGetEventImpl()) {}

  // Called only by the clone call that finds no source database in the mapping. Later calls with
  // the same mapping join the transaction opened here.
  void begin(OdDbDatabase* destination) {
    if (m_pEvents)
      m_pEvents->fireDeepCloneBegin(destination, m_mapping);
    destination->startTransaction();
  }
  // Listeners get the mapping before owners and ids are translated, and the end notice only after
  // the transaction has ended. A run has one finish, made by the call that does not defer the
  // translation.
  void finish() {
    if (m_pEvents)
      m_pEvents->fireDeepCloneTranslation(m_mapping);
    oddbTranslateClones(m_mapping);
    m_mapping.destinationDatabase()->endTransaction();
    if (m_pEvents)
      m_pEvents->fireDeepCloneEnd(m_mapping);
  }
  // Runs inside the callers' catch blocks, which rethrow afterwards. As it is noexcept, an
  // exception that left it would end the program, so everything thrown here is swallowed.
  void abort() noexcept {
    try {
      if (m_pEvents)
        m_pEvents->fireDeepCloneAbort(m_mapping);
      if (OdDbDatabase* destination = m_mapping.destinationDatabase())
        if (destination->numActiveTransactions() > 0)
          destination->abortTransaction();
    } catch (...) {
      // The clone's own failure is the one passed on.
    }
  }
  OdRxEventImpl* events() const { return m_pEvents.get(); }

private:
  OdDbIdMapping& m_mapping;
  OdRxEventImplPtr m_pEvents;
};

// The blocks that own the primary objects, once each.
std::vector<OdDbObjectId> sourceBlocksOf(const OdDbObjectIdArray& ids) {
  // Blocks are listed in the order they are first met. Three entities of model space and one of
  // another block give two entries; ids that do not open and objects owned by something other than
  // a block, such as dictionary entries, add nothing.
  std::vector<OdDbObjectId> blocks;
  for (const OdDbObjectId& id : ids) {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    if (object.isNull())
      continue;
    const OdDbObjectId owner = OdDbObjectImpl::getImpl(object)->ownerId();
    if (OdDbBlockTableRecord::cast(owner.openObjectOrNull().get()).isNull())
      continue;
    if (std::find(blocks.begin(), blocks.end(), owner) == blocks.end())
      blocks.push_back(owner);
  }
  return blocks;
}

// Primaries cloned into a block take their draw order along.
void transferPrimaryDrawOrder(OdDbIdMapping& idMapping, const OdDbObjectIdArray& ids,
                              const OdDbObjectId& ownerId) {
  // An owner that is no block, such as a symbol table or a dictionary, has no draw order to take
  // over.
  if (OdDbBlockTableRecord::cast(ownerId.openObjectOrNull().get()).isNull())
    return;
  for (const OdDbObjectId& block : sourceBlocksOf(ids)) {
    // Copies made within their own block are passed over: source and destination would be the same
    // draw order.
    if (block != ownerId)
      oddbTransferDrawOrder(idMapping, block, ownerId);
  }
}

} // namespace

// Clones the objects inside this database. Several calls can share one mapping: the first binds it
// to the database and begins the run, calls with deferXlation add copies only, and the last one,
// without it, translates everything gathered so far. A null owner or an owner or mapping of
// another database is refused before anything is begun.
void OdDbDatabase::deepCloneObjects(const OdDbObjectIdArray& objectIds, const OdDbObjectId& ownerId,
                                    OdDbIdMapping& idMapping, bool deferXlation) {
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  if (ownerId.database() != this ||
      (idMapping.sourceDatabase() && idMapping.sourceDatabase() != this))
    throw OdError(eWrongDatabase);
  requireStubMapping(idMapping);

  CloneRun run(idMapping);
  // An unset source database marks a mapping's first use. Once it is set here, a later call with
  // the same mapping does not begin a second transaction.
  if (!idMapping.sourceDatabase()) {
    idMapping.setSourceDatabase(this);
    idMapping.setDestinationDatabase(this);
    run.begin(idMapping.destinationDatabase());
  }
  try {
    for (const OdDbObjectId& id : objectIds) {
      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
      // Ids that do not open are skipped without an error, so the result may hold fewer copies
      // than there were ids.
      if (object.isNull())
        continue;
      const OdDbObjectPtr owner = ownerId.openObjectOrNull(OdDb::kForRead);
      const OdDbObjectPtr copy = object->deepClone(idMapping, owner.get());
      ownCopy(idMapping, id, copy, ownerId);
    }
    // With deferXlation the transaction stays open and the copies keep untranslated ids until a
    // later call finishes the run. The draw order goes last because it compares the copies' final
    // owners.
    if (!deferXlation) {
      run.finish();
      transferPrimaryDrawOrder(idMapping, objectIds, ownerId);
    }
  } catch (...) {
    // A failure gives up the whole run, including the copies that earlier deferred calls made with
    // this mapping.
    run.abort();
    throw;
  }
}

// Clones objects into the database that ownerId belongs to; this database is the source. As with
// deepCloneObjects, calls sharing one mapping form one run, but here the standard objects of both
// databases are paired first, so that copies refer to the destination's own tables and records.
void OdDbDatabase::wblockCloneObjects(const OdDbObjectIdArray& objectIds,
                                      const OdDbObjectId& ownerId, OdDbIdMapping& idMapping,
                                      OdInt32 duplicateRecordPolicy, bool deferXlation) {
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  OdDbDatabase* ownerDatabase = ownerId.database();
  // A destination already in the mapping must be the owner's database; an empty one is filled from
  // the owner. The test after this still catches an owner id that belongs to no database.
  if (OdDbDatabase* destination = idMapping.destinationDatabase()) {
    if (destination != ownerDatabase)
      throw OdError(eWrongDatabase);
  } else {
    idMapping.setDestinationDatabase(ownerDatabase);
  }
  if (!idMapping.destinationDatabase())
    throw OdError(eNoDatabase);
  // The policy is checked before a transaction is begun, so a wrong value leaves nothing to abort.
  switch (duplicateRecordPolicy) {
  case OdDb::kDrcIgnore:
  case OdDb::kDrcReplace:
  case OdDb::kDrcNumbered:
  case OdDb::kDrcUnnumbered:
    break;
  default:
    throw OdError(eInvalidInput);
  }
  requireStubMapping(idMapping);

  CloneRun run(idMapping);
  // Taken before the source database is set, because the begin notice further down needs the
  // answer too.
  const bool firstUse = idMapping.sourceDatabase() == nullptr;
  if (firstUse) {
    // A mapping still in the deep-clone context is moved to kDcWblkObjects, which also keeps the
    // paper-space blocks from being paired in oddbMapDatabaseRoots. Another context chosen by the
    // caller is kept.
    if (idMapping.cloneContext() == OdDb::kDcDeepClone)
      idMapping.setCloneContext(OdDb::kDcWblkObjects);
    idMapping.setDuplicateRecordPolicy(duplicateRecordPolicy);
    idMapping.setSourceDatabase(this);
    run.begin(idMapping.destinationDatabase());
  }
  try {
    // The roots are paired before the begin notice, so listeners already find the standard objects
    // in the mapping, and before the first copy is made.
    oddbMapDatabaseRoots(idMapping);
    if (firstUse && run.events())
      run.events()->fireWblockObjectsBegin(this, idMapping);
    for (const OdDbObjectId& id : objectIds) {
      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
      if (object.isNull())
        continue;
      // References to the old owner land on the new one.
      const OdDbObjectId currentOwner = OdDbObjectImpl::getImpl(object)->ownerId();
      if (!currentOwner.isNull()) {
        OdDbIdPair ownerPair(currentOwner);
        // A counterpart that exists is kept. Entities from the source's model space, for example,
        // leave that block paired with the destination's model space even when ownerId names
        // another block. A new pair is marked not cloned and owner-translated, so the owner phase
        // passes it over.
        if (!idMapping.lookup(ownerPair) || ownerPair.value().isNull())
          idMapping.assign(OdDbIdPair(currentOwner, ownerId, false, true));
      }
      const OdDbObjectPtr owner = ownerId.openObjectOrNull(OdDb::kForRead);
      const OdDbObjectPtr copy = object->wblockClone(idMapping, owner.get());
      ownCopy(idMapping, id, copy, ownerId);
    }
    if (!deferXlation) {
      run.finish();
      transferPrimaryDrawOrder(idMapping, objectIds, ownerId);
    }
  } catch (...) {
    run.abort();
    throw;
  }
}

void oddbMapDatabaseRoots(OdDbIdMapping& idMapping) {
  OdDbDatabase* source = idMapping.sourceDatabase();
  OdDbDatabase* destination = idMapping.destinationDatabase();
  // Within one database each standard object stands for itself, so no pairs are needed.
  if (!source || !destination || source == destination)
    return;
  OdDbIdPair own(ownIdOf(source));
  if (idMapping.lookup(own) && own.isCloned())
    return;

  // The pairs are not cloned and already owner-translated, so oddbTranslateClones never appends
  // the destination's standard objects to an owner again. A null id on either side makes no pair.
  const auto map = [&](const OdDbObjectId& from, const OdDbObjectId& to) {
    if (!from.isNull() && !to.isNull())
      idMapping.assign(OdDbIdPair(from, to, false, true));
  };
  // 1 to 3: layers.
  map(source->getLayerTableId(), destination->getLayerTableId());
  if (isLive(source->getLayerZeroId()))
    map(source->getLayerZeroId(), destination->getLayerZeroId());
  // The source is asked without creating the layer, the destination with creating it. The
  // destination therefore gains this layer only when the source has a live one.
  if (const OdDbObjectId defpoints = source->getLayerDefpointsId(false); isLive(defpoints))
    map(defpoints, destination->getLayerDefpointsId(true));
  // 4: blocks.
  map(source->getBlockTableId(), destination->getBlockTableId());
  map(source->getModelSpaceId(), destination->getModelSpaceId());
  // Left out for kDcWblkObjects, which leaves wblockCloneObjects free to pair the source's paper
  // space with the owner it was given.
  if (idMapping.cloneContext() != OdDb::kDcWblkObjects)
    map(source->getPaperSpaceId(), destination->getPaperSpaceId());
  // 5: linetypes.
  map(source->getLinetypeTableId(), destination->getLinetypeTableId());
  map(source->getLinetypeContinuousId(), destination->getLinetypeContinuousId());
  map(source->getLinetypeByBlockId(), destination->getLinetypeByBlockId());
  map(source->getLinetypeByLayerId(), destination->getLinetypeByLayerId());
  // 6 and 7: the other tables and the application "ACAD".
  map(source->getDimStyleTableId(), destination->getDimStyleTableId());
  map(source->getRegAppTableId(), destination->getRegAppTableId());
  map(source->getRegAppAcadId(), destination->getRegAppAcadId());
  map(source->getTextStyleTableId(), destination->getTextStyleTableId());
  map(source->getViewTableId(), destination->getViewTableId());
  map(source->getViewportTableId(), destination->getViewportTableId());
  map(source->getUCSTableId(), destination->getUCSTableId());
  // 8: the named-objects dictionary.
  map(source->getNamedObjectsDictionaryId(), destination->getNamedObjectsDictionaryId());
  // 9 and 10: root dictionaries the destination makes when it lacks them.
  using Getter = OdDbObjectId (OdDbDatabase::*)(bool);
  // The same two-sided question for each dictionary: false asks the source without making
  // anything, true lets the destination make what it lacks.
  for (const Getter getter :
       {&OdDbDatabase::getGroupDictionaryId, &OdDbDatabase::getLayoutDictionaryId,
        &OdDbDatabase::getPlotSettingsDictionaryId, &OdDbDatabase::getPlotStyleNameDictionaryId}) {
    const OdDbObjectId from = (source->*getter)(false);
    if (isLive(from))
      map(from, (destination->*getter)(true));
  }
  // Must follow the loop above: it has made the destination's plot style dictionary if needed, so
  // asking with false is enough here. The default entries are paired whatever their names are.
  const OdDbDictionaryWithDefaultPtr sourceStyles = OdDbDictionaryWithDefault::cast(
      source->getPlotStyleNameDictionaryId(false).openObjectOrNull().get());
  if (!sourceStyles.isNull() && isLive(sourceStyles->defaultId())) {
    const OdDbDictionaryWithDefaultPtr destinationStyles = OdDbDictionaryWithDefault::cast(
        destination->getPlotStyleNameDictionaryId(false).openObjectOrNull().get());
    if (!destinationStyles.isNull())
      map(sourceStyles->defaultId(), destinationStyles->defaultId());
  }
  if (const OdDbObjectId from = source->getMLineStyleDictionaryId(false); isLive(from))
    map(from, destination->getMLineStyleDictionaryId(true));
  // 11: dictionaries both databases have.
  const auto imageDictionary = [](OdDbDatabase* database) {
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull().get());
    return named.isNull() ? OdDbObjectId() : named->getEntryId(OdString(u"ACAD_IMAGE_DICT"));
  };
  // Unlike the dictionaries above, nothing is created for these. One that is missing or erased on
  // either side gets no pair.
  const auto mapBoth = [&](const OdDbObjectId& from, const OdDbObjectId& to) {
    if (isLive(from) && isLive(to))
      map(from, to);
  };
  mapBoth(imageDictionary(source), imageDictionary(destination));
  for (const Getter getter :
       {&OdDbDatabase::getColorDictionaryId, &OdDbDatabase::getMaterialDictionaryId,
        &OdDbDatabase::getTableStyleDictionaryId, &OdDbDatabase::getMLeaderStyleDictionaryId,
        &OdDbDatabase::getScaleListDictionaryId, &OdDbDatabase::getVisualStyleDictionaryId})
    mapBoth((source->*getter)(false), (destination->*getter)(false));
}

void oddbTranslateClones(OdDbIdMapping& idMapping) {
  OdDbDatabase* destination = idMapping.destinationDatabase();
  if (!destination)
    throw OdError(eNoDatabase);
  // Stays null when the destination has no such dictionary; the test for scales in the owner phase
  // then never holds.
  OdDbObjectId scaleListId;
  if (const OdDbDictionaryPtr named =
          OdDbDictionary::cast(destination->getNamedObjectsDictionaryId().openObjectOrNull().get()))
    scaleListId = named->getEntryId(OdString(u"ACAD_SCALELIST"));

  // Holds the superseded and orphaned copies open until step 3, so they can still be translated
  // before they are erased.
  OdArray<OdDbObjectPtr> discarded;
  OdArray<OdDbIdPair> scalePairs;
  OdDbIdPair pair;
  std::vector<std::pair<OdDbObjectId, OdDbObjectId>> clonedBlocks;
  // 1: owners.
  for (OdDbIdMappingIterPtr it = idMapping.newIterator(); !it->done(); it->next()) {
    it->getPair(pair);
    // Passes over the paired standard objects and the copies an earlier step has settled.
    if (!pair.isCloned() || pair.isOwnerXlated())
      continue;
    const OdDbObjectPtr copy = pair.value().openObjectOrThrow(OdDb::kForWrite);
    const OdDbObjectId ownerKey = OdDbObjectImpl::getImpl(copy)->ownerId();
    OdDbObjectId newOwner;
    // An owner id of the destination is final, such as the one ownCopy wrote. In a clone within
    // one database the source's ids pass this test too, so the mapping is asked only for owners
    // outside the destination or for null ones.
    if (!ownerKey.isNull() && ownerKey.database() == destination) {
      newOwner = ownerKey;
    } else {
      OdDbIdPair ownerPair(ownerKey);
      if (!idMapping.lookup(ownerPair)) {
        // An orphan: no copy and no counterpart of its owner.
        discarded.append(copy);
        // The null value drops the pair from later steps: it is no longer cloned, and the
        // draw-order transfer skips null values.
        idMapping.assign(OdDbIdPair(pair.key(), OdDbObjectId(), false, true));
        continue;
      }
      newOwner = ownerPair.value();
    }
    // A counterpart that is null or lies in another database ends the clone with an error instead
    // of leaving a copy without a valid owner.
    if (newOwner.isNull() || newOwner.database() != destination)
      throw OdError(eInvalidOwnerObject);
    // Scales are only gathered here, and oddbMergeScaleList takes them together after the loop.
    // Their pairs are not yet marked owner-translated.
    if (!scaleListId.isNull() && newOwner == scaleListId) {
      scalePairs.append(pair);
      continue;
    }
    const OdDbObjectPtr owner = newOwner.openObjectOrThrow(OdDb::kForWrite);
    const OdDbObjectId before = pair.value();
    // The pair goes in by reference: the owner may keep a record it already has and put that
    // record's id in the pair. Comparing with the id noted before shows which of the two happened.
    copy->appendToOwner(pair, owner.get(), idMapping);
    if (pair.value() != before) {
      // An existing record stands for the copy.
      discarded.append(copy);
      const OdDbObjectPtr kept = pair.value().openObjectOrNull(OdDb::kForRead);
      // The pair stays marked as cloned only if the record kept has state flag 2. Otherwise the
      // copied block's draw order is not laid over an existing block further down.
      if (kept.isNull() || !kept->hasStateFlag2())
        pair.setCloned(false);
    }
    pair.setOwnerXlated(true);
    // The local pair is a copy of the entry, so the changes count only once it is assigned back.
    idMapping.assign(pair);
  }
  // Comes before the translation, so the scale pairs are settled when ids are replaced; copies it
  // rejects can join the discards.
  if (!scalePairs.isEmpty())
    oddbMergeScaleList(scaleListId, scalePairs, idMapping, discarded);

  // Blocks cloned whole keep the draw order of their sources.
  for (OdDbIdMappingIterPtr it = idMapping.newIterator(); !it->done(); it->next()) {
    it->getPair(pair);
    if (pair.isCloned() && pair.value().isValid() &&
        !OdDbBlockTableRecord::cast(pair.key().openObjectOrNull().get()).isNull())
      clonedBlocks.emplace_back(pair.key(), pair.value());
  }

  // 2: translation.
  OdStaticRxObject<OdDbXlateFilerImpl> filer;
  filer.setOnlyFlaggedObjects(true);
  filer.translateAll(idMapping);

  // 3: discards, the last first.
  const OdSmartPtr<OwnerIdUpdateFiler> ownerFiler =
      OwnerIdUpdateFiler::createObject(OdDbObjectId(), destination);
  // Counts down with an unsigned index: three discards are taken as 2, 1, 0, and an empty list
  // ends at once without wrapping round.
  for (OdUInt32 index = discarded.length(); index-- > 0;) {
    const OdDbObjectPtr copy = discarded[index];
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(copy);
    try {
      filer.translateObject(copy.get());
      // What the copy owns loses its owner.
      copy->writeDwgFields(ownerFiler.get());
    } catch (const OdError&) {
      // A discard that cannot be translated does not stop the clone. Its reactors are dropped,
      // since their ids may still be untranslated. Errors other than OdError do pass through.
      impl->m_persistentReactors.clear();
    }
    // The stub is fetched before the list lets go of the object; the local pointer still holds it
    // while the stub is erased.
    OdDbStub* stub = impl->objectId().stub();
    discarded[index].release();
    if (stub)
      stub->erasePermanently();
  }

  // Last of all, when owners and pairs are final and the discarded copies are gone.
  for (const auto& [sourceBlock, copyBlock] : clonedBlocks)
    oddbTransferDrawOrder(idMapping, sourceBlock, copyBlock);
}

void oddbTransferDrawOrder(OdDbIdMapping& idMapping, const OdDbObjectId& sourceBlockId,
                           const OdDbObjectId& destinationBlockId) {
  const OdDbBlockTableRecordPtr source =
      OdDbBlockTableRecord::castChecked(sourceBlockId.openObjectOrThrow(OdDb::kForRead).get());
  // Asked without creating one: a source block without a table has only its storage order, which
  // the copies follow anyway.
  const OdDbSortentsTablePtr table = source->getSortentsTable(OdDb::kForRead, false);
  if (table.isNull())
    return;
  OdDbObjectIdArray drawOrder;
  table->collectDrawOrder(drawOrder);
  OdDbObjectIdArray storage;
  for (OdDbObjectIteratorPtr it = source->newIterator(true, true, false); !it->done(); it->step())
    storage.append(it->objectId());

  // The stretch between the first and the last place where the two orders differ.
  const OdUInt32 count = std::min(drawOrder.length(), storage.length());
  OdUInt32 first = 0;
  while (first < count && drawOrder[first] == storage[first])
    ++first;
  OdUInt32 last = count;
  while (last > first && drawOrder[last - 1] == storage[last - 1])
    --last;
  // A stretch of no entry or one has nothing to rearrange.
  if (last <= first + 1)
    return;

  OdDbObjectIdArray copies;
  OdDbIdPair pair;
  for (OdUInt32 index = first; index < last; ++index) {
    pair.setKey(drawOrder[index]);
    if (!idMapping.lookup(pair) || pair.value().isNull())
      continue;
    // Only copies that ended up in the destination block count. An entity whose counterpart lies
    // elsewhere, or does not open, is left out, and the rest keep their relative order.
    const OdDbObjectPtr copy = pair.value().openObjectOrNull(OdDb::kForRead);
    if (!copy.isNull() && OdDbObjectImpl::getImpl(copy)->ownerId() == destinationBlockId)
      copies.append(pair.value());
  }
  if (copies.length() < 2)
    return;
  const OdDbBlockTableRecordPtr destination =
      OdDbBlockTableRecord::castChecked(destinationBlockId.openObjectOrThrow(OdDb::kForRead).get());
  // The table is made if the block lacks one. It is given only the copies from the differing
  // stretch, in draw order, not the whole block.
  destination->getSortentsTable(OdDb::kForWrite, true)->reorderEntities(copies);
}
