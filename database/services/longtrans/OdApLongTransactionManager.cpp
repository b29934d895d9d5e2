/*
 * Lends entities of one block to another block for editing, then merges the edited clones back so
 * that the originals keep their object ids. A check-out clones the entities and stores an id map
 * and a flagged work set in a long transaction object, whose id the destination database holds as
 * its current one. A check-in clones the work set back into the origin block, swaps the ids of the
 * new copies with those of the sources and translates references to match; an abort leaves the
 * sources' data as it was. The manager itself keeps just its reactors and a class filter between
 * calls. It is found through the system registry, so the start function must run before a lookup
 * can succeed.
 */
#include "database/services/longtrans/OdApLongTransactionManager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbCloneFilers.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/services/OdDbProxy.h"
#include "database/services/longtrans/OdDbLongTransactionImpl.h"
#include "database/services/xref/OdDbXrefResolve.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

#include <map>
#include <vector>

OD_RX_DEFINE_CLASS(OdApLongTransactionManager, OdRxObject, nullptr)

namespace {

using Impl = OdDbLongTransactionImpl;
using LT = OdDbLongTransaction;

const OdChar* const kServiceKey = u"OdApLongTransactionManager";

// The draw-order table of a block waits under "ACAD_REFEDIT" while its block is edited in place.
void parkDrawOrderTable(const OdDbObjectId& blockId) {
  const OdDbObjectPtr block = blockId.openObjectOrThrow();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(block->extensionDictionary().openObjectOrNull(OdDb::kForWrite).get());
  // The rename frees the ACAD_SORTENTS name for the table used during the edit. A block with no
  // extension dictionary or no such entry is left as it is.
  if (!dictionary.isNull() && dictionary->hasEntryNamed(OdString(u"ACAD_SORTENTS")))
    dictionary->renameEntry(OdString(u"ACAD_SORTENTS"), OdString(u"ACAD_REFEDIT"));
}

// Undoes parkDrawOrderTable. The edit's own table is removed first because the parked one takes
// over its name. If nothing was parked, the block ends up without an ACAD_SORTENTS entry.
void restoreDrawOrderTable(const OdDbObjectId& blockId) {
  const OdDbObjectPtr block = blockId.openObjectOrThrow();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(block->extensionDictionary().openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  dictionary->removeEntryByName(OdString(u"ACAD_SORTENTS"));
  if (dictionary->hasEntryNamed(OdString(u"ACAD_REFEDIT")))
    dictionary->renameEntry(OdString(u"ACAD_REFEDIT"), OdString(u"ACAD_SORTENTS"));
}

// An owner that can't be opened, or one without an extension dictionary, counts as having no
// network.
bool hasAssocNetwork(const OdDbObjectId& ownerId) {
  const OdDbObjectPtr owner = ownerId.openObjectOrNull();
  if (owner.isNull())
    return false;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(owner->extensionDictionary().openObjectOrNull().get());
  return !dictionary.isNull() && dictionary->hasEntryNamed(OdString(u"ACAD_ASSOCNETWORK"));
}

// Returns the null id when the key is not mapped, so callers test isNull() and need no separate
// flag. A key mapped to the null id looks the same as a missing one.
OdDbObjectId valueOf(const OdDbIdMapping& mapping, const OdDbObjectId& key) {
  OdDbIdPair pair(key);
  return mapping.lookup(pair) ? pair.value() : OdDbObjectId();
}

// Throws instead of returning null, so callers may use the result unchecked. In checkOutObjects
// the throw ends in the catch block that rolls the check-out back.
OdDbEntityPtr openEntity(const OdDbObjectId& id, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = id.openObjectOrThrow(mode);
  OdDbEntityPtr entity = OdDbEntity::cast(object.get());
  if (entity.isNull())
    throw OdError(eNotThatKindOfClass);
  return entity;
}

// Opened for write because both users, the check-in and the abort, change the transaction and
// erase it at the end.
OdSmartPtr<LT> openTransaction(const OdDbObjectId& id) {
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
  OdSmartPtr<LT> transaction = LT::cast(object.get());
  if (transaction.isNull())
    throw OdError(eNotThatKindOfClass);
  return transaction;
}

// The mapping of a check-in's identity swap: an ordered map in one database.
class CombinedIdMapping : public OdDbIdMapping {
public:
  struct Value {
    OdDbObjectId value;
    bool cloned = false;
    bool ownerXlated = false;
  };
  using Pairs = std::map<OdDbObjectId, Value>;

  CombinedIdMapping(OdDbDatabase* database, OdInt32 context, OdInt32 policy)
      : m_pDatabase(database), m_context(context), m_policy(policy) {}

  // On a miss the pair keeps the value and flags it came with, so the result must be checked
  // before they are used.
  bool lookup(OdDbIdPair& pair) const override {
    const auto found = m_pairs.find(pair.key());
    if (found == m_pairs.end())
      return false;
    pair.setValue(found->second.value);
    pair.setCloned(found->second.cloned);
    pair.setOwnerXlated(found->second.ownerXlated);
    return true;
  }
  void assign(const OdDbIdPair& pair) override {
    // A second assign for the same key replaces the earlier entry; each key has one value.
    m_pairs[pair.key()] = Value{pair.value(), pair.isCloned(), pair.isOwnerXlated()};
  }
  bool remove(const OdDbObjectId& key) override { return m_pairs.erase(key) != 0; }
  OdDbIdMappingIterPtr newIterator() override;
  OdDbDatabase* destinationDatabase() const override { return m_pDatabase; }
  OdDbDatabase* sourceDatabase() const override { return m_pDatabase; }
  // One pointer serves both roles, so this changes the source database as well.
  void setDestinationDatabase(OdDbDatabase* database) override { m_pDatabase = database; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_policy; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  OdSmartPtr<OdDbDeepCloneFiler> newDeepCloneFiler() override {
    return OdDbDeepCloneFiler::createObject(*this);
  }
  OdSmartPtr<OdDbDeepCloneFiler> newWblockCloneFiler() override {
    return OdDbWblockCloneFiler::createObject(*this);
  }
  OdRxClass* destinationClass(OdRxClass* representedClass) override { return representedClass; }

  // Lives on the stack of the check-in: counting does nothing.
  void addReference() override {}
  void releaseReference() override {}

  Pairs m_pairs;

private:
  OdDbDatabase* m_pDatabase;
  OdInt32 m_context;
  OdInt32 m_policy;
};

// Walks the map in key order through a borrowed pointer. init() must come before the other calls,
// since m_pPairs is null until then.
class CombinedIdMappingIterator : public OdDbIdMappingIter {
public:
  void init(const CombinedIdMapping::Pairs* pairs) {
    m_pPairs = pairs;
    start();
  }
  void start() override { m_position = m_pPairs->begin(); }
  bool done() const override { return m_position == m_pPairs->end(); }
  void next() override {
    // Stepping at the end does nothing, because advancing an end iterator would be undefined.
    if (!done())
      ++m_position;
  }
  bool getPair(OdDbIdPair& pair) const override {
    if (done())
      return false;
    pair = OdDbIdPair(m_position->first, m_position->second.value, m_position->second.cloned,
                      m_position->second.ownerXlated);
    return true;
  }

private:
  const CombinedIdMapping::Pairs* m_pPairs = nullptr;
  CombinedIdMapping::Pairs::const_iterator m_position;
};

// Defined down here because it needs the complete iterator class. The iterator points into
// m_pairs, so the mapping must outlive it.
OdDbIdMappingIterPtr CombinedIdMapping::newIterator() {
  const OdSmartPtr<CombinedIdMappingIterator> iterator =
      OdRxObjectImpl<CombinedIdMappingIterator>::createObject();
  iterator->init(&m_pairs);
  return iterator;
}

// A translating filer that records which references it changed and which owned objects it met.
class SwappingFiler : public OdDbXlateFilerImpl {
public:
  SwappingFiler(OdDbDatabase* database) : m_pDatabase(database) { setOnlyFlaggedObjects(false); }

  // Hands the mapping to the base filer and to swapped() alike. The records of earlier
  // translations stay, so a caller who doesn't want them mixed with new ones clears the two
  // containers itself.
  void use(OdDbIdMapping* mapping) {
    m_pMapping = mapping;
    setIdMapping(mapping);
  }

  OdDbObjectId readSoftOwnershipId() override { return swapped(readRawId(), false); }
  // Hard ownership is the one kind of reference recorded in m_ownedIds; soft ownership and
  // pointers are translated but not recorded there.
  OdDbObjectId readHardOwnershipId() override { return swapped(readRawId(), true); }
  OdDbObjectId readSoftPointerId() override { return swapped(readRawId(), false); }
  OdDbObjectId readHardPointerId() override { return swapped(readRawId(), false); }

  // An object-base record of opcode 10: each changed reference as {new id, read id}, then the
  // null id.
  void writeUndoTranslation(OdDbDwgFiler* undoFiler) const {
    // The cast is unchecked, so the argument must really be an undo filer; translate() passes what
    // object->undoFiler() returns, after a null test.
    auto* filer = static_cast<OdDbUndoFiler*>(undoFiler);
    filer->writeClass(OdDbObject::classDescriptor());
    filer->writeInt16(OdDbObjectUndo::kIdTranslation);
    for (const auto& [read, now] : m_translatedRefs) {
      filer->writeSoftPointerId(now);
      filer->writeSoftPointerId(read);
    }
    filer->writeSoftPointerId(OdDbObjectId());
  }

  // Translates the object (open for write) and records the changed references in its undo.
  void translate(OdDbObject* object) {
    translateObject(object);
    if (OdDbDatabase* database = object->database())
      OdDbDatabaseImpl::getImpl(database)->setLinksChanged();
    // No full undo copy is asked for; the list of id pairs written next describes the change
    // instead.
    object->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    if (OdDbDwgFiler* undoFiler = object->undoFiler())
      writeUndoTranslation(undoFiler);
  }

  // From the id read to the id put in its place. It grows over successive translate() calls until
  // a caller clears it, and each undo record writes out its whole content.
  std::map<OdDbObjectId, OdDbObjectId> m_translatedRefs;
  // Holds the ids as they were read, not their translations, so swapIdentities can look them up
  // among the check-out's sources.
  std::vector<OdDbObjectId> m_ownedIds;

private:
  // Gives the id to use in place of the one read. With S mapped to N, reading S returns N and
  // records S to N; an id mapped to itself is returned without a record. An unmapped id is kept if
  // it belongs to the filer's database and becomes null otherwise, so no reference into another
  // database is left.
  OdDbObjectId swapped(const OdDbObjectId& id, bool owned) {
    if (!id.isNull() && m_pMapping) {
      OdDbIdPair pair(id);
      if (m_pMapping->lookup(pair)) {
        if (pair.value() != id)
          m_translatedRefs[id] = pair.value();
        if (owned)
          m_ownedIds.push_back(id);
        return pair.value();
      }
    }
    return id.database() == m_pDatabase ? id : OdDbObjectId();
  }

  OdDbDatabase* m_pDatabase;
  OdDbIdMapping* m_pMapping = nullptr;
};

// One entry of the check-out's id map, copied out because checkInObjects replaces that map while
// the pairs are still needed.
struct CheckOutPair {
  OdDbObjectId source;
  OdDbObjectId clone;
  bool cloned;
};

class OdApLongTransactionManagerImpl : public OdApLongTransactionManager {
public:
  OdApLongTransactionManagerImpl() {
    // Proxies are excluded from the start; excludeClass can add to this list.
    m_classFilter.append(OdDbProxyObject::classDescriptor());
    m_classFilter.append(OdDbProxyEntity::classDescriptor());
  }

  OdResult checkOutObjects(OdDbObjectId& transactionId, OdArray<OdDbObjectId>& ids,
                           const OdDbObjectId& destinationBlockId, OdDbIdMapping& errorMap,
                           const OdDbObjectId& editedBlockRefId) override;
  OdResult checkInObjects(const OdDbObjectId& transactionId, bool keepObjects) override;
  OdResult abortEdit(const OdDbObjectId& transactionId, bool keepObjects) override;

  OdDbObjectId activeTransaction(OdDbDatabase* database) const override {
    return database ? OdDbDatabaseImpl::getImpl(database)->m_currentLongTransactionId
                    : OdDbObjectId();
  }
  void attachReactor(OdApLongTransactionReactor* reactor) override {
    // Attaching a reactor twice has no effect, so it is told once per event. detachReactor relies
    // on this and stops at the first match.
    for (const auto& attached : m_reactors) {
      if (attached.get() == reactor)
        return;
    }
    m_reactors.append(OdSmartPtr<OdApLongTransactionReactor>(reactor));
  }
  void detachReactor(OdApLongTransactionReactor* reactor) override {
    for (OdUInt32 i = 0; i < m_reactors.length(); ++i) {
      if (m_reactors[i].get() == reactor) {
        m_reactors.removeAt(i);
        return;
      }
    }
  }
  OdResult excludeClass(OdRxClass* objectClass) override {
    if (!objectClass)
      return eNullObjectPointer;
    // The check-out filter also matches derived classes, so either of these bases would shut out
    // every entity.
    if (objectClass == OdDbObject::classDescriptor() ||
        objectClass == OdDbEntity::classDescriptor())
      return eWrongObjectType;
    if (!isClassExcluded(objectClass))
      m_classFilter.append(objectClass);
    return eOk;
  }
  // Compares for the exact class, unlike the check-out, which uses supportsProtocol() and so
  // catches derived classes too. A class derived from an excluded one therefore gives false here.
  bool isClassExcluded(OdRxClass* objectClass) const override {
    for (OdRxClass* excluded : m_classFilter) {
      if (excluded == objectClass)
        return true;
    }
    return false;
  }

private:
  // A copy: a reactor may detach itself while it is told.
  OdArray<OdSmartPtr<OdApLongTransactionReactor>> reactors() const { return m_reactors; }
  // Every reactor's onAbort, then the transaction ends.
  void discard(LT* transaction) {
    for (const auto& reactor : reactors())
      reactor->onAbort(*transaction);
    end(transaction);
  }
  // The database's current long transaction cleared, the object erased.
  static void end(LT* transaction) {
    // Cleared before the erase, so that the database doesn't go on naming an erased object as its
    // current transaction.
    if (OdDbDatabase* database = transaction->database())
      database->setLongTransactionId(OdDbObjectId());
    transaction->upgradeToWrite();
    transaction->erase();
  }
  void mergeCheckIn(const std::vector<CheckOutPair>& pairs, LT* transaction);
  void swapIdentities(SwappingFiler& filer, CombinedIdMapping& forward, CombinedIdMapping& backward,
                      const OdDbObjectId& newId, const std::vector<CheckOutPair>& pairs, Impl* impl,
                      int depth);

  OdArray<OdSmartPtr<OdApLongTransactionReactor>> m_reactors;
  OdArray<OdRxClass*> m_classFilter;
};

// A null id in ids divides the list: those before it are cloned, those after it just join the work
// set. For example {A, B, null, C} makes A and B primary and C secondary. The listed entities must
// share one owner, which becomes the origin block. Checks come first and change no object;
// everything after them runs inside a transaction of the destination database.
OdResult OdApLongTransactionManagerImpl::checkOutObjects(OdDbObjectId& transactionId,
                                                         OdArray<OdDbObjectId>& ids,
                                                         const OdDbObjectId& destinationBlockId,
                                                         OdDbIdMapping& errorMap,
                                                         const OdDbObjectId& editedBlockRefId) {
  if (ids.isEmpty() || destinationBlockId.openObjectOrNull().isNull())
    return eInvalidInput;
  OdDbDatabase* destination = destinationBlockId.database();
  if (!OdDbDatabaseImpl::getImpl(destination)->m_xrefBlockId.isNull())
    return eWrongDatabase;

  OdArray<OdDbObjectId> primary;
  OdArray<OdDbObjectId> secondary;
  OdArray<OdDbObjectId>* active = &primary;
  OdDbObjectId owner;
  bool assocNetwork = false;
  bool excluded = false;
  for (const OdDbObjectId& id : ids) {
    if (id.isNull()) {
      active = &secondary;
      continue;
    }
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      return eAnObjectInEntitiesToMoveIsNotAnEntity;
    const OdDbEntityPtr entity = OdDbEntity::cast(object.get());
    if (entity.isNull())
      throw OdError(eNotThatKindOfClass);
    // The first entity sets the owner that the later ones are compared with, and the network test
    // is made once for that owner.
    if (owner.isNull()) {
      owner = entity->ownerId();
      if (owner.isNull())
        return eInvalidOwnerObject;
      assocNetwork = hasAssocNetwork(owner);
    }
    if (entity->ownerId() != owner)
      return eInvalidOwnerObject;
    for (OdRxClass* filtered : m_classFilter) {
      if (entity->supportsProtocol(filtered)) {
        // Remembered rather than returned at once, so that errorMap can gather further excluded
        // entities before the call fails.
        excluded = true;
        errorMap.assign(OdDbIdPair(id, OdDbObjectId(), false, false));
        break;
      }
    }
    // Associative dimensions of an associative network stay behind.
    if (assocNetwork && !entity->getPersistentReactors().isEmpty() &&
        !OdDbDimension::cast(entity.get()).isNull() && oddbHasAssocDependency(entity.get()))
      continue;
    active->append(id);
  }
  if (excluded)
    return eEntityIsExcludedFromLongTransaction;

  const OdSmartPtr<LT> transaction = LT::createObject();
  Impl* impl = Impl::getImpl(transaction.get());
  OdDbDatabase* origin = owner.database();
  const OdDbObjectId originXref = OdDbDatabaseImpl::getImpl(origin)->m_xrefBlockId;
  // Entities of the destination's own drawing give kSameDb. If the origin database is attached as
  // an xref whose block lies in the destination database, the result is kXrefDb; two databases
  // without that link give kUnrelatedDb. The kind later decides between deep and wblock cloning
  // and whether the xref is bound again.
  impl->m_cloneKind = origin == destination ? LT::kSameDb
                      : !originXref.isNull() && originXref.database() == destination
                          ? LT::kXrefDb
                          : LT::kUnrelatedDb;
  impl->m_originBlockId = owner;
  impl->m_destinationBlockId = destinationBlockId;
  impl->m_idMap = OdDbIdMapping::createObject();

  destination->startTransaction();
  try {
    transactionId = destination->addObject(transaction.get());
    bool vetoed = false;
    // The loop goes on after a veto, so that later reactors are told as well and each raised
    // m_vetoed flag is reset before the next check-out.
    for (const auto& reactor : reactors()) {
      reactor->beforeCheckOut(*transaction, ids);
      if (reactor->m_vetoed) {
        vetoed = true;
        reactor->m_vetoed = false;
      }
    }
    if (vetoed) {
      // Nothing has been cloned or parked yet, so it is enough to end the database transaction and
      // discard the long transaction object. The caller gets a null transaction id back.
      destination->endTransaction();
      discard(openTransaction(transactionId).get());
      transactionId = OdDbObjectId();
      return eVetoed;
    }
    impl->recordCheckOutUndo(transaction.get());
    destination->setLongTransactionId(transactionId);
    parkDrawOrderTable(destinationBlockId);

    if (impl->m_cloneKind == LT::kSameDb) {
      destination->deepCloneObjects(primary, destinationBlockId, *impl->m_idMap, false);
    } else {
      origin->beginUndoStepIfIdle();
      origin->detachXrefBinding();
      const OdInt32 policy =
          OdDbDatabaseImpl::getImpl(destination)->m_BINDTYPE != 0 ? OdDb::kDrcIgnore : 4;
      origin->wblockCloneObjects(primary, destinationBlockId, *impl->m_idMap, policy, false);
    }

    // The clones keep the draw order of their sources.
    if (primary.isEmpty())
      throw OdError(eInvalidIndex);
    const OdDbBlockTableRecordPtr sourceBlock =
        OdDbBlockTableRecord::cast(primary[0].openObjectOrThrow()->ownerId().openObjectOrNull());
    const OdSmartPtr<OdDbSortentsTable> sourceOrder =
        sourceBlock.isNull() ? OdSmartPtr<OdDbSortentsTable>() : sourceBlock->getSortentsTable();
    if (!sourceOrder.isNull()) {
      // Sources are sorted first and then replaced by their clones in place. If B is drawn before
      // A, the list {A, B} becomes {B, A} and then the clone of B followed by the clone of A.
      OdDbObjectIdArray ordered = primary;
      sourceOrder->sortIdsByDrawOrder(ordered);
      for (OdDbObjectId& id : ordered)
        id = valueOf(*impl->m_idMap, id);
      const OdDbBlockTableRecordPtr destinationBlock =
          OdDbBlockTableRecord::cast(destinationBlockId.openObjectOrThrow(OdDb::kForWrite));
      destinationBlock->getSortentsTable(OdDb::kForWrite, true)->reorderEntities(ordered);
    }

    // Secondary entities are entered under their own ids, not as clones. kPrimary makes them count
    // as live at check-in, while kSecondary keeps them out of the list that is cloned back.
    for (const OdDbObjectId& id : secondary)
      impl->m_workSet[id] = LT::kPrimary | LT::kSecondary;
    for (const OdDbObjectId& id : primary) {
      const OdDbObjectId clone = valueOf(*impl->m_idMap, id);
      const OdDbEntityPtr entity = openEntity(clone, OdDb::kForRead);
      // An entity that was invisible at check-out is marked, so that mergeCheckIn doesn't make its
      // source visible.
      impl->m_workSet[clone] = OdUInt8(
          LT::kPrimary | (entity->visibility() == OdDb::kInvisible ? LT::kWasInvisible : 0));
      // An overlay checked out is not resolved on demand.
      if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity.get());
          !reference.isNull()) {
        const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
            reference->blockTableRecord().openObjectOrNull(OdDb::kForWrite));
        if (!block.isNull() && block->isFromOverlayReference())
          OdDbBlockTableRecordImpl::getImpl(block.get())->m_stateFlags |=
              OdDbBlockTableRecordImpl::kXrefLoadFailed;
      }
    }
    // Other clones made along the way join the work set with no flags; the count() test keeps the
    // flags already given to primary ones. Each mapped value must open, or the check-out is rolled
    // back.
    for (OdDbIdMappingIterPtr it = impl->m_idMap->newIterator(); !it->done(); it->next()) {
      OdDbIdPair pair;
      if (!it->getPair(pair))
        continue;
      pair.value().openObjectOrThrow();
      if (pair.isCloned() && !impl->m_workSet.count(pair.value()))
        impl->m_workSet[pair.value()] = 0;
    }

    // Told while the database transaction is still open, so an exception from a reactor undoes the
    // check-out too.
    for (const auto& reactor : reactors())
      reactor->afterCheckOut(*transaction);
    impl->lockEditedReference(editedBlockRefId);
    destination->endTransaction();
    return eOk;
  } catch (...) {
    // Stays the result if the exception is not an OdError; rethrowing inside the handler is how
    // the error code is read.
    OdResult result = eInvalidInput;
    try {
      throw;
    } catch (const OdError& error) {
      result = error.code();
    } catch (...) {
    }
    // Reactors hear of the abort before the rollback takes away what the transaction describes.
    for (const auto& reactor : reactors())
      reactor->onAbort(*transaction);
    // Runs until no transaction is active, so ones opened before this call are aborted as well.
    while (destination->numActiveTransactions() > 0)
      destination->abortTransaction();
    return result;
  }
}

// Ends the edit without merging. With keepObjects the work set is not erased, so the edited clones
// stay in the destination block. The origin is looked up only for an xref, which is bound again as
// the last step.
OdResult OdApLongTransactionManagerImpl::abortEdit(const OdDbObjectId& transactionId,
                                                   bool keepObjects) {
  const OdSmartPtr<LT> transaction = openTransaction(transactionId);
  Impl* impl = Impl::getImpl(transaction.get());
  OdDbDatabase* origin = nullptr;
  if (impl->m_cloneKind == LT::kXrefDb) {
    origin = impl->m_originBlockId.database();
    if (origin)
      origin->beginUndoStepIfIdle();
  }
  impl->showSources();
  impl->recordCheckInUndo(transaction.get());
  if (!keepObjects)
    impl->eraseWorkSet(/*keepAdded=*/true);
  restoreDrawOrderTable(impl->m_destinationBlockId);
  impl->restoreEditedReference();
  discard(transaction.get());
  if (origin)
    origin->rebindXref();
  return eOk;
}

// Clones the live part of the work set back and lets mergeCheckIn give the copies the ids of their
// sources. Reactors are told before and after, but m_vetoed is not consulted here as it is at
// check-out.
OdResult OdApLongTransactionManagerImpl::checkInObjects(const OdDbObjectId& transactionId,
                                                        bool keepObjects) {
  const OdSmartPtr<LT> transaction = openTransaction(transactionId);
  Impl* impl = Impl::getImpl(transaction.get());
  for (const auto& reactor : reactors())
    reactor->beforeCheckIn(*transaction);

  OdDbObjectIdArray checkIn;
  bool anyLive = false;
  for (const auto& [id, flags] : impl->m_workSet) {
    // Erased entries count for nothing. A live primary entry sets anyLive, yet is cloned back only
    // if it is neither removed nor secondary: with one plain and one removed entry, anyLive is
    // true and checkIn holds one id.
    if (!(flags & LT::kPrimary) || id.isErased())
      continue;
    anyLive = true;
    if (!(flags & (LT::kRemoved | LT::kSecondary)))
      checkIn.append(id);
  }
  std::vector<CheckOutPair> pairs;
  if (!impl->m_idMap.isNull()) {
    for (OdDbIdMappingIterPtr it = impl->m_idMap->newIterator(); !it->done(); it->next()) {
      OdDbIdPair pair;
      if (it->getPair(pair))
        pairs.push_back(CheckOutPair{pair.key(), pair.value(), pair.isCloned()});
    }
  }
  impl->recordCheckInUndo(transaction.get());

  if (!anyLive) {
    // Everything edited was deleted: so are the sources.
    for (const CheckOutPair& pair : pairs) {
      if (!impl->hasFlags(pair.clone, LT::kPrimary))
        continue;
      const OdDbObjectPtr source = pair.source.openObjectOrNull(OdDb::kForWrite);
      if (!source.isNull())
        source->erase();
    }
  } else {
    // From here on m_idMap leads from an edited clone to its new copy in the origin block. The
    // source-to-clone relation of the check-out lives on in pairs alone.
    impl->m_idMap = OdDbIdMapping::createObject();
    OdDbDatabase* own = transaction->database();
    if (impl->m_cloneKind == LT::kSameDb) {
      own->deepCloneObjects(checkIn, impl->m_originBlockId, *impl->m_idMap, false);
    } else {
      if (OdDbDatabase* origin = impl->m_originBlockId.database())
        origin->beginUndoStepIfIdle();
      own->wblockCloneObjects(checkIn, impl->m_originBlockId, *impl->m_idMap, 5, false);
    }
    mergeCheckIn(pairs, transaction.get());
  }
  // Must follow the merge, which still reads the clones' erased state and draw order.
  if (!keepObjects)
    impl->eraseWorkSet(/*keepAdded=*/false);
  for (const auto& reactor : reactors())
    reactor->afterCheckIn(*transaction);
  if (impl->m_cloneKind == LT::kXrefDb) {
    if (OdDbDatabase* origin = impl->m_originBlockId.database())
      origin->rebindXref();
  }
  // Restored only now because mergeCheckIn reads the edited order from the table this call
  // removes.
  restoreDrawOrderTable(impl->m_destinationBlockId);
  OdDbBlockTableRecord::cast(impl->m_destinationBlockId.openObjectOrThrow(OdDb::kForWrite))
      ->refreshDrawOrderTable();
  impl->restoreEditedReference();
  // Calls end() and not discard(), since a finished check-in must not send onAbort to the
  // reactors.
  end(transaction.get());
  return eOk;
}

// Makes the sources take on the edited data. Say source S was cloned to C for the edit and C was
// copied back as N: forward maps S to N and backward N to S. swapIdentities puts the edited data
// under S and the old data under N, and N is then erased. Copies of added entities have no source
// and keep their new ids, but their references are turned from N to S.
void OdApLongTransactionManagerImpl::mergeCheckIn(const std::vector<CheckOutPair>& pairs,
                                                  LT* transaction) {
  Impl* impl = Impl::getImpl(transaction);
  OdDbIdMapping& back = *impl->m_idMap;

  // The new draw order, carried back only when the destination block has one.
  OdDbObjectIdArray order;
  for (const auto& [id, flags] : impl->m_workSet) {
    if ((flags & (LT::kPrimary | LT::kAdded)) && !(flags & LT::kSecondary))
      order.append(id);
  }
  const OdDbBlockTableRecordPtr destinationBlock =
      OdDbBlockTableRecord::cast(impl->m_destinationBlockId.openObjectOrThrow());
  const OdSmartPtr<OdDbSortentsTable> destinationOrder = destinationBlock.isNull()
                                                             ? OdSmartPtr<OdDbSortentsTable>()
                                                             : destinationBlock->getSortentsTable();
  // Without a table in the destination block the list is emptied, so no edited order reaches the
  // origin block.
  if (destinationOrder.isNull())
    order.clear();
  else
    destinationOrder->sortIdsByDrawOrder(order);
  OdDbObjectIdArray newOrder;
  for (const OdDbObjectId& id : order) {
    const OdDbObjectId copy = valueOf(back, id);
    // An entity that was not copied back stands for itself in the list.
    const OdDbObjectId kept = copy.isNull() ? id : copy;
    if (!kept.isErased())
      newOrder.append(kept);
  }

  CombinedIdMapping forward(back.destinationDatabase(), back.cloneContext(),
                            back.duplicateRecordPolicy());
  CombinedIdMapping backward(back.destinationDatabase(), back.cloneContext(),
                             back.duplicateRecordPolicy());
  for (const CheckOutPair& pair : pairs) {
    // A pair for the origin block itself is passed over, so that the block is never swapped or
    // erased.
    if (pair.source == impl->m_originBlockId)
      continue;
    OdDbIdPair copy(pair.clone);
    if (back.lookup(copy) && !copy.value().isNull()) {
      forward.assign(OdDbIdPair(pair.source, copy.value(), copy.isCloned(), true));
      backward.assign(OdDbIdPair(copy.value(), pair.source, copy.isCloned(), true));
      continue;
    }
    // Reached when the clone has no new copy. If the clone was removed from the work set or
    // erased, its source is erased too; otherwise the source stays and is made visible again,
    // unless the clone was already invisible at check-out.
    const OdUInt8 flags = impl->flagsOf(pair.clone);
    if (!pair.cloned || !(flags & LT::kPrimary) || pair.source.isErased())
      continue;
    const OdDbObjectPtr source = pair.source.openObjectOrNull(OdDb::kForWrite);
    if (source.isNull())
      continue;
    if (!(flags & LT::kRemoved) && !pair.clone.isErased()) {
      auto* entity = dynamic_cast<OdDbEntity*>(source.get());
      if (entity && !(flags & LT::kWasInvisible) && entity->visibility() == OdDb::kInvisible)
        entity->setVisibility(OdDb::kVisible, true);
    } else {
      source->erase();
    }
  }

  OdStaticRxObject<SwappingFiler> filer(back.destinationDatabase());
  for (const auto& [id, flags] : impl->m_workSet) {
    // Owned sub-objects are not started from here; swapIdentities reaches them through their
    // owners.
    if (!(flags & LT::kPrimary))
      continue;
    const OdDbObjectId copy = valueOf(back, id);
    if (!copy.isNull())
      swapIdentities(filer, forward, backward, copy, pairs, impl, 0);
  }

  // The draw order of the origin block follows the edited one.
  OdDbObjectIdArray originOrder;
  for (const OdDbObjectId& id : newOrder) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || object->ownerId() != impl->m_originBlockId)
      continue;
    // The ids were swapped above, so the edited data is now found under the source id and the
    // order must name that one. With N1 mapped back to S1 and X unmapped, {N1, X} becomes {S1, X}.
    const OdDbObjectId source = valueOf(backward, id);
    originOrder.append(source.isNull() ? id : source);
  }
  const OdDbBlockTableRecordPtr originBlock =
      OdDbBlockTableRecord::cast(impl->m_originBlockId.openObjectOrThrow(OdDb::kForWrite));
  if (!originBlock.isNull())
    originBlock->getSortentsTable(OdDb::kForWrite, true)->reorderEntities(originOrder);

  // Pairs left from the swaps must not enter the undo records of the objects translated next.
  filer.m_translatedRefs.clear();
  filer.use(&backward);
  for (const auto& [id, flags] : impl->m_workSet) {
    if (flags & LT::kSecondary)
      continue;
    const OdDbObjectId copy = valueOf(back, id);
    if (copy.isNull())
      continue;
    if (flags & LT::kAdded) {
      filer.translate(copy.openObjectOrThrow(OdDb::kForWrite).get());
    } else if (flags & LT::kPrimary) {
      const OdDbObjectId source = valueOf(backward, copy);
      // After the swap this id holds the old data, so erasing it drops the state from before the
      // edit and leaves the source id with the edited one.
      if (!source.isNull() && source != copy)
        copy.openObjectOrThrow(OdDb::kForWrite)->erase();
    }
  }

  filer.m_translatedRefs.clear();
  for (OdDbIdMappingIterPtr it = back.newIterator(); !it->done(); it->next()) {
    OdDbIdPair pair;
    if (!it->getPair(pair) || pair.value().isNull() || pair.value().isErased())
      continue;
    // Primary entries were dealt with by the swap or the loop above. What remains are objects
    // cloned along with them, whose references still name the new ids.
    if (impl->hasFlags(pair.key(), LT::kPrimary))
      continue;
    filer.translate(pair.value().openObjectOrThrow(OdDb::kForWrite).get());
  }
}

// Exchanges the ids of a new copy and its source, repairs the references in both, then does the
// same for the sub-objects the source owned. A copy with no source, or one mapped to itself, is
// left alone.
void OdApLongTransactionManagerImpl::swapIdentities(
    SwappingFiler& filer, CombinedIdMapping& forward, CombinedIdMapping& backward,
    const OdDbObjectId& newId, const std::vector<CheckOutPair>& pairs, Impl* impl, int depth) {
  filer.m_ownedIds.clear();
  const OdDbObjectId source = valueOf(backward, newId);
  if (source.isNull() || source == newId)
    return;
  const OdDbObjectPtr edited = newId.openObjectOrThrow(OdDb::kForWrite);
  const OdDbObjectPtr old = source.openObjectOrThrow(OdDb::kForWrite);
  edited->swapIdWith(source, false, false);

  // The old data (now under the new id) points at the new copies, the edited data at the sources.
  filer.use(&forward);
  filer.translate(old.get());
  // Copied because the filer is shared: the next translation and each recursive call reuse and
  // clear its list. These are source ids, as the old data was read before translation.
  const std::vector<OdDbObjectId> owned = filer.m_ownedIds;
  filer.m_ownedIds.clear();
  filer.m_translatedRefs.clear();
  filer.use(&backward);
  filer.translate(edited.get());
  filer.m_ownedIds.clear();
  filer.m_translatedRefs.clear();

  // Owned sub-objects (attributes) swap with their sources too; a chain of ownership is finite,
  // but a damaged one must not recurse without end.
  constexpr int kMaxDepth = 64;
  for (const OdDbObjectId& ownedSource : owned) {
    // Goes from the owned source to its check-out clone through pairs, then from the clone to its
    // new copy through m_idMap. If either step finds nothing, or the clone is not in the work set,
    // the sub-object keeps its id.
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const CheckOutPair& entry) {
      return entry.source == ownedSource;
    });
    if (pair == pairs.end() || !impl->m_workSet.count(pair->clone))
      continue;
    const OdDbObjectId copy = valueOf(*impl->m_idMap, pair->clone);
    if (copy.isNull())
      continue;
    if (!impl->hasFlags(pair->clone, LT::kAdded)) {
      if (depth < kMaxDepth)
        swapIdentities(filer, forward, backward, copy, pairs, impl, depth + 1);
    } else {
      try {
        // A sub-object flagged kAdded trades ids with its check-out clone, not with its source,
        // and no references are translated for it here.
        copy.openObjectOrThrow(OdDb::kForWrite)->swapIdWith(pair->clone, false, false);
      } catch (const OdError&) {
        // The swap of an added sub-object is allowed to fail.
      }
    }
  }
}

} // namespace

// Returns null if there is no registry or the manager was not started, as dynamic_cast passes null
// through. The caller gets a plain pointer and no share in ownership; it must not be used after
// oddbStopLongTransactionManager.
OdApLongTransactionManager* oddbLongTransactionManager() {
  OdRxDictionary* registry = odrxGetSystemRegistry();
  if (!registry)
    return nullptr;
  const OdRxObjectPtr service = registry->getByKey(OdString(kServiceKey));
  return dynamic_cast<OdApLongTransactionManager*>(service.get());
}

void oddbStartLongTransactionManager() {
  // The class is registered before an instance of it is created and published.
  OdApLongTransactionManager::rxInit();
  const OdRxObjectPtr manager = OdRxObjectImpl<OdApLongTransactionManagerImpl>::createObject();
  odrxGetSystemRegistry()->putByKey(OdString(kServiceKey), manager.get());
}

void oddbStopLongTransactionManager() {
  // Mirrors the start in reverse: the instance leaves the registry before its class is
  // unregistered.
  if (OdRxDictionary* registry = odrxGetSystemRegistry())
    registry->removeByKey(OdString(kServiceKey));
  OdApLongTransactionManager::rxUninit();
}
