/*
 * Turns path points and their type bytes into figures made only of straight segments. figuresOf
 * walks both arrays together and hands each Bézier triple to flattenBezier, which appends to the
 * same figure's point list.
 */
#include "platform/gdi/internal/Canvas.h"

#include "platform/gdi/WinGdi.h"

#include <algorithm>
#include <cmath>

namespace lumdex::gdi {

// Appends the curve without its start point. The points are taken by value because figuresOf
// passes the last element of `out` itself, which push_back may move.
void flattenBezier(PointD from, PointD control1, PointD control2, PointD to, PointList& out) {
  // Segments enough that the chords stay within a quarter pixel of the curve.
  const double ddx = std::max(std::abs(from.x - 2 * control1.x + control2.x),
                              std::abs(control1.x - 2 * control2.x + to.x));
  const double ddy = std::max(std::abs(from.y - 2 * control1.y + control2.y),
                              std::abs(control1.y - 2 * control2.y + to.y));
  const double spread = std::hypot(ddx, ddy);
  // The chord error is at most 0.75 * spread / n², so a spread of 12 needs 6 segments for a
  // quarter pixel. The cap of 256 wins over that tolerance.
  const int segments = std::isfinite(spread)
                           ? std::clamp(static_cast<int>(std::ceil(std::sqrt(3 * spread))), 1, 256)
                           : 1;
  for (int i = 1; i <= segments; ++i) {
    const double t = static_cast<double>(i) / segments;
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    out.push_back({a * from.x + b * control1.x + c * control2.x + d * to.x,
                   a * from.y + b * control1.y + c * control2.y + d * to.y});
  }
}

std::vector<Figure> figuresOf(const std::vector<PointD>& points, const std::vector<BYTE>& types) {
  std::vector<Figure> figures;
  const std::size_t count = std::min(points.size(), types.size());
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE type = types[i] & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO || figures.empty() || figures.back().closed) {
      // Without a move, drawing resumes from the closed figure's first point.
      PointD start = points[i];
      if (type != PT_MOVETO && !figures.empty() && !figures.back().points.empty())
        start = figures.back().points.front();
      figures.push_back({{start}, false});
      if (type == PT_MOVETO)
        continue;
    }
    PointList& figure = figures.back().points;
    if (type == PT_BEZIERTO) {
      // An incomplete triple ends the walk, keeping the figures so far.
      if (i + 2 >= count)
        break;
      flattenBezier(figure.back(), points[i], points[i + 1], points[i + 2], figure);
      i += 2;
    } else {
      figure.push_back(points[i]);
    }
    // After a curve `i` is at its third point, whose flag decides the closing.
    if (types[i] & PT_CLOSEFIGURE)
      figures.back().closed = true;
  }
  return figures;
}

} // namespace lumdex::gdi
