#pragma once
// Symbol-table records: the named entries of the symbol tables.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTableRecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSymbolTableRecord)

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
OD_DB_DECLARE_BASE_CLASS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord)

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbBlockTableRecord)

public:
  // The layout the block belongs to; the null id for other blocks (read gate).
  OdDbObjectId getLayoutId() const;
  // Write gate.
  void setLayoutId(const OdDbObjectId& layoutId);

protected:
  explicit OdDbBlockTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord)
