// The Direct3D screen device over the d3d9 stand-in: its properties, the Direct3D device made at
// the first update, the frame in the window, a lost device and the reset.

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/base/GsDIBSection.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/directx/DXError.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "platform/win32/module/WinModule.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ScreenDevice = ExGsScreenDevice<ExGsDirectXDevice>;

// The screen device with partial updates, whose views are out of date while `stale` is set:
// the screen stage paints and presents.
class PartialScreenDevice : public ScreenDevice {
public:
  bool supportPartialUpdate() const override { return true; }
  bool isValid() const override { return !stale; }
  bool stale = true;
};

template <class Device = ScreenDevice>
OdSmartPtr<Device> newDevice() {
  return OdSmartPtr<Device>(static_cast<Device*>(new OdRxObjectImpl<Device, OdGsDevice>()),
                            kOdRxObjAttach);
}

constexpr LPCWSTR kRenderClass = u"Reroru DirectXRender Window";

HWND makePopup(int width, int height) {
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

// Counts its restores.
class CountingEntry : public D3dLostStateManager::D3dLostStateEntry {
public:
  void restore(D3dLostStateManager&) override { ++restores; }
  int restores = 0;
};

class D3dDeviceFrame : public ::testing::Test {
protected:
  void SetUp() override {
    lumdex::d3d9::registerLibrary();
    lumdex::d3d9::resetTestHooks();
    library = LoadLibraryW(u"d3d9");
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    for (HWND window : windows)
      DestroyWindow(window);
    FreeLibrary(library);
    lumdex::setModuleEnabled(u"d3d9", true);
    lumdex::d3d9::resetTestHooks();
  }

  // A device on a new popup of the given size, sized to it.
  template <class Device = ScreenDevice>
  OdSmartPtr<Device> deviceOnPopup(int width, int height) {
    HWND window = makePopup(width, height);
    windows.push_back(window);
    OdSmartPtr<Device> device = newDevice<Device>();
    device->setD3d9Library(library);
    device->properties()->putByKey(
        u"WindowHWND", odTestIntValue(static_cast<OdInt32>(lumdex::handleId(window))).get());
    device->onSize(OdGsDeviceRect{0, height, width, 0});
    return device;
  }

  // 0xRRGGBB of a pixel of a window's image.
  static std::uint32_t windowPixel(HWND window, int x, int y) {
    auto image = lumdex::windowImage(window);
    if (!image || x >= image->width || y >= image->height)
      return 0xFFFFFFFFu;
    const BYTE* p = image->row(y) + x * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }

  // The size of the device's back buffer.
  static std::pair<UINT, UINT> backBufferSize(ExGsDirectXDevice& device) {
    IDirect3DDevice9* d3d = device.d3dDevice();
    if (!d3d)
      return {0, 0};
    IDirect3DSurface9* surface = nullptr;
    D3DSURFACE_DESC desc{};
    if (d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) == S_OK) {
      surface->GetDesc(&desc);
      surface->Release();
    }
    d3d->Release();
    return {desc.Width, desc.Height};
  }

  OdTestGsSystemScope system;
  HMODULE library = nullptr;
  std::vector<HWND> windows;
};

TEST_F(D3dDeviceFrame, PropertiesAndTheFirstFrame) {
  const OdSmartPtr<ScreenDevice> device = deviceOnPopup(64, 48);
  const OdRxDictionaryPtr properties = device->properties();
  const char16_t* names[] = {
      u"DoubleBufferEnabled", u"DrawSelection", u"DrawDragging",       u"BlocksCache",
      u"EnableMultithread",   u"WindowHDC",     u"WindowHWND",         u"DPI",
      u"DiscardBackFaces",    u"D3DSurface",    u"LockableBackBuffer", u"RegenCoef"};
  ASSERT_EQ(properties->entryCount(), 12u);
  for (OdUInt32 id = 0; id < 12; ++id)
    EXPECT_EQ(properties->keyOf(id), OdString(names[id])) << id;
  EXPECT_EQ(device->flags() & 0x14A, 0x14Au);

  auto int32 = [&](const char16_t* name) {
    return OdRxVariant::cast(properties->getByKey(name).get())->getInt32Value();
  };
  auto real = [&](const char16_t* name) {
    return OdRxVariant::cast(properties->getByKey(name).get())->getDouble();
  };
  EXPECT_EQ(int32(u"D3DSurface"), 0) << "no device before the first update";
  EXPECT_EQ(real(u"RegenCoef"), 0.0) << "no views";
  properties->putByKey(u"D3DSurface", odTestIntValue(1234).get());
  OdVariant coefficient;
  coefficient.setDouble(5.0);
  properties->putByKey(u"RegenCoef", OdRxVariant::createValue(coefficient).get());
  EXPECT_EQ(int32(u"D3DSurface"), 0);
  EXPECT_EQ(real(u"RegenCoef"), 0.0);

  device->setBackgroundColor(0x00996633u); // red 0x33, green 0x66, blue 0x99
  EXPECT_EQ(device->backgroundD3dColor(), 0xFF336699u);
  device->update();
  ASSERT_TRUE(device->deviceCreated());
  EXPECT_TRUE(device->ownsWindowDC());
  EXPECT_EQ(windowPixel(windows[0], 0, 0), 0x336699u);
  EXPECT_EQ(windowPixel(windows[0], 63, 47), 0x336699u);

  // The reader of "D3DSurface" holds the back buffer through the id and releases it.
  const OdInt32 id = int32(u"D3DSurface");
  ASSERT_NE(id, 0);
  IDirect3DSurface9* surface = lumdex::d3d9::surfaceFromHandle(static_cast<std::uint32_t>(id));
  ASSERT_NE(surface, nullptr);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(surface->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 48u);
  surface->Release();
  EXPECT_TRUE(lumdex::d3d9::releaseSurfaceHandle(static_cast<std::uint32_t>(id)));

  // The creation left culling off, lighting off and ZFUNC LESSEQUAL in the device.
  IDirect3DDevice9* d3d = device->d3dDevice();
  ASSERT_NE(d3d, nullptr);
  DWORD value = 0;
  d3d->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_NONE);
  d3d->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, FALSE);
  d3d->Release();

  // The frame copied into another device context.
  GsDIBSection target;
  target.create(16, 16, 32);
  device->blitBackBuffer(ExGsDirectXDevice::BlitTarget{target.memoryDC(), 0, 0, 16, 16, 10, 10});
  const OdUInt8* p = target.bits() + 8 * target.scanLineSize() + 8 * 4;
  EXPECT_EQ(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0], 0x336699u);
}

TEST_F(D3dDeviceFrame, ALostDeviceSkipsFramesAndIsResetToTheOutputRectangle) {
  const OdSmartPtr<ScreenDevice> device = deviceOnPopup(40, 30);
  CountingEntry entry;
  device->lostStateManager().addEntry(&entry);
  device->setBackgroundColor(0x000000FFu); // red
  device->update();
  ASSERT_EQ(windowPixel(windows[0], 5, 5), 0xFF0000u);

  lumdex::d3d9::loseDevices();
  device->setBackgroundColor(0x0000FF00u); // green
  device->update();
  EXPECT_EQ(windowPixel(windows[0], 5, 5), 0xFF0000u) << "nothing drawn or presented";

  // Given back: the next update resets to the output rectangle, whatever the window's size, and
  // restores the lost-state entries.
  lumdex::d3d9::restoreDevices();
  SetWindowPos(windows[0], nullptr, 0, 0, 50, 35, SWP_NOMOVE | SWP_NOZORDER);
  device->update();
  EXPECT_EQ(entry.restores, 1);
  EXPECT_EQ(backBufferSize(*device), (std::pair<UINT, UINT>{40, 30}));
  EXPECT_EQ(windowPixel(windows[0], 5, 5), 0x00FF00u);

  // A plain resize resets too, without restoring; the corners may come in either order.
  device->onSize(OdGsDeviceRect{32, 0, 0, 24});
  EXPECT_EQ(backBufferSize(*device), (std::pair<UINT, UINT>{32, 24}));
  device->onSize(OdGsDeviceRect{0, 24, 32, 0});
  EXPECT_EQ(backBufferSize(*device), (std::pair<UINT, UINT>{32, 24}));
  EXPECT_EQ(entry.restores, 1);
  device->lostStateManager().removeEntry(&entry);
}

TEST_F(D3dDeviceFrame, CreationFallsBackAndFailsWithItsError) {
  // Without hardware vertex processing, the software retry makes the device.
  lumdex::d3d9::setRefuseHardwareVertexProcessing(true);
  {
    const OdSmartPtr<ScreenDevice> device = deviceOnPopup(16, 16);
    device->update();
    EXPECT_TRUE(device->deviceCreated());
  }
  lumdex::d3d9::resetTestHooks();

  // A window without width is enlarged to 1 first.
  {
    const OdSmartPtr<ScreenDevice> device = deviceOnPopup(0, 20);
    device->update();
    EXPECT_TRUE(device->deviceCreated());
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(windows.back(), &rect));
    EXPECT_EQ(rect.right - rect.left, 1);
    EXPECT_EQ(rect.bottom - rect.top, 20);
  }

  // Without the "d3d9" entry the library handle is null: the internal error with E_POINTER.
  lumdex::setModuleEnabled(u"d3d9", false);
  EXPECT_EQ(LoadLibraryW(u"d3d9"), nullptr);
  {
    const OdSmartPtr<ScreenDevice> device = deviceOnPopup(16, 16);
    device->setD3d9Library(nullptr);
    try {
      device->update();
      FAIL() << "no error";
    } catch (const DXError& error) {
      EXPECT_FALSE(error.apiError());
      EXPECT_EQ(error.hresult(), E_POINTER);
      EXPECT_EQ(error.code(), 312);
    }
    EXPECT_FALSE(device->deviceCreated());
  }
  lumdex::setModuleEnabled(u"d3d9", true);

  // Neither window nor device context.
  const OdSmartPtr<ScreenDevice> device = newDevice();
  device->setD3d9Library(library);
  device->onSize(OdGsDeviceRect{0, 16, 16, 0});
  EXPECT_EQ(odTestThrownCode([&] { device->update(); }), eNotInitializedYet);
}

TEST_F(D3dDeviceFrame, PartialUpdatePaintsTheInvalidRectangles) {
  const OdSmartPtr<PartialScreenDevice> device = deviceOnPopup<PartialScreenDevice>(40, 30);
  device->setBackgroundColor(0x000000FFu); // red
  device->update();
  ASSERT_EQ(windowPixel(windows[0], 20, 15), 0xFF0000u);

  // Only the invalid rectangle, near the top left, takes the new background.
  device->setBackgroundColor(0x00FF0000u); // blue
  device->setValidState(true);
  device->invalidate(OdGsDeviceRect{4, 2, 12, 8});
  ASSERT_EQ(device->invalidRects().length(), 1u);
  device->update();
  EXPECT_EQ(windowPixel(windows[0], 5, 3), 0x0000FFu);
  EXPECT_EQ(windowPixel(windows[0], 11, 7), 0x0000FFu);
  EXPECT_EQ(windowPixel(windows[0], 20, 15), 0xFF0000u);
  EXPECT_EQ(windowPixel(windows[0], 5, 25), 0xFF0000u) << "not mirrored to the bottom";
  EXPECT_EQ(windowPixel(windows[0], 13, 9), 0xFF0000u);

  // Views up to date: the frame is presented again, unchanged.
  HDC dc = GetDC(windows[0]);
  const RECT all{0, 0, 40, 30};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  ReleaseDC(windows[0], dc);
  ASSERT_EQ(windowPixel(windows[0], 20, 15), 0xFFFFFFu);
  device->stale = false;
  device->setBackgroundColor(0x0000FF00u);
  device->update();
  EXPECT_EQ(windowPixel(windows[0], 20, 15), 0xFF0000u);
  EXPECT_EQ(windowPixel(windows[0], 5, 3), 0x0000FFu);
}

} // namespace
