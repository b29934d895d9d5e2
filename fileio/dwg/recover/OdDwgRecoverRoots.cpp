// The root objects of a recovered drawing: the symbol tables (taken from the file where they can
// be, created where not, with the ids of their records) and the named-objects dictionary with its
// standard dictionaries.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/services/OdDbSmallObjects.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// Rebuilds the root objects of a damaged drawing, so that the later steps have tables and
// dictionaries to work on. recoverRootTables settles the id and object of each table and sorts the
// queue of owned ids into m_rootSlots; recoverDictionaries does the same for the named-objects
// dictionary and hands its standard entries to ensureDictionaryEntry. The queue read by popTypedId
// is shared: loading an object can add to it, and loadPendingObjects empties it. An id that is set
// but does not open is generally kept, and a new object is bound to it.
bool opens(const OdDbObjectId& id) {
  return !id.isNull() && !id.openObjectOrNull().isNull();
}

bool opensAs(const OdDbObjectId& id, const OdRxClass* objectClass) {
  const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObjectOrNull();
  // Unlike the exact match in collectRecords, a derived class is accepted here.
  return !object.isNull() && object->getRxClass()->isDerivedFrom(objectClass);
}

// A new object of the class, which must be a database object.
OdDbObjectPtr newObjectOf(const OdRxClass* objectClass) {
  const OdRxObjectPtr made = objectClass ? objectClass->createInstance() : OdRxObjectPtr();
  const OdDbObjectPtr object = OdDbObject::cast(made);
  // A null class ends here too, since it leaves nothing made; callers get an exception and not a
  // null object.
  if (object.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->getRxClass(),
                                     OdDbObject::classDescriptor());
  return object;
}

// Binds the object to the id, dropping whatever the id's stub held.
void bindTo(const OdDbObjectId& id, OdDbObject* object) {
  // The owner is not set here, and an object that is already bound to another id has to be
  // detached from that one first.
  OdDbStub* stub = id.stub();
  stub->setObject(nullptr);
  stub->clearFlags(OdDbStub::kLoadPending);
  id.bindObject(object);
}

} // namespace

void OdDwgRecover::loadPendingObjects() {
  OdDbTypedId next;
  // A load may queue further ids, so the loop runs until the queue is empty and thereby reaches
  // objects owned at any depth.
  while (popTypedId(next)) {
    try {
      next.m_id.openObjectOrNull();
    } catch (const OdError&) {
      // Reported by the load; the object stays where it is.
    }
  }
}

// Finds records by class alone, in object map order, for a table whose own list cannot be used.
void OdDwgRecover::collectRecords(const OdRxClass* recordClass, OdArray<OdDbObjectId>& ids) const {
  for (const ObjectMapEntry& entry : m_entries) {
    if (entry.objectClass == recordClass)
      ids.append(entry.id);
  }
}

OdDbObjectId OdDwgRecover::createRootObject(const OdDbObjectId& id, OdRxClass* objectClass) {
  OdDbDatabase* db = database();
  // With no id to keep, a new one is made from the next free handle. The caller has to store the
  // returned id, as that is the sole link to the new object.
  const OdDbObjectId target = id.isNull() ? db->getObjectIdByHandle(db->handseed(), true) : id;
  reportError(message(eRootObject, objectClass ? objectClass->name() : OdString()),
              message(eCreated));
  const OdDbObjectPtr object = newObjectOf(objectClass);
  bindTo(target, object.get());
  return target;
}

OdDbObjectPtr OdDwgRecover::createObjectOfClass(OdRxClass* objectClass) {
  // The class has to be made available before an instance of it can be created.
  ensureClass(objectClass);
  return newObjectOf(objectClass);
}

void OdDwgRecover::recoverRootTables(int first, int last) {
  OdDbDatabase* db = database();
  for (int row = first; row <= last; ++row) {
    RootTableSlot& slot = m_rootSlots[row];
    OdDbObjectId& field = oddwgRootTableId(db, row);
    OdRxClass* tableClass = oddwgRootTables[row].tableClass();
    {
      // While this flag is set, readObjectRecord leaves out convertAfterRead. Tables could
      // otherwise be converted before the others exist; the second loop below does the conversion.
      const OdDwgFlagScope rebuilding(m_rebuildingRoots);
      // A header id that leads to an object of another class becomes null here, so the cases below
      // treat it like an id the file never gave.
      forgetRootOfOtherClass(field, tableClass, message(eRootObject, tableClass->name()));
      if (!opens(field)) {
        const bool noted = slot.noted != RootTableSlot::kNone;
        const OdDbObjectId notedId = noted ? m_entries[slot.noted].id : OdDbObjectId();
        // Four outcomes: a header id takes the table noted under another handle, or a new table if
        // there is none; without a header id, the noted id is used, with a new table if it does
        // not open, or else a new id is made.
        if (!field.isNull()) {
          const OdDbObjectPtr found =
              noted && notedId != field ? notedId.openObjectOrNull() : OdDbObjectPtr();
          if (!found.isNull()) {
            // The table the file holds under another handle takes the header's id.
            notedId.stub()->detachObject();
            bindTo(field, found.get());
            reportError(message(eRootObject, tableClass->name()), message(eCreated));
          } else {
            createRootObject(field, tableClass);
          }
        } else if (noted) {
          if (!opens(notedId))
            createRootObject(notedId, tableClass);
          field = notedId;
        } else {
          field = createRootObject(OdDbObjectId(), tableClass);
        }
        // Checked again because the drawing cannot go on without this table; this is the one
        // failure here that ends the recovery.
        if (!opens(field)) {
          reportError(message(eUnableToRecoverRootTables), message(eFailed));
          throw OdError(eRecoveryFailed);
        }
      }
    }
    // Both flags matter: readObjectRecord sets loaded together with error for a table read in
    // part, and leaves loaded unset when references were left over. In either case the queue may
    // be incomplete.
    if (slot.noted != RootTableSlot::kNone && m_entries[slot.noted].loaded &&
        !m_entries[slot.noted].error) {
      // The queue holds what the table owns: its records, and its extension dictionary, which
      // goes back to be read with the others.
      const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(field.openObjectOrNull());
      OdArray<OdDbObjectId> others;
      OdDbTypedId next;
      while (popTypedId(next)) {
        if (!table.isNull() && !table->has(next.m_id))
          others.append(next.m_id);
        else
          slot.records.append(next.m_id);
      }
      // Put back after the loop has ended; returned inside it, the same id would be popped again
      // and the queue would never run empty.
      for (const OdDbObjectId& id : others)
        appendTypedId(id, OdDb::kHardOwnershipRef);
    } else {
      // The table's own list is not relied on, so its records are gathered from the whole map and
      // the partial queue is dropped, which keeps it from being filed under the next table.
      collectRecords(oddwgRootTables[row].recordClass(), slot.records);
      clearTypedIds();
    }
  }
  // A separate pass, so that a table is converted when the whole range first to last is in place.
  // A failure in one does not stop the others.
  for (int row = first; row <= last; ++row) {
    try {
      const OdDbObjectPtr table = oddwgRootTableId(db, row).openObjectOrNull(OdDb::kForWrite);
      if (!table.isNull())
        table->convertAfterLoad(OdDb::kDwg, dwgVersion(), getAuditInfo());
    } catch (const OdError&) {
      // The table stays as it was read.
    }
  }
  loadPendingObjects();
}

void OdDwgRecover::forgetRootOfOtherClass(OdDbObjectId& field, const OdRxClass* rootClass,
                                          const OdString& root) {
  const OdDbObjectPtr object = field.isNull() ? OdDbObjectPtr() : field.openObjectOrNull();
  // An id that does not open is left in the field, so that a new object can still be bound to it.
  // The null set below is for an object of another class, which keeps its own id.
  if (object.isNull() || object->getRxClass()->isDerivedFrom(rootClass))
    return;
  // The object stays what it is; the root is taken from the file by its class or made again.
  reportError(root + OdString(u": ") + oddbFormatObject(object), message(eSetToNull),
              message(eInvalid));
  field = OdDbObjectId();
}

void OdDwgRecover::ensureDictionaryEntry(OdDbDictionary* parent, OdDbObjectId& field,
                                         OdRxClass* entryClass, const OdChar* entryName) {
  const OdString name(entryName);
  forgetRootOfOtherClass(field, entryClass, name);
  OdDbObjectId entry = parent->getEntryId(name);
  // The field leads: if it opens, the parent's entry is set to it unless that entry already opens
  // as the right class.
  if (opens(field)) {
    if (!opensAs(entry, entryClass))
      parent->setEntry(name, field.openObjectOrThrow(OdDb::kForWrite).get());
    return;
  }
  // The field is null or does not open, so a usable entry of that name becomes the root.
  if (opensAs(entry, entryClass)) {
    field = entry;
    return;
  }
  // An entry of another class is no standard dictionary: it leaves the dictionary.
  if (opens(entry)) {
    reportError(name + OdString(u": ") + oddbFormatObject(entry.openObjectOrThrow()),
                message(eRemoved), message(eInvalid));
    parent->removeEntryById(entry);
    // Cleared so that the steps below neither bind the new dictionary over the foreign object nor
    // remove it a second time.
    entry = OdDbObjectId();
  }
  reportError(message(eCode_770, entryClass->name(), name), message(eCreated));
  const OdDbObjectPtr object = newObjectOf(entryClass);
  // The new object takes over a dead id, the field's before the entry's, so references to the old
  // handle lead to it.
  if (!field.isNull())
    bindTo(field, object.get());
  else if (!entry.isNull())
    bindTo(entry, object.get());
  // The dead entry goes before the name is set again, and setEntry then returns the id the field
  // keeps.
  if (!entry.isNull())
    parent->removeEntryById(entry);
  field = parent->setEntry(name, object.get());
  object->setOwnerId(parent->objectId());
}

void OdDwgRecover::recoverDictionaries() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  forgetRootOfOtherClass(impl->m_namedObjectsDictionaryId, OdDbDictionary::classDescriptor(),
                         message(eRootObject, OdDbDictionary::classDescriptor()->name()));
  // An opened dictionary has queued what it owns, which is loaded before the entries are checked.
  if (opens(impl->m_namedObjectsDictionaryId))
    loadPendingObjects();
  else
    impl->m_namedObjectsDictionaryId =
        createRootObject(impl->m_namedObjectsDictionaryId, OdDbDictionary::classDescriptor());
  const OdDbDictionaryPtr named = OdDbDictionary::castChecked(
      impl->m_namedObjectsDictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
  ensureDictionaryEntry(named.get(), impl->m_groupDictionaryId, OdDbDictionary::classDescriptor(),
                        u"ACAD_GROUP");
  ensureDictionaryEntry(named.get(), impl->m_mlineStyleDictionaryId,
                        OdDbDictionary::classDescriptor(), u"ACAD_MLINESTYLE");

  if (const OdDbDictionaryPtr styles =
          OdDbDictionary::cast(impl->m_mlineStyleDictionaryId.openObjectOrNull(OdDb::kForWrite));
      !styles.isNull() && !opens(styles->getEntryId(OdString(u"Standard")))) {
    reportError(message(eMLineStyleStandard), message(eCreated));
    // The style is built on the ByLayer linetype, so it uses the id the database holds at this
    // moment.
    const OdSmartPtr<OdDbMlineStyleBase> standard =
        oddbCreateStandardMlineStyle(impl->m_linetypeByLayerId);
    styles->setEntry(OdString(u"Standard"), standard.get());
  }

  // Releases up to R14 keep the dictionaries of R2000 only when the file names them.
  const auto leftOut = [&](const OdDbObjectId& field, const OdChar* entryName) {
    // For example, an R14 file with a null layout id and no ACAD_LAYOUT entry gets no layout
    // dictionary, while one that has the entry gets it checked and repaired.
    return dwgVersion() <= OdDb::kAC1014 && field.isNull() &&
           !named->hasEntryNamed(OdString(entryName));
  };
  if (!leftOut(impl->m_plotStyleNameDictionaryId, u"ACAD_PLOTSTYLENAME")) {
    // Taking the entry's id first means that a dictionary which does not open is made again under
    // that id.
    if (impl->m_plotStyleNameDictionaryId.isNull())
      impl->m_plotStyleNameDictionaryId = named->getEntryId(OdString(u"ACAD_PLOTSTYLENAME"));
    ensureClass(OdDbDictionaryWithDefault::classDescriptor());
    ensureDictionaryEntry(named.get(), impl->m_plotStyleNameDictionaryId,
                          OdDbDictionaryWithDefault::classDescriptor(), u"ACAD_PLOTSTYLENAME");
    const OdDbDictionaryWithDefaultPtr styles = OdDbDictionaryWithDefault::cast(
        impl->m_plotStyleNameDictionaryId.openObjectOrNull(OdDb::kForWrite));
    if (!styles.isNull() && !opens(styles->defaultId())) {
      reportError(message(ePlotStyleNormal), message(eCreated));
      // Read before the default is replaced: the new placeholder is bound to the old id, so
      // objects that name it as their plot style still find one.
      const OdDbObjectId oldDefault = styles->defaultId();
      const OdDbObjectPtr normal = createObjectOfClass(OdDbPlaceHolder::classDescriptor());
      if (!oldDefault.isNull())
        bindTo(oldDefault, normal.get());
      styles->setDefaultId(styles->setEntry(OdString(u"Normal"), normal.get()));
    }
  }
  if (!leftOut(impl->m_plotSettingsDictionaryId, u"ACAD_PLOTSETTINGS"))
    ensureDictionaryEntry(named.get(), impl->m_plotSettingsDictionaryId,
                          OdDbDictionary::classDescriptor(), u"ACAD_PLOTSETTINGS");
  if (!leftOut(impl->m_layoutDictionaryId, u"ACAD_LAYOUT"))
    ensureDictionaryEntry(named.get(), impl->m_layoutDictionaryId,
                          OdDbDictionary::classDescriptor(), u"ACAD_LAYOUT");
  // Loads what the dictionaries opened above have queued, so their contents are read before this
  // method returns.
  loadPendingObjects();
}
