// The GDI screen device: its properties, background and palette words, the context it builds on
// the window's device context, the back buffer and its blit, and what writing "WindowHDC" and
// "WindowHWND" does.

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/base/GsDIBSection.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ScreenDevice = ExGsScreenDevice<ExGsGDIVectorizeDevice>;

// The attach flag lets the smart pointer take over the reference made by new without adding
// another, so the device is destroyed with its last pointer. The window test below needs this to
// see the context released when its inner scope ends.
OdSmartPtr<ScreenDevice> newScreenDevice() {
  return OdSmartPtr<ScreenDevice>(
      static_cast<ScreenDevice*>(new OdRxObjectImpl<ScreenDevice, OdGsDevice>()), kOdRxObjAttach);
}

// The window properties hold integers, so a context is passed to the device as its 32-bit id in
// the handle table.
OdInt32 idOf(HDC dc) {
  return static_cast<OdInt32>(lumdex::handleId(dc));
}

// Looks the handle up by its id, so the question can also be put after the object was deleted. The
// call needs somewhere to put the kind, which is ignored here.
bool isLive(const void* handle) {
  lumdex::HandleKind kind{};
  return lumdex::handleKind(lumdex::handleId(handle), kind);
}

// A white 64 x 48 section plays the window. White tells untouched pixels from the black of a new
// back buffer. The tests hold their devices in local pointers, so these go before the section
// whose context they use.
class GdiDevice : public ::testing::Test {
protected:
  GdiDevice() {
    m_window.create(64, 48, 32);
    const RECT all{0, 0, 64, 48};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(m_window.memoryDC(), &all, white);
    DeleteObject(white);
  }
  // Rows are stored bottom-up and bytes as blue, green, red: pixel(0, 0) reads row 47 of the
  // memory, pixel(63, 47) reads row 0 at byte 252. The 47 is the section's height less one and
  // must follow it.
  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_window.bits() + (47 - y) * m_window.scanLineSize() + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // A device on the memory "window" sized to it.
  OdSmartPtr<ScreenDevice> deviceOnWindow() {
    OdSmartPtr<ScreenDevice> device = newScreenDevice();
    device->properties()->putByKey(u"WindowHDC", odTestIntValue(idOf(m_window.memoryDC())).get());
    // The corners are (0, 48) and (64, 0), lower left and upper right, so y grows downwards as in
    // the window. The context itself is only there after update().
    device->onSize(OdGsDeviceRect{0, 48, 64, 0});
    return device;
  }

  // Declared before the section so that the system is set up first and taken down last.
  OdTestGsSystemScope m_system;
  GsDIBSection m_window;
};

TEST_F(GdiDevice, ScreenDeviceHasElevenPropertiesInFillOrder) {
  const OdSmartPtr<ScreenDevice> device = newScreenDevice();
  const OdRxDictionaryPtr properties = device->properties();
  const char16_t* names[] = {
      u"DoubleBufferEnabled", u"DrawSelection",     u"DrawDragging", u"BlocksCache",
      u"EnableMultithread",   u"WindowHDC",         u"WindowHWND",   u"DPI",
      u"ClearScreen",         u"EnableSoftwareHLR", u"UseTextOut"};
  // Asserted, not expected: the loop below reads each id up to 10.
  ASSERT_EQ(properties->entryCount(), 11u);
  std::string initial;
  for (OdUInt32 id = 0; id < 11; ++id) {
    EXPECT_EQ(properties->keyOf(id), OdString(names[id]));
    // Each value adds one digit, so a digit's position is its property's id: the ones stand at 0
    // (DoubleBufferEnabled), 7 (DPI) and 8 (ClearScreen).
    initial += std::to_string(OdRxVariant::cast(properties->getById(id).get())->getInt32Value());
  }
  EXPECT_EQ(initial, "10000001100"); // DPI measures 1 without window and context
  EXPECT_EQ(properties.get(), device->properties().get());
  EXPECT_FALSE(device->queryProtocol(OdRxDictionary::classDescriptor()).isNull());

  const OdUInt32 flags = device->flags();
  // The mask is 0x100 + 0x40 + 0x08 + 0x02; other bits may be set without failing the test.
  EXPECT_EQ(flags & 0x14A, 0x14Au);
  EXPECT_TRUE(device->supportPartialUpdate());
}

TEST_F(GdiDevice, BackgroundAndPaletteLoseTheirTopByte) {
  const OdSmartPtr<ScreenDevice> device = newScreenDevice();
  device->setBackgroundColor(0xFF0000FFu);
  EXPECT_EQ(device->getBackgroundColor(), 0x000000FFu);
  const OdUInt32 palette[] = {0xAA000000u, 0xBB0000FFu, 0xCC00FF00u};
  device->setLogicalPalette(palette, 3);
  ASSERT_EQ(device->logicalPalette().length(), 3u);
  EXPECT_EQ(device->logicalPalette()[1], 0x000000FFu);
  EXPECT_EQ(device->paletteSize(), 3);
  EXPECT_EQ(device->palette()[2], 0x0000FF00u);
}

TEST_F(GdiDevice, UpdateWithoutWindowOrContextRaises) {
  const OdSmartPtr<ScreenDevice> device = newScreenDevice();
  // With a size given, the window and its context are all that this device lacks compared with
  // deviceOnWindow().
  device->onSize(OdGsDeviceRect{0, 48, 64, 0});
  try {
    device->update();
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

TEST_F(GdiDevice, UpdateBlitsTheBackBufferToTheWindow) {
  const OdSmartPtr<ScreenDevice> device = deviceOnWindow();
  device->update();
  ASSERT_TRUE(device->contextCreated());
  ASSERT_NE(device->backBuffer(), nullptr);
  EXPECT_NE(device->drawingDC(), m_window.memoryDC());
  EXPECT_FALSE(device->ownsWindowDC());
  // Nothing drew into the new back buffer: the window shows its black.
  EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
  // The opposite corner shows that the blit covers the full 64 x 48, not just its start.
  EXPECT_EQ(pixel(63, 47), RGB(0, 0, 0));
}

TEST_F(GdiDevice, WithoutDoubleBufferingItDrawsIntoTheWindow) {
  const OdSmartPtr<ScreenDevice> device = newScreenDevice();
  const OdRxDictionaryPtr properties = device->properties();
  properties->putByKey(u"DoubleBufferEnabled", odTestBoolValue(false).get());
  properties->putByKey(u"WindowHDC", odTestIntValue(idOf(m_window.memoryDC())).get());
  device->onSize(OdGsDeviceRect{0, 48, 64, 0});
  device->update();
  EXPECT_EQ(device->backBuffer(), nullptr);
  EXPECT_EQ(device->drawingDC(), m_window.memoryDC());
  // The fixture's white survives, so this update neither cleared the window nor copied a buffer
  // over it.
  EXPECT_EQ(pixel(10, 10), RGB(255, 255, 255));
}

TEST_F(GdiDevice, UpdateCopiesTheModeWordAndTheBlockCache) {
  const OdSmartPtr<ScreenDevice> device = deviceOnWindow();
  device->setOptions(OdGsBaseVectorizeDevice::kMtDisplay | OdGsBaseVectorizeDevice::kTimedUpdate,
                     true);
  device->properties()->putByKey(u"EnableMultithread", odTestBoolValue(true).get());
  device->update();
  // The whole word is compared: update() replaces it, and the two bits set by hand above must be
  // gone.
  EXPECT_EQ(device->options(), OdUInt32(OdGsBaseVectorizeDevice::kMtRegen));
  EXPECT_TRUE(device->multithread());
  // A new device has this bit set. It is gone after an update with BlocksCache off, and back after
  // the one below with it on.
  EXPECT_EQ(device->flags() & 0x40, 0u);
  device->properties()->putByKey(u"BlocksCache", odTestBoolValue(true).get());
  device->properties()->putByKey(u"EnableMultithread", odTestBoolValue(false).get());
  device->update();
  EXPECT_EQ(device->options(), 0u);
  EXPECT_EQ(device->flags() & 0x40, 0x40u);
}

TEST_F(GdiDevice, RewritingTheWindowContextLeavesNoBackBufferBehind) {
  const OdSmartPtr<ScreenDevice> device = deviceOnWindow();
  device->update();
  for (int round = 0; round < 100; ++round) {
    // Both handles are saved first, since writing the property deletes the objects behind them.
    HBITMAP backBuffer = device->backBuffer();
    HDC store = device->drawingDC();
    // The same id is written again, so an unchanged value must still drop the context and its
    // buffer.
    device->properties()->putByKey(u"WindowHDC", odTestIntValue(idOf(m_window.memoryDC())).get());
    EXPECT_FALSE(device->contextCreated());
    EXPECT_FALSE(isLive(backBuffer)) << round;
    EXPECT_FALSE(isLive(store)) << round;
    device->update();
    ASSERT_NE(device->backBuffer(), nullptr);
    EXPECT_NE(device->backBuffer(), backBuffer);
  }
}

TEST_F(GdiDevice, AWindowAloneLendsItsContextUntilTheDeviceGoes) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = u"GdiDeviceTestWindow";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, u"GdiDeviceTestWindow", u"", WS_POPUP, 0, 0, 64, 48,
                                GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // Lives outside the scope below, so the context can be checked once the device is gone.
  HDC taken = nullptr;
  {
    const OdSmartPtr<ScreenDevice> device = newScreenDevice();
    device->properties()->putByKey(
        u"WindowHWND", odTestIntValue(static_cast<OdInt32>(lumdex::handleId(window))).get());
    device->onSize(OdGsDeviceRect{0, 48, 64, 0});
    device->update();
    EXPECT_TRUE(device->ownsWindowDC());
    taken = device->windowDC();
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(isLive(taken));
    EXPECT_EQ(device->colorDepth(), 32);
  }
  EXPECT_FALSE(isLive(taken));
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassW(u"GdiDeviceTestWindow", GetModuleHandleW(nullptr));
}

TEST_F(GdiDevice, ThePlotGeneratorFeedsTheDeviceInputAndItsWideLinesTheGeometry) {
  const OdSmartPtr<ScreenDevice> device = newScreenDevice();
  OdGiPlotGenerator& generator = device->plotGenerator();
  EXPECT_EQ(&device->plotGenerator(), &generator);
  // The cast converts to the interface's base pointer, whose address may differ from that of the
  // geometry object itself.
  EXPECT_EQ(generator.externalPolylineOut(),
            static_cast<OdGiPlotGenerator::PolylineOut*>(&device->geometry()));
  ASSERT_EQ(device->deviceInput().sources().length(), 1u);
  EXPECT_EQ(device->deviceInput().sources()[0], &generator.output());
  EXPECT_EQ(&generator.output().destGeometry(),
            static_cast<OdGiConveyorGeometry*>(&device->geometry()));
}

} // namespace
