/*
 * Keeps one silhouette record per viewport and translates between the two ways a record names its
 * viewport: the object id used in memory and the number used for saving, which is a position in
 * wrSilhouetteViewportOrder. Resolving turns numbers into ids, and numbering turns ids back into
 * numbers and drops the records that match no viewport. Two flags in the cache steer this: one
 * holds back resolving once it has been done, the other skips numbering while the numbers are
 * current. Saving through a database resolves first, because numbering wipes the numbers that
 * resolving reads.
 */
#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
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
  // A camera that sits on its target has no direction to normalize, so it matches no view.
  if (direction.lengthSqrd() <= tolerance * tolerance)
    return false;
  direction.normalize();
  const OdGeTol viewTolerance(1e-7, 1e-7);
  const bool sameDirection =
      componentsWithin(viewDirection, direction, viewTolerance.equalVector());
  // Only the stored vectors are normalized, so callers must pass unit vectors: with the camera at
  // (0, 0, 5) and the target at the origin, (0, 0, 1) matches and (0, 0, 5) does not.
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
  // The record at first must already satisfy the predicate, since its slot is overwritten without
  // being tested. With A, X, B, Y and first at X, B moves into slot 1 and the result points at
  // slot 2.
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
  // Both indices are inclusive: in that example slots 2 and 3 go.
  m_silhouettes.removeSubArray(OdUInt32(newEnd - begin), m_silhouettes.length() - 1);
}

void wrSilhouetteCache::numberBy(const OdArray<OdDbObjectId>& viewportIds) {
  resetViewportNumbers();
  for (OdUInt32 index = 0; index < viewportIds.length(); ++index) {
    for (wrSilhouette& silhouette : m_silhouettes) {
      // Each entry numbers at most one record. A second record with the same id keeps -1 and is
      // removed below, as is every record when the list is empty.
      if (silhouette.m_viewportIndex == -1 && silhouette.m_viewportId == viewportIds[index]) {
        silhouette.m_viewportIndex = OdInt32(index);
        break;
      }
    }
  }
  removeUnindexed();
}

void wrSilhouetteCache::prepareForSave(const OdArray<OdDbObjectId>& viewportIds) {
  if (m_indicesCurrent)
    return;
  numberBy(viewportIds);
  m_indicesCurrent = true;
}

wrSilhouette* wrSilhouetteCache::findByViewportId(const OdDbObjectId& viewportId) {
  if (viewportId.isNull())
    return nullptr;
  for (wrSilhouette& silhouette : m_silhouettes)
    if (silhouette.m_viewportId == viewportId)
      return &silhouette;
  return nullptr;
}

wrSilhouette* wrSilhouetteCache::findByViewportNumber(OdInt32 number) {
  for (wrSilhouette& silhouette : m_silhouettes)
    if (silhouette.m_viewportIndex == number)
      return &silhouette;
  return nullptr;
}

void wrSilhouetteCache::resolveViewportIds(OdDbDatabase* database) {
  // Returning before the flag is cleared leaves the ids pending, so a later call can still resolve
  // them.
  if (!m_idsPending || !database || database->activeLayoutBlockId().isNull())
    return;
  m_idsPending = false;
  const OdDbObjectIdArray order = wrSilhouetteViewportOrder(database);
  for (OdUInt32 k = 0; k < order.length(); ++k)
    if (wrSilhouette* silhouette = findByViewportNumber(OdInt32(k)))
      silhouette->m_viewportId = order[k];
}

void wrSilhouetteCache::resetViewportNumbers() {
  for (wrSilhouette& silhouette : m_silhouettes)
    silhouette.m_viewportIndex = -1;
}

void wrSilhouetteCache::numberForSave(OdDbDatabase* database) {
  if (m_indicesCurrent || !database)
    return;
  resolveViewportIds(database);
  numberBy(wrSilhouetteViewportOrder(database));
}

void wrSilhouetteCache::transformBy(const OdGeMatrix3d& matrix) {
  // The new matrix goes on the left, so it acts after the transform already stored.
  for (wrSilhouette& silhouette : m_silhouettes)
    silhouette.m_transform.preMultBy(matrix);
}

void wrSilhouetteCache::setWireColor(const OdCmPackedColor& color) {
  for (wrSilhouette& silhouette : m_silhouettes) {
    for (wrWire& wire : silhouette.m_wires)
      wire.m_color = color;
    silhouette.m_wiresConfirmed = true;
  }
}

OdDbObjectIdArray wrSilhouetteViewportOrder(OdDbDatabase* database) {
  OdDbObjectIdArray order;
  const OdDbObjectId activeBlock = database->activeLayoutBlockId();
  if (activeBlock == database->getModelSpaceId()) {
    const OdSmartPtr<OdDbSymbolTable> table =
        OdDbSymbolTable::cast(database->getViewportTableId().openObjectOrNull().get());
    if (table.isNull())
      return order;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      order.append(it->getRecordId());
    return order;
  }
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(activeBlock.openObjectOrNull().get());
  const OdSmartPtr<OdDbLayout> layout =
      block.isNull() ? OdSmartPtr<OdDbLayout>()
                     : OdDbLayout::cast(block->getLayoutId().openObjectOrNull().get());
  if (layout.isNull())
    return order;
  for (const OdDbObjectId& id : layout->getViewportArray()) {
    const OdSmartPtr<OdDbViewport> viewport = OdDbViewport::cast(id.openObjectOrNull().get());
    // A viewport that is off takes no position: if the second of three is off, the third gets
    // number 1.
    if (!viewport.isNull() && viewport->isOn() && viewport->number() > 0)
      order.append(id);
  }
  return order;
}
