/*
 * Builds small Photoshop files with the fixture's PsdFile, writes them out and checks what
 * CPsdImage makes of them. Pictures of two or three rows go through load() and are read back with
 * pixelAt(), which hides the bottom-up row order. The colour formulas are called directly, without
 * a file. The remaining tests feed damaged or impossible files and look at the result code
 * together with hasPicture(), because a load can answer 0 and still leave no picture.
 */
#include "graphics/vectorise/raster/PsdImage.h"
#include "graphics/vectorise/testsupport/OdTestPsdFixture.h"

#include "runtime/streams/OdFlatMemStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace psdfixture;

OdString odPath(const std::string& path) {
  return OdString(path.c_str(), 65001);
}

// The decoded pixel at (x, y) counted from the top row.
COLORREF pixelAt(const CPsdImage& image, int x, int y) {
  // Rows are stored bottom-up, so y = 0 is the last stored row. In a 2 x 2 picture the pitch is 8
  // (6 bytes padded), and (1, 0) starts at 1 * 8 + 3 = 11.
  const std::uint8_t* pixel =
      image.pixels() + std::size_t(image.height() - 1 - y) * image.pitch() + std::size_t(x) * 3;
  // Stored order is blue, green, red, hence the reversed indices.
  return RGB(pixel[2], pixel[1], pixel[0]);
}

int load(CPsdImage& image, const PsdFile& psd, const char* name = "t.psd") {
  // Passing through a file makes the path overload of Load the one under test.
  return image.Load(odPath(writeFile(name, psd.bytes())));
}

// Left column red, right column blue.
std::uint32_t halves(int channel, int x) {
  const int red[3] = {255, 0, 0};
  const int blue[3] = {0, 0, 255};
  // The modulo lets a fourth channel repeat the red values instead of reading past the arrays.
  return std::uint32_t(x == 0 ? red[channel % 3] : blue[channel % 3]);
}

TEST(PsdDecoder, ConvertsEveryColourMode) {
  struct Case {
    const char* name;
    PsdFile psd;
    COLORREF left;
    COLORREF right;
  };
  std::vector<Case> cases;
  {
    PsdFile f;
    f.data = planar(3, 2, 2, 8, halves);
    cases.push_back({"raw RGB", f, RGB(255, 0, 0), RGB(0, 0, 255)});
  }
  {
    PsdFile f;
    f.depth = 16;
    // Samples become 0xFF7F and 0x007F. The low byte 0x7F must vanish, leaving 255 and 0.
    f.data = planar(3, 2, 2, 16, [](int c, int x) { return halves(c, x) << 8 | 0x7Fu; });
    cases.push_back({"raw 16-bit RGB takes the high bytes", f, RGB(255, 0, 0), RGB(0, 0, 255)});
  }
  {
    PsdFile f;
    f.channels = 4;
    f.compression = 1;
    // The fourth value, 99, is alpha and must not show in the expected colour.
    f.data = packBitsRows(4, 2, 2, {10, 20, 30, 99});
    cases.push_back({"RLE RGB with alpha", f, RGB(10, 20, 30), RGB(10, 20, 30)});
  }
  {
    PsdFile f;
    f.channels = 4;
    f.mode = 4;
    // A sample of 255 means almost no ink. Divided by 256 it leaves 1/256 of ink in each colour
    // and in black, and 255 * (255/256)^2 is about 253.01, hence 253 and not 255.
    f.data = planar(4, 2, 2, 8, [](int, int x) { return x ? 0u : 255u; });
    cases.push_back({"CMYK: M is 2^depth", f, RGB(253, 253, 253), RGB(0, 0, 0)});
  }
  {
    PsdFile f;
    f.channels = 1;
    f.mode = 1;
    f.depth = 16;
    // 0x40FF would round up to 0x41; expecting 0x40 pins down that the low byte is cut off.
    f.data = planar(1, 2, 2, 16, [](int, int x) { return x ? 0x40FFu : 0xC000u; });
    cases.push_back({"16-bit grey", f, RGB(0xC0, 0xC0, 0xC0), RGB(0x40, 0x40, 0x40)});
  }
  {
    PsdFile f;
    f.mode = 7;
    f.compression = 1;
    // Without a black channel the loss of 1/256 applies once: 255 * 255/256 is about 254.
    f.data = packBitsRows(3, 2, 2, {255, 0, 255});
    cases.push_back({"RLE multichannel without black", f, RGB(254, 0, 254), RGB(254, 0, 254)});
  }
  {
    PsdFile f;
    f.channels = 1;
    f.mode = 2;
    // The palette is planar: 256 reds, then 256 greens, then 256 blues, so entry 7 is spread over
    // bytes 7, 263 and 519.
    f.colourModeData.assign(768, 0);
    f.colourModeData[7] = 11;
    f.colourModeData[256 + 7] = 22;
    f.colourModeData[512 + 7] = 33;
    // The value is 8, big-endian, so index 7 is the last one below it.
    f.addResource(1046, {0, 8});
    f.data = planar(1, 2, 2, 8, [](int, int x) { return x ? 0u : 7u; });
    cases.push_back({"indexed", f, RGB(11, 22, 33), RGB(0, 0, 0)});
    // The case above holds its own copy of f, so clearing the resources affects just the next one.
    f.resources.clear();
    cases.push_back(
        {"indexed without 1046 stays white", f, RGB(255, 255, 255), RGB(255, 255, 255)});
  }
  {
    PsdFile f;
    f.mode = 9;
    // L is scaled from 256 to 100, so 128 gives 50, while a and b are stored with an offset of
    // 128, so 128 gives 0.
    f.data = planar(3, 2, 2, 8, [](int c, int x) { return c == 0 ? (x ? 0u : 128u) : 128u; });
    cases.push_back({"Lab", f, CPsdImage::LabToRgb(50, 0, 0), RGB(0, 0, 0)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPsdImage image;
    ASSERT_EQ(load(image, c.psd), 0);
    // Checked before any pixel is read, since pixels() is null without a picture even when Load
    // answered 0.
    ASSERT_TRUE(image.hasPicture());
    EXPECT_EQ(pixelAt(image, 0, 0), c.left);
    EXPECT_EQ(pixelAt(image, 0, 1), c.left);
    EXPECT_EQ(pixelAt(image, 1, 1), c.right);
  }
}

TEST(PsdDecoder, TheFirstRowOfTheFileIsTheTopRow) {
  // Three rows, red, green and blue from the top, two pixels wide.
  constexpr int kWidth = 2;
  constexpr int kHeight = 3;
  // Channel 0 is lit in row 0, channel 1 in row 1 and channel 2 in row 2, so a flipped picture
  // would swap red and blue.
  const auto sample = [](int channel, int row) { return channel == row ? 255 : 0; };
  PsdFile raw;
  raw.height = kHeight;
  raw.width = kWidth;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        raw.data.push_back(std::uint8_t(sample(c, y)));
  // The same rows as PackBits: the byte counts of every row, then one repeat run per row.
  PsdFile packed = raw;
  packed.compression = 1;
  packed.data.clear();
  // Nine counts of two bytes, one for every row of every channel, come before the packed rows. The
  // value is 2 because a run takes a length byte and a value byte.
  for (int i = 0; i < 3 * kHeight; ++i)
    putBig(packed.data, 2, 2);
  // A PackBits length byte n above 128 repeats the next byte 257 - n times; 257 - 2 = 255
  // therefore stands for two pixels.
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      packed.data.insert(packed.data.end(),
                         {std::uint8_t(257 - kWidth), std::uint8_t(sample(c, y))});

  const COLORREF rows[kHeight] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (const auto& [name, psd] : {std::pair{"raw", raw}, std::pair{"PackBits", packed}}) {
    SCOPED_TRACE(name);
    CPsdImage image;
    ASSERT_EQ(load(image, psd), 0);
    ASSERT_TRUE(image.hasPicture());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(pixelAt(image, x, y), rows[y]) << x << ", " << y;
  }
}

TEST(PsdDecoder, ColourFormulas) {
  EXPECT_EQ(CPsdImage::LabToRgb(100, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(CPsdImage::LabToRgb(0, 0, 0), RGB(0, 0, 0));
  COLORREF grey = CPsdImage::LabToRgb(50, 0, 0);
  EXPECT_NEAR(GetRValue(grey), 119, 1);
  EXPECT_NEAR(GetGValue(grey), GetRValue(grey), 1);
  EXPECT_NEAR(GetBValue(grey), GetRValue(grey), 1);
  EXPECT_EQ(GetRValue(CPsdImage::LabToRgb(50, 80, 0)) > GetGValue(CPsdImage::LabToRgb(50, 80, 0)),
            true);
  EXPECT_EQ(CPsdImage::CmykToRgb(0, 0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(CPsdImage::CmykToRgb(1, 0, 0, 0), RGB(0, 255, 255));
  // Half black gives 127.5, which is rounded up to 128.
  EXPECT_EQ(CPsdImage::CmykToRgb(0, 0, 0, 0.5), RGB(128, 128, 128));
}

TEST(PsdDecoder, ResultCodes) {
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    bool picture;
  };
  PsdFile good;
  good.addResource(1005, Bytes(16, 0));
  good.data = planar(3, 2, 2, 8, halves);
  // The change is made on a copy, so good stays intact for the cases that follow.
  auto with = [&](auto change) {
    PsdFile f = good;
    change(f);
    return f.bytes();
  };
  Bytes badSignature = good.bytes();
  badSignature[0] = '7';
  Bytes version2 = good.bytes();
  // Byte 5 is the low byte of the big-endian version number.
  version2[5] = 2;
  Bytes reserved = good.bytes();
  reserved[9] = 1;
  Bytes noCompression = good.bytes();
  // Removes the pixel data and the two bytes of compression code before it.
  noCompression.resize(noCompression.size() - good.data.size() - 2);
  const Bytes whole = good.bytes();
  Bytes shortData = whole;
  shortData.pop_back();
  std::vector<Case> cases = {
      {"good", good.bytes(), 0, true},
      {"short header", Bytes(whole.begin(), whole.begin() + 20), -2, false},
      {"signature", badSignature, -2, false},
      {"version", version2, -2, false},
      {"reserved bytes", reserved, -2, false},
      {"resource length one more", with([](PsdFile& f) { f.resourceLengthDelta = 1; }), -4, false},
      {"resource length one less", with([](PsdFile& f) { f.resourceLengthDelta = -1; }), -4, false},
      {"thumbnail below 28 bytes", with([](PsdFile& f) { f.addResource(1036, Bytes(20, 0)); }), -4,
       false},
      {"ends before the compression", noCompression, 0, false},
      {"raw data one byte short", shortData, 0, false},
      {"bitmap mode", with([](PsdFile& f) { f.depth = 1, f.mode = 0, f.data.clear(); }), -9, false},
      {"zip", with([](PsdFile& f) { f.compression = 2; }), -10, false},
      {"zip with prediction", with([](PsdFile& f) { f.compression = 3; }), -11, false},
      {"unknown compression", with([](PsdFile& f) { f.compression = 7; }), -12, false},
      {"sizes overflow", with([](PsdFile& f) { f.width = f.height = 0x10000; }), -6, false},
      // 160 channels of 16 bits on 2130706472 x 1872868598: the samples' count passes 2^63.
      {"channels times pixels overflow", with([](PsdFile& f) {
         // Width times height is about 3.99e18 and still fits in 63 bits; the product passes 2^63
         // when multiplied by 160. A check of the pixel count alone would miss it.
         f.channels = 160;
         f.height = 0x6FA1B4F6;
         f.width = 0x7F000028;
         f.depth = 16;
         f.mode = 4;
       }),
       -6, false},
      {"RLE far too short", with([](PsdFile& f) {
         // The row counts alone would take 3 * 4000 * 2 = 24000 bytes, but the data is still the
         // 12 bytes of the small picture.
         f.width = f.height = 4000;
         f.compression = 1;
       }),
       -6, false},
  };
  // One decoder serves all cases, so a failing load must also drop the picture left by the good
  // one.
  CPsdImage image;
  EXPECT_EQ(image.Load(odPath(tempFolder() + "/missing.psd")), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image.Load(odPath(writeFile("codes.psd", c.bytes))), c.result);
    EXPECT_EQ(image.hasPicture(), c.picture);
  }
}

// Every prefix and a run of corrupted bytes load without a fault (the sanitizers watch).
TEST(PsdDecoder, TruncatedAndCorruptedFilesAreSafe) {
  PsdFile f;
  f.width = 5;
  f.height = 3;
  f.compression = 1;
  f.addResource(1005, Bytes(16, 1));
  f.addResource(1033, Bytes(40, 2));
  // The data ends with a repeat run of two bytes, length then value. The length 129 set below asks
  // for 257 - 129 = 128 pixels in a row of 5.
  f.data = packBitsRows(3, 5, 3, {1, 2, 3});
  // The last row's run writes far past the planes.
  f.data[f.data.size() - 2] = 129;
  const Bytes whole = f.bytes();
  CPsdImage image;
  // Runs from the empty file up to and including the complete one.
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    int result = image.Load(
        odPath(writeFile("prefix.psd", Bytes(whole.begin(), whole.begin() + long(size)))));
    EXPECT_LE(result, 0);
  }
  // The overlong run in the last row is tolerated: the complete file still answers 0.
  EXPECT_EQ(image.Load(odPath(writeFile("prefix.psd", whole))), 0);
  // Starts after signature, version and reserved bytes, where a change would just end in -2 before
  // the deeper parsing is reached.
  for (std::size_t at = 12; at < whole.size(); ++at) {
    Bytes broken = whole;
    broken[at] = std::uint8_t(broken[at] ^ 0xA5);
    EXPECT_LE(image.Load(odPath(writeFile("corrupt.psd", broken))), 0);
  }
}

} // namespace
