#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>
#include <mutex>

namespace {

// Calls `notify` for each reactor of a snapshot of the list that is still in the live list, so
// that a reactor removed by an earlier one is skipped and one added is not called.
template <class Reactor, class Notify>
void fanOut(const OdArray<OdSmartPtr<Reactor>>& live, Notify notify) {
  const OdArray<OdSmartPtr<Reactor>> snapshot = live;
  for (const OdSmartPtr<Reactor>& reactor : snapshot) {
    OdUInt32 index = 0;
    if (live.find(reactor, index))
      notify(reactor.get());
  }
}

} // namespace

OdDbDatabaseImpl::OdDbDatabaseImpl() {
  // A fresh GUID identifies the drawing; it stays empty when the system services can make none.
  if (OdRxSystemServices* services = odrxSystemServices()) {
    try {
      m_header.m_FINGERPRINTGUID = services->createGuid();
    } catch (const OdError& error) {
      if (error.code() != eNotApplicable)
        throw;
    }
  }

  m_flags &= ~OdUInt32(1 | 4 | 8 | 16 | 64 | 128);
  m_flags |= kPartialUndo;

  OdDbStubExtFactory* factory = oddbCreateStubFactory();
  m_pObjectMap = new OdDbHandleTree(factory);
  factory->release();

  m_handseed = 0;
  // A new database records no undo until its owner lowers the counter.
  ++m_nUndoSuspended;

  try {
    m_pObjectContextManager = OdDbObjectContextManager::createObject();
  } catch (...) {
    delete m_pObjectMap;
    m_pObjectMap = nullptr;
    throw;
  }
}

OdDbDatabaseImpl::~OdDbDatabaseImpl() {
  releaseObjects();
  clearTransactionList();
}

void OdDbDatabaseImpl::releaseObjects() {
  m_pObjectPager = nullptr;
  m_pXrefLinkObject.release();
  if (OdDbStub* stub = m_currentLongTransactionId.stub())
    stub->setObject(nullptr);
  delete m_pObjectMap;
  m_pObjectMap = nullptr;
  if (OdDbStub* own = m_id.stub()) {
    OdDbStubExtFactory* factory = oddbCreateStubFactory();
    factory->freeStub(own);
    factory->release();
    m_id.setNull();
  }
}

OdDbDatabaseImpl* OdDbDatabaseImpl::getImpl(const OdDbDatabase* database) {
  return static_cast<OdDbDatabaseImpl*>(OdDbObjectImpl::getImpl(database));
}

bool OdDbDatabaseImpl::isLoading(const OdDbDatabase* database) {
  return database && getImpl(database)->isLoading();
}

bool OdDbDatabaseImpl::isUndoSuspended() const {
  return isUndoRecordingSuspended();
}

OdDbUndoFiler* OdDbDatabaseImpl::undoFiler(bool create) {
  if (!m_pUndoFiler && create && !isUndoSuspended())
    m_pUndoFiler = OdDbUndoFiler::create(static_cast<OdDbDatabase*>(m_pDatabase));
  return isUndoSuspended() ? nullptr : m_pUndoFiler.get();
}

OdDbUndoFiler* OdDbDatabaseImpl::partialUndoFiler() const {
  if (isUndoSuspended() || !isStateFlag(kPartialUndo))
    return nullptr;
  return m_pUndoFiler.get();
}

void OdDbDatabaseImpl::joinTransaction(OdDbObject* object) {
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
  m_pTransactionHead = m_pTransactionTail = nullptr;
  while (node) {
    OdDbTransactionNode* newer = node->m_pNewer;
    delete node;
    node = newer;
  }
}

void OdDbDatabaseImpl::addReactor(OdDbDatabaseReactor* reactor) {
  if (m_threadingMode != 0) {
    const std::lock_guard<OdMutex> lock(m_reactorLock);
    m_reactors.append(OdDbDatabaseReactorPtr(reactor));
  } else {
    m_reactors.append(OdDbDatabaseReactorPtr(reactor));
  }
}

void OdDbDatabaseImpl::removeReactor(OdDbDatabaseReactor* reactor) {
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

void OdDbDatabaseImpl::fireObjectOpenedForModify(OdDbDatabase* database,
                                                 const OdDbObject* object) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectOpenedForModify(database, object); });
}

void OdDbDatabaseImpl::fireObjectAppended(OdDbDatabase* database, const OdDbObject* object) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectUnAppended(OdDbDatabase* database, const OdDbObject* object) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectUnAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectReAppended(OdDbDatabase* database, const OdDbObject* object) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectReAppended(database, object); });
}

void OdDbDatabaseImpl::fireObjectModified(OdDbDatabase* database, const OdDbObject* object) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectModified(database, object); });
}

void OdDbDatabaseImpl::fireObjectErased(OdDbDatabase* database, const OdDbObject* object,
                                        bool erased) {
  fanOut(m_reactors, [&](OdDbDatabaseReactor* r) { r->objectErased(database, object, erased); });
}

void OdDbDatabaseImpl::fireObjectIdSwapped(const OdDbObject* object, const OdDbObject* otherObject,
                                           OdDbDatabase* database) {
  fanOut(m_transactionReactors, [&](OdDbTransactionReactor* r) {
    r->objectIdSwapped(object, otherObject, database);
  });
}

OdDbHandle OdDbDatabaseImpl::nextHandle() const {
  const OdUInt64 mapSeed = m_pObjectMap ? OdUInt64(m_pObjectMap->handleSeed()) : 1;
  return OdDbHandle(std::max(OdUInt64(m_handseed), mapSeed));
}
