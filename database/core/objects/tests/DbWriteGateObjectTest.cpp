/*
 * Checks what happens when a database object passes requireOpenForWrite before a change: the
 * refusal, the notifications, joining a transaction and the undo records. Tests reach the gate
 * through setValue or call it directly with its two switches, for a full undo record and for the
 * modified mark. They then read the levels and flags of the implementation and the record counts
 * of the undo filer. Objects are added and closed first, then opened again, so that the effects
 * seen belong to the write under test. Undo tests need recording switched on as well as an undo
 * step started.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobjects_test;
using Log = std::vector<std::string>;

// The local pointer goes away on return, which closes the object; the caller gets its id and
// decides how to open it.
OdDbObjectId addClosed(OdDbDatabase* database) {
  TestObjectPtr object = TestObject::create();
  return database->addObject(object);
}

// Throws when the object cannot be opened, so a test stops there instead of going on with a null
// pointer.
TestObjectPtr openForWrite(const OdDbObjectId& id) {
  return TestObjectPtr(id.openObjectOrThrow(OdDb::kForWrite));
}

// Lets the database record undo and starts an undo step.
void startUndo(OdDbDatabase* database) {
  // Both calls are needed: recording is suspended in a new database, and switching it on records
  // nothing until a step is started.
  database->suspendUndoRecording(false);
  database->startUndoRecord();
}

TEST(WriteGate, RefusesObjectsNotOpenForWrite) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr reader(id.openObjectOrThrow(OdDb::kForRead));
  // Caught by hand rather than with codeOf, because the object id and the text of the error are
  // compared too.
  try {
    reader->requireOpenForWrite();
    ADD_FAILURE() << "no error";
  } catch (const OdError_WithId& error) {
    EXPECT_EQ(error.code(), eNotOpenedForWrite);
    EXPECT_EQ(error.objectId(), id);
    EXPECT_EQ(error.description(),
              OdString(u"Not opened for write object: (") + id.getHandle().toHexString() + u")");
  }
  // The refused request leaves no modified mark behind.
  EXPECT_FALSE(reader->isAnyModified());
}

TEST(WriteGate, NonResidentObjectPassesUnmarked) {
  Log log;
  TestObjectPtr object = TestObject::create();
  // Clears any mark the new object may carry, so the check below sees the effect of setValue
  // alone.
  object->impl()->setModified(false);
  object->addReactor(makeCounted<RecordingReactor>(log, "T"));
  object->setValue(1);
  EXPECT_FALSE(object->isAnyModified());
  EXPECT_TRUE(log.empty());
}

TEST(WriteGate, FirstModificationNotifiesDatabaseThenObjectReactors) {
  const DbObjectsScope scope;
  Log log;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  db->addReactor(makeCounted<RecordingDbReactor>(log));
  TestObjectPtr persistent = TestObject::create();
  persistent->m_pLog = &log;
  const OdDbObjectId persistentId = db->addObject(persistent);
  // Closes the persistent reactor, so that it is not held open when a notification has to reach
  // it.
  persistent.release();
  const OdDbObjectId id = addClosed(db);
  {
    // Attaching reactors is itself a change, so it gets a scope of its own; the object closes at
    // its end and the next open starts unmodified.
    TestObjectPtr object = openForWrite(id);
    object->addReactor(makeCounted<RecordingReactor>(log, "T"));
    object->addPersistentReactor(persistentId);
  }
  // Drops the lines written during the setup.
  log.clear();

  TestObjectPtr object = openForWrite(id);
  // Passing the gate without the modified mark tells nobody, and it does not use up the first
  // notification either.
  object->requireOpenForWrite(true, /*markModified=*/false);
  EXPECT_TRUE(log.empty());
  object->setValue(1);
  // A second write under the same open adds no lines, so the log holds one set of three.
  object->setValue(2);
  // The database reactor comes first, then the transient reactor, then the persistent one.
  EXPECT_EQ(log, (Log{"D.objectOpenedForModify", "T.openedForModify", "P.openedForModify"}));
  EXPECT_TRUE(object->isAnyModified());
}

TEST(WriteGate, ObjectJoinsTheOpenTransaction) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  db->startTransaction();
  {
    // Undo recording is suspended: the object is still marked and joins.
    TestObjectPtr object = openForWrite(id);
    // -1 means that the object has joined no transaction yet, although one is open.
    EXPECT_EQ(object->impl()->m_nTransactionLevel, -1);
    object->setValue(1);
    EXPECT_TRUE(object->impl()->hasFlag(OdDbObjectImpl::kInTransaction));
    EXPECT_EQ(object->impl()->m_nTransactionLevel, 1);
    EXPECT_TRUE(object->isAnyModified());
    ASSERT_NE(dbImpl->transactionHead(), nullptr);
    EXPECT_EQ(dbImpl->transactionHead()->m_pObject.get(), object.get());
    // Head and tail being equal shows a list of one entry.
    EXPECT_EQ(dbImpl->transactionTail(), dbImpl->transactionHead());
    object->setValue(2); // joined already at this depth
    // A second write at the same depth adds no older entry behind the head.
    EXPECT_EQ(dbImpl->transactionHead()->m_pOlder, nullptr);
    // Without the modified mark nothing joins.
    db->startTransaction();
    object->requireOpenForWrite(true, /*markModified=*/false);
    EXPECT_EQ(object->impl()->m_nTransactionLevel, 1);
    // A marked write at depth 2 raises the object's level from 1 to 2.
    object->setValue(3);
    EXPECT_EQ(object->impl()->m_nTransactionLevel, 2);
    db->endTransaction();
  }
  db->endTransaction();
  // Once the outermost transaction has ended, the list is empty again.
  EXPECT_EQ(dbImpl->transactionHead(), nullptr);
}

TEST(WriteGate, RecordsTheFullStateOncePerDepth) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  startUndo(db);
  const OdDbObjectId id = addClosed(db);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  // Adding the object belongs to the step opened by startUndo; a second step keeps it apart from
  // the writes counted below.
  db->startUndoRecord();
  OdDbUndoFiler* undo = dbImpl->m_pUndoFiler.get();
  ASSERT_NE(undo, nullptr);
  // The counts below are relative to this, so what the setup recorded does not matter.
  const OdUInt32 before = undo->pendingRecordCount();

  TestObjectPtr object = openForWrite(id);
  object->setValue(1);
  // Level 0 is the depth with no transaction open, as opposed to -1 for an object without a full
  // record.
  EXPECT_EQ(object->impl()->m_nUndoLevel, 0);
  EXPECT_EQ(undo->pendingRecordCount(), before + 1);
  object->setValue(2);
  EXPECT_EQ(undo->pendingRecordCount(), before + 1);
  EXPECT_FALSE(dbImpl->isStateFlag(OdDbDatabaseImpl::kPartialUndo));

  // Changed links make the next write record again, and clear the mark.
  dbImpl->setLinksChanged();
  object->setValue(3);
  EXPECT_EQ(undo->pendingRecordCount(), before + 2);
  EXPECT_FALSE(dbImpl->isStateFlag(OdDbDatabaseImpl::kLinksChanged));

  // The object's own suspension records no change: the snapshot taken for the step gives its
  // difference now, followed by an image of the state it leads to, so that no later difference
  // spans the unrecorded change.
  object->suspendUndoRecording(true);
  dbImpl->setLinksChanged();
  object->setValue(4);
  // Two records more than the before + 2 reached above: the difference and the image.
  EXPECT_EQ(undo->pendingRecordCount(), before + 4);
  // The snapshot was used up when its difference was written, so none is left waiting.
  EXPECT_EQ(undo->pendingSnapshotCount(), 0u);
  object->setValue(5);
  EXPECT_EQ(undo->pendingRecordCount(), before + 4) << "the image follows the first only";
  object->suspendUndoRecording(false);
}

TEST(WriteGate, PartialRecordIsLeftToTheCaller) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  startUndo(db);
  const OdDbObjectId id = addClosed(db);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  db->startUndoRecord();

  TestObjectPtr object = openForWrite(id);
  // Passes the gate but declines the full record, which leaves the database marked as waiting for
  // a partial one.
  object->requireOpenForWrite(/*recordFullUndo=*/false, true);
  EXPECT_TRUE(dbImpl->isStateFlag(OdDbDatabaseImpl::kPartialUndo));
  EXPECT_EQ(object->impl()->m_nUndoLevel, -1); // no full record yet
  // While that mark stands, the caller gets a filer to write its own record to.
  EXPECT_NE(object->undoFiler(), nullptr);

  // A later request for the full record replaces the partial one: the mark goes away and undoFiler
  // gives null.
  object->requireOpenForWrite(true, true);
  EXPECT_FALSE(dbImpl->isStateFlag(OdDbDatabaseImpl::kPartialUndo));
  EXPECT_EQ(object->undoFiler(), nullptr);
  object->downgradeToRead();
  // With read access undoFiler throws rather than giving null.
  EXPECT_EQ(codeOf([&] { object->undoFiler(); }), eNotOpenedForWrite);
}

TEST(WriteGate, NothingIsRecordedBeforeTheFirstUndoStep) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  // Recording is allowed here, but startUndoRecord is left out on purpose.
  db->suspendUndoRecording(false);
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr object = openForWrite(id);
  object->setValue(1);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  // Either no undo filer exists yet or it holds no records; both count as nothing recorded.
  EXPECT_TRUE(dbImpl->m_pUndoFiler.isNull() || dbImpl->m_pUndoFiler->pendingRecordCount() == 0);
  EXPECT_EQ(object->impl()->m_nUndoLevel, -1);
}

} // namespace
