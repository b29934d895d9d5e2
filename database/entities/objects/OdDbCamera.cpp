#include "database/entities/objects/OdDbCamera.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

namespace {

class OdDbCameraImpl : public OdDbEntityImpl {
public:
  // The view record shown, and a view held while the camera is outside a database.
  OdDbObjectId m_viewId;
  OdDbViewTableRecordPtr m_pendingView;
};

OdDbCameraImpl* cameraImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbCameraImpl*>(impl);
}

} // namespace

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
  requireOpenForRead();
}

OdResult OdDbCamera::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  const OdDbCameraImpl* impl = cameraImpl(m_pImpl);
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
  viewPE->setView(view.get(), target, direction, up, viewPE->fieldWidth(view.get()),
                  viewPE->fieldHeight(view.get()), viewPE->isPerspective(view.get()));
  if (!impl->m_pendingView.isNull())
    updateFromView();
  return eOk;
}
