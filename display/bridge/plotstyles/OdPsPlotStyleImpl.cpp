/*
 * Creates plot styles as counted runtime objects, returned through the OdPsPlotStyle interface.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleImpl.h"

#include "runtime/objects/RxObjectImpl.h"

OdPsPlotStylePtr OdPsPlotStyleImpl::createObject() {
  return OdRxObjectImpl<OdPsPlotStyleImpl, OdPsPlotStyle>::createObject();
}
