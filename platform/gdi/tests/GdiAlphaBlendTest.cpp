// Blending sources with transparency over bitmaps.

#include "platform/gdi/WinGdi.h"

#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

namespace gditest {
namespace {

// Constant alpha 255 scales nothing, so with AC_SRC_ALPHA each source pixel's own fourth byte
// decides how much of the target remains.
constexpr BLENDFUNCTION kPerPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

// Sets the four bytes (blue, green, red, alpha) of a 32-bit pixel.
void setBytes(const Section& section, int x, int y, BYTE blue, BYTE green, BYTE red, BYTE alpha) {
  // The section is bottom-up, so row y lies height - 1 - y rows into memory. In a 2 x 2 section
  // with a stride of 8, pixel (1, 0) starts at byte 1 * 8 + 4 = 12.
  BYTE* pixel = section.bits() +
                static_cast<std::size_t>(section.height() - 1 - y) * section.stride() + x * 4;
  pixel[0] = blue;
  pixel[1] = green;
  pixel[2] = red;
  pixel[3] = alpha;
}

TEST(AlphaBlend, PremultipliedSourceOverEachDepth) {
  // Opaque red, blue at half alpha (premultiplied), nothing.
  Section source(3, 1, 32);
  setBytes(source, 0, 0, 0, 0, 255, 255);
  setBytes(source, 1, 0, 128, 0, 0, 128);
  setBytes(source, 2, 0, 0, 0, 0, 0);
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    Section target(3, 1, depth);
    target.fill(kWhite);
    ASSERT_TRUE(AlphaBlend(target, 0, 0, 3, 1, source, 0, 0, 3, 1, kPerPixel));
    EXPECT_EQ(target.color(0, 0), kRed);
    // Premultiplied blue 128 is added as it is, then white is scaled by 127/255: blue gives 128 +
    // 127 = 255, green and red 0 + 127. A 16-bit target cannot hold 127 exactly, hence the depth
    // passed to stored.
    EXPECT_EQ(target.color(1, 0), stored(RGB(127, 127, 255), depth));
    EXPECT_EQ(target.color(2, 0), kWhite);
    if (depth == 32) {
      // The destination's alpha (0 after drawing) takes the source's.
      EXPECT_EQ(target.alpha(0, 0), 255);
      EXPECT_EQ(target.alpha(1, 0), 128);
      EXPECT_EQ(target.alpha(2, 0), 0);
    }
  }
}

TEST(AlphaBlend, ConstantAlphaScalesSourcesWithAndWithoutTheirOwn) {
  Section black(1, 1, 24);
  black.fill(kBlack);
  Section opaqueRed(1, 1, 32);
  setBytes(opaqueRed, 0, 0, 0, 0, 255, 255);
  // The rows hold device context handles of the sections above, so both sections must outlive the
  // loop.
  struct Row {
    HDC source;
    BYTE constant;
    BYTE format;
    COLORREF expected;
  } rows[] = {
      {black, 255, AC_SRC_OVER, kBlack},
      {black, 128, AC_SRC_OVER, RGB(127, 127, 127)},
      {black, 0, AC_SRC_OVER, kWhite},
      {opaqueRed, 128, AC_SRC_ALPHA, RGB(255, 127, 127)},
      // Without AC_SRC_ALPHA the fourth byte is not read.
      {opaqueRed, 255, AC_SRC_OVER, kRed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.constant));
    Section target(1, 1, 24);
    target.fill(kWhite);
    ASSERT_TRUE(AlphaBlend(target, 0, 0, 1, 1, row.source, 0, 0, 1, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, row.constant, row.format}));
    EXPECT_EQ(target.color(0, 0), row.expected);
  }
}

TEST(AlphaBlend, StretchesByPixelCentresWithinTheClip) {
  Section source(2, 2, 32);
  setBytes(source, 0, 0, 0, 0, 255, 255); // red, top left
  setBytes(source, 1, 0, 0, 255, 0, 255); // green
  setBytes(source, 0, 1, 255, 0, 0, 255); // blue
  setBytes(source, 1, 1, 0, 0, 0, 0);     // transparent
  Section target(10, 10, 24);
  target.fill(kWhite);
  IntersectClipRect(target, 0, 0, 9, 10);
  // Each source pixel becomes a 4 x 4 square. Centre 4.5 of the target maps to (4.5 - 1) / 4 =
  // 0.875, column 0, and 5.5 to 1.125, column 1, so colours change between 4 and 5 without mixing.
  ASSERT_TRUE(AlphaBlend(target, 1, 1, 8, 8, source, 0, 0, 2, 2, kPerPixel));
  EXPECT_EQ(target.color(1, 1), kRed);
  EXPECT_EQ(target.color(4, 4), kRed);
  EXPECT_EQ(target.color(5, 4), kGreen);
  EXPECT_EQ(target.color(4, 5), kBlue);
  EXPECT_EQ(target.color(5, 5), kWhite);
  EXPECT_EQ(target.color(8, 1), kGreen);
  EXPECT_EQ(target.color(9, 1), kWhite) << "outside the clip";
  EXPECT_EQ(target.color(0, 0), kWhite);
  target.savePng("AlphaBlendStretched");
}

TEST(AlphaBlend, RefusesWhatItCannotBlend) {
  Section source(4, 4, 32);
  Section rgb(4, 4, 24);
  Section target(4, 4, 24);
  // Each row spoils one argument of an otherwise good call. The third starts at column 3 and needs
  // two, one past a bitmap 4 wide.
  struct Row {
    const char* what;
    HDC source;
    int width;
    int sourceX;
    int sourceWidth;
    BLENDFUNCTION blend;
  } rows[] = {
      {"negative width", source, -2, 0, 2, kPerPixel},
      {"negative source width", source, 2, 2, -2, kPerPixel},
      {"source outside its bitmap", source, 2, 3, 2, kPerPixel},
      {"per-pixel alpha of 24 bits", rgb, 2, 0, 2, kPerPixel},
      {"another operation", source, 2, 0, 2, BLENDFUNCTION{1, 0, 255, AC_SRC_ALPHA}},
      {"flags", source, 2, 0, 2, BLENDFUNCTION{AC_SRC_OVER, 1, 255, AC_SRC_ALPHA}},
      {"another format", source, 2, 0, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 2}},
      {"no device context", nullptr, 2, 0, 2, kPerPixel},
  };
  for (const Row& row : rows) {
    // Cleared for each row, so an error left by the previous one cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(AlphaBlend(target, 0, 0, row.width, 2, row.source, row.sourceX, 0, row.sourceWidth,
                            2, row.blend))
        << row.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << row.what;
  }
}

} // namespace
} // namespace gditest
