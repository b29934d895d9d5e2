#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeTol.h"

#include <cmath>

namespace {

// Per component, as the view test compares.
bool componentsWithin(const OdGeVector3d& a, const OdGeVector3d& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

} // namespace

// The wire list gets an empty buffer of its own before its grow length is set, so the shared
// empty buffer is never changed.
wrSilhouette::wrSilhouette() : m_wires(0, -100) {}

bool wrSilhouette::isSameView(const OdGeVector3d& viewDirection, const OdGeVector3d& upVector,
                              bool perspective) const {
  OdGeVector3d direction = m_cameraLocation - m_cameraTarget;
  const double tolerance = OdGeContext::tol.equalVector();
  if (direction.lengthSqrd() <= tolerance * tolerance)
    return false;
  direction.normalize();
  const OdGeTol viewTolerance(1e-7, 1e-7);
  const bool sameDirection =
      componentsWithin(viewDirection, direction, viewTolerance.equalVector());
  OdGeVector3d storedUp = m_upVector;
  storedUp.normalize();
  const bool sameUp = componentsWithin(upVector, storedUp, viewTolerance.equalVector());
  return sameDirection && sameUp && m_perspective == perspective;
}

bool wrIsUnindexedSilhouette(const wrSilhouette& silhouette) {
  return silhouette.m_viewportIndex == -1;
}

wrSilhouette* wrCompactSilhouettes(wrSilhouette* first, wrSilhouette* end,
                                   bool (*predicate)(const wrSilhouette&)) {
  wrSilhouette* free = first;
  for (wrSilhouette* record = first + 1; record < end; ++record) {
    if (predicate(*record))
      continue;
    *free = *record;
    ++free;
  }
  return free;
}

void wrSilhouetteCache::clear() {
  m_silhouettes.clear();
  m_indicesCurrent = true;
  m_idsPending = true;
}

void wrSilhouetteCache::removeUnindexed() {
  if (m_silhouettes.isEmpty())
    return;
  wrSilhouette* begin = m_silhouettes.begin();
  wrSilhouette* end = m_silhouettes.end();
  wrSilhouette* first = begin;
  while (first < end && !wrIsUnindexedSilhouette(*first))
    ++first;
  if (first == end)
    return;
  wrSilhouette* newEnd = wrCompactSilhouettes(first, end, &wrIsUnindexedSilhouette);
  m_silhouettes.removeSubArray(OdUInt32(newEnd - begin), m_silhouettes.length() - 1);
}

void wrSilhouetteCache::prepareForSave(const OdArray<OdDbObjectId>& viewportIds) {
  if (m_indicesCurrent)
    return;
  for (wrSilhouette& silhouette : m_silhouettes) {
    silhouette.m_viewportIndex = -1;
    for (OdUInt32 index = 0; index < viewportIds.length(); ++index) {
      if (viewportIds[index] == silhouette.m_viewportId) {
        silhouette.m_viewportIndex = OdInt32(index);
        break;
      }
    }
  }
  removeUnindexed();
  m_indicesCurrent = true;
}
