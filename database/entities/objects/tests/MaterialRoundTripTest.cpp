// Materials around saves and loads: the channel containers of procedural textures, the tiling and
// advanced xrecords, the round-trip record of 2000 and 2004, and what the load makes of them.

#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "database/entities/objects/tests/MaterialTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using material_test::proceduralMap;
using material_test::woodTexture;

using C = OdDbMaterialImpl;

// The tests drive decomposeForSave and composeForLoad directly. The first puts what a release's
// record cannot hold into xrecords of the extension dictionary and adjusts the filed maps; the
// second takes those xrecords back and brings the live maps up to date.
class MaterialRoundTrip : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Round-trip data is switched on for each test; the test of the wood texture by release sets it
  // again for each row.
  MaterialRoundTrip() { drawing.host.setSAVEROUNDTRIP(true); }
  ~MaterialRoundTrip() override { drawing.database.release(); }

  static OdDbMaterialImpl* impl(const OdDbMaterial* material) {
    return static_cast<OdDbMaterialImpl*>(OdDbObjectImpl::getImpl(material));
  }

  // The material joins the database without an entry in the material dictionary. It needs to be in
  // a database because its xrecords live in an extension dictionary.
  OdDbMaterialPtr added() {
    const OdDbMaterialPtr material = OdDbMaterial::createObject();
    drawing.database->addObject(material.get());
    return material;
  }

  // Null covers three cases: no extension dictionary, no entry of that name, and an entry that is
  // not an xrecord. A test that must tell them apart has to look at the dictionary itself.
  static OdDbXrecordPtr entry(const OdDbObject* object, const OdChar* name) {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
    return dictionary.isNull() ? OdDbXrecordPtr()
                               : OdDbXrecord::cast(dictionary->openEntryByName(name));
  }

  // Keeps the order and repeated codes, since both matter when a chain is read back.
  static std::vector<int> codesOf(const OdDbXrecord* xrecord) {
    std::vector<int> codes;
    for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
      codes.push_back(item->groupCode());
    return codes;
  }

  // The material read back from its file record of the release as a load reads it: a new object
  // takes the record (with the extension dictionary), then the load's conversion runs.
  OdDbMaterialPtr savedAndLoaded(OdDbMaterial* material, OdDb::DwgVersion version) {
    // This must come before writeDwgFields: it prepares the filed maps and the xrecords that the
    // record relies on.
    impl(material)->decomposeForSave(material, OdDb::kDwg, version);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    material->writeDwgFields(filer.get());
    // The same filer is written and then read, so it has to go back to its first value.
    filer->rewind();
    const OdDbMaterialPtr loaded = OdDbMaterial::createObject();
    drawing.database->addObject(loaded.get());
    EXPECT_EQ(loaded->readDwgFields(filer.get()), eOk);
    // Reading the fields alone does not finish a load; the xrecords are taken in here, and the
    // getters used by the tests depend on it.
    impl(loaded)->composeForLoad(loaded, OdDb::kDwg, version, nullptr);
    return loaded;
  }
};

TEST_F(MaterialRoundTrip, ProceduralTexturesOfOtherChannelsGoToContainers) {
  const OdDbMaterialPtr material = added();
  const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
  // A value set on purpose, so that the comparison after the load does not rest on a texture with
  // nothing but defaults.
  marble->setParameter1(2.0);
  material->setSpecular(OdGiMaterialColorValue(), proceduralMap(marble), 0.5);
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1021);
  const OdDbXrecordPtr container = entry(material, u"SPECULAR");
  ASSERT_FALSE(container.isNull());
  // The second code, 77, is the source group code of the specular channel, so it ties the chain to
  // the channel as well as to the texture.
  EXPECT_EQ(codesOf(container),
            (std::vector<int>{300, 77, 277, 280, 145, 97, 281, 146, 98, 147, 148}));
  // Filed as an image map; the live map keeps the texture.
  const OdGiMaterialMapValue& filed = impl(material)->m_filedMaps[C::kSpecular];
  EXPECT_EQ(filed.m_source, 1u);
  EXPECT_TRUE(filed.m_texture.isNull());
  // Saving must not change what the user sees: the filed map lost its texture, the live map still
  // refers to the same object.
  EXPECT_EQ(impl(material)->m_liveMaps[C::kSpecular].m_texture.get(), marble.get());

  const OdDbMaterialPtr loaded = savedAndLoaded(material, OdDb::kAC1021);
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  double gloss = 0.0;
  loaded->specular(color, map, gloss);
  EXPECT_EQ(map.m_source, 2u);
  // The loaded texture is a new object rebuilt from the container, so contents are compared here
  // instead of pointers.
  EXPECT_TRUE(marble->isEqual(OdGiMarbleTexture::cast(map.m_texture).get()));
  // The container is removed once it is read, and the extension dictionary goes with it when
  // nothing else is left inside.
  EXPECT_TRUE(loaded->extensionDictionary().isNull());
}

TEST_F(MaterialRoundTrip, TheDiffuseWoodTextureByRelease) {
  const OdSmartPtr<OdGiWoodTexture> texture = woodTexture();
  struct Row {
    OdDb::DwgVersion version;
    bool roundTrip;
    bool kept;
  };
  // For kAC1021 the texture survives with either setting, since the record itself holds it. For
  // kAC1018 it survives through the round-trip record. The kAC1015 row has that switched off, so
  // the map comes back as an image map with source 1.
  const Row rows[] = {{OdDb::kAC1021, true, true},
                      {OdDb::kAC1021, false, true},
                      {OdDb::kAC1018, true, true},
                      {OdDb::kAC1015, false, false}};
  for (const Row& row : rows) {
    // Two rows share a version, so the round-trip flag is added as the last digit to tell them
    // apart in a failure message.
    SCOPED_TRACE(int(row.version) * 10 + int(row.roundTrip));
    drawing.host.setSAVEROUNDTRIP(row.roundTrip);
    const OdDbMaterialPtr material = added();
    material->setDiffuse(OdGiMaterialColorValue(), proceduralMap(texture));
    const OdDbMaterialPtr loaded = savedAndLoaded(material, row.version);
    OdGiMaterialColorValue color;
    OdGiMaterialMapValue map;
    loaded->diffuse(color, map);
    EXPECT_EQ(map.m_source, row.kept ? 2u : 1u);
    EXPECT_EQ(map.m_texture.isNull(), !row.kept);
    if (row.kept) {
      EXPECT_TRUE(texture->isEqual(OdGiWoodTexture::cast(map.m_texture).get()));
    }
    // The wood texture of 2007 stays in the record: no container.
    EXPECT_TRUE(entry(material, u"DIFFUSE").isNull());
    EXPECT_TRUE(loaded->extensionDictionary().isNull());
    // The save changed none of the live data.
    material->diffuse(color, map);
    // The same pointer is expected even in the row where the loaded copy lost the texture.
    EXPECT_EQ(map.m_texture.get(), texture.get());
    EXPECT_EQ(map.m_source, 2u);
  }
}

// Unlike wood, a generic texture in the diffuse channel needs a container. The test also shows
// when the tiling and advanced xrecords are written and when they are left out.
TEST_F(MaterialRoundTrip, GenericTexturesTilingAndAdvancedValues) {
  const OdDbMaterialPtr material = added();
  OdGiVariant definition;
  OdGiVariant shader;
  shader.set(OdString(u"Noise"));
  definition.setItem(u"Shader", shader);
  OdGiVariant size;
  size.set(10.0);
  definition.setItem(u"Size", size);
  const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
  generic->setDefinition(definition);
  OdGiMaterialMapValue diffuse = proceduralMap(generic);
  // U and V differ (2 and 3), so a tiling xrecord is needed to keep both. The bump map below has 2
  // and 2, and gets none.
  diffuse.m_mapper.m_uTiling = 2;
  diffuse.m_mapper.m_vTiling = 3;
  material->setDiffuse(OdGiMaterialColorValue(), diffuse);
  OdGiMaterialMapValue even;
  even.m_mapper.m_uTiling = 2;
  even.m_mapper.m_vTiling = 2;
  material->setBump(even);
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1024);
  EXPECT_FALSE(entry(material, u"DIFFUSE").isNull());
  const OdDbXrecordPtr tiling = entry(material, u"DIFFUSETILE");
  ASSERT_FALSE(tiling.isNull());
  EXPECT_EQ(codesOf(tiling), (std::vector<int>{270, 271}));
  EXPECT_TRUE(entry(material, u"BUMPTILE").isNull());
  // No advanced value was set: no advanced record.
  EXPECT_TRUE(entry(material, u"ADVMATERIAL").isNull());

  // A second material, because this one is to carry advanced values, while the first had to show a
  // save without them.
  const OdDbMaterialPtr other = added();
  other->setDiffuse(OdGiMaterialColorValue(), diffuse);
  // Either advanced setter marks the material as having advanced data, so the save also writes the
  // values left at their defaults as part of one advanced state.
  other->setAdvancedRealB(5.0);
  other->setAdvancedIntC(4);
  const OdDbMaterialPtr loaded = savedAndLoaded(other, OdDb::kAC1027);
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  loaded->diffuse(color, map);
  EXPECT_EQ(map.m_mapper.m_uTiling, 2);
  EXPECT_EQ(map.m_mapper.m_vTiling, 3);
  const OdSmartPtr<OdGiGenericTexture> read = OdGiGenericTexture::cast(map.m_texture);
  ASSERT_FALSE(read.isNull());
  // Compares the whole tree, the nested "Shader" and "Size" items included.
  EXPECT_TRUE(OdGiVariant::isEqualTo(*read->definition(), definition));
  EXPECT_TRUE(loaded->hasAdvancedData());
  EXPECT_EQ(loaded->advancedRealB(), 5.0);
  EXPECT_EQ(loaded->advancedIntC(), 4);
  EXPECT_TRUE(loaded->extensionDictionary().isNull());
}

// An entry under an xrecord's name that is no xrecord (the proxy of one that a load could not
// read) is neither read nor lost: a save leaves it unless it writes an xrecord in its place.
TEST_F(MaterialRoundTrip, EntriesTheLoadCouldNotReadStayUntilReplaced) {
  const OdDbMaterialPtr material = added();
  material->createExtensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(material->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
  OdDbObjectId unread[3];
  // One name for each kind of xrecord: the advanced values, the tiling of a channel and the
  // texture container of a channel.
  const OdChar* const names[3] = {u"ADVMATERIAL", u"DIFFUSETILE", u"BUMP"};
  for (int i = 0; i < 3; ++i)
    unread[i] = dictionary->setEntry(names[i], OdDbDictionary::createObject().get());
  // Dictionaries stand under the names, so the load finds no xrecord to read and must pass over
  // them.
  impl(material)->composeForLoad(material, OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_FALSE(material->hasAdvancedData());
  // The material still has its defaults, so this save has no xrecord to write under these names
  // and no reason to touch the entries.
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1027);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The id is compared as well as the erased state, so an entry replaced by a similar object
    // would be noticed.
    EXPECT_EQ(dictionary->getEntryId(names[i]), unread[i]);
    EXPECT_FALSE(unread[i].isErased());
  }
  // Written in their place, the records replace them.
  material->setAdvancedRealA(7.0);
  // Each change below forces one of the three xrecords: the advanced value, the unequal tiling 2
  // and 3, and wood in the bump channel, which needs a container where diffuse wood would not.
  OdGiMaterialMapValue tiled;
  tiled.m_mapper.m_uTiling = 2;
  tiled.m_mapper.m_vTiling = 3;
  material->setDiffuse(OdGiMaterialColorValue(), tiled);
  material->setBump(proceduralMap(woodTexture()));
  // The next save.
  material->objectId().stub()->clearFlags(OdDbStub::kWritten);
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1027);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The old object must be erased, not just dropped from the dictionary.
    EXPECT_TRUE(unread[i].isErased());
    EXPECT_FALSE(entry(material, names[i]).isNull());
  }
}

// The first half checks the layout that a save writes, the second half how a load treats a record
// that stops early.
TEST_F(MaterialRoundTrip, TheRoundTripRecordOf2000And2004) {
  const OdDbMaterialPtr material = added();
  material->setDiffuse(OdGiMaterialColorValue(), proceduralMap(woodTexture()));
  material->setExtendedRealC(0.5);
  material->setExtendedIntA(2);
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1018);
  const OdDbXrecordPtr record = entry(material, u"ACAD_XREC_ROUNDTRIP");
  ASSERT_FALSE(record.isNull());
  // Code 149 stands twice, so the reader has to go by order. 72 is the source of the diffuse
  // channel, and the sources of the other five channels close the chain: 77, 171, 175, 179 and
  // 273.
  EXPECT_EQ(codesOf(record),
            (std::vector<int>{102, 148, 149, 149, 93,  94,  282, 72,  277, 278, 140, 95,
                              279, 141, 96,  142, 143, 144, 77,  171, 175, 179, 273}));
  // Filed with source 1: the record files no texture before 2007.
  EXPECT_EQ(impl(material)->m_filedMaps[C::kDiffuse].m_source, 1u);

  // An older producer's record that ends after 94: what it holds is taken, the record stays,
  // and the other xrecords are read.
  const OdDbMaterialPtr old = added();
  // The values are all different, so each check below can tell which item it came from.
  OdResBufChain chain;
  chain.addString(102, u"MATERIAL");
  chain.addDouble(148, 1.0);
  chain.addDouble(149, 2.0);
  chain.addDouble(149, 3.0);
  chain.addInt32(93, 4);
  chain.addInt32(94, 5);
  old->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP")
      ->setFromResBufChain(chain.first().get());
  OdResBufChain tile;
  tile.addInt16(270, 4);
  tile.addInt16(271, 5);
  old->openOrCreateExtensionXrecord(u"OPACITYTILE")->setFromResBufChain(tile.first().get());
  impl(old)->composeForLoad(old, OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_EQ(old->extendedRealA(), 1.0);
  // The second 149 gives this value: 148 holds 1.0, the first 149 holds 2.0 and the second 3.0.
  EXPECT_EQ(old->extendedRealC(), 3.0);
  EXPECT_EQ(old->extendedIntB(), 5);
  // The incomplete record stays in the dictionary, while the tiling xrecord, read in full, is
  // removed.
  EXPECT_FALSE(entry(old, u"ACAD_XREC_ROUNDTRIP").isNull());
  EXPECT_TRUE(entry(old, u"OPACITYTILE").isNull());
  double factor = 0.0;
  OdGiMaterialMapValue map;
  old->opacity(factor, map);
  // The 5 comes from code 271; the 4 under code 270 belongs to the U tiling.
  EXPECT_EQ(map.m_mapper.m_vTiling, 5);
}

// The material holds something for each kind of xrecord: a texture, an advanced value and unequal
// tiling. A save to this release must write none of them and must not even make an extension
// dictionary.
TEST_F(MaterialRoundTrip, R12KeepsNothing) {
  const OdDbMaterialPtr material = added();
  material->setReflection(proceduralMap(woodTexture()));
  material->setAdvancedRealA(1.0);
  OdGiMaterialMapValue tiled;
  tiled.m_mapper.m_vTiling = 4;
  material->setBump(tiled);
  impl(material)->decomposeForSave(material, OdDb::kDwg, OdDb::kAC1009);
  EXPECT_TRUE(material->extensionDictionary().isNull());
  // The filed map still becomes an image map without a texture, as for a later release, though
  // here no container keeps the texture.
  EXPECT_EQ(impl(material)->m_filedMaps[C::kReflection].m_source, 1u);
  EXPECT_TRUE(impl(material)->m_filedMaps[C::kReflection].m_texture.isNull());
  // Without an extension dictionary a load only brings the live maps up to date.
  impl(material)->m_filedMaps[C::kBump].m_fileName = u"bump.png";
  // The file name was put into the filed map by hand, as reading a record would leave it. The bump
  // getter returns the live map, so it shows the name after this call has copied it over.
  impl(material)->composeForLoad(material, OdDb::kDwg, OdDb::kAC1021, nullptr);
  OdGiMaterialMapValue map;
  material->bump(map);
  EXPECT_EQ(map.m_fileName, OdString(u"bump.png"));
  EXPECT_TRUE(material->extensionDictionary().isNull());
}

} // namespace
