#pragma once
// OdDbCellStyleMap ("AcDbCellStyleMap", DXF "CELLSTYLEMAP"): an ordered list of cell styles that
// keeps a table style's cell styles through files of releases that do not know them. The table
// style builds and consumes it; the map only holds and files the list.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/tables/OdTableFormat.h"
#include "runtime/containers/OdArray.h"

class OdDbCellStyleMap : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbCellStyleMap)

public:
  // The list; read gate.
  const OdArray<OdCellStyle>& cellStyles() const;
  // Replaces the whole list; write gate.
  void setCellStyles(const OdArray<OdCellStyle>& styles);

  // DWG: a count, then per style its table format, id, class and name, in list order. The count
  // is checked against the data left (OdError 83).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: "AcDbCellStyleMap", 90 the count, then per style 300 "CELLSTYLE", its table format and
  // its identity record. A list of three or more styles is written in the order 1, 2, 0, 3 ...
  // (a table style's list gives "_TITLE", "_HEADER", "_DATA" first); a shorter one in list
  // order. The reader takes the styles in the file's order, replacing the list; a format or
  // identity record before the first 300 "CELLSTYLE" is damage (OdError 28, a file's record
  // loads as a proxy that keeps its groups).
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbCellStyleMap(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbCellStyleMapPtr = OdSmartPtr<OdDbCellStyleMap>;
