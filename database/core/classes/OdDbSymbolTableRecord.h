#pragma once
// Symbol-table records: the named entries of the symbol tables.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTableRecord : public OdDbObject {
  ODDB_DECLARE_MEMBERS(OdDbSymbolTableRecord)

  // Registers "AcDbSymbolTableRecord" (parent "AcDbObject", no pseudo-constructor).
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The record's name (read gate, 61).
  OdString getName() const;
  // Write gate (62), then the name.
  void setName(const OdString& name);

protected:
  explicit OdDbSymbolTableRecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};

using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

// The base of view and viewport records ("AcDbAbstractViewTableRecord").
ODDB_DECLARE_BASE_CLASS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord)

ODDB_DECLARE_LEAST_CLASS(OdDbBlockTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord)
ODDB_DECLARE_LEAST_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord)
