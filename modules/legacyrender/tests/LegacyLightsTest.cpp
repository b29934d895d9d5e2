// Legacy lights: the light record read item by item, the kinds by block name, damaged records kept
// up to the damage, and the order of collection.

#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include "runtime/objects/OdError.h"

using namespace legacyrender_test;

namespace {

// Each test builds a record with LightRecord, puts it on a block reference through insert() and
// reads it back as a light. The block name decides the kind of light and the record supplies its
// values, so the two are varied separately. Reading stops at the first item that does not fit, and
// the members not reached keep their defaults.
class LegacyLights : public LegacyRenderDrawing {
protected:
  LegacyLights() { m_module = loadModule(); }

  // Gives a null pointer when the id is not a legacy light, so the tests check for that before
  // using the result.
  OdAveLightPtr read(const OdDbObjectId& id) { return odaveReadLight(id); }

private:
  OdAveModulePtr m_module;
};

TEST_F(LegacyLights, WholeRecordIsRead) {
  const OdDbObjectId other = drawing.addEntity();
  const OdResBufPtr chain = LightRecord().chain();
  // Handles that follow the regular items are collected as referenced ids; one is added here to
  // show it.
  OdResBuf::lastInChain(chain.get())->setNext(OdResBuf::newRbObjectId(1005, other).get());
  const OdDbObjectId id = insert(u"sh_spot", OdGePoint3d(4.0, 5.0, 6.0), chain);
  const OdAveLightPtr light = read(id);
  ASSERT_FALSE(light.isNull());
  EXPECT_EQ(light->lightType(), OdAveLight::kSpot);
  EXPECT_EQ(light->name(), OdString(u"Lamp"));
  EXPECT_EQ(light->position(), OdGePoint3d(4.0, 5.0, 6.0));
  EXPECT_EQ(light->target(), OdGePoint3d(1.0, 2.0, 0.0));
  // The direction is target minus position and is not normalised: (1 - 4, 2 - 5, 0 - 6) = (-3, -3,
  // -6).
  EXPECT_EQ(light->direction(), OdGeVector3d(-3.0, -3.0, -6.0));
  EXPECT_EQ(light->intensity(), 3.5);
  // Red is in the lowest byte: 1.0 gives FF, green 0.5 gives 7F and blue 0.0 gives 00.
  EXPECT_EQ(light->color(), 0x00007FFFu);
  EXPECT_TRUE(light->shadowsOn());
  EXPECT_EQ(light->attenuation(), 2);
  EXPECT_TRUE(light->shadowType());
  EXPECT_EQ(light->shadowMapSize(), 512);
  // The comparison allows for rounding in the last places, unlike the exact one used for values
  // that come back bit for bit.
  EXPECT_DOUBLE_EQ(light->falloff(), 0.5);
  EXPECT_DOUBLE_EQ(light->hotspot(), 0.4);
  EXPECT_EQ(light->shadowSoftness(), 3.9);
  EXPECT_EQ(light->blockReferenceId(), id);
  const OdAveLightImpl& data = light->impl();
  EXPECT_EQ(data.m_sunDate.month(), 6);
  EXPECT_EQ(data.m_sunDate.day(), 15);
  EXPECT_EQ(data.m_sunDate.year(), 2004);
  EXPECT_EQ(data.m_sunDate.hour(), 10);
  EXPECT_EQ(data.m_sunDate.minute(), 30);
  EXPECT_EQ(data.m_latitude, 48.0);
  EXPECT_EQ(data.m_longitude, 11.5);
  // The length is asserted first, because the next line indexes the array.
  ASSERT_EQ(data.m_referencedIds.length(), 1u);
  EXPECT_EQ(data.m_referencedIds[0], other);
}

// Records cut short, damaged or with odd values: the light keeps what was read before the damage.
TEST_F(LegacyLights, DamagedRecordsKeepWhatWasRead) {
  // A light data object that no reader has touched supplies the expected values for members that
  // lie after the damage.
  const OdAveLightImpl defaults;
  {
    // The argument is the number of items kept. Six reach as far as the colour, so name, intensity
    // and colour come from the record and the rest stay at their defaults.
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), LightRecord().chain(6)));
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->name(), OdString(u"Lamp"));
    EXPECT_EQ(light->intensity(), 3.5);
    EXPECT_EQ(light->color(), 0x00007FFFu);
    EXPECT_EQ(light->impl().m_flags, 672);
    EXPECT_EQ(light->attenuation(), 1);
    EXPECT_FALSE(light->shadowsOn());
    EXPECT_TRUE(light->shadowType());
    // The default; a full record gives 3.9.
    EXPECT_EQ(light->shadowSoftness(), 3.0);
    EXPECT_EQ(light->impl().m_sunDate, defaults.m_sunDate);
  }
  {
    // With the opening item alone the light has its defaults only.
    const OdAveLightPtr light = read(insert(u"direct", OdGePoint3d(), LightRecord().chain(1)));
    // The opening item is enough for the reference to count as a light.
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->intensity(), 22.01);
    EXPECT_EQ(light->color(), 0x00FFFFFFu);
    EXPECT_EQ(defaults.m_sunDate.month(), 9);
    EXPECT_EQ(defaults.m_sunDate.day(), 21);
    EXPECT_EQ(defaults.m_sunDate.hour(), 15);
  }
  {
    // A month out of range is damage like any other: the light comes back with what came before.
    LightRecord record;
    // The date comes after the shadow softness and before the latitude. So the softness is still
    // 3.9 from the record, while the latitude stays at its default of 37.62 and does not become
    // 48.
    record.month = 13;
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), record.chain()));
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->shadowSoftness(), 3.9);
    // The date is kept or dropped as a whole; no part of the damaged one gets into the light.
    EXPECT_EQ(light->impl().m_sunDate, defaults.m_sunDate);
    EXPECT_EQ(light->impl().m_latitude, 37.62);
  }
  {
    // Two handles and then text: the handles stay.
    const OdResBufPtr chain = LightRecord().chain();
    // The pointer moves along with each added item, so the handles and the text end up in this
    // order behind the regular items.
    OdResBufPtr last = OdResBuf::lastInChain(chain.get());
    last = last->setNext(OdResBuf::newRbObjectId(1005, drawing.layerZeroId).get());
    last = last->setNext(OdResBuf::newRbObjectId(1005, drawing.modelSpaceId).get());
    last->setNext(OdResBuf::newRbFromWideChars(1000, u"end").get());
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), chain));
    ASSERT_FALSE(light.isNull());
    ASSERT_EQ(light->impl().m_referencedIds.length(), 2u);
    EXPECT_EQ(light->impl().m_referencedIds[1], drawing.modelSpaceId);
  }
  {
    // A wrong group code stops at the item.
    OdResBufPtr chain = LightRecord().chain(5);
    OdResBuf::lastInChain(chain.get())->setNext(OdResBuf::newRbDouble(1040, 0.25).get());
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), chain));
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->intensity(), 3.5);
    EXPECT_EQ(light->color(), 0x00FFFFFFu);
  }
}

TEST_F(LegacyLights, ShadowValueSignAndColourWord) {
  // One signed number carries two values: a positive sign sets the shadow type, and the magnitude
  // is the map size. So -256 gives false and 256, 512 gives true and 512, and 0 gives false and 0.
  struct Case {
    OdInt16 shadow;
    bool type;
    OdUInt16 size;
  };
  for (const Case& c : {Case{-256, false, 256}, Case{512, true, 512}, Case{0, false, 0}}) {
    LightRecord record;
    record.shadow = c.shadow;
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), record.chain()));
    EXPECT_EQ(light->shadowType(), c.type) << c.shadow;
    EXPECT_EQ(light->shadowMapSize(), c.size) << c.shadow;
  }
  // The bytes run blue, green, red from high to low, and fractions are cut off: 0.2 * 255 = 51 is
  // 33, 0.999 * 255 = 254.745 is FE, and 1.0 is FF. Values beyond the range are held at its ends,
  // so 2.0 gives FF and -1.0 gives 00.
  struct Colour {
    OdGePoint3d rgb;
    OdUInt32 word;
  };
  // Components outside 0..1 stay within their byte.
  for (const Colour& c :
       {Colour{{1.0, 0.5, 0.0}, 0x00007FFFu}, Colour{{0.2, 0.999, 1.0}, 0xFFFE33u},
        Colour{{2.0, -1.0, 0.5}, 0x7F00FFu}}) {
    LightRecord record;
    record.color = c.rgb;
    const OdAveLightPtr light = read(insert(u"overhead", OdGePoint3d(), record.chain()));
    EXPECT_EQ(light->color(), c.word) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
  }
}

// Kinds by block name in any letter case; references without the record or of other blocks give
// nothing; the collection runs "overhead", "direct", "sh_spot".
TEST_F(LegacyLights, CollectionByBlockName) {
  OdRxObjectPtrArray lights;
  // The array starts with a null entry to show that loading clears it, even when the drawing has
  // no lights.
  lights.append(OdRxObjectPtr());
  odaveLoadLights(drawing.database.get(), lights);
  EXPECT_TRUE(lights.isEmpty());

  // The references are inserted in another order than the expected one, so that the order of kinds
  // cannot come from the order of insertion.
  const OdDbObjectId spot = insert(u"SH_SPOT", OdGePoint3d(), LightRecord().chain());
  const OdDbObjectId point = insert(u"OVERHEAD", OdGePoint3d(), LightRecord().chain());
  // The right block name without a record is not a light, and neither is a record on a block of
  // another name.
  const OdDbObjectId bare = insert(u"OVERHEAD", OdGePoint3d(), OdResBufPtr());
  const OdDbObjectId other = insert(u"lamp", OdGePoint3d(), LightRecord().chain());
  const OdDbObjectId distant = insert(u"Direct", OdGePoint3d(), LightRecord().chain());
  EXPECT_TRUE(read(bare).isNull());
  EXPECT_TRUE(read(other).isNull());
  // An id that is not a block reference gives null and does not throw.
  EXPECT_TRUE(read(drawing.layerZeroId).isNull());

  odaveLoadLights(drawing.database.get(), lights);
  ASSERT_EQ(lights.length(), 3u);
  // The two rejected references are missing here, and the spot comes last although it was inserted
  // first.
  const OdDbObjectId expectedIds[] = {point, distant, spot};
  const OdInt32 expectedKinds[] = {OdAveLight::kPoint, OdAveLight::kDistant, OdAveLight::kSpot};
  for (OdUInt32 i = 0; i < 3; ++i) {
    const OdAveLightPtr light = OdAveLight::cast(lights[i].get());
    ASSERT_FALSE(light.isNull()) << i;
    EXPECT_EQ(light->blockReferenceId(), expectedIds[i]) << i;
    EXPECT_EQ(light->lightType(), expectedKinds[i]) << i;
  }
  EXPECT_EQ(odaveLightKind(u"Sh_Spot"), OdAveLight::kSpot);
  // An unknown name gives -1; the match is on the whole name, so "spot" is not taken for
  // "sh_spot".
  EXPECT_EQ(odaveLightKind(u"spot"), -1);
}

} // namespace
