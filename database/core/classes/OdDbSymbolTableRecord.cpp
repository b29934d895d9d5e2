/*
 * Gives the symbol-table record classes their runtime class descriptions and implements the
 * accessors for a record's name and a block record's layout. A record object is only an interface:
 * the values live in its implementation object, so an accessor first passes the read or write gate
 * and then casts the implementation to the record's own type. The casts are static, so each record
 * class must be paired with the right implementation in the definitions here.
 */
#include "database/core/classes/OdDbSymbolTableRecord.h"

#include "database/core/classes/OdDbSymbolTableRecordImpl.h"

// These two name no implementation class, unlike the concrete records below.
OD_DB_DEFINE_CLASS(OdDbSymbolTableRecord, OdDbObject, .dwgVersion = 19,
                    .className = u"AcDbSymbolTableRecord")
OD_DB_DEFINE_CLASS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, .dwgVersion = 19,
                    .className = u"AcDbAbstractViewTableRecord")

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockTableRecord, OdDbSymbolTableRecord, OdDbBlockTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord, OdDbLayerTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, OdDbTextStyleTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord, OdDbFontTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, OdDbLinetypeTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord, OdDbViewTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord, OdDbUCSTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, OdDbViewportTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, OdDbRegAppTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, OdDbDimStyleTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord, OdDbVXTableRecordImpl)

OdDbSymbolTableRecordImpl* OdDbSymbolTableRecordImpl::getImpl(const OdDbSymbolTableRecord* record) {
  // Unlike the accessors, this passes no gate, so callers must have opened the record suitably
  // first.
  return static_cast<OdDbSymbolTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
}

OdString OdDbSymbolTableRecord::getName() const {
  return static_cast<OdDbSymbolTableRecordImpl*>(requireOpenForRead())->m_name;
}

void OdDbSymbolTableRecord::setName(const OdString& name) {
  // The gate comes before the store, and its outcome is not looked at here.
  requireOpenForWrite();
  OdDbSymbolTableRecordImpl::getImpl(this)->m_name = name;
}

OdDbObjectId OdDbBlockTableRecord::getLayoutId() const {
  return static_cast<OdDbBlockTableRecordImpl*>(requireOpenForRead())->m_layoutId;
}

void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& layoutId) {
  requireOpenForWrite();
  static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(this))->m_layoutId = layoutId;
}
