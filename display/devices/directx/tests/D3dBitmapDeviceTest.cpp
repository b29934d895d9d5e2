// The Direct3D bitmap device over the d3d9 stand-in: the frame read back bottom-up as a 24-bit
// image, the colour depth it refuses, and the conversion that "BitPerPixel" asks for.

#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/directx/ExGsDirectXBitmapDevice.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"
#include "platform/win32/module/WinModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// After its first frame, updates only its invalid rectangles, painting them with the background.
class PartialBitmapDevice : public ExGsDirectXBitmapDevice {
public:
  bool supportPartialUpdate() const override { return partial; }
  bool isValid() const override { return !partial; }
  bool partial = false;
};

// A raster processing module that records what it is asked for and answers the description.
class RecordingProcessing : public OdRasterProcessingServices {
public:
  void* sysData() override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override {}
  void uninitApp() override {}
  OdString moduleName() const override { return OdString(u"RasterProcessor"); }
  OdGiRasterImagePtr adjustedImage(const OdGiRasterImage& source, double brightness,
                                   double contrast, double fade, const OdGiRasterImageDesc& target,
                                   OdUInt32 backgroundColor) override {
    s_sourceDepth = source.colorDepth();
    s_adjustment = {brightness, contrast, fade, double(backgroundColor)};
    return OdGiRasterImage::cast(target.cloneObject().get());
  }
  static inline OdUInt32 s_sourceDepth = 0;
  static inline std::vector<double> s_adjustment;
};

OdRxModule* createRecordingProcessing(const OdString& name) {
  return OdRxStaticModule<RecordingProcessing>::createModule(name);
}

template <class Device>
OdSmartPtr<Device> newBitmapDevice(int width, int height, HMODULE library) {
  OdSmartPtr<Device> device(static_cast<Device*>(new OdRxObjectImpl<Device, OdGsDevice>()),
                            kOdRxObjAttach);
  device->setD3d9Library(library);
  device->onSize(OdGsDeviceRect{0, height, width, 0});
  return device;
}

class D3dBitmapDevice : public ::testing::Test {
protected:
  void SetUp() override {
    lumdex::d3d9::registerLibrary();
    lumdex::d3d9::resetTestHooks();
    library = LoadLibraryW(u"d3d9");
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    FreeLibrary(library);
    lumdex::d3d9::resetTestHooks();
  }

  OdTestGsSystemScope system;
  HMODULE library = nullptr;
};

// The frame with its top half painted red over blue. 30 pixels of 3 bytes leave 2 fill bytes per
// row: they start as zeros.
TEST_F(D3dBitmapDevice, TheFrameIsReadBackBottomUp) {
  const auto device = newBitmapDevice<PartialBitmapDevice>(30, 20, library);
  const OdRxDictionaryPtr properties = device->properties();
  const char16_t* names[] = {
      u"DoubleBufferEnabled", u"DrawSelection", u"DrawDragging",     u"BlocksCache",
      u"EnableMultithread",   u"WindowHDC",     u"WindowHWND",       u"DPI",
      u"RasterImage",         u"BitPerPixel",   u"DiscardBackFaces", u"D3DSurface"};
  ASSERT_EQ(properties->entryCount(), 12u);
  for (OdUInt32 id = 0; id < 12; ++id)
    EXPECT_EQ(properties->keyOf(id), OdString(names[id])) << id;

  device->setBackgroundColor(0x00FF0000u); // blue
  device->update();
  EXPECT_NE(device->window(), nullptr);
  // The top half of the frame turns red.
  device->partial = true;
  device->setBackgroundColor(0x000000FFu);
  device->setValidState(true);
  device->invalidate(OdGsDeviceRect{0, 0, 30, 10});
  device->update();

  const OdGiRasterImagePtr image =
      OdGiRasterImage::cast(properties->getByKey(u"RasterImage").get());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.get(), static_cast<OdGiRasterImage*>(device.get()));
  EXPECT_EQ(image->pixelWidth(), 30u);
  EXPECT_EQ(image->pixelHeight(), 20u);
  EXPECT_EQ(image->colorDepth(), 24u);
  ASSERT_EQ(image->scanLineSize(), 92u);
  std::vector<OdUInt8> rows(92 * 20);
  image->scanLines(rows.data(), 0, 20);
  auto pixel = [&](int row, int x) {
    const OdUInt8* p = rows.data() + row * 92 + x * 3;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]; // 0xRRGGBB
  };
  EXPECT_EQ(pixel(0, 0), 0x0000FFu) << "the first row is the bottom one";
  EXPECT_EQ(pixel(5, 29), 0x0000FFu);
  EXPECT_EQ(pixel(14, 3), 0xFF0000u);
  EXPECT_EQ(pixel(17, 15), 0xFF0000u);
  for (int row = 0; row < 20; ++row) {
    EXPECT_EQ(rows[row * 92 + 90], 0) << row;
    EXPECT_EQ(rows[row * 92 + 91], 0) << row;
  }
  EXPECT_THROW(image->scanLines(rows.data(), 19, 2), OdError);

  try {
    properties->putByKey(u"RasterImage", odTestIntValue(1).get());
    FAIL() << "a number was taken for an image";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

// Another window depth is refused; "BitPerPixel" 8 converts the frame, and while the converted
// image exists every answer of the device's image describes it.
TEST_F(D3dBitmapDevice, OtherDepthsAreConvertedFromTheFrame) {
  const auto device = newBitmapDevice<ExGsDirectXBitmapDevice>(16, 8, library);
  device->setDepth(16);
  try {
    device->update();
    FAIL() << "a 16-bit window depth was rendered";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
  }

  const OdRxDictionaryPtr properties = device->properties();
  properties->putByKey(u"BitPerPixel", odTestIntValue(8).get());
  EXPECT_EQ(device->depth(), 24);
  // Without the raster processing module the frame stays 24-bit.
  device->update();
  EXPECT_EQ(OdRxVariant::cast(properties->getByKey(u"BitPerPixel").get())->getInt32Value(), 24);

  ASSERT_NE(odrxLoadStaticModule(u"RasterProcessor", &createRecordingProcessing), nullptr);
  device->update();
  EXPECT_EQ(RecordingProcessing::s_sourceDepth, 24u);
  EXPECT_EQ(RecordingProcessing::s_adjustment, (std::vector<double>{50, 50, 0, 0xFFFFFF}));
  const OdGiRasterImagePtr image =
      OdGiRasterImage::cast(properties->getByKey(u"RasterImage").get());
  ASSERT_FALSE(image.isNull());
  EXPECT_NE(image.get(), static_cast<OdGiRasterImage*>(device.get()));
  EXPECT_EQ(image->colorDepth(), 8u);
  EXPECT_EQ(image->paletteDataSize(), 1024u);
  EXPECT_EQ(image->numColors(), 256u);
  const OdGiRasterImage& own = *device;
  EXPECT_EQ(own.colorDepth(), 8u);
  EXPECT_EQ(own.paletteDataSize(), 1024u);
  EXPECT_EQ(OdRxVariant::cast(properties->getByKey(u"BitPerPixel").get())->getInt32Value(), 8);
  odrxGetDynamicLinker()->unloadModule(u"RasterProcessor");
}

} // namespace
