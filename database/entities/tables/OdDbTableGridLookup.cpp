// The values of the entity grid's properties: the cell's override, else the table-level override
// for the kind of the cell's row, else the table style for that row kind; the row kinds of the
// grid and its merged ranges.

#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

namespace {

// 0 title, 1 header, 2 data; -1 for another row kind, which the style answers directly.
OdInt32 rowKindIndex(OdInt32 rowKind) {
  switch (rowKind) {
  case kOdTableRowTitle:
    return 0;
  case kOdTableRowHeader:
    return 1;
  case kOdTableRowData:
    return 2;
  default:
    return -1;
  }
}

// The bit position of a grid line kind (1 to 32); 0 for any other value.
OdInt32 gridLineIndex(OdInt32 gridLine) {
  // Grid lines are single bits: 8 is 1 << 3 and gives index 3.
  for (OdInt32 index = 0; index < 6; ++index) {
    if (gridLine == (1 << index))
      return index;
  }
  return 0;
}

// A negative row or column becomes a huge number in the unsigned comparison, so one test covers
// both ends. Returns null outside the grid.
const OdTableEntityCell* cellAt(const OdDbTableImpl* impl, OdInt32 row, OdInt32 column) {
  if (OdUInt32(row) >= impl->m_cells.length())
    return nullptr;
  const OdArray<OdTableEntityCell>& cells = impl->m_cells[OdUInt32(row)];
  return OdUInt32(column) < cells.length() ? &cells[OdUInt32(column)] : nullptr;
}

// Leaves the value untouched when the property is not in the list, so look at the result before
// reading it.
bool findIn(const OdTablePropertyOverrides& overrides, OdInt32 property, OdTableVariant& value) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  if (index < 0)
    return false;
  value = overrides[OdUInt32(index)].value;
  return true;
}

} // namespace

// If the style id opens nothing and there is a database, its current style is applied first, and
// the second open throws if that did not help. Callers can thus use the result without a null
// test. As this may change the table's style, the lookups that fall back on it are not const.
OdDbTableStylePtr OdDbTableImpl::tableStyle() {
  if (m_tableStyleId.openObjectOrNull().isNull() && database())
    applyCurrentTableStyle(database());
  return OdDbTableStyle::castChecked(m_tableStyleId.openObjectOrThrow().get());
}

bool OdDbTableImpl::findTableOverride(OdInt32 property, OdTableVariant& value) const {
  return findIn(m_overrideValues, property, value);
}

// The override's value replaces the style in both directions: one holding false shows a title that
// the style suppresses. The header below works differently.
bool OdDbTableImpl::tableTitleSuppressed() {
  OdTableVariant value;
  if (findTableOverride(kOdTablePropTitleSuppressed, value))
    return value.getBool();
  return tableStyle()->isTitleSuppressed();
}

bool OdDbTableImpl::tableHeaderSuppressed() {
  // The entry's presence alone negates the style.
  const bool styled = tableStyle()->isHeaderSuppressed();
  // The entry's value is not read. With a style that suppresses the header, an entry gives false
  // here, so the header shows, even if the entry itself holds false.
  OdTableVariant value;
  return findTableOverride(kOdTablePropHeaderSuppressed, value) ? !styled : styled;
}

// The override stores 16 bits, the style's own value is passed on as it is.
OdInt32 OdDbTableImpl::tableFlowDirection() {
  OdTableVariant value;
  if (findTableOverride(kOdTablePropFlowDirection, value))
    return value.getInt16();
  return tableStyle()->flowDirection();
}

double OdDbTableImpl::tableHorzCellMargin() {
  OdTableVariant value;
  if (findTableOverride(kOdTablePropHorzCellMargin, value))
    return value.getDouble();
  return tableStyle()->horizontalCellMargin();
}

double OdDbTableImpl::tableVertCellMargin() {
  OdTableVariant value;
  if (findTableOverride(kOdTablePropVertCellMargin, value))
    return value.getDouble();
  return tableStyle()->verticalCellMargin();
}

// The table-level override of a property of the row kind (the title's number given), if any.
#define OD_TABLE_ROW_LOOKUP(base, value)                                                           \
  OdTableVariant value;                                                                            \
  const OdInt32 kindIndex = rowKindIndex(rowKind);                                                 \
  const bool found = kindIndex >= 0 && findTableOverride((base) + kindIndex, value)

OdCmColor OdDbTableImpl::rowContentColor(OdInt32 rowKind) {
  // The macro declares value, kindIndex and found, and reads the parameter rowKind by that name. A
  // header row has index 1, so the property sought is the title's number plus 1. The numbers for
  // title, header and data therefore have to follow one another, here and in the row lookups
  // below.
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleTextColor, value);
  return found ? value.getCmColor() : tableStyle()->color(rowKind);
}

bool OdDbTableImpl::rowBackgroundColorNone(OdInt32 rowKind) {
  // Independent of the fill colour: a row can have a colour override and still report no fill.
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleFillNone, value);
  return found ? value.getBool() : tableStyle()->isBackgroundColorNone(rowKind);
}

OdCmColor OdDbTableImpl::rowBackgroundColor(OdInt32 rowKind) {
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleFillColor, value);
  return found ? value.getCmColor() : tableStyle()->backgroundColor(rowKind);
}

OdInt32 OdDbTableImpl::rowAlignment(OdInt32 rowKind) {
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleAlignment, value);
  return found ? OdInt32(value.getInt16()) : tableStyle()->alignment(rowKind);
}

OdDbObjectId OdDbTableImpl::rowTextStyle(OdInt32 rowKind) {
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleTextStyle, value);
  return found ? value.getObjectId() : tableStyle()->textStyle(rowKind);
}

double OdDbTableImpl::rowTextHeight(OdInt32 rowKind) {
  OD_TABLE_ROW_LOOKUP(kOdTablePropTitleTextHeight, value);
  return found ? value.getDouble() : tableStyle()->textHeight(rowKind);
}

#undef OD_TABLE_ROW_LOOKUP

// The grid property of the row kind and grid line, if overridden at table level.
#define OD_TABLE_GRID_LOOKUP(base, value)                                                          \
  OdTableVariant value;                                                                            \
  const OdInt32 kindIndex = rowKindIndex(rowKind);                                                 \
  const bool found =                                                                               \
      kindIndex >= 0 &&                                                                            \
      findTableOverride(oddbTableGridProperty(base, kindIndex, gridLineIndex(gridLine)), value)

OdCmColor OdDbTableImpl::rowGridColor(OdInt32 gridLine, OdInt32 rowKind) {
  OD_TABLE_GRID_LOOKUP(kOdTablePropGridColor, value);
  return found ? value.getCmColor() : tableStyle()->gridColor(gridLine, rowKind);
}

OdInt32 OdDbTableImpl::rowGridLineWeight(OdInt32 gridLine, OdInt32 rowKind) {
  OD_TABLE_GRID_LOOKUP(kOdTablePropGridLineWeight, value);
  return found ? OdInt32(value.getInt16()) : tableStyle()->gridLineWeight(gridLine, rowKind);
}

OdInt32 OdDbTableImpl::rowGridVisibility(OdInt32 gridLine, OdInt32 rowKind) {
  OD_TABLE_GRID_LOOKUP(kOdTablePropGridVisibility, value);
  // The stored truth value runs opposite to the returned number: true gives 0 and false gives 1.
  // The style's number is returned unchanged. setEdgeVisibility compares with this result, so the
  // two must agree.
  if (found)
    return value.getBool() ? 0 : 1;
  return tableStyle()->gridVisibility(gridLine, rowKind);
}

#undef OD_TABLE_GRID_LOOKUP

// Where the row stands and what is suppressed decide its kind, not its content. Rows from 2 on are
// data, and so is a negative row, which the cast turns into a large number.
OdInt32 OdDbTableImpl::legacyRowKind(OdInt32 row) {
  if (OdUInt32(row) >= 2)
    return kOdTableRowData;
  // True means suppressed here, the opposite of the locals title and header in
  // updateContentFromEntityGrid. With the title suppressed and the header shown, row 0 is the
  // header and row 1 is data.
  const bool title = tableTitleSuppressed();
  const bool header = tableHeaderSuppressed();
  if (!title && !header)
    return row == 0 ? kOdTableRowTitle : kOdTableRowHeader;
  if (!title)
    return row == 0 ? kOdTableRowTitle : kOdTableRowData;
  if (!header)
    return row == 0 ? kOdTableRowHeader : kOdTableRowData;
  return kOdTableRowData;
}

// The cell's override of the property (text cells only where `textOnly`), if any.
#define OD_TABLE_CELL_LOOKUP(property, textOnly, value)                                            \
  OdTableVariant value;                                                                            \
  const OdTableEntityCell* cell = cellAt(this, row, column);                                       \
  const bool found = cell && (!(textOnly) || cell->cellKind == kOdTableCellKindText) &&            \
                     findIn(cell->overrides, property, value)

// The cell's own override comes first, then the row's value, which itself looks at the table-level
// overrides before the style. A position outside the grid does not throw but gives the row's
// value, unlike the matching setter.
OdInt32 OdDbTableImpl::cellAlignment(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellAlignment, false, value);
  return found ? OdInt32(value.getInt16()) : rowAlignment(legacyRowKind(row));
}

bool OdDbTableImpl::cellBackgroundColorNone(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellFillNone, false, value);
  return found ? value.getBool() : rowBackgroundColorNone(legacyRowKind(row));
}

// Gives a colour even when cellBackgroundColorNone is true for the cell, so ask that first to know
// whether the colour applies.
OdCmColor OdDbTableImpl::cellBackgroundColor(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellFillColor, false, value);
  return found ? value.getCmColor() : rowBackgroundColor(legacyRowKind(row));
}

OdCmColor OdDbTableImpl::cellContentColor(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellTextColor, false, value);
  return found ? value.getCmColor() : rowContentColor(legacyRowKind(row));
}

// An override left in a cell that is not text is passed over, and the row's text style is
// returned. The text height follows the same rule.
OdDbObjectId OdDbTableImpl::cellTextStyle(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellTextStyle, true, value);
  return found ? value.getObjectId() : rowTextStyle(legacyRowKind(row));
}

double OdDbTableImpl::cellTextHeight(OdInt32 row, OdInt32 column) {
  OD_TABLE_CELL_LOOKUP(kOdTablePropCellTextHeight, true, value);
  return found ? value.getDouble() : rowTextHeight(legacyRowKind(row));
}

#undef OD_TABLE_CELL_LOOKUP

// The list is emptied first and then filled in stored order with the table-level properties;
// overrides held by cells are not part of it. The result is true even for an empty list.
bool OdDbTableImpl::overrideProperties(OdArray<OdInt32>& properties) const {
  properties.clear();
  for (const OdTablePropertyOverride& entry : m_overrideValues)
    properties.append(entry.property);
  return true;
}

// Works for the anchor and for the cells it covers. Returns false for an unmerged cell and for a
// covered one whose anchor is not found, and then leaves the four outputs as they were. A position
// outside the grid throws.
bool OdDbTableImpl::findMergedRange(OdInt32 row, OdInt32 column, OdInt32& topRow,
                                    OdInt32& bottomRow, OdInt32& leftColumn,
                                    OdInt32& rightColumn) const {
  const OdTableEntityCell* cell = cellAt(this, row, column);
  if (!cell)
    throw OdError(eInvalidInput);
  const auto rangeOf = [&](const OdTableEntityCell& anchor, OdInt32 r, OdInt32 c) {
    topRow = r;
    bottomRow = r + OdInt32(anchor.mergeHeight) - 1;
    leftColumn = c;
    rightColumn = c + OdInt32(anchor.mergeWidth) - 1;
  };
  if (cell->isMerged == 0) {
    if (cell->mergeWidth == 1 && cell->mergeHeight == 1)
      return false;
    rangeOf(*cell, row, column);
    return true;
  }
  // The anchor lies at or above the cell and at or left of it, so the search runs up and to the
  // left. From cell (3,2) with an anchor at (2,1), 2 high and 3 wide, row 3 yields nothing; in row
  // 2 the anchor fits, as 2 + 2 > 3 and 1 + 3 > 2, giving rows 2 to 3 and columns 1 to 3.
  for (OdInt32 r = row; r >= 0; --r) {
    for (OdInt32 c = column; c >= 0; --c) {
      const OdTableEntityCell* anchor = cellAt(this, r, c);
      if (!anchor || anchor->isMerged != 0 || (anchor->mergeWidth <= 1 && anchor->mergeHeight <= 1))
        continue;
      // The sums are the first row and column past the range, hence the strict comparison. An
      // anchor that ends before the cell belongs to another range and the search goes on.
      if (OdInt64(r) + anchor->mergeHeight > row && OdInt64(c) + anchor->mergeWidth > column) {
        rangeOf(*anchor, r, c);
        return true;
      }
    }
  }
  return false;
}
