// Annotative entities saved to releases without annotation scales: the layer made for one scale,
// its records, and the way back after loading.

#include "database/entities/context/OdDbScaleLayers.h"

#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormatDouble.h"

namespace {

// Key of the layer's extension xrecord in which makeScaleLayer stores the scale and the layer the
// entity came from.
const OdChar kScaleInfoName[] = u"ASDK_XREC_ANNO_SCALE_INFO";
const OdChar kDecompositionApp[] = u"AcadAnnotativeDecomposition";

// Whether the layer records the scale in its scale-info xrecord.
bool recordsScale(const OdDbObjectId& layerId, const OdDbObjectId& scaleId) {
  // A layer without the record reads as a null id. That cannot match here, because
  // oddbPutOnScaleLayer has already opened the scale by its id.
  return !layerId.isNull() && oddbReadAnnoScaleInfo(layerId) == scaleId;
}

OdString scaleLayerName(const OdString& layerName, const OdString& scaleText) {
  OdString name;
  return name.format(u"%ls @ %ls", layerName, scaleText);
}

OdString numberedLayerName(const OdString& layerName, const OdString& scaleText, int number) {
  OdString name;
  return name.format(u"%ls @ %ls (%d)", layerName, scaleText, number);
}

// A copy of the entity's layer under the name, with the scale-info xrecord and the decomposition
// mark; the entity goes onto it.
void makeScaleLayer(OdDbEntity* entity, const OdDbObjectId& tableId, const OdDbObjectId& scaleId,
                    const OdString& name) {
  // Read before setLayerId changes it: this id becomes the way back in the record.
  const OdDbObjectId originalId = entity->layerId();
  const OdDbLayerTableRecordPtr original =
      OdDbLayerTableRecord::castChecked(originalId.openObjectOrThrow().get());
  const OdDbLayerTableRecordPtr layer =
      OdDbLayerTableRecord::castChecked(original->cloneObject().get());
  // The clone still carries the original's name, which the table already holds, so it is renamed
  // before it is added.
  layer->setName(name);
  const OdDbObjectId layerId = oddbSymbolTableAdd(tableId, layer.get());
  entity->setLayerId(layerId, /*doSubents=*/false, /*allowHiddenLayer=*/false);
  // Chain 70 1, 340 scale, 340 original layer, 70 -1. Both ids use group 340, so only their order
  // tells the scale from the layer to return to.
  OdResBufPtr chain = OdResBuf::newRbInt16(70, 1);
  OdResBufPtr tail = chain->setNext(OdResBuf::newRbObjectId(340, scaleId));
  tail = tail->setNext(OdResBuf::newRbObjectId(340, originalId));
  tail->setNext(OdResBuf::newRbInt16(70, -1));
  // The record and the mark follow the add: oddbMarkDecompositionLayer registers its application
  // only when the layer already has a database.
  layer->openOrCreateExtensionXrecord(OdString(kScaleInfoName))->setFromResBufChain(chain.get());
  oddbMarkDecompositionLayer(layer.get(), OdString(kDecompositionApp));
}

} // namespace

void oddbMarkDecompositionLayer(OdDbObject* layer, const OdString& applicationName) {
  // Extended data names its application by a registered name, so the name is registered first. A
  // layer outside a database just gets the data.
  if (OdDbDatabase* database = layer->database())
    database->newRegApp(applicationName);
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, applicationName);
  OdResBufPtr tail = chain->setNext(OdResBuf::newRbFromOdString(1000, u"AnnotativeData"));
  tail = tail->setNext(OdResBuf::newRbFromOdString(1002, u"{"));
  tail = tail->setNext(OdResBuf::newRbInt16(1070, 1));
  tail = tail->setNext(OdResBuf::newRbInt16(1070, 1));
  tail->setNext(OdResBuf::newRbFromOdString(1002, u"}"));
  layer->setXData(chain);
}

// Looks for a layer that already records the scale, first under the numbered names, then under the
// plain one, and otherwise settles on a free name for a new copy. For a 1:100 scale and layer
// "Walls" the plain name is "Walls @ 100". A layer is matched by its recorded scale, not its name,
// since 1:100 and 2:200 both give "100".
void oddbPutOnScaleLayer(OdDbEntity* entity, const OdDbObjectId& scaleId) {
  OdDbDatabase* database = scaleId.database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectId tableId = database->getLayerTableId();
  const OdDbScalePtr scale = OdDbScale::castChecked(scaleId.openObjectOrThrow().get());
  const OdString layerName = entity->layer();
  const double factor = scale->scale();
  // The inverse of the factor, to four significant digits: 0.01 gives "100". A zero factor gives
  // "0" instead of a division by zero.
  const OdString scaleText = odrxFormatDouble(factor != 0.0 ? 1.0 / factor : 0.0, 'g', 4);
  // Without this return a second call would nest the names, as in "Walls @ 100 @ 100".
  if (recordsScale(entity->layerId(), scaleId))
    return;

  OdDbObjectId found;
  OdString newName;
  // "(1)" is tried before the plain name because it exists once a clash has renamed the plain
  // layer; from then on the search goes through the numbers.
  const OdString firstNumbered = numberedLayerName(layerName, scaleText, 1);
  const OdDbObjectId numberedId = oddbSymbolTableGetAt(tableId, firstNumbered);
  if (!numberedId.isNull()) {
    if (recordsScale(numberedId, scaleId)) {
      found = numberedId;
    } else {
      // Stops at the first free number or at a layer of this scale. With (1) and (2) made for two
      // other scales, a third scale gets (3).
      for (int number = 2;; ++number) {
        const OdString name = numberedLayerName(layerName, scaleText, number);
        const OdDbObjectId id = oddbSymbolTableGetAt(tableId, name);
        if (id.isNull()) {
          newName = name;
          break;
        }
        if (recordsScale(id, scaleId)) {
          found = id;
          break;
        }
      }
    }
  } else {
    const OdString plainName = scaleLayerName(layerName, scaleText);
    const OdDbObjectId plainId = oddbSymbolTableGetAt(tableId, plainName);
    if (plainId.isNull()) {
      newName = plainName;
    } else if (recordsScale(plainId, scaleId)) {
      found = plainId;
    } else {
      // First clash on the plain name: its layer becomes "(1)", known to be free from the lookup
      // above, and the new one takes "(2)". Entities refer to their layer by id, so those on the
      // renamed layer stay on it.
      OdDbSymbolTableRecord::castChecked(plainId.openObjectOrThrow(OdDb::kForWrite).get())
          ->setName(firstNumbered);
      newName = numberedLayerName(layerName, scaleText, 2);
    }
  }
  // Each branch above sets either found or newName, never both, so a null found means newName is
  // ready to use.
  if (found.isNull())
    makeScaleLayer(entity, tableId, scaleId, newName);
  else
    entity->setLayerId(found, /*doSubents=*/false, /*allowHiddenLayer=*/false);
}

namespace {

// Whether the entity's owner is an anonymous block that still stands for a decomposed entity:
// no reference inserts it, or its first reference carries a decomposition marker. An entity the
// save listed for recompose was decomposed itself: while a drawing of R14 or older loads, an
// anonymous block's entities come back before the references that insert it register.
bool inDecompositionBlock(const OdDbEntity* entity) {
  if (OdDbDatabase* database = entity->database()) {
    try {
      if (OdDbDatabaseImpl::getImpl(database)->isListedForRecompose(entity->objectId()))
        return false;
    } catch (const OdError&) {
      // A damaged recompose record lists nothing.
    }
  }
  // An erased block is opened too, so its entities are still recognised. An owner that is no block
  // record, or a named block, answers false.
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
      entity->ownerId().openObjectOrNull(OdDb::kForRead, /*openErased=*/true).get());
  if (!block || !block->isAnonymous())
    return false;
  OdArray<OdDbObjectId> references;
  block->getBlockReferenceIds(references);
  if (references.isEmpty())
    return true;
  // The first reference alone decides. If it cannot be opened, the block does not count as
  // decomposed.
  const OdDbEntityPtr first = OdDbEntity::cast(references[0].openObjectOrNull().get());
  return first && !findDecompositionMarker(first.get()).isNull();
}

// The entity's extension of the class; null while the class is not registered.
template <class T>
OdSmartPtr<T> extensionOf(const OdDbEntity* entity) {
  OdRxClass* extensionClass = T::classDescriptor();
  return extensionClass ? T::cast(entity->queryProtocol(extensionClass).get()) : OdSmartPtr<T>();
}

// The annotation scale of the database's collection whose scale object is the id.
OdDbObjectContextPtr annotationScaleOf(OdDbDatabase* database, const OdDbObjectId& scaleId) {
  // The collection is searched by name, so the id is first turned into its scale object. A missing
  // scale, manager or collection gives null.
  const OdDbScalePtr scale = OdDbScale::cast(scaleId.openObjectOrNull().get());
  const OdDbObjectContextManagerPtr contexts = database->objectContextManager();
  const OdDbObjectContextCollection* collection =
      contexts ? contexts->getContextCollection(OdString(kAnnotationScalesCollectionName))
               : nullptr;
  if (!scale || !collection)
    return OdDbObjectContextPtr();
  return collection->getContext(scale->scaleName());
}

} // namespace

// Undoes oddbPutOnScaleLayer after loading: the layer's record gives the scale, which is added to
// the entity as a context, and then the entity returns to the layer it came from.
void OdDbEntityImpl::restoreFromScaleLayer(OdDbEntity* entity) {
  if (m_layerId.isNull())
    return;
  // Opened for write and even when erased, because an erased layer still in use may have to be
  // brought back below.
  const OdDbObjectPtr layer = m_layerId.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
  if (!layer || layer->getXData(OdLiteralString(kDecompositionApp)).isNull())
    return;
  if (inDecompositionBlock(entity))
    return;
  OdDbObjectId cameFrom;
  const OdDbObjectId scaleId = oddbReadAnnoScaleInfo(m_layerId, &cameFrom);
  // Marked, but with no scale to restore. An erased layer is unerased so that the entity keeps a
  // live one, or the entity goes to layer zero when the object is no layer record.
  if (scaleId.isNull()) {
    if (layer->isErased()) {
      if (OdDbLayerTableRecord::cast(layer.get()))
        layer->erase(false);
      else if (OdDbDatabase* owningDatabase = database())
        setLayerId(owningDatabase->getLayerZeroId(), false);
    }
    return;
  }
  const OdDbObjectContextPEPtr contexts = oddbObjectContextPE(entity);
  const OdDbObjectContextPtr scale =
      database() ? annotationScaleOf(database(), scaleId) : OdDbObjectContextPtr();
  // An entity that already has the context is left as it is, so loading adds no second set of
  // data.
  if (contexts && scale && !contexts->hasContext(entity, *scale)) {
    contexts->addContext(entity, *scale);
    if (const OdDbAnnotativeObjectPEPtr annotative = extensionOf<OdDbAnnotativeObjectPE>(entity))
      annotative->setAnnotative(entity, true);
  }
  // Does not depend on the context: the entity goes back even when its class has no contexts or
  // the scale is not in the collection.
  if (!cameFrom.isNull())
    setLayerId(cameFrom, false);
}
