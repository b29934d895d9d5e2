// The "AVE_MATERIAL" record: the writer's chain read back from an "RM_SDB" reference gives the same
// material, procedural kinds included; records cut short or with optional items left out.

#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include <vector>

using namespace legacyrender_test;

namespace {

// Spreads a chain into a vector so that items can be reached by index. The vector shares the items
// with the chain and does not copy them, so a change to one changes the record. A null chain gives
// an empty vector.
std::vector<OdResBufPtr> itemsOf(const OdResBufPtr& chain) {
  std::vector<OdResBufPtr> items;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next())
    items.push_back(item);
  return items;
}

// Links the items anew in the order of the vector and ends the chain after the last one. This is
// needed after an erase or a resize, when the old links still lead to the removed items. The
// vector must not be empty.
OdResBufPtr chainOf(const std::vector<OdResBufPtr>& items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->setNext(i + 1 < items.size() ? items[i + 1].get() : nullptr);
  return items.front();
}

// The index of a record item in the writer's chain of a standard material: each of the map records
// of items 31, 33, 59, 97 and 137 takes 32 items.
std::size_t indexOf(int item) {
  // Each map record before the item adds 31, as it takes 32 places where its number counts for
  // one. Item 55 lies behind two of them: 54 + 2 * 31 = 116. For a map item itself the result is
  // the first place of its record.
  std::size_t index = static_cast<std::size_t>(item - 1);
  for (int mapItem : {31, 33, 59, 97, 137})
    if (mapItem < item)
      index += 31;
  return index;
}

// The tests take the writer's chain apart, change it where needed and read it back from a real
// block reference. What the writer puts out is therefore the reference for the reader.
class LegacyMaterialRecord : public LegacyRenderDrawing {
protected:
  LegacyMaterialRecord() { m_module = loadModule(); }

  OdAveMaterialPtr readBack(const OdResBufPtr& record) {
    const OdDbObjectId id = insert(u"RM_SDB", OdGePoint3d(), record);
    const OdAveMaterialPtr material = odaveReadMaterial(id);
    EXPECT_FALSE(material.isNull());
    // EXPECT does not leave the function, so the null check is needed before the pointer is used.
    // The caller gets the null pointer back.
    if (!material.isNull())
      EXPECT_EQ(material->blockReferenceId(), id);
    return material;
  }

  // Equal when their records are equal item by item.
  static void expectSameRecord(const OdAveMaterial& expected, const OdAveMaterial& actual) {
    // The comparison sees what the writer puts out, so a member missing from the record would go
    // unnoticed. The round trip test checks some members directly for that reason.
    const std::vector<OdResBufPtr> a = itemsOf(odaveMaterialRecord(expected));
    const std::vector<OdResBufPtr> b = itemsOf(odaveMaterialRecord(actual));
    // ASSERT leaves this helper and not the calling test; it keeps the loop from indexing past the
    // shorter record.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_TRUE(a[i]->isEqualTo(b[i].get())) << "item " << i;
  }

  // Sets values in all five maps and in the fields between and after them, so that a reader that
  // loses its place shows up in a later value.
  static void fill(OdAveMaterialImpl& m) {
    m.m_name = u"Wood:Oak/1";
    m.m_recordLabel = u"2";
    m.m_description = u"Old oak";
    m.m_flags = 319;
    m.m_recordLong = 9;
    m.m_ambientFactor = 0.3;
    m.m_ambientColor[1] = 0.25;
    m.m_diffuseColor[0] = 0.5;
    m.m_diffuseMap.m_fileName = u"oak.tga";
    m.m_diffuseMap.m_blendFactor = 0.6;
    m.m_diffuseMap.m_scaleU = 2.0;
    m.m_diffuseMap.m_offsetV = 0.5;
    m.m_diffuseMap.m_tiling = false;
    m.m_diffuseMap.m_projectionFlag = false;
    m.m_diffuseMap.m_scaleFlag = true;
    m.m_auxiliaryMap.m_fileName = u"aux.tga";
    m.m_specularMap.m_fileName = u"spec.tga";
    m.m_specularMap.m_blendFactor = 0.4;
    m.m_opacityMap.m_fileName = u"mask.tga";
    m.m_bumpMap.m_fileName = u"bump.tga";
    m.m_bumpMap.m_scaleV = 3.0;
    m.m_specularFactor = 0.8;
    m.m_recordWordC = 4;
    m.m_transparency = 0.25;
    m.m_roughness = 0.1;
    m.m_refractionIndex = 1.5;
    m.m_recordWordB = -2;
    m.m_recordWordA = 5;
    m.m_recordRealsA[2] = 7.0;
    m.m_recordRealsB[7] = 8.0;
    m.m_newMaterialHandle = u"2F";
  }

private:
  OdAveModulePtr m_module;
};

TEST_F(LegacyMaterialRecord, WriterReaderRoundTrip) {
  const OdAveMaterialPtr standard = OdAveMaterial::createObject();
  fill(standard->impl());
  const OdAveMaterialPtr read = readBack(odaveMaterialRecord(*standard));
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->type(), OdAveMaterial::kStandard);
  EXPECT_EQ(read->name(), OdString(u"Wood:Oak/1"));
  // The record holds 1 - 0.25 = 0.75 and the reader turns it back, hence the comparison with room
  // for rounding.
  EXPECT_DOUBLE_EQ(read->transparency(), 0.25);
  EXPECT_EQ(read->impl().m_recordWordB, -2);
  EXPECT_FALSE(read->impl().m_diffuseMap.m_tiling);
  EXPECT_TRUE(read->impl().m_diffuseMap.m_scaleFlag);
  EXPECT_FALSE(read->impl().m_diffuseMap.m_projectionFlag);
  EXPECT_EQ(read->impl().m_newMaterialHandle, OdString(u"2F"));
  expectSameRecord(*standard, *read);

  OdAveGraniteMaterialPtr granite = OdAveGraniteMaterial::createObject();
  fill(granite->impl());
  // impl() returns the base type. The cast holds because the object was created as granite; marble
  // and wood below follow the same pattern.
  static_cast<OdAveGraniteMaterialImpl&>(granite->impl()).m_valuesB[3] = 0.125;
  OdAveMarbleMaterialPtr marble = OdAveMarbleMaterial::createObject();
  static_cast<OdAveMarbleMaterialImpl&>(marble->impl()).m_count = 11;
  OdAveWoodMaterialPtr wood = OdAveWoodMaterial::createObject();
  static_cast<OdAveWoodMaterialImpl&>(wood->impl()).m_valuesC[0] = 0.75;
  const OdAveMaterial* procedural[] = {granite.get(), marble.get(), wood.get()};
  for (const OdAveMaterial* material : procedural) {
    const OdAveMaterialPtr back = readBack(odaveMaterialRecord(*material));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->type(), material->type());
    // The reader must choose the derived class from the record, and not just report the type.
    EXPECT_EQ(back->getRxClass(), material->getRxClass());
    expectSameRecord(*material, *back);
    // The procedural block is compared again byte by byte, so that a failure names the offset and
    // not just a record item.
    OdAveProceduralData expected;
    OdAveProceduralData actual;
    material->impl().writeProcedural(expected);
    back->impl().writeProcedural(actual);
    ASSERT_EQ(actual.bytes.length(), expected.bytes.length());
    for (OdUInt32 i = 0; i < expected.bytes.length(); ++i)
      ASSERT_EQ(actual.bytes[i], expected.bytes[i]) << i;
  }
}

TEST_F(LegacyMaterialRecord, GraniteCarriesItsBlockInChunks) {
  const std::vector<OdResBufPtr> items =
      itemsOf(odaveMaterialRecord(*OdAveGraniteMaterial::createObject()));
  // Item 31: m1, m2, m3 = 2, then the procedural part.
  const std::size_t m1 = indexOf(31);
  // No map record comes before item 31, so its index also holds for a granite record, although the
  // map part that follows has another layout.
  EXPECT_EQ(items[m1 + 2]->groupCode(), 1070);
  EXPECT_EQ(items[m1 + 2]->getInt16(), 2);
  EXPECT_EQ(items[m1 + 4]->getString(), OdString(u"NDL_MATERIAL"));
  EXPECT_EQ(items[m1 + 8]->getString(), OdString(u"GRANITE"));
  // The byte count of the whole block comes before its chunks. A binary chunk holds at most 127
  // bytes, so 200 are split into 127 + 73.
  EXPECT_EQ(items[m1 + 9]->getInt16(), 200);
  ASSERT_EQ(items[m1 + 10]->groupCode(), 1004);
  EXPECT_EQ(items[m1 + 10]->getBinaryChunk().length(), 127u);
  ASSERT_EQ(items[m1 + 11]->groupCode(), 1004);
  EXPECT_EQ(items[m1 + 11]->getBinaryChunk().length(), 73u);
  // A brace item follows directly after the last chunk.
  EXPECT_EQ(items[m1 + 12]->groupCode(), 1002);
}

TEST_F(LegacyMaterialRecord, ShortenedAndOptionalItems) {
  const OdAveMaterialPtr source = OdAveMaterial::createObject();
  fill(source->impl());
  // Both flags are turned off here, since fill() sets one of them; otherwise the case without i23
  // could not show that the reader sets them.
  source->impl().m_diffuseMap.m_projectionFlag = false;
  source->impl().m_diffuseMap.m_scaleFlag = false;
  const OdAveMaterialImpl defaults;
  {
    // Ending after item 5.
    std::vector<OdResBufPtr> items = itemsOf(odaveMaterialRecord(*source));
    // The items behind the fifth are dropped, and chainOf() ends the chain there.
    items.resize(5);
    const OdAveMaterialPtr read = readBack(chainOf(items));
    EXPECT_EQ(read->impl().m_description, OdString(u"Old oak"));
    EXPECT_EQ(read->impl().m_recordLabel, OdString(u"2"));
    // The source has 319, so the default proves that the flags were not reached.
    EXPECT_EQ(read->impl().m_flags, defaults.m_flags);
    EXPECT_EQ(read->roughness(), defaults.m_roughness);
  }
  {
    // The diffuse map record closed at m2: the map stays empty, the record reads on.
    std::vector<OdResBufPtr> items = itemsOf(odaveMaterialRecord(*source));
    const std::size_t m1 = indexOf(31);
    // The second item becomes the closing brace and the 30 after it are removed, which leaves 2 of
    // the 32 items.
    items[m1 + 1]->setString(u"}");
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(m1 + 2),
                items.begin() + static_cast<std::ptrdiff_t>(m1 + 32));
    const OdAveMaterialPtr read = readBack(chainOf(items));
    EXPECT_TRUE(read->impl().m_diffuseMap.m_fileName.isEmpty());
    // The blend factor is not among the removed items, so it is still read.
    EXPECT_EQ(read->impl().m_diffuseMap.m_blendFactor, 0.6);
    // The handle is near the end of the record; finding it shows that the reader did not lose its
    // place.
    EXPECT_EQ(read->impl().m_newMaterialHandle, OdString(u"2F"));
  }
  {
    // Without i23 both flags are set.
    std::vector<OdResBufPtr> items = itemsOf(odaveMaterialRecord(*source));
    // The three items m1 to m3 come first, so i1 is at offset 3 and i23 another 22 places on.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(indexOf(31) + 3 + 22));
    const OdAveMaterialPtr read = readBack(chainOf(items));
    EXPECT_TRUE(read->impl().m_diffuseMap.m_scaleFlag);
    EXPECT_TRUE(read->impl().m_diffuseMap.m_projectionFlag);
    EXPECT_EQ(read->impl().m_newMaterialHandle, OdString(u"2F"));
  }
  {
    // Item 148 of 0 without items 149 to 160, and no item 196.
    std::vector<OdResBufPtr> items = itemsOf(odaveMaterialRecord(*source));
    // The later item is erased first, so the index of item 148 stays valid for the second erase.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(indexOf(196)));
    const std::size_t present = indexOf(148);
    items[present]->setInt16(0);
    // The range covers the 12 items 149 to 160; the end of an erase range is not included.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(present + 1),
                items.begin() + static_cast<std::ptrdiff_t>(present + 13));
    const OdAveMaterialPtr read = readBack(chainOf(items));
    // The source has 1.5, so 1.0 shows that the skipped items leave the default in place. The
    // later values must still be read correctly.
    EXPECT_EQ(read->refractionIndex(), 1.0);
    EXPECT_EQ(read->impl().m_recordRealsB[7], 8.0);
    EXPECT_TRUE(read->impl().m_newMaterialHandle.isEmpty());
  }
  {
    // Item 55: 1.5 gives transparency 0; 0.25 gives 0.75.
    for (const double value : {1.5, 0.25}) {
      // The chain is built again in each pass, because setDouble() changes the items themselves.
      std::vector<OdResBufPtr> items = itemsOf(odaveMaterialRecord(*source));
      // Transparency is 1 minus this item. For 1.5 that would be -0.5, which the reader holds at
      // 0.
      items[indexOf(55)]->setDouble(value);
      const OdAveMaterialPtr read = readBack(chainOf(items));
      EXPECT_DOUBLE_EQ(read->transparency(), value > 1.0 ? 0.0 : 0.75) << value;
    }
  }
}

TEST_F(LegacyMaterialRecord, DamagedProceduralBlockKeepsTheStandardMaterial) {
  std::vector<OdResBufPtr> items =
      itemsOf(odaveMaterialRecord(*OdAveMarbleMaterial::createObject()));
  const std::size_t count = indexOf(31) + 9;
  // The 112 bytes of a marble block fit into one chunk, so a single item follows the count.
  ASSERT_EQ(items[count]->getInt16(), 112);
  OdBinaryData bytes = items[count + 1]->getBinaryChunk();
  bytes.resize(50);
  // Count and chunk are shortened together and still agree. What is wrong is the size for a marble
  // block, and the reader then falls back to a standard material.
  items[count]->setInt16(50);
  items[count + 1]->setBinaryChunk(bytes);
  const OdAveMaterialPtr read = readBack(chainOf(items));
  EXPECT_EQ(read->type(), OdAveMaterial::kStandard);

  OdRxObjectPtrArray materials;
  odaveLoadMaterials(drawing.database.get(), materials);
  // The reference made by readBack() is the one material in the drawing.
  ASSERT_EQ(materials.length(), 1u);
  // A reference without a record is not collected. The same array is passed again and still has
  // one entry, so loading replaces its contents and does not add to them.
  insert(u"RM_SDB", OdGePoint3d(), OdResBufPtr());
  odaveLoadMaterials(drawing.database.get(), materials);
  EXPECT_EQ(materials.length(), 1u);
}

} // namespace
