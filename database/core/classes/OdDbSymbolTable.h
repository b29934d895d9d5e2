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

class OdDbBlockTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbBlockTable)

public:
  // The block becomes the paper-space block, the record named "*Paper_Space": the two records
  // exchange names (nothing when the block has that name already). OdError 2 when the block is
  // not a record of the table; then the write gate.
  void setPaperSpaceBlock(const OdDbObjectId& blockId);

protected:
  explicit OdDbBlockTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbBlockTablePtr = OdSmartPtr<OdDbBlockTable>;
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
