#pragma once
// Helpers of the GDI tests: DIB sections of each depth selected into memory device contexts,
// pixels read straight from the bits (so the DIB layout itself is checked), and pictures of
// failing cases written as PNG files for a person to look at.

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gditest {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kCyan = RGB(0, 255, 255);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The colour table of the 8-bit sections: the sixteen colours of VGA, then greys.
std::vector<RGBQUAD> testColors(int bitsPerPixel);

// A DIB section of `width` x `height` at `bitsPerPixel` (bottom-up, BI_RGB, the test colour
// table for 1 to 8 bits) selected into its own memory device context, filled white.
class Section {
public:
  Section(int width, int height, int bitsPerPixel, bool topDown = false);
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  operator HDC() const { return m_dc; }
  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bitmap; }
  BYTE* bits() const { return static_cast<BYTE*>(m_bits); }
  int width() const { return m_width; }
  int height() const { return m_height; }
  int depth() const { return m_depth; }
  int stride() const { return (m_width * m_depth + 31) / 32 * 4; }

  // The raw pixel value at device (x, y), read from the bits as the DIB layout places it.
  std::uint32_t raw(int x, int y) const;
  // The colour of the pixel (through the colour table for 1 to 8 bits; 5-5-5 expanded).
  COLORREF color(int x, int y) const;
  // The fourth byte of a 32-bit pixel.
  BYTE alpha(int x, int y) const;
  void fill(COLORREF color);
  // Writes the picture to "<test output folder>/<name>.png"; returns the path.
  std::string savePng(const std::string& name) const;

private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  void* m_bits = nullptr;
  int m_width;
  int m_height;
  int m_depth;
  bool m_topDown;
  std::vector<RGBQUAD> m_colors;
};

// The colour a depth stores for `color`: 5-5-5 loses the low bits, palettes give their nearest.
COLORREF stored(COLORREF color, int bitsPerPixel);

// A GDI object deleted with the scope.
template <class Handle>
class Object {
public:
  explicit Object(Handle handle) : m_handle(handle) {}
  ~Object() {
    if (m_handle)
      DeleteObject(m_handle);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  operator Handle() const { return m_handle; }

private:
  Handle m_handle;
};

// Selects an object for the scope.
class Selection {
public:
  Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(m_dc, m_previous); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

// The folder pictures of failing cases go to: $LUMDEX_TEST_OUTPUT_DIR, else "gdi-test-output" in
// the working folder.
std::string outputFolder();

// Names of the font files the tests need, found with fontconfig: a missing one fails the test.
bool fontInstalled(const char* family);

} // namespace gditest
