// Registered applications: the "ACAD" record's protection and check, and the records' filing.

#include "database/core/symboltables/OdDbRegAppTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

// Keeps the "ACAD" registered application in place and files the records of the table. The record
// class reads and writes its data in DWG and DXF, running the base class first except for the R12
// reader, which takes name and flags itself. Erasing is refused for the one record whose id the
// database holds as its "ACAD" entry. The table check works on the other side: it finds or creates
// that record and moves it to index 0, reporting to an audit when one is given.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, OdDbRegAppTableRecordImpl)

namespace {

const OdString kAcad(u"ACAD");

// Name and flags of the record's subclass data (or of an AC1009 record up to its extended data).
void readNameAndFlags(OdDbSymbolTableRecordImpl* impl, OdDbDxfFiler* filer, bool r12) {
  // Records of the R12 form have no subclass end to stop at, so the loop ends at the end of the
  // object or at the first extended data, which is left unread for the caller.
  while (r12 ? !(filer->atEndOfObject() || filer->atExtendedData()) : !filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2:
      impl->setNameRaw(filer->readStringValue());
      break;
    case 70:
      // Only the low byte of the 16-bit value is kept: 0x0140 would be stored as 0x40.
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16() & 0xFF));
      break;
    default:
      break;
    }
  }
}

} // namespace

void OdDbRegAppTableRecordImpl::setXrefBlockId(OdDbSymbolTableRecord* /*record*/,
                                               const OdDbObjectId& /*xrefBlockId*/) {}

// Every argument is ignored: no name is changed and the answer is false whatever the policy.
bool OdDbRegAppTableRecordImpl::renameForBind(OdInt32 /*cloneContext*/,
                                              OdInt32 /*duplicateRecordPolicy*/,
                                              const OdString& /*baseName*/, OdInt32 /*number*/,
                                              const OdString& /*prefix*/) {
  return false;
}

OdResult OdDbRegAppTableRecord::handleErase(bool erasing) {
  // Only erasing is guarded; undoing an erase goes straight to the base. A record without a
  // database has no "ACAD" id to compare with and is left to the base as well.
  if (erasing) {
    OdDbDatabase* db = database();
    if (db && objectId() == db->getRegAppAcadId())
      return eObjectCantBeErased;
  }
  return OdDbSymbolTableRecord::handleErase(erasing);
}

OdResult OdDbRegAppTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  // The byte follows the base data in the stream, so this order must match writeDwgFields.
  static_cast<OdDbRegAppTableRecordImpl*>(OdDbObjectImpl::getImpl(this))->m_dwgByte =
      filer->readUInt8();
  return eOk;
}

void OdDbRegAppTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = static_cast<const OdDbRegAppTableRecordImpl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writeUInt8(impl->m_dwgByte);
}

OdResult OdDbRegAppTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (filer->atSubclassData(OdString(u"AcDbRegAppTableRecord")))
    readNameAndFlags(OdDbSymbolTableRecordImpl::getImpl(this), filer, /*r12=*/false);
  return eOk;
}

OdResult OdDbRegAppTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  readNameAndFlags(OdDbSymbolTableRecordImpl::getImpl(this), filer, /*r12=*/true);
  return eOk;
}

void OdDbRegAppTableImpl::checkAcadRegApp(OdAuditInfo* auditInfo) {
  // Without an audit the check repairs silently; with one, it changes the table only in fix mode.
  const bool fix = auditInfo ? auditInfo->isFixMode() : true;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(objectId().openObjectOrThrow(OdDb::kForRead));
  OdInt32 found = 0;
  OdUInt32 position = 0;
  OdDbObjectId acadId;
  // Erased records count as found, so an erased "ACAD" does not lead to a second one. The position
  // returned is an index into the sorted list, which in turn gives the index into m_items.
  if (findEntry(kAcad, position, /*getErased=*/true))
    acadId = m_items[m_sortedItems[position]].m_id;
  if (acadId.isNull()) {
    ++found;
    if (auditInfo) {
      auditInfo->printError(table, oddbAuditText(database(), eRegAppACADMissing),
                            oddbAuditText(database(), eInvalid),
                            oddbAuditText(database(), eCreated));
    }
    if (fix) {
      const OdDbRegAppTablePtr regApps = OdDbRegAppTable::castChecked(table);
      const OdDbRegAppTableRecordPtr acad = OdDbRegAppTableRecord::createObject();
      acad->setName(kAcad);
      // The table was opened for reading only, so it must be upgraded before the record is added.
      regApps->upgradeToWrite();
      acadId = regApps->add(acad);
    }
  }
  // Also covers a record created just above: if it was added behind others, it is moved now and
  // found becomes 2. In a check without fixing, a missing record leaves the id null and this part
  // is skipped.
  if (!acadId.isNull()) {
    const OdInt32 entry = indexOfId(acadId);
    if (entry > 0) {
      ++found;
      if (auditInfo) {
        auditInfo->printError(table, oddbAuditText(database(), eRegAppACADHasInvalidIndex, entry),
                              oddbAuditText(database(), eNot_487, 0),
                              oddbAuditText(database(), eSetTo_503, 0));
      }
      if (fix) {
        // Creating the record may already have upgraded the table, hence the test before upgrading
        // again.
        if (!table->isWriteEnabled())
          table->upgradeToWrite();
        table->requireOpenForWrite();
        moveToFront(acadId);
      }
    }
  }
  if (auditInfo && found > 0) {
    auditInfo->addErrorsFound(found);
    if (fix)
      auditInfo->addErrorsFixed(found);
  }
}
