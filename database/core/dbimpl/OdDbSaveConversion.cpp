/*
 * Sorts one object, by target release, save format and host setting, into being left alone, erased
 * with or without a not-saved note, or handed to the proxy replacement.
 */
#include "database/core/dbimpl/OdDbSaveConversion.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbProxyDataMaker.h"

void oddbDecomposeNewObjectForSave(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version) {
  const int release = int(version);
  if (release > int(OdDb::kAC1014))
    return;
  const OdDbDatabase* database = object->database();
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  const bool roundTrip = !services || services->getSAVEROUNDTRIP();
  // Up to AC1009 the setting does not matter, and an object that is no entity goes without a note;
  // above that, every object erased here is noted first.
  if (release <= int(OdDb::kAC1009) || !roundTrip) {
    // R12 keeps entities only.
    if (release > int(OdDb::kAC1009) || OdDbObjectImpl::getImpl(object)->isEntity())
      oddbNoteNotSaved(object, OdDbNotSavedReport::kNoForm);
    object->erase(true);
    return;
  }
  if (format != OdDb::kDwg)
    oddbReplaceByProxyForSave(object, format, version);
}
