// The layer table: usage data and the audit of layer "0".

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "runtime/objects/OdError.h"

namespace {

// Refreshes the in-use marks of layer records and audits that layer "0" exists and stands first in
// its table. Usage comes from handing the layer ids to the database's purge, and the outcome is
// kept in the record's implementation, where isInUse reads it. The audit repairs the table only
// when the report allows fixing.
void setInUse(const OdDbObjectId& id, bool inUse, bool openErased) {
  const OdDbLayerTableRecordPtr layer =
      OdDbLayerTableRecord::cast(id.openObjectOrNull(OdDb::kForRead, openErased));
  if (!layer.isNull())
    OdDbLayerTableRecordImpl::getImpl(layer)->m_isInUse = inUse;
}

} // namespace

void OdDbLayerTable::generateUsageData() {
  OdArray<OdDbObjectId> unused;
  for (OdDbSymbolTableIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true)) {
    const OdDbObjectId id = it->getRecordId();
    unused.append(id);
    // Every layer starts as in use, and the last loop takes the mark back from the ids still in
    // the array after purge: with A, B and C collected and only B left, B alone ends unmarked.
    setInUse(id, true, false);
  }
  if (OdDbDatabase* db = database())
    db->purge(unused);
  for (const OdDbObjectId& id : unused)
    setInUse(id, false, true);
}

void OdDbLayerTable::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTable::audit(auditInfo);
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  OdDbDatabase* db = database();
  OdDbAuditReport report(this, auditInfo, db);
  const OdString zero(u"0");
  OdUInt32 position = 0;
  if (!impl->findByName(zero, position)) {
    report.error(report.text(eLayer0Missing), report.text(eInvalid), report.text(eCreated));
    if (!report.fix() || !db)
      return;
    if (!isWriteEnabled())
      upgradeToWrite();
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(zero);
    add(layer.get());
    const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
        db->getPlotStyleNameDictionaryId(/*createIfNotFound=*/true).openObjectOrNull().get());
    if (!names.isNull())
      layer->setPlotStyleName(names->defaultId());
    // The position from the failed search is no use here, and the table has since gained a record,
    // so the name is looked up again.
    if (!impl->findByName(zero, position))
      return;
  }
  // The position counts in sorted order and m_sortedItems turns it into an index of m_items: a
  // value of 4 there means layer "0" is m_items[4] and has to move to index 0.
  const OdDbObjectId zeroId = impl->m_items[impl->m_sortedItems[position]].m_id;
  if (impl->m_items.isEmpty())
    throw OdError(eInvalidIndex);
  if (impl->m_items[0].m_id == zeroId)
    return;
  report.error(report.text(eLayer0HasInvalidIndex, impl->indexOfId(zeroId)),
               report.text(eNot_487, 0), report.text(eSetTo_503, 0));
  if (report.fix()) {
    if (!isWriteEnabled())
      upgradeToWrite();
    requireOpenForWrite();
    impl->moveToFront(zeroId);
  }
}
