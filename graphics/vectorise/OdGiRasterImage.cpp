#include "graphics/vectorise/OdGiRasterImage.h"

#include "runtime/objects/RxRootClasses.h"

ODRX_DEFINE_SLOT_MEMBERS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)
