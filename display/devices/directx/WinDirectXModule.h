#pragma once
// WinDirectXModule: the display-device module "WinDirectX.txv". Its start loads the system
// library "d3d9", takes the display lists' record allocator and registers the Direct3D geometry
// and display-list classes; its factories make the Direct3D screen device, the Direct3D bitmap
// device and the Direct3D view.

#include "graphics/system/module/OdGsBaseModule.h"
#include "platform/win32/module/WinModule.h"

class WinDirectXModule : public OdGsBaseModule {
public:
  static constexpr const OdChar* kModuleName = u"WinDirectX.txv";

  // The base's start, then "d3d9" (a failed load keeps a null handle), chunk allocator 1 and the
  // classes, none registered twice.
  void initApp() override;
  // The start undone in reverse.
  void uninitApp() override;

  // The "d3d9" library; null before the start, after the stop or when it did not load.
  HMODULE d3d9Library() const { return m_d3d9Library; }

  // The module table's entry function for "WinDirectX.txv".
  static OdRxModule* createModule(const OdString& moduleName);

protected:
  // OdError_NotThatKindOfClass when the device made is not a vectorize device.
  OdSmartPtr<OdGsDevice> newDeviceObject() override;
  OdSmartPtr<OdGsViewImpl> newViewObject() override;
  OdSmartPtr<OdGsDevice> newBitmapDeviceObject() override;
  OdSmartPtr<OdGsViewImpl> newBitmapViewObject() override;

private:
  HMODULE m_d3d9Library = nullptr;
  bool m_allocatorHeld = false;
  bool m_registeredGeometry = false;
  bool m_registeredMetafile = false;
  bool m_registeredMaterialEntry = false;
  bool m_registeredTextureData = false;
};
