/*
 * Checks who is told what, and in which order, when a database object is added, changed, erased
 * and closed, and how overrules step into its opening, closing and erasing. The listeners append
 * text to one shared log, with a leading letter for the listener: T for a transient reactor, P for
 * a persistent one, D for the database reactor and O for the owner. Tests compare the log as a
 * whole, so a changed order fails as surely as a lost message. Messages are often sent by the
 * close, so a test releases its pointer before it takes the log.
 */
#include "database/core/objects/OdDbObjectReactor.h"

#include "database/core/objects/OdDbObjectOverrule.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "runtime/objects/RxOverrule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dbobjects_test;
using Log = std::vector<std::string>;

// A database with a recording database reactor, an owner O and a persistent reactor object P,
// all logging into one list.
class ReactorFixture {
public:
  // The database reactor is attached first and so also hears the owner and the reactor object
  // being added. The log is cleared last so that a test starts with an empty one.
  ReactorFixture() {
    m_db = DbObjectsScope::newDatabase();
    m_db->addReactor(makeCounted<RecordingDbReactor>(m_log));
    m_ownerId = addLogged("O");
    m_reactorId = addLogged("P");
    m_log.clear();
  }

  // A new object with transient reactor T and persistent reactor P, owned by O.
  TestObjectPtr newWatched(bool graphical = false) {
    // The object is returned open and outside any database. Being new it is writable, which adding
    // a persistent reactor requires.
    TestObjectPtr object = TestObject::create(graphical);
    object->addReactor(makeCounted<RecordingReactor>(m_log, "T"));
    object->addPersistentReactor(m_reactorId);
    return object;
  }

  OdDbObjectId add(TestObject* object) {
    // Adding has to come before setting the owner, because an object outside a database refuses an
    // owner with eObjectNotInDatabase. The object stays open for as long as the caller holds it.
    const OdDbObjectId id = m_db->addObject(object);
    object->setOwnerId(m_ownerId);
    return id;
  }

  Log takeLog() {
    Log taken;
    // Swapping empties the log as it is read, so the next check sees just the messages sent since
    // this one.
    taken.swap(m_log);
    return taken;
  }

  Log m_log; // outlives the database, whose objects say goodbye into it
  OdDbDatabasePtr m_db;
  OdDbObjectId m_ownerId;
  OdDbObjectId m_reactorId;

private:
  OdDbObjectId addLogged(const char* name) {
    TestObjectPtr object = TestObject::create();
    // The object keeps the address of this fixture's log, so a copy of the fixture would still
    // have its objects write into the first one's list.
    object->m_pLog = &m_log;
    object->m_name = name;
    return m_db->addObject(object);
  }
};

TEST(DbObjectReactors, NewObjectAddedAndReleased) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  TestObjectPtr object = fixture.newWatched();
  fixture.add(object);
  // The first close sends the whole sequence, starting with the opened-for-modify messages held
  // back until now. Here the reactors hear of the opening before the database does; for an object
  // that was closed before, the database comes first.
  object.release();
  // clang-format off
  const Log expected = {
      "T.openedForModify", "P.openedForModify", "D.objectOpenedForModify", "D.objectAppended",
      "T.modified",        "P.modified",        "D.objectModified",        "O.subObjectModified",
      "T.objectClosed",    "P.objectClosed"};
  // clang-format on
  EXPECT_EQ(fixture.takeLog(), expected);
}

TEST(DbObjectReactors, ObjectOpenedForWriteModifiedAndReleased) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  // The temporary pointer closes the new object at the end of the statement, and the messages of
  // that first close are then thrown away.
  const OdDbObjectId id = fixture.add(fixture.newWatched(/*graphical=*/true));
  fixture.takeLog();

  TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
  // The object is graphical, so the close also sends modifiedGraphics, ahead of the general
  // modified message. In each step the transient reactor is told before the persistent one.
  object->setValue(1);
  object->setValue(2); // modified already: no second opened-for-modify
  object.release();
  // clang-format off
  const Log expected = {
      "D.objectOpenedForModify", "T.openedForModify", "P.openedForModify",
      "T.modifiedGraphics",      "P.modifiedGraphics", "T.modified",
      "P.modified",              "D.objectModified",   "O.subObjectModified",
      "T.objectClosed",          "P.objectClosed"};
  // clang-format on
  EXPECT_EQ(fixture.takeLog(), expected);

  // Opened for read and released: no notification at all.
  id.openObjectOrThrow(OdDb::kForRead);
  EXPECT_TRUE(fixture.takeLog().empty());
}

// What each listener hears of an object's first close and of a later change does not depend on
// the other listeners: only transient, only persistent, both, or none (the database and the
// owner hear it all the same).
TEST(DbObjectReactors, EachListenerHearsTheCloseWhateverTheOthers) {
  const DbObjectsScope scope;
  // clang-format off
  const Log added = {
      "T.openedForModify", "P.openedForModify", "D.objectOpenedForModify", "D.objectAppended",
      "T.modified",        "P.modified",        "D.objectModified",        "O.subObjectModified",
      "T.objectClosed",    "P.objectClosed"};
  const Log changed = {
      "D.objectOpenedForModify", "T.openedForModify", "P.openedForModify", "T.modified",
      "P.modified",              "D.objectModified",  "O.subObjectModified",
      "T.objectClosed",          "P.objectClosed"};
  // clang-format on
  const struct {
    bool transient;
    bool persistent;
  } rows[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.transient ? "transient" : "no transient") +
                 (row.persistent ? ", persistent" : ", no persistent"));
    // Derives a row's expected log from the full one by dropping the entries of absent listeners
    // and keeping the order. With neither reactor, the ten entries for adding shrink to four,
    // three from the database and one from the owner, and the nine for a change shrink to three.
    const auto heard = [&](const Log& all) {
      Log kept;
      for (const std::string& entry : all) {
        if ((entry[0] == 'T' && !row.transient) || (entry[0] == 'P' && !row.persistent))
          continue;
        kept.push_back(entry);
      }
      return kept;
    };
    // A new fixture for each row keeps reactors and messages of one combination out of the next.
    ReactorFixture fixture;
    TestObjectPtr object = TestObject::create();
    if (row.transient)
      object->addReactor(makeCounted<RecordingReactor>(fixture.m_log, "T"));
    if (row.persistent)
      object->addPersistentReactor(fixture.m_reactorId);
    const OdDbObjectId id = fixture.add(object);
    object.release();
    EXPECT_EQ(fixture.takeLog(), heard(added));

    TestObjectPtr again(id.openObjectOrThrow(OdDb::kForWrite));
    again->setValue(3);
    again.release();
    EXPECT_EQ(fixture.takeLog(), heard(changed));
  }
}

TEST(DbObjectReactors, ObjectErasedAndReleased) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  const OdDbObjectId id = fixture.add(fixture.newWatched());
  fixture.takeLog();

  TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
  // Erasing is a modification in itself, so the opened-for-modify and modified messages come
  // without any setter call. With no undo recording the object leaves the database, and the test's
  // release then destroys it, which is why the log ends with the goodbye.
  EXPECT_EQ(object->erase(), eOk);
  object.release();
  // clang-format off
  const Log expected = {
      "D.objectOpenedForModify", "T.openedForModify", "P.openedForModify",
      "T.erased(1)",             "P.erased(1)",       "D.objectErased(1)",
      "T.modified",              "P.modified",        "D.objectModified",
      "O.subObjectModified",     "T.objectClosed",    "P.objectClosed",
      "T.goodbye"};
  // clang-format on
  EXPECT_EQ(fixture.takeLog(), expected);
}

TEST(DbObjectReactors, ObjectWithExtendedDataModified) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  const OdDbObjectId id = fixture.add(fixture.newWatched());
  fixture.takeLog();

  TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
  object->setValue(3);
  // Setting the flag by hand takes the place of a real change to extended data. The close turns it
  // into modifiedXData messages and then clears it.
  object->impl()->setFlags(OdDbObjectImpl::kXDataModified);
  object.release();
  // clang-format off
  const Log expected = {
      "D.objectOpenedForModify", "T.openedForModify", "P.openedForModify",
      "T.modifiedXData",         "P.modifiedXData",   "T.modified",
      "P.modified",              "D.objectModified",  "O.subObjectModified",
      "T.objectClosed",          "P.objectClosed"};
  // clang-format on
  EXPECT_EQ(fixture.takeLog(), expected);
  EXPECT_FALSE(OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(id.stub()->object()))
                   ->hasFlag(OdDbObjectImpl::kXDataModified));
}

TEST(DbObjectReactors, NewObjectErasedBeforeItsFirstCloseSendsNothing) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  TestObjectPtr object = fixture.newWatched();
  fixture.add(object);
  EXPECT_EQ(object->erase(), eOk);
  // A new object's messages wait for its first close. Since it is erased before that, no listener
  // ever heard of it and there is nothing to report but the goodbye when it is destroyed.
  EXPECT_TRUE(fixture.takeLog().empty());
  object.release();
  EXPECT_EQ(fixture.takeLog(), Log{"T.goodbye"});
}

TEST(DbObjectReactors, FanOutWorksOnASnapshot) {
  const DbObjectsScope scope;
  // Declared before the object because the reactors hold on to it and write into it until the
  // object is gone.
  Log log;
  TestObjectPtr object = TestObject::create();
  OdSmartPtr<RecordingReactor> a = makeCounted<RecordingReactor>(log, "A");
  OdSmartPtr<RecordingReactor> b = makeCounted<RecordingReactor>(log, "B");
  OdSmartPtr<RecordingReactor> c = makeCounted<RecordingReactor>(log, "C");
  object->addReactor(a);
  object->addReactor(b);
  object->addReactor(a); // present once
  // The reactor logs first and then runs this action with the bare event name, so the list changes
  // while a fan-out is under way.
  a->m_action = [&](const char* what) {
    if (std::string(what) == "modified") {
      object->removeReactor(b);
      object->addReactor(c);
    } else if (std::string(what) == "modifyUndone") {
      object->removeReactor(a);
    }
  };
  OdDbObjectImpl* impl = object->impl();
  // A removes B and adds C during this call. B is in the snapshot but is skipped because it has
  // been removed, and C is left out because it joined too late, so A alone logs. The next event
  // reaches A and C.
  impl->fireModified(object);
  impl->fireObjectClosed(object);
  // A removes itself while handling the first call, and C is still told after it. The second call
  // therefore reaches C alone, which is also the one reactor left at the end.
  impl->fireModifyUndone(object);
  impl->fireModifyUndone(object);
  // clang-format off
  const Log expected = {"A.modified",      "A.objectClosed", "C.objectClosed",
                        "A.modifyUndone", "C.modifyUndone", "C.modifyUndone"};
  // clang-format on
  EXPECT_EQ(log, expected);
  EXPECT_EQ(object->getTransientReactors().length(), 1u);
}

TEST(DbObjectReactors, ThrowingReactorEndsTheFanOutCleanly) {
  const DbObjectsScope scope;
  Log log;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  TestObjectPtr added = TestObject::create();
  // The object is closed once before the test proper. A new object would hold its messages back
  // until the first close, and the setter below would not reach the reactor.
  const OdDbObjectId id = db->addObject(added);
  added.release();

  TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
  OdSmartPtr<RecordingReactor> thrower = makeCounted<RecordingReactor>(log, "X");
  thrower->m_action = [](const char*) { throw OdError(eInvalidInput); };
  // X is attached ahead of Y, so its error stops the fan-out before Y is told.
  object->addReactor(thrower);
  object->addReactor(makeCounted<RecordingReactor>(log, "Y"));
  EXPECT_EQ(codeOf([&] { object->setValue(1); }), eInvalidInput);
  EXPECT_EQ(log, Log{"X.openedForModify"});
  // The notifying state has to end even when a reactor throws, because an object left in it
  // refuses later upgrades to write.
  EXPECT_FALSE(object->impl()->isNotifying());
  EXPECT_TRUE(object->isWriteEnabled());
}

TEST(DbObjectReactors, PersistentReactorsSkipSelfAndGoodbye) {
  const DbObjectsScope scope;
  ReactorFixture fixture;
  TestObjectPtr object = fixture.newWatched();
  // Gives the object a voice of its own: if it were told as its own persistent reactor, an "S."
  // entry would turn up in the log.
  object->m_pLog = &fixture.m_log;
  object->m_name = "S";
  const OdDbObjectId id = fixture.add(object);
  object->addPersistentReactor(id);                  // lists itself
  object->addPersistentReactor(fixture.m_reactorId); // present once already
  // The two entries are the reactor object and the object itself; the repeated id was not added
  // again.
  EXPECT_EQ(object->getPersistentReactors().length(), 2u);
  fixture.takeLog();
  object->impl()->fireModified(object);
  EXPECT_EQ(fixture.takeLog(), (Log{"T.modified", "P.modified"}));
  object.release();
  fixture.takeLog();

  // Adding a present id needs no write access.
  TestObjectPtr reader(id.openObjectOrThrow(OdDb::kForRead));
  reader->addPersistentReactor(fixture.m_reactorId);
  EXPECT_TRUE(reader->hasPersistentReactor(fixture.m_reactorId));
  reader.release();

  // Goodbye reaches only the transient reactors.
  TestObjectPtr loose = fixture.newWatched();
  fixture.takeLog();
  // The object still lists P as a persistent reactor, yet P logs nothing when the object is
  // destroyed.
  loose.release();
  EXPECT_EQ(fixture.takeLog(), Log{"T.goodbye"});
}

TEST(DbObjectReactors, ReactorListsNeedAnOpenObject) {
  const DbObjectsScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  TestObjectPtr added = TestObject::create();
  const OdDbObjectId id = db->addObject(added);
  added.release();
  Log log;
  OdSmartPtr<RecordingReactor> reactor = makeCounted<RecordingReactor>(log, "T");
  TestObject* closed = static_cast<TestObject*>(id.stub()->object());
  // Both lists are closed to a pointer kept past the close, whether the call reads or changes
  // them.
  EXPECT_EQ(codeOf([&] { closed->addReactor(reactor); }), eNotOpenedForRead);
  EXPECT_EQ(codeOf([&] { closed->getPersistentReactors(); }), eNotOpenedForRead);

  TestObjectPtr reader(id.openObjectOrThrow(OdDb::kForRead));
  reader->addReactor(reactor); // no write access needed
  // Attaching a transient reactor does not count as a change to the object, unlike adding a new
  // persistent one, which fails below for lack of write access.
  EXPECT_FALSE(reader->isAnyModified());
  // One reference is the test's and the other is the object's list, so the object keeps its
  // transient reactors alive. Removing the reactor gives that reference back.
  EXPECT_EQ(reactor->getReferenceCount(), 2);
  EXPECT_EQ(codeOf([&] { reader->addPersistentReactor(id); }), eNotOpenedForWrite);
  reader->removeReactor(reactor);
  EXPECT_EQ(reactor->getReferenceCount(), 1);
}

TEST(DbObjectReactors, ObjectOverrulesPassOnToTheObjectsOwnHooks) {
  const DbObjectsScope scope;
  // Close is not overridden, so it passes through uncounted. That is why three calls further down
  // raise each counter to 2.
  struct Counting : OdDbObjectOverrule {
    int calls = 0;
    OdResult open(OdDbObject* object, OdDb::OpenMode mode) override {
      ++calls;
      return OdDbObjectOverrule::open(object, mode);
    }
    OdResult erase(OdDbObject* object, bool erasing) override {
      ++calls;
      return OdDbObjectOverrule::erase(object, erasing);
    }
  };
  OdStaticRxObject<Counting> first;
  OdStaticRxObject<Counting> second;
  // Builds the chain by hand: a call on the first goes to the second and from there to the
  // object's own hook, whose refusal comes back as the result.
  first.setNextOverrule(&second);
  TestObjectPtr object = TestObject::create();
  object->m_eraseHook = eObjectCantBeErased;
  EXPECT_EQ(first.erase(object, true), eObjectCantBeErased);
  EXPECT_EQ(first.open(object, OdDb::kForRead), eOk);
  EXPECT_EQ(first.close(object), eOk);
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(second.calls, 2);
  // Overruling is off: opening and erasing find no overrule.
  EXPECT_EQ(oddbFirstObjectOverrule(object), nullptr);
}

// An object overrule that logs "<name>.<operation>" and passes the call on; `m_openResult`
// vetoes opening.
class LoggingOverrule : public OdDbObjectOverrule {
public:
  LoggingOverrule(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}

  OdResult m_openResult = eOk;

  OdResult open(OdDbObject* object, OdDb::OpenMode mode) override {
    m_log.push_back(m_name + ".open(" + std::to_string(static_cast<int>(mode)) + ")");
    // A veto returns without calling the base, so neither the next overrule nor the object's own
    // hook hears of the open.
    return m_openResult != eOk ? m_openResult : OdDbObjectOverrule::open(object, mode);
  }
  OdResult close(OdDbObject* object) override {
    // Logging before passing the call on puts the entries in chain order, the first overrule ahead
    // of the second.
    m_log.push_back(m_name + ".close");
    return OdDbObjectOverrule::close(object);
  }
  OdResult erase(OdDbObject* object, bool erasing) override {
    m_log.push_back(m_name + (erasing ? ".erase(1)" : ".erase(0)"));
    return OdDbObjectOverrule::erase(object, erasing);
  }

private:
  // Held by reference, so the log must outlive the overrule.
  Log& m_log;
  std::string m_name;
};

// Attaches overrules to TestObject's class for the scope; overruling is switched off again at
// the end.
class OverruleScope {
public:
  explicit OverruleScope(std::initializer_list<OdDbObjectOverrule*> overrules)
      : m_overrules(overrules) {
    for (OdDbObjectOverrule* overrule : m_overrules)
      OdRxOverrule::addOverrule(TestObject::classDescriptor(), OdDbObjectOverrule::kOverruleKind,
                                overrule);
  }
  ~OverruleScope() {
    // Overruling goes off before the overrules are detached, so no object operation is routed
    // through a chain that is being taken apart.
    OdRxOverrule::setIsOverruling(false);
    for (OdDbObjectOverrule* overrule : m_overrules)
      OdRxOverrule::removeOverrule(TestObject::classDescriptor(), OdDbObjectOverrule::kOverruleKind,
                                   overrule);
  }
  // A copy would detach the same overrules a second time when it ends.
  OverruleScope(const OverruleScope&) = delete;
  OverruleScope& operator=(const OverruleScope&) = delete;

private:
  std::vector<OdDbObjectOverrule*> m_overrules;
};

TEST(DbObjectReactors, ClassOverrulesTakeOverOpenCloseAndEraseWhileOverrulingIsOn) {
  const DbObjectsScope scope;
  struct Row {
    bool overruling;
    Log expected;
  };
  // clang-format off
  const Row rows[] = {
      {false, {}},
      {true,
       {// added and released
        "A.close", "B.close",
        // opened for write, modified, released
        "A.open(1)", "B.open(1)", "A.close", "B.close",
        // opened for write, erased, released
        "A.open(1)", "B.open(1)", "A.erase(1)", "B.erase(1)", "A.close", "B.close"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.overruling ? "overruling on" : "overruling off");
    Log log;
    OdStaticRxObject<LoggingOverrule> first(log, "A");
    OdStaticRxObject<LoggingOverrule> second(log, "B");
    // Declared after both overrules, so it is destroyed before them and detaches them while they
    // still exist. The database comes later still and is gone before that.
    const OverruleScope overrules{&first, &second};
    OdRxOverrule::setIsOverruling(row.overruling);
    EXPECT_EQ(oddbFirstObjectOverrule(TestObject::create()) == &first, row.overruling);

    OdDbDatabasePtr db = DbObjectsScope::newDatabase();
    // The temporary pointer closes the object at the end of this statement, which accounts for the
    // first pair of close entries. Adding the object calls no open overrule.
    OdDbObjectId id = db->addObject(TestObject::create());
    {
      TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
      object->setValue(1);
    }
    {
      TestObjectPtr object(id.openObjectOrThrow(OdDb::kForWrite));
      EXPECT_EQ(object->erase(true), eOk);
    }
    EXPECT_TRUE(id.isErased());
    // Compared before the veto part below, whose calls add further entries to the same log.
    EXPECT_EQ(log, row.expected);

    // The first overrule's answer is the open's answer.
    first.m_openResult = eNotApplicable;
    OdDbObjectPtr opened;
    const OdDbObjectId other = db->addObject(TestObject::create());
    // With overruling on, the veto becomes the result and the pointer stays null. With overruling
    // off the same setting has no effect and the object opens.
    EXPECT_EQ(other.openObjectWithResult(opened, OdDb::kForRead),
              row.overruling ? eNotApplicable : eOk);
    EXPECT_EQ(opened.isNull(), row.overruling);
  }
}

TEST(DbObjectReactors, ClassesAreRegisteredWithTheObjectBase) {
  const DbObjectsScope scope;
  struct Row {
    const char16_t* name;
    OdRxClass* (*descriptor)();
    OdRxClass* (*parent)();
  };
  // clang-format off
  const Row rows[] = {
      {u"AcDbObject", &OdDbObject::classDescriptor, &OdGiDrawable::classDescriptor},
      {u"OdDbObjectReactor", &OdDbObjectReactor::classDescriptor, &OdRxObject::classDescriptor},
      {u"OdDbObjectOverrule", &OdDbObjectOverrule::classDescriptor, &OdRxOverrule::classDescriptor},
      {u"OdDbPropertiesOverrule", &OdDbPropertiesOverrule::classDescriptor,
       &OdRxOverrule::classDescriptor},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(OdString(row.name)));
    OdRxClass* descriptor = row.descriptor();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name(), OdString(row.name));
    EXPECT_EQ(descriptor->parentClass(), row.parent());
    EXPECT_TRUE(descriptor->dxfClassName().isEmpty());
    EXPECT_TRUE(descriptor->applicationName().isEmpty());
    // No instance can be created from the descriptors themselves; the call gives null instead of
    // throwing.
    EXPECT_TRUE(descriptor->createInstance().isNull());
  }
  OdInt32 maintenance = -1;
  // The argument starts at -1 to prove that the maintenance version is written even though it is
  // 0.
  EXPECT_EQ(OdDbObject::classDescriptor()->classVersion(&maintenance), 19);
  EXPECT_EQ(maintenance, 0);
  EXPECT_EQ(OdDbObject::classDescriptor()->proxyFlags(), 0u);

  // The scope has registered the classes already, so a second registration is refused.
  EXPECT_EQ(codeOf(&OdDbObject::registerClass), eExtendedError);
  // Classes derived from the object base go first, as at shutdown.
  TestObject::rxUninit();
  OdDbDatabase::rxUninit();
  OdDbObject::unregisterClass();
  // Unregistering the object base takes the reactor class with it, and a repeated call is then an
  // error.
  EXPECT_EQ(OdDbObjectReactor::classDescriptor(), nullptr);
  EXPECT_EQ(codeOf(&OdDbObject::unregisterClass), eNotInitializedYet);
  // Registration is restored in the reverse order, base first, because the derived classes need
  // their parent. The casts below and the end of the scope rely on the classes being there again.
  OdDbObject::registerClass();
  OdDbDatabase::rxInit();
  TestObject::rxInit();

  // A reactor answers its own class query with itself.
  Log log;
  OdSmartPtr<RecordingReactor> reactor = makeCounted<RecordingReactor>(log, "T");
  EXPECT_EQ(OdDbObjectReactor::cast(reactor.get()).get(), reactor.get());
  // A cast to an unrelated class gives a null pointer, not an error.
  EXPECT_TRUE(OdDbObject::cast(reactor.get()).isNull());
  TestObjectPtr object = TestObject::create();
  EXPECT_EQ(OdGiDrawable::cast(object.get()).get(), object.get());
}

} // namespace
