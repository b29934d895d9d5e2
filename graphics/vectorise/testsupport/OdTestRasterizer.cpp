/*
 * Turns recorded primitives into pixels: draw picks a colour for each through colourOf, then hands
 * its points to drawPolyline or fillPolygon. Both map the points with toPixel and write through
 * plot, which clips to the grid, so a transform has to be set before drawing. Later primitives
 * overwrite earlier ones, and litPixels afterwards lists what differs from the background.
 */
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include "runtime/values/OdPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Swaps the outer two bytes and drops the top one: 0x00FF8040 becomes 0x004080FF.
OdUInt32 screenWord(OdUInt32 colourWord) {
  // 0x..RRGGBB of a packed true colour to 0x00BBGGRR.
  return ((colourWord & 0xFF) << 16) | (colourWord & 0xFF00) | ((colourWord >> 16) & 0xFF);
}

} // namespace

OdTestRasterizer::OdTestRasterizer(int width, int height, OdUInt32 background)
    : m_width(width), m_height(height), m_background(background),
      m_pixels(std::size_t(width) * std::size_t(height), background) {}

void OdTestRasterizer::fitExtents(const OdGeExtents3d& extents, int margin) {
  const double dx = extents.maxPoint().x - extents.minPoint().x;
  const double dy = extents.maxPoint().y - extents.minPoint().y;
  // From the centre of the first pixel to the centre of the last one.
  const double usableX = m_width - 1.0 - 2.0 * margin;
  // Pixel centres lie half a pixel inside the grid, so a height of 10 without margin leaves 9
  // units between the first and the last centre.
  const double usableY = m_height - 1.0 - 2.0 * margin;
  // Stays 1 when the extents are a single point, which then lands in the middle; a flat extent is
  // scaled by its other axis alone.
  double scale = 1.0;
  if (dx > 0.0 && dy > 0.0)
    scale = std::min(usableX / dx, usableY / dy);
  else if (dx > 0.0)
    scale = usableX / dx;
  else if (dy > 0.0)
    scale = usableY / dy;
  const double offsetX = margin + 0.5 + (usableX - dx * scale) / 2.0;
  const double offsetY = margin + 0.5 + (usableY - dy * scale) / 2.0;
  OdGeMatrix3d transform;
  transform(0, 0) = scale;
  transform(0, 3) = offsetX - extents.minPoint().x * scale;
  transform(1, 1) = -scale;
  // Model y grows upwards and rows grow downwards, hence the negative scale. With height 10, no
  // margin and y from 0 to 9, the scale is 1 and offsetY 0.5: y = 0 maps to 9.5, the centre of row
  // 9, and y = 9 to 0.5.
  transform(1, 3) = m_height - offsetY + extents.minPoint().y * scale;
  m_transform = transform;
}

OdGePoint3d OdTestRasterizer::toPixel(const OdGePoint3d& point) const {
  return m_transform * point;
}

void OdTestRasterizer::plot(int x, int y, OdUInt32 colour) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return;
  m_pixels[std::size_t(y) * m_width + x] = colour;
}

void OdTestRasterizer::drawPolyline(const std::vector<OdGePoint3d>& points, OdUInt32 colour) {
  if (points.size() == 1) {
    const OdGePoint3d pixelPoint = toPixel(points[0]);
    plot(int(std::floor(pixelPoint.x)), int(std::floor(pixelPoint.y)), colour);
    return;
  }
  // An empty list draws nothing, since i + 1 < 0 fails at once for the unsigned size.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const OdGePoint3d from = toPixel(points[i]);
    const OdGePoint3d to = toPixel(points[i + 1]);
    // Bresenham between the pixels that hold the two ends.
    int x0 = int(std::floor(from.x));
    int y0 = int(std::floor(from.y));
    const int x1 = int(std::floor(to.x));
    const int y1 = int(std::floor(to.y));
    const int dx = std::abs(x1 - x0);
    // Kept negative so that one error term serves both axes. From (0, 0) to (3, 1) dx is 3, dy is
    // -1 and the error starts at 2, which plots (0, 0), (1, 0), (2, 1) and (3, 1).
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      plot(x0, y0, colour);
      if (x0 == x1 && y0 == y1)
        break;
      // Taken once before both tests, so the y test does not see the change made by the x step and
      // a diagonal move is possible.
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += stepX;
      }
      if (twice <= dx) {
        error += dx;
        y0 += stepY;
      }
    }
  }
}

// Scans each row at the height of its pixel centres, collects where the closed outline crosses it
// and fills between pairs of crossings. Fewer than three points have no area and are drawn as a
// line or a dot.
void OdTestRasterizer::fillPolygon(const std::vector<OdGePoint3d>& points, OdUInt32 colour) {
  if (points.size() < 3)
    return drawPolyline(points, colour);
  std::vector<OdGePoint3d> corners;
  for (const OdGePoint3d& point : points)
    corners.push_back(toPixel(point));
  std::vector<double> crossings;
  for (int y = 0; y < m_height; ++y) {
    const double centreY = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const OdGePoint3d& a = corners[i];
      const OdGePoint3d& b = corners[(i + 1) % corners.size()];
      // Half-open in y, so a vertex on the scan line counts once.
      if ((a.y <= centreY) != (b.y <= centreY))
        crossings.push_back(a.x + (centreY - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Takes the pixels whose centres lie between the two crossings, ends included: 1.2 and 4.5
      // give pixels 1 to 4, while 2.6 and 3.4 give first 3 and last 2, so nothing is painted.
      const int first = int(std::ceil(crossings[i] - 0.5));
      const int last = int(std::floor(crossings[i + 1] - 0.5));
      for (int x = first; x <= last; ++x)
        plot(x, y, colour);
    }
  }
}

OdUInt32 OdTestRasterizer::colourOf(const OdGiSubEntityTraitsValues& traits) const {
  const OdCmPackedColor& colour = traits.m_color;
  if (colour.colorMethod() == OdCmPackedColor::kByColor)
    return screenWord(colour.color());
  const OdUInt16 index = colour.colorIndex();
  const OdUInt32* palette = odcmPaletteForBackground(m_background);
  return palette[index >= 1 && index <= 255 ? index : 7];
}

void OdTestRasterizer::draw(const std::vector<OdTestSimplifiedPrimitive>& primitives) {
  for (const OdTestSimplifiedPrimitive& primitive : primitives) {
    const OdUInt32 colour = colourOf(primitive.traits);
    if (primitive.kind == OdTestSimplifiedPrimitive::kPolyline)
      drawPolyline(primitive.points, colour);
    else
      fillPolygon(primitive.points, colour);
  }
}

std::vector<std::pair<int, int>> OdTestRasterizer::litPixels() const {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (isLit(x, y))
        lit.emplace_back(x, y);
  return lit;
}

double odTestPixelDistanceToSegment(int x, int y, const OdGePoint3d& start,
                                    const OdGePoint3d& end) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0.0 ? ((px - start.x) * dx + (py - start.y) * dy) / lengthSquared : 0;
  // Keeps the nearest point on the segment: for (0.5, 0.5) to (4.5, 0.5) and pixel (6, 0), t is
  // 1.5, becomes 1, and the distance is 2.
  t = std::clamp(t, 0.0, 1.0);
  const double cx = start.x + t * dx - px;
  const double cy = start.y + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}
