#pragma once
// OdDbGripPointsPE: the protocol extension that supplies the grip, stretch and snap points of an
// entity class. The grip-points and dynamic-blocks modules attach objects of it to entity
// classes; the entity's default operations hand their work to it, the entity first. An
// operation an extension does not support answers 3, but stretch points are the grip points and
// moving them moves the grips unless an extension says otherwise.
//
// OdDbGripInfo: the grip-data record of the grip-data forms: a small code of the extension that
// made it (handed back to the move operations) and the grip's world point. Created zeroed; grip
// data arrays hold records through shared pointers, so a record lives as long as a copy of it.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbGripInfo {
public:
  OD_RX_HEAP_OPERATORS()

  OdDbGripInfo() noexcept = default;
  OdDbGripInfo(OdIntPtr appData, const OdGePoint3d& gripPoint) noexcept
      : m_appData(appData), m_gripPoint(gripPoint) {}

  OdIntPtr appData() const noexcept { return m_appData; }
  void setAppData(OdIntPtr appData) noexcept { m_appData = appData; }
  const OdGePoint3d& gripPoint() const noexcept { return m_gripPoint; }
  void setGripPoint(const OdGePoint3d& gripPoint) noexcept { m_gripPoint = gripPoint; }

private:
  OdIntPtr m_appData = 0;
  OdGePoint3d m_gripPoint;
};
using OdDbGripInfoPtr = SharedOwningPtr<OdDbGripInfo>;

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
  // getGripPoints by default.
  virtual OdResult getStretchPoints(const OdDbEntity* entity,
                                    OdGePoint3dArray& stretchPoints) const;
  // moveGripPointsAt by default.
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
