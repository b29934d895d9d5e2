/*
 * Drives the Direct3D 9 device through its public interface and checks creation and its refusals,
 * error names, pixels read back by different routes, and recovery from device loss. The aliases
 * give one fixture several suite names; it supplies d3d, window, parameters and device, the last
 * obtained through createDevice. Pixel tests clear to known colours and compare lockedFrame with a
 * second route, a device context or the window's image, so that a flipped row order or swapped
 * channels would show.
 */
#include "platform/d3d9/tests/D3d9TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using lumdex::d3d9::test::D3d9Test;
using lumdex::d3d9::test::makePopup;

using D3d9Create = D3d9Test;

TEST(D3d9CreateModule, EntrySwitchedOffIsNotFound) {
  lumdex::d3d9::registerLibrary();
  lumdex::setModuleEnabled(u"d3d9", false);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"d3d9"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  lumdex::setModuleEnabled(u"d3d9", true);
  HMODULE module = LoadLibraryW(u"d3d9.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "Direct3DCreate9"), nullptr);
  FreeLibrary(module);
}

// The 96 by 64 asked of createDevice has to come back both in parameters and in the back buffer's
// description. GetBackBuffer and GetDevice each hand out a reference, hence the two releases.
TEST_F(D3d9Create, DisplayModeAndDeviceFromWindowSize) {
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(mode.RefreshRate, 60u);
  EXPECT_GT(mode.Width, 0u);
  EXPECT_GT(mode.Height, 0u);

  ASSERT_EQ(createDevice(96, 64, D3DCREATE_HARDWARE_VERTEXPROCESSING), S_OK);
  EXPECT_EQ(parameters.BackBufferWidth, 96u);
  EXPECT_EQ(parameters.BackBufferHeight, 64u);
  D3DCAPS9 caps{};
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
  EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);

  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(surface->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 96u);
  EXPECT_EQ(desc.Height, 64u);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(surface->GetDevice(&owner), S_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  surface->Release();
}

// The first two refusals are also checked to leave the device pointer null.
TEST_F(D3d9Create, RefusedCreations) {
  lumdex::d3d9::setRefuseHardwareVertexProcessing(true);
  EXPECT_EQ(createDevice(32, 32, D3DCREATE_HARDWARE_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  // The caller's retry with software vertex processing succeeds.
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                              &parameters, &device),
            S_OK);
  ASSERT_NE(device, nullptr);

  // A window without a client width cannot size the back buffer.
  HWND empty = makePopup(0, 40);
  ASSERT_NE(empty, nullptr);
  // Back buffer width and height stay zero, which asks for the window's client size, and this
  // window was made 0 wide.
  D3DPRESENT_PARAMETERS zero{};
  zero.Windowed = TRUE;
  zero.hDeviceWindow = empty;
  IDirect3DDevice9* none = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, empty,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &zero, &none),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
  DestroyWindow(empty);

  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr, &none),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0, &parameters, &none),
            D3DERR_INVALIDCALL)
      << "one vertex-processing mode is required";
}

// A process that finds no EGL at all: no vendor library, and an EGL platform that does not
// exist. EGL is set up once per process, so the device is created in a child started with that
// environment.
TEST_F(D3d9Create, WithoutEglTheDeviceIsNotAvailable) {
  // The threadsafe style starts the test binary anew instead of only forking, so the child doesn't
  // inherit an EGL display that earlier tests set up. It runs this test from the top, up to
  // EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Environment {
    const char* name;
    // Empty when the variable was unset, which differs from being set to an empty string: the one
    // is restored with unsetenv, the other with setenv.
    std::optional<std::string> saved;
  };
  std::vector<Environment> environment = {{"__EGL_VENDOR_LIBRARY_FILENAMES", {}},
                                          {"__EGL_VENDOR_LIBRARY_DIRS", {}},
                                          {"EGL_PLATFORM", {}}};
  // The values are copied because setenv may invalidate the pointers getenv returned.
  for (Environment& variable : environment)
    if (const char* value = std::getenv(variable.name))
      variable.saved = value;
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/no-egl-vendor.json", 1);
  setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
  setenv("EGL_PLATFORM", "no-such-platform", 1);
  // Only the child runs the block. Exit code 0 stands for the right result and a null device, and
  // the pattern checks the code printed to stderr, 0x8876086A being D3DERR_NOTAVAILABLE.
  EXPECT_EXIT(
      {
        const HRESULT hr = createDevice(32, 32);
        std::fprintf(stderr, "CreateDevice answered 0x%08X\n", static_cast<unsigned>(hr));
        std::exit(hr == D3DERR_NOTAVAILABLE && device == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "CreateDevice answered 0x8876086A");
  for (const Environment& variable : environment)
    if (variable.saved)
      setenv(variable.name, variable.saved->c_str(), 1);
    else
      unsetenv(variable.name);
}

TEST(D3d9Errors, NamesAndDescriptions) {
  struct Case {
    HRESULT hr;
    const char* name;
    // Null when the wording isn't pinned; the loop then only demands something other than "n/a",
    // the text for unknown codes.
    const char* description;
  };
  const Case cases[] = {
      {S_OK, "S_OK", nullptr},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "Device lost"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", nullptr},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", nullptr},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", nullptr},
      {static_cast<HRESULT>(0x88760827u), "D3DERR_DRIVERINTERNALDXERROR", "Driver internal error"},
      {static_cast<HRESULT>(0x8876017Cu), "D3DERR_OUTOFVIDEOMEMORY", nullptr},
      {static_cast<HRESULT>(0x8007000Eu), "E_OUTOFMEMORY", nullptr},
      {static_cast<HRESULT>(0x80004003u), "E_POINTER", "Invalid pointer"},
      {static_cast<HRESULT>(0x80004005u), "E_FAIL", nullptr},
      {static_cast<HRESULT>(0x12345678u), "Unknown", "n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(lumdex::d3d9::errorName(c.hr), c.name);
    if (c.description)
      EXPECT_STREQ(lumdex::d3d9::errorDescription(c.hr), c.description);
    else
      EXPECT_STRNE(lumdex::d3d9::errorDescription(c.hr), "n/a");
  }
  // The codes are written as unsigned literals because their top bit is set; the casts turn them
  // into signed HRESULT values.
  EXPECT_EQ(D3DERR_DEVICELOST, static_cast<HRESULT>(0x88760868u));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, static_cast<HRESULT>(0x88760869u));
  EXPECT_EQ(D3DERR_NOTAVAILABLE, static_cast<HRESULT>(0x8876086Au));
  EXPECT_EQ(D3DERR_INVALIDCALL, static_cast<HRESULT>(0x8876086Cu));
}

using D3d9Surfaces = D3d9Test;

TEST_F(D3d9Surfaces, ClearReadsBackTheSameThroughLockRectAndGetDC) {
  ASSERT_EQ(createDevice(40, 30), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                          0xFF336699, 1.0f, 0),
            S_OK);
  // A rectangle near the top left: row 0 is the top row.
  const D3DRECT rect{2, 3, 12, 8};
  // Right and bottom are exclusive: the rectangle covers x 2 to 11 and y 3 to 7. So (11, 7) below
  // is red, while (12, 7) and (11, 8) keep the first colour.
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);

  const std::vector<std::uint8_t> frame = lockedFrame();
  ASSERT_EQ(frame.size(), 40u * 30u * 4u);
  // Memory order is blue, green, red, so 0xFF336699 starts with 0x99, 0x66, 0x33.
  EXPECT_EQ(frame[0], 0x99);
  EXPECT_EQ(frame[1], 0x66);
  EXPECT_EQ(frame[2], 0x33);
  EXPECT_EQ(pixelAt(frame, 2, 3), 0xFF0000u);
  EXPECT_EQ(pixelAt(frame, 11, 7), 0xFF0000u);
  EXPECT_EQ(pixelAt(frame, 12, 7), 0x336699u);
  EXPECT_EQ(pixelAt(frame, 11, 8), 0x336699u);
  EXPECT_EQ(pixelAt(frame, 39, 29), 0x336699u);

  // GetDC: a memory DC over a bottom-up DIB of the same pixels, blitted into a 24-bit DIB.
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
  HDC surfaceDc = nullptr;
  ASSERT_EQ(surface->GetDC(&surfaceDc), S_OK);
  ASSERT_NE(surfaceDc, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 40;
  info.bmiHeader.biHeight = 30;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(target, nullptr);
  HDC targetDc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(targetDc, target);
  ASSERT_TRUE(BitBlt(targetDc, 0, 0, 40, 30, surfaceDc, 0, 0, SRCCOPY));
  EXPECT_EQ(surface->ReleaseDC(surfaceDc), S_OK);
  // The DC has already been given back, so a second release is refused.
  EXPECT_EQ(surface->ReleaseDC(surfaceDc), D3DERR_INVALIDCALL);
  // DIB rows are padded to multiples of 4 bytes. Here 40 * 3 is 120 already, and (120 + 3) & ~3
  // stays 120.
  const int stride = (40 * 3 + 3) & ~3;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Image row y lies at memory row 29 - y: the top row, y = 0, starts at byte 29 * 120 = 3480.
      const auto* p = static_cast<const std::uint8_t*>(bits) + (29 - y) * stride + x * 3;
      const std::uint32_t rgb = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      ASSERT_EQ(rgb, pixelAt(frame, x, y)) << x << "," << y;
    }
  // GDI won't delete a bitmap that is still selected into a DC, so the previous one goes back
  // first.
  SelectObject(targetDc, previous);
  DeleteDC(targetDc);
  DeleteObject(target);
  surface->Release();
}

// Lookup by id hands out a reference of its own, released through found, apart from the one the id
// holds. Once the id is released it finds nothing, a second release reports false, and 0 names no
// surface.
TEST_F(D3d9Surfaces, HandleIdsHoldAReferenceAndAreNeverReused) {
  ASSERT_EQ(createDevice(16, 16), S_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
  const std::uint32_t id = lumdex::d3d9::surfaceHandle(surface);
  ASSERT_NE(id, 0u);
  surface->Release(); // the id keeps it alive
  IDirect3DSurface9* found = lumdex::d3d9::surfaceFromHandle(id);
  ASSERT_NE(found, nullptr);
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(found->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 16u);
  found->Release();
  EXPECT_TRUE(lumdex::d3d9::releaseSurfaceHandle(id));
  EXPECT_EQ(lumdex::d3d9::surfaceFromHandle(id), nullptr);
  EXPECT_FALSE(lumdex::d3d9::releaseSurfaceHandle(id));
  EXPECT_EQ(lumdex::d3d9::surfaceFromHandle(0), nullptr);
}

TEST_F(D3d9Surfaces, PresentLeavesTheFrameInTheWindowImage) {
  ASSERT_EQ(createDevice(24, 18), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), S_OK);
  const D3DRECT rect{0, 0, 5, 4};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
  // The counter isn't tied to this device, so the test compares with its value from before.
  const unsigned presented = lumdex::d3d9::presentedFrames();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(lumdex::d3d9::presentedFrames(), presented + 1);
  auto image = lumdex::windowImage(window);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 24);
  ASSERT_EQ(image->bitsPerPixel, 32);
  const std::vector<std::uint8_t> frame = lockedFrame();
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x) {
      const BYTE* p = image->row(y) + x * 4;
      const std::uint32_t rgb = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      ASSERT_EQ(rgb, pixelAt(frame, x, y)) << x << "," << y;
    }
  // Fixed colours at two corners keep two equally wrong images from passing the comparison above.
  EXPECT_EQ(pixelAt(frame, 0, 0), 0x00FF00u);
  EXPECT_EQ(pixelAt(frame, 23, 17), 0x336699u);
}

using D3d9DeviceLoss = D3d9Test;

// Walks the device through its states: after loseDevices the calls tried answer D3DERR_DEVICELOST,
// Reset included; after restoreDevices it asks for a reset, and a successful Reset makes it usable
// again.
TEST_F(D3d9DeviceLoss, LostUntilGivenBackThenUntilReset) {
  ASSERT_EQ(createDevice(20, 20), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), S_OK);
  lumdex::d3d9::loseDevices();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3DERR_DEVICELOST);
  const unsigned presented = lumdex::d3d9::presentedFrames();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(lumdex::d3d9::presentedFrames(), presented);
  // Reading back still works while the device is lost, which is how the refused white clear is
  // shown to have had no effect.
  EXPECT_EQ(pixelAt(lockedFrame(), 5, 5), 0x336699u) << "a lost device changes nothing";
  D3DPRESENT_PARAMETERS again = parameters;
  EXPECT_EQ(device->Reset(&again), D3DERR_DEVICELOST);

  lumdex::d3d9::restoreDevices();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // With zero sizes, Reset has to work out the size itself and write it back, here 20.
  again.BackBufferWidth = 0;
  again.BackBufferHeight = 0;
  ASSERT_EQ(device->Reset(&again), S_OK);
  EXPECT_EQ(again.BackBufferWidth, 20u);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->BeginScene(), S_OK);
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

} // namespace
