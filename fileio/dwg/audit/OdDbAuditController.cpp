/*
 * Runs the audit of a database as a walk over ownership. auditDatabase prepares the controller and
 * one OdDbAuditFiler, then starts auditObjects at the symbol tables and the named-objects
 * dictionary. The filer queues what an object owns through the controller, and auditObjects takes
 * ids from that queue until it is empty. The id marks last across these walks, so an object
 * reachable from two starts is audited under the first. Fix mode decides whether objects are
 * opened for write and whether wrong dictionary entries are erased.
 */
#include "fileio/dwg/audit/OdDbAuditController.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"
#include "fileio/dwg/audit/BlockReferenceAuditGraph.h"
#include "fileio/dwg/audit/OdDbAuditFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

namespace {

OdRxObjectPtr newAuditController() {
  return OdRxObjectImpl<OdDbAuditController>::createObject();
}

// The standard entries of the named-objects dictionary and the class each must have, in the
// order they are checked.
struct StandardEntry {
  const OdChar* key;
  const OdChar* className;
};
constexpr StandardEntry kStandardEntries[] = {
    {u"ACAD_VBA", u"AcDbDictionary"},
    {u"ACAD_IMAGE_VARS", u"AcDbRasterVariables"},
    {u"ACAD_SECTION_MANAGER", u"AcDbSectionManager"},
    {u"ACAD_BACKGROUND", u"AcDbDictionary"},
    {u"AcDbVariableDictionary", u"AcDbDictionary"},
    {u"ACAD_FIELDLIST", u"AcDbFieldList"},
    {u"ACAD_IMAGE_DICT", u"AcDbDictionary"},
    {u"ACAD_WIPEOUT_VARS", u"AcDbWipeoutVariables"},
    {u"ACAD_LAYOUT", u"AcDbDictionary"},
    {u"ACAD_PLOTSETTINGS", u"AcDbDictionary"},
    {u"ACAD_COLOR", u"AcDbDictionary"},
    {u"ACAD_MATERIAL", u"AcDbDictionary"},
    {u"ACAD_VISUALSTYLE", u"AcDbDictionary"},
    {u"ACAD_TABLESTYLE", u"AcDbDictionary"},
    {u"ACAD_MLEADERSTYLE", u"AcDbDictionary"},
    {u"ACAD_PLOTSTYLENAME", u"AcDbDictionaryWithDefault"},
    {u"ACAD_GROUP", u"AcDbDictionary"},
    {u"ACAD_MLINESTYLE", u"AcDbDictionary"},
    {u"ACAD_SCALELIST", u"AcDbDictionary"},
    {u"ACDBHEADERROUNDTRIPXREC", u"AcDbDictionary"},
    {u"ACAD_2007HEADERVARS_RT", u"AcDbDictionary"},
    {u"DWGPROPS", u"AcDbXrecord"},
};

// Null when the name is not registered or its entry is no class; the caller then leaves that key
// unchecked.
OdRxClass* registeredClass(const OdChar* name) {
  const OdRxObjectPtr entry = odrxGetClassDictionary()->getByKey(OdString(name));
  return dynamic_cast<OdRxClass*>(entry.get());
}

OdDbHostAppServices* servicesOf(const OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbAuditController, OdDbFilerController, newAuditController)

void OdDbAuditController::auditDatabase(OdDbDatabase* database, OdAuditInfo* auditInfo) {
  if (!database || !auditInfo)
    throw OdError(eNullObjectPointer);
  database->finishLoading();
  setAuditInfo(auditInfo);
  // Must come before the filer is made: its constructor takes the database from the controller.
  setDatabase(database);
  startProgress(database, oddbFormatMessage(database->appServices(), eAuditing));
  // Stops the progress meter on every way out, an exception included.
  struct ProgressStop {
    OdDbFilerController* controller;
    ~ProgressStop() { controller->stopProgress(); }
  } stop{this};

  // The filer takes the mark of an id to mean that it is already owned, so marks from earlier work
  // would turn rightful owners into duplicates. They are cleared again after the header audit for
  // the same reason.
  oddbClearIdMarks(database);
  const OdDbAuditFilerPtr filer = OdDbAuditFiler::createObject(this, auditInfo);
  OdDbDatabaseImpl::getImpl(database)->auditHeader(auditInfo);
  auditInfo->incrementObjectsAudited();
  oddbClearIdMarks(database);

  const OdDbObjectId tables[] = {
      database->getRegAppTableId(), database->getTextStyleTableId(),
      database->getUCSTableId(),    database->getLinetypeTableId(),
      database->getLayerTableId(),  database->getDimStyleTableId(),
      database->getBlockTableId(),  database->getViewportTableId(),
      database->getViewTableId(),
  };
  for (const OdDbObjectId& tableId : tables)
    auditObjects(tableId, auditInfo, filer.get());
  oddbAuditNamedObjectsDictionary(database->getNamedObjectsDictionaryId(), auditInfo, filer.get());
  // Comes last, so that in fix mode the graph is built from blocks that the steps above have
  // already repaired.
  oddbAuditBlockReferenceCycles(database, auditInfo);
}

void OdDbAuditController::auditObjects(const OdDbObjectId& startId, OdAuditInfo* auditInfo,
                                       OdDbDwgFiler* auditFiler) {
  auto* filer = dynamic_cast<OdDbAuditFiler*>(auditFiler);
  if (!filer || !auditInfo)
    throw OdError(eNullObjectPointer);
  const OdDb::OpenMode mode = auditInfo->isFixMode() ? OdDb::kForWrite : OdDb::kForRead;
  // The start id is handled first, then the ids that auditing has queued: for a table, the table
  // itself, its records and what they own, until popTypedId finds nothing more. A null start id
  // just drains the queue.
  OdDbObjectId id = startId;
  OdDbTypedId next;
  for (;;) {
    if (!id.isNull()) {
      // Declared inside the loop so that it is released before the next id is opened.
      OdDbObjectPtr object;
      if (id.openObjectWithResult(object, mode) == eOk && !object.isNull()) {
        filer->auditObject(object.get());
        auditInfo->incrementObjectsAudited();
        if (OdDbHostAppProgressMeter* progress = meter())
          progress->meterProgress();
      }
    }
    if (!popTypedId(next))
      break;
    id = next.m_id;
  }
}

void oddbAuditNamedObjectsDictionary(const OdDbObjectId& dictionaryId, OdAuditInfo* auditInfo,
                                     OdDbDwgFiler* auditFiler) {
  const OdDb::OpenMode mode = auditInfo->isFixMode() ? OdDb::kForWrite : OdDb::kForRead;
  OdDbObjectPtr object;
  if (dictionaryId.isNull() || dictionaryId.openObjectWithResult(object, mode) != eOk ||
      object.isNull())
    return;
  {
    // The classes are checked before the walk, so an entry erased here is passed over when the
    // dictionary's own ids are checked.
    const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(object.get());
    for (const StandardEntry& entry : kStandardEntries) {
      if (const OdRxClass* expected = registeredClass(entry.className))
        oddbAuditDictionaryEntryClass(dictionary.get(), expected, auditInfo, OdString(entry.key));
    }
  }
  // Let go of here because auditObjects opens the same dictionary again.
  object.release();
  OdDbFilerController* controller = auditFiler ? auditFiler->controller() : nullptr;
  if (!controller)
    throw OdError(eNullObjectPointer);
  controller->auditObjects(dictionaryId, auditInfo, auditFiler);
}

void oddbAuditDictionaryEntryClass(OdDbDictionary* dictionary, const OdRxClass* expectedClass,
                                   OdAuditInfo* auditInfo, const OdString& key) {
  const OdDbObjectId entryId = dictionary->getEntryId(key);
  if (entryId.isNull())
    return;
  const bool fix = auditInfo->isFixMode();
  OdDbObjectPtr entry;
  if (entryId.openObjectWithResult(entry, fix ? OdDb::kForWrite : OdDb::kForRead) != eOk ||
      entry.isNull())
    return;
  const OdRxClass* entryClass = entry->getRxClass();
  // A derived class is accepted: an AcDbDictionaryWithDefault passes where AcDbDictionary is
  // expected, but a plain AcDbDictionary under ACAD_PLOTSTYLENAME is an error. An entry without a
  // class fails too and is printed with an empty name.
  if (entryClass && entryClass->isDerivedFrom(expectedClass))
    return;
  OdDbHostAppServices* services = servicesOf(dictionary->database());
  auditInfo->addErrorsFound(1);
  auditInfo->printError(
      entry.get(),
      oddbFormatMessage(services, eCode_770, entryClass ? entryClass->name() : OdString(), key),
      expectedClass->name(), oddbFormatMessage(services, eRemoved));
  if (fix) {
    entry->erase();
    auditInfo->addErrorsFixed(1);
  }
}
