#pragma once
// OdDbGeoData ("AcDbGeoData", DXF "GEODATA"): places the drawing on the earth: a design point tied
// to a reference point of a geographic coordinate system, units, up and north directions, scale
// and sea-level settings, the system's definition, a GeoRSS tag and a mesh of point pairs. Only
// kept and filed: files of AC1021 and older hold format version 1 (in DXF with the
// "CIVIL3D_DATA_BEGIN"/"CIVIL3D_DATA_END" block), AC1024 version 2, later ones version 3.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbGeoData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbGeoData)

public:
  // eMakeMeProxy for a format version other than 1, 2 and 3; eObjectImproperlyRead for a mesh
  // count the data cannot hold.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // eMakeMeProxy away from the "AcDbGeoData" marker or for another version; eInvalidGroupCode
  // when the data do not start with the version. A mesh of unequal source and destination
  // point counts is dropped.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbGeoData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbGeoDataPtr = OdSmartPtr<OdDbGeoData>;
