/*
 * Checks that starting the database module registers what it should and that stopping it takes
 * everything back. Some tests begin with a bare run time and load the module or acquire the root
 * module themselves, which lets them compare the state before and after; others use a full engine
 * scope to look at the running state. The class dictionary, the system registry, the loaded
 * modules and the threads-counter hook are process-wide, so whatever one test left behind would
 * reach the next. For that reason several tests run two rounds or end the scope before their last
 * check.
 */
#include "database/services/OdDbModuleExtensions.h"
#include "database/services/OdDbRootModule.h"
#include "database/services/OdDwgModule.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdOleItemHandler.h"
#include "database/entities/text/OdDbArcAlignedText.h"
#include "database/entities/text/OdDbRText.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Reduces a dictionary to its key names, so that two moments can be compared with ==. A changed
// value under an unchanged key is not noticed.
std::set<std::string> keysOf(OdRxDictionary* dictionary) {
  std::set<std::string> keys;
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictKeyOrder); !it->isDone();
       it->advance())
    keys.insert(it->key().ansiChars());
  return keys;
}

bool registered(const OdChar* key) {
  return !odrxGetSystemRegistry()->getByKey(OdString(key)).isNull();
}

// The database module loaded into a running run time and unloaded again, as the engine's start and
// stop do.
void loadAndUnloadModule() {
  OdRxModule* module =
      odrxLoadStaticModule(OdString(OdDwgModule::kModuleName), &OdDwgModule::createModule);
  // A fatal check leaves only this helper, which is why it returns void; the calling test goes on
  // with its own comparisons.
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(registered(u"OdEditor"));
  EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(OdString(OdDwgModule::kModuleName)));
}

TEST(DwgModuleStartup, StopLeavesTheClassesAndRegistryAsBeforeStart) {
  // Only the run time is up at this point, so the two snapshots hold what exists without the
  // database module.
  const OdTestStartedRuntime runtime;
  const std::set<std::string> classesBefore = keysOf(odrxGetClassDictionary().get());
  const std::set<std::string> registryBefore = keysOf(odrxGetSystemRegistry());
  // The second round shows that a stop leaves nothing that hinders a new start: a class still
  // registered would make its next registration fail.
  for (int round = 0; round < 2; ++round) {
    loadAndUnloadModule();
    EXPECT_EQ(keysOf(odrxGetClassDictionary().get()), classesBefore) << "round " << round;
    EXPECT_EQ(keysOf(odrxGetSystemRegistry()), registryBefore) << "round " << round;
    // The module brings others up with it, and these must go as well when it is unloaded, not just
    // the module named in the unload call.
    EXPECT_EQ(odrxGetDynamicLinker()->getModule(OdString(u"DO_VuRoot.dll")).get(), nullptr);
    EXPECT_EQ(odrxGetDynamicLinker()->getModule(OdString(u"TD_Gi.dll")).get(), nullptr);
  }
}

TEST(DwgModuleStartup, RegistryEntriesAndModulesWhileRunning) {
  const DbEngineScope engine;
  // One event object under two names.
  const OdRxObjectPtr editor = odrxGetSystemRegistry()->getByKey(OdString(u"OdEditor"));
  // Fatal, because two null pointers would compare equal in the next check and hide a missing
  // entry.
  ASSERT_FALSE(editor.isNull());
  EXPECT_EQ(editor.get(), odrxGetSystemRegistry()->getByKey(OdString(u"OdRxEvent")).get());
  EXPECT_FALSE(OdEditorImpl::cast(editor.get()).isNull());
  for (const OdChar* key :
       {u"OdDbFontServices", u"TT_FONT_ENGINE", u"ODDB_SYSVARDICT", u"ODDB_SETVARDICT"})
    EXPECT_TRUE(registered(key)) << OdString(key).ansiChars();
  // The root module's classes.
  for (const OdChar* name :
       {u"OdShxFont", u"OdShxBigFont", u"OdGiDefaultContext", u"OdDbUndoController",
        u"OdDbFontServices", u"OdOleItemHandler", u"OdOleItemHandlerBase", u"OdOleItemInitStream",
        u"OdRxEvent", u"OdEditor", u"OdRxEventImpl", u"OdEditorImpl", u"OdRxEventReactor",
        u"OdEditorReactor", u"OdDbProxyExt", u"OdDbMatchProperties",
        // The input trackers, the selection interfaces and the units formatter come with the
        // database module, not with the run time.
        u"OdEdInputTracker", u"OdEdPointTracker", u"OdEdPointDefTracker", u"OdEdColorTracker",
        u"OdEdIntegerTracker", u"OdEdRealTracker", u"OdEdStringTracker", u"OdDbSelectionMethod",
        u"OdDbVisualSelection", u"OdUnitsFormatter", u"OdDbUnitsFormatter"})
    EXPECT_TRUE(odrxGetClassDictionary()->hasKey(OdString(name))) << OdString(name).ansiChars();
  EXPECT_NE(OdDbRootModuleObject::instance(), nullptr);
  EXPECT_NE(odrxGetDynamicLinker()->getModule(OdString(u"TD_Gi.dll")).get(), nullptr);
  // Registering a class of the module again is refused.
  EXPECT_EQ(dbErrorCodeOf([] { OdDbProxyExt::rxInit(); }), eExtendedError);
}

TEST(DwgModuleStartup, DatabaseAnswersThroughItsBaseExtension) {
  dbobject_test::DatabaseEngineScope scope;
  ExHostAppServices& host = scope.host();
  const OdDbDatabasePtr database = scope.newDatabase();
  const OdDbBaseDatabasePEPtr pe = OdDbBaseDatabasePE::cast(database.get());
  ASSERT_FALSE(pe.isNull());
  // The host is converted to its base class first, as the extension returns a base pointer and the
  // comparison is by address.
  EXPECT_EQ(pe->appServices(database.get()), static_cast<OdDbBaseHostAppServices*>(&host));
  EXPECT_TRUE(pe->fileName(database.get()).isEmpty());
  // Another object is refused.
  const OdRxObjectPtr other = OdRxObjectImpl<OdOleItemSimplestHandler>::createObject();
  // The handler is a valid run-time object but no database, so the extension must check the class
  // of its argument before using it.
  EXPECT_EQ(dbErrorCodeOf([&] { pe->appServices(other.get()); }), eNotThatKindOfClass);
}

TEST(RootModule, AcquiredOncePerStartAndReleasedByTheStop) {
  {
    const OdTestStartedRuntime runtime;
    // Never acquired.
    EXPECT_EQ(dbErrorCodeOf(&oddbUninitRootModule), eNotInitializedYet);
    oddbInitRootModule();
    oddbInitRootModule();
    OdDbRootModuleObject* module = OdDbRootModuleObject::instance();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->moduleName(), OdString(u"DO_VuRoot.dll"));
    // Each of the two oddbInitRootModule calls added one reference to the same module object; the
    // second did not start it again.
    EXPECT_EQ(module->getReferenceCount(), 2);
    EXPECT_TRUE(registered(u"OdDbFontServices"));
    oddbUninitRootModule();
    // One reference is left after the first release, so the module must still be there, as the
    // same object.
    EXPECT_EQ(OdDbRootModuleObject::instance(), module);
    oddbUninitRootModule();
    // The last release stops the module: its registrations are gone.
    EXPECT_EQ(OdDbRootModuleObject::instance(), nullptr);
    EXPECT_FALSE(registered(u"OdDbFontServices"));
    EXPECT_FALSE(registered(u"TT_FONT_ENGINE"));
    EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString(u"OdOleItemHandler")));
    // A null descriptor shows that the class itself was unregistered, beyond the missing
    // dictionary entries.
    EXPECT_EQ(OdGiDefaultContext::classDescriptor(), nullptr);
  }
}

TEST(RootModule, FailedStartUndoesItself) {
  const OdTestStartedRuntime runtime;
  // A class of the root module registered beforehand makes its start fail midway.
  oddbRegisterOleItemClasses();
  // The start meets a class name that is already taken and throws. What it had registered up to
  // then must be undone, which the checks below look at.
  EXPECT_EQ(dbErrorCodeOf(&oddbInitRootModule), eExtendedError);
  EXPECT_EQ(OdDbRootModuleObject::instance(), nullptr);
  EXPECT_FALSE(registered(u"TT_FONT_ENGINE"));
  EXPECT_EQ(OdGiDefaultContext::classDescriptor(), nullptr);
  // The test registered these classes itself, so it also removes them, before the run time goes
  // out of scope.
  oddbUnregisterOleItemClasses();
}

} // namespace

namespace {

// The engine brings the vectorisation module up, chains its threads-counter hook and takes both
// hooks away when it stops.
TEST(DwgModuleStartup, TheEngineStartsTheVectorisationModuleAndChainsItsHook) {
  {
    // The inner block ends the engine before the last check of the test, which needs the state
    // after the stop.
    DbEngineScope engine;
    // Creating objects by class name succeeds only if the vectorisation module has registered its
    // classes.
    EXPECT_FALSE(odrxCreateObjectByClassName(u"OdGiOrthoClipper").isNull());
    EXPECT_FALSE(odrxCreateObjectByClassName(u"OdGiMetafiler").isNull());
    EXPECT_FALSE(odrxCreateObjectByClassName(u"OdGiSelectProc").isNull());
    OdRxGlobalState& state = odrxGetGlobalState();
    // Fatal, since the hook is called through this pointer below.
    ASSERT_EQ(state.threadsCounterHook.load(), &oddbThreadsCounterChanged);

    // The chained vectorisation hook gives each new thread a text extents cache.
    const OdUInt32 ids[] = {7001};
    // Plays the start of one thread by hand: the counter is raised first, then the hook is told
    // true, the number of ids and the ids. The id 7001 needs no real thread behind it.
    odThreadsCounter() += 1;
    state.threadsCounterHook.load()(true, 1, ids);
    EXPECT_NE(odgiTextExtentsCacheOfThread(7001), nullptr);
    // The end of the thread follows the same order, counter first and then the hook with false,
    // and must drop the cache again.
    odThreadsCounter() -= 1;
    state.threadsCounterHook.load()(false, 1, ids);
    EXPECT_EQ(odgiTextExtentsCacheOfThread(7001), nullptr);
  }
  EXPECT_EQ(odrxGetGlobalState().threadsCounterHook.load(), nullptr);
}

} // namespace

// Arc-aligned and reactive text are registered by each start, once, and removed by each stop.
TEST(DwgModuleStartup, ArcAlignedAndReactiveTextComeAndGoWithTheModule) {
  // A bare run time instead of an engine scope, so that the test decides when the module is loaded
  // and unloaded.
  const OdTestStartedRuntime runtime;
  struct Row {
    const OdChar* name;
    const OdChar* dxfName;
    OdInt32 version;
    const char* appPrefix;
  };
  const Row rows[] = {
      {u"AcDbArcAlignedText", u"ARCALIGNEDTEXT", 21, "ATEXT|AutoCAD Express Tool|"},
      {u"RText", u"RTEXT", 23, "RText|AutoCAD Express Tool|"},
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    OdRxModule* module =
        odrxLoadStaticModule(OdString(OdDwgModule::kModuleName), &OdDwgModule::createModule);
    ASSERT_NE(module, nullptr);
    for (const Row& row : rows) {
      SCOPED_TRACE(OdString(row.name).ansiChars());
      const OdSmartPtr<OdRxClass> descriptor =
          OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(row.name)).get());
      ASSERT_FALSE(descriptor.isNull());
      EXPECT_EQ(descriptor->dxfClassName(), OdString(row.dxfName));
      // Starts at -1 so that the 0 expected below can only come from classVersion writing it.
      OdInt32 maintenance = -1;
      EXPECT_EQ(descriptor->classVersion(&maintenance), row.version);
      EXPECT_EQ(maintenance, 0);
      EXPECT_EQ(descriptor->proxyFlags(), 0u);
      EXPECT_EQ(descriptor->customFlags(), 131u);
      const std::string application = descriptor->applicationName().ansiChars();
      // Searching backwards from position 0 can match only at the beginning, so this tests for the
      // prefix. The text after the prefix is left open.
      EXPECT_EQ(application.rfind(row.appPrefix, 0), 0u) << application;
      EXPECT_TRUE(descriptor->isDerivedFrom(OdDbEntity::classDescriptor()));
    }
    // Both classes were registered by the module's start, so registering them by hand must be
    // refused while it is loaded.
    EXPECT_EQ(dbErrorCodeOf([] { OdDbArcAlignedText::registerClass(); }), eExtendedError);
    EXPECT_EQ(dbErrorCodeOf([] { RText::registerClass(); }), eExtendedError);
    EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(OdString(OdDwgModule::kModuleName)));
    for (const Row& row : rows)
      EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString(row.name)));
    EXPECT_EQ(OdDbArcAlignedText::classDescriptor(), nullptr);
    // With the module gone there is nothing to unregister, and a further attempt must report that.
    EXPECT_EQ(dbErrorCodeOf([] { RText::unregisterClass(); }), eNotInitializedYet);
  }
}
