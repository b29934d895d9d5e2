#pragma once
// The module "TD_DynBlocks": registers the run-time classes of the dynamic-block objects, so that
// drawings read and write them as themselves rather than as proxies, and removes them again.

#include "runtime/system/RxModule.h"

class TD_DynBlocksModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // Registers the classes in table order; OdError eExtendedError at the first class that is
  // registered already.
  void initApp() override;
  // Removes them in table order, the connectable after the two context classes; OdError
  // eNotInitializedYet at the first class that is not registered.
  void uninitApp() override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);
};
