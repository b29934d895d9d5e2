// The sub-entity traits of the base vectoriser with their change bits, and the effective traits:
// ByBlock and ByLayer resolution, layer states, the default lineweight and materials.

#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/vectorizer/tests/VectorizerTestSupport.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace vectorizer_test;

// Traits are set on the vectoriser, directly or by an entity being drawn, and the tests compare
// the change bits and the resolved values that follow. Setters raise bits, and effectiveTraits()
// resolves the traits and clears the bits, so tests call it to get a clean start before the setter
// they examine. Values that depend on a layer or a compound are captured inside an entity's world
// draw, mostly by way of resolved(). Layers and materials come from the context's map of
// drawables, which has to be filled before the draw that looks them up.
class GiEffectiveTraits : public ::testing::Test {
protected:
  // No output is attached, since these tests read traits and not geometry.
  void SetUp() override { m_vectorizer.beginVectorization(); }
  // The effective traits of an entity that sets them, drawn at top level.
  OdGiSubEntityTraitsValues resolved(OdDbStub* layer,
                                     std::function<void(OdGiSubEntityTraits&)> setTraits) {
    // Filled by the lambda during the pass. An entity that is not drawn would leave it as
    // constructed.
    OdGiSubEntityTraitsValues result;
    const OdTestDrawablePtr entity = newEntity(layer, std::move(setTraits));
    // Read inside the draw, because the entity's traits and layer are in force only there.
    entity->m_worldDraw = [this, &result](OdGiWorldDraw*) {
      result = m_vectorizer.effectiveTraits();
      return true;
    };
    // 0x4 and 0x8 let entities on off and frozen layers be drawn. Without them the tests of such
    // layers would get back a record that was never filled. The flags stay set on the vectoriser
    // after the call.
    m_vectorizer.setVectorizerFlags(1 | 0x4 | 0x8);
    m_vectorizer.drawPass(entity.get());
    return result;
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestVectorizer m_vectorizer{&m_context};
};

TEST_F(GiEffectiveTraits, SettersMarkTheirBitOnlyOnARealChange) {
  OdGiMapper mapper;
  // Makes the mapper differ from a default one. The lambda in the table keeps its own copy, so the
  // pointer it passes stays valid as long as the table does.
  mapper.m_uTiling = 2;
  struct Row {
    const char* name;
    OdUInt32 bit;
    std::function<void(OdGiSubEntityTraits&)> set;
  };
  // Colour and true colour share bit 0x1, and the remaining rows have a bit each, up to 0x10000.
  // All rows run on one vectoriser, so a value must differ from what is stored when its row
  // begins: the true colour row counts as a change because index 5 was set before it.
  const Row rows[] = {
      {"colour", 0x1, [](OdGiSubEntityTraits& t) { t.setColor(5); }},
      {"true colour", 0x1,
       [](OdGiSubEntityTraits& t) { t.setTrueColor(OdCmPackedColor(0xC2010203u)); }},
      {"layer", 0x2, [](OdGiSubEntityTraits& t) { t.setLayer(odTestStub(3)); }},
      {"linetype", 0x4, [](OdGiSubEntityTraits& t) { t.setLineType(odTestStub(3)); }},
      {"fill type", 0x8, [](OdGiSubEntityTraits& t) { t.setFillType(kOdGiFillAlways); }},
      {"lineweight", 0x10, [](OdGiSubEntityTraits& t) { t.setLineWeight(OdDb::LineWeight(30)); }},
      {"linetype scale", 0x20, [](OdGiSubEntityTraits& t) { t.setLineTypeScale(2.0); }},
      {"thickness", 0x40, [](OdGiSubEntityTraits& t) { t.setThickness(1.0); }},
      {"plot style", 0x80,
       [](OdGiSubEntityTraits& t) {
         t.setPlotStyleName(OdDb::PlotStyleNameType(3), odTestStub(4));
       }},
      {"material", 0x100, [](OdGiSubEntityTraits& t) { t.setMaterial(odTestStub(5)); }},
      {"mapper", 0x200, [mapper](OdGiSubEntityTraits& t) { t.setMapper(&mapper); }},
      {"visual style", 0x400, [](OdGiSubEntityTraits& t) { t.setVisualStyle(odTestStub(6)); }},
      {"transparency", 0x800,
       [](OdGiSubEntityTraits& t) { t.setTransparency(OdCmPackedTransparency(0x02000080u)); }},
      {"draw flags", 0x1000, [](OdGiSubEntityTraits& t) { t.setDrawFlags(0x8000); }},
      {"selection geometry", 0x2000, [](OdGiSubEntityTraits& t) { t.setSelectionGeom(true); }},
      {"shadow flags", 0x4000, [](OdGiSubEntityTraits& t) { t.setShadowFlags(2); }},
      {"sectionable", 0x8000, [](OdGiSubEntityTraits& t) { t.setSectionable(true); }},
      {"selection flags", 0x10000, [](OdGiSubEntityTraits& t) { t.setSelectionFlags(4); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Called for its side effect of clearing the bits; the result is not needed.
    m_vectorizer.effectiveTraits();
    ASSERT_EQ(m_vectorizer.traitsChangedFlags(), 0u);
    row.set(m_vectorizer);
    EXPECT_EQ(m_vectorizer.traitsChangedFlags(), row.bit);
    // Clears the bit again, so that setting the same value a second time must leave 0. A setter
    // that marked without comparing would fail here.
    m_vectorizer.effectiveTraits();
    row.set(m_vectorizer);
    EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0u);
  }
  // What no setter stores marks nothing.
  m_vectorizer.setFillPlane(nullptr);
  // The secondary colour can be read back, yet setting it leaves the change bits at 0.
  m_vectorizer.setSecondaryTrueColor(OdCmPackedColor(0xC3000002u));
  EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0u);
  EXPECT_EQ(m_vectorizer.secondaryTrueColor().color(), 0xC3000002u);
}

TEST_F(GiEffectiveTraits, ColourIndexRules) {
  // An index colour of the same index is no change; a true colour of that nearest index is.
  m_vectorizer.setColor(5);
  m_vectorizer.effectiveTraits();
  // color() answers 5 for this true colour as well, so comparing indices alone could not tell it
  // from setColor(5). The setter has to notice the difference and replace 0xC20000FF by
  // 0xC3000005.
  m_vectorizer.setTrueColor(OdCmPackedColor(0xC20000FFu)); // pure blue: index 5
  m_vectorizer.effectiveTraits();
  ASSERT_EQ(m_vectorizer.color(), 5);
  m_vectorizer.setColor(5);
  EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0x1u);
  EXPECT_EQ(m_vectorizer.trueColor().color(), 0xC3000005u);

  // Above 257 the packing refuses: the bit is marked, the colour kept.
  m_vectorizer.effectiveTraits();
  try {
    // The order inside the setter shows here: the bit goes up before the packing throws, so after
    // a refused index the bits report a change although the colour is still index 5.
    m_vectorizer.setColor(300);
    ADD_FAILURE() << "accepted";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0x1u);
  EXPECT_EQ(m_vectorizer.trueColor().color(), 0xC3000005u);
}

TEST_F(GiEffectiveTraits, DrawFlagsOfTheUnmarkedBitsAreStoredQuietly) {
  m_vectorizer.effectiveTraits();
  // 0x10000 and 0x80000 together give 0x90000, which is stored without a mark. The later 0x90001
  // differs only in bit 0x1, and that one does mark 0x1000.
  m_vectorizer.setDrawFlags(0x10000 | 0x80000);
  EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0u);
  EXPECT_EQ(m_vectorizer.drawFlags(), 0x90000u);
  m_vectorizer.setDrawFlags(0x90001);
  EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0x1000u);
}

TEST_F(GiEffectiveTraits, ByBlockAtTopLevelTakesTheDefaults) {
  // A plain layer with no state of its own, so that the results come from the ByBlock defaults.
  m_context.m_drawables[odTestStub(9)] = newLayer(kPlottable);
  const OdGiSubEntityTraitsValues traits = resolved(odTestStub(9), [](OdGiSubEntityTraits& t) {
    t.setColor(0);
    t.setLineWeight(OdDb::LineWeight(-2));
    t.setPlotStyleName(OdDb::PlotStyleNameType(1), odTestStub(2));
    t.setTransparency(OdCmPackedTransparency(0x01000000u));
  });
  // With no block around the entity, colour 0 becomes index 7, lineweight -2 becomes 0, plot style
  // type 1 becomes 2 with its id dropped, and transparency 0x01000000 becomes 0x020000FF, which is
  // fully opaque.
  EXPECT_EQ(traits.m_color.color(), 0xC3000007u);
  EXPECT_EQ(traits.m_lineWeight, 0);
  EXPECT_EQ(traits.m_plotStyleNameType, 2);
  EXPECT_EQ(traits.m_plotStyleNameId, nullptr);
  EXPECT_EQ(traits.m_transparency.value(), 0x020000FFu);
}

TEST_F(GiEffectiveTraits, ByLayerTakesTheLayerAndTheDefaultLineweight) {
  m_context.m_defaultLineWeight = 25;
  // The first layer has weight -1 itself, which is no real width. The resolution therefore takes
  // two steps, from entity to layer and from layer to the context's default of 25. The second
  // layer has 50 and stops after one.
  m_context.m_drawables[odTestStub(1)] = newLayer(kPlottable, 0xC3000003u, -1);
  m_context.m_drawables[odTestStub(2)] = newLayer(kPlottable, 0xC3000004u, 50);
  // Colour 256 and lineweight -1 are the ByLayer values.
  const auto byLayer = [](OdGiSubEntityTraits& t) {
    t.setColor(256);
    t.setLineWeight(OdDb::LineWeight(-1));
  };
  const OdGiSubEntityTraitsValues onByLayerLayer = resolved(odTestStub(1), byLayer);
  EXPECT_EQ(onByLayerLayer.m_color.color(), 0xC3000003u);
  EXPECT_EQ(onByLayerLayer.m_lineWeight, 25);
  const OdGiSubEntityTraitsValues onOther = resolved(odTestStub(2), byLayer);
  EXPECT_EQ(onOther.m_color.color(), 0xC3000004u);
  EXPECT_EQ(onOther.m_lineWeight, 50);
  // A layer the context cannot open gives default layer traits: index 7, the default weight.
  const OdGiSubEntityTraitsValues unknown = resolved(odTestStub(3), byLayer);
  EXPECT_EQ(unknown.m_color.color(), 0xC3000007u);
  EXPECT_EQ(unknown.m_lineWeight, 25);
  // A layer that cannot be opened counts as neither off nor frozen.
  EXPECT_EQ(unknown.m_flags, 0);
  EXPECT_EQ(m_vectorizer.effectiveLayerTraits().m_plotStyleNameType, 3);
}

TEST_F(GiEffectiveTraits, LayerStatesBecomeRecordFlags) {
  // The layer's own flags and the context's plotting state go in; flags is the value expected in
  // m_flags of the resolved record.
  struct Row {
    const char* name;
    OdUInt32 layerFlags;
    bool plotting;
    OdUInt16 flags;
  };
  // Off gives 0x1 and frozen 0x2, so both together give 0x3. A layer that is not plottable gets
  // the same 0x2 as a frozen one, but only while the context is plotting.
  const Row rows[] = {
      {"plain", kPlottable, false, 0},
      {"frozen", kPlottable | kFrozen, false, 0x2},
      {"off", kPlottable | kOff, false, 0x1},
      {"frozen and off", kPlottable | kFrozen | kOff, false, 0x3},
      {"not plottable", 0, false, 0},
      {"not plottable while plotting", 0, true, 0x2},
      {"plottable while plotting", kPlottable, true, 0},
  };
  // A new layer id for each row, so that no row can be answered with the traits of a layer looked
  // up before.
  std::uintptr_t next = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbStub* layer = odTestStub(next++);
    m_context.m_drawables[layer] = newLayer(row.layerFlags);
    m_context.m_plotGeneration = row.plotting;
    // The empty function sets no traits; the entity brings only its layer.
    EXPECT_EQ(resolved(layer, {}).m_flags, row.flags);
  }
}

TEST_F(GiEffectiveTraits, LayerZeroInsideACompoundTakesTheCompoundsLayer) {
  // The kLayerZero flag marks this layer as layer zero; its id is an ordinary one. The two layers
  // differ in colour, 2 against 5, to show which was used.
  m_context.m_drawables[odTestStub(1)] = newLayer(kPlottable | kLayerZero, 0xC3000002u);
  m_context.m_drawables[odTestStub(2)] = newLayer(kPlottable, 0xC3000005u);
  std::vector<OdGiSubEntityTraitsValues> seen;
  const OdTestDrawablePtr inner =
      newEntity(odTestStub(1), [](OdGiSubEntityTraits& t) { t.setColor(256); });
  inner->m_worldDraw = [this, &seen](OdGiWorldDraw*) {
    seen.push_back(m_vectorizer.effectiveTraits());
    return true;
  };
  const OdTestDrawablePtr compound =
      newContainer(0x5, {inner}, [](OdGiSubEntityTraits& t) { t.setLayer(odTestStub(2)); });
  // The same entity is drawn twice, first inside the compound and then alone. Only its
  // surroundings differ, so seen[0] shows the substituted layer with colour 5 and seen[1] its own
  // layer with colour 2.
  m_vectorizer.drawPass(compound.get());
  m_vectorizer.drawPass(inner.get());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].m_layer, odTestStub(2));
  EXPECT_EQ(seen[0].m_color.color(), 0xC3000005u);
  EXPECT_EQ(seen[1].m_layer, odTestStub(1));
  EXPECT_EQ(seen[1].m_color.color(), 0xC3000002u);
}

// A material drawable that answers the flags given and sets its diffuse factor.
OdTestDrawablePtr newMaterial(OdUInt32 flags, double factor) {
  const OdTestDrawablePtr material = odTestNewDrawable();
  material->m_setAttributes = [flags, factor](OdGiDrawableTraits* traits) {
    // Asked with traits of another kind, the material sets nothing and still answers its flags.
    if (const OdGiMaterialTraitsPtr materialTraits = OdGiMaterialTraits::cast(traits)) {
      OdGiMaterialColor diffuse;
      diffuse.m_factor = factor;
      materialTraits->setDiffuse(diffuse, OdGiMaterialMapValue());
    }
    return flags;
  };
  return material;
}

TEST_F(GiEffectiveTraits, MaterialsAreClassifiedAndCachedPerPass) {
  OdDbStub* byBlock = odTestStub(20);
  OdDbStub* byLayer = odTestStub(21);
  OdDbStub* ordinary = odTestStub(22);
  OdDbStub* layerMaterial = odTestStub(23);
  // The flags decide the kind: 0x8000 is ByBlock, 0x10000 is ByLayer and 0 an ordinary material.
  // Each has its own diffuse factor, so fetched traits can be told apart.
  m_context.m_drawables[byBlock] = newMaterial(0x8000, 0.1);
  m_context.m_drawables[byLayer] = newMaterial(0x10000, 0.2);
  m_context.m_drawables[ordinary] = newMaterial(0, 0.3);
  m_context.m_drawables[layerMaterial] = newMaterial(0, 0.4);
  const OdTestDrawablePtr layer = newLayer(kPlottable);
  // Replaces the function newLayer() installed, so it must answer kPlottable itself.
  layer->m_setAttributes = [layerMaterial](OdGiDrawableTraits* traits) {
    if (const OdGiLayerTraitsPtr layerTraits = OdGiLayerTraits::cast(traits))
      layerTraits->setMaterial(layerMaterial);
    return OdUInt32(kPlottable);
  };
  m_context.m_drawables[odTestStub(1)] = layer;

  // ByLayer takes the layer's material; ByBlock at top level stays as it is.
  EXPECT_EQ(
      resolved(odTestStub(1), [=](OdGiSubEntityTraits& t) { t.setMaterial(byLayer); }).m_material,
      layerMaterial);
  EXPECT_EQ(
      resolved(odTestStub(1), [=](OdGiSubEntityTraits& t) { t.setMaterial(byBlock); }).m_material,
      byBlock);

  // Begins a new pass, so that what was learnt about the materials above does not count. The open
  // counts are cleared as well, to leave out the openings made by resolved().
  m_vectorizer.beginVectorization();
  m_context.m_openCount.clear();
  for (int pass = 0; pass < 3; ++pass) {
    // Alternating makes each setMaterial() a real change. Three rounds with two openings give 6
    // for the ordinary material; the ByBlock one is opened twice in the first round and not in the
    // other two.
    for (OdDbStub* material : {byBlock, ordinary}) {
      m_vectorizer.setMaterial(material);
      m_vectorizer.currentMaterialTraits();
    }
  }
  // The ordinary material is opened on every change, to classify it and to fetch its traits;
  // the ByBlock one once to learn its kind and once into the cache, then never again this pass.
  EXPECT_EQ(m_context.m_openCount[ordinary], 6);
  EXPECT_EQ(m_context.m_openCount[byBlock], 2);
  m_vectorizer.setMaterial(ordinary);
  // 0.3 belongs to the ordinary material; 0.1 would mean the cached ByBlock traits had been handed
  // out.
  EXPECT_EQ(m_vectorizer.currentMaterialTraits().m_diffuse.m_factor, 0.3);
  m_vectorizer.endVectorization();
}

TEST_F(GiEffectiveTraits, SetEffectiveTraitsAppliesEveryField) {
  OdGiSubEntityTraitsValues traits;
  traits.m_color = OdCmPackedColor(0xC3000002u);
  traits.m_layer = odTestStub(1);
  traits.m_lineWeight = 35;
  traits.m_thickness = 2.0;
  // One field holds three traits: the bits of 0x300 turn on selection geometry and sectionable,
  // and the low part gives the selection flags, 7 here.
  traits.m_selection = 0x300 | 7;
  traits.m_transparency = OdCmPackedTransparency(0x02000010u);
  m_vectorizer.setEffectiveTraits(traits, nullptr);
  // The values are read back through the single getters, so the record must have been spread over
  // the vectoriser's own traits.
  EXPECT_EQ(m_vectorizer.trueColor().color(), 0xC3000002u);
  EXPECT_EQ(m_vectorizer.layer(), odTestStub(1));
  EXPECT_EQ(m_vectorizer.lineWeight(), 35);
  EXPECT_EQ(m_vectorizer.thickness(), 2.0);
  EXPECT_TRUE(m_vectorizer.selectionGeom());
  EXPECT_TRUE(m_vectorizer.sectionable());
  EXPECT_EQ(m_vectorizer.selectionFlags(), 7);
  EXPECT_EQ(m_vectorizer.transparency().value(), 0x02000010u);
  EXPECT_EQ(m_vectorizer.mapper(), nullptr);
}

} // namespace
