#pragma once
// OdDbWipeoutVariables ("AcDbWipeoutVariables", DXF "WIPEOUTVARIABLES"): the drawing-wide
// wipeout frame setting, kept in the named-objects dictionary under "ACAD_WIPEOUT_VARS".

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDatabase;

class OdDbWipeoutVariables : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbWipeoutVariables)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate; true when the frame setting is 1.
  bool displayFrame() const;
  // The setting as stored (1 for a new object).
  OdInt16 frameSetting() const;
  void setDisplayFrame(bool show);
  void setFrameSetting(OdInt16 setting);

  // Null for a null database; the object of "ACAD_WIPEOUT_VARS" opened in the mode. A missing
  // entry gives null for read and a new object (stored there, open for write) for write.
  static OdSmartPtr<OdDbWipeoutVariables> openWipeoutVariables(OdDbDatabase* database,
                                                               OdDb::OpenMode mode);

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbWipeoutVariables(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbWipeoutVariablesPtr = OdSmartPtr<OdDbWipeoutVariables>;

// The application name of the wipeout classes.
inline constexpr const OdChar* kOdDbWipeoutAppName =
    u"WipeOut|AutoCAD Express Tool|lumdex@localhost";
