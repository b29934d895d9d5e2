// Loading modules from the static module table, the registry's names, reactors, unloading.

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxModule.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the dynamic linker on small fake modules that report their own life cycle. Modules and
// reactors append "what name" strings to this one shared log, so a test can compare the order of
// their calls as a plain list. The fixture empties the log and installs the static module table
// before a test body runs, and withdraws the table after it. Tests then load by name and check the
// log, the registry and the reference counts. Variants that throw from initApp or uninitApp, or
// load another module inside initApp, cover the harder paths.
std::vector<std::string> g_events;

void logEvent(const char* what, const OdString& name) {
  g_events.push_back(std::string(what) + " " + odTestPrintable(name));
}

// Logs its initialisation, uninitialisation and deletion; what it does besides is set by the
// class that derives from it.
class LoggingModule : public OdRxModule {
public:
  ~LoggingModule() override { logEvent("delete", m_name); }
  void initApp() override {
    // The destructor logs this copy, because by then the derived part of the object is gone and
    // moduleName() can no longer be relied on. A module deleted before its initApp would log no
    // name.
    m_name = moduleName();
    logEvent("init", m_name);
    m_currentDuringInit = odrxCurrentModule();
  }
  void uninitApp() override { logEvent("uninit", m_name); }

  OdRxModule* m_currentDuringInit = nullptr;

protected:
  OdString m_name;
};

class FailingInitModule : public LoggingModule {
public:
  void initApp() override {
    // Logging comes before the throw, so the log shows that initialisation was entered even though
    // the load fails.
    LoggingModule::initApp();
    throw OdError(eInvalidInput);
  }
};

class FailingUninitModule : public LoggingModule {
public:
  void uninitApp() override {
    LoggingModule::uninitApp();
    throw OdError(eInvalidInput);
  }
};

// Holds another module from its initialisation to its uninitialisation.
class DependentModule : public LoggingModule {
public:
  void initApp() override {
    LoggingModule::initApp();
    // The member pointer keeps a reference, so ExDynamicBlocks stays loaded while this module
    // holds it. The call runs inside the outer module's own load, so one load is nested in
    // another.
    m_dependency = odrxGetDynamicLinker()->loadModule(u"ExDynamicBlocks", false);
    m_currentAfterNestedLoad = odrxCurrentModule();
  }
  void uninitApp() override {
    // From here on this module no longer holds ExDynamicBlocks, which is what lets
    // unloadUnreferenced() take that one afterwards.
    m_dependency.release();
    LoggingModule::uninitApp();
  }

  OdRxModulePtr m_dependency;
  OdRxModule* m_currentAfterNestedLoad = nullptr;
};

// A function of its own, so its address differs from the entry points in kTestModules and the
// module keeps the name it is asked for.
OdRxModule* createDatabaseModule(const OdString& name) {
  return OdRxStaticModule<LoggingModule>::createModule(name);
}

// The application's 13 modules, and three of the tests' own.
const OdRxStaticModuleEntry kTestModules[] = {
    {u"WinGDI.txv", &OdRxStaticModule<LoggingModule>::createModule},
    {u"WinDirectX.txv", &OdRxStaticModule<LoggingModule>::createModule},
    {u"RxRasterServices", &OdRxStaticModule<LoggingModule>::createModule},
    {u"ModelerGeometry", &OdRxStaticModule<LoggingModule>::createModule},
    {u"GripPoints", &OdRxStaticModule<LoggingModule>::createModule},
    {u"PlotSettingsValidator", &OdRxStaticModule<LoggingModule>::createModule},
    {u"PlotStyleServices", &OdRxStaticModule<LoggingModule>::createModule},
    {u"TD_DynBlocks", &OdRxStaticModule<DependentModule>::createModule},
    {u"RasterProcessor", &OdRxStaticModule<LoggingModule>::createModule},
    {u"ExDynamicBlocks", &OdRxStaticModule<LoggingModule>::createModule},
    {u"RecomputeDimBlock", &OdRxStaticModule<LoggingModule>::createModule},
    {u"RO_Ziz", &OdRxStaticModule<LoggingModule>::createModule},
    {u"TD_Dwf7Import", &OdRxStaticModule<LoggingModule>::createModule},
    {u"FailingInit", &OdRxStaticModule<FailingInitModule>::createModule},
    {u"FailingUninit", &OdRxStaticModule<FailingUninitModule>::createModule},
    {nullptr, nullptr},
};

// m_runtime is constructed before the constructor body and destroyed after the destructor body, so
// the table is set and withdrawn while the runtime object exists.
class DynamicLinker : public ::testing::Test {
protected:
  DynamicLinker() {
    g_events.clear();
    odrxSetStaticModuleTable(kTestModules);
    // services() is reached through the class, not through m_runtime, so warnings could remain
    // from an earlier test; FailingUninitAppWarnsAndStillUnloads expects exactly one.
    OdTestStartedRuntime::services().m_warnings.clear();
  }
  ~DynamicLinker() override { odrxSetStaticModuleTable(nullptr); }

  OdRxDynamicLinker* linker() { return odrxGetDynamicLinker(); }

  std::vector<std::string> registryNames() {
    std::vector<std::string> names;
    for (OdInt32 index = 0; index < linker()->numModules(); ++index) {
      OdString name;
      linker()->moduleAt(index, name);
      names.push_back(odTestPrintable(name));
    }
    return names;
  }

  OdTestStartedRuntime m_runtime;
};

using Names = std::vector<std::string>;

TEST_F(DynamicLinker, NameWithAndWithoutExtensionLoadsOneModule) {
  const OdRxModulePtr first = linker()->loadModule(u"GripPoints", false);
  ASSERT_FALSE(first.isNull());
  // One, not two: the registry's own hold on the module is not counted, only the pointers handed
  // out.
  EXPECT_EQ(first->getReferenceCount(), 1);
  const OdRxModulePtr second = linker()->loadModule(u"GripPoints.tx", false);
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_EQ(registryNames(), Names{"GripPoints.tx"});
  EXPECT_EQ(g_events, Names{"init GripPoints.tx"});
  EXPECT_EQ(static_cast<LoggingModule*>(first.get())->m_currentDuringInit, first.get());
  EXPECT_EQ(odrxCurrentModule(), nullptr);
}

TEST_F(DynamicLinker, TableNamesAreExactRegistryNamesIgnoreCase) {
  try {
    // This has to run before GripPoints is loaded, since a loaded module is found in the registry,
    // where letter case does not count.
    linker()->loadModule(u"gripPoints", false);
    FAIL() << "a table name in another letter case loaded";
  } catch (const OdError_FileNotFound& error) {
    EXPECT_EQ(error.code(), eFileNotFound);
    // The services report the name they were asked for: the normalised one.
    EXPECT_EQ(error.description(), OdString(u"File not found: \"gripPoints.tx\""));
  }
  EXPECT_TRUE(linker()->loadModule(u"gripPoints", true).isNull());

  const OdRxModulePtr loaded = linker()->loadModule(u"GripPoints", false);
  EXPECT_EQ(linker()->loadModule(u"gripPoints.tx", false).get(), loaded.get());
  EXPECT_EQ(linker()->getModule(u"GRIPPOINTS.TX").get(), loaded.get());
  // getModule takes the name as it is: no extension is added.
  EXPECT_TRUE(linker()->getModule(u"GripPoints").isNull());
}

TEST_F(DynamicLinker, NamesAreNormalised) {
  struct Row {
    const OdChar* requested;
    const char* registered; // null: not found
  };
  // The rows run in order on one linker, and earlier loads change later answers. "dir\RO_Ziz"
  // first misses the table and gives null; once "RO_Ziz.tx" has been loaded, the same request
  // finds it in the registry.
  const Row rows[] = {
      {u"WinGDI.txv", "WinGDI.txv"}, // an extension is kept
      {u"WinGDI", nullptr},          // the table has no "WinGDI" or "WinGDI.tx"
      {u"dir\\RO_Ziz", nullptr},     // a directory never matches a table name
      {u"RO_Ziz.tx", "RO_Ziz.tx"},   // the table name followed by ".tx"
      {u"dir\\RO_Ziz", "RO_Ziz.tx"}, // the registry drops the directory
      {u"DO_Vu.dll", nullptr},       // not in the table
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.requested));
    const OdRxModulePtr module = linker()->loadModule(row.requested, true);
    if (!row.registered) {
      EXPECT_TRUE(module.isNull());
      continue;
    }
    ASSERT_FALSE(module.isNull());
    EXPECT_EQ(odTestPrintable(module->moduleName()), row.registered);
  }
  // Both modules are still registered although the loop dropped its pointers: losing the last
  // outside reference does not unload. RO_Ziz.tx is listed first though WinGDI.txv was loaded
  // first, so the index does not follow load order.
  EXPECT_EQ(registryNames(), (Names{"RO_Ziz.tx", "WinGDI.txv"}));

  // Not silent, a name with a directory fails with the full name the second lookup tried.
  try {
    linker()->loadModule(u"dir/GripPoints", false);
    FAIL() << "a name with a directory loaded";
  } catch (const OdError_FileNotFound& error) {
    EXPECT_EQ(error.description(), OdString(u"File not found: \"dir/GripPoints.tx\""));
  }
}

TEST_F(DynamicLinker, LoadAppTrimsAndAddsExtension) {
  const OdRxModulePtr module = linker()->loadApp(u"  GripPoints ", false);
  ASSERT_FALSE(module.isNull());
  EXPECT_EQ(module->moduleName(), OdString(u"GripPoints.tx"));
}

TEST_F(DynamicLinker, ReferencedModuleStaysLoaded) {
  OdRxModulePtr module = linker()->loadModule(u"GripPoints", false);
  // The pointer held above makes the linker refuse. It does so before calling uninitApp, as the
  // unchanged log shows.
  EXPECT_FALSE(linker()->unloadModule(u"GripPoints"));
  EXPECT_EQ(linker()->numModules(), 1);
  EXPECT_EQ(g_events, Names{"init GripPoints.tx"});

  module.release();
  EXPECT_TRUE(linker()->unloadModule(u"gripPoints.TX"));
  EXPECT_EQ(linker()->numModules(), 0);
  EXPECT_EQ(g_events,
            (Names{"init GripPoints.tx", "uninit GripPoints.tx", "delete GripPoints.tx"}));
  // Unloading a name that is no longer registered answers false and does not throw.
  EXPECT_FALSE(linker()->unloadModule(u"GripPoints"));
}

// Writes to the same log as the modules, which places each notification before or after the
// module's own init, uninit and delete.
class RecordingReactor : public OdRxDLinkerReactor {
public:
  void moduleWillBeLoaded(const OdString& name) override { logEvent("willLoad", name); }
  void moduleLoaded(OdRxModule* module) override { logEvent("loaded", module->moduleName()); }
  void moduleLoadAborted(const OdString& name) override { logEvent("loadAborted", name); }
  void moduleWillBeUnloaded(OdRxModule* module) override {
    logEvent("willUnload", module->moduleName());
  }
  void moduleUnloaded(const OdString& name) override { logEvent("unloaded", name); }
  void moduleUnloadAborted(OdRxModule* module) override {
    logEvent("unloadAborted", module->moduleName());
  }
};

TEST_F(DynamicLinker, FailingInitAppDeletesTheModule) {
  OdStaticRxObject<RecordingReactor> reactor;
  linker()->addReactor(&reactor);
  try {
    linker()->loadModule(u"FailingInit", false);
    // ADD_FAILURE lets the test go on to removeReactor(); FAIL would return at once and leave a
    // local object registered with the linker.
    ADD_FAILURE() << "the failing initialisation was not reported";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  linker()->removeReactor(&reactor);
  // The abort is announced while the module still exists, and the deletion follows. There is no
  // "uninit", since initialisation never completed.
  EXPECT_EQ(g_events, (Names{"willLoad FailingInit.tx", "init FailingInit.tx",
                             "loadAborted FailingInit.tx", "delete FailingInit.tx"}));
  EXPECT_EQ(linker()->numModules(), 0);
  EXPECT_EQ(odrxCurrentModule(), nullptr);

  g_events.clear();
  // Silence covers a throwing initApp as well as a missing module: the error is swallowed and null
  // comes back.
  EXPECT_TRUE(linker()->loadModule(u"FailingInit", true).isNull());
  EXPECT_EQ(g_events.back(), "delete FailingInit.tx");
  EXPECT_EQ(linker()->numModules(), 0);
}

TEST_F(DynamicLinker, FailingUninitAppWarnsAndStillUnloads) {
  OdStaticRxObject<RecordingReactor> reactor;
  // The returned pointer is dropped at once, so no reference stands in the way of the unload
  // below.
  linker()->loadModule(u"FailingUninit", false);
  linker()->addReactor(&reactor);
  g_events.clear();

  EXPECT_TRUE(linker()->unloadModule(u"FailingUninit"));
  linker()->removeReactor(&reactor);
  // "unloadAborted" takes the place of "unloaded", yet the deletion follows and the call answers
  // true: a throwing uninitApp does not keep a module loaded. The error ends up as a warning
  // instead of reaching the caller.
  EXPECT_EQ(g_events, (Names{"willUnload FailingUninit.tx", "uninit FailingUninit.tx",
                             "unloadAborted FailingUninit.tx", "delete FailingUninit.tx"}));
  const std::vector<OdString>& warnings = OdTestStartedRuntime::services().m_warnings;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            OdString(u"Error unloading module \"FailingUninit.tx\"\nOdError: Invalid input"));
  EXPECT_EQ(linker()->numModules(), 0);
}

TEST_F(DynamicLinker, ReactorsChangedDuringANotificationTakeEffectOnTheNextOne) {
  // The first reactor removes itself and the second, and adds the third, on its first load.
  struct Reactor : RecordingReactor {
    const char* m_tag = "";
    Reactor* m_remove = nullptr;
    Reactor* m_add = nullptr;
    void moduleLoaded(OdRxModule* module) override {
      logEvent(m_tag, module->moduleName());
      // m_remove doubles as the mark that the change is still to be made; clearing it below keeps
      // the change to one time.
      if (m_remove) {
        odrxGetDynamicLinker()->removeReactor(this);
        odrxGetDynamicLinker()->removeReactor(m_remove);
        odrxGetDynamicLinker()->addReactor(m_add);
        m_remove = nullptr;
      }
    }
  };
  OdStaticRxObject<Reactor> first, second, third;
  first.m_tag = "first";
  second.m_tag = "second";
  third.m_tag = "third";
  first.m_remove = &second;
  first.m_add = &third;
  linker()->addReactor(&first);
  // Adding the same reactor again has no effect: it is heard once for GripPoints, and one removal
  // silences it.
  linker()->addReactor(&first);
  linker()->addReactor(&second);

  linker()->loadModule(u"GripPoints", false);
  linker()->loadModule(u"RO_Ziz", false);
  Names heard;
  for (const std::string& event : g_events) {
    // rfind with position 0 only tests the start of the string. This drops entries such as
    // "willLoad" and "init" and keeps the tagged ones.
    if (event.rfind("first", 0) == 0 || event.rfind("second", 0) == 0 ||
        event.rfind("third", 0) == 0)
      heard.push_back(event);
  }
  // For GripPoints, first is called, removes itself and second, and adds third. The removed second
  // is skipped in that same round, while third is heard only from RO_Ziz on.
  EXPECT_EQ(heard, (Names{"first GripPoints.tx", "third RO_Ziz.tx"}));
  linker()->removeReactor(&third);
}

TEST_F(DynamicLinker, UnloadUnreferencedStartsOverAfterEachUnload) {
  OdRxModulePtr dependent = linker()->loadModule(u"TD_DynBlocks", false);
  auto* module = static_cast<DependentModule*>(dependent.get());
  // The nested load made its own module current and put the outer one back.
  EXPECT_EQ(module->m_currentDuringInit, dependent.get());
  EXPECT_EQ(module->m_currentAfterNestedLoad, dependent.get());
  ASSERT_EQ(registryNames(), (Names{"ExDynamicBlocks.tx", "TD_DynBlocks.tx"}));

  // The test holds TD_DynBlocks and TD_DynBlocks holds ExDynamicBlocks, so nothing can go and the
  // answer is false.
  EXPECT_FALSE(linker()->unloadUnreferenced());
  EXPECT_EQ(linker()->numModules(), 2);

  dependent.release();
  g_events.clear();
  EXPECT_TRUE(linker()->unloadUnreferenced());
  // ExDynamicBlocks comes first in the registry but is still held when the pass begins. Unloading
  // TD_DynBlocks releases it, and starting over then finds it free; a single walk through the list
  // would leave it behind.
  EXPECT_EQ(g_events, (Names{"uninit TD_DynBlocks.tx", "delete TD_DynBlocks.tx",
                             "uninit ExDynamicBlocks.tx", "delete ExDynamicBlocks.tx"}));
}

TEST_F(DynamicLinker, ModuleAtPastTheEndEmptiesTheName) {
  linker()->loadModule(u"GripPoints", false);
  // Filled beforehand, so that the check for an empty name past the end proves the linker cleared
  // it.
  OdString name(u"stale");
  EXPECT_EQ(linker()->moduleAt(0, name)->moduleName(), OdString(u"GripPoints.tx"));
  EXPECT_EQ(name, OdString(u"GripPoints.tx"));
  EXPECT_TRUE(linker()->moduleAt(1, name).isNull());
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(odrxLoadedModuleNames(), OdString(u"GripPoints.tx\n"));
}

TEST_F(DynamicLinker, StaticModuleOutsideTheTableLoadsThroughItsEntryPoint) {
  OdRxModule* database = odrxLoadStaticModule(u"DO_Vu.dll", &createDatabaseModule);
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->moduleName(), OdString(u"DO_Vu.dll"));
  // The function returns a plain pointer and leaves no reference behind, so the registry alone
  // keeps the module.
  EXPECT_EQ(database->getReferenceCount(), 0);
  EXPECT_EQ(odrxLoadStaticModule(u"DO_Vu.dll", &createDatabaseModule), database);
  // The table has no such name, so this load succeeds only because the module is already in the
  // registry.
  EXPECT_EQ(linker()->loadModule(u"DO_Vu.dll").get(), database);

  // An entry point of the table loads the module under the table's name.
  OdRxModule* grips =
      odrxLoadStaticModule(u"Grips", &OdRxStaticModule<LoggingModule>::createModule);
  ASSERT_NE(grips, nullptr);
  // Many table entries share this entry point, and WinGDI.txv is the first of them. Reordering
  // kTestModules would change the expected name.
  EXPECT_EQ(grips->moduleName(), OdString(u"WinGDI.txv"));
  EXPECT_TRUE(odrxLoadStaticModule(u"Missing", nullptr) == nullptr);
}

} // namespace
