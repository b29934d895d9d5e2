/*
 * Defines the region, 3D solid and body classes, and resets the derived state their
 * implementations share.
 */
#include "database/entities/OdDbModelerGeometry.h"

#include "database/entities/OdDbModelerGeometryImpl.h"

ODDB_DEFINE_CLASS(OdDbRegion, OdDbEntity, OdDbRegionImpl)
ODDB_DEFINE_CLASS(OdDb3dSolid, OdDbEntity, OdDb3dSolidImpl)
ODDB_DEFINE_CLASS(OdDbBody, OdDbEntity, OdDbBodyImpl)

void OdDbModelerGeometryImpl::invalidateDerivedData() {
  // Back to the initial value, as is the transform below: a pending transform is discarded here,
  // not applied to the body.
  m_index = -1;
  m_namedEntries.clear();
  m_pendingTransform.setToIdentity();
  m_bDerivedValid = false;
  m_silhouetteCache.clear();
  m_pDerived.release();
  m_sharedDerived.setCapacity(0);
  m_bDerivedFlag = false;
}
