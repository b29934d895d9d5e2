/*
 * Checks that an id mapping keeps its entries on the stubs of the key objects, as flag bits plus
 * an associated stub for the value. The tests assign, look up and remove pairs, then read the
 * stubs directly and walk the mapping to see which keys it visits and in what order. Since the
 * stubs outlive the mapping, its end has to clear them, which is tested too. In each test the
 * engine scope comes first, so the databases and mappings are destroyed before the engine stops.
 */
#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/tests/DbEngineScope.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The four stub flag bits that belong to a mapping; the expected values below show how they
// combine.
constexpr OdUInt32 kMappingBits = 0x0F000000;

// The pointer takes over the reference from new, so the caller holds the only one.
OdDbDatabasePtr newDatabase() {
  return OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
}

// Some objects of a database to map.
std::vector<OdDbObjectId> addObjects(OdDbDatabase* database, int count) {
  // Ids are returned in the order of adding, which the order checks below rely on.
  std::vector<OdDbObjectId> ids;
  for (int i = 0; i < count; ++i)
    ids.push_back(database->addObject(OdDbXrecord::createObject()));
  return ids;
}

// The stubs of the database that carry any of the mapping's bits or its value kind.
int stubsWithMappingTraces(OdDbDatabase* database) {
  int count = 0;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next()) {
    // A stub counts once, whether it carries a bit, the value kind or both.
    if (it.stub()->hasFlag(kMappingBits | OdDbStub::kExtAssociated))
      ++count;
  }
  return count;
}

// Lists the keys as the iterator visits them. The one pair is filled anew at each step, and
// removed keys do not appear.
std::vector<OdDbObjectId> walk(OdDbIdMapping& mapping) {
  std::vector<OdDbObjectId> keys;
  OdDbIdPair pair;
  for (OdDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next()) {
    it->getPair(pair);
    keys.push_back(pair.key());
  }
  return keys;
}

TEST(DbIdMapping, EntriesLiveOnTheKeyStubs) {
  const DbEngineScope engine;
  const OdDbDatabasePtr source = newDatabase();
  const OdDbDatabasePtr destination = newDatabase();
  const std::vector<OdDbObjectId> keys = addObjects(source, 3);
  const std::vector<OdDbObjectId> values = addObjects(destination, 3);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source);

  // Filled in beforehand, so that a lookup which wrote to the pair in spite of failing would be
  // seen.
  OdDbIdPair unknown(keys[0], values[2], true, true);
  EXPECT_FALSE(map->lookup(unknown));
  EXPECT_EQ(unknown.value(), values[2]) << "a failed lookup leaves the pair as it was";

  struct Row {
    bool cloned;
    bool ownerXlated;
    OdUInt32 bits;
  };
  // An entry always has 0x03000000; cloned adds 0x08000000 and a translated owner adds 0x04000000.
  // Both together give 0x0F000000.
  const Row rows[] = {{false, false, 0x03000000},
                      {true, false, 0x0B000000},
                      {false, true, 0x07000000},
                      {true, true, 0x0F000000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.cloned << row.ownerXlated);
    // The same key is assigned in every round, so bits of the previous round must go: the third
    // row expects 0x07000000 right after 0x0B000000, without the cloned bit.
    map->assign(OdDbIdPair(keys[0], values[0], row.cloned, row.ownerXlated));
    EXPECT_EQ(keys[0].stub()->flags() & kMappingBits, row.bits);
    EXPECT_EQ(keys[0].stub()->extValue(OdDbStub::kExtAssociated), values[0].stub());
    // Only the key is set, so the value and both flags checked below come from the lookup.
    OdDbIdPair pair(keys[0]);
    ASSERT_TRUE(map->lookup(pair));
    EXPECT_EQ(pair.value(), values[0]);
    EXPECT_EQ(pair.isCloned(), row.cloned);
    EXPECT_EQ(pair.isOwnerXlated(), row.ownerXlated);
  }
  EXPECT_EQ(map->keyCount(), 1u) << "a key assigned again is listed once";

  // A null value is an entry as well: queued and dropped objects look like this.
  map->assign(OdDbIdPair(keys[1], OdDbObjectId(), false, true));
  // Starts with the opposite of what was assigned, so that the lookup has to overwrite the value
  // and the flags.
  OdDbIdPair queued(keys[1], values[1], true, false);
  ASSERT_TRUE(map->lookup(queued));
  EXPECT_TRUE(queued.value().isNull());
  EXPECT_TRUE(queued.isOwnerXlated());

  // A null id has no stub to carry an entry. Assigning one throws, while lookup and remove just
  // answer false.
  EXPECT_EQ(dbErrorCodeOf([&] { map->assign(OdDbIdPair(OdDbObjectId(), values[0], true)); }),
            eNullObjectId);
  OdDbIdPair nullKey;
  EXPECT_FALSE(map->lookup(nullKey));
  EXPECT_FALSE(map->remove(OdDbObjectId()));
}

TEST(DbIdMapping, RemovedKeysStayListedAndComeBackWhenAssignedAgain) {
  const DbEngineScope engine;
  const OdDbDatabasePtr database = newDatabase();
  const std::vector<OdDbObjectId> ids = addObjects(database, 4);
  // Source and destination may be the same database. The three keys also share one value, so
  // values need not be unique.
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(database, database);
  for (int i = 0; i < 3; ++i)
    map->assign(OdDbIdPair(ids[i], ids[3], true));

  EXPECT_TRUE(map->remove(ids[1]));
  // The second removal finds no entry and reports false, although the key is still in the list.
  EXPECT_FALSE(map->remove(ids[1]));
  // Only the listed bit is left. It tells a later assignment that the key already has its place in
  // the list.
  EXPECT_EQ(ids[1].stub()->flags() & kMappingBits, OdUInt32(OdDbStub::kIdMapListed));
  EXPECT_FALSE(ids[1].stub()->hasFlag(OdDbStub::kExtAssociated));
  EXPECT_EQ(walk(*map), (std::vector<OdDbObjectId>{ids[0], ids[2]}));

  map->assign(OdDbIdPair(ids[1], ids[3], false));
  // Still 3 and not 4: the key was not listed a second time, and it is visited at its old place
  // between the others.
  EXPECT_EQ(map->keyCount(), 3u);
  EXPECT_EQ(walk(*map), (std::vector<OdDbObjectId>{ids[0], ids[1], ids[2]}))
      << "keys are visited in the order of their first assignment";

  // This includes the fourth id, which was only ever a value; removing it does nothing.
  for (const OdDbObjectId& id : ids)
    map->remove(id);
  // Three keys are still listed, but none has an entry, so the iterator is done from the start.
  // Stepping on from there throws.
  const OdDbIdMappingIterPtr it = map->newIterator();
  EXPECT_TRUE(it->done());
  EXPECT_EQ(dbErrorCodeOf([&] { it->next(); }), eOutOfRange);
}

TEST(DbIdMapping, KeyListGrowsInPagesAndKeepsTheOrder) {
  const DbEngineScope engine;
  const OdDbDatabasePtr database = newDatabase();
  // More keys than one 256-byte page holds.
  const std::vector<OdDbObjectId> ids = addObjects(database, 100);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(database, database);
  // Assigned from last to first, so the order of the keys differs from the order in which the
  // objects were added and a walk by handle would fail.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    map->assign(OdDbIdPair(*it, ids.front(), true));
  EXPECT_EQ(map->keyCount(), ids.size());
  EXPECT_EQ(walk(*map), std::vector<OdDbObjectId>(ids.rbegin(), ids.rend()));
}

TEST(DbIdMapping, ReleaseLeavesNoTraceOnEitherDatabase) {
  const DbEngineScope engine;
  const OdDbDatabasePtr source = newDatabase();
  const OdDbDatabasePtr destination = newDatabase();
  const std::vector<OdDbObjectId> keys = addObjects(source, 40);
  const std::vector<OdDbObjectId> values = addObjects(destination, 40);
  // Declared outside the block so that it outlives the local pointer to the mapping.
  OdDbIdMappingIterPtr survivor;
  {
    const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source);
    // The three flags repeat every 2, 3 and 5 keys, so within the first 30 of the 40 every
    // combination occurs: key 0 has all three, key 1 has none.
    for (std::size_t i = 0; i < keys.size(); ++i)
      map->assign(OdDbIdPair(keys[i], values[i], i % 2 == 0, i % 3 == 0, i % 5 == 0));
    // An entry removed before the release, and a value that also has a value of another kind.
    map->remove(keys[7]);
    // The stub of this key now carries two kinds of value, and the mapping may later take off only
    // its own.
    keys[8].stub()->setExtValue(0x40000, keys[9].stub());
    EXPECT_GT(stubsWithMappingTraces(source), 0);
    survivor = map->newIterator();
  }
  // The iterator holds the mapping: it still walks after its last other reference went.
  int walked = 0;
  // Starting again puts the iterator on the first key that still has an entry.
  for (survivor->start(); !survivor->done(); survivor->next())
    ++walked;
  // 40 keys were assigned and one was removed.
  EXPECT_EQ(walked, 39);
  // This was the last reference to the mapping, so its entries are cleared from the stubs here and
  // not at the end of the block.
  survivor.release();
  EXPECT_EQ(stubsWithMappingTraces(source), 0);
  EXPECT_EQ(stubsWithMappingTraces(destination), 0);
  EXPECT_EQ(keys[8].stub()->extValue(0x40000), keys[9].stub()) << "other kinds stay";
  // The test put this value there itself, so it also takes it away.
  keys[8].stub()->removeExt(0x40000);
}

TEST(DbIdMapping, PrimaryFlagIsKeptByTheMapping) {
  const DbEngineScope engine;
  const OdDbDatabasePtr database = newDatabase();
  const std::vector<OdDbObjectId> ids = addObjects(database, 2);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(database, database);
  map->assign(OdDbIdPair(ids[0], ids[1], true, false, /*primary=*/true));
  // 0x03000000 for the entry and 0x08000000 for cloned. The primary flag adds no bit, so it cannot
  // be read from the stub.
  EXPECT_EQ(ids[0].stub()->flags() & kMappingBits, 0x0B000000u);
  OdDbIdPair pair(ids[0]);
  ASSERT_TRUE(map->lookup(pair));
  EXPECT_TRUE(pair.isPrimary());
  map->assign(OdDbIdPair(ids[0], ids[1], true));
  // The pair still says primary from the first lookup, so this one has to write false into it.
  ASSERT_TRUE(map->lookup(pair));
  EXPECT_FALSE(pair.isPrimary());
}

TEST(DbIdMapping, DefaultsAndRegistration) {
  const DbEngineScope engine;
  // Asked for through the base class, but made by the implementation class: once that is
  // unregistered, the same call throws at the end of the test.
  const OdDbIdMappingPtr created = OdDbIdMapping::createObject();
  EXPECT_EQ(created->cloneContext(), OdDb::kDcDeepClone);
  EXPECT_EQ(created->duplicateRecordPolicy(), OdDb::kDrcIgnore);
  EXPECT_EQ(created->destinationDatabase(), nullptr);
  EXPECT_EQ(created->sourceDatabase(), nullptr);
  EXPECT_TRUE(created->xrefBlockId().isNull());

  const OdDbDatabasePtr source = newDatabase();
  const OdDbDatabasePtr destination = newDatabase();
  created->setSourceDatabase(source);
  // With only a source set, the destination query falls back to it; the stored destination takes
  // over as soon as there is one.
  EXPECT_EQ(created->destinationDatabase(), source.get()) << "no destination: the source";
  created->setDestinationDatabase(destination);
  EXPECT_EQ(created->destinationDatabase(), destination.get());

  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  for (const char16_t* name :
       {u"OdDbIdMapping", u"OdDbIdMappingIter", u"OdDbIdMappingImpl", u"OdDbIdMappingIterImpl"}) {
    EXPECT_FALSE(classes->getByKey(OdString(name)).isNull());
  }
  // The dictionary holds plain objects, so the entry is cast to a class to ask for its ancestry.
  const auto* implClass =
      static_cast<OdRxClass*>(classes->getByKey(OdString(u"OdDbIdMappingImpl")).get());
  EXPECT_TRUE(implClass->isDerivedFrom(
      static_cast<OdRxClass*>(classes->getByKey(OdString(u"OdDbIdMapping")).get())));

  EXPECT_EQ(dbErrorCodeOf(&OdDbIdMappingImpl::registerClass), eExtendedError);
  // Taken out by hand to see a second removal and a creation fail.
  OdDbIdMappingImpl::unregisterClass();
  EXPECT_EQ(dbErrorCodeOf(&OdDbIdMappingImpl::unregisterClass), eNotInitializedYet);
  EXPECT_EQ(dbErrorCodeOf([] { OdDbIdMapping::createObject(); }), eNotInitializedYet);
  // Registered again before the engine scope ends, so that shut-down finds the class in place.
  OdDbIdMappingImpl::registerClass();
}

} // namespace
