#pragma once
// OdDbLinkedTableData ("AcDbLinkedTableData"): the object of the table data chain that owns the
// grid of rows, columns and cells. It sizes the grid, inserts and removes rows and columns
// (keeping the merged ranges in step), and keeps per cell its state, tool tip, custom data,
// contents (values, fields, blocks with attribute values) and data links. The formatted table
// data and the table content derive from it.
//
// Addressing: rows, columns and contents are 0-based; row -1 with a column names the column,
// column -1 with a row the row. A cell is valid when its row is not -1 and below the row count
// and its column not -1 and below that row's cell count; an invalid cell gives OdError 5
// ("Invalid input"), indices below -1 pass that test and fail at the grid with 28 ("Invalid
// index"). A cell whose state forbids the change gives 99 ("Is write protected"). Getters need the
// object open for read (61), setters for write (62). The forms without a content index address
// content 0. The column count is the cell count of row 0.

#include "database/entities/tables/OdDbLinkedData.h"
#include "database/entities/tables/OdTableDataRecords.h"

class OdDbDataLink;
class OdDbField;

class OdDbLinkedTableData : public OdDbLinkedData {
  OD_DB_DECLARE_CLASS(OdDbLinkedTableData)

public:
  // Rows of `columns` cells; shrinking either count drops every merged range. Negative counts:
  // 5. New rows get cell style type 2, new columns 3.
  virtual void setSize(OdInt32 rows, OdInt32 columns);
  virtual OdInt32 numColumns() const;
  // Empty for a column outside the column array.
  virtual OdString getColumnName(OdInt32 column) const;
  // An out-of-range column is ignored.
  virtual void setColumnName(OdInt32 column, const OdString& name);
  // Count below 1: 5. The index of the first new column.
  virtual OdInt32 appendColumns(OdInt32 count);
  // A negative `at` or one past the last column appends. Returns `at`.
  virtual OdInt32 insertColumns(OdInt32 at, OdInt32 count);
  // A count past the end is cut; all columns from 0, a bad start or a count below 1: 5.
  virtual void removeColumns(OdInt32 at, OdInt32 count);
  virtual OdInt32 numRows() const;
  // True; changes nothing.
  virtual bool queryTrueA(OdInt32 first, OdInt32 second) const;
  virtual OdInt32 appendRows(OdInt32 count);
  virtual OdInt32 insertRows(OdInt32 at, OdInt32 count);
  // True; changes nothing.
  virtual bool queryTrueB(OdInt32 first, OdInt32 second, OdInt32 third) const;
  virtual void removeRows(OdInt32 at, OdInt32 count);

  // False for an invalid cell or one with state bit 1 or 2.
  virtual bool isContentEditable(OdInt32 row, OdInt32 column) const;
  // 0 for an invalid cell.
  virtual OdInt32 getCellState(OdInt32 row, OdInt32 column) const;
  // The linked bit (4) keeps its value.
  virtual void setCellState(OdInt32 row, OdInt32 column, OdInt32 state);
  virtual OdString getToolTip(OdInt32 row, OdInt32 column) const;
  virtual void setToolTip(OdInt32 row, OdInt32 column, const OdString& toolTip);

  // Custom data of the column (row -1), the row (column -1) or the cell.
  // A key not in the map: 26 ("Key not found").
  virtual OdValue getCustomDataValue(OdInt32 row, OdInt32 column, const OdString& key) const;
  // 0 for an invalid address; row and column -1 give 0 before the read check.
  virtual OdInt32 getCustomData(OdInt32 row, OdInt32 column) const;
  // A new key is added with a copy of the value (nothing for a null value); a null value removes
  // a present key. An invalid address does nothing.
  virtual void setCustomDataValue(OdInt32 row, OdInt32 column, const OdString& key,
                                  const OdValue* value);
  // Row and column -1: 5 before the write check.
  virtual void setCustomData(OdInt32 row, OdInt32 column, OdInt32 data);

  virtual OdInt32 numContents(OdInt32 row, OdInt32 column) const;
  // Inserts an empty content (appends it for -1 or an index past the last); its index. No
  // editability check.
  virtual OdInt32 createContent(OdInt32 row, OdInt32 column, OdInt32 index);
  // 3 ("Not implemented yet").
  virtual void notImplementedA();
  virtual void notImplementedB();
  virtual void removeAllContents(OdInt32 row, OdInt32 column);
  // Not editable (an invalid cell too): 99; an index past the last does nothing.
  virtual void removeContent(OdInt32 row, OdInt32 column, OdInt32 index);
  // OdCellContentKind; an index out of range gives 1 for index 0, else 0.
  virtual OdInt32 getContentKind(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdInt32 getContentKind(OdInt32 row, OdInt32 column) const;
  // Invalid or out of range: 5. Without an index a cell without contents gives 512 and 0.
  virtual void getDataType(OdInt32 row, OdInt32 column, OdInt32 index, OdInt32& dataType,
                           OdInt32& unitType) const;
  virtual void getDataType(OdInt32 row, OdInt32 column, OdInt32& dataType, OdInt32& unitType) const;
  // An empty cell gets content 0 first; an index past the contents then gives 5.
  virtual void setDataType(OdInt32 row, OdInt32 column, OdInt32 index, OdInt32 dataType,
                           OdInt32 unitType);
  virtual void setDataType(OdInt32 row, OdInt32 column, OdInt32 dataType, OdInt32 unitType);
  virtual OdString getDataFormat(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdString getDataFormat(OdInt32 row, OdInt32 column) const;
  // As setDataType, protected by the format bits (0x10, 0x20) of the state.
  virtual void setDataFormat(OdInt32 row, OdInt32 column, OdInt32 index, const OdString& format);
  virtual void setDataFormat(OdInt32 row, OdInt32 column, const OdString& format);
  // An empty value when invalid or out of range.
  virtual OdValue getValue(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdValue getValue(OdInt32 row, OdInt32 column) const;
  // The option is not used.
  virtual void setValue(OdInt32 row, OdInt32 column, OdInt32 index, const OdValue& value,
                        OdInt32 option);
  // An empty cell gets content 0, which the value goes to; otherwise an index past the contents
  // gives 5. The content becomes a value content.
  virtual void setValue(OdInt32 row, OdInt32 column, OdInt32 index, const OdValue& value);
  virtual void setValue(OdInt32 row, OdInt32 column, const OdValue& value);
  // The option is not used.
  virtual OdString getText(OdInt32 row, OdInt32 column, OdInt32 index, OdInt32 option) const;
  // A value content's value by its own format; empty otherwise.
  virtual OdString getText(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdString getText(OdInt32 row, OdInt32 column) const;
  // An index past the contents appends a content. The value becomes the string.
  virtual void setText(OdInt32 row, OdInt32 column, OdInt32 index, const OdString& text);
  // Also refreshes the value's shown text.
  virtual void setText(OdInt32 row, OdInt32 column, const OdString& text);

  // False; a field content's object must be a field (63).
  virtual bool fieldContentQuery(OdInt32 row, OdInt32 column, OdInt32 index) const;
  // Invalid or out of range: 5; otherwise as fieldContentQuery, and an empty string.
  virtual OdString fieldContentText(OdInt32 row, OdInt32 column, OdInt32 index) const;
  // Write check only.
  virtual void setFieldContentText(OdInt32 row, OdInt32 column, OdInt32 index,
                                   const OdString& text);
  virtual OdDbObjectId getFieldId(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdDbObjectId getFieldId(OdInt32 row, OdInt32 column) const;
  // Invalid or out of range: 5 (without an index, an empty cell too).
  virtual void setFieldId(OdInt32 row, OdInt32 column, OdInt32 index, const OdDbObjectId& fieldId);
  virtual void setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId);
  // The field of a field content opened in the mode (63 for another class); null otherwise.
  virtual OdSmartPtr<OdDbField> getField(OdInt32 row, OdInt32 column, OdInt32 index,
                                         OdDb::OpenMode mode) const;

  virtual OdDbObjectId getBlockTableRecordId(OdInt32 row, OdInt32 column, OdInt32 index) const;
  virtual OdDbObjectId getBlockTableRecordId(OdInt32 row, OdInt32 column) const;
  // The content shows the block; each non-constant attribute definition of the block gets an
  // attribute entry (numbered 1, 2 ... over the entries appended).
  virtual void setBlockTableRecordId(OdInt32 row, OdInt32 column, OdInt32 index,
                                     const OdDbObjectId& blockId);
  // Needs a content; a null id skips the attribute scan.
  virtual void setBlockTableRecordId(OdInt32 row, OdInt32 column, const OdDbObjectId& blockId);
  // The entry's value, else the definition's default text; empty otherwise.
  virtual OdString getBlockAttributeValue(OdInt32 row, OdInt32 column, OdInt32 index,
                                          const OdDbObjectId& attributeDefinitionId) const;
  virtual OdString getBlockAttributeValue(OdInt32 row, OdInt32 column,
                                          const OdDbObjectId& attributeDefinitionId) const;
  // A null definition id: 5; a content missing or not a block content: 4 ("Not applicable").
  virtual void setBlockAttributeValue(OdInt32 row, OdInt32 column, OdInt32 index,
                                      const OdDbObjectId& attributeDefinitionId,
                                      const OdString& text);
  virtual void setBlockAttributeValue(OdInt32 row, OdInt32 column,
                                      const OdDbObjectId& attributeDefinitionId,
                                      const OdString& text);

  virtual bool isLinked(OdInt32 row, OdInt32 column) const;
  // Appends the link of every anchor in the range, row by row; the new length (0 when a corner
  // of the range is invalid).
  virtual OdInt32 getDataLinkIds(const OdCellRange& range, OdArray<OdDbObjectId>& ids) const;
  virtual OdSmartPtr<OdDbDataLink> getDataLink(OdInt32 row, OdInt32 column,
                                               OdDb::OpenMode mode) const;
  // The link of the anchor of a linked cell; null otherwise.
  virtual OdDbObjectId getDataLinkId(OdInt32 row, OdInt32 column) const;
  // Always fails: 3 for a data link, 63 for another object.
  virtual void setRangeDataLink(const OdCellRange& range, const OdDbObjectId& dataLinkId,
                                bool flag);
  // The cell anchors the link (the id must name a data link: 5 for null, 63 for another class).
  // The flag is not used.
  virtual void setDataLink(OdInt32 row, OdInt32 column, const OdDbObjectId& dataLinkId, bool flag);
  // The rectangle of the cell's link; the empty range when it has none.
  virtual OdCellRange getDataLinkRange(OdInt32 row, OdInt32 column) const;
  virtual void clearDataLinks();
  // Clears the link of the cell from its whole rectangle; 5 when the cell has no anchor.
  virtual void removeDataLink(OdInt32 row, OdInt32 column);
  virtual void notImplementedC();
  virtual void notImplementedD();

  // No rows, columns, field ids or merged ranges.
  virtual void clearTableData();
  // Copies the cells of the source range to the target cell (OdTableCopyFlags); nothing when
  // this grid cannot hold them.
  virtual void copyFrom(const OdDbLinkedTableData* source, OdUInt32 options,
                        const OdCellRange& sourceRange, OdInt32 targetRow, OdInt32 targetColumn,
                        void* unused);
  // The whole grid of the source to cell (0, 0).
  virtual void copyFrom(const OdDbLinkedTableData* source, OdUInt32 options);

  // DWG: the linked data's fields, then the grid: columns, rows with their cells (every row
  // carrying the cell count of row 0), then the field ids as hard ownerships. Counts are checked
  // against the data left (OdError 83) and every row read is brought to the column count.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: "AcDbLinkedTableData" with 90 and the "COLUMN" records, 91 and the "ROW" records (each
  // cell a "CELL" record of three blocks), 92 and the field ids (360). A reader without the
  // subclass marker leaves the grid as it is. Records beyond a count: OdError 28; a negative
  // count: 83; a file's damaged record loads as a proxy that keeps its groups.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLinkedTableData(OdDbObjectImpl* impl) noexcept : OdDbLinkedData(impl) {}
};
using OdDbLinkedTableDataPtr = OdSmartPtr<OdDbLinkedTableData>;

// Registers "AcDbLinkedData", "AcDbLinkedTableData", "AcDbTableGeometry", "AcDbDataLink",
// "AcDbFormattedTableData", "AcDbTableContent", "AcDbCellStyleMap" and "AcDbTable" (312 when one
// is registered already, with none left registered); the second unregisters them.
void oddbRegisterTableDataClasses();
void oddbUnregisterTableDataClasses();
