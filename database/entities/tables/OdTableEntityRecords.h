#pragma once
// The records of the table entity's own grid: its cells with their attribute texts, the
// table-level and cell-level property overrides, the break data, and the enumerations of the
// entity's vocabulary (row kinds, cell types, text rotations, flow directions, property numbers).
// DWG files up to AC1021 and every DXF file carry this grid; the table content is the form the
// entity's operations work on.

#include "database/core/OdDbObjectId.h"
#include "database/entities/tables/OdTableVariant.h"
#include "database/entities/tables/OdValue.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

// A row's kind, read from the name of its cell style; masks select several (7 all).
enum OdTableRowKind : OdInt32 {
  kOdTableRowUnknown = 0,
  kOdTableRowData = 1,
  kOdTableRowTitle = 2,
  kOdTableRowHeader = 4,
  kOdTableRowAll = 7,
};

enum OdTableCellType : OdInt32 {
  // A single content of no kind.
  kOdTableCellNone = 0,
  kOdTableCellText = 1,
  kOdTableCellBlock = 2,
  kOdTableCellMultipleContents = 3,
};

// Quarter turns of a cell's contents.
enum OdTableTextRotation : OdInt32 {
  kOdTableTextRotationNone = 0,
  kOdTableTextRotation90 = 1,
  kOdTableTextRotation180 = 2,
  kOdTableTextRotation270 = 3,
};

enum OdTableFlowDirection : OdInt32 {
  kOdTableFlowDown = 0,
  kOdTableFlowUp = 1,
};

// The kind of a cell of the entity grid.
enum OdTableCellKind : OdInt32 {
  kOdTableCellKindText = 1,
  kOdTableCellKindBlock = 2,
};

enum OdTableCellEdgeFlags : OdInt32 {
  kOdTableEdgeTop = 1,
  kOdTableEdgeRight = 2,
  kOdTableEdgeBottom = 4,
  kOdTableEdgeLeft = 8,
};

// Bits of the entity's `implFlags`.
enum OdTableImplFlags : OdUInt8 {
  // The sub-selection holds a range.
  kOdTableHasSubSelection = 1,
  // Made in memory, not read from a file.
  kOdTableCreatedInMemory = 2,
  // Cloned together with its block.
  kOdTableClonedWithBlock = 4,
  // Changed by a save's conversion, which the save rolls back: its close keeps the block.
  kOdTableSaveConversion = 8,
};

// The numbers of the property overrides, as filed. Table level: 1 to 26 and the grid properties
// of a row kind r (0 title, 1 header, 2 data) and grid line g (0 top, 1 horizontal inside,
// 2 bottom, 3 left, 4 vertical inside, 5 right): colour 40 + 6r + g, lineweight 70 + 6r + g,
// visibility 100 + 6r + g. Cell level: 130 to 147.
enum OdTablePropertyKind : OdInt32 {
  kOdTablePropTitleSuppressed = 1,
  kOdTablePropHeaderSuppressed = 2,
  kOdTablePropFlowDirection = 3,
  kOdTablePropHorzCellMargin = 4,
  kOdTablePropVertCellMargin = 5,
  // Title, header and data rows follow each of these.
  kOdTablePropTitleTextColor = 6,
  kOdTablePropTitleFillNone = 9,
  kOdTablePropTitleFillColor = 12,
  kOdTablePropTitleAlignment = 15,
  kOdTablePropTitleTextStyle = 18,
  kOdTablePropTitleTextHeight = 21,
  kOdTablePropTitleDataFormat = 24,
  kOdTablePropDataDataFormat = 26,
  kOdTablePropGridColor = 40,
  kOdTablePropGridLineWeight = 70,
  kOdTablePropGridVisibility = 100,
  kOdTablePropCellAlignment = 130,
  kOdTablePropCellFillNone = 131,
  kOdTablePropCellFillColor = 132,
  kOdTablePropCellTextColor = 133,
  kOdTablePropCellTextStyle = 134,
  kOdTablePropCellTextHeight = 135,
  // Top, right, bottom and left edge follow each of these.
  kOdTablePropCellEdgeColor = 136,
  kOdTablePropCellEdgeLineWeight = 140,
  kOdTablePropCellEdgeVisibility = 144,
  kOdTablePropCellLast = 147,
};

// The number of a grid property (`base` kOdTablePropGridColor, ...LineWeight or ...Visibility)
// of a row kind index (0 title, 1 header, 2 data) and a grid line index (0 to 5).
constexpr OdInt32 oddbTableGridProperty(OdInt32 base, OdInt32 rowIndex, OdInt32 gridIndex) {
  return base + 6 * rowIndex + gridIndex;
}

// One table-level or cell-level override: a bool, a 16-bit integer, a double, a colour, an id or
// format data, as the property needs.
struct OdTablePropertyOverride {
  OdInt32 property = 0;
  OdTableVariant value;
};
// At most one entry per property, in the order set.
using OdTablePropertyOverrides = OdArray<OdTablePropertyOverride>;

// The index of the property's entry, or -1.
OdInt32 findPropertyOverride(const OdTablePropertyOverrides& overrides, OdInt32 property);
// Replaces the value of the property's entry, or appends one.
void setPropertyOverride(OdTablePropertyOverrides& overrides, OdInt32 property,
                         const OdTableVariant& value);
// Removes the property's entry, keeping the order of the others; nothing without one.
void removePropertyOverride(OdTablePropertyOverrides& overrides, OdInt32 property);

struct OdTableEntityCellAttribute {
  OdDbObjectId attributeDefinitionId;
  // 1-based among the block's non-constant attribute definitions.
  OdInt16 index = 0;
  OdString text;
};

struct OdTableEntityCell {
  // OdTableCellKind.
  OdInt32 cellKind = kOdTableCellKindText;
  // OdTableCellEdgeFlags: the edges this cell sets a property of.
  OdInt32 edgeFlags = 0;
  // The edges whose properties the neighbour across them holds.
  OdUInt8 virtualEdgeFlags = 0;
  // Inside a merged range anchored at another cell.
  OdUInt8 isMerged = 0;
  // A block cell's block scales to fit the cell.
  OdUInt8 autoFit = 0;
  // The size of the merged range anchored here; 1 by 1 for a cell that anchors none.
  OdUInt32 mergeWidth = 1;
  OdUInt32 mergeHeight = 1;
  double rotation = 0.0;
  // A text cell's field (null for plain text), a block cell's block table record.
  OdDbObjectId objectId;
  double blockScale = 1.0;
  OdArray<OdTableEntityCellAttribute> attributes;
  // Bit k: cell property 130 + k is overridden.
  OdUInt32 overrideFlags = 0;
  // The record read carried its override block with no bit set; written so again.
  OdUInt8 overrideBlockFiled = 0;
  OdInt32 valueFlags = 0;
  OdValue value;
  OdTablePropertyOverrides overrides;

  // The property's entry gets the value, or one is appended.
  void setOverride(OdInt32 property, const OdTableVariant& value);
  // The property's entry goes, the others keep their order; nothing without one.
  void removeOverride(OdInt32 property);
};

// Bits of `OdTableBreakData::breakOptions`.
enum OdTableBreakOptions : OdInt32 {
  kOdTableBreakEnabled = 1,
  kOdTableBreakRepeatTopLabels = 2,
  kOdTableBreakRepeatBottomLabels = 4,
  kOdTableBreakPartHeights = 16,
};

// Where the next part of a broken table stands.
enum OdTableBreakFlow : OdInt32 {
  kOdTableBreakFlowRight = 1,
  kOdTableBreakFlowDownOrUp = 2,
  kOdTableBreakFlowLeft = 4,
};

// The step of `OdDbTable::moveSubSelection`; any other value steps to the next cell.
enum OdTableSelectionMove : OdInt32 {
  kOdTableMoveNextCell = 0,
  kOdTableMovePreviousCell = 3,
  kOdTableMoveNextRow = 4,
  kOdTableMovePreviousRow = 5,
};

struct OdTableBreakHeight {
  OdGePoint3d position;
  double height = 0.0;
  OdInt32 flags = 0;
};

struct OdTableBreakRowRange {
  OdGePoint3d position;
  OdInt32 firstRow = 0;
  OdInt32 lastRow = 0;
};

struct OdTableBreakData {
  // Bit 1 enables breaking.
  OdInt32 breakOptions = 0;
  // 1, 2 or 4.
  OdInt32 breakFlowDirection = 1;
  OdArray<OdTableBreakHeight> breakHeights;
  // The gap between the parts; scaled with the table.
  double breakSpacing = 0.99;
  OdArray<OdTableBreakRowRange> breakRowRanges;
  // The tables made for the later parts in a save to an older release; not filed.
  OdArray<OdDbObjectId> breakPartIds;
  OdInt32 breakReservedA = 0;
  OdInt32 breakReservedB = 0;
};
