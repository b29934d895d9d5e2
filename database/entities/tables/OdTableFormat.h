#pragma once
// The format records of tables: how the contents of a cell are shown (OdContentFormat), one grid
// line of a cell (OdGridFormat), and the whole format of a cell, row, column, table or named cell
// style (OdTableFormat, with the six margins and the six grid lines). A record is sparse: a
// property counts only where its bit is set in `propertyOverrides`; the owners resolve the
// others from the next record of their chain. Records are plain values, copied field by field.
//
// DXF forms are sub-records: "TABLEFORMAT_BEGIN" ... "TABLEFORMAT_END" holding
// "CONTENTFORMAT", "MARGIN" ("CELLMARGIN_BEGIN") and "GRIDFORMAT" records; a cell style adds an
// identity record "CELLSTYLE_BEGIN" ... "CELLSTYLE_END". Readers skip groups they do not expect
// and stop at their end string or at the end of the subclass data.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/text/OdString.h"

#include <type_traits>

class OdDbDwgFiler;
class OdDbDxfFiler;

// Bits of `propertyOverrides` of OdTableFormat and OdContentFormat; other bits are carried.
enum OdCellPropertyFlags : OdUInt32 {
  kOdCellPropRotation = 0x4,
  kOdCellPropScale = 0x8,
  kOdCellPropAlignment = 0x10,
  kOdCellPropContentColor = 0x20,
  kOdCellPropTextStyle = 0x40,
  kOdCellPropTextHeight = 0x80,
  kOdCellPropAutoScale = 0x100,
  kOdCellPropBackgroundColor = 0x200,
  kOdCellPropMarginLeft = 0x400,
  kOdCellPropMarginTop = 0x800,
  kOdCellPropMarginRight = 0x1000,
  kOdCellPropMarginBottom = 0x2000,
  kOdCellPropContentLayout = 0x4000,
  kOdCellPropFlowDirection = 0x10000,
  kOdCellPropMarginHorzSpacing = 0x20000,
  kOdCellPropMarginVertSpacing = 0x40000,
};

// Bits of the grid format's `propertyOverrides`; setting any also makes the grid present.
enum OdGridPropertyFlags : OdUInt32 {
  kOdGridPropLineStyle = 0x1,
  kOdGridPropLineWeight = 0x2,
  kOdGridPropLinetype = 0x4,
  kOdGridPropColor = 0x8,
  kOdGridPropVisibility = 0x10,
  kOdGridPropDoubleLineSpacing = 0x20,
};

// The six grid lines of a cell, in slot order; operations take masks of them.
enum OdGridLineKind : OdInt32 {
  kOdGridLineTop = 1,
  kOdGridLineHorzInside = 2,
  kOdGridLineBottom = 4,
  kOdGridLineLeft = 8,
  kOdGridLineVertInside = 16,
  kOdGridLineRight = 32,
};

enum OdGridLineStyleKind : OdInt32 {
  kOdGridLineSingle = 1,
  kOdGridLineDouble = 2,
};

// The margins; kind bit i is margin index i. The last two take no part in any layout.
enum OdCellMarginKind : OdInt32 {
  kOdCellMarginTop = 1,
  kOdCellMarginLeft = 2,
  kOdCellMarginBottom = 4,
  kOdCellMarginRight = 8,
  kOdCellMarginHorzSpacing = 16,
  kOdCellMarginVertSpacing = 32,
};

// What holds a record (`cellStyleType`).
enum OdCellStyleKind : OdInt32 {
  kOdCellStyleCell = 1,
  kOdCellStyleRow = 2,
  kOdCellStyleColumn = 3,
  kOdCellStyleTable = 4,
  kOdCellStyleOfTableStyle = 5,
};

// The class of a named cell style (`cellStyleClass`).
enum OdCellStyleClassKind : OdInt32 {
  kOdCellStyleClassLabel = 1,
  kOdCellStyleClassData = 2,
};

struct OdContentFormat {
  OdUInt32 propertyOverrides = 0;
  // Bit 0x100: a block content scales itself to the cell.
  OdUInt32 propertyFlags = 0;
  OdDbObjectId textStyleId;
  double textHeight = 0.18;
  // The MText attachment numbers, 1 top left to 9 bottom right.
  OdInt32 alignment = 1;
  OdCmColor contentColor{OdCmColor::ColorMethod::kByBlock};
  // The OdValue data type and unit of the value shown.
  OdInt32 dataType = 512;
  OdInt32 unitType = 0;
  OdString valueFormat;
  double rotation = 0.0;
  double scale = 1.0;
};

struct OdGridFormat {
  // Hundredths of a millimetre, or -1 by layer, -2 by block, -3 default.
  OdInt32 lineWeight = -2;
  // 0 visible, 1 invisible.
  OdInt32 visibility = 0;
  OdCmColor color{OdCmColor::ColorMethod::kByBlock};
  // The OdGridLineKind of the slot.
  OdUInt32 gridLineType = kOdGridLineTop;
  OdInt32 lineStyle = kOdGridLineSingle;
  OdDbObjectId linetypeId;
  double doubleLineSpacing = 0.045;
  OdUInt32 propertyOverrides = 0;
  // The grid carries data and is filed.
  bool isPresent = false;
};

// The six margins of a format, indexed by the bit number of OdCellMarginKind; filed as a record
// of their own ("CELLMARGIN").
using OdCellMargins = double[6];

struct OdTableFormat {
  static constexpr int kGridCount = 6;
  static constexpr int kMarginCount = int(std::extent_v<OdCellMargins>);

  // The defaults, the grid slots of kinds 1, 2, 4, 8, 16 and 32 none present.
  OdTableFormat();

  // The grid format of the kind, or null.
  OdGridFormat* gridFormat(OdInt32 kind);
  const OdGridFormat* gridFormat(OdInt32 kind) const;

  OdContentFormat contentFormat;
  // 0: only `cellStyleType` and `hasData` are filed. Filed as 16 bits.
  OdInt32 hasData = 0;
  OdCmColor backgroundColor{OdCmColor::ColorMethod::kNone};
  // Not filed: readers set it for a background colour other than none.
  bool backgroundEnabled = false;
  OdGridFormat gridFormats[kGridCount];
  // The identity of a named cell style.
  OdInt32 cellStyleId = 0;
  OdInt32 cellStyleClass = 0;
  // Bit 0x10000 of the table's own format: the table flows from bottom to top.
  OdUInt32 mergeFlags = 0;
  OdString cellStyleName;
  OdCellMargins margins = {0.06, 0.06, 0.06, 0.06, 0.06, 0.06};
  // 1 when the margins carry data; filed as 16 bits (DWG margins only when exactly 1).
  OdInt32 marginFlags = 0;
  OdInt32 cellStyleType = kOdCellStyleCell;
  OdUInt32 propertyOverrides = 0;
  OdUInt32 contentLayout = 1;
};

// A named cell style of a table style: the same record with its identity filled.
using OdCellStyle = OdTableFormat;

// DXF: 300 "CONTENTFORMAT" and the record. The reader comes after its owner read the 300 group.
void dxfOutContentFormat(OdDbDxfFiler* filer, const OdContentFormat& format);
void dxfInContentFormat(OdDbDxfFiler* filer, OdContentFormat& format);
// DXF: "TABLEFORMAT_BEGIN" ... "TABLEFORMAT_END" (no announcing group). The reader comes after
// the owner's 1 "TABLEFORMAT_BEGIN" or after the owner's 300 group naming the format.
void dxfOutTableFormat(OdDbDxfFiler* filer, const OdTableFormat& format);
void dxfInTableFormat(OdDbDxfFiler* filer, OdTableFormat& format);
// DWG: the same data in the same order whatever the file version; ids are hard pointers.
void dwgOutTableFormat(OdDbDwgFiler* filer, const OdTableFormat& format);
void dwgInTableFormat(OdDbDwgFiler* filer, OdTableFormat& format);
// DXF identity of a cell style: "CELLSTYLE_BEGIN", id, class, name, "CELLSTYLE_END". The reader
// comes after the owner's 1 "CELLSTYLE_BEGIN".
void dxfOutCellStyle(OdDbDxfFiler* filer, const OdCellStyle& style);
void dxfInCellStyle(OdDbDxfFiler* filer, OdCellStyle& style);
