#pragma once
// What a drawing call draws on when its target has no bitmap: a painter in device pixels, which
// the surface saves on opening and restores on closing.

#include "platform/gdi/internal/Canvas.h"

#include <cstdint>
#include <vector>

namespace lumdex::gdi {

class PainterSurface {
public:
  // The pixels of an image: 0xAARRGGBB, rows top down.
  enum class Pixels { Opaque, Premultiplied, Straight };

  virtual ~PainterSurface() = default;
  // The size of the painter's device.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void fillPolygons(const std::vector<PointList>& polygons, bool winding,
                            const Paint& paint) = 0;
  // One-pixel lines through the figures' points; `pattern` is pixels on, off ... (empty: solid).
  virtual void strokeCosmetic(const std::vector<Figure>& figures, COLORREF color,
                              const std::vector<DWORD>& pattern) = 0;
  virtual void fillRect(const RECT& rect, const Paint& paint) = 0;
  virtual void invertRect(const RECT& rect) = 0;
  // `columns` x `rows` pixels onto the rectangle at (x, y) of `width` x `height`, combined with
  // the destination by AND (rop 0x88), OR (0xEE), XOR (0x66) or drawn over (any other).
  virtual void drawImage(double x, double y, double width, double height,
                         const std::vector<std::uint32_t>& pixels, int columns, int rows,
                         Pixels kind, std::uint8_t rop) = 0;
};

} // namespace lumdex::gdi
