/*
 * Follows a database object through its states: new, added to a database, closed, open for read or
 * write, erased, and brought back by undo. The usual path is to create an object, which starts out
 * writable, add it, and close it by letting the test's last smart pointer go; later steps reach it
 * again by opening its id. To look at a closed object, a test takes the raw pointer from the id's
 * stub and lets the object's own gates answer. Flags, reference counts and reactor logs show what
 * each step left behind.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "database/core/values/OdDbFiler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobjects_test;

// Adds a new object to the database and closes it.
OdDbObjectId addClosed(OdDbDatabase* database, bool graphical = false) {
  // The local pointer ends with the function, and that release is what closes the object, so
  // callers get the id of an object that is no longer open.
  TestObjectPtr object = TestObject::create(graphical);
  return database->addObject(object);
}

// A failed open throws here, so callers need no null check. The object stays open as long as the
// returned pointer is held.
TestObjectPtr openTest(const OdDbObjectId& id, OdDb::OpenMode mode) {
  return TestObjectPtr(id.openObjectOrThrow(mode));
}

TEST(DbObjectLifecycle, NewImplementationState) {
  const OdDbObjectImpl impl;
  // The value contains the bits 0x5000, the same ones a write open sets in the next test, which is
  // why a fresh object reports write mode without having been opened.
  EXPECT_EQ(impl.flags(), 0x25208u);
  EXPECT_EQ(impl.m_nRefCounter.load(), 1);
  EXPECT_TRUE(impl.objectId().isNull());
  EXPECT_EQ(impl.database(), nullptr);
  EXPECT_EQ(impl.m_nUndoLevel, 0);
  EXPECT_EQ(impl.m_nTransactionLevel, 0);
  EXPECT_EQ(impl.undoSuspension(), 0);
  EXPECT_EQ(impl.openMode(), OdDb::kForWrite);
}

TEST(DbObjectLifecycle, OpenModesAddBitsAndCloseClearsThem) {
  struct Row {
    const char* name;
    OdUInt32 flags;
    OdDb::OpenMode mode;
    OdUInt32 expected;
    OdDb::OpenMode reported;
  };
  // Opening ORs bits into the flags: read adds 0x1000, write 0x5000, notify 0x5400. A read open
  // over 0x5000 therefore changes nothing and still reports write. Closing clears the bits
  // 0x7FF80, which turns 0xFFFFFFFF into 0xFFF8007F and leaves the others alone.
  const Row rows[] = {
      {"read", 0, OdDb::kForRead, 0x1000, OdDb::kForRead},
      {"write", 0, OdDb::kForWrite, 0x5000, OdDb::kForWrite},
      {"notify", 0, OdDb::kForNotify, 0x5400, OdDb::kForWrite},
      {"read over write", 0x5000, OdDb::kForRead, 0x5000, OdDb::kForWrite},
      {"notify bit alone", 0x400, OdDb::kForRead, 0x1400, OdDb::kForRead},
      {"close", 0xFFFFFFFF, OdDb::kNotOpen, 0xFFF8007F, OdDb::kNotOpen},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbObjectImpl impl;
    impl.m_nFlags = row.flags;
    // A nonzero start value makes the reset to 0 on close visible.
    impl.m_nUndoSuspended = 3;
    impl.setOpenMode(row.mode);
    EXPECT_EQ(impl.flags(), row.expected);
    EXPECT_EQ(impl.openMode(), row.reported);
    if (row.mode == OdDb::kNotOpen) {
      // Closed is told apart from new here: a new implementation has 0 in both levels, a closed
      // one has -1.
      EXPECT_EQ(impl.m_nUndoLevel, -1);
      EXPECT_EQ(impl.m_nTransactionLevel, -1);
      EXPECT_EQ(impl.undoSuspension(), 0);
    }
  }
  // Notify mode is reported just when the read and write bits are both absent: 0x5400 reads as
  // write and 0x1400 as read, but 0x400 alone as notify.
  OdDbObjectImpl notifyOnly;
  notifyOnly.m_nFlags = 0x400;
  EXPECT_EQ(notifyOnly.openMode(), OdDb::kForNotify);
}

TEST(DbObjectLifecycle, GatesRefuseWithTheirCodes) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  // A pointer kept past the close reads nothing.
  TestObject* closed = static_cast<TestObject*>(id.stub()->object());
  EXPECT_EQ(codeOf([&] { closed->value(); }), eNotOpenedForRead);
  EXPECT_EQ(codeOf([&] { closed->objectId(); }), eNotOpenedForRead);
  // Erasing changes the object, yet on a closed one the missing read access is what gets reported.
  EXPECT_EQ(codeOf([&] { closed->erase(); }), eNotOpenedForRead);

  TestObjectPtr reader = openTest(id, OdDb::kForRead);
  // The error is caught by hand because its object id matters too, and codeOf hands back just the
  // code.
  try {
    reader->setValue(1);
    ADD_FAILURE() << "no error";
  } catch (const OdError_WithId& error) {
    EXPECT_EQ(error.code(), eNotOpenedForWrite);
    EXPECT_EQ(error.objectId(), id);
  }
  EXPECT_EQ(codeOf([&] { reader->requireOpenForNotify(); }), eInvalidOpenState);
  // The refused setter threw before it stored the 1.
  EXPECT_EQ(reader->value(), 0);
}

TEST(DbObjectLifecycle, FirstCloseEndsTheNewState) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  TestObjectPtr object = TestObject::create();
  EXPECT_TRUE(object->isNewObject());
  EXPECT_TRUE(object->isWriteEnabled());
  EXPECT_FALSE(object->isPersistent());
  const OdDbObjectId id = db->addObject(object);
  EXPECT_EQ(object->objectId(), id);
  EXPECT_EQ(object->database(), db.get());
  EXPECT_TRUE(object->isPersistent());
  EXPECT_EQ(object->id(), id.stub());
  object.release();

  // The object is closed by now, so its state is read through the implementation, which does not
  // pass the open gates.
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(id.stub()->object()));
  EXPECT_EQ(impl->openMode(), OdDb::kNotOpen);
  EXPECT_FALSE(impl->hasFlag(OdDbObjectImpl::kNew | OdDbObjectImpl::kModified));
  EXPECT_TRUE(id.stub()->hasFlag(OdDbStub::kModifiedAtClose));
  // The test holds no pointer any more; the one reference left keeps the closed object alive.
  EXPECT_EQ(impl->m_nRefCounter.load(), 1);
}

TEST(DbObjectLifecycle, NestedOpensShareOneState) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr writer = openTest(id, OdDb::kForWrite);
  {
    // A second open gives the same object rather than a copy. Asking for read does not take away
    // the outer write access, and releasing the inner pointer does not close the object.
    TestObjectPtr inner = openTest(id, OdDb::kForRead);
    EXPECT_EQ(inner.get(), writer.get());
    EXPECT_TRUE(inner->isWriteEnabled());
  }
  EXPECT_TRUE(writer->isWriteEnabled());
  writer->setValue(4);
  writer.release();
  EXPECT_EQ(openTest(id, OdDb::kForRead)->value(), 4);
}

TEST(DbObjectLifecycle, UpgradeToWrite) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr reader = openTest(id, OdDb::kForRead);
  reader->upgradeToWrite();
  EXPECT_TRUE(reader->isWriteEnabled());
  reader->setValue(2);
  reader->downgradeToRead();
  EXPECT_FALSE(reader->isWriteEnabled());
  EXPECT_EQ(reader->value(), 2);

  // A notifying object refuses the write open and stays open for read.
  reader->impl()->setFlags(OdDbObjectImpl::kNotifying);
  // The refusal is silent: no error is thrown, so a caller has to check isWriteEnabled before it
  // relies on the upgrade.
  reader->upgradeToWrite();
  EXPECT_FALSE(reader->isWriteEnabled());
  EXPECT_EQ(reader->impl()->openMode(), OdDb::kForRead);
  // With the flag gone, the error below can come just from the missing write access that the
  // refused upgrade left behind.
  reader->impl()->clearFlags(OdDbObjectImpl::kNotifying);
  EXPECT_EQ(codeOf([&] { reader->setValue(3); }), eNotOpenedForWrite);
  reader.release();

  TestObject* closed = static_cast<TestObject*>(id.stub()->object());
  EXPECT_EQ(codeOf([&] { closed->upgradeToWrite(); }), eNotOpenedForRead);
}

TEST(DbObjectLifecycle, OwnerAndPersistentReactorsAreNoGraphicalChange) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db, /*graphical=*/true);
  const OdDbObjectId owner = addClosed(db);
  const OdDbObjectId reactor = addClosed(db);
  struct Row {
    const char* name;
    void (*change)(TestObject*, const OdDbObjectId&);
  };
  // The order of the rows matters: the third removes the reactor that the second added, and the
  // checks after the loop rely on the owner set by the first.
  const Row rows[] = {
      {"owner", [](TestObject* o, const OdDbObjectId& other) { o->setOwnerId(other); }},
      {"persistent reactor",
       [](TestObject* o, const OdDbObjectId& other) { o->addPersistentReactor(other); }},
      {"removed persistent reactor",
       [](TestObject* o, const OdDbObjectId& other) { o->removePersistentReactor(other); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The pointer closes the object at the end of each pass, which resets the modified state, so
    // every row starts from an unmodified object.
    TestObjectPtr object = openTest(id, OdDb::kForWrite);
    EXPECT_FALSE(object->isAnyModified());
    // The first letter of the row name picks the argument: "owner" gets the owner id, the two
    // reactor rows get the reactor id.
    row.change(object, row.name[0] == 'o' ? owner : reactor);
    EXPECT_TRUE(object->isAnyModified());
    EXPECT_FALSE(object->isModifiedGraphics());
  }
  TestObjectPtr object = openTest(id, OdDb::kForRead);
  EXPECT_EQ(object->ownerId(), owner);
  EXPECT_FALSE(object->hasPersistentReactor(reactor));

  // A graphical setter does flag the graphics.
  object->upgradeToWrite();
  object->setValue(9);
  EXPECT_TRUE(object->isModifiedGraphics());

  TestObjectPtr loose = TestObject::create();
  EXPECT_EQ(codeOf([&] { loose->setOwnerId(owner); }), eObjectNotInDatabase);
}

// Records the objects that the manager is told changed.
class RecordingContextManager : public OdDbContextDataManager {
public:
  OdResult objectChanged(OdDbObject* object) override {
    m_changed.push_back(object);
    return eOk;
  }
  std::vector<OdDbObject*> m_changed;
};

TEST(DbObjectLifecycle, CloseTellsTheContextManagerOfChangedGraphics) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  for (const bool graphical : {true, false}) {
    SCOPED_TRACE(graphical);
    const OdDbObjectId id = addClosed(db, graphical);
    RecordingContextManager manager;
    // The temporary read open ends with this statement. The implementation stays usable afterwards
    // because the database keeps the object.
    auto* impl =
        static_cast<TestObjectImpl*>(OdDbObjectImpl::getImpl(openTest(id, OdDb::kForRead)));
    impl->m_pContextManager = &manager;
    OdDbObject* changed = nullptr;
    {
      // The inner block forces the close, which is the moment the manager hears of the change.
      TestObjectPtr object = openTest(id, OdDb::kForWrite);
      changed = object.get();
      object->setValue(3);
    }
    EXPECT_EQ(manager.m_changed,
              graphical ? std::vector<OdDbObject*>{changed} : std::vector<OdDbObject*>{});
    // Opened for write and closed unchanged: nothing to tell.
    openTest(id, OdDb::kForWrite);
    EXPECT_EQ(manager.m_changed.size(), graphical ? 1u : 0u);
    // The manager dies at the end of this pass while the object lives on in the database, so the
    // pointer to it must be cleared first.
    impl->m_pContextManager = nullptr;
  }
}

TEST(DbObjectLifecycle, EraseResults) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  TestObjectPtr loose = TestObject::create();
  EXPECT_EQ(loose->erase(), eNoDatabase);

  const OdDbObjectId id = addClosed(db);
  TestObjectPtr object = openTest(id, OdDb::kForWrite);
  EXPECT_EQ(object->erase(false), eOk); // not erased: nothing to do
  EXPECT_FALSE(object->isAnyModified());

  // The hook's answer becomes the result of erase, and a refusal leaves both the id and the
  // modified state untouched.
  object->m_eraseHook = eObjectCantBeErased;
  EXPECT_EQ(object->erase(), eObjectCantBeErased);
  EXPECT_FALSE(id.isErased());
  EXPECT_FALSE(object->isAnyModified());
}

TEST(DbObjectLifecycle, EraseWithoutUndoLeavesALiveNonResidentObject) {
  const DbObjectsScope scope;
  // Declared first so that it outlives the object, whose reactor writes into it up to the goodbye.
  std::vector<std::string> log;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr object = openTest(id, OdDb::kForWrite);
  object->setValue(6);
  object->addReactor(makeCounted<RecordingReactor>(log, "T"));
  // One reference belongs to the database side and one to this test. Erasing gives up the first,
  // so the count falls to 1 and the test's pointer becomes the last holder.
  ASSERT_EQ(object->getReferenceCount(), 2);

  EXPECT_EQ(object->erase(), eOk);
  EXPECT_EQ(object->getReferenceCount(), 1);
  EXPECT_TRUE(object->objectId().isNull());
  EXPECT_FALSE(object->isInDatabase());
  EXPECT_TRUE(object->isNewObject());
  EXPECT_TRUE(object->isWriteEnabled());
  // The object is back to the flags of a newly created one. The mask lets other bits be set as
  // well.
  EXPECT_EQ(object->impl()->flags() & 0x25208u, 0x25208u);
  EXPECT_EQ(object->value(), 6);
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(id.stub()->hasFlag(OdDbStub::kPermanentlyErased));
  EXPECT_EQ(id.stub()->object(), nullptr);
  OdDbObjectPtr result;
  EXPECT_EQ(id.openObjectWithResult(result, OdDb::kForRead, true), eObjectWasPermanentlyErased);

  log.clear();
  object.release(); // the last holder deletes it
  EXPECT_EQ(log, std::vector<std::string>{"T.goodbye"});
}

TEST(DbObjectLifecycle, EraseWithUndoKeepsTheObjectAndUndoes) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  db->suspendUndoRecording(false);
  db->startUndoRecord();
  const OdDbObjectId id = addClosed(db);
  // A second record separates the erase from the adding, so the single undo below brings the
  // object back instead of removing it altogether.
  db->startUndoRecord();

  TestObjectPtr object = openTest(id, OdDb::kForWrite);
  EXPECT_EQ(object->erase(), eOk);
  EXPECT_EQ(object->objectId(), id);
  EXPECT_TRUE(object->isErased());
  EXPECT_TRUE(id.isErased());
  EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kPermanentlyErased));
  EXPECT_EQ(object->erase(), eOk); // already erased: no second record
  object.release();

  db->undo();
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(openTest(id, OdDb::kForRead)->value(), 0);
}

TEST(DbObjectLifecycle, DowngradeNotifiesEachWritePeriod) {
  const DbObjectsScope scope;
  std::vector<std::string> log;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addClosed(db);
  TestObjectPtr object = openTest(id, OdDb::kForRead);
  object->addReactor(makeCounted<RecordingReactor>(log, "T"));
  // Each period sends its three messages from the upgrade to the downgrade, without a release. The
  // first pass stores 0 over 0 and still counts as a modification.
  for (int period = 0; period < 2; ++period) {
    object->upgradeToWrite();
    object->setValue(period);
    object->downgradeToRead();
  }
  object.release(); // nothing modified since the last period
  const std::vector<std::string> expected = {"T.openedForModify", "T.modified", "T.objectClosed",
                                             "T.openedForModify", "T.modified", "T.objectClosed"};
  EXPECT_EQ(log, expected);
}

// A filer that only reports its version.
class VersionFiler : public OdDbFiler {
public:
  OdDb::DwgVersion m_version = OdDb::kAC1015;
  OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
  OdDbDatabase* database() const override { return nullptr; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const override {
    // The pointer is optional; a null one means the caller does not want the maintenance version.
    if (maintReleaseVer)
      *maintReleaseVer = 5;
    return m_version;
  }
};

TEST(DbObjectLifecycle, FilingVersionRisesToTheClassVersionOnRequest) {
  const DbObjectsScope scope;
  OdStaticRxObject<VersionFiler> filer;
  TestObjectPtr object = TestObject::create();
  // The test class registers without a version; the object base's own class says 19.
  OdDb::MaintReleaseVer maintenance = -1;
  EXPECT_EQ(object->getFilingVersion(&filer, &maintenance), OdDb::kAC1015);
  EXPECT_EQ(maintenance, 5);
  object->impl()->setFlags(OdDbObjectImpl::kClassVersionFiling);
  // The flag alone changes nothing when the class has no version to rise to, so the filer's
  // version stands.
  EXPECT_EQ(object->getFilingVersion(&filer, &maintenance), OdDb::kAC1015);

  // Posing as the base class gives this object a class with a version, 19 with maintenance 0.
  struct Versioned : TestObject {
    OdRxClass* getRxClass() const override { return OdDbObject::classDescriptor(); }
  };
  OdSmartPtr<TestObject> versioned(new Versioned, kOdRxObjAttach);
  versioned->impl()->setFlags(OdDbObjectImpl::kClassVersionFiling);
  // The filer's version is now 16, below the class's 19, so the flagged object files as 19 and
  // takes maintenance 0 in place of the filer's 5. Clearing the flag brings back 16.
  filer.m_version = OdDb::kAC1009;
  EXPECT_EQ(versioned->getFilingVersion(&filer, &maintenance), 19);
  EXPECT_EQ(maintenance, 0);
  versioned->impl()->clearFlags(OdDbObjectImpl::kClassVersionFiling);
  EXPECT_EQ(versioned->getFilingVersion(&filer), 16);
}

TEST(DbObjectLifecycle, UndoSuspensionNeverDropsBelowZero) {
  TestObjectPtr object = TestObject::create();
  // Resuming at zero has no effect. If it counted down to -1, the two suspensions and one resume
  // that follow would end at 0, not 1.
  object->suspendUndoRecording(false);
  EXPECT_EQ(object->impl()->undoSuspension(), 0);
  object->suspendUndoRecording(true);
  object->suspendUndoRecording(true);
  object->suspendUndoRecording(false);
  EXPECT_EQ(object->impl()->undoSuspension(), 1);
}

} // namespace
