// Raster image descriptions, wrappers, crop, image-source change, the bitonal transformer and the
// colour-index look-ups.

#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"
#include "graphics/vectorise/raster/OdGiRasterColors.h"
#include "graphics/vectorise/raster/OdGiRasterImageWrappers.h"
#include "graphics/vectorise/raster/OdRasterConvertPE.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Answers 0 when nothing was thrown, so a missing exception shows up as a wrong code. Exceptions
// other than OdError pass through to the test framework.
int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return 0;
}

// Pixels in memory, alignment 1; palette entries blue, green, red, 0.
class MemoryImage : public OdGiRasterImage {
public:
  // The sizes must be set before the pixels are allocated, because scanLineSize() is derived from
  // them. With alignment 1 a 24 x 2 image of 1 bit takes 3 bytes a line, 6 in total. The palette
  // starts empty.
  static OdSmartPtr<MemoryImage> create(OdUInt32 width, OdUInt32 height, OdUInt32 depth) {
    OdSmartPtr<MemoryImage> image = OdRxObjectImpl<MemoryImage>::createObject();
    image->m_width = width;
    image->m_height = height;
    image->m_depth = depth;
    image->m_pixels.assign(std::size_t(image->scanLineSize()) * height, 0);
    return image;
  }
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdUInt32 scanLinesAlignment() const override { return 1; }
  OdUInt32 numColors() const override { return OdUInt32(m_palette.size() / 4); }
  OdUInt32 paletteDataSize() const override { return OdUInt32(m_palette.size()); }
  void paletteData(OdUInt8* buffer) const override {
    std::copy(m_palette.begin(), m_palette.end(), buffer);
  }
  // Turns the stored blue, green, red into a COLORREF with red in the low byte: addColor(255, 0,
  // 0) is answered as 0x0000FF. The index is not checked and must be below numColors().
  OdUInt32 color(OdUInt32 index) const override {
    const OdUInt8* entry = m_palette.data() + index * 4;
    return entry[2] | entry[1] << 8 | entry[0] << 16;
  }
  // Copies whole lines without clamping; first + count must not exceed the height.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
    const std::size_t size = scanLineSize();
    std::copy_n(m_pixels.data() + first * size, count * size, buffer);
  }
  // Points into m_pixels itself, so the address changes if the vector is reallocated. The crop
  // test compares against this address.
  const OdUInt8* scanLinesData() const override { return m_pixels.data(); }
  // Pixels and palette are copied, so the clone can be changed without touching the original.
  OdRxObjectPtr cloneObject() const override {
    OdSmartPtr<MemoryImage> copy = OdRxObjectImpl<MemoryImage>::createObject();
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_depth = m_depth;
    copy->m_pixels = m_pixels;
    copy->m_palette = m_palette;
    return OdRxObjectPtr(copy.get());
  }
  // Takes red first but stores blue first, the order that color() and paletteData() rely on.
  void addColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
    m_palette.insert(m_palette.end(), {blue, green, red, 0});
  }

  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdUInt32 m_depth = 0;
  // Tests write here directly; the length has to stay scanLineSize() * m_height, which scanLines()
  // assumes.
  std::vector<OdUInt8> m_pixels;
  std::vector<OdUInt8> m_palette;
};

// An object that is no image: its clone cannot be wrapped.
class NotAnImage : public OdGiRasterImage {
public:
  // The object is an image and can be wrapped, but its clone is a plain OdRxObject, which makes a
  // wrapper's cloneObject() fail on the cast.
  OdRxObjectPtr cloneObject() const override { return OdRxObjectImpl<OdRxObject>::createObject(); }
};

class RasterImageClasses : public ::testing::Test {
protected:
  // The framework builds a new fixture for each test, so the runtime is started before the body
  // runs and outlives the objects local to it.
  OdTestStartedRuntime m_runtime;
};

TEST_F(RasterImageClasses, PixelFormatLayoutsAndCodes) {
  struct Row {
    OdGiPixelFormat format;
    bool rgb, bgr, bgr555, rgba, bgra;
    int code; // 0: refused
  };
  // Numbers are offset and bit count for red, green, blue and alpha, then bits per pixel: {16, 8,
  // 8, 8, 0, 8, 24, 8, 24} has blue in the lowest byte and 8 alpha bits at offset 24.
  const Row rows[] = {
      {{0, 8, 8, 8, 16, 8, 0, 0, 24}, true, false, false, false, false, 1},
      {OdGiPixelFormat::bgr24(), false, true, false, false, false, 2},
      {{16, 8, 8, 8, 0, 8, 24, 8, 24}, false, true, false, false, false, 2}, // alpha ignored
      {{0, 8, 8, 8, 16, 8, 24, 8, 32}, false, false, false, true, false, 3},
      {OdGiPixelFormat::bgra32(), false, false, false, false, true, 4},
      {{16, 8, 8, 8, 0, 8, 0, 0, 32}, false, false, false, false, false, 0}, // no alpha bits
      {{0, 8, 8, 8, 16, 8, 0, 0, 32}, false, false, false, false, false, 0},
      {OdGiPixelFormat::bgr555(), false, false, true, false, false, 0},
      {{11, 5, 5, 6, 0, 5, 0, 0, 16}, false, false, false, false, false, 0}, // 5-6-5
      {{}, false, false, false, false, false, 0},
  };
  for (const Row& row : rows) {
    const OdGiRasterPixelFormat& f = row.format;
    // The trace number is a hint, not a key: both rows with red at 0 and 32 bits show as 32.
    SCOPED_TRACE(int(f.redOffset) * 1000 + f.bitsPerPixel);
    EXPECT_EQ(f.isRgb24(), row.rgb);
    EXPECT_EQ(f.isBGR(), row.bgr);
    EXPECT_EQ(f.isBgr555(), row.bgr555);
    EXPECT_EQ(f.isRGBA(), row.rgba);
    EXPECT_EQ(f.isBgra32(), row.bgra);
    // A layout can be recognised and still have no code: 5-5-5 passes isBgr555() but is refused
    // with eNotImplementedYet.
    if (row.code)
      EXPECT_EQ(odgiPixelLayoutCode(f), row.code);
    else
      EXPECT_EQ(thrownCode([&] { odgiPixelLayoutCode(f); }), eNotImplementedYet);
  }
  OdGiPixelFormat a = OdGiPixelFormat::bgr24();
  OdGiPixelFormat b = a;
  // isBGR() overlooks alpha bits in a 24-bit format, but the comparison does not, so this one
  // field makes the formats differ.
  b.numAlphaBits = 8;
  EXPECT_FALSE(a.isEqualTo(b));
  EXPECT_TRUE(a.isEqual(OdGiPixelFormat::bgr24()));
  EXPECT_TRUE(OdGiPixelFormat().isEqualTo(OdGiPixelFormat()));
}

TEST_F(RasterImageClasses, ScanLineSizesAndColourIndices) {
  EXPECT_EQ(odgiScanLineSizeAligned4(3, 8), 4u);
  EXPECT_EQ(odgiScanLineSizeAligned4(0, 24), 0u);
  EXPECT_EQ(odgiScanLineSizeAligned4(9, 1), 4u);
  EXPECT_EQ(odgiScanLineSizeAligned4(5, 24), 16u);
  EXPECT_EQ(odgiScanLineSizeAligned4(0x40000000, 32), 0u); // 2^32 bytes do not fit the answer

  // This look-up puts red in the high byte: index 1 gives 0xFF0000 and index 5, blue, gives
  // 0x0000FF.
  EXPECT_EQ(odcmLookupRGB(1), 0xFF0000u);
  EXPECT_EQ(odcmLookupRGB(250), 0x333333u);
  // Just the low byte of the index counts, so 261 is looked up as 5.
  EXPECT_EQ(odcmLookupRGB(256 + 5), odcmLookupRGB(5));
  EXPECT_EQ(odcmLookupRGB(5), 0x0000FFu);
  EXPECT_EQ(OdCmPackedColor::nearestColorIndex(255, 127, 127), 11);
  EXPECT_EQ(OdCmPackedColor::nearestColorIndex(128, 128, 128), 8);
  // The COLORREF form takes red from the low byte.
  EXPECT_EQ(OdCmNearestColorPalette::nearestIndex(0x7F7FFF), 11u);
  // Read as a COLORREF, 0xFF0000 is blue and finds 5, although the same number from odcmLookupRGB
  // means red.
  EXPECT_EQ(OdCmNearestColorPalette::nearestIndex(0xFF0000), 5u);
}

TEST_F(RasterImageClasses, DescriptionAnswersFromItsFields) {
  // After width and height come the units and the two resolutions. 2835 and 2836 differ so that
  // swapped axes would be noticed.
  const OdGiRasterImageDescPtr desc = OdGiRasterImageDesc::createObject(40, 30, 3, 2835, 2836);
  EXPECT_EQ(desc->scanLinesAlignment(), 1u);
  EXPECT_EQ(desc->imageSource(), -1);
  EXPECT_EQ(desc->rasterParamB(), -1);
  EXPECT_EQ(desc->supportedParams(), 3u);
  double x = 0, y = 0;
  EXPECT_EQ(desc->defaultResolution(x, y), 3);
  EXPECT_EQ(x, 2835.0);
  EXPECT_EQ(y, 2836.0);

  // 1024 bytes hold 256 entries of 4 bytes, so entry 1 occupies bytes 4 to 7.
  std::vector<OdUInt8> palette(1024);
  palette[4] = 0x10; // entry 1: blue, green, red, alpha
  palette[5] = 0x20;
  palette[6] = 0x30;
  palette[7] = 0x40;
  desc->setPalette(1024, palette.data());
  EXPECT_EQ(desc->numColors(), 0u); // no bits per pixel yet
  desc->setPixelFormat(OdGiPixelFormat::bgra32());
  // The count follows from the pixel format: 1024 bytes / (32 / 8) = 256 entries.
  EXPECT_EQ(desc->numColors(), 256u);
  // Alpha lands in the top byte, then blue, green and red: 0x40, 0x10, 0x20, 0x30.
  EXPECT_EQ(desc->color(1), 0x40102030u);
  // 256 is the first index past the end.
  EXPECT_EQ(thrownCode([&] { desc->color(256); }), eInvalidIndex);
  // A description has sizes but no pixels: the line size is 0, the data pointer null, and reading
  // lines throws.
  EXPECT_EQ(desc->scanLineSize(), 0u);
  EXPECT_EQ(desc->scanLinesData(), nullptr);
  OdUInt8 line[4];
  EXPECT_EQ(thrownCode([&] { desc->scanLines(line, 0, 1); }), eNotApplicable);
  EXPECT_EQ(thrownCode([&] { desc->copyFromObject(desc.get()); }), eNotApplicable);

  // Set before cloning to show that the clone takes the parameters along with the sizes and the
  // palette.
  desc->setImageSource(7);
  const OdGiRasterImageDescPtr copy = OdGiRasterImageDesc::cast(desc->cloneObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->pixelWidth(), 40u);
  EXPECT_EQ(copy->imageSource(), 7);
  EXPECT_EQ(copy->color(1), 0x40102030u); // the same palette bytes
  EXPECT_EQ(copy->getRxClass(), OdGiRasterImageParam::classDescriptor());
}

TEST_F(RasterImageClasses, CropClampsToTheImage) {
  const auto image = MemoryImage::create(40, 30, 8);
  // The values wrap at 256, but neighbours differ by 7 and pixels one line apart by 280 mod 256 =
  // 24, so a crop that is off by one row or column is caught.
  for (std::size_t i = 0; i < image->m_pixels.size(); ++i)
    image->m_pixels[i] = OdUInt8(i * 7);
  struct Row {
    OdUInt32 x, y, width, height;
    OdUInt32 expectedX, expectedWidth, expectedHeight;
  };
  // The start is clamped first, then the size to what is left: from x = 10 a width of 50 becomes
  // 40 - 10 = 30, and x = 50 becomes 40 with width 0. In the last row 10 + 0xFFFFFFF8 would wrap
  // to 2 in 32 bits and pass for a small crop.
  const Row rows[] = {
      {10, 10, 50, 50, 10, 30, 20},
      {50, 0, 10, 10, 40, 0, 10},
      {0, 0, 40, 30, 0, 40, 30},
      {10, 5, 0xFFFFFFF8u, 0xFFFFFFFFu, 10, 30, 25}, // sums that wrap in 32 bits
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x * 100 + row.width);
    const OdGiRasterImagePtr crop = image->crop(row.x, row.y, row.width, row.height);
    const OdGiRasterImageCropWrapperPtr wrapper = OdGiRasterImageCropWrapper::cast(crop.get());
    ASSERT_FALSE(wrapper.isNull());
    EXPECT_EQ(wrapper->x(), row.expectedX);
    EXPECT_EQ(crop->pixelWidth(), row.expectedWidth);
    EXPECT_EQ(crop->pixelHeight(), row.expectedHeight);
    // A crop of the whole image can hand out the wrapped image's own buffer. A smaller one answers
    // null, so its lines have to be fetched with scanLines().
    const bool whole = row.expectedWidth == 40 && row.expectedHeight == 30;
    EXPECT_EQ(crop->scanLinesData(), whole ? image->m_pixels.data() : nullptr);
    // The extra byte is a guard, and it also keeps the vector from being empty when the crop has
    // no width.
    std::vector<OdUInt8> lines(std::size_t(crop->scanLineSize()) * crop->pixelHeight() + 1, 0xEE);
    crop->scanLines(lines.data(), 0, crop->pixelHeight());
    for (OdUInt32 r = 0; r < crop->pixelHeight(); ++r)
      for (OdUInt32 c = 0; c < crop->pixelWidth(); ++c)
        ASSERT_EQ(lines[r * crop->scanLineSize() + c],
                  image->m_pixels[(row.y + r) * 40 + row.expectedX + c]);
    EXPECT_EQ(lines.back(), 0xEE); // nothing written past the crop's lines
  }
}

TEST_F(RasterImageClasses, OneBitCropShiftsBitsToTheLeftEdge) {
  const auto image = MemoryImage::create(24, 2, 1);
  // Two lines of three bytes; the crop starts in the second, at 0b00001111.
  image->m_pixels = {0b10110011, 0b01011100, 0b11110000, 0b00001111, 0b10101010, 0b01010101};
  const OdGiRasterImagePtr crop = image->crop(3, 1, 16, 1);
  ASSERT_EQ(crop->scanLineSize(), 2u);
  OdUInt8 line[2] = {};
  crop->scanLines(line, 0, 1);
  // Bits 3 to 18 of the second line: each byte shifted left by 3 with 3 bits of the next.
  EXPECT_EQ(line[0], OdUInt8((0b00001111 << 3) | (0b10101010 >> 5)));
  // The shift is done in int, and the cast drops the bits above the byte: 0x50 | 0x02 = 0x52. The
  // last two pixels come from a third source byte, although the crop is two bytes wide.
  EXPECT_EQ(line[1], OdUInt8((0b10101010 << 3) | (0b01010101 >> 5)));
}

TEST_F(RasterImageClasses, ImageSourceChangeUsesTheParameterInterfaceOrAWrapper) {
  const auto image = MemoryImage::create(4, 4, 24);
  // With -1 no wrapper is made and the image itself comes back.
  const OdGiRasterImagePtr same = image->changeImageSource(-1);
  EXPECT_EQ(same.get(), image.get());

  // MemoryImage has no parameter interface to store the source in, so a wrapper is put around it
  // that answers the new source and passes the size through.
  const OdGiRasterImagePtr wrapped = image->changeImageSource(0);
  ASSERT_NE(wrapped.get(), image.get());
  EXPECT_EQ(wrapped->imageSource(), 0);
  EXPECT_EQ(wrapped->pixelWidth(), 4u);
  const OdGiRasterImageParamPtr param = OdGiRasterImageParam::cast(wrapped.get());
  ASSERT_FALSE(param.isNull());
  // 1 covers the image source alone; the description in the test above answers 3 because it has
  // the second parameter too.
  EXPECT_EQ(param->supportedParams(), 1u);
  EXPECT_EQ(param->rasterParamB(), -1);
  param->setRasterParamB(5); // ignored: the wrapped image has no parameters
  EXPECT_EQ(param->rasterParamB(), -1);

  const OdGiRasterImageDescPtr desc = OdGiRasterImageDesc::createObject(2, 2);
  const OdGiRasterImagePtr changed = desc->changeImageSource(0);
  // The description has the parameter interface, so it is changed in place: whoever else holds it
  // sees the new source as well.
  EXPECT_EQ(changed.get(), desc.get());
  EXPECT_EQ(desc->imageSource(), 0);

  // A plain wrapper passes the parameters to a wrapped image that has them.
  const OdGiRasterImageWrapperPtr plain = OdGiRasterImageWrapper::createObject();
  // With nothing wrapped there is nobody to pass the parameters to.
  EXPECT_EQ(plain->supportedParams(), 0u);
  plain->setWrappedImage(desc.get());
  EXPECT_EQ(plain->supportedParams(), 3u);
  // The value is written to the wrapped description, not kept in the wrapper, as the next line
  // shows.
  plain->setRasterParamB(9);
  EXPECT_EQ(desc->rasterParamB(), 9);
  EXPECT_EQ(plain->rasterParamB(), 9);
}

TEST_F(RasterImageClasses, WrapperClonesCloneTheWrappedImage) {
  const auto image = MemoryImage::create(8, 8, 8);
  const OdGiRasterImagePtr crop = image->crop(2, 2, 4, 4);
  const OdGiRasterImagePtr copy = OdGiRasterImage::cast(crop->cloneObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->pixelWidth(), 4u);
  const auto* copied = static_cast<const OdGiRasterImageCropWrapper*>(copy.get());
  // The clone is deep: it wraps its own copy of the image, so later changes to the original do not
  // reach it.
  EXPECT_NE(copied->wrappedImage(), image.get());
  EXPECT_EQ(copied->x(), 2u);
  EXPECT_EQ(thrownCode([&] { crop->copyFromObject(copy.get()); }), eNotApplicable);

  // Declared before the wrapper that refers to it, so it is destroyed after that wrapper.
  OdStaticRxObject<NotAnImage> notAnImage;
  const OdGiRasterImageSourceWrapperPtr source = OdGiRasterImageSourceWrapper::createObject();
  source->setWrappedImage(&notAnImage);
  // The error comes at cloning; setting the wrapped image succeeded.
  EXPECT_EQ(thrownCode([&] { source->cloneObject(); }), eNotThatKindOfClass);
}

TEST_F(RasterImageClasses, BitonalTransformerGivesTheDarkerColourTheForeground) {
  struct Row {
    OdUInt32 color0, color1; // 0x00BBGGRR
    OdInt32 backgroundEntry;
  };
  // The colours are compared by weighted brightness, not as numbers: 0x00FF00 is the smaller
  // number but the lighter colour, so it takes the background.
  const Row rows[] = {
      {0x000000, 0xFFFFFF, 1}, // black ink on white
      {0xFFFFFF, 0x000000, 0},
      {0x00FF00, 0xFF0000, 0}, // green (59) is lighter than blue (11)
      {0x808080, 0x808080, 1}, // equal: entry 1 takes the background
  };
  const OdUInt32 red = 0x0000FF;
  const OdUInt32 white = 0xFFFFFF;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.color0);
    const auto image = MemoryImage::create(8, 1, 1);
    // Splits the packed colour from the low byte up, red first, to match the argument order of
    // addColor().
    image->addColor(OdUInt8(row.color0), OdUInt8(row.color0 >> 8), OdUInt8(row.color0 >> 16));
    image->addColor(OdUInt8(row.color1), OdUInt8(row.color1 >> 8), OdUInt8(row.color1 >> 16));
    const OdGiBitonalRasterTransformerPtr bitonal = OdGiBitonalRasterTransformer::createObject();
    bitonal->setWrappedImage(image.get(), red, white, true);
    // With true as the last argument the transparent entry is the one that received the background
    // colour, and it moves with the order of the input colours.
    EXPECT_EQ(bitonal->transparentColor(), row.backgroundEntry);
    EXPECT_EQ(bitonal->color(OdUInt32(row.backgroundEntry)), white);
    EXPECT_EQ(bitonal->color(OdUInt32(1 - row.backgroundEntry)), red);
    OdUInt8 palette[8];
    bitonal->paletteData(palette);
    EXPECT_EQ(palette[(1 - row.backgroundEntry) * 4 + 2], 0xFF); // red byte of the foreground
    // White has 0xFF in its red byte too, so the blue byte of 0 is what tells the foreground from
    // the background.
    EXPECT_EQ(palette[(1 - row.backgroundEntry) * 4], 0x00);
    // The format describes the palette's 4-byte entries, while the depth stays that of the wrapped
    // 1-bit pixels.
    EXPECT_TRUE(bitonal->pixelFormat().isBgra32());
    EXPECT_EQ(bitonal->colorDepth(), 1u);
    EXPECT_EQ(bitonal->pixelWidth(), 8u);
  }

  // Three palette entries cannot be split into one foreground and one background, so the image is
  // refused.
  const auto three = MemoryImage::create(8, 1, 2);
  three->addColor(0, 0, 0);
  three->addColor(1, 1, 1);
  three->addColor(2, 2, 2);
  const OdGiBitonalRasterTransformerPtr bitonal = OdGiBitonalRasterTransformer::createObject();
  EXPECT_EQ(thrownCode([&] { bitonal->setWrappedImage(three.get(), red, white, false); }),
            eNotApplicable);
  // The image is attached before its palette is checked: after the exception the transformer still
  // refers to it.
  EXPECT_EQ(bitonal->wrappedImage(), three.get());
}

TEST_F(RasterImageClasses, ConvertWithoutTheProcessorIsRefused) {
  const auto image = MemoryImage::create(2, 2, 24);
  // Nothing here loads a conversion processor, so convert() has to throw; it does not fall back to
  // returning the image unchanged.
  EXPECT_EQ(thrownCode([&] { image->convert(); }), eNotThatKindOfClass);
}

} // namespace
