/*
 * Implements the Direct3D 9 fixed-function interfaces over an OpenGL context and GDI. Direct3D
 * checks the presentation parameters, creates a GlContext and hands it to a Device, which records
 * render state in m_state and passes it to GL when DrawPrimitiveUP runs. Device methods that touch
 * GL take the lock, make the context current and release it before returning. Texture and
 * BackBuffer hold a reference on their Device and reach the context through it. The atomics below
 * are process-wide test knobs, set by the functions near the end; device loss is one of them and
 * is tracked by comparing epochs.
 */
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"
#include "platform/d3d9/internal/FixedFunction.h"
#include "platform/d3d9/internal/GlContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/module/WinModule.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

const IID IID_IDirect3D9 = {
    0x81BDCBCA, 0x64D4, 0x426D, {0xAE, 0x8D, 0xAD, 0x01, 0x47, 0xF4, 0x27, 0x5C}};
const IID IID_IDirect3DDevice9 = {
    0xD0223B96, 0xBF7A, 0x43FD, {0x92, 0xBD, 0xA4, 0x3B, 0x0D, 0x82, 0xB9, 0xEB}};
const IID IID_IDirect3DResource9 = {
    0x05EEC05D, 0x8F7D, 0x4362, {0xB9, 0x99, 0xD1, 0xBA, 0xF3, 0x57, 0xC7, 0x04}};
const IID IID_IDirect3DBaseTexture9 = {
    0x580CA87E, 0x1D3C, 0x4D54, {0x99, 0x1D, 0xB7, 0xD3, 0xE3, 0xC2, 0x98, 0xCE}};
const IID IID_IDirect3DTexture9 = {
    0x85C31227, 0x3DE5, 0x4F00, {0x9B, 0x3A, 0xF1, 0x1A, 0xC3, 0x8C, 0x18, 0xB5}};
const IID IID_IDirect3DSurface9 = {
    0x0CFBAF3A, 0x9FF6, 0x429A, {0x99, 0xB3, 0xA2, 0x79, 0x6A, 0xF8, 0xB8, 0x9B}};

namespace {

namespace internal = lumdex::d3d9::internal;
using lumdex::d3d9::internal::FixedFunctionState;
using lumdex::d3d9::internal::GlContext;

// Test hooks.
std::atomic<bool> g_refuseHardware{false};
// Stays true from loseDevices() until resetTestHooks(), even once devices have been reset; which
// device is lost follows from g_lossEpoch.
std::atomic<bool> g_lossActive{false};
std::atomic<bool> g_restored{true};
// Counts the losses. A device remembers the value at its creation or last Reset, so devices can
// leave the same loss at different times.
std::atomic<unsigned> g_lossEpoch{0};
std::atomic<unsigned> g_maxTextureSize{0};
// Read at each LockRect for the back buffer but once, at construction, for a texture, so a change
// does not reach existing textures.
std::atomic<unsigned> g_extraPitch{0};
// One-shot: the exchange(false) that reads the flag also clears it, so one request fails one call.
// g_failLockRect works the same way.
std::atomic<bool> g_failCreateTexture{false};
std::atomic<bool> g_failLockRect{false};
std::atomic<unsigned> g_presentedFrames{0};

// On failure width and height are left untouched. Success can still bring a zero size, as for a
// minimised window, so callers check for that themselves.
bool windowClientSize(HWND window, int& width, int& height) {
  RECT rect{};
  if (!window || !GetClientRect(window, &rect))
    return false;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  return true;
}

// A 32-bit bottom-up DIB section of the frame's pixels, selected into a memory DC.
struct FrameDib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;

  // Needs the context current, because it reads pixels from GL. A false return can leave a bitmap
  // without a DC, so callers run destroy() in that case too.
  bool create(GlContext& context) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = context.width();
    info.bmiHeader.biHeight = context.height(); // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
      return false;
    // A 32-bit row is width * 4 bytes, already the multiple of four a DIB row needs, so both
    // buffers share one pitch: 641 pixels give 2564 bytes.
    const int pitch = context.width() * 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(pitch) * context.height());
    context.readPixels(rows.data(), pitch);
    auto* out = static_cast<std::uint8_t*>(bits);
    // The rows read are top first while the DIB stores its bottom row first, so they swap ends: at
    // a height of 480, row 0 lands at row 479.
    for (int y = 0; y < context.height(); ++y)
      std::memcpy(out + static_cast<std::size_t>(context.height() - 1 - y) * pitch,
                  rows.data() + static_cast<std::size_t>(y) * pitch, pitch);
    dc = CreateCompatibleDC(nullptr);
    if (!dc)
      return false;
    previous = SelectObject(dc, bitmap);
    return true;
  }

  // Copes with a half-built object and with repeated calls, since both handles are tested and then
  // cleared. The DC's earlier bitmap is selected back first because GDI does not delete a bitmap
  // that is still selected into a DC.
  void destroy() {
    if (dc) {
      SelectObject(dc, previous);
      DeleteDC(dc);
    }
    if (bitmap)
      DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
  }
};

class Device;

// GetBackBuffer makes a new one per call, so the lock flag and the DC belong to this object and
// not to the device. LockRect and GetDC both hand out a copy of the frame taken at the moment of
// the call.
class BackBuffer final : public lumdex::com::RefCounted<IDirect3DSurface9> {
public:
  explicit BackBuffer(Device* device);
  ~BackBuffer() override;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDirect3DResource9, &IID_IDirect3DSurface9}, object);
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  HRESULT GetDC(HDC* hdc) override;
  HRESULT ReleaseDC(HDC hdc) override;

private:
  Device* m_device;
  // Backs the pBits pointer given out by LockRect, so it must keep its storage until UnlockRect.
  std::vector<std::uint8_t> m_locked;
  bool m_isLocked = false;
  FrameDib m_dib;
};

// A one-level texture with a copy in system memory. Callers fill m_texels between LockRect and
// UnlockRect, and the unlock sends the level to a GL texture that is created at the first upload.
class Texture final : public lumdex::com::RefCounted<IDirect3DTexture9> {
public:
  Texture(Device* device, UINT width, UINT height);
  ~Texture() override;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid,
                  {&IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9},
                  object);
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level != 0 || !desc)
      return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Type = D3DRTYPE_TEXTURE;
    desc->Pool = D3DPOOL_MANAGED;
    desc->Width = m_width;
    desc->Height = m_height;
    return S_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    // The hook stands last in the chain, so a call refused for one of the earlier reasons does not
    // use it up.
    if (level != 0 || !locked || m_locked || g_failLockRect.exchange(false))
      return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(m_width) ||
          rect->bottom > static_cast<LONG>(m_height) || rect->left >= rect->right ||
          rect->top >= rect->bottom)
        return D3DERR_INVALIDCALL;
      // With 64 texels a row and no extra pitch, left 3 and top 2 give 2 * 256 + 3 * 4 = 524
      // bytes.
      offset =
          static_cast<std::size_t>(rect->top) * m_pitch + static_cast<std::size_t>(rect->left) * 4;
    }
    locked->Pitch = static_cast<INT>(m_pitch);
    locked->pBits = m_texels.data() + offset;
    m_locked = true;
    // Kept for UnlockRect, which skips the upload after a read-only lock.
    m_readOnly = (flags & D3DLOCK_READONLY) != 0;
    return S_OK;
  }
  HRESULT UnlockRect(UINT level) override;

  // The GL texture of the current context, uploaded when written; 0 before any upload.
  unsigned name() const { return m_name; }

private:
  Device* m_device;
  UINT m_width;
  UINT m_height;
  // Declared before m_texels because the constructor sizes that vector from it, and members are
  // initialised in declaration order.
  std::size_t m_pitch;
  // The managed copy, rows `m_pitch` apart.
  std::vector<std::uint8_t> m_texels;
  bool m_locked = false;
  bool m_readOnly = false;
  unsigned m_name = 0;
};

// Owns the GL context and the fixed-function state. The state setters only record values, so they
// need no current context. The destructor is private, which leaves Release() as the way for
// callers to end its life.
class Device final : public lumdex::com::RefCounted<IDirect3DDevice9> {
public:
  // Every call takes the device's lock, so D3DCREATE_MULTITHREADED needs nothing more.
  Device(std::unique_ptr<GlContext> context, HWND window, bool depthBuffer)
      : m_context(std::move(context)), m_window(window), m_depthBuffer(depthBuffer),
        m_resetEpoch(g_lossEpoch.load()) {
    m_state.reset(m_depthBuffer);
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDirect3DDevice9}, object);
  }

  // A lost device answers D3DERR_DEVICELOST while the loss lasts and D3DERR_DEVICENOTRESET after
  // restoreDevices(), the cue that Reset is no longer refused because of the loss.
  HRESULT TestCooperativeLevel() override {
    std::lock_guard lock(m_mutex);
    if (!lost())
      return S_OK;
    return g_restored ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
  }

  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    if (!caps)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->MaxTextureWidth = maxTextureSize();
    caps->MaxTextureHeight = maxTextureSize();
    caps->MaxActiveLights = 8;
    caps->MaxSimultaneousTextures = 2;
    caps->MaxTextureBlendStages = 2;
    return S_OK;
  }

  // The steps that can fail come first: until the resize succeeds, the window, state, bound
  // textures and epoch stay as they were, so a lost device remains lost. A null hDeviceWindow
  // keeps the present window.
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
    if (!parameters)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    if (lost() && !g_restored)
      return D3DERR_DEVICELOST;
    int width = 0;
    int height = 0;
    if (!backBufferSize(*parameters, m_window, width, height))
      return D3DERR_INVALIDCALL;
    if (!m_context->makeCurrent())
      return D3DERR_DRIVERINTERNALERROR;
    const bool sized = m_context->resize(width, height);
    m_context->release();
    if (!sized)
      return D3DERR_OUTOFVIDEOMEMORY;
    if (parameters->hDeviceWindow)
      m_window = parameters->hDeviceWindow;
    // Only the device and its managed resources outlive a reset.
    m_depthBuffer = parameters->EnableAutoDepthStencil != FALSE;
    m_state.reset(m_depthBuffer);
    // Destroying a texture here re-enters withContext(), which takes m_mutex a second time and
    // makes the context current itself; the context was released above.
    releaseTextures();
    m_inScene = false;
    // Matching the current epoch is what ends the loss for this device.
    m_resetEpoch = g_lossEpoch.load();
    return S_OK;
  }

  // Reads the GL frame into a DIB and blits it unscaled to the origin of the window's client area.
  // The override window applies to this call alone and does not replace m_window.
  HRESULT Present(const RECT*, const RECT*, HWND overrideWindow, const void*) override {
    std::lock_guard lock(m_mutex);
    if (lost())
      return D3DERR_DEVICELOST;
    const HWND window = overrideWindow ? overrideWindow : m_window;
    if (!window)
      return D3DERR_INVALIDCALL;
    FrameDib dib;
    if (!m_context->makeCurrent())
      return D3DERR_DRIVERINTERNALERROR;
    const bool read = dib.create(*m_context);
    m_context->release();
    HRESULT hr = read ? S_OK : E_OUTOFMEMORY;
    if (read) {
      const HDC target = ::GetDC(window);
      // Only a blit that succeeds counts as a presented frame.
      if (!target ||
          !BitBlt(target, 0, 0, m_context->width(), m_context->height(), dib.dc, 0, 0, SRCCOPY))
        hr = D3DERR_INVALIDCALL;
      else
        ++g_presentedFrames;
      if (target)
        ::ReleaseDC(window, target);
    }
    dib.destroy();
    return hr;
  }

  // There is one swap chain with one buffer, so index 0 of chain 0 is the sole valid request. The
  // surface takes its own reference on the device and keeps it alive.
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override {
    if (!surface)
      return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
      return D3DERR_INVALIDCALL;
    *surface = new BackBuffer(this);
    return S_OK;
  }

  HRESULT BeginScene() override {
    std::lock_guard lock(m_mutex);
    if (lost())
      return D3DERR_DEVICELOST;
    if (m_inScene)
      return D3DERR_INVALIDCALL;
    m_inScene = true;
    return S_OK;
  }

  // Does not ask about loss, so a scene begun before a loss can still be closed.
  HRESULT EndScene() override {
    std::lock_guard lock(m_mutex);
    if (!m_inScene)
      return D3DERR_INVALIDCALL;
    m_inScene = false;
    return S_OK;
  }

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    // Refuses a rectangle count without rectangles and any flag bit outside the three known ones.
    if ((count > 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    if (lost())
      return D3DERR_DEVICELOST;
    if (!m_context->makeCurrent())
      return D3DERR_DRIVERINTERNALERROR;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
      // D3DCOLOR is packed as ARGB: 0xFF336699 becomes red 0.2, green 0.4, blue 0.6 and alpha 1.0.
      glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                   (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
      // glClear obeys the write masks, so each buffer to be cleared has its mask opened first; a
      // closed mask would leave that buffer unchanged.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      glClearDepth(std::clamp(z, 0.0f, 1.0f));
      glDepthMask(GL_TRUE);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
      glClearStencil(static_cast<GLint>(stencil & 0xFF));
      glStencilMask(0xFF);
      mask |= GL_STENCIL_BUFFER_BIT;
    }
    const int height = m_context->height();
    if (count == 0) {
      // The scissor test limits glClear as well, so a full clear has to switch it off.
      glDisable(GL_SCISSOR_TEST);
      glClear(mask);
    } else {
      glEnable(GL_SCISSOR_TEST);
      for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        // Clipped to the buffer first, then flipped: with 480 rows, y from 10 to 50 becomes a
        // scissor box starting at GL row 430 and 40 rows high. Rectangles that end up empty or
        // reversed are skipped, as glScissor rejects negative sizes.
        const LONG x1 = std::max<LONG>(r.x1, 0);
        const LONG y1 = std::max<LONG>(r.y1, 0);
        const LONG x2 = std::min<LONG>(r.x2, m_context->width());
        const LONG y2 = std::min<LONG>(r.y2, height);
        if (x2 <= x1 || y2 <= y1)
          continue;
        // Row 0 of the back buffer is its top row; GL's is the bottom one.
        glScissor(x1, height - y2, x2 - x1, y2 - y1);
        glClear(mask);
      }
      glDisable(GL_SCISSOR_TEST);
    }
    m_context->release();
    return S_OK;
  }

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    std::lock_guard lock(m_mutex);
    // Points into m_state, or is null for a state that is not served, so it is used only while the
    // lock is held.
    D3DMATRIX* target = m_state.transform(state);
    if (!target || !matrix)
      return D3DERR_INVALIDCALL;
    *target = *matrix;
    return S_OK;
  }

  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    std::lock_guard lock(m_mutex);
    const D3DMATRIX* source = m_state.transform(state);
    if (!source || !matrix)
      return D3DERR_INVALIDCALL;
    *matrix = *source;
    return S_OK;
  }

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    // Guards the array as well as the API, because the state value is used directly as an index
    // below.
    if (!FixedFunctionState::servesRenderState(state))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.renderStates[state] = value;
    return S_OK;
  }

  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    if (!value || !FixedFunctionState::servesRenderState(state))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    *value = m_state.renderStates[state];
    return S_OK;
  }

  HRESULT SetFVF(DWORD format) override {
    // Format 0 is accepted as no format. Any other must have a nonzero vertex size, which
    // DrawPrimitiveUP later compares with the stride.
    if (format != 0 && internal::vertexSize(format) == 0)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.fvf = format;
    return S_OK;
  }

  HRESULT GetFVF(DWORD* format) override {
    if (!format)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    *format = m_state.fvf;
    return S_OK;
  }

  HRESULT SetMaterial(const D3DMATERIAL9* material) override {
    if (!material)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.material = *material;
    return S_OK;
  }

  // Stores the light without enabling it. LightEnable keeps a separate flag, so the two calls may
  // come in either order.
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override {
    if (!light || index >= internal::kLightCount || light->Type < D3DLIGHT_POINT ||
        light->Type > D3DLIGHT_DIRECTIONAL)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.lights[index] = *light;
    return S_OK;
  }

  HRESULT LightEnable(DWORD index, BOOL enable) override {
    if (index >= internal::kLightCount)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.lightEnabled[index] = enable != FALSE;
    return S_OK;
  }

  // Levels 0 and 1 both give a single level. No GL texture is made here; that waits for the first
  // unlock after a write.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) override {
    if (!texture)
      return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || levels > 1 || usage != 0 || format != D3DFMT_A8R8G8B8 ||
        pool != D3DPOOL_MANAGED || sharedHandle)
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    if (width > maxTextureSize() || height > maxTextureSize())
      return D3DERR_INVALIDCALL;
    // Tested after the arguments, so an invalid call leaves the one-shot failure pending.
    if (g_failCreateTexture.exchange(false))
      return D3DERR_OUTOFVIDEOMEMORY;
    try {
      *texture = new Texture(this, width, height);
    } catch (const std::bad_alloc&) {
      // If the texel vector cannot be allocated, the constructor body has not run yet, so the
      // device's reference count is unchanged.
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override {
    if (sampler >= m_state.samplers.size() || !FixedFunctionState::servesSamplerState(state))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.samplers[sampler][state] = value;
    return S_OK;
  }

  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value) override {
    if (!value || sampler >= m_state.samplers.size() ||
        !FixedFunctionState::servesSamplerState(state))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    *value = m_state.samplers[sampler][state];
    return S_OK;
  }

  // The value is vetted along with the stage and the state, so m_state holds no value set here
  // that takesStageValue() refuses.
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    if (stage >= m_state.stages.size() || !FixedFunctionState::servesStageState(state) ||
        !FixedFunctionState::takesStageValue(state, value))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    m_state.stages[stage][state] = value;
    return S_OK;
  }

  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override {
    if (!value || stage >= m_state.stages.size() || !FixedFunctionState::servesStageState(state))
      return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_mutex);
    *value = m_state.stages[stage][state];
    return S_OK;
  }

  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    if (stage >= m_textures.size())
      return D3DERR_INVALIDCALL;
    // Only textures this device made are ours to bind.
    Texture* ours = nullptr;
    if (texture) {
      IDirect3DDevice9* owner = nullptr;
      if (texture->GetDevice(&owner) != S_OK)
        return D3DERR_INVALIDCALL;
      // GetDevice added a reference, which is dropped at once; afterwards owner serves only as an
      // address to compare.
      owner->Release();
      if (owner != this)
        return D3DERR_INVALIDCALL;
      // The downcast rests on the owner check: this device makes its textures in CreateTexture,
      // and those are Texture objects.
      ours = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture));
      // Taken before the old binding is released, so binding the same texture again cannot bring
      // its count to zero.
      ours->AddRef();
    }
    Texture* previous = nullptr;
    {
      std::lock_guard lock(m_mutex);
      previous = m_textures[stage];
      m_textures[stage] = ours;
    }
    // Done outside the lock, since this may destroy the texture, and its destructor gives up a
    // device reference. Were that the last one, m_mutex would be destroyed while held.
    if (previous)
      previous->Release();
    return S_OK;
  }

  // Runs `work` with the context current, under the device's lock.
  template <class Work>
  bool withContext(Work&& work) {
    std::lock_guard lock(m_mutex);
    // On failure `work` has not run, so callers must take false to mean that nothing happened in
    // GL.
    if (!m_context->makeCurrent())
      return false;
    work();
    m_context->release();
    return true;
  }

  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                          UINT stride) override {
    std::lock_guard lock(m_mutex);
    if (lost())
      return D3DERR_DEVICELOST;
    const UINT size = internal::vertexSize(m_state.fvf);
    // The stride may exceed the vertex size, which leaves unused bytes between vertices, but may
    // not fall short of it. The cap on count bounds a single draw.
    if (!vertices || size == 0 || stride < size || internal::vertexCount(type, count) == 0 ||
        count > 0x1000000)
      return D3DERR_INVALIDCALL;
    if (!m_context->makeCurrent())
      return D3DERR_DRIVERINTERNALERROR;
    internal::applyState(m_state, m_context->width(), m_context->height(),
                         type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLEFAN);
    std::array<unsigned, 2> names{};
    // An unbound stage and a texture that was never uploaded both give name 0.
    for (std::size_t stage = 0; stage < names.size(); ++stage)
      names[stage] = m_textures[stage] ? m_textures[stage]->name() : 0;
    std::array<bool, 2> coordinates{};
    // `coordinates` passes through applyStages before drawPrimitives receives it, so these two
    // calls keep their order.
    internal::applyStages(m_state, names, coordinates);
    internal::drawPrimitives(m_state, type, count, vertices, stride, coordinates);
    m_context->release();
    return S_OK;
  }

  // For the back buffer: the frame read top-down at `pitch`, under the device's lock.
  bool readFrame(std::vector<std::uint8_t>& pixels, int& pitch, int& width, int& height) {
    std::lock_guard lock(m_mutex);
    width = m_context->width();
    height = m_context->height();
    // The hook widens a row past its pixels: 640 pixels with 16 extra bytes give a pitch of 2576.
    pitch = width * 4 + static_cast<int>(g_extraPitch.load());
    pixels.assign(static_cast<std::size_t>(pitch) * height, 0);
    if (!m_context->makeCurrent())
      return false;
    m_context->readPixels(pixels.data(), pitch);
    m_context->release();
    return true;
  }

  bool readDib(FrameDib& dib) {
    std::lock_guard lock(m_mutex);
    if (!m_context->makeCurrent())
      return false;
    const bool read = dib.create(*m_context);
    m_context->release();
    return read;
  }

  void frameSize(int& width, int& height) {
    std::lock_guard lock(m_mutex);
    width = m_context->width();
    height = m_context->height();
  }

  // The back buffer's size from the parameters, 0 taking the window's client size (written
  // back); false for no size.
  static bool backBufferSize(D3DPRESENT_PARAMETERS& parameters, HWND window, int& width,
                             int& height) {
    const HWND target = parameters.hDeviceWindow ? parameters.hDeviceWindow : window;
    int clientWidth = 0;
    int clientHeight = 0;
    // The window is asked only when a side is missing, and only that side is filled in: width 0
    // and height 600 over an 800 by 500 client area give 800 by 600.
    if ((parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) &&
        !windowClientSize(target, clientWidth, clientHeight))
      return false;
    if (parameters.BackBufferWidth == 0)
      parameters.BackBufferWidth = static_cast<UINT>(std::max(clientWidth, 0));
    if (parameters.BackBufferHeight == 0)
      parameters.BackBufferHeight = static_cast<UINT>(std::max(clientHeight, 0));
    // Checked after the fill-in because an empty client area leaves a side at 0. The upper bound
    // is 16384 a side.
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0 ||
        parameters.BackBufferWidth > 0x4000 || parameters.BackBufferHeight > 0x4000)
      return false;
    if (parameters.BackBufferFormat == D3DFMT_UNKNOWN)
      parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (parameters.BackBufferCount == 0)
      parameters.BackBufferCount = 1;
    width = static_cast<int>(parameters.BackBufferWidth);
    height = static_cast<int>(parameters.BackBufferHeight);
    return true;
  }

private:
  // Has no bound textures to release: each one holds a reference on the device, so the count
  // cannot reach zero while a texture is bound.
  ~Device() override = default;

  void releaseTextures() {
    for (Texture*& texture : m_textures)
      if (texture)
        std::exchange(texture, nullptr)->Release();
  }

  // The hook can only lower the limit: against a GL limit of 16384, 2048 gives 2048 and 32768
  // still gives 16384. GetDeviceCaps and CreateTexture share this, so the size reported is the
  // size enforced.
  DWORD maxTextureSize() const {
    const auto limit = static_cast<DWORD>(m_context->maxTextureSize());
    const unsigned lowered = g_maxTextureSize;
    return lowered != 0 && lowered < limit ? lowered : limit;
  }

  // A device made at epoch 0 is lost when loseDevices() moves the epoch to 1, and stops being lost
  // when Reset stores 1. A device created after the loss starts at 1 and is not lost.
  bool lost() const { return g_lossActive && m_resetEpoch != g_lossEpoch.load(); }

  // Recursive because Reset releases textures while holding it, and a texture's destructor locks
  // it again through withContext().
  std::recursive_mutex m_mutex;
  std::unique_ptr<GlContext> m_context;
  HWND m_window;
  bool m_depthBuffer;
  FixedFunctionState m_state;
  // Bound textures hold a reference of their own, so they hold the device too: the reference
  // cycle ends when the caller unbinds them (SetTexture(stage, null)) or resets.
  std::array<Texture*, 2> m_textures{};
  unsigned m_resetEpoch;
  bool m_inScene = false;
};

BackBuffer::BackBuffer(Device* device) : m_device(device) {
  m_device->AddRef();
}

BackBuffer::~BackBuffer() {
  m_dib.destroy();
  // Comes last, as it may destroy the device.
  m_device->Release();
}

HRESULT BackBuffer::GetDevice(IDirect3DDevice9** device) {
  if (!device)
    return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *device = m_device;
  return S_OK;
}

HRESULT BackBuffer::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc)
    return D3DERR_INVALIDCALL;
  int width = 0;
  int height = 0;
  m_device->frameSize(width, height);
  *desc = D3DSURFACE_DESC{};
  desc->Format = D3DFMT_X8R8G8B8;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = D3DUSAGE_RENDERTARGET;
  desc->Pool = D3DPOOL_DEFAULT;
  desc->Width = static_cast<UINT>(width);
  desc->Height = static_cast<UINT>(height);
  return S_OK;
}

HRESULT BackBuffer::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked || m_isLocked)
    return D3DERR_INVALIDCALL;
  int pitch = 0;
  int width = 0;
  int height = 0;
  // The frame is read before the rectangle is checked because the read supplies the size to check
  // against. A bad rectangle leaves m_isLocked false, so the caller can lock again.
  if (!m_device->readFrame(m_locked, pitch, width, height))
    return D3DERR_DRIVERINTERNALERROR;
  std::size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > height ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    offset = static_cast<std::size_t>(rect->top) * pitch + static_cast<std::size_t>(rect->left) * 4;
  }
  locked->Pitch = pitch;
  locked->pBits = m_locked.data() + offset;
  m_isLocked = true;
  return S_OK;
}

HRESULT BackBuffer::UnlockRect() {
  if (!m_isLocked)
    return D3DERR_INVALIDCALL;
  m_isLocked = false;
  // Invalidates the pBits pointer that LockRect gave out.
  m_locked.clear();
  return S_OK;
}

HRESULT BackBuffer::GetDC(HDC* hdc) {
  if (!hdc)
    return D3DERR_INVALIDCALL;
  *hdc = nullptr;
  // An existing DC marks the surface as taken; it must go back through ReleaseDC before another is
  // given out.
  if (m_dib.dc)
    return D3DERR_INVALIDCALL;
  if (!m_device->readDib(m_dib)) {
    m_dib.destroy();
    return E_OUTOFMEMORY;
  }
  *hdc = m_dib.dc;
  return S_OK;
}

HRESULT BackBuffer::ReleaseDC(HDC hdc) {
  if (!hdc || hdc != m_dib.dc)
    return D3DERR_INVALIDCALL;
  // Deletes the bitmap together with the DC, so the next GetDC takes a new copy of the frame.
  m_dib.destroy();
  return S_OK;
}

Texture::Texture(Device* device, UINT width, UINT height)
    : m_device(device), m_width(width), m_height(height),
      m_pitch(static_cast<std::size_t>(width) * 4 + g_extraPitch.load()),
      m_texels(m_pitch * height, 0) {
  m_device->AddRef();
}

Texture::~Texture() {
  // Deleting the GL texture needs the context, which the device owns, so the device reference is
  // given up only afterwards.
  if (m_name)
    m_device->withContext([&] { glDeleteTextures(1, &m_name); });
  m_device->Release();
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) {
  if (!device)
    return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *device = m_device;
  return S_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0 || !m_locked)
    return D3DERR_INVALIDCALL;
  m_locked = false;
  if (m_readOnly)
    return S_OK;
  // The whole level is uploaded even when only a small rectangle was locked.
  const bool uploaded = m_device->withContext([&] {
    if (!m_name)
      glGenTextures(1, &m_name);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL_UNPACK_ROW_LENGTH counts pixels, so it suits only a pitch divisible by 4: 100 texels with
    // 16 extra bytes give 416 / 4 = 104. With 2 extra bytes the pitch is 402, and the rows are
    // first packed to 400 bytes each.
    if (m_pitch % 4 == 0) {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(m_pitch / 4));
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_width),
                   static_cast<GLsizei>(m_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, m_texels.data());
      // Pixel-store settings outlast the upload, so the row length returns to its default for
      // later ones.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
      std::vector<std::uint8_t> packed(static_cast<std::size_t>(m_width) * 4 * m_height);
      for (UINT y = 0; y < m_height; ++y)
        std::memcpy(packed.data() + static_cast<std::size_t>(y) * m_width * 4,
                    m_texels.data() + y * m_pitch, static_cast<std::size_t>(m_width) * 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_width),
                   static_cast<GLsizei>(m_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, packed.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  });
  return uploaded ? S_OK : D3DERR_DRIVERINTERNALERROR;
}

class Direct3D final : public lumdex::com::RefCounted<IDirect3D9> {
public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDirect3D9}, object);
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (!mode || adapter != D3DADAPTER_DEFAULT)
      return D3DERR_INVALIDCALL;
    int width = 0;
    int height = 0;
    // A desktop window without a usable size falls back to a fixed mode, so the caller still gets
    // nonzero dimensions.
    if (!windowClientSize(GetDesktopWindow(), width, height) || width <= 0 || height <= 0) {
      width = 1280;
      height = 1024;
    }
    mode->Width = static_cast<UINT>(width);
    mode->Height = static_cast<UINT>(height);
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return S_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
    if (!device)
      return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!parameters || adapter != D3DADAPTER_DEFAULT)
      return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
      return D3DERR_NOTAVAILABLE;
    const DWORD processing =
        behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    // Exactly one of the two processing flags must be set; both together or neither is an invalid
    // call.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if (processing == D3DCREATE_HARDWARE_VERTEXPROCESSING && g_refuseHardware)
      return D3DERR_NOTAVAILABLE;
    // Sizes are filled into a copy, so the caller's parameters change only once the context
    // exists.
    D3DPRESENT_PARAMETERS sized = *parameters;
    int width = 0;
    int height = 0;
    if (!Device::backBufferSize(sized, focusWindow, width, height))
      return D3DERR_INVALIDCALL;
    std::unique_ptr<GlContext> context = GlContext::create(width, height);
    if (!context)
      return D3DERR_NOTAVAILABLE;
    *parameters = sized;
    const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    *device = new Device(std::move(context), window, parameters->EnableAutoDepthStencil != FALSE);
    return S_OK;
  }

private:
  ~Direct3D() override = default;
};

// The surfaces handed out as ids: one reference each, dropped with the id.
struct SurfaceHandle final : lumdex::HandleObject {
  explicit SurfaceHandle(IDirect3DSurface9* surface) : surface(surface) { surface->AddRef(); }
  ~SurfaceHandle() override { surface->Release(); }
  IDirect3DSurface9* surface;
};

} // namespace

IDirect3D9* Direct3DCreate9(UINT) {
  return new Direct3D;
}

void lumdex::d3d9::registerLibrary() {
  registerModule(u"d3d9",
                 {{"Direct3DCreate9",
                   reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Direct3DCreate9))}});
}

std::uint32_t lumdex::d3d9::surfaceHandle(IDirect3DSurface9* surface) {
  if (!surface)
    return 0;
  // The SurfaceHandle takes its own reference, so the caller keeps the one it already had.
  return addHandle(HandleKind::D3DSurface, std::make_shared<SurfaceHandle>(surface));
}

IDirect3DSurface9* lumdex::d3d9::surfaceFromHandle(std::uint32_t id) {
  const auto entry =
      std::static_pointer_cast<SurfaceHandle>(findHandle(id, HandleKind::D3DSurface));
  if (!entry)
    return nullptr;
  // The caller receives a reference of its own and must release it. `entry` keeps the handle
  // object alive until that reference is taken, even if the id is removed meanwhile.
  entry->surface->AddRef();
  return entry->surface;
}

bool lumdex::d3d9::releaseSurfaceHandle(std::uint32_t id) {
  return removeHandle(id, {HandleKind::D3DSurface}) != nullptr;
}

void lumdex::d3d9::setRefuseHardwareVertexProcessing(bool refuse) {
  g_refuseHardware = refuse;
}

void lumdex::d3d9::loseDevices() {
  // Cleared before the epoch moves, so a device that notices the new loss reports
  // D3DERR_DEVICELOST and not D3DERR_DEVICENOTRESET.
  g_restored = false;
  ++g_lossEpoch;
  g_lossActive = true;
}

void lumdex::d3d9::restoreDevices() {
  // Leaves g_lossActive and the epoch alone, so a lost device stays lost until its own Reset.
  g_restored = true;
}

void lumdex::d3d9::setMaxTextureSize(unsigned size) {
  g_maxTextureSize = size;
}

void lumdex::d3d9::setExtraLockPitch(unsigned bytes) {
  g_extraPitch = bytes;
}

void lumdex::d3d9::failNextCreateTexture() {
  g_failCreateTexture = true;
}

void lumdex::d3d9::failNextLockRect() {
  g_failLockRect = true;
}

unsigned lumdex::d3d9::presentedFrames() {
  return g_presentedFrames;
}

void lumdex::d3d9::resetTestHooks() {
  g_maxTextureSize = 0;
  g_extraPitch = 0;
  g_failCreateTexture = false;
  g_failLockRect = false;
  g_refuseHardware = false;
  g_restored = true;
  // Ends a loss for all devices without a Reset. g_lossEpoch keeps its value: set back to 0, the
  // next loss would raise it to 1, and a device that last reset at epoch 1 would not count as
  // lost.
  g_lossActive = false;
  g_presentedFrames = 0;
}
