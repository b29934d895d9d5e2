#include "database/core/classes/OdDbXrecord.h"

#include "database/core/classes/OdDbXrecordImpl.h"

ODDB_DEFINE_CLASS(OdDbXrecord, OdDbObject, OdDbXrecordImpl)

OdInt32 OdDbXrecord::mergeStyle() const {
  return static_cast<OdDbXrecordImpl*>(requireOpenForRead())->m_mergeStyle;
}

void OdDbXrecord::setMergeStyle(OdInt32 mergeStyle) {
  requireOpenForWrite();
  static_cast<OdDbXrecordImpl*>(m_pImpl)->m_mergeStyle = mergeStyle;
}
