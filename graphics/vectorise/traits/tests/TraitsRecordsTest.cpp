// The traits records with their defaults, the layer traits taker and the material traits cache.

#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "graphics/vectorise/traits/OdGiTraitsCache.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The member order matters: m_module is constructed once m_runtime has started the runtime, and is
// destroyed before it.
class GiTraitsRecords : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

// Shared by the sub-entity record and the material maps, whose mappers must start out alike. These
// helpers use EXPECT only, so a mismatch is reported and the test goes on.
void expectDefaultMapper(const OdGiMapper& mapper) {
  EXPECT_EQ(mapper.m_projection, 1);
  EXPECT_EQ(mapper.m_uTiling, 1);
  EXPECT_EQ(mapper.m_vTiling, 1);
  EXPECT_EQ(mapper.m_autoTransform, 1);
  EXPECT_TRUE(mapper.m_transform.isEqualTo(OdGeMatrix3d::kIdentity));
}

void expectNewMap(const OdGiMaterialMapValue& map) {
  EXPECT_EQ(map.m_source, 1u);
  EXPECT_TRUE(map.m_fileName.isEmpty());
  EXPECT_EQ(map.m_blendFactor, 1.0);
  expectDefaultMapper(map.m_mapper);
  EXPECT_TRUE(map.m_texture.isNull());
}

void expectDefaultColor(const OdGiMaterialColor& color) {
  EXPECT_EQ(color.m_method, 0u);
  EXPECT_EQ(color.m_factor, 1.0);
  EXPECT_EQ(color.m_color.color(), 0xC2000000u);
}

// The defaults are pinned as literal numbers and not through enumerators, so a changed enumerator
// value shows up here as well.
TEST_F(GiTraitsRecords, NewRecordsHaveTheirDefaults) {
  const OdGiSubEntityTraitsValues traits;
  EXPECT_EQ(traits.m_flags, 0);
  EXPECT_EQ(traits.m_color.color(), 0xC3000007u);
  EXPECT_EQ(traits.m_layer, nullptr);
  EXPECT_EQ(traits.m_linetype, nullptr);
  // The record initialises this field with kOdGiFillNever, whose value is thereby pinned to 2.
  EXPECT_EQ(traits.m_fillType, 2);
  EXPECT_EQ(traits.m_lineWeight, 0);
  EXPECT_EQ(traits.m_linetypeScale, 1.0);
  EXPECT_EQ(traits.m_thickness, 0.0);
  EXPECT_EQ(traits.m_plotStyleNameType, 2);
  EXPECT_EQ(traits.m_plotStyleNameId, nullptr);
  EXPECT_EQ(traits.m_material, nullptr);
  EXPECT_FALSE(traits.m_hasMapper);
  expectDefaultMapper(traits.m_mapper);
  EXPECT_EQ(traits.m_visualStyle, nullptr);
  EXPECT_EQ(traits.m_transparency.value(), 0x020000FFu);
  EXPECT_EQ(traits.m_drawFlags, 0u);
  EXPECT_EQ(traits.m_shadowFlags, 0u);
  EXPECT_EQ(traits.m_selection, 0);

  // Layers start differently where the two records overlap: line weight -3 (the default
  // lineweight) against 0, and plot style type 3 (by id) against 2 (by name).
  const OdGiLayerTraitsData layer;
  EXPECT_EQ(layer.m_flags, 0x40000u);
  EXPECT_EQ(layer.m_lineweight, -3);
  EXPECT_EQ(layer.m_plotStyleNameType, 3);
  EXPECT_EQ(layer.m_color.color(), 0xC3000007u);
  EXPECT_EQ(layer.m_linetype, nullptr);
  EXPECT_EQ(layer.m_plotStyleNameId, nullptr);
  EXPECT_EQ(layer.m_material, nullptr);
  EXPECT_EQ(layer.m_transparency.value(), 0x020000FFu);

  const OdGiMaterialTraitsData material;
  expectDefaultColor(material.m_ambient);
  expectDefaultColor(material.m_diffuse);
  expectDefaultColor(material.m_specular);
  // Pointers are listed so that the maps are checked in place without copying them; a map added to
  // the record has to be added here to be covered.
  for (const OdGiMaterialMapValue* map :
       {&material.m_diffuseMap, &material.m_specularMap, &material.m_reflectionMap,
        &material.m_opacityMap, &material.m_bumpMap, &material.m_refractionMap,
        &material.m_normalMap})
    expectNewMap(*map);
  EXPECT_EQ(material.m_glossFactor, 0.0);
  EXPECT_EQ(material.m_opacityPercentage, 0.0);
  EXPECT_EQ(material.m_refractionIndex, 0.0);
  EXPECT_EQ(material.m_illuminationModel, 0u);
  EXPECT_EQ(material.m_channelFlags, 1u);
  EXPECT_EQ(material.m_mode, 0u);
  EXPECT_EQ(material.m_colorBleedScale, 100.0);
  EXPECT_EQ(material.m_indirectBumpScale, 100.0);
  EXPECT_EQ(material.m_reflectanceScale, 100.0);
  EXPECT_EQ(material.m_transmittanceScale, 100.0);
  EXPECT_TRUE(material.m_twoSided);
  EXPECT_EQ(material.m_luminanceMode, 0u);
  EXPECT_EQ(material.m_normalMapMethod, 0u);
  EXPECT_EQ(material.m_normalMapStrength, 1.0);
  EXPECT_EQ(material.m_globalIllumination, 3u);
  EXPECT_EQ(material.m_finalGather, 3u);
}

// The source fields set here differ from their defaults, so if operator= skipped one of them, the
// target would still show the default.
TEST_F(GiTraitsRecords, AssignmentCopiesEveryField) {
  OdGiSubEntityTraitsValues source;
  source.m_flags = 3;
  source.m_color = OdCmPackedColor(0xC2102030u);
  source.m_layer = odTestStub(1);
  source.m_hasMapper = true;
  source.m_mapper.m_projection = 4;
  // 0x3FF is 0xFF + 0x100 + 0x200: the whole byte of selection flags and both bits above it, so
  // each of the three accessors has something to report.
  source.m_selection = 0x3FF;
  OdGiSubEntityTraitsValues target;
  target = source;
  EXPECT_EQ(target.m_flags, 3);
  EXPECT_EQ(target.m_color.color(), 0xC2102030u);
  EXPECT_EQ(target.m_layer, odTestStub(1));
  EXPECT_TRUE(target.m_hasMapper);
  EXPECT_EQ(target.m_mapper.m_projection, 4);
  EXPECT_TRUE(target.selectionGeom());
  EXPECT_TRUE(target.sectionable());
  EXPECT_EQ(target.selectionFlags(), 0xFF);
  // Self-assignment must leave the record intact, the mapper included.
  target = target;
  EXPECT_EQ(target.m_mapper.m_projection, 4);
}

// A material drawable that answers the flags given and sets its ambient colour factor.
OdTestDrawablePtr newMaterial(OdUInt32 flags, double factor) {
  const OdTestDrawablePtr material = odTestNewDrawable();
  // The numbers are captured by value, so the function stays usable after newMaterial returns.
  // Traits of another kind are left alone, but the flags are answered all the same.
  material->m_setAttributes = [flags, factor](OdGiDrawableTraits* traits) {
    if (const OdGiMaterialTraitsPtr materialTraits = OdGiMaterialTraits::cast(traits)) {
      OdGiMaterialColor ambient;
      ambient.m_factor = factor;
      materialTraits->setAmbient(ambient);
    }
    return flags;
  };
  return material;
}

using MaterialCache = OdGiTraitsCache<OdGiMaterialTraitsData, OdGiMaterialTraitsTaker, 0x18000u>;

// The mask 0x18000 contains the bit 0x8000, so in kCacheByFlags mode the second material is kept
// for its flags, while the first, which answers 0, is kept only when forced.
TEST_F(GiTraitsRecords, MaterialCacheKeepsWhatItsModeAsks) {
  OdStaticRxObject<OdTestGiContext> context;
  OdDbStub* ordinary = odTestStub(1);
  OdDbStub* byBlock = odTestStub(2);
  context.m_drawables[ordinary] = newMaterial(0, 0.5);
  context.m_drawables[byBlock] = newMaterial(0x8000, 0.25);
  // opensAfterThree is how often the drawable is opened by three fetches of one id: 3 when it is
  // never kept, 1 when the first fetch keeps it.
  struct Row {
    OdUInt32 mode;
    OdDbStub* id;
    bool force;
    int opensAfterThree;
  };
  // The second row differs from the third only in force and from the fourth only in the drawable,
  // so each reason for keeping an entry is tested by itself.
  const Row rows[] = {
      {MaterialCache::kNoCache, byBlock, false, 3},
      {MaterialCache::kCacheByFlags, ordinary, false, 3},
      {MaterialCache::kCacheByFlags, ordinary, true, 1},
      {MaterialCache::kCacheByFlags, byBlock, false, 1},
      {MaterialCache::kCacheAll, ordinary, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << row.mode << " id " << row.id << " force " << row.force);
    // The context outlives the row, so the counts left by the row before have to go; the cache is
    // new each time.
    context.m_openCount.clear();
    MaterialCache cache(row.mode);
    for (int i = 0; i < 3; ++i)
      cache.fetch(row.id, context, row.force);
    EXPECT_EQ(context.m_openCount[row.id], row.opensAfterThree);
    EXPECT_EQ(cache.cachedCount(), row.opensAfterThree == 1 ? 1u : 0u);
  }

  // A kept ByBlock material leaves the current record as the last fetch made it.
  MaterialCache cache(MaterialCache::kCacheByFlags);
  // Nothing is kept yet, so the drawable is opened, writes 0.25 into the current record and is
  // then stored, because 0x8000 meets the mask.
  cache.fetch(byBlock, context, false);
  EXPECT_EQ(cache.currentData().m_ambient.m_factor, 0.25);
  // Opened as well, which overwrites the current record with 0.5, but flags of 0 without force
  // make no entry.
  cache.fetch(ordinary, context, false);
  EXPECT_EQ(cache.currentData().m_ambient.m_factor, 0.5);
  // Found in the map this time: lastFlags becomes 0x8000, while the record keeps the 0.5 of the
  // ordinary material and not the stored 0.25.
  cache.fetch(byBlock, context, false);
  EXPECT_EQ(cache.lastFlags(), 0x8000u);
  EXPECT_EQ(cache.currentData().m_ambient.m_factor, 0.5);
  // An id that does not open changes nothing.
  cache.fetch(odTestStub(3), context, false);
  EXPECT_EQ(cache.currentData().m_ambient.m_factor, 0.5);
}

TEST_F(GiTraitsRecords, LayerTakerWritesTheLayerValuesAndAsksTheVectoriserForTheRest) {
  OdTestVectorizer vectorizer;
  vectorizer.setMaterial(odTestStub(7));
  vectorizer.setThickness(4.0);
  OdGiLayerTraitsTaker taker;
  taker.setVectorizer(&vectorizer);
  // The same taker is used through two interfaces: the layer calls go through this reference, the
  // sub-entity calls through traits further down.
  OdGiLayerTraits& layerTraits = taker;
  layerTraits.setColor(OdCmPackedColor(0xC3000001u));
  layerTraits.setMaterial(odTestStub(8));
  // Only the colour was set: the other data keep their values.
  EXPECT_EQ(taker.layerTraitsData().m_color.color(), 0xC3000001u);
  EXPECT_EQ(taker.layerTraitsData().m_lineweight, -3);
  EXPECT_EQ(taker.layerTraitsData().m_material, odTestStub(8));
  // The layer's material answer is the vectoriser's current material, even now.
  EXPECT_EQ(layerTraits.materialId(), odTestStub(7));
  EXPECT_EQ(layerTraits.color().color(), 0xC3000001u);

  OdGiSubEntityTraits& traits = taker;
  // Set through the sub-entity interface, yet it lands in the layer record.
  traits.setLineWeight(OdDb::LineWeight(30));
  traits.setThickness(9.0);
  EXPECT_EQ(taker.layerTraitsData().m_lineweight, 30);
  // The 9.0 set above does not come back; the answer is the vectoriser's thickness.
  EXPECT_EQ(traits.thickness(), 4.0);
  // This getter gives the bare colour index, 1 for 0xC3000001, where the layer interface gave the
  // packed value.
  EXPECT_EQ(traits.color(), 1);
  OdGeVector3d fillNormal;
  EXPECT_FALSE(traits.fillPlane(fillNormal));
  EXPECT_EQ(traits.auxMode(), 3u);
  // Drawing into the taker draws nothing.
  const OdGePoint3d points[2];
  // The qualified name calls the geometry() of that base directly, without virtual dispatch.
  taker.OdGiWorldDraw_::geometry().polyline(2, points);
  EXPECT_TRUE(vectorizer.simplifier().primitives().empty());

  // Brings back the values of a new layer record, the same numbers that
  // NewRecordsHaveTheirDefaults checks.
  taker.resetLayerTraitsData();
  EXPECT_EQ(taker.layerTraitsData().m_color.color(), 0xC3000007u);
  EXPECT_EQ(taker.layerTraitsData().m_flags, 0x40000u);
}

} // namespace
