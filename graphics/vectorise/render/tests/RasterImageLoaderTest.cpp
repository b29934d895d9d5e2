// The raster image loader: an extension on the context's class, the raster services module, a
// module of another kind and none at all; and the vectorisation module holding the optional
// raster processor while it runs.

#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the doubles were asked.
struct Calls {
  // The services double appends to `files` and `options`, the extension double to `files`,
  // `databases` and `flags`. The lists filled therefore tell which of them was asked.
  std::vector<std::string> files;
  std::vector<const OdUInt32*> options;
  std::vector<OdRxObject*> databases;
  std::vector<OdUInt32> flags;
};
// Global because the services double is created by a module factory, which leaves the test no
// object to ask.
Calls g_calls;

OdGiRasterImagePtr newImage() {
  return OdRxObjectImpl<OdTestRasterImage>::createObject();
}

class TestRasterServices : public OdRxRasterServices {
public:
  void initApp() override {}
  void uninitApp() override {}
  OdGiRasterImagePtr loadRasterImage(const OdString& fileName, const OdUInt32* options) override {
    g_calls.files.push_back(odTestPrintable(fileName));
    g_calls.options.push_back(options);
    return newImage();
  }
};

// A module that offers no raster services.
class PlainModule : public OdRxModule {
public:
  void initApp() override {}
  void uninitApp() override {}
};

// An extension that records its arguments. Its reference counting does nothing because the test
// keeps it in static storage, where a smart pointer must not delete it.
class TestLoaderPE : public OdGiRasterImageLoaderPE {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdGiRasterImagePtr loadRasterImage(const OdString& fileName, OdRxObject* database,
                                     OdUInt32 flags) override {
    g_calls.files.push_back(odTestPrintable(fileName));
    g_calls.databases.push_back(database);
    g_calls.flags.push_back(flags);
    // Null on purpose: the loader has to return it as it is, without going on to the services
    // module.
    return OdGiRasterImagePtr();
  }
};

class ContextWithDatabase : public OdTestGiContext {
public:
  OdRxObject* database() const override { return m_pDatabase; }
  // Not owned: the test keeps the object alive while the context points to it.
  OdRxObject* m_pDatabase = nullptr;
};

OdRxModule* createServices(const OdString& name) {
  return OdRxStaticModule<TestRasterServices>::createModule(name);
}
OdRxModule* createPlain(const OdString& name) {
  return OdRxStaticModule<PlainModule>::createModule(name);
}

// A null name ends the table, so each table needs that last entry.
const OdRxStaticModuleEntry kWithServices[] = {{u"RxRasterServices", &createServices},
                                               {nullptr, nullptr}};
// The same application name with a module of another class: loading succeeds and the loader's cast
// fails.
const OdRxStaticModuleEntry kWithPlainModule[] = {{u"RxRasterServices", &createPlain},
                                                  {nullptr, nullptr}};
const OdRxStaticModuleEntry kWithProcessor[] = {{u"RasterProcessor", &createPlain},
                                                {nullptr, nullptr}};

// Offers a module table for the life of a scope.
class ModuleTableScope {
public:
  // The current table is saved before the new one is set, so the destructor can put it back, also
  // when a failed ASSERT leaves the test early.
  explicit ModuleTableScope(const OdRxStaticModuleEntry* table)
      : m_previous(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(table);
  }
  ~ModuleTableScope() { odrxSetStaticModuleTable(m_previous); }

private:
  const OdRxStaticModuleEntry* m_previous;
};

class GiRasterImageLoader : public ::testing::Test {
protected:
  // The record is global, so calls from an earlier test are cleared before each new one.
  GiRasterImageLoader() { g_calls = Calls(); }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<ContextWithDatabase> m_context;
};

TEST_F(GiRasterImageLoader, AnExtensionOnTheContextsClassLoadsWithTheDatabaseAndFlags) {
  // A second context stands in for a database, as the loader passes the pointer on without looking
  // at the object.
  OdStaticRxObject<OdTestGiContext> database;
  m_context.m_pDatabase = &database;
  static TestLoaderPE extension;
  // Attached to the base context class, and found for the test's derived context.
  OdGiContext::classDescriptor()->attachExtension(OdGiRasterImageLoaderPE::classDescriptor(),
                                                  &extension);
  OdGiRasterImageLoaderPtr loader = OdGiRasterImageLoader::createObject();
  EXPECT_EQ(loader->getReferenceCount(), 1);
  EXPECT_TRUE(loader->loadRasterImage(u"wood.png", &m_context, 10).isNull());
  // Detached before the assertions, because a failed ASSERT returns at once and would leave the
  // extension on the class for later tests.
  OdGiContext::classDescriptor()->detachExtension(OdGiRasterImageLoaderPE::classDescriptor());
  ASSERT_EQ(g_calls.files.size(), 1u);
  EXPECT_EQ(g_calls.files[0], "wood.png");
  EXPECT_EQ(g_calls.databases[0], &database);
  EXPECT_EQ(g_calls.flags[0], 10u);
}

TEST_F(GiRasterImageLoader, APlainContextUsesTheRasterServicesWithoutOptions) {
  ModuleTableScope table(kWithServices);
  OdGiRasterImageLoaderPtr loader = OdGiRasterImageLoader::createObject();
  const OdGiRasterImagePtr image = loader->loadRasterImage(u"brick.bmp", &m_context, 10);
  EXPECT_FALSE(image.isNull());
  ASSERT_EQ(g_calls.files.size(), 1u);
  EXPECT_EQ(g_calls.files[0], "brick.bmp");
  EXPECT_EQ(g_calls.options[0], nullptr);
  // The 10 passed above reaches nobody: the services call takes no flags, and an empty list also
  // shows that no extension was asked.
  EXPECT_TRUE(g_calls.flags.empty());
  // The loader drops its references but does not unload the module, so the test does it while its
  // table is still set.
  odrxGetDynamicLinker()->unloadModule(u"RxRasterServices");
}

TEST_F(GiRasterImageLoader, AnotherKindOfModuleIsRefusedAndNoneGivesNothing) {
  OdGiRasterImageLoaderPtr loader = OdGiRasterImageLoader::createObject();
  EXPECT_TRUE(loader->loadRasterImage(u"x.png", &m_context, 0).isNull());
  // A null context skips the second extension lookup and takes the same path to the services
  // module.
  EXPECT_TRUE(loader->loadRasterImage(u"x.png", nullptr, 0).isNull());
  {
    ModuleTableScope table(kWithPlainModule);
    try {
      loader->loadRasterImage(u"x.png", &m_context, 0);
      // Reached when nothing was thrown; without it a loader that quietly accepted the module
      // would pass.
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNotThatKindOfClass);
    }
    // The module was already loaded when the cast failed, so the error leaves it loaded under this
    // name.
    odrxGetDynamicLinker()->unloadModule(u"RxRasterServices");
  }
  EXPECT_TRUE(g_calls.files.empty());
}

TEST_F(GiRasterImageLoader, TheModuleHoldsTheRasterProcessorWhileItRuns) {
  // The fixture's module started without one; restart it with the processor in the table.
  odgiReleaseModule();
  {
    // The table must be in place before the module starts, since the processor is looked up during
    // the start.
    ModuleTableScope table(kWithProcessor);
    odgiAcquireModule();
    OdRxModulePtr processor = odrxGetDynamicLinker()->getModule(u"RasterProcessor.tx");
    ASSERT_FALSE(processor.isNull());
    EXPECT_EQ(processor->getReferenceCount(), 2); // the module's and this test's
    // The test's own reference goes first, so that the stop below is what lets go of the last one.
    processor.release();
    odgiReleaseModule();
    // The stop let it go: unloaded with the module, or left without references.
    processor = odrxGetDynamicLinker()->getModule(u"RasterProcessor.tx");
    // Both outcomes are accepted. If the processor is still loaded, the count of 1 is this test's
    // pointer, which is released so that the unload can succeed.
    if (!processor.isNull()) {
      EXPECT_EQ(processor->getReferenceCount(), 1);
      processor.release();
      EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(u"RasterProcessor"));
    }
  }
  // Starts the module again to balance the release at the top, as the fixture's scope still has
  // its own release to make.
  odgiAcquireModule();
}

} // namespace
