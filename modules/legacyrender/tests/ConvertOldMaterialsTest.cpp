// CONVERTOLDMATERIALS: standard legacy materials become material objects under cleaned names,
// their users move to them, the records note the new handles; procedural and refused ones stay;
// a second run and a name already taken change nothing.

#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "modules/testsupport/OdScriptedUserIO.h"
#include "runtime/system/EdCommandStack.h"

using namespace legacyrender_test;

namespace {

// Conversion is tested from the outside: addMaterial() puts a record on a block reference, link()
// ties an object to that reference, run() executes the command, and the tests then compare the
// dictionary, the users and the records with their state before. A new fixture object is built for
// each test, so nothing carries over between them.
class ConvertOldMaterials : public LegacyRenderDrawing {
protected:
  ConvertOldMaterials() { m_module = loadModule(); }

  // The command is looked up by its global name, so the module has to be loaded first; the
  // constructor sees to that.
  void run() {
    // Both objects live on the stack. The context is given a pointer to the user object, which is
    // therefore declared first and destroyed last.
    OdStaticRxObject<OdScriptedUserIO> user;
    OdStaticRxObject<OdTestDbCommandContext> context(drawing.database.get(), &user);
    odedRegCmds()->executeCommand(u"CONVERTOLDMATERIALS", &context);
  }

  // The record goes straight onto a new reference at the origin, past the checks that
  // writeToDatabase() makes, such as the one for a repeated name.
  OdDbObjectId addMaterial(const OdAveMaterial& material) {
    return insert(u"RM_SDB", OdGePoint3d(), odaveMaterialRecord(material));
  }

  // Ties an object to a legacy material by extended data: the application name, an opening brace,
  // an integer and then the handle of the material's block reference.
  void link(const OdDbObjectId& objectId, const OdDbObjectId& referenceId) {
    const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_FINISH");
    // setNext() returns the item just attached, so the calls run down the chain while head keeps
    // its front for setXData().
    head->setNext(OdResBuf::newRbFromWideChars(1002, u"{").get())
        ->setNext(OdResBuf::newRbInt16(1070, 0).get())
        ->setNext(OdResBuf::newRbObjectId(1005, referenceId).get());
    // The temporary pointer lets go of the object at the end of the statement, before the command
    // needs to open it.
    objectId.openObjectOrThrow(OdDb::kForWrite)->setXData(head.get());
  }

  // An entity appended to model space.
  OdDbObjectId addEntity() {
    const OdTestEntityPtr entity = drawing.newEntity();
    return OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(entity.get());
  }

  // Tests that the link data is present, not which material it names.
  static bool linked(const OdDbObjectId& id) {
    return !id.openObjectOrThrow()->getXData(u"AVE_FINISH").isNull();
  }

  // Passing true creates the dictionary if the drawing has none. Each call opens it anew, so no
  // pointer has to be held across run().
  OdDbDictionaryPtr materials() {
    return OdDbDictionary::cast(
        drawing.database->getMaterialDictionaryId(true).openObjectOrThrow());
  }

  static OdAveMaterialPtr standard(const OdChar* name) {
    const OdAveMaterialPtr material = OdAveMaterial::createObject();
    material->impl().m_name = name;
    return material;
  }

  static OdResBufPtr record(const OdDbObjectId& referenceId) {
    return referenceId.openObjectOrThrow()->getXData(u"AVE_MATERIAL");
  }

private:
  // Members of the derived class are destroyed before the base class, so this reference is given
  // up before the drawing goes.
  OdAveModulePtr m_module;
};

// Four materials cover the outcomes: oak and glass convert, a name with a backtick is refused, and
// granite is procedural and stays as it is.
TEST_F(ConvertOldMaterials, StandardMaterialsConvertAndUsersMove) {
  const OdAveMaterialPtr oak = standard(u"Wood:Oak/1");
  OdAveMaterialImpl& data = oak->impl();
  data.m_description = u"Oak";
  data.m_diffuseColor[0] = 1.0;
  data.m_diffuseColor[1] = 0.5;
  data.m_diffuseColor[2] = 0.0;
  data.m_diffuseMap.m_fileName = u"oak.tga";
  data.m_diffuseMap.m_tiling = false;
  data.m_diffuseMap.m_scaleU = 2.0;
  data.m_diffuseMap.m_scaleV = 3.0;
  data.m_diffuseMap.m_offsetU = 0.5;
  data.m_diffuseMap.m_offsetV = 0.25;
  data.m_specularMap.m_fileName = u"shine.tga";
  data.m_specularMap.m_projectionFlag = false;
  data.m_transparency = 0.5;
  data.m_roughness = 0.25;
  // The id of the block reference is what the users link to; the new material gets a different id,
  // looked up after the run.
  const OdDbObjectId oakId = addMaterial(*oak);
  const OdAveMaterialPtr glass = standard(u"Glass");
  glass->impl().m_transparency = 0.25;
  glass->impl().m_opacityMap.m_fileName = u"mask.tga";
  const OdDbObjectId glassId = addMaterial(*glass);
  const OdDbObjectId refusedId = addMaterial(*standard(u"Bad`Name"));
  const OdAveGraniteMaterialPtr granite = OdAveGraniteMaterial::createObject();
  granite->impl().m_name = u"Stone";
  const OdDbObjectId graniteId = addMaterial(*granite);
  // The records of the two materials that must not convert are kept here for an item by item
  // comparison after the run.
  const OdResBufPtr refusedBefore = record(refusedId);
  const OdResBufPtr graniteBefore = record(graniteId);

  // The dictionary already holds default materials, so the expected size is counted from this
  // number and not from zero.
  const OdUInt32 defaults = materials()->numEntries();
  const OdDbObjectId user = addEntity();
  const OdDbObjectId otherUser = addEntity();
  // Layers can use a legacy material as entities do, so one is linked as well.
  const OdDbObjectId layer = drawing.addLayer(u"Walls");
  link(user, oakId);
  link(otherUser, graniteId);
  link(layer, oakId);
  run();

  const OdDbDictionaryPtr dictionary = materials();
  // Oak and glass add one entry each; the refused name and the granite add none.
  EXPECT_EQ(dictionary->numEntries(), defaults + 2);
  EXPECT_FALSE(dictionary->hasEntryNamed(u"Stone"));
  const OdDbObjectId newOak = dictionary->getEntryId(u"Wood_Oak_1");
  // A null id has to stop the test here, because the next line opens the object.
  ASSERT_FALSE(newOak.isNull());
  const OdDbMaterialPtr material = OdDbMaterial::cast(newOak.openObjectOrThrow());
  EXPECT_EQ(material->name(), OdString(u"Wood_Oak_1"));
  EXPECT_EQ(material->description(), OdString(u"Oak"));
  EXPECT_EQ(material->extendedIntB(), 127);
  EXPECT_EQ(material->extendedIntA(), 1);
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  material->diffuse(color, map);
  EXPECT_EQ(color.m_method, OdGiMaterialColor::kOwnColor);
  OdCmPackedColor expectedColor;
  expectedColor.setColorMethod(OdCmPackedColor::kByColor);
  // Colour components are rounded to the nearest byte: 0.5 * 255 = 127.5 becomes 128. The light
  // reader cuts the fraction off instead and gets 127 for the same value.
  expectedColor.setRGB(255, 128, 0);
  EXPECT_EQ(color.m_color.color(), expectedColor.color());
  EXPECT_EQ(map.m_source, OdGiMaterialMapValue::kSourceFile);
  EXPECT_EQ(map.m_fileName, OdString(u"oak.tga"));
  // The value 1 goes with m_tiling being off; the bitmap in the values test below leaves it as
  // created and gets 2.
  EXPECT_EQ(map.m_mapper.m_uTiling, 1);
  EXPECT_EQ(map.m_mapper.m_projection, 2);
  EXPECT_EQ(map.m_mapper.m_autoTransform, 1);
  // Without m_scaleFlag the scales enter the diagonal unchanged, here 2 and 3, and the offsets go
  // into the last column. With the flag set the reciprocals are used, as the values test below
  // shows.
  EXPECT_EQ(map.m_mapper.m_transform(0, 0), 2.0);
  EXPECT_EQ(map.m_mapper.m_transform(1, 1), 3.0);
  EXPECT_EQ(map.m_mapper.m_transform(0, 3), 0.5);
  EXPECT_EQ(map.m_mapper.m_transform(1, 3), 0.25);
  double gloss = 0.0;
  material->specular(color, map, gloss);
  EXPECT_EQ(color.m_method, OdGiMaterialColor::kOwnColorNone);
  // The projection flag of the specular bitmap is off, yet 2 is expected. For such a bitmap
  // odaveMakeMaterialMap() gives 1 only when both of its bool arguments are false.
  EXPECT_EQ(map.m_mapper.m_projection, 2);
  // Gloss is the complement of roughness: 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(gloss, 0.75);
  double opacity = 0.0;
  material->opacity(opacity, map);
  // Oak has a transparency of 0.5 but no opacity bitmap, and it comes out fully opaque. Glass
  // below has a bitmap, and there 1 - 0.25 = 0.75 is carried over.
  EXPECT_EQ(opacity, 1.0);
  EXPECT_EQ(map.m_source, OdGiMaterialMapValue::kSourceNone);
  OdDbMaterialPtr(OdDbMaterial::cast(dictionary->getEntryId(u"Glass").openObjectOrThrow()))
      ->opacity(opacity, map);
  EXPECT_EQ(opacity, 0.75);

  // A moved user has both changes: the new material is set and the old link data is gone.
  EXPECT_EQ(OdDbEntity::cast(user.openObjectOrThrow())->materialId(), newOak);
  EXPECT_FALSE(linked(user));
  // Granite was not converted, so its user must keep the link; dropping it would lose the
  // assignment.
  EXPECT_TRUE(linked(otherUser));
  EXPECT_NE(OdDbEntity::cast(otherUser.openObjectOrThrow())->materialId(), newOak);
  EXPECT_EQ(OdDbLayerTableRecord::cast(layer.openObjectOrThrow())->materialId(), newOak);
  EXPECT_FALSE(linked(layer));

  const OdAveMaterialPtr oakAfter = odaveReadMaterial(oakId);
  // The record stores the handle of the new material as hexadecimal text.
  EXPECT_EQ(oakAfter->impl().m_newMaterialHandle, newOak.getHandle().toHexString());
  // Reading the specular and bump maps during the conversion set their flag bits.
  EXPECT_EQ(oakAfter->impl().m_flags, 63 | 64 | 256);
  EXPECT_TRUE(sameChain(record(refusedId).get(), refusedBefore.get()));
  EXPECT_TRUE(sameChain(record(graniteId).get(), graniteBefore.get()));

  // A second run converts nothing again and erases nothing.
  run();
  EXPECT_EQ(materials()->numEntries(), defaults + 2);
  // The same id, and not just the same name, shows that the entry was not replaced by a new
  // material.
  EXPECT_EQ(materials()->getEntryId(u"Wood_Oak_1"), newOak);
  EXPECT_FALSE(
      OdDbEntity::cast(user.openObjectOrThrow())->materialId().openObjectOrNull().isNull());
}

// A name that the dictionary holds already (a default material's too) is never taken over.
TEST_F(ConvertOldMaterials, TakenNameIsLeftAlone) {
  // The entry is spelled "Glass" and the legacy material "glass", so the clash must be found
  // whatever the letter case.
  const OdDbMaterialPtr existing = OdDbMaterial::createObject();
  existing->setName(u"Glass");
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
      drawing.database->getMaterialDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId existingId = dictionary->setEntry(u"Glass", existing.get());
  // The dictionary was opened for write; it is let go before materials() opens it again for
  // reading.
  dictionary.release();
  const OdUInt32 entries = materials()->numEntries();
  const OdDbObjectId global = materials()->getEntryId(u"Global");
  ASSERT_FALSE(global.isNull());
  addMaterial(*standard(u"Global"));
  const OdDbObjectId glassId = addMaterial(*standard(u"glass"));
  const OdResBufPtr before = record(glassId);
  const OdDbObjectId user = addEntity();
  link(user, glassId);
  run();
  EXPECT_EQ(materials()->numEntries(), entries);
  EXPECT_EQ(materials()->getEntryId(u"Glass"), existingId);
  EXPECT_FALSE(existingId.openObjectOrNull().isNull());
  EXPECT_EQ(materials()->getEntryId(u"Global"), global);
  EXPECT_FALSE(global.openObjectOrNull().isNull());
  // The user keeps its link and the record stays as it was, because the material already there is
  // not taken as the result of a conversion.
  EXPECT_TRUE(linked(user));
  EXPECT_TRUE(sameChain(record(glassId).get(), before.get()));
}

// These are plain functions on values, so neither a drawing nor the fixture is needed.
TEST(ConvertOldMaterialsValues, CleanedNamesAndMapTransforms) {
  struct Name {
    const OdChar* in;
    bool accepted;
    const OdChar* out;
  };
  // Each forbidden character becomes one underscore and the length stays the same. A backtick
  // refuses the whole name, which is then left unchanged.
  for (const Name& n : {Name{u"Wood:Oak/1", true, u"Wood_Oak_1"},
                        Name{u"a|b\\c?d*e\"f;g,h=i'j", true, u"a_b_c_d_e_f_g_h_i_j"},
                        Name{u"Bad`Name", false, u"Bad`Name"}}) {
    // The function rewrites its argument in place, hence a copy of the literal.
    OdString name(n.in);
    EXPECT_EQ(odaveCleanMaterialName(name), n.accepted);
    EXPECT_EQ(name, OdString(n.out));
  }

  OdAveBitmap bitmap;
  bitmap.m_fileName = u"a.tga";
  bitmap.m_scaleU = 2.0;
  bitmap.m_scaleV = 3.0;
  bitmap.m_offsetU = 0.5;
  bitmap.m_scaleFlag = true;
  OdGiMaterialMapValue map = odaveMakeMaterialMap(&bitmap, false, false);
  EXPECT_EQ(map.m_mapper.m_autoTransform, 2);
  EXPECT_EQ(map.m_mapper.m_uTiling, 2);
  // With m_scaleFlag set, a scale of 2 enters as 1 / 2 = 0.5 and a scale of 3 as 1 / 3, while the
  // offset stays 0.5.
  EXPECT_EQ(map.m_mapper.m_transform(0, 0), 0.5);
  EXPECT_DOUBLE_EQ(map.m_mapper.m_transform(1, 1), 1.0 / 3.0);
  EXPECT_EQ(map.m_mapper.m_transform(0, 3), 0.5);
  // A scale of zero has no reciprocal. The whole transform then falls back to the identity, so the
  // V scale of 3 and the offset of 0.5 are dropped too.
  bitmap.m_scaleU = 0.0;
  map = odaveMakeMaterialMap(&bitmap, false, false);
  EXPECT_TRUE(map.m_mapper.m_transform == OdGeMatrix3d());
  bitmap.m_projectionFlag = false;
  EXPECT_EQ(odaveMakeMaterialMap(&bitmap, false, false).m_mapper.m_projection, 1);
  // With the projection flag off, either bool argument alone is enough to turn 1 into 2.
  EXPECT_EQ(odaveMakeMaterialMap(&bitmap, true, false).m_mapper.m_projection, 2);
  EXPECT_EQ(odaveMakeMaterialMap(&bitmap, false, true).m_mapper.m_projection, 2);
  // A null bitmap is valid input and gives an empty map with full blend.
  const OdGiMaterialMapValue empty = odaveMakeMaterialMap(nullptr, false, false);
  EXPECT_EQ(empty.m_source, OdGiMaterialMapValue::kSourceNone);
  EXPECT_EQ(empty.m_blendFactor, 1.0);
  EXPECT_EQ(empty.m_mapper.m_projection, 2);
}

} // namespace
