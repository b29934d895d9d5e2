// Legacy material objects: defaults, colour words, the flag side effects of the map accessors,
// the texture map's tiling kind and the procedural blocks byte by byte.

#include "modules/legacyrender/OdAveMaterial.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the bytes out with memcpy, because a double at an arbitrary offset of a byte buffer may
// be misaligned and a cast pointer would break the aliasing rules. The offset is not checked here,
// so the tests assert the block length first.
double realAt(const OdBinaryData& bytes, OdUInt32 offset) {
  double value = 0.0;
  std::memcpy(&value, bytes.asArrayPtr() + offset, sizeof value);
  return value;
}

OdInt32 intAt(const OdBinaryData& bytes, OdUInt32 offset) {
  OdInt32 value = 0;
  std::memcpy(&value, bytes.asArrayPtr() + offset, sizeof value);
  return value;
}

// The steps share one material, so the flag values expected further down build on the calls made
// before them.
TEST(LegacyMaterials, DefaultsColoursAndMapFlags) {
  OdStaticRxObject<OdAveMaterial> material;
  EXPECT_EQ(material.type(), OdAveMaterial::kStandard);
  EXPECT_TRUE(material.ambientInherited());
  EXPECT_TRUE(material.diffuseInherited());
  EXPECT_TRUE(material.specularInherited());
  EXPECT_EQ(material.impl().m_recordLabel, OdString(u"1"));
  // Binds a reference to the material's own array, so the writes below change the material itself
  // and not a copy.
  double(&diffuse)[3] = material.impl().m_diffuseColor;
  diffuse[0] = 1.0;
  diffuse[1] = 0.5;
  diffuse[2] = 0.0;
  EXPECT_FALSE(material.diffuseInherited());
  // Red sits in the low byte: 1.0 gives FF, 0.5 gives 80 in the second byte and 0.0 gives 00 in
  // the third.
  EXPECT_EQ(material.diffuseColor(), 0x000080FFu);
  // One negative component is enough to make the whole colour inherited again, and in the colour
  // word it counts as 0.
  diffuse[1] = -0.2;
  EXPECT_TRUE(material.diffuseInherited());
  EXPECT_EQ(material.diffuseColor(), 0x000000FFu);

  EXPECT_EQ(material.impl().m_flags, 63);
  // Calling the accessor is itself the change under test: it adds 256, so 63 becomes 319. The bump
  // map accessor then adds 64, which makes 383.
  material.specularMap();
  EXPECT_EQ(material.impl().m_flags, 319);
  material.bumpMap();
  EXPECT_EQ(material.impl().m_flags, 383);
  // Starting from zero shows that the accessor sets its own bit and no other.
  material.impl().m_flags = 0;
  material.bumpMap();
  EXPECT_EQ(material.impl().m_flags, 64);

  OdAveBitmap& map = material.diffuseMap();
  EXPECT_EQ(map.tilingKind(), 1);
  map.setTilingKind(2);
  EXPECT_EQ(map.tilingKind(), 2);
  // Goes back to 1 first, so that the 2 read after setting 3 comes from that call and not from the
  // earlier setting of 2.
  map.setTilingKind(1);
  map.setTilingKind(3);
  EXPECT_EQ(map.tilingKind(), 2);
  EXPECT_TRUE(map.projectionFlag());
  EXPECT_FALSE(map.scaleFlag());
}

// The block is 18 doubles followed by two 32-bit integers: 18 * 8 + 2 * 4 = 152 bytes, with the
// integers at 144 and 148.
TEST(LegacyMaterials, WoodBlockLayoutAndReadBack) {
  const OdAveWoodMaterialImpl wood;
  OdAveProceduralData data;
  wood.writeProcedural(data);
  EXPECT_EQ(data.name, OdString(u"WOOD"));
  ASSERT_EQ(data.bytes.length(), 152u);
  EXPECT_EQ(realAt(data.bytes, 0), 0.6);
  EXPECT_EQ(realAt(data.bytes, 8), 0.4);
  EXPECT_EQ(realAt(data.bytes, 16), 0.3);
  EXPECT_EQ(realAt(data.bytes, 24), 1.0);
  EXPECT_EQ(realAt(data.bytes, 72), 6.0);
  EXPECT_EQ(realAt(data.bytes, 96), 0.0);
  EXPECT_EQ(realAt(data.bytes, 120), 0.16);
  EXPECT_EQ(intAt(data.bytes, 144), 0);
  EXPECT_EQ(intAt(data.bytes, 148), 1);

  OdAveWoodMaterialImpl other;
  // Zeroes two fields whose defaults equal the values in the block; without this the checks after
  // the read would pass even if nothing had been read.
  other.m_colorA[0] = 0.0;
  other.m_valuesC[1] = 0.0;
  other.readProcedural(data);
  EXPECT_EQ(other.m_colorA[0], 0.6);
  EXPECT_EQ(other.m_valuesC[1], 6.0);
  EXPECT_EQ(other.m_valuesD[2], 0.16);
}

TEST(LegacyMaterials, GraniteAndMarbleBlocks) {
  OdAveGraniteMaterialImpl granite;
  granite.m_colors[3][1] = 0.25;
  granite.m_colorAmounts[2] = 0.5;
  granite.m_valueC = 2.0;
  OdAveProceduralData data;
  granite.writeProcedural(data);
  EXPECT_EQ(data.name, OdString(u"GRANITE"));
  ASSERT_EQ(data.bytes.length(), 200u);
  // A colour takes 24 bytes and its amount the next 8, a stride of 32. Row 3 therefore starts at
  // 96 with its second component at 104, and the amount of row 2 lies at 64 + 24 = 88.
  EXPECT_EQ(realAt(data.bytes, 96 + 8), 0.25);
  EXPECT_EQ(realAt(data.bytes, 64 + 24), 0.5);
  EXPECT_EQ(realAt(data.bytes, 160), 2.0);
  EXPECT_EQ(intAt(data.bytes, 192), 1);
  EXPECT_EQ(intAt(data.bytes, 196), 0);
  OdAveGraniteMaterialImpl readBack;
  readBack.readProcedural(data);
  EXPECT_EQ(readBack.m_colors[3][1], 0.25);
  EXPECT_EQ(readBack.m_colorAmounts[2], 0.5);
  EXPECT_EQ(readBack.m_valueC, 2.0);

  OdAveMarbleMaterialImpl marble;
  marble.m_count = 7;
  marble.m_valueC = 0.75;
  // Writes into the object that still holds the granite block, so the name and the length (200
  // before, 112 now) must both be replaced.
  marble.writeProcedural(data);
  EXPECT_EQ(data.name, OdString(u"MARBLE"));
  ASSERT_EQ(data.bytes.length(), 112u);
  EXPECT_EQ(intAt(data.bytes, 64), 7);
  EXPECT_EQ(realAt(data.bytes, 72), 0.75);
  EXPECT_EQ(intAt(data.bytes, 104), 1);
  OdAveMarbleMaterialImpl marbleBack;
  marbleBack.readProcedural(data);
  EXPECT_EQ(marbleBack.m_count, 7);
  EXPECT_EQ(marbleBack.m_valueC, 0.75);

  // A short block fails with the stream's error.
  data.bytes.resize(100);
  // The full marble block has 112 bytes; cut to 100, it no longer reaches the integer at 104.
  EXPECT_THROW(marbleBack.readProcedural(data), OdError);
}

} // namespace
