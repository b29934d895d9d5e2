#pragma once
// The data of the table entity: the block reference part, the entity grid with its overrides and
// break data, and the table content the entity's operations work on.

#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdTableDataRecords.h"
#include "database/entities/tables/OdTableEntityRecords.h"

#include <vector>

class OdAuditInfo;
class OdCmColor;
class OdResBuf;
class OdDbBlockTableRecord;
class OdDbLine;
class OdDbTable;
class OdDbTableStyle;
class OdGiDrawable;

// The layout of one cell's content: the entity made for it, where its insertion point lies from
// the cell's origin corner (x along the rows, y across them) and the cell size it needs, margins
// included.
struct OdCellContentLayout {
  bool isValid = false;
  double requiredHeight = 0.0;
  double requiredWidth = 0.0;
  // The scale of a block content.
  double scale = 1.0;
  OdDbEntityPtr entity;
  OdGePoint3d offset;
};
using OdCellLayoutRow = std::vector<OdCellContentLayout>;
using OdCellLayoutGrid = std::vector<OdCellLayoutRow>;

class OdDbTableImpl : public OdDbBlockReferenceImpl {
public:
  // Every field at its default: one cell, one width and one height with both counts 0, and a new
  // empty content.
  OdDbTableImpl();

  static OdDbTableImpl* getImpl(const OdDbTable* table);

  // The first row of the kind: the title row 0, the header row 0 or 1, the first data row; -1
  // when there is none.
  OdInt32 rowOfKind(OdInt32 rowKind) const;
  // From table coordinates to world coordinates: the position, the plane of the normal and the
  // turn from the X axis to the direction (the other way round for a table whose rows run down).
  OdGeMatrix3d tableTransform(bool upward) const;

  // The database's current table style (made "Standard" in the table style dictionary when the
  // database has none and the dictionary is empty) for the entity and its content; nothing
  // without a database.
  void applyCurrentTableStyle(OdDbDatabase* database);
  // The block reference's audit (the common entity audit only while the table has no block),
  // then the table style the content names: one that is not a
  // table style is reported (802, 497, 514) and, in fix mode, replaced by the current one.
  // Without a database: 122.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdDbBlockReferenceImpl::audit;
  // Whether a save of the format and release replaces the table by a plain block reference:
  // R12, DXF up to R14, and up to 2000 when SAVEROUNDTRIP is off.
  static bool savesAsBlockReference(const OdDbDatabase* database, OdDb::SaveType format,
                                    OdDb::DwgVersion version);
  // The block reference's conversion; then, for a release without tables, the table hands its
  // identity to a reference of its block (a table without a block stays as it is).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The save of a table that stays a table in a form filed with the entity grid (DWG up to 2007,
  // DXF). A table whose content is as the grid gave it (and that does not break) is filed as it
  // is, with its round-trip records as read. Otherwise: a broken table split into part tables
  // (for releases up to 2007, or when the round-trip data lists them), the grid refreshed from
  // the content (the first part only) and, with SAVEROUNDTRIP, the round-trip sections written
  // into the records the table has (stale ones are erased when no section is written). Every
  // change is recorded for the save's roll-back.
  void decomposeKeptTable(OdDbTable* table, OdDb::SaveType format, OdDb::DwgVersion version);
  // After a load of a form filed with the entity grid: the cells' override flags of a DXF file
  // before 2007 rebuilt from their values; the content from the round-trip content copy when it
  // opens, else from the grid with the cells the pre-2007 section restores. The grid, the
  // round-trip records and the parts listed stay as read, so a save of the unchanged table
  // writes what was read; the content's print is kept to tell. After a load of a later DWG: the
  // grid built from the content (the print kept only for a table with round-trip records).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Brings the grid and the content into step for a table read without round-trip data: a DWG of
  // a release above 2007 gives the grid from the content, any other form the content from the
  // grid.
  void composeWithoutRoundTrip(OdDbTable* table, OdDb::DwgVersion version, OdDb::SaveType format);
  // A print of the content's filed state (a hash of its bytes), never 0.
  OdUInt64 contentPrint() const;
  // Whether the content is still as it was when the grid and it were last in step.
  bool gridInStep() const;
  // --- Conversion between the content and the entity grid ---
  // The custom data key of a content cell's text checksum.
  static const OdChar* const kCellChecksumKey;
  // The weighted byte sum of the text's narrow form in the drawing's code page; 0 for none.
  static double textChecksum(const OdString& text, OdDbDatabase* database);
  // The text a cell shows where only text is filed: its value formatted by its own format (a text
  // value that does not format as it is).
  static OdString cellShownText(const OdTableEntityCell& cell);
  // That of a text cell's formatted value; 0 for other cells.
  static double cellTextChecksum(const OdTableEntityCell& cell, OdDbDatabase* database);
  // Every cell in its default state, rowCount rows of columnCount; heights and widths sized.
  void resizeEntityGrid();
  // The most cells an entity grid read from a file may have.
  static constexpr OdInt64 kMaxFiledCells = OdInt64(1) << 24;
  // A grid whose arrays fall short of its counts (a damaged DXF record) brought in step: a
  // missing row height or column width takes the table style's size of one line of data text,
  // a missing cell is an empty text cell; counts that are negative or too large take the sizes
  // of the arrays. Reported to the audit info, else to the host as a warning. Whether anything
  // was missing.
  bool completeEntityGrid(OdDbObject* table, OdAuditInfo* auditInfo);
  // The four flag words and every cell's override flags from the override lists (row-kind
  // overrides no row shows pruned first).
  void rebuildOverrideFlags();
  // One cell from the round-trip data: the value and value flags when the text checksum still
  // matches (within 1e-10); the flags when their low 18 bits are the cell's.
  static void restoreCellFromRoundTrip(OdTableEntityCell& cell, double checksum, OdUInt32 flags,
                                       OdInt32 valueFlags, const OdResBuf* chain,
                                       OdDbDatabase* database);
  // The grid rebuilt from the content (only the first part of a broken table when asked);
  // nothing for a content without cells. Bad values: 5; no row range to break at: 28.
  void updateEntityGridFromContent(OdDbTableContent* content, bool onlyFirstPart);
  // The content rebuilt from the grid, with each cell's text checksum as custom data. The text
  // is set wide: only the checksum uses the narrow form.
  void updateContentFromEntityGrid(OdDbTable* table, OdDbTableContent* content);
  // The values of the grid's plain text cells (as the pre-2007 section restored them) go to the
  // content's first value contents that hold the same data: their unit, format and shown text,
  // which a content copy filed before 2007 lacks, come back.
  void restoreContentValues();
  // The 2008 section from its 102 item on: the content copy and table geometry ids, break data;
  // returns the item that ends it (the next 102) or null.
  OdResBuf* readBreakRoundTrip(OdResBuf* item, OdDb::SaveType format, OdTableBreakData& data);
  // The pre-2007 section from its 102 item on: counts, row-kind data formats and the cell data;
  // `restored` tells whether cells were restored. Returns where it stopped, or null.
  OdResBuf* readRoundTripPre2007Section(OdResBuf* item, bool& restored);
  // The sections of the round-trip xrecord for a save: the 2008 section replaces its items (a
  // new content copy and table geometry, owned by it), the pre-2007 section is appended with a
  // new cell data table. The content copy, the table geometry and the cell data table the table's
  // records hold are written again in place, so that repeated saves make no new objects.
  void writeRoundTrip2008Section(OdDbTable* table, OdDb::SaveType format, OdDb::DwgVersion version);
  void appendRoundTripPre2007Section(OdDbTable* table,
                                     const OdDbObjectId& cellTableId = OdDbObjectId());
  // The table's round-trip record; null for none.
  OdDbObjectId roundTripRecordId();
  // The cell data table of the pre-2007 section of the table's round-trip record; null for none.
  OdDbObjectId roundTripCellTable();
  // Erases the round-trip record with the objects it holds; nothing without one.
  void eraseRoundTripRecord(OdDbTable* table);
  // Erases a cell data table with the cell records it holds; nothing for one that does not open.
  static void eraseCellTable(const OdDbObjectId& id);

  // The graphics the table's file gave it while it is unchanged, else those it draws: values read
  // back from text would otherwise draw a few bits apart from what the file holds.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;
  // "_TITLE", "_HEADER" and "_DATA" for rows 0, 1 and the rest, merging row 0 across the table
  // first when no cell of it is merged and only its first cell has contents.
  void assignRowCellStyles(OdDbTable* table);

  // --- Merged spans, label rows, picking and corners ---
  // The last row that merged ranges starting in the row pull together with it, directly or
  // through further ranges (found row by row, without recursion).
  static OdInt32 mergeBlockEndRow(const OdDbTable* table, OdInt32 row);
  // The title and header rows at the top (break option 2) and bottom (4) repeated by breaking.
  static void countLabelRows(const OdDbTable* table, OdInt32& topCount, OdInt32& bottomCount);
  // Their height; the first row after the top ones and the row after the last before the bottom.
  static double labelRowsHeight(const OdDbTable* table, OdInt32& firstRow, OdInt32& endRow);
  void snapToMergeTopLeft(OdInt32& row, OdInt32& column) const;
  void snapToMergeBottomRight(OdInt32& row, OdInt32& column) const;
  void setSubSelection(OdInt32 rowA, OdInt32 rowB, OdInt32 columnA, OdInt32 columnB);
  // The cell of the content under the point, in the plane of the table; false for a miss.
  bool hitTestCell(const OdGePoint3d& point, const OdGeVector3d& viewDirection, OdInt32& row,
                   OdInt32& column) const;
  // Where the line through the point along the view direction meets the table's plane, in the
  // picking frame: x along the table's direction, y along its rows (down from the position for
  // a table flowing down), so the cells lie from 0 to the width and height. False when the line
  // runs parallel to the plane.
  bool pickInTableFrame(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                        OdGePoint3d& local) const;
  // The cell's corners in table coordinates: upper left, upper right, lower left, lower right.
  static void cellCorners(const OdDbTable* table, OdInt32 row, OdInt32 column,
                          OdGePoint3dArray& points);

  // --- Cell content layout and table layout ---
  // A text (or empty) cell as an MText; a covered cell gets no entity and no size.
  static void layoutTextCell(const OdDbTable* table, OdInt32 row, OdInt32 column, double cellWidth,
                             double cellHeight, OdCellContentLayout& layout);
  // A block cell as a block reference with its attributes; an auto-scaled block needs no size.
  static void layoutBlockCell(const OdDbTable* table, OdInt32 row, OdInt32 column, double cellWidth,
                              double cellHeight, OdCellContentLayout& layout);
  // Twice the cell's left margin; twice its top margin.
  static double horzMarginTotal(const OdDbTable* table, OdInt32 row, OdInt32 column);
  static double vertMarginTotal(const OdDbTable* table, OdInt32 row, OdInt32 column);
  // Sizes the grid to the table and lays out every cell not covered by a merge.
  static void measureCells(const OdDbTable* table, OdCellLayoutGrid& grid);
  // Raises row heights and then column widths to what the records need; true when any grew.
  static bool growRowsAndColumns(OdDbTable* table, const OdCellLayoutGrid& grid);
  // Measures, grows and, when anything grew, measures once more.
  static void layoutTable(OdDbTable* table, OdCellLayoutGrid& grid);
  // The old-entity cursor: the block's entities from the start, erased ones skipped.
  void snapshotBlockEntities(const OdDbBlockTableRecord* block);
  // Erases the entities the cursor has not passed; then transforms every entity of the block
  // when the transform scales (its longest axis differs from 1 by more than 1e-10).
  void finishBlockEntities(OdDbBlockTableRecord* block, const OdGeMatrix3d& transform);
  // The next old entity hands its identity to the entity; once they are used up it is appended.
  void appendOrReuse(OdDbBlockTableRecord* block, OdDbEntity* entity);

  // The table direction v and the row direction d in the plane of the table, unit vectors.
  static void tableAxes(const OdDbTable* table, OdGeVector3d& v, OdGeVector3d& d);

  // --- Breaking ---
  // The height limit of break height entry i; 0 without one.
  double breakHeightAt(OdInt32 index) const;
  // Recomputes the parts of a table with breaking enabled, after a layout when `relayout`: row
  // groups tied by vertical merges are added to the current part while they fit its height
  // limit (the label rows counted in every part, one group over the limit granted per table when
  // there are label rows), and each new part is offset by the break flow.
  static void computeBreakParts(OdDbTable* table, bool relayout);
  // One table entity for each part after the first, appended to the table's owner with the
  // part's rows and the repeated label rows, listed in the break data's part ids. An owner that
  // is not a block: 63 before any part is made.
  static void splitIntoPartTables(OdDbTable* table, OdTableBreakData& breakData);

  // --- Grid lines ---
  // The end points of the two strokes of a double grid line of kind 1, 4, 8 or 32.
  static void makeDoubleGridLine(const OdDbTable* table, OdInt32 row, OdInt32 column, OdInt32 kind,
                                 const OdGeVector3d& d, const OdGeVector3d& v, OdGePoint3d& a0,
                                 OdGePoint3d& a1, OdGePoint3d& b0, OdGePoint3d& b1);
  // The ends of a single grid line moved to meet crossing double lines.
  static void adjustSingleGridLine(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                   OdInt32 kind, const OdGeVector3d& d, const OdGeVector3d& v,
                                   OdGePoint3d& p0, OdGePoint3d& p1);
  // Lineweight, colour and visibility of the grid line; an invisible one goes on the layer with
  // colour index 8 and lineweight 0.
  static void applyGridFormat(const OdDbTable* table, OdInt32 row, OdInt32 column, OdInt32 kind,
                              const OdDbObjectId& layerId, OdDbEntity* line);

  // The edge override bits of a cell whose values are filed: none when the cell sets no edge and
  // holds none of its neighbours'; else those of the edges it sets and does not leave to a
  // neighbour.
  static OdUInt32 filedEdgeBits(const OdTableEntityCell& cell, OdUInt32 flags);

  // --- The entity grid's property values ---
  // The table's style; one that does not open is replaced by the database's current style first.
  // A style that still does not open fails as the open does; another class: 63.
  OdSmartPtr<OdDbTableStyle> tableStyle();
  // The value of the table-level override, if any.
  bool findTableOverride(OdInt32 property, OdTableVariant& value) const;

  // --- Table-level override maintenance (the flag words are the callers') ---
  // The property's entry gets the value, or one is appended; the property's entry goes.
  void setTableOverride(OdInt32 property, const OdTableVariant& value);
  void removeTableOverride(OdInt32 property);
  // Properties 1 to 5, stored only when the value differs from the table style's (margins within
  // 1e-10 are equal), removed otherwise. A header entry always holds true: its presence negates
  // the style. A flow direction other than 0 or 1, or a negative margin: 5, nothing changed.
  void setTitleSuppressedOverride(bool suppressed);
  void setHeaderSuppressedOverride(bool suppressed);
  void setFlowDirectionOverride(OdInt16 direction);
  void setHorzCellMarginOverride(double margin);
  void setVertCellMarginOverride(double margin);
  // Removes the table-level overrides of the title row kind when the title is suppressed, of the
  // header row kind when the header is, and of the data row kind when the table has exactly the
  // title and the header row.
  void pruneRowKindOverrides();
  // Makes the table geometry object of the entity grid's size in the table's database when the
  // table has none.
  void createTableGeometry();

  // --- Entity grid operations ---
  // The cell in storage, or null.
  OdTableEntityCell* getCell(OdInt32 row, OdInt32 column);
  // The cell across the edge (1 top, 2 right, 4 bottom, 8 left), the cell itself for another
  // value; null beyond the storage.
  OdTableEntityCell* getNeighbourCell(OdInt32 row, OdInt32 column, OdInt32 edge);
  // The grid line kind the cell's edge draws and the row kind it is drawn with.
  OdInt32 gridLineOfEdge(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32& rowKind);
  // Cell properties 130 to 135: an override only where the value differs from the row kind's
  // (text heights within 1e-10 are equal). A missing cell, or a text property of a block cell: 5.
  void setCellAlignment(OdInt32 row, OdInt32 column, OdInt16 alignment);
  void setCellBackgroundFillNone(OdInt32 row, OdInt32 column, bool none);
  void setCellBackgroundColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  void setCellContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  void setCellTextStyle(OdInt32 row, OdInt32 column, const OdDbObjectId& textStyleId);
  void setCellTextHeight(OdInt32 row, OdInt32 column, double height);
  // A block cell's block and auto-fit flag; its non-constant attribute definitions are appended
  // to the cell's attributes. A null id, a missing or non-block cell: 5; a covered cell is left.
  void setCellBlock(OdInt32 row, OdInt32 column, const OdDbObjectId& blockId, bool autoFit);
  // An edge's value: the cell's override, else the neighbour's when it holds the edge, else the
  // table's for the edge's grid line. A missing cell: a default colour, -2, visible (0).
  OdCmColor getEdgeColor(OdInt32 row, OdInt32 column, OdInt32 edge);
  OdInt16 getEdgeLineWeight(OdInt32 row, OdInt32 column, OdInt32 edge);
  OdInt32 getEdgeVisibility(OdInt32 row, OdInt32 column, OdInt32 edge);
  // For each edge of the mask: an override shared with the neighbour where the value differs
  // from the table's, removed where it equals it. A visibility value: 0 visible, 1 hidden.
  void setEdgeColor(OdInt32 row, OdInt32 column, OdInt32 edges, const OdCmColor& color);
  void setEdgeLineWeight(OdInt32 row, OdInt32 column, OdInt32 edges, OdInt16 lineWeight);
  void setEdgeVisibility(OdInt32 row, OdInt32 column, OdInt32 edges, OdInt32 visibility);
  // Kind 0 colour, 1 lineweight, 2 visibility (true: shown).
  void setEdgeOverride(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32 kind,
                       const OdTableVariant& value);
  void removeEdgeOverride(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32 kind);
  // Merges the range, carrying the outer edges' values to the cells that now form them; a range
  // outside the grid or anchored in a covered cell: 5.
  void mergeEntityGridCells(OdUInt32 topRow, OdUInt32 bottomRow, OdUInt32 leftColumn,
                            OdUInt32 rightColumn);
  // 0 and 1: the table-level overrides and flag words; 2: every cell's overrides and flags.
  void clearOverrides(OdInt32 option);
  // Every cell's override flags: only the bits of edges its neighbours hold an override of.
  void refreshVirtualEdgeFlags();
  // The text of every plain text cell (no field) taken from the narrow form of an older file
  // into Unicode through the code page of the cell's text style; a cell whose conversion fails
  // keeps its text. A grid without rows: 28.
  void convertTextAfterLoad(const OdDbTable* table);
  // Table-level values: the override, else the style's. An entry of property 2 negates the
  // style's setting whatever it holds.
  bool tableTitleSuppressed();
  bool tableHeaderSuppressed();
  OdInt32 tableFlowDirection();
  double tableHorzCellMargin();
  double tableVertCellMargin();
  // By row kind (OdTableRowKind; another kind is the style's answer).
  OdCmColor rowContentColor(OdInt32 rowKind);
  bool rowBackgroundColorNone(OdInt32 rowKind);
  OdCmColor rowBackgroundColor(OdInt32 rowKind);
  OdInt32 rowAlignment(OdInt32 rowKind);
  OdDbObjectId rowTextStyle(OdInt32 rowKind);
  double rowTextHeight(OdInt32 rowKind);
  // By grid line kind (1 to 32) and row kind; visibility 0 shown, 1 hidden.
  OdCmColor rowGridColor(OdInt32 gridLine, OdInt32 rowKind);
  OdInt32 rowGridLineWeight(OdInt32 gridLine, OdInt32 rowKind);
  OdInt32 rowGridVisibility(OdInt32 gridLine, OdInt32 rowKind);
  // The kind of a grid row from the title and header settings: rows 2 on are data rows.
  OdInt32 legacyRowKind(OdInt32 row);
  // A grid cell's values: its override (text style and height of text cells only), else its row
  // kind's. A cell outside the grid takes its row kind's.
  OdInt32 cellAlignment(OdInt32 row, OdInt32 column);
  bool cellBackgroundColorNone(OdInt32 row, OdInt32 column);
  OdCmColor cellBackgroundColor(OdInt32 row, OdInt32 column);
  OdCmColor cellContentColor(OdInt32 row, OdInt32 column);
  OdDbObjectId cellTextStyle(OdInt32 row, OdInt32 column);
  double cellTextHeight(OdInt32 row, OdInt32 column);
  // The table-level overridden property numbers in list order; true.
  bool overrideProperties(OdArray<OdInt32>& properties) const;
  // The merged range of the grid holding the cell, if any; a cell outside the grid: 5.
  bool findMergedRange(OdInt32 row, OdInt32 column, OdInt32& topRow, OdInt32& bottomRow,
                       OdInt32& leftColumn, OdInt32& rightColumn) const;

  OdDbObjectId m_tableStyleId;
  OdGeVector3d m_horizontalDirection = OdGeVector3d::kXAxis;
  // Set by the block generation and the conversion from the content.
  OdInt32 m_tableValueFlags = 0;
  // The entity grid.
  OdInt32 m_columnCount = 0;
  OdInt32 m_rowCount = 0;
  OdArray<double> m_columnWidths;
  OdArray<double> m_rowHeights;
  // Bit k: table-level property k + 1; the grid words bit k: property 40 + k, 70 + k, 100 + k.
  OdInt32 m_tableOverrideFlags = 0;
  OdInt32 m_borderColorOverrideFlags = 0;
  OdInt32 m_borderLineWeightOverrideFlags = 0;
  OdInt32 m_borderVisibilityOverrideFlags = 0;
  OdTablePropertyOverrides m_overrideValues;
  OdArray<OdArray<OdTableEntityCell>> m_cells;
  // Carried for the round trip to older releases.
  OdDbObjectId m_contentObjectId;
  OdDbObjectId m_geometryObjectId;
  OdTableBreakData m_breakData;
  // The block built for a table outside a database.
  OdSmartPtr<OdGiDrawable> m_cachedBlock;
  // Not database-resident, owned by the entity; never null.
  OdDbTableContentPtr m_content;
  OdUInt8 m_reservedByte = 0;
  OdDbObjectId m_reservedObjectId;
  OdInt32 m_reservedLongA = 0;
  bool m_reservedFlag = true;
  OdInt32 m_reservedLongB = 0;
  OdInt16 m_reservedShort = 38;
  // Non-zero when the break data came from a file.
  OdInt32 m_hasBreakData = 0;
  // Whether the table has break data: from a file, or breaking enabled since.
  bool holdsBreakData() const { return m_hasBreakData != 0 || m_breakData.breakOptions != 0; }
  // The content's print when the grid and it were last in step (after a load); 0 for none.
  OdUInt64 m_gridContentPrint = 0;
  OdCellRange m_subSelection;
  // OdTableImplFlags.
  OdUInt8 m_implFlags = kOdTableCreatedInMemory;
  OdDbObjectIteratorPtr m_blockIterator;
};
