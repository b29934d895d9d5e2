#pragma once
// OdDbSectionSettings ("AcDbSectionSettings", DXF "SECTION_SETTINGS"): how the geometry that a
// section object generates looks. One record per section type (1 live, 2, 4), each with display
// properties per geometry kind (1 boundary, 2 fill, 4 background, 8 foreground, 16 the fifth
// list). Getters for a type or kind not held insert a fresh record and answer its values.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/text/OdString.h"

class OdCmColor;

class OdDbSectionSettings : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSectionSettings)

public:
  // The type whose records apply to generated entities.
  OdInt32 currentSectionType() const;

  OdCmColor geometryColor(OdInt32 sectionType, OdInt32 geometryKind) const;
  double geometryLinetypeScale(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdString geometryPlotStyleName(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdString geometryLayer(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdString geometryLinetype(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdInt32 geometryLineWeight(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdInt32 geometryPrimaryTransparency(OdInt32 sectionType, OdInt32 geometryKind) const;
  OdInt32 geometrySecondaryTransparency(OdInt32 sectionType, OdInt32 geometryKind) const;

  // Reading replaces the type records the data holds and keeps the others.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // 69 when a type record does not start with group 1 or a geometry record with group 2; the
  // records read before stay.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbSectionSettings(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSectionSettingsPtr = OdSmartPtr<OdDbSectionSettings>;
