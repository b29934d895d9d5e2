// Annotative entities saved to releases without annotation scales: the layer made for one scale,
// its records, and the way back after loading.

#include "database/entities/OdDbScaleLayers.h"

#include "database/core/classes/OdDbSymbolTableLookup.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "database/core/classes/OdDbXrecord.h"
#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/OdDbEntity.h"
#include "database/entities/OdDbEntityImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormatDouble.h"

namespace {

const OdChar kScaleInfoName[] = u"ASDK_XREC_ANNO_SCALE_INFO";
const OdChar kDecompositionApp[] = u"AcadAnnotativeDecomposition";

// Whether the layer records the scale in its scale-info xrecord.
bool recordsScale(const OdDbObjectId& layerId, const OdDbObjectId& scaleId) {
  // The null test runs first, so a null id answers false without reaching the read of the scale
  // info.
  return !layerId.isNull() && oddbReadAnnoScaleInfo(layerId) == scaleId;
}

// Layer "Walls" with scale text "50" gives "Walls @ 50". The numbered form below tells apart
// layers whose scales share that text.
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
  // Read before the entity is moved, because the xrecord below must name the layer the entity came
  // from.
  const OdDbObjectId originalId = entity->layerId();
  const OdDbLayerTableRecordPtr original =
      OdDbLayerTableRecord::castChecked(originalId.openObjectOrThrow().get());
  const OdDbLayerTableRecordPtr layer =
      OdDbLayerTableRecord::castChecked(original->cloneObject().get());
  // The copy still carries the original's name, so it is renamed before it is added to the same
  // table.
  layer->setName(name);
  const OdDbObjectId layerId = oddbSymbolTableAdd(tableId, layer.get());
  entity->setLayerId(layerId, /*doSubents=*/false, /*allowHiddenLayer=*/false);
  // The chain is 70 = 1, 340 = the scale, 340 = the original layer, 70 = -1. Both ids share group
  // code 340, so only their order tells them apart.
  OdResBufPtr chain = OdResBuf::newRbInt16(70, 1);
  OdResBufPtr tail = chain->setNext(OdResBuf::newRbObjectId(340, scaleId));
  tail = tail->setNext(OdResBuf::newRbObjectId(340, originalId));
  tail->setNext(OdResBuf::newRbInt16(70, -1));
  layer->openOrCreateExtensionXrecord(OdString(kScaleInfoName))->setFromResBufChain(chain.get());
  oddbMarkDecompositionLayer(layer.get(), OdString(kDecompositionApp));
}

} // namespace

// Replaces the application's extended data on the layer. The application name is registered first
// when the layer belongs to a database, which is why makeScaleLayer adds the layer to the table
// before calling this.
void oddbMarkDecompositionLayer(OdDbObject* layer, const OdString& applicationName) {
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

// Reuses a layer that already records the scale and makes one only when the search finds none. The
// search ends with either an existing layer in found or an unused name in newName. An entity whose
// current layer already records the scale stays where it is, so a repeated call does not stack a
// second suffix onto the name.
void oddbPutOnScaleLayer(OdDbEntity* entity, const OdDbObjectId& scaleId) {
  OdDbDatabase* database = scaleId.database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectId tableId = database->getLayerTableId();
  const OdDbScalePtr scale = OdDbScale::castChecked(scaleId.openObjectOrThrow().get());
  const OdString layerName = entity->layer();
  const double factor = scale->scale();
  // The text is the inverse of the factor to four significant digits: 0.02 gives "50", 0.3 gives
  // "3.333", and a zero factor gives "0" instead of dividing by zero. Scales that differ only
  // beyond the fourth digit share a text, hence the numbered names.
  const OdString scaleText = odrxFormatDouble(factor != 0.0 ? 1.0 / factor : 0.0, 'g', 4);
  if (recordsScale(entity->layerId(), scaleId))
    return;

  OdDbObjectId found;
  OdString newName;
  const OdString firstNumbered = numberedLayerName(layerName, scaleText, 1);
  const OdDbObjectId numberedId = oddbSymbolTableGetAt(tableId, firstNumbered);
  // A layer numbered 1 means that the plain name has already given way to numbered ones, so the
  // plain name is not tried.
  if (!numberedId.isNull()) {
    if (recordsScale(numberedId, scaleId)) {
      found = numberedId;
    } else {
      // Stops at the first layer that records the scale or at the first unused number, so it
      // relies on the numbers running without gaps.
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
      // The plain name is taken by a layer that does not record this scale. That layer becomes
      // number 1 and the new one number 2: "Walls @ 50" turns into "Walls @ 50 (1)" and the entity
      // goes to "Walls @ 50 (2)".
      OdDbSymbolTableRecord::castChecked(plainId.openObjectOrThrow(OdDb::kForWrite).get())
          ->setName(firstNumbered);
      newName = numberedLayerName(layerName, scaleText, 2);
    }
  }
  if (found.isNull())
    makeScaleLayer(entity, tableId, scaleId, newName);
  else
    entity->setLayerId(found, /*doSubents=*/false, /*allowHiddenLayer=*/false);
}
