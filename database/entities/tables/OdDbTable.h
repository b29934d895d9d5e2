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
#include "geometry/values/OdGePoint3dArray.h"

class OdCmColor;
class OdDbTableContent;
struct OdCellRange;

class OdDbTable : public OdDbBlockReference {
  OD_DB_DECLARE_CLASS(OdDbTable)

public:
  // After the block reference's groups, "AcDbTable" with the entity grid: the table-level and
  // border overrides, the row heights and column widths, and the cells row by row. A file without
  // the subclass leaves the table as it is.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // After the block reference's fields: the entity grid up to AC1021, the content inline with
  // the break data from AC1024 on. A copy filer leaves the copy without a block.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;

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

  // The entity grid's counts and then the content's size. A count of 0: 5.
  virtual void setSize(OdInt32 rows, OdInt32 columns);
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
  // For the anchor of a merged range its rows (columns), for another cell of one 0, else 1.
  virtual OdUInt32 mergedRowSpan(OdInt32 row, OdInt32 column) const;
  virtual OdUInt32 mergedColumnSpan(OdInt32 row, OdInt32 column) const;
  // A cell of a merged range other than its anchor.
  virtual bool isCoveredByMerge(OdInt32 row, OdInt32 column) const;

  // The cell under the point seen along the direction, snapped to its merged range's anchor;
  // false for a miss. The apertures are not used; the block reference's scale is not applied.
  virtual bool hitTest(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                       double apertureX, double apertureY, OdInt32& row, OdInt32& column) const;
  // The cell under the point seen along the direction into row and column; a miss gives 435
  // ("SubSelectionSet empty"), or cell (0, 0) when outside picks are allowed. With `paths`, the
  // table's path (its id, type 0, index 0) is appended on success. The remaining arguments are
  // not used.
  virtual OdResult select(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                          const OdGeVector3d& viewXDirection, double apertureX, double apertureY,
                          bool allowOutside, bool inPickFirst, OdInt32& row, OdInt32& column,
                          OdDbSubentityPathArray* paths = nullptr) const;
  // The cells from the one under the first point to the one under the second, or towards where
  // the second point lies outside the table, grown to the merged ranges at its corners. The
  // first point missing the table: 145 ("Out of range"). Outside the other corners and on the
  // axes the range runs from the first cell towards the side the point is on.
  virtual OdResult selectSubRegion(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                   const OdGeVector3d& viewDirection,
                                   const OdGeVector3d& viewXDirection, double apertureX,
                                   double apertureY, bool inPickFirst, OdInt32& minRow,
                                   OdInt32& maxRow, OdInt32& minColumn, OdInt32& maxColumn,
                                   OdDbSubentityPathArray* paths = nullptr) const;
  // Appends the table's path when it has a sub-selection; true.
  virtual bool reselectSubRegion(OdDbSubentityPathArray& paths) const;

  // The cell's corners in the world: upper left, upper right, lower left, lower right; inside
  // the table-level margins unless `outer`. No such cell: 5.
  virtual void cellCornerPoints(OdInt32 row, OdInt32 column, bool outer,
                                OdGePoint3dArray& points) const;
  // Where the cell's content is anchored by its alignment (1 to 9; the position for another).
  virtual OdGePoint3d cellAttachmentPoint(OdInt32 row, OdInt32 column) const;

  // 435 ("SubSelectionSet empty") without a sub-selection, else 0 with its bounds.
  virtual OdResult getSubSelection(OdInt32& minRow, OdInt32& maxRow, OdInt32& minColumn,
                                   OdInt32& maxColumn) const;
  // The rectangle of the two corners, grown to the merged ranges at its corners; 5 without
  // change for an index outside the table.
  virtual OdResult setSubSelection(OdInt32 rowA, OdInt32 rowB, OdInt32 columnA, OdInt32 columnB);
  virtual void clearSubSelection();
  virtual bool hasSubSelection() const;
  // Steps from the cell, leaving its merged range: OdTableSelectionMove 3 previous cell (column 0
  // goes to the last column of the row above), 4 next row, 5 previous row, any other next cell (the
  // last column goes to the row below); the cell reached is snapped to its range's anchor. A step
  // past the table gives 5 and changes nothing; so does a cell outside it, which appends no path.
  virtual OdResult moveSubSelection(OdInt32 step, OdInt32& row, OdInt32& column,
                                    OdDbSubentityPathArray* paths = nullptr) const;

  // --- Properties by cell (the content's) and by row kind (the title row, the header row, the
  // first data row for a query; every data row from the first for a change). A query of a kind
  // without its row answers: alignment 1, background none true, colours by layer, a null text
  // style, text height 0.0; the grid queries then ask the content's table style (a null id: 21).
  virtual OdInt32 alignment(OdInt32 row, OdInt32 column) const;
  virtual OdInt32 alignment(OdTableRowKind rowKind) const;
  virtual void setAlignment(OdInt32 row, OdInt32 column, OdInt32 alignment);
  virtual void setAlignment(OdInt32 alignment, OdInt32 rowKinds);
  virtual bool isBackgroundColorNone(OdInt32 row, OdInt32 column) const;
  virtual bool isBackgroundColorNone(OdTableRowKind rowKind) const;
  // A cell's background without none takes its own colour index (none counts as 0, by block).
  virtual void setBackgroundColorNone(OdInt32 row, OdInt32 column, bool none);
  virtual void setBackgroundColorNone(bool none, OdInt32 rowKinds);
  virtual OdCmColor backgroundColor(OdInt32 row, OdInt32 column) const;
  virtual OdCmColor backgroundColor(OdTableRowKind rowKind) const;
  virtual void setBackgroundColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  virtual void setBackgroundColor(const OdCmColor& color, OdInt32 rowKinds);
  virtual OdCmColor contentColor(OdInt32 row, OdInt32 column) const;
  virtual OdCmColor contentColor(OdTableRowKind rowKind) const;
  virtual void setContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  virtual void setContentColor(const OdCmColor& color, OdInt32 rowKinds);
  virtual OdDbObjectId textStyle(OdInt32 row, OdInt32 column) const;
  virtual OdDbObjectId textStyle(OdTableRowKind rowKind) const;
  virtual void setTextStyle(OdInt32 row, OdInt32 column, const OdDbObjectId& textStyleId);
  virtual void setTextStyle(const OdDbObjectId& textStyleId, OdInt32 rowKinds);
  virtual double textHeight(OdInt32 row, OdInt32 column) const;
  virtual double textHeight(OdTableRowKind rowKind) const;
  virtual void setTextHeight(OdInt32 row, OdInt32 column, double height);
  virtual void setTextHeight(double height, OdInt32 rowKinds);
  virtual OdInt32 gridLineWeight(OdInt32 gridLineKind, OdTableRowKind rowKind) const;
  virtual void setGridLineWeight(OdInt32 lineWeight, OdInt32 gridLineKinds, OdInt32 rowKinds);
  virtual OdCmColor gridColor(OdInt32 gridLineKind, OdTableRowKind rowKind) const;
  virtual void setGridColor(const OdCmColor& color, OdInt32 gridLineKinds, OdInt32 rowKinds);
  virtual OdInt32 gridVisibility(OdInt32 gridLineKind, OdTableRowKind rowKind) const;
  virtual void setGridVisibility(OdInt32 visibility, OdInt32 gridLineKinds, OdInt32 rowKinds);

  // A cell's grid lines by an edge mask (1 top, 2 right, 4 bottom, 8 left; higher bits dropped).
  virtual OdInt32 edgeGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const;
  virtual void setEdgeGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                     OdInt32 lineWeight);
  virtual OdCmColor edgeGridColor(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const;
  virtual void setEdgeGridColor(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                const OdCmColor& color);
  virtual OdInt32 edgeGridVisibility(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const;
  virtual void setEdgeGridVisibility(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                     OdInt32 visibility);

  // --- The first content of a cell ---
  // The text of a value content, else empty.
  virtual OdString textString(OdInt32 row, OdInt32 column) const;
  // A cell without contents gets one first.
  virtual void setTextString(OdInt32 row, OdInt32 column, const OdString& text);
  virtual OdDbObjectId fieldId(OdInt32 row, OdInt32 column) const;
  virtual void setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId);
  virtual bool isAutoScale(OdInt32 row, OdInt32 column) const;
  virtual void setAutoScale(OdInt32 row, OdInt32 column, bool autoScale);
  virtual OdDbObjectId blockTableRecordId(OdInt32 row, OdInt32 column) const;
  // A cell without contents gets one first.
  virtual void setBlockTableRecordId(OdInt32 row, OdInt32 column, const OdDbObjectId& blockId,
                                     bool autoScale);
  virtual double blockScale(OdInt32 row, OdInt32 column) const;
  virtual void setBlockScale(OdInt32 row, OdInt32 column, double scale);
  virtual double blockRotation(OdInt32 row, OdInt32 column) const;
  virtual void setBlockRotation(OdInt32 row, OdInt32 column, double angle);
  virtual void getBlockAttributeValue(OdInt32 row, OdInt32 column,
                                      const OdDbObjectId& attributeDefinitionId,
                                      OdString& text) const;
  virtual void setBlockAttributeValue(OdInt32 row, OdInt32 column,
                                      const OdDbObjectId& attributeDefinitionId,
                                      const OdString& text);

  // The content's values of a cell (content index 0 its first content).
  virtual OdString cellAttributeText(OdInt32 row, OdInt32 column, OdInt32 contentIndex,
                                     const OdDbObjectId& attributeDefinitionId) const;
  virtual double cellMargin(OdInt32 row, OdInt32 column, OdInt32 marginKind) const;
  virtual double contentRotation(OdInt32 row, OdInt32 column, OdInt32 contentIndex) const;
  virtual double contentScale(OdInt32 row, OdInt32 column, OdInt32 contentIndex) const;
  virtual OdInt32 gridLineStyle(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual OdCmColor gridColor(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual double gridDoubleLineSpacing(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;

  // The smallest width of a column (height of a row) that holds its laid-out contents; past the
  // last column (row), the table-level text height with the table-level margins.
  virtual double minimumColumnWidth(OdInt32 column) const;
  virtual double minimumRowHeight(OdInt32 row) const;

  // Rebuilds the table's anonymous "*T" block from its data (the block of a table outside a
  // database becomes its cached block); without force only a modified table. 5 for a table style
  // id that names nothing or a table without a database. A table whose content has no cells
  // keeps the block it has.
  virtual OdResult recomputeTableBlock(bool force = false);

  // The gates only: the values and texts by row kind have no effect.
  virtual void rowKindValues(OdValue& first, OdValue& second, OdTableRowKind rowKind) const;
  virtual void setRowKindValues(const OdValue& first, const OdValue& second, OdInt32 rowKinds);
  virtual void setAllRowKindValues(const OdValue& first, const OdValue& second);
  // Empty.
  virtual OdString rowKindText(OdTableRowKind rowKind) const;
  virtual void setRowKindText(const OdString& text, OdInt32 rowKinds);
  virtual void setAllRowKindText(const OdString& text);

  // Out of a file's loading and undo: a new table takes the current table style, one made in
  // memory its row cell styles, and a new or un-erased table joins its style's persistent
  // reactors (an erased one leaves them). Bits 2 and 4 of `implFlags` clear on every close.
  void handleClose() override;

  // In a database the block reference's drawing; outside one the cached block of the table, when
  // it has one, under the block transform.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Moves, turns or uniformly scales the table: position, direction and normal follow the
  // matrix; a scale goes into row heights, column widths, every cell's margins and text height
  // or block scale, and the break spacing and heights. Non-uniform or skewing: 137.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // A transformed clone of the table.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;

protected:
  explicit OdDbTable(OdDbObjectImpl* impl) noexcept : OdDbBlockReference(impl) {}
};
using OdDbTablePtr = OdSmartPtr<OdDbTable>;
