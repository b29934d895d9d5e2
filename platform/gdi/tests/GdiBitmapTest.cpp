// Bitmaps, DIB sections, palettes and blits between them.

#include "platform/gdi/WinGdi.h"

#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace gditest {
namespace {

// Zeroing first leaves biSizeImage 0 and the colour table black, so callers set just the entries
// and sizes they depend on. A positive height means bottom-up rows.
BITMAPINFO256 infoOf(int width, int height, int depth, DWORD compression = BI_RGB) {
  BITMAPINFO256 info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = compression;
  return info;
}

// Views the same memory, with its longer colour table, as the type the API takes. Nothing is
// copied, so the argument must outlive the pointer.
const BITMAPINFO* asInfo(const BITMAPINFO256& info) {
  return reinterpret_cast<const BITMAPINFO*>(&info);
}

TEST(GdiDib, SectionsOfEveryDepthKeepTheDibLayout) {
  for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    BITMAPINFO256 info = infoOf(5, 3, depth);
    // The other entries stay black, so at depths up to 8 red can match no index but 1. Deeper
    // sections store the colour itself.
    info.bmiColors[1] = {0, 0, 255, 0}; // red at index 1
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    const HGDIOBJ previous = SelectObject(dc, section);
    SetPixel(dc, 0, 0, kRed);
    // Device row 0 is the last row in memory; rows are padded to 4 bytes.
    const int stride = (5 * depth + 31) / 32 * 4;
    // At 24 bits the stride is (120 + 31) / 32 * 4 = 16, so with three rows device row 0 starts at
    // byte 32.
    const auto* lastRow = static_cast<const BYTE*>(bits) + 2 * stride;
    const auto* firstRow = static_cast<const BYTE*>(bits);
    switch (depth) {
    case 32:
      EXPECT_EQ(lastRow[2], 255);
      EXPECT_EQ(lastRow[3], 0) << "the fourth byte stays 0";
      break;
    case 24:
      EXPECT_EQ(lastRow[0], 0);
      EXPECT_EQ(lastRow[2], 255);
      break;
    case 16:
      // Red fills the top five colour bits: 31 << 10 is 0x7C00.
      EXPECT_EQ(lastRow[0] | lastRow[1] << 8, 0x7C00) << "5-5-5, blue in the low bits";
      break;
    default:
      // The leftmost pixel takes the highest bits of its byte. At depth 4 the byte is 0x10, and
      // 0x10 >> 4 is 1; at depth 1 it is 0x80, and 0x80 >> 7 is 1.
      EXPECT_EQ(lastRow[0] >> (8 - depth), 1) << "the index of red, from the high bit";
      break;
    }
    // The first row in memory is device row 2, which was not drawn on. A section laid out top-down
    // would fail here.
    EXPECT_EQ(firstRow[0], 0);
    DIBSECTION description{};
    GetObjectW(section, sizeof description, &description);
    EXPECT_EQ(description.dsBm.bmWidthBytes, stride);
    EXPECT_EQ(description.dsBm.bmBits, bits);
    // The old bitmap goes back first because a bitmap still selected in a device context cannot be
    // deleted.
    SelectObject(dc, previous);
    DeleteObject(section);
    DeleteDC(dc);
  }
}

// Small sections come from the heap, large ones from fresh pages; either way every byte starts
// at 0, also where a section of the same size was written and deleted just before.
TEST(GdiDib, SectionsStartZeroedAtEverySize) {
  struct Size {
    int width;
    int height;
    int depth;
  };
  for (const Size& size : {Size{5, 3, 24}, Size{300, 200, 24}, Size{1024, 768, 32}}) {
    SCOPED_TRACE(size.width);
    const BITMAPINFO256 info = infoOf(size.width, size.height, size.depth);
    // The row is rounded up to 4 bytes before multiplying by the height: 300 pixels of 24 bits
    // take 900 bytes, and 200 rows 180000.
    const std::size_t bytes =
        std::size_t((size.width * size.depth + 31) / 32 * 4) * std::size_t(size.height);
    HDC dc = CreateCompatibleDC(nullptr);
    // The second round asks for the same size right after the first has dirtied and freed its
    // memory, which is when a reused block would show.
    for (int round = 0; round < 2; ++round) {
      void* bits = nullptr;
      HBITMAP section = CreateDIBSection(dc, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(section, nullptr);
      ASSERT_NE(bits, nullptr);
      const std::vector<BYTE> zero(bytes, 0);
      EXPECT_EQ(std::memcmp(bits, zero.data(), bytes), 0) << round;
      const HGDIOBJ previous = SelectObject(dc, section);
      SetPixel(dc, size.width - 1, size.height - 1, kRed);
      // The bottom device row is the first in memory: blue, green, red.
      const BYTE* red = static_cast<const BYTE*>(bits) + (size.width - 1) * (size.depth / 8);
      // Checks that the returned pointer is the memory drawn on, not a zeroed copy of it.
      EXPECT_EQ(red[2], 255);
      std::memset(bits, 0x5A, bytes); // the next round's section must not show this
      SelectObject(dc, previous);
      DeleteObject(section);
    }
    DeleteDC(dc);
  }
}

TEST(GdiDib, BitFieldsTopDownAndRefusals) {
  BITMAPINFO256 info = infoOf(2, 2, 16, BI_BITFIELDS);
  const DWORD masks[] = {0xF800, 0x07E0, 0x001F};
  // With BI_BITFIELDS the red, green and blue masks stand directly after the header, where the
  // colour table would otherwise begin.
  std::memcpy(info.bmiColors, masks, sizeof masks);
  info.bmiHeader.biHeight = -2; // top-down
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  const HGDIOBJ previous = SelectObject(dc, section);
  SetPixel(dc, 1, 0, kGreen);
  const auto* pixels = static_cast<const BYTE*>(bits);
  // Two 16-bit pixels fill a 4-byte row, so pixel (1, 0) is bytes 2 and 3, low byte first. In a
  // bottom-up section they would belong to row 1.
  EXPECT_EQ(pixels[2] | pixels[3] << 8, 0x07E0) << "5-6-5 green in the first row";
  SelectObject(dc, previous);
  DeleteObject(section);

  struct Bad {
    const char* name;
    int width;
    int height;
    int depth;
    DWORD compression;
  };
  // Each row has one fault. RLE data has no fixed place for a pixel, so a section that is drawn on
  // cannot use it, whereas StretchDIBits accepts it as a source.
  const Bad rows[] = {{"no width", 0, 4, 24, BI_RGB},
                      {"no height", 4, 0, 24, BI_RGB},
                      {"three bits", 4, 4, 3, BI_RGB},
                      {"rle", 4, 4, 8, BI_RLE8},
                      {"fields of 24", 4, 4, 24, BI_BITFIELDS}};
  for (const Bad& bad : rows) {
    SCOPED_TRACE(bad.name);
    const BITMAPINFO256 wrong = infoOf(bad.width, bad.height, bad.depth, bad.compression);
    // Starts as a non-null value, so the check below proves that a refused call clears the pointer
    // rather than leaving it alone.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, asInfo(wrong), DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
    EXPECT_EQ(none, nullptr);
  }
  DeleteDC(dc);
}

TEST(GdiDib, ADeviceContextDrawsInTheFormatOfTheBitmapSelectedNow) {
  // 16 x 1 sections, one dc: two 8-bit tables with red at other indices, 32 and 16 bits.
  auto section = [](int depth, int redIndex, void*& bits) {
    BITMAPINFO256 info = infoOf(16, 1, depth);
    for (int i = 0; i < 256; ++i)
      info.bmiColors[i] = {0, 0, 0, 0};
    if (depth == 8)
      info.bmiColors[redIndex] = {0, 0, 255, 0};
    return CreateDIBSection(nullptr, asInfo(info), DIB_RGB_COLORS, &bits, nullptr, 0);
  };
  void* bits[4]{};
  // The order here is relied on below: drawn derives a section's depth from its index, and bits[i]
  // belongs to sections[i].
  const HBITMAP sections[4] = {section(8, 5, bits[0]), section(8, 9, bits[1]),
                               section(32, 0, bits[2]), section(16, 0, bits[3])};
  for (HBITMAP made : sections)
    ASSERT_NE(made, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previousBitmap = SelectObject(dc, sections[0]);
  Object<HPEN> red(CreatePen(PS_SOLID, 0, kRed));
  // The same pen stays selected while the bitmaps change, so its colour has to be converted anew
  // for each format or table.
  const HGDIOBJ previousPen = SelectObject(dc, red);
  // The first pixel of a one-pixel line, read as the section's depth lays it out.
  auto drawn = [&](int index) {
    // LineTo moves the current position, so each call starts again at 0. The end point is not
    // drawn, which leaves exactly pixel 0 set.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 1, 0);
    const auto* pixel = static_cast<const BYTE*>(bits[index]);
    const int depth = index < 2 ? 8 : index == 2 ? 32 : 16;
    return depth == 8    ? std::uint32_t{pixel[0]}
           : depth == 16 ? std::uint32_t(pixel[0] | pixel[1] << 8)
                         : std::uint32_t(pixel[0] | pixel[1] << 8 | pixel[2] << 16);
  };
  EXPECT_EQ(drawn(0), 5u);
  // Saved while section 0 is selected; RestoreDC must later bring that bitmap back along with its
  // colour table.
  const int saved = SaveDC(dc);
  struct Step {
    const char* name;
    int index;
    std::uint32_t raw;
  };
  // Red is index 9 in the second table, the third byte at 32 bits, and 31 << 10 = 0x7C00 at 16
  // bits. The last step returns to the first table, so a format remembered from an earlier
  // selection would show.
  const Step steps[] = {{"another table", 1, 9},
                        {"32 bits", 2, 0xFF0000},
                        {"16 bits", 3, 0x7C00},
                        {"the first again", 0, 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SelectObject(dc, sections[step.index]);
    EXPECT_EQ(drawn(step.index), step.raw);
  }
  SelectObject(dc, sections[2]);
  drawn(2);
  // Section 0 still holds the 5 from earlier draws. Clearing its 16 one-byte pixels means the 5
  // below can come only from the draw after RestoreDC.
  std::memset(bits[0], 0, 16);
  ASSERT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(drawn(0), 5u) << "the bitmap RestoreDC selects again";
  // Pen and bitmap are put back before the objects are deleted, since deletion fails while they
  // are selected.
  SelectObject(dc, previousPen);
  SelectObject(dc, previousBitmap);
  DeleteDC(dc);
  for (HBITMAP made : sections)
    DeleteObject(made);
}

TEST(GdiDib, GetDIBitsGivesTheBitsAsSetAndSetDIBitsWritesThem) {
  // A monochrome bitmap from rows top first, padded to 2 bytes.
  const BYTE rows[] = {0xA5, 0, 0x0F, 0, 0xF0, 0};
  HBITMAP bitmap = CreateBitmap(8, 3, 1, 1, rows);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO256 info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and biBitCount 0 the call just fills in the header. The next read relies on
  // this: it passes the same info, now asking for the bitmap's own 1-bit format.
  ASSERT_EQ(
      GetDIBits(dc, bitmap, 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
      1);
  EXPECT_EQ(info.bmiHeader.biWidth, 8);
  EXPECT_EQ(info.bmiHeader.biHeight, 3);
  EXPECT_EQ(info.bmiHeader.biBitCount, 1);
  // Bottom-up, 4-byte rows: the last row set comes first.
  std::vector<BYTE> bits(12, 0xCC);
  ASSERT_EQ(GetDIBits(dc, bitmap, 0, 3, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS),
            3);
  // Memory runs from the bottom row up in steps of 4 bytes, so the three rows passed to
  // CreateBitmap come out in reverse at 0, 4 and 8.
  EXPECT_EQ(bits[0], 0xF0);
  EXPECT_EQ(bits[4], 0x0F);
  EXPECT_EQ(bits[8], 0xA5);
  EXPECT_EQ(info.bmiColors[1].rgbRed, 255) << "the colour table: black, white";

  // The same bitmap read as 24 bits: set bits are white.
  BITMAPINFO256 wide = infoOf(8, 3, 24);
  // Eight pixels of 3 bytes make 24, already a multiple of 4, so rows have no padding and pixel x
  // of the bottom row is at 3 * x.
  std::vector<BYTE> pixels(24 * 3, 0);
  ASSERT_EQ(GetDIBits(dc, bitmap, 0, 3, pixels.data(), reinterpret_cast<BITMAPINFO*>(&wide),
                      DIB_RGB_COLORS),
            3);
  EXPECT_EQ(pixels[0], 255);   // bottom row, first pixel: 0xF0 has it set
  EXPECT_EQ(pixels[3 * 4], 0); // fifth pixel clear
  // Written back from 24 bits, the bitmap reads as before.
  std::vector<BYTE> inverted(pixels.size());
  // Inverting swaps black and white, so a write that did nothing would be noticed: 0xF0 must come
  // back as 0x0F and 0xA5 as 0x5A.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    inverted[i] = static_cast<BYTE>(255 - pixels[i]);
  ASSERT_EQ(SetDIBits(dc, bitmap, 0, 3, inverted.data(), reinterpret_cast<BITMAPINFO*>(&wide),
                      DIB_RGB_COLORS),
            3);
  // info still describes 1 bit per pixel, so this reads the bitmap's own bits and not the 24-bit
  // form just written.
  GetDIBits(dc, bitmap, 0, 3, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  EXPECT_EQ(bits[0], 0x0F);
  EXPECT_EQ(bits[8], 0x5A);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(GdiPalette, PaletteIndexColoursAndTheNearestEntry) {
  HDC dc = CreateCompatibleDC(nullptr);
  // DIB_PAL_COLORS: indices into the selected palette; zeros give its first colour, black.
  const BITMAPINFO256 info = infoOf(4, 4, 8);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, asInfo(info), DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  const HGDIOBJ previous = SelectObject(dc, section);
  RGBQUAD table[256];
  // RGBQUAD is ordered blue, green, red, so entry i has blue i, green 255 - i and red i / 2. Pure
  // red is not among them, which forces a nearest match.
  for (int i = 0; i < 256; ++i)
    table[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  // Index 0 holds black before the table is set.
  Object<HBRUSH> red(CreateSolidBrush(kRed));
  {
    Selection brush(dc, red);
    // Without a pen there is no outline, and what is drawn comes from the brush alone.
    Selection pen(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 4, 4);
    EXPECT_EQ(static_cast<const BYTE*>(bits)[0], 0);
  }
  // Returns the number of entries set. The same brush is drawn with again below and must now be
  // matched against the new table, not keep index 0.
  EXPECT_EQ(SetDIBColorTable(dc, 0, 256, table), 256u);
  {
    Selection brush(dc, red);
    Selection pen(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 4, 4);
  }
  // Red (255, 0, 0) against (i/2, 255 - i, i): the nearest is i = 255 - the smallest distance
  // of (255 - i/2)^2 + (255 - i)^2 + i^2, found by searching.
  long best = -1;
  int nearest = 0;
  for (int i = 0; i < 256; ++i) {
    const long dr = 255 - i / 2;
    const long dg = 255 - i;
    const long db = i;
    const long distance = dr * dr + dg * dg + db * db;
    // The negative start accepts the first entry, and the strict comparison keeps the lowest index
    // on a tie. The search ends at i = 170, with 170^2 + 85^2 + 170^2 = 65025.
    if (best < 0 || distance < best) {
      best = distance;
      nearest = i;
    }
  }
  EXPECT_EQ(static_cast<const BYTE*>(bits)[0], nearest) << "read right after the call";
  // From 250 there is room for 256 - 250 = 6 entries, and the result counts those rather than the
  // 20 asked for.
  EXPECT_EQ(SetDIBColorTable(dc, 250, 20, table), 6u) << "cut at the table's end";
  SelectObject(dc, previous);
  DeleteObject(section);
  // The dc holds its default bitmap again, which is no DIB section and so has no table to set.
  EXPECT_EQ(SetDIBColorTable(dc, 0, 1, table), 0u) << "no section selected";

  // A LOGPALETTE whose entries run past its declared one.
  struct {
    // Laid out like LOGPALETTE, which declares a single entry; the count field tells CreatePalette
    // to read all three.
    WORD version;
    WORD count;
    PALETTEENTRY entries[3];
  } three{0x300, 3, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&three));
  ASSERT_NE(palette, nullptr);
  WORD entries = 0;
  // For a palette GetObjectW yields a two-byte entry count, hence the result 2 and the WORD
  // buffer.
  EXPECT_EQ(GetObjectW(palette, sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 3);
  PALETTEENTRY copied[3]{};
  // Starting at 1, two of the three entries are left, though five are asked for. copied[1] is
  // therefore entry 2, whose red is 7.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 5, copied), 2u);
  EXPECT_EQ(copied[1].peRed, 7);
  // A null buffer asks for the number of entries.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(
      GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 0, nullptr),
      20u);
  DeleteDC(dc);
}

TEST(GdiBlit, EightBitSourceKeepsItsPaletteColoursOnTwentyFourBits) {
  Section source(4, 1, 8);
  SetPixel(source, 0, 0, kRed);
  SetPixel(source, 1, 0, kGreen);
  SetPixel(source, 2, 0, RGB(128, 0, 128));
  Section target(8, 2, 24);
  // Doubling makes source pixel x cover target columns 2x and 2x + 1: column 3 shows pixel 1,
  // column 4 pixel 2. Column 7 shows pixel 3, which is not set here and reads as the section's
  // initial white.
  ASSERT_TRUE(StretchBlt(target, 0, 0, 8, 2, source, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(target.color(0, 0), kRed);
  EXPECT_EQ(target.color(3, 1), kGreen);
  EXPECT_EQ(target.color(4, 0), RGB(128, 0, 128));
  EXPECT_EQ(target.color(7, 1), kWhite);
}

TEST(GdiBlit, TransparentMonochromeImageThroughMaskAndColour) {
  // A 1-bit image whose index 1 is transparent: mask with index 1 white, colour with it black.
  Section target(4, 1, 24);
  target.fill(kBlue);
  BITMAPINFO256 info = infoOf(4, 1, 1);
  const BYTE row[4] = {0x50, 0, 0, 0}; // 0 1 0 1
  info.bmiColors[0] = {0, 0, 0, 0};
  info.bmiColors[1] = {255, 255, 255, 0};
  // ANDing with white keeps the blue and with black clears it, so the image's pixels become 0.
  // This must come before the colour pass; run afterwards, it would wipe out the yellow.
  EXPECT_EQ(
      StretchDIBits(target, 0, 0, 4, 1, 0, 0, 4, 1, row, asInfo(info), DIB_RGB_COLORS, SRCAND), 1);
  info.bmiColors[0] = {0, 255, 255, 0}; // yellow where the image shows
  info.bmiColors[1] = {0, 0, 0, 0};
  // ORing yellow into the cleared pixels gives yellow, and ORing black into the others leaves
  // blue. RGBQUAD starts with blue, so {0, 255, 255} is yellow.
  StretchDIBits(target, 0, 0, 4, 1, 0, 0, 4, 1, row, asInfo(info), DIB_RGB_COLORS, SRCPAINT);
  EXPECT_EQ(target.color(0, 0), kYellow);
  EXPECT_EQ(target.color(1, 0), kBlue) << "left as it was under the transparent index";
  EXPECT_EQ(target.color(2, 0), kYellow);
  EXPECT_EQ(target.color(3, 0), kBlue);
}

TEST(GdiBlit, MonochromeBitmapsTakeTheTextAndBackgroundColours) {
  const BYTE rows[] = {0xC0, 0};
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, rows);
  HDC monoDc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(monoDc, mono);
  Section target(4, 1, 24);
  // The colours are set on the target, not on monoDc: the destination's pair colours a monochrome
  // source. 0xC0 has its first two bits set, so the target becomes green, green, red, red.
  SetTextColor(target, kRed);
  SetBkColor(target, kGreen);
  BitBlt(target, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.color(0, 0), kGreen) << "1 bits: the background colour";
  EXPECT_EQ(target.color(2, 0), kRed) << "0 bits: the text colour";

  // Colour to monochrome: the source's background colour becomes 1.
  SetPixel(target, 0, 0, kBlue);
  // The target now reads blue, green, red, red. With blue as its background just the first pixel
  // becomes 1, which gives the bits 1000.
  SetBkColor(target, kBlue);
  BitBlt(monoDc, 0, 0, 4, 1, target, 0, 0, SRCCOPY);
  BITMAPINFO256 info = infoOf(4, 1, 1);
  BYTE bits[4] = {};
  GetDIBits(monoDc, mono, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  SelectObject(monoDc, previous);
  // Read again with the bitmap deselected, into the same buffer. The check below sees this second
  // result.
  GetDIBits(monoDc, mono, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  // The row has four pixels, so the low half of the byte is masked off as not part of the image.
  EXPECT_EQ(bits[0] & 0xF0, 0x80);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap) {
  Section section(6, 1, 24);
  for (int x = 0; x < 3; ++x)
    SetPixel(section, x, 0, RGB(static_cast<BYTE>(x * 100), 0, 0));
  // Source columns 0 to 2 overlap target columns 1 to 3. Copying left to right in place would read
  // pixels already overwritten and spread column 0's black; the test needs 0, 100, 200 to arrive
  // intact.
  BitBlt(section, 1, 0, 3, 1, section, 0, 0, SRCCOPY);
  EXPECT_EQ(section.color(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(section.color(2, 0), RGB(100, 0, 0));
  EXPECT_EQ(section.color(3, 0), RGB(200, 0, 0));
}

TEST(GdiBlit, StretchDIBitsRefusesHeadersItCannotTake) {
  Section target(4, 4, 24);
  // Enough for a 4 x 4 image of 24 bits, which takes 4 rows of 12 = 48 bytes.
  const BYTE bits[64] = {};
  struct Bad {
    const char* name;
    DWORD size;
    int width;
    int height;
    int depth;
    DWORD compression;
  };
  // Each row varies the header in one respect. 40 is the size of BITMAPINFOHEADER. The RLE8 row
  // fails for its zero biSizeImage, since compressed data has no length that follows from width
  // and height.
  const Bad rows[] = {
      {"small header", 12, 4, 4, 24, BI_RGB},   {"no width", 40, 0, 4, 24, BI_RGB},
      {"no height", 40, 4, 0, 24, BI_RGB},      {"too wide", 40, 40000, 4, 24, BI_RGB},
      {"too tall", 40, 4, -40000, 24, BI_RGB},  {"two bits", 40, 4, 4, 2, BI_RGB},
      {"unknown compression", 40, 4, 4, 24, 9}, {"rle without its size", 40, 4, 4, 8, BI_RLE8},
      {"rle4 of 8 bits", 40, 4, 4, 8, BI_RLE4}};
  for (const Bad& bad : rows) {
    SCOPED_TRACE(bad.name);
    BITMAPINFO256 info = infoOf(bad.width, bad.height, bad.depth, bad.compression);
    // Replaces the size infoOf filled in, so the first row can claim a header of 12 bytes.
    info.bmiHeader.biSize = bad.size;
    EXPECT_EQ(
        StretchDIBits(target, 0, 0, 4, 4, 0, 0, 4, 4, bits, asInfo(info), DIB_RGB_COLORS, SRCCOPY),
        0);
  }
  EXPECT_EQ(target.color(0, 0), kWhite) << "nothing drawn";
}

TEST(GdiBlit, RunLengthImagesDecodeWithinTheirRows) {
  // RLE8, 4 x 2, bottom row first: a run of 3 of index 1, end of line; an absolute run of
  // 2, 1, 2 padded; end of bitmap.
  BITMAPINFO256 info = infoOf(4, 2, 8, BI_RLE8);
  info.bmiColors[1] = {0, 0, 255, 0};
  info.bmiColors[2] = {255, 0, 0, 0};
  const BYTE rle8[] = {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1};
  // The decoder needs the byte count from here, because width and height do not tell how long
  // run-length data is.
  info.bmiHeader.biSizeImage = sizeof rle8;
  Section target(4, 2, 24);
  EXPECT_EQ(
      StretchDIBits(target, 0, 0, 4, 2, 0, 0, 4, 2, rle8, asInfo(info), DIB_RGB_COLORS, SRCCOPY),
      2);
  EXPECT_EQ(target.color(0, 1), kRed);
  EXPECT_EQ(target.color(2, 1), kRed);
  EXPECT_EQ(target.color(3, 1), kBlack) << "left at index 0";
  // The absolute run 2, 1, 2 gives blue, red, blue. It has three bytes, so a padding byte follows
  // to keep the next code on an even offset.
  EXPECT_EQ(target.color(0, 0), kBlue);
  EXPECT_EQ(target.color(1, 0), kRed);

  // RLE4: a run of 9 pixels in a row of 4 stops at the row's end; the next row starts clean.
  BITMAPINFO256 four = infoOf(4, 2, 4, BI_RLE4);
  four.bmiColors[1] = {0, 0, 255, 0};
  four.bmiColors[2] = {0, 255, 0, 0};
  // A run alternates the two halves of its byte: 9 of 0x12 gives 1, 2, 1, 2 in the four columns,
  // and the other five pixels are dropped. After the end of line, two pixels of index 2 start the
  // upper row.
  const BYTE rle4[] = {9, 0x12, 0, 0, 2, 0x22, 0, 1};
  four.bmiHeader.biSizeImage = sizeof rle4;
  Section small(4, 2, 24);
  EXPECT_EQ(
      StretchDIBits(small, 0, 0, 4, 2, 0, 0, 4, 2, rle4, asInfo(four), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(small.color(0, 1), kRed);
  EXPECT_EQ(small.color(1, 1), kGreen);
  EXPECT_EQ(small.color(3, 1), kGreen);
  EXPECT_EQ(small.color(0, 0), kGreen);
  EXPECT_EQ(small.color(2, 0), kBlack);

  // Data cut short draws what it holds and reads no further.
  four.bmiHeader.biSizeImage = 3;
  EXPECT_EQ(
      StretchDIBits(small, 0, 0, 4, 2, 0, 0, 4, 2, rle4, asInfo(four), DIB_RGB_COLORS, SRCCOPY), 2);
}

TEST(GdiBlit, SetDIBitsToDeviceDrawsTheScanLinesGiven) {
  BITMAPINFO256 info = infoOf(2, 4, 24);
  // Scan lines 1 and 2 (from the bottom) only.
  const BYTE lines[] = {0, 0, 255, 0, 0, 255, 0, 0, /**/ 255, 0, 0, 255, 0, 0, 0, 0};
  Section target(2, 4, 24);
  EXPECT_EQ(SetDIBitsToDevice(target, 0, 0, 2, 4, 0, 0, 1, 2, lines, asInfo(info), DIB_RGB_COLORS),
            2);
  EXPECT_EQ(target.color(0, 2), kRed) << "scan line 1 is the second row from the bottom";
  EXPECT_EQ(target.color(1, 1), kBlue);
  EXPECT_EQ(target.color(0, 0), kWhite);
  EXPECT_EQ(target.color(0, 3), kWhite);
}

} // namespace
} // namespace gditest
