// Legacy scenes: references of block "AVE_RENDER" read into scenes, reserved names (exact case)
// left out as render settings, the light list and damaged records.

#include "modules/legacyrender/OdAveScene.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include <initializer_list>

using namespace legacyrender_test;

namespace {

class LegacyScenes : public LegacyRenderDrawing {
protected:
  // Loaded for every test of this class, since the scene class exists only while the module is
  // loaded.
  LegacyScenes() { m_module = loadModule(); }

  // 1002, 1070, name, view, 1002, 1070 flag, then the rest.
  static OdResBufPtr record(const OdChar* name, OdInt16 flag,
                            std::initializer_list<OdResBufPtr> rest) {
    // Writes the fixed part of a scene record and leaves both braces open. The caller closes them
    // through the rest, or leaves them open to get a damaged record.
    const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_RENDER");
    OdResBufPtr last = head;
    const OdResBufPtr items[] = {
        OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, 1),
        OdResBuf::newRbFromWideChars(1000, name), OdResBuf::newRbFromWideChars(1000, u""),
        OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, flag)};
    for (const OdResBufPtr& item : items) {
      last->setNext(item.get());
      last = item;
    }
    // Continues from the tail of the fixed part, so the caller's items follow the flag directly.
    for (const OdResBufPtr& item : rest) {
      last->setNext(item.get());
      last = item;
    }
    return head;
  }

  // Builds one closing brace; a complete record has two, one for the inner group and one for the
  // outer.
  static OdResBufPtr control() { return OdResBuf::newRbFromWideChars(1002, u"}"); }

  OdAveModulePtr m_module;
};

TEST_F(LegacyScenes, ScenesAndRenderSettings) {
  const OdDbObjectId light = insert(u"overhead", OdGePoint3d(), LightRecord().chain());
  // The second id belongs to a layer and not to a light, yet both are expected in the list: ids
  // are taken as they stand, without a check of the object's class.
  const OdDbObjectId twoLights =
      insert(u"AVE_RENDER", OdGePoint3d(),
             record(u"Evening", 0,
                    {OdResBuf::newRbObjectId(1005, light),
                     OdResBuf::newRbObjectId(1005, drawing.layerZeroId), control(), control()}));
  insert(u"AVE_RENDER", OdGePoint3d(), record(u"Pref", 1, {control()}));
  // Differs from the reserved "Pref" in case alone and therefore counts as an ordinary scene.
  const OdDbObjectId lowerPref =
      insert(u"AVE_RENDER", OdGePoint3d(), record(u"pref", 1, {control()}));
  insert(u"AVE_RENDER", OdGePoint3d(), record(u"", 1, {control()}));
  insert(u"AVE_RENDER", OdGePoint3d(), OdResBufPtr());
  // The record ends right after the flag, so there are neither lights nor closing braces to read.
  const OdDbObjectId cut = insert(u"AVE_RENDER", OdGePoint3d(), record(u"Cut", 1, {}));
  // One light follows the flag but no brace ends the list; the light must still be kept.
  const OdDbObjectId open = insert(u"AVE_RENDER", OdGePoint3d(),
                                   record(u"Open", 0, {OdResBuf::newRbObjectId(1005, light)}));

  EXPECT_TRUE(odaveIsReservedSceneName(u"BG Opt"));
  EXPECT_FALSE(odaveIsReservedSceneName(u"bg opt"));

  OdRxObjectPtrArray scenes;
  m_module->getScenes(drawing.database.get(), scenes);
  // Seven references of the block are in the drawing and four become scenes, in the order of
  // insertion: Evening, pref, Cut and Open.
  ASSERT_EQ(scenes.length(), 4u);
  const OdAveScenePtr evening = OdAveScene::cast(scenes[0].get());
  EXPECT_EQ(evening->name(), OdString(u"Evening"));
  EXPECT_EQ(evening->blockReferenceId(), twoLights);
  EXPECT_TRUE(evening->viewId().isNull());
  ASSERT_EQ(evening->lightIds().length(), 2u);
  EXPECT_EQ(evening->lightIds()[0], light);
  EXPECT_EQ(OdAveScene::cast(scenes[1].get())->blockReferenceId(), lowerPref);
  // Damaged ends keep what was read.
  const OdAveScenePtr cutScene = OdAveScene::cast(scenes[2].get());
  EXPECT_EQ(cutScene->blockReferenceId(), cut);
  EXPECT_TRUE(cutScene->lightIds().isEmpty());
  const OdAveScenePtr openScene = OdAveScene::cast(scenes[3].get());
  EXPECT_EQ(openScene->blockReferenceId(), open);
  EXPECT_EQ(openScene->lightIds().length(), 1u);
  // An object that is not a block reference gives a null scene and no exception.
  EXPECT_TRUE(odaveReadScene(drawing.layerZeroId).isNull());
}

TEST_F(LegacyScenes, OnlyRenderSettingsGiveNoScenes) {
  OdRxObjectPtrArray scenes;
  // Puts a stale entry into the array to show that loading clears it, even when the drawing has no
  // scene to put in its place.
  scenes.append(OdRxObjectPtr());
  odaveLoadScenes(drawing.database.get(), scenes);
  EXPECT_TRUE(scenes.isEmpty());
  // "Fog Opt" is a reserved name, so the reference is taken as render settings and the array stays
  // empty.
  insert(u"AVE_RENDER", OdGePoint3d(), record(u"Fog Opt", 1, {control()}));
  odaveLoadScenes(drawing.database.get(), scenes);
  EXPECT_TRUE(scenes.isEmpty());
}

} // namespace
