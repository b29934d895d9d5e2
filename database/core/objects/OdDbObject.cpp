#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectOverrule.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/OdStubMutexLock.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/RxClass.h"

#include <atomic>
#include <optional>

OD_RX_DEFINE_CLASS(OdDbObject, OdGiDrawable, nullptr, .dwgVersion = 19, .className = u"AcDbObject")

namespace {

// The object-implementation part of a database (its own undo switch and open state).
OdDbObjectImpl* databaseObjectImpl(OdDbDatabase* database) {
  return OdDbObjectImpl::getImpl(database);
}

// Puts the modified-graphics bit back to its value at construction on every way out: changes
// of owner and of persistent reactors are no graphical change.
class KeepModifiedGraphics {
public:
  explicit KeepModifiedGraphics(OdDbObjectImpl* impl)
      : m_impl(impl), m_set(impl->hasFlag(OdDbObjectImpl::kModifiedGraphics)) {}
  ~KeepModifiedGraphics() { m_impl->setFlags(OdDbObjectImpl::kModifiedGraphics, m_set); }

private:
  OdDbObjectImpl* m_impl;
  bool m_set;
};

// Shows the object as open for read only while the close-time notifications run, so that no
// reactor can write to it, and restores its open bits afterwards.
class ReadOnlyWhileNotifying {
public:
  static constexpr OdUInt32 kModeBits =
      OdDbObjectImpl::kOpen | OdDbObjectImpl::kOpenForWrite | OdDbObjectImpl::kOpenForNotify;

  explicit ReadOnlyWhileNotifying(OdDbObjectImpl* impl)
      : m_impl(impl), m_saved(impl->flags() & kModeBits) {
    m_impl->clearFlags(kModeBits);
    m_impl->setOpenMode(OdDb::kForRead);
  }
  ~ReadOnlyWhileNotifying() {
    m_impl->clearFlags(kModeBits);
    m_impl->setFlags(m_saved);
  }

private:
  OdDbObjectImpl* m_impl;
  OdUInt32 m_saved;
};

} // namespace

OdDbObject::OdDbObject(OdDbObjectImpl* impl) noexcept : m_pImpl(impl) {}

OdDbObject::~OdDbObject() {
  delete m_pImpl;
}

void OdDbObject::registerClass() {
  OdDbObject::rxInit();
  OdDbObjectReactor::rxInit();
  OdDbObjectOverrule::rxInit();
  OdDbPropertiesOverrule::rxInit();
}

void OdDbObject::unregisterClass() {
  if (!OdDbObject::classDescriptor())
    throw OdError(eNotInitializedYet);
  OdDbPropertiesOverrule::rxUninit();
  OdDbObjectOverrule::rxUninit();
  OdDbObjectReactor::rxUninit();
  OdDbObject::rxUninit();
}

void OdDbObject::addReference() {
  ++m_pImpl->m_nRefCounter;
}

OdInt32 OdDbObject::getReferenceCount() const {
  return m_pImpl->m_nRefCounter.load();
}

void OdDbObject::releaseReference() {
  OdDbObjectImpl* impl = m_pImpl;
  OdDbStub* stub = impl->m_id.stub();
  OdDbDatabaseImpl* dbImpl = stub ? impl->databaseImpl() : nullptr;
  std::optional<OdStubMutexLock> lock;
  if (dbImpl) {
    if (dbImpl->threadingMode() == 1) {
      // An object its stub keeps open for read holds the stub's and the kept reference besides
      // the caller's: a release that leaves three or more does nothing else and needs no lock
      // (the shared records every regeneration thread opens would otherwise queue on one).
      if (stub->object() == this && stub->hasFlag(OdDbStub::kKeptOpenForRead)) {
        OdInt32 count = impl->m_nRefCounter.load();
        while (count > 3) {
          if (impl->m_nRefCounter.compare_exchange_weak(count, count - 1))
            return;
        }
      }
      lock.emplace(stub, dbImpl);
    } else if (dbImpl->threadingMode() == 2 && dbImpl->holdObjects() &&
               impl->m_nRefCounter.load() > 2) {
      --impl->m_nRefCounter;
      return;
    }
  }

  const OdInt32 count = impl->m_nRefCounter.load();
  // The database's own stub does not hold the database, so only a stub that holds this object
  // accounts for the other reference.
  if (count == 2 && stub && stub->object() == this) {
    // The last user closes the object. A close runs in the destructors of smart pointers, so an
    // exception from a hook or reactor ends the notifications but not the close.
    try {
      downgradeToRead();
    } catch (...) {
    }
    impl->clearFlags(OdDbObjectImpl::kNew);
    const OdInt32 now = impl->m_nRefCounter.load();
    if ((!impl->m_id.isNull() && now == 2) || (impl->m_id.isNull() && now == 1))
      impl->setOpenMode(OdDb::kNotOpen);
    if (dbImpl && dbImpl->objectPager() && !impl->m_id.isNull() && now == 2)
      dbImpl->touchObject(stub);
    if (--impl->m_nRefCounter == 0) {
      // The object lost its id during the close and nobody else holds it.
      lock.reset();
      delete this;
    }
    return;
  }
  if (count == 1) {
    lock.reset();
    if (!(stub && stub->hasFlag(OdDbStub::kConversionPending))) {
      impl->setOpenMode(OdDb::kForRead);
      ++impl->m_nRefCounter;
      try {
        impl->fireGoodbye(this);
      } catch (...) {
      }
      --impl->m_nRefCounter;
    }
    impl->setOpenMode(OdDb::kNotOpen);
    delete this;
    return;
  }
  --impl->m_nRefCounter;
}

bool OdDbObject::isPersistent() const {
  return !requireOpenForRead()->m_id.isNull();
}

OdDbStub* OdDbObject::id() const {
  return requireOpenForRead()->m_id.stub();
}

// The threads of a multithreaded regeneration look up and make the nodes of shared objects
// (layers, materials) under the graphics cache's locks; the node pointer itself is read and
// written atomically.
void OdDbObject::setGsNode(OdGsCache* gsNode) {
  std::atomic_ref<OdGsCache*>(requireOpenForRead()->m_pGsNode)
      .store(gsNode, std::memory_order_release);
}

OdGsCache* OdDbObject::gsNode() const {
  return std::atomic_ref<OdGsCache*>(requireOpenForRead()->m_pGsNode)
      .load(std::memory_order_acquire);
}

OdDbObjectImpl* OdDbObject::requireOpenForRead() const {
  if (!m_pImpl->isOpen())
    throw OdError(eNotOpenedForRead);
  return m_pImpl;
}

namespace {

// The write gate past its common case: the first change of an object, an undo record, a
// transaction to join. Out of line, so that the common case stays a few instructions.
[[gnu::noinline]] void recordWriteAccess(OdDbObject* object, OdDbObjectImpl* impl,
                                         OdDbDatabase* database, OdDbDatabaseImpl* dbImpl,
                                         OdInt32 depth, bool recordFullUndo, bool markModified) {
  if (markModified) {
    const bool wasModified = impl->hasFlag(OdDbObjectImpl::kModified);
    impl->setModified(true);
    if (!wasModified) {
      dbImpl->fireObjectOpenedForModify(database, object);
      impl->fireOpenedForModify(object);
    }
  }

  OdDbUndoFiler* undo = databaseObjectImpl(database)->isUndoRecordingSuspended()
                            ? nullptr
                            : dbImpl->m_pUndoFiler.get();
  if (!undo || impl->isUndoRecordingSuspended()) {
    if (dbImpl->m_pUndoFiler && !impl->isUndoing())
      dbImpl->m_pUndoFiler->settleUnrecordedChange(depth, object);
  }
  // Before the first undo step nothing is recorded outside transactions.
  if (depth == 0 && undo && !undo->hasUndo())
    undo = nullptr;

  if (markModified && depth > 0 && impl->m_nTransactionLevel < depth) {
    impl->setFlags(OdDbObjectImpl::kInTransaction);
    dbImpl->joinTransaction(object);
    if (OdDbUndoFiler* joinFiler = dbImpl->undoFiler(/*create=*/true)) {
      joinFiler->writeObjectRecord(object, /*full=*/false);
      oddbUndoRecordLevels(joinFiler, impl->m_nTransactionLevel, impl->m_nUndoLevel);
    }
    impl->m_nTransactionLevel = depth;
  }

  if (undo && !impl->isUndoRecordingSuspended()) {
    // Recorded already at this level; but once a difference was written at a close, a later
    // change needs a record of its own, or undoing that difference starts from the wrong state.
    if (!dbImpl->isStateFlag(OdDbDatabaseImpl::kLinksChanged) && impl->m_nUndoLevel >= depth &&
        !impl->hasFlag(OdDbObjectImpl::kDiffRecorded)) {
      dbImpl->setFlags(OdDbDatabaseImpl::kPartialUndo, false);
      return;
    }
    if (!markModified) {
      dbImpl->setFlags(OdDbDatabaseImpl::kPartialUndo, true);
      return;
    }
    dbImpl->setFlags(OdDbDatabaseImpl::kPartialUndo, !recordFullUndo);
    if (recordFullUndo)
      impl->m_nUndoLevel = depth;
    undo->writeObjectRecord(object, recordFullUndo);
    dbImpl->setFlags(OdDbDatabaseImpl::kLinksChanged, false);
    return;
  }
  dbImpl->setFlags(OdDbDatabaseImpl::kPartialUndo, false);
}

} // namespace

void OdDbObject::requireOpenForWrite(bool recordFullUndo, bool markModified) {
  OdDbObjectImpl* impl = m_pImpl;
  if (!impl->isWriteEnabled())
    throw OdError_WithId(eNotOpenedForWrite, impl->m_id);
  OdDbDatabase* database = impl->m_pDatabase;
  if (impl->m_id.isNull() || !database)
    return;
  OdDbDatabaseImpl* dbImpl =
      static_cast<OdDbDatabaseImpl*>(static_cast<OdDbObject*>(database)->m_pImpl);
  const OdInt32 depth = database->numActiveTransactions();

  // Without an undo filer or a transaction, an object modified already (a repeat, as while a file
  // is read) is only marked again: what the path below does then.
  if (depth == 0 && !dbImpl->m_pUndoFiler &&
      (!markModified || impl->hasFlag(OdDbObjectImpl::kModified))) {
    if (markModified)
      impl->setModified(true);
    dbImpl->setFlags(OdDbDatabaseImpl::kPartialUndo, false);
    return;
  }
  recordWriteAccess(this, impl, database, dbImpl, depth, recordFullUndo, markModified);
}

void OdDbObject::requireOpenForNotify() const {
  if (!m_pImpl->hasFlag(OdDbObjectImpl::kOpenForNotify))
    throw OdError(eInvalidOpenState);
}

bool OdDbObject::isWriteEnabled() const {
  return m_pImpl->isWriteEnabled();
}

bool OdDbObject::isNewObject() const {
  return m_pImpl->isNewObject();
}

bool OdDbObject::isUndoing() const {
  return m_pImpl->isUndoing();
}

bool OdDbObject::isModifiedGraphics() const {
  return m_pImpl->hasFlag(OdDbObjectImpl::kModifiedGraphics);
}

bool OdDbObject::isModified() const {
  return m_pImpl->hasFlag(OdDbObjectImpl::kModifiedGraphics);
}

void OdDbObject::setModifiedFlagIfWritable(bool modified) {
  if (m_pImpl->isWriteEnabled())
    m_pImpl->setFlags(OdDbObjectImpl::kModifiedGraphics, modified);
}

bool OdDbObject::isAnyModified() const {
  return m_pImpl->hasFlag(OdDbObjectImpl::kModified | OdDbObjectImpl::kModifiedGraphics);
}

bool OdDbObject::hasStateFlag1() const {
  return m_pImpl->hasFlag(OdDbObjectImpl::kStateFlag1);
}

bool OdDbObject::hasStateFlag2() const {
  return m_pImpl->hasFlag(OdDbObjectImpl::kClonePending);
}

OdDbObjectId OdDbObject::objectId() const {
  return requireOpenForRead()->m_id;
}

OdDbHandle OdDbObject::objectHandle() const {
  return requireOpenForRead()->m_id.getHandle();
}

OdDbDatabase* OdDbObject::database() const {
  return requireOpenForRead()->m_pDatabase;
}

bool OdDbObject::isInDatabase() const {
  return !requireOpenForRead()->m_id.isNull();
}

OdDbObjectId OdDbObject::ownerId() const {
  return requireOpenForRead()->ownerId();
}

bool OdDbObject::isErased() const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  return !impl->m_id.isNull() && impl->m_id.isErased();
}

bool OdDbObject::isEraseStatusChanged() const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  return impl->m_id.isErased() != impl->hasFlag(OdDbObjectImpl::kErasedAtOpen);
}

void OdDbObject::setOwnerId(const OdDbObjectId& ownerId) {
  KeepModifiedGraphics keep(m_pImpl);
  requireOpenForWrite();
  m_pImpl->setOwnerId(ownerId);
}

void OdDbObject::upgradeToWrite() {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->isWriteEnabled())
    return;
  // Opening the same object again adds the write bits; a refused open (notifying, undoing)
  // leaves it open for read.
  impl->m_id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
}

void OdDbObject::downgradeToRead() {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->m_id.isNull())
    return;
  OdDbDatabase* database = impl->m_pDatabase;
  if (!database || !databaseObjectImpl(database)->isOpen())
    throw OdError(eNotOpenedForRead);
  if (this == static_cast<OdDbObject*>(database))
    return;

  if (OdDbObjectOverrule* overrule = oddbFirstObjectOverrule(this))
    overrule->close(this);
  else
    handleClose();

  if (!impl->isWriteEnabled())
    return;
  fireCloseNotifications();
  impl->clearFlags(OdDbObjectImpl::kOpenForWrite);
  if (!impl->isOpen())
    throw OdError(eNotOpenedForRead);
  if (OdDbUndoFiler* undo = OdDbDatabaseImpl::getImpl(database)->m_pUndoFiler.get())
    undo->objectClosed(this);
}

void OdDbObject::fireCloseNotifications() {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->m_id.isNull() ||
      !impl->hasFlag(OdDbObjectImpl::kModified | OdDbObjectImpl::kModifiedGraphics))
    return;
  OdDbStub* stub = impl->m_id.stub();
  const bool erased = impl->m_id.isErased();
  auto resetFlags = [&] {
    impl->clearFlags(OdDbObjectImpl::kNew);
    impl->setModified(false);
    impl->clearFlags(OdDbObjectImpl::kUndoing);
    stub->clearFlags(OdDbStub::kTouched);
  };
  // A new object erased before its first close was never there for anyone.
  if (impl->isNewObject() && erased) {
    resetFlags();
    return;
  }

  OdDbDatabase* database = impl->m_pDatabase;
  OdDbDatabaseImpl* dbImpl = impl->databaseImpl();
  {
    ReadOnlyWhileNotifying readOnly(impl);
    if (impl->isNewObject()) {
      impl->fireOpenedForModify(this);
      if (dbImpl) {
        dbImpl->fireObjectOpenedForModify(database, this);
        dbImpl->fireObjectAppended(database, this);
      }
    }
    if (impl->hasFlag(OdDbObjectImpl::kModifiedGraphics))
      impl->fireModifiedGraphics(this);
    const bool undoing = impl->isUndoing();
    if (undoing) {
      impl->fireModifyUndone(this);
      if (impl->hasFlag(OdDbObjectImpl::kAppendStatePending)) {
        if (erased) {
          impl->fireUnappended(this);
          if (dbImpl)
            dbImpl->fireObjectUnAppended(database, this);
        } else {
          impl->fireReappended(this);
          if (dbImpl)
            dbImpl->fireObjectReAppended(database, this);
        }
        impl->clearFlags(OdDbObjectImpl::kAppendStatePending);
      }
    }
    if (erased != impl->hasFlag(OdDbObjectImpl::kErasedAtOpen)) {
      impl->setFlags(OdDbObjectImpl::kErasedAtOpen, erased);
      impl->fireErased(this, erased);
      if (dbImpl)
        dbImpl->fireObjectErased(database, this, erased);
    }
    if (impl->hasFlag(OdDbObjectImpl::kXDataModified))
      impl->fireModifiedXData(this);
    if (impl->hasFlag(OdDbObjectImpl::kModified)) {
      impl->fireModified(this);
      stub->setFlags(OdDbStub::kModifiedAtClose);
    }
    if (dbImpl && impl->hasFlag(OdDbObjectImpl::kModified | OdDbObjectImpl::kModifiedGraphics))
      dbImpl->fireObjectModified(database, this);
    if (!undoing) {
      const OdDbObjectId owner = impl->ownerId();
      if (OdDbObjectPtr ownerObject = owner.openObjectOrNull(OdDb::kForWrite))
        ownerObject->onSubObjectModified(this);
    }
    impl->fireObjectClosed(this);
  }
  resetFlags();
}

OdResult OdDbObject::erase(bool erasing) {
  OdDbObjectImpl* impl = m_pImpl;
  if (impl->m_id.isNull())
    return eNoDatabase;
  if (!impl->isOpen())
    throw OdError(eNotOpenedForRead);
  if (impl->m_id.isErased() == erasing)
    return eOk;

  const OdResult hook = [&] {
    if (OdDbObjectOverrule* overrule = oddbFirstObjectOverrule(this))
      return overrule->erase(this, erasing);
    return handleErase(erasing);
  }();
  if (hook != eOk)
    return hook;

  OdDbDatabaseImpl* dbImpl = impl->databaseImpl();
  if (dbImpl && dbImpl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning))
    dbImpl->setLinksChanged();
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbStub* stub = impl->m_id.stub();
  stub->setFlags(OdDbStub::kErased, erasing);

  if (OdDbDwgFiler* undo = undoFiler()) {
    if (impl->hasFlag(OdDbObjectImpl::kAppendStatePending))
      oddbUndoRecordAppendState(undo, /*unerasing=*/!erasing);
    else
      oddbUndoRecordErase(undo, erasing);
    return eOk;
  }
  if (!erasing || (dbImpl && dbImpl->m_pUndoFiler) ||
      impl->hasFlag(OdDbObjectImpl::kInTransaction) || !impl->canFreeErased())
    return eOk;

  // Without undo the object leaves the database for good and becomes a new, non-resident object
  // that its holders may go on using.
  downgradeToRead();
  impl->m_nUndoLevel = 0;
  impl->m_nTransactionLevel = 0;
  impl->m_nUndoSuspended.store(0);
  constexpr OdUInt32 kResetBits = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x400 |
                                  0x800 | 0x2000 | 0x8000 | 0x10000 | 0x40000;
  impl->m_nFlags = (impl->m_nFlags & ~kResetBits) | OdDbObjectImpl::kInitialFlags;
  impl->m_id.setNull();
  impl->m_pXDicOrFields = nullptr;
  // The database may go before the survivor does.
  impl->m_pDatabase = nullptr;
  stub->erasePermanently();
  stub->clearFlags(OdDbStub::kTouched);
  return eOk;
}

void OdDbObject::suspendUndoRecording(bool suspend) {
  std::atomic<OdInt32>& counter = m_pImpl->m_nUndoSuspended;
  if (suspend) {
    ++counter;
    return;
  }
  OdInt32 value = counter.load();
  while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
  }
}

OdDbDwgFiler* OdDbObject::undoFiler() {
  OdDbObjectImpl* impl = m_pImpl;
  if (!impl->isWriteEnabled())
    throw OdError_WithId(eNotOpenedForWrite, impl->m_id);
  if (!impl->isOpen())
    throw OdError(eNotOpenedForRead);
  if (!impl->m_pDatabase || impl->isUndoRecordingSuspended())
    return nullptr;
  return OdDbDatabaseImpl::getImpl(impl->m_pDatabase)->partialUndoFiler();
}

void OdDbObject::addReactor(OdDbObjectReactor* reactor) {
  OdDbObjectImpl* impl = requireOpenForRead();
  OdUInt32 index = 0;
  const OdDbObjectReactorPtr held(reactor);
  if (!impl->m_transientReactors.find(held, index))
    impl->m_transientReactors.append(held);
}

void OdDbObject::removeReactor(OdDbObjectReactor* reactor) {
  OdDbObjectImpl* impl = requireOpenForRead();
  OdUInt32 index = 0;
  if (impl->m_transientReactors.find(OdDbObjectReactorPtr(reactor), index))
    impl->m_transientReactors.removeAt(index);
}

OdArray<OdDbObjectReactorPtr> OdDbObject::getTransientReactors() const {
  return requireOpenForRead()->m_transientReactors;
}

void OdDbObject::addPersistentReactor(const OdDbObjectId& objectId) {
  OdDbObjectImpl* impl = m_pImpl;
  OdUInt32 index = 0;
  if (impl->m_persistentReactors.find(objectId, index))
    return;
  KeepModifiedGraphics keep(impl);
  requireOpenForWrite();
  impl->m_persistentReactors.append(objectId);
}

void OdDbObject::removePersistentReactor(const OdDbObjectId& objectId) {
  OdDbObjectImpl* impl = m_pImpl;
  KeepModifiedGraphics keep(impl);
  requireOpenForWrite();
  OdUInt32 index = 0;
  if (impl->m_persistentReactors.find(objectId, index))
    impl->m_persistentReactors.removeAt(index);
}

bool OdDbObject::hasPersistentReactor(const OdDbObjectId& objectId) const {
  OdUInt32 index = 0;
  return requireOpenForRead()->m_persistentReactors.find(objectId, index);
}

OdDbObjectIdArray OdDbObject::getPersistentReactors() const {
  return requireOpenForRead()->m_persistentReactors;
}

OdResult OdDbObject::subOpen(OdDb::OpenMode) {
  return eOk;
}

void OdDbObject::handleClose() {
  // Changed graphics change the object's annotation-scale contexts too; the manager's answer is
  // for information only. A state given back by undo or redo already holds its stored data,
  // which their own records restore.
  if (!m_pImpl->hasFlag(OdDbObjectImpl::kModifiedGraphics) || m_pImpl->isUndoing())
    return;
  if (OdDbContextDataManager* manager = m_pImpl->contextDataManager())
    manager->objectChanged(this);
}

OdResult OdDbObject::handleErase(bool) {
  return eOk;
}

void OdDbObject::onSubObjectModified(const OdDbObject* subObject) {
  m_pImpl->onSubObjectModified(this, subObject);
}

void OdDbObject::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  if (classObj != OdDbObject::classDescriptor())
    throw OdError(eNotThatKindOfClass);
  OdDbObjectImpl* impl = m_pImpl;
  const OdInt16 opcode = undoFiler->readInt16();
  switch (opcode) {
  case OdDbObjectUndo::kErase:
    erase(false);
    break;
  case OdDbObjectUndo::kUnerase:
    erase(true);
    break;
  case OdDbObjectUndo::kUneraseAppendState:
    impl->setFlags(OdDbObjectImpl::kAppendStatePending);
    erase(true);
    break;
  case OdDbObjectUndo::kEraseAppendState:
    impl->setFlags(OdDbObjectImpl::kAppendStatePending);
    erase(false);
    break;
  case OdDbObjectUndo::kLevels: {
    const OdInt32 transactionLevel = undoFiler->readInt32();
    const OdInt32 undoLevel = undoFiler->readInt32();
    OdDbDatabaseImpl* dbImpl = impl->databaseImpl();
    if (!dbImpl || !dbImpl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning)) {
      impl->m_nTransactionLevel = transactionLevel;
      impl->m_nUndoLevel = undoLevel;
    }
    break;
  }
  default:
    // Identity transfer, swap, id translation and repeat (OdDbObjectIdentity.cpp).
    applyIdentityUndo(undoFiler, opcode);
    break;
  }
}

OdDb::DwgVersion OdDbObject::getFilingVersion(OdDbFiler* filer,
                                              OdDb::MaintReleaseVer* maintReleaseVer) const {
  OdDb::MaintReleaseVer maintenance = 0;
  OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  if (m_pImpl->hasFlag(OdDbObjectImpl::kClassVersionFiling)) {
    OdInt32 classMaintenance = 0;
    const OdInt32 classVersion = getRxClass()->classVersion(&classMaintenance);
    if (version < classVersion) {
      version = static_cast<OdDb::DwgVersion>(classVersion);
      maintenance = classMaintenance;
    }
  }
  if (maintReleaseVer)
    *maintReleaseVer = maintenance;
  return version;
}

OdGiDrawable* OdDbObject::getDrawable() {
  return nullptr;
}

void OdDbObject::onCopied(const OdDbObject*, const OdDbObject*) {}
void OdDbObject::onErased(const OdDbObject*, bool) {}
void OdDbObject::onGoodbye(const OdDbObject*) {}
void OdDbObject::onOpenedForModify(const OdDbObject*) {}
void OdDbObject::onModified(const OdDbObject*) {}
void OdDbObject::onSubObjectModifiedNotify(const OdDbObject*, const OdDbObject*) {}
void OdDbObject::onModifyUndone(const OdDbObject*) {}
void OdDbObject::onModifiedXData(const OdDbObject*) {}
void OdDbObject::onUnappended(const OdDbObject*) {}
void OdDbObject::onReappended(const OdDbObject*) {}
void OdDbObject::onObjectClosed(const OdDbObjectId&) {}
void OdDbObject::onModifiedGraphics(const OdDbObject*) {}

namespace {

constexpr OdUInt32 kNotInPlace = OdDbStub::kRedirected | OdDbStub::kLoadPending |
                                 OdDbStub::kConversionPending | OdDbStub::kBeingLoaded |
                                 OdDbStub::kPermanentlyErased;

} // namespace

bool oddbObjectsInPlace(const OdDbDatabase* database) {
  if (!database || OdRxOverrule::isOverruling())
    return false;
  const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  return dbImpl->threadingMode() == 0 && !dbImpl->m_mtLoadingActive.load();
}

const OdDbObject* oddbObjectInPlaceOf(const OdDbObjectId& id, const OdDbDatabase* database) {
  const OdDbStub* stub = id.stub();
  if (!stub || !stub->object() || stub->hasFlag(kNotInPlace) || stub->database() != database)
    return nullptr;
  return static_cast<const OdDbObject*>(stub->object());
}

const OdDbObject* oddbObjectInPlace(const OdDbObjectId& id) {
  const OdDbStub* stub = id.stub();
  if (!stub || !stub->object() || stub->hasFlag(kNotInPlace))
    return nullptr;
  const OdDbDatabase* database = stub->database();
  if (!database)
    return nullptr;
  // Threads other than the caller's may read the database's objects (a multi-threaded load or
  // regeneration).
  const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  if (dbImpl->threadingMode() != 0 || dbImpl->m_mtLoadingActive.load())
    return nullptr;
  const auto* object = static_cast<const OdDbObject*>(stub->object());
  return oddbFirstObjectOverrule(object) ? nullptr : object;
}
