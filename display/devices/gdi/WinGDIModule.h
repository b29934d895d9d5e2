#pragma once
// WinGDIModule: the display-device module "WinGDI.txv". Its factories make the GDI screen device,
// the GDI bitmap device and the GDI view; its start registers the platform's image library
// ("msimg32", for gradients).

#include "graphics/system/module/OdGsBaseModule.h"

class WinGDIModule : public OdGsBaseModule {
public:
  static constexpr const OdChar* kModuleName = u"WinGDI.txv";

  // The base's start (the graphics module), then the image library.
  void initApp() override;

  // The module table's entry function for "WinGDI.txv".
  static OdRxModule* createModule(const OdString& moduleName);

protected:
  OdSmartPtr<OdGsDevice> newDeviceObject() override;
  OdSmartPtr<OdGsViewImpl> newViewObject() override;
  OdSmartPtr<OdGsDevice> newBitmapDeviceObject() override;
  OdSmartPtr<OdGsViewImpl> newBitmapViewObject() override;
};
