/*
 * Turns stroked figures into polygons that, filled together by the winding rule, cover the stroke.
 * strokeOutline sends an undashed figure to the Widener whole, or walks a DashState along its
 * segments and sends each dash as an open piece. The Widener emits a quadrilateral per segment
 * plus separate polygons for joins and round caps. These overlap freely, which works because add()
 * gives them all the same orientation; the alternate rule would punch holes where they overlap.
 */
#include "platform/gdi/internal/Stroker.h"

#include "platform/gdi/internal/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumdex::gdi {
namespace {

using Cap = StrokeStyle::Cap;
using Join = StrokeStyle::Join;

// Lengths and areas up to this count as zero, which keeps divisions by a segment's length away
// from zero.
constexpr double kTiny = 1e-9;

double cross(const PointD& a, const PointD& b) {
  return a.x * b.y - a.y * b.x;
}
double dot(const PointD& a, const PointD& b) {
  return a.x * b.x + a.y * b.y;
}
PointD plus(const PointD& a, const PointD& b) {
  return {a.x + b.x, a.y + b.y};
}
PointD minus(const PointD& a, const PointD& b) {
  return {a.x - b.x, a.y - b.y};
}
PointD times(const PointD& a, double s) {
  return {a.x * s, a.y * s};
}
// The left normal of a unit direction, half a pen wide.
PointD normal(const PointD& direction, double half) {
  return {-direction.y * half, direction.x * half};
}

// Both the style and the output list are held by reference, so they must outlive the object.
class Widener {
public:
  Widener(const StrokeStyle& style, std::vector<PointList>& out)
      : m_style(style), m_half(style.width / 2), m_out(out) {}

  // One piece of a stroke: caps at both ends when open, joins at its inner vertices (all of
  // them when closed). `direction` orients the caps of a piece on one point.
  void piece(PointList points, bool closed, PointD direction);

private:
  void add(PointList polygon);
  void circle(const PointD& centre);
  void join(const PointD& vertex, const PointD& in, const PointD& out);

  const StrokeStyle& m_style;
  double m_half;
  std::vector<PointList>& m_out;
};

// The sum is twice the signed area. Polygons with a negative one are reversed so that overlapping
// parts add up under the winding rule instead of cancelling; flat ones, and those whose area is
// NaN, are dropped.
void Widener::add(PointList polygon) {
  double area = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
    area += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  if (!(std::abs(area) > kTiny))
    return;
  if (area < 0)
    std::reverse(polygon.begin(), polygon.end());
  m_out.push_back(std::move(polygon));
}

void Widener::circle(const PointD& centre) {
  // Chords within a quarter pixel of the circle.
  int steps = 8;
  // A chord spanning 1/n of the circle strays from it by half * (1 - cos(pi / n)), solved here for
  // 0.25. A half width of 10 gives pi / acos(0.975) = 14.02, so 15 steps.
  if (m_half > 0.25)
    steps = std::clamp(static_cast<int>(std::ceil(std::numbers::pi / std::acos(1 - 0.25 / m_half))),
                       8, 1024);
  PointList polygon;
  polygon.reserve(static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    const double angle = 2 * std::numbers::pi * i / steps;
    polygon.push_back({centre.x + m_half * std::cos(angle), centre.y + m_half * std::sin(angle)});
  }
  add(std::move(polygon));
}

// Fills the wedge that two segment quadrilaterals leave open on the outside of a corner. `in` and
// `out` are unit directions, so their cross product is the sine of the turn.
void Widener::join(const PointD& vertex, const PointD& in, const PointD& out) {
  const double turn = cross(in, out);
  const bool straight = std::abs(turn) < kTiny;
  // Segments running straight on already meet without a gap.
  if (straight && dot(in, out) > 0)
    return;
  if (m_style.join == Join::Round) {
    circle(vertex);
    return;
  }
  // A reversal has no outer side: its bevel is flat.
  if (straight)
    return;
  // The outer side is the one the path turns away from.
  const double side = turn > 0 ? -1 : 1;
  const PointD first = times(normal(in, m_half), side);
  const PointD second = times(normal(out, m_half), side);
  if (m_style.join == Join::Miter) {
    const PointD middle = times(plus(first, second), 0.5);
    const double squared = dot(middle, middle);
    // The tip lies half * half / |middle| from the vertex, and this compares that distance with
    // miterLimit half widths without a root. For half 2 and a right-angle turn, middle is (1, -1)
    // and the tip (2, -2), a ratio of 1.41; a limit of 1.4 falls through to the bevel.
    if (squared > 0 && m_half * m_half <= m_style.miterLimit * m_style.miterLimit * squared) {
      const PointD tip = plus(vertex, times(middle, m_half * m_half / squared));
      add({vertex, plus(vertex, first), tip, plus(vertex, second)});
      return;
    }
  }
  add({vertex, plus(vertex, first), plus(vertex, second)});
}

// Repeated neighbouring points go first, as a segment without length has no direction. What
// shrinks to one point is drawn by its cap alone: a circle, a square turned along `direction`, or
// nothing for other caps.
void Widener::piece(PointList points, bool closed, PointD direction) {
  points.erase(std::unique(points.begin(), points.end(),
                           [](const PointD& a, const PointD& b) {
                             return std::abs(a.x - b.x) < kTiny && std::abs(a.y - b.y) < kTiny;
                           }),
               points.end());
  // A closed figure may repeat its start at the end; the closing segment is made by wrapping the
  // index, so the copy would only add one without length.
  if (closed && points.size() > 1 && std::abs(points.front().x - points.back().x) < kTiny &&
      std::abs(points.front().y - points.back().y) < kTiny)
    points.pop_back();
  if (points.empty())
    return;
  if (points.size() == 1) {
    const PointD& point = points.front();
    if (m_style.cap == Cap::Round) {
      circle(point);
    } else if (m_style.cap == Cap::Square) {
      const double length = std::hypot(direction.x, direction.y);
      const PointD along = length > kTiny ? times(direction, m_half / length) : PointD{m_half, 0.0};
      const PointD across{-along.y, along.x};
      add({plus(plus(point, along), across), plus(minus(point, along), across),
           minus(minus(point, along), across), minus(plus(point, along), across)});
    }
    return;
  }
  const std::size_t count = points.size();
  const std::size_t segments = closed ? count : count - 1;
  auto unit = [&](std::size_t i) {
    const PointD delta = minus(points[(i + 1) % count], points[i]);
    return times(delta, 1 / std::hypot(delta.x, delta.y));
  };
  for (std::size_t i = 0; i < segments; ++i) {
    const PointD along = unit(i);
    const PointD across = normal(along, m_half);
    PointD from = points[i];
    PointD to = points[(i + 1) % count];
    // Square caps need no polygon of their own: the first and last segments are lengthened by half
    // a width.
    if (!closed && m_style.cap == Cap::Square) {
      if (i == 0)
        from = minus(from, times(along, m_half));
      if (i + 1 == segments)
        to = plus(to, times(along, m_half));
    }
    add({plus(from, across), plus(to, across), minus(to, across), minus(from, across)});
    // The end of an open piece gets no join. When closed, the last segment joins the first, for
    // which both indices wrap to 0.
    if (i + 1 < segments || closed)
      join(points[(i + 1) % count], along, unit((i + 1) % segments));
  }
  if (!closed && m_style.cap == Cap::Round) {
    circle(points.front());
    circle(points.back());
  }
}

// The part [first, last] of the segment from `from` along `along` (unit) for `length` that lies
// in `box`; false when none does.
bool visiblePart(const PointD& from, const PointD& along, double length, const RECT& box,
                 double margin, double& first, double& last) {
  first = 0;
  last = length;
  // Cuts the range to where one coordinate lies within [low, high]. Starting at 0 with step 1 and
  // limits 10 and 30, a range of 0 to 100 becomes 10 to 30. A line parallel to the limits is
  // either wholly inside or wholly outside.
  auto narrow = [&](double start, double delta, double low, double high) {
    if (std::abs(delta) < kTiny)
      return start >= low && start <= high;
    double a = (low - start) / delta;
    double b = (high - start) / delta;
    if (a > b)
      std::swap(a, b);
    first = std::max(first, a);
    last = std::min(last, b);
    return first <= last;
  };
  return narrow(from.x, along.x, box.left - margin, box.right + margin) &&
         narrow(from.y, along.y, box.top - margin, box.bottom + margin);
}

// Where a dash pattern stands: the entry and the length left of it.
// Dashes made one by one along a visible stretch at most; beyond, the stretch is solid.
constexpr double kMaxDashes = 100000;

// Even entries are drawn and odd ones are gaps, so the pattern needs an even number of entries for
// this to hold when next() wraps round.
struct DashState {
  const std::vector<double>& dashes;
  double total = 0;
  std::size_t index = 0;
  double left = 0;
  bool on() const { return index % 2 == 0; }
  void next() {
    index = (index + 1) % dashes.size();
    left = dashes[index];
  }
  // Moves on by `distance` without stepping through the entries between.
  void skip(double distance) {
    // Works from the distance since the pattern's start. With dashes 10 and 5 and 4 left of the
    // first, the position is 6; skipping 20 gives 26 mod 15 = 11, which is 1 into the gap with 4
    // left. The total must be above zero.
    double position = dashes[index] - left;
    for (std::size_t i = 0; i < index; ++i)
      position += dashes[i];
    position = std::fmod(position + distance, total);
    index = 0;
    while (index + 1 < dashes.size() && position >= dashes[index]) {
      position -= dashes[index];
      ++index;
    }
    left = std::max(0.0, dashes[index] - position);
  }
};

} // namespace

// With `bounds`, dashes outside it are left out; a null pointer keeps them all. Undashed figures
// are widened whole either way.
std::vector<PointList> strokeOutline(const std::vector<Figure>& figures, const StrokeStyle& style,
                                     const RECT* bounds) {
  std::vector<PointList> out;
  // Written as a negation so that a NaN width also yields no outline.
  if (!(style.width > 0) || !std::isfinite(style.width))
    return out;
  Widener widener(style, out);
  std::vector<double> dashes = style.dashes;
  for (double& dash : dashes)
    dash = std::isfinite(dash) ? std::max(0.0, dash) : 0.0;
  if (dashes.size() % 2 == 1)
    dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  double total = 0;
  for (double dash : dashes)
    total += dash;
  for (const Figure& figure : figures) {
    PointList points;
    points.reserve(figure.points.size());
    for (const PointD& point : figure.points)
      if (std::isfinite(point.x) && std::isfinite(point.y))
        points.push_back(point);
    if (points.empty())
      continue;
    // Also taken for an empty pattern, so dashes[0] exists further down.
    if (!(total > kTiny)) {
      widener.piece(std::move(points), figure.closed, {1, 0});
      continue;
    }
    // Repeating the start lets the dashes run along the closing segment too. Dashes are open
    // pieces, so no join is made at the start point, even if the last dash ends there.
    if (figure.closed)
      points.push_back(points.front());
    // Each figure starts the pattern afresh; dashes off the surface are skipped, not made.
    DashState dash{dashes, total, 0, dashes[0]};
    // A miter tip reaches miterLimit half-widths from its vertex; caps reach less.
    const double margin = style.width * std::max(style.miterLimit, 1.5) / 2 + 2;
    PointList current;
    PointD along{1, 0};
    // `along` orients the cap of a dash without length. The clear puts the moved-from list into a
    // known state.
    auto flush = [&]() {
      widener.piece(std::move(current), false, along);
      current.clear();
    };
    if (dash.on())
      current.push_back(points.front());
    if (points.size() == 1 && dash.on())
      flush();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const PointD& from = points[i];
      const PointD delta = minus(points[i + 1], from);
      const double length = std::hypot(delta.x, delta.y);
      // `along` keeps the direction of the last real segment here.
      if (length < kTiny)
        continue;
      along = times(delta, 1 / length);
      auto at = [&](double t) { return plus(from, times(along, t)); };
      double first = 0;
      double last = length;
      const bool visible =
          !bounds || visiblePart(from, along, length, *bounds, margin, first, last);
      if (!visible) {
        // visiblePart may have changed both values before failing. Setting them to length makes
        // the code below skip the whole segment while the pattern still advances.
        first = last = length;
      }
      if (first > 0) {
        // The dash is cut where the path is still outside the widened bounds, so the extra cap
        // doesn't show.
        if (dash.on()) {
          current.push_back(from);
          flush();
        }
        dash.skip(first);
        if (dash.on())
          current.push_back(at(first));
      }
      double t = first;
      if (last - first > total * kMaxDashes) {
        // Too many dashes to make one by one: the stretch is drawn solid.
        if (!dash.on())
          current.push_back(at(first));
        // Advancing the pattern over the solid stretch keeps later dashes where they would have
        // been.
        dash.skip(last - first);
        if (!dash.on()) {
          current.push_back(at(last));
          flush();
        }
        t = last;
      }
      // With dashes 10 and 5 on a segment of 12, the dash ends at 10, the gap uses 2, and the next
      // segment begins with 3 of the gap left. A dash entry of 0 starts and ends at one point,
      // which piece() draws as a lone cap.
      while (t < last) {
        const double step = std::min(dash.left, last - t);
        t += step;
        dash.left -= step;
        if (dash.left > kTiny)
          continue;
        const bool wasOn = dash.on();
        if (wasOn) {
          current.push_back(at(t));
          flush();
        }
        dash.next();
        if (dash.on())
          current.push_back(at(t));
      }
      // The path leaves the visible part here: the open dash is cut, the rest only advances the
      // pattern, and a dash still on at the vertex starts anew there.
      if (last < length) {
        if (dash.on()) {
          current.push_back(at(last));
          flush();
        }
        dash.skip(length - last);
        if (dash.on())
          current.push_back(points[i + 1]);
      } else if (dash.on() && !current.empty()) {
        // The corner becomes an inner point of the running dash, so piece() makes a join there
        // instead of two caps.
        current.push_back(points[i + 1]);
      }
    }
    // A dash still running when the path ends is drawn up to that point.
    if (!current.empty())
      flush();
  }
  return out;
}

} // namespace lumdex::gdi
