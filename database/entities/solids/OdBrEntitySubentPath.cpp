// The sub-entity paths of the brep handles: the handle keeps the ids as their stubs, so the
// database's paths are converted id by id.

#include "modeler/br/OdBrBrep.h"

#include "database/entities/base/OdDbSubentityPath.h"

OdResult OdBrEntity::getSubentPath(OdDbSubentityPath& subPath) const {
  OdBrIdPath stubs;
  OdInt32 type = 0;
  OdInt32 index = 0;
  const OdResult status = getSubentIds(stubs, type, index);
  if (status != eOk)
    return status;
  OdDbObjectIdArray ids;
  ids.setCapacity(stubs.length());
  for (OdDbStub* stub : stubs)
    ids.append(OdDbObjectId(stub));
  subPath = OdDbSubentityPath(ids, static_cast<OdDb::SubentType>(type), index);
  return eOk;
}

OdResult OdBrEntity::setSubentPath(OdBrBrep& brep, OdDbSubentityPath& subPath) {
  OdBrIdPath stubs;
  stubs.setCapacity(subPath.objectIds().length());
  for (const OdDbObjectId& id : subPath.objectIds())
    stubs.append(id.stub());
  return setSubentIds(brep, stubs, subPath.type(), subPath.index());
}
