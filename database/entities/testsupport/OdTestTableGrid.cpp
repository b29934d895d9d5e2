#include "database/entities/testsupport/OdTestTableGrid.h"

#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"

OdTestTableGrid odTestTableGrid(const OdDbTable* table) {
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(table);
  OdTestTableGrid grid;
  grid.rows = impl->m_rowCount;
  grid.columns = impl->m_columnCount;
  grid.valueFlags = impl->m_tableValueFlags;
  for (const OdArray<OdTableEntityCell>& cells : impl->m_cells)
    for (const OdTableEntityCell& cell : cells)
      grid.cellsWithHighOverrideBits += (cell.overrideFlags & ~0x3FFFFu) != 0 ? 1 : 0;
  if (impl->m_rowCount > 0)
    grid.lastRowTextHeight = impl->cellTextHeight(impl->m_rowCount - 1, 0);
  grid.horizontalCellMargin = impl->tableHorzCellMargin();
  return grid;
}

OdTableBreakData& odTestTableBreakData(OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_breakData;
}

OdDbTableContent* odTestTableContent(const OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_content.get();
}
