#pragma once
// The records behind GDI object handles, for the platform's GDI code: what each object holds and
// how many device contexts have it selected. Fonts are platform/fonts/internal/FontObject.h.

#include "platform/fonts/WinGdiObjects.h"
#include "platform/win32/WinHandleTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumdex {

struct GdiObject : HandleObject {
  // Device contexts that have the object selected now (saved states do not count).
  std::atomic<int> selections{0};
  bool stock = false; // never deleted
};

struct PenObject : GdiObject {
  DWORD style = PS_SOLID; // PS_* style, end cap, join and type bits
  DWORD width = 0;
  COLORREF color = 0;
  UINT brushStyle = BS_SOLID;
  std::uintptr_t hatch = 0;
  std::vector<DWORD> styleEntries; // PS_USERSTYLE dash and gap lengths
  bool extended = false;           // made by ExtCreatePen: GetObjectW answers EXTLOGPEN

  DWORD kind() const { return style & PS_STYLE_MASK; }
  // Drawn one pixel wide with GDI's line walk.
  bool cosmetic() const { return extended ? (style & PS_TYPE_MASK) == PS_COSMETIC : width <= 1; }
};

struct BrushObject : GdiObject {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  std::uintptr_t hatch = 0; // as made: the HS_* value, or the pattern bitmap's handle
  // BS_PATTERN: the brush's own copy of the 8 x 8 monochrome bitmap, top row first, the leftmost
  // pixel in the high bit.
  std::array<BYTE, 8> pattern{};
};

// Memory that comes zeroed from the system: large blocks are fresh pages nothing has to clear.
void* allocateZeroedPixels(std::size_t bytes);
void freeZeroedPixels(void* block, std::size_t bytes) noexcept;

// An allocator of zeroed memory whose elements are left as allocated when default-made, so a
// vector sized by resize() on fresh storage holds zeros without being cleared.
template <class T>
struct ZeroedPixelAllocator {
  using value_type = T;
  ZeroedPixelAllocator() = default;
  template <class U>
  ZeroedPixelAllocator(const ZeroedPixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(allocateZeroedPixels(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    freeZeroedPixels(block, count * sizeof(T));
  }
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(static_cast<Args&&>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedPixelAllocator<U>&) const noexcept {
    return true;
  }
};

// A stamp no bitmap format had before.
std::uint64_t newFormatStamp();

// A bitmap's pixels in the DIB layout: rows padded to 4 bytes, bottom-up unless `topDown` (window
// images), B G R (A) for 24 and 32 bits, 5-5-5 with blue in the low bits for 16 bits, indices
// into `colors` packed from the high bit for 1 to 8 bits.
struct BitmapObject : GdiObject {
  LONG width = 0;
  LONG height = 0;
  WORD bitsPerPixel = 1;
  LONG stride = 0; // bytes per row
  bool topDown = false;
  // Made by CreateDIBSection: its bits pointer was handed out, GetObjectW answers DIBSECTION.
  bool section = false;
  // A monochrome device-dependent bitmap: blits take its 0 and 1 bits as the destination's text
  // and background colours.
  bool monochrome = false;
  DWORD compression = BI_RGB;
  std::array<DWORD, 3> masks{}; // BI_BITFIELDS: red, green, blue
  std::vector<RGBQUAD> colors;  // colour table of 1 to 8 bits per pixel
  // Zeroed when allocated; grown only by allocate(), which takes fresh memory.
  std::vector<BYTE, ZeroedPixelAllocator<BYTE>> pixels;
  // The device context it is selected into; 0 when none.
  std::atomic<std::uint32_t> owner{0};
  // Unique to the bitmap's depth, compression, masks and colour table: renewed by whatever
  // changes them once the bitmap is handed out (allocate, SetDIBColorTable). Drawing code keeps
  // what it derives from them under it.
  std::uint64_t formatStamp = newFormatStamp();

  BYTE* row(int y) { return pixels.data() + static_cast<std::size_t>(memoryRow(y)) * stride; }
  const BYTE* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(memoryRow(y)) * stride;
  }
  int memoryRow(int y) const { return topDown ? y : height - 1 - y; }
  // Sizes the pixels (zeroed) for a width, height and depth.
  void allocate(LONG newWidth, LONG newHeight, WORD depth);
};

struct PaletteObject : GdiObject {
  std::vector<PALETTEENTRY> entries;
};

// A rectangular region.
struct RegionObject : GdiObject {
  RECT box{};
};

// The 1 x 1 monochrome stock bitmap that a memory device context holds until another is selected.
HGDIOBJ defaultBitmap();

// Bytes of a row of `width` pixels of `bitsPerPixel`, padded to 4; 0 when it would overflow.
LONG dibStride(LONG width, int bitsPerPixel);

} // namespace lumdex
