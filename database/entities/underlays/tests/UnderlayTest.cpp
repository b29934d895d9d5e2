/*
 * Checks underlay definitions and references against a fake loader, so that no real DWF, DGN or
 * PDF file is needed. The fixture registers the classes, installs services that find no file and
 * opens a drawing. Tests that need a loaded sheet also install a static module table. Loading a
 * definition then runs through the table's module to the host extension it attaches, on to a test
 * file and finally to a test item with fixed extents and layers. Passwords and load counts pass
 * through globals that the fixture resets before each test. The definition tests come first, then
 * the reference tests that build on them.
 */
#include "database/entities/underlays/OdDbUnderlayDefinition.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdPwdCache.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The underlay classes for one test (the database module registers them in the program).
class UnderlayClassesScope {
public:
  // Base classes are registered before the classes derived from them. The reset at the end clears
  // the process-wide record of module requests, so one test's failed request does not decide the
  // next test's result.
  UnderlayClassesScope() {
    OdDbUnderlayDefinition::registerClass();
    OdDbDwfDefinition::registerClass();
    OdDbDgnDefinition::registerClass();
    OdDbPdfDefinition::registerClass();
    OdDbUnderlayItem::registerClass();
    OdDbUnderlayFile::registerClass();
    OdDbUnderlayHostPE::registerClass();
    OdDbUnderlayReference::registerClass();
    OdDbDwfReference::registerClass();
    OdDbDgnReference::registerClass();
    OdDbPdfReference::registerClass();
    oddbResetUnderlayModuleFlags();
  }
  // Runs in the exact reverse of the constructor, so a derived class is gone before its base.
  ~UnderlayClassesScope() {
    OdDbPdfReference::unregisterClass();
    OdDbDgnReference::unregisterClass();
    OdDbDwfReference::unregisterClass();
    OdDbUnderlayReference::unregisterClass();
    OdDbUnderlayHostPE::unregisterClass();
    OdDbUnderlayFile::unregisterClass();
    OdDbUnderlayItem::unregisterClass();
    OdDbPdfDefinition::unregisterClass();
    OdDbDgnDefinition::unregisterClass();
    OdDbDwfDefinition::unregisterClass();
    OdDbUnderlayDefinition::unregisterClass();
  }
  // A copy would unregister the same classes a second time in its destructor.
  UnderlayClassesScope(const UnderlayClassesScope&) = delete;
  UnderlayClassesScope& operator=(const UnderlayClassesScope&) = delete;
};

// A test item: a 10 × 8 sheet with the layers "Walls" and "walls".
class TestItem : public OdDbUnderlayItem {
public:
  // These fixed extents also supply the outer corner (10, 8) that the inverted clip test looks
  // for.
  OdResult getExtents(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const override {
    minPoint.set(0, 0);
    maxPoint.set(10, 8);
    return eOk;
  }
  bool worldDraw(OdGiWorldDraw*, const OdUnderlayDrawParams&) const override { return true; }
  void viewportDraw(OdGiViewportDraw*, const OdUnderlayDrawParams&) const override {}
  OdResult getOsnapPoints(const OdGeMatrix3d&, OdDb::OsnapMode, OdGsMarker, const OdGePoint3d&,
                          const OdGePoint3d&, const OdGeMatrix3d&, const OdGeMatrix3d&,
                          OdGePoint3dArray&,
                          OdArray<OdInt32, OdMemoryAllocator<OdInt32>>&) const override {
    return eOk;
  }
  OdUInt32 underlayLayerCount() const override { return 2; }
  OdResult getUnderlayLayer(OdUInt32 index, OdUnderlayLayer& layer) const override {
    // Two layers give the valid indexes 0 and 1, matching underlayLayerCount().
    if (index > 1)
      return eInvalidIndex;
    // The two names differ in case alone, which lets the override test tell an exact comparison
    // from one that ignores case. No state is set here, so an off state seen by a test comes from
    // the override list.
    layer.setName(index == 0 ? u"Walls" : u"walls");
    return eOk;
  }
};

// A file with the item "Sheet1" that opens with the password "secret" only ("" when
// `m_password` is empty).
struct TestHostState {
  OdString password;
  int loads = 0;
  // Passwords in the order they were tried, failures included.
  std::vector<OdString> triedPasswords;
};
// Global because the loader is one static object whose load() is const and so cannot keep this
// state in plain members.
TestHostState g_host;

class TestFile : public OdDbUnderlayFile {
public:
  // An unknown name is answered with eOk and a null item. Turning that into an error is left to
  // the definition, which reports eKeyNotFound.
  OdResult getItem(OdSmartPtr<OdDbUnderlayItem>& item, const OdString& name) const override {
    if (name == OdString(u"Sheet1"))
      item = OdRxObjectImpl<TestItem>::createObject();
    else
      item.release();
    return eOk;
  }
};

class TestHostPE : public OdDbUnderlayHostPE {
public:
  // The attempt is recorded before the password is compared, so a refused password shows in the
  // list too. `file` is assigned on a match alone; a refusal leaves the caller's pointer as it
  // was.
  OdResult load(const OdString&, const OdString& password,
                OdDbUnderlayFilePtr& file) const override {
    ++g_host.loads;
    g_host.triedPasswords.push_back(password);
    if (password != g_host.password)
      return eThePasswordIsIncorrect;
    file = OdRxObjectImpl<TestFile>::createObject();
    return eOk;
  }
};
// The DWF class descriptor is handed this object's address, so it must outlive every attachment;
// static storage ensures that.
OdStaticRxObject<TestHostPE> g_hostPE;

// "TD_DwfUnderlay": attaches the host extension to the DWF definition class while loaded.
int g_dwfModuleLoads = 0;
class TestDwfModule : public OdRxModule {
public:
  // The DWF definition class must be registered by now, since the extension is attached to its
  // descriptor.
  void initApp() override {
    ++g_dwfModuleLoads;
    OdDbDwfDefinition::classDescriptor()->attachExtension(OdDbUnderlayHostPE::classDescriptor(),
                                                          &g_hostPE);
  }
  // The descriptor is null once the class has been unregistered, so the check lets the module be
  // unloaded after that as well.
  void uninitApp() override {
    if (OdDbDwfDefinition::classDescriptor())
      OdDbDwfDefinition::classDescriptor()->detachExtension(OdDbUnderlayHostPE::classDescriptor());
  }
};
OdRxModule* newDwfModule(const OdString& name) {
  return OdRxStaticModule<TestDwfModule>::createModule(name);
}
// This module counts its loads and attaches no host extension. The count is therefore the evidence
// that it was or was not loaded.
int g_dgnModuleLoads = 0;
class TestDgnModule : public OdRxModule {
public:
  void initApp() override { ++g_dgnModuleLoads; }
  void uninitApp() override {}
};
OdRxModule* newDgnModule(const OdString& name) {
  return OdRxStaticModule<TestDgnModule>::createModule(name);
}
// The null entry ends the table.
constexpr OdRxStaticModuleEntry kModules[] = {{u"TD_DwfUnderlay", &newDwfModule},
                                              {nullptr, nullptr}};
constexpr OdRxStaticModuleEntry kModulesWithDgn[] = {
    {u"TD_DwfUnderlay", &newDwfModule}, {u"TD_DgnUnderlay", &newDgnModule}, {nullptr, nullptr}};

// Installs a module table for the enclosing block. Declared inside a test body, it is destroyed
// before the fixture's members, so the modules are unloaded while the underlay classes are still
// registered.
class ModuleTableScope {
public:
  // The initializer saves the current table before the body replaces it.
  explicit ModuleTableScope(const OdRxStaticModuleEntry* table)
      : m_previous(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(table);
  }
  // Both names are unloaded whichever table was installed, so a module that was not loaded is
  // named here too. The old table returns after that.
  ~ModuleTableScope() {
    odrxGetDynamicLinker()->unloadModule(u"TD_DwfUnderlay");
    odrxGetDynamicLinker()->unloadModule(u"TD_DgnUnderlay");
    odrxSetStaticModuleTable(m_previous);
  }
  ModuleTableScope(const ModuleTableScope&) = delete;
  ModuleTableScope& operator=(const ModuleTableScope&) = delete;

private:
  const OdRxStaticModuleEntry* m_previous;
};

// Host services that answer the password prompt.
class PromptingHost : public OdTestHostAppServices {
public:
  // The prompt is counted before the answer is looked at, so a cancelled one counts as well. An
  // empty `answer` plays the user cancelling: false is returned and `password` is left alone.
  bool getPassword(const OdString&, bool isXref, OdString& password) override {
    ++prompts;
    EXPECT_FALSE(isXref);
    if (answer.isEmpty())
      return false;
    password = answer;
    return true;
  }
  int prompts = 0;
  OdString answer;
};

// Services under which no file is found.
class NoFileServices : public OdTestSystemServices {
public:
  // Makes the tests independent of files that happen to lie on the disk. Loads can still succeed,
  // because the test loader ignores the file name it is given.
  bool accessFile(const OdString&, OdUInt32) override { return false; }
};

// The order of the members matters. `installed` points to `fileServices` and so follows it, and
// `drawing` comes last so that it is destroyed first, while the classes of its objects are still
// registered.
class UnderlayTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  UnderlayClassesScope classes;
  OdStaticRxObject<NoFileServices> fileServices;
  OdTestServicesScope installed{&fileServices};
  OdTestEntityDatabase drawing;

  // The host state and both counters outlive a single test, so they are set back here; otherwise
  // the exact counts would depend on the order in which the tests run.
  void SetUp() override {
    g_host = TestHostState();
    g_dwfModuleLoads = 0;
    g_dgnModuleLoads = 0;
  }

  // Creates a definition of the given kind, posts it under `name` and returns its id. The default
  // item name is the one TestFile knows, so a DWF definition made with the defaults can load.
  template <class Definition>
  OdDbObjectId addDefinition(const OdString& name, const OdString& file = u"plan.dwf",
                             const OdString& item = u"Sheet1") {
    const OdSmartPtr<Definition> definition = Definition::createObject();
    definition->setSourceFileName(file);
    definition->setItemName(item);
    return definition->postDefinitionToDb(drawing.database, name);
  }

  // The reference gets the drawing's defaults but is not added to it; tests that need a resident
  // entity call addObject themselves. A null definition id is allowed.
  template <class Reference>
  OdSmartPtr<Reference> newReference(const OdDbObjectId& definitionId) {
    const OdSmartPtr<Reference> reference = Reference::createObject();
    reference->setDatabaseDefaults(drawing.database);
    reference->setDefinitionId(definitionId);
    return reference;
  }

  OdDbUnderlayDefinitionPtr openDefinition(const OdDbObjectId& id,
                                           OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbUnderlayDefinition::cast(id.openObjectOrThrow(mode));
  }
};

OdGePoint2dArray points2d(std::initializer_list<OdGePoint2d> list) {
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : list)
    points.append(point);
  return points;
}

// ---------------------------------------------------------------------------------------------
// UnderlayDefinitions

TEST_F(UnderlayTest, UnderlayDefinitionsRegistrationsAndKeys) {
  struct Row {
    OdRxClass* descriptor;
    const char16_t* name;
    const char16_t* dxf;
    OdUInt32 customFlags;
  };
  // The bases and the three kinds share all values but the names and the custom flags, which are
  // 128 for definitions and 131 for references.
  const Row rows[] = {
      {OdDbUnderlayDefinition::classDescriptor(), u"AcDbUnderlayDefinition", u"UNDERLAYDEFINITION",
       128},
      {OdDbDwfDefinition::classDescriptor(), u"AcDbDwfDefinition", u"DWFDEFINITION", 128},
      {OdDbDgnDefinition::classDescriptor(), u"AcDbDgnDefinition", u"DGNDEFINITION", 128},
      {OdDbPdfDefinition::classDescriptor(), u"AcDbPdfDefinition", u"PDFDEFINITION", 128},
      {OdDbUnderlayReference::classDescriptor(), u"AcDbUnderlayReference", u"UNDERLAYREFERENCE",
       131},
      {OdDbDwfReference::classDescriptor(), u"AcDbDwfReference", u"DWFUNDERLAY", 131},
      {OdDbDgnReference::classDescriptor(), u"AcDbDgnReference", u"DGNUNDERLAY", 131},
      {OdDbPdfReference::classDescriptor(), u"AcDbPdfReference", u"PDFUNDERLAY", 131},
  };
  for (const Row& row : rows) {
    // Stops the test on a missing descriptor, since the next lines dereference it.
    ASSERT_NE(row.descriptor, nullptr) << std::string(row.dxf, row.dxf + 3).size();
    EXPECT_EQ(row.descriptor->name(), OdString(row.name));
    EXPECT_EQ(row.descriptor->dxfClassName(), OdString(row.dxf));
    EXPECT_EQ(row.descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
    EXPECT_EQ(row.descriptor->classVersion(), 26);
    EXPECT_EQ(row.descriptor->proxyFlags(), 0x481u);
    EXPECT_EQ(row.descriptor->customFlags(), row.customFlags);
  }
  // The two base classes are registered without a way to create instances, so the result is null
  // and not an object.
  EXPECT_TRUE(OdDbUnderlayDefinition::classDescriptor()->createInstance().isNull());
  EXPECT_TRUE(OdDbUnderlayReference::classDescriptor()->createInstance().isNull());
  EXPECT_EQ(OdDbUnderlayDefinition::dictionaryKey(OdDbPdfDefinition::classDescriptor()),
            OdString(u"ACAD_PDFDEFINITIONS"));
  EXPECT_EQ(OdDbUnderlayDefinition::dictionaryKey(OdDbDwfDefinition::classDescriptor()),
            OdString(u"ACAD_DWFDEFINITIONS"));
  // The fixture has already registered this class, and a second registration throws. This is why
  // the class scope has to unregister everything at the end of a test.
  EXPECT_THROW(OdDbDwfDefinition::registerClass(), OdError);
}

TEST_F(UnderlayTest, UnderlayDefinitionsPostToTheirDictionary) {
  const OdDbObjectId id = addDefinition<OdDbDgnDefinition>(u"Model");
  // The lookup takes two steps: the named objects dictionary holds one dictionary for each kind,
  // and that one holds the definition under its own name.
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow());
  const OdDbDictionaryPtr kind =
      OdDbDictionary::cast(named->getEntryId(u"ACAD_DGNDEFINITIONS").openObjectOrThrow());
  EXPECT_EQ(kind->getEntryId(u"Model"), id);
  // Resident: its own id, nothing changes.
  EXPECT_EQ(openDefinition(id, OdDb::kForWrite)->postDefinitionToDb(drawing.database, u"Other"),
            id);
  EXPECT_TRUE(kind->getEntryId(u"Other").isNull());
  const OdDbDgnDefinitionPtr second = OdDbDgnDefinition::createObject();
  // Written as try and catch because the error code is checked too; ADD_FAILURE covers the case
  // where nothing is thrown.
  try {
    second->postDefinitionToDb(drawing.database, u"Model");
    ADD_FAILURE() << "a duplicate name must throw";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eDuplicateKey);
  }
  // The refused post left `second` outside the database, so this call reaches the name check. A
  // resident definition would just return its id.
  try {
    second->postDefinitionToDb(drawing.database, OdString());
    ADD_FAILURE() << "an empty name must throw";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST_F(UnderlayTest, UnderlayDefinitionsWithoutModuleStayUnloaded) {
  // No "TD_DgnUnderlay": 302, and the module is asked for once per process.
  const OdDbObjectId first = addDefinition<OdDbDgnDefinition>(u"A", u"a.dgn");
  const OdDbObjectId second = addDefinition<OdDbDgnDefinition>(u"B", u"b.dgn");
  // This first load uses up the one request for the DGN module, at a time when no table offers it.
  EXPECT_EQ(openDefinition(first)->load(OdString()), eProtocolExtensionObjectIsBad);
  EXPECT_FALSE(openDefinition(first)->isLoaded());
  EXPECT_TRUE(openDefinition(first)->getUnderlayItem().isNull());
  // The module is available from here on, yet the second definition still fails because the
  // request is not repeated.
  ModuleTableScope modules(kModulesWithDgn);
  EXPECT_EQ(openDefinition(second)->load(OdString()), eProtocolExtensionObjectIsBad);
  EXPECT_FALSE(openDefinition(second)->isLoaded());
  // The error code alone would not prove this: the DGN module attaches no loader, so loading it
  // would end in the same error. The zero count tells the two cases apart.
  EXPECT_EQ(g_dgnModuleLoads, 0);
  // A definition outside a database needs one for its file name.
  const OdDbPdfDefinitionPtr loose = OdDbPdfDefinition::createObject();
  EXPECT_THROW(loose->activeFileName(), OdError);
}

TEST_F(UnderlayTest, UnderlayDefinitionsLoadThroughTheModuleWithPasswords) {
  ModuleTableScope modules(kModules);
  OdStaticRxObject<PromptingHost> host;
  // Password prompts and the password cache are reached through the database's services, so `host`
  // has to take the place of the drawing's own host.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_pAppServices = &host;
  g_host.password = u"secret";
  host.defaultPasswordCache()->addPassword(u"wrong");
  host.defaultPasswordCache()->addPassword(u"secret");

  const OdDbObjectId id = addDefinition<OdDbDwfDefinition>(u"Plan");
  // No load() call comes before this, yet the definition reports itself loaded.
  EXPECT_TRUE(openDefinition(id)->isLoaded());
  EXPECT_EQ(g_dwfModuleLoads, 1);
  EXPECT_EQ(host.prompts, 0);
  // The password passed in is tried first, then the cached ones in the order they were added, up
  // to the first that fits. The match from the cache is why there was no prompt.
  EXPECT_EQ(g_host.triedPasswords,
            (std::vector<OdString>{OdString(), OdString(u"wrong"), OdString(u"secret")}));
  EXPECT_FALSE(openDefinition(id)->getUnderlayItem().isNull());

  // A new password from the prompt goes into the cache; a cancelled prompt is 306.
  g_host.password = u"fresh";
  host.answer = u"fresh";
  // Loads again although the definition is loaded already. Neither cached password fits now, so
  // the user is asked once.
  EXPECT_EQ(openDefinition(id)->load(OdString()), eOk);
  EXPECT_EQ(host.prompts, 1);
  OdString last;
  OdPwdIteratorPtr it = host.defaultPasswordCache()->createIterator();
  // Each step overwrites `last`, so the loop ends with the final entry. It is "fresh", which shows
  // that a new password is added behind the older ones.
  for (; !it->isAtEnd(); it->stepForward())
    it->currentPassword(last);
  EXPECT_EQ(last, OdString(u"fresh"));
  g_host.password = u"other";
  host.answer = OdString();
  EXPECT_EQ(openDefinition(id)->load(OdString()), eThePasswordIsIncorrect);

  // No item of the name: 26, unloaded.
  g_host.password = OdString();
  // The test file opens but has no "Sheet9", so the failure comes from the item lookup and not
  // from the password.
  const OdDbObjectId missing = addDefinition<OdDbDwfDefinition>(u"Other", u"p.dwf", u"Sheet9");
  EXPECT_EQ(openDefinition(missing)->load(OdString()), eKeyNotFound);
  EXPECT_FALSE(openDefinition(missing)->isLoaded());
  // The second DWF definition uses the module that is already loaded.
  EXPECT_EQ(g_dwfModuleLoads, 1);
  // The database outlives this test body but `host` does not, so the pointer must be put back
  // here. An ASSERT that returned early from the lines above would skip this.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_pAppServices = &drawing.host;
}

TEST_F(UnderlayTest, UnderlayDefinitionsFileInDwgAndDxf) {
  const OdDbPdfDefinitionPtr definition = OdDbPdfDefinition::createObject();
  definition->setSourceFileName(u"../../../dxf.pdf");
  definition->setItemName(u"1");
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  definition->writeDwgFields(dwg.get());
  // Reading starts where the filer stands, so it has to go back to the first value written.
  dwg->rewind();
  const OdDbPdfDefinitionPtr copy = OdDbPdfDefinition::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  EXPECT_EQ(copy->sourceFileName(), OdString(u"../../../dxf.pdf"));
  EXPECT_EQ(copy->itemName(), OdString(u"1"));

  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  definition->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Compares the last three codes alone: the subclass marker, the file name and the item name.
  // What comes before them belongs to the base classes.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 1, 2}));
  dxf->rewind();
  const OdDbPdfDefinitionPtr fromDxf = OdDbPdfDefinition::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(fromDxf->sourceFileName(), OdString(u"../../../dxf.pdf"));
  EXPECT_EQ(fromDxf->itemName(), OdString(u"1"));
}

// ---------------------------------------------------------------------------------------------
// UnderlayReferences

TEST_F(UnderlayTest, UnderlayReferencesDefaultsAndDxfDefaults) {
  const OdDbDwfReferencePtr dwf = OdDbDwfReference::createObject();
  // 0x0B is 1 + 2 + 8: clipped, on and adjusted for the background. A new reference therefore
  // counts as clipped before it has an outline.
  EXPECT_EQ(dwf->flags(), 0x0B);
  EXPECT_EQ(dwf->contrast(), 75);
  EXPECT_EQ(dwf->fade(), 25);
  const OdDbPdfReferencePtr pdf = OdDbPdfReference::createObject();
  EXPECT_EQ(pdf->contrast(), 100);
  EXPECT_EQ(pdf->fade(), 0);
  EXPECT_EQ(pdf->underlayHookA(0, 0, 0, 0, 0, 0, 0), eNotApplicable);

  // Collects the group codes of the AcDbUnderlayReference section. A 100 with that text opens the
  // section, the next 100 closes it, and the markers themselves are left out.
  const auto subclassCodes = [](const OdDbUnderlayReference* reference, OdDb::FilerType type) {
    const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(type, OdDb::kAC1027);
    reference->writeDxfFields(dxf.get());
    const std::vector<int> all = dxf->groupCodes();
    std::vector<int> codes;
    bool inside = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == 100)
        inside = dxf->items()[i].text == OdString(u"AcDbUnderlayReference");
      else if (inside)
        codes.push_back(all[i]);
    }
    return codes;
  };
  dwf->setClipBoundary(points2d({{0, 0}, {2, 3}}));
  // A file filer leaves out values that are at their default, and the two clip points give the two
  // 11 codes at the end.
  EXPECT_EQ(subclassCodes(dwf, OdDb::kFileFiler), (std::vector<int>{340, 10, 11, 11}));
  // A bag filer also gets the normal (210), although it is at its default here.
  EXPECT_EQ(subclassCodes(dwf, OdDb::kBagFiler), (std::vector<int>{340, 10, 210, 11, 11}));
  EXPECT_EQ(subclassCodes(pdf, OdDb::kFileFiler), (std::vector<int>{340, 10}));
  // 75 is the DWF default, but a PDF reference starts at 100. The value is therefore written here
  // as 281, while the DWF reference above left it out: the default is judged by kind.
  pdf->setContrast(75);
  pdf->setFlags(1);
  EXPECT_EQ(subclassCodes(pdf, OdDb::kFileFiler), (std::vector<int>{340, 10, 280, 281}));
  // An angle above π shows that the value read back stays in the range 0 to 2π and does not return
  // as −π/2.
  pdf->setRotation(3 * std::numbers::pi / 2);

  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  pdf->writeDxfFields(dxf.get());
  dxf->rewind();
  const OdDbPdfReferencePtr back = OdDbPdfReference::createObject();
  ASSERT_EQ(back->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(back->flags(), 1);
  EXPECT_EQ(back->contrast(), 75);
  EXPECT_NEAR(back->rotation(), 3 * std::numbers::pi / 2, 1e-12);
}

TEST_F(UnderlayTest, UnderlayReferencesFileInDwgWithCheckedCounts) {
  const OdDbDgnReferencePtr reference = OdDbDgnReference::createObject();
  // The values set here differ from the defaults, so a field lost on the way would show in the
  // copy.
  reference->setPosition(OdGePoint3d(1, 2, 3));
  reference->setScaleFactors(OdGeScale3d(2, 3, 4));
  reference->setRotation(0.5);
  // 0x1B is the default 0x0B plus 0x10, the inverted clip.
  reference->setFlags(0x1B);
  reference->setContrast(10);
  reference->setFade(20);
  reference->setClipBoundary(points2d({{0, 0}, {5, 0}, {5, 5}}));
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(type, OdDb::kAC1027);
    reference->writeDwgFields(dwg.get());
    dwg->rewind();
    const OdDbDgnReferencePtr copy = OdDbDgnReference::createObject();
    ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
    EXPECT_EQ(copy->position(), OdGePoint3d(1, 2, 3));
    // The three factors differ, so checking the middle one also shows that they were not swapped.
    EXPECT_EQ(copy->scaleFactors().sy, 3.0);
    EXPECT_EQ(copy->rotation(), 0.5);
    EXPECT_EQ(copy->flags(), 0x1B);
    EXPECT_EQ(copy->contrast(), 10);
    EXPECT_EQ(copy->fade(), 20);
    EXPECT_EQ(copy->clipBoundary().length(), 3u);
  }
  // A clip-point count the data cannot hold is refused before anything is allocated.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  reference->writeDwgFields(dwg.get());
  dwg->rewind();
  // values() gives read access alone; the cast lets the test damage the recorded data in place.
  auto& values = const_cast<std::vector<OdTestFilerValue>&>(dwg->values());
  // The count is the last 32-bit value, before the three points.
  auto count = std::find_if(values.rbegin(), values.rend(), [](const OdTestFilerValue& value) {
    return value.kind == OdTestFilerValueKind::Int32;
  });
  // These two checks confirm that the value found is the count of the three points. If the order
  // of the fields changes, the test stops here and does not damage some other value.
  ASSERT_NE(count, values.rend());
  ASSERT_EQ(count->integer, 3);
  // This is the largest signed 32-bit value. At 16 bytes for a point, an array of that length
  // would need about 32 GiB.
  count->integer = 0x7FFFFFFF;
  dwg->setBitStream(true);
  const OdDbDgnReferencePtr damaged = OdDbDgnReference::createObject();
  // The count is refused or the data runs out; nothing is sized by it.
  EXPECT_THROW(damaged->readDwgFields(dwg.get()), OdError);
}

TEST_F(UnderlayTest, UnderlayReferencesSetTransform) {
  const OdDbDwfReferencePtr reference = OdDbDwfReference::createObject();
  // A skewed matrix: 136, nothing changes.
  OdGeMatrix3d skew;
  // The x and y axes have the dot product 1 and so are not perpendicular. The origin (5, 5, 0)
  // would show in the position if any part of the matrix were taken over.
  skew.setCoordSystem(OdGePoint3d(5, 5, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(1, 1, 0),
                      OdGeVector3d(0, 0, 1));
  EXPECT_EQ(reference->setTransform(skew), eCannotTransformByNonOrthoMatrix);
  EXPECT_EQ(reference->position(), OdGePoint3d::kOrigin);
  // A mirror in x: negative x scale; the transform comes back.
  const OdGeMatrix3d mirrored = OdGeMatrix3d::translation(OdGeVector3d(4, 5, 6)) *
                                OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis) *
                                OdGeMatrix3d::scaling(OdGeScale3d(-2, 2, 2));
  ASSERT_EQ(reference->setTransform(mirrored), eOk);
  EXPECT_LT(reference->scaleFactors().sx, 0.0);
  // Comparing the whole matrix shows that the split into scale, normal, rotation and position
  // loses nothing, even with the mirror.
  EXPECT_TRUE(reference->transform().isEqualTo(mirrored));
  // −90 degrees about the normal is stored as 3π/2.
  ASSERT_EQ(
      reference->setTransform(OdGeMatrix3d::rotation(-std::numbers::pi / 2, OdGeVector3d::kZAxis)),
      eOk);
  EXPECT_NEAR(reference->rotation(), 3 * std::numbers::pi / 2, 1e-12);
  // transformBy composes.
  reference->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  // The move is applied after the reference's own rotation. Composed the other way round, the −90
  // degree turn would send (1, 0, 0) to (0, −1, 0).
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(1, 0, 0)));
}

TEST_F(UnderlayTest, UnderlayReferencesDrawThePlaceholderWithoutModule) {
  // The placeholder consists of text, so the drawing is given a text style table first.
  drawing.addTextStyleTable();
  const OdDbObjectId definitionId = addDefinition<OdDbPdfDefinition>(u"Doc", u"missing.pdf", u"3");
  const OdDbPdfReferencePtr reference = newReference<OdDbPdfReference>(definitionId);
  // Scale and position differ from the defaults so that the pushed transform checked below is not
  // just the identity.
  reference->setScaleFactors(OdGeScale3d(2, 2, 2));
  reference->setPosition(OdGePoint3d(10, 20, 0));
  drawing.database->addObject(reference, drawing.modelSpaceId);
  reference->downgradeToRead();

  OdTestGiRecorder recorder(drawing.database);
  recorder.draw(reference);
  EXPECT_TRUE(recorder.m_drawAnswer);
  ASSERT_EQ(recorder.texts().size(), 3u);
  const char16_t* expected[] = {u"File: missing.pdf", u"Sheet: 3", u"Missing or invalid reference"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.texts()[i].text, OdString(expected[i]));
    // The lines stand at y = 0, 1/3 and 2/3, the file name lowest. Position and the size 0.2 are
    // in the item's own coordinates: the scale of 2 and the insertion point come from the pushed
    // transform.
    EXPECT_NEAR(recorder.texts()[i].position.y, i / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(recorder.texts()[i].textSize, 0.2);
  }
  // Guards the access to the first transform on the next line.
  ASSERT_FALSE(recorder.pushedTransforms().empty());
  EXPECT_TRUE(recorder.pushedTransforms()[0].isEqualTo(reference->transform()));

  // Hidden underlay: nothing; extents regeneration: no placeholder.
  OdTestGiRecorder extents(drawing.database);
  // Leaving the placeholder out here keeps its text from enlarging the computed extents.
  extents.m_regenType = kOdGiRegenForExtents;
  extents.draw(reference);
  EXPECT_TRUE(extents.texts().empty());
  reference->upgradeToWrite();
  // 0x09 is the default 0x0B without 2, the bit that turns the underlay on.
  reference->setFlags(0x09);
  reference->downgradeToRead();
  // A new recorder is used for each draw, so text from an earlier draw cannot be counted.
  OdTestGiRecorder off(drawing.database);
  off.draw(reference);
  EXPECT_FALSE(off.m_drawAnswer);
  EXPECT_TRUE(off.texts().empty());
}

TEST_F(UnderlayTest, UnderlayReferencesFrameSnapsAndLayers) {
  // Without a definition: 21; with one that cannot load: 57.
  const OdDbDgnReferencePtr lonely = newReference<OdDbDgnReference>(OdDbObjectId());
  OdUnderlayLayer layer;
  EXPECT_EQ(lonely->getUnderlayLayer(0, layer), eNullObjectId);
  OdGePoint3dArray snaps;
  EXPECT_EQ(lonely->getOsnapPoints(OdDb::kOsnapEnd, 0, OdGePoint3d(), OdGePoint3d(),
                                   OdGeMatrix3d::kIdentity, snaps, OdGeMatrix3d::kIdentity),
            eNullObjectId);
  // An id naming an object of another class (a proxy a recover left) counts as none, no cast fails.
  lonely->setDefinitionId(drawing.database->getNamedObjectsDictionaryId());
  EXPECT_EQ(lonely->getUnderlayLayer(0, layer), eNullObjectId);
  EXPECT_EQ(lonely->underlayLayerCount(), 0u);
  const OdDbObjectId dgnId = addDefinition<OdDbDgnDefinition>(u"M", u"m.dgn");
  // The definition now exists and has the right class, but no module table is installed, so it
  // cannot load and the error changes from eNullObjectId to eFileNotFound.
  lonely->setDefinitionId(dgnId);
  EXPECT_EQ(lonely->getUnderlayLayer(0, layer), eFileNotFound);
  EXPECT_EQ(lonely->underlayLayerCount(), 0u);

  // The frame variables of the kinds.
  drawing.database->setDWFFRAME(2);
  drawing.database->setDGNFRAME(1);
  drawing.database->setPDFFRAME(0);
  const OdDbDwfReferencePtr dwf = newReference<OdDbDwfReference>(OdDbObjectId());
  drawing.database->addObject(dwf, drawing.modelSpaceId);
  drawing.database->addObject(lonely, drawing.modelSpaceId);
  const OdDbPdfReferencePtr pdf = newReference<OdDbPdfReference>(OdDbObjectId());
  drawing.database->addObject(pdf, drawing.modelSpaceId);
  EXPECT_TRUE(dwf->isFrameVisible());
  EXPECT_FALSE(dwf->isFramePlottable());
  EXPECT_TRUE(lonely->isFramePlottable());
  EXPECT_FALSE(pdf->isFrameVisible());
  const OdDbPdfReferencePtr outside = OdDbPdfReference::createObject();
  // The frame setting is kept in the database, so a reference without one has nothing to read.
  EXPECT_THROW(outside->isFrameVisible(), OdError);

  // Layers through a loaded item, overridden by exact name.
  ModuleTableScope modules(kModules);
  const OdDbObjectId dwfId = addDefinition<OdDbDwfDefinition>(u"Plan");
  dwf->setDefinitionId(dwfId);
  OdArray<OdString, OdObjectsAllocator<OdString>> off;
  off.append(u"Walls");
  dwf->setLayerOverrides(off);
  ASSERT_EQ(dwf->underlayLayerCount(), 2u);
  ASSERT_EQ(dwf->getUnderlayLayer(0, layer), eOk);
  // Index 0 is "Walls", the one name in the override list. Index 1, "walls", is not matched and
  // stays on.
  EXPECT_EQ(layer.state(), OdUnderlayLayer::kOff);
  ASSERT_EQ(dwf->getUnderlayLayer(1, layer), eOk);
  EXPECT_EQ(layer.name(), OdString(u"walls"));
  EXPECT_EQ(layer.state(), OdUnderlayLayer::kOn);
}

TEST_F(UnderlayTest, UnderlayReferencesInvertedClipNudgesEdges) {
  ModuleTableScope modules(kModules);
  const OdDbObjectId dwfId = addDefinition<OdDbDwfDefinition>(u"Plan");
  const OdDbDwfReferencePtr reference = newReference<OdDbDwfReference>(dwfId);
  // The left edge lies on the item's left extent (0); the item reaches beyond elsewhere.
  reference->setClipBoundary(points2d({{0, 2}, {4, 6}}));
  reference->setFlags(0x1B);
  const OdGePoint2dArray keyhole = reference->invertedClipBoundary();
  // Four corners of the outer rectangle and four of the clip make at least 8 points.
  ASSERT_GE(keyhole.length(), 8u);
  // The clip corners on the edge moved 0.0004 inside; the others stay.
  const auto has = [&keyhole](double x, double y) {
    return std::any_of(keyhole.begin(), keyhole.end(), [x, y](const OdGePoint2d& point) {
      return std::fabs(point.x - x) < 1e-12 && std::fabs(point.y - y) < 1e-12;
    });
  };
  EXPECT_TRUE(has(0.0004, 2.0));
  EXPECT_TRUE(has(0.0004, 6.0));
  EXPECT_TRUE(has(4.0, 6.0));
  // The outer rectangle is the item's frame.
  EXPECT_TRUE(has(10.0, 8.0));
}

} // namespace
