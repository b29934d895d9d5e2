// The file record of a material the drawing makes (the default ones): every field a reader of
// the release expects, in DWG and DXF.

#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class MaterialFilingTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  static OdDbMaterialPtr material(const OdString& name) {
    const OdDbMaterialPtr material = OdDbMaterial::createObject();
    material->setName(name);
    return material;
  }
};

// The values from the material's name on.
std::vector<OdTestFilerValue> recordFromName(const OdTestDwgFiler* filer, const OdString& name) {
  const std::vector<OdTestFilerValue>& values = filer->values();
  const auto first = std::find_if(values.begin(), values.end(), [&](const OdTestFilerValue& v) {
    return v.kind == OdTestFilerValueKind::String && v.text == name;
  });
  return std::vector<OdTestFilerValue>(first, values.end());
}

// Name, description, three colours (method and factor: not the material's own, so no colour
// word), six maps (blend factor, projection, tiling, auto-transform, 16 reals of the transform,
// source, and the file name of an image-file map; the refraction map has no source) and three
// reals; after 2004 three reals and three integers more.
TEST_F(MaterialFilingTest, DwgRecordHoldsEveryField) {
  const OdDbMaterialPtr global = material(u"Global");
  for (const auto& [version, extended] :
       {std::pair{OdDb::kAC1015, false}, std::pair{OdDb::kAC1018, false},
        std::pair{OdDb::kAC1024, true}}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version);
    global->writeDwgFields(filer.get());
    const std::vector<OdTestFilerValue> record = recordFromName(filer.get(), u"Global");
    ASSERT_EQ(record.size(), 142u + (extended ? 6u : 0u));
    EXPECT_EQ(record[1].kind, OdTestFilerValueKind::String);
    EXPECT_TRUE(record[1].text.isEmpty());
    // Six identity transforms, one in each map.
    int identities = 0;
    for (std::size_t i = 0; i + 16 <= record.size(); ++i) {
      bool identity = true;
      for (int k = 0; k < 16 && identity; ++k) {
        identity = record[i + k].kind == OdTestFilerValueKind::Double &&
                   record[i + k].reals[0] == (k % 5 == 0 ? 1.0 : 0.0);
      }
      identities += identity ? 1 : 0;
    }
    EXPECT_EQ(identities, 6);
    if (extended) {
      const std::size_t tail = record.size() - 3;
      EXPECT_EQ(record[tail].kind, OdTestFilerValueKind::Int32);
      EXPECT_EQ(record[tail].integer, 0);
      EXPECT_EQ(record[tail + 1].integer, 127);
      EXPECT_EQ(record[tail + 2].integer, 0);
    }
  }
  // Copies and undo carry the whole record: the V tiling of each map, the values after 2004 and
  // the eleven advanced values.
  const OdTestDwgFilerPtr copy = OdTestDwgFiler::create(OdDb::kCopyFiler);
  global->writeDwgFields(copy.get());
  EXPECT_EQ(recordFromName(copy.get(), u"Global").size(), 142u + 6u + 6u + 11u);
}

// A DXF file leaves out the defaults: the name, and after 2004 the diffuse map's source and the
// second extended integer, which a file's default (0) does not match.
TEST_F(MaterialFilingTest, DxfGroupsLeaveOutTheDefaults) {
  const OdDbMaterialPtr byLayer = material(u"ByLayer");
  struct Case {
    OdDb::DwgVersion version;
    std::vector<int> codes;
  };
  for (const Case& row : {Case{OdDb::kAC1018, {100, 1}}, Case{OdDb::kAC1027, {100, 1, 72, 94}}}) {
    SCOPED_TRACE(int(row.version));
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, row.version);
    byLayer->writeDxfFields(filer.get());
    const std::vector<OdTestFilerValue>& items = filer->items();
    const auto marker = std::find_if(items.begin(), items.end(), [](const OdTestFilerValue& item) {
      return item.groupCode == 100 && item.text == OdString(u"AcDbMaterial");
    });
    ASSERT_NE(marker, items.end());
    std::vector<int> codes;
    for (auto it = marker; it != items.end(); ++it)
      codes.push_back(it->groupCode);
    EXPECT_EQ(codes, row.codes);
    EXPECT_EQ(marker[1].text, OdString(u"ByLayer"));
    if (row.codes.size() == 4) {
      EXPECT_EQ(marker[2].integer, 1);
      EXPECT_EQ(marker[3].integer, 127);
    }
  }
}

} // namespace
