// Lines and areas, and the path they add to while one is recorded.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/internal/Drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using lumdex::DeviceContext;
using lumdex::DevicePath;
using lumdex::PointD;
using lumdex::gdi::Canvas;
using lumdex::gdi::Figure;
using lumdex::gdi::Paint;
using lumdex::gdi::PointList;

// Counts beyond this are refused: no caller draws more points in one call.
constexpr int kMostPoints = 1 << 24;

// While this holds, the line and shape calls that test it append to the context's path and paint
// nothing.
bool recording(const DeviceContext& context) {
  return context.path.state == DevicePath::State::Open;
}

// Points and types are parallel arrays, so both must grow together. Points are stored in device
// coordinates: a later change of the transform does not move what is already recorded.
void addToPath(DeviceContext& context, PointD point, BYTE type) {
  context.path.points.push_back(point);
  context.path.types.push_back(type);
}

// Closing is a flag on the last point, not a repeated first point. A closed triangle is stored as
// PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE.
void addFigureToPath(DeviceContext& context, const Canvas& canvas, const POINT* points, int count,
                     bool closed) {
  for (int i = 0; i < count; ++i) {
    BYTE type = i == 0 ? PT_MOVETO : PT_LINETO;
    if (closed && i == count - 1)
      type |= PT_CLOSEFIGURE;
    addToPath(context, canvas.toDevice(points[i].x, points[i].y), type);
  }
}

void devicePolygonInto(PointList& polygon, const Canvas& canvas, const POINT* points, int count) {
  // Clearing keeps the list's capacity, which is what makes reusing the thread's polygons
  // worthwhile.
  polygon.clear();
  polygon.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    polygon.push_back(canvas.toDevice(points[i].x, points[i].y));
}

PointList devicePolygon(const Canvas& canvas, const POINT* points, int count) {
  PointList polygon;
  devicePolygonInto(polygon, canvas, points, count);
  return polygon;
}

// The device polygons of one call: the thread's, kept from call to call (up to a size) so that
// most calls allocate nothing.
std::vector<PointList>& threadPolygons() {
  thread_local std::vector<PointList> polygons;
  return polygons;
}

void releaseLargePolygons(std::vector<PointList>& polygons) {
  constexpr std::size_t kKeptPoints = 1 << 12;
  // Swapping with an empty list gives the memory back, where clear would keep it. Lists with room
  // for up to 4096 points stay for the next call.
  for (PointList& polygon : polygons)
    if (polygon.capacity() > kKeptPoints)
      PointList().swap(polygon);
}

// The device context and its canvas for a drawing call (on the stack: a call allocates nothing
// for it).
struct Drawing {
  std::shared_ptr<DeviceContext> context;
  // Filled only when the handle was found. Being declared after `context`, it is also destroyed
  // before it.
  std::optional<Canvas> canvas;

  explicit Drawing(HDC hdc) : context(lumdex::deviceContextOf(hdc)) {
    if (context)
      canvas.emplace(*context);
  }
  // True means that both members can be dereferenced. It does not cover Canvas::valid, which
  // callers that set pixels test themselves.
  explicit operator bool() const { return context != nullptr; }
};

// The fill comes first so that the outline lies on top of it. A brush that yields no paint leaves
// just the outline.
void fillAndOutline(Drawing& drawing, const std::vector<PointList>& polygons) {
  Canvas& canvas = *drawing.canvas;
  Paint paint;
  if (lumdex::gdi::brushPaint(*drawing.context, paint))
    canvas.fillPolygons(polygons, drawing.context->polyFillMode == WINDING, paint);
  const auto& pen = lumdex::gdi::selectedPen(*drawing.context);
  // Reset before the PS_NULL exit, so that the step starts again even when no outline is drawn.
  drawing.context->styleStep = 0;
  if (pen.kind() == PS_NULL)
    return;
  canvas.strokeClosed(polygons, pen);
}

// The cubic curves of an elliptic arc from angle `from` through `sweep` (radians, either way), in
// logical coordinates: the start point, then three points per curve.
std::vector<PointD> arcCurves(double cx, double cy, double rx, double ry, double from,
                              double sweep) {
  // One curve covers at most a quarter turn: a full turn takes 4 and a sweep of 100 degrees takes
  // 2 of 50 each. The 1e-9 keeps a rounding error just above a whole number from adding a curve,
  // and the maximum gives a zero sweep one curve.
  const int segments =
      std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / segments;
  // The usual handle length for a circular arc, about 0.5523 for a quarter turn. A negative step
  // makes k negative too, so the handles follow the direction of the sweep.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double angle) {
    return PointD{cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
  };
  // The derivative of `at`, that is, the tangent direction scaled by the radii.
  auto slope = [&](double angle) { return PointD{-rx * std::sin(angle), ry * std::cos(angle)}; };
  std::vector<PointD> points{at(from)};
  for (int i = 0; i < segments; ++i) {
    const double a0 = from + i * step;
    const double a1 = a0 + step;
    const PointD p0 = at(a0);
    const PointD p1 = at(a1);
    const PointD d0 = slope(a0);
    const PointD d1 = slope(a1);
    // The handles leave the start along its tangent and reach the end against its tangent, so
    // neighbouring curves meet smoothly. A full turn gives 13 points: the start and 4 triples.
    points.push_back({p0.x + k * d0.x, p0.y + k * d0.y});
    points.push_back({p1.x - k * d1.x, p1.y - k * d1.y});
    points.push_back(p1);
  }
  return points;
}

// Logical curve points (a start, then triples) as a device figure or path figure.
void drawCurves(Drawing& drawing, const std::vector<PointD>& logical, bool closed, bool fill) {
  // `logical` must hold at least the start point, since front() is taken without a test.
  DeviceContext& context = *drawing.context;
  Canvas& canvas = *drawing.canvas;
  std::vector<PointD> device;
  for (const PointD& point : logical)
    device.push_back(canvas.toDevice(point.x, point.y));
  // A path keeps the curves as curves; flattening happens only when drawing directly. `fill` plays
  // no part here.
  if (recording(context)) {
    addToPath(context, device.front(), PT_MOVETO);
    for (std::size_t i = 1; i < device.size(); ++i) {
      BYTE type = PT_BEZIERTO;
      // Only the last point of the last curve closes the figure.
      if (closed && i + 1 == device.size())
        type |= PT_CLOSEFIGURE;
      addToPath(context, device[i], type);
    }
    return;
  }
  PointList points{device.front()};
  // Each curve starts from the last point already flattened, so the result is one continuous run
  // of points.
  for (std::size_t i = 1; i + 2 < device.size(); i += 3)
    lumdex::gdi::flattenBezier(points.back(), device[i], device[i + 1], device[i + 2], points);
  if (fill) {
    Paint paint;
    if (lumdex::gdi::brushPaint(context, paint))
      canvas.fillPolygons({points}, false, paint);
  }
  context.styleStep = 0;
  canvas.strokeFigures({{points, closed}}, lumdex::gdi::selectedPen(context));
}

// Counterclockwise as the device shows it: against the angle unless the transform mirrors.
bool deviceMirrors(const DeviceContext& context) {
  const XFORM& t = context.transform;
  // The determinant of the transform's 2x2 part, negative when it mirrors: eM11 = 1 and eM22 = -1
  // with no shear give -1. The products are taken in double to keep the precision of the float
  // inputs.
  return static_cast<double>(t.eM11) * t.eM22 - static_cast<double>(t.eM12) * t.eM21 < 0;
}

} // namespace

bool lumdex::gdi::drawEllipse(HDC hdc, int left, int top, int right, int bottom) {
  Drawing drawing(hdc);
  if (!drawing)
    return false;
  const double x0 = std::min(left, right);
  const double x1 = std::max(left, right);
  const double y0 = std::min(top, bottom);
  const double y1 = std::max(top, bottom);
  // An empty box counts as success and adds nothing, not even to an open path.
  if (x0 == x1 || y0 == y1)
    return true;
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  const double rx = (x1 - x0) / 2;
  const double ry = (y1 - y0) / 2;
  // The path gets one closed figure of the full ellipse, without the half-pixel inset used for the
  // outline below.
  if (recording(*drawing.context)) {
    drawCurves(drawing, arcCurves(cx, cy, rx, ry, 0, 2 * std::numbers::pi), true, false);
    return true;
  }
  // Filled to the rectangle's edges, outlined through the last pixels inside, as Rectangle.
  Paint paint;
  if (brushPaint(*drawing.context, paint)) {
    const std::vector<PointD> curves = arcCurves(cx, cy, rx, ry, 0, 2 * std::numbers::pi);
    Canvas& canvas = *drawing.canvas;
    auto device = [&canvas](const PointD& point) { return canvas.toDevice(point.x, point.y); };
    PointList points{device(curves.front())};
    // Flattened here and not by drawCurves because the fill and the outline follow different
    // ellipses.
    for (std::size_t i = 1; i + 2 < curves.size(); i += 3)
      flattenBezier(points.back(), device(curves[i]), device(curves[i + 1]), device(curves[i + 2]),
                    points);
    canvas.fillPolygons({points}, false, paint);
  }
  // Moving the centre and shrinking the radii by 0.5 pulls in the right and bottom edges only. For
  // 0 to 10, centre 5 and radius 5 become 4.5 and 4.5, so the outline spans 0 to 9. The maximum
  // stops a box less than one unit across the radius from getting a negative one.
  drawCurves(drawing,
             arcCurves(cx - 0.5, cy - 0.5, std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5), 0,
                       2 * std::numbers::pi),
             true, false);
  return true;
}

bool lumdex::gdi::drawArc(HDC hdc, int left, int top, int right, int bottom, POINT start,
                          POINT end) {
  Drawing drawing(hdc);
  if (!drawing)
    return false;
  const double cx = (left + right) / 2.0;
  const double cy = (top + bottom) / 2.0;
  // The absolute values allow the corners in either order.
  const double rx = std::abs(right - left) / 2.0;
  const double ry = std::abs(bottom - top) / 2.0;
  if (rx == 0 || ry == 0)
    return true;
  // Dividing by the radii maps the ellipse to a unit circle, so the angle is the parameter
  // arcCurves expects. With radii 20 and 10, an offset of (20, 10) gives 45 degrees, not the 26.6
  // seen on screen. `start` and `end` need not lie on the ellipse; only their direction counts.
  const double from = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
  double to = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
  // Counterclockwise on a y-down device runs against the angle.
  const bool increasing = deviceMirrors(*drawing.context);
  // The difference is moved into the wanted direction by a full turn when needed. From 0 to a
  // quarter turn without mirroring, +90 degrees becomes -270. Equal angles give a whole ellipse
  // either way.
  double sweep = to - from;
  if (increasing) {
    if (sweep <= 0)
      sweep += 2 * std::numbers::pi;
  } else if (sweep >= 0) {
    sweep -= 2 * std::numbers::pi;
  }
  drawCurves(drawing, arcCurves(cx, cy, rx, ry, from, sweep), false, false);
  return true;
}

bool lumdex::gdi::drawBeziers(HDC hdc, const POINT* points, int count, bool fromCurrent) {
  Drawing drawing(hdc);
  // Each curve takes three points, and without the current position one more is needed as the
  // start: 4 or 7 points are valid then, 3 or 6 with it. Zero is valid only with the current
  // position.
  if (!drawing || !points || count < 0 || count > kMostPoints ||
      (count - (fromCurrent ? 0 : 1)) % 3 != 0 || (!fromCurrent && count < 1))
    return false;
  DeviceContext& context = *drawing.context;
  std::vector<PointD> logical;
  if (fromCurrent)
    logical.push_back({static_cast<double>(context.currentPosition.x),
                       static_cast<double>(context.currentPosition.y)});
  for (int i = 0; i < count; ++i)
    logical.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
  // A path that already has points continues from its last one, so the current position at index 0
  // is skipped. Otherwise drawCurves opens a new figure with its own PT_MOVETO.
  if (fromCurrent && recording(context) && !context.path.types.empty()) {
    for (std::size_t i = 1; i < logical.size(); ++i)
      addToPath(context, drawing.canvas->toDevice(logical[i].x, logical[i].y), PT_BEZIERTO);
  } else if (logical.size() > 1) {
    drawCurves(drawing, logical, false, false);
  }
  // Only the form that starts at the current position moves it.
  if (fromCurrent && count > 0)
    context.currentPosition = points[count - 1];
  return true;
}

namespace {

// Lines from the current position through the points, moving it to the last one.
void linesFromCurrent(DeviceContext& context, Canvas& canvas, const POINT* points, int count) {
  // Saved before the position is overwritten, because the first segment still starts here.
  const POINT start = context.currentPosition;
  if (count > 0)
    context.currentPosition = points[count - 1];
  // Point -1 is the current position.
  const auto device = [&](int i) {
    const POINT& point = i < 0 ? start : points[i];
    return canvas.toDevice(point.x, point.y);
  };
  if (recording(context)) {
    // An empty path has nothing to draw from, so the current position becomes its first point.
    // Otherwise the lines go on from the path's last point.
    if (context.path.types.empty())
      addToPath(context, device(-1), PT_MOVETO);
    for (int i = 0; i < count; ++i)
      addToPath(context, device(i), PT_LINETO);
    return;
  }
  const auto& pen = lumdex::gdi::selectedPen(context);
  // No joins to make for a pen that walks pixels: each segment is drawn as LineTo draws it, the
  // pen looked at once.
  const std::optional<Canvas::LineWalk> walk = canvas.lineWalk(pen);
  // In plain coordinates the integer points go to walkLine as they are, without toDevice.
  if (walk && canvas.plainCoordinates()) {
    POINT from = start;
    for (int i = 0; i < count; ++i) {
      canvas.walkLine(from, points[i], *walk);
      from = points[i];
    }
    return;
  }
  // The pen still walks pixels but the points need the transform, or no walk could be prepared and
  // strokeLine looks at the pen for each segment.
  if (walk || canvas.walksPixels(pen)) {
    PointD from = device(-1);
    for (int i = 0; i < count; ++i) {
      const PointD to = device(i);
      if (walk)
        canvas.walkLine(from, to, *walk);
      else
        canvas.strokeLine(from, to, pen);
      // Carrying `to` over means each point is transformed once.
      from = to;
    }
    return;
  }
  // Other pens get the whole run as one open figure, so that the joins between segments can be
  // made. The extra place is for the current position.
  PointList figure;
  figure.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = -1; i < count; ++i)
    figure.push_back(device(i));
  canvas.strokeFigures({{std::move(figure), false}}, pen);
}

// MoveToEx's work on the device context.
void moveTo(DeviceContext& context, int x, int y) {
  context.currentPosition = {x, y};
  // LineTo and linesFromCurrent do not reset the step themselves, so a run of joined lines starts
  // it again only at a move.
  context.styleStep = 0;
  // A move in an open path starts a new figure there. The canvas is made just to transform this
  // one point.
  if (recording(context))
    addToPath(context, Canvas(context).toDevice(x, y), PT_MOVETO);
}

} // namespace

bool lumdex::gdi::drawLinesTo(HDC hdc, const POINT* points, int count) {
  Drawing drawing(hdc);
  if (!drawing || !points || count < 0 || count > kMostPoints)
    return false;
  // A count of zero succeeds and leaves the current position where it was.
  linesFromCurrent(*drawing.context, *drawing.canvas, points, count);
  return true;
}

bool lumdex::gdi::moveAndDrawLines(HDC hdc, const POINT* points, int count) {
  // The points are checked before anything changes, so a refused call does not move the current
  // position.
  if (!points || count < 1 || count > kMostPoints)
    return false;
  Drawing drawing(hdc);
  if (!drawing)
    return false;
  moveTo(*drawing.context, points[0].x, points[0].y);
  // The first point was used up by the move: 4 points make 3 segments.
  linesFromCurrent(*drawing.context, *drawing.canvas, points + 1, count - 1);
  return true;
}

// State a LineDrawer keeps between calls, so that many short draws on one handle skip the look-up,
// the canvas and the study of the pen. The parts depend on each other in order: a new device
// context discards the canvas, and a new canvas discards the walk.
struct lumdex::gdi::LineDrawer::Kept {
  HDC hdc = nullptr;
  // The device context found, while no device context was deleted since.
  std::shared_ptr<DeviceContext> context;
  // The removal count at the last look-up. A different count now means the handle may no longer
  // name the same device context.
  std::uint64_t removals = 0;
  // The canvas of the bitmap, and the selections it was made of (held, so that one made later
  // at the same address is not taken for them).
  std::optional<Canvas> canvas;
  std::shared_ptr<HandleObject> bitmap;
  std::shared_ptr<const lumdex::ClipRegion> clip;
  // The pen's walk on that canvas in plain coordinates, and what it was made of.
  std::optional<Canvas::LineWalk> walk;
  // Held for the same reason as the bitmap: a new pen at a freed pen's address would compare
  // equal.
  std::shared_ptr<HandleObject> pen;
  // The walk is made again when the background colour or mode changes, even if the pen is the
  // same.
  COLORREF backgroundColor = 0;
  int backgroundMode = 0;

  // Lets go of everything but the handle, the canvas before its device context.
  void forget() {
    walk.reset();
    pen.reset();
    canvas.reset();
    bitmap.reset();
    clip.reset();
    context.reset();
  }

  // The device context, looked up again after a device context was deleted, and its canvas,
  // made again when its bitmap or clip changed; null without one.
  DeviceContext* current() {
    // Read before the look-up: a removal after it makes the next call look again.
    const std::uint64_t now = handleRemovals(HandleKind::DeviceContext);
    // The count covers device contexts in general, so deleting an unrelated one also costs a new
    // look-up, but a stale context is not used.
    if (!context || now != removals) {
      // Everything derived from the old context goes before the new look-up; `hdc` stays, so a
      // failed look-up can be tried again by the next call.
      forget();
      context = deviceContextOf(hdc);
      removals = now;
      if (!context)
        return nullptr;
    }
    if (!canvas || context->bitmap != bitmap || context->clip != clip || !canvas->stillCurrent()) {
      // The walk was made for the canvas about to be replaced, so it must not outlive it.
      walk.reset();
      pen.reset();
      canvas.emplace(*context);
      bitmap = context->bitmap;
      clip = context->clip;
    }
    return context.get();
  }
};

lumdex::gdi::LineDrawer::LineDrawer() : m_kept(std::make_unique<Kept>()) {}

// Defined here because unique_ptr can delete Kept only where the type is complete.
lumdex::gdi::LineDrawer::~LineDrawer() = default;

// The handle is only stored; it is looked up by the next draw or plot, which fails if it names no
// device context. Setting the same handle again also drops what was kept.
void lumdex::gdi::LineDrawer::setDC(HDC hdc) {
  m_kept->forget();
  m_kept->hdc = hdc;
}

bool lumdex::gdi::LineDrawer::draw(const POINT* points, int count) {
  if (!points || count < 1 || count > kMostPoints)
    return false;
  Kept& kept = *m_kept;
  if (!kept.current())
    return false;
  DeviceContext& context = *kept.context;
  Canvas& canvas = *kept.canvas;
  // Done before either branch, so both start with the position, the step and any open path as
  // moveAndDrawLines would have them.
  moveTo(context, points[0].x, points[0].y);
  // linesFromCurrent's walk of pixels in plain coordinates, with the walk kept.
  if (!recording(context) && canvas.plainCoordinates()) {
    // Each of these inputs shaped the kept walk, so a change in one of them calls for a new walk.
    if (!kept.walk || context.pen != kept.pen || context.backgroundColor != kept.backgroundColor ||
        context.backgroundMode != kept.backgroundMode) {
      kept.walk = canvas.lineWalk(selectedPen(context));
      kept.pen = context.pen;
      kept.backgroundColor = context.backgroundColor;
      kept.backgroundMode = context.backgroundMode;
    }
    if (kept.walk) {
      // linesFromCurrent is bypassed here, so the current position has to be moved to the last
      // point by hand.
      context.currentPosition = points[count - 1];
      canvas.walkPolyline(points, count, *kept.walk);
      return true;
    }
  }
  // Open paths, transformed coordinates and pens without a walk take the general route.
  linesFromCurrent(context, canvas, points + 1, count - 1);
  return true;
}

bool lumdex::gdi::LineDrawer::plot(int x, int y, COLORREF color) {
  Kept& kept = *m_kept;
  // An open path is not consulted: the pixel is set on the canvas at once, as in SetPixel.
  if (!kept.current() || !kept.canvas->valid())
    return false;
  const POINT pixel = kept.canvas->toDevicePixel(x, y);
  kept.canvas->setPixel(pixel.x, pixel.y, color);
  return true;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return FALSE;
  // Reported before moveTo overwrites it.
  if (previous)
    *previous = context->currentPosition;
  moveTo(*context, x, y);
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Drawing drawing(hdc);
  if (!drawing)
    return FALSE;
  DeviceContext& context = *drawing.context;
  Canvas& canvas = *drawing.canvas;
  // Kept aside because the position moves to the end point before the line is drawn.
  const POINT from = context.currentPosition;
  context.currentPosition = {x, y};
  if (recording(context)) {
    if (context.path.types.empty())
      addToPath(context, canvas.toDevice(from.x, from.y), PT_MOVETO);
    addToPath(context, canvas.toDevice(x, y), PT_LINETO);
    return TRUE;
  }
  canvas.strokeLine(canvas.toDevice(from.x, from.y), canvas.toDevice(x, y),
                    lumdex::gdi::selectedPen(context));
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  // Checked while still unsigned, since a large count would turn negative in the cast to int.
  return count <= DWORD(kMostPoints) && lumdex::gdi::drawLinesTo(hdc, points, int(count)) ? TRUE
                                                                                          : FALSE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Drawing drawing(hdc);
  if (!drawing || !drawing.canvas->valid())
    return static_cast<COLORREF>(-1);
  const POINT pixel = drawing.canvas->toDevicePixel(x, y);
  drawing.canvas->setPixel(pixel.x, pixel.y, color);
  // Without a bitmap there is no pixel format to convert through, so the colour comes back as
  // given, less its top byte.
  if (!drawing.canvas->raster())
    return color & 0x00FFFFFF;
  const lumdex::gdi::PixelFormat& format = drawing.canvas->format();
  // Converting to the raw value and back returns the colour the bitmap can hold, which may differ
  // from the one asked for.
  return format.colorOf(format.rawOf(color));
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Drawing drawing(hdc);
  if (!drawing || !points || count < 2 || count > kMostPoints)
    return FALSE;
  if (recording(*drawing.context)) {
    addFigureToPath(*drawing.context, *drawing.canvas, points, count, false);
    return TRUE;
  }
  drawing.context->styleStep = 0;
  drawing.canvas->strokeFigures({{devicePolygon(*drawing.canvas, points, count), false}},
                                lumdex::gdi::selectedPen(*drawing.context));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  // Wrapped as a list of one, so that both calls share the same checks, path handling and filling.
  const INT counts[] = {count};
  return PolyPolygon(hdc, points, counts, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  Drawing drawing(hdc);
  if (!drawing || !points || !counts || polygons < 1 || polygons > kMostPoints)
    return FALSE;
  // The sum is tested after each addition, so it stays at or below twice kMostPoints and cannot
  // overflow. All counts are checked before drawing, so a bad one halfway leaves nothing half
  // done.
  long total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2 || counts[i] > kMostPoints)
      return FALSE;
    total += counts[i];
    if (total > kMostPoints)
      return FALSE;
  }
  if (recording(*drawing.context)) {
    const POINT* next = points;
    for (int i = 0; i < polygons; ++i) {
      addFigureToPath(*drawing.context, *drawing.canvas, next, counts[i], true);
      next += counts[i];
    }
    return TRUE;
  }
  std::vector<PointList>& shapes = threadPolygons();
  // The size must match exactly, since fillAndOutline draws every list in the vector and leftovers
  // from an earlier call would show. Lists that remain keep their memory.
  shapes.resize(static_cast<std::size_t>(polygons));
  const POINT* next = points;
  for (int i = 0; i < polygons; ++i) {
    devicePolygonInto(shapes[static_cast<std::size_t>(i)], *drawing.canvas, next, counts[i]);
    next += counts[i];
  }
  // All polygons go together, so the fill mode applies to them as one area and not to each alone.
  fillAndOutline(drawing, shapes);
  releaseLargePolygons(shapes);
  return TRUE;
}

BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count) {
  Drawing drawing(hdc);
  if (!drawing || !points || !types || count < 0 || count > kMostPoints)
    return FALSE;
  // Every type must be known and every curve must have its three points.
  for (int i = 0; i < count; ++i) {
    const BYTE type = types[i] & ~PT_CLOSEFIGURE;
    if (type == PT_BEZIERTO) {
      // A curve is three PT_BEZIERTO in a row. With only two left at the end, i + 2 reaches count
      // and the call fails before the current position has changed.
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return FALSE;
      // Two skipped here and one by the loop pass the whole curve.
      i += 2;
    } else if (type != PT_MOVETO && type != PT_LINETO) {
      return FALSE;
    }
  }
  DeviceContext& context = *drawing.context;
  Canvas& canvas = *drawing.canvas;
  // The current position goes first as a move, so that a list opening with a line or curve has a
  // start.
  std::vector<PointD> devicePoints{
      canvas.toDevice(context.currentPosition.x, context.currentPosition.y)};
  std::vector<BYTE> deviceTypes{PT_MOVETO};
  POINT figureStart = context.currentPosition;
  for (int i = 0; i < count; ++i) {
    devicePoints.push_back(canvas.toDevice(points[i].x, points[i].y));
    deviceTypes.push_back(types[i]);
    if ((types[i] & ~PT_CLOSEFIGURE) == PT_MOVETO)
      figureStart = points[i];
    // Closing a figure returns the position to its start: a move to (0, 0), a line to (10, 0) and
    // a closing line to (10, 10) leave it at (0, 0).
    context.currentPosition = (types[i] & PT_CLOSEFIGURE) ? figureStart : points[i];
  }
  if (recording(context)) {
    // A path that already has points goes on from its last one, so the added first move is left
    // out.
    const bool continuing = !context.path.types.empty();
    for (std::size_t i = continuing ? 1 : 0; i < devicePoints.size(); ++i)
      addToPath(context, devicePoints[i], deviceTypes[i]);
    return TRUE;
  }
  canvas.strokeFigures(lumdex::gdi::figuresOf(devicePoints, deviceTypes),
                       lumdex::gdi::selectedPen(context));
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Drawing drawing(hdc);
  if (!drawing)
    return FALSE;
  const int x0 = std::min(left, right);
  const int x1 = std::max(left, right);
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(top, bottom);
  Canvas& canvas = *drawing.canvas;
  if (recording(*drawing.context)) {
    // The path gets the full rectangle, without the one-unit inset of the drawn outline, and this
    // happens before the test for an empty one.
    const POINT corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    addFigureToPath(*drawing.context, canvas, corners, 4, true);
    return TRUE;
  }
  if (x0 == x1 || y0 == y1)
    return TRUE;
  Paint paint;
  if (lumdex::gdi::brushPaint(*drawing.context, paint))
    canvas.fillPolygons({{canvas.toDevice(x0, y0), canvas.toDevice(x1, y0), canvas.toDevice(x1, y1),
                          canvas.toDevice(x0, y1)}},
                        false, paint);
  // The outline runs through the last pixels inside: the right and bottom edges stay out.
  drawing.context->styleStep = 0;
  // For a rectangle from 0 to 10 the outline runs from 0 to 9, on the last units the fill covers.
  canvas.strokeFigures({{{canvas.toDevice(x0, y0), canvas.toDevice(x1 - 1, y0),
                          canvas.toDevice(x1 - 1, y1 - 1), canvas.toDevice(x0, y1 - 1)},
                         true}},
                       lumdex::gdi::selectedPen(*drawing.context));
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Drawing drawing(hdc);
  const auto object = lumdex::findHandleAs<lumdex::BrushObject>(brush, lumdex::HandleKind::Brush);
  if (!drawing || !rect || !object)
    return 0;
  Paint paint;
  // The brush passed in is used, not the selected one, and no outline is drawn. A brush that
  // yields no paint still counts as success. An open path is not added to.
  if (lumdex::gdi::paintOfBrush(*object, *drawing.context, paint)) {
    Canvas& canvas = *drawing.canvas;
    canvas.fillPolygons(
        {{canvas.toDevice(rect->left, rect->top), canvas.toDevice(rect->right, rect->top),
          canvas.toDevice(rect->right, rect->bottom), canvas.toDevice(rect->left, rect->bottom)}},
        false, paint);
  }
  return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Drawing drawing(hdc);
  if (!drawing)
    return FALSE;
  Paint paint;
  if (!lumdex::gdi::brushPaint(*drawing.context, paint)) {
    // A hollow brush paints nothing where the operation needs the pattern.
    paint.opaque = false;
    paint.bits.fill(0);
  }
  const POINT from = drawing.canvas->toDevicePixel(x, y);
  const POINT to = drawing.canvas->toDevicePixel(static_cast<double>(x) + width,
                                                 static_cast<double>(y) + height);
  // The corners go on as mapped, so a negative size or a mirroring transform can put left beyond
  // right or top beyond bottom.
  drawing.canvas->ropRect(RECT{from.x, from.y, to.x, to.y}, rop, paint);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect)
    return FALSE;
  // DSTINVERT uses only the destination, so the selected brush has no effect, and a second call on
  // the same rectangle restores the pixels.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                DSTINVERT);
}
