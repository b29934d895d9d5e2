/*
 * Turns record names into ids and ids or handles into names, and adds records, for callers that
 * often hold no more than a table id. A lookup by table id first tries to read the table where it
 * lies in memory and opens it for read only when that is not possible. The layer and application
 * lookups take their table's id from the database and then follow the same path. Name lookups skip
 * erased records and answer a miss with a null id, while opening a table or adding to one throws
 * on failure.
 */
#include "database/core/symboltables/OdDbSymbolTableLookup.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

OdDbSymbolTable* asTable(const OdDbObjectPtr& object) {
  // The class check is cheaper than the cast; an object without a registered class is cast.
  const OdRxClass* objectClass = object.isNull() ? nullptr : object->getRxClass();
  const OdRxClass* tableClass = OdDbSymbolTable::classDescriptor();
  // A null object takes this branch too, and the cast of a null pointer gives null, so a failed
  // open needs no test of its own before the call.
  if (!objectClass || !tableClass)
    return dynamic_cast<OdDbSymbolTable*>(object.get());
  return objectClass->isDerivedFrom(tableClass) ? static_cast<OdDbSymbolTable*>(object.get())
                                                : nullptr;
}

// The lookup of a table in memory, without its open and close (a load looks up a name for nearly
// every record): false when the table is not in place (oddbObjectInPlace), is erased or is of a
// class whose lookup may differ from the engine's own tables.
bool findInPlace(const OdDbObjectId& tableId, const OdString& name, OdDbObjectId& found) {
  const OdDbObject* object = oddbObjectInPlace(tableId);
  if (!object || tableId.isErased())
    return false;
  const OdRxClass* tableClass = object->getRxClass();
  if (!tableClass)
    return false;
  // Classes are compared by identity rather than with isDerivedFrom, so a class derived from one
  // of these tables goes the slower way through its own getAt.
  if (tableClass == OdDbBlockTable::classDescriptor()) {
    // True means that the search was made, not that it found something: a null id in found is a
    // final answer and spares the caller the open.
    found = OdDbBlockTableImpl::getImpl(object)->idByName(name, /*getErased=*/false);
    return true;
  }
  if (tableClass != OdDbLayerTable::classDescriptor() &&
      tableClass != OdDbTextStyleTable::classDescriptor() &&
      tableClass != OdDbDimStyleTable::classDescriptor())
    return false;
  found = OdDbSymbolTableImpl::getImpl(static_cast<const OdDbSymbolTable*>(object))
              ->getIdByName(name, /*getErased=*/false);
  return true;
}

OdDbObjectId findIn(const OdDbSymbolTable* table, const OdString& name) {
  return table->getAt(name, /*getErased=*/false);
}

} // namespace

OdDbObjectId oddbSymbolTableRecordId(const OdDbSymbolTable* table, const OdString& name) {
  return table ? findIn(table, name) : OdDbObjectId();
}

bool oddbSymbolTableHasRecordId(const OdDbSymbolTable* table, const OdDbObjectId& id) {
  return table && !id.isNull() && table->has(id);
}

OdDbObjectId oddbSymbolTableFirstRecordId(const OdDbSymbolTable* table) {
  if (!table)
    return OdDbObjectId();
  // First means first in m_items: with two erased items ahead of a live one, the third id is
  // returned.
  for (const OdSymbolTableItem& item : OdDbSymbolTableImpl::getImpl(table)->m_items) {
    if (!item.m_id.isErased())
      return item.m_id;
  }
  return OdDbObjectId();
}

OdDbSymbolTablePtr oddbOpenSymbolTable(const OdDbObjectId& tableId) {
  const OdDbObjectPtr object = tableId.openObjectOrThrow(OdDb::kForRead);
  if (!asTable(object))
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbSymbolTable::classDescriptor());
  // The result is built while the local pointer still holds the object, so the table is held
  // without a gap.
  return OdDbSymbolTablePtr(asTable(object));
}

OdString oddbSymbolRecordName(const OdDbObjectId& recordId) {
  OdDbObjectPtr object;
  try {
    // The second argument admits erased records, so their names can still be read.
    object = recordId.openObjectOrNull(OdDb::kForRead, true);
  } catch (const OdError& error) {
    // A record a loading thread may not open leaves the read that asks to the main thread: an
    // empty name would be read as the record's.
    OdDbDatabase* database = recordId.database();
    // Any other error, or this one outside a multithreaded load, ends as an empty name.
    if (error.code() == eWrongObjectType && database &&
        OdDbDatabaseImpl::getImpl(database)->m_mtLoadingActive.load())
      throw;
    return OdString();
  }
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object.get());
  return record.isNull() ? OdString() : record->getName();
}

const OdString* oddbSymbolRecordNameInPlace(const OdDbObjectId& recordId) {
  // The item is a temporary, but the pointer refers to the name kept by the record and so outlives
  // it.
  return OdSymbolTableItem{recordId}.keyInPlace();
}

OdDbObjectId oddbSymbolTableGetAt(const OdDbObjectId& tableId, const OdString& name) {
  if (tableId.isNull())
    return OdDbObjectId();
  OdDbObjectId found;
  if (findInPlace(tableId, name, found))
    return found;
  OdDbObjectPtr object;
  try {
    object = tableId.openObjectOrNull(OdDb::kForRead);
  } catch (const OdError&) {
    // A table that fails to open counts as a miss here, unlike in oddbOpenSymbolTable.
    return OdDbObjectId();
  }
  const OdDbSymbolTable* table = asTable(object);
  return table ? findIn(table, name) : OdDbObjectId();
}

OdDbObjectId oddbSymbolTableAdd(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record) {
  // Checked before the open, so a null record never causes the table to be opened for write.
  if (!record)
    throw OdError(eNullObjectPointer);
  OdDbObjectPtr object = tableId.openObjectOrThrow(OdDb::kForWrite);
  OdDbSymbolTable* table = asTable(object);
  if (!table)
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbSymbolTable::classDescriptor());
  return table->add(record);
}

OdDbObjectId oddbRegAppIdByName(OdDbDatabase* database, const OdString& name) {
  if (!database || name.isEmpty())
    return OdDbObjectId();
  return oddbSymbolTableGetAt(database->getRegAppTableId(), name);
}

OdString oddbSymbolRecordNameByHandle(OdDbDatabase* database, const OdDbHandle& handle) {
  if (!database || handle.isNull())
    return OdString();
  // Erased records are named too, and the error rethrown during a multithreaded load passes
  // through to the caller.
  return oddbSymbolRecordName(database->getObjectIdByHandle(handle));
}

OdDbObjectId oddbLayerIdByName(OdDbDatabase* database, const OdString& name) {
  if (!database)
    return OdDbObjectId();
  return oddbSymbolTableGetAt(OdDbDatabaseImpl::getImpl(database)->m_layerTableId, name);
}

OdDbHandle oddbLayerHandleByName(OdDbDatabase* database, const OdString& name) {
  const OdDbObjectId id = oddbLayerIdByName(database, name);
  return id.isNull() ? OdDbHandle() : id.getHandle();
}
