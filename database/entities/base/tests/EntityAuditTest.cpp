/*
 * Checks how the audit of an entity's common data finds, reports and repairs bad values, first
 * through a whole entity and then through the free functions for colour indexes, colours and
 * normals. A damaged entity is built by writing its implementation fields directly, the audit runs
 * over it, and the messages, the counters and the fields are compared with what is expected. Fix
 * mode, which is off in a new audit info, decides whether a fault is only reported or also
 * repaired. Messages and counters are checked apart, because one fault may leave two messages and
 * a fault may be counted without any.
 */
#include "database/entities/base/OdDbAuditHelpers.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const OdString& value) {
  return value.ansiChars();
}

// The entries of an audit as "value | validation | action".
std::vector<std::string> entries(const OdTestAuditInfo& audit) {
  std::vector<std::string> lines;
  for (const OdTestAuditInfo::Error& error : audit.m_errors)
    lines.push_back(text(error.value) + " | " + text(error.validation) + " | " +
                    text(error.defaultValue));
  return lines;
}

class EntityAuditTest : public ::testing::Test {
protected:
  // The scope is declared before the drawing, so it is built first and destroyed last; the drawing
  // lives wholly inside it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }

  static void erase(const OdDbObjectId& id) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    object->erase();
  }

  // An entity with a plot-style id that is no entry of the dictionary, colour index 300, scale
  // -2, an erased linetype and an erased layer.
  OdDbObjectId damagedEntity() {
    // Both records must be resident while their ids are assigned, so they are erased only at the
    // end.
    const OdDbObjectId linetype = drawing.addLinetype(u"GONE");
    const OdDbObjectId layer = drawing.addLayer(u"GONE");
    const OdDbObjectId id = drawing.addEntity();
    {
      // The inner block lets go of the entity before its linetype and layer are erased. The fields
      // are written directly, so no setter can refuse or correct a value.
      const OdTestEntityPtr entity = drawing.open(id);
      OdTestEntityImpl* data = impl(entity);
      data->m_plotStyleNameType = OdDb::kPlotStyleNameById;
      data->m_plotStyleNameId = drawing.layerZeroId;
      // The index sits in the low bits of the colour word, which becomes 0xC300012C. 300 lies
      // above the range 1..255 and is not the 256 of ByLayer either.
      data->m_entityColor = OdCmPackedColor(0xC3000000u | 300);
      data->m_linetypeScale = -2.0;
      data->m_linetypeId = linetype;
      data->m_layerId = layer;
    }
    erase(linetype);
    erase(layer);
    return id;
  }
};

TEST_F(EntityAuditTest, FixModeReportsAndRepairsEachField) {
  const OdDbObjectId id = damagedEntity();
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  const OdTestEntityPtr entity = drawing.open(id);
  const std::string handle = text(oddbFormatObjectId(drawing.layerZeroId));
  entity->audit(&audit);
  const std::vector<std::string> lines = entries(audit);
  // Five faults give six messages, since the bad colour is told twice: once by the index check and
  // once as a bare "Color value" line without validation or action. That second line raises no
  // counter. The order of the messages is fixed too, as each is looked up by its position.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "PlotStyleName Id " + handle + " | Invalid | Set to ByLayer");
  EXPECT_EQ(lines[1], "Color index 300 | Not 1..255, ByBlock, or ByLayer | Set to ByLayer");
  EXPECT_EQ(lines[2], "Color value |  | ");
  EXPECT_EQ(lines[3], "LinetypeScale - -2 | Not >0 | Set to 1");
  // rfind with position 0 can match only at the start, so this is a prefix test; the id inside the
  // brackets is left open.
  EXPECT_EQ(lines[4].rfind("LineType Id (", 0), 0u);
  EXPECT_NE(lines[4].find(" | Invalid | Set to default LineType \"ByLayer\""), std::string::npos);
  EXPECT_EQ(lines[5].rfind("Layer Id (", 0), 0u);
  EXPECT_NE(lines[5].find(" | Invalid | Set to default Layer \"0\""), std::string::npos);
  // The colour index counts itself; the entity counts the other four.
  EXPECT_EQ(audit.errorsFound(), 5);
  EXPECT_EQ(audit.errorsFixed(), 5);

  const OdTestEntityImpl* data = impl(entity);
  // The plot style loses its id along with its kind, so no stale reference stays behind the
  // ByLayer setting.
  EXPECT_EQ(data->m_plotStyleNameType, OdDb::kPlotStyleNameByLayer);
  EXPECT_TRUE(data->m_plotStyleNameId.isNull());
  EXPECT_EQ(data->m_entityColor.color(), 0xC0000000u);
  EXPECT_EQ(data->m_linetypeScale, 1.0);
  EXPECT_EQ(data->m_linetypeId, drawing.byLayerId);
  EXPECT_EQ(data->m_layerId, drawing.layerZeroId);
  EXPECT_TRUE(entity->isModified());
}

TEST_F(EntityAuditTest, OutsideFixModeNothingChanges) {
  const OdDbObjectId id = damagedEntity();
  OdTestAuditInfo audit;
  const OdTestEntityPtr entity = drawing.open(id, OdDb::kForRead);
  // Noted before the audit, since the raw damaged values are compared afterwards. Opening for read
  // is enough here, because nothing is written outside fix mode.
  const OdUInt32 color = impl(entity)->m_entityColor.color();
  const OdDbObjectId layer = impl(entity)->m_layerId;
  entity->audit(&audit);
  EXPECT_EQ(audit.m_errors.size(), 6u);
  EXPECT_EQ(audit.errorsFound(), 5);
  EXPECT_EQ(audit.errorsFixed(), 0);
  EXPECT_EQ(impl(entity)->m_entityColor.color(), color);
  EXPECT_EQ(impl(entity)->m_linetypeScale, -2.0);
  EXPECT_EQ(impl(entity)->m_layerId, layer);
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, OdDb::kPlotStyleNameById);
}

// A linetype scale that is no finite number: the setter refuses it, a stored one (as a file may
// give) is repaired.
TEST_F(EntityAuditTest, NonFiniteLinetypeScales) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  for (const double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(value);
    // The audit of the turn before leaves 1.0, so the scale starts again from 2.0; finding 2.0
    // after the refused call shows that the old value was kept.
    entity->setLinetypeScale(2.0);
    EXPECT_EQ(entity->setLinetypeScale(value), eInvalidInput);
    EXPECT_EQ(entity->linetypeScale(), 2.0);
    // Written past the setter, which would refuse it. Comparisons of NaN with a number by < or >
    // are false and infinity is greater than zero, so a plain test for a negative scale would miss
    // both.
    impl(entity)->m_linetypeScale = value;
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    entity->audit(&audit);
    EXPECT_EQ(audit.errorsFixed(), 1);
    EXPECT_EQ(entity->linetypeScale(), 1.0);
  }
}

TEST_F(EntityAuditTest, SoundDataPasses) {
  drawing.setNamedPlotStyles(true);
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setLinetypeScale(0.0);
  // Plot style by id with a null id: the dictionary's default entry.
  drawing.database->getPlotStyleNameDictionaryId(true);
  // Only the kind changes and the id stays null. In the damaged entity the id named a layer, and
  // that was reported.
  impl(entity)->m_plotStyleNameType = OdDb::kPlotStyleNameById;
  entity->setMaterialByName(u"Global");
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  entity->audit(&audit);
  EXPECT_TRUE(audit.m_errors.empty())
      << (audit.m_errors.empty() ? "" : text(audit.m_errors[0].value));
  EXPECT_EQ(audit.errorsFound(), 0);
}

TEST_F(EntityAuditTest, MaterialOutsideTheMaterialDictionaryIsReset) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // A layer is a resident object that can be opened; its id is wrong here only because it is no
  // entry of the material dictionary.
  entity->setMaterialId(drawing.layerZeroId);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  entity->audit(&audit);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(text(audit.m_errors[0].defaultValue), "Set to ByLayer");
  EXPECT_EQ(impl(entity)->materialKind(), OdDbEntityImpl::kMaterialByLayer);
  // For a by-layer entity the id is that of the drawing's ByLayer material, not a null id.
  EXPECT_EQ(entity->materialId(), drawing.database->getMaterialByLayerId());
}

TEST_F(EntityAuditTest, ColourIndexCheckAndColourAudit) {
  struct Row {
    OdInt16 index;
    bool valid;
  };
  for (const bool fix : {false, true}) {
    // 0 (by block) and 256 (by layer) are the two values outside 1..255 that pass; -1 covers the
    // negative side.
    for (const Row& row : {Row{0, true}, Row{256, true}, Row{300, false}, Row{-1, false}}) {
      SCOPED_TRACE(std::to_string(row.index) + (fix ? " fix" : ""));
      OdTestAuditInfo audit;
      audit.setFixMode(fix);
      // The check takes the index by reference and may rewrite it, so each turn works on a copy:
      // 300 comes back as 256 in fix mode and stays 300 outside it.
      OdInt16 index = row.index;
      EXPECT_EQ(oddbAuditColorIndex(index, &audit, &drawing.host), row.valid);
      EXPECT_EQ(audit.errorsFound(), row.valid ? 0 : 1);
      EXPECT_EQ(audit.errorsFixed(), !row.valid && fix ? 1 : 0);
      EXPECT_EQ(index, !row.valid && fix ? 256 : row.index);
      EXPECT_EQ(audit.m_errors.size(), row.valid ? 0u : 1u);
      if (!row.valid) {
        EXPECT_TRUE(audit.m_errors[0].name.isEmpty());
      }
    }
  }
  // Without host services nothing is printed, but the error counts.
  OdTestAuditInfo quiet;
  OdInt16 index = 999;
  EXPECT_FALSE(oddbAuditColorIndex(index, &quiet, nullptr));
  EXPECT_TRUE(quiet.m_errors.empty());
  EXPECT_EQ(quiet.errorsFound(), 1);

  // Colours as a file gives them: the word unchecked.
  struct ColourRow {
    OdUInt32 word;
    bool valid;
  };
  // The top byte tells the kind of colour: 0xC3 holds an index, 0xC2 three components, 0xC0 by
  // layer. Only the first word fails, as it carries index 300.
  const ColourRow colours[] = {{0xC3000000u | 300, false}, {0xC3000000u | 256, true},
                               {0xC3000000u, true},        {0xC300000Cu, true},
                               {0xC2010203u, true},        {0xC0000000u, true}};
  for (const bool fix : {false, true}) {
    for (const ColourRow& row : colours) {
      SCOPED_TRACE(std::to_string(row.word) + (fix ? " fix" : ""));
      // The values are written in the order in which dwgInFullColor reads them, and rewind takes
      // the filer back to the first one.
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
      filer->writeInt16(0);
      filer->writeUInt32(row.word);
      filer->writeUInt8(0);
      filer->rewind();
      OdCmColor color;
      color.dwgInFullColor(filer);
      OdTestAuditInfo audit;
      audit.setFixMode(fix);
      EXPECT_EQ(oddbAuditColor(color, &audit, &drawing.host), row.valid);
      EXPECT_EQ(color.color(), !row.valid && fix ? 0xC0000000u : row.word);
    }
  }
}

TEST_F(EntityAuditTest, NormalsAreMadeUnitOrReplaced) {
  const OdDbObjectId id = drawing.addEntity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    OdGeVector3d normal;
    OdGeVector3d result;
    const char* action; // null: passes silently
  };
  // The length decides the action. A vector 5e-9 off unit length is returned as it came, while a
  // length of 5e-9 counts as zero and gives the Z axis. The huge row has length 5e200, whose
  // square overflows a double, yet it must come out as 3/5 and 4/5. A component that is no finite
  // number gives the Z axis as well.
  const Row rows[] = {
      {"unit", {0, 0, 1}, {0, 0, 1}, nullptr},
      {"nearly unit", {0, 0, 1 + 5e-9}, {0, 0, 1 + 5e-9}, nullptr},
      {"tiny", {0, 0, 5e-9}, {0, 0, 1}, "Set to (0 0 1)"},
      {"zero", {0, 0, 0}, {0, 0, 1}, "Set to (0 0 1)"},
      {"long", {0, 0, 2}, {0, 0, 1}, "Normalized"},
      {"huge", {3e200, 4e200, 0}, {0.6, 0.8, 0}, "Normalized"},
      {"not a number", {nan, 0, 1}, {0, 0, 1}, "Set to (0 0 1)"},
      {"infinite", {0, infinity, 0}, {0, 0, 1}, "Set to (0 0 1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    const OdGeVector3d result = oddbValidateNormal(row.normal, &audit, id);
    EXPECT_NEAR(result.x, row.result.x, 1e-12);
    EXPECT_NEAR(result.y, row.result.y, 1e-12);
    EXPECT_NEAR(result.z, row.result.z, 1e-12);
    ASSERT_EQ(audit.m_errors.size(), row.action ? 1u : 0u);
    if (row.action) {
      EXPECT_EQ(text(audit.m_errors[0].validation), "Invalid");
      EXPECT_EQ(text(audit.m_errors[0].defaultValue), row.action);
      EXPECT_EQ(audit.errorsFound(), 1);
      EXPECT_EQ(audit.errorsFixed(), 1);
    }
    // Without an object id the result is the same and nothing is reported.
    OdTestAuditInfo silent;
    const OdGeVector3d same = oddbValidateNormal(row.normal, &silent, OdDbObjectId());
    EXPECT_NEAR(same.z, row.result.z, 1e-12);
    EXPECT_TRUE(silent.m_errors.empty());
    EXPECT_EQ(silent.errorsFound(), 0);
  }

  // With fix mode off the fault is still reported, and the message quotes the vector as it was
  // passed in, not the result.
  OdTestAuditInfo audit;
  oddbValidateNormal(OdGeVector3d(0, 0, 2), &audit, id);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(text(audit.m_errors[0].value), "Normal direction (0 0 2)");
  EXPECT_EQ(audit.errorsFixed(), 0);

  // Without an audit info the object's host gets a warning.
  drawing.host.m_warnings.clear();
  oddbValidateNormal(OdGeVector3d(0, 0, 2), nullptr, id);
  ASSERT_EQ(drawing.host.m_warnings.size(), 1u);
  EXPECT_NE(text(drawing.host.m_warnings[0]).find(":\nNormal direction (0 0 2)"),
            std::string::npos);
}

} // namespace
