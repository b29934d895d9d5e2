/*
 * Finds which annotation scale an object was made for by walking from the object to its extension
 * dictionary, to the named xrecord there and to the ids in its value chain. Each missing link ends
 * the walk with a null id.
 */
#include "database/core/contexts/OdDbAnnoScaleInfo.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

namespace {

const OdString kAnnoScaleInfoKey(u"ASDK_XREC_ANNO_SCALE_INFO");

} // namespace

OdDbObjectId oddbReadAnnoScaleInfo(const OdDbObjectId& objectId, OdDbObjectId* layerId) {
  // Opened for write although the walk only reads, because a null scale id leads to un-erasing the
  // object below.
  const OdDbObjectPtr object = objectId.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
  if (object.isNull())
    return OdDbObjectId();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForRead));
  if (dictionary.isNull())
    return OdDbObjectId();
  const OdDbObjectPtr entry = dictionary->openEntryByName(kAnnoScaleInfoKey);
  if (entry.isNull())
    return OdDbObjectId();
  const OdDbXrecordPtr xrecord(entry); // checked: another class throws
  OdDbDatabase* database = object->database();
  const OdResBufPtr chain = xrecord->getResBufChain(database);
  // The chain's first item is skipped: for {70, scale, layer, 70} this lands on the scale.
  const OdResBufPtr scaleItem = chain.isNull() ? OdResBufPtr() : chain->next();
  const OdDbObjectId scaleId =
      scaleItem.isNull() ? OdDbObjectId() : scaleItem->getObjectId(database);
  if (scaleId.isNull()) {
    if (object->isErased())
      object->erase(false);
    return OdDbObjectId();
  }
  // Reached only with a valid scale; the earlier returns leave the caller's layer id as it was.
  if (layerId) {
    const OdResBufPtr layerItem = scaleItem->next();
    *layerId = layerItem.isNull() ? OdDbObjectId() : layerItem->getObjectId(database);
  }
  return scaleId;
}
