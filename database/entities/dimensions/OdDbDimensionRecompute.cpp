// The dimension's side of the block rebuild: the recompute extension it asks, the close that
// triggers the rebuild, and the watcher that turns a change of its style into a rebuild.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdDbDimensionRecomputePE, OdRxObject, nullptr)

namespace {

// Opening the dimension for write marks it modified; its close then rebuilds the block.
class OdDbDimensionWatcherPE : public OdDbEvalWatcherPE {
public:
  void modified(OdDbObject* watcher, const OdDbObject* /*watched*/) override {
    if (!watcher->isWriteEnabled())
      watcher->upgradeToWrite();
    if (watcher->isWriteEnabled())
      watcher->requireOpenForWrite();
  }
};

OdStaticRxObject<OdDbDimensionWatcherPE> g_dimensionWatcher;

// Annotative by its scale data or by its annotative extension.
bool isAnnotative(const OdDbDimension* dimension) {
  if (OdDbDimensionImpl::getImpl(dimension)->isAnnotative())
    return true;
  if (!OdDbAnnotativeObjectPE::classDescriptor())
    return false;
  const OdDbAnnotativeObjectPEPtr extension = OdDbAnnotativeObjectPE::cast(dimension);
  return !extension.isNull() && extension->annotative(dimension);
}

bool isLoading(const OdDbDatabase* database) {
  return database && OdDbDatabaseImpl::isLoading(database);
}

// Moves the in-memory block of a dimension that is now in a database into its block table.
void adoptInMemoryBlock(OdDbDimension* dimension, OdDbDimensionImpl* impl) {
  OdDbDatabase* db = dimension->database();
  if (!db || !impl->dimBlockId().isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(impl->inMemoryBlock().get());
  if (block.isNull() || block->database())
    return;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId id = table->add(block.get());
  dimension->requireOpenForWrite();
  impl->setDimBlockId(id);
}

// Puts the remembered scale back as the collection's current one on every exit.
class CurrentScaleGuard {
public:
  explicit CurrentScaleGuard(OdDbObjectContextCollection* collection, const OdDbObject* requester)
      : m_collection(collection), m_remembered(collection->currentContext(requester)) {}
  ~CurrentScaleGuard() {
    if (!m_remembered.isNull())
      m_collection->setCurrentContext(m_remembered.get());
  }
  CurrentScaleGuard(const CurrentScaleGuard&) = delete;
  CurrentScaleGuard& operator=(const CurrentScaleGuard&) = delete;

private:
  OdDbObjectContextCollection* m_collection;
  OdDbObjectContextPtr m_remembered;
};

// Rebuilds every annotation scale's block, each while its scale is current; true when one of
// them is the dimension's current context data.
bool rebuildPerScale(OdDbDimension* dimension, OdDbDimensionImpl* impl,
                     OdDbDimensionRecomputePE* extension) {
  OdDbContextDataSubManager* scales = impl->annotationScaleContexts();
  OdDbDatabase* db = dimension->database();
  if (!scales || !db)
    return false;
  const OdDbObjectContextManagerPtr manager = db->objectContextManager();
  OdDbObjectContextCollection* collection =
      manager.isNull() ? nullptr
                       : manager->getContextCollection(OdString(kAnnotationScalesCollectionName));
  if (!collection)
    return false;
  const OdDbObjectContextDataPtr current = impl->getCurrentContextData(dimension);
  if (!current.isNull())
    OdDbDimensionObjectContextData::castChecked(current.get());
  bool matched = false;
  CurrentScaleGuard guard(collection, dimension);
  for (OdUInt32 i = 0; i < scales->contextCount(); ++i) {
    const OdDbObjectContextDataPtr data = scales->dataAt(i);
    if (data.isNull())
      continue;
    if (const OdDbObjectContextPtr scale = data->context())
      collection->setCurrentContext(scale.get());
    const OdDbDimensionObjectContextDataPtr dimensionData =
        OdDbDimensionObjectContextData::castChecked(data.get());
    if (extension)
      extension->recomputeDimBlock(dimension, dimensionData.get());
    if (data == current) {
      // The entity follows the block of its current scale.
      matched = true;
      if (dimension->database())
        impl->setDimBlockId(dimensionData->blockId());
      else
        impl->setInMemoryBlock(OdRxObjectPtr(dimensionData->cachedBlock().get()));
    }
  }
  return matched;
}

} // namespace

void oddbAttachDimensionWatcher() {
  OdDbDimension::classDescriptor()->attachExtension(OdDbEvalWatcherPE::classDescriptor(),
                                                    &g_dimensionWatcher);
}

void oddbDetachDimensionWatcher() {
  if (OdDbDimension::classDescriptor() && OdDbEvalWatcherPE::classDescriptor())
    OdDbDimension::classDescriptor()->detachExtension(OdDbEvalWatcherPE::classDescriptor());
}

OdDbDimensionRecomputePEPtr OdDbDimension::recomputePE() const {
  if (!OdDbDimensionRecomputePE::classDescriptor())
    return OdDbDimensionRecomputePEPtr();
  return OdDbDimensionRecomputePE::cast(this);
}

void OdDbDimension::recomputeDimBlock(bool forceUpdate) {
  if (isOnConstraintsLayer())
    return;
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(this);
  if (isWriteEnabled())
    adoptInMemoryBlock(this, impl);
  const bool forced = isWriteEnabled() && forceUpdate;
  if (!forced && !(isAnyModified() && !isUndoing() && !isErased()))
    return;
  // The graphics read with the dimension no longer show it.
  impl->resizeGraphicsData(0);
  const OdDbDimensionRecomputePEPtr extension = recomputePE();
  if (extension.isNull())
    return;
  ensureDimensionStyle();
  if (rebuildPerScale(this, impl, extension.get())) {
    impl->setOwnBlock(true);
    return;
  }
  extension->recomputeDimBlock(this, nullptr);
}

void oddbRebuildDimensionForDrawing(const OdDbDimension* dimension) {
  if (dimension->recomputePE().isNull() || dimension->isErased())
    return;
  OdDbDimension* writable = const_cast<OdDbDimension*>(dimension);
  // Already open for write (an editor holds it, or it is in no database): rebuilt in place.
  if (dimension->isWriteEnabled()) {
    writable->recomputeDimBlock(true);
    return;
  }
  OdDbDatabase* db = dimension->database();
  if (!db || isLoading(db) || dimension->isUndoing())
    return;
  // Opened for write and marked modified, its close back to read rebuilds it as an edit would;
  // an object that cannot be opened for write now (notifying, undoing) is drawn as it is.
  writable->upgradeToWrite();
  if (!writable->isWriteEnabled())
    return;
  writable->requireOpenForWrite();
  writable->downgradeToRead();
}

void OdDbDimension::handleClose() {
  OdDbDatabase* db = database();
  if (!isLoading(db) && !isUndoing() && !hasStateFlag2()) {
    OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(this);
    if (isErased()) {
      if (isEraseStatusChanged())
        if (const OdDbObjectPtr style = impl->dimStyleId().openObjectOrNull(OdDb::kForWrite))
          style->removePersistentReactor(objectId());
    } else {
      const bool isNew = isNewObject();
      // An annotative dimension's 0 means "by annotation scale" and stays.
      if ((isNew || isAnyModified()) && !isAnnotative(this) && std::fabs(dimscale()) <= 1e-10) {
        const bool modified = isModified();
        setDimscale(1.0);
        setModifiedFlagIfWritable(modified);
      }
      recomputeDimBlock(false);
      if ((isNew || isEraseStatusChanged()) && db)
        if (const OdDbObjectPtr style = impl->dimStyleId().openObjectOrNull(OdDb::kForWrite))
          style->addPersistentReactor(objectId());
    }
  }
  OdDbEntity::handleClose();
}

void OdDbDimension::onModifiedGraphics(const OdDbObject* object) {
  OdDbEntity::onModifiedGraphics(object);
  notifyStyleChange(object);
}

void OdDbDimension::onModified(const OdDbObject* object) {
  OdDbEntity::onModified(object);
  if (object && !object->isModifiedGraphics())
    notifyStyleChange(object);
}

void OdDbDimension::notifyStyleChange(const OdDbObject* object) {
  if (!object || object->isUndoing() || isLoading(database()))
    return;
  if (object->objectId() != OdDbDimensionImpl::getImpl(this)->dimStyleId() ||
      !oddbIsChangedDimStyle(object))
    return;
  oddbNotifyWatcherModified(this, object);
}
