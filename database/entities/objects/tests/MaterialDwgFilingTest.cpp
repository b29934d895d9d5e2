// The DWG record of a material through file and copy filers: the values of 2007 on, the V tiling,
// colour values of other methods, procedural and generic textures, the advanced values, and a map
// of a procedural source that holds no procedural texture.

#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "database/entities/objects/tests/MaterialTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using material_test::proceduralMap;
using material_test::woodTexture;

using C = OdDbMaterialImpl;

// Sends materials through an in-memory DWG filer and compares what comes back with what went in.
// readBack writes a source, rewinds the filer and reads into a new material; it also requires that
// the reader took every value written, so a record out of step fails even when the compared
// members agree. After a file filer the maps are looked up in m_filedMaps through impl, because
// the public getters do not show them yet; after a copy filer the getters answer at once. Where
// the reader must meet a prepared target or malformed input, the tests drive the filer by hand.
class MaterialDwgFiling : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so this scope exists before the first material is
  // created and outlives the locals of the test body.
  OdTestEntityScope scope;

  // Opens the implementation object for members without a getter, such as m_filedMaps. The cast is
  // unchecked, so the argument must be a real material.
  static OdDbMaterialImpl* impl(const OdDbMaterial* material) {
    return static_cast<OdDbMaterialImpl*>(OdDbObjectImpl::getImpl(material));
  }

  // The record written by the filer read back into a new material.
  static OdDbMaterialPtr readBack(const OdDbMaterial* source, OdTestDwgFiler* filer) {
    source->writeDwgFields(filer);
    filer->rewind();
    const OdDbMaterialPtr copy = OdDbMaterial::createObject();
    EXPECT_EQ(copy->readDwgFields(filer), eOk);
    // A result of eOk alone would not reveal values left unread at the end. This has to be an
    // EXPECT, since gtest's fatal ASSERT macros work only in functions that return void.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    return copy;
  }
};

TEST_F(MaterialDwgFiling, TheValuesOf2007AndTheTilingByFiler) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  source->setName(u"Tiles");
  source->setDescription(u"square tiles");
  // These three values differ from the 0.0, 127 and 0 expected after the older version's round
  // trip, so a value that was filed cannot be mistaken for one that was skipped.
  source->setExtendedRealA(0.25);
  source->setExtendedIntB(3);
  source->setExtendedIntC(1);
  OdGiMaterialMapValue map;
  map.m_fileName = u"tiles.png";
  map.m_blendFactor = 0.5;
  // U and V are unequal so that a V overwritten by U shows up as 2 instead of 3.
  map.m_mapper.m_uTiling = 2;
  map.m_mapper.m_vTiling = 3;
  map.m_mapper.m_transform(0, 0) = 0.25;
  source->setBump(map);
  // The two versions lie on either side of the point where the extended values enter the record;
  // name, description and map must survive in both.
  for (const OdDb::DwgVersion version : {OdDb::kAC1021, OdDb::kAC1018}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version);
    const OdDbMaterialPtr copy = readBack(source, filer.get());
    const bool extended = version == OdDb::kAC1021;
    EXPECT_EQ(copy->extendedRealA(), extended ? 0.25 : 0.0);
    EXPECT_EQ(copy->extendedIntB(), extended ? 3 : 127);
    EXPECT_EQ(copy->extendedIntC(), extended ? 1 : 0);
    EXPECT_EQ(copy->description(), OdString(u"square tiles"));
    EXPECT_EQ(impl(copy)->m_name, OdString(u"Tiles"));
    // A file record holds one tiling: V takes U's value until the tiling xrecord restores it.
    const OdGiMaterialMapValue& filed = impl(copy)->m_filedMaps[C::kBump];
    EXPECT_EQ(filed.m_fileName, OdString(u"tiles.png"));
    EXPECT_EQ(filed.m_blendFactor, 0.5);
    EXPECT_EQ(filed.m_mapper.m_uTiling, 2);
    EXPECT_EQ(filed.m_mapper.m_vTiling, 2);
    EXPECT_EQ(filed.m_mapper.m_transform(0, 0), 0.25);
    // The live maps wait for the load's conversion.
    OdGiMaterialMapValue live;
    copy->bump(live);
    EXPECT_TRUE(live.m_fileName.isEmpty());
  }
  // A copy filer keeps both tilings apart and its map reaches the live set without a conversion,
  // so bump gives the answer directly.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  const OdDbMaterialPtr copy = readBack(source, filer.get());
  OdGiMaterialMapValue live;
  copy->bump(live);
  EXPECT_EQ(live.m_mapper.m_uTiling, 2);
  EXPECT_EQ(live.m_mapper.m_vTiling, 3);
  EXPECT_EQ(live.m_fileName, OdString(u"tiles.png"));
}

// Ambient goes out with method 0 and diffuse with method 1, both with factor 0.5. The method 1
// colour brings its own word along; for method 0 the factor is replaced but the target keeps the
// colour it had before the read.
TEST_F(MaterialDwgFiling, ColourValuesOfOtherMethodsKeepTheirColour) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  OdGiMaterialColorValue red;
  red.m_method = 0;
  red.m_factor = 0.5;
  red.m_color.setRGB(255, 0, 0);
  source->setAmbient(red);
  OdGiMaterialColorValue own = red;
  own.m_method = 1;
  own.m_color.setRGB(0, 0, 255);
  source->setDiffuse(own, OdGiMaterialMapValue());
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // The round trip is spelled out because readBack creates its own target, while this one needs a
  // colour set before it reads.
  source->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbMaterialPtr copy = OdDbMaterial::createObject();
  OdGiMaterialColorValue green;
  // Green is neither of the source colours. Finding 0xC200FF00 after the read therefore shows that
  // the word was left alone; the source's red would have given 0xC2FF0000.
  green.m_color.setRGB(0, 255, 0);
  copy->setAmbient(green);
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  OdGiMaterialColorValue color;
  copy->ambient(color);
  EXPECT_EQ(color.m_factor, 0.5);
  EXPECT_EQ(color.m_color.color(), 0xC200FF00u);
  OdGiMaterialMapValue map;
  copy->diffuse(color, map);
  EXPECT_EQ(color.m_color.color(), 0xC20000FFu);

  // A colour word whose method byte is none is refused.
  filer->clear();
  // The order is the one the colour reader expects: method, factor, word. Method 1 is needed here,
  // because for another method no word is filed. The word's top byte is 0x12, where the valid
  // colours above have 0xC2.
  filer->writeUInt8(1);
  filer->writeDouble(1.0);
  filer->writeInt32(0x12000000);
  filer->rewind();
  try {
    C::dwgInColor(filer.get(), color);
    // Without this line a reader that accepted the word would leave the try block quietly and the
    // test would pass.
    ADD_FAILURE() << "an invalid colour word was taken";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

// One source carries wood in diffuse, marble in reflection, a generic texture in specular and
// three advanced values. A copy filer must return all of them; the same source then goes through a
// file filer, which drops the generic texture and the advanced values.
TEST_F(MaterialDwgFiling, TexturesAndAdvancedValuesThroughCopies) {
  const OdDbMaterialPtr source = OdDbMaterial::createObject();
  const OdSmartPtr<OdGiWoodTexture> wood = woodTexture();
  source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(wood));
  const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
  marble->setParameter2(4.0);
  source->setReflection(proceduralMap(marble));
  // A generic definition with a nested table; an empty element is left out.
  OdGiVariant inner;
  // The lambda is called on the spot, so the filled element can be passed without a further named
  // variable.
  inner.setItem(u"Scale", [] {
    OdGiVariant value;
    value.set(2.0);
    return value;
  }());
  OdGiVariant definition;
  OdGiVariant shader;
  shader.set(OdString(u"Noise"));
  definition.setItem(u"Shader", shader);
  definition.setItem(u"Nested", inner);
  definition.setItem(u"Empty", OdGiVariant());
  OdGiVariant tint;
  tint.set(OdCmPackedColor(0xC2102030u));
  definition.setItem(u"Tint", tint);
  const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
  generic->setDefinition(definition);
  source->setSpecular(OdGiMaterialColorValue(), proceduralMap(generic), 0.5);
  source->setAdvancedRealC(7.0);
  source->setAdvancedIntB(9);
  source->setAdvancedFlagB(true);

  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  OdDbMaterialPtr copy = readBack(source, filer.get());
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  copy->diffuse(color, map);
  EXPECT_EQ(map.m_source, OdGiMaterialMapValue::kSourceProcedural);
  ASSERT_FALSE(OdGiWoodTexture::cast(map.m_texture).isNull());
  EXPECT_TRUE(wood->isEqual(OdGiWoodTexture::cast(map.m_texture).get()));
  copy->reflection(map);
  EXPECT_TRUE(marble->isEqual(OdGiMarbleTexture::cast(map.m_texture).get()));
  double gloss = 0.0;
  copy->specular(color, map, gloss);
  const OdSmartPtr<OdGiGenericTexture> copied = OdGiGenericTexture::cast(map.m_texture);
  // This must be fatal, because the next statement dereferences copied.
  ASSERT_FALSE(copied.isNull());
  const OdGiVariantPtr tree = copied->definition();
  // Four items were set and three remain: Shader, Nested and Tint. The unset one has to be absent,
  // not present without a value.
  EXPECT_EQ(tree->itemCount(), 3);
  EXPECT_TRUE(tree->item(u"Empty").isNull());
  EXPECT_EQ(tree->item(u"Nested")->item(u"Scale")->asDouble(), 2.0);
  EXPECT_EQ(tree->item(u"Tint")->asColor().color(), 0xC2102030u);
  EXPECT_TRUE(copy->hasAdvancedData());
  EXPECT_EQ(copy->advancedRealC(), 7.0);
  EXPECT_EQ(copy->advancedIntB(), 9);
  EXPECT_TRUE(copy->advancedFlagB());

  // A file record holds the diffuse wood texture; a generic one it takes as none.
  const OdTestDwgFilerPtr file = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  const OdDbMaterialPtr filed = readBack(source, file.get());
  EXPECT_TRUE(
      wood->isEqual(OdGiWoodTexture::cast(impl(filed)->m_filedMaps[C::kDiffuse].m_texture).get()));
  EXPECT_TRUE(impl(filed)->m_filedMaps[C::kSpecular].m_texture.isNull());
  // The source does have advanced data, as the copy above proved, so a false here comes from the
  // file record and not from the source.
  EXPECT_FALSE(filed->hasAdvancedData());

  // A second colour of another method than 1 files no word: it reads back with the first's.
  // (A texture in a map is replaced, never changed.)
  const OdSmartPtr<OdGiWoodTexture> plainWood = woodTexture();
  OdGiMaterialColorValue plain;
  // Only the factor is set; the method stays at its default of 0, which is what keeps the colour
  // word out of the record.
  plain.m_factor = 0.25;
  plainWood->setColor2(plain);
  source->setDiffuse(OdGiMaterialColorValue(), proceduralMap(plainWood));
  const OdTestDwgFilerPtr again = OdTestDwgFiler::create(OdDb::kCopyFiler);
  copy = readBack(source, again.get());
  copy->diffuse(color, map);
  const OdSmartPtr<OdGiWoodTexture> plainRead = OdGiWoodTexture::cast(map.m_texture);
  EXPECT_EQ(plainRead->color2().m_factor, 0.25);
  EXPECT_EQ(plainRead->color2().m_method, 0u);
  // The comparison uses the earlier wood object, so it relies on woodTexture giving the same first
  // colour on each call.
  EXPECT_EQ(plainRead->color2().m_color.color(), wood->color1().m_color.color());
}

TEST_F(MaterialDwgFiling, AProceduralSourceWithoutProceduralTextureKeepsTheRecordInStep) {
  // Source 2 with no texture, or with a texture that is not procedural: the kind goes out as -1
  // and the fields after the map read back in place.
  for (const OdRxObjectPtr& texture :
       {OdRxObjectPtr(), OdRxObjectPtr(OdGiImageFileTexture::createObject())}) {
    const OdDbMaterialPtr source = OdDbMaterial::createObject();
    OdGiMaterialMapValue odd;
    odd.m_source = OdGiMaterialMapValue::kSourceProcedural;
    odd.setTexture(texture);
    // The gloss 0.9, the index 1.4 and the integer 6 are distinct markers: if writer and reader
    // disagreed about whether a texture follows the map's kind, the values read after it would
    // shift and these would come back wrong.
    source->setSpecular(OdGiMaterialColorValue(), odd, 0.9);
    source->setReflection(odd);
    source->setRefraction(1.4, OdGiMaterialMapValue());
    source->setExtendedIntA(6);
    for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
      SCOPED_TRACE(int(type));
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1027);
      const OdDbMaterialPtr copy = readBack(source, filer.get());
      // A copy filer fills m_filedMaps as well, so the same checks serve both filer types.
      const OdGiMaterialMapValue& specular = impl(copy)->m_filedMaps[C::kSpecular];
      EXPECT_EQ(specular.m_source, OdGiMaterialMapValue::kSourceProcedural);
      EXPECT_TRUE(specular.m_texture.isNull());
      EXPECT_EQ(impl(copy)->m_glossFactor, 0.9);
      EXPECT_EQ(impl(copy)->m_refractionIndex, 1.4);
      // The refraction map was left at its defaults. Source 1 shows that nothing of the
      // neighbouring maps with source 2 spilled into it.
      EXPECT_EQ(impl(copy)->m_filedMaps[C::kRefraction].m_source, 1u);
      EXPECT_EQ(copy->extendedIntA(), 6);
    }
  }
}

// A table in a value tree is its type, a 16-bit count and then a name and a value for each item.
// Both cases below use that layout and must end in an error code.
TEST_F(MaterialDwgFiling, DamagedValueTreesAreRefused) {
  // Turns the reader's exception into a return value: write fills the stream, dwgInVariant reads
  // it from the start, and the code of a thrown OdError is the result. eOk means that the tree was
  // accepted.
  const auto refused = [](const std::function<void(OdFlatFiler*)>& write) {
    const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(64);
    const OdSmartPtr<OdFlatFiler> filer = OdFlatFiler::createObject(stream);
    write(filer.get());
    // Writing leaves the stream at its end, so without the rewind the reader would fail for want
    // of data whatever the tree held.
    stream->rewind();
    OdGiVariant value;
    try {
      C::dwgInVariant(filer.get(), value);
    } catch (const OdError& error) {
      return error.code();
    }
    return eOk;
  };
  // A table count past the record's end.
  EXPECT_EQ(refused([](OdFlatFiler* filer) {
              filer->writeInt16(OdGiVariant::kTable);
              // 30000 is below the 16-bit maximum of 32767 and so a possible count in itself; it
              // is impossible here because no item follows.
              filer->writeInt16(30000);
            }),
            eObjectImproperlyRead);
  // A tree nested deeper than any real one.
  EXPECT_EQ(refused([](OdFlatFiler* filer) {
              // Each pass opens a table of one item whose value is the next table, and the
              // undefined value after the loop closes the innermost. The tree is thus complete,
              // and it is its depth of 100 that is refused.
              for (int depth = 0; depth < 100; ++depth) {
                filer->writeInt16(OdGiVariant::kTable);
                filer->writeInt16(1);
                filer->writeString(u"deeper");
              }
              filer->writeInt16(OdGiVariant::kUndefined);
            }),
            eObjectImproperlyRead);
}

} // namespace
