#pragma once
// The Direct3D 9 vectorise device: a Direct3D device on the window, made at the first update,
// reset after a resize or a lost device; each update clears the back buffer to the background,
// lets the views draw inside one scene and presents the frame.

#include "display/devices/base/ExGsCompositeClientDevice.h"
#include "display/devices/base/ExGsWin32Device.h"
#include "display/devices/directx/D3dLostStateManager.h"
#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/D3dTextureCache.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "platform/win32/module/WinModule.h"

struct IDirect3D9;
struct IDirect3DDevice9;

class ExGsDirectXDevice : public ExGsCompositeClientDevice<OdGsBaseVectorizeDevice>,
                          public ExGsWin32Device {
public:
  OD_RX_HEAP_OPERATORS()

  // Where blitBackBuffer copies the frame: the device context, the rectangle there and the
  // source point in the back buffer.
  struct BlitTarget {
    HDC dc = nullptr;
    OdInt32 x = 0;
    OdInt32 y = 0;
    OdInt32 width = 0;
    OdInt32 height = 0;
    OdInt32 sourceX = 0;
    OdInt32 sourceY = 0;
  };

  // OdError 254 while the material texture manager's class is not registered.
  ExGsDirectXDevice();
  ~ExGsDirectXDevice() override;

  // One object of two counted bases: its counting wrapper counts for both.
  void addReference() override = 0;
  void releaseReference() override = 0;
  OdInt32 getReferenceCount() const override = 0;
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  // The property dictionary (this device's ExGsWin32Device part).
  OdSmartPtr<OdRxDictionary> properties() override;
  OdRxDictionaryPtr propertyMap() const override;
  // After the window properties: "DiscardBackFaces", "D3DSurface", "LockableBackBuffer",
  // "RegenCoef".
  void fillPropertyMap(OdRxDictionary* map) const override;

  // Creates the device on first use, skips the frame while it is lost and resets it when it can
  // be; then clear, the views inside one scene, and Present unless the regeneration was aborted.
  // DXError for a failed creation or an internal driver error.
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  // The screen stage of a partial update: the invalid rectangles painted with the background (or
  // the whole target cleared), the views, and Present.
  void updateScreen() override;
  // The base's, then the Direct3D device reset to the rectangle's size.
  void onSize(const OdGsDeviceRect& outputRect) override;
  using OdGsBaseVectorizeDevice::onSize;

  // Makes the Direct3D device on the window (or the window of the device context), enlarging a
  // window without width or height to 1. DXError E_POINTER without "Direct3DCreate9".
  void createContext() override;
  // The next update makes the context again.
  void releaseContext() override;

  // The Direct3D device with a reference added; null before the first update.
  IDirect3DDevice9* d3dDevice() const;
  // Copies the back buffer into the target's device context. DXError when the back buffer or its
  // device context cannot be had.
  void blitBackBuffer(const BlitTarget& target);
  // The largest spacing of floats at the device position of the origin around which the views
  // draw; 0 without views.
  double regenCoefficient() const;

  // The "d3d9" library that the module loaded.
  void setD3d9Library(HMODULE library) { m_d3d9Library = library; }
  HMODULE d3d9Library() const { return m_d3d9Library; }
  bool deviceCreated() const { return m_deviceCreated; }
  D3dRenderStateCache& stateCache() { return m_stateCache; }
  D3dLostStateManager& lostStateManager() { return m_lostStateManager; }
  D3dResourceSharingProvider& resourceSharing() { return m_resourceSharing; }
  OdGiMaterialTextureManager* textureManager() const { return m_textureManager.get(); }
  // Textures of backgrounds, materials and images shared by the views.
  D3dTextureCache& textureCache() { return m_textureCache; }
  D3dTextureLocks& textureLocks() { return m_textureLocks; }
  // "EnableMultithread" at the last update.
  bool multithreadCopy() const { return m_multithreadCopy; }
  // The background as 0xAARRGGBB with alpha 255.
  DWORD backgroundD3dColor() const;

  bool discardBackFaces() const { return m_discardBackFaces; }
  void setDiscardBackFaces(bool on) { m_discardBackFaces = on; }
  bool lockableBackBuffer() const { return m_lockableBackBuffer; }
  void setLockableBackBuffer(bool on) { m_lockableBackBuffer = on; }
  // A surface id of the back buffer whose reference goes to the reader (who releases it with
  // lumdex::d3d9::releaseSurfaceHandle); 0 without a device.
  OdInt32 d3dSurface() const;
  // Read-only properties: writes change nothing.
  void setD3dSurface(OdInt32) {}
  double regenCoef() const { return regenCoefficient(); }
  void setRegenCoef(double) {}

protected:
  // "DiscardBackFaces" and "D3DSurface", which the bitmap device has too.
  static void addSurfaceProperties(OdRxDictionary* map);

private:
  void releaseDirect3d();

  bool m_deviceCreated = false;
  bool m_discardBackFaces = false;
  bool m_lockableBackBuffer = false;
  IDirect3D9* m_direct3d = nullptr;
  IDirect3DDevice9* m_d3dDevice = nullptr;
  D3dRenderStateCache m_stateCache;
  HMODULE m_d3d9Library = nullptr;
  D3dLostStateManager m_lostStateManager;
  OdGiMaterialTextureManagerPtr m_textureManager;
  D3dResourceSharingProvider m_resourceSharing;
  bool m_multithreadCopy = false;
  D3dTextureCache m_textureCache;
  D3dTextureLocks m_textureLocks;
};
