#pragma once
// OdDbDataLink ("AcDbDataLink", DXF "DATALINK"): a link of table cells to outside data. Here the
// class alone, so that table cells can be linked to its objects; files keep their data links as
// proxies.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDataLink : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDataLink)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

protected:
  explicit OdDbDataLink(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDataLinkPtr = OdSmartPtr<OdDbDataLink>;
