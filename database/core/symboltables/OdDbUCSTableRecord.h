#pragma once
// Named user coordinate systems: a record of the UCS table with origin, axes, elevation, an
// orthographic type relative to a base UCS and the orthographic origins by view type.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbUCSTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbUCSTableRecord)

public:
  // Read gate; the setters pass the write gate and store the values as given.
  OdGePoint3d origin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdGeVector3d xAxis() const;
  void setXAxis(const OdGeVector3d& xAxis);
  OdGeVector3d yAxis() const;
  void setYAxis(const OdGeVector3d& yAxis);
  // The origin of the first orthographic-origin entry of the view type; the UCS origin when none.
  OdGePoint3d orthographicOrigin(OdInt16 viewType) const;
  // Replaces the origin of the view type's first entry, or appends an entry.
  void setOrthographicOrigin(OdInt16 viewType, const OdGePoint3d& origin);

  // DWG: origin and axes; from AC1500 elevation, base and second UCS (hard pointers), type and the
  // orthographic origins (16-bit count).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF subclass "AcDbUCSTableRecord": 10, 11, 12, 79, 146, 346 (with a type only), then 71 and 13
  // per orthographic origin. AC1013 and AC1014 leave out 79 and 146 when they are 0.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbUCSTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbUCSTableRecordPtr = OdSmartPtr<OdDbUCSTableRecord>;
