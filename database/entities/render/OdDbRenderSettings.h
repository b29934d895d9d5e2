#pragma once
// Render settings: OdDbRenderSettings ("AcDbRenderSettings", DXF "RENDERSETTINGS") holds the
// settings every renderer shares, OdDbMentalRayRenderSettings ("MENTALRAYRENDERSETTINGS") a long
// block of renderer values after them. Both are filed in a fixed order (strict DXF), compared
// value by value and handed to the render-settings traits; a layout shade-plotted with one plots
// rendered.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/text/OdString.h"

class OdDbRenderSettings : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRenderSettings)

public:
  OdString name() const;
  void setName(const OdString& name);
  OdString description() const;
  void setDescription(const OdString& description);
  OdString previewImageFileName() const;
  void setPreviewImageFileName(const OdString& fileName);
  OdInt32 displayIndex() const;
  void setDisplayIndex(OdInt32 index);
  // Flags 0 to 3 are filed; flag 4 is compared and handed on only.
  bool flag(int index) const;
  void setFlag(int index, bool on);

  // Every value but the class version.
  bool isEqualTo(const OdDbRenderSettings* other) const;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // Strict: a group out of order answers "Bad Dxf sequence", keeping what was read before it.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  // The five flags and the drawing's metres per unit (INSUNITS; 1 for a unit outside 1..20).
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  explicit OdDbRenderSettings(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRenderSettingsPtr = OdSmartPtr<OdDbRenderSettings>;

class OdDbMentalRayRenderSettings : public OdDbRenderSettings {
  OD_DB_DECLARE_CLASS(OdDbMentalRayRenderSettings)

public:
  // The renderer values are numbered 1 to 44 as filed (1 is the block's class version). Each has
  // one kind; reading or writing a value through the accessor of another kind, or a number
  // outside 1..44, throws OdError 5.
  OdInt32 intValue(int field) const;
  void setIntValue(int field, OdInt32 value);
  double doubleValue(int field) const; // doubles and floats (widened)
  void setDoubleValue(int field, double value);
  bool boolValue(int field) const;
  void setBoolValue(int field, bool value);
  OdString stringValue(int field) const;
  void setStringValue(int field, const OdString& value);

  // The base comparison, values 2 to 44 and the three values of the xrecord
  // "ADSK_XREC_MENTALRAYSETTINGSINFO".
  bool isEqualTo(const OdDbMentalRayRenderSettings* other) const;
  using OdDbRenderSettings::isEqualTo;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  // The base traits, then rows 1 to 28 from the values, row 30 from the drawing's render-global
  // object and rows 31 to 33 from this object's "ADSK_XREC_MENTALRAYSETTINGSINFO".
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  explicit OdDbMentalRayRenderSettings(OdDbObjectImpl* impl) noexcept : OdDbRenderSettings(impl) {}
};
using OdDbMentalRayRenderSettingsPtr = OdSmartPtr<OdDbMentalRayRenderSettings>;

// The 16-bit value of the first item of the group code in the named xrecord of the object's
// extension dictionary; the default when there is no such dictionary, xrecord or item.
OdInt16 oddbRenderXrecordValue(const OdDbObject* object, const OdChar* xrecordName, int groupCode,
                               OdInt16 defaultValue);
