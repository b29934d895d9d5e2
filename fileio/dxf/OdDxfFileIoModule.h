#pragma once
// The module of the DXF file formats: it registers the DXF filer classes, the wrappers of the
// legacy record names and the loader class "OdDbDxfLoader" with its creating function; stopping
// undoes them.
// oddbStartDxfFileIoEngine starts the engine with the DWG readers and then this module.

#include "runtime/system/RxModule.h"

class OdRxSystemServices;

class OdDxfFileIoModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;
  static OdRxModule* createModule(const OdString& moduleName);

  void initApp() override;
  void uninitApp() override;
};

// oddbStartFileIoEngine, then the DXF module; oddbStopDxfFileIoEngine stops both.
void oddbStartDxfFileIoEngine(OdRxSystemServices* services);
void oddbStopDxfFileIoEngine();
