#pragma once
// The module of the database-to-graphics bridge: it registers the graphics view's view extension,
// the layout helper classes with the selection filter, the selection set classes and the
// layout-view services of the database extension (parents first) and attaches the extension;
// stopping undoes it backwards. Loaded on top of the file engine by oddbStartGraphicsBridge.

#include "runtime/system/RxModule.h"

class OdGsBridgeModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;
  static OdRxModule* createModule(const OdString& moduleName);

  void initApp() override;
  void uninitApp() override;
};

// Loads the bridge module on an engine already started (oddbStartFileIoEngine); when it cannot be
// loaded, nothing stays registered and the error is thrown. Stop releases and unloads it.
void oddbStartGraphicsBridge();
void oddbStopGraphicsBridge();

// The drawing engine with graphics: the DWG and DXF readers (oddbStartDxfFileIoEngine), then the
// bridge; when the bridge cannot be loaded the file engine is stopped again and the error thrown.
// Stop: both, backwards.
class OdRxSystemServices;
void oddbStartGraphicsEngine(OdRxSystemServices* services);
void oddbStopGraphicsEngine();
