/*
 * Drives a database through undo steps and checks the object's value, the filers and the state
 * flags after each undo or redo. A step opens with startUndoRecord, gathers the writes that
 * follow, and is reversed as a whole by one undo, which leaves the material for a redo. Most tests
 * watch a single object that starts at value 1, so the expected numbers show which steps have been
 * reversed. The later tests make a restore fail halfway and check that flags, suspension count,
 * filers and transactions are as they were before the call.
 */
#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dbimpl_test;

// No step is started here: each test opens its own, so the initial value 1 lies before every step
// and is the floor that undo can reach.
struct UndoFixture {
  UndoFixture() : database(DbImplScope::newDatabase()), impl(OdDbDatabaseImpl::getImpl(database)) {
    database->suspendUndoRecording(false);
    id = addStateObject(database, 1);
  }
  // The object is closed on return, so two calls in a row are two separate write accesses, even
  // within one step.
  void write(OdInt32 value) {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(value);
  }
  OdInt32 value() const { return StateObject::cast(id.openObjectOrThrow())->value(); }

  DbImplScope scope;
  OdDbDatabasePtr database;
  OdDbDatabaseImpl* impl;
  OdDbObjectId id;
};

// A host that keeps finished steps, for the length of a test.
struct KeptUndoSteps {
  // The setting is global to the process, not to a database. The destructor switches it off again
  // even when an assertion leaves the test early, so later tests start from the single-step
  // behaviour.
  KeptUndoSteps() { oddbSetUndoStepsKept(true); }
  ~KeptUndoSteps() { oddbSetUndoStepsKept(false); }
};

TEST(UndoRedo, UndoRestoresAndRedoRepeats) {
  UndoFixture f;
  // Adding the object with recording on does not count as something to undo, because no step has
  // been started.
  EXPECT_FALSE(f.database->hasUndo());
  f.database->startUndoRecord();
  f.write(2);
  f.write(3);
  EXPECT_TRUE(f.database->hasUndo());

  f.database->undo();
  // Both writes belong to one step, so the undo goes from 3 straight to 1 without stopping at 2.
  EXPECT_EQ(f.value(), 1);
  EXPECT_FALSE(f.database->hasUndo());
  EXPECT_FALSE(f.impl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning));

  f.database->redo();
  EXPECT_EQ(f.value(), 3);
  // A redo works inside a transaction of its own, which must be closed by the time it returns.
  EXPECT_EQ(f.database->numActiveTransactions(), 0);
  EXPECT_TRUE(f.database->hasUndo());

  // The redo is an undo step of its own.
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
  f.database->redo();
  EXPECT_EQ(f.value(), 3);
}

TEST(UndoRedo, StepsUndoneInTurnGiveBackTheirBytes) {
  const KeptUndoSteps kept;
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  f.database->startUndoRecord();
  f.write(3);
  // A mark does not split a step: the undo of this step still goes from 3 to 2 in one call.
  f.database->setUndoMark();
  f.database->startUndoRecord();
  f.database->startTransaction();
  f.write(4);
  f.database->abortTransaction();
  // The abort has already restored 3, so the last step holds only the change from 3 to 5.
  EXPECT_EQ(f.value(), 3);
  f.write(5);

  // A counted reference of the test's own keeps this filer alive and lets it be inspected after
  // the undos.
  const OdDbUndoFilerPtr undoFiler = f.impl->m_pUndoFiler;
  EXPECT_GT(undoFiler->stream()->length(), 0u);
  // Starting from 5, the three undos give 3, 2 and 1. The aborted 4 never appears.
  for (const OdInt32 expected : {3, 2, 1}) {
    f.database->undo();
    EXPECT_EQ(f.value(), expected);
  }
  EXPECT_FALSE(undoFiler->hasUndo());
  // Each undone step gives up its part of the stream, so with none left the length is back to
  // zero.
  EXPECT_EQ(undoFiler->stream()->length(), 0u);

  for (const OdInt32 expected : {2, 3, 5}) {
    f.database->redo();
    EXPECT_EQ(f.value(), expected);
  }
}

TEST(UndoRedo, FullRecordsCarryTheObjectsOwnFiling) {
  // The full record is the object's DWG filing: the base's owner, erase state and persistent
  // reactors come back with the derived values.
  UndoFixture f;
  // Both helper objects are added before the step starts, so the undo leaves them in place and
  // only the link to them is taken back.
  const OdDbObjectId owner = addStateObject(f.database, 10);
  const OdDbObjectId reactor = addStateObject(f.database, 11);
  f.database->startUndoRecord();
  {
    const StateObjectPtr object = StateObject::cast(f.id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(2);
    object->setText(u"changed");
    object->setOwnerId(owner);
    object->addPersistentReactor(reactor);
    object->erase();
  }
  EXPECT_TRUE(f.id.isErased());

  f.database->undo();
  EXPECT_FALSE(f.id.isErased());
  {
    const StateObjectPtr object = StateObject::cast(f.id.openObjectOrThrow());
    EXPECT_EQ(object->value(), 1);
    EXPECT_TRUE(object->text().isEmpty());
    EXPECT_TRUE(object->ownerId().isNull());
    EXPECT_FALSE(object->hasPersistentReactor(reactor));
  }

  f.database->redo();
  EXPECT_TRUE(f.id.isErased());
  // The redo erased the object again, so the open has to ask for erased objects explicitly.
  const StateObjectPtr object =
      StateObject::cast(f.id.openObjectOrThrow(OdDb::kForRead, /*openErased=*/true));
  EXPECT_EQ(object->value(), 2);
  EXPECT_EQ(object->text(), OdString(u"changed"));
  EXPECT_EQ(object->ownerId(), owner);
  EXPECT_TRUE(object->hasPersistentReactor(reactor));
}

TEST(UndoRedo, StepsUndoOneAtATime) {
  const KeptUndoSteps kept;
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  f.database->startUndoRecord();
  f.write(3);
  f.database->undo();
  EXPECT_EQ(f.value(), 2);
  EXPECT_TRUE(f.database->hasUndo());
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
  // Two undos are pending for redo, but one call repeats only the step undone last, so the value
  // is 2 and not 3.
  f.database->redo();
  EXPECT_EQ(f.value(), 2);
}

TEST(UndoRedo, WithoutStorageOnlyTheCurrentStepUndoes) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  const OdDbUndoFilerPtr undoFiler = f.impl->m_pUndoFiler;
  // The stream length with exactly one step of one write serves as the limit for the length after
  // the second, equally large step.
  const OdUInt64 firstStep = undoFiler->stream()->length();
  f.database->startUndoRecord();
  f.write(3);
  // The step before is dropped with its bytes: the filer holds no more than one step.
  EXPECT_EQ(undoFiler->storedStepCount(), 0u);
  EXPECT_LE(undoFiler->stream()->length(), firstStep);

  f.database->undo();
  // The write of 2 belonged to the dropped step, so it has become permanent and the next undo has
  // nothing to work on.
  EXPECT_EQ(f.value(), 2);
  EXPECT_FALSE(f.database->hasUndo());
  EXPECT_EQ(odTestCodeOf([&] { f.database->undo(); }), eUndoOperationIsNotAvailable);
  f.database->redo();
  EXPECT_EQ(f.value(), 3);
}

TEST(UndoRedo, NewStepDropsTheRedo) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  f.database->undo();
  // The undo left a redo to value 2. Starting a step discards it, so the redo below changes
  // nothing and 5 stays.
  f.database->startUndoRecord();
  f.write(5);
  f.database->redo();
  EXPECT_EQ(f.value(), 5);
}

TEST(UndoRedo, NothingToUndoThrows289) {
  const DbImplScope scope;
  const OdDbDatabasePtr fresh = DbImplScope::newDatabase();
  EXPECT_FALSE(fresh->hasUndo());
  EXPECT_EQ(odTestCodeOf([&] { fresh->undo(); }), eUndoOperationIsNotAvailable);

  fresh->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(fresh, 1);
  {
    // Before any step, writes at depth 0 record nothing.
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(2);
  }
  EXPECT_FALSE(fresh->hasUndo());
  EXPECT_EQ(odTestCodeOf([&] { fresh->undo(); }), eUndoOperationIsNotAvailable);
  // Unlike undo, a redo with nothing to repeat returns quietly.
  fresh->redo();
}

TEST(UndoRedo, UndoAndRedoDoNothingInsideATransaction) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  f.database->startTransaction();
  f.database->undo();
  // Ignored like the undo before it. A new step here would drop the one holding the write of 2,
  // and the undo after the transaction could not get back to 1.
  f.database->startUndoRecord();
  EXPECT_EQ(f.value(), 2);
  f.database->endTransaction();
  f.database->undo();
  EXPECT_EQ(f.value(), 1);
  f.database->startTransaction();
  // There is a redo waiting at this point, but the open transaction keeps it from running, so the
  // value stays 1.
  f.database->redo();
  EXPECT_EQ(f.value(), 1);
  f.database->endTransaction();
}

TEST(UndoRedo, FailedUndoPutsTheDatabaseBack) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  const OdDbUndoFilerPtr undoFiler = f.impl->m_pUndoFiler;
  {
    // The failure lasts for this block only, so the checks after it open the object normally.
    const FailingRestore failing;
    EXPECT_EQ(odTestCodeOf([&] { f.database->undo(); }), eObjectImproperlyRead);
  }
  EXPECT_FALSE(f.impl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning));
  // The very same filer object must be installed again, not just an equivalent one.
  EXPECT_EQ(f.impl->m_pUndoFiler.get(), undoFiler.get());
  EXPECT_FALSE(f.impl->isUndoSuspended());
  // The object whose restore threw must not stay marked as being undone.
  EXPECT_FALSE(StateObject::cast(f.id.openObjectOrThrow())->isUndoing());
}

TEST(UndoRedo, FailedUndoWithoutRedoLiftsTheSuspension) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  // With recording suspended no redo filer is made; the undo suspends recording itself.
  f.database->suspendUndoRecording(true);
  {
    const FailingRestore failing;
    EXPECT_EQ(odTestCodeOf([&] { f.database->undo(); }), eObjectImproperlyRead);
  }
  // The count is 1 from the call above. The undo's own suspension has been taken off again
  // although the restore threw; a leftover would show as 2.
  EXPECT_EQ(f.impl->undoSuspension(), 1);
  EXPECT_FALSE(f.impl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning));

  // The record that failed is spent; the step's mark is left and undoes nothing more.
  EXPECT_TRUE(f.impl->m_pUndoFiler->hasUndo());
  f.database->undo();
  EXPECT_EQ(f.impl->undoSuspension(), 1);
  EXPECT_FALSE(f.impl->m_pUndoFiler->hasUndo());
}

TEST(UndoRedo, FailedRedoAbortsItsTransaction) {
  UndoFixture f;
  f.database->startUndoRecord();
  f.write(2);
  f.database->undo();
  // Held for a comparison by address after the failed redo.
  const OdDbUndoFilerPtr redoFiler = f.impl->m_pUndoFiler->redoFiler(false);
  ASSERT_FALSE(redoFiler.isNull());
  {
    const FailingRestore failing;
    EXPECT_EQ(odTestCodeOf([&] { f.database->redo(); }), eObjectImproperlyRead);
  }
  EXPECT_EQ(f.database->numActiveTransactions(), 0);
  EXPECT_FALSE(f.impl->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning));
  // The failed redo leaves the redo filer attached to the undo filer, and the same one as before.
  EXPECT_EQ(f.impl->m_pUndoFiler->redoFiler(false).get(), redoFiler.get());
  EXPECT_EQ(f.impl->transactionHead(), nullptr);
}

TEST(UndoRedo, MarksAndGroups) {
  UndoFixture f;
  EXPECT_EQ(f.database->undoMarkCount(), 0);
  f.database->startUndoRecord();
  f.database->setUndoMark();
  f.database->setUndoMark();
  EXPECT_EQ(f.database->undoMarkCount(), 2);

  f.database->setUndoGroupOpen(true);
  EXPECT_TRUE(f.database->isUndoGroupOpen());
  // The filer reports kind 1 while the group is open and 2 once it has been closed.
  EXPECT_EQ(f.impl->m_pUndoFiler->stepKind(), 1);
  f.database->setUndoMark();
  EXPECT_EQ(f.database->undoMarkCount(), 2) << "marks inside an open group do not count";
  f.database->setUndoGroupOpen(false);
  EXPECT_FALSE(f.database->isUndoGroupOpen());
  EXPECT_EQ(f.impl->m_pUndoFiler->stepKind(), 2);
  f.database->setUndoMark();
  // Two marks before the group and one after it make three; the one set inside adds nothing.
  EXPECT_EQ(f.database->undoMarkCount(), 3);

  // Inside a transaction (and no undo running) the group state stays.
  f.database->startTransaction();
  f.database->setUndoGroupOpen(true);
  EXPECT_FALSE(f.database->isUndoGroupOpen());
  f.database->endTransaction();

  // Undoing hands the marks and the group, inverted, to the redo side.
  f.database->undo();
  EXPECT_EQ(f.database->undoMarkCount(), 0);
  EXPECT_FALSE(f.database->isUndoGroupOpen());
  const OdDbUndoFilerPtr redoFiler = f.impl->m_pUndoFiler->redoFiler(false);
  ASSERT_FALSE(redoFiler.isNull());
  // All three marks have moved over: the undo side counts 0 and the redo side 3.
  EXPECT_EQ(redoFiler->countUndoMarks(), 3);

  f.database->suspendUndoRecording(true);
  EXPECT_EQ(f.database->undoMarkCount(), 0);
  EXPECT_FALSE(f.database->hasUndo());
}

} // namespace
