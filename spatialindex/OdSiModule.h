#pragma once
// The spatial-index module "TD_SpatialIndex.dll", linked into the program: it registers the
// index's class while it runs. The vectorisation module holds a reference on it.

#include "runtime/system/RxModule.h"

class OdSiModuleObject : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // Registers "OdSiSpatialIndex" (OdError 312 when it already is).
  void initApp() override;
  // Unregisters it (OdError 254 when it is not) and forgets the held module.
  void uninitApp() override;

  // The module's entry point: a new module holding the name.
  static OdRxModule* createModule(const OdString& moduleName);
};

// Loads the module on first use, keeps it and adds a reference to it.
void odsiAcquireModule();
// Releases one reference and unloads the module when none is left. OdError 254 when no module is
// held.
void odsiReleaseModule();
