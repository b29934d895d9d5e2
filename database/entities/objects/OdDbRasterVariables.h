#pragma once
// OdDbRasterVariables ("AcDbRasterVariables", DXF "RASTERVARIABLES"): the drawing's raster image
// settings, kept in the named-objects dictionary under "ACAD_IMAGE_VARS": the image frame, the
// image quality and the units of images.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDatabase;

class OdDbRasterVariables : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRasterVariables)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The object of "ACAD_IMAGE_VARS" opened in the mode; with `createIfNotFound` a missing one is
  // made with the units of the drawing's INSUNITS and stored there (and returned open for write),
  // else null. OdError_NotThatKindOfClass for an entry of another class.
  static OdSmartPtr<OdDbRasterVariables>
  openRasterVariables(OdDbDatabase* database, OdDb::OpenMode mode, bool createIfNotFound = false);

  // Read gate. 0 frames hidden, 1 shown and plotted, 2 shown but not plotted (stored as 3
  // by the variable); 1 for a new object.
  OdInt32 imageFrame() const;
  // OdError 5 for -1 (before the write gate).
  void setImageFrame(OdInt32 frame);
  // Read gate. 0 draft, 1 high (a new object's).
  OdInt32 imageQuality() const;
  // Write gate.
  void setImageQuality(OdInt32 quality);
  // Read gate. 0 none, 1 mm, 2 cm, 3 m, 4 km, 5 inch, 6 foot, 7 yard, 8 mile, 9 microinch,
  // 10 mil, 11-20 as the insertion-units codes.
  OdInt32 units() const;
  // Write gate; unchecked.
  void setUnits(OdInt32 units);
  // The units of an INSUNITS value (2 centimetres → 6 feet … as the image units count them).
  static OdInt16 unitsOfInsunits(OdInt32 insunits);

  // The class version (90), the frame (70), the quality (71) and the units (72).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbRasterVariables(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRasterVariablesPtr = OdSmartPtr<OdDbRasterVariables>;
