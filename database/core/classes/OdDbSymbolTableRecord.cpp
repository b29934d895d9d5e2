#include "database/core/classes/OdDbSymbolTableRecord.h"

#include "database/core/classes/OdDbSymbolTableRecordImpl.h"

ODDB_DEFINE_MEMBERS(OdDbSymbolTableRecord, OdDbObject, .dwgVersion = 19,
                    .className = u"AcDbSymbolTableRecord")
ODDB_DEFINE_MEMBERS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, .dwgVersion = 19,
                    .className = u"AcDbAbstractViewTableRecord")

ODDB_DEFINE_CLASS(OdDbBlockTableRecord, OdDbSymbolTableRecord, OdDbBlockTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord, OdDbLayerTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, OdDbTextStyleTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord, OdDbFontTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, OdDbLinetypeTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord, OdDbViewTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord, OdDbUCSTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, OdDbViewportTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, OdDbRegAppTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, OdDbDimStyleTableRecordImpl)
ODDB_DEFINE_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord, OdDbVXTableRecordImpl)

OdDbSymbolTableRecordImpl* OdDbSymbolTableRecordImpl::getImpl(const OdDbSymbolTableRecord* record) {
  return static_cast<OdDbSymbolTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
}

OdString OdDbSymbolTableRecord::getName() const {
  return static_cast<OdDbSymbolTableRecordImpl*>(requireOpenForRead())->m_name;
}

void OdDbSymbolTableRecord::setName(const OdString& name) {
  requireOpenForWrite();
  OdDbSymbolTableRecordImpl::getImpl(this)->m_name = name;
}
