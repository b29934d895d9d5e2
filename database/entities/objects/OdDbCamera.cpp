/*
 * Keeps a camera entity in step with the view it shows. That view is a record named by m_viewId
 * or, for a camera without an object id, one held in memory that openView makes on first use; the
 * record wins when both are set. Transforming the camera changes the view and not the entity's own
 * data, and when a view is held in memory the camera's copy for drawing is then refreshed from it.
 */
#include "database/entities/objects/OdDbCamera.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/entities/objects/OdDbCameraImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

OdDbCameraImpl* cameraImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbCameraImpl*>(impl);
}

} // namespace

void OdDbCameraImpl::updateFromView() {
  // Only a view the camera has already: no view is made here.
  OdDbViewTableRecordPtr view;
  if (!m_viewId.isNull())
    view = OdDbViewTableRecord::castChecked(m_viewId.openObjectOrThrow(OdDb::kForRead).get());
  else
    view = m_pendingView;
  if (view.isNull())
    return;
  m_target = OdAbstractViewPE::castChecked(view.get())->target(view.get());
  // The view direction runs from the target to the eye, so the target has to be set first: target
  // (0, 0, 0) with direction (0, 0, 10) puts the eye at (0, 0, 10).
  m_position = m_target + view->viewDirection();
  m_lensLength = view->lensLength();
  // Both angles are in radians. A 50 lens gives 2 × atan(35 / 100) = 0.673 across and 2 × atan(24
  // / 100) = 0.471 down.
  m_horizontalFov = 2.0 * std::atan(35.0 / (2.0 * m_lensLength));
  m_verticalFov = 2.0 * std::atan(24.0 / (2.0 * m_lensLength));
  m_twist = view->viewTwist();
  m_plottable = view->isCameraPlottable();
  m_frontClipOn = view->frontClipEnabled();
  m_frontClipDistance = view->frontClipDistance();
  m_backClipOn = view->backClipEnabled();
  m_backClipDistance = view->backClipDistance();
}

OD_RX_DEFINE_CLASS(OdDbCamera, OdDbEntity, &OdDbCamera::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0xC3, .dxfName = u"CAMERA",
                   .appName = u"ACCAMERA", .customFlags = 0x83, .className = u"AcDbCamera")

void OdDbCamera::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbCamera, OdDbCameraImpl)

void OdDbCamera::registerClass() {
  rxInit();
}

void OdDbCamera::unregisterClass() {
  rxUninit();
}

OdDbViewTableRecordPtr OdDbCamera::openView(OdDb::OpenMode mode) const {
  OdDbCameraImpl* impl = cameraImpl(requireOpenForRead());
  if (!impl->m_viewId.isNull())
    return OdDbViewTableRecord::castChecked(impl->m_viewId.openObjectOrThrow(mode).get());
  if (!objectId().isNull())
    return OdDbViewTableRecordPtr();
  if (impl->m_pendingView.isNull())
    impl->m_pendingView = OdDbViewTableRecord::createObject();
  return impl->m_pendingView;
}

void OdDbCamera::updateFromView() {
  OdDbCameraImpl* impl = cameraImpl(requireOpenForRead());
  if (!impl->m_pendingView.isNull())
    impl->updateFromView();
}

OdResult OdDbCamera::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  const OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  // This test has to come before openView, which would otherwise make a new view in memory for a
  // camera that has none, only to transform it.
  if ((impl->m_viewId.isNull() || impl->m_viewId.isErased()) && impl->m_pendingView.isNull())
    return eOk;
  const OdDbViewTableRecordPtr view = openView(OdDb::kForWrite);
  if (view.isNull())
    return eOk;
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
  OdGePoint3d target = viewPE->target(view.get());
  OdGeVector3d direction = viewPE->direction(view.get());
  OdGeVector3d up = viewPE->upVector(view.get());
  target.transformBy(transform);
  direction.transformBy(transform);
  up.transformBy(transform);
  // The field size is handed back as it was read, so a scaling matrix does not scale the width and
  // height passed here.
  viewPE->setView(view.get(), target, direction, up, viewPE->fieldWidth(view.get()),
                  viewPE->fieldHeight(view.get()), viewPE->isPerspective(view.get()));
  if (!impl->m_pendingView.isNull())
    updateFromView();
  return eOk;
}
