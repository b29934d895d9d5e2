// The list of live databases and the layer state manager of each database in a running engine.

#include "database/services/objects/OdDbDatabaseCollection.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbLayerStateManager.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/testsupport/OdTestResult.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxInit.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace dbobject_test;

class DatabaseCollection : public ::testing::Test {
protected:
  // The tests look at the engine's own collection, taken from the system registry, so scope must
  // be initialised first. The first test checks that the lookup gave an object.
  DatabaseCollection()
      : collection(OdDbDatabaseCollection::cast(
            odrxGetSystemRegistry()->getByKey(OdString(u"OdDbDatabaseCollection")).get())) {}

  // The pointers returned hold no references, so a listing keeps no database alive and is good for
  // comparing addresses only. The iterator, and the lock it holds, is gone when the function
  // returns.
  std::vector<OdRxObject*> listed() const {
    std::vector<OdRxObject*> result;
    for (OdRxIteratorPtr it = collection->newIterator(); !it->isDone(); it->advance())
      result.push_back(it->object().get());
    return result;
  }

  // Declared first and so destroyed last: the reference to the collection is dropped while the
  // engine still runs.
  DatabaseEngineScope scope;
  OdDbDatabaseCollectionPtr collection;
};

TEST_F(DatabaseCollection, ListsLiveDatabasesInCreationOrder) {
  ASSERT_FALSE(collection.isNull());
  // The running engine has already registered the class, so a second registration fails.
  EXPECT_EQ(odTestCodeOf(&OdDbDatabaseCollection::registerClass), eExtendedError);
  // Counts are compared with this starting value, so the test does not depend on how many
  // databases the engine holds already.
  const int before = collection->count();
  OdDbDatabasePtr first = scope.host().createDatabase(true, 0);
  OdDbDatabasePtr second = scope.host().createDatabase(true, 0);
  ASSERT_EQ(collection->count(), before + 2);
  std::vector<OdRxObject*> all = listed();
  EXPECT_EQ(all[all.size() - 2], first.get());
  EXPECT_EQ(all.back(), second.get());

  // The object handed out holds a reference of its own.
  OdRxObjectPtr held;
  {
    // The inner block ends the iterator, and with it the lock on the list, before the databases
    // are released below.
    OdRxIteratorPtr it = collection->newIterator();
    // The loop has no end check; it relies on the check above that the second database is in the
    // list.
    while (it->object().get() != second.get())
      it->advance();
    held = it->object();
  }
  // The two references are second and held. The list adds none of its own, which is why releasing
  // both of them destroys the database.
  EXPECT_EQ(held->getReferenceCount(), 2);
  // One reference remains in held, so the database lives on and stays listed.
  second.release();
  EXPECT_EQ(collection->count(), before + 2);
  held.release();
  // Released for good, a database leaves the list.
  all = listed();
  EXPECT_EQ(all.back(), first.get());
  EXPECT_EQ(collection->count(), before + 1);
  first.release();
  EXPECT_EQ(collection->count(), before);
}

TEST_F(DatabaseCollection, DoubleNoticeListsTwiceAndOneDestroyingRemovesBoth) {
  OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // Taken after the creation, so it already includes the entry for this database.
  const int before = collection->count();
  // The notice is sent by hand for a database already listed, and the list does not filter
  // duplicates. With a starting count of 1 it goes to 2 here and to 0 after the next notice.
  odrxGetEventImpl()->fireDatabaseCreated(database.get());
  EXPECT_EQ(collection->count(), before + 1);
  odrxGetEventImpl()->fireDatabaseWillBeDestroyed(database.get());
  // One less than the start, since the entry from the real creation goes together with the added
  // one. The database itself is still alive, so its address can be looked for below.
  EXPECT_EQ(collection->count(), before - 1);
  for (OdRxObject* listedDatabase : listed())
    EXPECT_NE(listedDatabase, database.get());
}

TEST_F(DatabaseCollection, NewCollectionIteratesNothing) {
  // A collection created directly starts empty even while the engine runs. Its iterator is at its
  // end from the start, where object gives null and advance gives false instead of throwing.
  const OdDbDatabaseCollectionPtr empty = OdDbDatabaseCollection::createObject();
  EXPECT_EQ(empty->count(), 0);
  const OdRxIteratorPtr it = empty->newIterator();
  EXPECT_TRUE(it->isDone());
  EXPECT_TRUE(it->object().isNull());
  EXPECT_FALSE(it->advance());
  EXPECT_TRUE(it->isDone());
}

#ifndef NDEBUG
// The iterator holds the list's lock, which belongs to the thread that made it.
TEST_F(DatabaseCollection, IteratorDestroyedOnAnotherThreadAsserts) {
  // The threadsafe style runs the test program again for the checked statement instead of only
  // forking, which suits a statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        OdRxIteratorPtr iterator = collection->newIterator();
        std::thread([&iterator] { iterator.release(); }).join();
      },
      "");
}
#endif

TEST(LayerStateManager, EveryDatabaseOwnsOne) {
  DatabaseEngineScope scope;
  EXPECT_EQ(OdDbLayerStateManager::classDescriptor()->name(), OdString(u"OdDbLayerStateManager"));
  EXPECT_EQ(OdDbLayerStateManagerReactor::classDescriptor()->name(),
            OdString(u"OdDbLayerStateManagerReactor"));
  // Both classes were registered when the engine started, so registering either again fails.
  EXPECT_EQ(odTestCodeOf(&OdDbLayerStateManagerReactor::registerClass), eExtendedError);
  EXPECT_EQ(odTestCodeOf(&OdDbLayerStateManager::registerClass), eExtendedError);
  // The reactor class cannot be created by name.
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"OdDbLayerStateManagerReactor")).isNull());

  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // Taken straight from the database implementation, to show that creating a database is enough to
  // make the manager.
  const OdDbLayerStateManagerPtr manager =
      OdDbDatabaseImpl::getImpl(database.get())->m_pLayerStateManager;
  ASSERT_FALSE(manager.isNull());
  EXPECT_EQ(manager->database(), database.get());
  EXPECT_TRUE(manager->name().isEmpty());
  EXPECT_EQ(manager->numReactors(), 0u);
  // Asked for its own class, the manager answers with itself and not with a separate extension
  // object.
  EXPECT_EQ(manager->queryProtocol(OdDbLayerStateManager::classDescriptor()).get(),
            static_cast<OdRxObject*>(manager.get()));
}

} // namespace
