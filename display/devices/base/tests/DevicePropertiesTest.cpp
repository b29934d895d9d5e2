// The property dictionary of devices: names in fill order, values, shared maps, errors, iteration,
// the Windows device part's handles, resolution and logical palette.

#include "display/devices/base/ExGsWin32Device.h"
#include "display/devices/base/OdCommonDeviceProps.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Adds nothing of its own, so its dictionary shows the common properties alone. It also serves
// below as an object that is not a variant.
class CommonOnly : public OdCommonDeviceProps {};

// A Windows device part that counts its dropped contexts.
class TestWin32Device : public ExGsWin32Device {
public:
  // Pure virtual in the base, so a body is needed before the class can be created.
  void createContext() override {}
  // setWindowDC calls this hook, so the counter shows how many times the device context was set.
  void dropContext() override { ++dropped; }
  int dropped = 0;
};

OdRxVariantPtr read(const OdRxDictionary& dictionary, const OdString& name) {
  // A failed cast is recorded without ending the test, because the fatal assertions need a
  // function that returns void; the caller then receives the null pointer.
  OdRxVariantPtr value = OdRxVariant::cast(dictionary.getByKey(name).get());
  EXPECT_FALSE(value.isNull()) << odTestPrintable(name);
  return value;
}

class DeviceProperties : public ::testing::Test {
protected:
  // GoogleTest builds a fresh fixture for each test and destroys it after the body, so the runtime
  // object outlives the devices held by the body's local pointers.
  const OdTestStartedRuntime m_runtime;
};

// The index of a row is the id it expects: the common properties take 0 to 4 and the Windows part
// 5 to 7.
TEST_F(DeviceProperties, NamesInFillOrderWithTheirInitialValues) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  struct Row {
    const char16_t* name;
    bool isBool;
    OdInt32 initial;
  };
  const Row rows[] = {{u"DoubleBufferEnabled", true, 1}, {u"DrawSelection", true, 0},
                      {u"DrawDragging", true, 0},        {u"BlocksCache", true, 0},
                      {u"EnableMultithread", true, 0},   {u"WindowHDC", false, 0},
                      {u"WindowHWND", false, 0},         {u"DPI", false, 1}};
  // The count is checked first, so a property registered without a row here fails the test instead
  // of going unnoticed.
  ASSERT_EQ(device->entryCount(), std::size(rows));
  for (OdUInt32 id = 0; id < std::size(rows); ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(device->keyOf(id), OdString(rows[id].name));
    EXPECT_EQ(device->idOf(rows[id].name), id);
    EXPECT_TRUE(device->hasId(id));
    const OdRxVariantPtr value = read(*device, rows[id].name);
    // The type is compared separately because getInt32Value also answers for a Bool, giving 1 or
    // 0, and so would not tell the two kinds apart.
    EXPECT_EQ(value->varType(), rows[id].isBool ? OdVariant::kBool : OdVariant::kInt32);
    // The stored "DPI" is 0; with neither window nor device context a read measures 1.
    EXPECT_EQ(value->getInt32Value(), rows[id].initial);
  }
  EXPECT_FALSE(device->hasKey(u"ClearScreen"));
  // Eight properties have the ids 0 to 7, so 8 is the first one beyond.
  EXPECT_FALSE(device->hasId(8));

  const OdSmartPtr<CommonOnly> common = OdRxObjectImpl<CommonOnly>::createObject();
  // Without the Windows part the dictionary ends at id 4.
  EXPECT_EQ(common->entryCount(), 5u);
  EXPECT_EQ(common->keyOf(4), OdString(u"EnableMultithread"));
}

TEST_F(DeviceProperties, WritesReturnThePreviousValueAndDevicesShareOneMap) {
  const OdSmartPtr<TestWin32Device> first = OdRxObjectImpl<TestWin32Device>::createObject();
  const OdSmartPtr<TestWin32Device> second = OdRxObjectImpl<TestWin32Device>::createObject();
  // A put returns the value it replaced, here the initial true, while the getter already shows the
  // new one.
  const OdRxVariantPtr previous = OdRxVariant::cast(
      first->putByKey(u"DoubleBufferEnabled", odTestBoolValue(false).get()).get());
  ASSERT_FALSE(previous.isNull());
  EXPECT_TRUE(previous->getBool());
  EXPECT_FALSE(read(*first, u"DoubleBufferEnabled")->getBool());
  EXPECT_FALSE(first->doubleBufferEnabled());
  // The second device keeps its own value although both use one map, since the values live in the
  // fields.
  EXPECT_TRUE(read(*second, u"DoubleBufferEnabled")->getBool());

  // Id 3 is BlocksCache, the fourth property registered.
  first->putById(3, odTestBoolValue(true).get());
  EXPECT_TRUE(first->blocksCache());
  EXPECT_FALSE(second->blocksCache());

  // Both devices inherit the propertyMap override of ExGsWin32Device and so share its static map;
  // the plain device uses the one in OdCommonDeviceProps.
  EXPECT_EQ(first->propertyMap().get(), second->propertyMap().get());
  const OdSmartPtr<CommonOnly> common = OdRxObjectImpl<CommonOnly>::createObject();
  EXPECT_NE(common->propertyMap().get(), first->propertyMap().get());
}

TEST_F(DeviceProperties, RefusedAccessChangesNothing) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  // No property has id 77, so finding it unchanged afterwards shows that a refused put does not
  // write its output id.
  OdUInt32 id = 77;
  // The calls are wrapped in lambdas so that they run inside odTestThrownCode, which reports the
  // code of the error; the text names the failing case.
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"put of an unknown name",
       [&] { device->putByKey(u"DiscardBackFaces", odTestBoolValue(true).get(), &id); }},
      {"put of an id beyond", [&] { device->putById(8, odTestBoolValue(true).get()); }},
      {"get of an unknown name", [&] { device->getByKey(u"DiscardBackFaces"); }},
      {"get of an id beyond", [&] { device->getById(0xFFFFFFFFu); }},
      {"put of no value", [&] { device->putByKey(u"DrawSelection", nullptr); }},
  };
  for (const auto& [what, action] : refused)
    EXPECT_EQ(odTestThrownCode(action), eInvalidInput) << what;
  EXPECT_EQ(id, 77u);

  // DPI exists and has id 7, so the refusal is about removing or renaming a property and not about
  // a missing entry.
  EXPECT_EQ(odTestThrownCode([&] { device->removeByKey(u"DPI"); }), eNotApplicable);
  EXPECT_EQ(odTestThrownCode([&] { device->removeById(7); }), eNotApplicable);
  EXPECT_EQ(odTestThrownCode([&] { device->renameById(7, u"Resolution"); }), eNotApplicable);
  EXPECT_TRUE(device->hasKey(u"DPI"));
  // Asking for the name of an unknown id gives a different error from reading its value, which is
  // eInvalidInput above.
  EXPECT_EQ(odTestThrownCode([&] { device->keyOf(11); }), eInvalidIndex);

  // Values of the wrong kind or type leave the field as it was.
  const OdSmartPtr<CommonOnly> notAValue = OdRxObjectImpl<CommonOnly>::createObject();
  EXPECT_EQ(odTestThrownCode([&] { device->putByKey(u"DrawSelection", notAValue.get()); }),
            eNotThatKindOfClass);
  // The field starts true and the refused integer is 0, so a silent conversion to false would show
  // in the last check.
  EXPECT_EQ(
      odTestThrownCode([&] { device->putByKey(u"DoubleBufferEnabled", odTestIntValue(0).get()); }),
      eInvalidResBuf); // OdError_InvalidVariantType
  EXPECT_FALSE(device->drawSelection());
  EXPECT_TRUE(device->doubleBufferEnabled());
}

// An Int32 property accepts a Bool and stores 1 for true, whereas a Bool property refuses an
// integer, as the test above shows.
TEST_F(DeviceProperties, HandlesReadWhatTheIntegerAccessorMakesOfAValue) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  device->putByKey(u"WindowHWND", odTestBoolValue(true).get());
  EXPECT_EQ(read(*device, u"WindowHWND")->getInt32Value(), 1);
  EXPECT_EQ(lumdex::handleId(device->window()), 1u);
  // Setting the window stores the handle and leaves the drawing context alone, so nothing is
  // dropped.
  EXPECT_EQ(device->dropped, 0);

  // Writing the device context drops what was built on the old one.
  device->putByKey(u"WindowHDC", odTestIntValue(4242).get());
  // The number need not name a live context, because setWindowDC just stores the handle; the id
  // has to survive the way there and back.
  EXPECT_EQ(lumdex::handleId(device->windowDC()), 4242u);
  EXPECT_EQ(read(*device, u"WindowHDC")->getInt32Value(), 4242);
  EXPECT_EQ(device->dropped, 1);
}

TEST_F(DeviceProperties, IterationYieldsValuesUnderTheirNames) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  // One value is moved away from its initial state, so the list below shows that iteration reads
  // the current fields.
  device->setDrawDragging(true);
  std::vector<std::string> seen;
  // Id order is the order of registration, which the expected list repeats.
  for (OdRxDictionaryIteratorPtr it = device->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    const OdRxVariantPtr value = OdRxVariant::cast(it->object().get());
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(it->key(), device->keyOf(it->id()));
    seen.push_back(odTestPrintable(it->key()) + "=" + std::to_string(value->getInt32Value()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "DoubleBufferEnabled=1", "DrawSelection=0", "DrawDragging=1", "BlocksCache=0",
                      "EnableMultithread=0", "WindowHDC=0", "WindowHWND=0", "DPI=1"}));
  // An order the dictionary does not know gives a null iterator and no error.
  EXPECT_TRUE(device->newIterator(9).isNull());
}

// Goes through the sources that dpi tries: with nothing set it answers 1, then come the device
// context, the stored value and the window.
TEST_F(DeviceProperties, ResolutionIsStoredOrMeasured) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  EXPECT_EQ(device->dpi(), 1);
  HDC dc = CreateCompatibleDC(nullptr);
  // The two resolutions differ so that the choice of the smaller one can be seen: 96 and 120 give
  // 96.
  lumdex::gdi::setDeviceCaps(dc, LOGPIXELSX, 96);
  lumdex::gdi::setDeviceCaps(dc, LOGPIXELSY, 120);
  device->setWindowDC(dc);
  EXPECT_EQ(read(*device, u"DPI")->getInt32Value(), 96);
  // A stored 120 wins over the measured 96.
  device->putByKey(u"DPI", odTestIntValue(120).get());
  EXPECT_EQ(read(*device, u"DPI")->getInt32Value(), 120);
  // Zero does not count as a stored resolution, so the device measures again.
  device->putByKey(u"DPI", odTestIntValue(0).get());
  EXPECT_EQ(read(*device, u"DPI")->getInt32Value(), 96);
  // The device lets go of the context before it is deleted. The window is also measured only while
  // no device context is set.
  device->setWindowDC(nullptr);
  DeleteDC(dc);

  // With only a window the window's device context is measured, then released again.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = u"DevicePropertiesTestWindow";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, u"DevicePropertiesTestWindow", u"", WS_POPUP, 0, 0, 16, 16,
                                GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  device->setWindow(window);
  // The stored value is still 0 and the device context is null, so this call reaches the window
  // branch.
  EXPECT_EQ(device->dpi(), 96);
  HDC probe = GetDC(window); // ids are never reused: the one before it is the measuring context
  lumdex::HandleKind kind{};
  EXPECT_FALSE(lumdex::handleKind(lumdex::handleId(probe) - 1, kind));
  ReleaseDC(window, probe);
  // The borrowed handle is cleared before the window is destroyed, so the device does not keep a
  // dead one.
  device->setWindow(nullptr);
  DestroyWindow(window);
  UnregisterClassW(u"DevicePropertiesTestWindow", GetModuleHandleW(nullptr));
}

TEST_F(DeviceProperties, LogicalPaletteHasTwoToTheDepthEntries) {
  const OdSmartPtr<TestWin32Device> device = OdRxObjectImpl<TestWin32Device>::createObject();
  std::vector<OdUInt32> words;
  // Seven distinct words: the first is 0xAB030201, giving red 1, green 2, blue 3, and the last
  // gives 7, 14 and 21. No product exceeds a byte, so the channels do not run into each other.
  for (OdUInt32 index = 0; index < 7; ++index)
    words.push_back(0x00030201u * (index + 1) | 0xAB000000u); // bytes red, green, blue, flags

  // Without palette mode createPalette returns at once, whatever the depth.
  device->setDepth(16);
  device->createPalette(words.data(), 7);
  EXPECT_EQ(device->paletteHandle(), nullptr); // no palette mode

  // Depth 8 asks for 256 entries but seven words are passed, so the entries from 7 to 255 have to
  // be 0.
  device->setDepth(8);
  device->setPaletteMode(true);
  device->createPalette(words.data(), 7);
  HPALETTE palette = device->paletteHandle();
  ASSERT_NE(palette, nullptr);
  // With no buffer GetPaletteEntries returns the number of entries, which must be right before 256
  // of them are read.
  ASSERT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
  std::vector<PALETTEENTRY> entries(256);
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries.data()), 256u);
  for (int index = 0; index < 256; ++index) {
    SCOPED_TRACE(index);
    // Entry 6 has factor 7; from entry 7 on the factor is 0, which also expects zero colours.
    const int factor = index < 7 ? index + 1 : 0;
    EXPECT_EQ(entries[index].peRed, 1 * factor);
    EXPECT_EQ(entries[index].peGreen, 2 * factor);
    EXPECT_EQ(entries[index].peBlue, 3 * factor);
    EXPECT_EQ(entries[index].peFlags, index < 7 ? 0xAB : 0);
  }

  // A new palette replaces the old one; releasing the context deletes it.
  device->createPalette(words.data(), 1);
  EXPECT_NE(device->paletteHandle(), palette);
  // The old handle is kept here just to ask about it; a count of 0 shows that the palette behind
  // it was deleted.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u);
  device->releaseContext();
  EXPECT_EQ(device->paletteHandle(), nullptr);
}

} // namespace
