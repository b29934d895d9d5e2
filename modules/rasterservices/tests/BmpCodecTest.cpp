/*
 * Builds small BMP files byte by byte in memory, loads them through the raster module and compares
 * the resulting size, pixels and palette with values worked out by hand. Each test fills a
 * header-and-data description, turns it into bytes and passes those to the fixture, which wraps
 * them in a memory stream. The fixture starts the runtime and loads the module before a test, then
 * lets go of it afterwards. The last test goes the other way: it calls the BMP writer directly,
 * checks header fields at fixed offsets and loads the result again.
 */
#include "modules/rasterservices/ExBmpCodec.h"
#include "modules/rasterservices/ExRasterModule.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// Low byte first, as BMP stores its numbers; higher bits of the value are dropped.
void put16(Bytes& bytes, OdUInt32 value) {
  bytes.push_back(OdUInt8(value));
  bytes.push_back(OdUInt8(value >> 8));
}
void put32(Bytes& bytes, OdUInt32 value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// The defaults describe a 3 x 2 picture of 24 bits without compression, so a test sets just the
// fields it is about. Nothing checks that the fields agree, which lets tests build contradictory
// files.
struct Bmp {
  OdInt32 width = 3;
  OdInt32 height = 2;
  OdUInt16 depth = 24;
  OdUInt32 compression = 0;
  OdUInt32 headerSize = 40;
  Bytes extra;   // header bytes past the first 40 (masks of the longer headers)
  Bytes palette; // between the headers and the pixels
  Bytes pixels;

  Bytes bytes() const {
    Bytes out = {'B', 'M'};
    // The pixels start right after the palette: 14 bytes of file header, the info header, then the
    // palette. With a 40-byte header and no palette that is 54.
    const OdUInt32 offset = 14 + headerSize + OdUInt32(palette.size());
    put32(out, offset + OdUInt32(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, headerSize);
    // The 12-byte core header has 16-bit sizes and ends after the depth, so compression,
    // resolution and `extra` are not written for it.
    if (headerSize == 12) {
      put16(out, OdUInt32(width));
      put16(out, OdUInt32(height));
      put16(out, 1);
      put16(out, depth);
    } else {
      put32(out, OdUInt32(width));
      // A negative height marks rows stored top first; the cast keeps its two's complement bits,
      // so -2 is written as FE FF FF FF.
      put32(out, OdUInt32(height));
      put16(out, 1);
      put16(out, depth);
      put32(out, compression);
      put32(out, OdUInt32(pixels.size()));
      put32(out, 2835);
      put32(out, 2835);
      // The count of used colours stays 0 even when a palette is present, so the file gives no
      // explicit entry count.
      put32(out, 0);
      put32(out, 0);
      Bytes rest = extra;
      // Pads or cuts `extra` to exactly fill the declared header. Sizes other than 12 must be at
      // least 40, or the unsigned subtraction wraps to a huge length.
      rest.resize(headerSize - 40, 0);
      out.insert(out.end(), rest.begin(), rest.end());
    }
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// Rows of 3 pixels of 24 bits (12 bytes with padding); row r, pixel x has blue 10r + x.
Bytes rows24(int rows, bool reversed = false) {
  Bytes pixels;
  for (int i = 0; i < rows; ++i) {
    // Reversed, the top row comes first: for two rows r runs 1, 0.
    const int r = reversed ? rows - 1 - i : i;
    for (int x = 0; x < 3; ++x)
      pixels.insert(pixels.end(), {OdUInt8(10 * r + x), OdUInt8(100 + r), OdUInt8(200 + x)});
    pixels.insert(pixels.end(), 3, 0);
  }
  return pixels;
}

// Fails on the first write by throwing, so a test can see whether the writer turns the error into
// its return value.
class FailingStream : public OdStreamBuf {
public:
  void putBytes(const void*, OdUInt32) override { throw OdError(eFileWriteError); }
};

// The null pair ends the table. It has static storage because the runtime is handed the array
// itself.
const OdRxStaticModuleEntry kModules[] = {
    {ExRasterModule::kModuleName, &ExRasterModule::createModule}, {nullptr, nullptr}};

class BmpCodec : public ::testing::Test {
protected:
  BmpCodec() {
    odrxSetStaticModuleTable(kModules);
    m_module =
        ExRasterModule::cast(odrxGetDynamicLinker()->loadModule(ExRasterModule::kModuleName).get());
  }
  ~BmpCodec() override {
    // The reference must go before the module is unloaded; otherwise the member would release it
    // after the unload, when the destructor body has finished.
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(ExRasterModule::kModuleName);
  }

  OdGiRasterImagePtr read(const Bytes& bytes) {
    const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
    // Loading starts at the stream's current position, which is at the end after the write.
    stream->rewind();
    return m_module->loadRasterImage(stream.get());
  }
  static Bytes pixelsOf(const OdGiRasterImage* image) {
    // Whole scan lines are copied, bottom row first, so comparisons cover the padding bytes too.
    Bytes pixels(std::size_t(image->scanLineSize()) * image->pixelHeight());
    image->scanLines(pixels.data(), 0, image->pixelHeight());
    return pixels;
  }

  // Declared before the module pointer so that the runtime is up before the constructor body loads
  // the module and is shut down last.
  OdTestStartedRuntime m_runtime;
  OdSmartPtr<ExRasterModule> m_module;
};

TEST_F(BmpCodec, PlainRowsInEitherOrderAndCutShort) {
  Bmp bottomUp;
  bottomUp.pixels = rows24(2);
  Bmp topDown = bottomUp;
  topDown.height = -2;
  topDown.pixels = rows24(2, true);
  const OdGiRasterImagePtr a = read(bottomUp.bytes());
  const OdGiRasterImagePtr b = read(topDown.bytes());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(a->pixelWidth(), 3u);
  EXPECT_EQ(a->pixelHeight(), 2u);
  EXPECT_EQ(pixelsOf(a), bottomUp.pixels);
  EXPECT_EQ(pixelsOf(b), bottomUp.pixels);
  double x = 0.0;
  double y = 0.0;
  EXPECT_EQ(a->defaultResolution(x, y), 3);
  EXPECT_EQ(x, 2835.0);

  // Data that ends in the second row keeps the first; the rest is zero.
  Bytes cut = bottomUp.bytes();
  // Removes the last pixel and the 3 padding bytes of the second row; its first two pixels remain
  // and must survive. The header still declares the full size.
  cut.resize(cut.size() - 6);
  const OdGiRasterImagePtr shorter = read(cut);
  ASSERT_FALSE(shorter.isNull());
  Bytes expected = bottomUp.pixels;
  std::fill(expected.end() - 6, expected.end(), 0);
  EXPECT_EQ(pixelsOf(shorter), expected);
}

TEST_F(BmpCodec, RefusedHeaders) {
  struct Row {
    const char* what;
    Bmp bmp;
  };
  Bmp compression4;
  compression4.compression = 4;
  compression4.pixels = rows24(2);
  // A row would take 300000 bytes and the picture 30,000,000,000, more than 32 bits can hold.
  // Missing data alone is no ground for refusal, as the cut file above still loads.
  Bmp huge;
  huge.width = 100000;
  huge.height = 100000;
  huge.pixels = Bytes(140, 1);
  Bmp oddHeader;
  oddHeader.headerSize = 64;
  oddHeader.pixels = rows24(2);
  Bmp fields24;
  fields24.compression = 3;
  fields24.pixels = rows24(2);
  Bmp noMasks;
  noMasks.depth = 16;
  noMasks.compression = 3;
  // The pixel offset is 54, directly behind the header, which leaves no room for masks, and the
  // bytes there are all zero.
  noMasks.pixels = Bytes(16, 0);
  const Row rows[] = {{"compression 4", compression4},
                      {"100000 x 100000 in 200 bytes", huge},
                      {"header of 64 bytes", oddHeader},
                      {"bit fields of 24 bits", fields24},
                      {"bit fields without masks", noMasks}};
  for (const Row& row : rows)
    EXPECT_TRUE(read(row.bmp.bytes()).isNull()) << row.what;
}

TEST_F(BmpCodec, LongerHeadersAndCorePalettes) {
  // 24 bits behind a 124-byte header.
  Bmp v5;
  v5.headerSize = 124;
  v5.pixels = rows24(2);
  const OdGiRasterImagePtr image = read(v5.bytes());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image->colorDepth(), 24u);
  EXPECT_EQ(pixelsOf(image), v5.pixels);

  // 8 bits with two palette entries behind a 124-byte header.
  Bmp indexed;
  indexed.headerSize = 124;
  indexed.depth = 8;
  indexed.palette = {1, 2, 3, 0, 4, 5, 6, 0};
  indexed.pixels = {0, 1, 0, 0, 1, 1, 0, 0};
  const OdGiRasterImagePtr eight = read(indexed.bytes());
  ASSERT_FALSE(eight.isNull());
  // With the used-colour field at 0, the count has to come from the 8 bytes between header and
  // pixels: two entries of 4.
  EXPECT_EQ(eight->numColors(), 2u);
  // Entry 1 is stored as blue 4, green 5, red 6; red goes to the lowest byte, giving 0x00040506.
  EXPECT_EQ(eight->color(1), 0x00040506u);
  EXPECT_EQ(pixelsOf(eight), indexed.pixels);

  // The core header's three-byte entries become four bytes.
  Bmp core;
  core.headerSize = 12;
  core.depth = 8;
  core.palette = {1, 2, 3, 4, 5, 6};
  core.pixels = {1, 0, 1, 0, 0, 1, 0, 0};
  const OdGiRasterImagePtr old = read(core.bytes());
  ASSERT_FALSE(old.isNull());
  EXPECT_EQ(old->numColors(), 2u);
  EXPECT_EQ(old->color(0), 0x00010203u);
  EXPECT_EQ(old->color(1), 0x00040506u);
}

TEST_F(BmpCodec, BitFieldsAndRunLengths) {
  // 5-6-5: red and blue in steps of 8, green in steps of 4.
  for (const OdUInt32 headerSize : {40u, 56u}) {
    SCOPED_TRACE(headerSize);
    Bmp fields;
    fields.width = 2;
    fields.height = 1;
    fields.depth = 16;
    fields.compression = 3;
    fields.headerSize = headerSize;
    Bytes masks;
    put32(masks, 0xF800);
    put32(masks, 0x07E0);
    put32(masks, 0x001F);
    // Behind a 40-byte header the masks take the palette's place; a 56-byte header contains them.
    // The image must report no palette in either case.
    if (headerSize == 40)
      fields.palette = masks;
    else
      fields.extra = masks;
    fields.pixels.clear();
    put16(fields.pixels, (1 << 11) | (2 << 5) | 3);
    put16(fields.pixels, 0xFFFF);
    const OdGiRasterImagePtr image = read(fields.bytes());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image->colorDepth(), 32u);
    EXPECT_EQ(image->paletteDataSize(), 0u);
    const Bytes pixels = pixelsOf(image);
    // Red 1, green 2 and blue 3 become 8, 8 and 24, in the order blue, green, red, alpha. Full
    // fields give 248 and 252, since values are shifted and not stretched to 255.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{24, 8, 8, 255}));
    EXPECT_EQ(Bytes(pixels.begin() + 4, pixels.begin() + 8), (Bytes{248, 252, 248, 255}));
  }

  // RLE8: a run, a literal run with padding, the end of a row and of the bitmap; writes past a
  // row are dropped.
  Bmp rle;
  rle.width = 4;
  rle.height = 2;
  rle.depth = 8;
  rle.compression = 1;
  rle.palette = Bytes(8, 0);
  // Two 7s, then the literals 1, 2, 3 and a padding byte; the 3 falls past the fourth column.
  // After the end of the row, four of the six 9s fit.
  rle.pixels = {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 6, 9, 0, 1};
  const OdGiRasterImagePtr decoded = read(rle.bytes());
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(pixelsOf(decoded), (Bytes{7, 7, 1, 2, 9, 9, 9, 9}));

  // RLE4: two runs into halves, then the end.
  Bmp rle4;
  rle4.width = 4;
  rle4.height = 1;
  rle4.depth = 4;
  rle4.compression = 2;
  rle4.palette = Bytes(8, 0);
  rle4.pixels = {3, 0x12, 1, 0x34, 0, 1};
  const OdGiRasterImagePtr nibbles = read(rle4.bytes());
  ASSERT_FALSE(nibbles.isNull());
  const Bytes halves = pixelsOf(nibbles);
  EXPECT_EQ(Bytes(halves.begin(), halves.begin() + 2), (Bytes{0x12, 0x14}));
}

TEST_F(BmpCodec, WriterHeaderAndFailure) {
  OdSmartPtr<OdExGiRasterImage> image = OdRxObjectImpl<OdExGiRasterImage>::createObject();
  image->m_width = 3;
  image->m_height = 2;
  image->m_depth = 8;
  image->m_xResolution = 2834.9;
  image->m_units = 3;
  image->m_palette.resize(1024, 7);
  // Three 8-bit pixels are padded to 4 bytes, times two rows.
  image->m_pixels.resize(8, 1);
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  ASSERT_TRUE(exRasterWriteBmp(image, stream.get()));
  // 54 header bytes, 1024 of palette and 8 of pixels; the pixels therefore start at 1078.
  EXPECT_EQ(stream->length(), 1086u);
  stream->rewind();
  Bytes bytes(1086);
  stream->getBytes(bytes.data(), 1086);
  const auto u32 = [&](int offset) {
    return OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
           OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24;
  };
  EXPECT_EQ(u32(2), 1086u);
  EXPECT_EQ(u32(10), 1078u);
  EXPECT_EQ(u32(14), 40u);
  // The horizontal resolution, 2834.9, is cut to a whole number and not rounded.
  EXPECT_EQ(u32(38), 2834u);
  // Read back by the reader: the same pixels and palette.
  stream->rewind();
  const OdGiRasterImagePtr back = m_module->loadRasterImage(stream.get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->paletteDataSize(), 1024u);
  EXPECT_EQ(pixelsOf(back), Bytes(8, 1));

  // A stream that fails to write is reported.
  OdStaticRxObject<FailingStream> failing;
  // The exception must not leave the writer; it has to come back as false.
  EXPECT_FALSE(exRasterWriteBmp(image, &failing));
}

} // namespace
