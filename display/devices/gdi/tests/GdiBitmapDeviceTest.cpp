// The GDI bitmap device: its properties, the image it renders into and answers as a raster
// image, its colour depth and colour table.

#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdPalette.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using BitmapDevice = ExGsGDIBitmapVectorizeDevice;

OdSmartPtr<BitmapDevice> newBitmapDevice() {
  // Attaching takes over the reference the new object starts with, instead of adding a second one
  // that nobody would release.
  return OdSmartPtr<BitmapDevice>(
      static_cast<BitmapDevice*>(new OdRxObjectImpl<BitmapDevice, OdGsDevice>()), kOdRxObjAttach);
}

// The depth the device answers as a raster image.
OdUInt32 imageDepth(const BitmapDevice& device) {
  // The cast selects the raster image's colorDepth(), because the device also brings in its base's
  // functions of that name.
  return static_cast<const OdGiRasterImage&>(device).colorDepth();
}

class GdiBitmapDevice : public ::testing::Test {
protected:
  // A fixture member, so the system outlives the devices, which are locals of each test.
  OdTestGsSystemScope m_system;
};

TEST_F(GdiBitmapDevice, PropertiesNameTheImageAndItsDepth) {
  const OdSmartPtr<BitmapDevice> device = newBitmapDevice();
  const OdRxDictionaryPtr properties = device->properties();
  const char16_t* names[] = {
      u"DoubleBufferEnabled", u"DrawSelection", u"DrawDragging",     u"BlocksCache",
      u"EnableMultithread",   u"WindowHDC",     u"WindowHWND",       u"DPI",
      u"RasterImage",         u"BitPerPixel",   u"EnableSoftwareHLR"};
  ASSERT_EQ(properties->entryCount(), 11u);
  // Ids follow the order of registration: the common properties, the window's, then the bitmap
  // device's three.
  for (OdUInt32 id = 0; id < 11; ++id)
    EXPECT_EQ(properties->keyOf(id), OdString(names[id]));
  // The GDI device registers these two, but the bitmap device's own map leaves them out.
  EXPECT_FALSE(properties->hasKey(u"ClearScreen"));
  EXPECT_FALSE(properties->hasKey(u"UseTextOut"));

  EXPECT_EQ(OdRxVariant::cast(properties->getByKey(u"BitPerPixel").get())->getInt32Value(), 0);
  const OdRxObjectPtr image = properties->getByKey(u"RasterImage");
  // The property hands out the device itself, seen as a raster image, and not a copy of the
  // pixels.
  EXPECT_EQ(OdGiRasterImage::cast(image.get()).get(), static_cast<OdGiRasterImage*>(device.get()));
  EXPECT_EQ(device->pixelWidth(), 0u);
  // Writing an image keeps nothing; anything else is refused.
  properties->putByKey(u"RasterImage", image.get());
  EXPECT_EQ(
      odTestThrownCode([&] { properties->putByKey(u"RasterImage", odTestIntValue(3).get()); }),
      eNotThatKindOfClass);
  EXPECT_FALSE(device->isScreenDevice());
}

TEST_F(GdiBitmapDevice, UpdateMakesABottomUpImageOfTheOutputSize) {
  // The same area with its y values in either order; onSize() must bring both to the top-down form
  // checked below.
  for (const OdGsDeviceRect& rect : {OdGsDeviceRect{0, 0, 40, 30}, OdGsDeviceRect{0, 30, 40, 0}}) {
    const OdSmartPtr<BitmapDevice> device = newBitmapDevice();
    device->onSize(rect);
    EXPECT_EQ(device->outputRect(), (OdGsDeviceRect{0, 30, 40, 0}));
    device->update();
    EXPECT_EQ(device->pixelWidth(), 40u);
    EXPECT_EQ(device->pixelHeight(), 30u);
    EXPECT_EQ(imageDepth(*device), 24u);
    EXPECT_EQ(
        OdRxVariant::cast(device->properties()->getByKey(u"BitPerPixel").get())->getInt32Value(),
        24);
    // 40 pixels of 3 bytes make 120, already a multiple of 4, so the rows carry no padding.
    EXPECT_EQ(device->scanLineSize(), 120u);
    EXPECT_EQ(device->scanLinesAlignment(), 4u);
    EXPECT_EQ(device->pixelFormat(), (OdGiPixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}));
    EXPECT_EQ(device->numColors(), 0u);
    ASSERT_NE(device->scanLinesData(), nullptr);
    // Drawing goes straight into the image: no back buffer to blit over.
    EXPECT_EQ(device->backBuffer(), nullptr);
    EXPECT_EQ(device->drawingDC(), device->image().memoryDC());

    // Rows 28 and 29 are the last two of 30, so this request just fits.
    std::vector<OdUInt8> rows(2 * 120, 0xEE);
    device->scanLines(rows.data(), 28, 2);
    EXPECT_EQ(rows[0], 0); // the black background
    std::vector<OdUInt8> untouched(rows);
    // Rows 29 and 30 are asked for, but row 30 doesn't exist. The call must throw before it
    // writes, so the buffer is compared with its copy.
    EXPECT_EQ(odTestThrownCode([&] { device->scanLines(rows.data(), 29, 2); }), eInvalidInput);
    EXPECT_EQ(rows, untouched);
  }
}

TEST_F(GdiBitmapDevice, EightBitImagesTakeTheLogicalPaletteAsTheirColourTable) {
  const OdSmartPtr<BitmapDevice> device = newBitmapDevice();
  device->properties()->putByKey(u"BitPerPixel", odTestIntValue(8).get());
  // Palette mode follows from 8 being below 16 and is already on before any update.
  EXPECT_TRUE(device->paletteMode());
  const OdUInt32* palette = odcmPaletteForBackground(0);
  device->setLogicalPalette(palette, 256);
  device->onSize(OdGsDeviceRect{0, 16, 16, 0});
  device->update();
  EXPECT_EQ(imageDepth(*device), 8u);
  // 8 bits address 256 colours, and at 4 bytes an entry the table takes 1024 bytes.
  ASSERT_EQ(device->numColors(), 256u);
  EXPECT_EQ(device->paletteDataSize(), 1024u);
  // The expected values are masked because setLogicalPalette() clears the top byte of each entry.
  for (OdUInt32 index : {0u, 1u, 7u, 255u})
    EXPECT_EQ(device->color(index), palette[index] & 0x00FFFFFFu) << index;
  // The last valid index is 255.
  EXPECT_EQ(odTestThrownCode([&] { device->color(256); }), eInvalidIndex);
  std::vector<OdUInt8> table(1024);
  device->paletteData(table.data());
  // Entry 1 starts at byte 4 and its red is the third byte, so byte 6 is compared with the low
  // byte of the palette value, where red sits.
  EXPECT_EQ(table[4 + 2], palette[1] & 0xFF); // entry 1: blue, green, red

  // Back to 24 bits: no colour table.
  device->properties()->putByKey(u"BitPerPixel", odTestIntValue(24).get());
  // The new depth takes effect with this update, which replaces the 8-bit image.
  device->update();
  EXPECT_EQ(imageDepth(*device), 24u);
  EXPECT_EQ(device->numColors(), 0u);
}

} // namespace
