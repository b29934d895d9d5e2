/*
 * Gives the GDI tests surfaces whose pixels are read straight from memory, and the colours those
 * pixels are expected to hold. A Section takes its colour table from testColors, creates the DIB
 * section, selects it into its own device context and fills it white. Reading then runs in layers:
 * raw finds the bits, color turns them into a COLORREF, and savePng copies the result of color
 * pixel by pixel. The function stored predicts the outcome of drawing a colour by searching the
 * same testColors table, so changing that table moves both expected and drawn values.
 */
#include "platform/gdi/tests/GdiTestSupport.h"

#include "platform/fonts/WinFont.h"

// FreeImage takes the Windows types of our own headers instead of declaring its own.
#define _WINDOWS_
#include <FreeImage.h>

#include <cstdlib>
#include <filesystem>

namespace gditest {

std::vector<RGBQUAD> testColors(int bitsPerPixel) {
  static const COLORREF vga[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  std::vector<RGBQUAD> colors;
  auto add = [&colors](COLORREF color) {
    // RGBQUAD lists blue first, while a COLORREF keeps red in its low byte, hence the reversed
    // order.
    colors.push_back(RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0});
  };
  switch (bitsPerPixel) {
  case 1:
    add(RGB(0, 0, 0));
    add(RGB(255, 255, 255));
    break;
  case 4:
    for (COLORREF color : vga)
      add(color);
    break;
  case 8:
    for (COLORREF color : vga)
      add(color);
    for (int i = 16; i < 256; ++i) {
      const auto grey = static_cast<BYTE>(i);
      // Red rises while blue falls, so index 16 is (16, 8, 239) and index 255 is (255, 127, 0).
      add(RGB(grey, grey / 2, 255 - grey));
    }
    break;
  default:
    break;
  }
  return colors;
}

Section::Section(int width, int height, int bitsPerPixel, bool topDown)
    : m_width(width), m_height(height), m_depth(bitsPerPixel), m_topDown(topDown),
      m_colors(testColors(bitsPerPixel)) {
  BITMAPINFO256 info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height tells GDI that the first row in memory is the top one.
  info.bmiHeader.biHeight = topDown ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.bmiHeader.biCompression = BI_RGB;
  // biClrUsed stays 0, which means a full table: 2, 16 or 256 entries, just what testColors
  // returns for 1, 4 and 8 bits. Deeper formats get an empty list and skip the loop.
  for (std::size_t i = 0; i < m_colors.size(); ++i)
    info.bmiColors[i] = m_colors[i];
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateDIBSection(m_dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                              &m_bits, nullptr, 0);
  m_previous = SelectObject(m_dc, m_bitmap);
  fill(RGB(255, 255, 255));
}

Section::~Section() {
  // GDI does not delete a bitmap properly while it is selected into a device context, so the old
  // one goes back first.
  SelectObject(m_dc, m_previous);
  DeleteObject(m_bitmap);
  DeleteDC(m_dc);
}

std::uint32_t Section::raw(int x, int y) const {
  // In a bottom-up section of height 40, y = 0 is row 39 of the memory.
  const int row = m_topDown ? y : m_height - 1 - y;
  const BYTE* line = bits() + static_cast<std::size_t>(row) * stride();
  switch (m_depth) {
  case 32:
    // Blue comes first in memory, so the value reads 0xRRGGBB, the reverse of a COLORREF; the
    // fourth byte is left out.
    return line[x * 4] | line[x * 4 + 1] << 8 | line[x * 4 + 2] << 16;
  case 24:
    return line[x * 3] | line[x * 3 + 1] << 8 | line[x * 3 + 2] << 16;
  case 16:
    return line[x * 2] | line[x * 2 + 1] << 8;
  default: {
    const int bit = x * m_depth;
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at
    // 1 bit, x = 10 is byte 1 shifted by 5.
    return line[bit / 8] >> (8 - m_depth - bit % 8) & ((1 << m_depth) - 1);
  }
  }
}

// Needs a 32-bit section, since the offset counts four bytes per pixel.
BYTE Section::alpha(int x, int y) const {
  const int row = m_topDown ? y : m_height - 1 - y;
  return bits()[static_cast<std::size_t>(row) * stride() + x * 4 + 3];
}

COLORREF Section::color(int x, int y) const {
  const std::uint32_t value = raw(x, y);
  switch (m_depth) {
  case 32:
  case 24:
    return RGB(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
  case 16: {
    // Repeating the top bits in the low ones makes the range reach both ends: 31 becomes 255, and
    // 16 becomes 132.
    auto expand = [](std::uint32_t five) { return static_cast<BYTE>(five << 3 | five >> 2); };
    return RGB(expand(value >> 10 & 31), expand(value >> 5 & 31), expand(value & 31));
  }
  default: {
    const RGBQUAD& quad = m_colors[value];
    return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
  }
  }
}

void Section::fill(COLORREF color) {
  const RECT all{0, 0, m_width, m_height};
  Object<HBRUSH> brush(CreateSolidBrush(color));
  FillRect(m_dc, &all, brush);
}

std::string Section::savePng(const std::string& name) const {
  std::filesystem::create_directories(outputFolder());
  const std::string path = outputFolder() + "/" + name + ".png";
  // Always 24 bits, because color has already resolved palettes and 5-5-5 values.
  FIBITMAP* picture = FreeImage_Allocate(m_width, m_height, 24);
  if (!picture)
    return path;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const COLORREF value = color(x, y);
      RGBQUAD quad{GetBValue(value), GetGValue(value), GetRValue(value), 0};
      // FreeImage's rows run from the bottom too.
      FreeImage_SetPixelColor(picture, static_cast<unsigned>(x),
                              static_cast<unsigned>(m_height - 1 - y), &quad);
    }
  FreeImage_Save(FIF_PNG, picture, path.c_str(), 0);
  FreeImage_Unload(picture);
  return path;
}

COLORREF stored(COLORREF color, int bitsPerPixel) {
  if (bitsPerPixel == 16) {
    auto cut = [](BYTE value) {
      // For example 200 becomes 25, which expands to 206, the same way Section::color expands it.
      const int five = value >> 3;
      return static_cast<BYTE>(five << 3 | five >> 2);
    };
    return RGB(cut(GetRValue(color)), cut(GetGValue(color)), cut(GetBValue(color)));
  }
  if (bitsPerPixel <= 8) {
    const std::vector<RGBQUAD> colors = testColors(bitsPerPixel);
    long best = -1;
    COLORREF nearest = 0;
    for (const RGBQUAD& quad : colors) {
      const long dr = GetRValue(color) - quad.rgbRed;
      const long dg = GetGValue(color) - quad.rgbGreen;
      const long db = GetBValue(color) - quad.rgbBlue;
      const long distance = dr * dr + dg * dg + db * db;
      // The strict comparison lets the lower index win a tie: at 4 bits (64, 0, 0) is equally far
      // from black and (128, 0, 0), and gives black.
      if (best < 0 || distance < best) {
        best = distance;
        nearest = RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
      }
    }
    return nearest;
  }
  return color & 0x00FFFFFF;
}

std::string outputFolder() {
  const char* configured = std::getenv("LUMDEX_TEST_OUTPUT_DIR");
  // A variable that is set but empty counts as unset.
  return configured && *configured ? configured : "gdi-test-output";
}

bool fontInstalled(const char* family) {
  LOGFONTW logFont{};
  logFont.lfCharSet = DEFAULT_CHARSET;
  // Widens byte by byte, so the name must be ASCII. It stops at LF_FACESIZE - 1 characters, and
  // the zeroed structure supplies the terminator.
  for (std::size_t i = 0; family[i] && i + 1 < LF_FACESIZE; ++i)
    logFont.lfFaceName[i] = static_cast<WCHAR>(family[i]);
  int found = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExW(
      dc, &logFont,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counter) {
        ++*reinterpret_cast<int*>(counter);
        // Returning 0 ends the enumeration at the first match, as one is enough.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  DeleteDC(dc);
  return found > 0;
}

} // namespace gditest
