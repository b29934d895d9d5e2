/*
 * Keeps a 2d block in one of two forms, chosen by m_isBox. As a box, m_extents holds the two
 * corners; as a parallelogram, both of its corners are the base point and m_dir1 and m_dir2 are
 * the sides. Transforming goes through the base-and-sides form, and growing a parallelogram reuses
 * transforming. The public class holds no geometry and forwards to the impl.
 */
#include "geometry/entities/OdGeBoundBlock2d.h"

#include "geometry/internal/OdGeBoundBlock2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <algorithm>
#include <cmath>

ODGE_DEFINE_POOLED(OdGeBoundBlock2dImpl)

namespace {

// Gives a writable impl even for a const block, so getters and setters share it; constness has to
// be kept by the public methods.
OdGeBoundBlock2dImpl& blockImpl(const OdGeBoundBlock2d& block) {
  return OdGeEntityPriv::implAs<OdGeBoundBlock2dImpl>(block, kBoundBlock2d);
}

// The 2d matrix inverse gives up on determinants this close to zero.
constexpr double kSingularDeterminant = 1e-100;

} // namespace

// OdGeBoundBlock2dImpl

bool OdGeBoundBlock2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kBoundBlock2d || OdGeEntity2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeBoundBlock2dImpl::type() const {
  return kBoundBlock2d;
}

OdGeEntity2dImpl* OdGeBoundBlock2dImpl::copy() const {
  return new OdGeBoundBlock2dImpl(*this);
}

bool OdGeBoundBlock2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kBoundBlock2d)
    return false;
  const auto& block = static_cast<const OdGeBoundBlock2dImpl&>(other);
  // The sides take part in the box form too.
  return m_isBox == block.m_isBox &&
         m_extents.minPoint().isEqualTo(block.m_extents.minPoint(), tol) &&
         m_extents.maxPoint().isEqualTo(block.m_extents.maxPoint(), tol) &&
         m_dir1.isEqualTo(block.m_dir1, tol) && m_dir2.isEqualTo(block.m_dir2, tol);
}

// get() writes straight into m_dir1 and m_dir2, which turns a box into base and sides; for a
// parallelogram that is a harmless self-assignment. It must run before m_isBox changes, since it
// reads the flag.
OdGeEntity2dImpl& OdGeBoundBlock2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  OdGePoint2d base;
  get(base, m_dir1, m_dir2);
  m_isBox = false;
  base.transformBy(matrix);
  m_extents.set(base, base);
  m_dir1.transformBy(matrix);
  m_dir2.transformBy(matrix);
  // Perpendicular sides keep the parallelogram; the raw dot product is compared, not scaled by
  // the side lengths.
  if (std::fabs(m_dir1.dotProduct(m_dir2)) <= OdGeContext::tol.equalVector())
    return *this;
  // Sides that are no longer perpendicular are given up for a box grown from the base by both of
  // them. A shear taking (0, 1) to (1, 1) beside (1, 0) gives a dot product of 1 and ends here; a
  // rotation does not.
  m_isBox = true;
  m_extents.expandBy(m_dir1);
  m_extents.expandBy(m_dir2);
  return *this;
}

OdGeEntity2dImpl& OdGeBoundBlock2dImpl::translateBy(const OdGeVector2d& vector) {
  if (m_isBox) {
    m_extents.set(m_extents.minPoint() + vector, m_extents.maxPoint() + vector);
    return *this;
  }
  // Both corners are set to the moved base, because the other methods read the base from the
  // minimum corner.
  const OdGePoint2d base = m_extents.minPoint() + vector;
  m_extents.set(base, base);
  return *this;
}

OdGeBoundBlock2dImpl& OdGeBoundBlock2dImpl::set(const OdGePoint2d& point1,
                                                const OdGePoint2d& point2) {
  // m_dir1 and m_dir2 keep their old values, and isEqualTo still compares them.
  m_isBox = true;
  m_extents.set(point1, point2);
  return *this;
}

OdGeBoundBlock2dImpl& OdGeBoundBlock2dImpl::set(const OdGePoint2d& base, const OdGeVector2d& side1,
                                                const OdGeVector2d& side2) {
  m_isBox = false;
  m_extents.set(base, base);
  m_dir1 = side1;
  m_dir2 = side2;
  return *this;
}

void OdGeBoundBlock2dImpl::getMinMaxPoints(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const {
  if (m_isBox) {
    minPoint = m_extents.minPoint();
    maxPoint = m_extents.maxPoint();
    return;
  }
  const OdGePoint2d& base = m_extents.minPoint();
  // With base (0, 0) and sides (1, 1) and (-1, 1) the corners are (0, 0), (1, 1), (-1, 1) and (0,
  // 2), giving (-1, 0) to (1, 2).
  OdGeExtents2d corners(base, base);
  corners.addPoint(base + m_dir1);
  corners.addPoint(base + m_dir2);
  corners.addPoint(base + m_dir1 + m_dir2);
  minPoint = corners.minPoint();
  maxPoint = corners.maxPoint();
}

void OdGeBoundBlock2dImpl::get(OdGePoint2d& base, OdGeVector2d& side1, OdGeVector2d& side2) const {
  const OdGePoint2d minPoint = m_extents.minPoint();
  if (m_isBox) {
    const OdGePoint2d maxPoint = m_extents.maxPoint();
    // Corners stored unsorted give sides with negative components, still leading from the first
    // corner to the second.
    side1 = OdGeVector2d::kXAxis * (maxPoint.x - minPoint.x);
    side2 = OdGeVector2d::kYAxis * (maxPoint.y - minPoint.y);
  } else {
    side1 = m_dir1;
    side2 = m_dir2;
  }
  base = minPoint;
}

OdGeBoundBlock2dImpl& OdGeBoundBlock2dImpl::extend(const OdGePoint2d& point) {
  if (m_isBox) {
    m_extents.addPoint(point);
    return *this;
  }
  // Parallel or zero sides have no frame to grow in: reported as the inverse of the frame would
  // report it, and the block is left as it was.
  const double determinant = m_dir1.x * m_dir2.y - m_dir2.x * m_dir1.y;
  // Written as a negated test so that a NaN determinant is refused too. Sides (1, 0) and (2, 0)
  // give 0 and end here.
  if (!(determinant > kSingularDeterminant || determinant < -kSingularDeterminant)) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  // In the frame of the sides the block is the unit square; grow that square to hold the point
  // and map it back.
  OdGeMatrix2d frame;
  // The frame has to be captured before set() overwrites the base. Take base (0, 0), sides (2, 0)
  // and (0, 1) and the point (3, 0.5): its local position is (1.5, 0.5), the square grows to 1.5
  // by 1, and mapping back gives sides (3, 0) and (0, 1).
  frame.setCoordSystem(m_extents.minPoint(), m_dir1, m_dir2);
  const OdGePoint2d local = frame.inverse() * point;
  set(OdGePoint2d(std::min(0.0, local.x), std::min(0.0, local.y)),
      OdGePoint2d(std::max(1.0, local.x), std::max(1.0, local.y)));
  // The rule in transformBy decides the final form, so the block stays a parallelogram only if its
  // sides are perpendicular.
  transformBy(frame);
  return *this;
}

// OdGeBoundBlock2d

OdGeBoundBlock2d::OdGeBoundBlock2d() : OdGeEntity2d(new OdGeBoundBlock2dImpl()) {}

// The impl itself is copied, so later changes to one block do not reach the other.
OdGeBoundBlock2d::OdGeBoundBlock2d(const OdGeBoundBlock2d& source)
    : OdGeEntity2d(new OdGeBoundBlock2dImpl(blockImpl(source))) {}

OdGeBoundBlock2d& OdGeBoundBlock2d::operator=(const OdGeBoundBlock2d& block) {
  OdGeEntity2d::operator=(block);
  return *this;
}

void OdGeBoundBlock2d::getMinMaxPoints(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const {
  blockImpl(*this).getMinMaxPoints(minPoint, maxPoint);
}

OdGeBoundBlock2d& OdGeBoundBlock2d::set(const OdGePoint2d& point1, const OdGePoint2d& point2) {
  blockImpl(*this).set(point1, point2);
  return *this;
}

OdGeBoundBlock2d& OdGeBoundBlock2d::set(const OdGePoint2d& base, const OdGeVector2d& side1,
                                        const OdGeVector2d& side2) {
  blockImpl(*this).set(base, side1, side2);
  return *this;
}

OdGeBoundBlock2d& OdGeBoundBlock2d::extend(const OdGePoint2d& point) {
  blockImpl(*this).extend(point);
  return *this;
}
