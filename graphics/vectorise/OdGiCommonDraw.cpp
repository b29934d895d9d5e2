#include "graphics/vectorise/OdGiCommonDraw.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiCommonDraw, OdRxObject, odrxGiCommonDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWorldDraw, OdGiCommonDraw, odrxGiWorldDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportDraw, OdGiCommonDraw, odrxGiViewportDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewport, OdRxObject, odrxGiViewportClass)

OdDbStub* OdGiViewportDraw::viewportObjectId() const {
  return nullptr;
}
