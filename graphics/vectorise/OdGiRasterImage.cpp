#include "graphics/vectorise/OdGiRasterImage.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)

OdInt32 OdGiRasterImage::defaultResolution(double& xPerUnit, double& yPerUnit) const {
  xPerUnit = 0.0;
  yPerUnit = 0.0;
  return 0;
}

OdUInt32 OdGiRasterImage::color(OdUInt32 /*index*/) const {
  throw OdError(eInvalidIndex);
}

void OdGiRasterImage::paletteData(OdUInt8* /*buffer*/) const {}

void OdGiRasterImage::scanLines(OdUInt8* /*buffer*/, OdUInt32 first, OdUInt32 count) const {
  if (first != 0 || count != 0)
    throw OdError(eInvalidInput);
}

OdSmartPtr<OdGiRasterImageDesc> OdGiRasterImageDesc::createObject() {
  return OdRxObjectImpl<OdGiRasterImageDesc>::createObject();
}
