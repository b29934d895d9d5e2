#include "database/entities/base/OdGiContextForDbDatabase.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"

OdGiDrawablePtr OdGiContextForDbDatabase::openDrawable(OdDbStub* id) {
  const OdDbObjectId objectId(id);
  if (objectId.isNull() || !m_pDatabase || objectId.database() != m_pDatabase)
    return OdGiDrawablePtr();
  return OdGiDrawablePtr(objectId.openObjectOrNull(OdDb::kForRead).get());
}

OdDb::LineWeight OdGiContextForDbDatabase::hostSettingA() const {
  const OdDbHostAppServices* services = m_pDatabase ? m_pDatabase->appServices() : nullptr;
  return services ? OdDb::LineWeight(services->getLWDEFAULT()) : OdDb::LineWeight(0);
}
