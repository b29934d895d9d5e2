#include "fileio/dwg/OdDwgFileIoModule.h"

#include "database/core/dbimpl/OdDbFileIo.h"
#include "database/services/OdDwgModule.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/audit/OdDbAuditController.h"
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/r12/OdDwgR12Recover.h"
#include "fileio/dwg/r18/OdDwgR18Classes.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR24FileLoader.h"
#include "fileio/dwg/recover/OdDwgRecover.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <iterator>

const OdChar* const OdDwgFileIoModule::kModuleName = u"DwgFileIo";

namespace {

OdRxModule* g_fileIoModule = nullptr;

constexpr OdDbFileIoHooks kHooks = {&oddbDwgReadStream, &oddbDwgWriteDrawing};

void installHooks() {
  oddbSetFileIoHooks(&kHooks);
}

void removeHooks() {
  oddbSetFileIoHooks(nullptr);
}

struct Registration {
  void (*start)();
  void (*stop)();
};

// Parents first; the stop runs backwards.
constexpr Registration kRegistrations[] = {
    {&oddwgInitStreamClasses, &oddwgUninitStreamClasses},
    {&OdDwgInController::rxInit, &OdDwgInController::rxUninit},
    {&OdDwgFileLoader::rxInit, &OdDwgFileLoader::rxUninit},
    {&OdDwgRecover::rxInit, &OdDwgRecover::rxUninit},
    // The R12 family.
    {&OdDwgR12FileLoader::rxInit, &OdDwgR12FileLoader::rxUninit},
    {&OdDwgR12Loader::rxInit, &OdDwgR12Loader::rxUninit},
    {&OdDwgR12Recover::rxInit, &OdDwgR12Recover::rxUninit},
    // The DWG 2004 container and loader, and the data storage it reads.
    {&oddwgInitR18Classes, &oddwgUninitR18Classes},
    {&OdDs::FileController::rxInit, &OdDs::FileController::rxUninit},
    {&OdDwgR18FileLoader::rxInit, &OdDwgR18FileLoader::rxUninit},
    {&OdDwgR21FileLoader::rxInit, &OdDwgR21FileLoader::rxUninit},
    {&OdDwgR24FileLoader::rxInit, &OdDwgR24FileLoader::rxUninit},
    // The database audit.
    {&OdDbAuditController::rxInit, &OdDbAuditController::rxUninit},
    {&installHooks, &removeHooks},
};

} // namespace

OdRxModule* OdDwgFileIoModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDwgFileIoModule>::createModule(moduleName);
}

void OdDwgFileIoModule::initApp() {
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

void OdDwgFileIoModule::uninitApp() {
  for (std::size_t i = std::size(kRegistrations); i > 0; --i)
    kRegistrations[i - 1].stop();
}

void oddbStartFileIoEngine(OdRxSystemServices* services) {
  oddbStartEngine(services);
  OdRxModule* module = nullptr;
  try {
    module = odrxLoadStaticModule(OdString(OdDwgFileIoModule::kModuleName),
                                  &OdDwgFileIoModule::createModule);
  } catch (...) {
    oddbStopEngine();
    throw;
  }
  if (!module) {
    oddbStopEngine();
    throw OdError(eNotInitializedYet);
  }
  module->addReference();
  g_fileIoModule = module;
}

void oddbStopFileIoEngine() {
  if (OdRxModule* module = g_fileIoModule) {
    g_fileIoModule = nullptr;
    module->releaseReference();
    if (OdRxDynamicLinker* linker = odrxGetDynamicLinker())
      linker->unloadModule(OdString(OdDwgFileIoModule::kModuleName));
  }
  oddbStopEngine();
}
