#include "graphics/vectorise/OdGiRasterImage.h"

#include "runtime/RxRootClasses.h"

ODRX_DEFINE_SLOT_MEMBERS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)
