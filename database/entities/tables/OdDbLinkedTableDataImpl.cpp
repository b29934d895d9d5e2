/*
 * Keeps a linked table as rows of cells beside a list of columns, a table-wide format, merge
 * ranges and a list of field ids, and answers by row and column index. An index of -1 widens the
 * question: row -1 means a whole column, column -1 a whole row, and both the table. The lookups
 * cellAt, rowAt and columnAt return null at -1 or past the end, and the format, grid, style and
 * link methods build on them. What they return points into the arrays themselves, so a pointer
 * must not be kept while rows or cells are added or removed. Merge ranges live apart from the
 * cells, and the field list is derived from the cell contents by rebuildFieldIds.
 */
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"

#include "database/entities/objects/OdDbStyles.h"
#include "runtime/objects/OdError.h"

namespace {

// Throws when the id cannot be opened, so both callers test it for null first: one then answers
// with an empty name, the other throws eNotApplicable.
OdDbTableStylePtr openTableStyle(const OdDbObjectId& styleId) {
  return OdDbTableStyle::castChecked(styleId.openObjectOrThrow(OdDb::kForRead).get());
}

} // namespace

// The first entry with an equal key wins. Absence is -1, which callers must test before using the
// result as an unsigned index.
OdInt32 findDataMapEntry(const OdCustomDataMap& map, const OdString& key) {
  for (OdUInt32 i = 0; i < map.length(); ++i) {
    if (map[i].key == key)
      return OdInt32(i);
  }
  return -1;
}

// A new table is 1 by 1, with a cell in the row and a matching column entry, so cellAt(0, 0) and
// columnAt(0) work before a size is set.
OdDbLinkedTableDataImpl::OdDbLinkedTableDataImpl() {
  OdTableRowData row;
  row.cells.append(OdTableCellData());
  m_rows.append(row);
  m_columns.append(OdTableColumnData());
}

// The column is checked against this row's own cell count, not against the first row's, so a
// shorter row gives null. The caller may write through the result.
OdTableCellData* OdDbLinkedTableDataImpl::cellAt(OdInt32 row, OdInt32 column) {
  if (row == -1 || row >= OdInt32(m_rows.length()))
    return nullptr;
  // An index below -1 passes the tests above and fails here with 28.
  OdTableRowData& rowData = m_rows.at(OdUInt32(row));
  if (column == -1 || column >= OdInt32(rowData.cells.length()))
    return nullptr;
  return &rowData.cells.at(OdUInt32(column));
}

const OdTableCellData* OdDbLinkedTableDataImpl::cellAt(OdInt32 row, OdInt32 column) const {
  if (row == -1 || row >= OdInt32(m_rows.length()))
    return nullptr;
  const OdTableRowData& rowData = m_rows[OdUInt32(row)];
  if (column == -1 || column >= OdInt32(rowData.cells.length()))
    return nullptr;
  return &rowData.cells[OdUInt32(column)];
}

OdTableRowData* OdDbLinkedTableDataImpl::rowAt(OdInt32 row) {
  if (row == -1 || row >= OdInt32(m_rows.length()))
    return nullptr;
  return &m_rows.at(OdUInt32(row));
}

OdTableColumnData* OdDbLinkedTableDataImpl::columnAt(OdInt32 column) {
  if (column == -1 || column >= OdInt32(m_columns.length()))
    return nullptr;
  return &m_columns.at(OdUInt32(column));
}

// The first row's cell count is the column count, not the length of m_columns. Without rows it is
// 0 even if m_columns has entries, which is why callers test it before columnAt.
OdInt32 OdDbLinkedTableDataImpl::columnCount() const {
  return m_rows.isEmpty() ? 0 : OdInt32(m_rows[0].cells.length());
}

// Picks one of five levels: table, row, column, cell or a single content of a cell. Null means
// that the row, column or cell does not exist.
OdTableFormat* OdDbLinkedTableDataImpl::formatAt(OdInt32 row, OdInt32 column,
                                                 OdInt32 contentIndex) {
  if (row == -1 && column == -1)
    return &m_tableFormat;
  if (column == -1) {
    OdTableRowData* rowData = rowAt(row);
    return rowData ? &rowData->format : nullptr;
  }
  if (row == -1) {
    if (column >= columnCount())
      return nullptr;
    OdTableColumnData* columnData = columnAt(column);
    return columnData ? &columnData->format : nullptr;
  }
  OdTableCellData* cell = cellAt(row, column);
  if (!cell)
    return nullptr;
  // A content index of -1 or past the end falls back to the cell's own format: with two contents,
  // 1 gives the second content's format and 2 the cell's.
  if (contentIndex != -1 && contentIndex < OdInt32(cell->contents.length()))
    return &cell->contents.at(OdUInt32(contentIndex)).format;
  return &cell->format;
}

OdGridFormat* OdDbLinkedTableDataImpl::gridFormatAt(OdInt32 row, OdInt32 column, OdInt32 gridKind) {
  OdTableFormat* format = formatAt(row, column);
  return format ? format->gridFormat(gridKind) : nullptr;
}

// Neighbouring cells each hold their own format for the line they share, and this finds the
// neighbour's. From cell (2, 3) and the right edge it moves to (2, 4) and returns that cell's left
// line. Row and column stay as they were when the table border or an unknown edge ends the search.
OdGridFormat* OdDbLinkedTableDataImpl::adjacentGridFormat(OdInt32& row, OdInt32& column,
                                                          OdInt32 edge) {
  if (row < 0 || column < 0)
    return nullptr;
  switch (edge) {
  case kOdGridLineTop:
    if (row <= 0)
      return nullptr;
    --row;
    return gridFormatAt(row, column, kOdGridLineBottom);
  case kOdGridLineBottom:
    if (row >= OdInt32(m_rows.length()) - 1)
      return nullptr;
    ++row;
    return gridFormatAt(row, column, kOdGridLineTop);
  case kOdGridLineLeft:
    if (column <= 0)
      return nullptr;
    --column;
    return gridFormatAt(row, column, kOdGridLineRight);
  case kOdGridLineRight:
    if (column >= columnCount() - 1)
      return nullptr;
    ++column;
    return gridFormatAt(row, column, kOdGridLineLeft);
  default:
    return nullptr;
  }
}

// Either bit alone blocks editing. A missing cell, or -1 for row or column, counts as not
// editable.
bool OdDbLinkedTableDataImpl::isContentEditable(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = cellAt(row, column);
  return cell && (cell->state & (kOdCellStateContentLocked | kOdCellStateContentReadOnly)) == 0;
}

// Format has its own pair of bits, so a cell with locked content can still accept format changes.
bool OdDbLinkedTableDataImpl::isFormatEditable(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = cellAt(row, column);
  return cell && (cell->state & (kOdCellStateFormatLocked | kOdCellStateFormatReadOnly)) == 0;
}

OdString OdDbLinkedTableDataImpl::cellStyleName(OdInt32 row, OdInt32 column) const {
  if (m_tableStyleId.isNull())
    return OdString();
  const OdDbTableStylePtr style = openTableStyle(m_tableStyleId);
  // rowAt and columnAt are non-const; what they return is only read here.
  auto* self = const_cast<OdDbLinkedTableDataImpl*>(this);
  OdInt32 id = 0;
  if (row == -1 && column != -1) {
    const OdTableColumnData* columnData = column < columnCount() ? self->columnAt(column) : nullptr;
    id = columnData ? columnData->cellStyleId : 0;
  } else if (row != -1 && column == -1) {
    const OdTableRowData* rowData = self->rowAt(row);
    id = rowData ? rowData->cellStyleId : 0;
  } else if (row != -1) {
    const OdTableCellData* cell = cellAt(row, column);
    // Id 0 means no style of its own. The call below goes one level deep at most, since column -1
    // takes the row branch.
    id = cell ? cell->cellStyleId : 0;
    // A cell without a style of its own takes its row's.
    if (cell && id == 0)
      return cellStyleName(row, -1);
  }
  return style->cellStyleNameById(id);
}

// Needs a table style, as names are turned into ids through it. For a cell, id 0 is stored as it
// is and makes cellStyleName fall back to the row.
void OdDbLinkedTableDataImpl::setCellStyleName(OdInt32 row, OdInt32 column, const OdString& name) {
  if (m_tableStyleId.isNull())
    throw OdError(eNotApplicable);
  const OdDbTableStylePtr style = openTableStyle(m_tableStyleId);
  OdInt32 id = style->cellStyleIdByName(name);
  if (row == -1 && column != -1) {
    OdTableColumnData* columnData = column < columnCount() ? columnAt(column) : nullptr;
    if (!columnData)
      throw OdError(eInvalidInput);
    columnData->cellStyleId = id;
  } else if (row != -1 && column != -1) {
    OdTableCellData* cell = cellAt(row, column);
    if (!cell)
      throw OdError(eInvalidInput);
    cell->cellStyleId = id;
  } else if (row != -1) {
    OdTableRowData* rowData = rowAt(row);
    if (!rowData)
      throw OdError(eInvalidInput);
    // A row always has a style: an unknown name gives it the data style.
    if (id == 0)
      id = style->cellStyleIdByName(u"_DATA");
    rowData->cellStyleId = id;
  }
}

bool OdDbLinkedTableDataImpl::isInMergeRange(OdInt32 row, OdInt32 column) const {
  for (const OdCellRange& range : m_mergeRanges) {
    if (range.contains(row, column))
      return true;
  }
  return false;
}

// The first range in list order that holds the cell is returned. A default-constructed range means
// that the cell is not merged.
OdCellRange OdDbLinkedTableDataImpl::mergeRangeAt(OdInt32 row, OdInt32 column) const {
  for (const OdCellRange& range : m_mergeRanges) {
    if (range.contains(row, column))
      return range;
  }
  return OdCellRange();
}

void OdDbLinkedTableDataImpl::addMergeRange(const OdCellRange& range) {
  m_mergeRanges.append(range);
}

void OdDbLinkedTableDataImpl::removeMergeRange(const OdCellRange& range) {
  // Runs backwards so that removing entry i shifts only entries already visited. The decrement
  // inside the test ends the unsigned count correctly, also for an empty list.
  for (OdUInt32 i = m_mergeRanges.length(); i-- > 0;) {
    const OdCellRange& stored = m_mergeRanges[i];
    if (stored.topRow == range.topRow && stored.bottomRow == range.bottomRow &&
        stored.leftColumn == range.leftColumn && stored.rightColumn >= range.rightColumn)
      m_mergeRanges.removeAt(i);
  }
}

// Finds the cell that owns the link block around a linked cell. An anchor at (1, 1) with 3 rows
// and 2 columns covers (3, 2), as 3 < 4 and 2 < 3, but not (4, 2). Row and column become the
// anchor's on success and keep their values on null.
OdTableCellData* OdDbLinkedTableDataImpl::findLinkAnchor(OdInt32& row, OdInt32& column) {
  const OdTableCellData* cell = cellAt(row, column);
  if (!cell || (cell->state & kOdCellStateLinked) == 0)
    return nullptr;
  // An anchor is the top-left cell of its block, so only cells above and to the left, and the cell
  // itself, can qualify.
  for (OdInt32 i = row; i >= 0; --i) {
    for (OdInt32 j = column; j >= 0; --j) {
      OdTableCellData* candidate = cellAt(i, j);
      if (!candidate || candidate->linkFlag == 0)
        continue;
      // Link sizes come from files: the sums in 64 bits.
      if (OdInt64(row) < OdInt64(i) + candidate->linkRowCount &&
          OdInt64(column) < OdInt64(j) + candidate->linkColumnCount) {
        row = i;
        column = j;
        return candidate;
      }
    }
  }
  return nullptr;
}

// Builds the list from nothing in row order, so it must run again after contents change. A field
// used by two contents appears twice.
void OdDbLinkedTableDataImpl::rebuildFieldIds() {
  m_fieldIds.clear();
  for (const OdTableRowData& row : m_rows) {
    for (const OdTableCellData& cell : row.cells) {
      for (const OdCellContentData& content : cell.contents) {
        if (content.kind == kOdCellContentField)
          m_fieldIds.append(content.objectId);
      }
    }
  }
}

void OdDbLinkedTableDataImpl::copyCells(const OdDbLinkedTableDataImpl& source, OdUInt32 options,
                                        const OdCellRange& sourceRange, OdInt32 targetRow,
                                        OdInt32 targetColumn) {
  const OdInt32 top = sourceRange.topRow;
  const OdInt32 left = sourceRange.leftColumn;
  const OdInt32 bottom = sourceRange.bottomRow;
  const OdInt32 right = sourceRange.rightColumn;
  // The block must fit the target whole or nothing is copied: source rows 2 to 4 placed at row 5
  // need 5 + 2 + 1 = 8 rows. The 64-bit sums keep a large index from wrapping round and passing.
  if (m_rows.isEmpty() ||
      OdInt64(m_rows.length()) < OdInt64(targetRow) + (OdInt64(bottom) - top) + 1 ||
      OdInt64(columnCount()) < OdInt64(targetColumn) + (OdInt64(right) - left) + 1)
    return;
  // The source's arrays are held by count: copying a grid onto itself reads what it was.
  const OdArray<OdTableRowData> sourceRows = source.m_rows;
  const OdArray<OdTableColumnData> sourceColumns = source.m_columns;
  const OdArray<OdCellRange> sourceRanges = source.m_mergeRanges;
  const OdTableFormat sourceTableFormat = source.m_tableFormat;
  for (OdInt32 i = top; i <= bottom; ++i) {
    const OdTableRowData& fromRow = sourceRows[OdUInt32(i)];
    OdTableRowData& toRow = m_rows.at(OdUInt32(targetRow + (i - top)));
    for (OdInt32 j = left; j <= right; ++j)
      toRow.cells.at(OdUInt32(targetColumn + (j - left))) = fromRow.cells[OdUInt32(j)];
    // The row's style and format come along whatever the options say, even when only some of its
    // columns are copied. Only the height depends on an option.
    toRow.cellStyleId = fromRow.cellStyleId;
    toRow.format = fromRow.format;
    if (options & kOdTableCopyRowHeights)
      toRow.height = fromRow.height;
  }
  if (options & kOdTableCopyColumnWidths) {
    for (OdInt32 j = left; j <= right; ++j)
      m_columns.at(OdUInt32(targetColumn + (j - left))).width = sourceColumns[OdUInt32(j)].width;
  }
  if (options & kOdTableCopyTableFormat)
    m_tableFormat = sourceTableFormat;
  if (options & kOdTableCopySkipMergeRanges)
    return;
  // The source's ranges whose top-left cell lies in the copied range, moved with the cells.
  for (OdInt32 i = top; i <= bottom; ++i) {
    for (OdInt32 j = left; j <= right; ++j) {
      for (const OdCellRange& range : sourceRanges) {
        if (!range.contains(i, j))
          continue;
        // A merged block is met once for each of its cells, and acting only at its top-left cell
        // adds it once.
        if (range.topRow == i && range.leftColumn == j) {
          OdCellRange moved = range;
          // Both ends shift by the same distance: with top 2 and target row 5, rows 2 to 3 become
          // rows 5 to 6.
          moved.topRow += targetRow - top;
          moved.bottomRow += targetRow - top;
          moved.leftColumn += targetColumn - left;
          moved.rightColumn += targetColumn - left;
          m_mergeRanges.append(moved);
        }
        break;
      }
    }
  }
}

void OdDbLinkedTableDataImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                               OdDb::DwgVersion version) {
  // The base class does its part first, then each cell format is marked as holding data, whatever
  // its flag was before.
  OdDbLinkedDataImpl::decomposeForSave(object, format, version);
  for (OdTableRowData& row : m_rows) {
    for (OdTableCellData& cell : row.cells)
      cell.format.hasData = 1;
  }
}
