#include "fileio/dxf/OdDxfFileIoModule.h"

#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <iterator>

const OdChar* const OdDxfFileIoModule::kModuleName = u"DxfFileIo";

namespace {

OdRxModule* g_dxfModule = nullptr;

void registerLoader() {
  OdDbDxfLoader::rxInit(&OdDbDxfLoaderImpl::pseudoConstructor);
}

struct Registration {
  void (*start)();
  void (*stop)();
};

// Parents first; the stop runs backwards.
constexpr Registration kRegistrations[] = {
    {&OdDbCommonDxfFilerImpl::rxInit, &OdDbCommonDxfFilerImpl::rxUninit},
    {&OdDbAsciiDxfFilerImpl::rxInit, &OdDbAsciiDxfFilerImpl::rxUninit},
    {&registerLoader, &OdDbDxfLoader::rxUninit},
};

} // namespace

OdRxModule* OdDxfFileIoModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDxfFileIoModule>::createModule(moduleName);
}

void OdDxfFileIoModule::initApp() {
  std::size_t done = 0;
  try {
    for (; done < std::size(kRegistrations); ++done)
      kRegistrations[done].start();
  } catch (...) {
    while (done > 0)
      kRegistrations[--done].stop();
    throw;
  }
}

void OdDxfFileIoModule::uninitApp() {
  for (std::size_t i = std::size(kRegistrations); i > 0; --i)
    kRegistrations[i - 1].stop();
}

void oddbStartDxfFileIoEngine(OdRxSystemServices* services) {
  oddbStartFileIoEngine(services);
  OdRxModule* module = nullptr;
  try {
    module = odrxLoadStaticModule(OdString(OdDxfFileIoModule::kModuleName),
                                  &OdDxfFileIoModule::createModule);
  } catch (...) {
    oddbStopFileIoEngine();
    throw;
  }
  if (!module) {
    oddbStopFileIoEngine();
    throw OdError(eNotInitializedYet);
  }
  module->addReference();
  g_dxfModule = module;
}

void oddbStopDxfFileIoEngine() {
  if (OdRxModule* module = g_dxfModule) {
    g_dxfModule = nullptr;
    module->releaseReference();
    if (OdRxDynamicLinker* linker = odrxGetDynamicLinker())
      linker->unloadModule(OdString(OdDxfFileIoModule::kModuleName));
  }
  oddbStopFileIoEngine();
}
