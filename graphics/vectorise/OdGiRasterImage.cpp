#include "graphics/vectorise/OdGiRasterImage.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)

OdSmartPtr<OdGiRasterImageDesc> OdGiRasterImageDesc::createObject() {
  return OdRxObjectImpl<OdGiRasterImageDesc>::createObject();
}
