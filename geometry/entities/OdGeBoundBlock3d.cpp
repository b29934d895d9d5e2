/*
 * Keeps a 3d block in one of two forms that share the same fields, so m_isBox has to be consulted
 * before m_point1 or m_point2 is read. As a box they are the minimum and maximum corners and
 * m_dirs are the coordinate axes; as a parallelepiped they are the centre and the half-lengths
 * along m_dirs. setToBox converts between the forms, and operations that may turn the block
 * convert it first. Disjointness of turned blocks is decided by looking for a separating axis. The
 * public class forwards to the impl.
 */
#include "geometry/entities/OdGeBoundBlock3d.h"

#include "geometry/internal/OdGeBoundBlock3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGeBoundBlock3dImpl)

namespace {

// SatBlock keeps a pointer to this array when it describes a box, so the array has to live as long
// as the program.
constexpr OdGeVector3d kUnitAxes[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                       OdGeVector3d::kZAxis};

OdGeBoundBlock3dImpl& blockImpl(const OdGeBoundBlock3d& block) {
  return OdGeEntityPriv::implAs<OdGeBoundBlock3dImpl>(block, kBoundBlock3d);
}

void setUnitAxes(OdGeVector3d (&dirs)[3]) {
  for (int i = 0; i < 3; ++i)
    dirs[i] = kUnitAxes[i];
}

// Two directions completing `direction` to a frame, neither normalised: direction × axis and
// direction × (that). The axis is the one along which the direction has its smallest component;
// of two equal smallest components the earlier axis is taken, which is never parallel to a
// non-zero direction, so both results are non-zero.
void completeDirections(const OdGeVector3d& direction, OdGeVector3d& first, OdGeVector3d& second) {
  const double ax = std::fabs(direction.x);
  const double ay = std::fabs(direction.y);
  const double az = std::fabs(direction.z);
  const OdGeVector3d* axis = &OdGeVector3d::kZAxis;
  if (ax <= ay && ax <= az)
    axis = &OdGeVector3d::kXAxis;
  else if (ay <= az)
    axis = &OdGeVector3d::kYAxis;
  // For direction (0, 0, 1) the X axis is chosen, giving (0, 1, 0) and then (-1, 0, 0).
  first = direction.crossProduct(*axis);
  second = direction.crossProduct(first);
}

[[noreturn]] void throwInvalidSides() {
  throw OdError(eInvalidInput);
}

} // namespace

// OdGeBoundBlock3dImpl

OdGeBoundBlock3dImpl::OdGeBoundBlock3dImpl()
    : m_point1(1e20, 1e20, 1e20), m_point2(-1e20, -1e20, -1e20) {
  // The corners are deliberately inverted, 1e20 as minimum and -1e20 as maximum, which stands for
  // an empty block rather than a point.
  setUnitAxes(m_dirs);
}

OdGeBoundBlock3dImpl::OdGeBoundBlock3dImpl(const OdGePoint3d& point1, const OdGePoint3d& point2) {
  set(point1, point2);
}

OdGeBoundBlock3dImpl::OdGeBoundBlock3dImpl(const OdGePoint3d& base, const OdGeVector3d& side1,
                                           const OdGeVector3d& side2, const OdGeVector3d& side3) {
  setUnitAxes(m_dirs);
  set(base, side1, side2, side3);
}

bool OdGeBoundBlock3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kBoundBlock3d || OdGeEntity3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeBoundBlock3dImpl::type() const {
  return kBoundBlock3d;
}

OdGeEntity3dImpl* OdGeBoundBlock3dImpl::copy() const {
  return new OdGeBoundBlock3dImpl(*this);
}

// Compares the stored form, not the region covered: a box differs from a parallelepiped filling
// the same space, and so do two parallelepipeds whose directions come in another order.
bool OdGeBoundBlock3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kBoundBlock3d)
    return false;
  const auto& block = static_cast<const OdGeBoundBlock3dImpl&>(other);
  if (m_isBox != block.isBox())
    return false;
  if (!m_point1.isEqualTo(block.m_point1, tol) || !m_point2.isEqualTo(block.m_point2, tol))
    return false;
  for (int i = 0; i < 3; ++i)
    if (!m_dirs[i].isEqualTo(block.m_dirs[i], tol))
      return false;
  return true;
}

OdGeEntity3dImpl& OdGeBoundBlock3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  // Two corners cannot describe a turned box, so the work is done on centre, directions and
  // half-lengths.
  setToBox(false);
  m_point1.transformBy(matrix);
  for (int i = 0; i < 3; ++i) {
    // The length of the image is the stretch along that direction. It moves into the half-length
    // and the direction stays a unit vector: scaling by 2 turns a half-length of 3 into 6.
    const OdGeVector3d image = matrix * m_dirs[i];
    const double length = image.length();
    // A direction the matrix collapses keeps its old value with no extent along it, rather
    // than becoming undefined.
    if (!(length > 0.0)) {
      m_point2[i] = 0.0;
      continue;
    }
    m_dirs[i] = image / length;
    m_point2[i] *= length;
  }
  auto alongAnAxis = [](const OdGeVector3d& dir) {
    return dir.isParallelTo(OdGeVector3d::kXAxis) || dir.isParallelTo(OdGeVector3d::kYAxis) ||
           dir.isParallelTo(OdGeVector3d::kZAxis);
  };
  // Once the directions are parallel to axes again the block returns to box form, as after a
  // quarter turn; after 30 degrees about Z it stays a parallelepiped. The conversion takes the
  // extents, so swapped or reversed directions do no harm.
  if (alongAnAxis(m_dirs[0]) && alongAnAxis(m_dirs[1]) && alongAnAxis(m_dirs[2]))
    setToBox(true);
  return *this;
}

OdGeEntity3dImpl& OdGeBoundBlock3dImpl::translateBy(const OdGeVector3d& vector) {
  m_point1 += vector;
  // In the other form m_point2 holds half-lengths, which a translation must not change.
  if (m_isBox)
    m_point2 += vector;
  return *this;
}

// Applies the matrix to the directions without normalising them or adjusting the half-lengths.
// That is right for rotations and mirrorings, which keep lengths, but a scaling matrix must not
// come through here. Unlike transformBy, it leaves the block a parallelepiped even when the result
// is aligned with the axes.
void OdGeBoundBlock3dImpl::applyToParallelepiped(const OdGeMatrix3d& matrix) {
  setToBox(false);
  m_point1.transformBy(matrix);
  for (OdGeVector3d& dir : m_dirs)
    dir.transformBy(matrix);
}

OdGeEntity3dImpl& OdGeBoundBlock3dImpl::rotateBy(double angle, const OdGeVector3d& axis,
                                                 const OdGePoint3d& centre) {
  applyToParallelepiped(OdGeMatrix3d::rotation(angle, axis, centre));
  return *this;
}

OdGeEntity3dImpl& OdGeBoundBlock3dImpl::mirror(const OdGePlane& plane) {
  applyToParallelepiped(OdGeMatrix3d::mirroring(plane));
  return *this;
}

OdGeEntity3dImpl& OdGeBoundBlock3dImpl::scaleBy(double factor, const OdGePoint3d& centre) {
  const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(factor, centre);
  if (!m_isBox) {
    // A parallelepiped is symmetric about its centre, so a negative factor needs no flip.
    m_point1.transformBy(scaling);
    m_point2 = m_point2 * std::fabs(factor);
    return *this;
  }
  // Factor -1 about the origin maps the corners (1, 1, 1) and (2, 2, 2) to (-1, -1, -1) and (-2,
  // -2, -2); without the swap below the minimum would end up above the maximum.
  const OdGePoint3d image1 = scaling * m_point1;
  const OdGePoint3d image2 = scaling * m_point2;
  // A negative factor reverses every axis: the images swap roles, so the minimum stays below
  // the maximum (and an empty box stays empty).
  m_point1 = factor < 0.0 ? image2 : image1;
  m_point2 = factor < 0.0 ? image1 : image2;
  return *this;
}

void OdGeBoundBlock3dImpl::getMinMaxPoints(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const {
  if (m_isBox) {
    minPoint = m_point1;
    maxPoint = m_point2;
    return;
  }
  // The farthest corner along a coordinate axis adds up the absolute contributions of the three
  // directions. Directions (0.6, 0.8, 0) and (-0.8, 0.6, 0) with half-lengths 5 and 10 reach 3 + 8
  // = 11 in x and 4 + 6 = 10 in y.
  OdGeVector3d reach;
  for (unsigned int axis = 0; axis < 3; ++axis) {
    reach[axis] = std::fabs(m_dirs[0][axis] * m_point2.x) +
                  std::fabs(m_dirs[1][axis] * m_point2.y) + std::fabs(m_dirs[2][axis] * m_point2.z);
  }
  minPoint = m_point1 - reach;
  maxPoint = m_point1 + reach;
}

void OdGeBoundBlock3dImpl::get(OdGePoint3d& base, OdGeVector3d& side1, OdGeVector3d& side2,
                               OdGeVector3d& side3) const {
  if (m_isBox) {
    side1 = m_dirs[0] * (m_point2.x - m_point1.x);
    side2 = m_dirs[1] * (m_point2.y - m_point1.y);
    side3 = m_dirs[2] * (m_point2.z - m_point1.z);
    base = m_point1;
    return;
  }
  // The reverse of set(): full sides are twice the half-lengths, and the base is the centre less
  // half of each side.
  side1 = m_dirs[0] * (2.0 * m_point2.x);
  side2 = m_dirs[1] * (2.0 * m_point2.y);
  side3 = m_dirs[2] * (2.0 * m_point2.z);
  base = m_point1 - side1 / 2.0 - side2 / 2.0 - side3 / 2.0;
}

// Turns a base corner and three sides into centre, unit directions and half-lengths: sides (2, 0,
// 0), (0, 4, 0) and (0, 0, 6) from the origin give centre (1, 2, 3) and half-lengths 1, 2 and 3. A
// side of zero length is allowed and gets a direction made up from the others. Parallel or
// coplanar sides throw OdError with eInvalidInput.
OdGeBoundBlock3dImpl& OdGeBoundBlock3dImpl::set(const OdGePoint3d& base, const OdGeVector3d& side1,
                                                const OdGeVector3d& side2,
                                                const OdGeVector3d& side3) {
  // Everything is worked out before the block is written, so a refused set leaves it whole.
  const OdGeVector3d* sides[3] = {&side1, &side2, &side3};
  OdGeVector3d dirs[3];
  double half[3];
  for (int i = 0; i < 3; ++i) {
    dirs[i] = *sides[i];
    half[i] = 0.0;
    if (!sides[i]->isZeroLength()) {
      const double length = sides[i]->length();
      dirs[i] /= length;
      half[i] = length / 2.0;
    }
  }
  // Three zero sides describe a single point, stored as a box with equal corners.
  if (half[0] == 0.0 && half[1] == 0.0 && half[2] == 0.0)
    return set(base, base);

  // Finds directions for the flat cases. With one side missing, its direction is the cross product
  // of the other two; with two missing, both are derived from the one that is left. The two given
  // sides must not be parallel, since their cross product would vanish.
  if (half[0] == 0.0) {
    if (dirs[1].isParallelTo(dirs[2]))
      throwInvalidSides();
    if (half[1] == 0.0)
      completeDirections(dirs[2], dirs[0], dirs[1]);
    else if (half[2] != 0.0)
      dirs[0] = dirs[1].crossProduct(dirs[2]);
    else
      completeDirections(dirs[1], dirs[0], dirs[2]);
  } else if (half[1] == 0.0) {
    if (dirs[0].isParallelTo(dirs[2]))
      throwInvalidSides();
    if (half[2] != 0.0)
      dirs[1] = dirs[0].crossProduct(dirs[2]);
    else
      completeDirections(dirs[0], dirs[1], dirs[2]);
  } else if (half[2] == 0.0) {
    if (dirs[0].isParallelTo(dirs[1]))
      throwInvalidSides();
    dirs[2] = dirs[0].crossProduct(dirs[1]);
  } else if (dirs[0].isParallelTo(dirs[2]) || dirs[0].isParallelTo(dirs[1]) ||
             dirs[2].isParallelTo(dirs[1]) ||
             dirs[2].crossProduct(dirs[1]).isPerpendicularTo(dirs[0])) {
    // No two sides need be parallel for this: (1, 0, 0), (0, 1, 0) and the diagonal between them
    // share a plane. The cross product of the last two points along Z, perpendicular to the first,
    // so they enclose no volume.
    throwInvalidSides();
  }

  m_isBox = false;
  m_point1 = ((base + side1 / 2.0) + side2 / 2.0) + side3 / 2.0;
  m_point2.set(half[0], half[1], half[2]);
  for (int i = 0; i < 3; ++i)
    m_dirs[i] = dirs[i];
  return *this;
}

// The corners are taken as given, without sorting. The directions go back to the axes because
// get() and setToBox(false) rely on them in box form.
OdGeBoundBlock3dImpl& OdGeBoundBlock3dImpl::set(const OdGePoint3d& point1,
                                                const OdGePoint3d& point2) {
  m_isBox = true;
  m_point1 = point1;
  m_point2 = point2;
  setUnitAxes(m_dirs);
  return *this;
}

OdGeBoundBlock3dImpl& OdGeBoundBlock3dImpl::extend(const OdGePoint3d& point) {
  if (m_isBox) {
    OdGeExtents3d extents(m_point1, m_point2);
    extents.addPoint(point);
    m_point1 = extents.minPoint();
    m_point2 = extents.maxPoint();
    return *this;
  }
  // Moves just the face that the point lies beyond. With half-length 2 and the point at 5 along a
  // direction, the growth is 1.5: the half-length becomes 3.5 and the centre shifts by 1.5, so the
  // faces are at -2 and 5 and the opposite one has stayed put. The offset is taken once from the
  // old centre; with perpendicular directions a shift along one does not alter the distance along
  // another.
  const OdGeVector3d offset = point - m_point1;
  for (unsigned int i = 0; i < 3; ++i) {
    const double along = offset.dotProduct(m_dirs[i]);
    double& half = m_point2[i];
    if (along > half) {
      const double grow = (along - half) / 2.0;
      half += grow;
      m_point1 += m_dirs[i] * grow;
    } else if (along < -half) {
      // The same step on the other side: a point at -5 with half-length 2 also grows by 1.5, and
      // the centre moves backwards.
      const double grow = (-half - along) / 2.0;
      half += grow;
      m_point1 -= m_dirs[i] * grow;
    }
  }
  return *this;
}

// Pushes the faces out by the distance in both forms, so the full size along a direction grows by
// twice that. A negative distance shrinks the block.
OdGeBoundBlock3dImpl& OdGeBoundBlock3dImpl::swell(double distance) {
  const OdGeVector3d grow(distance, distance, distance);
  if (m_isBox) {
    m_point1 -= grow;
    m_point2 += grow;
  } else {
    m_point2 += grow;
  }
  return *this;
}

bool OdGeBoundBlock3dImpl::contains(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (m_isBox)
    return OdGeExtents3d(m_point1, m_point2).contains(point, tol);
  const OdGeVector3d offset = point - m_point1;
  // The point is measured along each direction from the centre, with the tolerance widening the
  // block. The negated comparison makes a NaN coordinate count as outside.
  for (unsigned int i = 0; i < 3; ++i)
    if (!(m_point2[i] + tol.equalPoint() >= std::fabs(offset.dotProduct(m_dirs[i]))))
      return false;
  return true;
}

namespace {

// A block as the separating-axis test sees it: centre, unit directions, half-lengths.
struct SatBlock {
  OdGePoint3d centre;
  // Borrowed from the block or from kUnitAxes, so a SatBlock must not outlive the block it
  // describes.
  const OdGeVector3d* dirs;
  double half[3];

  // Half the width of the block's shadow on the axis, multiplied by the length of the axis.
  double reach(const OdGeVector3d& axis) const {
    return std::fabs(dirs[0].dotProduct(axis) * half[0]) +
           std::fabs(dirs[1].dotProduct(axis) * half[1]) +
           std::fabs(dirs[2].dotProduct(axis) * half[2]);
  }
};

} // namespace

bool OdGeBoundBlock3dImpl::isDisjoint(const OdGeBoundBlock3dImpl& block, const OdGeTol& tol) const {
  if (m_isBox && block.m_isBox) {
    return OdGeExtents3d(m_point1, m_point2)
        .isDisjoint(OdGeExtents3d(block.m_point1, block.m_point2), OdGeContext::tol);
  }
  // Swaps the operands so that a mixed pair is handled with the box first. It recurses once at
  // most, because after the swap this block is the box.
  if (!m_isBox && block.m_isBox)
    return block.isDisjoint(*this, tol);

  auto asSat = [](const OdGeBoundBlock3dImpl& source) {
    if (!source.m_isBox) {
      return SatBlock{source.m_point1,
                      source.m_dirs,
                      {source.m_point2.x, source.m_point2.y, source.m_point2.z}};
    }
    const OdGeVector3d size = source.m_point2 - source.m_point1;
    return SatBlock{
        source.m_point1 + size / 2.0, kUnitAxes, {size.x / 2.0, size.y / 2.0, size.z / 2.0}};
  };
  const SatBlock a = asSat(*this);
  const SatBlock b = asSat(block);
  // Two blocks are apart if their shadows on some axis do not meet, that is, if the centres are
  // farther apart along it than both reaches together.
  const OdGeVector3d between = b.centre - a.centre;
  // The axis is not normalised and the tolerance not scaled by its length.
  auto separates = [&](const OdGeVector3d& axis) {
    // With half-lengths of 1 and centres 3 apart along X, 1 + 1 plus the tolerance is below 3 and
    // the axis separates. Centres 2 apart only touch, and touching blocks do not count as
    // disjoint.
    return b.reach(axis) + a.reach(axis) + tol.equalPoint() < std::fabs(axis.dotProduct(between));
  };
  for (int i = 0; i < 3; ++i)
    if (separates(a.dirs[i]) || separates(b.dirs[i]))
      return true;
  // Catches blocks that pass each other edge to edge, where none of the six directions separates
  // them. Parallel directions give a zero axis: both sides of the comparison lose their lengths,
  // and a non-negative tolerance is not below 0, so such an axis cannot separate.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separates(a.dirs[i].crossProduct(b.dirs[j])))
        return true;
  return false;
}

bool OdGeBoundBlock3dImpl::isBox() const {
  return m_isBox;
}

OdGeBoundBlock3dImpl& OdGeBoundBlock3dImpl::setToBox(bool toBox) {
  if (toBox == m_isBox)
    return *this;
  if (toBox) {
    // The extents must be read while the block is still a parallelepiped. The resulting box
    // encloses it and may be larger, so converting back does not restore the old directions.
    OdGePoint3d minPoint, maxPoint;
    getMinMaxPoints(minPoint, maxPoint);
    return set(minPoint, maxPoint);
  }
  // Worked out before m_point1 moves. Corners (0, 0, 0) and (4, 2, 6) give half-lengths 2, 1 and 3
  // and the centre (2, 1, 3); the directions are already the axes and need no change.
  const OdGeVector3d half = (m_point2 - m_point1) / 2.0;
  m_isBox = false;
  m_point1 += half;
  m_point2.set(half.x, half.y, half.z);
  return *this;
}

OdGePoint3d OdGeBoundBlock3dImpl::center() const {
  if (!m_isBox)
    return m_point1;
  return m_point1 + (m_point2 - m_point1) / 2.0;
}

// OdGeBoundBlock3d

OdGeBoundBlock3d::OdGeBoundBlock3d() : OdGeEntity3d(new OdGeBoundBlock3dImpl()) {}

OdGeBoundBlock3d::OdGeBoundBlock3d(const OdGePoint3d& point1, const OdGePoint3d& point2)
    : OdGeEntity3d(new OdGeBoundBlock3dImpl(point1, point2)) {}

// Throws for the same sides that set() refuses, in which case no block is created.
OdGeBoundBlock3d::OdGeBoundBlock3d(const OdGePoint3d& base, const OdGeVector3d& side1,
                                   const OdGeVector3d& side2, const OdGeVector3d& side3)
    : OdGeEntity3d(new OdGeBoundBlock3dImpl(base, side1, side2, side3)) {}

OdGeBoundBlock3d::OdGeBoundBlock3d(const OdGeBoundBlock3d& source)
    : OdGeEntity3d(new OdGeBoundBlock3dImpl(blockImpl(source))) {}

OdGeBoundBlock3d& OdGeBoundBlock3d::operator=(const OdGeBoundBlock3d& block) {
  assignTyped(block, kBoundBlock3d, [&] { blockImpl(*this) = blockImpl(block); });
  return *this;
}

void OdGeBoundBlock3d::getMinMaxPoints(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const {
  blockImpl(*this).getMinMaxPoints(minPoint, maxPoint);
}

// Works out both corners and drops one, so a caller needing both does better with getMinMaxPoints.
// A block that is still empty gives the inverted 1e20 corner.
OdGePoint3d OdGeBoundBlock3d::minPoint() const {
  OdGePoint3d minPoint, maxPoint;
  getMinMaxPoints(minPoint, maxPoint);
  return minPoint;
}

OdGePoint3d OdGeBoundBlock3d::maxPoint() const {
  OdGePoint3d minPoint, maxPoint;
  getMinMaxPoints(minPoint, maxPoint);
  return maxPoint;
}

OdGePoint3d OdGeBoundBlock3d::center() const {
  return blockImpl(*this).center();
}

void OdGeBoundBlock3d::get(OdGePoint3d& base, OdGeVector3d& side1, OdGeVector3d& side2,
                           OdGeVector3d& side3) const {
  blockImpl(*this).get(base, side1, side2, side3);
}

OdGeBoundBlock3d& OdGeBoundBlock3d::set(const OdGePoint3d& point1, const OdGePoint3d& point2) {
  blockImpl(*this).set(point1, point2);
  return *this;
}

// If the sides are refused the exception passes through and the block keeps its former value.
OdGeBoundBlock3d& OdGeBoundBlock3d::set(const OdGePoint3d& base, const OdGeVector3d& side1,
                                        const OdGeVector3d& side2, const OdGeVector3d& side3) {
  blockImpl(*this).set(base, side1, side2, side3);
  return *this;
}

OdGeBoundBlock3d& OdGeBoundBlock3d::extend(const OdGePoint3d& point) {
  blockImpl(*this).extend(point);
  return *this;
}

OdGeBoundBlock3d& OdGeBoundBlock3d::swell(double distance) {
  blockImpl(*this).swell(distance);
  return *this;
}

bool OdGeBoundBlock3d::contains(const OdGePoint3d& point, const OdGeTol& tol) const {
  return blockImpl(*this).contains(point, tol);
}

bool OdGeBoundBlock3d::isDisjoint(const OdGeBoundBlock3d& block, const OdGeTol& tol) const {
  return blockImpl(*this).isDisjoint(blockImpl(block), tol);
}

bool OdGeBoundBlock3d::isBox() const {
  return blockImpl(*this).isBox();
}

// Turning a tilted block into a box may enlarge it, and a later call with false keeps that larger
// size.
OdGeBoundBlock3d& OdGeBoundBlock3d::setToBox(bool toBox) {
  blockImpl(*this).setToBox(toBox);
  return *this;
}
