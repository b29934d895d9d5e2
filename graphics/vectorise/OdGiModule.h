#pragma once
// The vectorisation module "TD_Gi.dll", linked into the program. Its start registers the classes
// of the vectorisation layer (conveyor nodes, material and mapper classes, contextual colours,
// the transient manager and the raster image loader) and prepares the state the nodes share: the
// spatial-index module, the text extents cache and the run time's threads-counter hook. Its stop
// removes all of it, in an order of its own. The database and graphics-system modules hold it by
// reference count.

#include "runtime/system/RxModule.h"

class OdGiModuleObject : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // A class already registered (OdError 312) ends the start there: the classes before it stay
  // registered and no later step runs.
  void initApp() override;
  // A class that is not registered (OdError 254) ends the stop there.
  void uninitApp() override;

private:
  // The module "RasterProcessor" while the module runs, when the program has it.
  OdRxModulePtr m_pRasterProcessor;
};

// The module's entry point: a new module holding the name, uncounted.
OdRxModule* odgiCreateModuleObject(const OdString& moduleName);
// Loads the module when none is held (running its start), keeps it and adds a reference.
void odgiAcquireModule();
// Releases one reference; the release that leaves none unloads the module, which runs its stop.
// OdError 254 when no module is held.
void odgiReleaseModule();

// The threads-counter hook of the module: on an increase the pool allocators, then the text
// extents cache, take the listed threads; on a decrease the cache, then the allocators, let them
// go. Nothing for a null id list.
void odgiThreadsCounterChanged(bool increase, OdUInt32 count, const OdUInt32* threadIds);
