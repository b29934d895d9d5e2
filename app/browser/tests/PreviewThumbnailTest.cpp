// Drawing previews and browser tiles: preview bitmaps checked before drawing, fitting, the tile
// look and the preview read by file name.

#include "app/browser/PreviewDib.h"
#include "app/tests/AppTestSupport.h"
#include "platform/fonts/WinDC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinMetafile.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace {

CString utf16(const std::string& text) {
  return CString(QString::fromStdString(text).toStdU16String());
}

// The screen's device context, as the browser's view gives one.
struct ScreenDc {
  // As a temporary argument this object lives to the end of the whole call, so the device context
  // stays valid while the tile is made and is released right after it.
  HDC dc = GetDC(nullptr);
  ~ScreenDc() { ReleaseDC(nullptr, dc); }
  operator HDC() const { return dc; }
};

// The bitmap's pixels as 0x00RRGGBB, rows top first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> data;
  // Masks off the top byte, which carries no colour in a 32-bit bitmap. The position is not
  // checked, so callers have to stay within the width and height.
  std::uint32_t at(int x, int y) const { return data[std::size_t(y) * width + x] & 0xFFFFFF; }
};

// The bitmap must not be selected into a device context when this is called, as GetDIBits
// requires; the drawing tests select the old one back first.
Pixels readPixels(HBITMAP bitmap, int width, int height) {
  Pixels pixels{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for the rows from the top down, so data starts with the top left pixel
  // and at() needs no flipping.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, height, pixels.data.data(), &info, DIB_RGB_COLORS), height);
  DeleteDC(dc);
  return pixels;
}

// A bottom-up 24-bit bitmap of one colour (0x00RRGGBB).
std::vector<BYTE> solidDib(int width, int height, std::uint32_t rgb) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 has 9 bytes of pixels and a stride of
  // 12, and a width of 4 fills its 12 exactly.
  const int stride = ((width * 24 + 31) / 32) * 4;
  std::vector<BYTE> bytes(40 + std::size_t(stride) * height);
  BITMAPINFOHEADER header{40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(bytes.data(), &header, 40);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = bytes.data() + 40 + std::size_t(y) * stride + x * 3;
      // A 24-bit pixel is stored as blue, green, red, so the lowest byte of 0x00RRGGBB goes first.
      pixel[0] = BYTE(rgb);
      pixel[1] = BYTE(rgb >> 8);
      pixel[2] = BYTE(rgb >> 16);
    }
  return bytes;
}

void setBitmap(CPreviewDIB& preview, const std::vector<BYTE>& bytes) {
  preview.m_preview.m_bmp.resize(OdUInt32(bytes.size()));
  std::memcpy(preview.m_preview.m_bmp.asArrayPtr(), bytes.data(), bytes.size());
}

// The darker frame runs along column 0, row 0, column w - 2 and row h - 2. The last column and the
// last row are a lighter edge, which also owns the top right and bottom left corners. For 188 x
// 120 the frame ends at (186, 118), and (1, 1) is the first background pixel.
void expectTileLook(const Pixels& tile, std::uint32_t background) {
  const int w = tile.width, h = tile.height;
  for (auto [x, y] :
       {std::pair{0, 0}, {w - 2, 0}, {w - 2, h - 2}, {0, h - 2}, {w / 2, 0}, {0, h / 2}})
    EXPECT_EQ(tile.at(x, y), 0x8E8E8Eu) << x << "," << y;
  for (auto [x, y] : {std::pair{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {w / 2, h - 1}})
    EXPECT_EQ(tile.at(x, y), 0xC1C1C1u) << x << "," << y;
  EXPECT_EQ(tile.at(1, 1), background);
}

TEST(PreviewThumbnail, FitPreviewRectNeverEnlargesAndCentres) {
  // The picture's height comes before its width. 400 x 300 in 188 x 120 shrinks to 160 x 120 and
  // starts at (188 - 160) / 2 = 14. The upright 900 x 1000 in 100 x 120 would be 108 wide at full
  // height, so it is cut to 100 x 111 and starts at y 4. A size of zero or less gives an empty
  // rectangle.
  struct Case {
    int h, w, W, H;
    CRect expected;
  } cases[] = {
      {300, 400, 188, 120, CRect(14, 0, 174, 120)}, {50, 100, 188, 120, CRect(44, 35, 144, 85)},
      {400, 100, 188, 120, CRect(79, 0, 109, 120)}, // upright
      {1000, 900, 100, 120, CRect(0, 4, 100, 115)}, // upright, then cut to the width
      {0, 100, 188, 120, CRect(0, 0, 0, 0)},        {100, 0, 188, 120, CRect(0, 0, 0, 0)},
      {-5, 100, 188, 120, CRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPreviewRect(c.h, c.w, c.W, c.H), c.expected) << c.h << "x" << c.w;
}

TEST(PreviewThumbnail, CraftedBitmapsAreRefused) {
  // 4 x 3 pixels at 24 bits make 3 rows of 12 bytes, so the array has 40 + 36 = 76 bytes. The
  // cases below each break one thing about it.
  const std::vector<BYTE> good = solidDib(4, 3, 0xFF0000);
  PreviewDibView view;
  ASSERT_TRUE(CheckPreviewDib(good.data(), good.size(), view));
  EXPECT_EQ(view.width, 4);
  EXPECT_EQ(view.height, 3);

  // Works on a copy of the good bitmap. The header is written back after the change, so a change
  // may resize the array but has to leave at least 40 bytes.
  auto patched = [&](auto change) {
    std::vector<BYTE> bytes = good;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), 40);
    change(header, bytes);
    std::memcpy(bytes.data(), &header, 40);
    return bytes;
  };
  // The sizes are checked against the 36 bytes behind the header. A height of -9 stands for 9 rows
  // from the top down and needs 108 bytes; 8 bits per pixel call for a colour table of 256
  // entries, 1024 bytes.
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 30)},
      {"header size past the array",
       patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biSize = 100000; })},
      {"header size below 40",
       patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biSize = 12; })},
      {"huge width", patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biWidth = 40000; })},
      {"zero height", patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biHeight = 0; })},
      {"rows past the array",
       patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biHeight = -9; })},
      {"odd bit count", patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biBitCount = 7; })},
      {"colour table past the array",
       patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) { h.biBitCount = 8; })},
      {"run-length coding", patched([](BITMAPINFOHEADER& h, std::vector<BYTE>&) {
         h.biBitCount = 8;
         h.biCompression = BI_RLE8;
       })},
      {"masks without room", patched([](BITMAPINFOHEADER& h, std::vector<BYTE>& bytes) {
         h.biBitCount = 32;
         h.biCompression = BI_BITFIELDS;
         // 88 bytes are exactly enough for the header and 12 pixels of 4 bytes. The three colour
         // masks that BI_BITFIELDS puts after the header take 12 more, so the pixels would end
         // past the array.
         bytes.resize(40 + 4 * 3 * 4);
       })},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(CheckPreviewDib(c.bytes.data(), c.bytes.size(), view)) << c.name;
  EXPECT_FALSE(CheckPreviewDib(nullptr, 0, view));

  // A crafted preview counts as no bitmap: no picture tile, nothing drawn.
  CPreviewDIB preview;
  // Entry 3 is the bitmap with the huge width.
  setBitmap(preview, cases[3].bytes);
  EXPECT_FALSE(preview.HasBitmap());
  EXPECT_EQ(CreateDibThumbnail(nullptr, 188, 120, 182, 100, preview), nullptr);
}

TEST(PreviewThumbnail, DibTileStretchesThePictureInsideTheFrame) {
  CPreviewDIB preview;
  // Green differs from the red picture and from the greys of the frame, so each pixel checked
  // below shows which part painted it.
  preview.m_crBackground = RGB(0, 255, 0);
  setBitmap(preview, solidDib(4, 2, 0xFF0000));
  ASSERT_TRUE(preview.HasBitmap());
  // The picture is stretched to the full 182 x 100 without keeping its proportions. It starts at
  // (188 - 182) / 2 = 3 and (120 - 100) / 2 = 10.
  HBITMAP bitmap = CreateDibThumbnail(ScreenDc(), 188, 120, 182, 100, preview);
  ASSERT_NE(bitmap, nullptr);
  const Pixels tile = readPixels(bitmap, 188, 120);
  DeleteObject(bitmap);
  expectTileLook(tile, 0x00FF00);
  // The picture covers exactly (3, 10) to (184, 109).
  for (auto [x, y] : {std::pair{3, 10}, {184, 10}, {3, 109}, {184, 109}, {94, 60}})
    EXPECT_EQ(tile.at(x, y), 0xFF0000u) << x << "," << y;
  for (auto [x, y] : {std::pair{2, 60}, {185, 60}, {94, 9}, {94, 110}})
    EXPECT_EQ(tile.at(x, y), 0x00FF00u) << x << "," << y;
}

TEST(PreviewThumbnail, TextTileCentresItsTextInTheFrame) {
  CPreviewDIB preview;
  EXPECT_EQ(preview.m_strText, CString(u"No Thumbnail!"));
  preview.m_strText = u"DXF文件";
  HBITMAP bitmap = CreateTextThumbnail(ScreenDc(), 79, 60, preview);
  ASSERT_NE(bitmap, nullptr);
  const Pixels tile = readPixels(bitmap, 79, 60);
  DeleteObject(bitmap);
  expectTileLook(tile, 0xFFFFFF);
  EXPECT_EQ(tile.at(77, 0), 0x8E8E8Eu);
  EXPECT_EQ(tile.at(77, 58), 0x8E8E8Eu);
  EXPECT_EQ(tile.at(78, 30), 0xC1C1C1u);
  EXPECT_EQ(tile.at(40, 59), 0xC1C1C1u);
  // Dark text pixels lie in the middle band, none near the top and bottom.
  int middle = 0, outside = 0;
  // The loops stay inside the frame, which lies at column 77 and row 58 in a tile of 79 x 60.
  for (int y = 1; y < 58; ++y)
    for (int x = 1; x < 77; ++x) {
      const std::uint32_t p = tile.at(x, y);
      const bool dark = ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
      if (dark)
        ++((y >= 20 && y < 40) ? middle : outside);
    }
  EXPECT_GT(middle, 20);
  EXPECT_EQ(outside, 0);
  // A tile without width is refused with null instead of an empty bitmap.
  EXPECT_EQ(CreateTextThumbnail(ScreenDc(), 0, 60, preview), nullptr);
}

TEST(PreviewThumbnail, DrawFitsTheBitmapWithoutEnlargingIt) {
  CPreviewDIB preview;
  setBitmap(preview, solidDib(4, 2, 0xFF0000));
  HDC dc = CreateCompatibleDC(nullptr);
  // Made for the screen and not for dc: a new memory device context holds a monochrome bitmap, and
  // one compatible with it would lose the red.
  HBITMAP bitmap = CreateCompatibleBitmap(ScreenDc(), 40, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 40, 40};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(dc, &all, white);
  preview.Draw(dc, 10, 10, 20, 20);
  // The bitmap has to leave the device context before its pixels are read and before it is
  // deleted.
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteDC(dc);
  const Pixels pixels = readPixels(bitmap, 40, 40);
  DeleteObject(bitmap);
  // 4 x 2 in a 20 x 20 box at (10, 10): (8, 9) to (12, 11) of the box.
  for (auto [x, y] : {std::pair{18, 19}, {21, 20}})
    EXPECT_EQ(pixels.at(x, y), 0xFF0000u) << x << "," << y;
  // With the box's offset of 10 the picture covers x 18 to 21 and y 19 to 20; these points lie
  // just outside it on each side.
  for (auto [x, y] : {std::pair{17, 19}, {22, 20}, {18, 18}, {21, 21}, {5, 5}})
    EXPECT_EQ(pixels.at(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(PreviewThumbnail, MetafileWithALyingSizeDrawsNothing) {
  // A placeable header of a 1 x 1 inch picture, then a metafile header claiming 1000 words.
  std::vector<BYTE> bytes(22 + 18);
  PlaceableMetafileHeader placeable{kPlaceableMetafileKey, 0, 0, 0, 1440, 1440, 1440, 0, 0};
  std::memcpy(bytes.data(), &placeable, 22);
  const WORD type = 1, headerWords = 9, version = 0x300;
  const DWORD words = 1000;
  std::memcpy(bytes.data() + 22, &type, 2);
  std::memcpy(bytes.data() + 24, &headerWords, 2);
  std::memcpy(bytes.data() + 26, &version, 2);
  // The size field counts 16-bit words, so 1000 claims 2000 bytes where only the 18 of the header
  // follow.
  std::memcpy(bytes.data() + 28, &words, 4);
  CPreviewDIB preview;
  preview.m_preview.m_wmf.resize(OdUInt32(bytes.size()));
  std::memcpy(preview.m_preview.m_wmf.asArrayPtr(), bytes.data(), bytes.size());

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 40, 40};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(dc, &all, white);
  preview.Draw(dc, 0, 0, 40, 40);
  // A placeable header whose units per inch are 0 has no size either.
  placeable.unitsPerInch = 0;
  // Only the first 22 bytes are replaced; the metafile header behind them keeps its false size.
  std::memcpy(preview.m_preview.m_wmf.asArrayPtr(), &placeable, 22);
  preview.Draw(dc, 0, 0, 40, 40);
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteDC(dc);
  const Pixels pixels = readPixels(bitmap, 40, 40);
  DeleteObject(bitmap);
  // Both draws went to the same bitmap, so one pixel that is not white fails the test whichever of
  // them left it.
  for (std::uint32_t p : pixels.data)
    ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PreviewThumbnail, LoadReadsDrawingsByTheirEnding) {
  apptest::startedApp();
  namespace fs = std::filesystem;
  const fs::path source = fs::path(LUMDEX_CORPUS_DIR) / "libredwg/2000/Line.dwg";
  const fs::path folder = fs::path(apptest::tempFolder()) / "previews";
  fs::create_directories(folder);
  // The same drawing under three names, so a different result can only come from the ending. The
  // folder is not emptied between runs, hence the overwriting.
  for (const char* name : {"PLAN.DWG", "plan.dwgx", "a.d"})
    fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing);
  struct Case {
    const char* name;
    bool hasBitmap;
  } cases[] = {{"PLAN.DWG", true}, {"plan.dwgx", false}, {"a.d", false}, {"missing.dwg", false}};
  for (const Case& c : cases) {
    // A new object for each case, so a bitmap loaded for PLAN.DWG cannot be mistaken for one of
    // the names after it.
    CPreviewDIB preview;
    preview.Load(utf16((folder / c.name).string()));
    EXPECT_EQ(preview.HasBitmap(), c.hasBitmap) << c.name;
  }
  // A file that is no drawing is swallowed.
  std::FILE* junk = std::fopen((folder / "junk.dwg").c_str(), "wb");
  std::fputs("not a drawing at all, not even close", junk);
  std::fclose(junk);
  CPreviewDIB preview;
  preview.Load(utf16((folder / "junk.dwg").string()));
  EXPECT_FALSE(preview.HasBitmap());
  // The 2013 drawing holds a PNG preview only: no bitmap.
  preview.Load(utf16((fs::path(LUMDEX_CORPUS_DIR) / "libredwg/2013/Line.dwg").string()));
  EXPECT_FALSE(preview.HasBitmap());
}

} // namespace
