// The undo filer's snapshots and difference records: what an object's change in a step leaves
// in the filer, and how undo and redo restore it.

#include "database/core/dbimpl/OdDbUndoFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"
#include "database/core/objects/OdDbObjectImpl.h"

#include <gtest/gtest.h>

namespace {

using namespace dbimpl_test;

// The object is added with value 1 before the step starts, so undoing the step brings back value 1
// and does not take the object away. The filer pointer is borrowed from the database's impl, which
// keeps the owning reference.
struct UndoFilerFixture {
  UndoFilerFixture()
      : database(DbImplScope::newDatabase()), impl(OdDbDatabaseImpl::getImpl(database)) {
    database->suspendUndoRecording(false);
    id = addStateObject(database, 1);
    database->startUndoRecord();
    filer = impl->m_pUndoFiler.get();
    filer->setDifferenceRecords(true);
  }
  // The returned pointer holds the object open. In a statement such as `f.open()->setValue(2)` it
  // is a temporary, so the object is opened, changed and closed again by the semicolon.
  StateObjectPtr open(OdDb::OpenMode mode = OdDb::kForWrite) {
    return StateObject::cast(id.openObjectOrThrow(mode));
  }
  OdInt32 value() { return open(OdDb::kForRead)->value(); }

  // Declared first, so it is built before the database and destroyed after it.
  DbImplScope scope;
  OdDbDatabasePtr database;
  OdDbDatabaseImpl* impl;
  OdDbObjectId id;
  OdDbUndoFiler* filer = nullptr;
};

TEST(UndoFiler, ChangesGiveASnapshotThenOneDifferenceAtClose) {
  UndoFilerFixture f;
  ASSERT_NE(f.filer, nullptr);
  // Counts are compared with this baseline, so they do not depend on what starting the step has
  // already filed.
  const OdUInt32 before = f.filer->pendingRecordCount();
  {
    const StateObjectPtr object = f.open();
    EXPECT_TRUE(OdDbObjectImpl::getImpl(object)->hasFlag(OdDbObjectImpl::kDiffUndo));
    object->setValue(2);
    object->setText(u"two");
    object->setValue(3);
    EXPECT_EQ(f.filer->pendingRecordCount(), before + 1) << "changed twice, recorded once";
    EXPECT_EQ(f.filer->pendingSnapshotCount(), 1u);
  }
  EXPECT_EQ(f.filer->pendingRecordCount(), before + 2) << "the close writes the difference";
  EXPECT_EQ(f.filer->pendingSnapshotCount(), 0u);
  EXPECT_TRUE(
      OdDbObjectImpl::getImpl(f.open(OdDb::kForRead))->hasFlag(OdDbObjectImpl::kDiffRecorded));

  f.database->undo();
  EXPECT_EQ(f.value(), 1);
  EXPECT_TRUE(f.open(OdDb::kForRead)->text().isEmpty());
  EXPECT_EQ(f.filer->pendingSnapshotCount(), 0u) << "the marker consumed the rebuilt snapshot";
  f.database->redo();
  EXPECT_EQ(f.value(), 3);
  EXPECT_EQ(f.open(OdDb::kForRead)->text(), OdString(u"two"));
  // The redo can itself be undone: the value goes 3, 1, 3 and back to 1.
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
}

// Changed again in the same step after the difference of its first change was written at a
// close: the later change is recorded too, and undo restores the state before both.
TEST(UndoFiler, AChangeAfterAWrittenDifferenceIsRecordedToo) {
  UndoFilerFixture f;
  // This close files the difference from 1 to 2, so the block below starts from a written record
  // and not from a pending snapshot. One undo has to pass through both and end at 1, not 2.
  f.open()->setValue(2);
  {
    const StateObjectPtr object = f.open();
    object->setText(u"a longer text than before");
    object->setValue(3);
  }
  EXPECT_EQ(f.value(), 3);
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
  EXPECT_TRUE(f.open(OdDb::kForRead)->text().isEmpty());
  f.database->redo();
  EXPECT_EQ(f.value(), 3);
  EXPECT_EQ(f.open(OdDb::kForRead)->text(), OdString(u"a longer text than before"));
}

TEST(UndoFiler, AnObjectStillOpenIsRestoredFromItsSnapshot) {
  UndoFilerFixture f;
  StateObjectPtr held = f.open();
  // The object stays open, so no difference has been written when the transaction begins. The
  // abort must take 8 back to 7, and only the undo of the step takes 7 back to 1.
  held->setValue(7);
  f.database->startTransaction();
  {
    const StateObjectPtr object = f.open();
    object->setValue(8);
  }
  f.database->abortTransaction();
  EXPECT_EQ(held->value(), 7) << "the transaction's own snapshot";
  held.release();
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
}

TEST(UndoFiler, StepsAreStartedOnlyOutsideTransactions) {
  UndoFilerFixture f;
  f.open()->setValue(2);
  f.database->startTransaction();
  // Had this begun a step, the undo below would stop at 2.
  f.database->beginUndoStepIfIdle();
  f.open()->setValue(3);
  f.database->endTransaction();
  f.database->undo();
  EXPECT_EQ(f.value(), 1) << "one step: the call inside the transaction started none";

  // Outside a transaction each call separates the writes, so one undo takes 5 back to 4.
  f.database->beginUndoStepIfIdle();
  f.open()->setValue(4);
  f.database->beginUndoStepIfIdle();
  f.open()->setValue(5);
  f.database->undo();
  EXPECT_EQ(f.value(), 4);
}

TEST(UndoFiler, ObjectsWithoutDifferenceRecordingKeepImages) {
  UndoFilerFixture f;
  {
    const StateObjectPtr object = f.open();
    // Cleared before the first change, because that change is what would take the snapshot.
    OdDbObjectImpl::getImpl(object)->clearFlags(OdDbObjectImpl::kDiffUndo);
    object->setValue(9);
    EXPECT_EQ(f.filer->pendingSnapshotCount(), 0u);
  }
  EXPECT_FALSE(
      OdDbObjectImpl::getImpl(f.open(OdDb::kForRead))->hasFlag(OdDbObjectImpl::kDiffRecorded));
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
}

} // namespace
