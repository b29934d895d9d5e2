#include "graphics/bridge/module/OdGsBridgeModule.h"

#include "fileio/dwg/OdDwgFileIoModule.h"
#include "graphics/bridge/accessor/OdGsIndirectEntityAccessorForDbDatabase.h"
#include "graphics/bridge/layout/OdGsLayoutHelper.h"
#include "graphics/bridge/plot/OdGsLayoutViewServices.h"
#include "graphics/bridge/selection/OdDbSelectionSet.h"
#include "graphics/bridge/views/OdAbstractViewPeForGsView.h"

const OdChar* const OdGsBridgeModule::kModuleName = u"GraphicsBridge";

namespace {

OdRxModule* g_bridgeModule = nullptr;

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
  oddbStartFileIoEngine(services);
  try {
    oddbStartGraphicsBridge();
  } catch (...) {
    oddbStopFileIoEngine();
    throw;
  }
}

void oddbStopGraphicsEngine() {
  oddbStopGraphicsBridge();
  oddbStopFileIoEngine();
}
