#pragma once
// OdDbPlaceHolder ("AcDbPlaceHolder", DXF "ACDBPLACEHOLDER"): an object without data whose id is
// what a dictionary entry points to (the plot-style names among others).

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbPlaceHolder : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbPlaceHolder)

public:
  // The subclass marker up to AC1014 only; later releases carry nothing of the class.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // Reads and drops the groups of the "AcDbPlaceHolder" subclass when present.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbPlaceHolder(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbPlaceHolderPtr = OdSmartPtr<OdDbPlaceHolder>;
