#pragma once
// Registered applications: the names under which extended data is stored. "ACAD" always exists,
// stands first and cannot be erased.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbRegAppTableRecord)

public:
  // Erasing the database's "ACAD" record answers 116 (eCannotBeErasedByCaller); otherwise the
  // record base decides.
  OdResult handleErase(bool erasing) override;
  // DWG: the record base, then a byte kept as read.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF: the record base; reading takes 2 and 70 from "AcDbRegAppTableRecord".
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbRegAppTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbRegAppTableRecordPtr = OdSmartPtr<OdDbRegAppTableRecord>;
