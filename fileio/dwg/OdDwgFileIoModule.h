#pragma once
// The module of the DWG file readers: it registers the controller and loader classes (parents
// first) and installs the database's file read and write entry points; stopping undoes both.
// oddbStartFileIoEngine starts the database engine and this module together.

#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"

#include <span>

class OdRxSystemServices;

class OdDwgFileIoModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;
  static OdRxModule* createModule(const OdString& moduleName);

  void initApp() override;
  void uninitApp() override;
};

// oddbStartEngine, then the file-reader module; oddbStopFileIoEngine releases both.
void oddbStartFileIoEngine(OdRxSystemServices* services);
void oddbStopFileIoEngine();

// Ends a tool's process once all its output is written: the standard streams are flushed and the
// process exits with the status, leaving what the engine holds to the operating system instead of
// unregistering its classes and unloading its modules one by one. Built with a sanitizer, it
// releases what oddbKeepUntilToolEnds kept, calls stopEngine and exits in order, so that the leak
// check still sees the engine stop.
[[noreturn]] void oddbEndToolProcess(int status, void (*stopEngine)());
// Keeps the object (a drawing the tool read, with all it holds) until oddbEndToolProcess, whose
// process end frees it without taking it apart. The host services it uses must live as long.
void oddbKeepUntilToolEnds(OdRxObject* object);

// A file module's class registration: start registers, stop unregisters.
struct OdFileIoRegistration {
  void (*start)();
  void (*stop)();
};

// Runs the starts in order; when one throws, the stops of those done run backwards and the
// error is rethrown.
void oddbStartRegistrations(std::span<const OdFileIoRegistration> registrations);
// Runs the stops backwards.
void oddbStopRegistrations(std::span<const OdFileIoRegistration> registrations);

// Loads the static module `name` on top of an engine already started and keeps a reference in
// `module`; when it cannot be loaded, `stopBelow` stops that engine and the error is thrown
// (eNotInitializedYet when the linker gives no module).
void oddbLoadFileIoModule(const OdChar* name, OdRxModuleEntryPoint create, OdRxModule*& module,
                          void (*stopBelow)());
// Releases and unloads a module that oddbLoadFileIoModule loaded; nothing when `module` is null.
void oddbUnloadFileIoModule(const OdChar* name, OdRxModule*& module);
