/*
 * Moves extrusions and R12 points between DXF filers and memory. A bag filer hands over a whole
 * vector or point under its first group code, while a file gives R12 data one coordinate a group,
 * so the R12 readers are called group by group and build their result across calls. Extrusions
 * pass through oddbValidateNormal before the caller gets them.
 */
#include "database/entities/internal/OdDbDxfExtrusion.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"

void oddbWriteDxfExtrusion(OdDbDxfFiler* filer, const OdGeVector3d& normal) {
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeVector3d(210, normal, 16);
  else
    filer->writeVector3dUnlessDefault(210, normal, OdGeVector3d::kZAxis, 16);
}

OdGeVector3d oddbReadDxfExtrusion(OdDbDxfFiler* filer, const OdDbObjectId& objectId) {
  OdGeVector3d normal;
  filer->readVector3d(normal);
  return oddbValidateNormal(normal, filer->getAuditInfo(), objectId);
}

bool oddbReadR12PointGroup(OdDbDxfFiler* filer, int groupCode, int firstCode, bool bag,
                           OdGePoint3d& point, bool& hasZ) {
  if (groupCode == firstCode) {
    if (bag) {
      filer->readPoint3d(point);
      hasZ = true;
    } else {
      point.x = filer->readDouble();
    }
    return true;
  }
  if (groupCode == firstCode + 10) {
    point.y = filer->readDouble();
    return true;
  }
  // With `firstCode` 11, groups 11, 21 and 31 carry x, y and z. If 31 never comes, `hasZ` keeps
  // the caller's value, which tells a 2D point from a 3D one.
  if (groupCode == firstCode + 20) {
    point.z = filer->readDouble();
    hasZ = true;
    return true;
  }
  return false;
}

bool OdDbR12ExtrusionReader::readGroup(OdDbDxfFiler* filer, int groupCode, bool bag) {
  switch (groupCode) {
  case 210:
    if (bag)
      filer->readVector3d(m_normal);
    else
      m_normal.x = filer->readDouble();
    break;
  case 220:
    m_normal.y = filer->readDouble();
    break;
  case 230:
    m_normal.z = filer->readDouble();
    break;
  default:
    return false;
  }
  m_found = true;
  return true;
}

void OdDbR12ExtrusionReader::applyTo(OdGeVector3d& normal, OdDbDxfFiler* filer,
                                     const OdDbObjectId& objectId) const {
  if (m_found && !(m_normal.x == 0.0 && m_normal.y == 0.0 && m_normal.z == 0.0))
    normal = oddbValidateNormal(m_normal, filer->getAuditInfo(), objectId);
}
