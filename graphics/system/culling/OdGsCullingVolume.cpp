/*
 * Boxes, spheres and oriented boxes are classified as outside, crossing or inside an orthographic
 * or a perspective view volume. The volume is reduced to planes with inward normals, and
 * walkPlanes combines the answers of one primitive test per plane; a view straight along Z with Y
 * up uses a 2D rectangle instead for boxes and spheres. The orthographic volume switches between
 * its rectangle and an oriented block, and m_form tells which one is valid. Each volume must be
 * initialised before it is queried, and intersects is just classify compared with outside.
 */
#include "graphics/system/culling/OdGsCullingVolume.h"

#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

// The base class is given no pseudo constructor, so it cannot be created by class; the two
// concrete volumes can.
OD_RX_DEFINE_CLASS(OdGsCullingVolume, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGsOrthoCullingVolume, OdGsCullingVolume,
                   OdGsOrthoCullingVolumeImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsFrustumCullingVolume, OdGsCullingVolume,
                   OdGsFrustumCullingVolumeImpl::pseudoConstructor)

namespace {

// A plane's coefficients: a·x + b·y + c·z + d, positive inside.
struct PlaneCoefficients {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;

  PlaneCoefficients() = default;
  explicit PlaneCoefficients(const OdGePlane& plane) { plane.getCoefficients(a, b, c, d); }
  // Choosing d as minus normal·origin makes the expression zero at the origin point. With origin
  // (8, 4, 0) and normal (1, 0, 0), d is -8 and a point at x = 10 gives 2, which is inside.
  PlaneCoefficients(const OdGePoint3d& origin, const OdGeVector3d& normal)
      : a(normal.x), b(normal.y), c(normal.z), d(-normal.dotProduct(origin.asVector())) {}
  double at(double x, double y, double z) const { return a * x + b * y + c * z + d; }
  double at(const OdGePoint3d& point) const { return at(point.x, point.y, point.z); }
  OdGeVector3d normal() const { return OdGeVector3d(a, b, c); }
};

// 0 wholly outside, 1 crossing, 2 wholly inside.
OdInt32 boxAgainst(const PlaneCoefficients& plane, const OdGeExtents3d& box) {
  const OdGePoint3d& lo = box.minPoint();
  // Only two corners matter: the one farthest along the normal and the one opposite. The sign of
  // each coefficient picks them without trying all eight; for a zero coefficient either side gives
  // the same value.
  const OdGePoint3d& hi = box.maxPoint();
  const double far = plane.at(plane.a > 0.0 ? hi.x : lo.x, plane.b > 0.0 ? hi.y : lo.y,
                              plane.c > 0.0 ? hi.z : lo.z);
  if (far < 0.0)
    return 0;
  // The farthest corner is not outside, so the nearest one decides. A value of exactly 0 still
  // counts as inside.
  const double near = plane.at(plane.a > 0.0 ? lo.x : hi.x, plane.b > 0.0 ? lo.y : hi.y,
                               plane.c > 0.0 ? lo.z : hi.z);
  return near >= 0.0 ? 2 : 1;
}

OdInt32 sphereAgainst(const PlaneCoefficients& plane, const OdGeSphere& sphere) {
  // Plane coefficients need not be normalised, so the value is divided by the normal's length to
  // be comparable with the radius. A zero normal leaves just d, which avoids dividing by zero.
  const double length = plane.normal().length();
  const double t = length > 0.0 ? plane.at(sphere.center()) / length : plane.d;
  const double r = sphere.radius();
  if (t < -r)
    return 0;
  return t < r ? 1 : 2;
}

// The centre, unit sides and half extents of an oriented box, worked out once per query.
class OrientedBoxScratch {
public:
  // Keeps a reference to the block, so the primitive must outlive the scratch object. Both live
  // within one classify call.
  explicit OrientedBoxScratch(const OdGeBoundBlock3d& block) : m_block(block) {}

  OdInt32 against(const PlaneCoefficients& plane) {
    prepare();
    OdGeVector3d normal = plane.normal();
    const double length = normal.length();
    if (length > 0.0)
      normal /= length;
    // r is the box's reach from its centre along the normal, the sum of each half extent times the
    // cosine to its side. A 2 x 4 x 6 box aligned with the axes has r = 1 against a plane facing
    // X; with its centre 0.5 inside, it crosses.
    double r = 0.0;
    for (int index = 0; index < 3; ++index)
      r += std::fabs(normal.dotProduct(m_sides[index])) * m_half[index];
    const double t = length > 0.0 ? plane.at(m_centre) / length : plane.d;
    if (t >= r)
      return 2;
    return t >= -r ? 1 : 0;
  }

private:
  // Runs on the first plane only; later planes reuse the centre, sides and half extents. When
  // there is no plane to test, the block is never unpacked.
  void prepare() {
    if (m_ready)
      return;
    OdGePoint3d base;
    OdGeVector3d sides[3];
    m_block.get(base, sides[0], sides[1], sides[2]);
    // The base is a corner, so half the sum of the three sides leads to the centre.
    m_centre = base + (sides[0] + sides[1] + sides[2]) * 0.5;
    for (int index = 0; index < 3; ++index) {
      m_sides[index] = sides[index];
      // Splits each side into direction and length, as the projection in against needs unit
      // directions. The tiny tolerance lets very short sides still be normalised.
      const double length = m_sides[index].normalizeGetLength(1e-300);
      m_half[index] = length / 2.0;
    }
    m_ready = true;
  }

  const OdGeBoundBlock3d& m_block;
  bool m_ready = false;
  OdGePoint3d m_centre;
  OdGeVector3d m_sides[3];
  double m_half[3] = {0.0, 0.0, 0.0};
};

// The walk of a set of planes: 0 as soon as one excludes the primitive, 1 when any crosses, 2
// otherwise.
template <class Test>
OdInt32 walkPlanes(const PlaneCoefficients* planes, int count, Test test) {
  // Starts from inside and can only go down, so an empty set of planes gives 2. A result of 1
  // means that no single plane excludes the primitive; a box beyond a corner of the volume can
  // therefore be reported as crossing. The numbers are returned as classify results, so the kCull
  // constants must match them.
  OdInt32 result = 2;
  for (int index = 0; index < count; ++index) {
    const OdInt32 status = test(planes[index]);
    if (status == 0)
      return 0;
    result = std::min(result, status);
  }
  return result;
}

// The four side planes of a rectangle from O spanned by V1 and V2, normals inwards.
int sidePlanes(const OdGePoint3d& origin, const OdGeVector3d& v1, const OdGeVector3d& v2,
               PlaneCoefficients planes[4]) {
  // The side directions serve as plane normals, which requires V1 and V2 to be perpendicular. For
  // an origin at 0 and V1 = (4, 0, 0), the first and third planes are x and 4 - x; at x = 1 they
  // give 1 and 3, both inside.
  const OdGeVector3d u1 = v1.normal(), u2 = v2.normal();
  planes[0] = PlaneCoefficients(origin, u1);
  planes[1] = PlaneCoefficients(origin, u2);
  planes[2] = PlaneCoefficients(origin + v1, -u1);
  planes[3] = PlaneCoefficients(origin + v2, -u2);
  return 4;
}

} // namespace

// --- orthographic -------------------------------------------------------------------------------

OdRxObjectPtr OdGsOrthoCullingVolumeImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsOrthoCullingVolumeImpl>::createObject();
}

// The rectangle describes the volume in the kPlan form; the oriented form is held in m_block
// instead.
void OdGsOrthoCullingVolumeImpl::rectangle(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const {
  minPoint.set(m_rect[0], m_rect[1]);
  maxPoint.set(m_rect[2], m_rect[3]);
}

void OdGsOrthoCullingVolumeImpl::init(const OdGePoint3d& centre, const OdGeVector3d& direction,
                                      const OdGeVector3d& upVector, double width, double height) {
  // Parallel includes opposite here, so looking up or down Z both qualify. The rectangle is
  // symmetric about the centre, so a mirrored right or up axis gives the same one. Centre (10, 5)
  // with width 4 and height 2 gives 8, 4 to 12, 6.
  if (direction.isParallelTo(OdGeVector3d::kZAxis) && upVector.isParallelTo(OdGeVector3d::kYAxis)) {
    m_form = kPlan;
    m_rect[0] = centre.x - width / 2.0;
    m_rect[1] = centre.y - height / 2.0;
    m_rect[2] = centre.x + width / 2.0;
    m_rect[3] = centre.y + height / 2.0;
    m_elevation = centre.z;
    return;
  }
  m_form = kOriented;
  const OdGeVector3d d = direction.normal();
  const OdGeVector3d u = upVector.normal();
  const OdGeVector3d x = d.crossProduct(u).normal();
  // The base is the lower left corner, moved half a unit back so that the block is one unit deep
  // around the centre. The order of the sides matters: classify builds its planes from the first
  // two and takes the third as depth.
  m_block.set(centre - x * (width / 2.0) - u * (height / 2.0) - d * 0.5, x * width, u * height, d);
}

bool OdGsOrthoCullingVolumeImpl::intersects(const OdGsCullingPrimitive& primitive) const {
  return classify(primitive) != kCullOutside;
}

OdInt32 OdGsOrthoCullingVolumeImpl::classify(const OdGsCullingPrimitive& primitive) const {
  // The static casts below rely on this value, so a primitive must report the type that matches
  // its class. An unknown type is treated as outside.
  const OdInt32 type = primitive.primitiveType();
  if (m_form == kPlan) {
    const OdGeExtents2d rect(OdGePoint2d(m_rect[0], m_rect[1]), OdGePoint2d(m_rect[2], m_rect[3]));
    switch (type) {
    case OdGsCullingPrimitive::kPrimBox: {
      const OdGeExtents3d& box = static_cast<const OdGsCullingBox&>(primitive).extents();
      // Z is dropped: in the plan form the volume has no limit along the view, so just the XY
      // footprint counts.
      const OdGeExtents2d boxRect(OdGePoint2d(box.minPoint().x, box.minPoint().y),
                                  OdGePoint2d(box.maxPoint().x, box.maxPoint().y));
      switch (rect.intersectWith(boxRect)) {
      case OdGeExtents2d::kExtIntersectDisjoint:
        return kCullOutside;
      case OdGeExtents2d::kExtIntersectContains:
        return kCullInside;
      default:
        return kCullCrossing;
      }
    }
    case OdGsCullingPrimitive::kPrimSphere: {
      const OdGeSphere& sphere = static_cast<const OdGsCullingSphere&>(primitive).sphere();
      const OdGePoint3d c = sphere.center();
      const double r2 = sphere.radius() * sphere.radius();
      // dx and dy are the distances from the centre to the rectangle, zero when the centre is
      // within that range. For a rectangle from 0 to 10 and a centre at (12, 5), dx is 2 and dy 0,
      // so a radius of 1 is outside since 4 > 1.
      const double dx = c.x < m_rect[0] ? m_rect[0] - c.x : (c.x > m_rect[2] ? c.x - m_rect[2] : 0);
      const double dy = c.y < m_rect[1] ? m_rect[1] - c.y : (c.y > m_rect[3] ? c.y - m_rect[3] : 0);
      if (dx * dx + dy * dy > r2)
        return kCullOutside;
      const double ex = std::min(std::fabs(c.x - m_rect[0]), std::fabs(c.x - m_rect[2]));
      const double ey = std::min(std::fabs(c.y - m_rect[1]), std::fabs(c.y - m_rect[3]));
      return (ex * ex < r2 || ey * ey < r2) ? kCullCrossing : kCullInside;
    }
    case OdGsCullingPrimitive::kPrimOrientedBox: {
      PlaneCoefficients planes[4];
      // The planes have no Z component, so placing the rectangle at Z 0 instead of m_elevation
      // does not change the result.
      sidePlanes(OdGePoint3d(m_rect[0], m_rect[1], 0.0),
                 OdGeVector3d(m_rect[2] - m_rect[0], 0.0, 0.0),
                 OdGeVector3d(0.0, m_rect[3] - m_rect[1], 0.0), planes);
      OrientedBoxScratch scratch(static_cast<const OdGsCullingOrientedBox&>(primitive).block());
      return walkPlanes(planes, 4, [&](const PlaneCoefficients& p) { return scratch.against(p); });
    }
    default:
      return kCullOutside;
    }
  }

  OdGePoint3d base;
  OdGeVector3d s1, s2, s3;
  m_block.get(base, s1, s2, s3);
  PlaneCoefficients planes[4];
  // Four planes from the first two sides are used and none from the third, so primitives in front
  // of or behind the block are not culled by depth.
  sidePlanes(base, s1, s2, planes);
  switch (type) {
  case OdGsCullingPrimitive::kPrimBox: {
    const OdGeExtents3d& box = static_cast<const OdGsCullingBox&>(primitive).extents();
    return walkPlanes(planes, 4, [&](const PlaneCoefficients& p) { return boxAgainst(p, box); });
  }
  case OdGsCullingPrimitive::kPrimSphere: {
    const OdGeSphere& sphere = static_cast<const OdGsCullingSphere&>(primitive).sphere();
    // Distances are measured from the block's centre along its own axes, which turns the test into
    // the plan form's rectangle test.
    const OdGePoint3d q = base + (s1 + s2 + s3) * 0.5;
    const double e[2] = {s1.length() / 2.0, s2.length() / 2.0};
    const OdGeVector3d axes[2] = {s1.normal(), s2.normal()};
    const double r2 = sphere.radius() * sphere.radius();
    double s = 0.0;
    bool crosses = false;
    for (int index = 0; index < 2; ++index) {
      // p is the centre's offset along one side, and the excess beyond the half length is summed
      // squared. With a half length of 5 and p = 7, the excess adds 4 to s; against a radius of 3
      // that is within 9, and the edge distance of 2 marks a crossing.
      const double p = (sphere.center() - q).dotProduct(axes[index]);
      if (p < -e[index])
        s += (p + e[index]) * (p + e[index]);
      else if (p > e[index])
        s += (p - e[index]) * (p - e[index]);
      const double edge = std::min(std::fabs(p + e[index]), std::fabs(p - e[index]));
      crosses = crosses || edge * edge < r2;
    }
    if (s > r2)
      return kCullOutside;
    return crosses ? kCullCrossing : kCullInside;
  }
  case OdGsCullingPrimitive::kPrimOrientedBox: {
    OrientedBoxScratch scratch(static_cast<const OdGsCullingOrientedBox&>(primitive).block());
    return walkPlanes(planes, 4, [&](const PlaneCoefficients& p) { return scratch.against(p); });
  }
  default:
    return kCullOutside;
  }
}

void OdGsOrthoCullingVolumeImpl::transformBy(const OdGeMatrix3d& matrix) {
  const OdGeTol& tol = OdGeContext::tol;
  if (m_form == kPlan) {
    const OdGeVector3d column0(matrix(0, 0), matrix(1, 0), matrix(2, 0));
    const OdGeVector3d column1(matrix(0, 1), matrix(1, 1), matrix(2, 1));
    const OdGeVector3d column2(matrix(0, 2), matrix(1, 2), matrix(2, 2));
    const double eps = tol.equalVector();
    // The rectangle survives only if X and Y stay on their own axes, scaled or mirrored at will, Z
    // is unchanged and the last row is that of an affine matrix. Rotations, even by a quarter
    // turn, go to the oriented form.
    const bool keepsPlan = column0.isParallelTo(OdGeVector3d::kXAxis, tol) &&
                           column1.isParallelTo(OdGeVector3d::kYAxis, tol) &&
                           column2.isEqualTo(OdGeVector3d::kZAxis, tol) &&
                           std::fabs(matrix(3, 0)) <= eps && std::fabs(matrix(3, 1)) <= eps &&
                           std::fabs(matrix(3, 2)) <= eps && std::fabs(matrix(3, 3) - 1.0) <= eps;
    if (keepsPlan) {
      const double x0 = matrix(0, 0) * m_rect[0] + matrix(0, 3);
      const double x1 = matrix(0, 0) * m_rect[2] + matrix(0, 3);
      const double y0 = matrix(1, 1) * m_rect[1] + matrix(1, 3);
      const double y1 = matrix(1, 1) * m_rect[3] + matrix(1, 3);
      // A negative scale swaps the edges, so they are sorted again. Scaling X by -2 turns 1 and 3
      // into -2 and -6, which must be stored as -6 and -2 for the range tests in classify.
      m_rect[0] = std::min(x0, x1);
      m_rect[2] = std::max(x0, x1);
      m_rect[1] = std::min(y0, y1);
      m_rect[3] = std::max(y0, y1);
      m_elevation += matrix(2, 3);
      return;
    }
    // The rectangle becomes a block one unit deep around its elevation, as init would build it,
    // and then goes through the same transform as any other block. Nothing here turns the volume
    // back to kPlan; only init or a copy does.
    m_block.set(OdGePoint3d(m_rect[0], m_rect[1], m_elevation - 0.5),
                OdGePoint3d(m_rect[2], m_rect[3], m_elevation + 0.5));
    m_form = kOriented;
  }
  OdGePoint3d base;
  OdGeVector3d sides[3];
  m_block.get(base, sides[0], sides[1], sides[2]);
  // The base is a point and takes the translation; the sides are vectors and take just the linear
  // part.
  base = matrix * base;
  for (OdGeVector3d& side : sides)
    side = matrix * side;
  m_block.set(base, sides[0], sides[1], sides[2]);
  // When all three sides still point along the positive axes, the block is marked as an
  // axis-aligned box. m_form is not changed by this.
  if (sides[0].isCodirectionalTo(OdGeVector3d::kXAxis, tol) &&
      sides[1].isCodirectionalTo(OdGeVector3d::kYAxis, tol) &&
      sides[2].isCodirectionalTo(OdGeVector3d::kZAxis, tol))
    m_block.setToBox(true);
}

void OdGsOrthoCullingVolumeImpl::copyFromObject(const OdRxObject* source) {
  // The cast yields null for a null source as well as for another class, and the throw comes
  // before any member is written, so a failed copy leaves the volume intact.
  const auto* other = dynamic_cast<const OdGsOrthoCullingVolumeImpl*>(source);
  if (!other)
    throw OdError(eNotApplicable);
  // Both forms are copied along with m_form, so the copy needs no knowledge of which one is in
  // use.
  m_form = other->m_form;
  std::copy(other->m_rect, other->m_rect + 4, m_rect);
  m_elevation = other->m_elevation;
  m_block = other->m_block;
}

// --- frustum ------------------------------------------------------------------------------------

OdRxObjectPtr OdGsFrustumCullingVolumeImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsFrustumCullingVolumeImpl>::createObject();
}

void OdGsFrustumCullingVolumeImpl::init(const OdGePoint3d& eye, const OdGeVector3d& direction,
                                        const OdGeVector3d& upVector, double verticalAngle,
                                        double aspect, OdUInt32 planeCount, double nearDistance,
                                        double farDistance) {
  // The angle spans the full height, hence the half angle and the factor 2. An angle of 90 degrees
  // at near distance 2 gives height 4; with aspect 1.5, build receives half sizes 3 and 2.
  const double height = 2.0 * std::tan(verticalAngle / 2.0) * nearDistance;
  build(eye, direction, upVector, aspect * height / 2.0, height / 2.0, planeCount, nearDistance,
        farDistance);
}

void OdGsFrustumCullingVolumeImpl::initByAngles(const OdGePoint3d& eye,
                                                const OdGeVector3d& direction,
                                                const OdGeVector3d& upVector,
                                                double horizontalAngle, bool heightByAspect,
                                                double value, OdUInt32 planeCount,
                                                double nearDistance, double farDistance) {
  const double width = 2.0 * std::tan(horizontalAngle / 2.0) * nearDistance;
  // value has two meanings: width over height when heightByAspect is set, where it must not be
  // zero, and otherwise the vertical angle in radians. A width of 2 and an aspect of 2 give a
  // height of 1.
  const double height = heightByAspect ? width / value : 2.0 * std::tan(value / 2.0) * nearDistance;
  build(eye, direction, upVector, width / 2.0, height / 2.0, planeCount, nearDistance, farDistance);
}

void OdGsFrustumCullingVolumeImpl::build(const OdGePoint3d& eye, const OdGeVector3d& direction,
                                         const OdGeVector3d& upVector, double halfWidth,
                                         double halfHeight, OdUInt32 planeCount,
                                         double nearDistance, double farDistance) {
  // Planes are used in a fixed order: bottom, right, top, left, near, far. A count of 4 therefore
  // keeps just the sides, 5 adds the near plane and 6 the far one; larger counts are cut to the
  // array size.
  m_planeCount = std::min<OdUInt32>(planeCount, 6);
  const OdGeVector3d u = upVector.normal();
  const OdGeVector3d d = direction.normal();
  const OdGeVector3d r = d.crossProduct(u).normal();
  const OdGePoint3d nearCentre = eye + d * nearDistance;
  const OdGePoint3d farCentre = eye + d * farDistance;
  // The corners run around the near rectangle from the lower left, then lower right, upper right
  // and upper left. The order fixes the direction of the side normals, so reversing it would turn
  // the volume inside out.
  const OdGePoint3d corners[4] = {
      nearCentre - r * halfWidth - u * halfHeight, nearCentre + r * halfWidth - u * halfHeight,
      nearCentre + r * halfWidth + u * halfHeight, nearCentre - r * halfWidth + u * halfHeight};
  // The tolerance is far below the default so that a very small near distance does not count as
  // degenerate.
  const OdGeTol tiny(1e-100, 1e-100);
  for (int index = 0; index < 4; ++index) {
    const OdGePoint3d& a = corners[index];
    const OdGePoint3d& b = corners[(index + 1) % 4];
    OdGeVector3d e1 = eye - a, e2 = b - a;
    // Without two distinct directions there is no side plane. At near distance 0 the corners fall
    // on the eye, so all four sides are disabled and classify skips them.
    if (e1.isZeroLength(tiny) || e2.isZeroLength(tiny)) {
      m_enabled[index] = false;
      continue;
    }
    e1.normalize(tiny);
    e2.normalize(tiny);
    // The cross product of the direction to the eye and the direction to the next corner points
    // into the frustum. Looking along -Z with Y up, the bottom plane's normal has positive Y and
    // negative Z parts.
    m_planes[index].set(a, e1.crossProduct(e2).normal(tiny));
    m_enabled[index] = true;
  }
  // The near plane faces along the view and the far plane against it, so points between the two
  // are positive for both.
  m_planes[4].set(nearCentre, d);
  m_planes[5].set(farCentre, -d);
  m_enabled[4] = m_enabled[5] = true;
}

OdInt32 OdGsFrustumCullingVolumeImpl::classify(const OdGsCullingPrimitive& primitive) const {
  PlaneCoefficients planes[6];
  int count = 0;
  // Enabled planes are packed to the front, so walkPlanes sees no gaps. If none is left, each
  // known primitive type comes out as inside.
  for (OdUInt32 index = 0; index < m_planeCount; ++index)
    if (m_enabled[index])
      planes[count++] = PlaneCoefficients(m_planes[index]);
  switch (primitive.primitiveType()) {
  case OdGsCullingPrimitive::kPrimBox: {
    const OdGeExtents3d& box = static_cast<const OdGsCullingBox&>(primitive).extents();
    return walkPlanes(planes, count,
                      [&](const PlaneCoefficients& p) { return boxAgainst(p, box); });
  }
  case OdGsCullingPrimitive::kPrimSphere: {
    const OdGeSphere& sphere = static_cast<const OdGsCullingSphere&>(primitive).sphere();
    return walkPlanes(planes, count,
                      [&](const PlaneCoefficients& p) { return sphereAgainst(p, sphere); });
  }
  case OdGsCullingPrimitive::kPrimOrientedBox: {
    OrientedBoxScratch scratch(static_cast<const OdGsCullingOrientedBox&>(primitive).block());
    return walkPlanes(planes, count,
                      [&](const PlaneCoefficients& p) { return scratch.against(p); });
  }
  default:
    return kCullOutside;
  }
}

bool OdGsFrustumCullingVolumeImpl::intersects(const OdGsCullingPrimitive& primitive) const {
  return classify(primitive) != kCullOutside;
}

void OdGsFrustumCullingVolumeImpl::transformBy(const OdGeMatrix3d& matrix) {
  // Only planes that classify can read are moved; disabled ones hold no meaningful plane to
  // transform.
  for (OdUInt32 index = 0; index < m_planeCount; ++index)
    if (m_enabled[index])
      m_planes[index].transformBy(matrix);
}

void OdGsFrustumCullingVolumeImpl::copyFromObject(const OdRxObject* source) {
  const auto* other = dynamic_cast<const OdGsFrustumCullingVolumeImpl*>(source);
  if (!other)
    throw OdError(eNotApplicable);
  // The count is copied first because it bounds the loop. Slots beyond it keep their old contents,
  // which classify and transformBy do not reach.
  m_planeCount = other->m_planeCount;
  for (OdUInt32 index = 0; index < m_planeCount; ++index) {
    m_planes[index] = other->m_planes[index];
    m_enabled[index] = other->m_enabled[index];
  }
}
