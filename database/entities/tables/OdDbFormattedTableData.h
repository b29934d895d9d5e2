#pragma once
// OdDbFormattedTableData ("AcDbFormattedTableData"): the layer of the table data chain that gives
// the grid its look. Every property of a content (rotation, scale, auto-scale, alignment, colour,
// text style, text height), of a cell (background colour, content layout, margins) and of each
// of the six grid lines of a cell resolves through the cell, its row, the table and finally the
// table style's cell style; a setter records an override at the level its arguments name. It
// also keeps the merged cell ranges and inserts rows and columns that inherit the formats of an
// existing one.
//
// Addressing as in OdDbLinkedTableData: (row, -1) a row, (-1, column) a column, (-1, -1) the
// table; a content index k addresses a cell's content. Getters pass the read gate and setters the
// write gate. Addresses that name nothing give OdError 5 where a format, a cell or a grid format
// is needed; a cell whose state forbids format edits (bits 0x10, 0x20) gives 99.

#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdDbLinkedTableData.h"

// The argument and result record of the grid operations: `propertyMask` (OdGridPropertyFlags)
// says which of the other fields count.
struct OdGridProperty {
  OdInt32 propertyMask = 0;
  OdInt32 lineStyle = kOdGridLineSingle;
  OdInt32 lineWeight = -2;
  OdDbObjectId linetypeId;
  OdCmColor color{OdCmColor::ColorMethod::kByBlock};
  // 0 visible, 1 invisible.
  OdInt32 visibility = 0;
  double doubleLineSpacing = 0.045;
};

class OdDbFormattedTableData : public OdDbLinkedTableData {
  OD_DB_DECLARE_CLASS(OdDbFormattedTableData)

public:
  using OdDbLinkedTableData::setFieldId;

  // Inserts `count` rows at `at` (count below 1, or a source that is neither -1 nor a row of the
  // table after the insertion: 5). The new rows take the height, formats and cell styles of row
  // `inheritFrom`, each new cell a format-only copy of the source cell's contents, and the
  // single-row merged ranges of the source row. Returns the first new row.
  virtual OdInt32 insertRowsAndInherit(OdInt32 at, OdInt32 inheritFrom, OdInt32 count);
  // The same for columns.
  virtual OdInt32 insertColumnsAndInherit(OdInt32 at, OdInt32 inheritFrom, OdInt32 count);
  // Content k becomes a field content of the id; with `updateFlag` 1 the field takes the value
  // format of the cell's own format. No cell, or k not a content: 5.
  virtual void setFieldId(OdInt32 row, OdInt32 column, OdInt32 content, const OdDbObjectId& fieldId,
                          OdInt32 updateFlag);
  virtual void setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId,
                          OdInt32 updateFlag);

  // Appends the range unchecked.
  virtual void merge(const OdCellRange& range);
  // Removes every range of the same top, bottom and left column whose right column is not left
  // of the range's.
  virtual void unmerge(const OdCellRange& range);
  virtual bool isMerged(OdInt32 row, OdInt32 column) const;
  // The first range holding the cell; the empty range otherwise.
  virtual OdCellRange getMergeRange(OdInt32 row, OdInt32 column) const;
  // 3 ("Not implemented yet").
  virtual void notImplementedE();
  virtual void notImplementedF();
  // False for -1 or an index out of range, else whether the cell's state allows format edits.
  virtual bool isFormatEditable(OdInt32 row, OdInt32 column) const;

  // Resolved: the format addressed, the cell's own, its row (the table for a column), the table,
  // the table style's cell style, the default (0.0). A cell never falls back to its column.
  virtual double rotation(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual double rotation(OdInt32 row, OdInt32 column) const;
  virtual void setRotation(OdInt32 row, OdInt32 column, OdInt32 content, double angle);
  virtual void setRotation(OdInt32 row, OdInt32 column, double angle);
  // The format's own scale (or the cell's) when set and not within 1e-10 of 0; else 1.0.
  virtual double scale(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual double scale(OdInt32 row, OdInt32 column) const;
  virtual void setScale(OdInt32 row, OdInt32 column, OdInt32 content, double scale);
  virtual void setScale(OdInt32 row, OdInt32 column, double scale);
  // Only block contents scale themselves to the cell.
  virtual bool isAutoScale(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual bool isAutoScale(OdInt32 row, OdInt32 column) const;
  virtual void setAutoScale(OdInt32 row, OdInt32 column, OdInt32 content, bool autoScale);
  // Quietly nothing without a block content 0.
  virtual void setAutoScale(OdInt32 row, OdInt32 column, bool autoScale);
  // Resolved; default 1. A setter whose value equals what the level above resolves to clears the
  // override instead of storing it; on a column or the table it stores the value without an
  // override bit.
  virtual OdInt32 alignment(OdInt32 row, OdInt32 column) const;
  virtual void setAlignment(OdInt32 row, OdInt32 column, OdInt32 alignment);
  virtual OdCmColor contentColor(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual OdCmColor contentColor(OdInt32 row, OdInt32 column) const;
  virtual void setContentColor(OdInt32 row, OdInt32 column, OdInt32 content,
                               const OdCmColor& color);
  virtual void setContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  // Null where nothing answers (no error).
  virtual OdDbObjectId textStyle(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual OdDbObjectId textStyle(OdInt32 row, OdInt32 column) const;
  // A null or invalid id: 5.
  virtual void setTextStyle(OdInt32 row, OdInt32 column, OdInt32 content,
                            const OdDbObjectId& textStyleId);
  virtual void setTextStyle(OdInt32 row, OdInt32 column, const OdDbObjectId& textStyleId);
  // Default 0.18.
  virtual double textHeight(OdInt32 row, OdInt32 column, OdInt32 content) const;
  virtual double textHeight(OdInt32 row, OdInt32 column) const;
  // A height of 0 or less: 5.
  virtual void setTextHeight(OdInt32 row, OdInt32 column, OdInt32 content, double height);
  virtual void setTextHeight(OdInt32 row, OdInt32 column, double height);
  // Resolved; default none. No format: 99.
  virtual OdCmColor backgroundColor(OdInt32 row, OdInt32 column) const;
  virtual void setBackgroundColor(OdInt32 row, OdInt32 column, const OdCmColor& color);
  // 1 for an address that is not a cell.
  virtual OdInt32 contentLayout(OdInt32 row, OdInt32 column) const;
  virtual void setContentLayout(OdInt32 row, OdInt32 column, OdInt32 layout);
  // OdTableFlowDirection of the table's own format.
  virtual OdInt32 flowDirection() const;
  virtual void setFlowDirection(OdInt32 direction);
  // OdCellMarginKind; default 0.06. The table format is asked before the row.
  virtual double margin(OdInt32 row, OdInt32 column, OdInt32 marginKind) const;
  // Sets the margins of every kind in the mask.
  virtual void setMargin(OdInt32 row, OdInt32 column, OdInt32 marginKinds, double value);

  // Grid lines: the grid format of the kind, the neighbour's across that edge, the row's (the
  // table's for the table and columns), the table style, the default. Setters change every grid
  // line of the mask and make it present; an address without a format changes nothing.
  virtual OdInt32 gridLineStyle(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridLineStyle(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                OdInt32 lineStyle);
  virtual OdInt32 gridLineWeight(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                 OdInt32 lineWeight);
  virtual OdDbObjectId gridLinetype(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridLinetype(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                               const OdDbObjectId& linetypeId);
  virtual OdCmColor gridColor(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridColor(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                            const OdCmColor& color);
  virtual OdInt32 gridVisibility(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridVisibility(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                 OdInt32 visibility);
  virtual double gridDoubleLineSpacing(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  virtual void setGridDoubleLineSpacing(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                        double spacing);
  // The fields of the mask, each as its getter resolves it; nothing without a grid format.
  virtual void getGridProperty(OdInt32 row, OdInt32 column, OdInt32 gridLineKind,
                               OdGridProperty& property) const;
  // The fields of the mask to every grid line of the kinds, for every cell of the range.
  virtual void setGridProperty(const OdCellRange& range, OdInt32 gridLineKinds,
                               const OdGridProperty& property);
  virtual void setGridProperty(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                               const OdGridProperty& property);
  // 0 without a grid format.
  virtual OdInt32 gridPropertyOverrides(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const;
  // 0 without a format.
  virtual OdInt32 propertyOverrides(OdInt32 row, OdInt32 column, OdInt32 content) const;
  // ORs the flags in; stops at the first kind without a grid format.
  virtual void setGridPropertyOverrides(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                        OdInt32 flags);
  virtual void setPropertyOverrides(OdInt32 row, OdInt32 column, OdInt32 content, OdInt32 flags);
  // The override words of the address's format and of its grid lines become 0, the grid lines not
  // present.
  virtual void clearPropertyOverrides(OdInt32 row, OdInt32 column);

  // DWG: the linked table data's fields, the table format, the merged ranges (count, then top,
  // left, bottom, right). DXF: "AcDbFormattedTableData", 300 "TABLEFORMAT" and the format, 90 the
  // count, 91 to 94 per range. Counts are checked as the linked layer's.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbFormattedTableData(OdDbObjectImpl* impl) noexcept : OdDbLinkedTableData(impl) {}
};
using OdDbFormattedTableDataPtr = OdSmartPtr<OdDbFormattedTableData>;
