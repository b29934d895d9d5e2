// The DXF groups of a material: defaults left out, the sources, transforms and tilings, the
// diffuse wood texture of a file, the procedural textures and value trees of other filers, and the
// readers' handling of groups written by other programs.

#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "database/entities/objects/tests/MaterialTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using material_test::proceduralMap;
using material_test::woodTexture;

using C = OdDbMaterialImpl;

// Checks which DXF groups a material writes and what the reader makes of them. Most tests fill a
// source, pass it through readBack and then look at both ends: the groups recorded in the filer,
// and the new material, whose filed maps are reached through impl. The groups stay in the filer
// after reading, so they can be inspected afterwards, and the filer has to be cleared before it
// takes another record. Some records are written group by group, to give the reader input that the
// writer itself does not produce.
class MaterialDxfFiling : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  static OdDbMaterialImpl* impl(const OdDbMaterial* material) {
    return static_cast<OdDbMaterialImpl*>(OdDbObjectImpl::getImpl(material));
  }

  // The group codes from the subclass marker on.
  static std::vector<int> subclassCodes(const OdTestDxfFiler* filer) {
    // Kept in a local so that both iterators belong to one vector. If there is no group 100, the
    // result is empty.
    const std::vector<int> codes = filer->groupCodes();
    return std::vector<int>(std::find(codes.begin(), codes.end(), 100), codes.end());
  }

  // Gives the first item with the code, or null if there is none; for a repeated code such as 147
  // the later items are out of reach. The pointer refers into the filer's items, so it must not be
  // used after the filer is cleared.
  static const OdTestFilerValue* group(const OdTestDxfFiler* filer, int code) {
    for (const OdTestFilerValue& item : filer->items())
      if (item.groupCode == code)
        return &item;
    return nullptr;
  }

  // Unlike the DWG round trip, this one does not check that the reader reached the end; the tests
  // compare the group codes and values instead.
  static OdDbMaterialPtr readBack(const OdDbMaterial* source, OdTestDxfFiler* filer) {
    source->writeDxfFields(filer);
    filer->rewind();
    const OdDbMaterialPtr copy = OdDbMaterial::createObject();
    EXPECT_EQ(copy->readDxfFields(filer), eOk);
    return copy;
  }
};

TEST_F(MaterialDxfFiling, GroupsOfAFileRecord) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  source->setName(u"Tiles");
  OdGiMaterialColorValue own;
  own.m_method = 1;
  // White packs to 0xC2FFFFFF, which is 3271557119 unsigned. Less 4294967296 that is -1023410177,
  // the value expected in group 90.
  own.m_color.setRGB(255, 255, 255);
  source->setAmbient(own);
  OdGiMaterialMapValue refraction;
  refraction.m_source = OdGiMaterialMapValue::kSourceFile;
  refraction.m_mapper.m_uTiling = 2;
  refraction.m_mapper.m_vTiling = 3;
  refraction.m_mapper.m_transform(1, 1) = 0.5;
  source->setRefraction(1.4, refraction);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  const OdDbMaterialPtr copy = readBack(source, filer.get());
  // The list is exact in content and order. Name, ambient method and colour word come first, then
  // the refraction index in 145 with its map; channels left at their defaults, such as bump, add
  // no group at all.
  std::vector<int> expected = {100, 1, 70, 90, 72, 145, 273, 275};
  // One group for each entry of the 4 by 4 transform. Changing the single entry (1, 1) to 0.5 is
  // enough to have all 16 written.
  expected.insert(expected.end(), 16, 147);
  expected.push_back(94);
  EXPECT_EQ(subclassCodes(filer.get()), expected);
  // A packed colour as a signed 32-bit value.
  EXPECT_EQ(group(filer.get(), 90)->integer, -1023410177);
  EXPECT_EQ(group(filer.get(), 273)->integer, 1);
  EXPECT_EQ(group(filer.get(), 275)->integer, 2);
  const OdGiMaterialMapValue& filed = impl(copy)->m_filedMaps[C::kRefraction];
  EXPECT_EQ(filed.m_mapper.m_uTiling, 2);
  // Group 275 carries one tiling for both directions, so V reads as 2 although 3 was set.
  EXPECT_EQ(filed.m_mapper.m_vTiling, 2);
  EXPECT_EQ(filed.m_mapper.m_transform, refraction.m_mapper.m_transform);
  OdGiMaterialColorValue color;
  copy->ambient(color);
  EXPECT_EQ(color.m_color.color(), 0xC2FFFFFFu);
  EXPECT_EQ(impl(copy)->m_refractionIndex, 1.4);
}

TEST_F(MaterialDxfFiling, TheDiffuseWoodTextureOfAFile) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  const OdSmartPtr<OdGiWoodTexture> texture = woodTexture();
  source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(texture));
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  const OdDbMaterialPtr copy = readBack(source, filer.get());
  const std::vector<int> codes = subclassCodes(filer.get());
  const auto kind = std::find(codes.begin(), codes.end(), 277);
  // This must be fatal, because the range built next starts at the iterator found here.
  ASSERT_NE(kind, codes.end());
  // Group 277 announces the texture's kind. Then come method, factor and word of the first colour
  // in 278, 460 and 95, the same for the second in 279, 461 and 96, and after them the texture's
  // reals.
  EXPECT_EQ(std::vector<int>(kind, kind + 10),
            (std::vector<int>{277, 278, 460, 95, 279, 461, 96, 462, 463, 464}));
  EXPECT_TRUE(texture->isEqual(
      OdGiWoodTexture::cast(impl(copy)->m_filedMaps[C::kDiffuse].m_texture).get()));

  // A colour of method 0 and factor 0.0 leaves its method and factor out; one of method 0 with
  // a factor writes the method before it. Both come back.
  for (const double factor : {0.0, 0.5}) {
    SCOPED_TRACE(factor);
    const OdSmartPtr<OdGiWoodTexture> plainWood = woodTexture();
    OdGiMaterialColorValue plain;
    plain.m_factor = factor;
    plain.m_color.setRGB(9, 9, 9);
    plainWood->setColor2(plain);
    source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(plainWood));
    filer->clear();
    const OdDbMaterialPtr again = readBack(source, filer.get());
    const std::vector<int> codesAgain = filer->groupCodes();
    // The method and factor groups of the second colour appear or vanish together: neither for
    // factor 0.0, one of each for 0.5, even though the method is 0 both times.
    EXPECT_EQ(std::count(codesAgain.begin(), codesAgain.end(), 279), factor == 0.0 ? 0 : 1);
    EXPECT_EQ(std::count(codesAgain.begin(), codesAgain.end(), 461), factor == 0.0 ? 0 : 1);
    EXPECT_TRUE(plainWood->isEqual(
        OdGiWoodTexture::cast(impl(again)->m_filedMaps[C::kDiffuse].m_texture).get()));
  }
  // A marble's second colour factor and first real share group 466: the factor follows 281.
  const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
  OdGiMaterialColorValue second;
  // The method stays 0, so it is the nonzero factor that brings group 281 out. Without 281 in
  // front, the reader could not tell this 0.25 from the 3.0 set below, as both arrive in group
  // 466.
  second.m_factor = 0.25;
  marble->setColor2(second);
  marble->setParameter1(3.0);
  source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(marble));
  filer->clear();
  const OdDbMaterialPtr marbled = readBack(source, filer.get());
  EXPECT_TRUE(marble->isEqual(
      OdGiMarbleTexture::cast(impl(marbled)->m_filedMaps[C::kDiffuse].m_texture).get()));
  // Restores the wood texture for the version check that follows: a missing 277 proves something
  // only if the source has a texture that a newer version would write.
  source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(texture));

  // Before 2007 no texture groups are written, and colour groups read no values.
  filer->clear();
  // The version also stays in force for the record written by hand further down, whose texture
  // groups the writer would leave out at this version.
  filer->setDwgVersion(OdDb::kAC1018);
  source->writeDxfFields(filer.get());
  EXPECT_EQ(group(filer.get(), 277), nullptr);
  filer->clear();
  filer->writeString(100, u"AcDbMaterial");
  // Kind 0 yields a wood texture, as the cast below confirms. The texture is created even in the
  // old version, but the method 1 in group 278 is not taken, so the first colour ends with method
  // 0.
  filer->writeInt16(277, 0);
  filer->writeUInt16(278, 1);
  filer->writeDouble(460, 0.5);
  filer->rewind();
  const OdDbMaterialPtr old = OdDbMaterial::createObject();
  ASSERT_EQ(old->readDxfFields(filer.get()), eOk);
  const OdSmartPtr<OdGiWoodTexture> read =
      OdGiWoodTexture::cast(impl(old)->m_filedMaps[C::kDiffuse].m_texture);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->color1().m_method, 0u);
}

// A copy filer must bring back what a file record does not: marble in opacity, a generic tree in
// bump, separate tilings in reflection and an advanced value. All of it is read through the
// getters, without a conversion of filed maps.
TEST_F(MaterialDxfFiling, OtherFilersCarryEveryChannel) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
  marble->setParameter1(0.5);
  source->setOpacity(0.5, proceduralMap(marble));
  OdGiVariant definition;
  OdGiVariant shader;
  shader.set(OdString(u"Noise"));
  definition.setItem(u"Shader", shader);
  OdGiVariant size;
  size.set(10.0);
  definition.setItem(u"Size", size);
  OdGiVariant color;
  color.set(OdCmPackedColor(0xC2000000u));
  definition.setItem(u"Color", color);
  OdGiVariant nested;
  nested.setItem(u"Count", [] {
    OdGiVariant value;
    // The cast makes this an integer value, so the definition holds a string, a real and a colour
    // beside a nested table with an integer.
    value.set(OdInt32(3));
    return value;
  }());
  definition.setItem(u"Nested", nested);
  const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
  generic->setDefinition(definition);
  source->setBump(proceduralMap(generic));
  OdGiMaterialMapValue tiled;
  tiled.m_mapper.m_uTiling = 2;
  tiled.m_mapper.m_vTiling = 3;
  source->setReflection(tiled);
  source->setAdvancedRealE(5.0);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kCopyFiler);
  filer->setIncludesDefaultValues(true);
  const OdDbMaterialPtr copy = readBack(source, filer.get());
  OdGiMaterialMapValue map;
  double factor = 0.0;
  copy->opacity(factor, map);
  EXPECT_TRUE(marble->isEqual(OdGiMarbleTexture::cast(map.m_texture).get()));
  copy->bump(map);
  ASSERT_FALSE(OdGiGenericTexture::cast(map.m_texture).isNull());
  EXPECT_TRUE(
      OdGiVariant::isEqualTo(*OdGiGenericTexture::cast(map.m_texture)->definition(), definition));
  copy->reflection(map);
  // A file record would give U's 2 here.
  EXPECT_EQ(map.m_mapper.m_vTiling, 3);
  EXPECT_TRUE(copy->hasAdvancedData());
  EXPECT_EQ(copy->advancedRealE(), 5.0);
  // Each procedural texture is announced with 292 and its channel; each table of the
  // definition ends with 292.
  const std::vector<int> codes = filer->groupCodes();
  // The marble and the generic texture give two announcements; the definition and its Nested table
  // give two endings.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 292), 2 + 2);

  // A tree holding only an empty table is 292 false alone and reads back empty.
  filer->clear();
  OdGiVariant empty;
  empty.setItem(u"gone", OdGiVariant());
  // Called directly, without a map around it, so no announcement is written and the one 292
  // counted next is the table's ending.
  C::dxfOutVariant(filer.get(), empty);
  EXPECT_EQ(filer->groupCodes(), std::vector<int>{292});
  filer->rewind();
  OdGiVariant read;
  C::dxfInVariant(filer.get(), read);
  // The empty table does not return as a table without items: the value is left undefined.
  EXPECT_EQ(read.type(), OdGiVariant::kUndefined);
}

TEST_F(MaterialDxfFiling, MatricesWithMissingEntriesAreTheIdentity) {
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  filer->writeString(100, u"AcDbMaterial");
  // Five of the sixteen entries a transform needs. They are 2.0 so that a matrix filled only in
  // part could not pass for the identity.
  for (int i = 0; i < 5; ++i)
    filer->writeDouble(43, 2.0);
  // This group arrives where the sixth entry was due. If the matrix reader used it up, the gloss
  // factor would never receive 0.75.
  filer->writeDouble(44, 0.75);
  filer->rewind();
  const OdDbMaterialPtr material = OdDbMaterial::createObject();
  ASSERT_EQ(material->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(impl(material)->m_filedMaps[C::kDiffuse].m_mapper.m_transform, OdGeMatrix3d::kIdentity);
  // The group that broke the matrix is read by the main loop.
  EXPECT_EQ(impl(material)->m_glossFactor, 0.75);
}

} // namespace
