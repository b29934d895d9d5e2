// Object paging through a test page store: closed objects queue, a pass writes them into the
// store and leaves resolvers, and opening brings them back with their values and reactors.

#include "database/core/dbimpl/OdDbObjectPager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/objects/OdDbStub.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace dbimpl_test;

// Keeps pages in memory under increasing keys.
class TestPageStore : public OdDbPageStore {
public:
  // Has to be set before initPaging runs, which is why PagerFixture takes the modes in its
  // constructor and copies them here first.
  OdUInt32 m_modes = kPage;
  bool m_refuseWrites = false;
  std::function<OdResult(OdDbStub*)> m_allow;
  std::map<OdUInt64, std::vector<OdUInt8>> m_pages;
  OdDbDatabase* m_pDatabase = nullptr;

  OdUInt32 pagingModes() const override { return m_modes; }
  // A key with no page gives a null stream instead of throwing; the pager is expected to turn that
  // into eInvalidInput, as the last test checks.
  OdSmartPtr<OdStreamBuf> read(OdUInt64 key) override {
    const auto found = m_pages.find(key);
    if (found == m_pages.end())
      return OdSmartPtr<OdStreamBuf>();
    OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
    stream->putBytes(found->second.data(), static_cast<OdUInt32>(found->second.size()));
    // putBytes leaves the position behind the last byte, so without the rewind the pager would
    // start reading at the end of the page.
    stream->rewind();
    return stream;
  }
  // Copies the bytes from the stream's current position to its end and reports the new key through
  // the reference. A refused write returns false and leaves the key as the caller passed it.
  bool write(OdStreamBuf* stream, OdUInt64& key) override {
    if (m_refuseWrites)
      return false;
    // A stream of 100 bytes standing at 20 gives a page of 80 bytes; whatever lies before the
    // position is not stored.
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->length() - stream->tell()));
    if (!bytes.empty())
      stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    // Keys start at 1 and are not handed out again, even after a test clears m_pages, so an old
    // key cannot reach a later page.
    key = m_nextKey++;
    m_pages[key] = std::move(bytes);
    return true;
  }
  void setDatabase(OdDbDatabase* database) override { m_pDatabase = database; }
  OdDbDatabase* database() const override { return m_pDatabase; }
  // With no function installed every object may be paged; a test installs one to skip objects or
  // to end the pass.
  OdResult allowPaging(OdDbStub* stub) override { return m_allow ? m_allow(stub) : eOk; }

private:
  OdUInt64 m_nextKey = 1;
};

// Hands out the one store the test holds, so the test can look into the pages and change the
// store's behaviour while the pager uses it.
class PagingServices : public OdDbHostAppServices {
public:
  OdDbPageStorePtr m_store;
  OdDbPageStorePtr newPageStore() override { return m_store; }
};

// Tells an object leaving memory through paging from one that really goes away: only the latter
// may raise the count.
class CountingReactor : public OdDbObjectReactor {
public:
  int m_goodbyes = 0;
  void goodbye(const OdDbObject*) override { ++m_goodbyes; }
};

// A graphics node that counts the times its drawable goes away.
class CountingGsNode : public OdGsCache {
public:
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override { return nullptr; }
  void setDrawableNull() override { ++m_drawableGone; }
  int m_drawableGone = 0;
};

// A database with its pager and store wired together. The members are built in declaration order:
// the scope comes before the database that needs it, and impl after database because it is taken
// from it. They go in reverse order, so the services and the scope are still there when the
// fixture lets go of the database.
struct PagerFixture {
  explicit PagerFixture(OdUInt32 modes = OdDbPageStore::kPage)
      : database(DbImplScope::newDatabase()), impl(OdDbDatabaseImpl::getImpl(database)) {
    store = OdRxObjectImpl<TestPageStore>::createObject();
    store->m_modes = modes;
    services.m_store = store;
    impl->m_pAppServices = &services;
    impl->initPaging();
  }
  // Takes the services out of the database before any member is destroyed, since they are a member
  // of this fixture and not owned by the database.
  ~PagerFixture() { impl->m_pAppServices = nullptr; }

  // Looks at the stub's flag only. Opening the object to find out would bring it back and change
  // the answer.
  bool pagedOut(const OdDbObjectId& id) const { return id.stub()->hasFlag(OdDbStub::kLoadPending); }
  // Erased objects open too, which the erase test needs. The object stays open as long as the
  // returned pointer lives, so tests use a block or a temporary to close it before a pass.
  StateObjectPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return StateObject::cast(id.openObjectOrThrow(mode, /*openErased=*/true));
  }

  DbImplScope scope;
  OdStaticRxObject<PagingServices> services;
  OdSmartPtr<TestPageStore> store;
  OdDbDatabasePtr database;
  OdDbDatabaseImpl* impl;
};

TEST(ObjectPager, HostServicesWithoutAStoreMakeNoPager) {
  DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdStaticRxObject<OdDbHostAppServices> services;
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_pAppServices = &services;
  impl->initPaging();
  EXPECT_EQ(impl->objectPager(), nullptr);
  const OdDbObjectId id = addStateObject(database, 7);
  // Without a pager the call still succeeds and simply pages nothing out; only a null database is
  // an error.
  EXPECT_EQ(services.pageOutObjects(database), eOk);
  EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kLoadPending));
  EXPECT_EQ(services.pageOutObjects(nullptr), eInvalidInput);
  // The services were declared after the database and are destroyed before it, so the database
  // must not keep pointing at them.
  impl->m_pAppServices = nullptr;
}

TEST(ObjectPager, AStoreForUnloadingOnlyNeedsAFileReadOnDemand) {
  // No file loader reads this database, so nothing could be unloaded: no pager.
  PagerFixture f(OdDbPageStore::kUnload);
  EXPECT_EQ(f.impl->objectPager(), nullptr);
}

TEST(ObjectPager, ObjectsArePagedOutAndComeBackWithTheirValuesAndReactors) {
  // Outlives the database, whose objects hold it.
  OdStaticRxObject<CountingReactor> reactor;
  PagerFixture f;
  ASSERT_NE(f.impl->objectPager(), nullptr);
  const OdDbObjectId first = addStateObject(f.database, 11);
  const OdDbObjectId second = addStateObject(f.database, 22);
  {
    // The block closes the object again, because an object still open would not be paged out.
    StateObjectPtr object = f.open(second, OdDb::kForWrite);
    object->setText(OdString(u"kept"));
    object->addReactor(&reactor);
  }

  EXPECT_EQ(f.services.pageOutObjects(f.database), eOk);
  EXPECT_TRUE(f.pagedOut(first));
  EXPECT_TRUE(f.pagedOut(second));
  EXPECT_EQ(f.store->m_pages.size(), 2u);
  // Paging is no goodbye.
  EXPECT_EQ(reactor.m_goodbyes, 0);

  StateObjectPtr back = f.open(second);
  EXPECT_FALSE(f.pagedOut(second));
  EXPECT_EQ(back->value(), 22);
  EXPECT_EQ(back->text(), OdString(u"kept"));
  EXPECT_EQ(back->objectId(), second);
  // Coming back from the store is no edit: the object must look neither newly added nor changed.
  EXPECT_FALSE(back->isNewObject());
  EXPECT_FALSE(back->isModified());
  const auto reactors = back->getTransientReactors();
  ASSERT_EQ(reactors.length(), 1u);
  EXPECT_EQ(reactors[0].get(), &reactor);
  EXPECT_EQ(f.open(first)->value(), 11);
}

TEST(ObjectPager, ThePageImageHoldsClassAndStubAtPointerWidth) {
  PagerFixture f;
  const OdDbObjectId id = addStateObject(f.database, 5);
  const OdRxClass* objectClass = StateObject::classDescriptor();
  f.services.pageOutObjects(f.database);
  ASSERT_EQ(f.store->m_pages.size(), 1u);
  const std::vector<OdUInt8>& page = f.store->m_pages.begin()->second;
  // At 64 bits this asks for at least 24 bytes; the first two pointers, 16 bytes, are compared
  // below.
  ASSERT_GE(page.size(), 3 * sizeof(void*));
  const void* stored[2] = {};
  std::memcpy(stored, page.data(), sizeof stored);
  EXPECT_EQ(stored[0], objectClass);
  EXPECT_EQ(stored[1], id.stub());
}

TEST(ObjectPager, TheStoreEndsThePassOrSkipsObjects) {
  PagerFixture f;
  const OdDbObjectId first = addStateObject(f.database, 1);
  const OdDbObjectId second = addStateObject(f.database, 2);
  const OdDbObjectId third = addStateObject(f.database, 3);
  // The first object is only passed over, the second ends the pass. The third would be allowed, so
  // it stays in memory only if the stop really ends the pass and is not taken for another skip.
  f.store->m_allow = [&](OdDbStub* stub) {
    if (stub == first.stub())
      return eInvalidInput; // skipped
    if (stub == second.stub())
      return ePagingIsStoped;
    return eOk;
  };
  f.services.pageOutObjects(f.database);
  EXPECT_FALSE(f.pagedOut(first));
  EXPECT_FALSE(f.pagedOut(second));
  EXPECT_FALSE(f.pagedOut(third));
  EXPECT_TRUE(f.store->m_pages.empty());
}

TEST(ObjectPager, OpenObjectsAndRefusedWritesStayInMemoryWithTheirGraphicsNode) {
  OdStaticRxObject<CountingGsNode> node; // outlives the database
  PagerFixture f;
  const OdDbObjectId id = addStateObject(f.database, 9);
  {
    StateObjectPtr open = f.open(id);
    OdDbObjectImpl::getImpl(open.get())->m_pGsNode = &node;
    EXPECT_EQ(f.impl->objectPager()->tryPageObject(id.stub()), eInvalidOpenState);
  }
  // The object is closed by now and could be paged, so the refused write alone must keep it in
  // memory, with its value and node untouched.
  f.store->m_refuseWrites = true;
  f.services.pageOutObjects(f.database);
  EXPECT_FALSE(f.pagedOut(id));
  const StateObjectPtr kept = f.open(id);
  EXPECT_EQ(kept->value(), 9);
  EXPECT_EQ(OdDbObjectImpl::getImpl(kept.get())->m_pGsNode, &node);
  OdDbObjectImpl::getImpl(kept.get())->m_pGsNode = nullptr;
}

TEST(ObjectPager, APagedObjectTakesItsGraphicsNodeBack) {
  OdStaticRxObject<CountingGsNode> node; // outlives the database
  PagerFixture f;
  const OdDbObjectId id = addStateObject(f.database, 4);
  OdDbObjectImpl::getImpl(f.open(id).get())->m_pGsNode = &node;
  f.services.pageOutObjects(f.database);
  ASSERT_TRUE(f.pagedOut(id));
  const StateObjectPtr back = f.open(id);
  EXPECT_EQ(OdDbObjectImpl::getImpl(back.get())->m_pGsNode, &node);
  // The object that went was no goodbye for the node.
  EXPECT_EQ(node.m_drawableGone, 0);
  OdDbObjectImpl::getImpl(back.get())->m_pGsNode = nullptr;
}

TEST(ObjectPager, ReactorsComeBackFromThePagerNotFromAddressesInTheStoredPage) {
  OdStaticRxObject<CountingReactor> reactor;
  PagerFixture f;
  const OdDbObjectId id = addStateObject(f.database, 3);
  f.open(id, OdDb::kForWrite)->addReactor(&reactor);
  f.services.pageOutObjects(f.database);
  ASSERT_EQ(f.store->m_pages.size(), 1u);
  // The page ends with the one reactor's address: the store hands back a damaged one.
  std::vector<OdUInt8>& page = f.store->m_pages.begin()->second;
  ASSERT_GE(page.size(), sizeof(void*));
  const void* named = nullptr;
  std::memcpy(&named, page.data() + page.size() - sizeof(void*), sizeof(void*));
  // Makes sure the last pointer of the page is the reactor's address. Otherwise the damage below
  // would hit something else and the test would prove nothing.
  ASSERT_EQ(named, static_cast<const void*>(&reactor));
  // Every byte becomes 0x5A, so a pager that took the address from the page would bring back a
  // pointer to nothing instead of the reactor.
  std::memset(page.data() + page.size() - sizeof(void*), 0x5A, sizeof(void*));

  const StateObjectPtr back = f.open(id);
  EXPECT_EQ(back->value(), 3);
  const auto reactors = back->getTransientReactors();
  ASSERT_EQ(reactors.length(), 1u);
  EXPECT_EQ(reactors[0].get(), &reactor);
  EXPECT_EQ(reactor.m_goodbyes, 0);
}

TEST(ObjectPager, ErasedObjectsComeBackErasedAndPermanentlyErasedOnesLeaveTheQueue) {
  PagerFixture f;
  // With undo recording an erased object stays in the database.
  f.database->suspendUndoRecording(false);
  f.database->startUndoRecord();
  const OdDbObjectId erased = addStateObject(f.database, 1);
  // The temporary closes at the end of the statement, which puts the erased object in the queue
  // for the pass below.
  f.open(erased, OdDb::kForWrite)->erase(true);
  f.services.pageOutObjects(f.database);
  ASSERT_TRUE(f.pagedOut(erased));
  EXPECT_TRUE(erased.isErased());
  EXPECT_EQ(f.open(erased)->value(), 1);
  EXPECT_TRUE(erased.isErased());

  // Closed again, the object queues once more; a permanently erased one only leaves the queue.
  const OdDbObjectId gone = addStateObject(f.database, 2);
  // A paging entry on the stub shows that the closed object is queued; the pass below has to
  // remove it.
  ASSERT_NE(gone.stub()->extValue(OdDbStub::kExtPaging), nullptr);
  gone.stub()->setFlags(OdDbStub::kPermanentlyErased);
  // Emptied so that the count below covers the second pass alone. The first page is no longer
  // needed, as its object was read back above.
  f.store->m_pages.clear();
  f.services.pageOutObjects(f.database);
  EXPECT_EQ(f.store->m_pages.size(), 1u);
  EXPECT_TRUE(f.pagedOut(erased));
  EXPECT_EQ(gone.stub()->extValue(OdDbStub::kExtPaging), nullptr);
  EXPECT_FALSE(f.pagedOut(gone));
  gone.stub()->clearFlags(OdDbStub::kPermanentlyErased);
}

TEST(ObjectPager, AMissingPageIsInvalidInput) {
  PagerFixture f;
  // EXPECT_THROW checks only the type, so the inner handler checks the code and throws the error
  // on for the macro to see.
  EXPECT_THROW(
      {
        try {
          // Nothing was written, so the store has no page under this key.
          f.impl->objectPager()->pageInObject(42);
        } catch (const OdError& error) {
          EXPECT_EQ(error.code(), eInvalidInput);
          throw;
        }
      },
      OdError);
}

} // namespace
