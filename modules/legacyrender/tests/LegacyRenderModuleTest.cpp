// The module "RO_Ziz" from a static module table: its classes and commands come and go with it,
// it loads again after an unload, and it hands out a drawing's legacy lights; its iterator.

#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/OdAveObjectIterator.h"
#include "modules/legacyrender/OdAveScene.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandStack.h"

using namespace legacyrender_test;

namespace {

using LegacyRenderModule = LegacyRenderDrawing;

// Searches by global name in the "Convert" group and gives null when the command is not
// registered, which expectLoaded uses as its sign.
OdEdCommandPtr convertCommand(const OdChar* name) {
  return odedRegCmds()->lookupCmd(name, OdEdCommandStack::kGlobalNames, u"Convert");
}

// Compares the presence of a class and of both commands with the flag, so one helper checks the
// state before a load, after it and after an unload.
void expectLoaded(bool loaded) {
  EXPECT_EQ(OdAveLight::classDescriptor() != nullptr, loaded);
  EXPECT_EQ(!convertCommand(u"CONVERTOLDLIGHTS").isNull(), loaded);
  EXPECT_EQ(!convertCommand(u"CONVERTOLDMATERIALS").isNull(), loaded);
}

TEST_F(LegacyRenderModule, LoadUnloadAndLoadAgain) {
  expectLoaded(false);
  // Without the module there is no class descriptor, and creating an object is an error and not a
  // null result.
  EXPECT_THROW(OdAveLight::createObject(), OdError);
  // The second round would fail if the unload had left a class or a command registered.
  for (int round = 0; round < 2; ++round) {
    OdAveModulePtr module = loadModule();
    ASSERT_FALSE(module.isNull()) << round;
    expectLoaded(true);
    const OdRxClass* light = OdAveLight::classDescriptor();
    EXPECT_EQ(light->name(), OdString(u"OdAveLight"));
    EXPECT_EQ(light->parentClass(), OdGsLight::classDescriptor());
    EXPECT_EQ(light->dxfClassName(), OdString());
    EXPECT_FALSE(OdAveLight::createObject().isNull());
    struct Row {
      OdRxClass* descriptor;
      const OdChar* name;
      OdRxClass* parent;
    };
    // Built inside the loop, after the load, because the descriptors are null while the module is
    // unloaded and must be fetched again in each round.
    const Row rows[] = {
        {OdAveMaterial::classDescriptor(), u"OdAveMaterial", OdRxObject::classDescriptor()},
        {OdAveGraniteMaterial::classDescriptor(), u"OdAveGraniteMaterial",
         OdAveMaterial::classDescriptor()},
        {OdAveMarbleMaterial::classDescriptor(), u"OdAveMarbleMaterial",
         OdAveMaterial::classDescriptor()},
        {OdAveWoodMaterial::classDescriptor(), u"OdAveWoodMaterial",
         OdAveMaterial::classDescriptor()},
        {OdAveScene::classDescriptor(), u"OdAveScene", OdRxObject::classDescriptor()},
        {OdAveGlobalMaterial::classDescriptor(), u"OdAveGlobalMaterial",
         OdRxObject::classDescriptor()},
    };
    for (const Row& row : rows) {
      // The pointer difference is the row's index, which names the failing row in the output.
      SCOPED_TRACE(&row - rows);
      ASSERT_NE(row.descriptor, nullptr);
      EXPECT_EQ(row.descriptor->name(), OdString(row.name));
      EXPECT_EQ(row.descriptor->parentClass(), row.parent);
      // Creates the object through the descriptor, which shows that the class was registered with
      // a working constructor and is not abstract.
      EXPECT_FALSE(row.descriptor->createInstance().isNull());
    }
    const OdEdCommandPtr command = convertCommand(u"CONVERTOLDLIGHTS");
    EXPECT_EQ(command->groupName(), OdString(u"Convert"));
    EXPECT_EQ(command->localName(), OdString(u"CONVERTOLDLIGHTS"));
    EXPECT_EQ(command->flags(), 0);
    // A second start fails whole and leaves the module as it was.
    EXPECT_THROW(module->initApp(), OdError);
    // The failed start must not take down, while undoing its own work, the classes and commands of
    // the start that succeeded.
    expectLoaded(true);
    // Drops the test's reference before the unload, so that it does not point to a module that is
    // gone.
    module.release();
    EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(OdAveModuleImpl::kModuleName)) << round;
    expectLoaded(false);
    EXPECT_EQ(OdAveMaterial::classDescriptor(), nullptr);
    EXPECT_EQ(OdAveGlobalMaterial::classDescriptor(), nullptr);
    EXPECT_EQ(OdAveScene::classDescriptor(), nullptr);
  }
  // A name missing from the static table gives a null module here and no exception.
  EXPECT_TRUE(odrxGetDynamicLinker()->loadModule(u"RO_Zaz").isNull());
}

TEST_F(LegacyRenderModule, HandsOutTheDrawingsLights) {
  const OdAveModulePtr module = loadModule();
  OdRxObjectPtrArray lights;
  module->collectLights(drawing.database.get(), lights);
  // Before the references exist the module reports an empty list, so the two lights counted below
  // come from the inserts.
  EXPECT_TRUE(lights.isEmpty());
  // The distant light goes in first but is expected second: the result does not follow the order
  // of insertion. Both records are equal, so the kind comes from the block name alone.
  insert(u"direct", OdGePoint3d(), LightRecord().chain());
  insert(u"overhead", OdGePoint3d(), LightRecord().chain());
  module->collectLights(drawing.database.get(), lights);
  ASSERT_EQ(lights.length(), 2u);
  EXPECT_EQ(OdAveLight::cast(lights[0].get())->lightType(), OdAveLight::kPoint);
  EXPECT_EQ(OdAveLight::cast(lights[1].get())->lightType(), OdAveLight::kDistant);
}

// Walks two objects to the end. The result of next() tells whether an object is there after the
// step: true on reaching the second, false on leaving it.
TEST(LegacyRenderIterator, DoneNextObject) {
  OdRxObjectPtrArray objects;
  objects.append(OdRxObjectImpl<OdRxObject>::createObject());
  objects.append(OdRxObjectImpl<OdRxObject>::createObject());
  OdStaticRxObject<OdAveObjectIteratorImpl> iterator(objects);
  EXPECT_FALSE(iterator.done());
  EXPECT_EQ(iterator.object().get(), objects[0].get());
  EXPECT_TRUE(iterator.next());
  EXPECT_EQ(iterator.object().get(), objects[1].get());
  EXPECT_FALSE(iterator.next());
  EXPECT_TRUE(iterator.done());
  EXPECT_TRUE(iterator.object().isNull());
  // A further step at the end stays there and returns false again.
  EXPECT_FALSE(iterator.next());
  // Over an empty array the iterator is done from the start, with no step needed.
  EXPECT_TRUE(odaveNewIterator(OdRxObjectPtrArray())->isDone());
}

} // namespace
