/*
 * Reaches through a table to its implementation object, so tests can read a summary of the grid,
 * work on the live break data and content, or rerun the reading of the pre-2007 section.
 */
#include "database/entities/testsupport/OdTestTableGrid.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"

OdTestTableGrid odTestTableGrid(const OdDbTable* table) {
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(table);
  OdTestTableGrid grid;
  grid.rows = impl->m_rowCount;
  grid.columns = impl->m_columnCount;
  grid.valueFlags = impl->m_tableValueFlags;
  // The mask covers bits 0 to 17, so 0x3FFFF is not counted and 0x40001 is, once per cell however
  // many high bits it has.
  for (const OdArray<OdTableEntityCell>& cells : impl->m_cells)
    for (const OdTableEntityCell& cell : cells)
      grid.cellsWithHighOverrideBits += (cell.overrideFlags & ~0x3FFFFu) != 0 ? 1 : 0;
  // Without rows the index would be -1, so the height stays 0.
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

bool odTestRestorePre2007Cells(OdDbTable* table) {
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(table);
  const OdDbXrecordPtr record = OdDbXrecord::cast(impl->roundTripRecordId().openObjectOrNull());
  if (record.isNull())
    return false;
  const OdResBufPtr chain = record->getResBufChain(table->database());
  for (OdResBuf* item = chain.get(); item; item = item->next().get()) {
    // The group code is tested before the string is read. The first matching section decides the
    // result, even when it restores nothing.
    if (item->groupCode() == 102 && item->getString() == u"ACAD_ROUNDTRIP_PRE2007_TABLE") {
      bool restored = false;
      impl->readRoundTripPre2007Section(item, restored);
      return restored;
    }
  }
  return false;
}
