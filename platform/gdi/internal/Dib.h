#pragma once
// Device-independent bitmaps as callers hand them over: a BITMAPINFO and its bits.

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/internal/Canvas.h"

#include <array>
#include <vector>

namespace lumdex::gdi {

// A checked BITMAPINFO.
struct DibFormat {
  LONG width = 0;
  LONG height = 0; // rows, positive
  bool topDown = false;
  WORD bitsPerPixel = 0;
  DWORD compression = BI_RGB;
  std::array<DWORD, 3> masks{};
  std::vector<COLORREF> colors;
  std::vector<RGBQUAD> quads; // the colour table as RGBQUADs
  LONG stride = 0;
  DWORD imageSize = 0; // biSizeImage: the bytes of RLE data

  PixelFormat pixelFormat() const;
};

// Reads the header and colour table: DIB_RGB_COLORS takes RGBQUADs, DIB_PAL_COLORS 16-bit indices
// into the device context's palette. False for a header the calls refuse: a size below 40, a
// width or height of 0 or above 32767, a bit count other than 1, 4, 8, 16, 24 or 32 (2 too when
// `twoBits`), an unknown compression or one that does not fit the bit count, RLE without its
// data size.
bool readDibFormat(const BITMAPINFO* info, UINT usage, const DeviceContext* context, bool twoBits,
                   DibFormat& format);

// The source image over a DIB's bits, rows from the top. RLE data is decoded into the image's own
// buffer, only the rows and columns of `area` (top-down coordinates) and only within the data's
// size; false when that area is too large to decode.
bool dibSource(const DibFormat& format, const void* bits, const RECT& area, SourceImage& source);

// The colour table a device-dependent bitmap of the depth starts with.
std::vector<RGBQUAD> defaultColors(int bitsPerPixel);

} // namespace lumdex::gdi
