#pragma once
// Implementations of the symbol-table records.

#include "database/core/OdDbObjectId.h"
#include "database/core/classes/OdDimensionInfo.h"
#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTableRecord;

// The part every record has: flags byte (0), xref block id (null) and name (empty).
class OdDbSymbolTableRecordImpl : public OdDbObjectImpl {
public:
  static OdDbSymbolTableRecordImpl* getImpl(const OdDbSymbolTableRecord* record);

  OdUInt8 m_flags = 0;
  OdDbObjectId m_xrefBlockId;
  OdString m_name;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbAbstractViewTableRecordImpl, OdDbSymbolTableRecordImpl)
class OdDbBlockTableRecordImpl : public OdDbSymbolTableRecordImpl {
public:
  OdDbObjectId m_layoutId;
};
OD_DB_DECLARE_LEAST_IMPL(OdDbLayerTableRecordImpl, OdDbSymbolTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbTextStyleTableRecordImpl, OdDbSymbolTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbFontTableRecordImpl, OdDbSymbolTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbViewTableRecordImpl, OdDbAbstractViewTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbUCSTableRecordImpl, OdDbSymbolTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbViewportTableRecordImpl, OdDbAbstractViewTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbRegAppTableRecordImpl, OdDbSymbolTableRecordImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbVXTableRecordImpl, OdDbSymbolTableRecordImpl)

// A linetype record keeps its pattern as the pattern record the vectoriser reads.
class OdDbLinetypeTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdGiLinetype {};

class OdDbDimStyleTableRecordImpl : public OdDbSymbolTableRecordImpl {
public:
  OdDimensionInfo m_dimInfo;
};
