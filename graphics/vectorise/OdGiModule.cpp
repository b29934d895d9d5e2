#include "graphics/vectorise/OdGiModule.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

const OdChar* const OdGiModule::kModuleName = u"TD_Gi.dll";

// The drawing interfaces are registered with the run time itself; the module adds nothing yet.
void OdGiModule::initApp() {}
void OdGiModule::uninitApp() {}

OdRxModule* OdGiModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdGiModule>::createModule(moduleName);
}

void odgiReferenceModule() {
  OdRxModule* module =
      odrxLoadStaticModule(OdString(OdGiModule::kModuleName), &OdGiModule::createModule);
  if (!module)
    throw OdError(eNotInitializedYet);
  module->addReference();
}

void odgiReleaseModule() {
  const OdString name(OdGiModule::kModuleName);
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  OdRxModule* module = nullptr;
  {
    const OdRxModulePtr found = linker->getModule(name);
    if (found.isNull())
      throw OdError(eNotInitializedYet);
    module = found.get();
  }
  module->releaseReference();
  if (module->getReferenceCount() == 0)
    linker->unloadModule(name);
}
