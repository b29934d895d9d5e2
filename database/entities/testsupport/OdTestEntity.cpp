#include "database/entities/testsupport/OdTestEntity.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdTestEntity, OdDbEntity, &OdTestEntity::pseudoConstructor,
                   .dxfName = u"TESTENTITY", .appName = u"Test", .className = u"OdTestEntity")

void OdTestEntity::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdTestEntity, OdTestEntityImpl)

void OdTestEntity::registerClass() {
  rxInit();
}

void OdTestEntity::unregisterClass() {
  rxUninit();
}

// With no points the base class decides the result. Otherwise the points go out as one polyline or
// as pairs: three points give two calls, (0, 1) and (1, 2). A single point in segment mode draws
// nothing but still returns true.
bool OdTestEntity::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdTestEntityImpl* impl = testImpl();
  if (impl->m_points.isEmpty())
    return OdDbEntity::subWorldDraw(worldDraw);
  if (!impl->m_drawSegments) {
    worldDraw->geometry().polyline(OdInt32(impl->m_points.length()), impl->m_points.asArrayPtr());
    return true;
  }
  for (OdUInt32 i = 1; i < impl->m_points.length(); ++i)
    worldDraw->geometry().polyline(2, impl->m_points.asArrayPtr() + i - 1);
  return true;
}

OdResult OdTestEntity::subTransformBy(const OdGeMatrix3d& transform) {
  OdTestEntityImpl* impl = testImpl();
  if (!impl->m_transformable)
    return OdDbEntity::subTransformBy(transform);
  // Must come before the loop, so that no point moves unless the entity is open for write.
  requireOpenForWrite();
  for (OdGePoint3d& point : impl->m_points)
    point.transformBy(transform);
  return eOk;
}

void OdTestEntityImpl::applyContextData(OdDbEntity*, const OdDbObjectContextData* context,
                                        const OdDbObjectContextData*) {
  // Block reference data replaces the whole list with its one position. Other context types, or
  // null, fail the cast and leave the points alone.
  if (const auto* data = dynamic_cast<const OdDbBlkRefObjectContextData*>(context)) {
    m_points.clear();
    m_points.append(data->positionInEcs());
  }
}

// The order written here must match readDwgFields(). The segment switch is not filed, so a reading
// entity keeps its own.
void OdTestEntity::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEntity::writeDwgFields(filer);
  const OdTestEntityImpl* impl = testImpl();
  filer->writeBool(impl->m_transformable);
  filer->writeInt32(OdInt32(impl->m_points.length()));
  for (const OdGePoint3d& point : impl->m_points)
    filer->writePoint3d(point);
}

OdResult OdTestEntity::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbEntity::readDwgFields(filer);
  // A base failure returns before the test fields are touched.
  if (result != eOk)
    return result;
  OdTestEntityImpl* impl = testImpl();
  impl->m_transformable = filer->readBool();
  const OdInt32 count = filer->readInt32();
  impl->m_points.clear();
  for (OdInt32 i = 0; i < count; ++i)
    impl->m_points.append(filer->readPoint3d());
  return eOk;
}

// Logs the call even for null, and hands back the entity's existing id without storing the entity.
OdDbObjectId OdTestEntityContainer::appendEntity(OdDbObject* entity) {
  m_log.push_back("appendEntity");
  return entity ? entity->objectId() : OdDbObjectId();
}

void OdTestEntityContainer::copyFrom(const OdEntityContainer* source) {
  m_log.push_back("copyFrom");
  // Keeps only the pointer for tests to compare; nothing is copied from the source.
  m_copiedFrom = source;
}

OD_RX_DEFINE_CLASS(OdTestPlaceHolder, OdDbObject, &OdTestPlaceHolder::pseudoConstructor,
                   .className = u"AcDbPlaceHolder")

void OdTestPlaceHolder::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdTestPlaceHolder, OdDbObjectImpl)
