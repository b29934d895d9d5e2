/*
 * Follows a database from its creation by the host services to its destruction by the last
 * release, mostly through recording reactors that write each notice into a shared log. Probe
 * objects stored in the database show when it really ends, because it frees them as it goes.
 * Several tests let a reactor interfere during the destroying notice, by taking, keeping or
 * throwing, and check that the database is still destroyed exactly once.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// A database object that counts its destructions: the database frees its objects when it goes.
class Probe : public OdDbObject {
public:
  Probe() : OdDbObject(new OdDbObjectImpl) {}
  ~Probe() override { ++s_destroyed; }
  // The count is shared by all tests and carries over, so each test sets it to zero just before
  // the release that it watches.
  static inline int s_destroyed = 0;
};

OdDbObjectId addProbe(OdDbDatabase* database) {
  // Attaching takes over the reference that new created, so the local pointer gives it up on
  // return and the object stays with the database.
  const OdSmartPtr<Probe> probe(new Probe, kOdRxObjAttach);
  return database->addObject(probe.get());
}

TEST(DatabaseLifetime, HostServicesMakeAnEmptyDatabaseForReading) {
  DatabaseEngineScope scope;
  Log log;
  const auto editor = makeRecorder<RecordingEditorReactor>(log);
  scope.event()->addReactor(editor.get());

  // The editor reactor was added before this call, since the creation notice is sent while the
  // database is being made.
  const OdDbDatabasePtr database = scope.host().createDatabase(false, 0);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(log, (Log{"onDatabaseCreated"}));
  EXPECT_EQ(database->appServices(), &scope.host());
  EXPECT_EQ(database->getDWGCODEPAGE(), 30);
  OdDb::MaintReleaseVer maintRelease = 0;
  EXPECT_EQ(database->originalFileVersion(&maintRelease), 31);
  EXPECT_EQ(maintRelease, 8);
  EXPECT_EQ(database->version(&maintRelease), 31);
  EXPECT_EQ(maintRelease, 8);
  // The variable still holds 8 from the call before, so the 0 below shows that it was overwritten.
  EXPECT_EQ(database->lastSavedAsVersion(&maintRelease), 0);
  EXPECT_EQ(maintRelease, 0);
  EXPECT_EQ(database->readFlag(), -1);
  // Made through the registered class, whose pseudo-constructor this is.
  EXPECT_EQ(database->getRxClass(), OdDbDatabase::classDescriptor());
  EXPECT_EQ(OdDbDatabase::classDescriptor()->name(), OdString(u"OdDbDatabase"));
  EXPECT_EQ(OdDbDatabase::classDescriptor()->pseudoConstructor(), &oddbCreateDatabaseObject);
  // The own stub holds no reference.
  EXPECT_EQ(database->getReferenceCount(), 1);

  const OdDbDatabasePtr second = scope.host().createDatabase(false);
  EXPECT_EQ(second->appServices(), &scope.host());
  scope.event()->removeReactor(editor.get());
}

TEST(DatabaseLifetime, LastReleaseTellsEventReactorsThenDatabaseReactorsThenDestroys) {
  DatabaseEngineScope scope;
  Log log;
  const auto editor = makeRecorder<RecordingEditorReactor>(log);
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  scope.event()->addReactor(editor.get());
  OdDbDatabasePtr database = scope.newDatabase();
  addProbe(database);
  Probe::s_destroyed = 0;
  // The database reactor looks at the probe count during its own notice, which proves that the
  // contents are still there at that moment.
  reactor->m_onDestroying = [&](const OdDbDatabase*) {
    log.push_back(Probe::s_destroyed == 0 ? "still whole" : "already gone");
  };
  database->addReactor(reactor.get());
  log.clear();

  OdDbDatabasePtr other = database;
  database.release();
  EXPECT_TRUE(log.empty()) << "the first of two releases";
  other.release();
  EXPECT_EQ(log, (Log{"onDatabaseDestroying", "databaseDestroying", "still whole"}));
  EXPECT_EQ(Probe::s_destroyed, 1);
  scope.event()->removeReactor(editor.get());
}

TEST(DatabaseLifetime, ReactorTakingAReferenceMeanwhileDoesNotDestroyTwice) {
  DatabaseEngineScope scope;
  Log log;
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  // The count of 2 shows that one reference is still held during the notice. When the local
  // pointer goes, the count falls back to 1 and not to 0, so destruction does not start again
  // inside the notice.
  reactor->m_onDestroying = [](const OdDbDatabase* database) {
    const OdDbDatabasePtr held(const_cast<OdDbDatabase*>(database));
    EXPECT_EQ(held->getReferenceCount(), 2);
  };
  OdDbDatabasePtr database = scope.newDatabase();
  addProbe(database);
  Probe::s_destroyed = 0;
  database->addReactor(reactor.get());
  database.release();
  EXPECT_EQ(log, (Log{"databaseDestroying"}));
  EXPECT_EQ(Probe::s_destroyed, 1);
}

// A reactor that keeps a reference past the notices: the database lives until that reference
// goes, and then ends without a second round of notices.
TEST(DatabaseLifetime, ReactorKeepingAReferenceEndsTheDatabaseWithItsRelease) {
  DatabaseEngineScope scope;
  Log log;
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  OdDbDatabasePtr kept;
  reactor->m_onDestroying = [&](const OdDbDatabase* database) {
    kept = OdDbDatabasePtr(const_cast<OdDbDatabase*>(database));
  };
  OdDbDatabasePtr database = scope.newDatabase();
  const OdDbObjectId probe = addProbe(database);
  Probe::s_destroyed = 0;
  database->addReactor(reactor.get());
  database.release();
  EXPECT_EQ(log, (Log{"databaseDestroying"}));
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(Probe::s_destroyed, 0);
  // Only the reference kept by the reactor is left; the one being released is gone. The probe can
  // still be opened, so the contents were not touched.
  EXPECT_EQ(kept->getReferenceCount(), 1);
  EXPECT_FALSE(probe.openObjectOrNull().isNull());
  kept.release();
  EXPECT_EQ(log, (Log{"databaseDestroying"}));
  EXPECT_EQ(Probe::s_destroyed, 1);
}

// An event object of another kind than the engine's.
class ForeignEvent : public OdRxEvent {
public:
  void addReactor(OdRxEventReactor*) override {}
  void removeReactor(OdRxEventReactor*) override {}
};

TEST(DatabaseLifetime, ForeignEventObject) {
  DatabaseEngineScope scope;
  const OdRxEventPtr foreign = OdRxObjectImpl<ForeignEvent>::createObject();
  // This database is made while the engine's own event object is still registered, because
  // creation throws once the foreign one is in place.
  OdDbDatabasePtr database = scope.newDatabase();
  addProbe(database);
  odrxGetSystemRegistry()->putByKey(OdString(u"OdRxEvent"), foreign.get());
  // Creation reports it; the database made is released.
  EXPECT_THROW(scope.host().createDatabase(false), OdError_NotThatKindOfClass);
  // The release runs in destructors: it still destroys the database.
  Probe::s_destroyed = 0;
  database.release();
  EXPECT_EQ(Probe::s_destroyed, 1);
  // The engine's event object goes back into the registry before the scope is torn down.
  odrxGetSystemRegistry()->putByKey(OdString(u"OdRxEvent"), scope.event());
}

TEST(DatabaseLifetime, ReactorThatThrowsWhileTheDatabaseGoesDoesNotKeepIt) {
  DatabaseEngineScope scope;
  Log log;
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  // The exception must not leave the release or stop it: the probe still has to be destroyed.
  reactor->m_onDestroying = [](const OdDbDatabase*) { throw OdError(eInvalidInput); };
  OdDbDatabasePtr database = scope.newDatabase();
  addProbe(database);
  Probe::s_destroyed = 0;
  database->addReactor(reactor.get());
  database.release();
  EXPECT_EQ(Probe::s_destroyed, 1);
}

TEST(DatabaseLifetime, ObjectAppendedWhenANewObjectCloses) {
  DatabaseEngineScope scope;
  Log log;
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  const OdDbDatabasePtr database = scope.newDatabase();
  database->addReactor(reactor.get());
  {
    // Adding the object sends no notice by itself. The notice comes when this pointer goes at the
    // end of the block and the new object closes.
    const OdSmartPtr<Probe> probe(new Probe, kOdRxObjAttach);
    database->addObject(probe.get());
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (Log{"objectAppended"}));
  database->removeReactor(reactor.get());
}

} // namespace

namespace {

TEST(DatabaseLifetime, ApplicationServicesPassWarningsToTheSystemServices) {
  DatabaseEngineScope scope;
  auto& system = static_cast<CodePageServices&>(*odrxSystemServices());
  // The system services may hold warnings from earlier work, so the list is emptied before exactly
  // one is expected.
  system.m_warnings.clear();
  scope.host().warning("group", OdString(u"careful"));
  ASSERT_EQ(system.m_warnings.size(), 1u);
  EXPECT_EQ(system.m_warnings[0], OdString(u"careful"));
  EXPECT_EQ(scope.host().progressMeter(), static_cast<OdDbHostAppProgressMeter*>(&scope.host()));
}

} // namespace
