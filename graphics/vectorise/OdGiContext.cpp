#include "graphics/vectorise/OdGiContext.h"

#include "runtime/objects/RxClassSlot.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiContext, OdRxObject, odrxGiContextClass)

bool OdGiContext::generatesPlot() const {
  return false;
}
