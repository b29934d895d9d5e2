/*
 * Runs database transactions against logging reactors and a small state object, and checks the
 * order of notifications, the list of objects a transaction holds, and what an abort or an undo
 * restores. Reactors write into a shared log, and their m_action hook lets a test act or look at
 * the database in the middle of a notification. Objects join a transaction when they are changed
 * and stay listed until the outermost one finishes. A new database has undo recording suspended,
 * so tests that expect a rollback first call suspendUndoRecording(false); without it an abort has
 * nothing to restore from.
 */
#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbimpl_test;
using Log = std::vector<std::string>;

// Two nested transactions are ended, then a single one is aborted. outermostEnding comes once,
// between aboutToEnd and ended of the outer transaction; the inner end does not send it, and
// neither does the abort, although that one is outermost too.
TEST(Transactions, ReactorsHearNestedTransactionsInOrder) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  Log log;
  const auto reactor = makeCounted<LoggingTransactionReactor>(log, "R");
  database->addTransactionReactor(reactor);

  database->startTransaction();
  database->startTransaction();
  EXPECT_EQ(database->numActiveTransactions(), 2);
  database->endTransaction();
  EXPECT_EQ(database->numActiveTransactions(), 1);
  database->endTransaction();
  database->startTransaction();
  database->abortTransaction();
  EXPECT_EQ(database->numActiveTransactions(), 0);

  EXPECT_EQ(log, (Log{"R.aboutToStart", "R.started", "R.aboutToStart", "R.started", "R.aboutToEnd",
                      "R.ended", "R.aboutToEnd", "R.outermostEnding", "R.ended", "R.aboutToStart",
                      "R.started", "R.aboutToAbort", "R.aborted"}));
}

TEST(Transactions, ReactorClassRegistersOnce) {
  const DbImplScope scope;
  OdRxClass* descriptor = OdDbTransactionReactor::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"OdDbTransactionReactor"));
  EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
  EXPECT_TRUE(descriptor->dxfClassName().isEmpty());
  EXPECT_TRUE(descriptor->applicationName().isEmpty());
  // The class is registered without a way to create instances, so asking for one gives null and
  // does not throw.
  EXPECT_TRUE(descriptor->createInstance().isNull());
  // A second registration and a second removal both throw, each with its own code, so the calls
  // must be strictly paired.
  EXPECT_EQ(odTestCodeOf([] { OdDbTransactionReactor::rxInit(); }), eExtendedError);
  OdDbTransactionReactor::rxUninit();
  EXPECT_EQ(odTestCodeOf([] { OdDbTransactionReactor::rxUninit(); }), eNotInitializedYet);
  // Registers the class again, so that the tests after this one find it as this one did.
  OdDbTransactionReactor::rxInit();
}

TEST(Transactions, EndOrAbortWithoutTransactionThrowsBeforeAnyReactor) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  Log log;
  const auto reactor = makeCounted<LoggingTransactionReactor>(log, "R");
  database->addTransactionReactor(reactor);

  EXPECT_EQ(odTestCodeOf([&] { database->endTransaction(); }), eNoActiveTransactions);
  EXPECT_EQ(odTestCodeOf([&] { database->abortTransaction(); }), eNoActiveTransactions);
  // The check comes before any notification: reactors hear nothing of a call that fails, and the
  // count stays at 0 instead of going to -1.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(database->numActiveTransactions(), 0);
}

TEST(Transactions, ReactorRemovedDuringNotificationIsSkipped) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  Log log;
  const auto first = makeCounted<LoggingTransactionReactor>(log, "A");
  const auto second = makeCounted<LoggingTransactionReactor>(log, "B");
  const auto added = makeCounted<LoggingTransactionReactor>(log, "C");
  database->addTransactionReactor(first);
  database->addTransactionReactor(second);
  // Changes the reactor list while it is being notified. B was listed when aboutToStart began but
  // is removed before its turn and must not be called. C joins too late for the round in progress
  // and hears the next one, started.
  first->m_action = [&](const char* what) {
    if (std::string(what) == "aboutToStart") {
      database->removeTransactionReactor(second);
      database->addTransactionReactor(added);
    }
  };
  database->startTransaction();
  EXPECT_EQ(log, (Log{"A.aboutToStart", "A.started", "C.started"}));
  first->m_action = nullptr;
  database->abortTransaction();
}

// Two additions make two entries and a removal takes one of them, so the reactor is still told,
// once for each event.
TEST(Transactions, ReactorAddedTwiceIsRemovedOnce) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  Log log;
  const auto reactor = makeCounted<LoggingTransactionReactor>(log, "R");
  database->addTransactionReactor(reactor);
  database->addTransactionReactor(reactor);
  database->removeTransactionReactor(reactor);
  database->startTransaction();
  EXPECT_EQ(log, (Log{"R.aboutToStart", "R.started"}));
  database->removeTransactionReactor(reactor);
  // The removal before this one took the last entry; one more finds nothing and does no harm. The
  // log keeps its 2 lines through the end of the transaction.
  database->removeTransactionReactor(reactor);
  database->endTransaction();
  EXPECT_EQ(log.size(), 2u);
}

TEST(Transactions, ObjectsStayListedUntilTheOutermostEnd) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);
  database->startUndoRecord();

  database->startTransaction();
  database->startTransaction();
  // Stays usable after the smart pointer below is gone, because the transaction's record holds the
  // object until the outermost end.
  StateObject* held = nullptr;
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(2);
    held = object.get();
    EXPECT_TRUE(object->data()->hasFlag(OdDbObjectImpl::kInTransaction));
    // The level is the number of transactions open when the object was changed, here 2.
    EXPECT_EQ(object->data()->m_nTransactionLevel, 2);
  }
  ASSERT_NE(impl->transactionHead(), nullptr);
  EXPECT_EQ(impl->transactionHead()->m_pObject.get(), held);
  EXPECT_TRUE(held->data()->isWriteEnabled()) << "the transaction keeps write access";

  database->endTransaction();
  ASSERT_NE(impl->transactionHead(), nullptr);
  // Ending the inner transaction hands its record to the outer one: there is still exactly one
  // entry, and both levels of the object drop from 2 to 1.
  EXPECT_EQ(impl->transactionHead(), impl->transactionTail());
  EXPECT_EQ(held->data()->m_nTransactionLevel, 1);
  EXPECT_EQ(held->data()->m_nUndoLevel, 1);

  Log log;
  const auto reactor = makeCounted<LoggingTransactionReactor>(log, "R");
  reactor->m_action = [&](const char* what) {
    if (std::string(what) == "outermostEnding") {
      // Sent before the walk: the object is still listed and still in the transaction.
      EXPECT_NE(impl->transactionHead(), nullptr);
      EXPECT_TRUE(held->data()->hasFlag(OdDbObjectImpl::kInTransaction));
    }
  };
  // Added only now, so the log holds the outermost end alone and none of the earlier events.
  database->addTransactionReactor(reactor);
  database->endTransaction();
  EXPECT_EQ(impl->transactionHead(), nullptr);
  EXPECT_EQ(impl->transactionTail(), nullptr);
  EXPECT_EQ(log, (Log{"R.aboutToEnd", "R.outermostEnding", "R.ended"}));

  const StateObjectPtr reopened = StateObject::cast(id.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(reopened->value(), 2);
  EXPECT_FALSE(reopened->data()->hasFlag(OdDbObjectImpl::kInTransaction));
}

// Joining a transaction does not depend on undo recording. The object is listed and flagged
// although no undo filer exists; the abort empties the list but leaves the value at 5.
TEST(Transactions, SuspendedUndoStillJoinsTheTransaction) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdDbObjectId id = addStateObject(database, 1);
  ASSERT_TRUE(impl->isUndoSuspended());

  database->startTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(5);
    EXPECT_TRUE(object->data()->hasFlag(OdDbObjectImpl::kModified));
    EXPECT_TRUE(object->data()->hasFlag(OdDbObjectImpl::kInTransaction));
  }
  EXPECT_NE(impl->transactionHead(), nullptr);
  EXPECT_TRUE(impl->m_pUndoFiler.isNull());
  database->abortTransaction();
  EXPECT_EQ(impl->transactionHead(), nullptr);
  // Nothing was recorded, so nothing rolls back.
  EXPECT_EQ(StateObject::cast(id.openObjectOrThrow())->value(), 5);
}

// The value goes from 1 to 2 in the outer transaction and to 3 in the inner one. The inner abort
// goes back to 2, the state at its own start, and the outer abort to 1 with the text empty again.
TEST(Transactions, AbortRestoresTheStateAtTheStart) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);

  database->startTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(2);
    object->setText(u"changed");
  }
  database->startTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(3);
  }
  database->abortTransaction();
  EXPECT_EQ(StateObject::cast(id.openObjectOrThrow())->value(), 2) << "inner abort";
  database->abortTransaction();
  const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow());
  EXPECT_EQ(object->value(), 1);
  EXPECT_TRUE(object->text().isEmpty());
  EXPECT_FALSE(object->isUndoing());
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->transactionHead(), nullptr);
  // Recording must be on again after the rollback, or changes made later could not be undone.
  EXPECT_FALSE(OdDbDatabaseImpl::getImpl(database)->isUndoSuspended());
}

TEST(Transactions, EndedNestedTransactionIsUndoneByTheOuterAbort) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);

  database->startTransaction();
  database->startTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(7);
    EXPECT_EQ(object->data()->m_nUndoLevel, 2);
  }
  database->endTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow());
    // The inner record now belongs to the outer level.
    EXPECT_EQ(object->data()->m_nUndoLevel, 1);
    // Ending the inner transaction keeps its change; only the undo level moves, from 2 to 1. That
    // move is what lets the outer abort find the record and return to 1.
    EXPECT_EQ(object->value(), 7);
  }
  database->abortTransaction();
  EXPECT_EQ(StateObject::cast(id.openObjectOrThrow())->value(), 1);
}

TEST(Transactions, AbortWhoseRollbackFailsStillEndsTheTransaction) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  database->suspendUndoRecording(false);
  const OdDbObjectId id = addStateObject(database, 1);
  database->startTransaction();
  {
    const StateObjectPtr object = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    object->setValue(2);
  }
  {
    // Restoring fails as long as this object lives. The abort passes the error on to its caller,
    // but must first close the transaction, empty the list and resume recording; otherwise the
    // database would be stuck in a transaction that nobody can finish. The object's value is left
    // unchecked.
    const FailingRestore failing;
    EXPECT_EQ(odTestCodeOf([&] { database->abortTransaction(); }), eObjectImproperlyRead);
  }
  EXPECT_EQ(database->numActiveTransactions(), 0);
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->transactionHead(), nullptr);
  EXPECT_FALSE(OdDbDatabaseImpl::getImpl(database)->isUndoSuspended());
}

// A transaction ended with a change leaves nothing behind that keeps a later transaction on the
// same object from recording it: an abort then restores the state the ended one left, at the
// outermost level and inside an enclosing transaction, whether the object closed in between or
// stayed open. The undo step then undoes both changes.
TEST(Transactions, AbortAfterAnEndedTransactionRestoresTheEndedState) {
  struct Case {
    const char* name;
    int depth; // transactions already open around the two
    bool held; // the object stays open for write across both
  };
  for (const Case& c :
       {Case{"outermost", 0, false}, Case{"outermost, held", 0, true}, Case{"nested", 1, false},
        Case{"nested, held", 1, true}, Case{"two deep", 2, true}}) {
    SCOPED_TRACE(c.name);
    const DbImplScope scope;
    const OdDbDatabasePtr database = DbImplScope::newDatabase();
    database->suspendUndoRecording(false);
    const OdDbObjectId id = addStateObject(database, 1);
    const OdDbObjectId other = addStateObject(database, 10);
    // Starts a new undo step after both objects were added, so the undo at the end takes back the
    // changes of value and not the additions.
    database->startUndoRecord();
    StateObjectPtr held;
    if (c.held)
      held = StateObject::cast(id.openObjectOrThrow(OdDb::kForWrite));
    // Opens and closes the object for each change. In the held cases it is already open for write,
    // so this is a second opening of the same object.
    auto change = [&](OdDbObjectId target, int value) {
      const StateObjectPtr object = StateObject::cast(target.openObjectOrThrow(OdDb::kForWrite));
      object->setValue(value);
    };
    auto value = [&](OdDbObjectId target) {
      return StateObject::cast(target.openObjectOrThrow())->value();
    };
    for (int level = 0; level < c.depth; ++level)
      database->startTransaction();

    // The first transaction takes the objects to 2 and 20 and ends. In the second, id changes
    // twice, to 3 and then 4, and the abort must still return it to 2: the first change records
    // the state, and the second must not replace it with 3.
    database->startTransaction();
    change(id, 2);
    change(other, 20);
    database->endTransaction();
    database->startTransaction();
    change(id, 3);
    change(id, 4);
    change(other, 30);
    database->abortTransaction();
    EXPECT_EQ(value(id), 2);
    EXPECT_EQ(value(other), 20);
    // Once more: the abort left nothing behind either.
    database->startTransaction();
    change(id, 5);
    database->abortTransaction();
    EXPECT_EQ(value(id), 2);

    // Here the ended transaction lies inside others that are still open, so its changes are not
    // final. Aborting all of them, two in the deepest case, must reach the values from before the
    // loop, 1 and 10. Nothing is left to undo then, so the undo step is checked for the outermost
    // cases only.
    if (c.depth > 0) {
      for (int level = 0; level < c.depth; ++level)
        database->abortTransaction();
      EXPECT_EQ(value(id), 1) << "the enclosing abort undoes the ended transaction";
      EXPECT_EQ(value(other), 10);
      continue;
    }
    // Gives up the object before the undo restores it; in the case that is not held the pointer is
    // null.
    held.release();
    database->undo();
    // One undo takes back what the ended transaction did, from 2 to 1 and from 20 to 10. The
    // aborted transactions must not have left steps of their own that this undo would use up.
    EXPECT_EQ(value(id), 1);
    EXPECT_EQ(value(other), 10);
  }
}

} // namespace
