/*
 * Files a filter in two nested dictionaries below a block reference, creating whichever level is
 * missing. The first function only chooses the key; the second does the storing and can be called
 * directly with another key.
 */
#include "database/services/index/OdDbFilterAttach.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbFilter.h"
#include "database/entities/planar/OdDbSpatialFilter.h"

void oddbAttachFilter(OdDbBlockReference* reference, OdDbFilter* filter) {
  const bool spatial = !OdDbSpatialFilter::cast(filter).isNull();
  // The spatial key is fixed, so a reference keeps one such filter; "*A" asks the dictionary for a
  // fresh anonymous name, so other filters pile up side by side.
  oddbStoreFilter(reference, filter, OdString(spatial ? u"SPATIAL" : u"*A"));
}

void oddbStoreFilter(OdDbBlockReference* reference, OdDbFilter* filter, const OdString& key) {
  if (reference->extensionDictionary().isNull())
    reference->createExtensionDictionary();
  const OdDbDictionaryPtr extension = OdDbDictionary::castChecked(
      reference->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
  const OdString filterKey(u"ACAD_FILTER");
  OdDbDictionaryPtr filters;
  if (const OdDbObjectPtr entry =
          extension->getEntryId(filterKey).openObjectOrNull(OdDb::kForWrite)) {
    filters = OdDbDictionary::castChecked(entry.get());
  } else {
    filters = OdDbDictionary::createObject();
    // Set before the first entry goes in, so that the filters are held by hard ownership.
    filters->setTreatElementsAsHard(true);
    extension->setEntry(filterKey, filters);
  }
  filters->setEntry(key, filter);
}
