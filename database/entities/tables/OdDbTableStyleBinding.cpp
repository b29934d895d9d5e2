// The table's binding to its table style: the database's current style for a new table, the
// audit of the style a table names, the row cell styles of a table made in memory, and the size.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

void OdDbTableImpl::applyCurrentTableStyle(OdDbDatabase* database) {
  if (!database)
    return;
  OdDbObjectId current = database->getCTABLESTYLE();
  if (current.isNull()) {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(
        database->getTableStyleDictionaryId(true).openObjectOrThrow(OdDb::kForRead));
    const OdDbDictionaryIteratorPtr it =
        dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
    if (it->atEnd()) {
      const OdDbTableStylePtr style = OdDbTableStyle::createObject();
      style->setDescription(u"Standard");
      style->setDatabaseDefaults(database);
      current = style->postTableStyleToDb(database, OdString(u"Standard"));
    } else {
      current = it->entryId();
    }
    database->setCTABLESTYLE(current);
  }
  m_tableStyleId = current;
  m_content->setTableStyle(current);
}

void OdDbTableImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbDatabase* owning = database();
  if (!owning)
    throw OdError(eNoDatabase);
  // A table whose block is not built yet has no block record for the reference's audit to
  // check; it gets only the common entity audit.
  if (m_blockRecordId.isNull())
    OdDbEntityImpl::audit(entity, auditInfo);
  else
    OdDbBlockReferenceImpl::audit(entity, auditInfo);
  bool valid = false;
  try {
    const OdDbObjectPtr style = m_content->tableStyle().openObjectOrNull();
    valid = !OdDbTableStyle::cast(style.get()).isNull();
  } catch (const OdError&) {
    valid = false;
  }
  if (valid)
    return;
  auditInfo->addErrorsFound(1);
  auditInfo->printError(entity,
                        oddbAuditText(owning, eTableStyle, oddbFormatObjectId(m_tableStyleId)),
                        oddbAuditText(owning, eInvalid), oddbAuditText(owning, eSetToDefault));
  if (auditInfo->isFixMode()) {
    oddbOpenForRepair(entity);
    applyCurrentTableStyle(owning);
    auditInfo->addErrorsFixed(1);
  }
}

void OdDbTableImpl::assignRowCellStyles(OdDbTable* table) {
  OdDbTableContent* content = m_content.get();
  const OdInt32 columns = content->numColumns();
  const OdInt32 rows = content->numRows();
  if (rows <= 0 || columns <= 0)
    return;
  bool mergeFirstRow = true;
  for (OdInt32 column = 0; column < columns; ++column) {
    if (content->isMerged(0, column) || (column > 0 && content->numContents(0, column) > 0)) {
      mergeFirstRow = false;
      break;
    }
  }
  table->requireOpenForWrite();
  if (mergeFirstRow && columns > 1)
    content->merge(OdCellRange{0, 0, 0, columns - 1});
  content->setCellStyle(0, -1, u"_TITLE");
  if (rows > 1)
    content->setCellStyle(1, -1, u"_HEADER");
  for (OdInt32 row = 2; row < rows; ++row)
    content->setCellStyle(row, -1, u"_DATA");
}

void OdDbTable::setSize(OdInt32 rows, OdInt32 columns) {
  if (rows == 0 || columns == 0)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  impl->m_rowCount = rows;
  impl->m_columnCount = columns;
  impl->m_content->setSize(rows, columns);
}

namespace {

// The table joins or leaves the persistent reactors of the style; a style that does not open is
// passed over.
void bindToStyle(OdDbTable* table, const OdDbObjectId& styleId, bool join) {
  const OdDbObjectPtr object = styleId.openObjectOrNull(OdDb::kForWrite);
  if (object.isNull())
    return;
  OdDbTableStyle* style = OdDbTableStyle::castChecked(object.get());
  if (join)
    style->addPersistentReactor(table->objectId());
  else
    style->removePersistentReactor(table->objectId());
}

} // namespace

void OdDbTable::handleClose() {
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  OdDbDatabase* owning = impl->database();
  const OdDbStub* stub = impl->objectId().stub();
  const bool quiet = !owning || OdDbDatabaseImpl::isLoading(owning) ||
                     (stub && stub->hasFlag(OdDbStub::kBeingLoaded)) || isUndoing();
  if (!quiet && isWriteEnabled()) {
    const OdDbObjectId styleId = impl->m_content->tableStyle();
    if (isErased()) {
      if (isEraseStatusChanged())
        bindToStyle(this, styleId, false);
    } else {
      const bool isNew = isNewObject();
      // A copy made without its block builds one of its own, changed or not.
      bool rebuild = isModified();
      if (isNew) {
        if (!(impl->m_implFlags & kOdTableClonedWithBlock)) {
          impl->m_blockRecordId = OdDbObjectId();
          rebuild = true;
        }
        if (impl->m_content->tableStyle().isNull())
          impl->applyCurrentTableStyle(owning);
        if (impl->m_implFlags & kOdTableCreatedInMemory)
          impl->assignRowCellStyles(this);
      }
      // A block that cannot be rebuilt (a content the layout refuses) keeps what it showed: the
      // close runs as the last reference goes, where an error has nowhere to go.
      if (rebuild && !(impl->m_implFlags & kOdTableSaveConversion)) {
        // Graphics the file gave no longer show a changed table.
        impl->m_graphicsData.clear();
        try {
          recomputeTableBlock(impl->m_blockRecordId.isNull());
        } catch (const OdError&) {
        }
      }
      if (isNew || isEraseStatusChanged())
        bindToStyle(this, impl->m_content->tableStyle(), true);
    }
  }
  impl->m_implFlags &=
      OdUInt8(~(kOdTableCreatedInMemory | kOdTableClonedWithBlock | kOdTableSaveConversion));
  OdDbBlockReference::handleClose();
}

// ---------------------------------------------------------------------------------------------
// Cell-level accessors: the content's values.

OdString OdDbTable::cellAttributeText(OdInt32 row, OdInt32 column, OdInt32 contentIndex,
                                      const OdDbObjectId& attributeDefinitionId) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->getBlockAttributeValue(row, column, contentIndex,
                                                                         attributeDefinitionId);
}

double OdDbTable::cellMargin(OdInt32 row, OdInt32 column, OdInt32 marginKind) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->margin(row, column, marginKind);
}

double OdDbTable::contentRotation(OdInt32 row, OdInt32 column, OdInt32 contentIndex) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->rotation(row, column, contentIndex);
}

double OdDbTable::contentScale(OdInt32 row, OdInt32 column, OdInt32 contentIndex) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->scale(row, column, contentIndex);
}

OdInt32 OdDbTable::gridLineStyle(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->gridLineStyle(row, column, gridLineKind);
}

OdCmColor OdDbTable::gridColor(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->gridColor(row, column, gridLineKind);
}

double OdDbTable::gridDoubleLineSpacing(OdInt32 row, OdInt32 column, OdInt32 gridLineKind) const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_content->gridDoubleLineSpacing(row, column, gridLineKind);
}
