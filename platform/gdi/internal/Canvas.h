#pragma once
// One GDI call's drawing surface: the device context's bitmap (memory device contexts and raster
// targets), drawn with GDI's pixel rules, or the target's surface. Primitives arrive in device
// pixels; the canvas clips them to the device context's clip region and the surface.

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinGdiRecords.h"
#include "platform/gdi/internal/Raster.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace lumdex::gdi {

class PaintTarget;
class PainterSurface;

// How an area is painted: pixels of set pattern bits take `fore`, the others `back` when
// `opaque`, else stay. A solid paint has every bit set.
struct Paint {
  std::array<BYTE, 8> bits{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  COLORREF fore = 0;
  COLORREF back = 0;
  bool opaque = false;
  bool solid() const;
  bool bit(int x, int y) const {
    return bits[static_cast<std::size_t>(y & 7)] >> (7 - (x & 7)) & 1;
  }
};

Paint solidPaint(COLORREF color);

// A polyline in device pixels, closed back to its first point when `closed`.
struct Figure {
  PointList points;
  bool closed = false;
};

// The figures of a path of PT_* point types, curves flattened to within a quarter pixel.
std::vector<Figure> figuresOf(const std::vector<PointD>& points, const std::vector<BYTE>& types);
// Appends the cubic curve from `from` through the control points to `to`, without `from`.
void flattenBezier(PointD from, PointD control1, PointD control2, PointD to, PointList& out);

// Pixels to copy from: a bitmap or a DIB in memory, read top-down. The pixels cover
// [left, left + width) x [top, top + height) of the source's coordinates.
struct SourceImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  const BYTE* bits = nullptr;
  LONG stride = 0;
  bool topDown = false;
  PixelFormat format;
  // A monochrome device-dependent bitmap: 0 bits give the destination's text colour, 1 bits its
  // background colour.
  bool monochrome = false;
  // The source device context's background colour: the colour that becomes 1 in a monochrome
  // destination.
  COLORREF background = 0x00FFFFFF;
  std::vector<BYTE> owned; // pixels decoded or copied for the blit

  const BYTE* row(int y) const {
    return bits + static_cast<std::size_t>(topDown ? y - top : height - 1 - (y - top)) * stride;
  }
  std::uint32_t raw(int x, int y) const { return readRaw(row(y), x - left, format.bitsPerPixel()); }
  COLORREF color(int x, int y, COLORREF text, COLORREF back) const;
};

SourceImage sourceOf(const BitmapObject& bitmap);

// What a device context keeps for its canvases (its drawing cache, made by the first): the pixel
// format of the bitmap drawn on last, and the rectangle its clip region is when it is one.
struct FormatCache final : DrawingCache {
  std::uint64_t stamp = 0;
  PixelFormat format;
  // Held, so that a region made later at its address is not taken for it.
  std::shared_ptr<const ClipRegion> clip;
  std::optional<RECT> clipRectangle;
};

class Canvas {
public:
  // The surface of the device context; `valid` is false when there is nothing to draw on.
  explicit Canvas(DeviceContext& context);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool valid() const { return m_bitmap || m_surface; }
  // Whether Canvas(context) made now would be this canvas on the device context's bitmap: no
  // target, and the bitmap, its format and its size as they were. The clip region is the
  // caller's to compare.
  bool stillCurrent() const;
  bool raster() const { return m_bitmap != nullptr; }
  BitmapObject* bitmap() const { return m_bitmap; }
  const PixelFormat& format() const { return *m_format; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Logical to device coordinates: the world transform, then the window origin.
  PointD toDevice(double x, double y) const {
    const XFORM& t = m_context.transform;
    return {x * t.eM11 + y * t.eM21 + t.eDx - m_context.windowOrigin.x,
            x * t.eM12 + y * t.eM22 + t.eDy - m_context.windowOrigin.y};
  }
  POINT toDevicePixel(double x, double y) const;
  // The device's scale of logical lengths (for geometric pen widths).
  double lengthScale() const;

  void fillPolygons(const std::vector<PointList>& polygons, bool winding, const Paint& paint);
  // Stroke with the pen: GDI's one-pixel walk for cosmetic pens (the end pixel of each open
  // figure left out, the style continuing over the device context's style step), the outline of
  // a geometric pen otherwise.
  void strokeFigures(const std::vector<Figure>& figures, const PenObject& pen);
  // strokeFigures of the polygons as closed figures, without copying them for a cosmetic pen on a
  // bitmap.
  void strokeClosed(const std::vector<PointList>& polygons, const PenObject& pen);
  // The same for one open figure of two points, without building figures for a cosmetic pen on
  // a bitmap (LineTo's path).
  void strokeLine(const PointD& from, const PointD& to, const PenObject& pen);
  // Whether the pen strokes as GDI's one-pixel walk.
  bool walksPixels(const PenObject& pen) const;

  // A cosmetic pen's walk over the bitmap, made once for the lines of one call.
  struct LineWalk {
    const std::vector<DWORD>* pattern;
    std::uint32_t color;
    std::uint32_t gap;
    bool opaque;
  };
  // The walk strokeLine takes with the pen; empty when it takes none (no bitmap, a null pen or a
  // wide one).
  std::optional<LineWalk> lineWalk(const PenObject& pen) const;
  // Draws the line as strokeLine draws it with the walk's pen.
  void walkLine(const PointD& from, const PointD& to, const LineWalk& walk);
  // Whether logical coordinates are device pixels: the identity transform, the window at the
  // origin.
  bool plainCoordinates() const {
    const XFORM& t = m_context.transform;
    return t.eM11 == 1.0f && t.eM12 == 0.0f && t.eM21 == 0.0f && t.eM22 == 1.0f && t.eDx == 0.0f &&
           t.eDy == 0.0f && m_context.windowOrigin.x == 0 && m_context.windowOrigin.y == 0;
  }
  // walkLine of logical points while plainCoordinates holds, without going through doubles.
  void walkLine(POINT from, POINT to, const LineWalk& walk);
  // walkLine of each segment of the points in turn.
  void walkPolyline(const POINT* points, int count, const LineWalk& walk);
  void setPixel(int x, int y, COLORREF color);
  // A raster operation over a rectangle without a source (PatBlt, InvertRect).
  void ropRect(const RECT& rect, DWORD rop, const Paint& pattern);
  // Copies `source` (a rectangle of `sourceWidth` x `sourceHeight` at `sourceX`, `sourceY`) onto
  // the destination rectangle; negative sizes mirror.
  void blit(const SourceImage& source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
            int x, int y, int width, int height, DWORD rop, const Paint& pattern);
  // Blends the source rectangle over the destination rectangle (positive sizes), each destination
  // pixel taking the source pixel under its centre: `constantAlpha` scales the source, whose
  // fourth byte holds premultiplied alpha when `sourceAlpha`.
  void alphaBlend(const SourceImage& source, const RECT& from, const RECT& to, BYTE constantAlpha,
                  bool sourceAlpha);
  // One shaded triangle in device pixels with 16-bit colour channels per vertex.
  void gradientTriangle(const std::array<PointD, 3>& corners,
                        const std::array<std::array<std::uint32_t, 3>, 3>& colors);

private:
  void paintRun(int y, int left, int right, const Paint& paint);
  LineWalk walkOf(const PenObject& pen) const;
  void cosmeticLine(POINT from, POINT to, const LineWalk& walk);
  // cosmeticLine's walk of the steps.
  void walkSteps(POINT from, POINT to, const LineWalk& walk);
  void plot(int x, int y, std::uint32_t raw);
  // A clipped row's runs: the calling thread's, reused from call to call (a canvas is tied to no
  // thread).
  static std::vector<Run>& runs();

  DeviceContext& m_context;
  BitmapObject* m_bitmap = nullptr;
  std::unique_ptr<PainterSurface> m_surface;
  // The bitmap's, kept with the device context while the bitmap and its format stay.
  const PixelFormat* m_format;
  // Made only for a canvas without a bitmap (a call on a bitmap makes none).
  std::optional<PixelFormat> m_noFormat;
  int m_width = 0;
  int m_height = 0;
  // On a bitmap: where every pixel may be drawn (the surface within the clip region's rectangle;
  // empty for a clip region of another shape).
  RECT m_open{0, 0, 0, 0};
};

// The paint of a brush in the device context's colours and mode; false for a hollow brush.
bool paintOfBrush(const BrushObject& brush, const DeviceContext& context, Paint& paint);
// The paint of the device context's brush; false for a hollow brush.
bool brushPaint(const DeviceContext& context, Paint& paint);
// The selected pen and brush (the stock ones when null).
const PenObject& selectedPen(const DeviceContext& context);
const BrushObject& selectedBrush(const DeviceContext& context);
const PaletteObject& selectedPalette(const DeviceContext& context);
// The bitmap a memory device context draws on (the default one when none is selected).
BitmapObject* selectedBitmap(const DeviceContext& context);
PaintTarget* paintTargetOf(const DeviceContext& context);

inline bool Canvas::stillCurrent() const {
  if (m_surface || !m_bitmap || m_context.target)
    return false;
  // Only this library makes the device context's cache.
  const auto* cache = static_cast<const FormatCache*>(m_context.drawingCache.get());
  return cache && &cache->format == m_format && cache->stamp == m_bitmap->formatStamp &&
         m_width == m_bitmap->width && m_height == m_bitmap->height &&
         selectedBitmap(m_context) == m_bitmap;
}

} // namespace lumdex::gdi
