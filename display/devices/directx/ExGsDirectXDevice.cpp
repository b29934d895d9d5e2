/*
 * Owns the Direct3D 9 objects of a window and runs each frame on them. An update first asks for
 * the cooperative level, then creates the device, resets it or skips the frame; after that it
 * clears, draws the views inside a scene and presents. When partial updates are supported,
 * clearing and presenting are left to updateScreen, which repaints only the invalid rectangles.
 * Device loss ties the members together: the state cache, the lost state manager and the shared
 * resources all refer to the current device, so they must be detached before it is released and
 * attached again after a new one is made.
 */
#include "display/devices/directx/ExGsDirectXDevice.h"

#include "display/devices/directx/D3dFloatResolution.h"
#include "display/devices/directx/DXError.h"
#include "display/devices/directx/ExGsDirectXView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "platform/d3d9/WinD3d9.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "runtime/objects/OdRxPropDesc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// These lines yield the _..._PropDesc classes that fillPropertyMap and addSurfaceProperties
// register below.
OD_DEVICE_PROP_DESC(DiscardBackFaces, ExGsDirectXDevice, Bool, discardBackFaces,
                    setDiscardBackFaces);
OD_DEVICE_PROP_DESC(D3DSurface, ExGsDirectXDevice, Int32, d3dSurface, setD3dSurface);
OD_DEVICE_PROP_DESC(LockableBackBuffer, ExGsDirectXDevice, Bool, lockableBackBuffer,
                    setLockableBackBuffer);
OD_DEVICE_PROP_DESC(RegenCoef, ExGsDirectXDevice, Double, regenCoef, setRegenCoef);

using CreateProc = IDirect3D9* (*)(UINT);

// The layout is fixed by D3DFVF_XYZ | D3DFVF_DIFFUSE in updateScreen: three floats for the
// position, then the colour, 16 bytes without padding. Reordering the fields would make Direct3D
// misread the vertices.
struct ClipVertex {
  float x, y, z;
  D3DCOLOR color;
};
static_assert(sizeof(ClipVertex) == 16);

} // namespace

ExGsDirectXDevice::ExGsDirectXDevice() {
  setFlags(kSortRenderTypes | kModelFlag3 | kModelFlag6 | kDisplayDevice, true);
  m_textureManager = OdGiMaterialTextureManager::createObject();
  // The manager keeps a pointer to this member, so the destructor removes the entry again.
  m_lostStateManager.addEntry(&m_resourceSharing);
}

ExGsDirectXDevice::~ExGsDirectXDevice() {
  // The textures go while the Direct3D device still exists; releaseDirect3d at the end drops this
  // object's reference to it.
  if (m_deviceCreated && m_textureManager)
    m_textureManager->clear();
  m_deviceCreated = false;
  m_lostStateManager.removeEntry(&m_resourceSharing);
  m_textureCache.clear();
  // The sharing provider drops its copies in its own destructor, before the manager and the
  // device go: members are destroyed in reverse order.
  m_stateCache.device = nullptr;
  releaseDirect3d();
}

void ExGsDirectXDevice::releaseDirect3d() {
  // The manager lets go of the device first, then the shared copies and the bound textures, and
  // only then is the device released. The IDirect3D9 object that made it goes last. Both pointers
  // are nulled, so a second call releases nothing twice.
  m_lostStateManager.setDevice(nullptr);
  if (m_d3dDevice) {
    // The shared copies live on this device.
    m_resourceSharing.detach(m_lostStateManager);
    // Bound textures hold the device.
    m_d3dDevice->SetTexture(0, nullptr);
    m_d3dDevice->SetTexture(1, nullptr);
    m_d3dDevice->Release();
    m_d3dDevice = nullptr;
  }
  if (m_direct3d) {
    m_direct3d->Release();
    m_direct3d = nullptr;
  }
}

OdRxObjectPtr ExGsDirectXDevice::queryProtocol(const OdRxClass* protocolClass) const {
  // Both bases can answer; the vectorise device takes precedence and the window device is asked
  // only when it finds nothing.
  if (OdRxObjectPtr found = OdGsBaseVectorizeDevice::queryProtocol(protocolClass))
    return found;
  return ExGsWin32Device::queryProtocol(protocolClass);
}

OdRxClass* ExGsDirectXDevice::getRxClass() const {
  return OdGsBaseVectorizeDevice::getRxClass();
}

OdSmartPtr<OdRxDictionary> ExGsDirectXDevice::properties() {
  // The cast picks the window device's part as the dictionary, so a property descriptor gets a
  // pointer to that part and must cast back through ExGsWin32Device.
  return OdSmartPtr<OdRxDictionary>(static_cast<ExGsWin32Device*>(this));
}

OdRxDictionaryPtr ExGsDirectXDevice::propertyMap() const {
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void ExGsDirectXDevice::fillPropertyMap(OdRxDictionary* map) const {
  ExGsWin32Device::fillPropertyMap(map);
  addSurfaceProperties(map);
  odrxAddProperty<_LockableBackBuffer_PropDesc>(map);
  odrxAddProperty<_RegenCoef_PropDesc>(map);
}

void ExGsDirectXDevice::addSurfaceProperties(OdRxDictionary* map) {
  odrxAddProperty<_DiscardBackFaces_PropDesc>(map);
  odrxAddProperty<_D3DSurface_PropDesc>(map);
}

DWORD ExGsDirectXDevice::backgroundD3dColor() const {
  // The background has red in its low byte, whereas Direct3D wants it above green and blue, so the
  // two ends swap: 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF and becomes 0xFF4080FF.
  const OdUInt32 color = getBackgroundColor();
  const DWORD red = color & 0xFF;
  const DWORD green = (color >> 8) & 0xFF;
  const DWORD blue = (color >> 16) & 0xFF;
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

IDirect3DDevice9* ExGsDirectXDevice::d3dDevice() const {
  if (m_d3dDevice)
    m_d3dDevice->AddRef();
  return m_d3dDevice;
}

OdInt32 ExGsDirectXDevice::d3dSurface() const {
  if (!m_d3dDevice)
    return 0;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(m_d3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) || !surface)
    return 0;
  // The id holds the reader's reference.
  const std::uint32_t id = lumdex::d3d9::surfaceHandle(surface);
  surface->Release();
  return static_cast<OdInt32>(id);
}

void ExGsDirectXDevice::createContext() {
  auto create = reinterpret_cast<CreateProc>(reinterpret_cast<void (*)()>(
      m_d3d9Library ? GetProcAddress(m_d3d9Library, "Direct3DCreate9") : nullptr));
  // A library that was not set and a missing export both leave a null pointer here and end in the
  // same DXError. The old object is released only after a new one has been obtained, so a failure
  // leaves m_direct3d as it was.
  IDirect3D9* direct3d = create ? create(D3D_SDK_VERSION) : nullptr;
  if (!direct3d)
    throw DXError(false, E_POINTER);
  if (m_direct3d)
    m_direct3d->Release();
  m_direct3d = direct3d;

  D3DDISPLAYMODE mode{};
  HRESULT hr = m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (FAILED(hr))
    throw DXError(true, hr);
  // The back buffer size stays 0, which for a windowed device means the client area of the window.
  // The format follows the desktop's current mode.
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferFormat = mode.Format;
  parameters.BackBufferCount = 1;
  // This swap effect allows just one back buffer and leaves its contents intact after Present.
  parameters.SwapEffect = D3DSWAPEFFECT_COPY;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.Flags = m_lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

  HWND window = m_window ? m_window : WindowFromDC(m_windowDC);
  RECT rect{};
  if (window && GetWindowRect(window, &rect)) {
    LONG width = rect.right - rect.left;
    LONG height = rect.bottom - rect.top;
    if (width < 1 || height < 1) {
      // Only a zero side is raised, so 0 by 300 becomes 1 by 300. The back buffer takes its size
      // from the window, hence the correction before CreateDevice. SWP_NOMOVE makes the two zero
      // coordinates irrelevant.
      width = width == 0 ? 1 : width;
      height = height == 0 ? 1 : height;
      SetWindowPos(window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
  }

  // Without D3DCREATE_FPU_PRESERVE Direct3D may switch the calling thread's floating-point unit to
  // single precision and degrade the double geometry of the rest of the program. The
  // multithreading flag is fixed at creation; switching the option later does not change an
  // existing device.
  const DWORD common =
      D3DCREATE_FPU_PRESERVE | (multithreadEnabled() ? D3DCREATE_MULTITHREADED : 0);
  if (m_d3dDevice) {
    m_resourceSharing.detach(m_lostStateManager);
    m_d3dDevice->Release();
    m_d3dDevice = nullptr;
  }
  // CreateDevice may write into the parameters it is given, so each attempt starts from a fresh
  // copy. Hardware vertex processing is tried first and software processing is the fallback.
  D3DPRESENT_PARAMETERS tried = parameters;
  hr = m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                common | D3DCREATE_HARDWARE_VERTEXPROCESSING, &tried, &m_d3dDevice);
  if (FAILED(hr)) {
    tried = parameters;
    hr = m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                  common | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &tried,
                                  &m_d3dDevice);
    if (FAILED(hr)) {
      m_d3dDevice = nullptr;
      throw DXError(true, hr);
    }
  }

  // The cache and the manager must refer to the new device before the first setRenderState below,
  // because these calls go through the cache.
  m_stateCache.device = m_d3dDevice;
  m_stateCache.reload();
  m_lostStateManager.setDevice(m_d3dDevice);
  m_stateCache.lostStateManager = &m_lostStateManager;
  m_lostStateManager.setEnabled(true);
  m_stateCache.setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_stateCache.setRenderState(D3DRS_LIGHTING, FALSE);
  m_stateCache.setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  // Set only at the very end: if anything above throws during an update, the flag is still false
  // and the next update tries the creation again.
  m_deviceCreated = true;
}

void ExGsDirectXDevice::releaseContext() {
  // Material textures were made on the device that goes.
  if (m_textureManager)
    m_textureManager->clear();
  // Only the flag falls here. The Direct3D device itself lives on, and d3dDevice() still returns
  // it, until createContext replaces it or the destructor releases it.
  m_deviceCreated = false;
  ExGsWin32Device::releaseContext();
}

void ExGsDirectXDevice::update(OdGsDeviceRect* updatedRect) {
  setFlags(kModelFlag6, blocksCache());
  // Read once per update, so multithreadCopy() and the kMtRegen option agree for the whole frame
  // even if the setting changes meanwhile.
  m_multithreadCopy = multithreadEnabled();
  setOptions(kMtRegen, m_multithreadCopy);
  if (!m_deviceCreated) {
    createContext();
  } else {
    const HRESULT level = m_d3dDevice->TestCooperativeLevel();
    if (level == D3DERR_DRIVERINTERNALERROR)
      throw DXError(false, level);
    // A lost device can be neither drawn on nor reset yet, so the frame is dropped without an
    // error and a later update asks again.
    if (level == D3DERR_DEVICELOST)
      return;
    // The device can be reset now. onSize does it with the unchanged rectangle and also restores
    // the lost resources, after which this frame is drawn as usual.
    if (level == D3DERR_DEVICENOTRESET)
      onSize(outputRect());
  }
  const bool partial = supportPartialUpdate();
  if (!partial) {
    setDoubleBufferEnabled(true);
    m_d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, backgroundD3dColor(), 1.0f, 0);
    m_d3dDevice->BeginScene();
  }
  ExGsCompositeClientDevice<OdGsBaseVectorizeDevice>::update(updatedRect);
  if (partial)
    return;
  m_d3dDevice->EndScene();
  // After an aborted regeneration the half-drawn back buffer is not shown, so the window keeps its
  // former picture.
  if (!regenAborted())
    m_d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void ExGsDirectXDevice::onSize(const OdGsDeviceRect& outputRect) {
  // The base learns the new size even when there is no device yet; createContext later takes the
  // size from the window instead.
  OdGsBaseVectorizeDevice::onSize(outputRect);
  if (!m_deviceCreated)
    return;
  HRESULT level = m_d3dDevice->TestCooperativeLevel();
  if (level == D3DERR_DRIVERINTERNALERROR)
    throw DXError(false, level);
  if (level == D3DERR_DEVICELOST)
    return;
  D3DDISPLAYMODE mode{};
  const HRESULT hr = m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (FAILED(hr))
    throw DXError(true, hr);
  D3DPRESENT_PARAMETERS parameters{};
  // The corners of the rectangle may come in either order: from (0, 600) to (800, 0) still gives
  // 800 by 600.
  parameters.BackBufferWidth = static_cast<UINT>(std::abs(outputRect.x1 - outputRect.x0));
  parameters.BackBufferHeight = static_cast<UINT>(std::abs(outputRect.y1 - outputRect.y0));
  parameters.BackBufferFormat = mode.Format;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.Flags = m_lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  // If the device is lost again during the reset, the level changes too, and the restoration at
  // the end is skipped.
  if (m_d3dDevice->Reset(&parameters) == D3DERR_DEVICELOST)
    level = D3DERR_DEVICELOST;
  // A reset puts the render states back to Direct3D's defaults, where culling is on, so the cache
  // is reloaded and culling is switched off again.
  m_stateCache.reload();
  m_stateCache.setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Restores only after a real loss. On a plain resize the level was fine beforehand and nothing
  // is restored.
  if (level == D3DERR_DEVICENOTRESET)
    m_lostStateManager.restoreAll();
}

void ExGsDirectXDevice::updateScreen() {
  if (!m_d3dDevice)
    return;
  // When everything is still valid the drawing is skipped, and the back buffer is simply presented
  // again below.
  if (!isValid()) {
    setDoubleBufferEnabled(true);
    m_d3dDevice->BeginScene();
    const RectArray& invalid = invalidRects();
    if (!invalid.isEmpty()) {
      // The output rectangle onto the clip square. Device y grows downwards and the clip
      // square's upwards: (x, y) → (2(x − x0)/w − 1, 1 − 2(y − y0)/h), the corner (x0, y0 + h)
      // at (−1, −1).
      const OdGsDeviceRect& out = outputRect();
      const double x0 = std::min(out.x0, out.x1);
      const double y0 = std::min(out.y0, out.y1);
      // At least 1, so that an empty output rectangle does not lead to a division by zero in
      // corner.
      const double w = std::max(1, std::abs(out.x1 - out.x0));
      const double h = std::max(1, std::abs(out.y1 - out.y0));
      D3DMATRIX identity{};
      for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
      for (D3DTRANSFORMSTATETYPE state : {D3DTS_PROJECTION, D3DTS_WORLD}) {
        const HRESULT hr = m_d3dDevice->SetTransform(state, &identity);
        if (FAILED(hr))
          throw DXError(true, hr);
      }
      // The background has to replace whatever is there: no depth or stencil test may reject it,
      // and blending with factors one and zero writes the source colour alone.
      m_stateCache.setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
      m_stateCache.setRenderState(D3DRS_STENCILENABLE, FALSE);
      m_stateCache.setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      m_stateCache.setRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      // Lighting would compute a colour instead of taking the one in the vertices. The current
      // value is read from the device and put back after the rectangles, before the views draw.
      DWORD lighting = FALSE;
      m_d3dDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
      m_stateCache.setRenderState(D3DRS_LIGHTING, FALSE);
      m_stateCache.setTexture(0, nullptr);
      m_stateCache.setFvf(D3DFVF_XYZ | D3DFVF_DIFFUSE);
      const DWORD color = backgroundD3dColor();
      // For an output of 800 by 600 at the origin, the point (200, 150) gives 2 · 200 / 800 − 1 =
      // −0.5 and 1 − 2 · 150 / 600 = 0.5.
      auto corner = [&](double x, double y) {
        return ClipVertex{static_cast<float>(2.0 * (x - x0) / w - 1.0),
                          static_cast<float>(1.0 - 2.0 * (y - y0) / h), 1.0f, color};
      };
      for (const OdGsDeviceRect& rect : invalid) {
        const double minX = std::min(rect.x0, rect.x1);
        const double minY = std::min(rect.y0, rect.y1);
        const double maxX = std::max(rect.x0, rect.x1);
        const double maxY = std::max(rect.y0, rect.y1);
        // Four corners in order around the rectangle give two triangles, 0-1-2 and 0-2-3, which
        // share the diagonal from the first corner to the third.
        const ClipVertex fan[] = {corner(minX, minY), corner(minX, maxY), corner(maxX, maxY),
                                  corner(maxX, minY)};
        m_d3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ClipVertex));
      }
      m_stateCache.setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      m_stateCache.setRenderState(D3DRS_LIGHTING, lighting);
    } else {
      // Without invalid rectangles the extent to repaint is not known, so the whole target is
      // cleared.
      m_d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, backgroundD3dColor(), 1.0f, 0);
    }
    OdGsBaseVectorizeDevice::updateScreen();
    m_d3dDevice->EndScene();
  }
  if (!regenAborted())
    m_d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void ExGsDirectXDevice::blitBackBuffer(const BlitTarget& target) {
  if (!m_d3dDevice)
    throw DXError(false, E_POINTER);
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = m_d3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
  if (FAILED(hr))
    throw DXError(true, hr);
  HDC source = nullptr;
  // Direct3D 9 hands out a device context for a back buffer only if it was created lockable, so
  // setLockableBackBuffer(true) must precede the creation or reset of the device.
  hr = surface->GetDC(&source);
  if (FAILED(hr)) {
    surface->Release();
    throw DXError(true, hr);
  }
  // Copies pixel for pixel without scaling; width and height apply to source and target alike.
  BitBlt(target.dc, target.x, target.y, target.width, target.height, source, target.sourceX,
         target.sourceY, SRCCOPY);
  // The context belongs to the surface and keeps it locked, so it is returned before the surface
  // is released.
  surface->ReleaseDC(source);
  surface->Release();
}

double ExGsDirectXDevice::regenCoefficient() const {
  double largest = 0.0;
  auto* self = const_cast<ExGsDirectXDevice*>(this);
  for (OdInt32 i = 0; i < self->numViews(); ++i) {
    const auto* view = dynamic_cast<const OdGsViewImpl*>(self->viewAt(i));
    // Views of another kind have no such matrix and do not count.
    if (!view)
      continue;
    // The device position of the origin the view draws around (the translation column): the
    // world matrix a Direct3D view gave Direct3D at its last frame.
    OdGeMatrix3d toScreen = view->eyeToScreenMatrix();
    // The eye transform stands on the right and so applies first: the product takes the view's own
    // origin through eye space to the device.
    if (const auto* direct = dynamic_cast<const ExGsDirectXView*>(view))
      toScreen = toScreen * direct->eyeTransform();
    for (unsigned row = 0; row < 3; ++row)
      largest = std::max(largest, floatResolution(toScreen(row, 3)));
  }
  return largest;
}
