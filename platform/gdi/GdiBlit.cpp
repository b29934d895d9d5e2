// Blits between device contexts and from DIBs in memory.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/internal/Dib.h"

#include <algorithm>
#include <cmath>

namespace {

using lumdex::DeviceContext;
using lumdex::gdi::Canvas;
using lumdex::gdi::Paint;
using lumdex::gdi::SourceImage;

// A device rectangle from logical corners: the origin and the signed size.
void deviceRect(const Canvas& canvas, int x, int y, int width, int height, int& deviceX,
                int& deviceY, int& deviceWidth, int& deviceHeight) {
  // The size is the difference of two mapped corners, so it keeps its sign: a mirroring transform
  // or a negative width gives a negative device width, which the blits take as a flip. Under a
  // plain doubling, x 10 and width 5 map to 20 and 30, a device width of 10.
  const POINT from = canvas.toDevicePixel(x, y);
  // The far corner is added up in double, since x + width could leave the range of int.
  const POINT to =
      canvas.toDevicePixel(static_cast<double>(x) + width, static_cast<double>(y) + height);
  deviceX = from.x;
  deviceY = from.y;
  deviceWidth = to.x - from.x;
  deviceHeight = to.y - from.y;
}

// Callers get a usable Paint even when the selected brush yields none: the pattern bits are then
// zero and the paint is marked as not opaque.
Paint patternOf(const DeviceContext& context) {
  Paint paint;
  if (!lumdex::gdi::brushPaint(context, paint)) {
    paint.bits.fill(0);
    paint.opaque = false;
  }
  return paint;
}

} // namespace

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  // Equal logical sizes need not be equal device sizes: each rectangle goes through its own
  // context's transform, so differing transforms still stretch.
  return StretchBlt(hdc, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return FALSE;
  Canvas canvas(*context);
  if (!canvas.valid())
    return FALSE;
  int dx = 0, dy = 0, dw = 0, dh = 0;
  deviceRect(canvas, x, y, width, height, dx, dy, dw, dh);
  SourceImage image;
  // The source size starts as the destination size, so an operation that reads no source asks for
  // no scaling.
  int sx = 0, sy = 0, sw = dw, sh = dh;
  // `source` is looked up only here, so a null source handle is accepted when the operation uses
  // just the pattern or the destination.
  if (lumdex::gdi::ropUsesSource(rop)) {
    const std::shared_ptr<DeviceContext> sourceContext = lumdex::deviceContextOf(source);
    if (!sourceContext)
      return FALSE;
    const Canvas sourceCanvas(*sourceContext);
    // Only bitmaps can be read.
    if (!sourceCanvas.raster())
      return FALSE;
    deviceRect(sourceCanvas, sourceX, sourceY, sourceWidth, sourceHeight, sx, sy, sw, sh);
    image = lumdex::gdi::sourceOf(*sourceCanvas.bitmap());
    image.background = sourceContext->backgroundColor;
    // Bitmaps are compared, not handles, because blitting within one bitmap would otherwise read
    // pixels already overwritten.
    if (sourceCanvas.bitmap() == canvas.bitmap()) {
      // Overlapping source and destination: read from a copy.
      image.owned.assign(image.bits, image.bits + canvas.bitmap()->pixels.size());
      // The copy holds the whole pixel store in the same layout, so sx and sy apply to it
      // unchanged.
      image.bits = image.owned.data();
    }
  }
  canvas.blit(image, sx, sy, sw, sh, dx, dy, dw, dh, rop, patternOf(*context));
  return TRUE;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  lumdex::gdi::DibFormat format;
  // The context is tested first because readDibFormat is handed the pointer.
  if (!context || !lumdex::gdi::readDibFormat(info, usage, context.get(), false, format))
    return 0;
  Canvas canvas(*context);
  if (!canvas.valid())
    return 0;
  // The source rectangle from the top: a bottom-up DIB counts its origin from the bottom.
  const int top = format.topDown ? sourceY : format.height - sourceY - sourceHeight;
  // The area is put in order for dibSource, while blit below still gets the signed sizes and can
  // mirror. For a bottom-up DIB 100 rows high, sourceY 10 and sourceHeight 20 give a top of 70, so
  // the area spans rows 70 to 90.
  const RECT area{std::min(sourceX, sourceX + sourceWidth), std::min(top, top + sourceHeight),
                  std::max(sourceX, sourceX + sourceWidth), std::max(top, top + sourceHeight)};
  SourceImage image;
  // An operation without a source skips decoding, and `bits` is then not looked at.
  if (lumdex::gdi::ropUsesSource(rop) && !lumdex::gdi::dibSource(format, bits, area, image))
    return 0;
  int dx = 0, dy = 0, dw = 0, dh = 0;
  deviceRect(canvas, x, y, width, height, dx, dy, dw, dh);
  canvas.blit(image, sourceX, top, sourceWidth, sourceHeight, dx, dy, dw, dh, rop,
              patternOf(*context));
  // This is the height asked for, without its sign, and not a count of rows that landed inside the
  // clip.
  return std::abs(sourceHeight);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  lumdex::gdi::DibFormat format;
  // Sizes above the int maximum would turn negative in the casts below. A startScan inside the DIB
  // keeps the unsigned subtraction that limits `lines` from wrapping.
  if (!context || !bits || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      !lumdex::gdi::readDibFormat(info, usage, context.get(), false, format) ||
      startScan >= static_cast<UINT>(format.height))
    return 0;
  Canvas canvas(*context);
  if (!canvas.valid())
    return 0;
  const auto w = static_cast<int>(width);
  const auto h = static_cast<int>(height);
  const int top = format.topDown ? sourceY : format.height - sourceY - h;
  SourceImage image;
  // Run-length rows have no fixed size, so a band cannot be found by scan line; the rectangle
  // wanted is decoded instead.
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
    if (!lumdex::gdi::dibSource(format, bits, RECT{sourceX, top, sourceX + w, top + h}, image))
      return 0;
  } else {
    // `bits` holds `lines` scan lines from `startScan`.
    lines = std::min<UINT>(lines, static_cast<UINT>(format.height) - startScan);
    if (!lumdex::gdi::dibSource(format, bits, RECT{}, image))
      return 0;
    image.height = static_cast<int>(lines);
    // `top` places the band within the full image, counted from its top row. With height 100,
    // startScan 20 and 10 lines, a bottom-up band starts at row 70 and a top-down one at row 20.
    image.top = format.topDown ? static_cast<int>(startScan)
                               : format.height - static_cast<int>(startScan + lines);
  }
  // Only the origin is transformed. Width and height stay in device pixels, so the image is never
  // scaled here. SRCCOPY needs no pattern, hence the empty Paint.
  const POINT origin = canvas.toDevicePixel(x, y);
  canvas.blit(image, sourceX, top, w, h, origin.x, origin.y, w, h, SRCCOPY, Paint{});
  return static_cast<int>(lines);
}

BOOL AlphaBlend(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
  auto refuse = [] {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  };
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  const std::shared_ptr<DeviceContext> sourceContext = lumdex::deviceContextOf(source);
  // Unlike StretchBlt, negative sizes are refused rather than taken as mirroring.
  if (!context || !sourceContext || blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
      (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0 || width < 0 || height < 0 || sourceWidth < 0 ||
      sourceHeight < 0)
    return refuse();
  Canvas canvas(*context);
  if (!canvas.valid())
    return FALSE;
  const Canvas sourceCanvas(*sourceContext);
  if (!sourceCanvas.raster())
    return refuse();
  const lumdex::BitmapObject& bitmap = *sourceCanvas.bitmap();
  int sx = 0, sy = 0, sw = 0, sh = 0;
  deviceRect(sourceCanvas, sourceX, sourceY, sourceWidth, sourceHeight, sx, sy, sw, sh);
  int dx = 0, dy = 0, dw = 0, dh = 0;
  deviceRect(canvas, x, y, width, height, dx, dy, dw, dh);
  const bool sourceAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  // The mapped sizes are tested again because a transform can flip a positive logical size. The
  // source must lie wholly inside its bitmap: sx 90 with sw 20 reaches 110 and is refused on a
  // width of 100. The sums use 64 bits so that they cannot overflow, and per-pixel alpha needs a
  // 32-bit bitmap.
  if (sx < 0 || sy < 0 || sw < 0 || sh < 0 || dw < 0 || dh < 0 ||
      std::int64_t{sx} + sw > bitmap.width || std::int64_t{sy} + sh > bitmap.height ||
      (sourceAlpha && bitmap.bitsPerPixel != 32))
    return refuse();
  SourceImage image = lumdex::gdi::sourceOf(bitmap);
  image.background = sourceContext->backgroundColor;
  // As in StretchBlt, a blend within one bitmap reads from a copy, so blended pixels are not
  // blended again.
  if (sourceCanvas.bitmap() == canvas.bitmap()) {
    image.owned.assign(image.bits, image.bits + bitmap.pixels.size());
    image.bits = image.owned.data();
  }
  canvas.alphaBlend(image, RECT{sx, sy, sx + sw, sy + sh}, RECT{dx, dy, dx + dw, dy + dh},
                    blend.SourceConstantAlpha, sourceAlpha);
  return TRUE;
}
