// The table entity: its data model with the entity grid's records and overrides, and its
// interface over the table content (sizes, title and header rows, cell types, rotations, merges,
// the sub-selection) and its drawing through its block reference.

#include "database/entities/tables/OdDbTable.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// Runs a table that is built in memory afresh for each test and checks it from two sides: a value
// goes in through the public interface and is read back from the content object or the entity
// record, or the other way round. impl() and content() hand out raw pointers into objects that
// `table` owns, so they must not outlive it. sized() gives a table its grid and a style, and the
// rowStyles() pair writes and reads the cell style names that decide what kind each row is. The
// suites below add no state of their own except the helper for transforms.
class TableEntityTest : public ::testing::Test {
protected:
  TableEntityTest() : table(OdDbTable::createObject()) {}

  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  OdDbTableContent* content() const { return impl()->m_content.get(); }

  // A table of `rows` by `columns` bound to a table style of the drawing.
  void sized(OdInt32 rows, OdInt32 columns) {
    // Both counts must be at least 1, since the setters refuse 0 and less with eInvalidInput.
    table->setNumRows(rows);
    table->setNumColumns(columns);
    // The id is kept in the fixture, so a second call in the same test binds the same style
    // instead of posting another "Standard" to the drawing.
    if (styleId.isNull())
      styleId =
          OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    table->setTableStyle(styleId);
  }
  // Column -1 addresses the row as a whole. Names are matched to rows from row 0 down, and rows
  // beyond the end of the list keep the style they had.
  void rowStyles(const std::vector<const OdChar*>& names) {
    for (std::size_t row = 0; row < names.size(); ++row)
      content()->setCellStyle(OdInt32(row), -1, names[row]);
  }
  // Reads one name per row of the current table, so a comparison also fails when the row count is
  // not the expected one.
  std::vector<std::string> rowStyles() const {
    std::vector<std::string> names;
    for (OdInt32 row = 0; row < table->numRows(); ++row)
      names.emplace_back(content()->cellStyle(row, -1).ansiChars());
    return names;
  }

  // Declaration order matters here: members are built from top to bottom, so the scopes and the
  // drawing exist before the constructor calls createObject() for `table`. They are destroyed in
  // reverse, so the table goes before the things it was made with.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

class TableEntityModel : public TableEntityTest {};
class TableEntityInterface : public TableEntityTest {};
class TableEntityProperties : public TableEntityTest {};
class TableTransform : public TableEntityTest {
protected:
  // Starts the transform tests from round numbers: 3 rows of height 1, 2 columns of width 2, the
  // position at (1, 2, 0) and a text in cell (1, 0). The setters without an index apply to all
  // rows or columns.
  void prepared() {
    sized(3, 2);
    table->setRowHeight(1.0);
    table->setColumnWidth(2.0);
    table->setPosition(OdGePoint3d(1.0, 2.0, 0.0));
    table->setTextString(1, 0, u"A");
  }
};

TEST_F(TableEntityModel, NewTableHoldsTheDefaults) {
  const OdDbTableImpl* data = impl();
  // The record counts start at 0 although the grid arrays already hold one entry in each
  // direction. Code that sizes a loop must choose between the two, because numRows() at the end of
  // this test answers 1 for the same table.
  EXPECT_EQ(data->m_rowCount, 0);
  EXPECT_EQ(data->m_columnCount, 0);
  ASSERT_EQ(data->m_cells.length(), 1u);
  ASSERT_EQ(data->m_cells[0].length(), 1u);
  EXPECT_EQ(data->m_columnWidths.length(), 1u);
  EXPECT_EQ(data->m_rowHeights.length(), 1u);
  EXPECT_EQ(data->m_horizontalDirection, OdGeVector3d(1.0, 0.0, 0.0));
  EXPECT_EQ(data->m_reservedShort, 38);
  EXPECT_TRUE(data->m_reservedFlag);
  EXPECT_EQ(data->m_implFlags, kOdTableCreatedInMemory);
  EXPECT_EQ(data->m_breakData.breakSpacing, 0.99);
  EXPECT_EQ(data->m_breakData.breakFlowDirection, 1);
  // With nothing selected the range equals a default-constructed one; clearSubSelection() returns
  // to the same value.
  EXPECT_EQ(data->m_subSelection, OdCellRange());
  // A new table has a content object from the start, so the helpers can use it without a null
  // check, but that object is not yet resident in a database.
  EXPECT_FALSE(data->m_content.isNull());
  EXPECT_FALSE(data->m_content->isInDatabase());
  const OdTableEntityCell& cell = data->m_cells[0][0];
  EXPECT_EQ(cell.cellKind, kOdTableCellKindText);
  EXPECT_EQ(cell.mergeWidth, 1u);
  EXPECT_EQ(cell.mergeHeight, 1u);
  EXPECT_EQ(cell.blockScale, 1.0);
  // The entity's counts and the content's differ until they are set.
  EXPECT_EQ(table->numRows(), 1);
  EXPECT_EQ(table->direction(), OdGeVector3d::kXAxis);
}

// An override list is keyed by property: setting a property that is present replaces its value in
// place, and setting a new one appends it.
TEST_F(TableEntityModel, OverrideListsHoldOneEntryPerProperty) {
  OdTablePropertyOverrides overrides;
  setPropertyOverride(overrides, kOdTablePropTitleSuppressed, OdTableVariant(true));
  setPropertyOverride(overrides, kOdTablePropHorzCellMargin, OdTableVariant(0.5));
  // The third call finds the title entry at index 0 and overwrites true with false, so the list
  // stays at two entries and keeps its order.
  setPropertyOverride(overrides, kOdTablePropTitleSuppressed, OdTableVariant(false));
  ASSERT_EQ(overrides.length(), 2u);
  EXPECT_EQ(overrides[0].property, kOdTablePropTitleSuppressed);
  EXPECT_FALSE(overrides[0].value.getBool());
  // Removing a property that is not in the list is a harmless no-op.
  removePropertyOverride(overrides, kOdTablePropVertCellMargin);
  EXPECT_EQ(overrides.length(), 2u);
  removePropertyOverride(overrides, kOdTablePropTitleSuppressed);
  ASSERT_EQ(overrides.length(), 1u);
  // With the title entry gone, the margin entry moves from index 1 to index 0. Indexes are
  // therefore not stable across a removal, and -1 stands for a property that is not found.
  EXPECT_EQ(findPropertyOverride(overrides, kOdTablePropHorzCellMargin), 0);
  EXPECT_EQ(findPropertyOverride(overrides, kOdTablePropTitleSuppressed), -1);

  // The filed numbers of the properties.
  struct Row {
    OdInt32 number;
    OdInt32 expected;
  };
  // These numbers are part of the filed form, so reordering the enumerators would break them. The
  // grid colours run from (0, 0) at 40 to (2, 5) at 57, which is exactly the 3 x 6 = 18
  // combinations of the two indexes. The edge visibilities take four consecutive numbers, the last
  // of them being kOdTablePropCellLast.
  const std::vector<Row> numbers = {
      {kOdTablePropTitleTextColor + 2, 8},
      {kOdTablePropTitleDataFormat + 2, kOdTablePropDataDataFormat},
      {oddbTableGridProperty(kOdTablePropGridColor, 0, 0), 40},
      {oddbTableGridProperty(kOdTablePropGridColor, 2, 5), 57},
      {oddbTableGridProperty(kOdTablePropGridLineWeight, 1, 3), 79},
      {oddbTableGridProperty(kOdTablePropGridVisibility, 2, 5), 117},
      {kOdTablePropCellEdgeVisibility + 3, kOdTablePropCellLast},
  };
  for (const Row& row : numbers)
    EXPECT_EQ(row.number, row.expected);
}

// Setting a total size multiplies each part by the new total over the old one, so the proportions
// survive. The steps build on each other: the counts left by one block are the starting point of
// the next.
TEST_F(TableEntityInterface, SizesAndTheScalingRule) {
  EXPECT_EQ(odTestCodeOf([&] { table->setNumRows(0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { table->setNumColumns(-2); }), eInvalidInput);
  table->setNumRows(2);
  table->setNumColumns(3);
  EXPECT_EQ(table->numRows(), 2);
  EXPECT_EQ(table->numColumns(), 3);
  // The setters update the entity record along with the content, which ends the difference a new
  // table starts with.
  EXPECT_EQ(impl()->m_rowCount, 2);
  EXPECT_EQ(impl()->m_columnCount, 3);

  for (const auto& [column, width] : {std::pair{0, 1.0}, {1, 2.0}, {2, 2.0}})
    table->setColumnWidth(column, width);
  // The widths 1, 2 and 2 sum to 5, so a width of 10 gives the factor 2 and the columns become 2,
  // 4 and 4.
  table->setWidth(10.0);
  EXPECT_EQ(table->columnWidth(0), 2.0);
  EXPECT_EQ(table->columnWidth(1), 4.0);
  EXPECT_EQ(table->columnWidth(2), 4.0);
  EXPECT_EQ(table->width(), 10.0);
  // Widths that sum to 0 share the width evenly.
  table->setNumColumns(4);
  // The widths go in through the content because the table's own setter refuses negative ones.
  // They become -1, 1, -1, 1 with the sum 0, where a factor would mean a division by 0; instead
  // each of the four columns gets 10 / 4 = 2.5.
  for (OdInt32 column = 0; column < 4; ++column)
    content()->setColumnWidth(column, column % 2 ? 1.0 : -1.0);
  table->setWidth(10.0);
  for (OdInt32 column = 0; column < 4; ++column)
    EXPECT_EQ(table->columnWidth(column), 2.5);
  // Two rows of height 3 make 6, so a height of 12 doubles each row to 6.
  table->setRowHeight(3.0);
  table->setHeight(12.0);
  EXPECT_EQ(table->rowHeight(1), 6.0);

  // Sizes of 0 or less are refused; insertion takes any but 0.
  for (const double bad : {0.0, -1.0}) {
    EXPECT_EQ(odTestCodeOf([&] { table->setColumnWidth(bad); }), eInvalidInput);
    EXPECT_EQ(odTestCodeOf([&] { table->setRowHeight(0, bad); }), eInvalidInput);
    EXPECT_EQ(odTestCodeOf([&] { table->setWidth(bad); }), eInvalidInput);
  }
  // An index outside the grid is reported as eInvalidIndex, apart from the eInvalidInput of a bad
  // size. There are 4 columns at this point.
  EXPECT_EQ(odTestCodeOf([&] { table->setColumnWidth(9, 1.0); }), eInvalidIndex);
  // The test for 0 has a tolerance: 1e-11 counts as 0 and is refused, while -1.0 below is accepted
  // and stored unchanged.
  EXPECT_EQ(odTestCodeOf([&] { table->insertColumns(0, 1e-11, 1); }), eInvalidInput);
  table->insertColumns(0, -1.0, 2);
  EXPECT_EQ(table->numColumns(), 6);
  EXPECT_EQ(table->columnWidth(0), -1.0);
  EXPECT_EQ(table->columnWidth(1), -1.0);
  table->insertRows(1, 0.5, 1);
  EXPECT_EQ(table->rowHeight(1), 0.5);
  // Undoes both insertions, at the indexes where they were made, and so returns to the 2 by 4
  // grid.
  table->deleteRows(1, 1);
  table->deleteColumns(0, 2);
  EXPECT_EQ(table->numRows(), 2);
  EXPECT_EQ(table->numColumns(), 4);

  // The direction is stored as a unit vector, so (0, 2, 0) reads back as (0, 1, 0).
  table->setDirection(OdGeVector3d(0.0, 2.0, 0.0));
  EXPECT_EQ(table->direction(), OdGeVector3d(0.0, 1.0, 0.0));
  table->setHorizontalCellMargin(0.25);
  table->setVerticalCellMargin(0.125);
  EXPECT_EQ(table->horizontalCellMargin(), 0.25);
  // Row -1 with column -1 addresses the table as a whole. The horizontal margin shows up at the
  // right side and the vertical margin at the bottom.
  EXPECT_EQ(content()->margin(-1, -1, kOdCellMarginRight), 0.25);
  EXPECT_EQ(content()->margin(-1, -1, kOdCellMarginBottom), 0.125);
}

// Suppressing a title or header deletes no row. The styles shift between the rows, the row count
// stays 3, and turning the suppression off shifts them back.
TEST_F(TableEntityInterface, TitleAndHeaderRowsMoveBetweenCellStyles) {
  sized(3, 2);
  rowStyles({u"_TITLE", u"_HEADER", u"_DATA"});
  EXPECT_FALSE(table->isTitleSuppressed());
  EXPECT_FALSE(table->isHeaderSuppressed());
  EXPECT_EQ(table->rowType(0), kOdTableRowTitle);
  EXPECT_EQ(impl()->rowOfKind(kOdTableRowHeader), 1);
  table->suppressTitleRow(true);
  // The header style moves up into row 0 and its old row becomes a data row. The header therefore
  // still counts as present.
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_HEADER", "_DATA", "_DATA"}));
  EXPECT_TRUE(table->isTitleSuppressed());
  EXPECT_FALSE(table->isHeaderSuppressed());
  table->suppressTitleRow(false);
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
  table->suppressHeaderRow(true);
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_TITLE", "_DATA", "_DATA"}));
  EXPECT_TRUE(table->isHeaderSuppressed());
  // rowOfKind() gives the first row of a kind, or -1 when there is none: with rows 1 and 2 both
  // data, the answer is 1.
  EXPECT_EQ(impl()->rowOfKind(kOdTableRowHeader), -1);
  EXPECT_EQ(impl()->rowOfKind(kOdTableRowData), 1);
  table->suppressHeaderRow(false);
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
  // A style name other than the title and header ones makes a data row. A row index past the end
  // gives kOdTableRowUnknown rather than an error.
  content()->setCellStyle(2, -1, u"Notes");
  EXPECT_EQ(table->rowType(2), kOdTableRowData);
  EXPECT_EQ(table->rowType(5), kOdTableRowUnknown);

  // One title row: no header to suppress.
  table->setNumRows(1);
  EXPECT_FALSE(table->isHeaderSuppressed());
  table->suppressHeaderRow(true);
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_TITLE"}));
  // There is no second row to hand a header style up, so the single row becomes data.
  table->suppressTitleRow(true);
  EXPECT_EQ(rowStyles(), (std::vector<std::string>{"_DATA"}));
}

// A merge may replace ranges that lie wholly inside the new one, but may not cut through a range
// that reaches out of it. A refused merge leaves the existing ranges as they were.
TEST_F(TableEntityInterface, MergeRuleCases) {
  struct Row {
    const char* name;
    std::vector<OdCellRange> before;
    // The fields are in the order of OdCellRange. mergeCells() takes top, bottom, left, right
    // instead, which is why the call below names each field.
    OdCellRange merged; // top, left, bottom, right
    OdResult code;
    std::vector<OdCellRange> after;
  };
  // In the third case the first corner (1, 1) belongs to a range that starts at (0, 0), outside
  // the new one, so the merge fails. In the case of the last range reaching out, the corner (2, 2)
  // belongs to a range that ends at (3, 3), again outside. A merge of a single cell succeeds but
  // records no range.
  const std::vector<Row> rows = {
      {"a free rectangle", {}, {1, 1, 2, 2}, eOk, {{1, 1, 2, 2}}},
      {"the same range again", {{1, 1, 2, 2}}, {1, 1, 2, 2}, eOk, {{1, 1, 2, 2}}},
      {"the first corner in a range from above",
       {{0, 0, 1, 1}},
       {1, 1, 2, 2},
       eInvalidInput,
       {{0, 0, 1, 1}}},
      {"a range starting at the first corner grows",
       {{1, 1, 1, 2}},
       {1, 1, 3, 2},
       eOk,
       {{1, 1, 3, 2}}},
      {"a range ending at the last corner grows",
       {{2, 2, 3, 3}},
       {1, 1, 3, 3},
       eOk,
       {{1, 1, 3, 3}}},
      {"two ranges inside are replaced",
       {{0, 0, 0, 1}, {2, 2, 3, 3}},
       {0, 0, 3, 3},
       eOk,
       {{0, 0, 3, 3}}},
      {"a last range reaching out",
       {{0, 0, 0, 1}, {2, 2, 3, 3}},
       {0, 0, 2, 2},
       eInvalidInput,
       {{0, 0, 0, 1}, {2, 2, 3, 3}}},
      {"past the last row", {}, {1, 1, 4, 1}, eInvalidInput, {}},
      {"a negative corner", {}, {-1, 0, 1, 1}, eInvalidInput, {}},
      {"one cell", {}, {2, 2, 2, 2}, eOk, {}},
  };
  sized(4, 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The grid is resized on the content alone, so the starting ranges can be set up there before
    // the table's own rule is put to the test.
    content()->setSize(4, 4);
    for (const OdCellRange& range : row.before)
      content()->merge(range);
    EXPECT_EQ(odTestCodeOf([&] {
                table->mergeCells(row.merged.topRow, row.merged.bottomRow, row.merged.leftColumn,
                                  row.merged.rightColumn);
              }),
              row.code);
    std::vector<OdCellRange> after;
    for (const OdCellRange& range :
         static_cast<const OdDbLinkedTableDataImpl*>(OdDbObjectImpl::getImpl(content()))
             ->m_mergeRanges)
      after.push_back(range);
    // Sorting makes the comparison independent of the order in which ranges are stored. The top
    // row is enough as the key because no case expects two ranges with the same one.
    std::sort(after.begin(), after.end(),
              [](const OdCellRange& a, const OdCellRange& b) { return a.topRow < b.topRow; });
    EXPECT_EQ(after, row.after);
    // Shrinking clears the ranges for the next row.
    content()->setSize(1, 1);
  }
  content()->setSize(4, 4);
  table->mergeCells(0, 1, 0, 1);
  table->mergeCells(2, 3, 2, 3);
  // -9 is not a possible bound, so an output that was never written would show.
  OdInt32 top = -9;
  OdInt32 right = -9;
  // The queried cell (1, 0) is not the range's first cell, yet the bounds of the whole range come
  // back. Bounds that are not wanted may be passed as null.
  EXPECT_TRUE(table->isMergedCell(1, 0, &top, nullptr, nullptr, &right));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(right, 1);
  // Corners in either order; every range touched goes.
  table->unmergeCells(3, 0, 2, 0);
  EXPECT_FALSE(table->isMergedCell(0, 0));
  EXPECT_FALSE(table->isMergedCell(3, 3));
  // Row 4 is past the end of the four rows, so the call is refused.
  EXPECT_EQ(odTestCodeOf([&] { table->unmergeCells(0, 4, 0, 0); }), eInvalidInput);
}

TEST_F(TableEntityInterface, CellTypesRotationsAndTheSubSelection) {
  sized(2, 2);
  // The type is derived from the contents: an empty cell counts as text, one content without a
  // value or block gives none, and two contents give multiple.
  EXPECT_EQ(table->cellType(0, 0), kOdTableCellText);
  content()->createContent(0, 0, -1);
  EXPECT_EQ(table->cellType(0, 0), kOdTableCellNone);
  content()->createContent(0, 0, -1);
  EXPECT_EQ(table->cellType(0, 0), kOdTableCellMultipleContents);
  table->deleteCellContent(0, 0);
  // On an empty cell the type can be set, and doing so makes a content of that type. That is why
  // the contents are deleted first.
  table->setCellType(0, 0, kOdTableCellBlock);
  EXPECT_EQ(table->cellType(0, 0), kOdTableCellBlock);
  // A cell with contents keeps its type.
  table->setCellType(0, 0, kOdTableCellText);
  EXPECT_EQ(table->cellType(0, 0), kOdTableCellBlock);
  table->setCellType(1, 1, kOdTableCellText);
  EXPECT_EQ(content()->getContentKind(1, 1, 0), kOdCellContentValue);

  struct Row {
    double angle;
    OdTableTextRotation rotation;
  };
  // Quarter turns are the angles that have a name. -pi reads as 180 degrees, and an angle between
  // the quarter turns, such as 1.0, reads as no rotation although the content keeps it.
  for (const Row& row : {Row{0.0, kOdTableTextRotationNone},
                         {std::numbers::pi / 2, kOdTableTextRotation90},
                         {-std::numbers::pi, kOdTableTextRotation180},
                         {4.71238898038469, kOdTableTextRotation270},
                         {1.0, kOdTableTextRotationNone}}) {
    content()->setRotation(1, 1, row.angle);
    EXPECT_EQ(table->textRotation(1, 1), row.rotation);
  }
  table->setTextRotation(1, 1, kOdTableTextRotation270);
  EXPECT_EQ(content()->rotation(1, 1), 4.71238898038469);
  // A value outside the enumeration is stored as angle 0 and replaces the 270 degrees set before.
  table->setTextRotation(1, 1, OdTableTextRotation(7));
  EXPECT_EQ(content()->rotation(1, 1), 0.0);

  // The 5s show that the outputs stay untouched when there is no selection; callers must look at
  // the result code before using the bounds.
  OdInt32 bounds[4] = {5, 5, 5, 5};
  EXPECT_EQ(table->getSubSelection(bounds[0], bounds[1], bounds[2], bounds[3]),
            eSubSelectionSetEmpty);
  EXPECT_EQ(bounds[0], 5);
  // The range and the flag belong together, so both are written here, and clearSubSelection()
  // resets both.
  impl()->m_subSelection = {0, 1, 1, 1};
  impl()->m_implFlags |= kOdTableHasSubSelection;
  EXPECT_EQ(table->getSubSelection(bounds[0], bounds[1], bounds[2], bounds[3]), eOk);
  EXPECT_EQ(std::vector<OdInt32>(bounds, bounds + 4), (std::vector<OdInt32>{0, 1, 1, 1}));
  table->clearSubSelection();
  EXPECT_FALSE(table->hasSubSelection());
  EXPECT_EQ(impl()->m_subSelection, OdCellRange());
  EXPECT_EQ(table->rowKindText(kOdTableRowTitle), u"");
  EXPECT_EQ(table->queryZeroA(), 0);
}

// A table is itself a block reference, so the two are given the same block and placement and must
// record the same drawing.
TEST_F(TableEntityInterface, ResidentTableDrawsItsBlockLikeABlockReference) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"Lines");
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  for (const OdGePoint3d& end : {OdGePoint3d(1, 0, 0), OdGePoint3d(0, 2, 0)}) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(drawing.database.get());
    line->setEndPoint(end);
    block->appendEntity(line.get());
  }
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
  const OdGePoint3d position(5, 6, 0);
  // Takes the base class pointer, so one sequence of calls serves both the table and the plain
  // reference and they cannot drift apart.
  const auto place = [&](OdDbBlockReference* reference) {
    reference->setDatabaseDefaults(drawing.database.get());
    space->appendEntity(reference);
    reference->setBlockTableRecord(blockId);
    reference->setPosition(position);
    reference->setRotation(std::numbers::pi / 2);
    reference->setScaleFactors(OdGeScale3d(2.0, 2.0, 2.0));
  };
  place(table.get());
  // A table also keeps its own direction, which has to agree with the quarter turn that place()
  // has just set.
  table->setDirection(OdGeVector3d(0, 1, 0));
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  place(reference.get());

  OdTestGiRecorder tableDrawing(drawing.database.get());
  tableDrawing.draw(table.get());
  OdTestGiRecorder referenceDrawing(drawing.database.get());
  referenceDrawing.draw(reference.get());
  EXPECT_EQ(tableDrawing.primitives(), referenceDrawing.primitives());
  // The block record, then its two lines.
  ASSERT_EQ(tableDrawing.drawTransforms().size(), 3u);
  EXPECT_EQ(tableDrawing.drawTransforms(), referenceDrawing.drawTransforms());
  // The lines' ends land where the table's position, turn and scale put them.
  OdGePoint3d end(1, 0, 0);
  end.transformBy(tableDrawing.drawTransforms()[0]);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(5, 8, 0)));

  // Outside a database a table without a built block draws nothing.
  const OdDbTablePtr loose = OdDbTable::createObject();
  OdTestGiRecorder looseDrawing(drawing.database.get());
  looseDrawing.draw(loose.get());
  // Drawing nothing still counts as a completed draw, so the answer is true with an empty record.
  EXPECT_TRUE(looseDrawing.m_drawAnswer);
  EXPECT_TRUE(looseDrawing.primitives().empty());
}

// The table's x axis runs along the direction: one unit along (0, 1, 0) from the position (1, 2,
// 0) is (1, 3, 0). The point lies on that axis, so both values of the flag must give the same
// result.
TEST_F(TableEntityInterface, TableTransformTurnsRowsAlongTheDirection) {
  impl()->m_position = OdGePoint3d(1, 2, 0);
  impl()->m_horizontalDirection = OdGeVector3d(0, 1, 0);
  for (const bool upward : {true, false}) {
    OdGePoint3d point(1, 0, 0);
    point.transformBy(impl()->tableTransform(upward));
    EXPECT_TRUE(point.isEqualTo(OdGePoint3d(1, 3, 0)));
  }
}

TEST_F(TableEntityProperties, ChangesByRowKindSelectTheRowsOfTheirKinds) {
  sized(5, 2);
  rowStyles({u"_TITLE", u"_HEADER", u"_DATA", u"_TITLE", u"_DATA"});
  // Gives all rows the same alignment first, so a changed row stands out. With three arguments the
  // call names a row and column; with two it names the alignment and the row kinds.
  for (OdInt32 row = 0; row < 5; ++row)
    table->setAlignment(row, -1, 1);
  table->setAlignment(7, kOdTableRowData);
  std::vector<OdInt32> alignments;
  for (OdInt32 row = 0; row < 5; ++row)
    alignments.push_back(content()->alignment(row, -1));
  // Rows 2 and 4 are the data rows. Row 3 carries the title style and is left out.
  EXPECT_EQ(alignments, (std::vector<OdInt32>{1, 1, 7, 1, 7}));
  // Row kinds are bits and can be combined. Row 0 and row 1 change, but row 3 does not, although
  // its style is _TITLE as well: a change by kind does not reach a second title row further down.
  table->setTextHeight(0.5, kOdTableRowTitle | kOdTableRowHeader);
  EXPECT_EQ(content()->textHeight(0, -1), 0.5);
  EXPECT_EQ(content()->textHeight(1, -1), 0.5);
  EXPECT_NE(content()->textHeight(3, -1), 0.5);
  EXPECT_EQ(table->textHeight(kOdTableRowHeader), 0.5);

  // Without a header row: the query's default, and a change that changes nothing.
  rowStyles({u"_TITLE", u"_DATA", u"_DATA", u"_DATA", u"_DATA"});
  // Row 1 gets a value of its own, so the default of 1 for the missing header cannot be confused
  // with a value read from row 1, and the first data row can be told from the later ones.
  table->setAlignment(1, -1, 4);
  EXPECT_EQ(table->alignment(kOdTableRowHeader), 1);
  table->setAlignment(5, kOdTableRowHeader);
  EXPECT_EQ(content()->alignment(1, -1), 4);
  // A query of data rows reads the first of them.
  EXPECT_EQ(table->alignment(kOdTableRowData), 4);

  // Without a title row: by layer, background none, no text style, height 0.
  rowStyles({u"_DATA", u"_DATA", u"_DATA", u"_DATA", u"_DATA"});
  EXPECT_EQ(table->backgroundColor(kOdTableRowTitle).colorMethod(),
            OdCmColor::ColorMethod::kByLayer);
  EXPECT_EQ(table->contentColor(kOdTableRowTitle).colorMethod(), OdCmColor::ColorMethod::kByLayer);
  EXPECT_TRUE(table->isBackgroundColorNone(kOdTableRowTitle));
  EXPECT_TRUE(table->textStyle(kOdTableRowTitle).isNull());
  EXPECT_EQ(table->textHeight(kOdTableRowTitle), 0.0);
  // The grid queries ask the table style then.
  const OdDbTableStylePtr style = OdDbTableStyle::cast(styleId.openObjectOrThrow().get());
  // The expected value is read from the style itself, so the test does not depend on what a new
  // style holds.
  EXPECT_EQ(table->gridLineWeight(1, kOdTableRowHeader),
            style->gridLineWeight(1, kOdTableRowHeader));
}

// sized() is avoided because it would bind a style. Neither row has a title or header style here,
// so the query falls through to the table style and fails on its null id.
TEST_F(TableEntityProperties, GridQueriesWithoutTheirRowNeedAStyle) {
  table->setNumRows(2);
  table->setNumColumns(2);
  EXPECT_EQ(odTestCodeOf([&] { table->gridLineWeight(1, kOdTableRowHeader); }), eNullObjectId);
  EXPECT_EQ(odTestCodeOf([&] { table->gridColor(1, kOdTableRowTitle); }), eNullObjectId);
}

TEST_F(TableEntityProperties, BackgroundNoneOfACellAndCellContents) {
  sized(3, 2);
  table->setBackgroundColorNone(1, 1, true);
  EXPECT_TRUE(table->isBackgroundColorNone(1, 1));
  // Taken off again: the colour of index 0, by block.
  table->setBackgroundColorNone(1, 1, false);
  EXPECT_FALSE(table->isBackgroundColorNone(1, 1));
  EXPECT_EQ(table->backgroundColor(1, 1).colorMethod(), OdCmColor::ColorMethod::kByBlock);

  // A text set on an empty cell makes its first content.
  EXPECT_EQ(content()->numContents(2, 0), 0);
  table->setTextString(2, 0, u"Bolt");
  EXPECT_EQ(content()->numContents(2, 0), 1);
  EXPECT_EQ(table->textString(2, 0), OdString(u"Bolt"));
  // A block cell has no text.
  table->setBlockTableRecordId(2, 1, drawing.modelSpaceId, true);
  EXPECT_EQ(table->blockTableRecordId(2, 1), drawing.modelSpaceId);
  EXPECT_TRUE(table->isAutoScale(2, 1));
  EXPECT_EQ(table->textString(2, 1), OdString());
  table->setBlockScale(2, 1, 2.5);
  table->setBlockRotation(2, 1, 0.5);
  EXPECT_EQ(table->blockScale(2, 1), 2.5);
  EXPECT_EQ(table->blockRotation(2, 1), 0.5);
  EXPECT_EQ(table->cellType(2, 1), kOdTableCellBlock);
}

TEST_F(TableEntityProperties, EdgeMasksReachTheirGridLines) {
  sized(3, 3);
  OdCmColor red;
  red.setColorIndex(1);
  // Right is grid line kind 32; every edge sets the four kinds.
  table->setEdgeGridColor(1, 1, kOdTableEdgeRight, red);
  EXPECT_EQ(content()->gridColor(1, 1, 32).colorIndex(), 1);
  EXPECT_NE(content()->gridColor(1, 1, 1).colorIndex(), 1);
  EXPECT_EQ(table->edgeGridColor(1, 1, kOdTableEdgeRight).colorIndex(), 1);
  // 15 covers the four edges. The further bit 0x10 must neither cause an error nor keep the weight
  // from reaching the four grid line kinds.
  table->setEdgeGridLineWeight(2, 0, 15 | 0x10, 50);
  for (const OdInt32 kind : {1, 4, 8, 32})
    EXPECT_EQ(content()->gridLineWeight(2, 0, kind), 50) << kind;
  table->setEdgeGridVisibility(0, 2, kOdTableEdgeBottom, 1);
  // Edge bits and grid line kinds are numbered separately: the bottom edge is kind 4 in the
  // content. Kind 1 stays at 0, so setting one edge leaves that other line alone.
  EXPECT_EQ(table->edgeGridVisibility(0, 2, kOdTableEdgeBottom), 1);
  EXPECT_EQ(content()->gridVisibility(0, 2, 4), 1);
  EXPECT_EQ(content()->gridVisibility(0, 2, 1), 0);
}

TEST_F(TableTransform, MovesAndTurnsLeaveSizesAndMarginsInherited) {
  prepared();
  // Both values are noted before the transform rather than written as constants, because nothing
  // in prepared() sets them.
  const double margin = content()->margin(1, 0, kOdCellMarginLeft);
  const double height = content()->textHeight(1, 0);
  // The right-hand matrix acts first. The rotation is about the table's own position, so it turns
  // the direction from x to y without moving the table; the translation then takes (1, 2, 0) to
  // (1, -3, 0).
  ASSERT_EQ(table->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, -5.0, 0.0)) *
                               OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis,
                                                      OdGePoint3d(1.0, 2.0, 0.0))),
            eOk);
  EXPECT_TRUE(table->position().isEqualTo(OdGePoint3d(1.0, -3.0, 0.0)));
  EXPECT_TRUE(table->direction().isEqualTo(OdGeVector3d::kYAxis));
  EXPECT_TRUE(table->normal().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_EQ(content()->rowHeight(1), 1.0);
  EXPECT_EQ(content()->margin(1, 0, kOdCellMarginLeft), margin);
  EXPECT_EQ(content()->textHeight(1, 0), height);
  // A scale within 1e-10 of 1 is none; a mirror is orthogonal and uniform.
  ASSERT_EQ(table->transformBy(OdGeMatrix3d::scaling(1.0 + 1e-11)), eOk);
  EXPECT_EQ(content()->rowHeight(1), 1.0);
  // The mirror plane is z = 0. The position lies in it and stays, while the normal is reversed.
  ASSERT_EQ(table->transformBy(
                OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis))),
            eOk);
  EXPECT_TRUE(table->position().isEqualTo(OdGePoint3d(1.0, -3.0, 0.0)));
  EXPECT_TRUE(table->normal().isEqualTo(-OdGeVector3d::kZAxis));
}

// A uniform scale is multiplied into the rows, columns, margins, text heights and break data,
// while the table's scale factors stay at 1. Keeping it in both places would apply it twice.
TEST_F(TableTransform, UniformScalesGoIntoTheSizes) {
  prepared();
  impl()->m_breakData.breakOptions = 1;
  impl()->m_breakData.breakSpacing = 0.5;
  OdTableBreakHeight part;
  part.position = OdGePoint3d(1.0, 0.0, 0.0);
  part.height = 3.0;
  // The break data is written straight into the record, with values that are easy to follow:
  // spacing 0.5 becomes 1, and the height 3 becomes 6.
  impl()->m_breakData.breakHeights.append(part);
  const double margin = content()->margin(2, 1, kOdCellMarginTop);
  const double spacing = content()->margin(2, 1, kOdCellMarginHorzSpacing);
  const double height = content()->textHeight(1, 0);
  // Scaling about the table's own position keeps that position fixed, so the checks below see the
  // sizes alone.
  ASSERT_EQ(table->transformBy(OdGeMatrix3d::scaling(2.0, OdGePoint3d(1.0, 2.0, 0.0))), eOk);
  EXPECT_TRUE(table->position().isEqualTo(OdGePoint3d(1.0, 2.0, 0.0)));
  EXPECT_EQ(table->scaleFactors().sx, 1.0);
  EXPECT_EQ(table->scaleFactors().sy, 1.0);
  EXPECT_DOUBLE_EQ(content()->rowHeight(2), 2.0);
  EXPECT_DOUBLE_EQ(content()->columnWidth(1), 4.0);
  EXPECT_DOUBLE_EQ(content()->margin(2, 1, kOdCellMarginTop), 2 * margin);
  EXPECT_DOUBLE_EQ(content()->margin(2, 1, kOdCellMarginHorzSpacing), 2 * spacing);
  EXPECT_DOUBLE_EQ(content()->textHeight(1, 0), 2 * height);
  EXPECT_DOUBLE_EQ(impl()->m_breakData.breakSpacing, 1.0);
  EXPECT_DOUBLE_EQ(impl()->m_breakData.breakHeights[0].height, 6.0);
  // Turned and scaled, never moved.
  EXPECT_TRUE(impl()->m_breakData.breakHeights[0].position.isEqualTo(OdGePoint3d(2.0, 0.0, 0.0)));

  // Non-uniform and skewing matrices change nothing.
  ASSERT_EQ(table->transformBy(OdGeMatrix3d::scaling(3.0)), eOk);
  const OdGePoint3d before = table->position();
  EXPECT_EQ(table->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1.0, 2.0, 1.0))),
            eCannotTransformByNonUniformScalingMatrix);
  // The y axis (1, 1, 0) is not perpendicular to the x axis, so the matrix shears. It is refused
  // with the same code as unequal factors.
  OdGeMatrix3d skew;
  skew.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d(1.0, 1.0, 0.0),
                      OdGeVector3d::kZAxis);
  EXPECT_EQ(table->transformBy(skew), eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(table->position(), before);
  EXPECT_DOUBLE_EQ(content()->rowHeight(2), 6.0);
}

} // namespace
