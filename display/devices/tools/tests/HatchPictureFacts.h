#pragma once
// Pixel facts of hatch pictures, shared by the render tool's and the viewer's tests: the loops of
// a DXF file's first HATCH record read from its groups by the test itself (line edges, arc edges
// as 64-step polylines), the even-odd place of a point among loops with its distance to them, and
// the count of pixels inside and outside loops that do not have the colour they should.

#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hatch_picture {

using Polygon = std::vector<OdGePoint2d>;

// The loops of the first HATCH record of the DXF file in its plane (edge loops of lines and
// arcs); std::runtime_error for a file without one or with other edges.
inline std::vector<Polygon> dxfHatchLoops(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::pair<int, std::string>> groups;
  std::string code;
  std::string value;
  const auto trimmed = [](std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  };
  while (std::getline(file, code) && std::getline(file, value))
    groups.emplace_back(std::stoi(trimmed(code)), trimmed(value));

  std::size_t at = 0;
  const auto seek = [&](int wanted, const char* text = nullptr) -> const std::string& {
    for (; at < groups.size(); ++at)
      if (groups[at].first == wanted && (!text || groups[at].second == text))
        return groups[at++].second;
    throw std::runtime_error("no group " + std::to_string(wanted));
  };
  const auto number = [&](int wanted) { return std::stod(seek(wanted)); };
  seek(0, "HATCH");
  seek(100, "AcDbHatch");
  std::vector<Polygon> loops(std::size_t(number(91)));
  for (Polygon& loop : loops) {
    if (int(number(92)) & 2)
      throw std::runtime_error("polyline loop");
    const int edges = int(number(93));
    for (int e = 0; e < edges; ++e) {
      const int type = int(number(72));
      if (type == 1) {
        const double x0 = number(10), y0 = number(20), x1 = number(11), y1 = number(21);
        loop.emplace_back(x0, y0);
        loop.emplace_back(x1, y1);
      } else if (type == 2) {
        const double x = number(10), y = number(20), radius = number(40);
        double start = number(50), end = number(51);
        // A clockwise arc keeps the angles of its mirror image.
        if (int(number(73)) == 0) {
          start = -start;
          end = -end;
          while (end > start)
            end -= 360.0;
        } else {
          while (end < start)
            end += 360.0;
        }
        for (int s = 0; s <= 64; ++s) {
          const double angle = (start + (end - start) * s / 64.0) * std::numbers::pi / 180.0;
          loop.emplace_back(x + radius * std::cos(angle), y + radius * std::sin(angle));
        }
      } else {
        throw std::runtime_error("edge type " + std::to_string(type));
      }
    }
  }
  return loops;
}

// The loops mapped from the plane z = 0 to device pixels.
inline std::vector<Polygon> toDevice(const std::vector<Polygon>& loops,
                                     const OdGeMatrix3d& worldToDevice) {
  std::vector<Polygon> mapped;
  for (const Polygon& loop : loops) {
    Polygon points;
    for (const OdGePoint2d& point : loop) {
      const OdGePoint3d device = worldToDevice * OdGePoint3d(point.x, point.y, 0.0);
      points.emplace_back(device.x, device.y);
    }
    mapped.push_back(points);
  }
  return mapped;
}

// Even-odd inside test and the distance to the nearest loop edge.
struct Place {
  bool inside = false;
  double distance = 1e300;
};
inline Place placeOf(const std::vector<Polygon>& loops, double x, double y) {
  Place place;
  for (const Polygon& loop : loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const OdGePoint2d& a = loop[i];
      const OdGePoint2d& b = loop[(i + 1) % loop.size()];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
        place.inside = !place.inside;
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      const double t =
          length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
      place.distance = std::min(place.distance, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
  }
  return place;
}

struct Counts {
  int inside = 0;
  int outside = 0;
  int wrongInside = 0;
  int wrongOutside = 0;
};
// Pixels at least `margin` from every loop (the device puts pixel centres at whole coordinates):
// those inside, by even-odd crossings along their row, should have the fill colour, those outside
// the black background.
inline Counts checkFill(const ExRenderedImage& image, const std::vector<Polygon>& loops,
                        OdUInt32 fill, double margin) {
  const long width = long(image.width);
  const long height = long(image.height);
  // The pixels nearer than the margin to an edge, found edge by edge.
  std::vector<char> near(std::size_t(width * height), 0);
  for (const Polygon& loop : loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const OdGePoint2d& a = loop[i];
      const OdGePoint2d& b = loop[(i + 1) % loop.size()];
      const long x0 = std::max(0L, long(std::floor(std::min(a.x, b.x) - margin)));
      const long x1 = std::min(width - 1, long(std::ceil(std::max(a.x, b.x) + margin)));
      const long y0 = std::max(0L, long(std::floor(std::min(a.y, b.y) - margin)));
      const long y1 = std::min(height - 1, long(std::ceil(std::max(a.y, b.y) + margin)));
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) {
          const double t =
              length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
          if (std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)) < margin)
            near[std::size_t(y * width + x)] = 1;
        }
    }
  }
  Counts counts;
  for (long y = 0; y < height; ++y) {
    std::vector<double> crossings;
    for (const Polygon& loop : loops)
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const OdGePoint2d& a = loop[i];
        const OdGePoint2d& b = loop[(i + 1) % loop.size()];
        if ((a.y > double(y)) != (b.y > double(y)))
          crossings.push_back(a.x + (double(y) - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    std::sort(crossings.begin(), crossings.end());
    std::size_t passed = 0;
    for (long x = 0; x < width; ++x) {
      while (passed < crossings.size() && crossings[passed] < double(x))
        ++passed;
      if (near[std::size_t(y * width + x)])
        continue;
      const OdUInt32 pixel = image.pixel(OdUInt32(x), OdUInt32(y));
      if (passed % 2 == 1) {
        ++counts.inside;
        counts.wrongInside += pixel != fill;
      } else {
        ++counts.outside;
        counts.wrongOutside += pixel != 0;
      }
    }
  }
  return counts;
}

// The pixels that are not the black background.
inline int litPixels(const ExRenderedImage& image) {
  int lit = 0;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      lit += image.pixel(x, y) != 0;
  return lit;
}

} // namespace hatch_picture
