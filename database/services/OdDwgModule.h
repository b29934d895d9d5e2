#pragma once
// OdDwgModule: the database module "DO_Vu.dll". It owns the DWG class map of the core classes;
// its initialisation registers the database classes in a fixed order and its uninitialisation
// removes them in the reverse order.

#include "database/services/OdDbDwgClassMap.h"
#include "runtime/system/RxModule.h"

class OdRxSystemServices;

class OdDwgModule : public OdRxModule {
public:
  // The module's name in the run time's module registry.
  static const OdChar* const kModuleName;

  // Builds the class map and makes it the one oddbRegisterCoreClasses fills.
  OdDwgModule();
  // Forgets the class map.
  ~OdDwgModule() override;

  // Registers the object, entity and curve bases, the further bases, the core classes and then
  // the module's remaining classes.
  void initApp() override;
  // Unregisters the remaining classes, the core classes, the further bases and last the entity,
  // curve and object bases.
  void uninitApp() override;

  OdDbDwgClassMap& classMap() { return m_classMap; }

  // The module object while it is initialised; null before its initialisation and after its
  // uninitialisation.
  static OdDwgModule* instance();

  // The module's entry point: a new module object holding the name.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  OdDbDwgClassMap m_classMap;
};

// Points the 78 core classes at their class-map entries, fills the entries and puts them into
// the class dictionary under their class names, in type-code order. OdError 254 while the run
// time or the database module is not there.
void oddbRegisterCoreClasses();
// Removes the 78 from the class dictionary and clears their descriptor pointers, in the same
// order. The entries keep their values until the module goes.
void oddbUnregisterCoreClasses();

// The database module's threads-counter hook while it runs: calls the hook it found installed
// (the vectorisation module's) with the same arguments.
void oddbThreadsCounterChanged(bool increase, OdUInt32 count, const OdUInt32* threadIds);

// Starts the run time on the services and loads the database module, keeping one reference to
// it. When the module cannot be loaded (OdError 254) or its initialisation throws (that error),
// the run time is stopped again.
void oddbStartEngine(OdRxSystemServices* services);
// Releases the module reference taken by oddbStartEngine and stops the run time.
void oddbStopEngine();
