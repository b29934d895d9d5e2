// The replay of the database's header and database-level undo records, the UCS group setters,
// and the external-reference block operations that record their state.

#include "database/core/dbimpl/OdDbDatabaseUndo.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// Makes database-level changes reversible. A change writes the class, an opcode and the old state
// to the partial undo filer before it touches anything, and oddbApplyHeaderUndo later reads those
// fields back in the same order. Most replays go through functions that record again, and this is
// what makes redo possible. Work that depends on other modules, such as unloading a reference or
// restoring summary information, goes through registered function pointers.
OdDbSummaryInfoRestorer gSummaryInfoRestorer = nullptr;

// The fields of one UCS group in the header.
struct UcsGroup {
  // Pointers to members let one setter and one replay function serve both the model and the paper
  // group; the two constants below choose the fields, the notice name and the opcode.
  OdGePoint3d OdDbHeaderBlock::*origin;
  OdGeVector3d OdDbHeaderBlock::*xAxis;
  OdGeVector3d OdDbHeaderBlock::*yAxis;
  OdDbObjectId OdDbHeaderBlock::*ucsName;
  OdInt16 OdDbHeaderBlock::*orthoView;
  const OdChar* noticeName;
  OdInt16 opcode;
};

constexpr UcsGroup kModelUcs{&OdDbHeaderBlock::m_UCSORG,
                             &OdDbHeaderBlock::m_UCSXDIR,
                             &OdDbHeaderBlock::m_UCSYDIR,
                             &OdDbHeaderBlock::m_UCSNAME,
                             &OdDbHeaderBlock::m_UCSORTHOVIEW,
                             u"UCS",
                             kUndoModelUcs};
constexpr UcsGroup kPaperUcs{&OdDbHeaderBlock::m_PUCSORG,
                             &OdDbHeaderBlock::m_PUCSXDIR,
                             &OdDbHeaderBlock::m_PUCSYDIR,
                             &OdDbHeaderBlock::m_PUCSNAME,
                             &OdDbHeaderBlock::m_PUCSORTHOVIEW,
                             u"PUCS",
                             kUndoPaperUcs};

// Returns false without a notice or an undo record when all five values already match. Otherwise
// the order matters: the first notice goes out while the old values still stand, the record takes
// those old values, and the second notice follows when the new ones are in place.
bool setUcsGroup(OdDbDatabase* database, const UcsGroup& group, const OdGePoint3d& origin,
                 const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                 const OdDbObjectId& ucsNameId, OdInt32 orthoView) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdDbHeaderBlock& header = impl->m_header;
  if ((header.*group.origin).isEqualTo(origin) && !(header.*group.xAxis != xAxis) &&
      !(header.*group.yAxis != yAxis) && header.*group.ucsName == ucsNameId &&
      OdInt32(header.*group.orthoView) == orthoView)
    return false;
  const OdString name(group.noticeName);
  impl->fireVariableWillChange(database, name);
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (OdDbUndoFiler* undoFiler = impl->partialUndoFiler()) {
    // The order and types of these writes are the record's format, and replayUcsGroup must read
    // them in the same way. A field added here has to be added there too.
    undoFiler->writeClass(OdDbDatabase::classDescriptor());
    undoFiler->writeInt16(group.opcode);
    undoFiler->writePoint3d(header.*group.origin);
    undoFiler->writeVector3d(header.*group.xAxis);
    undoFiler->writeVector3d(header.*group.yAxis);
    undoFiler->writeSoftPointerId(header.*group.ucsName);
    undoFiler->writeInt16(header.*group.orthoView);
  }
  header.*group.origin = origin;
  header.*group.xAxis = xAxis;
  header.*group.yAxis = yAxis;
  header.*group.ucsName = ucsNameId;
  header.*group.orthoView = OdInt16(orthoView);
  impl->fireVariableChanged(database, name);
  return true;
}

// The values are read into locals because C++ does not fix the order in which call arguments are
// evaluated; reads placed inside the call could mix up the fields. Going through setUcsGroup
// records the values being replaced, which gives the redo step.
void replayUcsGroup(OdDbDatabase* database, const UcsGroup& group, OdDbDwgFiler* undoFiler) {
  const OdGePoint3d origin = undoFiler->readPoint3d();
  const OdGeVector3d xAxis = undoFiler->readVector3d();
  const OdGeVector3d yAxis = undoFiler->readVector3d();
  const OdDbObjectId ucsNameId = undoFiler->readSoftPointerId();
  const OdInt32 orthoView = undoFiler->readInt16();
  setUcsGroup(database, group, origin, xAxis, yAxis, ucsNameId, orthoView);
}

// The layout's block record; OdError_NotThatKindOfClass when the object is no layout.
OdDbObjectId layoutBlockId(const OdDbObjectId& layoutId) {
  const OdDbObjectPtr object = layoutId.openObjectOrThrow(OdDb::kForRead);
  const auto* layout = dynamic_cast<const OdDbLayoutBase*>(object.get());
  if (!layout) {
    // The expected class for the error is looked up by name, since the code here works with the
    // OdDbLayoutBase interface alone.
    const OdRxObjectPtr layoutClass = odrxGetClassDictionary()->getByKey(OdString(u"AcDbLayout"));
    throw OdError_NotThatKindOfClass(object->getRxClass(),
                                     static_cast<OdRxClass*>(layoutClass.get()));
  }
  return layout->getBlockTableRecordId();
}

// Opcode 2: the recorded layout becomes current again; when it is the model layout, the recorded
// block becomes the paper-space block again.
void replayLayoutSwitch(OdDbDatabase* database, OdDbDwgFiler* undoFiler) {
  // Both ids are read before the first return, so the filer stands behind the whole record
  // whichever way the function ends.
  const OdDbObjectId layoutId = undoFiler->readHardPointerId();
  const OdDbObjectId paperSpaceId = undoFiler->readHardPointerId();
  // A switch away from no layout (blocks without layouts) has none to return to.
  if (layoutId.isNull())
    return;
  database->setCurrentLayout(layoutId);
  // Example: undoing a switch from the model layout to a sheet makes the model layout current
  // again, and the paper-space block is then set from the record. For a recorded layout that is
  // not the model one, setCurrentLayout is all that is done.
  if (paperSpaceId.isNull() || layoutBlockId(layoutId) != database->getModelSpaceId())
    return;
  const OdDbObjectPtr table = database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite);
  OdDbBlockTable::castChecked(table.get())->setPaperSpaceBlock(paperSpaceId);
}

// The state of a block before the recorded operation, with the block itself already open for
// write.
struct XrefBlockRecord {
  OdDbBlockTableRecordPtr block;
  bool hadDatabase;
  bool unloaded;
};

// Reads the three fields in the order in which recordXrefBlock writes them.
XrefBlockRecord readXrefBlockRecord(OdDbDwgFiler* undoFiler) {
  const OdDbObjectId blockId = undoFiler->readHardPointerId();
  const bool hadDatabase = undoFiler->readBool();
  const bool unloaded = undoFiler->readBool();
  const OdDbObjectPtr object = blockId.openObjectOrThrow(OdDb::kForWrite);
  return {OdDbBlockTableRecord::castChecked(object.get()), hadDatabase, unloaded};
}

// Opcode 3: undoes a load.
void replayXrefLoad(OdDbDwgFiler* undoFiler) {
  const XrefBlockRecord record = readXrefBlockRecord(undoFiler);
  // The block had no drawing before the load, so the drawing goes again. Unloading may leave the
  // unloaded flag set, as the built-in path of oddbUnloadXrefBlock does. A block that was merely
  // never loaded has false on record, and the next test puts that back.
  if (!record.hadDatabase) {
    oddbUnloadXrefBlock(record.block.get());
    if (record.block->isUnloaded() != record.unloaded)
      record.block->setIsUnloaded(record.unloaded);
  } else if (record.block->isUnloaded() != record.unloaded) {
    // Here just the flag changes, so no load or unload function records anything. The present
    // state is recorded by hand, before the change and with the opposite opcode, so that redo can
    // reverse this step.
    oddbRecordXrefBlockStateInverse(record.block.get());
    record.block->setIsUnloaded(record.unloaded);
  }
}

// Opcode 4: undoes an unload.
void replayXrefUnload(OdDbDwgFiler* undoFiler) {
  const XrefBlockRecord record = readXrefBlockRecord(undoFiler);
  // The mirror of replayXrefLoad: a block that had its drawing gets it loaded again, which needs a
  // registered loader. Otherwise only a differing flag is set back, with the state recorded first
  // under the load opcode.
  if (record.hadDatabase) {
    oddbLoadXrefBlock(record.block.get());
  } else if (record.block->isUnloaded() != record.unloaded) {
    oddbRecordXrefBlockState(record.block.get());
    record.block->setIsUnloaded(record.unloaded);
  }
}

// Opcode 11: the recorded mapping is held again, and its release recorded (opcode 12).
void replayIdMapping(OdDbDatabase* database, OdDbDwgFiler* undoFiler) {
  const OdDbIdMappingPtr mapping = oddbReadIdMappingForUndo(undoFiler);
  database->setXrefBinding(mapping.get());
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  // The opcode alone is enough: replaying it calls detachXrefBinding, which needs no stored
  // values.
  if (OdDbUndoFiler* redoFiler = OdDbDatabaseImpl::getImpl(database)->partialUndoFiler()) {
    redoFiler->writeClass(OdDbDatabase::classDescriptor());
    redoFiler->writeInt16(kUndoIdMappingMade);
  }
}

// Stores the block's state as it is at the call, so it must run before the drawing or the flag
// changes. A block outside a database is an error, while a database without a partial undo filer
// just gets no record.
void recordXrefBlock(OdDbBlockTableRecord* block, OdInt16 opcode) {
  OdDbDatabase* database = block->database();
  if (!database)
    throw OdError(eNoDatabase);
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbUndoFiler* undoFiler = OdDbDatabaseImpl::getImpl(database)->partialUndoFiler();
  if (!undoFiler)
    return;
  undoFiler->writeClass(OdDbDatabase::classDescriptor());
  undoFiler->writeInt16(opcode);
  undoFiler->writeHardPointerId(block->objectId());
  undoFiler->writeBool(block->xrefDatabase() != nullptr);
  undoFiler->writeBool(block->isUnloaded());
}

} // namespace

void oddbApplyHeaderUndo(OdDbDatabase* database, OdInt16 opcode, OdDbDwgFiler* undoFiler) {
  // The replay of plain header setters is tried first; the switch sees only the opcodes that it
  // did not handle.
  if (oddbReplayHeaderSetter(database, opcode, undoFiler))
    return;
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  switch (opcode) {
  case kUndoRecordTag: {
    const OdInt32 tag = undoFiler->readInt32();
    // The tag is read in any case, to move past it, but only an undo filer has a mark to set.
    if (auto* filer = dynamic_cast<OdDbUndoFiler*>(undoFiler))
      filer->setCurrentMark(tag);
    return;
  }
  case kUndoLayoutSwitch:
    replayLayoutSwitch(database, undoFiler);
    return;
  case kUndoXrefLoad:
    replayXrefLoad(undoFiler);
    return;
  case kUndoXrefUnload:
    replayXrefUnload(undoFiler);
    return;
  case kUndoModelUcs:
    replayUcsGroup(database, kModelUcs, undoFiler);
    return;
  case kUndoPaperUcs:
    replayUcsGroup(database, kPaperUcs, undoFiler);
    return;
  case kUndoIdMapping:
    replayIdMapping(database, undoFiler);
    return;
  case kUndoIdMappingMade:
    // The detach records the mapping in full before dropping it, so the step can be reversed
    // through kUndoIdMapping.
    database->detachXrefBinding();
    return;
  case kUndoSummaryInfo:
    oddbRestoreSummaryInfo(database, undoFiler);
    return;
  // The host-kept strings and the binding type come back without notices or a new record.
  case kUndoUsers1:
    impl->m_USERS1 = undoFiler->readString();
    return;
  // The remaining strings use the four values directly after kUndoUsers1, so those values must
  // stay free of other opcodes.
  case kUndoUsers1 + 1:
    impl->m_USERS2 = undoFiler->readString();
    return;
  case kUndoUsers1 + 2:
    impl->m_USERS3 = undoFiler->readString();
    return;
  case kUndoUsers1 + 3:
    impl->m_USERS4 = undoFiler->readString();
    return;
  case kUndoUsers1 + 4:
    impl->m_USERS5 = undoFiler->readString();
    return;
  case kUndoBindType:
    impl->m_BINDTYPE = undoFiler->readInt16();
    return;
  default:
    // Opcodes without a meaning (208 to 261 among them) are not an error.
    return;
  }
}

bool oddbSetModelUcs(OdDbDatabase* database, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                     const OdGeVector3d& yAxis, const OdDbObjectId& ucsNameId, OdInt32 orthoView) {
  return setUcsGroup(database, kModelUcs, origin, xAxis, yAxis, ucsNameId, orthoView);
}

bool oddbSetPaperUcs(OdDbDatabase* database, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                     const OdGeVector3d& yAxis, const OdDbObjectId& ucsNameId, OdInt32 orthoView) {
  return setUcsGroup(database, kPaperUcs, origin, xAxis, yAxis, ucsNameId, orthoView);
}

OdDbIdMappingPtr OdDbDatabase::createLongTransactionIdMap() {
  // The inverse is recorded before the new mapping is bound. The database then holds the mapping
  // and the caller receives a pointer to the same object.
  oddbRecordIdMappingInverse(this);
  const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
  setXrefBinding(mapping.get());
  return mapping;
}

void OdDbDatabase::releaseLongTransactionIdMap() {
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(this);
  auto* mapping = dynamic_cast<OdDbIdMapping*>(databaseImpl->m_pXrefIdMapping.get());
  // The mapping's contents are written out because undo has to rebuild it from the record. When
  // nothing is bound, or the bound object is no OdDbIdMapping, no record is made, but the binding
  // is cleared all the same.
  if (OdDbUndoFiler* undoFiler = databaseImpl->partialUndoFiler(); undoFiler && mapping) {
    undoFiler->writeClass(OdDbDatabase::classDescriptor());
    undoFiler->writeInt16(kUndoIdMapping);
    oddbWriteIdMapping(mapping, undoFiler);
  }
  setXrefBinding(nullptr);
}

void OdDbDatabase::detachXrefBinding() {
  releaseLongTransactionIdMap();
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(this);
  // Names and well-known records are this database's own again: the tables sort their names
  // anew and the cached ids are looked up again on next use.
  for (const OdDbObjectId& tableId :
       {getLayerTableId(), getLinetypeTableId(), getTextStyleTableId()}) {
    const OdDbObjectPtr table = tableId.openObjectOrNull(OdDb::kForRead);
    // A table that does not open yields a null pointer, which the cast passes on, so that table is
    // skipped.
    if (auto* symbolTable = dynamic_cast<OdDbSymbolTable*>(table.get()))
      OdDbSymbolTableImpl::getImpl(symbolTable)->m_sorted = false;
  }
  for (OdDbObjectId OdDbDatabaseImpl::*cached :
       {&OdDbDatabaseImpl::m_modelSpaceId, &OdDbDatabaseImpl::m_acadRegAppId,
        &OdDbDatabaseImpl::m_layerZeroId, &OdDbDatabaseImpl::m_linetypeByLayerId,
        &OdDbDatabaseImpl::m_linetypeByBlockId, &OdDbDatabaseImpl::m_linetypeContinuousId,
        &OdDbDatabaseImpl::m_materialByLayerId, &OdDbDatabaseImpl::m_materialByBlockId,
        &OdDbDatabaseImpl::m_materialGlobalId})
    databaseImpl->*cached = OdDbObjectId();
}

// To be called before a load: the replay of this opcode unloads. Its counterpart below is for use
// before an unload, and its replay loads.
void oddbRecordXrefBlockState(OdDbBlockTableRecord* block) {
  recordXrefBlock(block, kUndoXrefLoad);
}

void oddbRecordXrefBlockStateInverse(OdDbBlockTableRecord* block) {
  recordXrefBlock(block, kUndoXrefUnload);
}

void oddbLoadXrefBlock(OdDbBlockTableRecord* block) {
  const OdDbXrefDrawingLoader loader = oddbXrefDrawingLoader();
  if (!loader)
    throw OdError(eNotImplementedYet);
  // A drawing that cannot be loaded leaves the block marked as failed.
  loader(block);
}

namespace {
// Both stay null until a module registers its function. The unloader has a built-in substitute,
// the rebinder has none.
OdDbXrefUnloader gXrefUnloader = nullptr;
OdDbXrefRebinder gXrefRebinder = nullptr;
} // namespace

// The latest registration replaces the one before; passing null makes rebindXref throw
// eNotImplementedYet again.
void oddbSetXrefRebinder(OdDbXrefRebinder rebinder) {
  gXrefRebinder = rebinder;
}

void OdDbDatabase::rebindXref() {
  if (!gXrefRebinder)
    throw OdError(eNotImplementedYet);
  gXrefRebinder(this);
}

void oddbSetXrefUnloader(OdDbXrefUnloader unloader) {
  gXrefUnloader = unloader;
}

OdDbXrefUnloader oddbXrefUnloader() {
  return gXrefUnloader;
}

// A registered unloader takes over the whole job, including the undo record, since nothing is
// recorded here on its behalf. In the built-in path the record must come first, because it stores
// the flag and the presence of the drawing that the next two lines change.
void oddbUnloadXrefBlock(OdDbBlockTableRecord* block) {
  if (gXrefUnloader) {
    gXrefUnloader(block);
    return;
  }
  oddbRecordXrefBlockStateInverse(block);
  block->setIsUnloaded(true);
  static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(block))->m_pXrefDatabase.release();
}

void oddbSetSummaryInfoRestorer(OdDbSummaryInfoRestorer restorer) {
  gSummaryInfoRestorer = restorer;
}

// The filer is handed on as it stands, so the restorer itself must read exactly the fields that
// were written for this opcode.
void oddbRestoreSummaryInfo(OdDbDatabase* database, OdDbDwgFiler* undoFiler) {
  if (!gSummaryInfoRestorer)
    throw OdError(eNotImplementedYet);
  gSummaryInfoRestorer(database, undoFiler);
}
