#include "graphics/vectorise/OdGiCommonDraw.h"

#include "geometry/values/OdGePoint2d.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiCommonDraw, OdRxObject, odrxGiCommonDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWorldDraw, OdGiCommonDraw, odrxGiWorldDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportDraw, OdGiCommonDraw, odrxGiViewportDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewport, OdRxObject, odrxGiViewportClass)

OdDbStub* OdGiViewportDraw::viewportObjectId() const {
  return nullptr;
}

void OdGiViewport::getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const {
  lowerLeft.set(0.0, 0.0);
  upperRight.set(0.0, 0.0);
}
