#include "graphics/vectorise/OdGiGeometry.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiGeometry, OdRxObject, odrxGiGeometryClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWorldGeometry, OdGiGeometry, odrxGiWorldGeometryClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportGeometry, OdGiGeometry, odrxGiViewportGeometryClass)
