#pragma once
// The module of the DWG file readers: it registers the controller and loader classes (parents
// first) and installs the database's file read and write entry points; stopping undoes both.
// oddbStartFileIoEngine starts the database engine and this module together.

#include "runtime/system/RxModule.h"

class OdRxSystemServices;

class OdDwgFileIoModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;
  static OdRxModule* createModule(const OdString& moduleName);

  void initApp() override;
  void uninitApp() override;
};

// oddbStartEngine, then the file-reader module; oddbStopFileIoEngine releases both.
void oddbStartFileIoEngine(OdRxSystemServices* services);
void oddbStopFileIoEngine();
