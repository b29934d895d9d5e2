/*
 * Implements the database object: its construction and reference-counted end, the adding of
 * objects under handles, nested transactions, undo and redo, and access to state that lives in the
 * implementation object behind impl(). Undo ties these together: a setter such as setVersion
 * writes the state it replaces to the current undo filer, and startTransaction and
 * abortTransaction pass that filer the same depth number, so a rollback finds its own records.
 * applyPartialUndo replays a record through the ordinary setters, which record the inverse as they
 * run. User-level undo steps use depth 0 and are ignored while a transaction is active.
 */
#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbLayerStateManager.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dbimpl/OdDbUndoSuspension.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdEntityContainer.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdStandardNames.h"

#include <exception>
#include <iterator>

namespace {

// What the class's pseudo-constructor makes: a database told apart only by its run-time type.
class OdDbDatabaseHelper final : public OdDbDatabase {};

} // namespace

// Attaching takes over the reference the new object starts with. Adding another one here would
// leave a count that no holder releases, and the database would never reach its destruction.
OdRxObjectPtr oddbCreateDatabaseObject() {
  // The constructor's own allocation failures pass on as they are.
  return OdRxObjectPtr(new OdDbDatabaseHelper, kOdRxObjAttach);
}

OD_RX_DEFINE_CLASS(OdDbDatabase, OdDbObject, oddbCreateDatabaseObject)

namespace {

// Database-level undo opcodes.
constexpr OdInt16 kUndoGroupClosed = -1;
constexpr OdInt16 kUndoGroupOpened = -2;
constexpr OdInt16 kUndoMark = -3;

// Calls reactors from a copy of the list, because a callback may add or remove reactors while the
// loop runs. The smart pointers in the copy keep each reactor alive, and the search in the live
// list skips one that an earlier callback removed. A reactor added during the round is first
// called in the next one.
template <class Notify>
void notifyTransactionReactors(OdDbDatabaseImpl* impl, Notify notify) {
  const OdArray<OdDbTransactionReactorPtr>& live = impl->transactionReactors();
  const OdArray<OdDbTransactionReactorPtr> snapshot = live;
  for (const OdDbTransactionReactorPtr& reactor : snapshot) {
    OdUInt32 index = 0;
    if (live.find(reactor, index))
      notify(reactor.get());
  }
}

// Database-level undo opcodes of versions and long transactions (5 is the dimension block's,
// database/core/dbimpl/OdDbDatabaseUndo.h).
constexpr OdInt16 kUndoVersion = 1;
// These numbers share the switch in applyPartialUndo with the group and mark codes above. What is
// not matched there is passed on as a header opcode, so a new value must collide with neither set.
constexpr OdInt16 kUndoLongTransaction = 10;

// Shared by all databases of the process. While it is null, oddbRecordObjectClass treats no class
// as built in.
OdDbBuiltInClassTest gBuiltInClassTest = nullptr;

// A collection made through its class, bound to the database and registered under its name.
template <class Collection>
void addAnnotationScaleCollection(OdDbDatabase* database, OdDbObjectContextManager* manager,
                                  const OdChar* name) {
  const OdSmartPtr<Collection> collection = Collection::createObject();
  collection->setDatabase(database);
  manager->registerContextCollection(OdString(name), collection.get());
}

// Ends the write access that an object got for a transaction, as the object's own close would,
// and keeps it writable for the holder that opened it.
void endTransactionAccess(OdDbObject* object, OdDbObjectImpl* objectImpl) {
  // The flag goes first, so that the downgrade meets an object that is no longer part of a
  // transaction. Write access is then marked again, because the holder that opened the object has
  // not closed it yet.
  objectImpl->clearFlags(OdDbObjectImpl::kInTransaction);
  object->downgradeToRead();
  objectImpl->setFlags(OdDbObjectImpl::kOpenForWrite);
}

} // namespace

OdDbDatabase::OdDbDatabase() : OdDbObject(new OdDbDatabaseImpl) {
  OdDbDatabaseImpl* databaseImpl = impl();
  // The database is a database object of its own: it has a stub outside the handle map, and it
  // is recorded by nothing yet.
  OdDbStubExtFactory* factory = oddbCreateStubFactory();
  OdDbStub* own = nullptr;
  // The factory has to be released whether or not newStub throws, hence the release on both paths.
  try {
    own = factory->newStub(OdDbHandle(), this);
  } catch (...) {
    factory->release();
    throw;
  }
  factory->release();
  databaseImpl->m_id = OdDbObjectId(own);
  databaseImpl->m_pDatabase = this;
  databaseImpl->clearFlags(OdDbObjectImpl::kDiffUndo);
  // Minus one lies below every real depth, the lowest of which is 0, so the database does not look
  // as if it had been recorded at depth 0 already.
  databaseImpl->m_nUndoLevel = -1;
  databaseImpl->m_nTransactionLevel = -1;

  // The own stub holds no reference: the database lives while an outside reference is held.
  // A part that cannot be made fails the construction; the object base then deletes the
  // implementation with what was made.
  OdDbObjectContextManager* manager = databaseImpl->m_pObjectContextManager.get();
  addAnnotationScaleCollection<OdDbAnnotationScaleCollection>(this, manager,
                                                              kAnnotationScalesCollectionName);
  addAnnotationScaleCollection<OdDbAnnotationScaleViewCollection>(
      this, manager, kAnnotationScaleViewCollectionName);
  databaseImpl->m_unitsFormatter.setDatabase(this);
  databaseImpl->m_pLayerStateManager = OdDbLayerStateManager::createObject();
  databaseImpl->m_pLayerStateManager->setDatabase(this);
}

// Registers the classes row by row, and either all of them end up registered or none.
// unregisterPartClasses holds the same list by hand in reverse order, so a row added here needs
// its counterpart there.
void OdDbDatabase::registerPartClasses() {
  struct Row {
    void (*registerClass)();
    void (*unregisterClass)();
  };
  static constexpr Row kRows[] = {
      {&OdDbObjectContextManager::rxInit, &OdDbObjectContextManager::rxUninit},
      {&OdDbObjectContext::rxInit, &OdDbObjectContext::rxUninit},
      {&OdDbObjectContextCollection::rxInit, &OdDbObjectContextCollection::rxUninit},
      {&OdDbObjectContextCollectionIterator::rxInit,
       &OdDbObjectContextCollectionIterator::rxUninit},
      {&OdDbObjectContextData::rxInit, &OdDbObjectContextData::rxUninit},
      {&OdDbAnnotationScale::rxInit, &OdDbAnnotationScale::rxUninit},
      {&OdDbAnnotationScaleView::rxInit, &OdDbAnnotationScaleView::rxUninit},
      {&OdDbAnnotationScaleCollection::rxInit, &OdDbAnnotationScaleCollection::rxUninit},
      {&OdDbAnnotationScaleViewCollection::rxInit, &OdDbAnnotationScaleViewCollection::rxUninit},
      {&OdDbAnnotationScaleCollectionIterator::rxInit,
       &OdDbAnnotationScaleCollectionIterator::rxUninit},
      {&OdDbAnnotationScaleViewCollectionIterator::rxInit,
       &OdDbAnnotationScaleViewCollectionIterator::rxUninit},
      {&OdDbLayerStateManagerReactor::registerClass,
       &OdDbLayerStateManagerReactor::unregisterClass},
      {&OdDbLayerStateManager::registerClass, &OdDbLayerStateManager::unregisterClass},
  };
  std::size_t done = 0;
  try {
    for (; done < std::size(kRows); ++done)
      kRows[done].registerClass();
  } catch (...) {
    // The row that threw is not counted in done. If the third row fails, done is 2, and the second
    // and first rows are unregistered in that order.
    while (done > 0)
      kRows[--done].unregisterClass();
    throw;
  }
}

// Runs exactly backwards through the rows of registerPartClasses, so a class goes before those
// registered ahead of it.
void OdDbDatabase::unregisterPartClasses() {
  OdDbLayerStateManager::unregisterClass();
  OdDbLayerStateManagerReactor::unregisterClass();
  OdDbAnnotationScaleViewCollectionIterator::rxUninit();
  OdDbAnnotationScaleCollectionIterator::rxUninit();
  OdDbAnnotationScaleViewCollection::rxUninit();
  OdDbAnnotationScaleCollection::rxUninit();
  OdDbAnnotationScaleView::rxUninit();
  OdDbAnnotationScale::rxUninit();
  OdDbObjectContextData::rxUninit();
  OdDbObjectContextCollectionIterator::rxUninit();
  OdDbObjectContextCollection::rxUninit();
  OdDbObjectContext::rxUninit();
  OdDbObjectContextManager::rxUninit();
}

// Dropping the last reference takes the count from 1 to 0 and back to 1 for the notices. If no
// reactor kept a reference, it falls to 0 again and the database is deleted. If one did, the count
// stays above 0, and that reactor's later release finds the announced flag set and deletes without
// a second round of notices.
void OdDbDatabase::releaseReference() {
  OdDbDatabaseImpl* databaseImpl = impl();
  if (--databaseImpl->m_nRefCounter != 0)
    return;
  if (!databaseImpl->isStateFlag(OdDbDatabaseImpl::kDestructionAnnounced)) {
    // Held again for the notices, so that a reactor taking and dropping a reference does not
    // destroy the database a second time.
    ++databaseImpl->m_nRefCounter;
    databaseImpl->setFlags(OdDbDatabaseImpl::kDestructionAnnounced, true);
    try {
      if (const OdRxEventImplPtr event = odrxGetEventImpl())
        event->fireDatabaseWillBeDestroyed(this);
      databaseImpl->fireDatabaseDestroying(this);
    } catch (...) {
      // The release runs in destructors: a failing notice ends the notices, not the destruction.
    }
    // A reactor that kept a reference ends the database with its last release.
    if (--databaseImpl->m_nRefCounter != 0)
      return;
  }
  delete this;
}

// The objects are released here, while the database and its implementation both still exist; the
// object base deletes the implementation only after this body has run.
OdDbDatabase::~OdDbDatabase() {
  impl()->releaseObjects();
}

// The static cast holds because the constructor hands an OdDbDatabaseImpl to the object base.
OdDbDatabaseImpl* OdDbDatabase::impl() const {
  return static_cast<OdDbDatabaseImpl*>(m_pImpl);
}

OdDbHostAppServices* OdDbDatabase::appServices() const {
  return impl()->m_pAppServices;
}

// A null handle gives a null id, or eInvalidInput when creation was asked for, since no stub can
// be made under it. A stub created here has no object bound to it, so a non-null id does not prove
// that an object exists.
OdDbObjectId OdDbDatabase::getObjectIdByHandle(const OdDbHandle& handle, bool createIfNotFound) {
  if (handle.isNull()) {
    if (createIfNotFound)
      throw OdError(eInvalidInput);
    return OdDbObjectId();
  }
  OdDbHandleTree* map = impl()->objectMap();
  OdDbStub* stub = map->find(handle);
  if (!stub && createIfNotFound)
    stub = map->addStub(this, handle);
  return OdDbObjectId(stub);
}

namespace {

// addObject, the class recorded unless `recordClass` is false.
OdDbObjectId addResident(OdDbDatabase* database, OdDbObject* object, const OdDbObjectId& ownerId,
                         const OdDbHandle& handle, bool recordClass) {
  if (!object)
    throw OdError(eNullObjectPointer);
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  // Adding an object twice to the same database is harmless and returns its present id, but the
  // owner and handle passed the second time are ignored. An object of another database is refused,
  // not moved.
  if (objectImpl->isResident()) {
    if (objectImpl->database() != database)
      throw OdError(eWrongDatabase);
    return objectImpl->objectId();
  }
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  const OdDbHandle newHandle = handle.isNull() ? databaseImpl->nextHandle() : handle;
  // The stub comes before everything below: the owner is stored in it, and the later steps work on
  // an object that is already bound to the database.
  OdDbStub* stub = databaseImpl->objectMap()->addStub(database, newHandle);
  stub->bindObject(object);
  stub->setOwner(ownerId);
  objectImpl->setFlags(OdDbObjectImpl::kNew | OdDbObjectImpl::kModified);
  if (recordClass)
    oddbRecordObjectClass(database, object);
  // Fields kept in memory while the object was not resident go to its extension dictionary.
  objectImpl->moveFieldsToDatabase(object);
  // The link change makes the write gate record again, so the addition can be undone.
  databaseImpl->setLinksChanged();
  object->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (OdDbUndoFiler* undoFiler = databaseImpl->partialUndoFiler())
    oddbUndoRecordAppendState(undoFiler, /*unerasing=*/true);
  objectImpl->m_nTransactionLevel = database->numActiveTransactions();
  // Entities held by pointer while the owner was not resident follow it.
  if (OdEntityContainer* container = objectImpl->entityContainer())
    container->makeDbResident();
  return OdDbObjectId(stub);
}

} // namespace

OdDbObjectId OdDbDatabase::addObject(OdDbObject* object, const OdDbObjectId& ownerId,
                                     const OdDbHandle& handle) {
  return addResident(this, object, ownerId, handle, /*recordClass=*/true);
}

// For a caller that has already entered the class in the class dictionary. The handle is not open
// to choice here: a null one is passed, so the next free handle is taken.
OdDbObjectId OdDbDatabaseImpl::addObjectOfRecordedClass(OdDbDatabase* database, OdDbObject* object,
                                                        const OdDbObjectId& ownerId) {
  return addResident(database, object, ownerId, OdDbHandle(), /*recordClass=*/false);
}

OdDbHandle OdDbDatabase::handseed() const {
  return impl()->nextHandle();
}

// This getter and the ones after it return the stored id unchecked, so a null id reaches the
// caller. newRegApp tests for that before it uses its table.
OdDbObjectId OdDbDatabase::getBlockTableId() const {
  return impl()->m_blockTableId;
}

OdDbObjectId OdDbDatabase::getDimStyleTableId() const {
  return impl()->m_dimStyleTableId;
}

OdDbObjectId OdDbDatabase::getLayerTableId() const {
  return impl()->m_layerTableId;
}

OdDbObjectId OdDbDatabase::getLinetypeTableId() const {
  return impl()->m_linetypeTableId;
}

OdDbObjectId OdDbDatabase::getTextStyleTableId() const {
  return impl()->m_textStyleTableId;
}

OdDbObjectId OdDbDatabase::getUCSTableId() const {
  return impl()->m_ucsTableId;
}

OdDbObjectId OdDbDatabase::getViewTableId() const {
  return impl()->m_viewTableId;
}

OdDbObjectId OdDbDatabase::getViewportTableId() const {
  return impl()->m_viewportTableId;
}

OdDbObjectId OdDbDatabase::getRegAppTableId() const {
  return impl()->m_regAppTableId;
}

OdDbObjectId OdDbDatabase::getNamedObjectsDictionaryId() const {
  return impl()->m_namedObjectsDictionaryId;
}

// Returns true only when a record was added; a name already in the table gives false and changes
// nothing. A missing table is an error, because there is nowhere to put the record.
bool OdDbDatabase::newRegApp(const OdString& applicationName) {
  const OdDbObjectId tableId = getRegAppTableId();
  if (tableId.isNull())
    throw OdError(eRegAppTableMissing);
  if (!oddbSymbolTableGetAt(tableId, applicationName).isNull())
    return false;
  const OdRxObjectPtr created = OdDbRegAppTableRecord::pseudoConstructor();
  auto* record = static_cast<OdDbRegAppTableRecord*>(created.get());
  record->setName(applicationName);
  oddbSymbolTableAdd(tableId, record);
  return true;
}

void OdDbDatabase::startTransaction() {
  OdDbDatabaseImpl* databaseImpl = impl();
  notifyTransactionReactors(databaseImpl,
                            [&](OdDbTransactionReactor* r) { r->aboutToStart(this); });
  // The depth is raised before the undo record starts, so the outermost transaction is labelled 1
  // and the one inside it 2, while 0 stays free for steps outside transactions. Reactors see the
  // old depth in aboutToStart and the new one in started.
  ++databaseImpl->m_transactionDepth;
  if (OdDbUndoFiler* filer = databaseImpl->undoFiler(true))
    filer->startUndoRecord(databaseImpl->m_transactionDepth);
  notifyTransactionReactors(databaseImpl, [&](OdDbTransactionReactor* r) { r->started(this); });
}

namespace {

// Brings an object's undo level down to a transaction depth that is ending.
void adjustUndoLevel(OdDbUndoFiler* filer, OdDbObject* object, OdDbObjectImpl* objectImpl,
                     OdInt32 newDepth) {
  // A record made deeper than the surviving depth is closed, so that later changes do not go on in
  // it. The filer may be null, and then only the levels change.
  if (objectImpl->m_nUndoLevel > newDepth && filer)
    filer->closeObjectRecord(object);
  // With newDepth 1, an object at undo level 2 comes down to 1 and one at level 1 stays there. An
  // object at level 0 keeps it, and its transaction level drops to 0 as well.
  if (newDepth <= objectImpl->m_nUndoLevel)
    objectImpl->m_nUndoLevel = newDepth;
  else
    objectImpl->m_nTransactionLevel = objectImpl->m_nUndoLevel;
}

} // namespace

// Ending an inner transaction only hands its objects to the enclosing one; they stay in the list
// and keep their access. Ending the outermost one also takes back the access held for the
// transaction and empties the list.
void OdDbDatabase::endTransaction() {
  OdDbDatabaseImpl* databaseImpl = impl();
  if (databaseImpl->m_transactionDepth == 0)
    throw OdError(eNoActiveTransactions);
  notifyTransactionReactors(databaseImpl, [&](OdDbTransactionReactor* r) { r->aboutToEnd(this); });
  const OdInt32 newDepth = databaseImpl->m_transactionDepth - 1;
  OdDbUndoFiler* filer = databaseImpl->m_pUndoFiler.get();

  if (newDepth == 0) {
    notifyTransactionReactors(databaseImpl,
                              [&](OdDbTransactionReactor* r) { r->outermostEnding(this); });
    // Objects that close in the walk may join again at the newest end; the walk reaches them.
    for (OdDbTransactionNode* node = databaseImpl->m_pTransactionTail; node;
         node = node->m_pNewer) {
      auto* object = static_cast<OdDbObject*>(node->m_pObject.get());
      OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
      // Set before adjustUndoLevel, which may lower it further: an object whose undo level is -1
      // ends with a transaction level of -1.
      objectImpl->m_nTransactionLevel = 0;
      adjustUndoLevel(filer, object, objectImpl, newDepth);
      if (objectImpl->hasFlag(OdDbObjectImpl::kInTransaction))
        endTransactionAccess(object, objectImpl);
      // Drops the reference the list held, so the object must not be used after this. The node
      // itself stays linked until clearTransactionList, which lets the loop still step to the
      // newer one.
      node->m_pObject.release();
    }
    databaseImpl->clearTransactionList();
  } else {
    // Goes from the newest object to older ones and stops after the first that was not deeper than
    // newDepth. When depth 3 ends, objects at level 3 come down to 2, and the first one found at
    // level 2 or less is adjusted and ends the walk.
    for (OdDbTransactionNode* node = databaseImpl->m_pTransactionHead; node;
         node = node->m_pOlder) {
      auto* object = static_cast<OdDbObject*>(node->m_pObject.get());
      OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
      const bool deeper = objectImpl->m_nTransactionLevel > newDepth;
      if (deeper)
        objectImpl->m_nTransactionLevel = newDepth;
      adjustUndoLevel(filer, object, objectImpl, newDepth);
      if (!deeper)
        break;
    }
  }
  // Lowered only after the walk, so code that runs while objects are closed still sees the ending
  // transaction as active. The ended notice sees the new depth.
  --databaseImpl->m_transactionDepth;
  notifyTransactionReactors(databaseImpl, [&](OdDbTransactionReactor* r) { r->ended(this); });
}

void OdDbDatabase::abortTransaction() {
  OdDbDatabaseImpl* databaseImpl = impl();
  if (databaseImpl->m_transactionDepth == 0)
    throw OdError(eNoActiveTransactions);
  notifyTransactionReactors(databaseImpl,
                            [&](OdDbTransactionReactor* r) { r->aboutToAbort(this); });
  // A rollback that fails still ends the transaction, so the database never stays in it; the
  // failure is passed on afterwards.
  std::exception_ptr rollbackFailure;
  // An empty list means no object took part, so the rollback is skipped and only the depth and the
  // notices change.
  if (databaseImpl->m_pTransactionHead) {
    if (OdDbUndoFilerPtr filer = databaseImpl->undoFiler(false)) {
      // Lives only as long as the rollback, so the suspension is lifted before access is taken
      // back and the reactors are told.
      const OdDbUndoSuspension suspension(databaseImpl);
      try {
        filer->undo(databaseImpl->m_transactionDepth);
      } catch (...) {
        rollbackFailure = std::current_exception();
      }
    }
  }
  // Objects of an aborted inner transaction stay in the list with their access, since the
  // enclosing transaction still covers them. Only the outermost abort clears the list, and unlike
  // endTransaction it does not mark the objects writable again.
  if (databaseImpl->m_transactionDepth == 1) {
    for (OdDbTransactionNode* node = databaseImpl->m_pTransactionTail; node;
         node = node->m_pNewer) {
      auto* object = static_cast<OdDbObject*>(node->m_pObject.get());
      OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
      if (objectImpl->hasFlag(OdDbObjectImpl::kInTransaction)) {
        objectImpl->clearFlags(OdDbObjectImpl::kInTransaction);
        object->downgradeToRead();
      }
      node->m_pObject.release();
    }
    databaseImpl->clearTransactionList();
  }
  --databaseImpl->m_transactionDepth;
  notifyTransactionReactors(databaseImpl, [&](OdDbTransactionReactor* r) { r->aborted(this); });
  if (rollbackFailure)
    std::rethrow_exception(rollbackFailure);
}

OdInt32 OdDbDatabase::numActiveTransactions() {
  return impl()->m_transactionDepth;
}

void OdDbDatabase::addTransactionReactor(OdDbTransactionReactor* reactor) {
  impl()->addTransactionReactor(reactor);
}

void OdDbDatabase::removeTransactionReactor(OdDbTransactionReactor* reactor) {
  impl()->removeTransactionReactor(reactor);
}

void OdDbDatabase::addReactor(OdDbDatabaseReactor* reactor) {
  impl()->addReactor(reactor);
}

void OdDbDatabase::removeReactor(OdDbDatabaseReactor* reactor) {
  impl()->removeReactor(reactor);
}

// Ignored inside a transaction, where startTransaction has already begun a record under its own
// depth; one labelled 0 in between would mix a user step into it.
void OdDbDatabase::startUndoRecord() {
  if (numActiveTransactions() > 0)
    return;
  if (OdDbUndoFiler* filer = impl()->undoFiler(true))
    filer->startUndoRecord(0);
}

void OdDbDatabase::beginUndoStepIfIdle() {
  if (numActiveTransactions() > 0)
    return;
  if (OdDbUndoFiler* filer = impl()->undoFiler(true))
    filer->startUndoRecord(0);
}

// Asks the filer field directly, so the question itself does not bring an undo filer into being. A
// database with suspended undo answers false even if steps are stored.
bool OdDbDatabase::hasUndo() const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  return !databaseImpl->isUndoSuspended() && databaseImpl->m_pUndoFiler &&
         databaseImpl->m_pUndoFiler->hasUndo();
}

// Takes back one step by replaying the undo filer while the redo filer stands in its place, so the
// setters called by the replay record the way forward. A call inside a transaction does nothing,
// but a call with nothing to undo throws.
void OdDbDatabase::undo() {
  if (numActiveTransactions() > 0)
    return;
  OdDbDatabaseImpl* databaseImpl = impl();
  const OdDbUndoFilerPtr undoFiler = databaseImpl->m_pUndoFiler;
  if (!undoFiler || !undoFiler->hasUndo())
    throw OdError(eUndoOperationIsNotAvailable);

  // The restored objects record the state they leave in the redo filer. Flag 1, the undo filer
  // field and the suspension are put back on every way out, a failing restore included.
  const OdDbUndoFilerPtr redoFiler = undoFiler->redoFiler(true);
  // Holds references to the two local pointers, so it has to be declared after them: it is then
  // destroyed first, while both filers are still alive.
  struct Restore {
    OdDbDatabaseImpl* m_pImpl;
    const OdDbUndoFilerPtr& m_undo;
    const OdDbUndoFilerPtr& m_redo;
    ~Restore() {
      m_pImpl->setFlags(OdDbDatabaseImpl::kUndoRedoRunning, false);
      if (m_redo)
        m_undo->setRedoFiler(m_redo.get());
      else
        --m_pImpl->m_nUndoSuspended;
      m_pImpl->m_pUndoFiler = m_undo;
    }
  };
  // From here until Restore runs, whatever asks for the undo filer gets the redo filer. If there
  // is none, recording is suspended, as the restored objects would have nowhere to write.
  databaseImpl->m_pUndoFiler = redoFiler;
  if (!redoFiler)
    ++databaseImpl->m_nUndoSuspended;
  const Restore restore{databaseImpl, undoFiler, redoFiler};
  databaseImpl->setFlags(OdDbDatabaseImpl::kUndoRedoRunning, true);
  if (redoFiler)
    redoFiler->startUndoRecord(0);
  undoFiler->undo(0);
}

// Replays the redo filer into the normal undo filer, so a redone step can be undone again. Unlike
// undo(), it returns quietly when there is nothing to do.
void OdDbDatabase::redo() {
  if (numActiveTransactions() > 0)
    return;
  OdDbDatabaseImpl* databaseImpl = impl();
  if (databaseImpl->isUndoSuspended() || !databaseImpl->m_pUndoFiler)
    return;
  const OdDbUndoFilerPtr redoFiler = databaseImpl->m_pUndoFiler->redoFiler(false);
  if (!redoFiler || !redoFiler->hasUndo())
    return;

  struct Restore {
    OdDbDatabaseImpl* m_pImpl;
    const OdDbUndoFilerPtr& m_redo;
    ~Restore() {
      m_pImpl->setFlags(OdDbDatabaseImpl::kUndoRedoRunning, false);
      if (m_pImpl->m_pUndoFiler)
        m_pImpl->m_pUndoFiler->setRedoFiler(m_redo.get());
    }
  };
  const Restore restore{databaseImpl, redoFiler};
  // With this flag set, a replayed group record gets past the depth check in setUndoGroupOpen,
  // although the replay runs inside the transaction started below.
  databaseImpl->setFlags(OdDbDatabaseImpl::kUndoRedoRunning, true);
  // A record labelled 0 is started first, as for a normal user step. The transaction then starts
  // its own under depth 1, which is the number abortTransaction rolls back if the replay throws
  // halfway.
  databaseImpl->m_pUndoFiler->startUndoRecord(0);
  startTransaction();
  try {
    redoFiler->undo(0);
  } catch (...) {
    // The redo's own failure is the one passed on, even when undoing it fails too.
    try {
      abortTransaction();
    } catch (...) {
    }
    throw;
  }
  endTransaction();
}

void OdDbDatabase::setUndoMark() {
  requireOpenForWrite(false, true);
  if (OdDbUndoFiler* filer = impl()->partialUndoFiler()) {
    // Every database record starts with the class and then the opcode. applyPartialUndo relies on
    // that order: it is given the class and reads the opcode as the first value.
    filer->writeClass(classDescriptor());
    filer->writeInt16(kUndoMark);
  }
}

// Passes false, unlike the calls that are about to record, and reports 0 when there is no filer.
OdInt32 OdDbDatabase::undoMarkCount() const {
  OdDbUndoFiler* filer = impl()->undoFiler(false);
  return filer ? filer->countUndoMarks() : 0;
}

// Opening and closing groups is ignored inside a transaction, except during undo and redo, whose
// replay has to restore the group state. The flag follows the request even when no filer takes the
// record.
void OdDbDatabase::setUndoGroupOpen(bool open) {
  OdDbDatabaseImpl* databaseImpl = impl();
  if (databaseImpl->m_transactionDepth > 0 &&
      !databaseImpl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning))
    return;
  requireOpenForWrite(false, true);
  if (OdDbUndoFiler* filer = databaseImpl->partialUndoFiler()) {
    filer->writeClass(classDescriptor());
    filer->writeInt16(open ? kUndoGroupOpened : kUndoGroupClosed);
    filer->setStepKind(open ? 1 : 2);
  }
  databaseImpl->setFlags(OdDbDatabaseImpl::kUndoGroupOpen, open);
}

bool OdDbDatabase::isUndoGroupOpen() const {
  return impl()->isStateFlag(OdDbDatabaseImpl::kUndoGroupOpen);
}

OdDbUndoFiler* OdDbDatabase::partialUndoFiler() const {
  return impl()->partialUndoFiler();
}

// Setting the current mode again does nothing, so the lock pool and the hold count survive
// repeated calls. The lock pool is set up only on entering mode 1, and taken down only on going
// from 1 to 0.
void OdDbDatabase::setThreadingMode(OdInt32 mode) {
  OdDbDatabaseImpl* databaseImpl = impl();
  const OdInt32 previous = databaseImpl->m_threadingMode;
  if (mode == previous)
    return;
  databaseImpl->m_threadingMode = mode;
  if (mode == 1) {
    // Data left to be loaded or recomposed is finished before the pool is given its buckets.
    recomposeData();
    databaseImpl->m_mutexPool.buckets().resize(97);
    databaseImpl->m_mtCounter = 0;
  } else if (mode == 0 && previous == 1) {
    databaseImpl->m_mutexPool.clear();
    databaseImpl->m_mutexPool.buckets().resize(0);
    // Objects kept open for reading in mode 1 are let go now. The stub is released while its flags
    // still stand, and they are cleared afterwards, so a stub is released only once.
    for (OdDbHandleTreeIterator it(*databaseImpl->objectMap()); !it.done(); it.next()) {
      OdDbStub* stub = it.stub();
      if (stub->hasFlag(OdDbStub::kKeptOpenForRead)) {
        stub->releaseKeptOpen();
        stub->clearFlags(OdDbStub::kNoLock | OdDbStub::kKeptOpenForRead);
      }
    }
  }
  databaseImpl->m_holdObjects = 0;
}

OdInt32 OdDbDatabase::threadingMode() const {
  return impl()->m_threadingMode;
}

// Runs the audit through a controller created by class name, then prints the totals it left in
// auditInfo; the counts are therefore read only after the controller has returned.
void OdDbDatabase::audit(OdAuditInfo* auditInfo) {
  if (!auditInfo)
    throw OdError(eNullObjectPointer);
  // The audit lives with the file readers, which share its filers: reached by class name.
  const OdRxObjectPtr entry = odrxGetClassDictionary()->getByKey(OdString(u"OdDbAuditController"));
  // A name that is not registered, or registered as something other than a class, gives null here.
  // The controller is then null too, and the call ends in eNotInitializedYet.
  const auto* controllerClass = dynamic_cast<OdRxClass*>(entry.get());
  const OdDbFilerControllerPtr controller = OdDbFilerController::cast(
      controllerClass ? controllerClass->createInstance() : OdRxObjectPtr());
  if (controller.isNull())
    throw OdError(eNotInitializedYet);
  controller->auditDatabase(this, auditInfo);
  OdDbHostAppServices* services = appServices();
  auditInfo->printInfo(oddbFormatMessage(services, eObjectsAudited, auditInfo->objectsAudited()));
  auditInfo->printInfo(oddbFormatMessage(services, eTotalErrorsFoundDuringAuditFixed,
                                         auditInfo->errorsFound(), auditInfo->errorsFixed()));
}

bool OdDbDatabase::isMultiThreadedMode() const {
  return impl()->m_threadingMode != 0;
}

// True between a partial load and its completion: a reader is still attached, but no load is
// running at this moment.
bool OdDbDatabase::isLoadingDeferred() const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  return !databaseImpl->m_pFilerController.isNull() && !databaseImpl->isLoading();
}

OdDbObjectPtr OdDbDatabase::subWblockClone(OdDbIdMapping&, OdDbObject*) const {
  return OdDbObjectPtr();
}

bool OdDbDatabase::stateBit4() const {
  return impl()->isStateFlag(OdDbDatabaseImpl::kReadPreview);
}

void OdDbDatabase::setSecurityParams(const OdDbSecurityParams& params) {
  impl()->m_securityRecord = params;
}

// Fills params even when it returns false; the result tells whether the stored settings ask for
// protection, not whether the copy was made.
bool OdDbDatabase::securityParams(OdDbSecurityParams& params) const {
  params = impl()->m_securityRecord;
  return params.isProtected();
}

void OdDbDatabase::recomposeData() {
  // A load left to be completed on demand is completed first.
  if (isLoadingDeferred())
    finishLoading();
  const OdDbObjectId dictionaryId = impl()->m_namedObjectsDictionaryId;
  if (dictionaryId.isNull())
    return;
  {
    // Looks first without asking for write access, so a database that lacks the entry is left
    // untouched. The block ends this opening before the dictionary is opened for writing below.
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrNull());
    if (dictionary.isNull() || !dictionary->hasEntryNamed(kRecomposeDataKey))
      return;
  }
  // The entries of a load completion are the reader's; without them only the marker is left.
  const OdDbDictionaryPtr writable =
      OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId removed = writable->removeEntryByName(kRecomposeDataKey);
  // The entry is already out of the dictionary at this point, so an object that cannot be opened
  // is simply passed over.
  if (const OdDbObjectPtr data = removed.openObjectOrNull(OdDb::kForWrite))
    data->erase();
}

// Reads back one record written by this class; records of a base class go to the base. Each case
// must read the same values in the same order as the matching setter wrote them, or the records
// that follow would be read from the wrong place.
void OdDbDatabase::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* recordClass) {
  if (recordClass != classDescriptor()) {
    OdDbObject::applyPartialUndo(undoFiler, recordClass);
    return;
  }
  // Replaying a record writes its inverse, so a redo walks the group the other way round.
  const OdInt16 opcode = undoFiler->readInt16();
  switch (opcode) {
  case kUndoGroupClosed:
    setUndoGroupOpen(true);
    break;
  case kUndoGroupOpened:
    setUndoGroupOpen(false);
    break;
  case kUndoMark:
    setUndoMark();
    break;
  case kUndoVersion: {
    const OdInt16 version = undoFiler->readInt16();
    const OdInt16 maintRelease = undoFiler->readInt16();
    setVersion(static_cast<OdDb::DwgVersion>(version), maintRelease);
    break;
  }
  case kUndoDimensionVariables:
    oddbRestoreDimVars(undoFiler, this);
    break;
  case kUndoLongTransaction:
    setLongTransactionId(undoFiler->readHardPointerId());
    break;
  default:
    // The opcode has already been taken from the filer, so it is passed along and must not be read
    // again.
    oddbApplyHeaderUndo(this, opcode, undoFiler);
    break;
  }
}

// Three version pairs are kept apart: that of the loaded file here, the database's present one in
// version(), and that of the last save in lastSavedAsVersion(). In each, maintRelease may be null
// when only the main version is wanted.
OdDb::DwgVersion OdDbDatabase::originalFileVersion(OdDb::MaintReleaseVer* maintRelease) const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  if (maintRelease)
    *maintRelease = databaseImpl->m_loadedFileMaintenance;
  return static_cast<OdDb::DwgVersion>(databaseImpl->m_loadedFileVersion);
}

OdDb::DwgVersion OdDbDatabase::version(OdDb::MaintReleaseVer* maintRelease) const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  if (maintRelease)
    *maintRelease = databaseImpl->m_maintenanceVersion;
  return static_cast<OdDb::DwgVersion>(databaseImpl->m_version);
}

OdDb::DwgVersion OdDbDatabase::lastSavedAsVersion(OdDb::MaintReleaseVer* maintRelease) const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  if (maintRelease)
    *maintRelease = databaseImpl->m_lastSavedAsMaintenance;
  return static_cast<OdDb::DwgVersion>(databaseImpl->m_lastSavedAsVersion);
}

void OdDbDatabase::setVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease) {
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbDatabaseImpl* databaseImpl = impl();
  // The old pair is written before the fields change. Going from version 25 to 27 records 25;
  // replaying that calls setVersion(25), which records 27 for the redo.
  if (OdDbUndoFiler* undoFiler = databaseImpl->partialUndoFiler()) {
    undoFiler->writeClass(classDescriptor());
    undoFiler->writeInt16(kUndoVersion);
    undoFiler->writeInt16(static_cast<OdInt16>(databaseImpl->m_version));
    undoFiler->writeInt16(static_cast<OdInt16>(databaseImpl->m_maintenanceVersion));
  }
  databaseImpl->m_version = version;
  databaseImpl->m_maintenanceVersion = maintRelease;
}

OdInt32 OdDbDatabase::readFlag() const {
  return impl()->m_readFlag;
}

OdString OdDbDatabase::getFilename() const {
  return impl()->m_fileName;
}

// Counts the entries of the handle map, which can include ids made by getObjectIdByHandle for
// handles without an object. The database's own stub lies outside the map.
OdUInt32 OdDbDatabase::stubCount() const {
  return static_cast<OdUInt32>(impl()->objectMap()->count());
}

OdDbUnitsFormatter& OdDbDatabase::formatter() {
  return impl()->m_unitsFormatter;
}

OdSmartPtr<OdDbObjectContextManager> OdDbDatabase::objectContextManager() const {
  return impl()->m_pObjectContextManager;
}

OdDbUndoFiler* OdDbDatabase::activeUndoFiler() const {
  return impl()->partialUndoFiler();
}

void OdDbDatabase::setLongTransactionId(const OdDbObjectId& transactionId) {
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbDatabaseImpl* databaseImpl = impl();
  // Follows the scheme of setVersion: the id being replaced is recorded, as a hard pointer because
  // applyPartialUndo reads it back as one.
  if (OdDbUndoFiler* undoFiler = databaseImpl->partialUndoFiler()) {
    undoFiler->writeClass(classDescriptor());
    undoFiler->writeInt16(kUndoLongTransaction);
    undoFiler->writeHardPointerId(databaseImpl->m_currentLongTransactionId);
  }
  databaseImpl->m_currentLongTransactionId = transactionId;
}

void OdDbDatabase::copyDimVarsToStyle(OdDbDimStyleTableRecord* style) const {
  style->requireOpenForWrite();
  auto* styleImpl = static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(style));
  // The implementation has the dimension variables as a base, so the cast picks out just that
  // part, and the assignment replaces every variable of the style at once.
  styleImpl->m_dimInfo = static_cast<const OdDimensionInfo&>(*impl());
}

OdInt32 OdDbDatabase::getDIMFIT() const {
  return impl()->dimfit();
}

OdInt32 OdDbDatabase::getDIMUNIT() const {
  return impl()->dimunit();
}

void OdDbDatabase::setDIMFIT(OdInt32 value) {
  impl()->setDimfit(value);
}

void OdDbDatabase::setDIMUNIT(OdInt32 value) {
  impl()->setDimunit(value);
}

void oddbSetBuiltInClassTest(OdDbBuiltInClassTest test) {
  gBuiltInClassTest = test;
}

// Enters the class of an object in the database's class dictionary, keyed by name, so adding many
// objects of one class leaves one entry. Built-in classes are left out.
void oddbRecordObjectClass(OdDbDatabase* database, const OdDbObject* object) {
  OdRxClass* objectClass = object->getRxClass();
  if (gBuiltInClassTest && gBuiltInClassTest(objectClass))
    return;
  const OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  // A proxy stands for an object of another class, and it is that class which has to be recorded.
  // A proxy that does not know its original class is refused with eNoClassId.
  if (objectImpl->isProxy()) {
    objectClass = objectImpl->proxyOriginalClass();
    if (!objectClass)
      throw OdError(eNoClassId);
  }
  if (!objectClass)
    return;
  OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary->putByKey(objectClass->name(),
                                                                      objectClass);
}

// Makes the font table on first use and remembers its id, so later calls open the same one for
// writing. A null result means that the remembered table could not be opened, not that none was
// ever made.
OdSmartPtr<OdDbFontTable> oddbOpenFontTable(OdDbDatabase* database) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  if (databaseImpl->m_fontTableId.isNull()) {
    const OdDbFontTablePtr table = OdDbFontTable::createObject();
    databaseImpl->m_fontTableId = database->addObject(table.get());
    return table;
  }
  const OdDbObjectPtr object = databaseImpl->m_fontTableId.openObjectOrNull(OdDb::kForWrite);
  if (object.isNull())
    return OdDbFontTablePtr();
  auto* table = dynamic_cast<OdDbFontTable*>(object.get());
  if (!table)
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbFontTable::classDescriptor());
  return OdDbFontTablePtr(table);
}

// An id that cannot be opened and an object that is not a block both throw, so a null result can
// only be the layout id the block itself holds.
OdDbObjectId oddbLayoutIdOfBlock(const OdDbObjectId& blockId) {
  const OdDbObjectPtr object = blockId.openObjectOrThrow(OdDb::kForRead);
  auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
  if (!block)
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbBlockTableRecord::classDescriptor());
  return block->getLayoutId();
}

// Opens the layer table anew for each call, so a caller with many names pays for one opening per
// name.
OdDbObjectId oddbFindLayerId(OdDbDatabase* database, const OdString& name) {
  const OdDbSymbolTablePtr layers = oddbOpenSymbolTable(database->getLayerTableId());
  return oddbSymbolTableRecordId(layers.get(), name);
}
