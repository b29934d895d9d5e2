// The kind readers on records built byte by byte: the class an INSERT's option bits choose, and
// the forms of older releases (a one-byte linetype, the 3DLINE of version codes 10 and 11).

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace r12_test;

Bytes doubles(std::initializer_list<double> values) {
  Bytes bytes;
  for (const double value : values) {
    bytes.resize(bytes.size() + 8);
    putDouble(bytes, bytes.size() - 8, value);
  }
  return bytes;
}

Bytes shorts(std::initializer_list<OdUInt16> values) {
  Bytes bytes;
  for (const OdUInt16 value : values)
    appendShort(bytes, value);
  return bytes;
}

std::vector<OdDbEntityPtr> modelSpaceEntities(OdDbDatabase* database) {
  std::vector<OdDbEntityPtr> entities;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    entities.push_back(OdDbEntity::cast(it->objectId().openObjectOrNull()));
  return entities;
}

// Option 0x100 alone (the normal) leaves an INSERT a block reference; the row and column bits
// make it an array.
TEST(R12Entities, InsertKindsFromOptionBits) {
  FileIoEngineScope scope;
  R12File file;
  file.addRecord(3, 0, "0");
  file.addRecord(1, 0, "B", {0, 0, 0, 0x40});
  Bytes block = file.entity(12, doubles({0, 0}));
  append(block, file.entity(1, doubles({0, 0, 1, 1}), 0, 0, 0x04));
  append(block, file.entity(13));
  file.m_blocks.push_back(block);
  Bytes body = shorts({0});
  append(body, doubles({1, 2, 0, 0, -1}));
  append(file.m_entities, file.entity(14, body, 0, 0x100));
  body = shorts({0});
  append(body, doubles({5, 5}));
  append(body, shorts({3, 2}));
  append(file.m_entities, file.entity(14, body, 0, 0x10 | 0x20));

  const OdDbDatabasePtr db = scope.host().readDrawingStream(memoryStream(file.build()).get());
  const std::vector<OdDbEntityPtr> entities = modelSpaceEntities(db);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]->getRxClass(), OdDbBlockReference::classDescriptor());
  EXPECT_EQ(OdDbBlockReference::cast(entities[0])->normal(), OdGeVector3d(0, 0, -1));
  const OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(entities[1]);
  ASSERT_FALSE(array.isNull());
  EXPECT_EQ(array->columns(), 3);
  EXPECT_EQ(array->rows(), 2);
  EXPECT_EQ(OdDbBlockTableRecord::cast(array->blockTableRecord().openObjectOrNull())->getName(),
            OdString(u"B"));
}

// Version code 11 (AC1004): the linetype is one byte, the elevation follows flag 0x04 for every
// kind, and a 3DLINE carries each z only under its option bit (else the elevation).
TEST(R12Entities, OldReleaseForms) {
  FileIoEngineScope scope;
  R12File file(11);
  file.addRecord(3, 0, "0");
  file.addRecord(2, 0, "DASHED");
  Bytes body = {0};
  append(body, doubles({2.5, 1, 2, 7, 3, 4}));
  append(file.m_entities, file.entity(21, body, 0, 0x01, 0x02 | 0x04));

  const OdDbDatabasePtr db = scope.host().readDrawingStream(memoryStream(file.build()).get());
  const std::vector<OdDbEntityPtr> entities = modelSpaceEntities(db);
  ASSERT_EQ(entities.size(), 1u);
  const OdDbLinePtr line = OdDbLine::cast(entities[0]);
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 2, 7));
  EXPECT_EQ(line->endPoint(), OdGePoint3d(3, 4, 2.5));
  EXPECT_EQ(line->linetype(), OdString(u"DASHED"));
}

} // namespace

namespace {

// The INSERT fields under option bits 0-3 in file order: x scale, y scale, rotation, z scale;
// out-of-range factors become 1.0.
TEST(R12InsertDimensionFields, InsertFieldsAndScaleCheck) {
  struct Case {
    OdUInt16 options;
    std::initializer_list<double> values; // after the position
    OdGeScale3d scale;
    double rotation;
  };
  const Case cases[] = {
      {0x00, {}, {1, 1, 1}, 0.0},
      {0x0F, {2, 3, 0.5, 4}, {2, 3, 4}, 0.5},
      {0x0C, {0.25, 5}, {1, 1, 5}, 0.25},
      {0x01, {0}, {1, 1, 1}, 0.0},
      {0x0B, {1e-16, 2e99, -7}, {1, 1, -7}, 0.0},
  };
  for (const Case& c : cases) {
    FileIoEngineScope scope;
    R12File file;
    file.addRecord(1, 0, "B", {0, 0, 0, 0x40});
    Bytes block = file.entity(12, doubles({0, 0}));
    append(block, file.entity(13));
    file.m_blocks.push_back(block);
    Bytes body = shorts({0});
    append(body, doubles({1, 2}));
    append(body, doubles(c.values));
    append(file.m_entities, file.entity(14, body, 0, c.options));

    const OdDbDatabasePtr db = scope.host().readDrawingStream(memoryStream(file.build()).get());
    const std::vector<OdDbEntityPtr> entities = modelSpaceEntities(db);
    ASSERT_EQ(entities.size(), 1u) << c.options;
    const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entities[0]);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(reference->position(), OdGePoint3d(1, 2, 0)) << c.options;
    EXPECT_EQ(reference->scaleFactors().sx, c.scale.sx) << c.options;
    EXPECT_EQ(reference->scaleFactors().sy, c.scale.sy) << c.options;
    EXPECT_EQ(reference->scaleFactors().sz, c.scale.sz) << c.options;
    EXPECT_EQ(reference->rotation(), c.rotation) << c.options;
  }
}

} // namespace
