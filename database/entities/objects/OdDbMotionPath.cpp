// Motion paths: their DWG and DXF filing.
#include "database/entities/objects/OdDbMotionPath.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbMotionPathImpl.h"

OD_RX_DEFINE_CLASS(OdDbMotionPath, OdDbObject, &OdDbMotionPath::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 0, .proxyFlags = 0, .dxfName = u"ACDBMOTIONPATH",
                   .appName = u"SCENEOE", .customFlags = 128, .className = u"AcDbMotionPath")

void OdDbMotionPath::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMotionPath, OdDbMotionPathImpl)

namespace {

const OdChar kMotionPathMarker[] = u"AcDbMotionPath";

// The cast is not checked; it holds for the implementation of a motion path only.
OdDbMotionPathImpl* motionPathImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMotionPathImpl*>(impl);
}

} // namespace

// Reads base fields, version, three ids, two counts and the flag, in the order writeDwgFields puts
// them out. The version is tested before a member is changed, so a refused record leaves the
// path's own data as it was.
OdResult OdDbMotionPath::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbMotionPathImpl* impl = motionPathImpl(m_pImpl);
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  if (filer->readInt32() != OdDbMotionPathImpl::kFormatVersion)
    return eMakeMeProxy;
  for (OdDbObjectId& id : impl->m_ids)
    id = filer->readHardPointerId();
  impl->m_counts[0] = filer->readInt32();
  impl->m_counts[1] = filer->readInt32();
  impl->m_flag = filer->readBool();
  return eOk;
}

void OdDbMotionPath::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbMotionPathImpl* impl = motionPathImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(OdDbMotionPathImpl::kFormatVersion);
  for (const OdDbObjectId& id : impl->m_ids)
    filer->writeSoftPointerId(id);
  filer->writeInt32(impl->m_counts[0]);
  filer->writeInt32(impl->m_counts[1]);
  filer->writeBool(impl->m_flag);
}

// The version and both counts share group 90, so only their order tells them apart: the first 90
// is the version. Groups 90 with 1, 40 and 50 give version 1 and the counts 40 and 50.
OdResult OdDbMotionPath::readDxfFields(OdDbDxfFiler* filer) {
  OdDbMotionPathImpl* impl = motionPathImpl(m_pImpl);
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kMotionPathMarker)))
    return eOk;
  if (filer->atSubclassDataEnd() || filer->nextItem() != 90)
    return eInvalidGroupCode;
  if (filer->readInt32() != OdDbMotionPathImpl::kFormatVersion)
    return eMakeMeProxy;
  // These counters let the first groups win and keep the array writes in range; a fourth 340 or a
  // third count is passed over. A group that is absent leaves its member unchanged.
  int idsRead = 0;
  int countsRead = 0;
  bool flagRead = false;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 340:
      if (idsRead < 3)
        impl->m_ids[idsRead++] = filer->readObjectId();
      break;
    case 90:
      if (countsRead < 2)
        impl->m_counts[countsRead++] = filer->readInt32();
      break;
    case 290:
      if (!flagRead)
        impl->m_flag = filer->readBool();
      flagRead = true;
      break;
    default:
      break;
    }
  }
  return eOk;
}

// The version must stay the first group after the marker, since readDxfFields answers
// eInvalidGroupCode when another group stands there. The two counts have to follow in array order.
void OdDbMotionPath::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbMotionPathImpl* impl = motionPathImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kMotionPathMarker));
  filer->writeInt32(90, OdDbMotionPathImpl::kFormatVersion);
  for (const OdDbObjectId& id : impl->m_ids)
    filer->writeObjectId(340, id);
  filer->writeInt32(90, impl->m_counts[0]);
  filer->writeInt32(90, impl->m_counts[1]);
  filer->writeBool(290, impl->m_flag);
}
