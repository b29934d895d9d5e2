#pragma once
// OdRxDynamicLinker: the registry of loaded modules by name. Modules are found through the system
// services (for this program: in the application's static module table), initialised, reported to
// linker reactors, kept while referenced and unloaded in order. The linker also keeps the system
// services and the system registry of the run time.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdString.h"

class OdRxDictionary;
class OdRxSystemServices;

// Listens to module loads and unloads; every notification does nothing by default.
class OdRxDLinkerReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxDLinkerReactor);

public:
  virtual void moduleWillBeLoaded(const OdString& moduleName);
  virtual void moduleLoaded(OdRxModule* module);
  virtual void moduleLoadAborted(const OdString& moduleName);
  virtual void moduleWillBeUnloaded(OdRxModule* module);
  virtual void moduleUnloaded(const OdString& moduleName);
  virtual void moduleUnloadAborted(OdRxModule* module);
};

using OdRxDLinkerReactorPtr = OdSmartPtr<OdRxDLinkerReactor>;

// Module names: the directory (up to the last backslash or slash) is dropped, and ".tx" is added
// when the file part has no dot. The registry compares names without regard to letter case.
class OdRxDynamicLinker : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxDynamicLinker);

public:
  // Adds the reactor unless it is already there.
  virtual void addReactor(OdRxDLinkerReactor* reactor) = 0;
  virtual void removeReactor(OdRxDLinkerReactor* reactor) = 0;
  // The module of the name, loaded and initialised on first use. A name that cannot be found
  // answers null when silent, else throws OdError_FileNotFound; an initialisation that throws
  // OdError deletes the module, and the error propagates unless silent.
  virtual OdRxModulePtr loadModule(const OdString& moduleName, bool silent = true) = 0;
  // Uninitialises and deletes the module; false when it is not loaded or still referenced.
  virtual bool unloadModule(const OdString& moduleName) = 0;
  // Unloads every module nobody references, repeatedly; true when no module is left.
  virtual bool unloadUnreferenced() = 0;
  // loadModule of the system services' appModuleName of the name.
  virtual OdRxModulePtr loadApp(const OdString& appName, bool silent = true) = 0;
  virtual OdSmartPtr<OdRxSystemServices> sysServices() const = 0;
  virtual OdSmartPtr<OdRxDictionary> sysRegistry() const = 0;
  // Initialises the module and enters it under its normalised moduleName. When that name is
  // already registered nothing happens and the module is returned unchanged. A failing
  // initialisation hands the module to the system services' unloadModuleLib and answers null
  // when silent, else throws again.
  virtual OdRxModule* addModule(OdRxModule* module, bool silent = true) = 0;
  virtual OdInt32 numModules() const = 0;
  // Looks the name up as it is (not normalised).
  virtual OdRxModulePtr getModule(const OdString& moduleName) const = 0;
  // The index-th registry entry in name order, its name written to `moduleName`; past the end
  // the name is emptied and null returned.
  virtual OdRxModulePtr moduleAt(OdInt32 index, OdString& moduleName) const = 0;
};

using OdRxDynamicLinkerPtr = OdSmartPtr<OdRxDynamicLinker>;

// A new linker (count 1) that keeps the services and a new system registry.
OdRxDynamicLinkerPtr odrxCreateDynamicLinker(OdRxSystemServices* services);

// The run time's linker; OdError 254 while the run time is stopped.
OdRxDynamicLinker* odrxGetDynamicLinker();

// Loads a module that is linked into the program: by name, silently; else, when the static module
// table holds the entry point, by that row's name; else through the entry point itself. Answers a
// module that the linker's registry owns (not counted), or null.
OdRxModule* odrxLoadStaticModule(const OdString& moduleName, OdRxModuleEntryPoint entryPoint);

// The acquire and release of a module held by reference count (the vectorisation and
// graphics-system modules): loads the module through odrxLoadStaticModule when `held` is null and
// keeps it there, then adds a reference (OdError 254 when it cannot be loaded); the release
// drops one and, when none is left, unloads the module by its name, whose stop clears `held`
// (OdError 254 when none is held).
void odrxAcquireHeldModule(OdRxModule*& held, const OdString& moduleName,
                           OdRxModuleEntryPoint entryPoint);
void odrxReleaseHeldModule(OdRxModule* held);

// Every registered module name in name order, each followed by "\n"; empty without a linker.
OdString odrxLoadedModuleNames();
