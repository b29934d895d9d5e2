/*
 * Brings the Direct3D 9 display module up and down and makes its devices and views. initApp()
 * acquires the library handle, a chunk allocator reference and four class registrations, noting in
 * members what it obtained; uninitApp() gives back just what those members record. The device
 * factories pass the library handle on, so they depend on initApp() having run first.
 */
#include "display/devices/directx/WinDirectXModule.h"

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "display/devices/directx/ExGsDirectXBitmapDevice.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "display/devices/directx/ExGsDirectXView.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "platform/d3d9/WinD3d9.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

namespace {

// True means this call did the registration and the caller owes an rxUninit(). A class that
// already has a descriptor gives false and is left alone.
template <class Class>
bool registerOnce() {
  if (Class::classDescriptor())
    return false;
  Class::rxInit();
  return true;
}

} // namespace

void WinDirectXModule::initApp() {
  OdGsBaseModule::initApp();
  lumdex::d3d9::registerLibrary();
  m_d3d9Library = LoadLibraryW(u"d3d9");
  // Guards the reference count: a repeated start takes no second reference, matching the single
  // release in uninitApp().
  if (!m_allocatorHeld) {
    odgiReferenceChunkAllocator(1, true);
    m_allocatorHeld = true;
  }
  // The old flag is or-ed in because a second start gets false from registerOnce(); without it the
  // flag would be lost and uninitApp() would leave the class registered.
  m_registeredGeometry = registerOnce<ExGiDirectXGeometry>() || m_registeredGeometry;
  m_registeredMetafile = registerOnce<ExGiDirectXMetafile>() || m_registeredMetafile;
  m_registeredMaterialEntry = registerOnce<ExD3dMaterialCacheEntry>() || m_registeredMaterialEntry;
  m_registeredTextureData = registerOnce<ExGiD3dMaterialTextureData>() || m_registeredTextureData;
}

void WinDirectXModule::uninitApp() {
  if (m_d3d9Library) {
    FreeLibrary(m_d3d9Library);
    m_d3d9Library = nullptr;
  }
  if (m_registeredTextureData) {
    ExGiD3dMaterialTextureData::rxUninit();
    m_registeredTextureData = false;
  }
  if (m_registeredMaterialEntry) {
    ExD3dMaterialCacheEntry::rxUninit();
    m_registeredMaterialEntry = false;
  }
  if (m_registeredMetafile) {
    ExGiDirectXMetafile::rxUninit();
    m_registeredMetafile = false;
  }
  if (m_registeredGeometry) {
    ExGiDirectXGeometry::rxUninit();
    m_registeredGeometry = false;
  }
  if (m_allocatorHeld) {
    odgiReferenceChunkAllocator(1, false);
    m_allocatorHeld = false;
  }
  OdGsBaseModule::uninitApp();
}

OdRxModule* WinDirectXModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<WinDirectXModule>::createModule(moduleName);
}

OdSmartPtr<OdGsDevice> WinDirectXModule::newDeviceObject() {
  using Device = ExGsScreenDevice<ExGsDirectXDevice>;
  OdSmartPtr<OdGsDevice> device = OdRxObjectImpl<Device, OdGsDevice>::createObject();
  auto* direct = dynamic_cast<ExGsDirectXDevice*>(device.get());
  // The setter belongs to ExGsDirectXDevice, not to the returned base type, hence the cast. The
  // handle passed on may be null, as initApp() does not check the load.
  if (!direct)
    throw OdError(eNotThatKindOfClass);
  direct->setD3d9Library(m_d3d9Library);
  return device;
}

OdSmartPtr<OdGsViewImpl> WinDirectXModule::newViewObject() {
  return OdRxObjectImpl<ExGsDirectXView, OdGsViewImpl>::createObject();
}

OdSmartPtr<OdGsDevice> WinDirectXModule::newBitmapDeviceObject() {
  OdSmartPtr<OdGsDevice> device =
      OdRxObjectImpl<ExGsDirectXBitmapDevice, OdGsDevice>::createObject();
  auto* direct = dynamic_cast<ExGsDirectXDevice*>(device.get());
  if (!direct)
    throw OdError(eNotThatKindOfClass);
  direct->setD3d9Library(m_d3d9Library);
  return device;
}

OdSmartPtr<OdGsViewImpl> WinDirectXModule::newBitmapViewObject() {
  // Bitmap devices draw through the same view class as screen devices.
  return newViewObject();
}
