#pragma once
// OdDbTableGeometry ("AcDbTableGeometry", DXF "TABLEGEOMETRY"): one geometry record per cell of a
// table, each with the geometry records of the cell's contents. The system carries the values
// through files without interpreting them; a table makes the object, zeroed, when it prepares its
// data for an older release. The content record is also filed inside the cells of the table data.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

struct OdTableContentGeometry {
  OdGeVector3d firstVector;
  OdGeVector3d secondVector;
  double sizes[4] = {0.0, 0.0, 0.0, 0.0};
};

struct OdTableCellGeometry {
  OdUInt32 flags = 0;
  double firstSize = 0.0;
  double secondSize = 0.0;
  OdDbObjectId objectId;
  // The number of content records as filed.
  OdInt32 contentCount = 0;
  OdArray<OdTableContentGeometry> contents;
};

// DWG: the two vectors, the four sizes, then a 32-bit 0; the reader returns that last value.
void dwgOutContentGeometry(OdDbDwgFiler* filer, const OdTableContentGeometry& geometry);
OdInt32 dwgInContentGeometry(OdDbDwgFiler* filer, OdTableContentGeometry& geometry);
// DXF: 10 and 11 the vectors, 43 to 46 the sizes, 95 0. The reader takes groups until a 95 of 0
// (true) or the end of the subclass data (false).
void dxfOutContentGeometry(OdDbDxfFiler* filer, const OdTableContentGeometry& geometry);
bool dxfInContentGeometry(OdDbDxfFiler* filer, OdTableContentGeometry& geometry);

class OdDbTableGeometry : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbTableGeometry)

public:
  // Read gate.
  OdInt32 numRows() const;
  OdInt32 numColumns() const;
  // OdError 28 ("Invalid index") outside the grid.
  OdTableCellGeometry getCell(OdInt32 row, OdInt32 column) const;
  // Write gate; OdError 28 outside the grid.
  void setCell(OdInt32 row, OdInt32 column, const OdTableCellGeometry& cell);
  // Write gate: rows and columns of zeroed cells, as a table makes it; negative counts are
  // refused with OdError 5 ("Invalid input").
  void setSize(OdInt32 rows, OdInt32 columns);

  // The counts, then every cell row by row (flags, the two sizes, the id as a soft pointer, the
  // content records). The reader checks the counts against the data left: a negative count or
  // one the record cannot hold is damage (OdError 83) before anything is sized by it.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbTableGeometry": 90 rows, 91 columns, 92 cells, then per cell 93, 40, 41, 330, 94 and the
  // content records. The reader takes the cells at the 92 group with the counts read so far and
  // grows the grid as records arrive; a negative count or records that end before the counts do
  // make a file's object a proxy that keeps its groups.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbTableGeometry(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbTableGeometryPtr = OdSmartPtr<OdDbTableGeometry>;
