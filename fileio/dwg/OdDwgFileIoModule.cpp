/*
 * Brings the DWG readers and writers into a running database engine and takes them out again. A
 * table of start and stop pairs drives this: initApp runs the starts forwards and uninitApp the
 * stops backwards. oddbStartFileIoEngine starts the engine, loads the module on top of it and
 * holds a reference in g_fileIoModule, which oddbStopFileIoEngine gives back before it stops the
 * engine. A tool can instead finish through oddbEndToolProcess, which in ordinary builds skips
 * that teardown.
 */
#include "fileio/dwg/OdDwgFileIoModule.h"

#include "database/core/dbimpl/OdDbFileIo.h"
#include "database/services/OdDwgModule.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/audit/OdDbAuditController.h"
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/ds/OdDsObjects.h"
#include "fileio/dwg/r12/OdDwgR12EntityReaders.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/r12/OdDwgR12FileWriter.h"
#include "fileio/dwg/r12/OdDwgR12Recover.h"
#include "fileio/dwg/r18/OdDwgR18Classes.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR24FileLoader.h"
#include "fileio/dwg/recover/OdDwgRecover.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dwg/writer/OdDwgR18FileWriter.h"
#include "fileio/dwg/writer/OdDwgR21FileWriter.h"
#include "fileio/dwg/writer/OdDwgR24FileWriter.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

const OdChar* const OdDwgFileIoModule::kModuleName = u"DwgFileIo";

namespace {

OdRxModule* g_fileIoModule = nullptr;

// Static storage keeps the address handed to oddbSetFileIoHooks valid for the whole run.
constexpr OdDbFileIoHooks kHooks = {&oddbDwgReadStream, &oddbDwgWriteDrawing};

// Last in the table, so the database gets its entry points only after the classes above are
// registered, and loses them first when the stops run.
void installHooks() {
  oddbSetFileIoHooks(&kHooks);
}

void removeHooks() {
  oddbSetFileIoHooks(nullptr);
}

// Parents first; the stop runs backwards.
constexpr OdFileIoRegistration kRegistrations[] = {
    {&oddwgInitStreamClasses, &oddwgUninitStreamClasses},
    {&OdDwgInController::rxInit, &OdDwgInController::rxUninit},
    {&OdDwgFileLoader::rxInit, &OdDwgFileLoader::rxUninit},
    {&OdDwgRecover::rxInit, &OdDwgRecover::rxUninit},
    // The R12 family.
    {&OdDwgR12FileLoader::rxInit, &OdDwgR12FileLoader::rxUninit},
    {&OdDwgR12Loader::rxInit, &OdDwgR12Loader::rxUninit},
    {&OdDwgR12Recover::rxInit, &OdDwgR12Recover::rxUninit},
    {&oddwgInstallR12RecordReaders, &oddwgRemoveR12RecordReaders},
    {&oddwgInstallR12EntityReaders, &oddwgRemoveR12EntityReaders},
    // The DWG 2004 container and loader, and the data storage it reads.
    {&oddwgInitR18Classes, &oddwgUninitR18Classes},
    {&OdDs::FileController::rxInit, &OdDs::FileController::rxUninit},
    {&OdDs::Object::rxInit, &OdDs::Object::rxUninit},
    {&OdDs::Record::rxInit, &OdDs::Record::rxUninit},
    {&OdDs::Schema::rxInit, &OdDs::Schema::rxUninit},
    {&OdDwgR18FileLoader::rxInit, &OdDwgR18FileLoader::rxUninit},
    {&OdDwgR21FileLoader::rxInit, &OdDwgR21FileLoader::rxUninit},
    {&OdDwgR24FileLoader::rxInit, &OdDwgR24FileLoader::rxUninit},
    // The database audit.
    {&OdDbAuditController::rxInit, &OdDbAuditController::rxUninit},
    // The writers.
    {&OdDwgFileWriter::rxInit, &OdDwgFileWriter::rxUninit},
    {&OdDwgR18FileWriter::rxInit, &OdDwgR18FileWriter::rxUninit},
    {&OdDwgR21FileWriter::rxInit, &OdDwgR21FileWriter::rxUninit},
    {&OdDwgR24FileWriter::rxInit, &OdDwgR24FileWriter::rxUninit},
    {&OdDwgR27FileWriter::rxInit, &OdDwgR27FileWriter::rxUninit},
    {&OdDwgR12FileWriter::rxInit, &OdDwgR12FileWriter::rxUninit},
    {&installHooks, &removeHooks},
};

} // namespace

OdRxModule* OdDwgFileIoModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDwgFileIoModule>::createModule(moduleName);
}

void OdDwgFileIoModule::initApp() {
  oddbStartRegistrations(kRegistrations);
}

void OdDwgFileIoModule::uninitApp() {
  oddbStopRegistrations(kRegistrations);
}

// done rises only after a start returns. If the third start throws, done is 2, so the stops of
// entries 1 and 0 run but not that of entry 2: a start that throws has to undo its own partial
// work.
void oddbStartRegistrations(std::span<const OdFileIoRegistration> registrations) {
  std::size_t done = 0;
  try {
    for (; done < registrations.size(); ++done)
      registrations[done].start();
  } catch (...) {
    while (done > 0)
      registrations[--done].stop();
    throw;
  }
}

void oddbStopRegistrations(std::span<const OdFileIoRegistration> registrations) {
  // The unsigned index runs from the size down to 1 and is used as i - 1, since a test for i >= 0
  // would never fail.
  for (std::size_t i = registrations.size(); i > 0; --i)
    registrations[i - 1].stop();
}

// module is assigned only on success; after a failure it keeps its earlier value.
void oddbLoadFileIoModule(const OdChar* name, OdRxModuleEntryPoint create, OdRxModule*& module,
                          void (*stopBelow)()) {
  OdRxModule* loaded = nullptr;
  try {
    loaded = odrxLoadStaticModule(OdString(name), create);
  } catch (...) {
    // The caller started the engine below but leaves by this exception, so the engine is stopped
    // here before the error goes on.
    stopBelow();
    throw;
  }
  if (!loaded) {
    stopBelow();
    throw OdError(eNotInitializedYet);
  }
  // oddbUnloadFileIoModule gives this reference back.
  loaded->addReference();
  module = loaded;
}

void oddbUnloadFileIoModule(const OdChar* name, OdRxModule*& module) {
  if (OdRxModule* loaded = module) {
    // Cleared before the release, so that a repeated or nested call finds null and does nothing.
    module = nullptr;
    loaded->releaseReference();
    if (OdRxDynamicLinker* linker = odrxGetDynamicLinker())
      linker->unloadModule(OdString(name));
  }
}

void oddbStartFileIoEngine(OdRxSystemServices* services) {
  oddbStartEngine(services);
  // Passing oddbStopEngine means a failed load does not leave the engine running without its
  // module.
  oddbLoadFileIoModule(OdDwgFileIoModule::kModuleName, &OdDwgFileIoModule::createModule,
                       g_fileIoModule, &oddbStopEngine);
}

void oddbStopFileIoEngine() {
  // The reverse of the start: the module goes while the engine it was loaded on still runs.
  oddbUnloadFileIoModule(OdDwgFileIoModule::kModuleName, g_fileIoModule);
  oddbStopEngine();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces a sanitizer through the __SANITIZE macros, Clang through __has_feature. The latter
// is tested in a nested condition because a preprocessor without it could not parse the call.
#define LUMDEX_TOOL_STOPS_IN_ORDER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LUMDEX_TOOL_STOPS_IN_ORDER 1
#endif
#endif

namespace {

// Made once and never destroyed: the process's end frees it.
std::vector<OdRxObjectPtr>& keptUntilToolEnds() {
  // A plain static vector would be destroyed during std::exit, after the engine has stopped; the
  // pointer has no destructor to run.
  static auto* kept = new std::vector<OdRxObjectPtr>();
  return *kept;
}

} // namespace

void oddbKeepUntilToolEnds(OdRxObject* object) {
  if (object)
    keptUntilToolEnds().emplace_back(object);
}

void oddbEndToolProcess(int status, void (*stopEngine)()) {
#ifdef LUMDEX_TOOL_STOPS_IN_ORDER
  // Last kept first, as the stack would have let them go.
  std::vector<OdRxObjectPtr>& kept = keptUntilToolEnds();
  while (!kept.empty())
    kept.pop_back();
  // Comes after the kept objects are released, since taking them apart may still use the engine.
  if (stopEngine)
    stopEngine();
  std::exit(status);
#else
  (void)stopEngine;
  // std::_Exit runs no destructors or exit handlers, so buffered output is flushed first. Null
  // covers the open C output streams, but not the buffer of a C++ file stream, which the tool must
  // flush or close before this call.
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
