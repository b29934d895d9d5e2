#include "graphics/vectorise/OdGiRasterImage.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)

void OdGiRasterImage::paletteData(OdUInt8*) const {}

OdUInt32 OdGiRasterImage::scanLineSize() const {
  const OdUInt64 bytes = (OdUInt64(pixelWidth()) * colorDepth() + 7) / 8;
  const OdUInt64 alignment = scanLinesAlignment() == 0 ? 1 : scanLinesAlignment();
  return OdUInt32((bytes + alignment - 1) / alignment * alignment);
}

void OdGiRasterImage::scanLines(OdUInt8*, OdUInt32, OdUInt32) const {}

OdSmartPtr<OdGiRasterImageDesc> OdGiRasterImageDesc::createObject() {
  return OdRxObjectImpl<OdGiRasterImageDesc>::createObject();
}
