// Paths and the clip region.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/internal/Drawing.h"

#include <algorithm>
#include <cmath>

namespace {

using lumdex::ClipRegion;
using lumdex::DeviceContext;
using lumdex::DevicePath;
using lumdex::gdi::Canvas;
using lumdex::gdi::PointList;

// Clip regions are kept within this square (and the surface when it is larger).
constexpr LONG kClipReach = 1 << 15;

// Limits the regions built from paths and rectangles, so that huge coordinates cannot produce an
// unbounded number of rows. A surface 40000 wide extends the right edge from 32768 to 40000.
RECT clipBounds(const Canvas& canvas) {
  return RECT{-kClipReach, -kClipReach, std::max<LONG>(kClipReach, canvas.width()),
              std::max<LONG>(kClipReach, canvas.height())};
}

// Classifies a region by comparing its rows with its bounding box. It is simple only if each row
// inside the box is one run from edge to edge; an L shape has shorter runs in some rows and is
// therefore complex.
int kindOf(const ClipRegion& region) {
  if (region.empty())
    return NULLREGION;
  const RECT box = region.bounds();
  for (std::size_t i = 0; i < region.rows.size(); ++i) {
    const auto& runs = region.rows[i];
    const int y = region.top + static_cast<int>(i);
    // Rows above or below the bounding box are skipped, so blank rows at the ends do not make a
    // rectangle count as complex.
    const bool inBox = y >= box.top && y < box.bottom;
    if (inBox && (runs.size() != 1 || runs[0].left != box.left || runs[0].right != box.right))
      return COMPLEXREGION;
  }
  return SIMPLEREGION;
}

// Intersects the device context's clip region with `region` (or replaces it).
int applyClip(DeviceContext& context, ClipRegion region, bool intersect) {
  // Without a current clip there is nothing to intersect with, so the new region is taken as it
  // is. The namespace is spelled out because the parameter hides the function of the same name.
  if (intersect && context.clip)
    region = lumdex::gdi::intersect(*context.clip, region);
  const int kind = kindOf(region);
  // Installs a new immutable region instead of editing the old one; code still holding the former
  // pointer keeps seeing the former clip.
  context.clip = std::make_shared<const ClipRegion>(std::move(region));
  return kind;
}

// Keeps the points of each figure and drops its open or closed flag, which does not matter when
// the area becomes a region.
std::vector<PointList> pathPolygons(const DevicePath& path) {
  std::vector<PointList> polygons;
  for (lumdex::gdi::Figure& figure : lumdex::gdi::figuresOf(path.points, path.types))
    polygons.push_back(std::move(figure.points));
  return polygons;
}

// Fills and/or strokes the closed path and drops it.
BOOL usePath(HDC hdc, bool fill, bool stroke) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || context->path.state != DevicePath::State::Closed)
    return FALSE;
  // The path is used up from here on, even if no brush paints. The explicit reset is needed
  // because moving empties the vectors but leaves the state at Closed, and a second call would
  // then accept an empty path.
  const DevicePath path = std::move(context->path);
  context->path = DevicePath{};
  std::vector<lumdex::gdi::Figure> figures = lumdex::gdi::figuresOf(path.points, path.types);
  Canvas canvas(*context);
  lumdex::gdi::Paint paint;
  if (fill && lumdex::gdi::brushPaint(*context, paint)) {
    std::vector<PointList> polygons;
    // The points are copied, not moved, because the stroke below still needs the figures.
    for (const lumdex::gdi::Figure& figure : figures)
      polygons.push_back(figure.points);
    canvas.fillPolygons(polygons, context->polyFillMode == WINDING, paint);
    // A filled path's figures are closed.
    for (lumdex::gdi::Figure& figure : figures)
      figure.closed = true;
  }
  // Stroking comes after filling so that the outline lies on top of the interior. The style step
  // goes back to 0 first, so the dash pattern does not continue from an earlier line.
  if (stroke) {
    context->styleStep = 0;
    canvas.strokeFigures(figures, lumdex::gdi::selectedPen(*context));
  }
  return TRUE;
}

} // namespace

bool lumdex::gdi::fillPath(HDC hdc) {
  return usePath(hdc, true, false);
}

bool lumdex::gdi::strokePath(HDC hdc) {
  return usePath(hdc, false, true);
}

// Sets the close flag on the last recorded point, so at least one point must exist. The path stays
// open for further figures.
bool lumdex::gdi::closeFigure(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || context->path.state != DevicePath::State::Open || context->path.types.empty())
    return false;
  context->path.types.back() |= PT_CLOSEFIGURE;
  return true;
}

// Discards the path in any state, whether it is being recorded or already closed.
bool lumdex::gdi::abortPath(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return false;
  context->path = DevicePath{};
  return true;
}

BOOL BeginPath(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return FALSE;
  // Starts with empty lists, so a path that was recorded earlier but not used is dropped.
  context->path = DevicePath{DevicePath::State::Open, {}, {}};
  return TRUE;
}

// Moves an open path to the closed state, which filling, stroking and SelectClipPath require. A
// second call in a row fails because the path is no longer open.
BOOL EndPath(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || context->path.state != DevicePath::State::Open)
    return FALSE;
  context->path.state = DevicePath::State::Closed;
  return TRUE;
}

BOOL StrokeAndFillPath(HDC hdc) {
  return usePath(hdc, true, true);
}

BOOL FillPath(HDC hdc) {
  return usePath(hdc, true, false);
}

// Turns the closed path into the clip using the current polygon fill mode. Failed checks leave the
// path in place; once they pass, it is consumed as in usePath.
BOOL SelectClipPath(HDC hdc, int mode) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || context->path.state != DevicePath::State::Closed ||
      (mode != RGN_AND && mode != RGN_COPY))
    return FALSE;
  const DevicePath path = std::move(context->path);
  context->path = DevicePath{};
  const Canvas canvas(*context);
  applyClip(*context,
            lumdex::gdi::regionOf(pathPolygons(path), context->polyFillMode == WINDING,
                                  clipBounds(canvas)),
            mode == RGN_AND);
  return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return ERROR;
  const Canvas canvas(*context);
  // All four corners are converted separately, because a rotating or shearing world transform
  // turns the rectangle into a general quadrilateral that two corners could not describe.
  const std::vector<PointList> rect{{canvas.toDevice(left, top), canvas.toDevice(right, top),
                                     canvas.toDevice(right, bottom),
                                     canvas.toDevice(left, bottom)}};
  return applyClip(*context, lumdex::gdi::regionOf(rect, false, clipBounds(canvas)), true);
}

int SelectClipRgn(HDC hdc, HRGN region) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return ERROR;
  // A null region removes the clip altogether, which differs from selecting an empty region that
  // hides everything.
  if (!region) {
    context->clip.reset();
    return SIMPLEREGION;
  }
  const auto object =
      lumdex::findHandleAs<lumdex::RegionObject>(region, lumdex::HandleKind::Region);
  if (!object)
    return ERROR;
  // The box goes in without toDevice, so it is taken as device coordinates, unlike the rectangle
  // of IntersectClipRect. It replaces the old clip.
  return applyClip(*context, lumdex::gdi::regionOf(object->box), false);
}

int GetClipBox(HDC hdc, RECT* box) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !box)
    return ERROR;
  const Canvas canvas(*context);
  // Starts from the whole surface, so the answer never reaches beyond it, even where the clip
  // does.
  ClipRegion visible = lumdex::gdi::regionOf(RECT{0, 0, canvas.width(), canvas.height()});
  if (context->clip)
    visible = lumdex::gdi::intersect(visible, *context->clip);
  const RECT device = visible.bounds();
  // Back to logical coordinates through the inverse of the world transform and origin.
  const XFORM& t = context->transform;
  // Setting a transform requires a nonzero determinant, which is what allows the divisions below.
  // The products are formed in double to keep precision.
  const double determinant =
      static_cast<double>(t.eM11) * t.eM22 - static_cast<double>(t.eM12) * t.eM21;
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (const auto& [dx, dy] : {std::pair{device.left, device.top},
                               {device.right, device.top},
                               {device.right, device.bottom},
                               {device.left, device.bottom}}) {
    // Undoes the offsets before the matrix. With a scale of 2, eDx 10 and no window origin, device
    // x 30 gives px 20, and 20 * 2 / 4 yields logical x 10.
    const double px = dx + context->windowOrigin.x - t.eDx;
    const double py = dy + context->windowOrigin.y - t.eDy;
    const double x = (px * t.eM22 - py * t.eM21) / determinant;
    const double y = (py * t.eM11 - px * t.eM12) / determinant;
    // Rotation or mirroring can make any corner the leftmost or topmost one, so all four take part
    // in the minimum and maximum.
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  *box = RECT{static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
              static_cast<LONG>(std::lround(right)), static_cast<LONG>(std::lround(bottom))};
  return kindOf(visible);
}

// Returns -1 for a bad handle, 1 when a clip was stored and 0 when there is none, in which case
// the region is untouched. A complex clip is reduced to its bounding box.
int GetClipRgn(HDC hdc, HRGN region) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  const auto object =
      lumdex::findHandleAs<lumdex::RegionObject>(region, lumdex::HandleKind::Region);
  if (!context || !object)
    return -1;
  if (context->clip) {
    object->box = context->clip->bounds();
    return 1;
  }
  RECT box{};
  // With no clip selected, the paint target may still report a clip box of its own, and that
  // counts as a clip here.
  if (lumdex::gdi::PaintTarget* target = lumdex::gdi::paintTargetOf(*context);
      target && target->clipBox(box)) {
    object->box = box;
    return 1;
  }
  return 0;
}
