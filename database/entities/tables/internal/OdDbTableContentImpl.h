#pragma once
// The implementations of the formatted table data and the table content: the linked layer's
// record with the table's own format, and the DWG and DXF forms these layers add.

#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"

class OdDbFormattedTableDataImpl : public OdDbLinkedTableDataImpl {
public:
  // The table's own format is of the table.
  OdDbFormattedTableDataImpl() { m_tableFormat.cellStyleType = kOdCellStyleTable; }

  // DWG: the table format, then the merged ranges.
  void dwgOutFormattedData(OdDbDwgFiler* filer) const;
  void dwgInFormattedData(OdDbDwgFiler* filer);
  // DXF: the groups after the subclass marker "AcDbFormattedTableData".
  void dxfOutFormattedData(OdDbDxfFiler* filer) const;
  void dxfInFormattedData(OdDbDxfFiler* filer);
};

class OdDbTableContentImpl : public OdDbFormattedTableDataImpl {
public:
  // The form a table entity files its content in: with `withData` the whole data in its embedded
  // form (name and description first, field ids only for clone filers) and the formatted layer's
  // fields, then the table style as a hard pointer; without it only the style.
  void dwgOutContent(OdDbDwgFiler* filer, bool withData) const;
  void dwgInContent(OdDbDwgFiler* filer, bool withData);
};
