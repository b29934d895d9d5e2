/*
 * Builds and tears down the state behind a drawing database and runs the services that share it:
 * undo access, the transaction list, reactor notices, handle seeds and solid-model data kept by
 * handle. The constructor makes the handle map and leaves undo suspended; releaseObjects later
 * frees the map and the database's own stub. Notices to database reactors pass through one walk,
 * which takes a snapshot and tests the live list before each call, under the reactor lock when
 * threading is on. The reports and the data storage are made at first use, so queries on the
 * storage have to allow for its absence.
 */
#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbLayerStateManager.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>
#include <mutex>

namespace {

// Calls `notify` for each reactor of a snapshot of the list that is still in the live list, so
// that a reactor removed by an earlier one is skipped and one added is not called.
template <class Reactor, class Notify>
void fanOut(const OdArray<OdSmartPtr<Reactor>>& live, Notify notify) {
  // The copy also holds a counted reference to each reactor, so one removed during the walk stays
  // alive until the walk ends. With A, B and C in the list, if A removes B and adds D, only A and
  // C are called.
  const OdArray<OdSmartPtr<Reactor>> snapshot = live;
  for (const OdSmartPtr<Reactor>& reactor : snapshot) {
    OdUInt32 index = 0;
    if (live.find(reactor, index))
      notify(reactor.get());
  }
}

// The walk of every database-reactor notice.
template <class Notify>
void walkDatabaseReactors(OdDbDatabaseImpl* impl, Notify notify) {
  // The snapshot and each membership test take the lock for themselves and let it go before the
  // notice, so a reactor can add or remove reactors from inside its callback without meeting a
  // lock held by this walk.
  const OdArray<OdDbDatabaseReactorPtr> snapshot = impl->reactorSnapshot();
  for (const OdDbDatabaseReactorPtr& reactor : snapshot) {
    if (impl->isReactorAttached(reactor.get()))
      notify(reactor.get());
  }
}

} // namespace

OdDbDatabaseImpl::OdDbDatabaseImpl() {
  // A fresh GUID identifies the drawing; it stays empty when the system services can make none.
  if (OdRxSystemServices* services = odrxSystemServices()) {
    // Only eNotApplicable is tolerated. Another error leaves the constructor, and at this point no
    // raw allocation has been made that would need freeing.
    try {
      m_header.m_FINGERPRINTGUID = services->createGuid();
    } catch (const OdError& error) {
      if (error.code() != eNotApplicable)
        throw;
    }
  }

  // Plain writes to the state word are enough here, where the shared accessors use atomic ones: no
  // other thread can know an object that is still under construction.
  m_flags &= ~OdUInt32(1 | 4 | 8 | 16 | 64 | 128);
  m_flags |= kPartialUndo;

  OdDbStubExtFactory* factory = oddbCreateStubFactory(/*pooled=*/true);
  m_pObjectMap = new OdDbHandleTree(factory);
  // This gives up the reference obtained above, so from here on the tree has to hold its own.
  factory->release();

  m_handseed = 0;
  // A new database records no undo until its owner lowers the counter.
  ++m_nUndoSuspended;

  // A constructor that throws does not get its destructor run. The raw map pointer must therefore
  // be deleted by hand, while the smart-pointer members release what they hold by themselves.
  try {
    m_pObjectContextManager = createObjectContextManager();
    m_pClassesDictionary =
        OdRxObjectImpl<OdRxClassesDictionaryImpl, OdRxDictionary>::createObject();
  } catch (...) {
    delete m_pObjectMap;
    m_pObjectMap = nullptr;
    throw;
  }
}

OdDbDatabaseImpl::~OdDbDatabaseImpl() {
  // The database's destructor may have run this already. The map pointer and the ids that it
  // resets turn those steps into no-ops the second time.
  releaseObjects();
  clearTransactionList();
}

OdDbNotSavedReport& OdDbDatabaseImpl::notSavedReport() {
  if (!m_pNotSavedReport)
    m_pNotSavedReport = std::make_unique<OdDbNotSavedReport>();
  return *m_pNotSavedReport;
}

OdDbReadReport& OdDbDatabaseImpl::readReport() {
  if (!m_pReadReport)
    m_pReadReport = std::make_unique<OdDbReadReport>();
  return *m_pReadReport;
}

OdDbDataStorage& OdDbDatabaseImpl::dataStorage() {
  if (!m_pDataStorage)
    m_pDataStorage = std::make_unique<OdDbDataStorage>();
  return *m_pDataStorage;
}

void OdDbDatabaseImpl::asmDataInsert(const OdDbHandle& handle, const OdBinaryData& bytes) {
  OdDbDataStorage::AsmData& table = dataStorage().m_asmData;
  // The position from upper_bound puts the entry behind those of the same handle. With (7, a) and
  // (9, b) stored, inserting (7, c) gives a, c, b, and asmDataFind for handle 7 appends a, then c.
  table.insert(table.upper_bound(OdUInt64(handle)), {OdUInt64(handle), bytes});
}

void OdDbDatabaseImpl::asmDataFind(const OdDbHandle& handle, OdArray<OdBinaryData>& found) const {
  // Lookups test the pointer instead of calling dataStorage(), which would create a storage merely
  // to find it empty.
  if (!m_pDataStorage)
    return;
  const auto range = m_pDataStorage->m_asmData.equal_range(OdUInt64(handle));
  for (auto it = range.first; it != range.second; ++it)
    found.append(it->second);
}

bool OdDbDatabaseImpl::asmDataContains(const OdDbHandle& handle) const {
  return m_pDataStorage && m_pDataStorage->m_asmData.count(OdUInt64(handle)) != 0;
}

bool OdDbDatabaseImpl::asmDataIsEmpty() const {
  return !m_pDataStorage || m_pDataStorage->m_asmData.empty();
}

void OdDbDatabaseImpl::asmDataRemove(const OdDbHandle& handle) {
  if (m_pDataStorage)
    m_pDataStorage->m_asmData.erase(OdUInt64(handle));
}

void OdDbDatabaseImpl::asmDataPutForSave(const OdDbHandle& handle, const OdBinaryData& bytes) {
  OdDbDataStorage& storage = dataStorage();
  // Erasing first leaves exactly one entry for the handle. The handle is also noted for
  // endAsmDataForSave; if it is put twice it is noted twice, and the second erase there simply
  // finds nothing.
  storage.m_asmData.erase(OdUInt64(handle));
  storage.m_asmData.emplace(OdUInt64(handle), bytes);
  storage.m_savedHandles.append(OdUInt64(handle));
}

void OdDbDatabaseImpl::endAsmDataForSave() {
  if (!m_pDataStorage)
    return;
  for (const OdUInt64 handle : m_pDataStorage->m_savedHandles)
    m_pDataStorage->m_asmData.erase(handle);
  m_pDataStorage->m_savedHandles.clear();
}

OdDbPreviewData* OdDbDatabaseImpl::buildPreviewImage() {
  // The result points at a member, so the caller does not own it, and a later call can change what
  // it shows. Both conditions must hold for the stored images to be kept whole.
  if (m_previewData.hasImage() && isStateFlag(kReadPreview))
    return &m_previewData;
  m_previewData.m_png.clear();
  return &m_previewData;
}

void OdDbDatabaseImpl::releaseObjects() {
  destroyPager();
  m_pXrefLinkObject.release();
  // The mapping's entries live on stubs of this database: it goes before they do.
  m_pXrefIdMapping.release();
  if (OdDbStub* stub = m_currentLongTransactionId.stub())
    stub->setObject(nullptr);
  // Its stub goes with the map: a second release must not reach it.
  m_currentLongTransactionId = OdDbObjectId();
  delete m_pObjectMap;
  m_pObjectMap = nullptr;
  // The database's own stub is given back separately from the map, through a factory reference
  // taken just for this. Nulling the id makes a second call skip the block.
  if (OdDbStub* own = m_id.stub()) {
    OdDbStubExtFactory* factory = oddbCreateStubFactory();
    factory->freeStub(own);
    factory->release();
    m_id.setNull();
  }
}

bool OdDbDatabaseImpl::isLoading(const OdDbDatabase* database) {
  return database && getImpl(database)->isLoading();
}

bool OdDbDatabaseImpl::isRootObject(const OdDbObjectId& id) const noexcept {
  // Without this test a null id would match any root that is not set yet, since unset roots are
  // null ids too.
  if (id.isNull())
    return false;
  for (const OdDbObjectId& root : rootObjectIds()) {
    if (root == id)
      return true;
  }
  return false;
}

std::array<OdDbObjectId, 11> OdDbDatabaseImpl::rootObjectIds() const noexcept {
  return {m_namedObjectsDictionaryId,
          m_blockTableId,
          m_layerTableId,
          m_textStyleTableId,
          m_linetypeTableId,
          m_viewTableId,
          m_ucsTableId,
          m_viewportTableId,
          m_regAppTableId,
          m_dimStyleTableId,
          m_vxTableId};
}

bool OdDbDatabaseImpl::isUndoSuspended() const {
  // The counter belongs to the object base class. The constructor raises it, so a new database
  // answers true here until the counter is lowered again.
  return isUndoRecordingSuspended();
}

OdDbUndoFiler* OdDbDatabaseImpl::undoFiler(bool create) {
  // On a new database, whose counter is still raised, undoFiler(true) makes nothing and returns
  // null. A filer made earlier is kept through a suspension and handed out again afterwards.
  if (!m_pUndoFiler && create && !isUndoSuspended())
    m_pUndoFiler = OdDbUndoFiler::createForDatabase(static_cast<OdDbDatabase*>(m_pDatabase));
  return isUndoSuspended() ? nullptr : m_pUndoFiler.get();
}

OdDbUndoFiler* OdDbDatabaseImpl::partialUndoFiler() const {
  // Nothing is created here, so a null result can also mean that undoFiler has not made a filer
  // yet.
  if (isUndoSuspended() || !isStateFlag(kPartialUndo))
    return nullptr;
  return m_pUndoFiler.get();
}

void OdDbDatabaseImpl::joinTransaction(OdDbObject* object) {
  // Joining A and then B leaves B as head and A as tail, with B's m_pOlder at A and A's m_pNewer
  // at B. There is no test for duplicates: an object that joins twice has two nodes and two
  // references.
  auto* node = new OdDbTransactionNode;
  node->m_pObject = object;
  node->m_pOlder = m_pTransactionHead;
  if (m_pTransactionHead)
    m_pTransactionHead->m_pNewer = node;
  else
    m_pTransactionTail = node;
  m_pTransactionHead = node;
}

void OdDbDatabaseImpl::clearTransactionList() {
  OdDbTransactionNode* node = m_pTransactionTail;
  // Both ends are cleared before the first delete. Deleting a node drops its reference to the
  // object, and code run by that release finds an empty list instead of freed nodes.
  m_pTransactionHead = m_pTransactionTail = nullptr;
  while (node) {
    OdDbTransactionNode* newer = node->m_pNewer;
    delete node;
    node = newer;
  }
}

void OdDbDatabaseImpl::addReactor(OdDbDatabaseReactor* reactor) {
  // The list is not searched first: a reactor added twice is called twice per notice and takes two
  // calls of removeReactor to be gone.
  if (m_threadingMode != 0) {
    const std::lock_guard<OdMutex> lock(m_reactorLock);
    m_reactors.append(OdDbDatabaseReactorPtr(reactor));
  } else {
    m_reactors.append(OdDbDatabaseReactorPtr(reactor));
  }
}

void OdDbDatabaseImpl::removeReactor(OdDbDatabaseReactor* reactor) {
  // At most one entry is removed, and a reactor that is not in the list is ignored. The lambda
  // keeps the removal the same with and without the lock.
  auto remove = [&] {
    OdUInt32 index = 0;
    if (m_reactors.find(OdDbDatabaseReactorPtr(reactor), index))
      m_reactors.removeAt(index);
  };
  if (m_threadingMode != 0) {
    const std::lock_guard<OdMutex> lock(m_reactorLock);
    remove();
  } else {
    remove();
  }
}

void OdDbDatabaseImpl::addTransactionReactor(OdDbTransactionReactor* reactor) {
  m_transactionReactors.append(OdDbTransactionReactorPtr(reactor));
}

void OdDbDatabaseImpl::removeTransactionReactor(OdDbTransactionReactor* reactor) {
  OdUInt32 index = 0;
  if (m_transactionReactors.find(OdDbTransactionReactorPtr(reactor), index))
    m_transactionReactors.removeAt(index);
}

void OdDbDatabaseImpl::fireObjectOpenedForModify(OdDbDatabase* database, const OdDbObject* object) {
  walkDatabaseReactors(this,
                       [&](OdDbDatabaseReactor* r) { r->objectOpenedForModify(database, object); });
}

void OdDbDatabaseImpl::fireObjectAppended(OdDbDatabase* database, const OdDbObject* object) {
  walkDatabaseReactors(this, [&](OdDbDatabaseReactor* r) { r->objectAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectUnAppended(OdDbDatabase* database, const OdDbObject* object) {
  walkDatabaseReactors(this,
                       [&](OdDbDatabaseReactor* r) { r->objectUnAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectReAppended(OdDbDatabase* database, const OdDbObject* object) {
  walkDatabaseReactors(this,
                       [&](OdDbDatabaseReactor* r) { r->objectReAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectModified(OdDbDatabase* database, const OdDbObject* object) {
  walkDatabaseReactors(this, [&](OdDbDatabaseReactor* r) { r->objectModified(database, object); });
}

void OdDbDatabaseImpl::fireObjectErased(OdDbDatabase* database, const OdDbObject* object,
                                        bool erased) {
  walkDatabaseReactors(this,
                       [&](OdDbDatabaseReactor* r) { r->objectErased(database, object, erased); });
}

void OdDbDatabaseImpl::fireObjectIdSwapped(const OdDbObject* object, const OdDbObject* otherObject,
                                           OdDbDatabase* database) {
  // Transaction reactors have a list of their own, which is why this notice uses fanOut and not
  // the walk of the database reactors.
  fanOut(m_transactionReactors,
         [&](OdDbTransactionReactor* r) { r->objectIdSwapped(object, otherObject, database); });
}

OdArray<OdDbDatabaseReactorPtr> OdDbDatabaseImpl::reactorSnapshot() {
  if (m_threadingMode != 0) {
    const OdMutexAutoLock<OdMutex> lock(m_reactorLock);
    // The returned copy is made before the lock object is destroyed, so the list cannot change
    // under it through addReactor or removeReactor.
    return m_reactors;
  }
  return m_reactors;
}

bool OdDbDatabaseImpl::isReactorAttached(const OdDbDatabaseReactor* reactor) {
  auto attached = [&] {
    // Read through a constant view: a walk's snapshot shares the array, which a writable view
    // would copy.
    const OdArray<OdDbDatabaseReactorPtr>& reactors = m_reactors;
    for (const OdDbDatabaseReactorPtr& entry : reactors) {
      if (entry.get() == reactor)
        return true;
    }
    return false;
  };
  if (m_threadingMode != 0) {
    const OdMutexAutoLock<OdMutex> lock(m_reactorLock);
    return attached();
  }
  return attached();
}

void OdDbDatabaseImpl::fireVariableNotice(
    OdDbDatabase* database, void (OdDbDatabaseReactor::*notice)(const OdDbDatabase*)) {
  // The member pointer selects the notice, so a single walk serves the willChange and changed
  // functions generated below for each variable.
  walkDatabaseReactors(this, [&](OdDbDatabaseReactor* r) { (r->*notice)(database); });
}

void OdDbDatabaseImpl::fireVariableWillChange(OdDbDatabase* database, const OdString& name) {
  walkDatabaseReactors(this,
                       [&](OdDbDatabaseReactor* r) { r->variableWillChange(database, name); });
}

void OdDbDatabaseImpl::fireVariableChanged(OdDbDatabase* database, const OdString& name) {
  walkDatabaseReactors(this, [&](OdDbDatabaseReactor* r) { r->variableChanged(database, name); });
}

// The pair of functions is generated only where ODDB_HEADER_IF_RW lets the variable's access
// through. The class declares them under the same condition, and the two expansions must stay in
// step.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(                                                                               \
      access,                                                                                      \
      void OdDbDatabaseImpl::fireWillChange##name(OdDbDatabase* database) {                        \
        fireVariableNotice(database, &OdDbDatabaseReactor::willChange##name);                      \
      } void OdDbDatabaseImpl::fireChanged##name(OdDbDatabase* database) {                         \
        fireVariableNotice(database, &OdDbDatabaseReactor::changed##name);                         \
      })
#include "database/core/dbimpl/OdDbHeaderVars.def"
// Dimension variables get their pair without an access test, matching the unconditional
// declarations in the class.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void OdDbDatabaseImpl::fireWillChange##name(OdDbDatabase* database) {                            \
    fireVariableNotice(database, &OdDbDatabaseReactor::willChange##name);                          \
  }                                                                                                \
  void OdDbDatabaseImpl::fireChanged##name(OdDbDatabase* database) {                               \
    fireVariableNotice(database, &OdDbDatabaseReactor::changed##name);                             \
  }
#include "database/core/symboltables/OdDimVars.def"

void OdDbDatabaseImpl::fireDatabaseDestroying(OdDbDatabase* database) {
  walkDatabaseReactors(this, [&](OdDbDatabaseReactor* r) { r->databaseDestroying(database); });
}

OdSmartPtr<OdDbAnnotationScale> OdDbDatabaseImpl::currentAnnoScale() const {
  // The cast is unchecked, so whoever writes m_CANNOSCALE directly must store an annotation scale
  // or null.
  return OdSmartPtr<OdDbAnnotationScale>(
      static_cast<OdDbAnnotationScale*>(m_header.m_CANNOSCALE.get()));
}

void OdDbDatabaseImpl::setCurrentAnnoScale(const OdSmartPtr<OdDbAnnotationScale>& scale) {
  // The header field is set first and so holds the scale even when there is no context manager or
  // collection. A null scale clears the field but leaves the collection's current context as it
  // was.
  m_header.m_CANNOSCALE = scale.get();
  if (scale.isNull() || !m_pObjectContextManager)
    return;
  if (OdDbObjectContextCollection* collection =
          m_pObjectContextManager->getContextCollection(OdString(kAnnotationScalesCollectionName)))
    collection->setCurrentContext(scale.get());
}

OdDbHandle OdDbDatabaseImpl::nextHandle() const {
  // With a stored seed of 0x20 and a map whose next handle is 0x35, the result is 0x35. Taking the
  // larger keeps a low stored seed from handing out a handle already in the map; without a map the
  // floor is 1.
  const OdUInt64 mapSeed = m_pObjectMap ? OdUInt64(m_pObjectMap->handleSeed()) : 1;
  return OdDbHandle(std::max(OdUInt64(m_handseed), mapSeed));
}

void OdDbDatabaseImpl::retireErasedHandlesFrom(const OdDbHandle& seed) {
  // A seed at or above the map's next handle means that nothing was added since, so there is
  // nothing to retire.
  if (!m_pObjectMap || OdUInt64(seed) >= OdUInt64(m_pObjectMap->handleSeed()))
    return;
  const OdUInt64 from = seed;
  // Gone means at or above the seed and either erased or without an object. The handle test
  // matters for owners: an erased owner from before the seed does not excuse a live object.
  const auto gone = [from](const OdDbStub* stub) {
    return OdUInt64(stub->handle()) >= from &&
           (!stub->object() || stub->hasFlag(OdDbStub::kErased | OdDbStub::kPermanentlyErased));
  };
  // The whole map is checked before anything changes, so an early return leaves it untouched.
  // Lower handles are passed over one by one, which relies on no particular order of iteration.
  for (OdDbHandleTreeIterator it(*m_pObjectMap); !it.done(); it.next()) {
    const OdDbStub* stub = it.stub();
    if (OdUInt64(stub->handle()) < from)
      continue;
    // Objects still to load or convert, or held open by a threaded regeneration, keep them all.
    if (stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending |
                      OdDbStub::kKeptOpenForRead))
      return;
    // A live object goes only with an owner made and erased since (the ends of a block whose
    // record the roll-back erased).
    const OdDbStub* owner = stub->owner().stub();
    // Take seed 0x50 with 0x50 erased and 0x51 live but owned by 0x50: both may go. If 0x52 is
    // live and owned by 0x10, the function returns and all of them stay. Only the direct owner is
    // looked at.
    if (!gone(stub) && !(owner && gone(owner)))
      return;
  }
  m_pObjectMap->retireFrom(seed);
  // The stored seed has to come down with the map's, because nextHandle returns the larger of the
  // two and would otherwise go on from the old value.
  if (OdUInt64(m_handseed) > from)
    m_handseed = seed;
}

OdDbObjectId OdDbDatabase::xrefSinkBlockId() {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(this);
  OdDbDatabase* database = this;
  // The block is made once and its id reused. If it has been erased since, a new one is made and
  // replaces the cached id.
  if (!impl->m_scratchBlockId.isNull() && !impl->m_scratchBlockId.isErased())
    return impl->m_scratchBlockId;
  // The table is opened for write because the new record is added to it below.
  const OdDbBlockTablePtr table = OdDbBlockTable::castChecked(
      database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"*U"));
  impl->m_scratchBlockId = table->add(block.get());
  return impl->m_scratchBlockId;
}

OdSmartPtr<OdDbObjectContextManager> OdDbDatabaseImpl::createObjectContextManager() {
  return OdDbObjectContextManager::createObject();
}

OdDbObjectId OdDbDatabase::xrefBlockId() const {
  return OdDbDatabaseImpl::getImpl(this)->m_xrefBlockId;
}

namespace {
using UcsOriginGetter = OdGePoint3d (OdDbDatabase::*)() const;

// The origin of orthographic view 1 (top) to 6 (right) through its header getter.
OdGePoint3d ucsOriginOfView(const OdDbDatabase* database, OdInt32 view,
                            const UcsOriginGetter (&getters)[6]) {
  // View numbers start at 1 and the array at 0, so view 3 reads entry 2, the front origin. Views 0
  // and 7 throw eInvalidInput before the array is touched.
  if (view < 1 || view > 6)
    throw OdError(eInvalidInput);
  return (database->*getters[view - 1])();
}
} // namespace

OdGePoint3d OdDbDatabase::getUcsOriginForView(OdInt32 view) const {
  // The order of the entries is what gives a view number its meaning: top, bottom, front, back,
  // left, right. The paper-space table below has to keep the same order.
  static const UcsOriginGetter getters[6] = {
      &OdDbDatabase::getUCSORGTOP,  &OdDbDatabase::getUCSORGBOTTOM, &OdDbDatabase::getUCSORGFRONT,
      &OdDbDatabase::getUCSORGBACK, &OdDbDatabase::getUCSORGLEFT,   &OdDbDatabase::getUCSORGRIGHT};
  return ucsOriginOfView(this, view, getters);
}

OdGePoint3d OdDbDatabase::getPaperUcsOriginForView(OdInt32 view) const {
  static const UcsOriginGetter getters[6] = {
      &OdDbDatabase::getPUCSORGTOP,   &OdDbDatabase::getPUCSORGBOTTOM,
      &OdDbDatabase::getPUCSORGFRONT, &OdDbDatabase::getPUCSORGBACK,
      &OdDbDatabase::getPUCSORGLEFT,  &OdDbDatabase::getPUCSORGRIGHT};
  return ucsOriginOfView(this, view, getters);
}
