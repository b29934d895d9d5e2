/*
 * Puts the display bridge on top of the file engine and takes it off again. Loading goes through
 * the file engine's module loader; the module's initApp() then runs the registration table, and
 * uninitApp() undoes it. The engine functions wrap both layers, so the file engine is up before
 * the bridge starts and goes down after it.
 */
#include "display/bridge/module/OdGsBridgeModule.h"

#include "display/bridge/accessor/OdGsIndirectEntityAccessorForDbDatabase.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/plot/OdGsLayoutViewServices.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/bridge/views/OdAbstractViewPeForGsView.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dxf/OdDxfFileIoModule.h"

const OdChar* const OdGsBridgeModule::kModuleName = u"GraphicsBridge";

namespace {

// Load and unload are both handed this one pointer, so they work on the same module.
OdRxModule* g_bridgeModule = nullptr;

// The step is empty because oddbStartGraphicsEngine() starts the file engine itself.
void nothingBelow() {}

// Parents first; the stop runs backwards.
constexpr OdFileIoRegistration kRegistrations[] = {
    {&odgsRegisterGsViewExtension, &odgsUnregisterGsViewExtension},
    {&odgsRegisterLayoutHelperClasses, &odgsUnregisterLayoutHelperClasses},
    {&odgsInitSelectionClasses, &odgsUninitSelectionClasses},
    {&odgsAttachIndirectEntityAccessor, &odgsDetachIndirectEntityAccessor},
    {&odgsRegisterLayoutViewServices, &odgsUnregisterLayoutViewServices},
};

} // namespace

OdRxModule* OdGsBridgeModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdGsBridgeModule>::createModule(moduleName);
}

void OdGsBridgeModule::initApp() {
  oddbStartRegistrations(kRegistrations);
}

void OdGsBridgeModule::uninitApp() {
  oddbStopRegistrations(kRegistrations);
}

void oddbStartGraphicsBridge() {
  oddbLoadFileIoModule(OdGsBridgeModule::kModuleName, &OdGsBridgeModule::createModule,
                       g_bridgeModule, &nothingBelow);
}

void oddbStopGraphicsBridge() {
  oddbUnloadFileIoModule(OdGsBridgeModule::kModuleName, g_bridgeModule);
}

void oddbStartGraphicsEngine(OdRxSystemServices* services) {
  oddbStartDxfFileIoEngine(services);
  try {
    oddbStartGraphicsBridge();
  } catch (...) {
    // Without this the caller would get an error and a file engine still running.
    oddbStopDxfFileIoEngine();
    throw;
  }
}

void oddbStopGraphicsEngine() {
  oddbStopGraphicsBridge();
  oddbStopDxfFileIoEngine();
}
