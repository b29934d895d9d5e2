#pragma once
// OdDbGripPointsPE: the protocol extension that supplies the grip, stretch and snap points of an
// entity class. The grip-points and dynamic-blocks modules attach objects of it to entity
// classes; the entity's default operations hand their work to it, the entity first. An
// operation an extension does not support answers 3.

#include "database/entities/base/OdDbEntity.h"

class OdDbGripPointsPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbGripPointsPE);

public:
  virtual OdResult getGripPointsWithInfo(const OdDbEntity* entity, OdDbGripDataPtrArray& grips,
                                         double viewUnitSize, OdInt32 gripSize,
                                         const OdGeVector3d& viewDirection, OdInt32 flags) const;
  virtual OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const;
  virtual OdResult moveGripPointsWithInfo(OdDbEntity* entity, const OdDbVoidPtrArray& grips,
                                          const OdGeVector3d& offset, OdInt32 flags) const;
  virtual OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                    const OdGeVector3d& offset) const;
  virtual OdResult getStretchPoints(const OdDbEntity* entity,
                                    OdGePoint3dArray& stretchPoints) const;
  virtual OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                       const OdGeVector3d& offset) const;
  virtual OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                  OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                  const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                  OdGePoint3dArray& snapPoints,
                                  const OdGeMatrix3d& insertionTransform) const;
  virtual OdResult getOsnapPointsWithTransform(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                               OdGsMarker selectionMarker,
                                               const OdGePoint3d& pickPoint,
                                               const OdGePoint3d& lastPoint,
                                               const OdGeMatrix3d& worldToEye,
                                               OdGePoint3dArray& snapPoints) const;
  virtual OdResult getSubentGripPoints(const OdDbEntity* entity, const OdDbSubentityPath& path,
                                       OdDbGripDataPtrArray& grips, double viewUnitSize,
                                       OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                       OdInt32 flags) const;
  virtual OdResult moveSubentGripPoints(OdDbEntity* entity, const OdDbSubentityPathArray& paths,
                                        const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                        OdInt32 flags) const;
};
using OdDbGripPointsPEPtr = OdSmartPtr<OdDbGripPointsPE>;
