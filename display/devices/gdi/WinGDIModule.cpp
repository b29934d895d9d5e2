/*
 * Supplies the factories through which the graphics module creates GDI devices and views. Screen
 * and bitmap devices differ in class but share one kind of view, since the bitmap device derives
 * from the GDI device.
 */
#include "display/devices/gdi/WinGDIModule.h"

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/gdi/ExGDIVectorizeView.h"
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

void WinGDIModule::initApp() {
  OdGsBaseModule::initApp();
  lumdex::gdi::registerImageLibrary();
}

OdRxModule* WinGDIModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<WinGDIModule>::createModule(moduleName);
}

OdSmartPtr<OdGsDevice> WinGDIModule::newDeviceObject() {
  using Device = ExGsScreenDevice<ExGsGDIVectorizeDevice>;
  // The GDI device leaves its reference counting pure virtual, so it can only be instantiated
  // through the OdRxObjectImpl wrapper.
  return OdRxObjectImpl<Device, OdGsDevice>::createObject();
}

OdSmartPtr<OdGsViewImpl> WinGDIModule::newViewObject() {
  return OdRxObjectImpl<ExGDIVectorizeView, OdGsViewImpl>::createObject();
}

OdSmartPtr<OdGsDevice> WinGDIModule::newBitmapDeviceObject() {
  return OdRxObjectImpl<ExGsGDIBitmapVectorizeDevice, OdGsDevice>::createObject();
}

OdSmartPtr<OdGsViewImpl> WinGDIModule::newBitmapViewObject() {
  return newViewObject();
}
