#pragma once
// OdDbSun ("AcDbSun", DXF "SUN"): the sun of a viewport or viewport record, owned by it. Here it
// is made with its default data and copied; its settings and filing come with the render code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbSun : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSun)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)
  // A file filer writes the default sun whole: version 1, off, white, intensity 1, shadows on,
  // 21 September 2018 at 15:00 without daylight saving, ray-traced shadows of map size 256 and
  // softness 1.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbSun(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSunPtr = OdSmartPtr<OdDbSun>;

// Brings the cameras of the named views of the view table up to date; the views have no cameras
// yet, so nothing happens.
void oddbUpdateNamedViewCameras(OdDbDatabase* database);
