#pragma once
// The outline of a wide pen: a figure widened to polygons of one orientation, so that the
// winding rule fills their union.

#include "platform/gdi/internal/Raster.h"

#include <vector>

namespace lumdex::gdi {

struct Figure;

struct StrokeStyle {
  enum class Cap { Round, Square, Flat };
  enum class Join { Round, Bevel, Miter };
  double width = 1;
  Cap cap = Cap::Round;
  Join join = Join::Round;
  // The longest miter, in half widths from the vertex; longer ones are bevelled.
  double miterLimit = 10;
  // Lengths on, off, on ... in device units; empty: solid. An odd count repeats once.
  std::vector<double> dashes;
};

// Segments, joins and caps of the figures as polygons, all of positive area by the shoelace
// formula. A figure on one point is its caps. Dashes wholly outside `bounds` (when given) are
// left out.
std::vector<PointList> strokeOutline(const std::vector<Figure>& figures, const StrokeStyle& style,
                                     const RECT* bounds = nullptr);

} // namespace lumdex::gdi
