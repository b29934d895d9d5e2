// The module "TD_Dwf7Import" from a static module table: its command "dwfIn" comes and goes with
// it, it hands out importers, and the command imports with the answers of a scripted user.

#include "modules/dwfimport/module/Dwf7ImportModule.h"
#include "modules/dwfimport/tests/DwfImportFixture.h"
#include "modules/testsupport/OdScriptedUserIO.h"

#include "platform/dwf/tests/DwfPackageWriter.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <cstdio>
#include <string>

using namespace dwfimport_test;

namespace {

// The entry of two nulls ends the table, which carries no count of its own.
const OdRxStaticModuleEntry kModules[] = {
    {OdDwfImportModule::kModuleName, &TD_DWF_IMPORT::createDwf7ImportModule},
    {nullptr, nullptr},
};

// Swaps in a table that holds only the import module and puts the earlier one back after each
// test, because the table is global and would otherwise carry over into later tests.
class DwfImportModule : public DwfImportFixture {
protected:
  void SetUp() override {
    DwfImportFixture::SetUp();
    m_previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(kModules);
  }
  void TearDown() override {
    // Unloading comes first, while the module's table is still in place; the engine also still
    // runs, as the base destructor stops it only after TearDown. A test that has already unloaded
    // the module reaches this call too.
    odrxGetDynamicLinker()->unloadModule(OdDwfImportModule::kModuleName);
    odrxSetStaticModuleTable(m_previous);
  }

  // The result is null while the command is not registered, which is how the tests see it come and
  // go.
  OdEdCommandPtr dwfIn() const {
    return odedRegCmds()->lookupCmd(u"dwfIn", OdEdCommandStack::kGlobalNames, u"IMPORTS");
  }

private:
  const OdRxStaticModuleEntry* m_previous = nullptr;
};

} // namespace

TEST_F(DwfImportModule, LoadingRegistersDwfInAndHandsOutImporters) {
  EXPECT_TRUE(dwfIn().isNull());
  // This local hides the fixture's own importer, which is created without the module.
  OdDwfImportPtr importer = TD_DWF_IMPORT::loadDwfImporter();
  ASSERT_FALSE(importer.isNull());
  EXPECT_TRUE(importer->properties()->hasKey(u"DwfPath"));
  ASSERT_FALSE(dwfIn().isNull());
  EXPECT_EQ(dwfIn()->groupName(), OdString(u"IMPORTS"));
  // Another importer has properties of its own.
  OdDwfImportPtr other = TD_DWF_IMPORT::loadDwfImporter();
  EXPECT_NE(other->properties().get(), importer->properties().get());
  // Both importers are let go before the unload, so neither outlives the module that made it.
  importer.release();
  other.release();
  odrxGetDynamicLinker()->unloadModule(OdDwfImportModule::kModuleName);
  EXPECT_TRUE(dwfIn().isNull());
}

TEST_F(DwfImportModule, DwfInImportsWithTheUsersAnswers) {
  // The returned importer is dropped at once; the call is made to load the module, which registers
  // the command.
  TD_DWF_IMPORT::loadDwfImporter();
  OdStaticRxObject<OdScriptedUserIO> user;
  // One answer for each prompt listed below, in the same order: the path, four empty answers from
  // password to color indices, then the layout and the 3d model.
  for (const OdString& answer : {OdString(underlayPath().c_str(), 0), OdString(), OdString(),
                                 OdString(), OdString(), OdString(u"all"), OdString(u"No")})
    user.addAnswer(answer);
  OdStaticRxObject<OdTestDbCommandContext> context(database.get(), &user);
  odedRegCmds()->executeCommand(u"dwfIn", &context);

  const std::vector<OdString> prompts = {u"Enter file name:",
                                         u"password <>:",
                                         u"Paper width <297>:",
                                         u"Paper height <210>:",
                                         u"Preserve color indices [Yes/No] <Yes>:",
                                         u"Select layout to import <All>:",
                                         u"Import 3d DWF (HSF) model? [Yes/No] <No>:"};
  EXPECT_EQ(user.prompts(), prompts);
  ASSERT_EQ(user.lines().size(), 1u);
  // This is 16777215 in hexadecimal, white with all three color bytes full.
  EXPECT_EQ(user.lines()[0], OdString(u"Background = ffffff"));
  EXPECT_FALSE(blockNamed(u"Viewport1").isNull());
}

TEST_F(DwfImportModule, DwfInEndsAtAnEmptyFileName) {
  TD_DWF_IMPORT::loadDwfImporter();
  OdStaticRxObject<OdScriptedUserIO> user;
  // The empty answer goes to the file name prompt, so the command stops after one prompt and
  // writes no line.
  user.addAnswer(OdString());
  OdStaticRxObject<OdTestDbCommandContext> context(database.get(), &user);
  odedRegCmds()->executeCommand(u"dwfIn", &context);
  EXPECT_EQ(user.prompts().size(), 1u);
  EXPECT_TRUE(user.lines().empty());
}

TEST_F(DwfImportModule, DwfInOnADamagedPackageEndsWithoutTheReadersException) {
  const std::string path = testing::TempDir() + "dwfin-damaged-manifest.dwf";
  // The zip is written whole; only its manifest stops inside the start tag, so it is the XML that
  // cannot be read.
  lumdex::dwf::test::writeFileBytes(
      path, lumdex::dwf::test::writeDwfPackage(
                {{"manifest.xml", lumdex::dwf::test::bytesOf("<dwf:Manifest")}}));
  TD_DWF_IMPORT::loadDwfImporter();
  OdStaticRxObject<OdScriptedUserIO> user;
  for (const OdString& answer : {OdString(path.c_str(), 0), OdString(), OdString(), OdString(),
                                 OdString(), OdString(u"all"), OdString(u"No")})
    user.addAnswer(answer);
  OdStaticRxObject<OdTestDbCommandContext> context(database.get(), &user);
  EXPECT_NO_THROW(odedRegCmds()->executeCommand(u"dwfIn", &context));
  ASSERT_EQ(user.lines().size(), 1u);
  // Eight digits, the 32 bits of -1, where the undamaged package gives six; the line is written
  // for the damaged package as well.
  EXPECT_EQ(user.lines()[0], OdString(u"Background = ffffffff"));
  std::remove(path.c_str());
}
