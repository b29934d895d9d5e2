/*
 * Connects the plot-style services to the runtime: tables come from the table class, and loading
 * and saving pass straight to the file reader and writer. Between initApp and uninitApp the two
 * class descriptors can also create objects, through the small functions that wrap createObject.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"

#include "display/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "display/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "runtime/objects/RxClass.h"

namespace {

OdRxObjectPtr newPlotStyleTable() {
  return OdPsPlotStyleTableImpl::createObject();
}

OdRxObjectPtr newPlotStyle() {
  return OdPsPlotStyleImpl::createObject();
}

// A null descriptor is passed over, so start and stop work without that class being registered.
void setPseudoConstructor(OdRxClass* descriptor, OdPseudoConstructorType pseudoConstructor) {
  if (descriptor)
    descriptor->setPseudoConstructor(pseudoConstructor);
}

} // namespace

void OdPsPlotStyleServicesImpl::initApp() {
  // The module is remembered before the classes can create anything, so a table made through its
  // descriptor finds a module to reference.
  odpsSetPlotStyleServicesModule(this);
  setPseudoConstructor(OdPsPlotStyleTable::classDescriptor(), &newPlotStyleTable);
  setPseudoConstructor(OdPsPlotStyle::classDescriptor(), &newPlotStyle);
}

void OdPsPlotStyleServicesImpl::uninitApp() {
  // The steps of initApp are undone in reverse: creation through the descriptors ends before the
  // module is forgotten.
  setPseudoConstructor(OdPsPlotStyle::classDescriptor(), nullptr);
  setPseudoConstructor(OdPsPlotStyleTable::classDescriptor(), nullptr);
  odpsSetPlotStyleServicesModule(nullptr);
}

OdPsPlotStyleTablePtr OdPsPlotStyleServicesImpl::createPlotStyleTable() {
  return OdPsPlotStyleTableImpl::createObject();
}

OdPsPlotStyleTablePtr OdPsPlotStyleServicesImpl::loadPlotStyleTable(OdStreamBuf* stream) {
  return odpsReadPlotStyleTable(stream);
}

void OdPsPlotStyleServicesImpl::savePlotStyleTable(OdStreamBuf* stream, OdPsPlotStyleTable* table) {
  odpsWritePlotStyleTable(stream, table);
}

OdRxModule* OdPsPlotStyleServicesImpl::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdPsPlotStyleServicesImpl>::createModule(moduleName);
}
