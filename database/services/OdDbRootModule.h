#pragma once
// The database root module "DO_VuRoot.dll": the fonts (SHX and TrueType classes, the engine
// "TT_FONT_ENGINE", the font table), the default drawing context, the undo-controller and base
// protocol-extension classes, the font services and the OLE item classes that the database module
// and the graphics layers share. The database module acquires it first when it starts and releases
// it when it stops; the root module's stop also drops the font mapper.

#include "runtime/system/RxModule.h"

class OdDbRootModuleObject : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // Registers, in order: OdShxFont, OdShxBigFont, the TrueType classes with "TT_FONT_ENGINE", the
  // font table, OdGiDefaultContext, the undo-controller and base protocol-extension classes,
  // OdDbFontServices, the OLE item classes, and a font services object as "OdDbFontServices".
  // A registration that fails undoes the ones before it and passes the error on.
  void initApp() override;
  // Removes all of it in reverse order, then releases the font mapper and the font caches.
  void uninitApp() override;

  // The module while it is initialised; null otherwise.
  static OdDbRootModuleObject* instance();
  // The module's entry point: a new module holding the name.
  static OdRxModule* createModule(const OdString& moduleName);
};

// Loads the root module on first use and adds one reference to it.
void oddbInitRootModule();
// Releases one reference; at 0 the module is unloaded (its stop runs). OdError 254 when the module
// was never acquired.
void oddbUninitRootModule();
