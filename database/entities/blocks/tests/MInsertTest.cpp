/*
 * Tests how an array insert of a block is drawn, audited, transformed, refused for explode, and
 * carried through DXF, R12 DXF and DWG filers. Each test gets its own drawing with the one-line
 * block, appends a fresh array to model space and sets just the properties it needs. Drawing is
 * checked through the transforms a recorder collects. Filing is checked by looking at the groups
 * or value kinds in the stream, then rewinding it and reading it into a second array.
 */
#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Array inserts of a block "B" holding a line (0,0,0)-(1,0,0).
class MInsertTest : public ::testing::Test {
protected:
  // googletest constructs the fixture anew for each test, so changes to the block or the drawing
  // never reach another test. Only the end point is set, as the line's start stays at the origin.
  MInsertTest() {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    block->appendEntity(line.get());
  }

  // Appends the array to model space before pointing it at the block. Counts and spacings are left
  // as created, which the audit test relies on.
  OdDbMInsertBlockPtr insert() {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    space->appendEntity(array.get());
    array->setBlockTableRecord(blockId);
    return array;
  }

  // The origins of the elements drawn: each draws the block, which draws its line.
  static std::vector<OdGePoint3d> elementOrigins(const OdTestGiRecorder& recorder) {
    std::vector<OdGePoint3d> origins;
    const std::vector<OdGeMatrix3d>& draws = recorder.drawTransforms();
    // Two transforms are recorded per element, the block's and then its line's, so the even
    // indexes hold the elements. Six elements give 12 transforms, read at 0, 2, 4, 6, 8 and 10.
    for (std::size_t i = 0; i < draws.size(); i += 2)
      origins.push_back(OdGePoint3d(OdGePoint3d::kOrigin).transformBy(draws[i]));
    return origins;
  }

  // Members are built in this order and destroyed in reverse, so the scope outlives the database.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId blockId;
};

// Zero counts are what a new array holds, and it still draws one element at its position. Drawing
// comes before the audit, which changes both counts to 1 and would hide that case.
TEST_F(MInsertTest, NewArrayDrawsOneElementAndAuditSetsItsCounts) {
  const OdDbMInsertBlockPtr array = insert();
  array->setPosition(OdGePoint3d(5, 5, 0));
  EXPECT_EQ(array->rows(), 0);
  EXPECT_EQ(array->columns(), 0);
  OdTestGiRecorder recorder(drawing.database.get());
  recorder.draw(array.get());
  EXPECT_EQ(elementOrigins(recorder), (std::vector<OdGePoint3d>{{5, 5, 0}}));

  OdTestAuditInfo audit;
  audit.setFixMode(true);
  array->audit(&audit);
  // Stops the test here on a wrong count, since the next lines index both entries. Rows are
  // reported before columns.
  ASSERT_EQ(audit.m_errors.size(), 2u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Number of rows (0)"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Not >0"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to 1"));
  EXPECT_EQ(audit.m_errors[1].value, OdString(u"Number of columns (0)"));
  EXPECT_EQ(audit.errorsFixed(), 2);
  EXPECT_EQ(array->rows(), 1);
  EXPECT_EQ(array->columns(), 1);
}

TEST_F(MInsertTest, ElementsStepByTheSpacingsInTheDrawing) {
  const OdDbMInsertBlockPtr array = insert();
  array->setPosition(OdGePoint3d(100, 0, 0));
  array->setScaleFactors(OdGeScale3d(2, 2, 2));
  array->setRows(2);
  array->setColumns(3);
  array->setColumnSpacing(10);
  array->setRowSpacing(20);
  OdTestGiRecorder recorder(drawing.database.get());
  // Elements come row by row with the column changing fastest, so the fourth origin is the first
  // of the second row, (100, 20, 0).
  recorder.draw(array.get());
  // Block steps of 5 and 10, scaled by 2 by the block transform.
  const std::vector<OdGePoint3d> expected = {{100, 0, 0},  {110, 0, 0},  {120, 0, 0},
                                             {100, 20, 0}, {110, 20, 0}, {120, 20, 0}};
  const std::vector<OdGePoint3d> origins = elementOrigins(recorder);
  ASSERT_EQ(origins.size(), expected.size());
  for (std::size_t i = 0; i < origins.size(); ++i)
    EXPECT_TRUE(origins[i].isEqualTo(expected[i])) << i;
}

// A uniform scale of 2 takes the spacings from 3 and 4 to 6 and 8 and the scale factor to 2. The
// non-uniform scale must be refused without a partial change: the row spacing stays 8 instead of
// becoming 24.
TEST_F(MInsertTest, TransformScalesTheSpacingsAndExplodeIsRefused) {
  const OdDbMInsertBlockPtr array = insert();
  array->setColumnSpacing(3);
  array->setRowSpacing(4);
  ASSERT_EQ(array->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(array->columnSpacing(), 6);
  EXPECT_EQ(array->rowSpacing(), 8);
  EXPECT_EQ(array->scaleFactors().sx, 2);
  EXPECT_EQ(array->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 3, 1))),
            eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(array->rowSpacing(), 8);

  OdRxObjectPtrArray pieces;
  // The two explode calls refuse with different codes, and the first must leave the output array
  // empty.
  EXPECT_EQ(array->explode(pieces), eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_EQ(array->explodeToBlock(nullptr), eCanNotExplodeEntity);
}

TEST_F(MInsertTest, DxfGroupsAndRoundTrip) {
  const OdDbMInsertBlockPtr array = insert();
  array->setRows(1);
  array->setColumns(1);
  array->setRotation(0.5);
  array->setScaleFactors(OdGeScale3d(1, 1, 2));
  // One case per group order: the version to write and the codes expected from it.
  struct Row {
    OdDb::DwgVersion version;
    std::vector<int> groups; // after the subclass marker
  };
  // Counts of 1 are still written as 70 and 71, while the zero spacings, 44 and 45, are left out.
  // Of the scale factors only z differs from 1, so 43 appears without 41 and 42.
  const Row rows[] = {
      {OdDb::kAC1015, {2, 10, 43, 50, 70, 71}},
      {OdDb::DwgVersion(16), {2, 10, 50, 43, 70, 71}}, // rotation before 43 below AC1010
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, row.version, drawing.database);
    array->writeDxfFields(filer.get());
    const std::vector<int> codes = filer->groupCodes();
    const auto marker = std::find(codes.begin(), codes.end(), 100);
    // The first 100 belongs to a base class, so the search resumes after it to reach the array's
    // own marker.
    const auto own = std::find(marker + 1, codes.end(), 100);
    ASSERT_NE(own, codes.end());
    EXPECT_EQ(std::vector<int>(own + 1, codes.end()), row.groups);
  }

  // Rows, columns and both spacings now differ from each other, so a swapped pair would show up on
  // reading. The negative spacing must keep its sign. Rotation 0.5 and z scale 2 remain from
  // above.
  array->setRows(2);
  array->setColumns(4);
  array->setRowSpacing(7);
  array->setColumnSpacing(-3);
  array->setPosition(OdGePoint3d(1, 2, 3));
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  array->writeDxfFields(filer.get());
  filer->rewind();
  const OdDbMInsertBlockPtr copy = OdDbMInsertBlock::createObject();
  drawing.database->addObject(copy.get(), drawing.modelSpaceId);
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  // Group 2 must lead back to the very record created by the fixture.
  EXPECT_EQ(copy->blockTableRecord(), blockId);
  EXPECT_EQ(copy->rows(), 2);
  EXPECT_EQ(copy->columns(), 4);
  EXPECT_EQ(copy->rowSpacing(), 7);
  EXPECT_EQ(copy->columnSpacing(), -3);
  EXPECT_EQ(copy->position(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->rotation(), 0.5);
  EXPECT_EQ(copy->scaleFactors().sz, 2);
}

// Writing to R12 drops the array groups, yet reading accepts them, so an array does not survive a
// round trip through this format.
TEST_F(MInsertTest, R12CarriesASingleInsertAndReadsTheArray) {
  const OdDbMInsertBlockPtr array = insert();
  array->setRows(2);
  array->setColumns(3);
  array->setColumnSpacing(4);
  const OdTestDxfFilerPtr written =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  array->writeDxfFieldsR12(written.get());
  const std::vector<int> codes = written->groupCodes();
  // Both counts and the column spacing were set above, so their absence is not due to default
  // values being skipped.
  for (const int code : {70, 71, 44, 45})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;

  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  // The input is built by hand because the R12 writer gives no array groups. Here 70 is the column
  // count, 71 the row count, 44 the column spacing and 45 the row spacing.
  filer->writeString(2, u"B");
  filer->writeDouble(10, 1.0);
  filer->writeDouble(20, 2.0);
  filer->writeInt16(70, 3);
  filer->writeInt16(71, 2);
  filer->writeDouble(44, 1.5);
  filer->writeDouble(45, 2.5);
  filer->rewind();
  const OdDbMInsertBlockPtr read = OdDbMInsertBlock::createObject();
  drawing.database->addObject(read.get(), drawing.modelSpaceId);
  ASSERT_EQ(read->readDxfFieldsR12(filer.get()), eOk);
  EXPECT_EQ(read->columns(), 3);
  EXPECT_EQ(read->rows(), 2);
  EXPECT_EQ(read->columnSpacing(), 1.5);
  EXPECT_EQ(read->rowSpacing(), 2.5);
}

TEST_F(MInsertTest, DwgArrayFieldsFollowTheReference) {
  const OdDbMInsertBlockPtr array = insert();
  array->setRows(3);
  array->setColumns(2);
  array->setRowSpacing(1.5);
  array->setColumnSpacing(2.5);
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1027}) {
    SCOPED_TRACE(version);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, version, drawing.database);
    array->writeDwgFields(filer.get());
    const std::vector<OdTestFilerValueKind> kinds = filer->kinds();
    using Kind = OdTestFilerValueKind;
    // Only the last four values are compared, so the check does not depend on what the reference
    // writes before them. Kinds alone cannot tell rows from columns; the distinct values read back
    // below do that.
    EXPECT_EQ(std::vector<Kind>(kinds.end() - 4, kinds.end()),
              (std::vector<Kind>{Kind::Int16, Kind::Int16, Kind::Double, Kind::Double}));
    filer->rewind();
    const OdDbMInsertBlockPtr copy = OdDbMInsertBlock::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(copy->rows(), 3);
    EXPECT_EQ(copy->columns(), 2);
    EXPECT_EQ(copy->rowSpacing(), 1.5);
    EXPECT_EQ(copy->columnSpacing(), 2.5);
  }
}

} // namespace
