/*
 * Turns an eye point, directions and angles or ratios into up to six planes and tests boxes
 * against them. The constructor fills the plane slots and their enabled flags, and the tests,
 * clone and transformBy then work on those slots alone. A point is inside when its signed distance
 * to each plane in use is not negative, so a single well-chosen corner per plane decides for a
 * whole box.
 */
#include "spatialindex/OdSiVolume.h"

#include "geometry/values/OdGeExtents3d.h"

#include <cmath>

namespace OdSi {

namespace {

constexpr double kDegenerate = 1e-100;

// The corner of the box farthest along the normal (against it when `along` is false).
OdGePoint3d farCorner(const OdGeExtents3d& box, const OdGeVector3d& normal, bool along) {
  const OdGePoint3d& lo = box.minPoint();
  const OdGePoint3d& hi = box.maxPoint();
  const auto pick = [along](double n, double low, double high) {
    // For the normal (1, -1, 0) and `along` true this picks high x and low y; a zero component
    // adds nothing to the distance, so either end will do.
    return (n > 0.0) == along ? high : low;
  };
  return OdGePoint3d(pick(normal.x, lo.x, hi.x), pick(normal.y, lo.y, hi.y),
                     pick(normal.z, lo.z, hi.z));
}

double signedDistance(const Volume::Plane& plane, const OdGePoint3d& p) {
  return plane.d + plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z;
}

OdGeVector3d unit(const OdGeVector3d& v) {
  OdGeVector3d result(v);
  OdGeStatus status = kGeStatusOk;
  result.normalize(OdGeContext::tol, status);
  return result;
}

} // namespace

bool Volume::planeThrough(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2,
                          Plane& plane) {
  OdGeVector3d e1 = p1 - p0;
  OdGeVector3d e2 = p2 - p0;
  const OdGeTol degenerate(kDegenerate);
  if (e1.isZeroLength(degenerate) || e2.isZeroLength(degenerate))
    return false;
  OdGeStatus status = kGeStatusOk;
  // With unit edges the length of the cross product is the sine of their angle, so the check for
  // parallel edges does not depend on how long they are.
  e1.normalize(degenerate, status);
  e2.normalize(degenerate, status);
  OdGeVector3d normal = e1.crossProduct(e2);
  normal.normalize(OdGeContext::tol, status);
  if (status != kGeStatusOk) // parallel edges span no plane
    return false;
  plane.point = p0;
  plane.normal = normal;
  // Makes signedDistance zero at p0 and positive on the side the normal points to.
  plane.d = -(normal.x * p0.x + normal.y * p0.y + normal.z * p0.z);
  return true;
}

Volume::Volume(const OdGePoint3d& apex, const OdGeVector3d& direction, const OdGeVector3d& up,
               const OdGeVector3d& side, double a, double b, bool widthFromHeight,
               bool heightFromWidth, bool frontEnabled, double front, bool backEnabled,
               double back) {
  const double k = front > 1.0 ? front : 1.0;
  double width = 1.0;
  double height = 1.0;
  if (!widthFromHeight)
    width = 2.0 * k * std::tan(a / 2.0);
  if (!heightFromWidth)
    height = 2.0 * k * std::tan(b / 2.0);
  // A ratio needs the other dimension, so this follows the angle cases: a = 2 with height 1 gives
  // width 2.
  if (widthFromHeight)
    width = a * height;
  if (heightFromWidth)
    height = width / b;

  const OdGeVector3d dir = unit(direction);
  const OdGeVector3d upUnit = unit(up);
  const OdGeVector3d sideUnit = unit(side);
  const OdGePoint3d centre = apex + dir * k;
  const OdGeVector3d halfW = sideUnit * (width / 2.0);
  const OdGeVector3d halfH = upUnit * (height / 2.0);
  const OdGePoint3d corners[4] = {centre - halfW - halfH, centre + halfW - halfH,
                                  centre + halfW + halfH, centre - halfW + halfH};
  // The normal is (apex - corner) x (next corner - corner), which points into the pyramid when
  // side is direction x up. The modulo closes the ring from corner 3 to corner 0.
  for (int i = 0; i < 4; ++i)
    m_planeEnabled[i] = planeThrough(corners[i], apex, corners[(i + 1) % 4], m_planes[i]) ? 1 : 0;

  m_planeCount = 4;
  if (frontEnabled || backEnabled) {
    m_planeEnabled[kFrontSlot] = frontEnabled ? 1 : 0;
    if (frontEnabled) {
      Plane& plane = m_planes[kFrontSlot];
      plane.point = apex + dir * front;
      plane.normal = dir;
      plane.d = -(dir.x * plane.point.x + dir.y * plane.point.y + dir.z * plane.point.z);
    }
    m_planeCount = 5;
    if (backEnabled) {
      Plane& plane = m_planes[kBackSlot];
      plane.point = apex + dir * back;
      plane.normal = -dir;
      // The normal is -dir, so the sign flips. With the apex at the origin, dir (0, 0, -1) and
      // back 10, d is 10: z = -4 gives 6 (inside), z = -12 gives -2 (outside).
      plane.d = dir.x * plane.point.x + dir.y * plane.point.y + dir.z * plane.point.z;
      m_planeEnabled[kBackSlot] = 1;
      // The count must reach past the back slot even when the front slot is disabled; inUse skips
      // the gap by its flag.
      m_planeCount = 6;
    }
  }
}

bool Volume::intersects(const OdGeExtents3d& extents, bool, const OdGeTol& tol) const {
  const double t = tol.equalVector();
  for (int slot = 0; slot < kMaxPlanes; ++slot) {
    // If even the corner farthest along the normal is outside one plane, the whole box is.
    if (inUse(slot) &&
        signedDistance(m_planes[slot], farCorner(extents, m_planes[slot].normal, true)) < -t)
      return false;
  }
  return true;
}

bool Volume::contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const {
  if (!intersects(extents, planar, tol))
    return false;
  const double t = tol.equalVector();
  for (int slot = 0; slot < kMaxPlanes; ++slot) {
    // The corner least far along the normal is the first to leave, so if it is inside, the whole
    // box is.
    if (inUse(slot) &&
        signedDistance(m_planes[slot], farCorner(extents, m_planes[slot].normal, false)) < -t)
      return false;
  }
  return true;
}

OdSiShape* Volume::clone() const {
  Volume* copy = new Volume();
  copy->m_planeCount = m_planeCount;
  copy->m_planeEnabled = m_planeEnabled;
  for (int slot = 0; slot < kMaxPlanes; ++slot) {
    if (m_planeEnabled[slot] != 0)
      copy->m_planes[slot] = m_planes[slot];
  }
  return copy;
}

void Volume::transformBy(const OdGeMatrix3d& matrix) {
  for (int slot = 0; slot < kMaxPlanes; ++slot) {
    if (!inUse(slot))
      continue;
    Plane& plane = m_planes[slot];
    plane.point.transformBy(matrix);
    plane.normal.transformBy(matrix);
    // A scaling matrix changes the normal's length; signedDistance is a true distance only with a
    // unit normal. d depends on both the moved point and this normal, so it comes last.
    plane.normal = unit(plane.normal);
    plane.d = -(plane.normal.x * plane.point.x + plane.normal.y * plane.point.y +
                plane.normal.z * plane.point.z);
  }
}

} // namespace OdSi
