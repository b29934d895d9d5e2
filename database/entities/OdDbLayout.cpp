/*
 * Defines the plot settings, layout and viewport classes and the accessors of the last two. The
 * fields live in the implementation object: getters reach it through the read gate and return a
 * copy, setters pass the write gate and then assign through m_pImpl. Only the search for the
 * active viewport goes further, since its answer depends on which block record the layout holds.
 */
#include "database/entities/OdDbLayout.h"

#include "database/entities/OdDbLayoutImpl.h"

#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableLookup.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "runtime/text/OdString.h"

OD_DB_DEFINE_CLASS(OdDbPlotSettings, OdDbObject, .dwgVersion = 19, .className = u"AcDbPlotSettings")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)

OdDbObjectId OdDbLayout::getBlockTableRecordId() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_blockTableRecordId;
}

// Also decides how findActiveViewportId answers afterwards, because that method compares this id
// with the model space's.
void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_blockTableRecordId = blockId;
}

OdDbObjectId OdDbLayout::findActiveViewportId() const {
  const auto* impl = static_cast<OdDbLayoutImpl*>(requireOpenForRead());
  OdDbDatabase* database = impl->database();
  // A layout outside a database has no viewport table to ask, and the null test keeps a layout
  // without a block record from matching a null model-space id. These cases fall through to the
  // stored id.
  if (database && !impl->m_blockTableRecordId.isNull() &&
      impl->m_blockTableRecordId == database->getModelSpaceId()) {
    const OdDbSymbolTablePtr viewports = oddbOpenSymbolTable(database->getViewportTableId());
    return oddbSymbolTableRecordId(viewports.get(), OdString(u"*Active"));
  }
  return impl->m_activeViewportId;
}

// While the layout's block is the database's model space, findActiveViewportId does not consult
// the id stored here.
void OdDbLayout::setActiveViewportId(const OdDbObjectId& viewportId) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_activeViewportId = viewportId;
}

OdString OdDbLayout::getLayoutName() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_layoutName;
}

void OdDbLayout::setLayoutName(const OdString& name) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_layoutName = name;
}

OdInt32 OdDbLayout::getTabOrder() const {
  return static_cast<OdDbLayoutImpl*>(requireOpenForRead())->m_tabOrder;
}

void OdDbLayout::setTabOrder(OdInt32 tabOrder) {
  requireOpenForWrite();
  static_cast<OdDbLayoutImpl*>(m_pImpl)->m_tabOrder = tabOrder;
}

OdDbObjectId OdDbViewport::vxRecordId() const {
  return static_cast<OdDbViewportImpl*>(requireOpenForRead())->m_vxRecordId;
}
