#include "spatialindex/internal/OdSiIndexImpl.h"

#include <algorithm>
#include <cmath>

namespace OdSi {

namespace {

constexpr double kFiniteLimit = 1e10;

} // namespace

bool hasFiniteExtents(const OdSiEntity& entity, OdGeExtents3d& extents) {
  extents = OdGeExtents3d();
  // An entity answering an empty (or inverted) box has no extents, like one answering false.
  if (!entity.extents(extents) || !extents.isValidExtents())
    return false;
  const OdGePoint3d& low = extents.minPoint();
  const OdGePoint3d& high = extents.maxPoint();
  return low.x > -kFiniteLimit && low.y > -kFiniteLimit && low.z > -kFiniteLimit &&
         high.x < kFiniteLimit && high.y < kFiniteLimit && high.z < kFiniteLimit;
}

IndexImpl::IndexImpl(bool is2D, OdUInt32 reserve, int maxDepth, int maxNodeSize, double tolerance)
    : m_maxDepth(maxDepth), m_maxNodeSize(maxNodeSize), m_is2D(is2D),
      m_tolerance(tolerance, tolerance) {
  if (reserve != 0)
    m_bounded.setCapacity(reserve);
}

void IndexImpl::updateTolerance() {
  const double relative = m_tolerance.equalVector();
  if (!m_extents.isValidExtents()) {
    m_tolerance.setEqualPoint(relative);
    return;
  }
  const OdGePoint3d& low = m_extents.minPoint();
  const OdGePoint3d& high = m_extents.maxPoint();
  const double largest =
      std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), high.x, high.y, high.z});
  m_tolerance.setEqualPoint(relative * largest);
}

void IndexImpl::insert(OdSiEntity* entity) {
  if (!entity)
    return;
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  OdGeExtents3d box;
  if (!hasFiniteExtents(*entity, box)) {
    m_unbounded.append(entity);
    return;
  }
  m_bounded.append(entity);
  m_extents.addExt(box);
  updateTolerance();
}

bool IndexImpl::remove(OdSiEntity* entity) {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  EntityArray::size_type index = 0;
  if (m_unbounded.find(entity, index)) {
    m_unbounded.removeAt(index);
    return true;
  }
  if (!m_bounded.find(entity, index))
    return false;
  m_bounded.removeAt(index);
  m_extents = OdGeExtents3d();
  for (EntityArray::size_type i = 0; i < m_bounded.length(); ++i) {
    OdGeExtents3d box;
    if (hasFiniteExtents(*m_bounded[i], box))
      m_extents.addExt(box);
  }
  updateTolerance();
  return true;
}

void IndexImpl::query(const OdSiShape& shape, OdSiVisitor& visitor) const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  for (EntityArray::size_type i = 0; i < m_bounded.length(); ++i) {
    OdSiEntity* entity = m_bounded[i];
    OdGeExtents3d box;
    if (!entity->extents(box) || !box.isValidExtents())
      visitor.visit(entity, false);
    else if (shape.contains(box, m_is2D, m_tolerance))
      visitor.visit(entity, true);
    else if (shape.intersects(box, m_is2D, m_tolerance))
      visitor.visit(entity, false);
  }
  for (EntityArray::size_type i = 0; i < m_unbounded.length(); ++i)
    visitor.visit(m_unbounded[i], false);
}

void IndexImpl::clear() {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  m_bounded.clear();
  m_unbounded.clear();
  m_extents = OdGeExtents3d();
  updateTolerance();
}

bool IndexImpl::extents(OdGeExtents3d& extents) const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

const OdGeTol& IndexImpl::tolerance() const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  return m_tolerance;
}

} // namespace OdSi
