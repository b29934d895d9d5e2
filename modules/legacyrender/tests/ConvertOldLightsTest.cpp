// CONVERTOLDLIGHTS: each legacy light becomes a light entity in model space with the mapped values
// and its reference is erased; a second run finds nothing.

#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include "database/core/values/OdCmColor.h"
#include "modules/testsupport/OdScriptedUserIO.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/EdCommandStack.h"

#include <vector>

using namespace legacyrender_test;

namespace {

// Loads the module on construction, since that makes the command known to the command stack, and
// holds it in m_module for the length of the test.
class ConvertOldLights : public LegacyRenderDrawing {
protected:
  ConvertOldLights() { m_module = loadModule(); }

  void run() {
    OdStaticRxObject<OdScriptedUserIO> user;
    OdStaticRxObject<OdTestDbCommandContext> context(drawing.database.get(), &user);
    // Goes through the command stack by name, so the registration is tested along with the
    // conversion.
    odedRegCmds()->executeCommand(u"CONVERTOLDLIGHTS", &context);
  }

  // Returns the light entities in model space order. The tests index the result and so rely on
  // lights being made in the order their references were inserted.
  std::vector<OdDbLightPtr> lights() const {
    std::vector<OdDbLightPtr> found;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (OdDbLightPtr light = OdDbLight::cast(it->entity().get()); !light.isNull())
        found.push_back(light);
    return found;
  }

  // An erased object can no longer be opened normally, so a null result counts as erased.
  static bool erased(const OdDbObjectId& id) { return id.openObjectOrNull().isNull(); }

private:
  OdAveModulePtr m_module;
};

TEST_F(ConvertOldLights, EachKindIsMapped) {
  // One record is changed and reused for all three lights, so a field not set again, such as the
  // target, carries over to the next one.
  LightRecord record;
  record.color = OdGePoint3d(1.0, 0.5, 0.0);
  record.flags = 1 | 128;
  record.shadow = 300;
  record.softness = 3.9;
  const OdDbObjectId point = insert(u"overhead", OdGePoint3d(1.0, 1.0, 1.0), record.chain());
  record.shadow = -8192;
  record.flags = 256;
  record.name = u"Sun";
  const OdDbObjectId distant = insert(u"direct", OdGePoint3d(0.0, 0.0, 5.0), record.chain());
  record.shadow = 512;
  record.flags = 0;
  record.name = u"Spot";
  const OdDbObjectId spot = insert(u"sh_spot", OdGePoint3d(2.0, 0.0, 3.0), record.chain());
  // A reference without a record must be neither converted nor erased, which is why three lights
  // are expected from four references.
  const OdDbObjectId bare = insert(u"overhead", OdGePoint3d(), OdResBufPtr());
  run();

  const std::vector<OdDbLightPtr> made = lights();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(erased(point));
  EXPECT_TRUE(erased(distant));
  EXPECT_TRUE(erased(spot));
  EXPECT_FALSE(erased(bare));

  const OdDbLight& lamp = *made[0];
  EXPECT_EQ(lamp.name(), OdString(u"Lamp"));
  EXPECT_EQ(lamp.lightType(), OdDbLight::kPointLight);
  EXPECT_EQ(lamp.intensity(), 3.5);
  EXPECT_EQ(lamp.position(), OdGePoint3d(1.0, 1.0, 1.0));
  EXPECT_EQ(lamp.targetLocation(), OdGePoint3d(1.0, 1.0, 1.0));
  const OdCmColor color = lamp.lightColor();
  EXPECT_EQ(color.red(), 255);
  // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128.
  EXPECT_EQ(color.green(), 127);
  EXPECT_EQ(color.blue(), 0);
  OdGiLightShadowSettings shadow = lamp.shadowParameters();
  EXPECT_TRUE(shadow.m_shadowsOn);
  EXPECT_EQ(shadow.m_shadowKind, 1);
  // 300 is not accepted as a map size and becomes 128, while the softness of 3.9 is cut to 3.
  EXPECT_EQ(shadow.m_mapSize, 128);
  EXPECT_EQ(shadow.m_softness, 3);
  OdGiLightAttenuation attenuation = lamp.lightAttenuation();
  // Flag 128 is expected to give attenuation kind 1, flag 256 on the next light kind 2, and no
  // flags on the last one kind 0.
  EXPECT_EQ(attenuation.m_kind, 1);
  EXPECT_FALSE(attenuation.m_limitsOn);
  EXPECT_EQ(attenuation.m_startLimit, 0.2);
  EXPECT_EQ(attenuation.m_endLimit, 1.2);

  const OdDbLight& sun = *made[1];
  EXPECT_EQ(sun.name(), OdString(u"Sun"));
  EXPECT_EQ(sun.lightType(), OdDbLight::kDistantLight);
  // The direction runs from position to target: (1, 2, 0) - (0, 0, 5) = (1, 2, -5).
  EXPECT_EQ(sun.lightDirection(), OdGeVector3d(1.0, 2.0, -5.0));
  shadow = sun.shadowParameters();
  EXPECT_FALSE(shadow.m_shadowsOn);
  EXPECT_EQ(shadow.m_shadowKind, 0);
  EXPECT_EQ(shadow.m_mapSize, 128);
  attenuation = sun.lightAttenuation();
  EXPECT_EQ(attenuation.m_kind, 2);
  EXPECT_EQ(attenuation.m_startLimit, 1.0);
  EXPECT_EQ(attenuation.m_endLimit, 10.0);

  const OdDbLight& cone = *made[2];
  EXPECT_EQ(cone.lightType(), OdDbLight::kSpotLight);
  EXPECT_EQ(cone.position(), OdGePoint3d(2.0, 0.0, 3.0));
  EXPECT_EQ(cone.targetLocation(), OdGePoint3d(1.0, 2.0, 0.0));
  EXPECT_DOUBLE_EQ(cone.hotspotAngle(), 0.8);
  EXPECT_DOUBLE_EQ(cone.falloffAngle(), 1.0);
  EXPECT_EQ(cone.shadowParameters().m_mapSize, 512);
  EXPECT_EQ(cone.lightAttenuation().m_kind, 0);
  EXPECT_FALSE(cone.layerId().isNull());

  // The references are gone: nothing is converted again.
  run();
  EXPECT_EQ(lights().size(), 3u);
}

TEST_F(ConvertOldLights, ShadowMapSizes) {
  // Values on both sides of the accepted range, its two ends, and 100, which lies inside it but is
  // no power of two. Only 64 and 4096 come through unchanged; 32, 100 and 8192 fall back to 128.
  for (const OdInt16 size : {32, 64, 100, 4096, 8192}) {
    LightRecord record;
    record.shadow = size;
    insert(u"overhead", OdGePoint3d(), record.chain());
  }
  run();
  const std::vector<OdDbLightPtr> made = lights();
  ASSERT_EQ(made.size(), 5u);
  const OdUInt16 expected[] = {128, 64, 128, 4096, 128};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(made[i]->shadowParameters().m_mapSize, expected[i]) << i;
}

TEST_F(ConvertOldLights, NeedsADrawingContext) {
  // A context that is not tied to a drawing. The function is called directly, not through the
  // command stack, so that its exception reaches the test.
  struct PlainContext : OdEdCommandContext {
    OdEdUserIO* userIO() override { return nullptr; }
  };
  OdStaticRxObject<PlainContext> context;
  EXPECT_THROW(convertOldLights(&context), OdError);
}

} // namespace
