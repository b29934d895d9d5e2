// The metafile player on fixtures written with libuemf's writer functions, and on damaged copies
// of them.

#include "platform/gdi/WinMetafile.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "platform/gdi/testsupport/UemfWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gditest {
namespace {

// A Windows metafile with a placeable header: window 2880 x 1440, a black pen, a red brush, a
// rectangle (720, 360)-(2160, 1080), a polyline and a text.
std::vector<BYTE> windowsFixture() {
  U_PAIRF size{2.0f, 1.0f};
  WmfWriter writer(U_WMRHEADER_set(&size, 1440));
  writer.append(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  writer.append(U_WMRSETWINDOWEXT_set(point16_set(2880, 1440)));
  writer.selectPen(U_PS_SOLID, colorref3_set(0, 0, 0));
  writer.selectSolidBrush(colorref3_set(255, 0, 0));
  writer.append(U_WMRRECTANGLE_set(U_RECT16{720, 360, 2160, 1080}));
  const U_POINT16 line[] = {{144, 1296}, {2736, 1296}};
  writer.append(U_WMRPOLYLINE_set(2, line));
  char face[] = "Arial";
  U_FONT* font = U_FONT_set(-200, 0, 0, 0, 400, 0, 0, 0, U_ANSI_CHARSET, 0, 0, 0, 0, face);
  uint32_t fontIndex = 0;
  writer.append(wcreatefontindirect_set(&fontIndex, writer.handles(), font));
  free(font);
  writer.append(wselectobject_set(fontIndex, writer.handles()));
  writer.append(U_WMRSETBKMODE_set(U_TRANSPARENT));
  writer.append(U_WMRSETTEXTCOLOR_set(colorref3_set(0, 0, 255)));
  char text[] = "HH";
  writer.append(U_WMRTEXTOUT_set(point16_set(144, 72), text));
  return writer.finish();
}

// An enhanced metafile of 100 x 100 pixels at 96 dots per inch: a blue filled band (20, 45) to
// (80, 55) drawn under a world transform that turns it a quarter about (50, 50), a pen, a
// polyline and a text.
std::vector<BYTE> enhancedFixture() {
  // 96 dots per inch: 960 pixels over 254 mm; a 100-pixel frame is 2646 hundredths of a mm.
  const U_RECTL bounds{0, 0, 99, 99};
  const U_RECTL frame{0, 0, 2646, 2646};
  EmfWriter writer(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 960),
                                   sizel_set(254, 254), 0));
  writer.selectPen(U_PS_NULL, colorref3_set(0, 0, 0));
  writer.selectSolidBrush(colorref3_set(0, 0, 255));
  writer.append(U_EMRSAVEDC_set());
  // A quarter turn about (50, 50): x' = 100 - y, y' = x.
  writer.append(U_EMRSETWORLDTRANSFORM_set(xform_set(0, 1, -1, 0, 100, 0)));
  writer.append(U_EMRRECTANGLE_set(U_RECTL{20, 45, 80, 55}));
  writer.append(U_EMRRESTOREDC_set(-1));
  writer.selectPen(U_PS_SOLID, colorref3_set(255, 0, 0));
  const U_POINT16 points[] = {{5, 95}, {95, 95}};
  writer.append(U_EMRPOLYLINE16_set(U_RECTL{5, 95, 95, 95}, 2, points));
  uint16_t face[] = {'A', 'r', 'i', 'a', 'l', 0};
  const U_LOGFONT logFont =
      logfont_set(-20, 0, 0, 0, 400, 0, 0, 0, U_ANSI_CHARSET, 0, 0, 0, 0, face);
  uint16_t none[] = {0};
  const U_LOGFONT_PANOSE fullFont =
      logfont_panose_set(logFont, none, none, 0, panose_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  uint32_t font = 0;
  writer.append(extcreatefontindirectw_set(&font, writer.handles(), nullptr,
                                           reinterpret_cast<const char*>(&fullFont)));
  writer.append(selectobject_set(font, writer.handles()));
  writer.append(U_EMRSETBKMODE_set(U_TRANSPARENT));
  uint16_t string[] = {'H', 0};
  uint32_t advances[] = {12};
  char* text =
      emrtext_set(point32_set(5, 5), 1, 2, string, U_ETO_NONE, U_RECTL{0, 0, 0, 0}, advances);
  writer.append(U_EMREXTTEXTOUTW_set(U_RECTL{0, 0, 20, 20}, U_GM_COMPATIBLE, 1, 1,
                                     reinterpret_cast<PU_EMRTEXT>(text)));
  free(text);
  return writer.finish();
}

bool anyPixel(const Section& section, const RECT& area, COLORREF color) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (section.color(x, y) == color)
        return true;
  return false;
}

TEST(GdiMetafile, WindowsMetafileFillsTheRectangleWithItsWindow) {
  const std::vector<BYTE> file = windowsFixture();
  ASSERT_GT(file.size(), sizeof(PlaceableMetafileHeader));
  PlaceableMetafileHeader placeable;
  std::memcpy(&placeable, file.data(), sizeof placeable);
  ASSERT_EQ(placeable.key, kPlaceableMetafileKey);
  // As the callers do: the placeable header skipped, an anisotropic picture of 2 x 1 inch.
  const METAFILEPICT picture{MM_ANISOTROPIC, 5080, 2540, nullptr};
  HENHMETAFILE metafile = SetWinMetaFileBits(static_cast<UINT>(file.size() - sizeof placeable),
                                             file.data() + sizeof placeable, nullptr, &picture);
  ASSERT_NE(metafile, nullptr);

  Section section(220, 120, 24);
  const RECT target{10, 10, 210, 110};
  ASSERT_TRUE(PlayEnhMetaFile(section, metafile, &target));
  // 2880 x 1440 onto 200 x 100: the rectangle spans (60, 35) to (160, 85).
  EXPECT_EQ(section.color(110, 60), kRed);
  EXPECT_EQ(section.color(62, 60), kRed);
  EXPECT_TRUE(anyPixel(section, RECT{59, 58, 62, 62}, kBlack)) << "left edge";
  EXPECT_TRUE(anyPixel(section, RECT{100, 33, 104, 37}, kBlack)) << "top edge";
  EXPECT_EQ(section.color(56, 60), kWhite);
  EXPECT_EQ(section.color(110, 88), kWhite);
  // The polyline at y = 1296 lands on row 100; the text in blue near the top left.
  EXPECT_TRUE(anyPixel(section, RECT{100, 99, 101, 102}, kBlack));
  EXPECT_TRUE(anyPixel(section, RECT{15, 10, 40, 30}, kBlue));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  EXPECT_FALSE(DeleteEnhMetaFile(metafile));

  // Without a picture the window still fills the rectangle.
  metafile = SetWinMetaFileBits(static_cast<UINT>(file.size() - sizeof placeable),
                                file.data() + sizeof placeable, nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  section.fill(kWhite);
  PlayEnhMetaFile(section, metafile, &target);
  EXPECT_EQ(section.color(110, 60), kRed);
  DeleteEnhMetaFile(metafile);
}

TEST(GdiMetafile, EnhancedMetafileFollowsItsWorldTransformAndFrame) {
  const std::vector<BYTE> file = enhancedFixture();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(file.size()), file.data());
  ASSERT_NE(metafile, nullptr);
  Section section(100, 100, 32);
  const RECT target{0, 0, 100, 100};
  ASSERT_TRUE(PlayEnhMetaFile(section, metafile, &target));
  // The band stands upright: x 45 to 55, y 20 to 80.
  EXPECT_EQ(section.color(50, 25), kBlue);
  EXPECT_EQ(section.color(50, 75), kBlue);
  EXPECT_EQ(section.color(25, 50), kWhite);
  EXPECT_EQ(section.color(75, 50), kWhite);
  // After RESTOREDC the polyline is drawn untransformed, and the text too.
  EXPECT_EQ(section.color(50, 95), kRed);
  EXPECT_TRUE(anyPixel(section, RECT{5, 5, 25, 30}, kBlack));

  // Into a rectangle of half the size, everything is half as large.
  Section half(50, 50, 24);
  const RECT small{0, 0, 50, 50};
  PlayEnhMetaFile(half, metafile, &small);
  EXPECT_EQ(half.color(25, 13), kBlue);
  EXPECT_EQ(half.color(13, 25), kWhite);
  DeleteEnhMetaFile(metafile);
}

TEST(GdiMetafile, AFlatFrameKeepsItsHeightScaleOfOne) {
  // 100 pixels wide and no height at 96 dots per inch, at y = 40: a line on the frame and one
  // ten pixels below it.
  const U_RECTL bounds{0, 40, 99, 40};
  const U_RECTL frame{0, 1058, 2646, 1058};
  EmfWriter writer(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 960),
                                   sizel_set(254, 254), 0));
  writer.selectPen(U_PS_SOLID, colorref3_set(255, 0, 0));
  const U_POINT16 onFrame[] = {{10, 40}, {90, 40}};
  writer.append(U_EMRPOLYLINE16_set(U_RECTL{10, 40, 90, 40}, 2, onFrame));
  const U_POINT16 below[] = {{10, 50}, {90, 50}};
  writer.append(U_EMRPOLYLINE16_set(U_RECTL{10, 50, 90, 50}, 2, below));
  const std::vector<BYTE> file = writer.finish();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(file.size()), file.data());
  ASSERT_NE(metafile, nullptr);

  // Twice as wide; the height keeps its scale of one from the rectangle's top.
  Section section(220, 60, 24);
  const RECT target{10, 10, 210, 10};
  ASSERT_TRUE(PlayEnhMetaFile(section, metafile, &target));
  for (const int row : {10, 20}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(section.color(40, row), kRed);
    EXPECT_EQ(section.color(180, row), kRed);
    EXPECT_EQ(section.color(110, row - 2), kWhite);
    EXPECT_EQ(section.color(110, row + 2), kWhite);
  }
  EXPECT_EQ(section.color(25, 10), kWhite) << "x scaled by two from the left";
  EXPECT_FALSE(anyPixel(section, RECT{0, 22, 220, 60}, kRed));
  DeleteEnhMetaFile(metafile);
}

TEST(GdiMetafile, PlayingLeavesTheDeviceContextAsItWas) {
  const std::vector<BYTE> file = enhancedFixture();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(file.size()), file.data());
  ASSERT_NE(metafile, nullptr);
  Section section(100, 100, 24);
  IntersectClipRect(section, 0, 0, 80, 80);
  HGDIOBJ pen = GetCurrentObject(section, OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(section, OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(section, OBJ_FONT);
  const RECT target{0, 0, 100, 100};
  ASSERT_TRUE(PlayEnhMetaFile(section, metafile, &target));
  EXPECT_EQ(GetCurrentObject(section, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(section, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(section, OBJ_FONT), font);
  EXPECT_EQ(GetGraphicsMode(section), GM_COMPATIBLE);
  EXPECT_EQ(GetBkMode(section), OPAQUE);
  RECT clip{};
  EXPECT_EQ(GetClipBox(section, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, 80);
  EXPECT_EQ(SaveDC(section), 1) << "no saved state left behind";
  RestoreDC(section, -1);
  // The clip kept the playing to 80 x 80.
  EXPECT_EQ(section.color(50, 95), kWhite);
  DeleteEnhMetaFile(metafile);
}

TEST(GdiMetafile, BlocksThatAreNoMetafileFail) {
  const BYTE junk[64] = {1, 2, 3, 4};
  EXPECT_EQ(SetEnhMetaFileBits(sizeof junk, junk), nullptr);
  EXPECT_EQ(SetWinMetaFileBits(sizeof junk, junk, nullptr, nullptr), nullptr);
  EXPECT_EQ(SetEnhMetaFileBits(0, nullptr), nullptr);
  // A Windows metafile is no enhanced one and the other way round.
  const std::vector<BYTE> wmf = windowsFixture();
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(wmf.size() - 22), wmf.data() + 22), nullptr);
  const std::vector<BYTE> emf = enhancedFixture();
  EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(emf.size()), emf.data(), nullptr, nullptr),
            nullptr);
  Section section(10, 10, 24);
  const RECT target{0, 0, 10, 10};
  EXPECT_FALSE(PlayEnhMetaFile(section, nullptr, &target));
}

// Each damaged copy either fails or plays; the sanitizers watch every read.
void playAll(const std::vector<std::vector<BYTE>>& copies, bool enhanced) {
  Section section(64, 64, 24);
  const RECT target{0, 0, 64, 64};
  for (const std::vector<BYTE>& copy : copies) {
    const auto size = static_cast<UINT>(copy.size());
    HENHMETAFILE metafile = enhanced ? SetEnhMetaFileBits(size, copy.data())
                                     : SetWinMetaFileBits(size, copy.data(), nullptr, nullptr);
    if (metafile) {
      PlayEnhMetaFile(section, metafile, &target);
      DeleteEnhMetaFile(metafile);
    }
    ASSERT_EQ(SaveDC(section), 1);
    RestoreDC(section, -1);
  }
}

std::vector<std::vector<BYTE>> damagedCopies(const std::vector<BYTE>& good, bool enhanced) {
  std::vector<std::vector<BYTE>> copies;
  for (std::size_t cut = 0; cut < good.size(); cut += 4)
    copies.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  // Every record's size set to 0, to an odd value and beyond the end.
  std::size_t at = enhanced ? 0 : 18;
  while (at + 8 <= good.size()) {
    std::uint32_t size;
    std::memcpy(&size, good.data() + at, 4);
    const std::uint32_t sizeField = enhanced ? at + 4 : at;
    for (std::uint32_t value : {0u, 1u, 3u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      std::vector<BYTE> copy = good;
      std::memcpy(copy.data() + sizeField, &value, 4);
      copies.push_back(std::move(copy));
    }
    if (enhanced)
      std::memcpy(&size, good.data() + at + 4, 4);
    const std::size_t step = enhanced ? size : size * 2u;
    if (step == 0)
      break;
    at += step;
  }
  // Counts inside records made huge: every 16-bit word set to 0xFFFF in turn.
  for (std::size_t word = 0; word + 2 <= good.size(); word += 2) {
    std::vector<BYTE> copy = good;
    copy[word] = 0xFF;
    copy[word + 1] = 0xFF;
    copies.push_back(std::move(copy));
  }
  return copies;
}

TEST(GdiMetafile, DamagedCopiesFailOrPlaySafely) {
  const std::vector<BYTE> wmf = windowsFixture();
  const std::vector<BYTE> plain(wmf.begin() + 22, wmf.end());
  playAll(damagedCopies(plain, false), false);
  playAll(damagedCopies(enhancedFixture(), true), true);
}

TEST(GdiMetafile, ObjectIndexBeyondTheTableIsSkipped) {
  std::vector<BYTE> wmf = windowsFixture();
  std::vector<BYTE> plain(wmf.begin() + 22, wmf.end());
  // The selects name slots 0 to 2 of a table of 3; here slot 900.
  std::size_t at = 18;
  int patched = 0;
  while (at + 6 <= plain.size()) {
    std::uint32_t words;
    std::memcpy(&words, plain.data() + at, 4);
    if (words < 3)
      break;
    if (plain[at + 4] == 0x2D && plain[at + 5] == 0x01) { // SELECTOBJECT
      const std::uint16_t index = 900;
      std::memcpy(plain.data() + at + 6, &index, 2);
      ++patched;
    }
    at += words * 2u;
  }
  ASSERT_EQ(patched, 3);
  HENHMETAFILE metafile =
      SetWinMetaFileBits(static_cast<UINT>(plain.size()), plain.data(), nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  Section section(220, 120, 24);
  const RECT target{10, 10, 210, 110};
  ASSERT_TRUE(PlayEnhMetaFile(section, metafile, &target));
  // Drawn with the device context's own pen and brush: a black outline on white.
  EXPECT_EQ(section.color(110, 60), kWhite);
  EXPECT_TRUE(anyPixel(section, RECT{59, 58, 62, 62}, kBlack));
  DeleteEnhMetaFile(metafile);
}

} // namespace
} // namespace gditest
