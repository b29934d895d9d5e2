#pragma once
// OdDbRenderSettings ("AcDbRenderSettings", DXF "RENDERSETTINGS"): a set of render settings; a
// layout shade-plotted with one plots rendered. Its settings and filing come with the render
// code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbRenderSettings : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRenderSettings)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbRenderSettings(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRenderSettingsPtr = OdSmartPtr<OdDbRenderSettings>;
