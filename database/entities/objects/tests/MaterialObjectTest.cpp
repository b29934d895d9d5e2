// Materials: their defaults, the live and filed maps, naming through the owning dictionary, the
// erase rule, the hand-over to the material traits, and the default materials of a database.

#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using C = OdDbMaterialImpl;

// The destructor body releases the database before any member is destroyed, so it goes while scope
// and the rest of drawing still exist. The scope is declared first, so it is set up before the
// drawing and outlives it.
class MaterialObject : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  ~MaterialObject() override { drawing.database.release(); }

  // Reaches the implementation object, because the filed maps and the stored name that the tests
  // compare are fields there, not part of the public interface.
  static OdDbMaterialImpl* impl(const OdDbMaterial* material) {
    return static_cast<OdDbMaterialImpl*>(OdDbObjectImpl::getImpl(material));
  }

  // Passing false looks the dictionary up without making it, so a test must first have the default
  // materials made. It is opened for write because some tests add entries through it.
  OdDbDictionaryPtr materials() {
    return OdDbDictionary::cast(
        drawing.database->getMaterialDictionaryId(false).openObjectOrThrow(OdDb::kForWrite));
  }
};

// The whole colour word is compared. It is a parameter because a bare material is black
// (0xC2000000) while oddbCreateDefaultMaterials gives grey ones (0xC2808080); method 0 and factor
// 1.0 hold for both.
void expectDefaultColor(const OdGiMaterialColorValue& color, OdUInt32 word) {
  EXPECT_EQ(color.m_method, 0u);
  EXPECT_EQ(color.m_factor, 1.0);
  EXPECT_EQ(color.m_color.color(), word);
}

// The source is a parameter because the refraction map starts with 0 and the other maps with 1.
// The remaining fields have the same default in each channel.
void expectDefaultMap(const OdGiMaterialMapValue& map, OdUInt32 source) {
  EXPECT_EQ(map.m_source, source);
  EXPECT_TRUE(map.m_fileName.isEmpty());
  EXPECT_EQ(map.m_blendFactor, 1.0);
  EXPECT_EQ(map.m_mapper, OdGiMapperSettings());
  EXPECT_TRUE(map.m_texture.isNull());
}

// The getters return the live maps, and the loop over m_filedMaps then checks the second set, the
// one kept for filing. Both sets must start equal, or a new material would be filed with other
// values than it shows.
TEST_F(MaterialObject, ANewMaterialHoldsTheDefaults) {
  const OdDbMaterialPtr material = OdDbMaterial::createObject();
  EXPECT_TRUE(material->name().isEmpty());
  EXPECT_TRUE(material->description().isEmpty());
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  material->ambient(color);
  expectDefaultColor(color, 0xC2000000u);
  material->diffuse(color, map);
  expectDefaultColor(color, 0xC2000000u);
  expectDefaultMap(map, 1);
  double gloss = 0.0;
  material->specular(color, map, gloss);
  expectDefaultColor(color, 0xC2000000u);
  expectDefaultMap(map, 1);
  EXPECT_EQ(gloss, 0.5);
  material->reflection(map);
  expectDefaultMap(map, 1);
  double factor = 0.0;
  material->opacity(factor, map);
  EXPECT_EQ(factor, 1.0);
  expectDefaultMap(map, 1);
  material->bump(map);
  expectDefaultMap(map, 1);
  material->refraction(factor, map);
  EXPECT_EQ(factor, 1.0);
  expectDefaultMap(map, 0);
  // Refraction is the one channel that expects source 0 here, just as its getter returned above.
  for (int channel = 0; channel < C::kChannelCount; ++channel)
    expectDefaultMap(impl(material)->m_filedMaps[channel], channel == C::kRefraction ? 0 : 1);
  EXPECT_EQ(material->extendedRealA(), 0.0);
  EXPECT_EQ(material->extendedRealB(), 0.0);
  EXPECT_EQ(material->extendedRealC(), 0.0);
  EXPECT_EQ(material->extendedIntA(), 0);
  // This is the one extended value whose default is not zero, so code that resets a material
  // cannot simply clear the extended values.
  EXPECT_EQ(material->extendedIntB(), 127);
  EXPECT_EQ(material->extendedIntC(), 0);
  EXPECT_EQ(material->advancedRealA(), 100.0);
  EXPECT_EQ(material->advancedRealB(), 100.0);
  EXPECT_EQ(material->advancedRealC(), 100.0);
  EXPECT_EQ(material->advancedRealD(), 100.0);
  EXPECT_TRUE(material->advancedFlagA());
  EXPECT_EQ(material->advancedIntA(), 0);
  EXPECT_EQ(material->advancedRealE(), 0.0);
  EXPECT_FALSE(material->advancedFlagB());
  EXPECT_EQ(material->advancedIntB(), 3);
  EXPECT_EQ(material->advancedIntC(), 3);
  // The flag does not follow from the values: 100.0 and 3 are not zero, yet a new material counts
  // as having no advanced data. It depends on whether an advanced setter was called.
  EXPECT_FALSE(material->hasAdvancedData());
  // Channel names and source groups.
  const std::vector<std::pair<std::string, int>> channels = {
      {"DIFFUSE", 72},  {"SPECULAR", 77}, {"REFLECTION", 171},
      {"OPACITY", 175}, {"BUMP", 179},    {"REFRACTION", 273}};
  // The position in the list is the channel number, so the entries must keep the order of the
  // channel constants. The names also serve as keys in the extension dictionary, and the codes
  // appear in the filed xrecords, so changing either would leave existing records unread.
  for (int channel = 0; channel < C::kChannelCount; ++channel) {
    EXPECT_EQ(OdString(C::channelName(channel)), OdString(channels[channel].first.c_str()));
    EXPECT_EQ(C::channelSourceGroupCode(channel), channels[channel].second);
  }
  // A channel outside the range gives a null name or code 0 instead of reading past the tables.
  // One check takes the first number past the end, the other a negative one.
  EXPECT_EQ(C::channelName(6), nullptr);
  EXPECT_EQ(C::channelSourceGroupCode(-1), 0);
}

// Two kinds of side effect are pinned down here: which setters mark advanced data, and that a
// channel setter writes the live and the filed map together.
TEST_F(MaterialObject, SettersAndTheMaps) {
  const OdDbMaterialPtr material = OdDbMaterial::createObject();
  // Extended values, the gloss factor and the extra map leave the advanced flag alone.
  material->setExtendedRealA(2.0);
  material->setExtendedIntB(5);
  material->setGlossFactor(0.8);
  OdGiMaterialMapValue extra;
  extra.m_fileName = u"extra.png";
  material->setExtraMap(extra, 4, 0.5);
  EXPECT_FALSE(material->hasAdvancedData());
  OdGiMaterialMapValue map;
  // The start values -1 and 0.0 differ from the expected results, so the checks below prove that
  // extraMap writes both outputs. It returns the defaults (no file name, 0 and 1.0), not the
  // "extra.png", 4 and 0.5 passed to setExtraMap.
  OdInt32 kind = -1;
  double factor = 0.0;
  material->extraMap(map, kind, factor);
  EXPECT_TRUE(map.m_fileName.isEmpty());
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(factor, 1.0);
  OdGiMaterialColorValue color;
  double gloss = 0.0;
  material->specular(color, map, gloss);
  // The gloss factor has its own setter but is read back through specular, together with the
  // colour and map of that channel.
  EXPECT_EQ(gloss, 0.8);
  // Any advanced setter, even with the default value, marks advanced data.
  const std::vector<std::function<void(OdDbMaterial*)>> advanced = {
      [](OdDbMaterial* m) { m->setAdvancedRealA(100.0); },
      [](OdDbMaterial* m) { m->setAdvancedFlagA(true); },
      [](OdDbMaterial* m) { m->setAdvancedIntA(0); },
      [](OdDbMaterial* m) { m->setAdvancedRealE(0.0); },
      [](OdDbMaterial* m) { m->setAdvancedFlagB(false); },
      [](OdDbMaterial* m) { m->setAdvancedIntC(3); }};
  // Each setter runs on a fresh material. On a shared one the first call would set the flag, and
  // the later setters would pass without doing anything.
  for (const auto& set : advanced) {
    const OdDbMaterialPtr fresh = OdDbMaterial::createObject();
    set(fresh.get());
    EXPECT_TRUE(fresh->hasAdvancedData());
  }
  // A channel setter fills the live and the filed map; copies share the texture.
  OdGiMaterialMapValue wood;
  wood.m_source = OdGiMaterialMapValue::kSourceProcedural;
  wood.setTexture(OdGiWoodTexture::createObject());
  material->setBump(wood);
  // Pointers are compared, not contents: both maps must refer to the very texture object that was
  // passed in.
  EXPECT_EQ(impl(material)->m_liveMaps[C::kBump].m_texture.get(), wood.m_texture.get());
  EXPECT_EQ(impl(material)->m_filedMaps[C::kBump].m_texture.get(), wood.m_texture.get());
  material->bump(map);
  EXPECT_EQ(map.texture().get(), wood.m_texture.get());
  // Assigning a map to itself keeps it whole.
  map = *&map;
  EXPECT_EQ(map.m_source, OdGiMaterialMapValue::kSourceProcedural);
  EXPECT_EQ(map.texture().get(), wood.m_texture.get());
}

// A material has two names, the key in its owning dictionary and the stored m_name. The test
// follows which one name() returns and which ones setName changes, inside and outside a
// dictionary.
TEST_F(MaterialObject, NamesComeFromTheOwningDictionary) {
  // Makes the dictionary first, since materials() does not create one.
  oddbEnsureDefaultMaterials(drawing.database);
  const OdDbMaterialPtr material = OdDbMaterial::createObject();
  material->setName(u"Stored");
  materials()->setEntry(u"Key", material.get());
  // Once the material is an entry, the key "Key" wins over the stored "Stored".
  EXPECT_EQ(material->name(), OdString(u"Key"));
  // Renaming an entry changes the dictionary key and the stored name, which the next two checks
  // read separately.
  EXPECT_EQ(material->setName(u"Third"), eOk);
  EXPECT_EQ(material->name(), OdString(u"Third"));
  EXPECT_EQ(impl(material)->m_name, OdString(u"Third"));
  // Setting the name it already has succeeds; the material's own key is not taken for a duplicate.
  EXPECT_EQ(material->setName(u"Third"), eOk);
  // The dictionary refuses an empty key: the stored name takes it, the key stays.
  EXPECT_EQ(material->setName(OdString()), eInvalidKey);
  EXPECT_EQ(material->name(), OdString(u"Third"));
  EXPECT_TRUE(impl(material)->m_name.isEmpty());
  // Outside a dictionary the stored name.
  const OdDbMaterialPtr loose = OdDbMaterial::createObject();
  EXPECT_EQ(loose->setName(u"Loose"), eOk);
  EXPECT_EQ(loose->name(), OdString(u"Loose"));
}

// Creating the default materials makes "ByLayer" current. Its refusal comes from that and not from
// being a default, as "Global" from the same set can be erased.
TEST_F(MaterialObject, TheCurrentMaterialCannotBeErased) {
  oddbCreateDefaultMaterials(drawing.database);
  const OdDbMaterialPtr byLayer = OdDbMaterial::cast(
      drawing.database->getMaterialByLayerId().openObjectOrThrow(OdDb::kForWrite));
  // The refusal comes back as a result code, and the object must be left unerased.
  EXPECT_EQ(byLayer->erase(), eObjectCantBeErased);
  EXPECT_FALSE(byLayer->isErased());
  const OdDbMaterialPtr global = OdDbMaterial::cast(
      drawing.database->getMaterialGlobalId().openObjectOrThrow(OdDb::kForWrite));
  EXPECT_EQ(global->erase(), eOk);
}

// The calls material traits receive, in order.
class RecordingTraits : public OdGiMaterialTraitsTaker {
public:
  // The entries use the names of the material's values, not those of the traits' setters. This
  // shows which value reaches which setter: setTranslucence, for instance, records
  // "extendedRealA".
  std::vector<std::string> calls;
  void setAmbient(const OdGiMaterialColor& color) override {
    calls.push_back("ambient");
    OdGiMaterialTraitsTaker::setAmbient(color);
  }
  void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMapValue& map) override {
    calls.push_back("diffuse");
    OdGiMaterialTraitsTaker::setDiffuse(color, map);
  }
  // Like most overrides here, this one records the call without passing it to the base class, so
  // the values given to it cannot be read from the traits data afterwards.
  void setSpecular(const OdGiMaterialColor&, const OdGiMaterialMapValue&, double) override {
    calls.push_back("specular");
  }
  void setReflection(const OdGiMaterialMapValue&) override { calls.push_back("reflection"); }
  void setOpacity(double, const OdGiMaterialMapValue&) override { calls.push_back("opacity"); }
  void setBump(const OdGiMaterialMapValue&) override { calls.push_back("bump"); }
  void setRefraction(double, const OdGiMaterialMapValue&) override {
    calls.push_back("refraction");
  }
  void setTranslucence(double) override { calls.push_back("extendedRealA"); }
  void setSelfIllumination(double) override { calls.push_back("extendedRealB"); }
  void setReflectivity(double) override { calls.push_back("extendedRealC"); }
  void setIlluminationModel(OdUInt32) override { calls.push_back("extendedIntA"); }
  // Forwards to the base class as well, because the test reads m_channelFlags from the traits data
  // after the hand-over.
  void setChannelFlags(OdUInt32 flags) override {
    calls.push_back("extendedIntB");
    OdGiMaterialTraitsTaker::setChannelFlags(flags);
  }
  void setMode(OdUInt32) override { calls.push_back("extendedIntC"); }
  void setColorBleedScale(double) override { calls.push_back("advancedRealA"); }
  void setIndirectBumpScale(double) override { calls.push_back("advancedRealB"); }
  void setReflectanceScale(double) override { calls.push_back("advancedRealC"); }
  void setTransmittanceScale(double) override { calls.push_back("advancedRealD"); }
  void setTwoSided(bool) override { calls.push_back("advancedFlagA"); }
  void setLuminanceMode(OdUInt32) override { calls.push_back("advancedIntA"); }
  void setLuminance(double) override { calls.push_back("advancedRealE"); }
  // The extra map arrives here with its number and factor in a single call.
  void setNormalMap(const OdGiMaterialMapValue&, OdUInt32, double) override {
    calls.push_back("extraMap");
  }
  void setGlobalIllumination(OdUInt32) override { calls.push_back("advancedIntB"); }
  void setFinalGather(OdUInt32) override { calls.push_back("advancedIntC"); }
};

// setAttributes does two things: it passes the material's values to the traits in a fixed order,
// and it returns flags that depend on which material it is. "ByLayer" gives 0x10000, "ByBlock"
// 0x8000, and other materials such as "Global" or "Brick" give 0.
TEST_F(MaterialObject, AttributesGoToTheMaterialTraits) {
  oddbCreateDefaultMaterials(drawing.database);
  struct Row {
    OdDbObjectId id;
    OdUInt32 flags;
  };
  const OdDbMaterialPtr other = OdDbMaterial::createObject();
  // Entering it in the dictionary gives the material an object id, so the loop can open it like
  // the default ones.
  materials()->setEntry(u"Brick", other.get());
  const Row rows[] = {{drawing.database->getMaterialByLayerId(), 0x10000u},
                      {drawing.database->getMaterialByBlockId(), 0x8000u},
                      {drawing.database->getMaterialGlobalId(), 0u},
                      {other->objectId(), 0u}};
  for (const Row& row : rows) {
    const OdDbMaterialPtr material = OdDbMaterial::cast(row.id.openObjectOrThrow());
    // A new recorder for each row, so the calls of one material do not add to those of the next.
    OdStaticRxObject<RecordingTraits> traits;
    EXPECT_EQ(material->setAttributes(&traits), row.flags);
    // The order is part of the check: the extra map comes between advancedRealE and advancedIntB.
    // The advanced values are handed over even for "Brick", on which no advanced setter was
    // called.
    const std::vector<std::string> expected = {
        "ambient",       "diffuse",       "specular",      "reflection",    "opacity",
        "bump",          "refraction",    "extendedRealA", "extendedRealB", "extendedRealC",
        "extendedIntA",  "extendedIntB",  "extendedIntC",  "advancedRealA", "advancedRealB",
        "advancedRealC", "advancedRealD", "advancedFlagA", "advancedIntA",  "advancedRealE",
        "extraMap",      "advancedIntB",  "advancedIntC"};
    EXPECT_EQ(traits.calls, expected);
    EXPECT_EQ(traits.materialTraitsData().m_channelFlags, 127u);
  }
  // Other traits take nothing; the flags still come.
  const OdDbMaterialPtr byBlock =
      OdDbMaterial::cast(drawing.database->getMaterialByBlockId().openObjectOrThrow());
  // Traits of another kind must be accepted without a failed cast causing trouble, and the
  // returned flags do not depend on the traits.
  OdStaticRxObject<OdGiVisualStyleTraitsImpl> notMaterial;
  EXPECT_EQ(byBlock->setAttributes(&notMaterial), 0x8000u);
}

// Adds nothing to the fixture; it gives the tests on default materials a suite name of their own.
class DefaultMaterials : public MaterialObject {};

// oddbCreateDefaultMaterials fills an empty drawing: three entries, grey in the ambient, diffuse
// and specular colours, and "ByLayer" made current.
TEST_F(DefaultMaterials, ANewDrawingHasThreeGreyMaterials) {
  oddbCreateDefaultMaterials(drawing.database);
  const OdDbDictionaryPtr dictionary = materials();
  ASSERT_EQ(dictionary->numEntries(), 3u);
  for (const OdChar* name : {u"ByLayer", u"ByBlock", u"Global"}) {
    const OdDbMaterialPtr material = OdDbMaterial::cast(dictionary->openEntryByName(name));
    ASSERT_FALSE(material.isNull());
    OdGiMaterialColorValue color;
    OdGiMaterialMapValue map;
    double gloss = 0.0;
    material->ambient(color);
    expectDefaultColor(color, 0xC2808080u);
    material->diffuse(color, map);
    expectDefaultColor(color, 0xC2808080u);
    material->specular(color, map, gloss);
    expectDefaultColor(color, 0xC2808080u);
    // The grey touches the colours but leaves the gloss factor at its ordinary default.
    EXPECT_EQ(gloss, 0.5);
  }
  EXPECT_EQ(drawing.database->getCMATERIAL(), dictionary->getEntryId(u"ByLayer"));
}

// The database caches the ids of the default materials. The test shows that an erased material
// behind a cached id is replaced, and that a cleared cache is filled again from the dictionary
// without new objects.
TEST_F(DefaultMaterials, MissingMaterialsAreMadeAgain) {
  oddbCreateDefaultMaterials(drawing.database);
  const OdDbObjectId byLayer = drawing.database->getMaterialByLayerId();
  const OdDbObjectId global = drawing.database->getMaterialGlobalId();
  OdDbMaterial::cast(global.openObjectOrThrow(OdDb::kForWrite))->erase();
  // The getter makes a new "Global" under the same key, with black colours.
  const OdDbObjectId remade = drawing.database->getMaterialGlobalId();
  // The cached id still names the erased object, so the getter has to notice the erasure and
  // return the id of a new one.
  EXPECT_NE(remade, global);
  EXPECT_EQ(materials()->getEntryId(u"Global"), remade);
  const OdDbMaterialPtr material = OdDbMaterial::cast(remade.openObjectOrThrow());
  OdGiMaterialColorValue color;
  material->ambient(color);
  EXPECT_EQ(color.m_color.color(), 0xC2000000u);
  // Making a material again does not select it: the current material stays "ByLayer".
  EXPECT_EQ(drawing.database->getCMATERIAL(), byLayer);
  // With every entry present only the caches change.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_materialByBlockId = OdDbObjectId();
  // The "ByBlock" id was just cleared, but its entry still exists. It must be found by key, so the
  // count stays at three.
  oddbEnsureDefaultMaterials(drawing.database);
  EXPECT_EQ(materials()->numEntries(), 3u);
  EXPECT_EQ(drawing.database->getMaterialByBlockId(), materials()->getEntryId(u"ByBlock"));
  EXPECT_EQ(drawing.database->getMaterialByLayerId(), byLayer);
}

TEST_F(DefaultMaterials, AMissingDictionaryIsMade) {
  // The dictionary and its three materials for a drawing without them (black, as a read
  // drawing gets them); the current material stays.
  EXPECT_TRUE(drawing.database->getMaterialDictionaryId(false).isNull());
  // Asking for one default material is enough to make the dictionary and all three entries.
  const OdDbObjectId byBlock = drawing.database->getMaterialByBlockId();
  EXPECT_FALSE(byBlock.isNull());
  EXPECT_EQ(materials()->numEntries(), 3u);
  // This is where the two ways of making the defaults differ: the one behind the getters leaves
  // the current material null, while oddbCreateDefaultMaterials sets it to "ByLayer".
  EXPECT_TRUE(drawing.database->getCMATERIAL().isNull());
  // Asked to make the dictionary, the database makes the grey ones.
  oddbOpenNamedObjects(drawing.database, OdDb::kForWrite)->removeEntryByName(u"ACAD_MATERIAL");
  // The entry and the cached id are both cleared, so neither leads back to the old dictionary.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_materialDictionaryId = OdDbObjectId();
  EXPECT_FALSE(drawing.database->getMaterialDictionaryId(true).isNull());
  // The current material was null before this call, so a match shows that the creating path ran
  // and not the one behind the getters.
  EXPECT_EQ(drawing.database->getCMATERIAL(), drawing.database->getMaterialByLayerId());
}

} // namespace
