/*
 * Keeps one process-wide pointer to the loaded spatial-index module and counts its users through
 * the module's own references. Acquire loads on demand and release unloads at zero; uninitApp
 * clears the pointer, so a later acquire loads again.
 */
#include "spatialindex/OdSiModule.h"

#include "spatialindex/OdSiSpatialIndex.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <atomic>

const OdChar* const OdSiModuleObject::kModuleName = u"TD_SpatialIndex.dll";

namespace {

// The module while it is loaded; set by the first acquire, cleared by the module's stop.
std::atomic<OdRxModule*> g_module{nullptr};

} // namespace

void OdSiModuleObject::initApp() {
  OdSiSpatialIndex::rxInit();
}

void OdSiModuleObject::uninitApp() {
  g_module.store(nullptr);
  OdSiSpatialIndex::rxUninit();
}

OdRxModule* OdSiModuleObject::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdSiModuleObject>::createModule(moduleName);
}

void odsiAcquireModule() {
  OdRxModule* module = g_module.load();
  if (!module) {
    module = odrxLoadStaticModule(OdString(OdSiModuleObject::kModuleName),
                                  &OdSiModuleObject::createModule);
    // A failed load leaves g_module null, so the next acquire tries again.
    if (!module)
      throw OdError(eNotInitializedYet);
    g_module.store(module);
  }
  // Added on the loading call too, so each acquire needs one matching release.
  module->addReference();
}

void odsiReleaseModule() {
  OdRxModule* module = g_module.load();
  if (!module)
    throw OdError(eNotInitializedYet);
  module->releaseReference();
  if (module->getReferenceCount() == 0)
    odrxGetDynamicLinker()->unloadModule(module->moduleName());
}
