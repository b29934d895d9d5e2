#pragma once
// OdDbXrecDxfFiler: a DXF filer over the data of an xrecord. Reading walks the xrecord's chain;
// writing collects the groups, which storeTo puts into an xrecord.

#include "database/core/values/OdBagFiler.h"

class OdDbXrecord;

class OdDbXrecDxfFiler : public OdBagFiler {
public:
  // A filer reading the xrecord's data (the xrecord open for read).
  static OdSmartPtr<OdDbXrecDxfFiler> createForRead(const OdDbXrecord* xrecord,
                                                    OdDbDatabase* database);
  // A filer collecting groups for the database.
  static OdSmartPtr<OdDbXrecDxfFiler> createForWrite(OdDbDatabase* database);
  // Makes the groups written the xrecord's data (the xrecord open for write).
  void storeTo(OdDbXrecord* xrecord);
};
using OdDbXrecDxfFilerPtr = OdSmartPtr<OdDbXrecDxfFiler>;
