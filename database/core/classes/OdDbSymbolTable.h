#pragma once
// Symbol tables: the base of every table of named records, and the tables of the drawing.
// Their operations (adding, finding and filing records) come with the symbol-table code; here
// they are the class tree with its implementations.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

// Registers "AcDbSymbolTable" (parent "AcDbObject", no pseudo-constructor): 312 when registered
// already; unregisterClass: 254 when not registered.
OD_DB_DECLARE_BASE_CLASS(OdDbSymbolTable, OdDbObject)

// The base of the view and viewport tables ("AcDbAbstractViewTable"); registered as a base, the
// two tables themselves answer to OdDbSymbolTable.
OD_DB_DECLARE_BASE_CLASS(OdDbAbstractViewTable, OdDbSymbolTable)

OD_DB_DECLARE_LEAST_CLASS(OdDbBlockTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbLayerTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbTextStyleTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbFontTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbLinetypeTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbUCSTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewportTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbRegAppTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbDimStyleTable, OdDbSymbolTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbVXTable, OdDbSymbolTable)
