/*
 * Replays two of the database's undo records, the dimension variables and the id mapping of a
 * binding, and switches the mapping held for an xref. The readers start at the payload, with class
 * and opcode already read, and must take values in exactly the order they were written, because a
 * record carries no lengths. Restoring dimension variables ends in the recorder defined beside it,
 * which is how an undo leaves a record for redo.
 */
#include "database/core/dbimpl/OdDbDatabaseUndo.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"

namespace {

// The pair's word of oddbWriteIdMapping: the key stub's bits and the primary flag.
constexpr OdUInt32 kOwnerXlatedBit = OdDbStub::kIdMapOwnerXlated;
constexpr OdUInt32 kClonedBit = OdDbStub::kIdMapCloned;
constexpr OdUInt32 kPrimaryBit = 0x10000000;
constexpr OdUInt32 kKeyStubBits = 0x100;

// The keys of a binding stand for their counterparts in the host while the xref holds it: on,
// every key with a value is redirected; off, every key that is not erased stops being.
void setRedirection(OdDbIdMapping& mapping, bool on) {
  for (OdDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next()) {
    OdDbIdPair pair;
    if (!it->getPair(pair) || !pair.key().stub())
      continue;
    if (on && !pair.value().isNull())
      pair.key().stub()->setFlags(OdDbStub::kRedirected);
    else if (!on && !pair.key().isErased())
      pair.key().stub()->clearFlags(OdDbStub::kRedirected);
  }
}

} // namespace

void oddbRecordDimVarsUndo(OdDbDatabase* database, const OdResBuf* chain) {
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbUndoFiler* undoFiler = database->activeUndoFiler();
  if (!undoFiler)
    return;
  undoFiler->writeClass(OdDbDatabase::classDescriptor());
  undoFiler->writeInt16(kUndoDimensionVariables);
  // The chain has to end with the buffer holding 0, since the replay loop stops at nothing else.
  // The cast is there because the smart pointer takes a non-const buffer; the loop just walks and
  // writes.
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next())
    oddbDwgOutResBuf(undoFiler, buffer.get());
}

void oddbRestoreDimVars(OdDbDwgFiler* undoFiler, OdDbDatabase* database) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  OdResBufPtr head;
  OdResBufPtr tail;
  auto append = [&](const OdResBufPtr& buffer) {
    if (head.isNull())
      head = buffer;
    else
      tail->setNext(buffer.get());
    tail = buffer;
  };
  OdResBufPtr code = oddbReadResBuf(undoFiler);
  while (code->getInt16() != 0) {
    const int groupCode = code->getInt16();
    // Fetched before the new value is set, or the record for redo would hold the restored value.
    // With code 40 at 1.0 and a record of 40, 2.0, 0, the variable becomes 2.0 and 40, 1.0, 0 is
    // recorded.
    const OdResBufPtr previous = databaseImpl->getByDxfCode(groupCode);
    const OdResBufPtr value = oddbReadResBuf(undoFiler);
    databaseImpl->setByDxfCode(groupCode, value.get(), database);
    // A code without a value of its own (the arrowhead names) has nothing to give back.
    if (!previous.isNull()) {
      append(code);
      append(previous);
    }
    code = oddbReadResBuf(undoFiler);
  }
  // The terminator just read closes the new chain too, so head is not null even when no variable
  // was appended.
  append(code);
  oddbRecordDimVarsUndo(database, head.get());
}

OdSmartPtr<OdDbIdMapping> oddbReadIdMappingForUndo(OdDbDwgFiler* undoFiler) {
  const OdSmartPtr<OdDbIdMapping> mapping = OdDbIdMapping::createObject();
  // The writer puts the source database here when the mapping has no destination, so such a
  // mapping comes back with the source in both places.
  mapping->setDestinationDatabase(static_cast<OdDbDatabase*>(undoFiler->readAddress()));
  mapping->setCloneContext(undoFiler->readInt32());
  mapping->setDuplicateRecordPolicy(undoFiler->readInt32());
  mapping->setSourceDatabase(static_cast<OdDbDatabase*>(undoFiler->readAddress()));
  mapping->setXrefBlockId(undoFiler->readHardPointerId());
  for (;;) {
    auto* keyStub = static_cast<OdDbStub*>(undoFiler->readAddress());
    if (!keyStub)
      break;
    auto* valueStub = static_cast<OdDbStub*>(undoFiler->readAddress());
    const auto flags = static_cast<OdUInt32>(undoFiler->readInt32());
    mapping->assign(OdDbIdPair(OdDbObjectId(keyStub), OdDbObjectId(valueStub),
                               (flags & kClonedBit) != 0, (flags & kOwnerXlatedBit) != 0,
                               (flags & kPrimaryBit) != 0));
    // Passing the condition also clears the bit on a stub whose word lacks it. A word of
    // 0x08000100 gives a cloned, non-primary pair and sets bit 8 on the key stub.
    keyStub->setFlags(kKeyStubBits, (flags & kKeyStubBits) != 0);
  }
  return mapping;
}

void OdDbDatabase::setXrefBinding(OdDbIdMapping* mapping) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(this);
  // Keeps the old mapping alive until return, past the assignment that replaces it below.
  const OdRxObjectPtr previous = databaseImpl->m_pXrefIdMapping;
  // The old marks go before the new ones are set, so a key found in both mappings ends up
  // redirected. Setting the held mapping again skips the clearing.
  if (auto* held = dynamic_cast<OdDbIdMapping*>(previous.get()); held && held != mapping)
    setRedirection(*held, false);
  if (mapping)
    setRedirection(*mapping, true);
  databaseImpl->m_pXrefIdMapping = mapping;
  databaseImpl->m_xrefIdMappingId = mapping ? mapping->xrefBlockId() : OdDbObjectId();
}

OdCmColor oddbReadColorFromFiler(OdDbDwgFiler* filer) {
  OdCmColor color;
  color.dwgInColor(filer);
  return color;
}
