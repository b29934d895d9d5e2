#pragma once
// The grid of the table data chain and the operations on it that the linked, formatted and
// content layers share: addressing, formats, cell style names, merged ranges, the data-link
// anchor, the field list and copying. None checks the object's open state; the public operations
// that call them do.
//
// Addresses: (-1, -1) the table, (row, -1) a row, (-1, column) a column, (row, column) a cell.
// Comparisons are signed; an index below -1 passes them and the grid access throws 28.

#include "database/entities/tables/OdTableDataRecords.h"
#include "database/entities/tables/internal/OdDbLinkedDataImpl.h"

class OdDbLinkedTableDataImpl : public OdDbLinkedDataImpl {
public:
  // One row of one default cell, one column.
  OdDbLinkedTableDataImpl();

  OdTableCellData* cellAt(OdInt32 row, OdInt32 column);
  const OdTableCellData* cellAt(OdInt32 row, OdInt32 column) const;
  OdTableRowData* rowAt(OdInt32 row);
  OdTableColumnData* columnAt(OdInt32 column);
  // The cell count of row 0.
  OdInt32 columnCount() const;
  // (-1, -1) the table's format, (row, -1) and (-1, column) the row's and the column's, a cell
  // its content's format for a content index in range, else its own; null when invalid.
  OdTableFormat* formatAt(OdInt32 row, OdInt32 column, OdInt32 contentIndex = -1);
  // The grid format of the kind of the address's format; null when invalid or missing.
  OdGridFormat* gridFormatAt(OdInt32 row, OdInt32 column, OdInt32 gridKind);
  // The grid format across the edge (1 top, 4 bottom, 8 left, 32 right) of cell (row, column)
  // in the neighbouring cell, which the address moves to; null at the border.
  OdGridFormat* adjacentGridFormat(OdInt32& row, OdInt32& column, OdInt32 edge);
  bool isContentEditable(OdInt32 row, OdInt32 column) const;
  bool isFormatEditable(OdInt32 row, OdInt32 column) const;
  // Names through the table style of m_tableStyleId (63 when it is not one).
  OdString cellStyleName(OdInt32 row, OdInt32 column) const;
  // 4 without a table style; 5 for an invalid address.
  void setCellStyleName(OdInt32 row, OdInt32 column, const OdString& name);

  bool isInMergeRange(OdInt32 row, OdInt32 column) const;
  // The first range holding the cell, else the empty range.
  OdCellRange mergeRangeAt(OdInt32 row, OdInt32 column) const;
  void addMergeRange(const OdCellRange& range);
  // Removes the ranges of the same top, bottom and left whose right is not left of the range's.
  void removeMergeRange(const OdCellRange& range);
  // The anchor of a linked cell's data link, whose address goes to row and column; null.
  OdTableCellData* findLinkAnchor(OdInt32& row, OdInt32& column);
  // The ids of the field contents, row by row, cell by cell.
  void rebuildFieldIds();
  // Copies the source range to the target cell (OdTableCopyFlags).
  void copyCells(const OdDbLinkedTableDataImpl& source, OdUInt32 options,
                 const OdCellRange& sourceRange, OdInt32 targetRow, OdInt32 targetColumn);

  // DWG form of the grid: columns, rows with their cells, then the field list. The embedded form
  // (inside a table entity) begins with the name and the description and files the field ids only
  // for clone filers (deep clone, write-block clone); the object's own form always files them.
  // The reader checks every count against the data left (OdError 83) and brings every row to the
  // column count.
  void dwgOutTableData(OdDbDwgFiler* filer, bool embedded) const;
  void dwgInTableData(OdDbDwgFiler* filer, bool embedded);
  // DXF groups after the subclass marker "AcDbLinkedTableData". The reader takes records as they
  // arrive, up to the counts given (OdError 28 beyond them; 83 for a negative count or a grid
  // that could only be mended by growing it from nothing), then brings every row to the number
  // of columns read.
  void dxfOutTableData(OdDbDxfFiler* filer) const;
  void dxfInTableData(OdDbDxfFiler* filer);
  // Every row gets `columns` cells (default cells added, surplus dropped) and the column array
  // as many columns.
  void normalizeGrid(OdUInt32 columns);

  // Every cell format gets hasData 1, so that it is written in full.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  OdDbObjectId m_tableStyleId;
  OdArray<OdTableRowData> m_rows;
  OdArray<OdTableColumnData> m_columns;
  OdArray<OdDbObjectId> m_fieldIds;
  OdTableFormat m_tableFormat;
  OdArray<OdCellRange> m_mergeRanges;
};
