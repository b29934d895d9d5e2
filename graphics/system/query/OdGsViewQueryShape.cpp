/*
 * Works out which shape a spatial index should be queried with so that it yields what a view can
 * show of given extents. The depth range left by the clip planes is first cut to that of the
 * extents; then a parallel view builds a box and a perspective view a frustum, each narrowed to an
 * optional area. Points in device pixels are converted to eye coordinates and take the same path.
 * The result refers to the caller's storage or to a fixed shape, so the storage must outlive it,
 * and the next query built in it overwrites it.
 */
#include "graphics/system/query/OdGsViewQueryShape.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGsDeviceRect.h"
#include "runtime/objects/OdError.h"
#include "spatialindex/OdSiShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kDepthTolerance = 1e-12;
const OdGeTol kContainsTolerance(1e-8, 1e-8);

// A depth interval along the eye vector; an open side is infinite.
struct Interval {
  // Infinite defaults let std::max and std::min combine intervals without a special case: the
  // larger of -infinity and 3 is 3.
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool boundedBelow() const { return std::isfinite(lo); }
  bool boundedAbove() const { return std::isfinite(hi); }
};

bool isEmptyOrReversed(const OdGeExtents3d& extents) {
  const OdGePoint3d& lo = extents.minPoint();
  const OdGePoint3d& hi = extents.maxPoint();
  // One reversed axis is enough. Equal bounds pass, so flat extents such as (2, 2, 0)-(4, 4, 0)
  // are still queried.
  return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z;
}

// One device pixel in eye units.
double pixelSize(const OdGsViewImpl& view) {
  OdGePoint2d density;
  view.getPixelDensity(view.target(), density, false);
  // The density is in pixels per unit: 10 gives a pixel of 0.1. A density of 0 gives 0, which
  // avoids the division and adds no margin.
  const double largest = std::max(std::fabs(density.x), std::fabs(density.y));
  return largest > 0.0 ? 1.0 / largest : 0.0;
}

// The 2D bounding box of the area; false without one.
bool areaBounds(OdUInt32 count, const OdGePoint2d* points, OdGePoint2d& lo, OdGePoint2d& hi) {
  // On false, lo and hi keep whatever they held.
  if (count == 0 || !points)
    return false;
  lo = hi = points[0];
  for (OdUInt32 i = 1; i < count; ++i) {
    lo.x = std::min(lo.x, points[i].x);
    lo.y = std::min(lo.y, points[i].y);
    hi.x = std::max(hi.x, points[i].x);
    hi.y = std::max(hi.y, points[i].y);
  }
  return true;
}

// Device to 2D eye coordinates (the perspective divide left out).
OdGeMatrix3d deviceToEye(const OdGsViewImpl& view) {
  OdGeMatrix3d eyeToScreen = view.eyeToScreenMatrix();
  if (view.isPerspective())
    eyeToScreen.entry[2][3] = 0.0;
  return eyeToScreen.inverse();
}

// Builds the visible box in eye coordinates, turns it into world coordinates and tests the extents
// against it. Extents wholly inside are returned as their own box, overlapping ones narrow the
// visible box, and others give NoSpace.
const OdSiShape& parallelShape(OdGsQueryShapeStorage& storage, const OdGsViewImpl& view,
                               const OdGeExtents3d& extents, double lo, double hi, OdUInt32 count,
                               const OdGePoint2d* points) {
  OdGePoint2d restricted[2];
  // This can supply an area even when the caller gave none, so a partial redraw also narrows a
  // query for the whole view.
  if (odgsClipAreaToUpdate(view, count, points, restricted)) {
    count = 2;
    points = restricted;
  }
  OdGePoint2d areaLo;
  OdGePoint2d areaHi;
  OdGePoint3d eyeLo;
  OdGePoint3d eyeHi;
  if (areaBounds(count, points, areaLo, areaHi)) {
    const double pixel = pixelSize(view);
    // The margin of one pixel keeps a single point from making an empty box: (0, 0) at ten pixels
    // to the unit spans -0.1 to 0.1.
    eyeLo.set(areaLo.x - pixel, areaLo.y - pixel, lo);
    eyeHi.set(areaHi.x + pixel, areaHi.y + pixel, hi);
  } else {
    const double halfWidth = view.fieldWidth() / 2.0;
    const double halfHeight = view.fieldHeight() / 2.0;
    eyeLo.set(-halfWidth, -halfHeight, lo);
    eyeHi.set(halfWidth, halfHeight, hi);
  }
  // Axis aligned in eye coordinates; the transform keeps it a box when the eye axes are the
  // world's.
  storage.box = OdSi::BBox(OdGeBoundBlock3d(eyeLo, eyeHi));
  storage.box.transformBy(view.eyeToWorldMatrix());
  if (storage.box.contains(extents, false, kContainsTolerance)) {
    storage.box = OdSi::BBox(OdGeBoundBlock3d(extents.minPoint(), extents.maxPoint()));
    return storage.box;
  }
  if (storage.box.intersects(extents, false, OdGeContext::tol)) {
    odgsNarrowBoxToExtents(extents, storage.box);
    return storage.box;
  }
  return OdSi::NoSpace::instance();
}

const OdSiShape& perspectiveShape(OdGsQueryShapeStorage& storage, const OdGsViewImpl& view,
                                  const OdGeExtents3d& extents, const Interval& common,
                                  OdUInt32 count, const OdGePoint2d* points) {
  const double focal = view.focalLength();
  const OdGeVector3d& eye = view.eyeVector();
  const OdGeVector3d up = view.upVector();
  const OdGePoint3d apex = view.target() + eye * focal;
  // The view direction crossed with up points to the right: (0, 0, -1) x (0, 1, 0) is (1, 0, 0).
  OdGeVector3d side = (-eye).crossProduct(up);
  OdGeStatus status = kGeStatusOk;
  side.normalize(OdGeContext::tol, status);

  OdGeVector3d axis = -eye;
  // The full vertical angle: a field 10 high at focal length 10 gives 2 * atan(0.5), about 53
  // degrees.
  double angle = 2.0 * std::atan(view.fieldHeight() / focal / 2.0);
  double aspect = view.viewportAspect();
  double offset = 0.0;
  OdGePoint2d areaLo;
  OdGePoint2d areaHi;
  if (areaBounds(count, points, areaLo, areaHi)) {
    const double pixel = pixelSize(view);
    double width = areaHi.x - areaLo.x;
    double height = areaHi.y - areaLo.y;
    // A single point has no width or height, which would make the angle 0 and the aspect 0 / 0;
    // one pixel replaces each.
    if (width < 1e-10)
      width = pixel;
    if (height < 1e-10)
      height = pixel;
    const double cx = (areaLo.x + areaHi.x) / 2.0;
    const double cy = (areaLo.y + areaHi.y) / 2.0;
    // The axis now runs through the middle of the area and may tilt, so the angle is taken with
    // the distance to that middle and not with the focal length.
    const OdGePoint3d centre = view.target() + side * cx + up * cy;
    axis = centre - apex;
    const double distance = axis.length();
    angle = 2.0 * std::atan(height / distance / 2.0);
    aspect = width / height;
    // The signs pick the corner farthest from the target. With centre (3, 2), size 2 x 2 and focal
    // length 12 it lies at (4, 3), 13 from the apex, so the offset is 1 and widens the depth range
    // at both ends.
    const OdGePoint3d corner = view.target() + side * (cx + (cx >= 0.0 ? 1 : -1) * width / 2.0) +
                               up * (cy + (cy >= 0.0 ? 1 : -1) * height / 2.0);
    offset = (corner - apex).length() - focal;
  }
  // Eye depth grows from the target towards the viewer, while the volume measures from the apex,
  // so the upper bound gives the near distance: at focal length 10, depths 0 to 1 become 9 to 10.
  storage.volume =
      OdSi::Volume(apex, axis, up, side, aspect, angle, true, false, common.boundedAbove(),
                   focal - common.hi - offset, common.boundedBelow(), focal - common.lo + offset);
  // When the frustum holds all the extents, testing against it would reject nothing, so the shape
  // for all space replaces it.
  if (storage.volume.contains(extents, false, kContainsTolerance))
    return OdSi::OverallSpace::instance();
  if (!storage.volume.intersects(extents, false, OdGeContext::tol))
    return OdSi::NoSpace::instance();
  return storage.volume;
}

} // namespace

const OdSiShape& odgsViewQueryShape(OdGsQueryShapeStorage& storage, const OdGsViewImpl& view,
                                    const OdGeExtents3d& extents, OdUInt32 count,
                                    const OdGePoint2d* points) {
  if (isEmptyOrReversed(extents))
    return OdSi::OverallSpace::instance();
  Interval clip;
  if (view.isFrontClipped())
    clip.hi = view.frontClip();
  if (view.isBackClipped())
    clip.lo = view.backClip();
  // A front clip behind the eye is pulled back to the apex, which lies at a depth equal to the
  // focal length.
  if (view.isPerspective() && clip.boundedAbove() && clip.hi > view.focalLength())
    clip.hi = view.focalLength();
  // Clip planes that meet or cross leave nothing: front -1 and back 1 fail 1 < -1. The negated
  // test also catches NaN.
  if (clip.boundedAbove() && clip.boundedBelow() && !(clip.lo < clip.hi - kDepthTolerance))
    return OdSi::NoSpace::instance();

  // A copy is transformed, because the later tests need the extents in world coordinates.
  OdGeExtents3d eyeExtents(extents);
  eyeExtents.transformBy(view.worldToEyeMatrix());
  Interval common;
  // The extents bound both sides, so finite extents give a finite range even in an unclipped view.
  common.lo = std::max(clip.lo, eyeExtents.minPoint().z);
  common.hi = std::min(clip.hi, eyeExtents.maxPoint().z);
  if (common.lo > common.hi + kDepthTolerance)
    return OdSi::NoSpace::instance();
  // Bounds that cross by no more than the tolerance collapse to one depth, so the builders get lo
  // <= hi. Flat extents are kept this way.
  if (common.lo > common.hi)
    common.lo = common.hi;
  if (!view.isPerspective())
    return parallelShape(storage, view, extents, common.lo, common.hi, count, points);
  return perspectiveShape(storage, view, extents, common, count, points);
}

const OdSiShape& odgsViewQueryShapeFromDevicePoints(OdGsQueryShapeStorage& storage,
                                                    const OdGsViewImpl& view,
                                                    const OdGeExtents3d& extents, OdUInt32 count,
                                                    const OdGsDevicePoint* points) {
  if (count == 0 || !points)
    return odgsViewQueryShape(storage, view, extents, 0, nullptr);
  const OdGeMatrix3d toEye = deviceToEye(view);
  std::vector<OdGePoint2d> area(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    // The order of the corners is free, since later steps take the bounds: pixel (20, 30) of a 100
    // x 100 view with a 10 x 10 field becomes (-3, 2).
    const OdGePoint3d eyePoint = toEye * OdGePoint3d(points[i].x, points[i].y, 0.0);
    area[i].set(eyePoint.x, eyePoint.y);
  }
  return odgsViewQueryShape(storage, view, extents, count, area.data());
}

void odgsNarrowBoxToExtents(const OdGeExtents3d& extents, OdSi::BBox& box) {
  if (box.isBox()) {
    OdGeExtents3d own(box.minPoint(), box.maxPoint());
    if (extents.contains(own))
      return;
    const OdGePoint3d lo(std::max(own.minPoint().x, extents.minPoint().x),
                         std::max(own.minPoint().y, extents.minPoint().y),
                         std::max(own.minPoint().z, extents.minPoint().z));
    const OdGePoint3d hi(std::min(own.maxPoint().x, extents.maxPoint().x),
                         std::min(own.maxPoint().y, extents.maxPoint().y),
                         std::min(own.maxPoint().z, extents.maxPoint().z));
    // Disjoint extents leave the box alone; equal bounds count as an overlap and give a flat box.
    if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)
      box = OdSi::BBox(OdGeBoundBlock3d(lo, hi));
    return;
  }
  if (box.contains(extents, false, OdGeContext::tol))
    return;
  OdGePoint3d origin;
  OdGeVector3d axes[3];
  box.get(origin, axes[0], axes[1], axes[2]);
  const OdGePoint3d& lo = extents.minPoint();
  const OdGePoint3d& hi = extents.maxPoint();
  // In flat extents the corners with bit 4 set repeat the other four.
  const int cornerCount = lo.z == hi.z ? 4 : 8;
  double from[3] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
  double to[3] = {-from[0], -from[1], -from[2]};
  for (int c = 0; c < cornerCount; ++c) {
    // The bits of c choose the bound on each axis: c = 5 takes hi.x, lo.y and hi.z.
    const OdGePoint3d corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
    const OdGeVector3d offset = corner - origin;
    for (int a = 0; a < 3; ++a) {
      const double squared = axes[a].lengthSqrd();
      // The position along the edge as a fraction, 0 at the origin and 1 at the far end: an offset
      // 5 along an edge of length 10 gives 50 / 100. An edge of almost no length gets 0 to avoid
      // the division.
      const double value = squared < 1e-10 ? 0.0 : offset.dotProduct(axes[a]) / squared;
      from[a] = std::min(from[a], value);
      to[a] = std::max(to[a], value);
    }
  }
  for (int a = 0; a < 3; ++a) {
    // Cutting to 0..1 keeps the result inside the box. For depths 5 to 6 against an edge of 0.5
    // the fractions are 10 and 12; 10 > 1 then means no overlap.
    from[a] = std::max(from[a], 0.0);
    to[a] = std::min(to[a], 1.0);
    if (from[a] > to[a])
      return;
  }
  const OdGePoint3d base = origin + axes[0] * from[0] + axes[1] * from[1] + axes[2] * from[2];
  // Built apart from the box, so that a throw leaves the caller's box whole.
  OdSi::BBox narrowed;
  try {
    narrowed.set(base, axes[0] * (to[0] - from[0]), axes[1] * (to[1] - from[1]),
                 axes[2] * (to[2] - from[2]));
  } catch (const OdError&) {
    return; // a flat intersection keeps the wider box
  }
  box = narrowed;
}

bool odgsClipAreaToUpdate(const OdGsViewImpl& view, OdUInt32 count, const OdGePoint2d* points,
                          OdGePoint2d result[2]) {
  const OdGsBaseVectorizeDevice* device = view.baseDevice();
  // A device or view redrawn whole restricts nothing; else the union of the device's invalid
  // regions within the view.
  if (!device || (device->flags() & OdGsBaseVectorizeDevice::kInvalid) ||
      (view.viewFlags() & OdGsViewImpl::kInvalid))
    return false;
  const auto regions = view.invalidRects();
  if (regions.isEmpty())
    return false;
  // Corners may come in either order, as in {0, 100, 100, 0}, so each rectangle is normalized
  // before it is combined or compared.
  OdGsDeviceRect due = regions[0].normalized();
  for (const OdGsDeviceRect& rect : regions)
    due = due.unionWith(rect.normalized());
  const OdGsDeviceRect own = view.viewportDcRect().normalized();
  const OdGsDeviceRect cut = own.intersectWith(due);
  // The whole view is due, even if other parts of the device are not.
  if (cut == own)
    return false;
  if (cut.isEmpty() || (count < 2 && count != 0) || (count >= 2 && !points))
    return false;
  const OdGeMatrix3d toEye = deviceToEye(view);
  const OdGePoint3d a = toEye * OdGePoint3d(cut.x0, cut.y0, 0.0);
  const OdGePoint3d b = toEye * OdGePoint3d(cut.x1, cut.y1, 0.0);
  // The conversion can swap the corners, so the bounds are sorted again: the upper-left quarter of
  // a 10 x 10 field becomes (-5, 0)-(0, 5).
  OdGePoint2d lo(std::min(a.x, b.x), std::min(a.y, b.y));
  OdGePoint2d hi(std::max(a.x, b.x), std::max(a.y, b.y));
  if (count >= 2) {
    OdGePoint2d areaLo;
    OdGePoint2d areaHi;
    areaBounds(count, points, areaLo, areaHi);
    lo.set(std::max(lo.x, areaLo.x), std::max(lo.y, areaLo.y));
    hi.set(std::min(hi.x, areaHi.x), std::min(hi.y, areaHi.y));
    // The strict comparison keeps an area that only touches the edge: x from 0 to 3 against -5 to
    // 0 leaves the line x = 0.
    if (lo.x > hi.x || lo.y > hi.y)
      return false;
  }
  // The result is written only on success; after false the caller goes on with its own area.
  result[0] = lo;
  result[1] = hi;
  return true;
}
