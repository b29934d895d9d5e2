#include "database/core/contexts/OdDbAnnotationScaleLookup.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

namespace {

const OdChar* const kAnnotationScales = u"ACDB_ANNOTATIONSCALES";

OdDbAnnotationScalePtr asAnnotationScale(const OdDbObjectContextPtr& context) {
  if (context.isNull())
    return OdDbAnnotationScalePtr();
  return OdDbAnnotationScale::castChecked(context.get());
}

// The name of the last scale the record names that opens; empty without one. An extension
// dictionary or a record of another class (a damaged record a read kept as a proxy) records
// nothing.
OdString recordedScaleName(const OdDbObject* object, const OdString& xrecordName) {
  OdString name;
  const OdDbObjectId extensionId = object->extensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(extensionId.openObjectOrNull(OdDb::kForRead));
  if (dictionary.isNull())
    return name;
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->getEntryId(xrecordName).openObjectOrNull(OdDb::kForRead));
  if (xrecord.isNull())
    return name;
  OdDbDatabase* database = object->database();
  for (OdResBufPtr item = xrecord->getResBufChain(database); !item.isNull(); item = item->next()) {
    if (item->groupCode() != 340)
      continue;
    // The record of a per-scale layer names, after its scale, the layer it was made from: items
    // naming objects other than scales are passed over.
    const OdDbScalePtr scale =
        OdDbScale::cast(item->getObjectId(database).openObjectOrNull(OdDb::kForRead).get());
    if (!scale.isNull())
      name = scale->scaleName();
  }
  return name;
}

} // namespace

OdDbScalePtr oddbFindUnitScale(OdDbDatabase* database) {
  const OdDbObjectPtr list =
      database->getScaleListDictionaryId(true).openObjectOrThrow(OdDb::kForRead);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(list.get());
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
       !it->atEnd(); it->advance()) {
    const OdDbObjectPtr entry = it->openObjectInMode(OdDb::kForRead);
    if (entry.isNull())
      throw OdError(eNotOpenedForRead);
    // An entry of another class (a record a recover kept as a proxy) is passed over, so that a
    // save of the drawing never fails on it.
    const OdDbScalePtr scale = OdDbScale::cast(entry.get());
    if (!scale.isNull() && scale->isUnitScale())
      return scale;
  }
  return OdDbScalePtr();
}

OdDbAnnotationScalePtr oddbGetAnnotationScale(const OdDbObject* object,
                                              const OdString& xrecordName) {
  OdString name = recordedScaleName(object, xrecordName);
  OdDbDatabase* database = object->database();
  const OdDbObjectContextCollection* collection =
      database->objectContextManager()->getContextCollection(OdString(kAnnotationScales));
  if (!collection)
    return OdDbAnnotationScalePtr();
  if (!name.isEmpty())
    return asAnnotationScale(collection->getContext(name));
  const OdDbScalePtr unitScale = oddbFindUnitScale(database);
  name = unitScale.isNull() ? OdString(u"1:1") : unitScale->scaleName();
  if (const OdDbAnnotationScalePtr named = asAnnotationScale(collection->getContext(name)))
    return named;
  if (const OdDbAnnotationScalePtr current = asAnnotationScale(collection->currentContext(object)))
    return current;
  const OdDbObjectContextCollectionIteratorPtr it = collection->newIterator();
  return asAnnotationScale(it.isNull() ? OdDbObjectContextPtr() : it->getContext());
}
