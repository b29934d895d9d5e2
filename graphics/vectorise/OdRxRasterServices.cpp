/*
 * Defines the class descriptor of the raster services interface, derived from OdRxModule.
 */
#include "graphics/vectorise/OdRxRasterServices.h"

#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdRxRasterServices, OdRxModule, odrxRxRasterServicesClass)
