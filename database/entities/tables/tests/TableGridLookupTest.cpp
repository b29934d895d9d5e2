// The entity grid's property values (cell override, table-level override for the row kind, table
// style) and merged ranges; the content's merged spans, sub-selection, picking and corners.

#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace table_test;

// Fixture whose table has its cells filled directly in the implementation object, four rows by two
// columns, with a table style that is stored in the drawing and bound by id.
class EntityGridLookup : public ::testing::Test {
protected:
  EntityGridLookup() : table(OdDbTable::createObject()) {
    styleId =
        OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    impl()->m_tableStyleId = styleId;
    // The two counts and the size of the cell array are set separately here and have to agree,
    // since nothing else keeps them in step.
    impl()->m_rowCount = 4;
    impl()->m_columnCount = 2;
    impl()->m_cells.clear();
    impl()->m_cells.resize(4);
    for (OdArray<OdTableEntityCell>& row : impl()->m_cells)
      row.resize(2);
  }
  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  // Throws if the style cannot be opened. The tests take a new pointer in each statement, so write
  // access is not carried from one step to the next.
  OdDbTableStylePtr style() const {
    return OdDbTableStyle::cast(styleId.openObjectOrThrow(OdDb::kForWrite).get());
  }
  OdTableEntityCell& cell(OdInt32 row, OdInt32 column) {
    return impl()->m_cells.at(OdUInt32(row)).at(OdUInt32(column));
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  // Declared after the scopes and the drawing, so it is created once they exist and released
  // before they go.
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

class TableMergeHitTest : public EntityGridLookup {
protected:
  // A table of the size in the content, rows 1 high and columns 2 wide, at (10, 20, 0).
  void sized(OdInt32 rows, OdInt32 columns) {
    table->setSize(rows, columns);
    table->setRowHeight(1.0);
    table->setColumnWidth(2.0);
    // Row r then starts at y = 20 - r and column c at x = 10 + 2c, which is where the expected
    // corners and picks below come from.
    table->setPosition(OdGePoint3d(10.0, 20.0, 0.0));
  }
};

TEST_F(EntityGridLookup, OverridesWinOverTheRowKindAndTheStyle) {
  style()->setTextHeight(0.25, kOdTableRowData);
  // Row 2 is used throughout because it stays a data row in each of the title and header settings
  // tried in the next test.
  style()->setAlignment(5, kOdTableRowData);
  // No override: the style's value for the row kind.
  EXPECT_EQ(impl()->cellTextHeight(2, 0), 0.25);
  EXPECT_EQ(impl()->cellAlignment(2, 0), 5);
  // Outside the grid: the row kind's value, without failing.
  EXPECT_EQ(impl()->cellAlignment(2, 99), 5);
  EXPECT_EQ(impl()->cellAlignment(-1, 0), 5);

  // Two entries past the title's is the text height of data rows. It lies between the style and
  // the cell: 0.5 replaces the style's 0.25 until the cell brings its own 0.7.
  setPropertyOverride(impl()->m_overrideValues, kOdTablePropTitleTextHeight + 2,
                      OdTableVariant(0.5));
  EXPECT_EQ(impl()->cellTextHeight(2, 0), 0.5);
  EXPECT_EQ(impl()->rowTextHeight(kOdTableRowData), 0.5);
  setPropertyOverride(cell(2, 0).overrides, kOdTablePropCellTextHeight, OdTableVariant(0.7));
  EXPECT_EQ(impl()->cellTextHeight(2, 0), 0.7);
  // A block cell's own text height is not asked.
  cell(2, 1).cellKind = kOdTableCellKindBlock;
  setPropertyOverride(cell(2, 1).overrides, kOdTablePropCellTextHeight, OdTableVariant(0.9));
  EXPECT_EQ(impl()->cellTextHeight(2, 1), 0.5);
  // Alignment differs from text height here: a block cell's own value is used, so 7 wins over the
  // style's 5.
  setPropertyOverride(cell(2, 1).overrides, kOdTablePropCellAlignment, OdTableVariant(OdInt16(7)));
  EXPECT_EQ(impl()->cellAlignment(2, 1), 7);

  // Grid visibility: a stored "shown" reads 0, "hidden" 1.
  const OdInt32 bottomOfData = oddbTableGridProperty(kOdTablePropGridVisibility, 2, 2);
  setPropertyOverride(impl()->m_overrideValues, bottomOfData, OdTableVariant(true));
  EXPECT_EQ(impl()->rowGridVisibility(4, kOdTableRowData), 0);
  setPropertyOverride(impl()->m_overrideValues, bottomOfData, OdTableVariant(false));
  EXPECT_EQ(impl()->rowGridVisibility(4, kOdTableRowData), 1);
  // Another row kind is the style's answer.
  EXPECT_EQ(impl()->rowGridVisibility(4, 0), style()->gridVisibility(4, 0));

  OdArray<OdInt32> properties;
  // The 999 shows that the list is replaced and not added to. Two entries come back, the text
  // height and the grid visibility; setting the visibility twice left one entry.
  properties.append(999);
  EXPECT_TRUE(impl()->overrideProperties(properties));
  EXPECT_EQ(properties.length(), 2u);
  EXPECT_EQ(properties[0], kOdTablePropTitleTextHeight + 2);
}

TEST_F(EntityGridLookup, RowKindsFollowTheTitleAndHeaderSettings) {
  style()->suppressTitleRow(false);
  style()->suppressHeaderRow(false);
  struct Case {
    // Null means that the table has no title entry and the style decides. headerEntry likewise
    // tells only whether an entry exists, not what it holds.
    const OdTableVariant* title;
    bool headerEntry;
    std::vector<OdInt32> kinds;
  };
  const OdTableVariant yes(true);
  const OdTableVariant no(false);
  // In the second case the header entry holds false, yet it turns the style's false around, so the
  // header row goes and row 1 is data. In the third the title is suppressed, so the header moves
  // up to row 0.
  const Case cases[] = {
      {nullptr, false, {kOdTableRowTitle, kOdTableRowHeader, kOdTableRowData}},
      {&no, true, {kOdTableRowTitle, kOdTableRowData, kOdTableRowData}},
      {&yes, false, {kOdTableRowHeader, kOdTableRowData, kOdTableRowData}},
      {&yes, true, {kOdTableRowData, kOdTableRowData, kOdTableRowData}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(std::to_string(entry.title != nullptr) + std::to_string(entry.headerEntry));
    // Entries of the previous case would otherwise still count in this one.
    impl()->m_overrideValues.clear();
    if (entry.title)
      setPropertyOverride(impl()->m_overrideValues, kOdTablePropTitleSuppressed, *entry.title);
    // The entry negates the style's setting whatever it holds.
    if (entry.headerEntry)
      setPropertyOverride(impl()->m_overrideValues, kOdTablePropHeaderSuppressed,
                          OdTableVariant(false));
    std::vector<OdInt32> kinds;
    for (OdInt32 row = 0; row < 3; ++row)
      kinds.push_back(impl()->legacyRowKind(row));
    EXPECT_EQ(kinds, entry.kinds);
  }
  EXPECT_EQ(impl()->legacyRowKind(-1), kOdTableRowData);
}

TEST_F(EntityGridLookup, MergedRangesOfTheGridFindTheirAnchor) {
  // Rows 1 to 3, columns 0 to 1, anchored at (1, 0).
  cell(1, 0).mergeHeight = 3;
  cell(1, 0).mergeWidth = 2;
  // The anchor alone holds the size of the range. The other cells carry just a mark, so the search
  // has to work its way back from them to the anchor.
  for (OdInt32 row = 1; row <= 3; ++row) {
    for (OdInt32 column = 0; column <= 1; ++column) {
      if (row != 1 || column != 0)
        cell(row, column).isMerged = 1;
    }
  }
  // The anchor, the opposite corner and a cell below the anchor must all give the same range.
  for (const auto& [row, column] : {std::pair{1, 0}, std::pair{3, 1}, std::pair{2, 0}}) {
    OdInt32 top = -1, bottom = -1, left = -1, right = -1;
    EXPECT_TRUE(impl()->findMergedRange(row, column, top, bottom, left, right));
    EXPECT_EQ(std::vector<OdInt32>({top, bottom, left, right}), std::vector<OdInt32>({1, 3, 0, 1}));
  }
  OdInt32 top = -1, bottom = -1, left = -1, right = -1;
  // A cell outside the merge gives false and leaves the outputs as they were, which the -1 in top
  // shows.
  EXPECT_FALSE(impl()->findMergedRange(0, 1, top, bottom, left, right));
  EXPECT_EQ(top, -1);
  // The rows are 0 to 3, so 4 is the first one outside. Unlike cellAlignment, which answers for
  // such cells, this search throws.
  EXPECT_EQ(odTestCodeOf([&] { impl()->findMergedRange(4, 0, top, bottom, left, right); }),
            eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->findMergedRange(0, -1, top, bottom, left, right); }),
            eInvalidInput);
}

TEST_F(TableMergeHitTest, SpansOfMergedRanges) {
  sized(6, 4);
  // The arguments are first and last row, then first and last column, both ends included: three
  // rows by two columns.
  table->mergeCells(2, 4, 1, 2);
  struct Case {
    OdInt32 row, column;
    OdUInt32 rows, columns;
    bool covered;
  };
  // The top left cell reports the whole span, covered cells report 0 by 0, and a cell outside the
  // merge counts as 1 by 1.
  for (const Case& entry : {Case{2, 1, 3, 2, false}, Case{3, 2, 0, 0, true}, Case{4, 1, 0, 0, true},
                            Case{0, 0, 1, 1, false}}) {
    SCOPED_TRACE(std::to_string(entry.row) + "," + std::to_string(entry.column));
    EXPECT_EQ(table->mergedRowSpan(entry.row, entry.column), entry.rows);
    EXPECT_EQ(table->mergedColumnSpan(entry.row, entry.column), entry.columns);
    EXPECT_EQ(table->isCoveredByMerge(entry.row, entry.column), entry.covered);
  }
  // The merged range's corners in the world.
  OdGePoint3dArray corners;
  table->cellCornerPoints(2, 1, true, corners);
  ASSERT_EQ(corners.length(), 4u);
  // Column 1 starts at 10 + 2 = 12 and row 2 at 20 - 2 = 18. Two columns and three rows further
  // on, the opposite corner is at 16 and 15.
  EXPECT_TRUE(corners[0].isEqualTo(OdGePoint3d(12.0, 18.0, 0.0)));
  EXPECT_TRUE(corners[3].isEqualTo(OdGePoint3d(16.0, 15.0, 0.0)));
  EXPECT_EQ(odTestCodeOf([&] { table->cellCornerPoints(6, 0, true, corners); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { table->cellAttachmentPoint(0, -1); }), eInvalidInput);
}

TEST_F(TableMergeHitTest, MergeBlocksEndWhereTheirChainEnds) {
  sized(5, 3);
  table->mergeCells(0, 1, 0, 0);
  table->mergeCells(1, 3, 1, 1);
  // Row 0 shares a range with row 1, and row 1 starts the range that runs to row 3, so the block
  // ends at 3. Row 4 is in no range and ends at itself.
  EXPECT_EQ(OdDbTableImpl::mergeBlockEndRow(table, 0), 3);
  EXPECT_EQ(OdDbTableImpl::mergeBlockEndRow(table, 4), 4);

  // Staggered ranges: every row starts a range of three rows in some column. The chain from row
  // 0 reaches the last row, found in one pass over the rows (a search that recursed into every
  // row a range covers would not end in any useful time).
  const OdDbTablePtr staggered = OdDbTable::createObject();
  staggered->setSize(90, 3);
  // The next range in the same column starts three rows later, so ranges in one column touch but
  // never overlap.
  for (OdInt32 row = 0; row + 2 < 90; ++row)
    staggered->mergeCells(row, row + 2, row % 3, row % 3);
  EXPECT_EQ(OdDbTableImpl::mergeBlockEndRow(staggered, 0), 89);
  EXPECT_EQ(OdDbTableImpl::mergeBlockEndRow(staggered, 87), 89);
  // The last range starts at row 87. Row 88 starts none, so the answer is the row itself although
  // ranges from above cover it.
  EXPECT_EQ(OdDbTableImpl::mergeBlockEndRow(staggered, 88), 88);
}

TEST_F(TableMergeHitTest, SubSelectionGrowsToMergedRanges) {
  sized(6, 4);
  // Both pairs are given in reverse, rows 4 and 1 and columns 3 and 0, and come back sorted as 1
  // to 4 and 0 to 3.
  EXPECT_EQ(table->setSubSelection(4, 1, 3, 0), eOk);
  OdInt32 minRow = 0, maxRow = 0, minColumn = 0, maxColumn = 0;
  ASSERT_EQ(table->getSubSelection(minRow, maxRow, minColumn, maxColumn), eOk);
  EXPECT_EQ(std::vector<OdInt32>({minRow, maxRow, minColumn, maxColumn}),
            std::vector<OdInt32>({1, 4, 0, 3}));
  table->mergeCells(0, 1, 0, 0);
  table->mergeCells(4, 5, 3, 3);
  // The same selection now cuts through both merges: row 1 belongs to rows 0 to 1 and row 4 to
  // rows 4 to 5, so the rows grow to 0 to 5.
  EXPECT_EQ(table->setSubSelection(4, 1, 3, 0), eOk);
  table->getSubSelection(minRow, maxRow, minColumn, maxColumn);
  EXPECT_EQ(std::vector<OdInt32>({minRow, maxRow, minColumn, maxColumn}),
            std::vector<OdInt32>({0, 5, 0, 3}));
  for (const auto& [row, column] : {std::pair{6, 0}, std::pair{0, 4}, std::pair{-1, 0}}) {
    // Row 6 and column 4 are each one past the end. After a refused call the earlier selection can
    // still be read, with its first row at 0.
    EXPECT_EQ(table->setSubSelection(row, 0, column, 0), eInvalidInput);
    table->getSubSelection(minRow, maxRow, minColumn, maxColumn);
    EXPECT_EQ(minRow, 0);
  }
}

TEST_F(TableMergeHitTest, PicksFallInTheCellBeforeTheNextBoundary) {
  sized(3, 3);
  table->mergeCells(1, 2, 1, 2);
  const OdGeVector3d down(0.0, 0.0, -1.0);
  struct Case {
    OdGePoint3d point;
    bool hit;
    OdInt32 row, column;
  };
  // Rows run down from y 20, columns right from x 10.
  for (const Case& entry :
       {Case{{10.5, 19.5, 7.0}, true, 0, 0}, Case{{13.0, 19.0, 0.0}, true, 1, 1},
        Case{{15.0, 17.5, 0.0}, true, 1, 1}, Case{{16.5, 19.5, 0.0}, false, 0, -1},
        Case{{9.0, 19.5, 0.0}, false, 0, -1}}) {
    SCOPED_TRACE(std::to_string(entry.point.x) + "," + std::to_string(entry.point.y));
    // The 99 tells whether the outputs were written. A pick beside the table fails but still
    // writes row 0 and column -1, whereas a view direction along the plane leaves both alone.
    OdInt32 row = 99, column = 99;
    // y = 19 lies exactly on the boundary and counts as row 1. The point (15, 17.5) falls in row 2
    // and column 2, which are merged, so the anchor (1, 1) is reported.
    EXPECT_EQ(table->hitTest(entry.point, down, 0.1, 0.1, row, column), entry.hit);
    EXPECT_EQ(row, entry.row);
    EXPECT_EQ(column, entry.column);
  }
  // Seen along the plane: no intersection, nothing written.
  OdInt32 row = 99, column = 99;
  EXPECT_FALSE(table->hitTest(OdGePoint3d(11, 19, 1), OdGeVector3d::kXAxis, 0, 0, row, column));
  EXPECT_EQ(row, 99);
}

} // namespace
