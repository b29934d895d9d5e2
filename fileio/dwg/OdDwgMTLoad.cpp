// The multi-threaded part of a complete load: loading threads of the "ThreadPool" module take
// batches of ids from a shared walk over the database's id map and read the objects they may;
// what they cannot read goes back into the queue for the main thread.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <vector>

namespace {

// The walk over the id map that every loading thread takes its batches from.
class OdDbLoadMTProc : public OdApcAtom {
public:
  OdDbLoadMTProc(OdDwgFileLoader* loader, const OdDbHandleTree& map, OdInt32 threadCount)
      : m_pLoader(loader), m_walk(map),
        m_readByThread(static_cast<std::size_t>(std::max(threadCount, 0))) {}

  void addReference() override {}
  void releaseReference() override {}

  void apcEntryPoint(OdIntPtr parameter) override { run(static_cast<OdInt32>(parameter)); }

  // The ids the threads read, in handle order: their after-load conversion is still to run.
  std::vector<OdDbStub*> readIds() const {
    std::vector<OdDbStub*> ids;
    for (const std::vector<OdDbStub*>& read : m_readByThread)
      ids.insert(ids.end(), read.begin(), read.end());
    std::sort(ids.begin(), ids.end(),
              [](const OdDbStub* a, const OdDbStub* b) { return a->handle() < b->handle(); });
    return ids;
  }

  void run(OdInt32 threadIndex) {
    const OdInt32 batchSize = m_pLoader->mtContext()->m_batchSize;
    std::vector<OdDbStub*> batch;
    batch.reserve(static_cast<std::size_t>(batchSize));
    for (;;) {
      batch.clear();
      {
        OdMutexAutoLock lock(m_walkLock);
        for (; !m_walk.done() && batch.size() < static_cast<std::size_t>(batchSize); m_walk.next())
          batch.push_back(m_walk.stub());
      }
      if (batch.empty())
        return;
      OdInt32 read = 0;
      for (OdDbStub* stub : batch) {
        if (stub->hasFlag(OdDbStub::kLoadPending) && loadOne(stub, threadIndex))
          ++read;
      }
      if (read > 0) {
        OdMutexAutoLock lock(m_pLoader->threadLock());
        if (OdDbHostAppProgressMeter* meter = m_pLoader->progressMeter()) {
          for (OdInt32 i = 0; i < read; ++i)
            meter->meterProgress();
        }
      }
    }
  }

private:
  // True when the object was read; otherwise it is handed back to the main thread.
  bool loadOne(OdDbStub* stub, OdInt32 threadIndex) {
    // Exactly one thread claims a stub (0x8 set while 0x20000000 is set).
    if (!stub->claimForLoading())
      return false;
    const OdRxObjectPtr resolver(stub->object());
    auto* mtResolver = dynamic_cast<OdObjLoadResolver*>(resolver.get());
    OdResult result = eWrongObjectType;
    if (mtResolver) {
      try {
        result = mtResolver->loadInThread(m_pLoader, threadIndex);
      } catch (...) {
        result = eWrongObjectType;
      }
    }
    if (result == eOk) {
      stub->clearFlags(OdDbStub::kBeingLoaded);
      if (threadIndex >= 0 && static_cast<std::size_t>(threadIndex) < m_readByThread.size())
        m_readByThread[static_cast<std::size_t>(threadIndex)].push_back(stub);
      return true;
    }
    // The half-read object leaves the id; the resolver goes back for the main thread.
    if (stub->object() != resolver.get()) {
      if (dynamic_cast<OdDbObject*>(stub->object()))
        stub->detachObject();
      stub->setObject(resolver.get());
    }
    stub->setFlags(OdDbStub::kLoadPending);
    stub->clearFlags(OdDbStub::kBeingLoaded);
    if (!OdDbObjectId(stub).isErased())
      m_pLoader->appendTypedId(OdDbObjectId(stub), 2);
    return false;
  }

  OdDwgFileLoader* m_pLoader;
  OdMutex m_walkLock;
  OdDbHandleTreeIterator m_walk;
  std::vector<std::vector<OdDbStub*>> m_readByThread;
};

// Pins an object for the parallel phase: opened once, held by an extra reference (0x400).
class PinnedObjects {
public:
  void pin(const OdDbObjectId& id) {
    if (id.isNull())
      return;
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || id.stub()->hasFlag(OdDbStub::kKeptOpenForRead))
      return;
    object->addReference();
    id.stub()->setFlags(OdDbStub::kKeptOpenForRead);
    m_ids.push_back(id);
  }
  ~PinnedObjects() {
    for (const OdDbObjectId& id : m_ids) {
      OdDbStub* stub = id.stub();
      stub->clearFlags(OdDbStub::kKeptOpenForRead);
      if (OdRxObject* object = stub->object())
        object->releaseReference();
    }
  }

private:
  std::vector<OdDbObjectId> m_ids;
};

} // namespace

OdDwgFileLoader::ObjectBuffers& OdDwgFileLoader::MTContext::buffers(OdInt32 threadIndex) {
  if (threadIndex < 0 || threadIndex >= threadCount())
    throw OdError(eInvalidIndex);
  return m_buffers[static_cast<std::size_t>(threadIndex)];
}

void OdDwgFileLoader::setMTLoadingActive(bool active) {
  setMultiThreadedLoadingActive(active);
  if (OdDbDatabase* db = database())
    OdDbDatabaseImpl::getImpl(db)->m_mtLoadingActive.store(active);
  if (active)
    clearTypedIds();
}

void OdDwgFileLoader::loadMultiThreaded() {
  OdDbDatabase* db = database();
  const OdDbHandleTree* map = db ? OdDbDatabaseImpl::getImpl(db)->objectMap() : nullptr;
  if (!map)
    return;
  PinnedObjects pinned;
  // The registered applications are read by almost every object's extended data, the root
  // records by most objects: they are read once before the threads start.
  const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  const OdDbObjectId regAppTableId = dbImpl->m_regAppTableId;
  pinned.pin(regAppTableId);
  if (const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(regAppTableId.openObjectOrNull())) {
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      pinned.pin(it->getRecordId());
  }
  for (const OdDbObjectId& id :
       {dbImpl->m_modelSpaceId, dbImpl->m_linetypeByBlockId, dbImpl->m_linetypeByLayerId,
        dbImpl->m_linetypeContinuousId, dbImpl->m_layerZeroId})
    id.openObjectOrNull();

  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadModule(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  if (module.isNull())
    return;
  const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
  if (pool.isNull())
    throw OdError(eNotThatKindOfClass);

  const OdInt32 threads = loadingThreadCount();
  prepareMTLoading(threads);
  OdDbLoadMTProc proc(this, *map, threads);
  try {
    const OdApcQueuePtr queue = pool->createQueue();
    for (OdInt32 i = 0; i < threads; ++i)
      queue->post(&proc, i);
    queue->wait();
  } catch (...) {
    setMTLoadingActive(false);
    m_pMTContext.reset();
    throw;
  }
  setMTLoadingActive(false);
  m_pMTContext.reset();
  // The threads leave the after-load conversion out: it may open and change other objects, so it
  // runs here, in this thread, as a single-threaded load runs it after each read.
  for (OdDbStub* stub : proc.readIds()) {
    OdDbObjectPtr object = OdDbObject::cast(stub->object());
    if (object.isNull() || stub->hasFlag(OdDbStub::kErased))
      continue;
    OdDbObjectImpl::getImpl(object)->setOpenMode(OdDb::kForWrite);
    convertAfterRead(object);
    OdDbObjectImpl::getImpl(object)->setOpenMode(OdDb::kNotOpen);
  }
}
