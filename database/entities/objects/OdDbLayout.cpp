#include "database/entities/objects/OdDbLayout.h"

#include "database/entities/objects/OdDbLayoutImpl.h"

#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "runtime/text/OdString.h"

OD_DB_DEFINE_CLASS(OdDbPlotSettings, OdDbObject, .dwgVersion = 19, .className = u"AcDbPlotSettings")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)

OdDbObjectId OdDbLayout::getBlockTableRecordId() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_blockTableRecordId;
}

void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_blockTableRecordId = blockId;
}

OdDbObjectId OdDbLayout::findActiveViewportId() const {
  const auto* impl = static_cast<OdDbLayoutImpl*>(requireOpenForRead());
  OdDbDatabase* database = impl->database();
  if (database && !impl->m_blockTableRecordId.isNull() &&
      impl->m_blockTableRecordId == database->getModelSpaceId()) {
    const OdDbSymbolTablePtr viewports = oddbOpenSymbolTable(database->getViewportTableId());
    return oddbSymbolTableRecordId(viewports.get(), OdString(u"*Active"));
  }
  return impl->m_activeViewportId;
}

void OdDbLayout::setActiveViewportId(const OdDbObjectId& viewportId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_activeViewportId = viewportId;
}

OdString OdDbLayout::getLayoutName() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_layoutName;
}

void OdDbLayout::setLayoutName(const OdString& name) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_layoutName = name;
}

OdInt32 OdDbLayout::getTabOrder() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_tabOrder;
}

void OdDbLayout::setTabOrder(OdInt32 tabOrder) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_tabOrder = tabOrder;
}

OdDbObjectId OdDbViewport::vxRecordId() const {
  return static_cast<OdDbViewportImpl*>(requireOpenForRead())->m_vxRecordId;
}

// --- viewport lists ---

OdDbLayoutViewportIterator::OdDbLayoutViewportIterator(const OdDbObjectIdArray& ids) : m_ids(ids) {
  skipErased();
}

void OdDbLayoutViewportIterator::step() {
  if (done())
    return;
  ++m_position;
  skipErased();
}

void OdDbLayoutViewportIterator::skipErased() {
  while (!done() && m_ids[m_position].isErased())
    ++m_position;
}

OdDbLayoutViewportIterator OdDbLayout::viewportIterator() const {
  return OdDbLayoutViewportIterator(
      static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_viewportIds);
}

OdDbLayoutViewportIterator OdDbLayout::secondViewportIterator() const {
  const auto* impl = static_cast<OdDbLayoutImpl*>(requireOpenForRead());
  return OdDbLayoutViewportIterator(
      impl->m_secondViewportIds.isEmpty() ? impl->m_viewportIds : impl->m_secondViewportIds);
}

// --- viewport on state and VX record ---

void OdDbViewport::setVxRecordId(const OdDbObjectId& recordId) {
  requireOpenForWrite();
  static_cast<OdDbViewportImpl*>(m_pImpl)->m_vxRecordId = recordId;
}

bool OdDbViewport::isOn() const {
  return static_cast<OdDbViewportImpl*>(requireOpenForRead())->m_isOn;
}

void OdDbViewport::setOn() {
  if (isOn())
    return;
  requireOpenForWrite();
  static_cast<OdDbViewportImpl*>(m_pImpl)->m_isOn = true;
}

void OdDbViewport::setOff() {
  if (!isOn())
    return;
  requireOpenForWrite();
  static_cast<OdDbViewportImpl*>(m_pImpl)->m_isOn = false;
}

bool OdDbViewport::isLayerFrozenInViewport(const OdDbObjectId& layerId) const {
  const auto* impl = static_cast<const OdDbViewportImpl*>(requireOpenForRead());
  OdUInt32 index = 0;
  return impl->m_frozenLayers.find(layerId, index);
}

void OdDbViewport::freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbViewportImpl*>(m_pImpl);
  for (const OdDbObjectId& id : layerIds) {
    OdUInt32 index = 0;
    if (!impl->m_frozenLayers.find(id, index))
      impl->m_frozenLayers.append(id);
  }
}

void OdDbViewport::thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbViewportImpl*>(m_pImpl);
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

namespace {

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

OdDbVXTableRecordPtr newVXRecord(OdDbVXTable* table) {
  const OdDbVXTableRecordPtr record = OdDbVXTableRecord::createObject();
  table->add(record);
  return record;
}

void rebuildVXTable(OdDbDatabase* database, const OdDbLayout* layout) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  OdDbVXTablePtr table =
      OdDbVXTable::cast(databaseImpl->m_vxTableId.openObjectOrNull(OdDb::kForWrite));
  if (table.isNull()) {
    table = OdDbVXTable::createObject();
    databaseImpl->m_vxTableId = database->addObject(table);
  }
  table->suspendUndoRecording(true);

  OdDbLayoutViewportIterator viewports = layout->viewportIterator();
  if (viewports.done())
    return;
  // The records there are now, erased ones included, in entry order.
  OdDbObjectIdArray existing;
  for (OdDbSymbolTableIteratorPtr entries = table->newIterator(true, /*skipErased=*/false);
       !entries->done(); entries->step(true, /*skipErased=*/false))
    existing.append(entries->getRecordId());
  if (existing.isEmpty())
    existing.append(newVXRecord(table)->objectId());
  OdUInt32 next = 0;
  for (; !viewports.done(); viewports.step()) {
    OdDbVXTableRecordPtr record;
    if (next < existing.length()) {
      record = OdDbVXTableRecord::cast(
          existing[next++].openObjectOrNull(OdDb::kForWrite, /*openErased=*/true));
      if (!record.isNull() && record->isErased())
        record->erase(false);
    }
    if (record.isNull())
      record = newVXRecord(table);
    record->suspendUndoRecording(true);
    record->setViewportId(viewports.objectId());
    const OdDbViewportPtr viewport =
        OdDbViewport::castChecked(viewports.objectId().openObjectOrThrow(OdDb::kForWrite));
    record->setIsOn(viewport->isOn());
    viewport->setVxRecordId(record->objectId());
  }
  for (; next < existing.length(); ++next) {
    const OdDbObjectPtr leftOver = existing[next].openObjectOrNull(OdDb::kForWrite);
    if (!leftOver.isNull())
      leftOver->erase();
  }

  OdDbObjectId previousRecordId;
  bool first = true;
  for (OdDbLayoutViewportIterator chain = layout->secondViewportIterator(); !chain.done();
       chain.step()) {
    const OdDbViewportPtr viewport =
        OdDbViewport::castChecked(chain.objectId().openObjectOrThrow(OdDb::kForRead));
    const OdDbObjectId recordId = viewport->vxRecordId();
    if (first) {
      databaseImpl->m_vxFirstRecordId = recordId;
      first = false;
    } else if (const OdDbVXTableRecordPtr previous =
                   OdDbVXTableRecord::cast(previousRecordId.openObjectOrNull(OdDb::kForWrite))) {
      previous->setNextRecordId(recordId);
    }
    previousRecordId = recordId;
  }
  if (const OdDbVXTableRecordPtr last =
          OdDbVXTableRecord::cast(previousRecordId.openObjectOrNull(OdDb::kForWrite)))
    last->setNextRecordId(OdDbObjectId());
}

} // namespace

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

void oddbUpdateVXTable(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr paperSpace =
      OdDbBlockTableRecord::castChecked(database->getPaperSpaceId().openObjectOrThrow());
  const OdDbLayoutPtr layout =
      OdDbLayout::castChecked(paperSpace->getLayoutId().openObjectOrThrow());
  database->startTransaction();
  try {
    rebuildVXTable(database, layout);
  } catch (...) {
    database->abortTransaction();
    throw;
  }
  database->endTransaction();
}
