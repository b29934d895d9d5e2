/*
 * Translates colours to and from the raw pixel values of a DIB format, and turns polygons into
 * horizontal runs of covered pixels. A PixelFormat derives its masks and shifts once, and rawOf
 * and colorOf then work from them. scanPolygons walks a list of edges down the rows and hands each
 * run to its sink; regionOf collects these runs into a ClipRegion. intersect and insideClip count
 * on the runs of a row being sorted by x and not overlapping, which the left-to-right order of a
 * scan provides.
 */
#include "platform/gdi/internal/Raster.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace lumdex::gdi {
namespace {

// Coordinates beyond this are pulled in before scanning; far outside any device.
constexpr double kFarAway = 1.0e9;

// The clamp comes before the cast because converting a double outside the range of int is
// undefined; 1e9 still fits.
int ceilToInt(double value) {
  return static_cast<int>(std::clamp(std::ceil(value), -kFarAway, kFarAway));
}

// One polygon side, stored with y0 < y1. The way it ran originally survives in direction, +1 for
// down and -1 for up, which the winding rule sums.
struct Edge {
  double x0, y0, x1, y1;
  int direction;
};

} // namespace

// Goes channel by channel because an RGBQUAD starts with blue while a COLORREF keeps red in its
// low byte; rgbReserved is dropped.
COLORREF colorOfQuad(const RGBQUAD& quad) {
  return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

std::vector<COLORREF> colorsOf(const std::vector<RGBQUAD>& quads) {
  std::vector<COLORREF> colors(quads.size());
  std::transform(quads.begin(), quads.end(), colors.begin(), colorOfQuad);
  return colors;
}

PixelFormat::PixelFormat(const BitmapObject& bitmap)
    : PixelFormat(bitmap.bitsPerPixel, bitmap.compression, bitmap.masks.data(),
                  colorsOf(bitmap.colors)) {}

PixelFormat::PixelFormat(int bitsPerPixel, DWORD compression, const DWORD* masks,
                         std::vector<COLORREF> colors)
    : m_bitsPerPixel(bitsPerPixel), m_colors(std::move(colors)) {
  // Shifting by 32 would be undefined, so 32 bits have their own case; 4 bits give (1 << 4) - 1 =
  // 0x0F.
  m_rawMask = bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1;
  // Shift and width follow from the mask alone: 0x03E0 gives shift 5 and 5 bits. An empty mask
  // gets shift 0, since countr_zero would return 32, and its 0 bits make the conversions treat the
  // channel as 0.
  auto channel = [](std::uint32_t mask) {
    Channel result;
    result.mask = mask;
    result.shift = mask ? std::countr_zero(mask) : 0;
    result.bits = std::popcount(mask);
    return result;
  };
  if (bitsPerPixel == 16 || (bitsPerPixel == 32 && compression == BI_BITFIELDS)) {
    const bool fields = compression == BI_BITFIELDS && masks && (masks[0] | masks[1] | masks[2]);
    m_red = channel(fields ? masks[0] : 0x7C00);
    m_green = channel(fields ? masks[1] : 0x03E0);
    m_blue = channel(fields ? masks[2] : 0x001F);
    m_channels = true;
    m_rawMask = m_red.mask | m_green.mask | m_blue.mask;
  }
  // The top byte of a plain 32-bit pixel carries no colour, so it stays out of the mask.
  if (bitsPerPixel == 32 && !m_channels)
    m_rawMask = 0x00FFFFFF;
  // colorOf falls back to the first entry, so an indexed format must own at least one; an empty
  // table becomes a single black.
  if (indexed() && m_colors.empty())
    m_colors.push_back(0);
}

// Comparing masks is enough for a channel, as shift and bits are computed from the mask. The test
// is strict: bit fields that spell out the plain 32-bit layout still differ from it through
// m_channels.
bool PixelFormat::sameAs(const PixelFormat& other) const {
  auto sameChannel = [](const Channel& a, const Channel& b) { return a.mask == b.mask; };
  return m_bitsPerPixel == other.m_bitsPerPixel && m_channels == other.m_channels &&
         sameChannel(m_red, other.m_red) && sameChannel(m_green, other.m_green) &&
         sameChannel(m_blue, other.m_blue) && m_colors == other.m_colors;
}

// Though const, this updates the last-colour pair and the m_nearest table, so threads must not
// call it on one shared object at the same time. The initial m_lastColor of 0xFFFFFFFF can't
// match, because the colour is cut to 24 bits first.
std::uint32_t PixelFormat::rawOf(COLORREF color) const {
  color &= 0x00FFFFFF;
  if (color == m_lastColor)
    return m_lastRaw;
  std::uint32_t raw = 0;
  const int red = GetRValue(color);
  const int green = GetGValue(color);
  const int blue = GetBValue(color);
  if (indexed()) {
    if (m_nearest.empty())
      m_nearest.assign(1024, ~std::uint64_t{0});
    // The top ten bits of the 32-bit product choose one of 1024 slots. Colours that share a slot
    // overwrite each other, which costs a new search but never a wrong answer, since the whole
    // colour is compared.
    std::uint64_t& slot = m_nearest[(color * 2654435761u) >> 22 & 1023];
    if (slot >> 32 == color) {
      m_lastColor = color;
      m_lastRaw = static_cast<std::uint32_t>(slot);
      return m_lastRaw;
    }
    long best = LONG_MAX;
    // Entries beyond what the pixel's bits can index are ignored: a 4-bit format looks at 16 at
    // most.
    const std::size_t entries = std::min<std::size_t>(m_colors.size(), 1u << m_bitsPerPixel);
    for (std::size_t i = 0; i < entries && best != 0; ++i) {
      const COLORREF entry = m_colors[i];
      const long dr = red - GetRValue(entry);
      const long dg = green - GetGValue(entry);
      const long db = blue - GetBValue(entry);
      const long distance = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the first of equally near entries.
      if (distance < best) {
        best = distance;
        raw = static_cast<std::uint32_t>(i);
      }
    }
    slot = static_cast<std::uint64_t>(color) << 32 | raw;
  } else if (m_channels) {
    auto pack = [](const Channel& channel, int value) -> std::uint32_t {
      if (channel.bits == 0)
        return 0;
      // Narrow channels keep the high bits of the value: 200 in 5 bits is 200 >> 3 = 25.
      const std::uint32_t scaled = channel.bits >= 8
                                       ? static_cast<std::uint32_t>(value)
                                       : static_cast<std::uint32_t>(value) >> (8 - channel.bits);
      return (scaled << channel.shift) & channel.mask;
    };
    raw = pack(m_red, red) | pack(m_green, green) | pack(m_blue, blue);
  } else {
    raw = static_cast<std::uint32_t>(blue) | static_cast<std::uint32_t>(green) << 8 |
          static_cast<std::uint32_t>(red) << 16;
  }
  m_lastColor = color;
  m_lastRaw = raw;
  return raw;
}

// An index past the end of the colour table yields its first entry instead of reading outside it.
COLORREF PixelFormat::colorOf(std::uint32_t raw) const {
  if (indexed())
    return raw < m_colors.size() ? m_colors[raw] : m_colors.front();
  if (m_channels) {
    auto unpack = [raw](const Channel& channel) -> BYTE {
      if (channel.bits == 0)
        return 0;
      const std::uint32_t value = (raw & channel.mask) >> channel.shift;
      if (channel.bits >= 8)
        return static_cast<BYTE>(value >> (channel.bits - 8));
      // Scales to the full 0 to 255 with rounding, so the largest value becomes 255 exactly. With
      // 5 bits, 25 gives (25 * 255 + 15) / 31 = 206.
      const std::uint32_t top = (1u << channel.bits) - 1;
      return static_cast<BYTE>((value * 255 + top / 2) / top);
    };
    return RGB(unpack(m_red), unpack(m_green), unpack(m_blue));
  }
  return RGB(static_cast<BYTE>(raw >> 16), static_cast<BYTE>(raw >> 8), static_cast<BYTE>(raw));
}

namespace {

// The vectors of a scan, kept by each thread for its next scan; a scan within a scan's rows
// takes vectors of its own.
struct ScanScratch {
  std::vector<Edge> edges;
  // Points into edges, which therefore must not grow once rows are being scanned.
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  bool busy = false;
};

} // namespace

void scanPolygons(const std::vector<PointList>& polygons, bool winding, const RECT& bounds,
                  RowSink out) {
  thread_local ScanScratch kept;
  ScanScratch own;
  // A sink may itself start a scan on this thread; the outer scan still uses the kept vectors, so
  // the inner one works on its own.
  ScanScratch& scratch = kept.busy ? own : kept;
  scratch.busy = true;
  // Clears the flag on every way out, including the early returns and an exception thrown by the
  // sink.
  struct Release {
    ScanScratch& scratch;
    ~Release() { scratch.busy = false; }
  } release{scratch};
  std::vector<Edge>& edges = scratch.edges;
  edges.clear();
  double top = kFarAway;
  double bottom = -kFarAway;
  for (const PointList& polygon : polygons) {
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i) {
      PointD from = polygon[i];
      PointD to = polygon[(i + 1) % count];
      // One point that is not finite drops the whole call, before any row has been reported.
      if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
          !std::isfinite(to.y))
        return;
      for (PointD* point : {&from, &to}) {
        point->x = std::clamp(point->x, -kFarAway, kFarAway);
        point->y = std::clamp(point->y, -kFarAway, kFarAway);
      }
      // A horizontal side crosses no row's sample line, and its zero height would divide by zero
      // below.
      if (from.y == to.y)
        continue;
      const int direction = to.y > from.y ? 1 : -1;
      if (direction < 0)
        std::swap(from, to);
      edges.push_back({from.x, from.y, to.x, to.y, direction});
      top = std::min(top, from.y);
      bottom = std::max(bottom, to.y);
    }
  }
  if (edges.empty())
    return;
  // Row y samples y + 0.5: an edge from y0 to y1 crosses rows with y0 <= y + 0.5 < y1.
  const int firstRow = std::max<int>(bounds.top, ceilToInt(top - 0.5));
  // A bottom of 5.5 gives ceil(5.0) = 5, so row 4 is the last: row 5 samples at 5.5, which is
  // already outside.
  const int endRow = std::min<int>(bounds.bottom, ceilToInt(bottom - 0.5));
  // Sorted by upper end, the edges can be taken up with a single index that only moves forward.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*>& active = scratch.active;
  active.clear();
  std::vector<std::pair<double, int>>& crossings = scratch.crossings;
  std::size_t next = 0;
  for (int y = firstRow; y < endRow; ++y) {
    const double sample = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= sample)
      active.push_back(&edges[next++]);
    // Runs after the new edges are added, because when bounds cut off the top, some of them have
    // already ended above the first row.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [sample](const Edge* edge) { return edge->y1 <= sample; }),
                 active.end());
    crossings.clear();
    for (const Edge* edge : active) {
      if (edge->y0 > sample)
        continue;
      const double x =
          edge->x0 + (sample - edge->y0) * (edge->x1 - edge->x0) / (edge->y1 - edge->y0);
      crossings.emplace_back(x, edge->direction);
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    int inside = 0;
    // Each pair of neighbouring crossings bounds one span. The last crossing opens none, since
    // closed polygons bring the count back to zero there. Two nested squares of equal direction
    // count 1, 2, 1, 0 by winding, so the middle is filled; alternating gives 1, 0, 1, 0 and a
    // hole.
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      inside = winding ? inside + crossings[i].second : inside ^ 1;
      if (inside == 0)
        continue;
      // Pixel x is inside when its centre x + 0.5 lies in [from, to).
      const int left = std::max<int>(bounds.left, ceilToInt(crossings[i].first - 0.5));
      // Crossings at 1.5 and 3.5 give [1, 3): centre 1.5 is in, centre 3.5 is out. Shapes sharing
      // an edge thus neither overlap nor leave a gap.
      const int right = std::min<int>(bounds.right, ceilToInt(crossings[i + 1].first - 0.5));
      if (left < right)
        out(y, left, right);
    }
  }
}

// Rows without coverage between covered ones become empty entries, so that a row's index stays y -
// top. A scan that reports nothing leaves the region without rows.
ClipRegion regionOf(const std::vector<PointList>& polygons, bool winding, const RECT& bounds) {
  ClipRegion region;
  bool started = false;
  scanPolygons(polygons, winding, bounds, [&](int y, int left, int right) {
    if (!started) {
      region.top = y;
      started = true;
    }
    // Rows arrive top down.
    region.rows.resize(static_cast<std::size_t>(y - region.top + 1));
    auto& runs = region.rows.back();
    // Neighbouring spans of a winding scan can touch, as between counts 1 and 2, and are merged
    // into one run.
    if (!runs.empty() && runs.back().right >= left)
      runs.back().right = std::max(runs.back().right, right);
    else
      runs.push_back({left, right});
  });
  return region;
}

// An empty or inverted rectangle gives a region without rows, not an error.
ClipRegion regionOf(const RECT& rect) {
  ClipRegion region;
  if (rect.left >= rect.right || rect.top >= rect.bottom)
    return region;
  region.top = rect.top;
  region.rows.assign(static_cast<std::size_t>(rect.bottom - rect.top),
                     {Run{rect.left, rect.right}});
  return region;
}

// Only rows common to both regions are kept; if there are none, the result has no rows.
ClipRegion intersect(const ClipRegion& first, const ClipRegion& second) {
  ClipRegion result;
  const int top = std::max(first.top, second.top);
  const int bottom = std::min(first.top + static_cast<int>(first.rows.size()),
                              second.top + static_cast<int>(second.rows.size()));
  result.top = top;
  for (int y = top; y < bottom; ++y) {
    const auto& a = first.rows[static_cast<std::size_t>(y - first.top)];
    const auto& b = second.rows[static_cast<std::size_t>(y - second.top)];
    std::vector<Run> runs;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
      const int left = std::max(a[i].left, b[j].left);
      const int right = std::min(a[i].right, b[j].right);
      if (left < right)
        runs.push_back({left, right});
      // The run that ends first can't meet anything further right, so only that side advances. [0,
      // 9) against [2, 4) and [6, 12) gives [2, 4) and [6, 9).
      if (a[i].right < b[j].right)
        ++i;
      else
        ++j;
    }
    result.rows.push_back(std::move(runs));
  }
  return result;
}

// The old contents are cleared before any return, so a row outside the clip leaves runs empty.
// Without a clip y is not checked at all; keeping it on the surface is up to the caller.
void clipRow(const ClipRegion* clip, int y, int width, std::vector<Run>& runs) {
  runs.clear();
  if (!clip) {
    if (width > 0)
      runs.push_back({0, width});
    return;
  }
  if (y < clip->top || y >= clip->top + static_cast<int>(clip->rows.size()))
    return;
  for (const Run& run : clip->rows[static_cast<std::size_t>(y - clip->top)]) {
    const int left = std::max(run.left, 0);
    const int right = std::min(run.right, width);
    if (left < right)
      runs.push_back({left, right});
  }
}

void narrowRuns(std::vector<Run>& runs, int left, int right) {
  std::vector<Run> narrowed;
  for (const Run& run : runs) {
    const int from = std::max(run.left, left);
    const int to = std::min(run.right, right);
    if (from < to)
      narrowed.push_back({from, to});
  }
  runs.swap(narrowed);
}

// The search finds the first run starting right of x, so only the run before it can hold x. With
// [2, 5) and [8, 10), x = 6 is tested against [2, 5) and fails.
bool insideClip(const ClipRegion* clip, int x, int y) {
  if (!clip)
    return true;
  if (y < clip->top || y >= clip->top + static_cast<int>(clip->rows.size()))
    return false;
  const auto& runs = clip->rows[static_cast<std::size_t>(y - clip->top)];
  const auto found = std::upper_bound(runs.begin(), runs.end(), x,
                                      [](int value, const Run& run) { return value < run.left; });
  return found != runs.begin() && x < std::prev(found)->right;
}

} // namespace lumdex::gdi
