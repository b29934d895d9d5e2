/*
 * Edits and reads a table's grid: rows, columns, cells, cell contents, merged ranges and data
 * links, kept in the implementation object. A call typically passes the read or write gate, finds
 * its cell through cellAt or validCell, and reads or changes that record in place. The row and
 * column edits keep one cell per column in each row, and they renumber the merged ranges after an
 * insertion or removal inside the grid. Locked and read-only bits in a cell's state make the
 * content setters fail. Copying between tables is left to copyCells.
 */
#include "database/entities/tables/OdDbLinkedTableData.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbDataLink.h"
#include "database/entities/tables/OdDbDataTable.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"
#include "database/entities/text/OdDbText.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <iterator>

namespace {

OdDbLinkedTableDataImpl* tableImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLinkedTableDataImpl*>(impl);
}

// Declared noreturn so that callers may go on to use a pointer they have just tested, with no else
// branch.
[[noreturn]] void fail(OdResult code) {
  throw OdError(code);
}

OdTableCellData& validCell(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column) {
  OdTableCellData* cell = impl->cellAt(row, column);
  if (!cell)
    fail(eInvalidInput);
  return *cell;
}

// The content of the index, or null (content indices compare unsigned).
const OdCellContentData* contentAt(const OdTableCellData* cell, OdInt32 index) {
  // One unsigned comparison refuses both ends: -1 becomes 4294967295 and fails like an index past
  // the last content. A missing cell gives null as well, so getters can pass the result of cellAt
  // straight in.
  if (!cell || OdUInt32(index) >= cell->contents.length())
    return nullptr;
  return &cell->contents[OdUInt32(index)];
}

// The throwing counterpart of contentAt for setters. It never creates a content, so callers that
// accept an empty cell append one first.
OdCellContentData& contentOrFail(OdTableCellData& cell, OdInt32 index) {
  if (OdUInt32(index) >= cell.contents.length())
    fail(eInvalidInput);
  return cell.contents.at(OdUInt32(index));
}

// Either bit alone is enough to refuse the edit. Setters call this after validCell, so an address
// without a cell is reported as eInvalidInput and not as write protection.
void requireContentEditable(const OdTableCellData& cell) {
  if (cell.state & (kOdCellStateContentLocked | kOdCellStateContentReadOnly))
    fail(eIsWriteProtected);
}

// Builds a row with one default cell for each column, because the column methods insert into and
// remove from every row at the same index and need all rows equally long. The format is marked as
// a row's, as setSize does.
OdTableRowData newRow(OdInt32 columns) {
  OdTableRowData row;
  row.cells.resize(OdUInt32(columns));
  row.format.cellStyleType = kOdCellStyleRow;
  return row;
}

OdTableColumnData newColumn() {
  OdTableColumnData column;
  column.format.cellStyleType = kOdCellStyleColumn;
  return column;
}

// The custom data map of the column (row -1), the row (column -1) or the cell; null otherwise.
OdCustomDataMap* customDataMapAt(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column) {
  // The whole table has no custom data map. The pair (-1, -1) has to be caught before the single
  // -1 tests, which would take it for column -1.
  if (row == -1 && column == -1)
    return nullptr;
  if (row == -1) {
    OdTableColumnData* columnData = impl->columnAt(column);
    return columnData ? &columnData->customDataMap : nullptr;
  }
  if (column == -1) {
    OdTableRowData* rowData = impl->rowAt(row);
    return rowData ? &rowData->customDataMap : nullptr;
  }
  OdTableCellData* cell = impl->cellAt(row, column);
  return cell ? &cell->customDataMap : nullptr;
}

// Resolves the address by the same rules as customDataMapAt, but to the integer that getCustomData
// and setCustomData use. The result points into the row, column or cell record, so writing through
// it changes the table.
OdInt32* customDataAt(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column) {
  if (row == -1 && column == -1)
    return nullptr;
  if (row == -1) {
    OdTableColumnData* columnData = impl->columnAt(column);
    return columnData ? &columnData->customData : nullptr;
  }
  if (column == -1) {
    OdTableRowData* rowData = impl->rowAt(row);
    return rowData ? &rowData->customData : nullptr;
  }
  OdTableCellData* cell = impl->cellAt(row, column);
  return cell ? &cell->customData : nullptr;
}

// Takes the cell out of its data link. The content lock goes with the linked bit, so the contents
// can be edited again unless kOdCellStateContentReadOnly is set; the format bits and the contents
// stay as they were.
void clearLink(OdTableCellData& cell) {
  cell.state &= ~(kOdCellStateContentLocked | kOdCellStateLinked);
  cell.linkFlag = 0;
  cell.dataLinkId = OdDbObjectId();
  cell.linkRowCount = 0;
  cell.linkColumnCount = 0;
}

// The field of a content opened for read; 63 when the object is not a field.
void checkFieldContent(const OdCellContentData* content) {
  if (content && content->kind == kOdCellContentField && !content->objectId.isNull())
    OdDbField::castChecked(content->objectId.openObjectOrThrow(OdDb::kForRead).get());
}

// Removes the range that holds the cell with `pick` true, changes it and appends it.
template <class Pick, class Change>
bool moveRangeAt(OdArray<OdCellRange>& ranges, OdInt32 row, OdInt32 column, Pick pick,
                 Change change, OdCellRange* moved = nullptr) {
  // Only the first range holding the cell is considered: when pick refuses it, the search ends
  // with false. A changed range goes to the end of the array, so the order of the ranges is not
  // kept.
  for (OdUInt32 i = 0; i < ranges.length(); ++i) {
    if (!ranges[i].contains(row, column))
      continue;
    if (!pick(ranges[i]))
      return false;
    OdCellRange range = ranges[i];
    ranges.removeAt(i);
    change(range);
    ranges.append(range);
    if (moved)
      *moved = range;
    return true;
  }
  return false;
}

// The ranges after `count` columns (or rows) removed at `at`; `size` the count left. The
// accessors pick the columns' or the rows' bounds of a range.
template <class Low, class High>
void shrinkRanges(OdArray<OdCellRange>& ranges, OdInt32 at, OdInt32 count, OdInt32 size, Low low,
                  High high) {
  // Runs from the last range to the first because removeAt shifts the ranges behind the current
  // one. A range that ends before the removal keeps its numbers.
  for (OdUInt32 i = ranges.length(); i-- > 0;) {
    OdCellRange& range = ranges.at(i);
    if (high(range) < at)
      continue;
    // Wholly behind the removal, so both bounds move by count: with two columns removed at 2, a
    // range over columns 5 to 6 becomes 3 to 4. The sum is taken in 64 bits so that it cannot
    // overflow.
    if (OdInt64(low(range)) >= OdInt64(at) + count) {
      low(range) -= count;
      high(range) -= count;
      continue;
    }
    // The range overlaps the removed part. With two columns removed at 2, a range over 1 to 4 gets
    // the right bound 4 - 2 = 2. One over 1 to 2 would get 0, which is raised to at - 1 = 1. One
    // over 2 to 3 also ends at 1, left of its own start, and is dropped.
    if (low(range) < size) {
      // Bounds may come from files: the difference in 64 bits.
      high(range) = OdInt64(high(range)) - count < at ? at - 1 : high(range) - count;
      if (high(range) < low(range))
        ranges.removeAt(i);
      continue;
    }
    // The start no longer lies inside the smaller grid, so the range is dropped.
    ranges.removeAt(i);
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbLinkedTableData, OdDbLinkedData, &OdDbLinkedTableData::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 25, .proxyFlags = 0x480, .customFlags = 128,
                   .className = u"AcDbLinkedTableData")

void OdDbLinkedTableData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLinkedTableData, OdDbLinkedTableDataImpl)

void oddbRegisterTableDataClasses() {
  // Bases stand before the classes derived from them: linked data, linked table data, formatted
  // table data, table content. Both arrays must keep the same order, since one index serves the
  // two.
  void (*const inits[])() = {&OdDbLinkedData::rxInit,         &OdDbLinkedTableData::rxInit,
                             &OdDbTableGeometry::rxInit,      &OdDbDataLink::rxInit,
                             &OdDbFormattedTableData::rxInit, &OdDbTableContent::rxInit,
                             &OdDbCellStyleMap::rxInit,       &OdDbTable::rxInit,
                             &OdDbDataCell::rxInit,           &OdDbDataColumn::rxInit,
                             &OdDbDataTable::rxInit};
  void (*const uninits[])() = {&OdDbLinkedData::rxUninit,         &OdDbLinkedTableData::rxUninit,
                               &OdDbTableGeometry::rxUninit,      &OdDbDataLink::rxUninit,
                               &OdDbFormattedTableData::rxUninit, &OdDbTableContent::rxUninit,
                               &OdDbCellStyleMap::rxUninit,       &OdDbTable::rxUninit,
                               &OdDbDataCell::rxUninit,           &OdDbDataColumn::rxUninit,
                               &OdDbDataTable::rxUninit};
  std::size_t done = 0;
  try {
    for (; done < std::size(inits); ++done)
      inits[done]();
  } catch (...) {
    // Here done is the index of the rxInit that threw, so the loop undoes only those that
    // completed, last first: a failure at index 3 calls uninits 2, 1 and 0. The exception then
    // goes on to the caller.
    while (done-- > 0)
      uninits[done]();
    throw;
  }
}

// Runs the exact reverse of the registration order, so a derived class goes before its base. A
// class added to oddbRegisterTableDataClasses needs its line here as well.
void oddbUnregisterTableDataClasses() {
  OdDbDataTable::rxUninit();
  OdDbDataColumn::rxUninit();
  OdDbDataCell::rxUninit();
  OdDbTable::rxUninit();
  OdDbCellStyleMap::rxUninit();
  OdDbTableContent::rxUninit();
  OdDbFormattedTableData::rxUninit();
  OdDbDataLink::rxUninit();
  OdDbTableGeometry::rxUninit();
  OdDbLinkedTableData::rxUninit();
  OdDbLinkedData::rxUninit();
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

void OdDbLinkedTableData::setSize(OdInt32 rows, OdInt32 columns) {
  if (rows < 0 || columns < 0)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  // Shrinking in either direction drops every merged range, including those that would still fit;
  // growing keeps them.
  if (rows < OdInt32(impl->m_rows.length()) || columns < impl->columnCount())
    impl->m_mergeRanges.clear();
  impl->m_columns.resize(OdUInt32(columns));
  // Records added by resize have default formats, so the column style type is written afterwards,
  // over old and new columns alike.
  for (OdTableColumnData& column : impl->m_columns)
    column.format.cellStyleType = kOdCellStyleColumn;
  impl->m_rows.resize(OdUInt32(rows));
  for (OdTableRowData& row : impl->m_rows) {
    // Resized for the kept rows as well, so that each row ends with one cell per column; cells
    // past a smaller column count are lost.
    row.cells.resize(OdUInt32(columns));
    row.format.cellStyleType = kOdCellStyleRow;
  }
}

OdInt32 OdDbLinkedTableData::numColumns() const {
  return tableImpl(requireOpenForRead())->columnCount();
}

OdString OdDbLinkedTableData::getColumnName(OdInt32 column) const {
  const OdDbLinkedTableDataImpl* impl = tableImpl(requireOpenForRead());
  if (OdUInt32(column) >= impl->m_columns.length())
    return OdString();
  return impl->m_columns[OdUInt32(column)].name;
}

void OdDbLinkedTableData::setColumnName(OdInt32 column, const OdString& name) {
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  if (OdUInt32(column) < impl->m_columns.length())
    impl->m_columns.at(OdUInt32(column)).name = name;
}

OdInt32 OdDbLinkedTableData::appendColumns(OdInt32 count) {
  if (count <= 0)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 first = impl->columnCount();
  for (OdInt32 k = 0; k < count; ++k) {
    for (OdTableRowData& row : impl->m_rows)
      row.cells.append(OdTableCellData());
    impl->m_columns.append(newColumn());
  }
  return first;
}

OdInt32 OdDbLinkedTableData::insertColumns(OdInt32 at, OdInt32 count) {
  if (count < 1)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 oldColumns = impl->columnCount();
  // A negative position means the end. From the end on, the insertion is an append, which needs no
  // renumbering of the merged ranges.
  if (at < 0)
    at = oldColumns;
  if (at >= oldColumns)
    return appendColumns(count);
  // Inserting count times at the same index puts the new cells side by side and pushes the old
  // ones right: with two inserted at 1, old column 1 becomes 3.
  for (OdInt32 k = 0; k < count; ++k) {
    for (OdTableRowData& row : impl->m_rows)
      row.cells.insertAt(OdUInt32(at), OdTableCellData());
    impl->m_columns.insertAt(OdUInt32(at), newColumn());
  }
  // The merged ranges, still numbered as before: a range that ends at the column left of the
  // insertion and reaches into it grows; ranges from the insertion on move right.
  OdArray<OdCellRange>& ranges = impl->m_mergeRanges;
  const OdInt32 rows = OdInt32(impl->m_rows.length());
  if (at > 0) {
    // The row index skips past the bottom of a range that has grown. The range still holds the
    // next row's cell at this column, so visiting that row would add count to its right bound
    // again. A range over rows 0 to 2 grows at row 0, and the loop goes on at row 3.
    for (OdInt32 row = 0; row < rows;) {
      OdCellRange grown;
      if (moveRangeAt(
              ranges, row, at, [at](const OdCellRange& r) { return r.leftColumn == at - 1; },
              [count](OdCellRange& r) { r.rightColumn += count; }, &grown))
        row = grown.bottomRow + 1;
      else
        ++row;
    }
  }
  // Runs from right to left so that a moved range is not met again. With one column inserted at 2,
  // a range starting at 3 moves to 4; a loop running upwards would find it at 4 and move it once
  // more.
  for (OdInt32 column = oldColumns; column >= at; --column) {
    for (OdInt32 row = rows; row >= 0; --row) {
      moveRangeAt(
          ranges, row, column, [column](const OdCellRange& r) { return r.leftColumn == column; },
          [count](OdCellRange& r) {
            r.leftColumn += count;
            r.rightColumn += count;
          });
    }
  }
  return at;
}

// At least one column stays: a removal from 0 has to leave one, and any other start keeps column
// 0. Of four columns, 3 can be removed at 0, while 4 are refused.
void OdDbLinkedTableData::removeColumns(OdInt32 at, OdInt32 count) {
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 columns = impl->columnCount();
  // A count below 1 would move the merged ranges the wrong way: refused like a bad start.
  if (count < 1 || at < 0 || at > columns - 1 || (at == 0 && count > columns - 1))
    fail(eInvalidInput);
  requireOpenForWrite();
  // A count reaching the end is cut to what is there: with four columns, 9 at 2 becomes 2. The sum
  // is taken in 64 bits because a large count would overflow 32.
  if (OdInt64(at) + count > columns - 1)
    count = columns - at;
  for (OdInt32 k = 0; k < count; ++k) {
    for (OdTableRowData& row : impl->m_rows)
      row.cells.removeAt(OdUInt32(at));
    if (OdUInt32(at) < impl->m_columns.length())
      impl->m_columns.removeAt(OdUInt32(at));
  }
  // Runs after the removal, so columnCount() is already the number left, which shrinkRanges
  // expects as its size. The lambdas return references to the column bounds; removeRows passes the
  // row bounds to the same code.
  shrinkRanges(
      impl->m_mergeRanges, at, count, impl->columnCount(),
      [](OdCellRange& r) -> OdInt32& { return r.leftColumn; },
      [](OdCellRange& r) -> OdInt32& { return r.rightColumn; });
}

OdInt32 OdDbLinkedTableData::numRows() const {
  return OdInt32(tableImpl(requireOpenForRead())->m_rows.length());
}

bool OdDbLinkedTableData::queryTrueA(OdInt32, OdInt32) const {
  return true;
}

OdInt32 OdDbLinkedTableData::appendRows(OdInt32 count) {
  if (count <= 0)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 first = OdInt32(impl->m_rows.length());
  const OdTableRowData row = newRow(impl->columnCount());
  for (OdInt32 k = 0; k < count; ++k)
    impl->m_rows.append(row);
  return first;
}

// Works like insertColumns with the two axes exchanged: a count below 1 fails, a negative position
// appends, and an insertion inside the grid renumbers the merged ranges. The prototype row already
// holds a cell for each column, so no loop over the cells is needed.
OdInt32 OdDbLinkedTableData::insertRows(OdInt32 at, OdInt32 count) {
  if (count < 1)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 oldRows = OdInt32(impl->m_rows.length());
  if (at < 0)
    at = oldRows;
  if (at >= oldRows)
    return appendRows(count);
  const OdInt32 columns = impl->columnCount();
  const OdTableRowData row = newRow(columns);
  for (OdInt32 k = 0; k < count; ++k)
    impl->m_rows.insertAt(OdUInt32(at), row);
  OdArray<OdCellRange>& ranges = impl->m_mergeRanges;
  if (at > 0) {
    // Steps past the right column of a grown range, which would otherwise grow again at its next
    // column.
    for (OdInt32 column = 0; column < columns;) {
      OdCellRange grown;
      if (moveRangeAt(
              ranges, at, column, [at](const OdCellRange& r) { return r.topRow == at - 1; },
              [count](OdCellRange& r) { r.bottomRow += count; }, &grown))
        column = grown.rightColumn + 1;
      else
        ++column;
    }
  }
  // Runs from the last row up, so a range moved down is not found a second time: with one row
  // inserted at 2, a range from row 2 then starts at 3, which the loop has already passed.
  for (OdInt32 rowIndex = oldRows; rowIndex >= at; --rowIndex) {
    for (OdInt32 column = columns; column >= 0; --column) {
      moveRangeAt(
          ranges, rowIndex, column,
          [rowIndex](const OdCellRange& r) { return r.topRow == rowIndex; },
          [count](OdCellRange& r) {
            r.topRow += count;
            r.bottomRow += count;
          });
    }
  }
  return at;
}

bool OdDbLinkedTableData::queryTrueB(OdInt32, OdInt32, OdInt32) const {
  return true;
}

// Keeps at least one row by the same test as removeColumns. The cells need no separate treatment
// here, because they go with their row.
void OdDbLinkedTableData::removeRows(OdInt32 at, OdInt32 count) {
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdInt32 rows = OdInt32(impl->m_rows.length());
  // A count below 1 would move the merged ranges the wrong way: refused like a bad start.
  if (count < 1 || at < 0 || at > rows - 1 || (at == 0 && count > rows - 1))
    fail(eInvalidInput);
  requireOpenForWrite();
  if (OdInt64(at) + count > rows - 1)
    count = rows - at;
  for (OdInt32 k = 0; k < count; ++k)
    impl->m_rows.removeAt(OdUInt32(at));
  shrinkRanges(
      impl->m_mergeRanges, at, count, OdInt32(impl->m_rows.length()),
      [](OdCellRange& r) -> OdInt32& { return r.topRow; },
      [](OdCellRange& r) -> OdInt32& { return r.bottomRow; });
}

// ---------------------------------------------------------------------------------------------
// Cell state and custom data

bool OdDbLinkedTableData::isContentEditable(OdInt32 row, OdInt32 column) const {
  return tableImpl(requireOpenForRead())->isContentEditable(row, column);
}

OdInt32 OdDbLinkedTableData::getCellState(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  return cell ? cell->state : 0;
}

void OdDbLinkedTableData::setCellState(OdInt32 row, OdInt32 column, OdInt32 state) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  // The linked bit is taken from the cell, not from the argument, because it has to agree with the
  // link fields that setDataLink and clearLink write. All other bits are replaced, so a caller has
  // to pass those it wants to keep.
  cell.state = (state & ~kOdCellStateLinked) | (cell.state & kOdCellStateLinked);
}

OdString OdDbLinkedTableData::getToolTip(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  return cell ? cell->toolTip : OdString();
}

void OdDbLinkedTableData::setToolTip(OdInt32 row, OdInt32 column, const OdString& toolTip) {
  requireOpenForWrite();
  validCell(tableImpl(m_pImpl), row, column).toolTip = toolTip;
}

OdValue OdDbLinkedTableData::getCustomDataValue(OdInt32 row, OdInt32 column,
                                                const OdString& key) const {
  requireOpenForRead();
  const OdCustomDataMap* map = customDataMapAt(tableImpl(m_pImpl), row, column);
  // A missing map and a missing key both end as a negative index, so an address that names nothing
  // also fails with eKeyNotFound.
  const OdInt32 index = map ? findDataMapEntry(*map, key) : -1;
  if (index < 0)
    fail(eKeyNotFound);
  return (*map)[OdUInt32(index)].value;
}

OdInt32 OdDbLinkedTableData::getCustomData(OdInt32 row, OdInt32 column) const {
  // The table itself holds no custom data: the getter answers 0 here, while setCustomData refuses
  // the same address with eInvalidInput.
  if (row == -1 && column == -1)
    return 0;
  requireOpenForRead();
  const OdInt32* data = customDataAt(tableImpl(m_pImpl), row, column);
  return data ? *data : 0;
}

// A value adds the key or replaces the one stored; a null value removes the key, or does nothing
// when it is absent. An address without a map changes nothing and raises no error, unlike in
// setCustomData.
void OdDbLinkedTableData::setCustomDataValue(OdInt32 row, OdInt32 column, const OdString& key,
                                             const OdValue* value) {
  requireOpenForWrite();
  OdCustomDataMap* map = customDataMapAt(tableImpl(m_pImpl), row, column);
  if (!map)
    return;
  const OdInt32 index = findDataMapEntry(*map, key);
  if (index < 0) {
    if (value)
      map->append(OdCustomDataItem{key, *value});
  } else if (value) {
    map->at(OdUInt32(index)).value = *value;
  } else {
    map->removeAt(OdUInt32(index));
  }
}

void OdDbLinkedTableData::setCustomData(OdInt32 row, OdInt32 column, OdInt32 data) {
  if (row == -1 && column == -1)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdInt32* target = customDataAt(tableImpl(m_pImpl), row, column);
  if (!target)
    fail(eInvalidInput);
  *target = data;
}

// ---------------------------------------------------------------------------------------------
// Contents

OdInt32 OdDbLinkedTableData::numContents(OdInt32 row, OdInt32 column) const {
  // Fails for an address that is not a cell, where many getters answer with a default, so 0 means
  // an existing empty cell.
  requireOpenForRead();
  return OdInt32(validCell(tableImpl(m_pImpl), row, column).contents.length());
}

OdInt32 OdDbLinkedTableData::createContent(OdInt32 row, OdInt32 column, OdInt32 index) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  // -1 is the request to append, so only lower values are refused. An index past the end appends
  // too, and the result tells where the content went: with two contents, 7 gives 2, while 1
  // inserts before the old content 1 and gives 1.
  if (index < -1)
    fail(eInvalidIndex);
  const OdInt32 count = OdInt32(cell.contents.length());
  if (index == -1 || index >= count) {
    cell.contents.append(OdCellContentData());
    return count;
  }
  cell.contents.insertAt(OdUInt32(index), OdCellContentData());
  return index;
}

void OdDbLinkedTableData::notImplementedA() {
  fail(eNotImplementedYet);
}

void OdDbLinkedTableData::notImplementedB() {
  fail(eNotImplementedYet);
}

void OdDbLinkedTableData::removeAllContents(OdInt32 row, OdInt32 column) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  cell.contents.clear();
}

void OdDbLinkedTableData::removeContent(OdInt32 row, OdInt32 column, OdInt32 index) {
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  if (!impl->isContentEditable(row, column))
    fail(eIsWriteProtected);
  OdTableCellData& cell = *impl->cellAt(row, column);
  if (OdUInt32(index) < cell.contents.length())
    cell.contents.removeAt(OdUInt32(index));
}

OdInt32 OdDbLinkedTableData::getContentKind(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  if (!cell)
    return kOdCellContentNone;
  if (const OdCellContentData* content = contentAt(cell, index))
    return content->kind;
  // For index 0, contentAt is null here only when the cell has no contents, so an empty cell reads
  // as one value content, in line with the overload without an index.
  return index == 0 ? kOdCellContentValue : kOdCellContentNone;
}

OdInt32 OdDbLinkedTableData::getContentKind(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  if (!cell)
    return kOdCellContentNone;
  return cell->contents.isEmpty() ? OdInt32(kOdCellContentValue) : cell->contents[0].kind;
}

void OdDbLinkedTableData::getDataType(OdInt32 row, OdInt32 column, OdInt32 index, OdInt32& dataType,
                                      OdInt32& unitType) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  if (!content)
    fail(eInvalidInput);
  dataType = content->format.contentFormat.dataType;
  unitType = content->format.contentFormat.unitType;
}

void OdDbLinkedTableData::getDataType(OdInt32 row, OdInt32 column, OdInt32& dataType,
                                      OdInt32& unitType) const {
  requireOpenForRead();
  const OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  // An empty cell answers general and unitless, where the indexed overload fails even at index 0.
  if (cell.contents.isEmpty()) {
    dataType = kOdValueGeneral;
    unitType = kOdValueUnitless;
    return;
  }
  dataType = cell.contents[0].format.contentFormat.dataType;
  unitType = cell.contents[0].format.contentFormat.unitType;
}

void OdDbLinkedTableData::setDataType(OdInt32 row, OdInt32 column, OdInt32 index, OdInt32 dataType,
                                      OdInt32 unitType) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  // The content made for an empty cell stays when the index then fails.
  if (cell.contents.isEmpty())
    cell.contents.append(OdCellContentData());
  OdCellContentData& content = contentOrFail(cell, index);
  content.format.hasData = 1;
  content.format.contentFormat.dataType = dataType;
  content.format.contentFormat.unitType = unitType;
}

void OdDbLinkedTableData::setDataType(OdInt32 row, OdInt32 column, OdInt32 dataType,
                                      OdInt32 unitType) {
  setDataType(row, column, 0, dataType, unitType);
}

OdString OdDbLinkedTableData::getDataFormat(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  return content ? content->format.contentFormat.valueFormat : OdString();
}

OdString OdDbLinkedTableData::getDataFormat(OdInt32 row, OdInt32 column) const {
  return getDataFormat(row, column, 0);
}

void OdDbLinkedTableData::setDataFormat(OdInt32 row, OdInt32 column, OdInt32 index,
                                        const OdString& format) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  // The value format counts as formatting: this setter is stopped by the format bits, and a lock
  // on the contents alone does not stop it.
  if (cell.state & (kOdCellStateFormatLocked | kOdCellStateFormatReadOnly))
    fail(eIsWriteProtected);
  if (cell.contents.isEmpty())
    cell.contents.append(OdCellContentData());
  contentOrFail(cell, index).format.contentFormat.valueFormat = format;
}

void OdDbLinkedTableData::setDataFormat(OdInt32 row, OdInt32 column, const OdString& format) {
  setDataFormat(row, column, 0, format);
}

OdValue OdDbLinkedTableData::getValue(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  return content ? content->value : OdValue();
}

OdValue OdDbLinkedTableData::getValue(OdInt32 row, OdInt32 column) const {
  return getValue(row, column, 0);
}

void OdDbLinkedTableData::setValue(OdInt32 row, OdInt32 column, OdInt32 index, const OdValue& value,
                                   OdInt32 /*option*/) {
  requireOpenForWrite();
  setValue(row, column, index, value);
}

void OdDbLinkedTableData::setValue(OdInt32 row, OdInt32 column, OdInt32 index,
                                   const OdValue& value) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  // On an empty cell the index is ignored and the value becomes content 0: index 3 works there,
  // while the same index on a cell with one content fails in contentOrFail.
  if (cell.contents.isEmpty()) {
    cell.contents.append(OdCellContentData());
    index = 0;
  }
  OdCellContentData& content = contentOrFail(cell, index);
  content.value = value;
  // Setting the kind turns a field or block content into a value content, so getFieldId and
  // getBlockTableRecordId answer with a default id from then on.
  content.kind = kOdCellContentValue;
}

void OdDbLinkedTableData::setValue(OdInt32 row, OdInt32 column, const OdValue& value) {
  setValue(row, column, 0, value);
}

OdString OdDbLinkedTableData::getText(OdInt32 row, OdInt32 column, OdInt32 index,
                                      OdInt32 /*option*/) const {
  return getText(row, column, index);
}

OdString OdDbLinkedTableData::getText(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  // Field and block contents give the empty string, like a missing content.
  if (!content || content->kind != kOdCellContentValue)
    return OdString();
  return content->value.format(content->value.getFormat(), kOdValueFormatDefault);
}

OdString OdDbLinkedTableData::getText(OdInt32 row, OdInt32 column) const {
  return getText(row, column, 0);
}

void OdDbLinkedTableData::setText(OdInt32 row, OdInt32 column, OdInt32 index,
                                  const OdString& text) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  // An index without a content, a negative one included, appends a content and writes there: with
  // one content, both 5 and -1 end at index 1. The indexed setValue fails for these instead.
  if (OdUInt32(index) >= cell.contents.length()) {
    index = OdInt32(cell.contents.length());
    cell.contents.append(OdCellContentData());
  }
  OdCellContentData& content = cell.contents.at(OdUInt32(index));
  content.value.setString(text);
  content.kind = kOdCellContentValue;
}

void OdDbLinkedTableData::setText(OdInt32 row, OdInt32 column, const OdString& text) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  if (cell.contents.isEmpty())
    cell.contents.append(OdCellContentData());
  OdCellContentData& content = cell.contents.at(0);
  content.value.setString(text);
  content.kind = kOdCellContentValue;
  content.value.format();
}

// ---------------------------------------------------------------------------------------------
// Fields and blocks

bool OdDbLinkedTableData::fieldContentQuery(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  checkFieldContent(contentAt(cell, index));
  return false;
}

OdString OdDbLinkedTableData::fieldContentText(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  if (!content)
    fail(eInvalidInput);
  checkFieldContent(content);
  return OdString();
}

void OdDbLinkedTableData::setFieldContentText(OdInt32, OdInt32, OdInt32, const OdString&) {
  requireOpenForWrite();
}

OdDbObjectId OdDbLinkedTableData::getFieldId(OdInt32 row, OdInt32 column, OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  // Field and block contents share objectId, so the kind has to be tested, or the id of a block
  // would come back as a field.
  return content && content->kind == kOdCellContentField ? content->objectId : OdDbObjectId();
}

OdDbObjectId OdDbLinkedTableData::getFieldId(OdInt32 row, OdInt32 column) const {
  return getFieldId(row, column, 0);
}

void OdDbLinkedTableData::setFieldId(OdInt32 row, OdInt32 column, OdInt32 index,
                                     const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  // Needs an existing content; unlike setValue and setText it makes none for an empty cell. The id
  // is stored without opening it, so its class is first tested when the field is opened.
  OdCellContentData& content = contentOrFail(cell, index);
  requireContentEditable(cell);
  content.kind = kOdCellContentField;
  content.objectId = fieldId;
}

void OdDbLinkedTableData::setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId) {
  setFieldId(row, column, 0, fieldId);
}

OdSmartPtr<OdDbField> OdDbLinkedTableData::getField(OdInt32 row, OdInt32 column, OdInt32 index,
                                                    OdDb::OpenMode mode) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  // A null pointer means there is no field to open. Once there is an id, a failure is an
  // exception, from the open or from castChecked.
  if (!content || content->kind != kOdCellContentField || content->objectId.isNull())
    return OdSmartPtr<OdDbField>();
  return OdDbField::castChecked(content->objectId.openObjectOrThrow(mode).get());
}

OdDbObjectId OdDbLinkedTableData::getBlockTableRecordId(OdInt32 row, OdInt32 column,
                                                        OdInt32 index) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  return content && content->kind == kOdCellContentBlock ? content->objectId : OdDbObjectId();
}

OdDbObjectId OdDbLinkedTableData::getBlockTableRecordId(OdInt32 row, OdInt32 column) const {
  return getBlockTableRecordId(row, column, 0);
}

namespace {

// Appends an entry for every non-constant attribute definition of the block, numbered from 1.
void appendAttributeEntries(OdCellContentData& content, const OdDbObjectId& blockId) {
  const OdDbObjectPtr opened = blockId.openObjectOrThrow(OdDb::kForRead);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(opened.get());
  if (block.isNull() || !block->hasAttributeDefinitions())
    return;
  OdUInt16 number = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::cast(it->entity().get());
    // Constant definitions are skipped before the number goes up, so the numbering has no gaps:
    // for a variable, a constant and another variable definition the two entries get 1 and 2.
    if (definition.isNull() || definition->isConstant())
      continue;
    content.attributes.append(OdCellAttributeData{OdString(), it->objectId(), ++number});
  }
}

// The default text of the block's attribute definition of the id; empty when there is none.
OdString definitionText(const OdDbObjectId& blockId, const OdDbObjectId& definitionId) {
  // Uses openObjectOrNull where appendAttributeEntries uses openObjectOrThrow, so a block that
  // cannot be opened gives a reader the empty string.
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrNull().get());
  if (block.isNull() || !block->hasAttributeDefinitions())
    return OdString();
  for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step()) {
    if (it->objectId() != definitionId)
      continue;
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::cast(it->entity().get());
    if (!definition.isNull())
      return definition->textString();
  }
  return OdString();
}

} // namespace

void OdDbLinkedTableData::setBlockTableRecordId(OdInt32 row, OdInt32 column, OdInt32 index,
                                                const OdDbObjectId& blockId) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  OdCellContentData& content = contentOrFail(cell, index);
  requireContentEditable(cell);
  content.kind = kOdCellContentBlock;
  content.objectId = blockId;
  // Replaces the whole override word: overrides recorded on the content before are dropped and
  // only the scale override is set.
  content.format.contentFormat.propertyOverrides = kOdCellPropScale;
  appendAttributeEntries(content, blockId);
}

void OdDbLinkedTableData::setBlockTableRecordId(OdInt32 row, OdInt32 column,
                                                const OdDbObjectId& blockId) {
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  OdCellContentData& content = contentOrFail(cell, 0);
  requireContentEditable(cell);
  content.kind = kOdCellContentBlock;
  content.objectId = blockId;
  content.format.contentFormat.propertyOverrides = kOdCellPropScale;
  // A null id is accepted here and leaves a block content that names no block; there are no
  // definitions to gather, so the open in appendAttributeEntries is skipped.
  if (!blockId.isNull())
    appendAttributeEntries(content, blockId);
}

OdString
OdDbLinkedTableData::getBlockAttributeValue(OdInt32 row, OdInt32 column, OdInt32 index,
                                            const OdDbObjectId& attributeDefinitionId) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, index);
  if (!content || content->kind != kOdCellContentBlock)
    return OdString();
  // A stored entry answers first; the default text of the attribute definition is read from the
  // block only when no entry has the id.
  for (const OdCellAttributeData& entry : content->attributes) {
    if (entry.attributeDefinitionId == attributeDefinitionId)
      return entry.value;
  }
  return definitionText(content->objectId, attributeDefinitionId);
}

OdString
OdDbLinkedTableData::getBlockAttributeValue(OdInt32 row, OdInt32 column,
                                            const OdDbObjectId& attributeDefinitionId) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* content = contentAt(cell, 0);
  if (!content)
    return OdString();
  // Contents of another kind skip the entries but still reach definitionText with their objectId,
  // which gives the empty string unless the id opens as a block record.
  if (content->kind == kOdCellContentBlock) {
    for (const OdCellAttributeData& entry : content->attributes) {
      if (entry.attributeDefinitionId == attributeDefinitionId)
        return entry.value;
    }
  }
  return definitionText(content->objectId, attributeDefinitionId);
}

void OdDbLinkedTableData::setBlockAttributeValue(OdInt32 row, OdInt32 column, OdInt32 index,
                                                 const OdDbObjectId& attributeDefinitionId,
                                                 const OdString& text) {
  if (attributeDefinitionId.isNull())
    fail(eInvalidInput);
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  requireContentEditable(cell);
  // A missing content and one that is not a block share eNotApplicable; no block content is
  // created here.
  if (OdUInt32(index) >= cell.contents.length() ||
      cell.contents[OdUInt32(index)].kind != kOdCellContentBlock)
    fail(eNotApplicable);
  OdArray<OdCellAttributeData>& entries = cell.contents.at(OdUInt32(index)).attributes;
  for (OdCellAttributeData& entry : entries) {
    if (entry.attributeDefinitionId == attributeDefinitionId) {
      entry.value = text;
      return;
    }
  }
  // Continues from the last entry's number, not from the count: after entries 1, 2 and 5 the new
  // one gets 6. The id is not checked against the block's definitions.
  const OdInt32 next = entries.isEmpty() ? 1 : entries.last().index + 1;
  entries.append(OdCellAttributeData{text, attributeDefinitionId, next});
}

void OdDbLinkedTableData::setBlockAttributeValue(OdInt32 row, OdInt32 column,
                                                 const OdDbObjectId& attributeDefinitionId,
                                                 const OdString& text) {
  setBlockAttributeValue(row, column, 0, attributeDefinitionId, text);
}

// ---------------------------------------------------------------------------------------------
// Data links

bool OdDbLinkedTableData::isLinked(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = tableImpl(requireOpenForRead())->cellAt(row, column);
  return cell && (cell->state & kOdCellStateLinked) != 0;
}

OdInt32 OdDbLinkedTableData::getDataLinkIds(const OdCellRange& range,
                                            OdArray<OdDbObjectId>& ids) const {
  const OdDbLinkedTableDataImpl* impl = tableImpl(requireOpenForRead());
  // Both corners must be cells of the grid, or the array is left untouched and the result is 0.
  if (!impl->cellAt(range.topRow, range.leftColumn) ||
      !impl->cellAt(range.bottomRow, range.rightColumn))
    return 0;
  for (OdInt32 row = range.topRow; row <= range.bottomRow; ++row) {
    for (OdInt32 column = range.leftColumn; column <= range.rightColumn; ++column) {
      const OdTableCellData* cell = impl->cellAt(row, column);
      if (cell && cell->linkFlag != 0)
        ids.append(cell->dataLinkId);
    }
  }
  // The ids were appended to what the caller passed in, so the result counts those too: one id
  // already there and two found give 3.
  return OdInt32(ids.length());
}

OdSmartPtr<OdDbDataLink> OdDbLinkedTableData::getDataLink(OdInt32 row, OdInt32 column,
                                                          OdDb::OpenMode mode) const {
  const OdDbObjectId linkId = getDataLinkId(row, column);
  if (linkId.isNull())
    return OdSmartPtr<OdDbDataLink>();
  return OdDbDataLink::cast(linkId.openObjectOrNull(mode).get());
}

OdDbObjectId OdDbLinkedTableData::getDataLinkId(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const OdTableCellData* anchor = tableImpl(m_pImpl)->findLinkAnchor(row, column);
  return anchor ? anchor->dataLinkId : OdDbObjectId();
}

void OdDbLinkedTableData::setRangeDataLink(const OdCellRange&, const OdDbObjectId& dataLinkId,
                                           bool) {
  const OdDbObjectPtr object = dataLinkId.openObjectOrThrow(OdDb::kForRead);
  if (!OdDbDataLink::cast(object.get()).isNull())
    fail(eNotImplementedYet);
  throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbDataLink::classDescriptor());
}

void OdDbLinkedTableData::setDataLink(OdInt32 row, OdInt32 column, const OdDbObjectId& dataLinkId,
                                      bool /*flag*/) {
  if (dataLinkId.isNull())
    fail(eInvalidInput);
  // Opens the object only to check that it is a data link, before the table itself is touched, so
  // a wrong id leaves the cell unchanged.
  OdDbDataLink::castChecked(dataLinkId.openObjectOrThrow(OdDb::kForRead).get());
  requireOpenForWrite();
  OdTableCellData& cell = validCell(tableImpl(m_pImpl), row, column);
  cell.linkFlag = 3;
  cell.dataLinkId = dataLinkId;
  // The state bit and the link fields go together: isLinked and clearDataLinks look at the bit,
  // getDataLinkIds at linkFlag.
  cell.state |= kOdCellStateLinked;
}

OdCellRange OdDbLinkedTableData::getDataLinkRange(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const OdTableCellData* anchor = tableImpl(m_pImpl)->findLinkAnchor(row, column);
  if (!anchor)
    return OdCellRange();
  // The bounds are inclusive, hence the -1: a link of 3 rows asked for at row 2 ends at row 4. The
  // rectangle starts at the address given, and only its size comes from the anchor.
  return OdCellRange{row, column, OdInt32(OdInt64(row) + anchor->linkRowCount - 1),
                     OdInt32(OdInt64(column) + anchor->linkColumnCount - 1)};
}

void OdDbLinkedTableData::clearDataLinks() {
  requireOpenForWrite();
  for (OdTableRowData& row : tableImpl(m_pImpl)->m_rows) {
    for (OdTableCellData& cell : row.cells) {
      // Only linked cells are cleared, because clearLink also lifts the content lock, which an
      // unlinked cell may carry on its own.
      if (cell.state & kOdCellStateLinked)
        clearLink(cell);
    }
  }
}

void OdDbLinkedTableData::removeDataLink(OdInt32 row, OdInt32 column) {
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  const OdTableCellData* anchor = impl->findLinkAnchor(row, column);
  if (!anchor)
    fail(eInvalidInput);
  // The sizes come from the anchor, which is cleared with the others; a rectangle reaching past
  // the grid is reported after the cells inside it are cleared.
  const OdInt64 bottom = OdInt64(row) + anchor->linkRowCount;
  const OdInt64 right = OdInt64(column) + anchor->linkColumnCount;
  const OdInt64 rows = impl->m_rows.length();
  bool pastGrid = bottom > rows;
  // Clips the rectangle to the grid: with four rows, a link of 3 rows at row 2 has bottom 5, so
  // rows 2 and 3 are cleared and pastGrid makes the call end in an exception. The right edge is
  // tested against the length of each row visited.
  for (OdInt64 i = row; i < bottom && i < rows; ++i) {
    OdArray<OdTableCellData>& cells = impl->m_rows.at(OdUInt32(i)).cells;
    pastGrid = pastGrid || right > OdInt64(cells.length());
    for (OdInt64 j = column; j < right && j < OdInt64(cells.length()); ++j)
      clearLink(cells.at(OdUInt32(j)));
  }
  if (pastGrid)
    throw OdError_InvalidIndex();
}

void OdDbLinkedTableData::notImplementedC() {
  fail(eNotImplementedYet);
}

void OdDbLinkedTableData::notImplementedD() {
  fail(eNotImplementedYet);
}

// ---------------------------------------------------------------------------------------------
// The whole grid

void OdDbLinkedTableData::clearTableData() {
  // Leaves a table of no rows and no columns. The name and description of the base class stay.
  requireOpenForWrite();
  OdDbLinkedTableDataImpl* impl = tableImpl(m_pImpl);
  impl->m_rows.clear();
  impl->m_columns.clear();
  impl->m_fieldIds.clear();
  impl->m_mergeRanges.clear();
}

void OdDbLinkedTableData::copyFrom(const OdDbLinkedTableData* source, OdUInt32 options,
                                   const OdCellRange& sourceRange, OdInt32 targetRow,
                                   OdInt32 targetColumn, void* /*unused*/) {
  // The target passes the write gate before the source passes its read gate. The source is used at
  // once and must not be null.
  requireOpenForWrite();
  const auto* sourceImpl = tableImpl(source->requireOpenForRead());
  tableImpl(m_pImpl)->copyCells(*sourceImpl, options, sourceRange, targetRow, targetColumn);
}

void OdDbLinkedTableData::copyFrom(const OdDbLinkedTableData* source, OdUInt32 options) {
  requireOpenForWrite();
  const auto* sourceImpl = tableImpl(source->requireOpenForRead());
  // The bounds are inclusive, so a source of 3 rows and 2 columns gives 0, 0, 2, 1. A source
  // without rows gives a bottom of -1.
  const OdCellRange whole{0, 0, OdInt32(sourceImpl->m_rows.length()) - 1,
                          sourceImpl->columnCount() - 1};
  tableImpl(m_pImpl)->copyCells(*sourceImpl, options, whole, 0, 0);
}
