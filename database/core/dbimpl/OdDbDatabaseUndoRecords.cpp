// The writers of the database-level undo records.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"

namespace {

// A pair's word: the key stub's mapping bits (listed, mapped, owner translated, cloned) and its
// redirection bit, as the stub holds them, and the pair's primary flag, which the mapping keeps
// apart from the stub.
constexpr OdUInt32 kKeyStubFlagsMask = 0x0F000100;
// Lies outside kKeyStubFlagsMask, so it cannot collide with a bit copied from the stub.
constexpr OdUInt32 kPrimaryBit = 0x10000000;

// The write gate, then the filer with the record's head while undo is recorded, else null.
OdDbUndoFiler* beginRecord(OdDbDatabase* database, OdInt16 opcode) {
  // Comes before the filer is looked up, so a database that fails the gate throws with nothing
  // written.
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbUndoFiler* undoFiler = OdDbDatabaseImpl::getImpl(database)->partialUndoFiler();
  if (undoFiler) {
    undoFiler->writeClass(OdDbDatabase::classDescriptor());
    undoFiler->writeInt16(opcode);
  }
  // A non-null result has the class and opcode written already; the caller must follow with
  // exactly the payload that opcode's replay reads.
  return undoFiler;
}

} // namespace

void oddbRecordLayoutSwitchUndo(OdDbDatabase* database, const OdDbObjectId& layoutId,
                                const OdDbObjectId& paperSpaceId) {
  if (OdDbUndoFiler* undoFiler = beginRecord(database, kUndoLayoutSwitch)) {
    undoFiler->writeHardPointerId(layoutId);
    undoFiler->writeHardPointerId(paperSpaceId);
  }
}

void oddbWriteIdMapping(OdDbIdMapping* mapping, OdDbDwgFiler* filer) {
  OdDbDatabase* first = mapping->destinationDatabase();
  // The replay stores this first address as the destination database.
  if (!first)
    first = mapping->sourceDatabase();
  filer->writeAddress(first);
  filer->writeInt32(mapping->cloneContext());
  filer->writeInt32(mapping->duplicateRecordPolicy());
  filer->writeAddress(mapping->sourceDatabase());
  filer->writeHardPointerId(mapping->xrefBlockId());
  OdDbIdPair pair;
  for (const OdDbIdMappingIterPtr iterator = mapping->newIterator(); !iterator->done();
       iterator->next()) {
    // A pair that cannot be read ends the list instead of being skipped; the closing null address
    // is still written.
    if (!iterator->getPair(pair))
      break;
    OdDbStub* keyStub = pair.key().stub();
    // A null key address is the end mark, so writing such a pair would cut the list short on
    // replay. A null value is fine.
    if (!keyStub)
      continue;
    // Stub flags of 0x0A000105 are masked to 0x0A000100, and a primary pair then writes
    // 0x1A000100.
    OdUInt32 flags = keyStub->flags() & kKeyStubFlagsMask;
    if (pair.isPrimary())
      flags |= kPrimaryBit;
    filer->writeAddress(keyStub);
    filer->writeAddress(pair.value().stub());
    filer->writeInt32(static_cast<OdInt32>(flags));
  }
  filer->writeAddress(nullptr);
}

void oddbRecordIdMappingUndo(OdDbIdMapping* mapping) {
  OdDbDatabase* database = mapping->sourceDatabase();
  // Tested before the gate, which needs a database to work on.
  if (!database)
    throw OdError(eNoDatabase);
  if (OdDbUndoFiler* undoFiler = beginRecord(database, kUndoIdMapping))
    oddbWriteIdMapping(mapping, undoFiler);
}

void oddbRecordIdMappingInverse(OdDbDatabase* database) {
  // The returned filer is ignored because class and opcode are the whole record.
  beginRecord(database, kUndoIdMappingMade);
}

void OdDbDatabase::recordSummaryInfoUndo(const OdDbDatabaseSummaryInfo* info) {
  OdDbUndoFiler* undoFiler = beginRecord(this, kUndoSummaryInfo);
  if (!undoFiler)
    return;
  undoFiler->writeString(info->getTitle());
  undoFiler->writeString(info->getSubject());
  undoFiler->writeString(info->getAuthor());
  undoFiler->writeString(info->getKeywords());
  undoFiler->writeString(info->getComments());
  undoFiler->writeString(info->getLastSavedBy());
  undoFiler->writeString(info->getRevisionNumber());
  undoFiler->writeString(info->getHyperlinkBase());
  const OdInt32 count = info->customCount();
  // Goes ahead of the pairs so the replay knows how many to read; the loop uses the same count.
  undoFiler->writeInt32(count);
  for (OdInt32 index = 0; index < count; ++index) {
    OdString key;
    OdString value;
    info->getCustomAt(index, key, value);
    undoFiler->writeString(key);
    undoFiler->writeString(value);
  }
}

void oddbRecordUndoMarkerA(OdDbDatabase* database) {
  beginRecord(database, kUndoMarkerA);
  // Runs with undo off as well, but not when the gate throws: the bit then stays set.
  OdDbDatabaseImpl::getImpl(database)->setFlags(OdDbDatabaseImpl::kUndoMarkPending, false);
}

void oddbRecordUndoMarkerB(OdDbDatabase* database) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // This path leaves before the gate, so it writes no record, does not need the database open for
  // write, and keeps kUndoMarkPending and kUndoGroupOpen as they were.
  if (impl->isStateFlag(OdDbDatabaseImpl::kUndoMarkerBSkipped)) {
    impl->setFlags(OdDbDatabaseImpl::kUndoMarkerBSkipped, false);
    return;
  }
  beginRecord(database, kUndoMarkerB);
  impl->setFlags(OdDbDatabaseImpl::kUndoMarkPending | OdDbDatabaseImpl::kUndoGroupOpen, false);
}
