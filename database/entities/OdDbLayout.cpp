#include "database/entities/OdDbLayout.h"

#include "database/entities/OdDbLayoutImpl.h"

OD_DB_DEFINE_CLASS(OdDbPlotSettings, OdDbObject, .dwgVersion = 19,
                    .className = u"AcDbPlotSettings")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)

OdDbObjectId OdDbLayout::getBlockTableRecordId() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_blockTableRecordId;
}

void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_blockTableRecordId = blockId;
}

OdDbObjectId OdDbLayout::activeViewportId() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_activeViewportId;
}

void OdDbLayout::setActiveViewportId(const OdDbObjectId& viewportId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_activeViewportId = viewportId;
}
