#pragma once
// The graphics-system module "VO_Do.dll", linked into the program. Its start acquires the
// vectorisation module, takes the chunk allocators 0 and 1 and registers the classes of its table
// (GsModuleClasses.def: graphics-system classes and the light, background, viewport, visual-style
// and render traits) in order; its stop unregisters them in reverse, releases the allocators (1,
// then 0) and the vectorisation module. The display devices' base module holds it by reference
// count.

#include "runtime/system/RxModule.h"

class OdGsModuleObject : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // A class already registered (OdError 312) ends the start there.
  void initApp() override;
  // A class that is not registered (OdError 254) ends the stop there.
  void uninitApp() override;
};

// The module's entry point: a new module holding the name, uncounted.
OdRxModule* odgsCreateModuleObject(const OdString& moduleName);
// Loads the module when none is held (running its start), keeps it and adds a reference.
void odgsAcquireModule();
// Releases one reference; the release that leaves none unloads the module, which runs its stop.
// OdError 254 when no module is held.
void odgsReleaseModule();

// The name of the index-th row of the module's class table, null past its end.
const OdChar* odgsModuleClassName(OdUInt32 index);
