/*
 * Builds the Direct3D 9 fixture that tests derive from and writes pictures for inspection. Setup
 * loads the library by name and obtains the root interface; a test then asks for a device, which
 * gets its own popup window, and reads drawn frames back as packed bytes. The presentation
 * parameters are shared state: device creation fills them, and frame reading and pixel lookup take
 * the back buffer's size from them, so a device must exist first.
 */
#include "platform/d3d9/tests/D3d9TestSupport.h"

// FreeImage declares the Windows structures itself unless told they are there.
#define _WINDOWS_
#include <FreeImage.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lumdex::d3d9::test {

namespace {

constexpr LPCWSTR kRenderClass = u"Reroru DirectXRender Window";

using CreateProc = IDirect3D9* (*)(UINT);

} // namespace

HWND makePopup(int width, int height) {
  // A function-local static registers the class once per process, since a second registration of
  // the same name would fail; later calls reuse the atom.
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kRenderClass;
    return RegisterClassExW(&windowClass);
  }();
  EXPECT_NE(atom, 0);
  return CreateWindowExW(0, kRenderClass, kRenderClass, WS_POPUP, 0, 0, width, height,
                         GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

void D3d9Test::SetUp() {
  registerLibrary();
  // Hooks are reset here as well as in TearDown, so each test starts from the same state.
  resetTestHooks();
  module = LoadLibraryW(u"d3d9");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<CreateProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "Direct3DCreate9")));
  ASSERT_NE(create, nullptr);
  d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
}

// Runs even when an assertion in SetUp failed, hence the null checks. The order matters: the
// device goes before the window it presents to, and the module is freed last because the
// interfaces' code lives in it.
void D3d9Test::TearDown() {
  if (device)
    device->Release();
  if (d3d)
    d3d->Release();
  if (window)
    DestroyWindow(window);
  if (module)
    FreeLibrary(module);
  resetTestHooks();
}

HRESULT D3d9Test::createDevice(int width, int height, DWORD behavior) {
  window = makePopup(width, height);
  if (!window)
    return E_FAIL;
  // Back buffer width and height stay 0, so a windowed device takes them from the client area, and
  // CreateDevice writes the real size back into `parameters`.
  parameters = D3DPRESENT_PARAMETERS{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                           D3DCREATE_FPU_PRESERVE | behavior, &parameters, &device);
}

// Empty when the back buffer cannot be had or locked; pixelAt then reports a test failure rather
// than reading past the end.
std::vector<std::uint8_t> D3d9Test::lockedFrame() {
  std::vector<std::uint8_t> pixels;
  IDirect3DSurface9* surface = nullptr;
  if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != S_OK)
    return pixels;
  D3DLOCKED_RECT locked{};
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == S_OK) {
    const UINT rowBytes = parameters.BackBufferWidth * 4;
    for (UINT y = 0; y < parameters.BackBufferHeight; ++y) {
      // Rows are stepped by Pitch, which may exceed the rowBytes copied, so padding never enters
      // the packed result.
      const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
      pixels.insert(pixels.end(), row, row + rowBytes);
    }
    surface->UnlockRect();
  }
  surface->Release();
  return pixels;
}

std::uint32_t D3d9Test::pixelAt(const std::vector<std::uint8_t>& frame, int x, int y) const {
  // In a 64-pixel-wide frame, pixel (32, 32) starts at byte (32 × 64 + 32) × 4 = 8320.
  const std::size_t at = (static_cast<std::size_t>(y) * parameters.BackBufferWidth + x) * 4;
  if (at + 4 > frame.size()) {
    ADD_FAILURE() << "no pixel " << x << "," << y;
    // Has its top byte set, unlike any value built from three channels below.
    return 0xFFFFFFFFu;
  }
  const std::uint8_t* p = frame.data() + at;
  return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::string savePng(const std::string& name, const std::vector<std::uint8_t>& bgr, int width,
                    int height, int stride) {
  const char* configured = std::getenv("LUMDEX_TEST_OUTPUT_DIR");
  // A variable that is set but empty counts as unset.
  const std::string folder = configured && *configured ? configured : "d3d9-test-output";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name + ".png";
  FIBITMAP* picture = FreeImage_Allocate(width, height, 24);
  // The path is returned here too, though no picture was written.
  if (!picture)
    return path;
  // Both are bottom-up.
  for (int y = 0; y < height; ++y)
    std::memcpy(FreeImage_GetScanLine(picture, y),
                bgr.data() + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(width) * 3);
  FreeImage_Save(FIF_PNG, picture, path.c_str(), 0);
  FreeImage_Unload(picture);
  return path;
}

} // namespace lumdex::d3d9::test
