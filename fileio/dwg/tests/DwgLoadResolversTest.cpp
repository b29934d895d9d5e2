#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectPager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/objects/OdDbStub.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace dwg_test;

constexpr OdUInt64 kFirstHandle = 0x1000;

// A loader whose "file" makes a dictionary for every offset: loading threads read even offsets
// and hand odd ones back; every read is counted per id and per thread.
class CountingLoader : public OdDwgFileLoader {
public:
  OdResult loadObjectInThread(OdDbObjectPtr& result, OdRxObject* resolver,
                              OdInt32 threadIndex) override {
    auto* load = static_cast<OdObjLoadResolver*>(resolver);
    if (load->offset() % 2 == 1)
      return eWrongObjectType;
    mtContext()->buffers(threadIndex);
    // The next object is still in the file: a loading thread's open of it must not read it
    // through the main thread's stream, but answer eWrongObjectType.
    const OdDbObjectId next = database()->getObjectIdByHandle(OdDbHandle(load->offset() + 1));
    if (errorCodeOf([&] { next.openObjectOrNull(); }) == eWrongObjectType)
      ++m_refusedOpens;
    result = make(load->objectId(), threadIndex);
    return eOk;
  }
  void prepareMTLoading(OdInt32 threadCount) override {
    m_pMTContext = std::make_unique<MTContext>(threadCount);
    OdDwgFileLoader::prepareMTLoading(threadCount);
  }

  std::mutex m_lock;
  std::map<OdUInt64, int> m_readsPerHandle;
  std::set<std::thread::id> m_threads;
  std::atomic<int> m_mainReads{0};
  std::atomic<int> m_refusedOpens{0};

protected:
  void readObjectAt(OdDbObjectPtr& result, OdUInt64 offset) override {
    ++m_mainReads;
    result = make(database()->getObjectIdByHandle(OdDbHandle(offset)), -1);
  }

private:
  OdDbObjectPtr make(const OdDbObjectId& id, OdInt32 threadIndex) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      ++m_readsPerHandle[id.getHandle()];
      if (threadIndex >= 0)
        m_threads.insert(std::this_thread::get_id());
    }
    const OdDbObjectPtr object = OdDbDictionary::createObject();
    id.bindObject(object.get());
    id.stub()->clearFlags(OdDbStub::kLoadPending);
    return object;
  }
};

// A database with `count` objects still "in the file" (resolvers at offset = handle).
OdDbDatabasePtr databaseWithResolvers(FileIoEngineScope& scope, OdUInt32 count, bool threaded) {
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  for (OdUInt64 handle = kFirstHandle; handle < kFirstHandle + count; ++handle) {
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle), true);
    id.stub()->setObject(OdObjLoadResolver::create(id, handle, threaded).get());
    id.stub()->setFlags(OdDbStub::kLoadPending);
  }
  return database;
}

// A loader whose threaded read with a cursor can be asked directly.
class CursorLoader : public OdDwgFileLoader {
public:
  using OdDwgFileLoader::loadObjectWithThreadCursor;
  void makeContext(OdInt32 threadCount) {
    m_pMTContext = std::make_unique<CursorMTContext>(threadCount);
  }
};

// A thread index outside the threads of a load is refused before any buffer or cursor of a
// thread is taken.
TEST(DwgLoadResolvers, ThreadIndicesOutsideTheLoadsThreadsAreRefused) {
  OdDwgFileLoader::MTContext context(3);
  EXPECT_NE(&context.buffers(0), &context.buffers(2));
  for (const OdInt32 index : {-1, 3, 1000})
    EXPECT_EQ(errorCodeOf([&] { context.buffers(index); }), eInvalidIndex) << index;
  OdDwgFileLoader::MTContext none(-2);
  EXPECT_EQ(none.threadCount(), 0);
  EXPECT_EQ(errorCodeOf([&] { none.buffers(0); }), eInvalidIndex);

  OdDwgR21FileLoader::R21MTContext paged(2);
  EXPECT_EQ(paged.threadBuffers(1), &paged.m_pageBuffers[1]);
  EXPECT_EQ(paged.threadBuffers(2), nullptr);
  EXPECT_EQ(paged.threadBuffers(0xFFFFFFFFu), nullptr);

  FileIoEngineScope scope;
  const OdDbDatabasePtr database = databaseWithResolvers(scope, 1, true);
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(kFirstHandle));
  const OdRxObjectPtr resolver = OdObjLoadResolver::create(id, kFirstHandle, true);
  const OdSmartPtr<CursorLoader> loader = OdRxObjectImpl<CursorLoader>::createObject();
  OdDbObjectPtr result;
  // Without a threaded context, and beyond its threads.
  EXPECT_EQ(errorCodeOf([&] { loader->loadObjectWithThreadCursor(result, resolver.get(), 0); }),
            eInvalidIndex);
  loader->makeContext(2);
  EXPECT_EQ(errorCodeOf([&] { loader->loadObjectWithThreadCursor(result, resolver.get(), 2); }),
            eInvalidIndex);
  EXPECT_EQ(loader->loadObjectWithThreadCursor(result, database.get(), 0), eInvalidInput);
  EXPECT_TRUE(result.isNull());
}

// Resolvers carved from blocks of their own outlive the source, each as it was made; the blocks
// go with the last of their resolvers (the sanitizers see a block kept or freed early).
TEST(DwgLoadResolvers, CarvedResolversOutliveTheirSource) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(kFirstHandle), true);
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    std::vector<OdRxObjectPtr> kept;
    {
      OdObjLoadResolverCells cells;
      // Several blocks' worth, every third kept.
      for (OdUInt64 offset = 0; offset < 6000; ++offset) {
        const OdRxObjectPtr resolver = OdObjLoadResolver::create(id, offset, threaded, &cells);
        if (offset % 3 == 0)
          kept.push_back(resolver);
      }
    }
    for (std::size_t index = 0; index < kept.size(); ++index) {
      const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(kept[index].get());
      ASSERT_NE(resolver, nullptr);
      EXPECT_EQ(resolver->offset(), OdUInt64(index * 3));
      EXPECT_EQ(resolver->objectId(), id);
      EXPECT_EQ(dynamic_cast<const OdObjMTLoadResolver*>(resolver) != nullptr, threaded);
      EXPECT_EQ(kept[index]->getReferenceCount(), 1);
    }
    // Released in another order than carved.
    std::reverse(kept.begin(), kept.end());
  }
}

TEST(DwgLoadResolvers, OpeningReadsOnceAndAFinishedLoadReadsTheRest) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = databaseWithResolvers(scope, 4, false);
  const OdSmartPtr<CountingLoader> loader = OdRxObjectImpl<CountingLoader>::createObject();
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);

  const OdDbObjectId first = database->getObjectIdByHandle(OdDbHandle(kFirstHandle));
  EXPECT_FALSE(first.openObjectOrNull().isNull());
  EXPECT_FALSE(first.openObjectOrNull().isNull());
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle], 1);
  EXPECT_FALSE(first.stub()->hasFlag(OdDbStub::kLoadPending | OdDbStub::kBeingLoaded));

  database->finishLoading();
  EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->m_pFilerController.isNull());
  // Never reached by an owner: read once all the same before the file is let go.
  const OdDbObjectId last = database->getObjectIdByHandle(OdDbHandle(kFirstHandle + 3));
  EXPECT_FALSE(last.openObjectOrNull().isNull());
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle + 3], 1);
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle], 1);
}

// A graphics node that hears when its drawable goes away.
class CountingGsNode : public OdGsCache {
public:
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override { return nullptr; }
  void setDrawableNull() override { ++m_drawableGone; }
  int m_drawableGone = 0;
};

TEST(DwgLoadResolvers, AnUnloadedObjectGetsItsGraphicsNodeBack) {
  FileIoEngineScope scope;
  OdStaticRxObject<CountingGsNode> node; // outlives the database
  const OdDbDatabasePtr database = databaseWithResolvers(scope, 2, false);
  const OdSmartPtr<CountingLoader> loader = OdRxObjectImpl<CountingLoader>::createObject();
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  OdGsCache* const gsNode = &node;
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(kFirstHandle + 1));
  id.stub()->setObject(OdObjUnloadResolver::create(id, kFirstHandle + 1, gsNode).get());

  const OdDbObjectPtr object = id.openObjectOrNull();
  ASSERT_FALSE(object.isNull());
  EXPECT_EQ(OdDbObjectImpl::getImpl(object)->m_pGsNode, gsNode);
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle + 1], 1);
  EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kLoadPending | OdDbStub::kBeingLoaded));
  // A plain resolver leaves the node unset.
  const OdDbObjectPtr other =
      database->getObjectIdByHandle(OdDbHandle(kFirstHandle)).openObjectOrNull();
  ASSERT_FALSE(other.isNull());
  EXPECT_EQ(OdDbObjectImpl::getImpl(other)->m_pGsNode, nullptr);
  database->finishLoading();
  EXPECT_EQ(node.m_drawableGone, 0);
}

// A page store that only lets objects read from the file go (they are read again on open).
class UnloadOnlyStore : public OdDbPageStore {
public:
  OdUInt32 pagingModes() const override { return kUnload; }
  OdSmartPtr<OdStreamBuf> read(OdUInt64) override { return OdSmartPtr<OdStreamBuf>(); }
  bool write(OdStreamBuf*, OdUInt64&) override { return false; }
  void setDatabase(OdDbDatabase* database) override { m_pDatabase = database; }
  OdDbDatabase* database() const override { return m_pDatabase; }
  OdResult allowPaging(OdDbStub*) override { return eOk; }
  OdDbDatabase* m_pDatabase = nullptr;
};

class UnloadingHost : public OdDbHostAppServices {
public:
  OdDbPageStorePtr m_store;
  OdDbPageStorePtr newPageStore() override { return m_store; }
};

TEST(DwgLoadResolvers, APagingPassUnloadsObjectsReadOnDemandAndOpeningReadsThemAgain) {
  FileIoEngineScope scope;
  OdStaticRxObject<CountingGsNode> node; // outlive the database
  OdStaticRxObject<OdDbObjectReactor> reactor;
  OdStaticRxObject<UnloadingHost> host;
  host.m_store = OdRxObjectImpl<UnloadOnlyStore>::createObject();
  const OdDbDatabasePtr database = databaseWithResolvers(scope, 3, false);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdDbHostAppServices* const services = impl->m_pAppServices;
  impl->m_pAppServices = &host;
  const OdSmartPtr<CountingLoader> loader = OdRxObjectImpl<CountingLoader>::createObject();
  loader->setPartialLoading(true);
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  ASSERT_NE(impl->objectPager(), nullptr);

  const OdDbObjectId plain = database->getObjectIdByHandle(OdDbHandle(kFirstHandle));
  const OdDbObjectId drawn = database->getObjectIdByHandle(OdDbHandle(kFirstHandle + 1));
  const OdDbObjectId watched = database->getObjectIdByHandle(OdDbHandle(kFirstHandle + 2));
  ASSERT_FALSE(plain.openObjectOrNull().isNull());
  OdDbObjectImpl::getImpl(drawn.openObjectOrNull().get())->m_pGsNode = &node;
  watched.openObjectOrThrow(OdDb::kForWrite)->addReactor(&reactor);
  EXPECT_EQ(host.pageOutObjects(database), eOk);

  // The read objects went back to the file, each with an unload resolver; an object with
  // transient reactors stays (the store allows no paging).
  for (const OdDbObjectId& id : {plain, drawn}) {
    EXPECT_TRUE(id.stub()->hasFlag(OdDbStub::kLoadPending));
    EXPECT_NE(dynamic_cast<OdObjUnloadResolver*>(id.stub()->object()), nullptr);
  }
  EXPECT_FALSE(watched.stub()->hasFlag(OdDbStub::kLoadPending));

  const OdDbObjectPtr again = drawn.openObjectOrNull();
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(OdDbObjectImpl::getImpl(again)->m_pGsNode, &node);
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle + 1], 2);
  EXPECT_FALSE(plain.openObjectOrNull().isNull());
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle], 2);
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle + 2], 1);
  EXPECT_EQ(watched.openObjectOrNull()->getTransientReactors().length(), 1u);

  OdDbObjectImpl::getImpl(again)->m_pGsNode = nullptr;
  watched.openObjectOrThrow(OdDb::kForWrite)->removeReactor(&reactor);
  database->finishLoading();
  impl->m_pAppServices = services;
  EXPECT_EQ(node.m_drawableGone, 0);
}

TEST(DwgLoadResolvers, OwnedReferencesQueueAndMarkOnce) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = databaseWithResolvers(scope, 3, false);
  const OdSmartPtr<CountingLoader> loader = OdRxObjectImpl<CountingLoader>::createObject();
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  const OdDbObjectId a = database->getObjectIdByHandle(OdDbHandle(kFirstHandle));
  const OdDbObjectId b = database->getObjectIdByHandle(OdDbHandle(kFirstHandle + 1));
  loader->addReference(a, OdDb::kHardOwnershipRef);
  loader->addReference(a, OdDb::kSoftOwnershipRef);
  loader->addReference(b, OdDb::kHardPointerRef);
  loader->addReference(b, OdDb::kSoftPointerRef);
  EXPECT_EQ(loader->typedIds().size(), 1u);
  EXPECT_TRUE(a.stub()->hasFlag(OdDbStub::kWritten));
  EXPECT_TRUE(b.stub()->hasFlag(OdDbStub::kHardPointerTarget));
  loader->endDbLoading();
  // The owned object is read from the queue; the pointed-to one only as an object nothing
  // reached, when the load ends; each once.
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle], 1);
  EXPECT_EQ(loader->m_readsPerHandle[kFirstHandle + 1], 1);
  oddbClearIdMarks(database.get());
  EXPECT_FALSE(a.stub()->hasFlag(OdDbStub::kWritten | OdDbStub::kHardPointerTarget));
  EXPECT_FALSE(b.stub()->hasFlag(OdDbStub::kWritten | OdDbStub::kHardPointerTarget));
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

// Loads the database's resolvers with the loader on four threads.
void loadOnFourThreads(CountingLoader& loader, OdDbDatabase& database) {
  loader.setMultiThreadedLoading(true);
  loader.setLoadingThreadCount(4);
  loader.OdDbFilerController::startDbLoading(&database, nullptr);
  loader.endDbLoading();
}

TEST(DwgLoadResolvers, ThreadsReadEachObjectOnceAndHandBackTheRest) {
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  constexpr OdUInt32 kObjects = 400;
  const OdDbDatabasePtr database = databaseWithResolvers(scope, kObjects, true);
  const OdSmartPtr<CountingLoader> loader = OdRxObjectImpl<CountingLoader>::createObject();
  loadOnFourThreads(*loader, *database);

  EXPECT_EQ(loader->m_readsPerHandle.size(), kObjects);
  for (const auto& [handle, reads] : loader->m_readsPerHandle)
    EXPECT_EQ(reads, 1) << handle;
  // Odd offsets were handed back and read on the main thread.
  EXPECT_EQ(loader->m_mainReads.load(), static_cast<int>(kObjects / 2));
  EXPECT_EQ(loader->m_refusedOpens.load(), static_cast<int>(kObjects / 2));
  EXPECT_GE(loader->m_threads.size(), 1u);
  EXPECT_FALSE(loader->isMultiThreadedLoadingActive());
  EXPECT_EQ(loader->mtContext(), nullptr);
  for (OdUInt64 handle = kFirstHandle; handle < kFirstHandle + kObjects; ++handle) {
    const OdDbStub* stub = database->getObjectIdByHandle(OdDbHandle(handle)).stub();
    EXPECT_FALSE(stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kBeingLoaded)) << handle;
  }
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

// A counting loader whose threads' reads each own the object after theirs (one the main thread
// reads).
class OwningLoader : public CountingLoader {
public:
  OdResult loadObjectInThread(OdDbObjectPtr& result, OdRxObject* resolver,
                              OdInt32 threadIndex) override {
    const OdResult read = CountingLoader::loadObjectInThread(result, resolver, threadIndex);
    if (read == eOk) {
      const OdUInt64 next = static_cast<OdObjLoadResolver*>(resolver)->offset() + 1;
      addReference(database()->getObjectIdByHandle(OdDbHandle(next)), OdDb::kHardOwnershipRef);
    }
    return read;
  }
};

// The ownership references a thread's read records are the main thread's once the object is
// taken in: queued and marked as a read there marks them.
TEST(DwgLoadResolvers, AThreadsReadGivesItsOwnedReferencesWhenTakenIn) {
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  constexpr OdUInt32 kObjects = 200;
  const OdDbDatabasePtr database = databaseWithResolvers(scope, kObjects, true);
  const OdSmartPtr<OwningLoader> loader = OdRxObjectImpl<OwningLoader>::createObject();
  loadOnFourThreads(*loader, *database);
  ASSERT_EQ(loader->m_mainReads.load(), static_cast<int>(kObjects / 2));
  for (OdUInt64 handle = kFirstHandle; handle < kFirstHandle + kObjects; ++handle) {
    const OdDbStub* stub = database->getObjectIdByHandle(OdDbHandle(handle)).stub();
    EXPECT_EQ(stub->hasFlag(OdDbStub::kWritten), handle % 2 == 1) << handle;
  }
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

// A resolver is made for every object of the map on the thread that reads the map, and a load on
// several threads frees them there once the objects read elsewhere are taken in: the threaded
// resolver takes a heap block no larger than the plain one's (glibc: 16-byte steps, 8 bytes of
// the block's own, 32 at least).
TEST(DwgLoadResolvers, AThreadedResolverTakesThePlainOnesHeapBlock) {
  const auto heapBlock = [](std::size_t size) {
    return std::max<std::size_t>(32, (size + 8 + 15) / 16 * 16);
  };
  EXPECT_EQ(heapBlock(sizeof(OdRxObjectImpl<OdObjMTLoadResolver>)),
            heapBlock(sizeof(OdRxObjectImpl<OdObjLoadResolver>)));
}

TEST(DwgLoadResolvers, PreparingWithoutAContextIsInvalid) {
  FileIoEngineScope scope;
  const OdDwgFileLoaderPtr loader = OdDwgFileLoader::createObject();
  EXPECT_EQ(errorCodeOf([&] { loader->prepareMTLoading(2); }), eInvalidInput);
  OdDbObjectPtr object;
  EXPECT_EQ(errorCodeOf([&] { loader->loadObjectInThread(object, nullptr, 0); }),
            eUnsupportedMethod);
  OdDwgFileLoader::MTContext context(2);
  EXPECT_EQ(errorCodeOf([&] { context.buffers(2); }), eInvalidIndex);
}

TEST(DwgLoadResolvers, HostThreadCountComesFromTheThreadPoolModule) {
  {
    FileIoEngineScope scope;
    scope.host().setMtMode(1);
    EXPECT_EQ(scope.host().numThreads(2), 1); // no module table: no pool
  }
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  TestThreadPoolService::s_processorCount = 3;
  EXPECT_EQ(scope.host().numThreads(2), 1); // MtMode bit 0 clear
  scope.host().setMtMode(1);
  EXPECT_EQ(scope.host().numThreads(2), 3);
  EXPECT_EQ(scope.host().numThreads(1), 1);
  TestThreadPoolService::s_processorCount = 4;
}

} // namespace
