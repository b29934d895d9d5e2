#pragma once
// OdDbLinkedData ("AcDbLinkedData"): the root of the table data chain (linked data, linked table
// data, formatted table data, table content), a name and a description. It has no DXF name of its
// own: its data is the first subclass of the objects derived from it.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbLinkedData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbLinkedData)

public:
  // Read gate.
  virtual OdString getName() const;
  // Write gate.
  virtual void setName(const OdString& name);
  virtual OdString getDescription() const;
  virtual void setDescription(const OdString& description);

  // DWG: the two strings after the object's fields.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbLinkedData" with 1 the name and 300 the description, both always written. A reader
  // without the subclass marker reads nothing of its own and succeeds.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLinkedData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbLinkedDataPtr = OdSmartPtr<OdDbLinkedData>;
