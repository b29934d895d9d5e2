#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewportImpl.h"

#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)

namespace {

OdDbViewportImpl* viewportImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbViewportImpl*>(impl);
}

bool viewportFreezesLayer(const OdDbObjectId& viewportId, const OdDbObjectId& layerId) {
  const OdDbViewportPtr viewport =
      OdDbViewport::castChecked(viewportId.openObjectOrThrow(OdDb::kForRead));
  return viewport->isLayerFrozenInViewport(layerId);
}

void switchViewport(const OdDbObjectId& viewportId, bool on) {
  const OdDbObjectPtr object = viewportId.openObjectOrThrow(OdDb::kForWrite);
  // A viewport read from a file as a proxy keeps its own state.
  if (OdDbObjectImpl::getImpl(object)->isProxy())
    return;
  const OdDbViewportPtr viewport = OdDbViewport::castChecked(object);
  if (on)
    viewport->setOn();
  else
    viewport->setOff();
}

} // namespace

OdDbObjectId OdDbViewport::vxRecordId() const {
  return viewportImpl(requireOpenForRead())->m_vxRecordId;
}

void OdDbViewport::setVxRecordId(const OdDbObjectId& recordId) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_vxRecordId = recordId;
}

bool OdDbViewport::isOn() const {
  return viewportImpl(requireOpenForRead())->isOn();
}

void OdDbViewport::setOn() {
  if (isOn())
    return;
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_flags &= ~OdDbViewportImpl::kOff;
}

void OdDbViewport::setOff() {
  if (!isOn())
    return;
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_flags |= OdDbViewportImpl::kOff;
}

OdGePoint3d OdDbViewport::centerPoint() const {
  return viewportImpl(requireOpenForRead())->m_centerPoint;
}

void OdDbViewport::setCenterPoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_centerPoint = point;
}

double OdDbViewport::width() const {
  return viewportImpl(requireOpenForRead())->m_width;
}

void OdDbViewport::setWidth(double width) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_width = width;
}

double OdDbViewport::height() const {
  return viewportImpl(requireOpenForRead())->m_height;
}

void OdDbViewport::setHeight(double height) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_height = height;
}

OdGePoint2d OdDbViewport::viewCenter() const {
  return viewportImpl(requireOpenForRead())->m_viewCenter;
}

void OdDbViewport::setViewCenter(const OdGePoint2d& point) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_viewCenter = point;
}

double OdDbViewport::viewHeight() const {
  return viewportImpl(requireOpenForRead())->m_viewHeight;
}

void OdDbViewport::setViewHeight(double height) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_viewHeight = height;
}

bool OdDbViewport::isUcsFollowModeOn() const {
  return (viewportImpl(requireOpenForRead())->m_flags & OdDbViewportImpl::kUcsFollow) != 0;
}

bool OdDbViewport::isLayerFrozenInViewport(const OdDbObjectId& layerId) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  OdUInt32 index = 0;
  return impl->m_frozenLayers.find(layerId, index);
}

void OdDbViewport::freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  for (const OdDbObjectId& id : layerIds) {
    OdUInt32 index = 0;
    if (!impl->m_frozenLayers.find(id, index))
      impl->m_frozenLayers.append(id);
  }
}

void OdDbViewport::thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  for (const OdDbObjectId& id : layerIds) {
    OdUInt32 index = 0;
    if (impl->m_frozenLayers.find(id, index))
      impl->m_frozenLayers.removeAt(index);
  }
}

OdDbAnnotationScalePtr OdDbViewport::annotationScale() const {
  if (!database())
    return OdDbAnnotationScalePtr();
  return oddbGetAnnotationScale(this, OdString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"));
}

OdDbObjectId OdDbViewport::sunId() const {
  return viewportImpl(requireOpenForRead())->m_sunId;
}

OdDbObjectId OdDbViewport::setSun(OdDbObject* sun) {
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  const OdDbObjectId sunId = db->addObject(sun, objectId());
  viewportImpl(m_pImpl)->m_sunId = sunId;
  return sunId;
}

void OdDbViewport::handleClose() {
  OdDbEntity::handleClose();
  OdDbDatabase* db = m_pImpl->database();
  if (!db || OdDbDatabaseImpl::isLoading(db) || isUndoing() || !isNewObject() || isErased())
    return;
  oddbAddViewportToLayout(this);
}

void oddbInstallVXViewportSwitch() {
  oddbSetVXViewportSwitch(&switchViewport);
}

void oddbRemoveVXViewportSwitch() {
  oddbSetVXViewportSwitch(nullptr);
}

void oddbInstallViewportFrozenLayerTest() {
  oddbLySetViewportFreezesLayer(&viewportFreezesLayer);
}

void oddbRemoveViewportFrozenLayerTest() {
  oddbLySetViewportFreezesLayer(nullptr);
}
