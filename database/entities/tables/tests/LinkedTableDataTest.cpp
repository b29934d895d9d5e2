/*
 * Tests the data model behind linked tables: grid size, cell contents, locks, custom data, block
 * attributes, fields, data links, merged ranges, style names and copying. A shared fixture
 * registers the needed classes, then creates one table beside a test drawing that supplies ids for
 * blocks, fields, links and styles. The tests mostly act through the public table calls and then
 * read the stored records through impl(), so they pin both the answers and the internal state.
 * Failures are compared as result codes through odTestCodeOf, often followed by a check of what
 * the failed call left behind.
 */
#include "database/entities/tables/OdDbLinkedTableData.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbDataLink.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbText.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the range as top, left, bottom, right, for example "{1,0,4,0}" for column 0 of rows 1 to
// 4, so that expected ranges can be written as literals and used as trace labels.
std::string rangeText(const OdCellRange& range) {
  std::ostringstream text;
  text << "{" << range.topRow << "," << range.leftColumn << "," << range.bottomRow << ","
       << range.rightColumn << "}";
  return text.str();
}

// Joins the ranges in stored order without a separator, so a comparison also checks their order
// and number. An empty array gives "", which the tests use as the expected text for a dropped
// range.
std::string rangesText(const OdArray<OdCellRange>& ranges) {
  std::string text;
  for (const OdCellRange& range : ranges)
    text += rangeText(range);
  return text;
}

// Members are built before the constructor body runs, so the drawing already exists when the
// classes are registered. The table is created last because createObject comes after the
// registration of its class.
class TableDataTest : public ::testing::Test {
protected:
  TableDataTest() {
    oddbRegisterTableDataClasses();
    OdDbField::registerClass();
    OdDbTableStyle::registerClass();
    table = OdDbLinkedTableData::createObject();
  }
  ~TableDataTest() override {
    // The table must go while its class is still registered. Left to the member destructor, it
    // would be released after this body, when the classes are already unregistered. The classes
    // then leave in the reverse of their registration order.
    table.release();
    OdDbTableStyle::unregisterClass();
    OdDbField::unregisterClass();
    oddbUnregisterTableDataClasses();
  }

  // Opens the stored records to the tests. The cast is unchecked and relies on the table having
  // been created as an OdDbLinkedTableData. The returned object is writable, and tests use that to
  // set up states directly.
  OdDbLinkedTableDataImpl* impl() const {
    return static_cast<OdDbLinkedTableDataImpl*>(OdDbObjectImpl::getImpl(table));
  }

  // A table of `rows` by `columns` holding one merged range.
  void sizedWithRange(OdInt32 rows, OdInt32 columns, const OdCellRange& range) {
    // The ranges are cleared after sizing because setSize keeps ranges that still fit. Without
    // that, a range from an earlier pass of a loop could show up in the next comparison.
    table->setSize(rows, columns);
    impl()->m_mergeRanges.clear();
    impl()->addMergeRange(range);
  }

  // The scope is declared first, so it is set up before the drawing and torn down after it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbLinkedTableDataPtr table;
};

class LinkedTableData : public TableDataTest {};
class TableDataAddressing : public TableDataTest {};

TEST_F(LinkedTableData, NewObjectHasOneEmptyCell) {
  EXPECT_EQ(table->numRows(), 1);
  EXPECT_EQ(table->numColumns(), 1);
  EXPECT_EQ(table->numContents(0, 0), 0);
  EXPECT_EQ(table->getCellState(0, 0), 0);
  EXPECT_FALSE(table->isLinked(0, 0));
  EXPECT_EQ(impl()->m_columns[0].width, 1.0);
  EXPECT_EQ(impl()->m_rows[0].height, 0.0);
  // The single row of a new object carries the cell kind. After setSize, the next test finds the
  // row kind on all rows, the first included.
  EXPECT_EQ(impl()->m_rows[0].format.cellStyleType, kOdCellStyleCell);
  // An empty cell reads as a value.
  EXPECT_EQ(table->getContentKind(0, 0), kOdCellContentValue);
  EXPECT_EQ(table->getContentKind(0, 0, 0), kOdCellContentValue);
  // An empty cell answers as a value for index 0, but index 1 is already past what it can stand in
  // for.
  EXPECT_EQ(table->getContentKind(0, 0, 1), kOdCellContentNone);
  OdInt32 dataType = 0;
  // Starts at 7 so that the expected 0 proves the call wrote the argument and did not just leave
  // it alone.
  OdInt32 unitType = 7;
  table->getDataType(0, 0, dataType, unitType);
  EXPECT_EQ(dataType, 512);
  EXPECT_EQ(unitType, 0);
  // The overload with a content index needs that content to exist, while the one without an index
  // answers defaults for an empty cell.
  EXPECT_EQ(odTestCodeOf([&] { table->getDataType(0, 0, 0, dataType, unitType); }), eInvalidInput);
  // A content created empty.
  EXPECT_EQ(table->createContent(0, 0, -1), 0);
  // The position -1 appended the content, and the returned 0 is its index. The reference points
  // into the stored arrays, so it is good only until the contents of this cell change.
  const OdCellContentData& content = impl()->m_rows[0].cells[0].contents[0];
  EXPECT_EQ(content.kind, kOdCellContentNone);
  EXPECT_FALSE(content.value.isValid());
  EXPECT_TRUE(content.objectId.isNull());
  EXPECT_EQ(content.formatPresent, 1);
  EXPECT_TRUE(content.attributes.isEmpty());
}

TEST_F(LinkedTableData, SetSizeGivesRowsAndColumnsTheirKinds) {
  table->setSize(3, 2);
  EXPECT_EQ(table->numRows(), 3);
  EXPECT_EQ(table->numColumns(), 2);
  for (const OdTableRowData& row : impl()->m_rows) {
    EXPECT_EQ(row.cells.length(), 2u);
    EXPECT_EQ(row.format.cellStyleType, kOdCellStyleRow);
  }
  for (const OdTableColumnData& column : impl()->m_columns) {
    EXPECT_EQ(column.width, 1.0);
    EXPECT_EQ(column.format.cellStyleType, kOdCellStyleColumn);
  }
  // The range covers columns 0 and 1. Growing to 4 rows keeps it. Cutting the grid to one column
  // drops it whole instead of clipping it to column 0.
  impl()->addMergeRange({0, 0, 1, 1});
  table->setSize(4, 2);
  EXPECT_EQ(impl()->m_mergeRanges.length(), 1u);
  table->setSize(4, 1);
  EXPECT_TRUE(impl()->m_mergeRanges.isEmpty());
  // Negative counts change nothing.
  impl()->addMergeRange({0, 0, 1, 0});
  // Each pair has one valid count, so a call that applied the valid half before refusing the other
  // would show up as a changed size.
  for (const auto& [rows, columns] : {std::pair{-1, 2}, std::pair{2, -1}}) {
    EXPECT_EQ(odTestCodeOf([&] { table->setSize(rows, columns); }), eInvalidInput);
    EXPECT_EQ(table->numRows(), 4);
    EXPECT_EQ(table->numColumns(), 1);
    EXPECT_EQ(impl()->m_mergeRanges.length(), 1u);
  }
  // A grid without rows: columns are records only, new rows have no cells.
  table->clearTableData();
  EXPECT_EQ(table->appendColumns(2), 0);
  EXPECT_EQ(table->numColumns(), 0);
  // The result is the index of the first added row, 0 here because the grid had no rows.
  EXPECT_EQ(table->appendRows(1), 0);
  EXPECT_TRUE(impl()->m_rows[0].cells.isEmpty());
  table->setSize(2, 3);
  EXPECT_EQ(table->numColumns(), 3);
  EXPECT_EQ(impl()->m_rows[1].cells.length(), 3u);
  // Exactly 3 columns, so the two records appended while there were no rows are not added on top
  // of the new size.
  EXPECT_EQ(impl()->m_columns.length(), 3u);
}

TEST_F(LinkedTableData, InsertingRowsAndColumnsMovesMergedRanges) {
  // One case: the range before the call and the text expected from rangesText after it.
  struct Row {
    OdCellRange before;
    const char* after;
  };
  // insertRows (2, 2) on 5 rows, each range alone.
  const std::vector<Row> rows = {
      {{1, 0, 2, 0}, "{1,0,4,0}"},
      {{2, 0, 3, 1}, "{4,0,5,1}"},
      {{0, 0, 2, 0}, "{0,0,2,0}"},
      {{0, 0, 1, 1}, "{0,0,1,1}"},
  };
  // With two rows inserted at 2, a range starting at row 2 moves whole, so rows 2 to 3 become 4 to
  // 5. The range on rows 1 to 2 keeps its top and its bottom grows to 4. A range ending at row 1
  // stays as it is.
  for (const Row& row : rows) {
    SCOPED_TRACE(rangeText(row.before));
    sizedWithRange(5, 2, row.before);
    EXPECT_EQ(table->insertRows(2, 2), 2);
    EXPECT_EQ(table->numRows(), 7);
    EXPECT_EQ(rangesText(impl()->m_mergeRanges), row.after);
    // The same with columns.
    const OdCellRange& b = row.before;
    // Rows and columns are swapped on the way in and swapped back before comparing, so one table
    // of cases serves both directions. For example, {2,0,3,1} goes in as {0,2,1,3} on a grid of 2
    // by 5.
    sizedWithRange(2, 5, {b.leftColumn, b.topRow, b.rightColumn, b.bottomRow});
    EXPECT_EQ(table->insertColumns(2, 2), 2);
    EXPECT_EQ(table->numColumns(), 7);
    const OdCellRange& a = impl()->m_mergeRanges[0];
    EXPECT_EQ(rangeText({a.leftColumn, a.topRow, a.rightColumn, a.bottomRow}), row.after);
  }
  // New rows and columns have their kinds; a negative position appends.
  table->setSize(2, 2);
  // The result is the index of the first new column: the grid had 2 columns, so appending gives 2.
  EXPECT_EQ(table->insertColumns(-1, 2), 2);
  EXPECT_EQ(table->numColumns(), 4);
  EXPECT_EQ(impl()->m_columns[3].format.cellStyleType, kOdCellStyleColumn);
  EXPECT_EQ(table->insertRows(0, 1), 0);
  EXPECT_EQ(impl()->m_rows[0].format.cellStyleType, kOdCellStyleRow);
  // A new row gets as many cells as there are columns at that moment, 4 after the insertion above.
  EXPECT_EQ(impl()->m_rows[0].cells.length(), 4u);
  for (const OdInt32 count : {0, -3}) {
    EXPECT_EQ(odTestCodeOf([&] { table->insertRows(0, count); }), eInvalidInput);
    EXPECT_EQ(odTestCodeOf([&] { table->appendColumns(count); }), eInvalidInput);
  }
}

TEST_F(LinkedTableData, RemovingRowsAndColumnsShrinksMergedRanges) {
  struct Row {
    OdCellRange before;
    const char* after;
  };
  // removeRows (1, 2) on 5 rows, each range alone.
  const std::vector<Row> rows = {
      {{0, 0, 2, 0}, "{0,0,0,0}"}, {{3, 0, 4, 1}, "{1,0,2,1}"}, {{2, 0, 4, 0}, "{2,0,2,0}"},
      {{1, 0, 2, 1}, ""},          {{0, 0, 0, 1}, "{0,0,0,1}"},
  };
  // Removing rows 1 and 2 moves a range on rows 3 to 4 up by two, to 1 to 2. A range on rows 0 to
  // 2 shrinks to row 0 and stays as a range of one cell. A range lying wholly inside the removed
  // rows disappears.
  for (const Row& row : rows) {
    SCOPED_TRACE(rangeText(row.before));
    sizedWithRange(5, 2, row.before);
    table->removeRows(1, 2);
    EXPECT_EQ(table->numRows(), 3);
    EXPECT_EQ(rangesText(impl()->m_mergeRanges), row.after);
    const OdCellRange& b = row.before;
    sizedWithRange(2, 5, {b.leftColumn, b.topRow, b.rightColumn, b.bottomRow});
    table->removeColumns(1, 2);
    EXPECT_EQ(table->numColumns(), 3);
    EXPECT_EQ(impl()->m_columns.length(), 3u);
    // Collected in a loop, not read from index 0, because a removed range leaves the array empty
    // and the expected text is then "".
    std::string transposed;
    for (const OdCellRange& a : impl()->m_mergeRanges)
      transposed += rangeText({a.leftColumn, a.topRow, a.rightColumn, a.bottomRow});
    EXPECT_EQ(transposed, row.after);
  }
  // A count past the end is cut; all rows from 0, bad starts and counts below 1 are refused
  // before anything changes (the ranges too).
  sizedWithRange(5, 2, {1, 0, 3, 0});
  // Four rows follow row 0, so the count of 100 is cut to 4 and one row remains.
  table->removeRows(1, 100);
  EXPECT_EQ(table->numRows(), 1);
  sizedWithRange(5, 5, {1, 1, 3, 3});
  // A square grid lets the same pairs serve rows and columns. In order: all lines at once, a
  // negative start, a start just past the last index, two counts below 1, and a zero count at 0.
  const std::vector<std::pair<OdInt32, OdInt32>> refused = {{0, 5}, {-1, 1}, {5, 1},
                                                            {1, 0}, {1, -2}, {0, 0}};
  for (const auto& [at, count] : refused) {
    SCOPED_TRACE(std::to_string(at) + " " + std::to_string(count));
    EXPECT_EQ(odTestCodeOf([&] { table->removeRows(at, count); }), eInvalidInput);
    EXPECT_EQ(odTestCodeOf([&] { table->removeColumns(at, count); }), eInvalidInput);
    EXPECT_EQ(table->numRows(), 5);
    EXPECT_EQ(table->numColumns(), 5);
    EXPECT_EQ(rangesText(impl()->m_mergeRanges), "{1,1,3,3}");
  }
}

TEST_F(LinkedTableData, ErrorsByAddressAndState) {
  // The two protections sit on different cells, (1, 1) for contents and (1, 0) for format, so a
  // write refused for the wrong reason can be told apart.
  table->setSize(2, 2);
  table->setCellState(1, 1, kOdCellStateContentLocked);
  table->setCellState(1, 0, kOdCellStateFormatReadOnly);
  struct Row {
    const char* what;
    // The calls are stored and run later in the loop. They capture by reference, so whatever they
    // use, such as value, must outlive the list.
    std::function<void()> call;
    OdResult code;
  };
  const OdValue value(1.5);
  // An index below -1 gives eInvalidIndex, even from a getter. An index past the end gives
  // eInvalidInput from setters such as setToolTip. The value -1 addresses a whole row, column or
  // table elsewhere, but setText does not accept it, nor does setCustomData when both indexes are
  // -1.
  const std::vector<Row> rows = {
      {"row -2", [&] { table->getCellState(-2, 0); }, eInvalidIndex},
      {"column -2", [&] { table->setToolTip(0, -2, u"x"); }, eInvalidIndex},
      {"row past the end", [&] { table->setToolTip(2, 0, u"x"); }, eInvalidInput},
      {"row -1", [&] { table->setText(-1, 0, u"x"); }, eInvalidInput},
      {"locked text", [&] { table->setText(1, 1, u"x"); }, eIsWriteProtected},
      {"locked value", [&] { table->setValue(1, 1, value); }, eIsWriteProtected},
      {"locked contents", [&] { table->removeAllContents(1, 1); }, eIsWriteProtected},
      {"invalid before locked", [&] { table->removeAllContents(5, 5); }, eInvalidInput},
      {"removeContent of an invalid cell", [&] { table->removeContent(5, 5, 0); },
       eIsWriteProtected},
      {"locked format", [&] { table->setDataFormat(1, 0, u"%lu2"); }, eIsWriteProtected},
      {"field id of an empty cell", [&] { table->setFieldId(0, 0, OdDbObjectId()); },
       eInvalidInput},
      {"custom data of the table", [&] { table->setCustomData(-1, -1, 1); }, eInvalidInput},
      {"missing key", [&] { table->getCustomDataValue(0, 0, u"k"); }, eKeyNotFound},
      {"content index -2", [&] { table->createContent(0, 0, -2); }, eInvalidIndex},
      {"not implemented", [&] { table->notImplementedC(); }, eNotImplementedYet},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(odTestCodeOf(row.call), row.code);
  }
  // The format of a cell whose contents are locked may change, and its text may not.
  table->setDataFormat(1, 1, u"%lu2");
  EXPECT_EQ(table->getDataFormat(1, 1), u"%lu2");
  // The reverse case: cell (1, 0) has a read-only format and still takes new text.
  table->setText(1, 0, u"free");
  EXPECT_EQ(table->getText(1, 0), u"free");
  // Getters answer empty for invalid cells.
  EXPECT_EQ(table->getCellState(5, 0), 0);
  EXPECT_EQ(table->getToolTip(0, 5), u"");
  EXPECT_FALSE(table->getValue(5, 5).isValid());
  EXPECT_EQ(table->getText(5, 5), u"");
}

TEST_F(LinkedTableData, ContentsAreCreatedAsTheSettersSay) {
  table->setSize(2, 2);
  // setText with an index past the contents appends one.
  table->setText(0, 0, u"first");
  table->setText(0, 0, 7, u"second");
  EXPECT_EQ(table->numContents(0, 0), 2);
  // Index 7 was not kept as a position. The second text landed at 1, directly after the existing
  // content.
  EXPECT_EQ(table->getText(0, 0, 1), u"second");
  EXPECT_EQ(table->getContentKind(0, 0, 1), kOdCellContentValue);
  // setText without an index refreshes the shown text.
  const OdValue shown = impl()->m_rows[0].cells[0].contents[0].value;
  OdString text;
  EXPECT_TRUE(shown.getString(text));
  EXPECT_EQ(text, u"first");
  // setValue in an empty cell creates content 0 whatever the index.
  OdValue number;
  number.setLong(42);
  // The value carries its own format, and getText applies it: 42 with "Item %d" reads as "Item
  // 42".
  number.setFormat(u"Item %d");
  table->setValue(0, 1, 7, number);
  EXPECT_EQ(table->numContents(0, 1), 1);
  EXPECT_EQ(table->getText(0, 1), u"Item 42");
  // The cell now has one content, so the free choice of index is over and 3 is refused.
  EXPECT_EQ(odTestCodeOf([&] { table->setValue(0, 1, 3, number); }), eInvalidInput);
  // setDataType in an empty cell creates content 0 and then fails on the index.
  EXPECT_EQ(odTestCodeOf([&] { table->setDataType(1, 0, 7, 2, 0); }), eInvalidInput);
  // The failed call is not rolled back: the content it created stays in the cell, and the next
  // call can address it as index 0.
  EXPECT_EQ(table->numContents(1, 0), 1);
  table->setDataType(1, 0, 0, kOdValueDouble, kOdValueAngle);
  OdInt32 dataType = 0;
  OdInt32 unitType = 0;
  table->getDataType(1, 0, 0, dataType, unitType);
  EXPECT_EQ(dataType, kOdValueDouble);
  EXPECT_EQ(unitType, kOdValueAngle);
  // Setting a data type also marks the format of that content as holding data.
  EXPECT_EQ(impl()->m_rows[1].cells[0].contents[0].format.hasData, 1);
  // createContent inserts or appends; removeContent past the end does nothing.
  EXPECT_EQ(table->createContent(0, 0, 0), 0);
  // The insertion at 0 pushes the existing contents back by one, so "first" is now at index 1 and
  // there are three contents. The index 9 below therefore appends at 3.
  EXPECT_EQ(table->getText(0, 0, 1), u"first");
  EXPECT_EQ(table->createContent(0, 0, 9), 3);
  table->removeContent(0, 0, 9);
  EXPECT_EQ(table->numContents(0, 0), 4);
  table->removeContent(0, 0, 0);
  // With the inserted content gone, "first" is back at index 0.
  EXPECT_EQ(table->getText(0, 0, 0), u"first");
  table->removeAllContents(0, 0);
  EXPECT_EQ(table->numContents(0, 0), 0);
  // setCellState keeps the linked bit as it was.
  impl()->m_rows[1].cells[1].state = kOdCellStateLinked;
  // The linked bit was written straight into the record because setCellState does not change it.
  // Here a state of 0 leaves it set. Below, passing the bit for an unlinked cell drops it, and
  // only 0x100 is stored.
  table->setCellState(1, 1, 0);
  EXPECT_EQ(table->getCellState(1, 1), kOdCellStateLinked);
  table->setCellState(0, 0, kOdCellStateLinked | 0x100);
  EXPECT_EQ(table->getCellState(0, 0), 0x100);
}

TEST_F(LinkedTableData, CustomDataOfCellsRowsAndColumns) {
  table->setSize(2, 2);
  OdValue one;
  one.setLong(1);
  OdValue two;
  two.setString(u"two");
  // The three calls store the same key under a cell, a column (row -1) and a row (column -1).
  // Reading back different values shows that these maps are separate.
  table->setCustomDataValue(0, 0, u"Key", &one);
  table->setCustomDataValue(-1, 1, u"Key", &two);
  table->setCustomDataValue(1, -1, u"Key", &one);
  table->setCustomDataValue(9, 9, u"Key", &one); // no such cell: nothing
  OdInt32 number = 0;
  EXPECT_TRUE(table->getCustomDataValue(0, 0, u"Key").getLong(number));
  EXPECT_EQ(number, 1);
  OdString text;
  EXPECT_TRUE(table->getCustomDataValue(-1, 1, u"Key").getString(text));
  EXPECT_EQ(text, u"two");
  // Keys compare exactly; a present key is replaced, a null value removes it.
  EXPECT_EQ(odTestCodeOf([&] { table->getCustomDataValue(0, 0, u"KEY"); }), eKeyNotFound);
  table->setCustomDataValue(0, 0, u"Key", &two);
  // A length of 1 shows that the second assignment replaced the value in place and did not append
  // another entry.
  EXPECT_EQ(impl()->m_rows[0].cells[0].customDataMap.length(), 1u);
  table->setCustomDataValue(0, 0, u"Key", nullptr);
  EXPECT_EQ(odTestCodeOf([&] { table->getCustomDataValue(0, 0, u"Key"); }), eKeyNotFound);
  // The first of two equal keys counts.
  OdCustomDataMap map;
  // Plain appending does not look for duplicates, which is how the map comes to hold "a" twice.
  // The search returns the index of the first match, or -1 when no key is equal, as for "A".
  map.append(OdCustomDataItem{u"a", one});
  map.append(OdCustomDataItem{u"b", one});
  map.append(OdCustomDataItem{u"a", two});
  EXPECT_EQ(findDataMapEntry(map, u"a"), 0);
  EXPECT_EQ(findDataMapEntry(map, u"A"), -1);

  table->setCustomData(-1, 0, 5);
  table->setCustomData(1, -1, 6);
  table->setCustomData(1, 1, 7);
  EXPECT_EQ(table->getCustomData(-1, 0), 5);
  EXPECT_EQ(table->getCustomData(1, -1), 6);
  EXPECT_EQ(table->getCustomData(1, 1), 7);
  // Reading the custom data of the whole table answers 0, although setting it is refused, as
  // ErrorsByAddressAndState checks. An address past the grid also reads as 0.
  EXPECT_EQ(table->getCustomData(-1, -1), 0);
  EXPECT_EQ(table->getCustomData(4, 4), 0);
}

TEST_F(LinkedTableData, BlockContentsAndAttributeValues) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"B");
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  std::vector<OdDbObjectId> definitions;
  // All three definitions share one tag, so the checks below can tell them apart by id alone. The
  // middle one is constant.
  for (const bool constant : {false, true, false}) {
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
    definition->setTag(u"TAG");
    definition->setTextString(constant ? u"const" : u"default");
    definition->setConstant(constant);
    definitions.push_back(block->appendEntity(definition.get()));
  }
  table->setSize(1, 2);
  // setBlockTableRecordId with an index works on an existing content, so one is created first.
  table->createContent(0, 0, -1);
  table->setBlockTableRecordId(0, 0, 0, blockId);
  EXPECT_EQ(table->getBlockTableRecordId(0, 0), blockId);
  const OdCellContentData& content = impl()->m_rows[0].cells[0].contents[0];
  EXPECT_EQ(content.kind, kOdCellContentBlock);
  EXPECT_EQ(content.format.contentFormat.propertyOverrides, 8u);
  // The scan of the block skips the constant definition, and the index counts the listed ones from
  // 1. The third definition therefore gets 2, not 3.
  ASSERT_EQ(content.attributes.length(), 2u);
  EXPECT_EQ(content.attributes[0].attributeDefinitionId, definitions[0]);
  EXPECT_EQ(content.attributes[0].index, 1);
  EXPECT_EQ(content.attributes[1].attributeDefinitionId, definitions[2]);
  EXPECT_EQ(content.attributes[1].index, 2);
  // A second assignment appends the entries again.
  table->setBlockTableRecordId(0, 0, blockId);
  // Two entries from the first assignment plus two from this one.
  EXPECT_EQ(impl()->m_rows[0].cells[0].contents[0].attributes.length(), 4u);
  // Values: the entry's, else the definition's default text.
  EXPECT_EQ(table->getBlockAttributeValue(0, 0, definitions[0]), u"");
  // Until this call the entry holds an empty text, and the empty text is the answer. The default
  // text of the definition is used when there is no entry at all, as after the clear below.
  table->setBlockAttributeValue(0, 0, definitions[0], u"set");
  EXPECT_EQ(table->getBlockAttributeValue(0, 0, 0, definitions[0]), u"set");
  impl()->m_rows[0].cells[0].contents.at(0).attributes.clear();
  EXPECT_EQ(table->getBlockAttributeValue(0, 0, definitions[2]), u"default");
  // A definition not listed gets the next index.
  table->setBlockAttributeValue(0, 0, definitions[0], u"a");
  table->setBlockAttributeValue(0, 0, definitions[2], u"b");
  table->setBlockAttributeValue(0, 0, definitions[1], u"c");
  // The entries were cleared, so the three assignments number themselves 1, 2 and 3. The constant
  // definition, which the scan leaves out, is accepted when set by hand.
  EXPECT_EQ(impl()->m_rows[0].cells[0].contents[0].attributes.last().index, 3);
  EXPECT_EQ(odTestCodeOf([&] { table->setBlockAttributeValue(0, 0, OdDbObjectId(), u"x"); }),
            eInvalidInput);
  // Cell (0, 1) has no contents yet, so there is no block whose attribute could be set.
  EXPECT_EQ(odTestCodeOf([&] { table->setBlockAttributeValue(0, 1, definitions[0], u"x"); }),
            eNotApplicable);
  // Without an index a cell needs a content; a null block skips the scan.
  EXPECT_EQ(odTestCodeOf([&] { table->setBlockTableRecordId(0, 1, blockId); }), eInvalidInput);
  table->createContent(0, 1, -1);
  table->setBlockTableRecordId(0, 1, OdDbObjectId());
  // The content takes the block kind even though the block id is null.
  EXPECT_EQ(table->getContentKind(0, 1), kOdCellContentBlock);
}

TEST_F(LinkedTableData, FieldContents) {
  const OdDbFieldPtr field = OdDbField::createObject();
  const OdDbObjectId fieldId = drawing.database->addObject(field.get());
  // A valid id of an object of another class, used to reach the class check and not a failure to
  // find the object.
  const OdDbObjectId notAField = drawing.layerZeroId;
  table->setSize(1, 1);
  // The cell needs a content first: on an empty cell, setFieldId without an index fails with
  // eInvalidInput.
  table->setText(0, 0, u"x");
  table->setFieldId(0, 0, fieldId);
  EXPECT_EQ(table->getFieldId(0, 0), fieldId);
  EXPECT_EQ(table->getContentKind(0, 0), kOdCellContentField);
  EXPECT_FALSE(table->fieldContentQuery(0, 0, 0));
  EXPECT_EQ(table->getField(0, 0, 0, OdDb::kForRead).get(), field.get());
  // Collects the field ids from the contents of the grid into m_fieldIds. One content with a field
  // gives one id.
  impl()->rebuildFieldIds();
  ASSERT_EQ(impl()->m_fieldIds.length(), 1u);
  EXPECT_EQ(impl()->m_fieldIds[0], fieldId);
  // The id is stored without a check of its class. The mismatch surfaces when fieldContentQuery
  // uses the object.
  table->setFieldId(0, 0, 0, notAField);
  EXPECT_EQ(odTestCodeOf([&] { table->fieldContentQuery(0, 0, 0); }), eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { table->fieldContentText(0, 0, 3); }), eInvalidInput);
}

TEST_F(LinkedTableData, DataLinksAnchorAndClear) {
  const OdDbDataLinkPtr link = OdDbDataLink::createObject();
  const OdDbObjectId linkId = drawing.database->addObject(link.get());
  table->setSize(8, 4);
  EXPECT_EQ(odTestCodeOf([&] { table->setDataLink(4, 1, OdDbObjectId(), false); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { table->setDataLink(4, 1, drawing.layerZeroId, false); }),
            eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { table->setRangeDataLink(OdCellRange(), linkId, false); }),
            eNotImplementedYet);
  // The call is made for the anchor cell alone. The extent and the linked bits of the other cells
  // are filled in by hand below, to give the link a rectangle to work with.
  table->setDataLink(4, 1, linkId, false);
  OdTableCellData& anchor = impl()->m_rows.at(4).cells.at(1);
  EXPECT_EQ(anchor.linkFlag, 3);
  // Three rows and two columns from (4, 1) end at row 4 + 3 - 1 = 6 and column 1 + 2 - 1 = 2,
  // which is the range {4,1,6,2} expected below.
  anchor.linkRowCount = 3;
  anchor.linkColumnCount = 2;
  for (OdInt32 row = 4; row < 7; ++row) {
    for (OdInt32 column = 1; column < 3; ++column)
      impl()->m_rows.at(row).cells.at(column).state |= kOdCellStateLinked;
  }
  // Cell (6, 2) has just the linked bit set. Its link id and range come from the anchor at (4, 1).
  EXPECT_TRUE(table->isLinked(6, 2));
  EXPECT_EQ(table->getDataLinkId(6, 2), linkId);
  EXPECT_EQ(rangeText(table->getDataLinkRange(5, 2)), "{4,1,6,2}");
  EXPECT_EQ(table->getDataLink(5, 1, OdDb::kForRead).get(), link.get());
  OdArray<OdDbObjectId> ids;
  // Six cells are linked but the link is reported once. A range reaching past the grid, as in the
  // next check, gives 0 and not the links of the part inside.
  EXPECT_EQ(table->getDataLinkIds({0, 0, 7, 3}, ids), 1);
  EXPECT_EQ(table->getDataLinkIds({0, 0, 9, 3}, ids), 0);
  {
    // A second link anchored in the last column and the last row: each range's last row and
    // column count.
    const OdDbDataLinkPtr edgeLink = OdDbDataLink::createObject();
    const OdDbObjectId edgeLinkId = drawing.database->addObject(edgeLink.get());
    table->setDataLink(7, 3, edgeLinkId, false);
    OdTableCellData& edgeAnchor = impl()->m_rows.at(7).cells.at(3);
    edgeAnchor.linkRowCount = edgeAnchor.linkColumnCount = 1;
    edgeAnchor.state |= kOdCellStateLinked;
    // A link counts when its anchor lies in the range. {0,0,7,2} misses column 3 and {0,0,6,3}
    // misses row 7, so each loses the corner link. {5,0,6,2} covers linked cells but not the
    // anchor at (4, 1), so it finds none.
    struct Case {
      OdCellRange range;
      OdInt32 count;
    } const cases[] = {{{0, 0, 7, 3}, 2}, {{7, 3, 7, 3}, 1}, {{0, 0, 7, 2}, 1},
                       {{0, 0, 6, 3}, 1}, {{4, 1, 4, 1}, 1}, {{5, 0, 6, 2}, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(rangeText(c.range));
      OdArray<OdDbObjectId> found;
      EXPECT_EQ(table->getDataLinkIds(c.range, found), c.count);
    }
    OdArray<OdDbObjectId> both;
    table->getDataLinkIds({0, 0, 7, 3}, both);
    ASSERT_EQ(both.length(), 2u);
    EXPECT_EQ(both[0], linkId);
    EXPECT_EQ(both[1], edgeLinkId);
    // The corner link has to go because (7, 3) serves below as an ordinary member of another link
    // and must not be an anchor itself.
    table->removeDataLink(7, 3);
  }
  // Only a linked cell finds its anchor.
  OdInt32 row = 6;
  OdInt32 column = 3;
  // The arguments are passed by reference and double as results. Cell (6, 3) lies outside the
  // link, so no anchor is found. From (5, 2) the search succeeds and moves row and column to (4,
  // 1).
  EXPECT_EQ(impl()->findLinkAnchor(row, column), nullptr);
  row = 5;
  column = 2;
  EXPECT_EQ(impl()->findLinkAnchor(row, column), &impl()->m_rows.at(4).cells.at(1));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(rangeText(table->getDataLinkRange(0, 0)), "{-1,-1,-1,-1}");

  // Removing through a member cell clears the whole rectangle, the anchor included. A second
  // removal then finds no link and is refused.
  table->removeDataLink(6, 2);
  for (OdInt32 r = 4; r < 7; ++r) {
    for (OdInt32 c = 1; c < 3; ++c) {
      EXPECT_FALSE(table->isLinked(r, c));
      EXPECT_EQ(impl()->m_rows[r].cells[c].linkFlag, 0);
    }
  }
  EXPECT_EQ(odTestCodeOf([&] { table->removeDataLink(6, 2); }), eInvalidInput);
  // A rectangle past the grid: the cells inside are cleared, then 28.
  table->setDataLink(6, 3, linkId, false);
  impl()->m_rows.at(6).cells.at(3).linkRowCount = 5;
  // The row count reaches past the last row, and column 3 plus this largest 32-bit signed count
  // does not fit in the same type. Cell (7, 3) must still be recognised as part of the rectangle.
  impl()->m_rows.at(6).cells.at(3).linkColumnCount = 0x7FFFFFFF;
  impl()->m_rows.at(7).cells.at(3).state |= kOdCellStateLinked;
  // The error comes after the clearing, so the call fails and yet both linked cells inside the
  // grid end up unlinked.
  EXPECT_EQ(odTestCodeOf([&] { table->removeDataLink(7, 3); }), eInvalidIndex);
  EXPECT_FALSE(table->isLinked(7, 3));
  EXPECT_FALSE(table->isLinked(6, 3));
  table->setDataLink(0, 0, linkId, false);
  table->clearDataLinks();
  EXPECT_FALSE(table->isLinked(0, 0));
  EXPECT_TRUE(impl()->m_rows[0].cells[0].dataLinkId.isNull());
}

TEST_F(TableDataAddressing, FormatsAndGridsByAddress) {
  table->setSize(3, 4);
  // Addresses are compared, not values, because callers need the stored record itself. An index of
  // -1 widens the address: both give the table, one gives a row or a column.
  EXPECT_EQ(impl()->formatAt(-1, -1, -1), &impl()->m_tableFormat);
  EXPECT_EQ(impl()->formatAt(1, -1), &impl()->m_rows.at(1).format);
  EXPECT_EQ(impl()->formatAt(-1, 3), &impl()->m_columns.at(3).format);
  EXPECT_EQ(impl()->formatAt(-1, 4), nullptr);
  // The cell has no contents yet, so asking for content 0 falls back to the format of the cell.
  // Once a content exists, the same call gives the format of that content.
  EXPECT_EQ(impl()->formatAt(2, 3, 0), &impl()->m_rows.at(2).cells.at(3).format);
  table->createContent(2, 3, -1);
  EXPECT_EQ(impl()->formatAt(2, 3, 0), &impl()->m_rows.at(2).cells.at(3).contents.at(0).format);
  // An index past the end gives a null pointer, while one below -1 is an error.
  EXPECT_EQ(impl()->formatAt(3, 0), nullptr);
  EXPECT_EQ(odTestCodeOf([&] { impl()->formatAt(-2, 0); }), eInvalidIndex);
  EXPECT_EQ(impl()->gridFormatAt(1, 1, kOdGridLineRight),
            &impl()->m_rows.at(1).cells.at(1).format.gridFormats[5]);
  EXPECT_EQ(impl()->gridFormatAt(1, 1, 3), nullptr);

  // One case: the cell and edge asked for, whether a neighbour exists, the address expected
  // afterwards, and the line type stored in the neighbour's grid format.
  struct Row {
    OdInt32 row;
    OdInt32 column;
    OdInt32 edge;
    bool found;
    OdInt32 toRow;
    OdInt32 toColumn;
    OdInt32 kind;
  };
  // The top edge of (1, 1) leads to (0, 1), and its right edge to (1, 2). On the border of the 3
  // by 4 grid there is no neighbour, and the address then stays unchanged. The same goes for an
  // inside edge and for a whole column addressed by row -1.
  const std::vector<Row> rows = {
      {0, 1, kOdGridLineTop, false, 0, 1, 0},        {1, 1, kOdGridLineTop, true, 0, 1, 4},
      {2, 1, kOdGridLineBottom, false, 2, 1, 0},     {1, 1, kOdGridLineBottom, true, 2, 1, 1},
      {1, 0, kOdGridLineLeft, false, 1, 0, 0},       {1, 1, kOdGridLineLeft, true, 1, 0, 32},
      {1, 3, kOdGridLineRight, false, 1, 3, 0},      {1, 1, kOdGridLineRight, true, 1, 2, 8},
      {1, 1, kOdGridLineHorzInside, false, 1, 1, 0}, {-1, 1, kOdGridLineTop, false, -1, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.row) + "," + std::to_string(row.column) + " edge " +
                 std::to_string(row.edge));
    // Copies, because adjacentGridFormat overwrites its arguments with the address of the
    // neighbour.
    OdInt32 r = row.row;
    OdInt32 c = row.column;
    const OdGridFormat* grid = impl()->adjacentGridFormat(r, c, row.edge);
    EXPECT_EQ(grid != nullptr, row.found);
    EXPECT_EQ(r, row.toRow);
    EXPECT_EQ(c, row.toColumn);
    // The kind is compared when a grid was found. The 0 in the other cases is a filler.
    if (grid) {
      EXPECT_EQ(OdInt32(grid->gridLineType), row.kind);
    }
  }
}

TEST_F(TableDataAddressing, MergedRanges) {
  table->setSize(6, 6);
  // The ranges overlap on purpose, and adding them is not refused. Cell (1, 1) lies in all three,
  // and mergeRangeAt answers with the one added first.
  impl()->addMergeRange({1, 1, 2, 5});
  impl()->addMergeRange({1, 0, 2, 2});
  impl()->addMergeRange({1, 1, 2, 1});
  EXPECT_TRUE(impl()->isInMergeRange(2, 4));
  EXPECT_FALSE(impl()->isInMergeRange(3, 4));
  EXPECT_EQ(rangeText(impl()->mergeRangeAt(1, 1)), "{1,1,2,5}");
  EXPECT_EQ(rangeText(impl()->mergeRangeAt(0, 0)), "{-1,-1,-1,-1}");
  // A default range has -1 on all sides and contains no cell, so it can stand for "not found".
  EXPECT_FALSE(OdCellRange().contains(0, 0));
  EXPECT_FALSE((OdCellRange{0, 0, 1, 1} == OdCellRange{0, 0, 1, 2}));
  EXPECT_TRUE((OdCellRange{0, 0, 1, 1} == OdCellRange{0, 0, 1, 1}));
  // {1, 1, 2, 2} takes {1, 1, 2, 5} but not {1, 0, 2, 2} nor the narrower {1, 1, 2, 1}.
  impl()->removeMergeRange({1, 1, 2, 2});
  // The removed range has the same top left corner and reaches at least as far as the one given,
  // since its right column is 5 against 2. The others keep their order.
  EXPECT_EQ(rangesText(impl()->m_mergeRanges), "{1,0,2,2}{1,1,2,1}");
}

TEST_F(TableDataAddressing, CellStyleNamesThroughTheTableStyle) {
  table->setSize(2, 2);
  // Without a table style: empty names, and setting is not applicable.
  EXPECT_EQ(impl()->cellStyleName(0, 0), u"");
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellStyleName(0, 0, u"_DATA"); }), eNotApplicable);
  const OdDbTableStylePtr style = OdDbTableStyle::createObject();
  // Posting the style to the drawing gives the id under which the table looks up its style names.
  impl()->m_tableStyleId = style->postTableStyleToDb(drawing.database, u"Standard");
  impl()->setCellStyleName(1, -1, u"_HEADER");
  EXPECT_EQ(impl()->m_rows[1].cellStyleId, 2);
  // A cell without a style of its own shows its row's.
  EXPECT_EQ(impl()->cellStyleName(1, 0), u"_HEADER");
  impl()->setCellStyleName(1, 0, u"_TITLE");
  EXPECT_EQ(impl()->cellStyleName(1, 0), u"_TITLE");
  // An unknown name: the data style for a row, 0 for a cell.
  impl()->setCellStyleName(0, -1, u"Unknown");
  EXPECT_EQ(impl()->m_rows[0].cellStyleId, 3);
  impl()->setCellStyleName(1, 0, u"Unknown");
  EXPECT_EQ(impl()->m_rows[1].cells[0].cellStyleId, 0);
  impl()->setCellStyleName(-1, 1, u"_TITLE");
  EXPECT_EQ(impl()->cellStyleName(-1, 1), u"_TITLE");
  EXPECT_EQ(impl()->cellStyleName(-1, -1), u"");
  // The three calls go past the end as a cell, as a row and as a column, and each form is refused
  // alike.
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellStyleName(5, 0, u"_DATA"); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellStyleName(5, -1, u"_DATA"); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellStyleName(-1, 5, u"_DATA"); }), eInvalidInput);
  // An id that names another kind of object.
  impl()->m_tableStyleId = drawing.layerZeroId;
  EXPECT_EQ(odTestCodeOf([&] { impl()->cellStyleName(0, 0); }), eNotThatKindOfClass);
}

TEST_F(TableDataAddressing, CopyingCells) {
  const OdDbLinkedTableDataPtr source = OdDbLinkedTableData::createObject();
  source->setSize(3, 3);
  source->setText(1, 1, u"b");
  source->setText(1, 2, u"c");
  auto* from = static_cast<OdDbLinkedTableDataImpl*>(OdDbObjectImpl::getImpl(source));
  // Marks that differ from the defaults of 0.0 and 1.0, so each copied or skipped property can be
  // recognised in the target. The second range starts outside the area copied below.
  from->m_rows.at(1).height = 7.0;
  from->m_rows.at(1).cellStyleId = 2;
  from->m_columns.at(2).width = 5.0;
  from->m_tableFormat.mergeFlags = 0x10000;
  from->addMergeRange({1, 1, 2, 2});
  from->addMergeRange({0, 0, 1, 0});

  // One row too few: nothing is copied.
  table->setSize(2, 4);
  // Two rows placed at row 1 need rows 1 and 2, but the target ends at row 1. The columns would
  // fit. The call gives no error.
  table->copyFrom(source, 0, {1, 1, 2, 2}, 1, 1, nullptr);
  EXPECT_EQ(table->getText(1, 1), u"");
  EXPECT_TRUE(impl()->m_mergeRanges.isEmpty());

  // Options 0: cells, row styles and formats, the ranges starting in the range.
  table->setSize(4, 4);
  // Source cell (1, 1) lands on (2, 2), so everything shifts by one and the range {1,1,2,2}
  // arrives as {2,2,3,3}. Height, width and table format keep their defaults because no flag asks
  // for them.
  table->copyFrom(source, 0, {1, 1, 2, 2}, 2, 2, nullptr);
  EXPECT_EQ(table->getText(2, 2), u"b");
  EXPECT_EQ(table->getText(2, 3), u"c");
  EXPECT_EQ(impl()->m_rows[2].cellStyleId, 2);
  EXPECT_EQ(impl()->m_rows[2].height, 0.0);
  EXPECT_EQ(impl()->m_columns[3].width, 1.0);
  EXPECT_EQ(impl()->m_tableFormat.mergeFlags, 0u);
  EXPECT_EQ(rangesText(impl()->m_mergeRanges), "{2,2,3,3}");

  // Heights, widths and the table format by their flags; no ranges.
  table->setSize(4, 4);
  // The grid already has this size, so setSize keeps the range from the previous copy. It must be
  // cleared for the empty check below to mean anything.
  impl()->m_mergeRanges.clear();
  table->copyFrom(source,
                  kOdTableCopyRowHeights | kOdTableCopyColumnWidths | kOdTableCopyTableFormat |
                      kOdTableCopySkipMergeRanges,
                  {1, 1, 2, 2}, 0, 0, nullptr);
  // The copy starts at (0, 0), so source row 1 gives its height to row 0 and source column 2 gives
  // its width to column 1.
  EXPECT_EQ(impl()->m_rows[0].height, 7.0);
  EXPECT_EQ(impl()->m_columns[1].width, 5.0);
  EXPECT_EQ(impl()->m_tableFormat.mergeFlags, 0x10000u);
  EXPECT_TRUE(impl()->m_mergeRanges.isEmpty());

  // The whole grid, and a grid onto itself.
  table->setSize(3, 3);
  table->copyFrom(source, 0);
  EXPECT_EQ(table->getText(1, 2), u"c");
  // The ranges come out by their top left corners, not in the order in which they were added to
  // the source.
  EXPECT_EQ(rangesText(impl()->m_mergeRanges), "{0,0,1,0}{1,1,2,2}");
  // The copy within one grid moves cells (1, 1) and (1, 2) to (0, 0) and (0, 1), which do not
  // overlap the source cells.
  table->copyFrom(table, kOdTableCopySkipMergeRanges, {1, 1, 1, 2}, 0, 0, nullptr);
  EXPECT_EQ(table->getText(0, 0), u"b");
  EXPECT_EQ(table->getText(0, 1), u"c");
  // A source range outside the source grid.
  table->setSize(3, 6);
  // The target was widened to 6 columns so that it can hold the result. The error therefore comes
  // from column 5, which the source of 3 columns does not have.
  EXPECT_EQ(odTestCodeOf([&] {
              table->copyFrom(source, 0, {0, 0, 0, 5}, 0, 0, nullptr);
            }),
            eInvalidIndex);
}

TEST_F(TableDataAddressing, PreparingForOlderReleasesFillsCellFormats) {
  table->setSize(2, 2);
  // The cells have no contents and no format settings of their own, and still the format of each
  // must be marked as holding data afterwards.
  impl()->decomposeForSave(table, OdDb::kDwg, OdDb::kAC1018);
  for (const OdTableRowData& row : impl()->m_rows) {
    for (const OdTableCellData& cell : row.cells)
      EXPECT_EQ(cell.format.hasData, 1);
  }
}

} // namespace
