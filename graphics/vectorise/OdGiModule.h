#pragma once
// The vectorisation module "TD_Gi.dll", linked into the program. The database module keeps a
// reference on it while it runs.

#include "runtime/system/RxModule.h"

class OdGiModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  void initApp() override;
  void uninitApp() override;

  // The module's entry point: a new module holding the name.
  static OdRxModule* createModule(const OdString& moduleName);
};

// Loads the module on first use and adds a reference to it; OdError 254 when it cannot be loaded.
void odgiReferenceModule();
// Releases that reference; the module unloads when nobody holds it. OdError 254 when the module
// is not loaded.
void odgiReleaseModule();
