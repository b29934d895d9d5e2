/*
 * Starts and stops the services that other modules share, driven by one table of register and
 * unregister pairs. Loading runs the table forwards through initApp, and unloading runs it
 * backwards through uninitApp. A file-level pointer names the running module, and the two free
 * functions at the end count references on it, so each acquisition needs its own release.
 */
#include "database/services/OdDbRootModule.h"

#include "database/core/OdDbBaseRootClasses.h"
#include "database/core/host/OdFontMapper.h"
#include "database/core/host/OdOleItemHandler.h"
#include "database/entities/fonts/OdDbFontServices.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/OdTrueTypeFont.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"

#include <iterator>

const OdChar* const OdDbRootModuleObject::kModuleName = u"DO_VuRoot.dll";

namespace {

OdDbRootModuleObject* g_rootModule = nullptr;

void putFontServices() {
  // The class has to be registered by OdDbFontServices::rxInit before an object of it is created,
  // which is why this pair stands after that one in the table.
  const OdRxObjectPtr services = OdDbFontServices::createObject();
  odrxGetSystemRegistry()->putByKey(odrxFontServicesKey(), services.get());
}

void removeFontServices() {
  odrxGetSystemRegistry()->removeByKey(odrxFontServicesKey());
}

struct RootRegistration {
  void (*registerPart)();
  void (*unregisterPart)();
};

// The module's start, in order; its stop runs the second column backwards.
constexpr RootRegistration kRootStartUp[] = {
    {&OdShxFont::rxInit, &OdShxFont::rxUninit},
    {&OdShxBigFont::rxInit, &OdShxBigFont::rxUninit},
    {&odInitTrueTypeFonts, &odUninitTrueTypeFonts},
    {&odInitFontTable, &odUninitFontTable},
    {&OdGiDefaultContext::rxInit, &OdGiDefaultContext::rxUninit},
    {&odDbRegisterBaseRootClasses, &odDbUnregisterBaseRootClasses},
    {&OdDbFontServices::rxInit, &OdDbFontServices::rxUninit},
    {&oddbRegisterOleItemClasses, &oddbUnregisterOleItemClasses},
    {&putFontServices, &removeFontServices},
};

} // namespace

OdDbRootModuleObject* OdDbRootModuleObject::instance() {
  return g_rootModule;
}

OdRxModule* OdDbRootModuleObject::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDbRootModuleObject>::createModule(moduleName);
}

void OdDbRootModuleObject::initApp() {
  g_rootModule = this;
  std::size_t done = 0;
  try {
    // The counter moves on only after a registration returns, so it counts completed entries. If
    // the fourth entry throws, done is 3 and the rollback unregisters indexes 2, 1 and 0.
    for (; done < std::size(kRootStartUp); ++done)
      kRootStartUp[done].registerPart();
  } catch (...) {
    while (done > 0) {
      try {
        // Decrementing before the call keeps an entry whose removal throws from being tried again.
        kRootStartUp[--done].unregisterPart();
      } catch (const OdError&) {
        // Keep undoing the rest.
      }
    }
    // A failed start must not look loaded, or the next oddbInitRootModule would skip the load.
    g_rootModule = nullptr;
    throw;
  }
}

void OdDbRootModuleObject::uninitApp() {
  for (std::size_t index = std::size(kRootStartUp); index > 0; --index)
    kRootStartUp[index - 1].unregisterPart();
  oddbReleaseFontMapper();
  odClearReportedFonts();
  g_rootModule = nullptr;
}

void oddbInitRootModule() {
  OdRxModule* module = g_rootModule;
  if (!module) {
    module = odrxLoadStaticModule(OdString(OdDbRootModuleObject::kModuleName),
                                  &OdDbRootModuleObject::createModule);
    if (!module)
      throw OdError(eNotInitializedYet);
  }
  module->addReference();
}

void oddbUninitRootModule() {
  OdRxModule* module = g_rootModule;
  if (!module)
    throw OdError(eNotInitializedYet);
  module->releaseReference();
  // With two acquisitions outstanding, the first release leaves the count above zero and the
  // module loaded.
  if (module->getReferenceCount() == 0)
    odrxGetDynamicLinker()->unloadModule(OdString(OdDbRootModuleObject::kModuleName));
}
