// The multi-threaded part of a complete load: loading threads of the "ThreadPool" module take
// batches of ids from a shared walk over the database's id map and read the objects they may;
// the main thread's walk then takes those in and reads the rest, in the order of a load on one
// thread.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// The ownership references the read on this loading thread records, while it reads an object.
thread_local std::vector<OdDbTypedId>* t_recordedReferences = nullptr;

// An object read on a loading thread, still bound to its id, with the ownership references its
// read recorded.
struct ThreadRead {
  OdDbStub* stub = nullptr;
  OdRxObjectPtr resolver;
  // Held from the read on: a release by the reader would close the object, which was never open.
  OdDbObjectPtr object;
  std::vector<OdDbTypedId> references;
};

// Reads the object of a pending stub on a loading thread (index -1: this thread, before the
// threads start) and records its ownership references. True when the object was read; it is
// bound to its id then. Otherwise the id holds its resolver again, for the main thread.
bool readInThread(OdDwgFileLoader* loader, OdDbStub* stub, OdInt32 threadIndex, ThreadRead& read) {
  // Exactly one thread claims a stub (0x8 set while 0x20000000 is set).
  if (!stub->claimForLoading())
    return false;
  read.stub = stub;
  read.resolver = stub->object();
  auto* mtResolver = dynamic_cast<OdObjMTLoadResolver*>(read.resolver.get());
  OdResult result = eWrongObjectType;
  if (mtResolver) {
    t_recordedReferences = &read.references;
    try {
      result = loader->loadObjectInThread(read.object, mtResolver, threadIndex);
    } catch (...) {
      result = eWrongObjectType;
    }
    t_recordedReferences = nullptr;
  }
  OdRxObject* object = stub->object();
  if (result == eOk && object && object == read.object.get() &&
      !stub->hasFlag(OdDbStub::kLoadPending)) {
    stub->clearFlags(OdDbStub::kBeingLoaded);
    return true;
  }
  // The half-read object leaves the id; the resolver goes back for the main thread.
  if (object != read.resolver.get()) {
    if (dynamic_cast<OdDbObject*>(object))
      stub->detachObject();
    stub->setObject(read.resolver.get());
  }
  stub->setFlags(OdDbStub::kLoadPending);
  stub->clearFlags(OdDbStub::kBeingLoaded);
  read.references.clear();
  read.object.release();
  return false;
}

// The object read waits in its id's resolver, the id not loaded, and its references with the
// loader, for the main thread's walk.
void leaveForTakeIn(OdDwgFileLoader* loader, ThreadRead& read) {
  auto* resolver = static_cast<OdObjMTLoadResolver*>(read.resolver.get());
  resolver->m_read = read.object;
  if (!read.references.empty())
    loader->keepThreadReferences(read.stub, std::move(read.references));
  // The id lets the object go before the reader does: neither release closes it.
  read.stub->setObject(resolver);
  read.stub->setFlags(OdDbStub::kLoadPending);
  read.object.release();
}

// The walk over the id map that every loading thread takes its batches from.
class OdDbLoadMTProc : public OdApcAtom {
public:
  OdDbLoadMTProc(OdDwgFileLoader* loader, const OdDbHandleTree& map)
      : m_pLoader(loader), m_walk(map) {}

  void addReference() override {}
  void releaseReference() override {}

  void apcEntryPoint(OdIntPtr parameter) override { run(static_cast<OdInt32>(parameter)); }

  // What a thread throws (the host's meter stopping the load) ends the other threads at their
  // next batch.
  void run(OdInt32 threadIndex) {
    try {
      readBatches(threadIndex);
    } catch (...) {
      stop();
      throw;
    }
  }
  void stop() { m_stopped.store(true, std::memory_order_relaxed); }

  // The objects read since the last report go to the host's meter. On the loading thread only:
  // a host may draw its meter in a window that belongs to that thread.
  void reportProgress() {
    const OdInt32 count = m_unreported.exchange(0, std::memory_order_relaxed);
    if (OdDbHostAppProgressMeter* meter = m_pLoader->progressMeter()) {
      for (OdInt32 i = 0; i < count; ++i)
        meter->meterProgress();
    }
  }

private:
  void readBatches(OdInt32 threadIndex) {
    const OdInt32 batchSize = m_pLoader->mtContext()->m_batchSize;
    std::vector<OdDbStub*> batch;
    batch.reserve(static_cast<std::size_t>(batchSize));
    for (;;) {
      batch.clear();
      if (m_stopped.load(std::memory_order_relaxed))
        return;
      {
        OdMutexAutoLock lock(m_walkLock);
        for (; !m_walk.done() && batch.size() < static_cast<std::size_t>(batchSize); m_walk.next())
          batch.push_back(m_walk.stub());
      }
      if (batch.empty())
        return;
      OdInt32 count = 0;
      for (OdDbStub* stub : batch) {
        ThreadRead read;
        if (stub->hasFlag(OdDbStub::kLoadPending) &&
            readInThread(m_pLoader, stub, threadIndex, read)) {
          leaveForTakeIn(m_pLoader, read);
          ++count;
        }
      }
      m_unreported.fetch_add(count, std::memory_order_relaxed);
      if (std::this_thread::get_id() == m_loadingThread)
        reportProgress();
    }
  }

  OdDwgFileLoader* m_pLoader;
  const std::thread::id m_loadingThread = std::this_thread::get_id();
  std::atomic<OdInt32> m_unreported{0};
  std::atomic<bool> m_stopped{false};
  OdMutex m_walkLock;
  OdDbHandleTreeIterator m_walk;
};

// Makes the database hand out the objects kept open for the parallel phase without opening
// them, and no others, for the life of the scope.
class HeldObjects {
public:
  explicit HeldObjects(OdDbDatabaseImpl* database) : m_pDatabase(database) {
    m_pDatabase->setHoldObjects(true);
  }
  ~HeldObjects() { m_pDatabase->setHoldObjects(false); }
  HeldObjects(const HeldObjects&) = delete;
  HeldObjects& operator=(const HeldObjects&) = delete;

private:
  OdDbDatabaseImpl* m_pDatabase;
};

// Raises the engine's global thread count for the life of the scope.
class RaisedThreadCount {
public:
  RaisedThreadCount() { ++odThreadsCounter(); }
  ~RaisedThreadCount() { --odThreadsCounter(); }
  RaisedThreadCount(const RaisedThreadCount&) = delete;
  RaisedThreadCount& operator=(const RaisedThreadCount&) = delete;
};

// Pins objects read before the threads start for the parallel phase: held by an extra reference
// (0x400).
class PinnedObjects {
public:
  void pin(OdDbStub* stub) {
    OdRxObject* object = stub->object();
    if (!object || stub->hasFlag(OdDbStub::kKeptOpenForRead))
      return;
    object->addReference();
    stub->setFlags(OdDbStub::kKeptOpenForRead);
    m_stubs.push_back(stub);
  }
  ~PinnedObjects() { release(); }
  void release() {
    for (OdDbStub* stub : m_stubs) {
      stub->clearFlags(OdDbStub::kKeptOpenForRead);
      if (OdRxObject* object = stub->object())
        object->releaseReference();
    }
    m_stubs.clear();
  }

private:
  std::vector<OdDbStub*> m_stubs;
};

} // namespace

struct OdDwgFileLoader::ThreadReferences {
  std::mutex lock;
  std::unordered_map<OdDbStub*, std::vector<OdDbTypedId>> byStub;
};

void OdDwgFileLoader::ThreadReferencesDeleter::operator()(ThreadReferences* references) const {
  delete references;
}

void OdDwgFileLoader::keepThreadReferences(OdDbStub* stub, std::vector<OdDbTypedId>&& references) {
  if (!m_pThreadReferences)
    return;
  const std::lock_guard<std::mutex> lock(m_pThreadReferences->lock);
  m_pThreadReferences->byStub[stub] = std::move(references);
}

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

namespace {

// One call of the work on each thread of a queue.
class WorkAtom : public OdApcAtom {
public:
  explicit WorkAtom(const std::function<void(OdInt32)>& work) : m_work(work) {}
  void addReference() override {}
  void releaseReference() override {}
  void apcEntryPoint(OdIntPtr parameter) override { m_work(static_cast<OdInt32>(parameter)); }

private:
  const std::function<void(OdInt32)>& m_work;
};

} // namespace

bool OdDwgFileLoader::runOnLoadingThreads(const std::function<void(OdInt32)>& work) {
  const OdInt32 threads = loadingThreadCount();
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  if (threads < 2 || !linker)
    return false;
  const OdRxModulePtr module = linker->loadModule(OdString(kOdThreadPoolModuleName), true);
  const OdRxThreadPoolServicePtr pool =
      module.isNull() ? OdRxThreadPoolServicePtr() : OdRxThreadPoolService::cast(module.get());
  if (pool.isNull())
    return false;
  WorkAtom atom(work);
  const RaisedThreadCount raised;
  const OdApcQueuePtr queue = pool->createQueue();
  for (OdInt32 i = 1; i < threads; ++i)
    queue->post(&atom, i);
  work(0);
  queue->wait();
  return true;
}

void OdDwgFileLoader::loadMultiThreaded() {
  OdDbDatabase* db = database();
  const OdDbHandleTree* map = db ? OdDbDatabaseImpl::getImpl(db)->objectMap() : nullptr;
  if (!map)
    return;
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadModule(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  if (module.isNull())
    return;
  const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
  if (pool.isNull())
    throw OdError(eNotThatKindOfClass);

  const OdInt32 threads = loadingThreadCount();
  // The queue of the walk that follows, as the threads found it (activation empties it).
  const std::deque<OdDbTypedId> queued = typedIds();
  prepareMTLoading(threads);
  m_pThreadReferences.reset(new ThreadReferences);
  std::vector<ThreadRead> early;
  PinnedObjects pinned;
  // Read with the first thread's cursor before any thread runs; true when read.
  const auto readEarly = [&](const OdDbObjectId& id) {
    ThreadRead read;
    if (id.isNull() || !id.stub()->hasFlag(OdDbStub::kLoadPending) ||
        !readInThread(this, id.stub(), 0, read))
      return false;
    pinned.pin(id.stub());
    early.push_back(std::move(read));
    return true;
  };
  OdDbLoadMTProc proc(this, *map);
  try {
    // The registered applications are read by almost every object's extended data, the tables
    // and records most objects look up by most objects: they are read here, the same way, before
    // the threads start, and kept open for the threads' shared reads.
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
    // A table and its records: lookups by name read the records' names.
    const auto readTable = [&](const OdDbObjectId& tableId) {
      readEarly(tableId);
      if (tableId.isNull() || tableId.stub()->hasFlag(OdDbStub::kLoadPending))
        return;
      if (const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull()))
        for (const OdSymbolTableItem& item : OdDbSymbolTableImpl::getImpl(table)->m_items)
          readEarly(item.m_id);
    };
    for (const OdDbObjectId& id : {dbImpl->m_regAppTableId, dbImpl->m_blockTableId,
                                   dbImpl->m_layerTableId, dbImpl->m_linetypeTableId})
      readTable(id);
    // The standard ids an entity's read asks for, found (and cached) before the threads ask.
    const auto lookUp = [](const auto& find) {
      try {
        return find();
      } catch (const OdError&) {
        return OdDbObjectId();
      }
    };
    for (const OdDbObjectId& id : {lookUp([&] { return db->getModelSpaceId(); }),
                                   lookUp([&] { return db->getPaperSpaceId(); }),
                                   lookUp([&] { return db->getLayerZeroId(); }),
                                   lookUp([&] { return db->getLinetypeByLayerId(); }),
                                   lookUp([&] { return db->getLinetypeByBlockId(); }),
                                   lookUp([&] { return db->getLinetypeContinuousId(); })})
      readEarly(id);
    // The threads' reads are handed the kept objects without an open of their own.
    const HeldObjects held(dbImpl);
    // Several threads share the engine from here: its dictionary, allocator and cache locks take
    // effect before the first one starts, and stop once the last has returned.
    const RaisedThreadCount raised;
    // The loading thread reads the first share itself: its reports of the threads' progress go to
    // the host's meter while they read, and a meter that stops the load stops them all.
    const OdApcQueuePtr queue = pool->createQueue();
    for (OdInt32 i = 1; i < threads; ++i)
      queue->post(&proc, i);
    try {
      proc.run(0);
    } catch (...) {
      try {
        queue->wait();
      } catch (...) {
        // The loading thread's own failure is the one the load reports.
      }
      throw;
    }
    queue->wait();
    proc.reportProgress();
  } catch (...) {
    pinned.release();
    for (ThreadRead& read : early)
      leaveForTakeIn(this, read);
    setMTLoadingActive(false);
    m_pMTContext.reset();
    threadCursorsDone();
    throw;
  }
  // Still while the threads' mode holds: closing a kept object opens nothing not taken in yet.
  pinned.release();
  for (ThreadRead& read : early)
    leaveForTakeIn(this, read);
  setMTLoadingActive(false);
  m_pMTContext.reset();
  threadCursorsDone();
  // The walk of a single-threaded load goes on from here and meets every object in its order:
  // one a thread read is taken in then (the resolver's take-in), converted as the read on this
  // thread would convert it, so that what it makes gets the handles it gets there.
  clearTypedIds();
  for (const OdDbTypedId& id : queued)
    appendTypedId(id.m_id, id.m_type);
}

OdDbObjectPtr OdDwgFileLoader::takeInThreadRead(OdObjMTLoadResolver& resolver) {
  const OdDbObjectId id = resolver.objectId();
  OdDbStub* stub = id.stub();
  OdDbObjectPtr object = resolver.m_read;
  resolver.m_read.release();
  // The threads are done: nothing else uses the references now.
  std::vector<OdDbTypedId> references;
  if (m_pThreadReferences) {
    const auto found = m_pThreadReferences->byStub.find(stub);
    if (found != m_pThreadReferences->byStub.end()) {
      references.swap(found->second);
      m_pThreadReferences->byStub.erase(found);
    }
  }
  // As a read here: the record's bytes, then the object with its references.
  if (resolver.m_recordBytes == 0 || !threadRecordTaken(resolver.offset(), resolver.m_recordBytes))
    touchObjectRecord(resolver.offset());
  stub->setObject(object.get());
  stub->clearFlags(OdDbStub::kLoadPending);
  for (const OdDbTypedId& reference : references)
    addReference(reference.m_id, static_cast<OdDb::ReferenceType>(reference.m_type));
  OdDbDatabase* db = database();
  OdDbObjectImpl::getImpl(object)->setOpenMode(OdDb::kForWrite);
  try {
    convertAfterRead(object);
  } catch (const OdError&) {
    // As after a read on this thread: data for another release that does not fit the object
    // leaves it as read.
    if (!getAuditInfo() && m_damageEndsRead)
      throw;
    reportDamagedObject(oddbFormatMessage(db ? db->appServices() : nullptr, eObjectHasInvalidData,
                                          oddbFormatObject(object)),
                        eRecover, false);
  }
  OdDbObjectImpl::getImpl(object)->setOpenMode(OdDb::kNotOpen);
  if (db)
    OdDbDatabaseImpl::getImpl(db)->registerLoadedObject(stub, resolver.offset());
  return object;
}

void OdDwgFileLoader::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  if (t_recordedReferences && isMultiThreadedLoadingActive() &&
      (referenceType == OdDb::kSoftOwnershipRef || referenceType == OdDb::kHardOwnershipRef)) {
    if (!id.isNull())
      t_recordedReferences->push_back(OdDbTypedId{id, static_cast<OdInt32>(referenceType)});
    return;
  }
  OdDbFilerController::addReference(id, referenceType);
}
