// The DIB section holder: sizes and depths, reuse, rows bottom-up, bounds, colour table, handles.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "platform/gdi/WinGdi.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An id counts as live when the handle table can still look it up; the kind it reports is dropped.
bool isLive(std::uint32_t id) {
  lumdex::HandleKind kind{};
  return lumdex::handleKind(id, kind);
}

TEST(DibSection, RefusesSizesAndDepthsItCannotMake) {
  GsDIBSection image;
  const int refused[][3] = {{0, 10, 24}, {10, 0, 24}, {-3, 10, 24}, {10, 10, 12},
                            {10, 10, 0}, {10, 10, 3}, {10, 10, 64}};
  for (const auto& size : refused)
    EXPECT_EQ(odTestThrownCode([&] { image.create(size[0], size[1], size[2]); }), eInvalidInput)
        << size[0] << " x " << size[1] << " x " << size[2];
  // Every refused size went to this one object, so the checks also show that a failed create
  // leaves an empty holder empty.
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.bits(), nullptr);
  for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
    image.create(5, 3, depth);
    EXPECT_EQ(image.bitsPerPixel(), depth);
  }
}

TEST(DibSection, KeepsASectionOfTheSameSizeAndDepth) {
  GsDIBSection image;
  image.create(10, 8, 24);
  HDC dc = image.memoryDC();
  HBITMAP bitmap = image.bitmap();
  OdUInt8* bits = image.bits();
  image.create(10, 8, 24);
  // Equal bitmap and bits pointers show that the second create kept the section instead of making
  // an identical one.
  EXPECT_EQ(image.bitmap(), bitmap);
  EXPECT_EQ(image.bits(), bits);

  image.create(12, 8, 24);
  EXPECT_NE(image.bitmap(), bitmap);
  EXPECT_FALSE(isLive(lumdex::handleId(bitmap)));
  EXPECT_EQ(image.width(), 12);

  image.release();
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.scanLineSize(), 0u);
  image.create(4, 4, 8);
  // The context fetched before any of the changes is still in use: release() drops the section but
  // keeps the memory DC for the next create.
  EXPECT_EQ(image.memoryDC(), dc);
  EXPECT_EQ(image.height(), 4);
}

TEST(DibSection, RowsArePaddedToFourBytes) {
  GsDIBSection image;
  // Columns are width, depth and expected bytes. 33 pixels of 1 bit need 5 bytes and take 8; 3
  // pixels of 24 bits need 9 and take 12.
  const int rows[][3] = {{3, 24, 12}, {10, 1, 4}, {33, 1, 8}, {5, 4, 4}, {3, 16, 8}, {7, 32, 28}};
  for (const auto& row : rows) {
    image.create(row[0], 2, row[1]);
    EXPECT_EQ(image.scanLineSize(), static_cast<OdUInt32>(row[2])) << row[0] << " x " << row[1];
  }
}

TEST(DibSection, ScanLinesGoBottomUpWithinTheHeight) {
  GsDIBSection image;
  image.create(4, 3, 24);
  // The top-left pixel is the first of the last row.
  SetPixel(image.memoryDC(), 0, 0, RGB(10, 20, 30));
  // Four pixels of 3 bytes fill 12 bytes without padding. The 0xEE filler tells written bytes from
  // untouched ones.
  std::vector<OdUInt8> rows(3 * 12, 0xEE);
  image.copyScanLines(rows.data(), 0, 3);
  EXPECT_EQ(rows[24], 30); // blue, green, red
  EXPECT_EQ(rows[25], 20);
  EXPECT_EQ(rows[26], 10);
  EXPECT_EQ(rows[0], 0);

  std::vector<OdUInt8> top(12, 0xEE);
  image.copyScanLines(top.data(), 2, 1);
  EXPECT_EQ(top[2], 10);

  std::vector<OdUInt8> untouched(24, 0xEE);
  EXPECT_EQ(odTestThrownCode([&] { image.copyScanLines(untouched.data(), 2, 2); }), eInvalidInput);
  // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a bounds check on the plain sum would let this start
  // line through.
  EXPECT_EQ(odTestThrownCode([&] { image.copyScanLines(untouched.data(), 0xFFFFFFFFu, 2); }),
            eInvalidInput);
  EXPECT_EQ(untouched, std::vector<OdUInt8>(24, 0xEE));
  image.release();
  EXPECT_EQ(odTestThrownCode([&] { image.copyScanLines(untouched.data(), 0, 1); }), eInvalidInput);
}

TEST(DibSection, ColourTableComesFromALogicalPalette) {
  GsDIBSection image;
  image.create(2, 2, 8);
  // One 32-bit word holds the version and the count, and the other 256 hold the entries, as
  // LOGPALETTE itself declares only one entry.
  std::vector<OdUInt32> buffer(1 + 256, 0);
  auto* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  logical->palPalEntry[1] = PALETTEENTRY{200, 100, 50, 0};
  HPALETTE palette = CreatePalette(logical);
  image.setColorTable(palette);
  DeleteObject(palette);
  // The palette is already deleted here, so the image has to hold its own copy of the colours.
  ASSERT_EQ(image.colorTable().size(), 256u);
  EXPECT_EQ(image.colorTable()[1], 0x00C86432u); // blue, green, red, flags
  EXPECT_EQ(image.colorTable()[0], 0u);

  // An index pixel shows the table's colour.
  SetPixel(image.memoryDC(), 0, 1, RGB(200, 100, 50));
  // In a section two rows high, y = 1 is the bottom row, which comes first in memory.
  EXPECT_EQ(image.bits()[0], 1);
}

TEST(DibSection, DestructionDeletesTheSectionAndItsDeviceContext) {
  std::uint32_t dc = 0;
  std::uint32_t bitmap = 0;
  {
    GsDIBSection image;
    image.create(6, 6, 32);
    // Only the ids are kept, because the image cannot be asked once the scope has ended.
    dc = lumdex::handleId(image.memoryDC());
    bitmap = lumdex::handleId(image.bitmap());
    EXPECT_TRUE(isLive(dc));
    EXPECT_TRUE(isLive(bitmap));
  }
  EXPECT_FALSE(isLive(dc));
  EXPECT_FALSE(isLive(bitmap));
}

} // namespace
