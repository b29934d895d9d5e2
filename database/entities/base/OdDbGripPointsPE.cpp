/*
 * Supplies the base answers of the grip, stretch and snap operations, so an extension overrides
 * just those its entity class supports. The stretch operations forward to the plain grip
 * operations through virtual calls; the others refuse with eNotImplementedYet and leave their
 * output arrays as they were.
 */
#include "database/entities/base/OdDbGripPointsPE.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbGripPointsPE, OdRxObject, nullptr)

OdResult OdDbGripPointsPE::getGripPointsWithInfo(const OdDbEntity*, OdDbGripDataPtrArray&, double,
                                                 OdInt32, const OdGeVector3d&, OdInt32) const {
  // There is no fallback to getGripPoints: an extension that overrides only the plain form still
  // refuses this one.
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::getGripPoints(const OdDbEntity*, OdGePoint3dArray&) const {
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::moveGripPointsWithInfo(OdDbEntity*, const OdDbVoidPtrArray&,
                                                  const OdGeVector3d&, OdInt32) const {
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::moveGripPointsAt(OdDbEntity*, const OdGeIntArray&,
                                            const OdGeVector3d&) const {
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                            OdGePoint3dArray& stretchPoints) const {
  // The call is virtual, so an overridden getGripPoints serves stretching too; without an override
  // its eNotImplementedYet comes back.
  return getGripPoints(entity, stretchPoints);
}

OdResult OdDbGripPointsPE::moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                               const OdGeVector3d& offset) const {
  // The indices pass unchanged, so stretch index 2 moves grip index 2. An extension whose
  // getStretchPoints gives a different list or order must override this as well, or the wrong
  // points move.
  return moveGripPointsAt(entity, indices, offset);
}

OdResult OdDbGripPointsPE::getOsnapPoints(const OdDbEntity*, OdDb::OsnapMode, OdGsMarker,
                                          const OdGePoint3d&, const OdGePoint3d&,
                                          const OdGeMatrix3d&, OdGePoint3dArray&,
                                          const OdGeMatrix3d&) const {
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::getOsnapPointsWithTransform(const OdDbEntity*, OdDb::OsnapMode,
                                                       OdGsMarker, const OdGePoint3d&,
                                                       const OdGePoint3d&, const OdGeMatrix3d&,
                                                       OdGePoint3dArray&) const {
  // This form has no insertionTransform parameter, and neither snap form calls the other, so each
  // needs its own override.
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::getSubentGripPoints(const OdDbEntity*, const OdDbSubentityPath&,
                                               OdDbGripDataPtrArray&, double, OdInt32,
                                               const OdGeVector3d&, OdInt32) const {
  return eNotImplementedYet;
}

OdResult OdDbGripPointsPE::moveSubentGripPoints(OdDbEntity*, const OdDbSubentityPathArray&,
                                                const OdDbVoidPtrArray&, const OdGeVector3d&,
                                                OdInt32) const {
  // Refuses before reading paths or grips, so the entity stays unchanged.
  return eNotImplementedYet;
}
