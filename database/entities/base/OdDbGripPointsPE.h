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
// An extension may instead hand an object as the app data (the record holds a reference, and the
// move operations receive its address), name its class, set flags for the host and give the
// operations a host calls to draw the grip, report its status, click it and open its menu.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"

class OdGiViewportDraw;
struct HMENU__;

// Draws the glyph of a grip: draw type 0 normal, 1 hover, 2 hot, 3 the drag's own; at the point
// (the grip point when null), `gripSize` pixels wide.
using OdDbGripDrawOperation = void (*)(OdDbGripInfo* grip, OdGiViewportDraw* viewportDraw,
                                       const OdDbObjectId& entityId, OdInt32 drawType,
                                       const OdGePoint3d* point, OdInt32 gripSize);
// The grip's status changed (1 and 2: the grip is done with).
using OdDbGripStatusOperation = void (*)(OdDbGripInfo* grip, const OdDbObjectId& entityId,
                                         OdInt32 status);
// The grip was made hot (clicked); the answer tells the host what to do next.
using OdDbGripHotOperation = OdResult (*)(OdDbGripInfo* grip, const OdDbObjectId& entityId,
                                          OdInt32 contextFlags);
// Called with the id of the chosen item of a grip menu.
using OdDbGripMenuCallback = void (*)(OdUInt32 menuItemId);
// A right click on the grips: a popup menu for the host to show, with the callback its choice
// goes to.
using OdDbGripRightClickOperation = OdResult (*)(const OdDbGripDataPtrArray& grips,
                                                 const OdDbObjectId& entityId, HMENU__*& menu,
                                                 OdDbGripMenuCallback& callback);

class OdDbGripInfo {
public:
  OD_RX_HEAP_OPERATORS()

  OdDbGripInfo() noexcept = default;
  OdDbGripInfo(OdIntPtr appData, const OdGePoint3d& gripPoint) noexcept
      : m_appData(appData), m_gripPoint(gripPoint) {}

  OdIntPtr appData() const noexcept { return m_appData; }
  void setAppData(OdIntPtr appData) {
    m_appData = appData;
    m_appObject.release();
  }
  // The object the record holds as its app data (its address is appData()); null when the app
  // data is a code.
  OdRxObject* appDataObject() const noexcept { return m_appObject.get(); }
  void setAppDataObject(OdRxObject* appData) {
    m_appObject = appData;
    m_appData = reinterpret_cast<OdIntPtr>(appData);
  }
  OdRxClass* appDataClass() const noexcept { return m_appDataClass; }
  void setAppDataClass(OdRxClass* appDataClass) noexcept { m_appDataClass = appDataClass; }
  const OdGePoint3d& gripPoint() const noexcept { return m_gripPoint; }
  void setGripPoint(const OdGePoint3d& gripPoint) noexcept { m_gripPoint = gripPoint; }
  // Flags for the host; their meaning is the extension's.
  OdUInt32 flags() const noexcept { return m_flags; }
  void setFlags(OdUInt32 flags) noexcept { m_flags = flags; }

  OdDbGripDrawOperation viewportDraw() const noexcept { return m_viewportDraw; }
  void setViewportDraw(OdDbGripDrawOperation operation) noexcept { m_viewportDraw = operation; }
  OdDbGripStatusOperation gripStatus() const noexcept { return m_gripStatus; }
  void setGripStatus(OdDbGripStatusOperation operation) noexcept { m_gripStatus = operation; }
  OdDbGripHotOperation hotGrip() const noexcept { return m_hotGrip; }
  void setHotGrip(OdDbGripHotOperation operation) noexcept { m_hotGrip = operation; }
  OdDbGripRightClickOperation rightClick() const noexcept { return m_rightClick; }
  void setRightClick(OdDbGripRightClickOperation operation) noexcept { m_rightClick = operation; }

private:
  OdIntPtr m_appData = 0;
  OdRxObjectPtr m_appObject;
  OdRxClass* m_appDataClass = nullptr;
  OdGePoint3d m_gripPoint;
  OdUInt32 m_flags = 0;
  OdDbGripDrawOperation m_viewportDraw = nullptr;
  OdDbGripStatusOperation m_gripStatus = nullptr;
  OdDbGripHotOperation m_hotGrip = nullptr;
  OdDbGripRightClickOperation m_rightClick = nullptr;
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
