// The draw-order table of a block: the order it gives to the block's entities, its sorted
// iterator, reordering, filing and audit, on a drawing built by hand with the test entity.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/symboltables/OdDbSortentsTableImpl.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestResult.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include "database/entities/testsupport/OdTestEntity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobject_test;

// Every helper opens what it needs afresh from an id, so a test sees the stored state and not that
// of an object it kept from before a change.
class SortentsTable : public ::testing::Test {
protected:
  // The order matters: the test entity's class must be registered before entity() creates one, and
  // the drawing is built on the database before it can hold block "B".
  void SetUp() override {
    OdTestEntity::registerClass();
    database = scope.newDatabase();
    drawing = std::make_unique<Drawing>(database.get());
    blockId = drawing->record<OdDbBlockTableRecord>(database->getBlockTableId(), u"B");
  }
  // Undoes SetUp backwards. The drawing goes before the database it was built on, and the class is
  // unregistered last, once the database that held its entities has been released.
  void TearDown() override {
    drawing.reset();
    database.release();
    OdTestEntity::unregisterClass();
  }

  OdDbBlockTableRecordPtr block(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow(mode));
  }
  // A test entity with the handle, appended to the block.
  OdDbObjectId entity(OdUInt64 handle, const OdDbObjectId& owner = OdDbObjectId()) {
    // The entity enters the database with a chosen handle before it is appended, so a test decides
    // handle order and list order separately. A null owner stands for block "B".
    const OdTestEntityPtr created = OdTestEntity::createObject();
    database->addObject(created.get(), OdDbObjectId(), OdDbHandle(handle));
    return block(owner.isNull() ? blockId : owner)->appendEntity(created.get());
  }
  // Creates the table when the block has none, even for reading. That is a change in itself: from
  // then on order() gives handle order, no longer list order.
  OdDbSortentsTablePtr table(OdDb::OpenMode mode = OdDb::kForWrite) {
    return block(blockId)->getSortentsTable(mode, /*create=*/true);
  }
  // Walks forward and passes over erased entities. With sorted false the block's own list order
  // comes back, whether or not a table exists.
  std::vector<OdUInt64> order(bool sorted = true) {
    std::vector<OdUInt64> handles;
    const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
    for (OdDbObjectIteratorPtr it = record->newIterator(true, true, sorted); !it->done();
         it->step())
      handles.push_back(it->objectId().getHandle());
    return handles;
  }
  // Gives 0 when the table holds no pair for the entity, which then draws at its own handle.
  // Calling this creates the table if it is missing.
  OdUInt64 sortHandle(const OdDbObjectId& id) {
    OdDbHandle handle;
    return table(OdDb::kForRead)->getSortHandle(id, handle) ? OdUInt64(handle) : 0;
  }

  // Declared first and so destroyed last: the members below depend on the running engine.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  std::unique_ptr<Drawing> drawing;
  OdDbObjectId blockId;
};

TEST_F(SortentsTable, ClassRegistration) {
  const OdRxClass* descriptor = OdDbSortentsTable::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"AcDbSortentsTable"));
  EXPECT_EQ(descriptor->dxfClassName(), OdString(u"SORTENTSTABLE"));
  EXPECT_EQ(descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
  // Starts at a value other than the expected 0, so the check shows that classVersion() wrote it.
  OdInt32 maintenance = 9;
  EXPECT_EQ(descriptor->classVersion(&maintenance), 20);
  EXPECT_EQ(maintenance, 0);
  EXPECT_EQ(descriptor->proxyFlags(), 0x8000u);
  EXPECT_EQ(descriptor->customFlags(), 128u);
  EXPECT_TRUE(descriptor->isDerivedFrom(OdDbObject::classDescriptor()));
  // The descriptor was found above, so the class is registered already and a second registration
  // has to fail.
  EXPECT_EQ(odTestCodeOf(&OdDbSortentsTable::registerClass), eExtendedError);
}

TEST_F(SortentsTable, WithoutPairsEntitiesDrawInHandleOrder) {
  // Appended out of handle order, to tell list order (530, 510, 520) from handle order (510, 520,
  // 530).
  for (const OdUInt64 handle : {0x530, 0x510, 0x520})
    entity(handle);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x530, 0x510, 0x520})) << "no table: list order";
  EXPECT_TRUE(block(blockId, OdDb::kForRead)->getSortentsTable().isNull());
  // Creates the table, still without pairs. Its mere presence turns the sorted walk to handle
  // order.
  const OdDbObjectId tableId = table()->objectId();
  EXPECT_FALSE(block(blockId, OdDb::kForRead)->getSortentsTable().isNull());
  EXPECT_EQ(table(OdDb::kForRead)->ownerBlockId(), blockId);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x520, 0x530}));
  EXPECT_EQ(order(/*sorted=*/false), (std::vector<OdUInt64>{0x530, 0x510, 0x520}));
  (void)tableId;
}

TEST_F(SortentsTable, SortHandlesPlaceEntitiesAfterTheOneAtThatHandle) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  const OdDbObjectId c = entity(0x530);
  const OdDbObjectId d = entity(0x540);
  {
    // Keys become 510 for A, D and C, and 520 for B. Among equal keys the entity whose own handle
    // is the key comes first, then the others in the order their pairs were set: D (540) before C
    // (530). B follows with the next key.
    const OdDbSortentsTablePtr sortents = table();
    OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(sortents);
    impl->setSortHandle(0x510, d);
    impl->setSortHandle(0x510, c);
    impl->m_indexesValid = true;
  }
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x540, 0x530, 0x520}));
  (void)a;
  (void)b;
}

TEST_F(SortentsTable, ReorderSwapsTheKeysOfTheGivenEntities) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  entity(0x530);
  OdDbObjectIdArray ids;
  ids.append(b);
  ids.append(a);
  // The keys of the listed entities, 510 and 520, are dealt out again in ascending order along the
  // list: B takes 510 and A takes 520. The third entity is not listed and keeps 530.
  table()->reorderEntities(ids);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x520, 0x510, 0x530}));
  EXPECT_EQ(sortHandle(b), 0x510u);
  EXPECT_EQ(sortHandle(a), 0x520u);

  OdDbObjectIdArray collected;
  // Collects the whole block, including the entity that has no pair.
  table(OdDb::kForRead)->collectDrawOrder(collected);
  ASSERT_EQ(collected.length(), 3u);
  EXPECT_EQ(collected[0], b);
  EXPECT_EQ(collected[1], a);

  OdDbObjectIdArray sortedIds;
  sortedIds.append(a);
  sortedIds.append(b);
  // Sorts the array in place: A, B becomes B, A, since B now has the lower key.
  table(OdDb::kForRead)->sortIdsByDrawOrder(sortedIds);
  EXPECT_EQ(sortedIds[0], b);
  EXPECT_EQ(sortedIds[1], a);
}

TEST_F(SortentsTable, ReorderKeepsEveryEntityWhenKeysAreShared) {
  // Two entities carry the key of a third: each keeps a place of its own.
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  const OdDbObjectId c = entity(0x530);
  {
    OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(table());
    impl->setSortHandle(0x510, b);
    impl->setSortHandle(0x510, c);
    impl->m_indexesValid = true;
  }
  // Pins the starting point: all three share key 510, with A first as the owner of that handle.
  ASSERT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x520, 0x530}));
  OdDbObjectIdArray ids;
  ids.append(c);
  ids.append(b);
  // Only C and B trade places. Dealing out the same key twice must not drop one of them, and A,
  // which is not listed, stays in front.
  table()->reorderEntities(ids);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x530, 0x520}));
  (void)a;
}

TEST_F(SortentsTable, ReorderRefusesEntitiesOfAnotherBlock) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  const OdDbObjectId otherBlock =
      drawing->record<OdDbBlockTableRecord>(database->getBlockTableId(), u"Other");
  // Its handle lies between those of A and B, so only its owner sets it apart.
  const OdDbObjectId stranger = entity(0x525, otherBlock);
  OdDbObjectIdArray ids;
  ids.append(b);
  // Placed after a valid id, so the test also shows that B gets no pair before the refusal.
  ids.append(stranger);
  ids.append(a);
  EXPECT_EQ(odTestCodeOf([&] { table()->reorderEntities(ids); }), eKeyNotFound);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x520})) << "nothing changed";
  // No pair was stored for B, although it precedes the stranger in the list.
  EXPECT_EQ(sortHandle(b), 0u);
}

TEST_F(SortentsTable, IteratorSeeksByKeyAndWalksBothWays) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  const OdDbObjectId c = entity(0x530);
  {
    OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(table());
    impl->setSortHandle(0x510, b); // B carries A's handle
    impl->m_indexesValid = true;
  }
  const OdDbObjectIteratorPtr it = block(blockId, OdDb::kForRead)->newIterator(true, true, true);
  ASSERT_NE(dynamic_cast<OdDbSortedEntitiesIterator*>(it.get()), nullptr);
  // The seek goes by key, not by entity. B's key is 510, and the first element with that key is A,
  // so a caller who needs B itself must step on from there.
  EXPECT_TRUE(it->seek(b));
  EXPECT_EQ(it->objectId(), a) << "the first element of B's key is A";
  EXPECT_TRUE(it->seek(c));
  EXPECT_EQ(it->objectId(), c);
  // The null id leads to the first element and still counts as found.
  EXPECT_TRUE(it->seek(OdDbObjectId()));
  EXPECT_EQ(it->objectId(), a);
  EXPECT_FALSE(it->entity().isNull());

  std::vector<OdDbObjectId> backward;
  // The first argument of start() and step() is the direction, the second whether erased entities
  // are passed over. Both calls take both, so a backward walk must pass false each time.
  for (it->start(false, true); !it->done(); it->step(false, true))
    backward.push_back(it->objectId());
  EXPECT_EQ(backward, (std::vector<OdDbObjectId>{c, b, a}));

  // Erased entities are passed over when asked.
  ASSERT_EQ(b.openObjectOrThrow(OdDb::kForWrite)->erase(true), eOk);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x510, 0x530}));
  std::vector<OdDbObjectId> all;
  // The erased B shows up only because newIterator() and step() are both told not to skip it.
  for (OdDbObjectIteratorPtr every = block(blockId, OdDb::kForRead)->newIterator(true, false, true);
       !every->done(); every->step(true, false))
    all.push_back(every->objectId());
  EXPECT_EQ(all, (std::vector<OdDbObjectId>{a, b, c}));
}

TEST_F(SortentsTable, EmptyOrderIsDoneForwardAndRefusedBackward) {
  // Creates the table, so that the sorted iterator is used on the empty block.
  table();
  const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
  EXPECT_TRUE(record->newIterator(true, true, true)->done());
  // Starting at the end needs a last element. A caller who walks backward must first know that the
  // block has entities.
  EXPECT_EQ(odTestCodeOf([&] { record->newIterator(false, true, true); }), eInvalidIndex);
}

TEST_F(SortentsTable, LiveIteratorKeepsItsOrder) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  table();
  const OdDbObjectIteratorPtr it = block(blockId, OdDb::kForRead)->newIterator(true, true, true);
  ASSERT_EQ(it->objectId(), a);
  OdDbObjectIdArray ids;
  ids.append(b);
  ids.append(a);
  // The iterator made before this call goes on with the order it began with, A then B, and does
  // not meet the entity 505 added next.
  table()->reorderEntities(ids);
  entity(0x505); // a block change empties the table's order as well
  it->step();
  EXPECT_EQ(it->objectId(), b);
  it->step();
  EXPECT_TRUE(it->done());
  // A new walk sees the new order, with the new entity at its own handle.
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x505, 0x520, 0x510}));
}

TEST_F(SortentsTable, DwgFilingKeepsPairsAndCloneFilersGetNone) {
  const OdDbObjectId a = entity(0x510);
  const OdDbObjectId b = entity(0x520);
  OdDbObjectIdArray ids;
  ids.append(b);
  ids.append(a);
  table()->reorderEntities(ids);

  const OdSmartPtr<OdDbDwgCopyFiler> filer = OdDbDwgCopyFiler::createObject(database);
  table(OdDb::kForRead)->dwgOut(filer.get());
  // Reading starts at the filer's current position, so it must go back to the beginning of what
  // dwgOut() wrote.
  filer->rewind();
  const OdDbSortentsTablePtr copy = OdDbSortentsTable::createObject();
  ASSERT_EQ(copy->dwgIn(filer.get()), eOk);
  OdDbObjectIdArray entities;
  OdArray<OdDbHandle> handles;
  copy->getPairs(entities, handles);
  ASSERT_EQ(entities.length(), 2u);
  // Pairs come back by entity, not by key: A is first although its key 520 is the higher one.
  EXPECT_EQ(entities[0], a);
  EXPECT_EQ(OdUInt64(handles[0]), 0x520u);
  EXPECT_EQ(entities[1], b);
  EXPECT_EQ(OdUInt64(handles[1]), 0x510u);

  // A deep-clone or wblock-clone filer gets the count 0 and the block id only.
  struct CloneTypeFiler : public OdDbDwgCopyFiler {
    using OdDbDwgCopyFiler::OdDbDwgCopyFiler;
    // The type reported here is what the table's filing goes by when it chooses whether to write
    // pairs.
    OdDb::FilerType filerType() const override { return m_type; }
    OdDb::FilerType m_type = OdDb::kDeepCloneFiler;
  };
  for (const OdDb::FilerType type : {OdDb::kDeepCloneFiler, OdDb::kWblockCloneFiler}) {
    const OdSmartPtr<CloneTypeFiler> cloneFiler =
        OdRxObjectImpl<CloneTypeFiler>::createObject(database.get());
    cloneFiler->m_type = type;
    table(OdDb::kForRead)->writeDwgFields(cloneFiler.get());
    // The last fields are a 4-byte count and an id of pointer size, so this steps back over
    // exactly those, 12 bytes with 8-byte pointers. Whatever was written before them need not be
    // known.
    cloneFiler->seek(static_cast<OdInt64>(cloneFiler->tell() - 4 - sizeof(void*)),
                     OdDb::kSeekFromStart);
    // The table still holds two pairs from the reordering, yet the count is 0.
    EXPECT_EQ(cloneFiler->readInt32(), 0);
    EXPECT_EQ(cloneFiler->readSoftPointerId(), blockId);
  }
}

TEST_F(SortentsTable, AuditSpreadsRunsOfEqualKeys) {
  const OdDbObjectId x = entity(0x505);
  const OdDbObjectId z = entity(0x506);
  const OdDbObjectId y = entity(0x507);
  {
    OdDbSortentsTableImpl* impl = OdDbSortentsTableImpl::getImpl(table());
    impl->setSortHandle(0x505, y); // keys 5, 5, 6
    impl->m_indexesValid = true;
  }
  {
    OdTestDbAuditInfo check;
    // Without fix mode the audit only reports: one error for the run of equal keys, with the
    // shared key as its value.
    check.setFixMode(false);
    table()->audit(&check);
    ASSERT_EQ(check.m_errors.size(), 1u);
    EXPECT_EQ(check.m_errors[0].validation, OdString(u"Duplicate keys were found"));
    EXPECT_EQ(check.m_errors[0].value, OdString(u"(505)"));
    EXPECT_EQ(check.errorsFound(), 1);
    EXPECT_EQ(sortHandle(y), 0x505u) << "nothing fixed";
  }
  OdTestDbAuditInfo fix;
  fix.setFixMode(true);
  // X keeps 505, Y moves from 505 to 506, and Z, whose key 506 is now taken, moves on to 507. Two
  // entities change but the run counts as one error. X needs no pair, since its key is its own
  // handle.
  table()->audit(&fix);
  EXPECT_EQ(fix.m_errors.size(), 1u);
  EXPECT_EQ(fix.numErrorsFixed(), 1);
  EXPECT_EQ(sortHandle(x), 0u);
  EXPECT_EQ(sortHandle(y), 0x506u);
  EXPECT_EQ(sortHandle(z), 0x507u);
  EXPECT_EQ(order(), (std::vector<OdUInt64>{0x505, 0x507, 0x506}));
}

} // namespace
