/*
 * Defines the runtime class slots of the plot-style interfaces, with style and table derived from
 * OdRxObject and the services from OdRxModule.
 */
#include "graphics/vectorise/plotstyles/OdPsPlotStyle.h"

#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdPsPlotStyle, OdRxObject, odrxPsPlotStyleClass)
OD_RX_DEFINE_SLOT_CLASS(OdPsPlotStyleTable, OdRxObject, odrxPsPlotStyleTableClass)
OD_RX_DEFINE_SLOT_CLASS(OdPsPlotStyleServices, OdRxModule, odrxPsPlotStyleServicesClass)
