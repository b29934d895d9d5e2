#pragma once
// The records of the table data chain: rows, columns, cells, cell contents, attribute values of
// block contents, custom data items and cell ranges. Each is a plain value that owns what it
// holds; copying copies every field. The linked layer (names, custom data, data links, contents),
// the formatted layer (formats, merged ranges) and the content layer (cell style ids, sizes, cell
// geometry) all keep their fields in these records.

#include "database/core/OdDbObjectId.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/tables/OdTableFormat.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

// One item of a custom data map. Keys compare by exact UTF-16 code units.
struct OdCustomDataItem {
  OdString key;
  OdValue value;
};
// Items in insertion order; the first of equal keys counts.
using OdCustomDataMap = OdArray<OdCustomDataItem>;

// The index of the first item of the key, or -1.
OdInt32 findDataMapEntry(const OdCustomDataMap& map, const OdString& key);

enum OdCellContentKind : OdInt32 {
  kOdCellContentNone = 0,
  kOdCellContentValue = 1,
  kOdCellContentField = 2,
  kOdCellContentBlock = 4,
};

// Bits of a cell's `state`; other bits pass through copying and filing.
enum OdCellStateFlags : OdInt32 {
  // Either forbids editing the cell's contents.
  kOdCellStateContentLocked = 0x1,
  kOdCellStateContentReadOnly = 0x2,
  // The cell lies in a data link.
  kOdCellStateLinked = 0x4,
  // Either forbids editing the cell's format.
  kOdCellStateFormatLocked = 0x10,
  kOdCellStateFormatReadOnly = 0x20,
};

// One attribute value of a block content.
struct OdCellAttributeData {
  OdString value;
  OdDbObjectId attributeDefinitionId;
  // 1, 2, 3 ... in the order of the block's non-constant attribute definitions.
  OdInt32 index = 0;
};

struct OdCellContentData {
  // OdCellContentKind.
  OdInt32 kind = kOdCellContentNone;
  // The value of a value content.
  OdValue value;
  // The field of a field content, the block table record of a block content.
  OdDbObjectId objectId;
  // 0: the format is not filed. Filed as 16 bits.
  OdInt32 formatPresent = 1;
  // Only its content format is used and filed.
  OdTableFormat format;
  OdArray<OdCellAttributeData> attributes;
};

struct OdTableCellData {
  // Linked layer.
  OdInt32 state = 0;
  OdString toolTip;
  OdInt32 customData = 0;
  OdCustomDataMap customDataMap;
  // 3 for the top-left anchor of a data link (DXF carries 1), else 0.
  OdInt32 linkFlag = 0;
  OdDbObjectId dataLinkId;
  OdInt32 linkRowCount = 0;
  OdInt32 linkColumnCount = 0;
  OdInt32 linkExtra = 0;
  // Counted while the cell is read from DWG; not filed.
  OdInt32 fieldContentCount = 0;
  OdArray<OdCellContentData> contents;
  // Formatted layer: the cell's own overrides.
  OdTableFormat format;
  // Content layer: the cell's geometry, filed when hasGeometry is not 0.
  OdInt32 hasGeometry = 0;
  OdInt32 geometryFlags = 0;
  OdInt32 geometryContentCount = 0;
  double geometryFirstSize = 0.0;
  double geometrySecondSize = 0.0;
  OdDbObjectId geometryObjectId;
  // 0: the row's cell style applies.
  OdInt32 cellStyleId = 0;
  OdTableContentGeometry contentGeometry;
};

struct OdTableRowData {
  // One per column.
  OdArray<OdTableCellData> cells;
  OdTableFormat format;
  OdInt32 customData = 0;
  OdCustomDataMap customDataMap;
  OdInt32 cellStyleId = 0;
  double height = 0.0;
};

struct OdTableColumnData {
  OdString name;
  OdInt32 customData = 0;
  OdCustomDataMap customDataMap;
  OdTableFormat format;
  OdInt32 cellStyleId = 0;
  double width = 1.0;
};

// A rectangle of cells, bounds inclusive; the empty range has all four at -1.
struct OdCellRange {
  OdInt32 topRow = -1;
  OdInt32 leftColumn = -1;
  OdInt32 bottomRow = -1;
  OdInt32 rightColumn = -1;

  bool contains(OdInt32 row, OdInt32 column) const {
    return topRow <= row && row <= bottomRow && leftColumn <= column && column <= rightColumn;
  }
  bool operator==(const OdCellRange& other) const = default;
};

// Bits of the options of a copy of cells; others are ignored.
enum OdTableCopyFlags : OdUInt32 {
  kOdTableCopySkipMergeRanges = 0x10000,
  kOdTableCopyRowHeights = 0x1000000,
  kOdTableCopyColumnWidths = 0x2000000,
  kOdTableCopyTableFormat = 0x8000000,
};
