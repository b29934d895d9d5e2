/*
 * Checks how an object id behaves through the stub it points to: opening and its result codes,
 * erasing, redirection between databases, the values hung on a stub, the graphics queries that
 * read it, and the locks taken when several threads read. Most tests build a database under a
 * DbObjectsScope and then set stub flags, object flags or the threading mode by hand, so that a
 * state is reached without loading a drawing. Locking depends on two settings together:
 * m_threadingMode in the database and the global thread counter. Tests that change the threading
 * mode put it back to 0 before they end, and the counter is restored by a scope object.
 */
#include "database/core/OdDbObjectId.h"

#include "database/core/objects/OdDbGsStubQueries.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/OdStubMutexLock.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdMutexPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace dbobjects_test;

// Raises the engine's thread count for the life of the scope.
class ThreadCountScope {
public:
  // The exchange stores the new count and yields the old one in a single step, so the saved value
  // is exactly the one replaced.
  explicit ThreadCountScope(OdInt32 count) : m_saved(odThreadsCounter().exchange(count)) {}
  // Writes back the saved count whatever happened in between, so a test may store another value
  // inside the scope, as the mutex pool test does. Nested scopes must end in reverse order.
  ~ThreadCountScope() { odThreadsCounter().store(m_saved); }
  // A copy would restore the counter a second time, possibly after a later scope has changed it.
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

private:
  OdInt32 m_saved;
};

// Adds a fresh object and returns its id. Without keep, the local pointer goes on return and only
// the stub's reference is left, which is why later tests count 2 for one holder plus the stub.
// With keep, the caller's pointer must be released before the object can close.
OdDbObjectId addNew(OdDbDatabase* database, TestObjectPtr* keep = nullptr) {
  TestObjectPtr object = TestObject::create();
  const OdDbObjectId id = database->addObject(object);
  if (keep)
    *keep = object;
  return id;
}

TEST(DbObjectId, NullIdAnswersAsNothing) {
  const DbObjectsScope scope;
  const OdDbObjectId id;
  EXPECT_FALSE(id.isValid());
  // A null id counts as erased as well as not valid, so code that only asks isErased() also skips
  // null ids.
  EXPECT_TRUE(id.isErased());
  EXPECT_FALSE(id.isLoadPending());
  EXPECT_EQ(id.database(), nullptr);
  EXPECT_EQ(id.ownDatabase(), nullptr);
  EXPECT_TRUE(id.getHandle().isNull());
  // The result starts out filled, so the null check after the failed open proves that the open
  // cleared it rather than left it alone.
  OdDbObjectPtr result = TestObject::create();
  EXPECT_EQ(id.openObjectWithResult(result), eNullObjectId);
  EXPECT_TRUE(result.isNull());
  EXPECT_EQ(codeOf([&] { id.openObjectOrThrow(); }), eNullObjectId);
}

// One value is stored in a single-value form, marked by kExtSingleValue; a second kind turns the
// storage into a chain, and removals that leave one kind turn it back. Callers see the same
// extValue() answers in both forms.
TEST(DbObjectId, StubExtensionChainKeepsKindsInOrder) {
  OdDbStubExtFactory* factory = oddbCreateStubFactory();
  OdDbStub* stub = factory->newStub(0x2A, nullptr);
  EXPECT_EQ(stub->flags(), 0u);
  EXPECT_EQ(stub->handle(), OdDbHandle(0x2A));
  // Only the addresses serve as values here; the numbers stored in the array play no part.
  int values[3] = {};

  stub->setExtValue(OdDbStub::kExtPaging, &values[2]);
  EXPECT_TRUE(stub->hasFlag(OdDbStub::kExtSingleValue));
  EXPECT_EQ(stub->extValue(OdDbStub::kExtPaging), &values[2]);
  EXPECT_EQ(stub->extValue(OdDbStub::kExtAssociated), nullptr);

  // Lower kinds go in front of higher ones whatever the order of setting.
  stub->setExtValue(OdDbStub::kExtAssociated, &values[1]);
  // A third kind given as a bare bit. With the two named kinds the mask becomes 0x70000, one bit
  // for each stored value, and the single-value flag has to be gone.
  stub->setExtValue(0x10000, &values[0]);
  EXPECT_FALSE(stub->hasFlag(OdDbStub::kExtSingleValue));
  EXPECT_EQ(stub->flags() & OdDbStub::kExtKinds, 0x70000u);
  EXPECT_EQ(stub->extValue(0x10000), &values[0]);
  EXPECT_EQ(stub->extValue(OdDbStub::kExtAssociated), &values[1]);
  EXPECT_EQ(stub->extValue(OdDbStub::kExtPaging), &values[2]);

  // Takes out the middle of three links, so the neighbours on both sides must still be found
  // afterwards.
  stub->removeExt(OdDbStub::kExtAssociated);
  EXPECT_EQ(stub->extValue(0x10000), &values[0]);
  EXPECT_EQ(stub->extValue(OdDbStub::kExtPaging), &values[2]);
  // Now one kind remains, and the stub must go back to the single-value form without losing that
  // value.
  stub->removeExt(0x10000);
  EXPECT_TRUE(stub->hasFlag(OdDbStub::kExtSingleValue));
  EXPECT_EQ(stub->extValue(OdDbStub::kExtPaging), &values[2]);

  // A value belongs to one kind bit: none or two are refused and change nothing.
  EXPECT_EQ(codeOf([&] { stub->setExtValue(0, &values[0]); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { stub->setExtValue(0x30000, &values[0]); }), eInvalidInput);
  // 0x60000 combines the bits of kExtAssociated and kExtPaging. The lookup wants one exact kind,
  // so it answers null although a paging value is stored.
  EXPECT_EQ(stub->extValue(0x60000), nullptr);
  // Removal is just as strict: a mask of two bits removes nothing, even where one of them might
  // match a stored kind. Unlike setExtValue, it does not throw.
  stub->removeExt(0x50000);
  EXPECT_EQ(stub->flags() & OdDbStub::kExtKinds, OdUInt32(OdDbStub::kExtPaging));
  EXPECT_EQ(stub->extValue(OdDbStub::kExtPaging), &values[2]);

  stub->setExtValue(OdDbStub::kExtAssociated, &values[1]); // freed by freeStub as a chain
  factory->freeStub(stub);
  // Freeing a null stub is allowed and does nothing.
  factory->freeStub(nullptr);
  factory->release();
}

TEST(DbObjectId, RedirectionEqualsItsTargetOnlyAcrossDatabases) {
  const DbObjectsScope scope;
  OdDbDatabasePtr host = DbObjectsScope::newDatabase();
  OdDbDatabasePtr xref = DbObjectsScope::newDatabase();
  const OdDbObjectId target = addNew(xref);
  // Passing true creates the stub when the handle is unknown. It has no object of its own, so
  // whatever it opens must come from the target.
  const OdDbObjectId redirected = host->getObjectIdByHandle(0x500, true);
  redirected.stub()->setFlags(OdDbStub::kRedirected);
  // A working redirection needs both parts, the flag and the associated stub. The flag alone
  // behaves as a null id, and the stub alone is not followed.
  redirected.stub()->setAssociatedStub(target.stub());
  const OdDbObjectId local = addNew(host);

  EXPECT_TRUE(redirected == target);
  EXPECT_TRUE(target == redirected);
  EXPECT_FALSE(redirected != target);
  // database() follows the redirection to the target's side, while ownDatabase() stays with the
  // database that holds the redirecting stub.
  EXPECT_EQ(redirected.database(), xref.get());
  EXPECT_EQ(redirected.ownDatabase(), host.get());
  EXPECT_EQ(redirected.getHandle(), target.getHandle());
  EXPECT_EQ(redirected.resolveRedirection(), target);
  // Neither id sorts before the other, so the ordering agrees with operator== and a sorted
  // container treats the two as one key.
  EXPECT_FALSE(redirected < target || target < redirected);

  // Within one database a redirection is a stub of its own.
  const OdDbObjectId sameDb = host->getObjectIdByHandle(0x600, true);
  // Same setup as above, but the target lies in the same database, and that alone makes the
  // comparison fail.
  sameDb.stub()->setFlags(OdDbStub::kRedirected);
  sameDb.stub()->setAssociatedStub(local.stub());
  EXPECT_FALSE(sameDb == local);
  EXPECT_TRUE(sameDb != local);

  OdDbObjectPtr opened = redirected.openObjectOrNull();
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened->objectId(), target);
  // The id comparison above would also hold for the redirecting stub, since the two are equal.
  // Comparing stubs proves that the object carries the target's own stub.
  EXPECT_EQ(opened->objectId().stub(), target.stub());
}

TEST(DbObjectId, GraphicsStubQueriesReadTheStub) {
  const DbObjectsScope scope;
  OdDbDatabasePtr host = DbObjectsScope::newDatabase();
  OdDbDatabasePtr xref = DbObjectsScope::newDatabase();
  const OdDbObjectId target = addNew(xref);
  const OdDbObjectId owned = addNew(host);
  const OdDbObjectId redirected = host->getObjectIdByHandle(0x500, true);
  // The target is set without the flag on purpose, so that the query can be tried before and after
  // the flag is added.
  redirected.stub()->setAssociatedStub(target.stub());
  owned.stub()->setOwner(redirected);

  // The graphics functions reach stubs through one globally installed query object, so the test
  // has to remove it again before it ends.
  oddbInstallGsStubQueries();
  EXPECT_EQ(odgsStubQueries(), &oddbGsStubQueries());
  // The owner is returned as stored: the redirecting stub itself, not the target behind it.
  EXPECT_EQ(odgsStubOwner(owned.stub()), redirected.stub());
  EXPECT_EQ(odgsStubDatabase(owned.stub()), host.get());
  EXPECT_EQ(odgsStubDatabase(target.stub()), xref.get());
  EXPECT_EQ(odgsRedirectedStub(redirected.stub()), nullptr); // not flagged yet
  redirected.stub()->setFlags(OdDbStub::kRedirected);
  EXPECT_EQ(odgsRedirectedStub(redirected.stub()), target.stub());

  // The graphics side has its own constant for this flag, and the check on the database's constant
  // shows that both reach the same stub bit.
  odgsSetStubFlags(target.stub(), OdGsStubQueries::kNoLock);
  EXPECT_TRUE(target.stub()->hasFlag(OdDbStub::kNoLock));
  EXPECT_EQ(odgsStubFlags(target.stub()), target.stub()->flags());
  odgsClearStubFlags(target.stub(), OdGsStubQueries::kNoLock);
  EXPECT_FALSE(target.stub()->hasFlag(OdDbStub::kNoLock));

  oddbRemoveGsStubQueries();
  EXPECT_EQ(odgsStubQueries(), nullptr);
  // The stub is flagged and has a target by now, so the null answer comes only from there being no
  // installed queries.
  EXPECT_EQ(odgsRedirectedStub(redirected.stub()), nullptr);
}

// The stub has handle 0x77 and belongs to host, yet the id reports neither: a redirection is
// judged by its target, and with none it opens like a null id.
TEST(DbObjectId, RedirectionWithoutTargetIsNull) {
  const DbObjectsScope scope;
  OdDbDatabasePtr host = DbObjectsScope::newDatabase();
  const OdDbObjectId redirected = host->getObjectIdByHandle(0x77, true);
  redirected.stub()->setFlags(OdDbStub::kRedirected);
  EXPECT_EQ(redirected.database(), nullptr);
  EXPECT_TRUE(redirected.getHandle().isNull());
  OdDbObjectPtr result;
  EXPECT_EQ(redirected.openObjectWithResult(result), eNullObjectId);
}

TEST(DbObjectId, OpenResultCodes) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbObjectPtr result;

  {
    SCOPED_TRACE("erased object");
    TestObjectPtr object;
    const OdDbObjectId id = addNew(db, &object);
    // The erased mark sits on the stub while the object stays in memory, which is why an open with
    // openErased can still return it.
    id.stub()->setFlags(OdDbStub::kErased);
    object.release();
    result = TestObject::create();
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForRead), eObjectWasErased);
    EXPECT_TRUE(result.isNull());
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForRead, /*openErased=*/true), eOk);
    ASSERT_FALSE(result.isNull());
    EXPECT_TRUE(OdDbObjectImpl::getImpl(result)->hasFlag(OdDbObjectImpl::kErasedAtOpen));
    result.release();
  }
  {
    SCOPED_TRACE("permanently erased stub");
    const OdDbObjectId id = addNew(db);
    // This stub still has its object, so the refusal rests on the flag alone.
    id.stub()->setFlags(OdDbStub::kPermanentlyErased);
    EXPECT_EQ(id.openObjectWithResult(result), eObjectWasErased);
    EXPECT_EQ(codeOf([&] { id.openObjectOrThrow(OdDb::kForWrite); }), eObjectWasErased);
  }
  {
    SCOPED_TRACE("stub without object");
    const OdDbObjectId id = db->getObjectIdByHandle(0x900, true);
    // A plain open gives the same code for an erased object and for a stub that never had one.
    // Asking with openErased tells them apart, and after both opens the stub is marked permanently
    // erased.
    EXPECT_EQ(id.openObjectWithResult(result), eObjectWasErased);
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForRead, true), eObjectWasPermanentlyErased);
    EXPECT_TRUE(id.stub()->hasFlag(OdDbStub::kPermanentlyErased));
  }
  {
    SCOPED_TRACE("notifying and undoing objects");
    TestObjectPtr object;
    const OdDbObjectId id = addNew(db, &object);
    OdDbObjectImpl* impl = object->impl();
    // While an object is notifying, opens for write and for notify are refused but reading still
    // works. The flag is set directly, so no real notification has to run.
    impl->setFlags(OdDbObjectImpl::kNotifying);
    result = TestObject::create();
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForWrite), eWasNotifying);
    EXPECT_TRUE(result.isNull());
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForNotify), eWasNotifying);
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForRead), eOk);
    result.release();
    impl->clearFlags(OdDbObjectImpl::kNotifying);

    impl->setFlags(OdDbObjectImpl::kUndoing);
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForWrite), eWasOpenForUndo);
    // Being in a transaction lifts the undo refusal: with both flags set, the same open for write
    // succeeds.
    impl->setFlags(OdDbObjectImpl::kInTransaction);
    EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForWrite), eOk);
    result.release();
    impl->clearFlags(OdDbObjectImpl::kUndoing | OdDbObjectImpl::kInTransaction);
  }
  {
    SCOPED_TRACE("the object's open hook refuses");
    struct Refusing : TestObject {
      // The code returned by this hook must reach the caller of openObjectWithResult unchanged,
      // with the result left null.
      OdResult subOpen(OdDb::OpenMode) override { return eInvalidOpenState; }
    };
    // The attach tag makes the pointer take over the reference that came with new; adding another
    // would leave the object with one too many.
    OdSmartPtr<TestObject> refusing(new Refusing, kOdRxObjAttach);
    const OdDbObjectId refusingId = db->addObject(refusing);
    refusing.release();
    EXPECT_EQ(refusingId.openObjectWithResult(result), eInvalidOpenState);
    EXPECT_TRUE(result.isNull());
  }
}

TEST(DbObjectId, DeferredObjectIsResolvedAtFirstOpen) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = db->getObjectIdByHandle(0x300, true);
  TestObjectPtr loaded = TestObject::create();
  OdDbObjectImpl* impl = loaded->impl();
  // The object never goes through addObject, so its id, database and closed state are filled in by
  // hand before the stub can hand it out.
  impl->m_id = id;
  impl->m_pDatabase = db.get();
  impl->setOpenMode(OdDb::kNotOpen);

  // Stands in for the file loader: yields the object when asked for the object protocol.
  struct Resolver : OdRxObject {
    OdRxObjectPtr m_object;
    OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
      if (protocolClass == OdDbObject::classDescriptor())
        return m_object;
      return OdRxObject::queryProtocol(protocolClass);
    }
  };
  OdSmartPtr<Resolver> resolver = makeCounted<Resolver>();
  resolver->m_object = loaded.get();
  // The stub holds the resolver in the place of the object, and kLoadPending tells the open that
  // it must ask for the real one first. Until then the id already counts as valid and not erased.
  id.stub()->setObject(resolver);
  id.stub()->setFlags(OdDbStub::kLoadPending);
  EXPECT_TRUE(id.isLoadPending());
  EXPECT_TRUE(id.isValid());
  EXPECT_FALSE(id.isErased());

  OdDbObjectPtr opened = id.openObjectOrThrow(OdDb::kForRead);
  EXPECT_EQ(opened.get(), loaded.get());
  EXPECT_EQ(id.stub()->object(), loaded.get()); // the resolver gave way to its object
  // Only the local pointer is left, which shows that the stub dropped its reference when it
  // swapped in the loaded object.
  EXPECT_EQ(resolver->getReferenceCount(), 1);
  EXPECT_EQ(impl->openMode(), OdDb::kForRead);
  opened.release();
  resolver->m_object.release();
}

TEST(DbObjectId, OpeningAddsModeBitsAndRecordsTheEraseState) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addNew(db);
  OdDbObjectPtr reader = id.openObjectOrThrow(OdDb::kForRead);
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(reader);
  EXPECT_EQ(impl->openMode(), OdDb::kForRead);
  EXPECT_FALSE(impl->hasFlag(OdDbObjectImpl::kErasedAtOpen));
  {
    OdDbObjectPtr notifier = id.openObjectOrThrow(OdDb::kForNotify);
    EXPECT_EQ(notifier.get(), reader.get());
    // Opening for notify on top of the read adds bits to the flags already there, so the whole
    // mask must be present. The reported mode is then kForWrite.
    EXPECT_EQ(impl->flags() & 0x5400u, 0x5400u);
    EXPECT_EQ(impl->openMode(), OdDb::kForWrite);
  }
  // The mode stays at the highest one asked for until the last outside pointer goes; the reader,
  // opened only for read, sees the object open for write until then.
  EXPECT_EQ(impl->openMode(), OdDb::kForWrite); // the inner release did not close
  reader.release();
  EXPECT_EQ(impl->openMode(), OdDb::kNotOpen);
}

TEST(DbObjectId, SharedReadModeHandsOutOnlyKeptObjects) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId kept = addNew(db);
  const OdDbObjectId other = addNew(db);
  // The temporary pointer lives to the end of this statement, so the object is still open for read
  // when keepOpenForRead() is called. This must happen before the mode changes below, since
  // opening an object not yet kept fails afterwards.
  kept.openObjectOrThrow(OdDb::kForRead)->id()->keepOpenForRead();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  dbImpl->m_threadingMode = 2;
  dbImpl->setHoldObjects(true);

  OdDbObjectPtr result;
  EXPECT_EQ(kept.openObjectWithResult(result, OdDb::kForWrite), eOk);
  EXPECT_EQ(OdDbObjectImpl::getImpl(result)->openMode(), OdDb::kForRead); // no open step
  result.release();
  // In this mode openObjectOrNull throws as well, so a caller cannot rely on a null result for an
  // object that is not kept.
  EXPECT_EQ(codeOf([&] { other.openObjectOrNull(); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { other.openObjectOrThrow(); }), eWrongObjectType);

  // The normal mode returns first, and only then is the extra hold on the kept object given up.
  dbImpl->setHoldObjects(false);
  dbImpl->m_threadingMode = 0;
  kept.stub()->releaseKeptOpen();
}

// The database's objects locked as while several threads read them: mode 1, a pool of stub locks.
OdDbDatabaseImpl* lockedMode(const OdDbDatabasePtr& db) {
  // Callers still have to raise the thread count for locks to be taken, and set m_threadingMode
  // back to 0 themselves. A key's bucket is its address shifted right by 4, modulo the 97 set
  // here.
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  dbImpl->m_threadingMode = 1;
  dbImpl->mutexPool().buckets().resize(97);
  return dbImpl;
}

TEST(DbObjectId, LockedModeKeepsReadObjectsOpen) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addNew(db);
  OdDbDatabaseImpl* dbImpl = lockedMode(db);
  const ThreadCountScope threads(2);

  // Opening for read in this mode also marks the stub as kept open and takes an extra reference,
  // so the object stays open for read after the reader lets go.
  OdDbObjectPtr reader = id.openObjectOrThrow(OdDb::kForRead);
  EXPECT_TRUE(id.stub()->hasFlag(OdDbStub::kKeptOpenForRead));
  EXPECT_EQ(reader->getReferenceCount(), 3); // holder, stub, kept open
  reader.release();
  EXPECT_EQ(OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(id.stub()->object()))->openMode(),
            OdDb::kForRead);
  // The pool holds no entry once the open is done.
  EXPECT_EQ(dbImpl->mutexPool().usedBucketCount(), 0u);

  // Opening for write ends the kept state and drops its reference, so the count falls from 3 to 2:
  // the holder and the stub.
  OdDbObjectPtr writer = id.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kKeptOpenForRead));
  EXPECT_EQ(writer->getReferenceCount(), 2);
  writer.release();
  dbImpl->m_threadingMode = 0;
}

// The records every regeneration thread opens (layers, linetypes, styles) are kept open for read:
// releasing one that stays held by others takes no lock, so a thread holding the stub's lock
// does not stop the others; the last releases still go through the lock and close nothing kept.
TEST(DbObjectId, LockedModeReleasesOfAHeldKeptObjectTakeNoLock) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addNew(db);
  OdDbDatabaseImpl* dbImpl = lockedMode(db);
  const ThreadCountScope threads(3);

  OdDbObjectPtr reader = id.openObjectOrThrow(OdDb::kForRead);
  ASSERT_EQ(reader->getReferenceCount(), 3); // holder, stub, kept open
  std::atomic<int> done{0};
  // An optional lets the lock be dropped in the middle of the test, before the workers are joined.
  std::optional<OdStubMutexLock> lock;
  lock.emplace(id.stub(), dbImpl);
  ASSERT_TRUE(lock->isLocked());
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([&] {
      // Each pass opens and releases, so the open of an object already kept must do without the
      // lock too, or the first pass would block.
      for (int i = 0; i < 1000; ++i)
        id.openObjectOrThrow(OdDb::kForRead).release();
      ++done;
    });
  // The workers never wait for the lock held here; 20 s is a hang, not a slow machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polling with a deadline turns a blocked worker into a failed check instead of a test that
  // never ends.
  while (done.load() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(done.load(), 2);
  // The lock must go before the joins; if a worker did wait for it, joining first would hang for
  // good.
  lock.reset();
  for (std::thread& worker : workers)
    worker.join();
  // The 2000 opens and releases of the two workers must balance out exactly, back to the count
  // from before they started.
  EXPECT_EQ(reader->getReferenceCount(), 3);
  reader.release();
  // The reader is gone, so the object is reached through the stub, whose reference keeps this raw
  // pointer valid for the rest of the test.
  const OdDbObjectImpl* impl =
      OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(id.stub()->object()));
  EXPECT_EQ(impl->openMode(), OdDb::kForRead);
  OdDbObjectPtr writer = id.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_EQ(writer->getReferenceCount(), 2);
  writer.release();
  // The write open has ended the keeping, so this release closes the object fully, unlike the
  // reader's release above.
  EXPECT_EQ(impl->openMode(), OdDb::kNotOpen);
  dbImpl->m_threadingMode = 0;
}

TEST(DbObjectId, ErrorWithIdDescribesTheHandle) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  // The handle appears in upper-case hex without a prefix, so 0x1A2B becomes (1A2B); a null id is
  // shown as (0).
  const OdDbObjectId id = db->getObjectIdByHandle(0x1A2B, true);
  const OdError_WithId error(eNotOpenedForWrite, id);
  EXPECT_EQ(error.code(), eNotOpenedForWrite);
  EXPECT_EQ(error.objectId(), id);
  EXPECT_EQ(error.description(), OdString(u"Not opened for write object: (1A2B)"));
  const OdError_WithId nullError(eNullObjectId, OdDbObjectId());
  EXPECT_EQ(nullError.description(), OdString(u"Null object Id object: (0)"));
}

TEST(DbObjectId, FreeingAStubLeavesAHeldObjectAliveAndNonResident) {
  const DbObjectsScope scope;
  OdDbStubExtFactory* factory = oddbCreateStubFactory();
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbStub* stub = factory->newStub(0x10, db.get());
  TestObjectPtr object = TestObject::create();
  stub->bindObject(object);
  // The open state is set directly, so the stub is freed while its object is open for read and
  // still held here.
  object->impl()->setOpenMode(OdDb::kNotOpen);
  object->impl()->setOpenMode(OdDb::kForRead);
  // One reference is the local pointer, the other was taken by bindObject.
  ASSERT_EQ(object->getReferenceCount(), 2);

  factory->freeStub(stub);
  EXPECT_EQ(object->getReferenceCount(), 1); // exactly the stub's reference went
  // Freeing the stub also clears the object's link back to it and to the database, so the
  // surviving object does not point at freed memory.
  EXPECT_TRUE(object->objectId().isNull());
  EXPECT_EQ(object->database(), nullptr);
  EXPECT_FALSE(object->isInDatabase());
  EXPECT_EQ(object->value(), 0);
  object.release();
  factory->release();
}

TEST(DbObjectId, FreeingAStubReleasesItsOnlyObject) {
  const DbObjectsScope scope;
  // Declared first because it must outlive the reactor, which writes to it when the object is
  // destroyed.
  std::vector<std::string> log;
  OdDbStubExtFactory* factory = oddbCreateStubFactory();
  OdDbStub* stub = factory->newStub(0x11, nullptr);
  {
    TestObjectPtr object = TestObject::create();
    object->addReactor(makeCounted<RecordingReactor>(log, "T"));
    stub->bindObject(object);
  }
  factory->freeStub(stub);
  EXPECT_EQ(log, std::vector<std::string>{"T.goodbye"});
  factory->release();
}

TEST(DbObjectId, MutexPoolHashesKeysIntoBuckets) {
  OdMutexPool pool;
  pool.buckets().resize(97);
  // The keys are used only as addresses. The 16-byte alignment makes each step of 16 bytes raise
  // the shifted address by exactly one.
  alignas(16) static char keys[2 * 97 * 16];
  const void* first = &keys[0];
  // Byte 1552 lies 97 blocks after the first, and adding 97 does not change the remainder modulo
  // 97, so two different keys share a bucket.
  const void* sameBucket = &keys[97 * 16]; // (address >> 4) differs by 97
  const std::size_t index = (reinterpret_cast<std::uintptr_t>(first) >> 4) % 97;

  // One thread: the pool hands out nothing.
  EXPECT_EQ(pool.acquireMutex(first), nullptr);

  const ThreadCountScope threads(2);
  EXPECT_EQ(pool.acquireMutex(nullptr), nullptr);
  OdMutex* a = pool.acquireMutex(first);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool.acquireMutex(first), a); // second use, same section
  OdMutex* b = pool.acquireMutex(sameBucket);
  EXPECT_NE(b, a);
  EXPECT_EQ(pool.usedBucketCount(), 1u);
  // Three requests for two keys give two entries: a repeated key raises its entry's use count
  // rather than adding an entry.
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_nEntryCount, 2u);
  {
    OdMutexAutoLock outer(*a);
    // The same thread takes the same mutex twice; with one that is not recursive this line would
    // block forever.
    OdMutexAutoLock inner(*a); // recursive, as critical sections are
  }

  // Byte 5 is in the same 16-byte block as the first key and so hashes to the same bucket, but
  // entries match on the exact address.
  pool.releaseMutex(&keys[5]); // never acquired: nothing changes
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_nEntryCount, 2u);
  // The first key was requested twice, so this release only lowers its use count; the next one
  // removes the entry.
  pool.releaseMutex(first);
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_nEntryCount, 2u);
  pool.releaseMutex(first);
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_nEntryCount, 1u);
  pool.releaseMutex(sameBucket);
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_pHead, nullptr);
  EXPECT_EQ(pool.usedBucketCount(), 0u);

  // Dropping to one thread clears the pool at the next request.
  pool.acquireMutex(first);
  odThreadsCounter().store(1);
  EXPECT_EQ(pool.acquireMutex(first), nullptr);
  EXPECT_EQ(pool.usedBucketCount(), 0u);
  EXPECT_EQ(pool.buckets()[OdUInt32(index)].m_pHead, nullptr);
}

// Three conditions must hold together for a lock: threading mode 1, more than one thread, and no
// kNoLock flag on the stub. The blocks change them one at a time, so each refusal has one cause.
TEST(DbObjectId, StubMutexLockEngagesOnlyInLockedMode) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  dbImpl->mutexPool().buckets().resize(97);
  // The stub has no object, and none is needed, since the lock belongs to the stub.
  const OdDbObjectId id = db->getObjectIdByHandle(0x40, true);
  {
    const OdStubMutexLock lock(id.stub(), dbImpl);
    EXPECT_FALSE(lock.isLocked()); // mode 0
  }
  dbImpl->m_threadingMode = 1;
  {
    const OdStubMutexLock lock(id.stub(), dbImpl);
    EXPECT_FALSE(lock.isLocked()); // one thread
  }
  const ThreadCountScope threads(3);
  {
    const OdStubMutexLock lock(id.stub(), dbImpl);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(dbImpl->mutexPool().usedBucketCount(), 1u);
  }
  // The lock's destructor gave its pool entry back, so the pool is empty again once the block
  // ends.
  EXPECT_EQ(dbImpl->mutexPool().usedBucketCount(), 0u);
  id.stub()->setFlags(OdDbStub::kNoLock);
  {
    const OdStubMutexLock lock(id.stub(), dbImpl);
    EXPECT_FALSE(lock.isLocked());
  }
  dbImpl->m_threadingMode = 0;
}

} // namespace
