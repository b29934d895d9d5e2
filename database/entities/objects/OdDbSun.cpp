/*
 * Files a sun made entirely of constants: the object holds no settings of its own here, so both
 * writers put out the same fixed values after the base object's fields. The DWG and DXF writers
 * share the two time constants and sunColor(), and list the values in the same order, so a changed
 * default has to be changed in both.
 */
#include "database/entities/objects/OdDbSun.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"

namespace {

constexpr OdInt32 kJulianDay = 2458383;     // 21 September 2018
// Milliseconds after midnight: 15 hours x 3,600,000 = 54,000,000.
constexpr OdInt32 kMilliseconds = 54000000; // 15:00

OdCmColor sunColor() {
  OdCmColor color;
  color.setRGB(255, 255, 255);
  return color;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSun, OdDbObject, &OdDbSun::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 0x481, .dxfName = u"SUN", .appName = u"SCENEOE",
                   .customFlags = 0x80, .className = u"AcDbSun")

void OdDbSun::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSun, OdDbObjectImpl)

void OdDbSun::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  // Filers other than files get the base fields alone; with constant data there is nothing more to
  // carry over.
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  filer->writeInt32(1);
  filer->writeBool(false);
  sunColor().dwgOutColor(filer);
  filer->writeDouble(1.0);
  filer->writeBool(true);
  filer->writeInt32(kJulianDay);
  filer->writeInt32(kMilliseconds);
  filer->writeBool(false);
  filer->writeInt32(0);
  filer->writeInt16(256);
  filer->writeUInt8(1);
}

void OdDbSun::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  filer->writeSubclassMarker(OdString(u"AcDbSun"));
  filer->writeInt32(90, 1);
  filer->writeBool(290, false);
  sunColor().dxfOutColor(filer);
  filer->writeDouble(40, 1.0);
  filer->writeBool(291, true);
  filer->writeInt32(91, kJulianDay);
  filer->writeInt32(92, kMilliseconds);
  filer->writeBool(292, false);
  // The DWG record holds this value in 32 bits, while group 70 takes 16.
  filer->writeInt16(70, 0);
  filer->writeInt16(71, 256);
  filer->writeUInt8(280, 1);
}

void oddbUpdateNamedViewCameras(OdDbDatabase* /*database*/) {}
