// Starting GDI+, loading pictures and their frames.

#include "platform/gdiplus/tests/GdiplusTestSupport.h"

#define _WINDOWS_
#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace gdiplustest {
namespace {

using namespace Gdiplus;

// Checks the start and shutdown of GDI+, then which pictures load, which are refused with which
// status, and how frames are selected. The first test uses no fixture, since it needs GDI+ not yet
// started and makes its own starts and shutdowns; the others build on GdiplusTest. Pictures are
// made with FreeImage or put together byte by byte by gifWithFrame, pngHeaderOnly and tiffOfPages,
// then loaded from a file or a stream. Results are checked by status, size, frame count and the
// colours drawn into a Section.
TEST(GdiplusStartup, CallsBeforeTheStartAnswerNotInitialised) {
  HDC dc = CreateCompatibleDC(nullptr);
  GpImage* image = nullptr;
  GpGraphics* graphics = nullptr;
  UINT count = 0;
  UINT size = 0;
  IStream* stream = streamOf("BM");
  EXPECT_EQ(GdipLoadImageFromFile(u"/nonexistent.png", &image), GdiplusNotInitialized);
  EXPECT_EQ(GdipLoadImageFromStream(stream, &image), GdiplusNotInitialized);
  EXPECT_EQ(GdipCreateFromHDC(dc, &graphics), GdiplusNotInitialized);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
  // Null arguments still answer GdiplusNotInitialized, so the check for the start comes before the
  // check of the arguments.
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, nullptr), GdiplusNotInitialized);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(graphics, nullptr);

  GdiplusStartupInput input;
  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  input.GdiplusVersion = 3;
  EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), UnsupportedGdiplusVersion);
  input.GdiplusVersion = 1;
  EXPECT_EQ(GdiplusStartup(&first, nullptr, nullptr), InvalidParameter);
  input.SuppressBackgroundThread = TRUE;
  // Without the background thread the caller needs the two hooks, so a null output is refused. The
  // same input with an output succeeds below.
  EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), InvalidParameter);
  // Refused starts do not count: the library is still not initialised.
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
  GdiplusStartupOutput output{};
  ASSERT_EQ(GdiplusStartup(&first, &input, &output), Ok);
  ASSERT_NE(output.NotificationHook, nullptr);
  ASSERT_NE(output.NotificationUnhook, nullptr);
  input.SuppressBackgroundThread = FALSE;
  // A second start while the first is running is allowed and gets a token of its own.
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  EXPECT_NE(first, second);
  // Each start ends with its own token.
  GdiplusShutdown(first);
  // One start is still open, so calls keep working; only the second shutdown brings
  // GdiplusNotInitialized back.
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  GdiplusShutdown(second);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
  stream->Release();
  DeleteDC(dc);
}

class GdiplusLoad : public GdiplusTest {};

TEST_F(GdiplusLoad, PicturesOfEachFormatFromFilesAndStreams) {
  struct Row {
    const char* name;
    FREE_IMAGE_FORMAT format;
    // The depth of the picture before encoding. Rows with 8 are reduced to a palette first, which
    // GIF needs and which makes the BMP an indexed one.
    int depth;
    UINT width;
    UINT height;
  } rows[] = {
      {"图片.png", FIF_PNG, 24, 40, 30},  {"照片.jpg", FIF_JPEG, 24, 40, 30},
      {"调色板.bmp", FIF_BMP, 8, 40, 30}, {"页.tif", FIF_TIFF, 24, 40, 30},
      {"动画.gif", FIF_GIF, 8, 40, 30},   {"图标.ico", FIF_ICO, 24, 32, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto w = static_cast<int>(row.width);
    const auto h = static_cast<int>(row.height);
    FIBITMAP* picture = halves(w, h);
    if (row.depth == 8) {
      // Quantizing returns a new bitmap and leaves the old one alone, so the old one is unloaded
      // here.
      FIBITMAP* indexed = FreeImage_ColorQuantize(picture, FIQ_WUQUANT);
      FreeImage_Unload(picture);
      picture = indexed;
    }
    const std::string bytes = encodeAndFree(picture, row.format);
    writeFile(pathOf(row.name), bytes);

    Picture fromFile;
    ASSERT_EQ(GdipLoadImageFromFile(widePathOf(row.name).c_str(), fromFile.out()), Ok);
    Picture asBitmap;
    ASSERT_EQ(GdipCreateBitmapFromFile(widePathOf(row.name).c_str(), asBitmap.outBitmap()), Ok);
    // A stream is read from its position: bytes before it are no part of the picture.
    IStream* stream = streamOf("junk" + bytes, 4);
    Picture fromStream;
    ASSERT_EQ(GdipLoadImageFromStream(stream, fromStream.out()), Ok);
    // A count of 0 means the test held the last reference. The drawing from fromStream further
    // down therefore works without its stream.
    EXPECT_EQ(stream->Release(), 0u) << "the stream is not kept";

    for (GpImage* image : {fromFile.get(), asBitmap.get(), fromStream.get()}) {
      UINT width = 0;
      UINT height = 0;
      EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
      EXPECT_EQ(GdipGetImageHeight(image, &height), Ok);
      EXPECT_EQ(width, row.width);
      EXPECT_EQ(height, row.height);
      GpRectF bounds{};
      // Starts with a value other than the expected UnitPixel, so the check below proves that the
      // call wrote it.
      GpUnit unit = UnitWorld;
      EXPECT_EQ(GdipGetImageBounds(image, &bounds, &unit), Ok);
      EXPECT_EQ(bounds.X, 0);
      EXPECT_EQ(bounds.Y, 0);
      EXPECT_EQ(bounds.Width, w);
      EXPECT_EQ(bounds.Height, h);
      EXPECT_EQ(unit, UnitPixel);
    }
    Section target(w, h, 24);
    drawInto(target, fromStream, 0, 0, w, h);
    // Sampled 5 pixels from the edges, far from the seam in the middle where JPEG mixes the
    // colours. The mask drops the low five bits of each channel.
    EXPECT_EQ(target.color(5, h / 2) & 0xE0E0E0, kRed & 0xE0E0E0);
    EXPECT_EQ(target.color(w - 5, h / 2) & 0xE0E0E0, kBlue & 0xE0E0E0);
  }
}

TEST_F(GdiplusLoad, SixteenBitChannelsDrawByTheirHighBytes) {
  FIBITMAP* colours = halves(20, 10);
  FIBITMAP* wide = FreeImage_ConvertToRGB16(colours);
  FreeImage_Unload(colours);
  FIBITMAP* grey = FreeImage_AllocateT(FIT_UINT16, 20, 10);
  for (int y = 0; y < 10; ++y) {
    auto* row = reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey, y));
    // 0x8000 has the high byte 128. 0x20FF tells cutting from rounding: its high byte is 32, while
    // scaling by 255 / 65535 would give 32.87, rounded to 33.
    for (int x = 0; x < 20; ++x)
      row[x] = x < 10 ? 0x8000 : 0x20FF;
  }
  struct Row {
    std::string bytes;
    COLORREF left;
    COLORREF right;
  } rows[] = {
      {encodeAndFree(wide, FIF_PNG), kRed, kBlue},
      {encodeAndFree(grey, FIF_TIFF), RGB(128, 128, 128), RGB(32, 32, 32)},
  };
  for (const Row& row : rows) {
    IStream* stream = streamOf(row.bytes);
    Picture image;
    ASSERT_EQ(GdipLoadImageFromStream(stream, image.out()), Ok);
    stream->Release();
    Section target(20, 10, 24);
    drawInto(target, image, 0, 0, 20, 10);
    // Compared without a mask, since a value that is off by one is just what this test looks for.
    EXPECT_EQ(target.color(2, 5), row.left);
    EXPECT_EQ(target.color(17, 5), row.right);
  }
}

TEST_F(GdiplusLoad, BadInputGivesAStatusAndNoImage) {
  const std::string png = encodeAndFree(halves(64, 64), FIF_PNG);
  writeFile(pathOf("empty.png"), "");
  writeFile(pathOf("text.png"), "not a picture at all");
  writeFile(pathOf("cut.png"), png.substr(0, png.size() / 2));
  // The signature takes 8 bytes and the IHDR chunk 25, so these 40 bytes hold the whole header but
  // no complete chunk after it.
  writeFile(pathOf("header.png"), png.substr(0, 40));
  // A format FreeImage reads that GDI+ does not.
  writeFile(pathOf("picture.ppm"), encodeAndFree(halves(8, 8), FIF_PPM));
  // The path exists but cannot be read as a file, hence Win32Error below and not FileNotFound.
  std::filesystem::create_directory(pathOf("folder.png"));
  struct Row {
    const char* name;
    GpStatus status;
  } rows[] = {
      {"missing.png", FileNotFound},      {"no-folder/missing.png", FileNotFound},
      {"empty.png", UnknownImageFormat},  {"text.png", UnknownImageFormat},
      {"header.png", UnknownImageFormat}, {"picture.ppm", UnknownImageFormat},
      {"folder.png", Win32Error},
  };
  for (const Row& row : rows) {
    Picture image;
    // A missing folder on the way also counts as FileNotFound when loading.
    EXPECT_EQ(GdipLoadImageFromFile(widePathOf(row.name).c_str(), image.out()), row.status)
        << row.name;
    EXPECT_EQ(image.get(), nullptr) << row.name;
  }
  // Half a PNG: whatever the decoder makes of it, the process goes on.
  Picture cut;
  // Both outcomes are allowed, so only another status or a crash fails here.
  const GpStatus status = GdipLoadImageFromFile(widePathOf("cut.png").c_str(), cut.out());
  EXPECT_TRUE(status == Ok || status == UnknownImageFormat) << status;

  GpImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
  EXPECT_EQ(GdipLoadImageFromFile(u"x.png", nullptr), InvalidParameter);
  EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
  EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
  IStream* empty = streamOf("");
  EXPECT_EQ(GdipLoadImageFromStream(empty, &image), UnknownImageFormat);
  // None of the refused calls above wrote to image.
  EXPECT_EQ(image, nullptr);
  empty->Release();
}

// Appends the low `size` bytes of value, lowest first: 40000 (0x9C40) with size 2 gives 40 9C.
// Higher bytes are dropped, so a value must fit its size, which is at most 4.
void putLittle(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 40 x 30 GIF of one frame whose image descriptor is set to (left, top, width, height), its
// image data left as it was; `frames` copies of the frame.
std::string gifWithFrame(unsigned left, unsigned top, unsigned width, unsigned height,
                         unsigned screenWidth = 40, unsigned screenHeight = 30, int frames = 1) {
  FIBITMAP* colours = halves(40, 30);
  FIBITMAP* indexed = FreeImage_ColorQuantize(colours, FIQ_WUQUANT);
  FreeImage_Unload(colours);
  const std::string gif = encodeAndFree(indexed, FIF_GIF);
  // The blocks after the screen and its colour table: extensions, then the descriptor.
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(gif.at(at)); };
  // The header and the screen descriptor take 13 bytes. Bit 7 of byte 10 says that a colour table
  // follows, and its low three bits n give 3 * 2^(n + 1) bytes: with n = 7 that is 768, so the
  // blocks begin at 781.
  std::size_t at = 13 + ((byteAt(10) & 0x80) ? std::size_t(3) << ((byteAt(10) & 7) + 1) : 0);
  // An extension is an introducer and a label, then sub-blocks that each start with their length,
  // then a zero. One sub-block of 4 bytes makes 2 + 5 + 1 = 8 bytes to skip.
  while (byteAt(at) == 0x21) {
    at += 2;
    while (byteAt(at) != 0)
      at += 1 + byteAt(at);
    ++at;
  }
  // 0x2C opens an image descriptor; everything cut out below relies on standing at one.
  EXPECT_EQ(byteAt(at), 0x2C);
  // Takes the frame up to, but without, the final trailer byte, so that copies can follow each
  // other. This holds because the encoded GIF has one frame.
  std::string frame = gif.substr(at, gif.size() - 1 - at);
  std::string descriptor;
  for (unsigned value : {left, top, width, height})
    putLittle(descriptor, value, 2);
  // The four 16-bit fields follow the 0x2C directly. Eight bytes replace eight, so the rest of the
  // frame does not move.
  frame.replace(1, 8, descriptor);
  // The head includes the extensions, so they appear once, before the first copy of the frame.
  std::string head = gif.substr(0, at);
  std::string screen;
  putLittle(screen, screenWidth, 2);
  putLittle(screen, screenHeight, 2);
  // Bytes 6 to 9 hold the width and height of the logical screen.
  head.replace(6, 4, screen);
  std::string out = head;
  for (int i = 0; i < frames; ++i)
    out += frame;
  return out + ";";
}

// The CRC that PNG puts after each chunk, worked out bit by bit with the lowest bit first. 0u -
// (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
// without a branch. Empty input gives 0.
std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose header says width x height, 8-bit RGB, interlaced when asked, with one small IDAT
// (a zlib stream of a few stored bytes): its header costs nothing, its decoding would.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height, bool interlaced) {
  // PNG numbers have their high byte first, the reverse of putLittle: 20000 becomes 00 00 4E 20.
  const auto big = [](std::string& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
      out.push_back(static_cast<char>(value >> (8 * i)));
  };
  // The length counts the data alone, while the CRC covers the type and the data. Mixing these up
  // would make the chunk invalid.
  const auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    big(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    big(out, crc32Of(typed));
  };
  std::string header;
  big(header, width);
  big(header, height);
  // Bit depth 8, colour type 2 for RGB, compression 0, filter 0, then the interlace flag. With the
  // two sizes this makes the 13 bytes of an IHDR.
  header += std::string{8, 2, 0, 0, static_cast<char>(interlaced ? 1 : 0)};
  std::string png = "\x89PNG\r\n\x1A\n";
  chunk(png, "IHDR", header);
  // The length 15 is given because the literal contains zero bytes; without it the string would
  // end after four bytes.
  chunk(png, "IDAT", std::string("\x78\x01\x01\x04\x00\xFB\xFF\0\0\0\0\0\x04\0\x01", 15));
  chunk(png, "IEND", "");
  return png;
}

// A little-endian TIFF of 8-bit grey pages of these sizes; a page above 64 pixels holds the
// data of 64 pixels only.
std::string tiffOfPages(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sizes) {
  std::string tiff = "II*";
  tiff.push_back(0);
  // The first directory starts at offset 8, right after this header.
  putLittle(tiff, 8, 4);
  for (std::size_t page = 0; page < sizes.size(); ++page) {
    const auto [width, height] = sizes[page];
    // The product is taken in 64 bits so that it cannot wrap before the cut: 20000 x 20000 is
    // 400000000 and becomes 64, while 8 x 8 stays 64.
    const std::uint32_t dataBytes = std::min<std::uint64_t>(std::uint64_t(width) * height, 64);
    constexpr std::uint32_t kEntries = 9;
    // Must be worked out before the directory is appended, since it starts from the current size.
    // A directory takes 2 + 9 * 12 + 4 = 114 bytes, so the first one ends at 8 + 114 = 122.
    // kEntries has to match the number of entry() calls below.
    const std::uint32_t ifdEnd = static_cast<std::uint32_t>(tiff.size()) + 2 + kEntries * 12 + 4;
    putLittle(tiff, kEntries, 2);
    // One directory entry of 12 bytes holding a single value. A 16-bit value (type 3) can be
    // written as 32 bits, because in little-endian order its bytes still come first.
    const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
      putLittle(tiff, tag, 2);
      putLittle(tiff, type, 2);
      putLittle(tiff, 1, 4);
      putLittle(tiff, value, 4);
    };
    // TIFF wants the tags of a directory in ascending order; keep it when adding one.
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    // The pixel data begins right behind the directory. With as many rows per strip as the page is
    // high, one strip is enough.
    entry(273, 4, ifdEnd);
    entry(277, 3, 1);
    entry(278, 4, height);
    entry(279, 4, dataBytes);
    const bool last = page + 1 == sizes.size();
    // The offset of the next directory, or 0 to end the chain. For a first page of 8 x 8 it is 122
    // + 64 = 186.
    putLittle(tiff, last ? 0 : ifdEnd + dataBytes, 4);
    tiff.append(dataBytes, static_cast<char>(0x80));
  }
  return tiff;
}

// Sizes are checked before anything is decoded: a GIF frame that does not lie within its logical
// screen (the playback composes it there), a screen or a frame past the bound of 256 MiB of
// 32-bit pixels, a PNG or a TIFF page whose header asks for more. Each is refused, from a file,
// as a bitmap and from a stream, and leaves no image; pictures at the bound load.
TEST_F(GdiplusLoad, SizesPastTheScreenOrTheBoundAreRefusedBeforeDecoding) {
  // The trailer replaced by the first bytes of a second descriptor.
  std::string descriptorCut = gifWithFrame(0, 0, 40, 30);
  // Leaves 4 bytes of a descriptor that needs 10. The first frame is whole, yet the file is
  // refused.
  descriptorCut.back() = 0x2C;
  descriptorCut.append(3, '\0');
  // 256 MiB at 4 bytes a pixel is 67108864 pixels, exactly 8192 x 8192. 8193 x 8192 is 8192 pixels
  // more and already too many.
  struct Row {
    const char* what;
    std::string bytes;
    // The bound is answered before the screen: 32768 x 32768 gives OutOfMemory though it also
    // exceeds 40 x 30, while 4000 x 4000 is below the bound and gives UnknownImageFormat. A frame
    // may touch the edge: 30 + 10 = 40 loads, 30 + 20 = 50 does not.
    GpStatus status;
  } rows[] = {
      {"a frame 65535 wide on 40 x 30", gifWithFrame(0, 0, 65535, 30), UnknownImageFormat},
      {"a frame of 4000 x 4000 on 40 x 30", gifWithFrame(0, 0, 4000, 4000), UnknownImageFormat},
      {"a frame of 32768 x 32768 on 40 x 30", gifWithFrame(0, 0, 0x8000, 0x8000), OutOfMemory},
      {"a frame at x 30 of 20 on 40", gifWithFrame(30, 0, 20, 30), UnknownImageFormat},
      {"a frame at y 20 of 20 on 30", gifWithFrame(0, 20, 40, 20), UnknownImageFormat},
      {"50 frames of 65535 x 65535 on the same screen",
       gifWithFrame(0, 0, 65535, 65535, 65535, 65535, 50), OutOfMemory},
      {"a screen of 65535 x 65535", gifWithFrame(0, 0, 40, 30, 65535, 65535), OutOfMemory},
      {"a descriptor cut short", descriptorCut, UnknownImageFormat},
      {"a frame of 10 x 10 at (30, 20)", gifWithFrame(30, 20, 10, 10), Ok},
      {"a frame of 40 x 30", gifWithFrame(0, 0, 40, 30), Ok},
      {"an interlaced PNG of 20000 x 20000", pngHeaderOnly(20000, 20000, true), OutOfMemory},
      {"a PNG of 8193 x 8192", pngHeaderOnly(8193, 8192, false), OutOfMemory},
      {"a TIFF whose second page is 20000 x 20000", tiffOfPages({{8, 8}, {20000, 20000}}),
       OutOfMemory},
      {"a TIFF of two small pages", tiffOfPages({{8, 8}, {4, 16}}), Ok},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The name has no extension, so the format has to be found from the bytes.
    writeFile(pathOf("picture"), row.bytes);
    Picture fromFile;
    EXPECT_EQ(GdipLoadImageFromFile(widePathOf("picture").c_str(), fromFile.out()), row.status);
    Picture asBitmap;
    EXPECT_EQ(GdipCreateBitmapFromFile(widePathOf("picture").c_str(), asBitmap.outBitmap()),
              row.status);
    IStream* stream = streamOf(row.bytes);
    Picture fromStream;
    EXPECT_EQ(GdipLoadImageFromStream(stream, fromStream.out()), row.status);
    stream->Release();
    for (GpImage* image : {fromFile.get(), asBitmap.get(), fromStream.get()})
      EXPECT_EQ(image != nullptr, row.status == Ok);
  }
  // The largest square at the bound: 8192 x 8192 at 32 bits.
  FIBITMAP* largest = FreeImage_Allocate(8192, 8192, 8);
  const std::string png = encodeAndFree(largest, FIF_PNG);
  Picture atBound;
  IStream* stream = streamOf(png);
  EXPECT_EQ(GdipLoadImageFromStream(stream, atBound.out()), Ok);
  stream->Release();
}

class GdiplusFrames : public GdiplusTest {};

// A failed call is recorded but does not end the test; the count then stays 0 unless the call
// wrote it.
UINT frameCount(GpImage* image, const GUID& dimension) {
  UINT count = 0;
  EXPECT_EQ(GdipImageGetFrameCount(image, &dimension, &count), Ok);
  return count;
}

// Expects exactly one dimension and returns it. The count is passed on to the list call, which
// refuses a number that does not match.
GUID onlyDimension(GpImage* image) {
  UINT count = 0;
  EXPECT_EQ(GdipImageGetFrameDimensionsCount(image, &count), Ok);
  EXPECT_EQ(count, 1u);
  GUID dimension{};
  EXPECT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, count), Ok);
  return dimension;
}

TEST_F(GdiplusFrames, TiffPagesAreFramesOfThePageDimension) {
  // 25 pages, page i 10 + i pixels wide.
  std::vector<FIBITMAP*> pages;
  // Width and colour both tell the page: page 24 is 34 pixels wide and, being even, red; page 1 is
  // blue.
  for (int i = 0; i < 25; ++i)
    pages.push_back(plain(10 + i, 8, i % 2 ? kBlue : kRed));
  IStream* stream = streamOf(multiPage(pages, FIF_TIFF));
  Picture tiff;
  ASSERT_EQ(GdipLoadImageFromStream(stream, tiff.out()), Ok);
  stream->Release();
  EXPECT_TRUE(onlyDimension(tiff) == FrameDimensionPage);
  EXPECT_EQ(frameCount(tiff, FrameDimensionPage), 25u);
  UINT count = 0;
  // The frames of a TIFF can be asked for by page only; the time dimension is refused and not
  // answered with 0.
  EXPECT_EQ(GdipImageGetFrameCount(tiff, &FrameDimensionTime, &count), InvalidParameter);

  ASSERT_EQ(GdipImageSelectActiveFrame(tiff, &FrameDimensionPage, 24), Ok);
  UINT width = 0;
  EXPECT_EQ(GdipGetImageWidth(tiff, &width), Ok);
  EXPECT_EQ(width, 34u);
  EXPECT_EQ(GdipImageSelectActiveFrame(tiff, &FrameDimensionPage, 25), InvalidParameter);
  // Index 1 exists, so the dimension alone is the reason for the refusal.
  EXPECT_EQ(GdipImageSelectActiveFrame(tiff, &FrameDimensionTime, 1), InvalidParameter);
  EXPECT_EQ(GdipGetImageWidth(tiff, &width), Ok);
  EXPECT_EQ(width, 34u) << "a refused selection keeps the frame";
  Section target(20, 10, 24);
  drawInto(target, tiff, 0, 0, 20, 10);
  EXPECT_EQ(target.color(10, 5), kRed);
  ASSERT_EQ(GdipImageSelectActiveFrame(tiff, &FrameDimensionPage, 1), Ok);
  drawInto(target, tiff, 0, 0, 20, 10);
  EXPECT_EQ(target.color(10, 5), kBlue);
  target.savePng("GdiplusTiffPage1");
}

TEST_F(GdiplusFrames, GifFramesAreOfTheTimeDimensionAndFrameZeroDraws) {
  const std::string gif =
      multiPage({plain(12, 12, kRed), plain(12, 12, kGreen), plain(12, 12, kBlue)}, FIF_GIF);
  writeFile(pathOf("anim.gif"), gif);
  Picture image;
  ASSERT_EQ(GdipLoadImageFromFile(widePathOf("anim.gif").c_str(), image.out()), Ok);
  EXPECT_TRUE(onlyDimension(image) == FrameDimensionTime);
  EXPECT_EQ(frameCount(image, FrameDimensionTime), 3u);
  Section target(12, 12, 24);
  drawInto(target, image, 0, 0, 12, 12);
  // No frame has been selected yet, so the first one is active after loading.
  EXPECT_EQ(target.color(6, 6), kRed);
  // Jumps over frame 1, so frames need not be selected in sequence.
  ASSERT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionTime, 2), Ok);
  drawInto(target, image, 0, 0, 12, 12);
  EXPECT_EQ(target.color(6, 6), kBlue);
  // Even index 0 is refused under the wrong dimension.
  EXPECT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionPage, 0), InvalidParameter);
}

TEST_F(GdiplusFrames, SingleFramePicturesHaveOnePage) {
  IStream* stream = streamOf(encodeAndFree(plain(4, 4, kGreen), FIF_PNG));
  Picture image;
  ASSERT_EQ(GdipLoadImageFromStream(stream, image.out()), Ok);
  stream->Release();
  // A still picture answers the frame calls like a TIFF of one page, so callers need no special
  // case for it.
  EXPECT_TRUE(onlyDimension(image) == FrameDimensionPage);
  EXPECT_EQ(frameCount(image, FrameDimensionPage), 1u);
  EXPECT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionPage, 0), Ok);
  EXPECT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionPage, 1), InvalidParameter);
  GUID two[2];
  // There is room for two, but the picture has one dimension, and the number must match exactly.
  EXPECT_EQ(GdipImageGetFrameDimensionsList(image, two, 2), InvalidParameter);
}

} // namespace
} // namespace gdiplustest
