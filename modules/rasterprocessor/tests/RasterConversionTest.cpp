// The module "RasterProcessor": the conversion extension it attaches, adjustment curves, fade,
// palette handling, flips and resampling.

#include "modules/rasterprocessor/OdRasterConvertPEImpl.h"
#include "modules/rasterprocessor/OdRasterProcessingServicesImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Returns 0 when the action throws nothing, so a comparison with a real error code also fails if
// the expected error never comes. Exceptions other than OdError pass through to the test
// framework.
int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return 0;
}

// Pixels in memory; palette entries blue, green, red, 0.
class MemoryImage : public OdGiRasterImage {
public:
  // Makes a zero-filled image, so pixels that a test doesn't set are black, or index 0 in a
  // palette image. The palette starts empty and is filled by the test itself.
  static OdSmartPtr<MemoryImage> create(OdUInt32 width, OdUInt32 height, OdUInt32 depth,
                                        const OdGiPixelFormat& format, OdUInt32 alignment = 4) {
    OdSmartPtr<MemoryImage> image = OdRxObjectImpl<MemoryImage>::createObject();
    image->m_width = width;
    image->m_height = height;
    image->m_depth = depth;
    image->m_format = format;
    image->m_alignment = alignment;
    // The inherited scanLineSize works from the width, depth and alignment, so those fields have
    // to be set before the buffer is sized. For example, 5 pixels of 24 bits take 15 bytes, padded
    // to 16.
    image->m_pixels.assign(std::size_t(image->scanLineSize()) * height, 0);
    return image;
  }
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdGiPixelFormat pixelFormat() const override { return m_format; }
  OdUInt32 scanLinesAlignment() const override { return m_alignment; }
  // Counts whole four-byte entries, so m_palette has to be filled in multiples of four.
  OdUInt32 numColors() const override { return OdUInt32(m_palette.size() / 4); }
  OdUInt32 paletteDataSize() const override { return OdUInt32(m_palette.size()); }
  void paletteData(OdUInt8* buffer) const override {
    std::copy(m_palette.begin(), m_palette.end(), buffer);
  }
  OdInt32 transparentColor() const override { return m_transparent; }
  // The caller keeps first + count within the height and supplies count full lines, padding
  // included.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
    const std::size_t size = scanLineSize();
    std::copy_n(m_pixels.data() + first * size, count * size, buffer);
  }
  // Gives the address of the pixel's first byte, which is blue in the bgr24 images. It is meant
  // for depths of 8 bits and more, as smaller pixels share a byte.
  OdUInt8* at(OdUInt32 column, OdUInt32 line) {
    return m_pixels.data() + std::size_t(line) * scanLineSize() + column * m_depth / 8;
  }

  OdUInt32 m_width = 0, m_height = 0, m_depth = 0, m_alignment = 4;
  OdGiPixelFormat m_format;
  // -1 means that no palette index is transparent.
  OdInt32 m_transparent = -1;
  std::vector<OdUInt8> m_pixels;
  std::vector<OdUInt8> m_palette;
};

// Three bytes of a converted pixel (column, line) in memory order.
std::vector<int> bytesAt(const OdGiRasterImage& image, OdUInt32 column, OdUInt32 line) {
  // Reads the image's memory directly, so the image must hold its pixels there. Line starts are
  // found with scanLineSize, which includes the padding, not with width times pixel size.
  const OdUInt8* p = image.scanLinesData() + std::size_t(line) * image.scanLineSize() +
                     std::size_t(column) * image.colorDepth() / 8;
  // Plain ints make a failed comparison print numbers rather than characters. The vector has one
  // element per whole byte of the depth: 3 for 24 bits, 4 for 32, none below 8.
  std::vector<int> bytes;
  for (OdUInt32 i = 0; i < image.colorDepth() / 8; ++i)
    bytes.push_back(p[i]);
  return bytes;
}

// The pair of nulls ends the table. The table has static storage because the runtime keeps using
// it through the pointer set by the fixture.
const OdRxStaticModuleEntry kModules[] = {
    {OdRasterProcessingServicesImpl::kModuleName, &OdRasterProcessingServicesImpl::createModule},
    {nullptr, nullptr}};

// Runs each test with the module loaded from a private static module table. The previous table is
// saved before it is replaced and put back at the end, so other tests in the same process still
// find their modules.
class RasterConversion : public ::testing::Test {
protected:
  RasterConversion() : m_previous(odrxStaticModuleTable()) {
    // The table has to be in place before the runtime starts and the linker looks up
    // "RasterProcessor" in it.
    odrxSetStaticModuleTable(kModules);
    m_runtime = std::make_unique<OdTestStartedRuntime>();
    m_module = odrxGetDynamicLinker()->loadModule(u"RasterProcessor", false);
  }
  ~RasterConversion() override {
    // Teardown reverses the setup: the module reference goes while the runtime still exists, and
    // the table is restored only after the runtime has stopped using it.
    m_module.release();
    m_runtime.reset();
    odrxSetStaticModuleTable(m_previous);
  }

  // Finds the extension through the image's class, not in the image itself. The result is
  // therefore null for every image once the module is unloaded.
  OdRasterConvertPEPtr converter(const OdGiRasterImage& image) {
    return OdRasterConvertPE::cast(&image);
  }

  // Describes a target with the same size and layout as the image, so a test changes just the
  // property it is about. The palette is not copied; a test that needs a target palette sets one.
  static OdGiRasterImageDescPtr desc(const OdGiRasterImage& like) {
    OdGiRasterImageDescPtr d =
        OdGiRasterImageDesc::createObject(like.pixelWidth(), like.pixelHeight());
    d->setColorDepth(like.colorDepth());
    d->setPixelFormat(like.pixelFormat());
    d->setScanLinesAlignment(like.scanLinesAlignment());
    return d;
  }

  const OdRxStaticModuleEntry* m_previous;
  std::unique_ptr<OdTestStartedRuntime> m_runtime;
  OdRxModulePtr m_module;
};

TEST_F(RasterConversion, ModuleAttachesTheExtensionWhileLoaded) {
  ASSERT_FALSE(m_module.isNull());
  const auto image = MemoryImage::create(2, 2, 24, OdGiPixelFormat::bgr24());
  const OdRasterConvertPEPtr pe = converter(*image);
  ASSERT_FALSE(pe.isNull());
  EXPECT_NE(OdRasterConvertPEImpl::classDescriptor(), nullptr);
  EXPECT_EQ(pe->getRxClass(), OdRasterConvertPEImpl::classDescriptor());
  EXPECT_FALSE(OdRasterProcessingServices::cast(m_module.get()).isNull());

  // The neutral conversion answers the very same image; convert goes through the module.
  const OdGiRasterImagePtr same =
      image->convert(false, 50, 50, 0, 0, false, false, false, desc(*image).get());
  EXPECT_EQ(same.get(), image.get());
  // A null source gives a null result rather than an error.
  EXPECT_EQ(
      pe->convertImage(nullptr, true, 50, 50, 0, 0, false, false, false, nullptr, false).get(),
      nullptr);
  // The last flag asks for a rotation by 90 degrees, which is refused with an error.
  EXPECT_EQ(thrownCode([&] { image->convert(true, 50, 50, 0, 0, false, false, true); }),
            eNotImplementedYet);

  // The fixture's own reference is dropped first so that the linker can really unload the module.
  // Unloading runs uninitApp, after which both the extension and the class descriptor are gone.
  m_module.release();
  ASSERT_TRUE(odrxGetDynamicLinker()->unloadModule(u"RasterProcessor"));
  EXPECT_TRUE(converter(*image).isNull());
  EXPECT_EQ(OdRasterConvertPEImpl::classDescriptor(), nullptr);
}

// Each row builds a whole table and checks one entry of it. The same input can differ by mode: at
// brightness 25, 200 becomes 100 in mode 0 but 136 in mode 1.
TEST_F(RasterConversion, AdjustmentCurvesAndFade) {
  struct Row {
    OdUInt32 mode;
    double brightness, contrast;
    int input, expected;
  };
  const Row rows[] = {
      {0, 75, 50, 200, 254}, // 263.5 clamps to 255, then lowered
      {0, 75, 50, 255, 255},  {0, 75, 50, 0, 63},     {0, 0, 50, 100, 0},
      {0, 0, 50, 255, 255},                                               // white stays white
      {0, 25, 50, 200, 100},  {0, 100, 50, 0, 255},   {0, 50, 0, 0, 127}, // 127.5 truncated
      {0, 50, 0, 255, 127},   {0, 50, 25, 0, 0},      // the ends stay unless contrast is 0
      {0, 50, 25, 255, 255},  {0, 50, 25, 200, 168},  // 72.5 moves 127.5 / 4 towards 0
      {0, 50, 75, 200, 231},                          // 73 moves 127 / 4 away from 0
      {0, 50, 100, 128, 255}, {1, 75, 50, 200, 255},  // linear: no lowering
      {1, 25, 50, 200, 136},  {1, 50, 100, 130, 131}, // k = 1 + 127 / 256
      {1, 50, 25, 227, 177},
  };
  const auto image = MemoryImage::create(1, 1, 24, OdGiPixelFormat::bgr24());
  const OdRasterConvertPEPtr pe = converter(*image);
  ASSERT_FALSE(pe.isNull());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.mode << ' ' << row.brightness << ' ' << row.contrast << ' ' << row.input);
    // adjustmentTable is static, so the mode set through this object is shared state and not a
    // setting of the one converter.
    pe->setColorAdjustMode(row.mode);
    OdUInt8 table[256];
    OdRasterConvertPEImpl::adjustmentTable(row.brightness, row.contrast, table);
    EXPECT_EQ(table[row.input], row.expected);
  }
  // The last rows leave mode 1 behind. Mode 0 is put back because other tests, such as the palette
  // one, expect its results.
  pe->setColorAdjustMode(0);
  EXPECT_EQ(pe->colorAdjustMode(), 0u);
  // Halfway from 0 to 255 is 127.5, which rounds up to 128. A fade of 100 gives the background
  // itself, and 25 takes a quarter of the way from 200 to 0, which is 150.
  EXPECT_EQ(OdRasterConvertPEImpl::fadeChannel(0, 255, 50), 128);
  EXPECT_EQ(OdRasterConvertPEImpl::fadeChannel(10, 200, 100), 200);
  EXPECT_EQ(OdRasterConvertPEImpl::fadeChannel(200, 0, 25), 150);
}

TEST_F(RasterConversion, TrueColourPixelsAreAdjustedInTheTargetLayout) {
  const auto image = MemoryImage::create(3, 2, 24, OdGiPixelFormat::bgr24());
  OdUInt8* p = image->at(1, 1);
  p[0] = 10;  // blue
  p[1] = 100; // green
  p[2] = 200; // red
  // Fade 50 towards red 255, green 0, blue 128.
  const OdGiRasterImagePtr faded = converter(*image)->convertImage(
      image.get(), false, 50, 50, 50, 0x8000FF, false, false, false, desc(*image).get(), false);
  ASSERT_FALSE(faded.isNull());
  EXPECT_NE(faded.get(), image.get());
  EXPECT_EQ(faded->colorDepth(), 24u);
  EXPECT_TRUE(faded->pixelFormat().isBgr24());
  EXPECT_EQ(bytesAt(*faded, 1, 1), (std::vector<int>{69, 50, 228}));
  // An untouched black pixel fades too: 64, 0 and 127.5 rounded to 128.
  EXPECT_EQ(bytesAt(*faded, 0, 0), (std::vector<int>{64, 0, 128}));

  // To a red-first 32-bit layout, unadjusted.
  OdGiRasterImageDescPtr rgba = desc(*image);
  rgba->setColorDepth(32);
  rgba->setPixelFormat({0, 8, 8, 8, 16, 8, 24, 8, 32});
  const OdGiRasterImagePtr wide =
      image->convert(true, 50, 50, 0, 0, false, false, false, rgba.get());
  // The colour bytes change order, and the alpha is 255 because the source has no transparency.
  EXPECT_EQ(bytesAt(*wide, 1, 1), (std::vector<int>{200, 100, 10, 255}));

  // A layout the conversion cannot write: refused, and the device's call answers null.
  OdGiRasterImageDescPtr odd = desc(*image);
  odd->setPixelFormat(OdGiPixelFormat::bgr555());
  EXPECT_EQ(thrownCode([&] { image->convert(true, 60, 50, 0, 0, false, false, false, odd.get()); }),
            eNotImplementedYet);
  const OdRasterProcessingServicesPtr services = OdRasterProcessingServices::cast(m_module.get());
  EXPECT_TRUE(services->adjustedImage(*image, 60, 50, 0, *odd, 0).isNull());
  // The same adjustment with a writable layout succeeds, so the null above comes from the layout
  // alone.
  EXPECT_FALSE(services->adjustedImage(*image, 60, 50, 0, *desc(*image), 0).isNull());
}

TEST_F(RasterConversion, PaletteImages) {
  // In an 8-bit image the pixel format describes the palette entries. Four one-byte pixels fill
  // the 4-byte line exactly, so m_pixels can be indexed by column.
  const auto image = MemoryImage::create(4, 1, 8, OdGiPixelFormat::bgra32());
  image->m_palette = {0, 0, 200, 0, /**/ 255, 255, 255, 0, /**/ 0, 200, 0, 0};
  image->m_pixels[0] = 0;
  image->m_pixels[1] = 1;
  image->m_pixels[2] = 2;
  image->m_pixels[3] = 1;
  image->m_transparent = 1;

  // The device's adjustment: the palette is adjusted, the indices copied.
  const OdRasterProcessingServicesPtr services = OdRasterProcessingServices::cast(m_module.get());
  const OdGiRasterImagePtr brighter = services->adjustedImage(*image, 75, 50, 0, *desc(*image), 0);
  ASSERT_FALSE(brighter.isNull());
  EXPECT_EQ(brighter->colorDepth(), 8u);
  EXPECT_EQ(brighter->numColors(), 3u);
  EXPECT_EQ(std::vector<int>(brighter->scanLinesData(), brighter->scanLinesData() + 4),
            (std::vector<int>{0, 1, 2, 1}));
  std::vector<OdUInt8> palette(brighter->paletteDataSize());
  brighter->paletteData(palette.data());
  // At brightness 75 the curve maps 0 to 63, 200 to 254 and 255 to itself. The fourth byte of each
  // entry is no colour and stays 0.
  EXPECT_EQ(std::vector<int>(palette.begin(), palette.end()),
            (std::vector<int>{63, 63, 254, 0, 255, 255, 255, 0, 63, 254, 63, 0}));

  // To 32-bit blue-first pixels: alpha 0 at the transparent index.
  OdGiRasterImageDescPtr bgra = desc(*image);
  bgra->setColorDepth(32);
  const OdGiRasterImagePtr direct =
      image->convert(true, 50, 50, 0, 0, false, false, false, bgra.get());
  EXPECT_EQ(direct->colorDepth(), 32u);
  EXPECT_EQ(bytesAt(*direct, 0, 0), (std::vector<int>{0, 0, 200, 255}));
  EXPECT_EQ(bytesAt(*direct, 1, 0), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(bytesAt(*direct, 2, 0), (std::vector<int>{0, 200, 0, 255}));

  // An 8-bit target of a palette conversion becomes true colour.
  OdGiRasterImageDescPtr eight = desc(*image);
  // The target asks for 8 bits, but the first argument asks for palette colours to be resolved, so
  // the result has 32 bits. With the horizontal flip, column 0 takes source column 3, the
  // transparent white entry, hence alpha 0.
  const OdGiRasterImagePtr raised =
      image->convert(true, 50, 50, 0, 0, true, false, false, eight.get());
  EXPECT_EQ(raised->colorDepth(), 32u);
  EXPECT_EQ(bytesAt(*raised, 0, 0), (std::vector<int>{255, 255, 255, 0})); // flipped: index 1
}

TEST_F(RasterConversion, TargetPaletteTakesTheNearestWeightedEntryPackedMsbFirst) {
  const auto image = MemoryImage::create(10, 1, 24, OdGiPixelFormat::bgr24());
  for (OdUInt32 j = 0; j < 10; ++j) {
    OdUInt8* p = image->at(j, 0);
    const OdUInt8 level = j % 2 ? 230 : 20;
    p[0] = p[1] = p[2] = level;
  }
  image->at(8, 0)[0] = image->at(8, 0)[1] = image->at(8, 0)[2] = 230;
  // Against black the weighted distance is 41 × 230² + 59 × 20² = 2192500, against white 41 × 25²
  // + 59 × 235² = 3283900, so black wins. Without weights white would be nearer, 56475 to 106200,
  // so this pixel proves that the weights are used.
  image->at(9, 0)[1] = 20; // magenta-ish (230, 20, 230): nearer black by the green weight
  // Two entries blue, green, red, alpha: black, white.
  const OdUInt8 palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  OdGiRasterImageDescPtr target = OdGiRasterImageDesc::createObject(10, 1);
  target->setColorDepth(1);
  target->setPixelFormat(OdGiPixelFormat::bgra32());
  target->setScanLinesAlignment(4);
  // The first argument is the size in bytes, so 8 makes two entries.
  target->setPalette(8, palette);
  const OdGiRasterImagePtr bits = converter(*image)->convertImage(
      image.get(), false, 50, 50, 0, 0, false, false, false, target.get(), false);
  ASSERT_FALSE(bits.isNull());
  EXPECT_EQ(bits->colorDepth(), 1u);
  EXPECT_EQ(bits->numColors(), 2u);
  // Ten pixels of one bit need 2 bytes, and the alignment pads the line to 4.
  EXPECT_EQ(bits->scanLineSize(), 4u);
  // The leftmost pixel is in the highest bit. Columns 0 to 7 alternate dark and light; column 8 is
  // white and column 9 black, which leaves 1 and 0 at the top of the second byte.
  EXPECT_EQ(bits->scanLinesData()[0], 0b01010101);
  EXPECT_EQ(bits->scanLinesData()[1], 0b10000000);
  EXPECT_EQ(OdRasterConvertPEImpl::nearestPaletteIndex(*target, 0x000000), 0u);
  EXPECT_EQ(OdRasterConvertPEImpl::nearestPaletteIndex(*OdGiRasterImageDesc::createObject(), 5),
            0u);
}

// Each blue value encodes its own position as line × 10 + column, so a result shows which source
// pixel it came from.
TEST_F(RasterConversion, FlipsAndResampling) {
  const auto image = MemoryImage::create(4, 3, 24, OdGiPixelFormat::bgr24());
  for (OdUInt32 i = 0; i < 3; ++i)
    for (OdUInt32 j = 0; j < 4; ++j)
      image->at(j, i)[0] = OdUInt8(i * 10 + j);
  const auto blueAt = [](const OdGiRasterImagePtr& result, OdUInt32 j, OdUInt32 i) {
    return bytesAt(*result, j, i)[0];
  };
  const OdGiRasterImagePtr flippedX =
      image->convert(true, 50, 50, 0, 0, true, false, false, desc(*image).get());
  const OdGiRasterImagePtr flippedY =
      image->convert(true, 50, 50, 0, 0, false, true, false, desc(*image).get());
  OdGiRasterImageDescPtr half = desc(*image);
  half->setPixelWidth(2);
  const OdGiRasterImagePtr halved =
      image->convert(true, 50, 50, 0, 0, false, false, false, half.get());
  for (OdUInt32 i = 0; i < 3; ++i) {
    for (OdUInt32 j = 0; j < 4; ++j) {
      EXPECT_EQ(blueAt(flippedX, j, i), int(i * 10 + 3 - j));
      EXPECT_EQ(blueAt(flippedY, j, i), int((2 - i) * 10 + j));
    }
    EXPECT_EQ(blueAt(halved, 0, i), int(i * 10));
    // Column 1 of 2 reads source column 1 × 4 / 2 = 2. One pixel is picked and neighbours are not
    // averaged.
    EXPECT_EQ(blueAt(halved, 1, i), int(i * 10 + 2));
  }
}

TEST_F(RasterConversion, ResamplingIndicesOfWideImagesDoNotWrap) {
  // Column products beyond 2^32: 69999 × 100000.
  const auto image = MemoryImage::create(100000, 1, 24, OdGiPixelFormat::bgr24());
  // The column number is spread over three bytes because 100000 doesn't fit in 16 bits.
  for (OdUInt32 j = 0; j < 100000; ++j) {
    OdUInt8* p = image->at(j, 0);
    p[0] = OdUInt8(j);
    p[1] = OdUInt8(j >> 8);
    p[2] = OdUInt8(j >> 16);
  }
  OdGiRasterImageDescPtr narrower = desc(*image);
  narrower->setPixelWidth(70000);
  const OdGiRasterImagePtr result =
      image->convert(true, 50, 50, 0, 0, false, false, false, narrower.get());
  // Column 42950 is the first whose product with 100000 passes 2^32. In 32 bits it would wrap to
  // 32704 and select column 0 instead of 61357.
  for (const OdUInt32 j : {0u, 1u, 42950u, 69999u}) {
    const OdUInt32 expected = OdUInt32(OdUInt64(j) * 100000 / 70000);
    const std::vector<int> b = bytesAt(*result, j, 0);
    EXPECT_EQ(OdUInt32(b[0] | b[1] << 8 | b[2] << 16), expected) << j;
  }
}

TEST_F(RasterConversion, ConvertedImageAnswersFromItsFields) {
  const auto image = MemoryImage::create(5, 2, 24, OdGiPixelFormat::bgr24());
  image->at(4, 1)[2] = 99;
  OdRasterImageImplPtr copy = OdRasterImageImpl::createObject();
  copy->copyFromObject(image.get());
  EXPECT_EQ(copy->pixelWidth(), 5u);
  EXPECT_EQ(copy->scanLineSize(), 16u);
  EXPECT_EQ(copy->scanLinesData()[16 + 14], 99);
  EXPECT_EQ(copy->imageSource(), -1);
  EXPECT_EQ(copy->supportedParams(), 3u);
  // A 24-bit image has no palette, so even index 0 is out of range.
  EXPECT_EQ(thrownCode([&] { copy->color(0); }), eNotApplicable);
  EXPECT_EQ(
      thrownCode([&] { copy->copyFromObject(OdRxObjectImpl<OdRxObject>::createObject().get()); }),
      eNotThatKindOfClass);
  const OdGiRasterImagePtr clone = OdGiRasterImage::cast(copy->cloneObject().get());
  EXPECT_EQ(clone->scanLinesData(), copy->scanLinesData()); // the arrays are shared
  OdUInt8 line[16];
  EXPECT_EQ(thrownCode([&] { copy->scanLines(line, 2, 1); }), eInvalidInput);
}

} // namespace
