#pragma once
// OdGsModule: a display-device module: creates devices and tells its reactors about views.

#include "graphics/system/OdGsDevice.h"
#include "runtime/system/RxModule.h"

class OdGsModuleReactor;

class OdGsModule : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdGsModule);

public:
  virtual OdGsDevicePtr createDevice() = 0;
  // Null for a module without a bitmap device.
  virtual OdGsDevicePtr createBitmapDevice() = 0;
  // Appends the reactor unless it is already there.
  virtual void addReactor(OdGsModuleReactor* reactor) = 0;
  // Removes the first entry equal to the reactor; nothing when absent.
  virtual void removeReactor(OdGsModuleReactor* reactor) = 0;
};

using OdGsModulePtr = OdSmartPtr<OdGsModule>;
