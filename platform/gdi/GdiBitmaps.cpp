// Bitmaps, DIB sections and their bits.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/internal/Dib.h"
#include "platform/win32/file/WinFile.h"

#include <algorithm>
#include <cstring>

namespace {

using lumdex::BitmapObject;
using lumdex::HandleKind;
using lumdex::gdi::DibFormat;
using lumdex::gdi::PixelFormat;

constexpr LONG kLargestSide = 65535;
// 512 MiB. The limit on the sides is not enough by itself: 65535 by 65535 pixels of 32 bits would
// need about 17 GB.
constexpr std::size_t kMostBytes = std::size_t{1} << 29;

bool depthOk(UINT bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
         bitsPerPixel == 24 || bitsPerPixel == 32;
}

// A bitmap of the size, its pixels zeroed; null (with the error set) when too large.
std::shared_ptr<BitmapObject> makeBitmap(LONG width, LONG height, WORD depth) {
  const LONG stride = lumdex::dibStride(width, depth);
  // The tests of the sides come first, so a negative height never reaches the cast to an unsigned
  // type.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide || stride == 0 ||
      static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) > kMostBytes) {
    SetLastError(width < 1 || height < 1 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->allocate(width, height, depth);
  return bitmap;
}

// Hands the bitmap over to the handle table. An id of 0 means that no handle was given out, and
// the error is set here so that callers can just return the null.
HBITMAP addBitmap(std::shared_ptr<BitmapObject> bitmap) {
  const std::uint32_t id = lumdex::addHandle(HandleKind::Bitmap, std::move(bitmap));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return lumdex::handleOf<HBITMAP>(id);
}

// The shared pointer keeps the bitmap alive until the caller is done, even if the handle is
// deleted meanwhile.
std::shared_ptr<BitmapObject> bitmapOf(HBITMAP bitmap) {
  return lumdex::findHandleAs<BitmapObject>(bitmap, HandleKind::Bitmap);
}

// The DIB layout's bytes of the bitmap's image.
DWORD imageSize(const BitmapObject& bitmap) {
  return static_cast<DWORD>(bitmap.pixels.size());
}

void describe(const BitmapObject& bitmap, BITMAPINFOHEADER& header) {
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bitmap.width;
  // The height is written as stored, which is positive, and a positive biHeight declares rows that
  // run bottom-up.
  header.biHeight = bitmap.height;
  header.biPlanes = 1;
  header.biBitCount = bitmap.bitsPerPixel;
  header.biCompression = bitmap.compression;
  header.biSizeImage = imageSize(bitmap);
  header.biClrUsed = 0;
  header.biClrImportant = 0;
}

// Converts rows between two layouts: colour by colour, or raw values when the formats agree.
void convertRow(const BYTE* from, const PixelFormat& fromFormat, bool fromMonochrome, BYTE* to,
                const PixelFormat& toFormat, int width) {
  // Raw copying keeps palette indices as they are; going through colours could move a pixel to
  // another entry of the same colour. A monochrome source is excluded and is translated by colour
  // even when the formats agree.
  const bool same = !fromMonochrome && fromFormat.sameAs(toFormat);
  for (int x = 0; x < width; ++x) {
    // Pixels are read and written by their index in the row, since at 1 or 4 bits several of them
    // share a byte.
    const std::uint32_t raw = lumdex::gdi::readRaw(from, x, fromFormat.bitsPerPixel());
    const std::uint32_t value =
        same ? raw & toFormat.rawMask() : toFormat.rawOf(fromFormat.colorOf(raw));
    lumdex::gdi::writeRaw(to, x, toFormat.bitsPerPixel(), value);
  }
}

// The top-down row of scan line `line` of the layout: a bottom-up layout counts from the bottom.
int rowOfScanLine(const DibFormat& format, UINT line) {
  return format.topDown ? static_cast<int>(line) : format.height - 1 - static_cast<int>(line);
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || !depthOk(bitsPerPixel)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<BitmapObject> bitmap = makeBitmap(width, height, static_cast<WORD>(bitsPerPixel));
  // makeBitmap has already set the error.
  if (!bitmap)
    return nullptr;
  bitmap->colors = lumdex::gdi::defaultColors(static_cast<int>(bitsPerPixel));
  bitmap->monochrome = bitsPerPixel == 1;
  if (bits) {
    // The caller's rows run top first, each padded to 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    // Only the bytes that hold pixels are copied, not the padding. Three pixels of 8 bits have
    // rowBytes = 39 / 16 * 2 = 4 but used = 31 / 8 = 3.
    const std::size_t used = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    for (int y = 0; y < height; ++y)
      std::memcpy(bitmap->row(y), static_cast<const BYTE*>(bits) + y * rowBytes, used);
  }
  return addBitmap(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A context with a target gets 32 bits per pixel. For any other, the bitmap selected into it
  // sets the depth, colours and masks.
  if (context->target) {
    std::shared_ptr<BitmapObject> bitmap = makeBitmap(width, height, 32);
    return bitmap ? addBitmap(std::move(bitmap)) : nullptr;
  }
  const BitmapObject* selected = lumdex::gdi::selectedBitmap(*context);
  std::shared_ptr<BitmapObject> bitmap = makeBitmap(width, height, selected->bitsPerPixel);
  if (!bitmap)
    return nullptr;
  // The colours are copied, so a later change to the selected bitmap's table does not reach the
  // new one. Whether that bitmap is a section or top-down is not taken over.
  bitmap->colors = selected->colors;
  bitmap->compression = selected->compression;
  bitmap->masks = selected->masks;
  bitmap->monochrome = selected->monochrome;
  return addBitmap(std::move(bitmap));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) {
  // Cleared before any check, so that the caller finds null after each kind of failure.
  if (bits)
    *bits = nullptr;
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  DibFormat format;
  // A context is needed only for DIB_PAL_COLORS, whose table refers to the context's palette.
  // Compressed rows are refused, because the caller writes the pixels directly.
  if (section || offset != 0 || (usage == DIB_PAL_COLORS && !context) ||
      !lumdex::gdi::readDibFormat(info, usage, context.get(), true, format) ||
      (format.compression != BI_RGB && format.compression != BI_BITFIELDS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<BitmapObject> bitmap =
      makeBitmap(format.width, format.height, format.bitsPerPixel);
  if (!bitmap)
    return nullptr;
  bitmap->section = true;
  bitmap->topDown = format.topDown;
  bitmap->compression = format.compression;
  if (format.compression == BI_BITFIELDS)
    bitmap->masks = format.masks;
  bitmap->colors = format.quads;
  // A short table is filled up with black to one entry for each possible index: 16 at 4 bits, even
  // if the header brought 2. SetDIBColorTable relies on this size for its limits.
  if (format.bitsPerPixel <= 8)
    bitmap->colors.resize(std::size_t{1} << format.bitsPerPixel, RGBQUAD{0, 0, 0, 0});
  // Taken before the bitmap is moved away. The move passes on only the shared pointer, so the
  // pixels stay where they are, and the address holds as long as the bitmap lives and its storage
  // is not reallocated.
  void* pixels = bitmap->pixels.data();
  const HBITMAP handle = addBitmap(std::move(bitmap));
  // Without a handle nothing keeps the bitmap, so its address must not be given out.
  if (handle && bits)
    *bits = pixels;
  return handle;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !colors || context->target)
    return 0;
  BitmapObject* bitmap = lumdex::gdi::selectedBitmap(*context);
  // Only a section with a colour table qualifies. The test of start also keeps the subtraction
  // below from wrapping.
  if (!bitmap->section || bitmap->bitsPerPixel > 8 || start >= bitmap->colors.size())
    return 0;
  // Entries beyond the table are dropped: with 16 entries, start 10 and count 20, 6 are set and 6
  // is returned.
  const auto set = static_cast<UINT>(std::min<std::size_t>(count, bitmap->colors.size() - start));
  std::copy_n(colors, set, bitmap->colors.begin() + start);
  // The colours are part of the format, so a changed table needs a new stamp.
  bitmap->formatStamp = lumdex::newFormatStamp();
  return set;
}

// Answers in one of three ways. A biBitCount of 0 asks for a description and gets the header
// filled in; a null `bits` asks for the colour table and image size in the requested format;
// otherwise scan lines are converted into the buffer and their number is returned.
int GetDIBits(HDC hdc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  const std::shared_ptr<BitmapObject> bitmap = bitmapOf(handle);
  if (!context || !bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
    return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biBitCount == 0) {
    if (bits)
      return 0;
    describe(*bitmap, header);
    return 1;
  }
  DibFormat format;
  // Read as plain RGB whatever `usage` says: for indexed depths the colours are replaced below, so
  // no palette has to be looked up.
  if (!lumdex::gdi::readDibFormat(info, DIB_RGB_COLORS, nullptr, false, format) ||
      (format.compression != BI_RGB && format.compression != BI_BITFIELDS))
    return 0;
  // The colour table the bits are written with: the bitmap's own for its own depth.
  std::vector<RGBQUAD> table;
  if (format.bitsPerPixel <= 8) {
    table = format.bitsPerPixel == bitmap->bitsPerPixel
                ? bitmap->colors
                : lumdex::gdi::defaultColors(format.bitsPerPixel);
    // The caller's structure must have room for the full table, 256 entries at 8 bits.
    table.resize(std::size_t{1} << format.bitsPerPixel, RGBQUAD{0, 0, 0, 0});
    if (usage == DIB_RGB_COLORS)
      std::copy(table.begin(), table.end(), info->bmiColors);
    // The conversion must look colours up in the table handed back, not in whatever the caller's
    // structure held before.
    format.colors = lumdex::gdi::colorsOf(table);
  }
  header.biSizeImage = static_cast<DWORD>(format.stride) * static_cast<DWORD>(format.height);
  if (!bits)
    return static_cast<int>(std::max<LONG>(1, format.height));
  const PixelFormat from(*bitmap);
  // Has to follow the change of format.colors above, or indices would be chosen from the old
  // colours.
  const PixelFormat to = format.pixelFormat();
  const int width = std::min(format.width, bitmap->width);
  int copied = 0;
  // Lines past the format's height are ignored, so the result can be smaller than `lines`.
  for (UINT line = start; line < start + lines && line < static_cast<UINT>(format.height); ++line) {
    const int row = rowOfScanLine(format, line);
    if (row >= bitmap->height)
      continue;
    BYTE* out = static_cast<BYTE*>(bits) + static_cast<std::size_t>(line - start) * format.stride;
    convertRow(bitmap->row(row), from, bitmap->monochrome, out, to, width);
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC hdc, HBITMAP handle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  const std::shared_ptr<BitmapObject> bitmap = bitmapOf(handle);
  DibFormat format;
  if (!bitmap || !bits || !lumdex::gdi::readDibFormat(info, usage, context.get(), false, format))
    return 0;
  lumdex::gdi::SourceImage source;
  // Supplies the pixel format for both kinds of data, but rows only for the run-length ones: their
  // encoded lines vary in length, so no fixed stride leads to a given line.
  if (!lumdex::gdi::dibSource(format, bits, RECT{0, 0, format.width, format.height}, source))
    return 0;
  const PixelFormat to(*bitmap);
  // Columns of the bitmap beyond the narrower width keep their pixels.
  const int width = std::min(format.width, bitmap->width);
  int copied = 0;
  for (UINT line = start; line < start + lines && line < static_cast<UINT>(format.height); ++line) {
    const int row = rowOfScanLine(format, line);
    if (row >= bitmap->height)
      continue;
    // Rows of uncompressed data come from the caller's buffer, scan line `start` first.
    const BYTE* in = format.compression == BI_RLE8 || format.compression == BI_RLE4
                         ? source.row(row)
                         : static_cast<const BYTE*>(bits) +
                               static_cast<std::size_t>(line - start) * format.stride;
    // The source is a DIB with its own colours and not a monochrome bitmap, so raw copying is
    // allowed whenever the formats agree.
    convertRow(in, source.format, false, bitmap->row(row), to, width);
    ++copied;
  }
  return copied;
}
