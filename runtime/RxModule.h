#pragma once
// OdRxModule: a unit of engine code that registers its classes, extensions and services when it
// initialises.

#include "runtime/RxObject.h"

class OdString;

class OdRxModule : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdRxModule);

public:
  // The module's system handle; 0 for modules linked into the program.
  virtual void* sysData() = 0;
  // The module destroys itself.
  virtual void deleteModule() = 0;
  // Registers the module's classes, protocol extensions, commands and services.
  virtual void initApp() = 0;
  virtual void uninitApp() = 0;
  // The name under which the module was created.
  virtual OdString moduleName() const = 0;
};

using OdRxModulePtr = OdSmartPtr<OdRxModule>;

// The module whose initialisation runs, or null.
OdRxModule* odrxCurrentModule();
