#pragma once
// Lookups in symbol tables (records by name ignoring case, by id, the first record) and the adding
// of records, as the object base and the database's standard ids need them.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbHandle;
class OdDbSymbolTable;
class OdDbSymbolTableRecord;

// The id of the record named `name` in the table, erased records skipped; the null id when there
// is none or the table does not open.
OdDbObjectId oddbSymbolTableGetAt(const OdDbObjectId& tableId, const OdString& name);
// The block record of that name in the database's block table (the table opened for read;
// failures throw); null when there is none. Erased records are not returned.
OdDbObjectId oddbGetBlockIdByName(OdDbDatabase* database, const OdString& name);
// Lookups in an open table (OdDbSymbolTable::getAt and has).
// The record of that name (letter case ignored), erased records skipped; null when there is none.
OdDbObjectId oddbSymbolTableRecordId(const OdDbSymbolTable* table, const OdString& name);
// Whether the id is one of the table's indexed records (erased ones included).
bool oddbSymbolTableHasRecordId(const OdDbSymbolTable* table, const OdDbObjectId& id);
// The first record in table order that is not erased; null for a table without one.
OdDbObjectId oddbSymbolTableFirstRecordId(const OdDbSymbolTable* table);
// The table opened for read: OdError_WithId when it does not open, OdError_NotThatKindOfClass for
// an object that is no symbol table.
OdSmartPtr<OdDbSymbolTable> oddbOpenSymbolTable(const OdDbObjectId& tableId);

// OdDbSymbolTable::add on the table opened for write (OdError_WithId when it does not open,
// OdError_NotThatKindOfClass for another object): the record joins the database with the table as
// its owner. OdError 106 for an empty name, OdError_DuplicateRecordName (104) when it is taken.
OdDbObjectId oddbSymbolTableAdd(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record);

// The registration record of an application; the null id when it is not registered or the
// database has no application table.
OdDbObjectId oddbRegAppIdByName(OdDbDatabase* database, const OdString& name);
// The name of a registration record (or any symbol-table record); empty when it does not open.
OdString oddbSymbolRecordName(const OdDbObjectId& recordId);
// The name oddbSymbolRecordName gives, read in place where the record need not be opened for it
// (in memory, in a database no other thread reads, not overruled); null otherwise. Valid while
// the record keeps its name.
const OdString* oddbSymbolRecordNameInPlace(const OdDbObjectId& recordId);
// The name of the symbol-table record with the handle; empty when there is none.
OdString oddbSymbolRecordNameByHandle(OdDbDatabase* database, const OdDbHandle& handle);
// The id of the named layer; the null id when there is none.
OdDbObjectId oddbLayerIdByName(OdDbDatabase* database, const OdString& name);
// The handle of the named layer; the null handle when there is none.
OdDbHandle oddbLayerHandleByName(OdDbDatabase* database, const OdString& name);
