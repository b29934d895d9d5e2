/*
 * Files a placeholder in DXF on top of what OdDbObject files. Writing adds the marker by the
 * filer's version, while reading goes by the marker itself: where it is absent nothing is skipped
 * and the result is still eOk.
 */
#include "database/services/index/OdDbPlaceHolder.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbPlaceHolder, OdDbObject, OdDbObjectImpl)

namespace {
const OdChar kMarker[] = u"AcDbPlaceHolder";
} // namespace

void OdDbPlaceHolder::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  if (filer->dwgVersion() <= OdDb::kAC1014)
    filer->writeSubclassMarker(OdString(kMarker));
}

OdResult OdDbPlaceHolder::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (filer->atSubclassData(OdString(kMarker))) {
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  return eOk;
}
