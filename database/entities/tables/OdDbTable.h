#pragma once
// OdDbTable ("AcDbTable", DXF "ACAD_TABLE"): the table entity, a block reference whose block shows
// a grid of cells. It owns a table content (not database-resident) on which its operations work,
// translating its own vocabulary (row kinds, quarter turns, cell types) into the content's, and
// keeps beside it a grid of its own cells with table-level overrides, the form older files carry.
// A database-resident table draws through its block reference.
//
// Queries pass the read gate and changes the write gate, which records the table as modified.
// Rows and columns are 0-based; a row's kind is read from the name of its cell style: "_TITLE"
// title, "_HEADER" header, "_DATA" data, any other none.

#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/tables/OdTableEntityRecords.h"

class OdDbTableContent;
struct OdCellRange;

class OdDbTable : public OdDbBlockReference {
  OD_DB_DECLARE_CLASS(OdDbTable)

public:
  // Files keep loading tables as proxies until the table's own filing reads them.
  OD_DB_UNREAD_DWG_FIELDS(OdDbBlockReference)
  OD_DB_UNREAD_DXF_FIELDS(OdDbBlockReference)

public:
  // The content's table style.
  virtual OdDbObjectId tableStyle() const;
  // An id that names no object: 5. A database-resident table moves from the old style's
  // persistent reactors to the new one's; the content takes the id.
  virtual void setTableStyle(const OdDbObjectId& tableStyleId);
  // The direction of the rows in world space.
  virtual OdGeVector3d direction() const;
  // Normalised with the default tolerance.
  virtual void setDirection(const OdGeVector3d& direction);

  // The content's counts.
  virtual OdInt32 numRows() const;
  // The entity grid's count and then the content's size. A count of 0 or less: 5.
  virtual void setNumRows(OdInt32 rows);
  virtual OdInt32 numColumns() const;
  virtual void setNumColumns(OdInt32 columns);

  // Sums of the column widths and the row heights.
  virtual double width() const;
  // Scales every column width by width / width(), or gives each width / numColumns() when the
  // sum is within 1e-10 of 0. A width of 0 or less: 5.
  virtual void setWidth(double width);
  virtual double columnWidth(OdInt32 column) const;
  // Every column; a width of 0 or less: 5.
  virtual void setColumnWidth(double width);
  // A width of 0 or less: 5; no such column: 28.
  virtual void setColumnWidth(OdInt32 column, double width);
  virtual double height() const;
  virtual void setHeight(double height);
  virtual double rowHeight(OdInt32 row) const;
  virtual void setRowHeight(double height);
  virtual void setRowHeight(OdInt32 row, double height);

  // The table's top and left margins; the setters set top and bottom, left and right.
  virtual double verticalCellMargin() const;
  virtual void setVerticalCellMargin(double value);
  virtual double horizontalCellMargin() const;
  virtual void setHorizontalCellMargin(double value);
  virtual OdTableFlowDirection flowDirection() const;
  virtual void setFlowDirection(OdTableFlowDirection direction);

  // True when row 0 is not a title row.
  virtual bool isTitleSuppressed() const;
  // Moves the cell style names of rows 0 and 1; rows are never added or removed.
  virtual void suppressTitleRow(bool suppress);
  // True when the first row after the title (row 0 without one) is not a header row; false for a
  // table of one title row.
  virtual bool isHeaderSuppressed() const;
  virtual void suppressHeaderRow(bool suppress);

  // A cell without contents is a text cell; otherwise the kind of its first content decides.
  virtual OdTableCellType cellType(OdInt32 row, OdInt32 column) const;
  // Gives a cell without contents one content of the type (an empty text, an empty block); a
  // cell with contents does not change.
  virtual void setCellType(OdInt32 row, OdInt32 column, OdTableCellType type);
  virtual void deleteCellContent(OdInt32 row, OdInt32 column);
  virtual OdTableRowKind rowType(OdInt32 row) const;
  // The quarter turn of the cell's rotation (0 for any other angle).
  virtual OdTableTextRotation textRotation(OdInt32 row, OdInt32 column) const;
  virtual void setTextRotation(OdInt32 row, OdInt32 column, OdTableTextRotation rotation);

  // `count` columns of the width at `column`, formats not inherited. A width within 1e-10 of 0:
  // 5.
  virtual void insertColumns(OdInt32 column, double width, OdInt32 count);
  virtual void deleteColumns(OdInt32 column, OdInt32 count);
  virtual void insertRows(OdInt32 row, double height, OdInt32 count);
  virtual void deleteRows(OdInt32 row, OdInt32 count);
  // Merges the rectangle, replacing a range that holds one of its corners when that range starts
  // (or ends) there and lies inside it; 5 for a rectangle out of the table or one such a range
  // crosses. A single cell changes nothing.
  virtual void mergeCells(OdInt32 minRow, OdInt32 maxRow, OdInt32 minColumn, OdInt32 maxColumn);
  // Unmerges every range holding a cell of the rectangle; 5 out of the table.
  virtual void unmergeCells(OdInt32 minRow, OdInt32 maxRow, OdInt32 minColumn, OdInt32 maxColumn);
  // The merged range of the cell into the outputs given (null ones skipped); false for none.
  virtual bool isMergedCell(OdInt32 row, OdInt32 column, OdInt32* minRow = nullptr,
                            OdInt32* maxRow = nullptr, OdInt32* minColumn = nullptr,
                            OdInt32* maxColumn = nullptr) const;
  // 0.
  virtual OdInt32 queryZeroA() const;

  // 435 ("SubSelectionSet empty") without a sub-selection, else 0 with its bounds.
  virtual OdResult getSubSelection(OdInt32& minRow, OdInt32& maxRow, OdInt32& minColumn,
                                   OdInt32& maxColumn) const;
  virtual void clearSubSelection();
  virtual bool hasSubSelection() const;

  // The gates only: the values and texts by row kind have no effect.
  virtual void rowKindValues(OdValue& first, OdValue& second, OdTableRowKind rowKind) const;
  virtual void setRowKindValues(const OdValue& first, const OdValue& second, OdInt32 rowKinds);
  virtual void setAllRowKindValues(const OdValue& first, const OdValue& second);
  // Empty.
  virtual OdString rowKindText(OdTableRowKind rowKind) const;
  virtual void setRowKindText(const OdString& text, OdInt32 rowKinds);
  virtual void setAllRowKindText(const OdString& text);

  // In a database the block reference's drawing; outside one the cached block of the table, when
  // it has one, under the block transform.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // A transformed clone of the table.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;

protected:
  explicit OdDbTable(OdDbObjectImpl* impl) noexcept : OdDbBlockReference(impl) {}
};
using OdDbTablePtr = OdSmartPtr<OdDbTable>;
