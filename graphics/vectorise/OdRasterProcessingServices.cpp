/*
 * Defines the class descriptor of the raster processing interface, derived from OdRxModule.
 */
#include "graphics/vectorise/OdRasterProcessingServices.h"

#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdRasterProcessingServices, OdRxModule, odrxRasterProcessingServicesClass)
