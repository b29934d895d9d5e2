/*
 * Checks how objects hand over or exchange their database identity, and how undo takes it back. A
 * transfer puts a new object behind an existing id, and a swap exchanges the ids of two resident
 * objects; in both cases the owner ids of owned objects, the graphics nodes and, on request, other
 * attached data have to follow. Further tests write undo records by hand, replay them on an object
 * and check the class and opcode the recorders emit. Tests that call undo first switch recording
 * on and start a record, so that the step under test can be reverted by itself.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/objects/tests/ObjectBaseTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestGsModel.h"

#include <gtest/gtest.h>

namespace {

using namespace objectbase_test;

// Recording has to be resumed before a record is started, otherwise the tests' changes could not
// be undone.
void startUndo(OdDbDatabase* database) {
  database->suspendUndoRecording(false);
  database->startUndoRecord();
}

// Makes an object that is in no database yet, as the target of a transfer must be.
OtherFiledObjectPtr newOther(OdInt32 value) {
  OtherFiledObjectPtr object(OtherFiledObject::cast(OtherFiledObject::pseudoConstructor()));
  object->setValue(value);
  return object;
}

// A graphics model and node that log what they are told.
class LoggingModel : public OdTestGsModelBase {
public:
  using OdTestGsModelBase::onAdded;
  using OdTestGsModelBase::onErased;
  using OdTestGsModelBase::onModified;
  // The entry keeps the drawable's address, so a test can tell which of two objects the model was
  // told about.
  void onAdded(OdGiDrawable* drawable, OdDbStub*) override { log("added", drawable); }
  void onModified(OdGiDrawable* drawable, OdDbStub*) override { log("modified", drawable); }
  void onErased(OdGiDrawable* drawable, OdDbStub*) override { log("erased", drawable); }
  std::vector<std::pair<std::string, OdGiDrawable*>> m_log;

private:
  void log(const char* what, OdGiDrawable* drawable) { m_log.emplace_back(what, drawable); }
};

class LoggingNode : public OdGsCache {
public:
  // The node only points to its model, so the model has to be declared before it and outlive it.
  explicit LoggingNode(OdGsModel* model) : m_pModel(model) {}
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override { return nullptr; }
  void setDrawableNull() override { m_gone = true; }
  OdGsModel* model() const override { return m_pModel; }
  OdGsModel* m_pModel;
  bool m_gone = false;
};

TEST(DbIdentityUndo, TransferGivesTheIdentityToTheNewObject) {
  std::vector<std::string> log; // outlives the objects that report to it
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId owned = addFiled(db, 1);
  const OdDbObjectId reactor = addFiled(db, 2);
  // The fourth argument is the id this object owns; the check on the owner below depends on it.
  const OdDbObjectId id = addFiled(db, 3, owned);
  OdDbObjectReactorPtr transient = makeCounted<RecordingReactor>(log, "T");

  FiledObjectPtr old = openFiled(id, OdDb::kForWrite);
  old->addPersistentReactor(reactor);
  old->addReactor(transient);
  OtherFiledObjectPtr replacement = newOther(30);
  replacement->setOwned(owned);
  // Called with both flags set; the checks below expect the persistent and the transient reactors
  // to go along.
  old->transferIdentityTo(replacement, true, true);

  EXPECT_EQ(replacement->objectId(), id);
  EXPECT_EQ(replacement->database(), db.get());
  // The stub is the same as before, but now leads to the replacement, so ids held elsewhere reach
  // the new object.
  EXPECT_EQ(id.stub()->object(), replacement.get());
  EXPECT_TRUE(replacement->isWriteEnabled());
  EXPECT_FALSE(replacement->isNewObject());
  ASSERT_EQ(replacement->getPersistentReactors().length(), 1u);
  EXPECT_EQ(replacement->getPersistentReactors()[0], reactor);
  EXPECT_EQ(replacement->getTransientReactors().length(), 1u);
  // The owned object now belongs to the replacement, which files it.
  EXPECT_EQ(owned.stub()->owner(), id);

  // The old object is left as if it had just been made: in no database, new, without reactors and
  // with both levels at zero.
  EXPECT_FALSE(old->isInDatabase());
  EXPECT_TRUE(old->isNewObject());
  EXPECT_TRUE(old->getPersistentReactors().isEmpty());
  EXPECT_TRUE(old->getTransientReactors().isEmpty());
  EXPECT_EQ(old->data()->m_nTransactionLevel, 0);
  EXPECT_EQ(old->data()->m_nUndoLevel, 0);
}

TEST(DbIdentityUndo, TransferRefusesTheWrongResidency) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 1);
  const OdDbObjectId other = addFiled(db, 2);
  FiledObjectPtr resident = openFiled(id, OdDb::kForWrite);
  FiledObjectPtr residentToo = openFiled(other, OdDb::kForWrite);
  OtherFiledObjectPtr loose = newOther(1);
  OtherFiledObjectPtr looseToo = newOther(2);

  // The target already has an identity of its own, so it cannot take another.
  EXPECT_EQ(codeOf([&] { resident->transferIdentityTo(residentToo); }), eIllegalReplacement);
  // Here the source has no identity to give away.
  EXPECT_EQ(codeOf([&] { loose->transferIdentityTo(looseToo); }), eIllegalReplacement);
  // A refused transfer must leave both ids as they were.
  EXPECT_EQ(resident->objectId(), id);
  EXPECT_EQ(residentToo->objectId(), other);

  FiledObjectPtr closed = openFiled(id);
  // Both pointers refer to the same object and must be gone before it counts as closed. The raw
  // pointer from the stub then reaches it without opening it.
  resident.release();
  closed.release();
  // Not open at all.
  FiledObject* notOpen = static_cast<FiledObject*>(id.stub()->object());
  EXPECT_EQ(codeOf([&] { notOpen->transferIdentityTo(loose); }), eNotOpenedForRead);
}

TEST(DbIdentityUndo, TransferThenUndoRestoresTheReplacedObject) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  startUndo(db);
  const OdDbObjectId owned = addFiled(db, 1);
  const OdDbObjectId pointed = addFiled(db, 2);
  const OdDbObjectId owner = addFiled(db, 9);
  const OdDbObjectId id = addFiled(db, 7, owned, pointed);
  // The owner is set before the next undo record starts, so undoing the transfer must not take it
  // back.
  openFiled(id, OdDb::kForWrite)->setOwnerId(owner);
  db->startUndoRecord();

  OtherFiledObjectPtr replacement = newOther(70);
  {
    FiledObjectPtr old = openFiled(id, OdDb::kForWrite);
    old->transferIdentityTo(replacement, false, false);
  }
  // The object stays alive through the database, and the block below reaches it again by its id.
  replacement.release();
  {
    FiledObjectPtr current = openFiled(id);
    EXPECT_EQ(current->getRxClass(), OtherFiledObject::classDescriptor());
    EXPECT_EQ(current->value(), 70);
    // Keeps the replacement alive through the undo, so that its state can be checked afterwards.
    replacement = OtherFiledObject::cast(current);
  }

  // Reverts only the transfer. The restored object must have its class, value, owned id, pointer
  // and owner again, and the owned object must name it as owner.
  db->undo();
  const FiledObjectPtr restored = openFiled(id);
  EXPECT_EQ(restored->getRxClass(), FiledObject::classDescriptor());
  EXPECT_EQ(restored->value(), 7);
  EXPECT_EQ(restored->owned(), owned);
  EXPECT_EQ(restored->pointer(), pointed);
  EXPECT_EQ(restored->ownerId(), owner);
  EXPECT_EQ(owned.stub()->owner(), id);
  // The replacement is a loose object again.
  EXPECT_FALSE(OdDbObjectImpl::getImpl(replacement)->isResident());
}

TEST(DbIdentityUndo, TransferMovesTheGraphicsNode) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 1);
  OdStaticRxObject<LoggingModel> model;
  OdStaticRxObject<LoggingNode> node(&model);
  FiledObjectPtr old = openFiled(id, OdDb::kForWrite);
  old->setGsNode(&node);
  OtherFiledObjectPtr replacement = newOther(2);
  old->transferIdentityTo(replacement);
  EXPECT_EQ(replacement->gsNode(), &node);
  EXPECT_EQ(old->gsNode(), nullptr);
  // The model hears of one modification, reported for the replacement, and of no erasing or
  // adding, because the node itself stays.
  ASSERT_EQ(model.m_log.size(), 1u);
  EXPECT_EQ(model.m_log[0].first, "modified");
  EXPECT_EQ(model.m_log[0].second, replacement.get());
  // The node is a local variable and dies before the database, so the resident object has to let
  // go of it here.
  replacement->setGsNode(nullptr);
}

// Two resident objects for the swap tests: a has value 1 and owns ownedByA, b has value 2 and owns
// ownedByB. The values stay with the objects when the ids move, so they tell which object an id
// leads to.
struct SwapFixture {
  SwapFixture() : db(DbObjectsScope::newDatabase()) {
    ownedByA = addFiled(db, 10);
    ownedByB = addFiled(db, 20);
    a = addFiled(db, 1, ownedByA);
    b = addFiled(db, 2, ownedByB);
  }
  // Members are built in the order of declaration, so the scope exists before the database is made
  // and goes away after it. The two lines must keep this order.
  ObjectBaseScope scope;
  OdDbDatabasePtr db;
  OdDbObjectId ownedByA, ownedByB, a, b;
};

TEST(DbIdentityUndo, SwapExchangesIdsAndOwnedObjectsFollow) {
  SwapFixture f;
  FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
  FiledObjectPtr second = openFiled(f.b);
  first->swapIdWith(f.b);
  EXPECT_EQ(first->objectId(), f.b);
  EXPECT_EQ(second->objectId(), f.a);
  EXPECT_EQ(f.a.stub()->object(), second.get());
  EXPECT_EQ(f.b.stub()->object(), first.get());
  EXPECT_EQ(first->value(), 1);
  // The object with value 1 still owns the same child but answers to b now, so the child's owner
  // has to change from a to b. The other child changes from b to a.
  EXPECT_EQ(f.ownedByA.stub()->owner(), f.b);
  EXPECT_EQ(f.ownedByB.stub()->owner(), f.a);
}

TEST(DbIdentityUndo, SwapLeavesTheOwnedObjectsOfAPendingClone) {
  SwapFixture f;
  FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
  FiledObjectPtr second = openFiled(f.b, OdDb::kForWrite);
  // The flag goes on the second object only, so the first one's child still follows the swap while
  // the second one's child does not.
  second->data()->setFlags(OdDbObjectImpl::kClonePending);
  first->swapIdWith(f.b);
  EXPECT_EQ(f.ownedByA.stub()->owner(), f.b);
  EXPECT_EQ(f.ownedByB.stub()->owner(), f.b); // kept
}

TEST(DbIdentityUndo, SwapErrors) {
  SwapFixture f;
  OdDbDatabasePtr otherDb = DbObjectsScope::newDatabase();
  const OdDbObjectId foreign = addFiled(otherDb, 5);
  FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
  // A null id leads to no database, which gives a different error from an id of another database.
  EXPECT_EQ(codeOf([&] { first->swapIdWith(OdDbObjectId()); }), eNoDatabase);
  EXPECT_EQ(codeOf([&] { first->swapIdWith(foreign); }), eWrongDatabase);
  // The refused swaps have left the first object's id alone.
  EXPECT_EQ(first->objectId(), f.a);
  FiledObjectPtr loose(new FiledObject, kOdRxObjAttach);
  // The caller itself has to be in a database, even when the given id is valid.
  EXPECT_EQ(codeOf([&] { loose->swapIdWith(f.b); }), eNoDatabase);
}

TEST(DbIdentityUndo, SwapWithExtendedDataAndDictionariesThenUndo) {
  SwapFixture f;
  startUndo(f.db);
  f.db->startUndoRecord();
  OdXDataBlock* xdataA = nullptr;
  OdXDataBlock* xdataB = nullptr;
  {
    FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
    FiledObjectPtr second = openFiled(f.b, OdDb::kForWrite);
    // The addresses of the blocks are kept to show later that the blocks themselves change hands
    // and their content is not copied.
    xdataA = &first->data()->xDataBlockForWrite();
    xdataB = &second->data()->xDataBlockForWrite();
    // The object behind this id is no dictionary; the test needs only an id it can recognise after
    // the swap.
    first->data()->setExtensionDictionary(f.ownedByA);
    first->swapIdWith(f.b, /*swapXData=*/true, /*swapExtDict=*/false);
    EXPECT_EQ(first->data()->xDataBlock(), xdataB);
    EXPECT_EQ(second->data()->xDataBlock(), xdataA);
    // The dictionary flag was false, so this id stays with the object although the extended data
    // moved.
    EXPECT_EQ(first->data()->extensionDictionary(), f.ownedByA);
  }
  // The object with value 1 answers to b now.
  EXPECT_EQ(openFiled(f.b)->value(), 1);
  f.db->undo();
  const FiledObjectPtr first = openFiled(f.a);
  const FiledObjectPtr second = openFiled(f.b);
  EXPECT_EQ(first->value(), 1);
  EXPECT_EQ(second->value(), 2);
  // Undo gives each object its own block back, at the same address as before the swap.
  EXPECT_EQ(first->data()->xDataBlock(), xdataA);
  EXPECT_EQ(second->data()->xDataBlock(), xdataB);
  EXPECT_EQ(f.ownedByA.stub()->owner(), f.a);
  EXPECT_EQ(f.ownedByB.stub()->owner(), f.b);
}

TEST(DbIdentityUndo, SwapTellsDifferentModelsAndExchangesNodesOfOne) {
  SwapFixture f;
  OdStaticRxObject<LoggingModel> model, otherModel;
  OdStaticRxObject<LoggingNode> nodeA(&model), nodeB(&model), nodeC(&otherModel);
  FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
  FiledObjectPtr second = openFiled(f.b, OdDb::kForWrite);
  first->setGsNode(&nodeA);
  second->setGsNode(&nodeB);
  // Both nodes belong to one model, so they simply follow the ids, and the model is told nothing.
  first->swapIdWith(f.b);
  EXPECT_EQ(first->gsNode(), &nodeB);
  EXPECT_EQ(second->gsNode(), &nodeA);
  EXPECT_TRUE(model.m_log.empty());

  second->setGsNode(&nodeC);
  // The first object carries b after the first swap, so this call swaps the ids back. Its node
  // belongs to model and the second object's to otherModel, and a node cannot move to another
  // model.
  first->swapIdWith(f.a);
  EXPECT_EQ(first->gsNode(), nullptr);
  EXPECT_EQ(second->gsNode(), nullptr);
  using Entry = std::pair<std::string, OdGiDrawable*>;
  // Each model is told that its own drawable is gone and that the other object has come in its
  // place; both nodes are dropped.
  EXPECT_EQ(model.m_log, (std::vector<Entry>{{"erased", first.get()}, {"added", second.get()}}));
  EXPECT_EQ(otherModel.m_log,
            (std::vector<Entry>{{"erased", second.get()}, {"added", first.get()}}));
}

// Writes an id-translation record as undo stores it and replays it on the object.
void replayTranslation(OdDbObject* object, const OdDbObjectId& from, const OdDbObjectId& to) {
  // The record holds the opcode, then pairs of old and new id, then a null id that ends the list.
  // The class is not written, because it is passed to the replay as an argument.
  const OdSmartPtr<OdDbDwgCopyFilerForClone> record =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  record->writeInt16(OdDbObjectUndo::kIdTranslation);
  record->writeSoftPointerId(from);
  record->writeSoftPointerId(to);
  record->writeSoftPointerId(OdDbObjectId());
  // The replay reads from the current position, so the record has to be set back to its opcode
  // first.
  record->rewind();
  object->applyPartialUndo(record.get(), OdDbObject::classDescriptor());
}

TEST(DbIdentityUndo, IdTranslationReplacesReferencesAndRecordsTheInverse) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  startUndo(db);
  const OdDbObjectId x = addFiled(db, 1);
  const OdDbObjectId y = addFiled(db, 2);
  const OdDbObjectId id = addFiled(db, 3, OdDbObjectId(), x);
  db->startUndoRecord();
  {
    FiledObjectPtr object = openFiled(id, OdDb::kForWrite);
    // The reference to x becomes y and the value stays. As recording is on, the replay also
    // records its own inverse, which the undo below uses to get back to x.
    replayTranslation(object, x, y);
    EXPECT_EQ(object->pointer(), y);
    EXPECT_EQ(object->value(), 3);
  }
  db->undo();
  EXPECT_EQ(openFiled(id)->pointer(), x);
}

TEST(DbIdentityUndo, ForeignClassAndUnknownOpcodes) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 3);
  FiledObjectPtr object = openFiled(id, OdDb::kForWrite);
  const OdSmartPtr<OdDbDwgCopyFilerForClone> record =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  // An opcode that the base class does not know.
  record->writeInt16(42);
  record->rewind();
  // The record is refused when it is addressed to a class other than the one that handles it.
  EXPECT_EQ(codeOf([&] { object->applyPartialUndo(record.get(), FiledObject::classDescriptor()); }),
            eNotThatKindOfClass);
  // Set back so that the second call reads the same opcode, whatever the first one consumed.
  record->rewind();
  // For the base class the unknown opcode is passed over without an error and without a change to
  // the object.
  object->applyPartialUndo(record.get(), OdDbObject::classDescriptor());
  EXPECT_EQ(object->value(), 3);
}

// The opcodes are written out as numbers, so renumbering the constants makes this test fail.
TEST(DbIdentityUndo, RecordersWriteClassAndOpcode) {
  const ObjectBaseScope scope;
  struct Row {
    void (*write)(OdDbDwgFiler*);
    OdInt16 opcode;
  };
  const Row rows[] = {
      {[](OdDbDwgFiler* f) { oddbUndoRecordErase(f, true); }, 0},
      {[](OdDbDwgFiler* f) { oddbUndoRecordErase(f, false); }, 1},
      {[](OdDbDwgFiler* f) { oddbUndoRecordAppendState(f, true); }, 2},
      {[](OdDbDwgFiler* f) { oddbUndoRecordAppendState(f, false); }, 3},
      {[](OdDbDwgFiler* f) { oddbUndoRecordLevels(f, 4, 5); }, 9},
      {[](OdDbDwgFiler* f) { oddbUndoRecordIdTranslation(f); }, 10},
      {[](OdDbDwgFiler* f) { oddbUndoRecordRepeat(f); }, 11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.opcode);
    const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
        OdDbDwgCopyFilerForClone::createObject(nullptr);
    row.write(filer.get());
    filer->rewind();
    // The class comes first in a record and the opcode second; a reader has to take them in this
    // order.
    EXPECT_EQ(filer->readAddress(), OdDbObject::classDescriptor());
    EXPECT_EQ(filer->readInt16(), row.opcode);
    // The levels record carries two 32-bit numbers, in the order in which they were passed.
    if (row.opcode == 9) {
      EXPECT_EQ(filer->readInt32(), 4);
      EXPECT_EQ(filer->readInt32(), 5);
    }
  }
}

// Transfer, swap, erase and id translation in one undo step; undo gives back ids, owners and
// object states.
TEST(DbIdentityUndo, UndoReplayRestoresEverything) {
  SwapFixture f;
  startUndo(f.db);
  const OdDbObjectId erased = addFiled(f.db, 5);
  const OdDbObjectId target = addFiled(f.db, 6);
  // A new record starts after the two extra objects were added, so the undo below does not remove
  // them as well.
  f.db->startUndoRecord();
  {
    FiledObjectPtr first = openFiled(f.a, OdDb::kForWrite);
    first->swapIdWith(f.b);
  }
  {
    FiledObjectPtr first = openFiled(f.b, OdDb::kForWrite); // value 1 now answers to b
    OtherFiledObjectPtr replacement = newOther(11);
    // The replacement takes over the child of the object it replaces, so that child keeps an owner
    // that files it.
    replacement->setOwned(f.ownedByA);
    first->transferIdentityTo(replacement, false, false);
  }
  EXPECT_EQ(openFiled(erased, OdDb::kForWrite)->erase(), eOk);
  // After the swap, a leads to the object with value 2, which owns ownedByB. The translation turns
  // that reference into target.
  replayTranslation(openFiled(f.a, OdDb::kForWrite), f.ownedByB, target);

  // One call has to revert the translation, the erasing, the transfer and the swap. The ids then
  // lead to the first classes and values again, and both children name their first owners.
  f.db->undo();
  EXPECT_FALSE(erased.isErased());
  const FiledObjectPtr first = openFiled(f.a);
  const FiledObjectPtr second = openFiled(f.b);
  EXPECT_EQ(first->getRxClass(), FiledObject::classDescriptor());
  EXPECT_EQ(second->getRxClass(), FiledObject::classDescriptor());
  EXPECT_EQ(first->value(), 1);
  EXPECT_EQ(second->value(), 2);
  EXPECT_EQ(first->owned(), f.ownedByA);
  EXPECT_EQ(second->owned(), f.ownedByB);
  EXPECT_EQ(f.ownedByA.stub()->owner(), f.a);
  EXPECT_EQ(f.ownedByB.stub()->owner(), f.b);
}

} // namespace
