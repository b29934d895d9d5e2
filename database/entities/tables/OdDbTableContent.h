#pragma once
// OdDbTableContent ("AcDbTableContent", DXF "TABLECONTENT"): the last layer of the table data
// chain and the object a table entity holds for all its cells. It adds the table style, the cell
// style names of rows, columns and cells, and the row heights and column widths. A table entity
// files it inside itself (see OdDbTableContentImpl); it is also a database object of its own.

#include "database/entities/tables/OdDbFormattedTableData.h"

class OdDbTableContent : public OdDbFormattedTableData {
  OD_DB_DECLARE_CLASS(OdDbTableContent)

public:
  // Read gate.
  virtual OdDbObjectId tableStyle() const;
  // Write gate; the id is not checked.
  virtual void setTableStyle(const OdDbObjectId& tableStyleId);
  // The name in the table style of the cell style of a cell (its row's where it has none of its
  // own), a row or a column; the name of id 0 for the table and for addresses out of range; empty
  // without a table style.
  virtual OdString cellStyle(OdInt32 row, OdInt32 column) const;
  // Through the table style: a name it does not know gives columns and cells id 0 and rows the id
  // of "_DATA". No table style: 4 ("Not applicable"); no such row, column or cell, or the table
  // itself: 5.
  virtual void setCellStyle(OdInt32 row, OdInt32 column, const OdString& name);
  // 0.0 for -1 or an index out of range.
  virtual double rowHeight(OdInt32 row) const;
  // Any value; no such row: 28 ("Invalid index").
  virtual void setRowHeight(OdInt32 row, double height);
  virtual double columnWidth(OdInt32 column) const;
  virtual void setColumnWidth(OdInt32 column, double width);

  // DWG: the formatted table data's fields, then the table style as a hard pointer. DXF: its
  // groups, then "AcDbTableContent" with 340 the table style.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbTableContent(OdDbObjectImpl* impl) noexcept : OdDbFormattedTableData(impl) {}
};
using OdDbTableContentPtr = OdSmartPtr<OdDbTableContent>;
