#pragma once
// OdDbDataLink ("AcDbDataLink", DXF "DATALINK"): a link of table cells to outside data. The
// object keeps texts, option numbers, a time stamp, the objects that use the link, an owned
// object and custom (key, value) data; the table code and the filers reach them through its
// implementation. The outside source itself is never opened.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDataLink : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDataLink)

public:
  // Custom data is filed only while bit 0x8 of the option flags is set; DXF group 90 carries
  // the flags without it. Counts read from DWG are checked against the data left (OdError 83).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // Time values missing from a DXF record keep those of the stored time stamp.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbDataLink(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDataLinkPtr = OdSmartPtr<OdDbDataLink>;
