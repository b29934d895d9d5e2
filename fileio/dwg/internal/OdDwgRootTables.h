#pragma once
// The root tables of a drawing as the recover works through them: each row's table class and
// record class, in the order of the R12 tables (oddwgR12SymbolTableIds gives the database's id
// of each).

#include "database/core/OdDbObjectId.h"
#include "fileio/dwg/OdDwgR12Tables.h"

class OdDbDatabase;
class OdRxClass;

struct OdDwgRootTableRow {
  OdRxClass* (*tableClass)();
  OdRxClass* (*recordClass)();
};

// Indexed by OdDwgR12SymbolTable.
extern const OdDwgRootTableRow oddwgRootTables[kR12SymbolTableCount];

// The database's id field of the row's table.
OdDbObjectId& oddwgRootTableId(OdDbDatabase* database, int row);
