#include "database/entities/solids/OdDbModelerGeometry.h"

#include "database/entities/solids/OdDbModelerGeometryImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegion, OdDbEntity, OdDbRegionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dSolid, OdDbEntity, OdDb3dSolidImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBody, OdDbEntity, OdDbBodyImpl)

void OdDbModelerGeometryImpl::invalidateDerivedData() {
  m_index = -1;
  m_namedEntries.clear();
  m_pendingTransform.setToIdentity();
  m_bDerivedValid = false;
  m_silhouetteCache.clear();
  m_pDerived.release();
  m_sharedDerived.setCapacity(0);
  m_bDerivedFlag = false;
}
