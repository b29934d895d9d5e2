// Graphics over GDI device contexts and pictures drawn into them.

#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/internal/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Gdiplus;

// A device context handle with the drawing modes set for it. The handle is borrowed: deleting the
// graphics leaves the device context alone.
class GpGraphics {
public:
  explicit GpGraphics(HDC hdc) : dc(hdc) {}

  HDC dc;
  InterpolationMode interpolation = InterpolationModeDefault;
  PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
  CompositingQuality compositing = CompositingQualityDefault;
  SmoothingMode smoothing = SmoothingModeDefault;
};

namespace {

using lumdex::gdiplus::Bitmap;
using lumdex::gdiplus::Frame;
using lumdex::gdiplus::Image;

// A filter makes at most this many samples per source pixel, or, when more, at most about two
// per pixel drawn (the source is already cut to the visible part); the last step to the drawn
// size takes the nearest sample, so the memory a draw needs stays near that of the part drawn,
// whatever the zoom, and a far zoom still shows the filter's gradients.
constexpr std::int64_t kMostEnlargement = 16;
constexpr std::int64_t kSamplesPerDrawnPixel = 2;
// Keeps the second limit from getting too tight when only a few pixels are drawn: 10 drawn pixels
// allow 2 * 10 + 64 = 84 samples.
constexpr std::int64_t kExtraSamples = 64;

enum class Filter { Nearest, Bilinear, CatmullRom };

// The high-quality bilinear mode also lands in the default branch and so gets Catmull-Rom. The
// invalid mode cannot arrive, since the setter refuses it.
Filter filterOf(InterpolationMode mode) {
  switch (mode) {
  case InterpolationModeNearestNeighbor:
    return Filter::Nearest;
  case InterpolationModeDefault:
  case InterpolationModeLowQuality:
  case InterpolationModeBilinear:
    return Filter::Bilinear;
  default:
    return Filter::CatmullRom;
  }
}

// One direction of a draw: destination pixels [start, start + length) show source pixels
// [0, sourceLength), in reverse order when mirrored.
struct Axis {
  // The start is the left or top edge even when mirrored, and the length is positive, because draw
  // returns early for empty rectangles.
  std::int64_t start;
  std::int64_t length;
  bool mirrored;
  unsigned sourceLength;

  // The source position under the centre of destination pixel `pixel`.
  double sourceAt(std::int64_t pixel) const {
    // The half moves from the pixel's edge to its centre. With 2 source pixels over 4 drawn ones,
    // the first pixel reads 0.5 * 2 / 4 = 0.25; mirrored it reads 3.5 * 2 / 4 = 1.75.
    double along = static_cast<double>(pixel - start) + 0.5;
    if (mirrored)
      along = static_cast<double>(length) - along;
    return along * sourceLength / static_cast<double>(length);
  }
};

// The source pixels that destination pixels [first, end) read, with `margin` more on each side,
// within the source: [from, to).
void sourceWindow(const Axis& axis, std::int64_t first, std::int64_t end, int margin, int& from,
                  int& to) {
  // Positions run steadily in one direction, so the two end pixels bound all those between; min
  // and max below handle the mirrored case, where the first pixel has the larger position.
  const double a = axis.sourceAt(first);
  const double b = axis.sourceAt(end - 1);
  // With 100 source pixels drawn over 200 from 0, pixels [50, 60) lie at 25.25 to 29.75, and a
  // margin of 2 gives the window [23, 32). At the picture's edges the margin is cut off.
  from = static_cast<int>(std::max(0.0, std::floor(std::min(a, b)) - margin));
  to = static_cast<int>(
      std::min<double>(axis.sourceLength, std::floor(std::max(a, b)) + 1 + margin));
}

// For each destination pixel of [first, end), the index among `count` samples that stand for
// source pixels [from, to) evenly.
std::vector<int> sampleIndices(const Axis& axis, std::int64_t first, std::int64_t end, int from,
                               int to, int count) {
  std::vector<int> indices;
  indices.reserve(static_cast<std::size_t>(end - first));
  // Samples per source pixel. For the window [23, 32) held in 18 samples this is 2, so pixel 50 at
  // position 25.25 takes sample floor(2.25 * 2) = 4 and pixel 51 takes sample 5.
  const double scale = static_cast<double>(count) / (to - from);
  for (std::int64_t pixel = first; pixel < end; ++pixel) {
    const auto index = static_cast<int>(std::floor((axis.sourceAt(pixel) - from) * scale));
    // The clamp keeps rounding at the window's ends from giving an index outside the samples.
    indices.push_back(std::clamp(index, 0, count - 1));
  }
  return indices;
}

// How many samples stand for `window` source pixels drawn `scale` times as large, of which
// `drawn` pixels show.
int sampleCount(int window, double scale, Filter filter, int drawn) {
  // Nearest neighbour is not rescaled, so the count must equal the window's own size.
  if (filter == Filter::Nearest)
    return window;
  const double wanted = std::round(window * scale);
  // A window of 5 source pixels at scale 1000 with 800 pixels showing wants 5000 samples; the
  // limit is max(16 * 5, 2 * 800 + 64) = 1664, and sampleIndices spreads these over the drawn
  // pixels.
  const std::int64_t most = std::max(kMostEnlargement * window,
                                     kSamplesPerDrawnPixel * std::int64_t{drawn} + kExtraSamples);
  // The lower bound of 1 serves strong reductions: 100 source pixels at scale 0.001 round to 0,
  // and a bitmap cannot have a side of 0.
  return static_cast<int>(std::clamp<double>(wanted, 1, static_cast<double>(most)));
}

// Cuts the rectangle to the clip box, copies only the source window behind the visible part,
// filters it, picks one sample per visible pixel into a DIB section and puts that on the device
// context. Width and height must not be 0.
GpStatus draw(GpGraphics& graphics, Image& image, INT x, INT y, INT width, INT height) {
  RECT clip{};
  const int clipKind = GetClipBox(graphics.dc, &clip);
  if (clipKind == ERROR)
    return Win32Error;
  // Edges are computed in 64 bits because x + width can overflow an INT. A negative size puts the
  // edge on the other side: x = 100 with width -40 gives left 60 and right 100.
  const std::int64_t left = std::min<std::int64_t>(x, std::int64_t{x} + width);
  const std::int64_t top = std::min<std::int64_t>(y, std::int64_t{y} + height);
  const std::int64_t right = left + std::abs(std::int64_t{width});
  const std::int64_t bottom = top + std::abs(std::int64_t{height});
  const std::int64_t visibleLeft = std::max<std::int64_t>(left, clip.left);
  const std::int64_t visibleTop = std::max<std::int64_t>(top, clip.top);
  const std::int64_t visibleRight = std::min<std::int64_t>(right, clip.right);
  const std::int64_t visibleBottom = std::min<std::int64_t>(bottom, clip.bottom);
  // Nothing to show counts as success, and returning here spares getting the frame. Past this
  // point both visible lengths are at least 1.
  if (clipKind == NULLREGION || visibleLeft >= visibleRight || visibleTop >= visibleBottom)
    return Ok;

  const Frame frame(image);
  if (!frame)
    return UnknownImageFormat;
  const Axis across{left, right - left, width < 0, FreeImage_GetWidth(frame.get())};
  const Axis down{top, bottom - top, height < 0, FreeImage_GetHeight(frame.get())};
  const Filter filter = filterOf(graphics.interpolation);
  // Scales come from the whole rectangle, not the visible part, so a partial repaint samples the
  // picture as a full one does.
  const double scaleX = static_cast<double>(across.length) / across.sourceLength;
  const double scaleY = static_cast<double>(down.length) / down.sourceLength;
  // Source pixels beyond the part drawn that the filter reaches.
  auto marginOf = [filter](double scale) {
    if (filter == Filter::Nearest)
      return 0;
    // The filter's reach in source pixels grows when the picture shrinks. Bilinear at scale 0.25
    // gives ceil(1 / 0.25) + 1 = 5, at any enlargement 2; Catmull-Rom gives 3 when enlarging. Too
    // small a margin would show as seams at the clip edges.
    const double support = filter == Filter::Bilinear ? 1 : 2;
    return static_cast<int>(std::ceil(support / std::min(scale, 1.0))) + 1;
  };
  int fromX = 0, toX = 0, fromY = 0, toY = 0;
  sourceWindow(across, visibleLeft, visibleRight, marginOf(scaleX), fromX, toX);
  sourceWindow(down, visibleTop, visibleBottom, marginOf(scaleY), fromY, toY);

  // FreeImage's rows run from the bottom; the window's are counted from the top.
  Bitmap window(FreeImage_Copy(frame.get(), fromX, fromY, toX, toY));
  if (!window)
    return OutOfMemory;
  Bitmap samples(lumdex::gdiplus::to32Bits(window.get(), image.opaque));
  // The copy is dropped as soon as the 32-bit version exists, to keep it out of memory during the
  // rescaling.
  window.reset();
  if (!samples)
    return OutOfMemory;
  // Only the window is examined, so an opaque part of a picture with transparency elsewhere takes
  // the plain copy below.
  const bool transparent = lumdex::gdiplus::hasTransparency(samples.get());
  // Premultiplying has to come before the filter, or the hidden colours of transparent pixels
  // would bleed into their neighbours. AlphaBlend expects this form as well.
  if (transparent)
    FreeImage_PreMultiplyWithAlpha(samples.get());
  const auto drawnWidth = static_cast<int>(visibleRight - visibleLeft);
  const auto drawnHeight = static_cast<int>(visibleBottom - visibleTop);
  const int countX = sampleCount(toX - fromX, scaleX, filter, drawnWidth);
  const int countY = sampleCount(toY - fromY, scaleY, filter, drawnHeight);
  if (filter != Filter::Nearest) {
    // The new bitmap is made before reset frees the old one. From here on the samples measure
    // countX by countY, the sizes the index tables are built with.
    samples.reset(
        FreeImage_Rescale(samples.get(), countX, countY,
                          filter == Filter::Bilinear ? FILTER_BILINEAR : FILTER_CATMULLROM));
    if (!samples)
      return OutOfMemory;
  }

  // The column table is computed once and reused for every row.
  const std::vector<int> columns =
      sampleIndices(across, visibleLeft, visibleRight, fromX, toX, countX);
  const std::vector<int> rows = sampleIndices(down, visibleTop, visibleBottom, fromY, toY, countY);
  BITMAPINFO info{};
  info.bmiHeader = lumdex::gdiplus::dibHeader(drawnWidth, -drawnHeight, 32); // top-down
  void* bits = nullptr;
  const HBITMAP drawn = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!drawn)
    return OutOfMemory;
  for (int row = 0; row < drawnHeight; ++row) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(
        FreeImage_GetScanLine(samples.get(), countY - 1 - rows[static_cast<std::size_t>(row)]));
    // Pixels of 32 bits need no row padding, so a row is exactly drawnWidth values long.
    auto* to = static_cast<std::uint32_t*>(bits) + static_cast<std::size_t>(row) * drawnWidth;
    for (int column = 0; column < drawnWidth; ++column)
      to[column] = from[columns[static_cast<std::size_t>(column)]];
  }

  GpStatus status = Ok;
  const auto atX = static_cast<int>(visibleLeft);
  const auto atY = static_cast<int>(visibleTop);
  if (transparent) {
    // AlphaBlend reads from a device context, so the section is selected into a temporary one. The
    // constant alpha of 255 leaves each pixel's own alpha as it is.
    const HDC source = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(source, drawn);
    if (!AlphaBlend(graphics.dc, atX, atY, drawnWidth, drawnHeight, source, 0, 0, drawnWidth,
                    drawnHeight, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}))
      status = Win32Error;
    // The section must be deselected before it can be deleted below.
    SelectObject(source, previous);
    DeleteDC(source);
  } else if (SetDIBitsToDevice(graphics.dc, atX, atY, static_cast<DWORD>(drawnWidth),
                               static_cast<DWORD>(drawnHeight), 0, 0, 0,
                               static_cast<UINT>(drawnHeight), bits, &info, DIB_RGB_COLORS) == 0) {
    // SetDIBitsToDevice returns the number of lines set, so 0 means failure.
    status = Win32Error;
  }
  // Deleting the section also frees its bits, so this waits until the pixels have been put on the
  // device context.
  DeleteObject(drawn);
  return status;
}

} // namespace

GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!graphics)
    return InvalidParameter;
  *graphics = nullptr;
  // A handle without a device context behind it answers OutOfMemory and leaves the caller's
  // pointer null.
  if (!lumdex::deviceContextOf(hdc))
    return OutOfMemory;
  *graphics = new GpGraphics(hdc);
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!graphics)
    return InvalidParameter;
  // Frees only the modes and the stored handle; the device context stays with its owner.
  delete graphics;
  return Ok;
}

namespace {

// The mode setters and getters: values within [lowest, highest] are taken.
template <class Mode>
GpStatus setMode(GpGraphics* graphics, Mode GpGraphics::*member, Mode value, Mode lowest,
                 Mode highest) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  // Checked before the store, so a refused value leaves the earlier mode in place. The lowest
  // value passed in is the default, 0, which shuts out the invalid mode, -1.
  if (!graphics || value < lowest || value > highest)
    return InvalidParameter;
  graphics->*member = value;
  return Ok;
}

// The member pointer lets one body serve all four modes. On an error the caller's variable is not
// written.
template <class Mode>
GpStatus getMode(GpGraphics* graphics, Mode GpGraphics::*member, Mode* value) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!graphics || !value)
    return InvalidParameter;
  *value = graphics->*member;
  return Ok;
}

} // namespace

// The bounds span 0 to 7, so a mode added to the enumeration beyond the last one needs a new upper
// bound here and perhaps a case in filterOf.
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
  return setMode(graphics, &GpGraphics::interpolation, mode, InterpolationModeDefault,
                 InterpolationModeHighQualityBicubic);
}

GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode) {
  return getMode(graphics, &GpGraphics::interpolation, mode);
}

GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
  return setMode(graphics, &GpGraphics::pixelOffset, mode, PixelOffsetModeDefault,
                 PixelOffsetModeHalf);
}

GpStatus GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode) {
  return getMode(graphics, &GpGraphics::pixelOffset, mode);
}

GpStatus GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality quality) {
  return setMode(graphics, &GpGraphics::compositing, quality, CompositingQualityDefault,
                 CompositingQualityAssumeLinear);
}

GpStatus GdipGetCompositingQuality(GpGraphics* graphics, CompositingQuality* quality) {
  return getMode(graphics, &GpGraphics::compositing, quality);
}

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  return setMode(graphics, &GpGraphics::smoothing, mode, SmoothingModeDefault,
                 SmoothingModeAntiAlias);
}

GpStatus GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode) {
  return getMode(graphics, &GpGraphics::smoothing, mode);
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                            INT height) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!graphics || !image)
    return InvalidParameter;
  // An empty rectangle succeeds without drawing, though null arguments are refused first. It also
  // keeps a length of 0 out of the divisions in Axis.
  if (width == 0 || height == 0)
    return Ok;
  return draw(*graphics, lumdex::gdiplus::imageOf(image), x, y, width, height);
}
