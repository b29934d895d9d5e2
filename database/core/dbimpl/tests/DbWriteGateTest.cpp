// The database side of the write gate: the undo filer on demand, the partial-undo filer, what
// the gate records per depth, and the transaction join.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dbimpl_test;

// A new database starts with recording suspended. The argument asks for the filer to be made if
// there is none, but suspension overrides it.
TEST(WriteGate, UndoFilerIsMadeOnDemandAndHiddenWhileSuspended) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);

  EXPECT_EQ(impl->undoFiler(true), nullptr);
  EXPECT_TRUE(impl->m_pUndoFiler.isNull()) << "not made while suspended";

  database->suspendUndoRecording(false);
  // Passing false only looks up, so resuming recording does not by itself make a filer.
  EXPECT_EQ(impl->undoFiler(false), nullptr);
  OdDbUndoFiler* filer = impl->undoFiler(true);
  ASSERT_NE(filer, nullptr);
  EXPECT_EQ(filer->filerType(), OdDb::kUndoFiler);
  EXPECT_EQ(filer->database(), database.get());
  EXPECT_FALSE(filer->hasUndo());
  // A repeated request gives back the same filer instead of a second one.
  EXPECT_EQ(impl->undoFiler(true), filer);

  database->suspendUndoRecording(true);
  EXPECT_EQ(impl->undoFiler(false), nullptr);
  // Suspension hides the filer without dropping it, which is why the member is read directly here.
  EXPECT_EQ(impl->m_pUndoFiler.get(), filer);
}

TEST(WriteGate, PartialUndoFilerNeedsFlagTwoAndRecording) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  EXPECT_EQ(database->partialUndoFiler(), nullptr);
  database->suspendUndoRecording(false);
  OdDbUndoFiler* filer = impl->undoFiler(true);
  // The flag is already set at this point, so clearing it below is the only change that can turn
  // the answer to null.
  ASSERT_TRUE(impl->isStateFlag(OdDbDatabaseImpl::kPartialUndo));
  EXPECT_EQ(database->partialUndoFiler(), filer);
  impl->setStateFlag2(false);
  EXPECT_EQ(database->partialUndoFiler(), nullptr);
}

TEST(WriteGate, RecordsAnObjectOncePerDepthUntilLinksChange) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);
  database->startUndoRecord();
  OdDbUndoFiler* filer = impl->undoFiler(false);
  ASSERT_NE(filer, nullptr);
  // Counts are compared with this baseline, so records made by adding the object or starting the
  // undo record do not matter.
  const OdUInt32 atStart = filer->pendingRecordCount();

  const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
  object->setValue(2);
  object->setValue(3);
  // Two writes at the same depth add one record: the first already holds the state to go back to.
  EXPECT_EQ(filer->pendingRecordCount(), atStart + 1);
  EXPECT_EQ(object->data()->m_nUndoLevel, 0);

  // Changed links make the earlier record insufficient, so the next write records again and uses
  // up the flag.
  impl->setLinksChanged();
  object->setValue(4);
  EXPECT_EQ(filer->pendingRecordCount(), atStart + 2);
  EXPECT_FALSE(impl->isStateFlag(OdDbDatabaseImpl::kLinksChanged));

  // Each transaction depth records once more; the join is recorded too.
  database->startTransaction();
  // Taken after the transaction starts. The write of 5 then adds two records, the join and the
  // object's state, and the write of 6 adds none.
  const OdUInt32 inTransaction = filer->pendingRecordCount();
  object->setValue(5);
  object->setValue(6);
  EXPECT_EQ(filer->pendingRecordCount(), inTransaction + 2);
  EXPECT_EQ(object->data()->m_nUndoLevel, 1);
  database->endTransaction();
}

TEST(WriteGate, JoinRecordGivesBackTheLevelsOnAbort) {
  // The join writes the object's levels before it joins (after its class and opcode 9); rolling
  // the inner transaction back reads them in the same order.
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);
  database->startTransaction();
  const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
  object->setValue(2);
  // Both levels would otherwise be 1, and reading them back in swapped order would go unnoticed.
  // The inner write raises both to 2, and the abort must restore 1 for the transaction and 0 for
  // undo.
  object->data()->m_nUndoLevel = 0; // told apart from the transaction level
  database->startTransaction();
  object->setValue(3);
  EXPECT_EQ(object->data()->m_nTransactionLevel, 2);
  EXPECT_EQ(object->data()->m_nUndoLevel, 2);
  database->abortTransaction();
  EXPECT_EQ(object->value(), 2);
  EXPECT_EQ(object->data()->m_nTransactionLevel, 1);
  EXPECT_EQ(object->data()->m_nUndoLevel, 0);
  database->abortTransaction();
}

TEST(WriteGate, SuspendedObjectIsNotRecorded) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);
  database->startUndoRecord();
  const OdUInt32 atStart = impl->undoFiler(false)->pendingRecordCount();

  const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
  // Recording is suspended on this object alone; the database keeps recording.
  object->suspendUndoRecording(true);
  object->setValue(2);
  EXPECT_EQ(impl->undoFiler(false)->pendingRecordCount(), atStart);
  // Leaving out the undo record must not hide the change itself.
  EXPECT_TRUE(object->isAnyModified());
}

TEST(WriteGate, DatabaseRecordsItsOwnMarks) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);

  // While suspended the database passes its gate without any record.
  database->setUndoMark();
  EXPECT_TRUE(impl->m_pUndoFiler.isNull());

  database->suspendUndoRecording(false);
  database->startUndoRecord();
  OdDbUndoFiler* filer = impl->undoFiler(false);
  const OdUInt32 atStart = filer->pendingRecordCount();
  database->setUndoMark();
  EXPECT_TRUE(impl->isStateFlag(OdDbDatabaseImpl::kPartialUndo));
  EXPECT_EQ(filer->pendingRecordCount(), atStart + 1);
  database->setUndoMark();
  // Unlike the object's full record, which is made once per depth, each mark adds a record of its
  // own.
  EXPECT_EQ(filer->pendingRecordCount(), atStart + 2) << "partial records repeat";
  // setUndoMark was called three times, but the call made while recording was suspended is not
  // counted.
  EXPECT_EQ(database->undoMarkCount(), 2);
}

// The object is never added to a database, so a write has nothing to record into and must not mark
// it modified either.
TEST(WriteGate, NonResidentObjectPassesUntouched) {
  const DbImplScope scope;
  const StateObjectPtr object = StateObject::create();
  // Cleared first, so that the flag, if found set afterwards, could only come from the write.
  object->data()->clearFlags(OdDbObjectImpl::kModified);
  object->setValue(4);
  EXPECT_FALSE(object->data()->hasFlag(OdDbObjectImpl::kModified));
}

} // namespace
