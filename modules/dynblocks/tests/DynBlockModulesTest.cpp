// The module "ExDynamicBlocks": the six commands in their order and group, the grip app-data
// class, and the block reference's grip-points extension replaced, with or without "GripPoints"
// loaded, and not given back when the module stops.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/module/ExDynamicBlocksModule.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/entities/blocks/OdDbBlockReference.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/EdCommandStack.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

// Listens to the command stack and keeps what it reports as plain strings: group and global name
// for an added command, the global name alone for a removed one. Both lists grow in the order of
// the calls, so comparing one checks the order too. The stack is given a bare pointer to the log,
// so the log must be taken off before it goes out of scope.
class CommandLog : public OdEdCommandStackReactor {
public:
  void commandAdded(OdEdCommand* command) override {
    added.push_back(narrow(command->groupName()) + ":" + narrow(command->globalName()));
  }
  void commandWillBeRemoved(OdEdCommand* command) override {
    removed.push_back(narrow(command->globalName()));
  }
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

class DynBlockModules : public DynBlocksTest {
protected:
  // Runs even when an ASSERT ended the test early, so a module left started is still deleted
  // before the base fixture goes down. A module that could not be created is null and is passed
  // over.
  void TearDown() override {
    for (OdRxModule* module : {exModule, gripModule}) {
      if (module)
        module->deleteModule();
    }
    DynBlocksTest::TearDown();
  }

  static OdRxObjectPtr referenceExtension() {
    return OdDbBlockReference::classDescriptor()->extensionFor(OdDbGripPointsPE::classDescriptor());
  }
  // A name that is not in the dictionary comes out as null, which is what the test expects once
  // the module has stopped.
  static OdRxClass* registered(const OdChar* name) {
    return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
  }

  OdRxModule* exModule =
      ExDynamicBlocksModule::createModule(OdString(ExDynamicBlocksModule::kModuleName));
  OdRxModule* gripModule = OdGripPointsModule::createModule(OdString(u"GripPoints"));
};

TEST_F(DynBlockModules, CommandsAppDataAndTheGripExtensionComeAndGo) {
  // The grip module starts first so that there is an extension to replace. That it is not the
  // dynamic-block one is checked below; otherwise the later check would pass without the other
  // module doing anything.
  gripModule->initApp();
  const OdRxObjectPtr gripPointsExtension = referenceExtension();
  ASSERT_FALSE(gripPointsExtension.isNull());
  EXPECT_EQ(dynamic_cast<OdDbDynBlockReferenceGripPointsPE*>(gripPointsExtension.get()), nullptr);

  OdStaticRxObject<CommandLog> log;
  const OdEdCommandStackPtr commands = odedRegCmds();
  // The log must listen before initApp, because the commands are added during that call.
  commands->addReactor(&log);
  exModule->initApp();
  EXPECT_EQ(log.added,
            (std::vector<std::string>{"DynamicBlocks:ListProperties", "DynamicBlocks:BlockMove",
                                      "DynamicBlocks:ModifyProperties", "DynamicBlocks:ResetBlock",
                                      "DynamicBlocks:ConvertToStaticBlock",
                                      "DynamicBlocks:PrintDynamicBlockNames"}));
  const OdEdCommandPtr listing = commands->lookupCmd(OdString(u"ListProperties"));
  ASSERT_FALSE(listing.isNull());
  EXPECT_EQ(narrow(listing->localName()), "ListProperties");

  OdRxClass* appDataClass = registered(u"OdDbSBAppData");
  ASSERT_NE(appDataClass, nullptr);
  EXPECT_EQ(appDataClass, OdDbSBAppData::classDescriptor());
  EXPECT_EQ(appDataClass->parentClass(), OdRxObject::classDescriptor());
  EXPECT_TRUE(appDataClass->dxfClassName().isEmpty());
  const OdDbSBAppDataPtr made = OdDbSBAppData::cast(appDataClass->createInstance());
  ASSERT_FALSE(made.isNull());
  // The temporary from createInstance is gone by now, so the count of 1 means that this pointer
  // alone holds the object.
  EXPECT_EQ(made->getReferenceCount(), 1);
  EXPECT_EQ(made->attributeIndex, -1);
  EXPECT_TRUE(made->gripNode.isNull() && made->context.isNull() && made->values.isEmpty());

  // Exactly the dynamic-block extension, for every block reference.
  EXPECT_NE(dynamic_cast<OdDbDynBlockReferenceGripPointsPE*>(referenceExtension().get()), nullptr);

  // The log still listens here so that it catches the six removals.
  exModule->uninitApp();
  commands->removeReactor(&log);
  // The grip module is still running at this point, yet the slot is empty.
  EXPECT_TRUE(referenceExtension().isNull());
  EXPECT_EQ(registered(u"OdDbSBAppData"), nullptr);
  EXPECT_TRUE(commands->lookupCmd(OdString(u"ListProperties")).isNull());
  EXPECT_EQ(log.removed.size(), 6u);
  // A second stop is an error that is thrown, not a call that does nothing.
  EXPECT_EQ(errorOf([&] { exModule->uninitApp(); }), eNotInitializedYet);
  gripModule->uninitApp();
}

TEST_F(DynBlockModules, WithoutGripPointsTheExtensionIsStillInstalledAndTheAppDataOnlyOnce) {
  // The fixture creates the grip module but this test does not start it, so the slot has to be
  // empty at the outset.
  ASSERT_TRUE(referenceExtension().isNull());
  exModule->initApp();
  EXPECT_NE(dynamic_cast<OdDbDynBlockReferenceGripPointsPE*>(referenceExtension().get()), nullptr);
  // The app data class a second time: "Extended error".
  EXPECT_EQ(errorOf([] { OdDbSBAppData::rxInit(); }), eExtendedError);
  exModule->uninitApp();
  EXPECT_TRUE(referenceExtension().isNull());
}

} // namespace
} // namespace dynblocks_test
