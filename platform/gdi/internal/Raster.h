#pragma once
// Pixels in the DIB layout and the scan conversion that GDI's fill rules need: a pixel is inside
// a shape when its centre is, with points on a top or left edge in and on a bottom or right edge
// out.

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinGdiRecords.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace lumdex::gdi {

using Run = ClipRegion::Run;
using PointList = std::vector<PointD>;

// Raw pixel values of one format and the colours they stand for. Raw values of 24 and 32 bits
// are 0x00RRGGBB (memory order B, G, R); of indexed formats the index.
class PixelFormat {
public:
  PixelFormat() = default;
  explicit PixelFormat(const BitmapObject& bitmap);
  PixelFormat(int bitsPerPixel, DWORD compression, const DWORD* masks,
              std::vector<COLORREF> colors);

  int bitsPerPixel() const { return m_bitsPerPixel; }
  bool indexed() const { return m_bitsPerPixel <= 8; }
  // All bits of a pixel.
  std::uint32_t rawMask() const { return m_rawMask; }
  // The raw value of a colour: the nearest colour-table entry for indexed formats (the first of
  // equally near ones).
  std::uint32_t rawOf(COLORREF color) const;
  COLORREF colorOf(std::uint32_t raw) const;
  const std::vector<COLORREF>& colors() const { return m_colors; }
  // The same raw values stand for the same colours.
  bool sameAs(const PixelFormat& other) const;

private:
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
  };
  int m_bitsPerPixel = 32;
  std::uint32_t m_rawMask = 0x00FFFFFF;
  Channel m_red, m_green, m_blue;
  bool m_channels = false; // 16 bits or bit fields
  std::vector<COLORREF> m_colors;
  mutable COLORREF m_lastColor = 0xFFFFFFFF;
  mutable std::uint32_t m_lastRaw = 0;
  // Nearest entries found so far, by a hash of the colour: the colour in the high word, the
  // index in the low one; empty slots all ones.
  mutable std::vector<std::uint64_t> m_nearest;
};

COLORREF colorOfQuad(const RGBQUAD& quad);
std::vector<COLORREF> colorsOf(const std::vector<RGBQUAD>& quads);

inline std::uint32_t readRaw(const BYTE* row, int x, int bitsPerPixel) {
  switch (bitsPerPixel) {
  case 32: {
    const BYTE* pixel = row + static_cast<std::size_t>(x) * 4;
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16 | static_cast<std::uint32_t>(pixel[3]) << 24;
  }
  case 24: {
    const BYTE* pixel = row + static_cast<std::size_t>(x) * 3;
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
  }
  case 16: {
    const BYTE* pixel = row + static_cast<std::size_t>(x) * 2;
    return pixel[0] | pixel[1] << 8;
  }
  case 8:
    return row[x];
  default: {
    const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel;
    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    return row[bit / 8] >> shift & ((1u << bitsPerPixel) - 1);
  }
  }
}

inline void writeRaw(BYTE* row, int x, int bitsPerPixel, std::uint32_t raw) {
  switch (bitsPerPixel) {
  case 32: {
    BYTE* pixel = row + static_cast<std::size_t>(x) * 4;
    pixel[0] = static_cast<BYTE>(raw);
    pixel[1] = static_cast<BYTE>(raw >> 8);
    pixel[2] = static_cast<BYTE>(raw >> 16);
    pixel[3] = static_cast<BYTE>(raw >> 24);
    break;
  }
  case 24: {
    BYTE* pixel = row + static_cast<std::size_t>(x) * 3;
    pixel[0] = static_cast<BYTE>(raw);
    pixel[1] = static_cast<BYTE>(raw >> 8);
    pixel[2] = static_cast<BYTE>(raw >> 16);
    break;
  }
  case 16: {
    BYTE* pixel = row + static_cast<std::size_t>(x) * 2;
    pixel[0] = static_cast<BYTE>(raw);
    pixel[1] = static_cast<BYTE>(raw >> 8);
    break;
  }
  case 8:
    row[x] = static_cast<BYTE>(raw);
    break;
  default: {
    const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel;
    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    const auto mask = static_cast<BYTE>(((1u << bitsPerPixel) - 1) << shift);
    BYTE& byte = row[bit / 8];
    byte = static_cast<BYTE>((byte & ~mask) | ((raw << shift) & mask));
  }
  }
}

// A boolean function of pattern, source and destination, as a raster operation's index byte
// (bits 16 to 23 of the ROP code) defines it, applied bitwise.
inline std::uint32_t applyRop(std::uint8_t rop, std::uint32_t pattern, std::uint32_t source,
                              std::uint32_t destination) {
  std::uint32_t result = 0;
  for (int minterm = 0; minterm < 8; ++minterm) {
    if (!(rop >> minterm & 1))
      continue;
    result |= (minterm & 4 ? pattern : ~pattern) & (minterm & 2 ? source : ~source) &
              (minterm & 1 ? destination : ~destination);
  }
  return result;
}

// Whether a raster operation reads the pattern (the brush) or the source.
inline bool ropUsesPattern(DWORD rop) {
  const auto index = static_cast<std::uint8_t>(rop >> 16);
  return ((index >> 4) ^ index) & 0x0F;
}
inline bool ropUsesSource(DWORD rop) {
  const auto index = static_cast<std::uint8_t>(rop >> 16);
  return ((index >> 2) ^ index) & 0x33;
}

// A callable taking (y, left, right), referred to for the length of one call (nothing is
// copied or allocated).
class RowSink {
public:
  template <class Callable,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, RowSink>>>
  RowSink(Callable&& callable)
      : m_callable(&callable), m_call([](void* object, int y, int left, int right) {
          (*static_cast<std::remove_reference_t<Callable>*>(object))(y, left, right);
        }) {}
  void operator()(int y, int left, int right) const { m_call(m_callable, y, left, right); }

private:
  void* m_callable;
  void (*m_call)(void*, int, int, int);
};

// Calls `out` with the runs [left, right) of each row in `bounds` whose pixel centres the
// polygons cover (each polygon closed), by the winding or the alternate rule; rows top down.
void scanPolygons(const std::vector<PointList>& polygons, bool winding, const RECT& bounds,
                  RowSink out);

// The pixels the polygons cover, within `bounds`.
ClipRegion regionOf(const std::vector<PointList>& polygons, bool winding, const RECT& bounds);
ClipRegion regionOf(const RECT& rect);
ClipRegion intersect(const ClipRegion& first, const ClipRegion& second);

// Runs of one row inside a clip region (null: no clip) and [0, width); `runs` is reused.
void clipRow(const ClipRegion* clip, int y, int width, std::vector<Run>& runs);
// Narrows `runs` to [left, right).
void narrowRuns(std::vector<Run>& runs, int left, int right);
bool insideClip(const ClipRegion* clip, int x, int y);

} // namespace lumdex::gdi
