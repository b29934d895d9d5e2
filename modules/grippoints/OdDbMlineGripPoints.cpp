#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/planar/OdDbMline.h"
#include "geometry/values/OdGeMatrix3d.h"

OdResult odgpExplodedOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                 OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                 const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                 OdGePoint3dArray& snapPoints) {
  OdRxObjectPtrArray pieces;
  const OdResult result = entity->explode(pieces);
  if (result != eOk)
    return result;
  for (const OdRxObjectPtr& object : pieces)
    if (const OdDbEntity* piece = OdDbEntity::cast(object.get()).get())
      piece->getOsnapPoints(snapMode, selectionMarker, pickPoint, lastPoint, worldToEye, snapPoints,
                            OdGeMatrix3d::kIdentity);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Multiline

OdResult OdDbMlineGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                              OdGePoint3dArray& gripPoints) const {
  const OdDbMlinePtr mline = OdDbMline::castChecked(entity);
  for (OdInt32 i = 0; i < mline->numVertices(); ++i)
    gripPoints.append(mline->vertexAt(i));
  return eOk;
}

OdResult OdDbMlineGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                 const OdGeVector3d& offset) const {
  const OdDbMlinePtr mline = OdDbMline::castChecked(entity);
  for (const OdInt32 index : indices)
    mline->moveVertexAt(index, mline->vertexAt(index) + offset);
  return eOk;
}

OdResult
OdDbMlineGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                      OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                      const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                      OdGePoint3dArray& snapPoints, const OdGeMatrix3d&) const {
  return odgpExplodedOsnapPoints(OdDbMline::castChecked(entity).get(), snapMode, selectionMarker,
                                 pickPoint, lastPoint, worldToEye, snapPoints);
}

// ---------------------------------------------------------------------------------------------
// Multileader

OdResult OdDbMleaderGripPointsPE::getOsnapPoints(
    const OdDbEntity* entity, OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
    const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
    OdGePoint3dArray& snapPoints, const OdGeMatrix3d&) const {
  return odgpExplodedOsnapPoints(OdDbMLeader::castChecked(entity).get(), snapMode, selectionMarker,
                                 pickPoint, lastPoint, worldToEye, snapPoints);
}
