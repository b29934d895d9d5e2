/*
 * Checks GradientFill from three sides: how a caller finds it by name in msimg32, what colours a
 * triangle paints, and which calls are refused. The drawing tests build their corners with one
 * helper, fill a white DIB section and read single pixels back. The pixels are picked so that
 * their weights can be worked out by hand.
 */
#include "platform/gdi/WinGdi.h"

#include "platform/gdi/tests/GdiTestSupport.h"
#include "platform/win32/module/WinModule.h"

#include <gtest/gtest.h>

namespace gditest {
namespace {

using GradientFillProc = BOOL (*)(HDC, TRIVERTEX*, DWORD, void*, DWORD, DWORD);

// TRIVERTEX channels are 16 bits wide, so each 8-bit value moves to the high byte: 255 becomes
// 0xFF00, not 0xFFFF.
TRIVERTEX vertex(LONG x, LONG y, COLORREF color) {
  return TRIVERTEX{x,
                   y,
                   static_cast<COLOR16>(GetRValue(color) << 8),
                   static_cast<COLOR16>(GetGValue(color) << 8),
                   static_cast<COLOR16>(GetBValue(color) << 8),
                   0};
}

TEST(GdiGradient, ImageLibraryHandsOutGradientFill) {
  lumdex::gdi::registerImageLibrary();
  HMODULE library = LoadLibraryW(u"msimg32");
  ASSERT_NE(library, nullptr);
  const auto fill = reinterpret_cast<GradientFillProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "GradientFill")));
  ASSERT_EQ(fill, &GradientFill);

  // Switched off, the library and its routine are not there: flat faces for the caller.
  lumdex::setModuleEnabled(u"msimg32", false);
  // Cleared first, so that the code read below must come from the call in between.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"msimg32"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(library, "GradientFill"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Only EXPECT checks stand between switching off and on: a failed ASSERT would return early and
  // leave the module disabled.
  lumdex::setModuleEnabled(u"msimg32", true);
  EXPECT_TRUE(FreeLibrary(library));
}

TEST(GdiGradient, ChannelsMixBarycentricallyAndAreTruncated) {
  Section section(16, 16, 32);
  TRIVERTEX vertices[] = {vertex(0, 0, RGB(255, 0, 0)), vertex(16, 0, RGB(0, 0, 0)),
                          vertex(0, 16, RGB(0, 0, 0))};
  GRADIENT_TRIANGLE triangle{0, 1, 2};
  ASSERT_TRUE(GradientFill(section, vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
  // At pixel (3, 4) the first vertex weighs 1 - 3.5/16 - 4.5/16 = 0.5: 0xFF00 / 2 = 0x7F80,
  // truncated to 0x7F.
  EXPECT_EQ(section.color(3, 4), RGB(0x7F, 0, 0));
  // The area rule: centres on the hypotenuse (x + y = 15) stay out.
  EXPECT_EQ(section.color(7, 8), RGB(255, 255, 255));
  // The centre (7.5, 7.5) sums to 15, just inside 16; red weighs 1/16 there and gives 0x0F.
  EXPECT_NE(section.color(7, 7), RGB(255, 255, 255));
  EXPECT_EQ(section.alpha(3, 4), 0);

  // A triangle of one colour is that colour throughout, on a palette target the nearest entry.
  Section palette(16, 16, 8);
  TRIVERTEX green[] = {vertex(0, 0, RGB(0, 255, 0)), vertex(16, 0, RGB(0, 255, 0)),
                       vertex(0, 16, RGB(0, 255, 0))};
  ASSERT_TRUE(GradientFill(palette, green, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(palette.color(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(palette.color(13, 1), RGB(0, 255, 0));
}

TEST(GdiGradient, BadCallsAreRefused) {
  Section section(4, 4, 24);
  TRIVERTEX vertices[] = {vertex(0, 0, 0), vertex(4, 0, 0), vertex(0, 4, 0)};
  // Index 3 is one past the last of the three vertices.
  GRADIENT_TRIANGLE outside{0, 1, 3};
  EXPECT_FALSE(GradientFill(section, vertices, 3, &outside, 1, GRADIENT_FILL_TRIANGLE));
  GRADIENT_TRIANGLE triangle{0, 1, 2};
  EXPECT_FALSE(GradientFill(section, vertices, 3, &triangle, 1, 0)) << "rectangles";
  EXPECT_FALSE(GradientFill(nullptr, vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_TRUE(GradientFill(section, vertices, 3, &triangle, 0, GRADIENT_FILL_TRIANGLE));
  // The centre (1.5, 1.5) lies inside the triangle, so a refused call that drew anyway would leave
  // black here.
  EXPECT_EQ(section.color(1, 1), RGB(255, 255, 255));
}

} // namespace
} // namespace gditest
