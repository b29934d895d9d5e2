#include "database/services/xref/OdDbXrefResolve.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseClone.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/services/xref/OdDbXrefBind.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdMutexPool.h"

// Filed a dependent record of the host, sets the resolved bit (0x20) of every record of the class
// T that the record reaches by a hard pointer and that depends on an xref: what a resolved record
// uses stays resolved. Everything else filed is ignored.
template <class T>
class OdDbXrefPurgeFiler : public OdIdFiler {
public:
  explicit OdDbXrefPurgeFiler(OdDbDatabase* database) : OdIdFiler(database) {}

  void writeHardPointerId(const OdDbObjectId& id) override {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    auto* record = dynamic_cast<T*>(object.get());
    if (!record)
      return;
    OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(record);
    if (!impl->isDependent() || impl->isResolved())
      return;
    record->upgradeToWrite();
    impl->m_flags = OdUInt8(impl->m_flags | OdDbSymbolTableRecordImpl::kResolved);
  }
};

namespace {

using Impl = OdDbBlockTableRecordImpl;

// The host drawing, or a drawing the host is attached to (up to the outermost one), whose file
// is the path: loading it again would nest the same drawings without end.
OdDbDatabase* drawingInHostChain(OdDbDatabase* host, const OdString& path) {
  constexpr int kMaxDepth = 64;
  for (int depth = 0; host && depth < kMaxDepth; ++depth) {
    OdDbDatabaseImpl* hostImpl = OdDbDatabaseImpl::getImpl(host);
    if (!hostImpl->m_fileName.isEmpty() && hostImpl->m_fileName == path)
      return host;
    OdDbDatabase* outer =
        hostImpl->m_xrefBlockId.isNull() ? nullptr : hostImpl->m_xrefBlockId.ownDatabase();
    if (outer == host)
      break;
    host = outer;
  }
  return nullptr;
}

// Holds the host's own mutex from its pool while the engine runs several threads and the host is
// in multi-threaded mode: a resolve writes the host's flags and its undo, so two drawing threads
// resolve no two blocks of one host at once.
class ResolveLock {
public:
  explicit ResolveLock(OdDbDatabase* host) {
    if (odThreadsCounter().load() < 2 || !host->isMultiThreadedMode())
      return;
    m_pool = &OdDbDatabaseImpl::getImpl(host)->mutexPool();
    m_key = host;
    m_mutex = m_pool->acquireMutex(m_key);
    if (m_mutex)
      m_mutex->lock();
  }
  ~ResolveLock() {
    if (m_mutex)
      m_mutex->unlock();
    if (m_pool)
      m_pool->releaseMutex(m_key);
  }
  ResolveLock(const ResolveLock&) = delete;
  ResolveLock& operator=(const ResolveLock&) = delete;

private:
  OdMutexPool* m_pool = nullptr;
  const void* m_key = nullptr;
  OdMutex* m_mutex = nullptr;
};

// Suspends the undo recording of the database for its lifetime.
class UndoSuspension {
public:
  explicit UndoSuspension(OdDbDatabase* database) : m_database(database) {
    m_database->suspendUndoRecording(true);
  }
  ~UndoSuspension() { m_database->suspendUndoRecording(false); }
  UndoSuspension(const UndoSuspension&) = delete;
  UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
  OdDbDatabase* m_database;
};

// Sets up the binding mapping: source the xref, destination the host, context 4, and the policy
// VISRETAIN asks for.
void prepareMapping(OdDbIdMapping& mapping, OdDbDatabase* host, OdDbDatabase* xref,
                    const OdDbObjectId& blockId) {
  mapping.setSourceDatabase(xref);
  mapping.setXrefBlockId(blockId);
  mapping.setCloneContext(OdDb::kDcBindXref);
  mapping.setDuplicateRecordPolicy(host->getVISRETAIN() ? OdDb::kDrcIgnore : OdDb::kDrcReplace);
  mapping.setDestinationDatabase(host);
}

// The binding steps before the translation, shared by resolve and rebind (rebind binds no scales).
void bindRecords(OdDbIdMapping& mapping, OdDbBlockTableRecord* block) {
  oddbMapXrefRoots(mapping);
  oddbBindXrefRegApps(mapping);
  oddbBindXrefPlotStyleNames(mapping);
  oddbBindXrefMaterials(mapping);
  oddbBindXrefShapeStyles(mapping, block->objectId());
  oddbBindXrefLayers(mapping, block->getName());
}

// The xref's layer, linetype and text style tables sort their names anew: their redirected
// records now answer the host's names.
void clearSortedFlags(OdDbDatabase* xref) {
  for (const OdDbObjectId& tableId :
       {xref->getLayerTableId(), xref->getLinetypeTableId(), xref->getTextStyleTableId()}) {
    const OdDbObjectPtr table = tableId.openObjectOrNull(OdDb::kForRead);
    if (auto* symbolTable = dynamic_cast<OdDbSymbolTable*>(table.get()))
      OdDbSymbolTableImpl::getImpl(symbolTable)->m_sorted = false;
  }
}

// The binding of the xref drawing into the host, in one transaction of the host.
void bindXref(OdDbBlockTableRecord* block, OdDbDatabase* host, OdDbDatabase* xref,
              OdDbIdMapping& mapping, OdRxEventImpl* events) {
  if (events)
    events->fireBeforeXrefAttach(host, block->pathName(), xref);
  prepareMapping(mapping, host, xref, block->objectId());
  if (events)
    events->fireDeepCloneBegin(host, mapping);

  bindRecords(mapping, block);
  oddbBindXrefScales(mapping);

  if (events) {
    events->fireDeepCloneTranslation(mapping);
    events->fireXrefAttachCloned(host, xref);
  }
  oddbTranslateClones(mapping);
  oddbBindNestedXrefs(mapping, block);
  oddbUnmapXrefRoots(mapping);

  // The xref keeps the mapping; its mapped objects redirect to their counterparts in the host.
  OdDbDatabaseImpl::getImpl(xref)->m_xrefBlockId = block->objectId();
  xref->setXrefBinding(&mapping);
  clearSortedFlags(xref);

  if (host->getVISRETAIN()) {
    // Dependents of a former load that this binding did not resolve go: a layer keeps the
    // linetype it uses, a linetype the text styles of its shapes.
    const OdDbObjectId blockId = block->objectId();
    OdStaticRxObject<OdDbXrefPurgeFiler<OdDbLinetypeTableRecord>> linetypes(host);
    OdStaticRxObject<OdDbXrefPurgeFiler<OdDbTextStyleTableRecord>> styles(host);
    oddbPurgeXrefDependents(host->getLayerTableId(), blockId, &linetypes);
    oddbPurgeXrefDependents(host->getLinetypeTableId(), blockId, &styles);
    oddbPurgeXrefDependents(host->getTextStyleTableId(), blockId, nullptr);
  }
  host->endTransaction();
  // The block takes the drawing only once the binding is committed, so that a failed or aborted
  // binding never leaves the block holding it.
  block->setXrefDatabase(xref);
  if (events) {
    events->fireDeepCloneEnd(mapping);
    events->fireAfterXrefAttach(host);
  }
}

// OdDbDatabase::rebindXref: the binding of a loaded xref made again (after an edit in place).
void rebindXrefDrawing(OdDbDatabase* xref) {
  if (!xref)
    throw OdError(eNoDatabase);
  OdDbDatabaseImpl* xrefImpl = OdDbDatabaseImpl::getImpl(xref);
  const OdDbObjectId blockId = xrefImpl->m_xrefBlockId;
  OdDbDatabase* host = blockId.database();
  if (!host)
    throw OdError(eNoDatabase);
  // A binding still held would redirect the xref's records while they are read: the new, empty
  // map takes its place (undone, it is released), and the former comes back when the rebind
  // fails.
  const OdRxObjectPtr previous = xrefImpl->m_pXrefIdMapping;
  const OdDbIdMappingPtr mapping = xref->createLongTransactionIdMap();
  host->startTransaction();
  try {
    prepareMapping(*mapping, host, xref, blockId);
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite));
    if (block.isNull())
      throw OdError(eNotThatKindOfClass);
    bindRecords(*mapping, block.get());
    oddbTranslateClones(*mapping);
    oddbBindNestedXrefs(*mapping, block.get());
    oddbUnmapXrefRoots(*mapping);
    xref->setXrefBinding(mapping.get());
    if (OdDbStub* modelSpace = xref->getModelSpaceId().stub())
      modelSpace->setFlags(OdDbStub::kIdMapMapped);
    clearSortedFlags(xref);
    host->endTransaction();
  } catch (...) {
    if (host->numActiveTransactions() > 0)
      host->abortTransaction();
    xref->setXrefBinding(dynamic_cast<OdDbIdMapping*>(previous.get()));
    throw;
  }
}

} // namespace

OdResult oddbResolveXref(OdDbBlockTableRecord* block) {
  if (!block)
    return eNullObjectPointer;
  Impl* impl = Impl::getImpl(block);
  if (!(impl->m_stateFlags & Impl::kXrefUnloaded) && impl->m_pXrefDatabase)
    return eOk;
  OdDbDatabase* host = block->database();
  if (!host)
    return eNoDatabase;
  const ResolveLock lock(host);
  // Another thread may have resolved the block meanwhile.
  if (!(impl->m_stateFlags & Impl::kXrefUnloaded) && impl->m_pXrefDatabase)
    return eOk;
  oddbRecordXrefBlockState(block);
  impl->m_stateFlags &= OdUInt16(~Impl::kXrefUnloaded);
  if (impl->m_pXrefDatabase)
    return eOk;

  const UndoSuspension suspension(host);
  const OdString path = block->pathName();
  OdDbHostAppServices* services = host->appServices();
  const OdString found =
      (services && !path.isEmpty()) ? services->findFile(path, host, kXRefDrawing) : OdString();
  if (found.isEmpty()) {
    impl->m_stateFlags |= Impl::kXrefNotFound;
    return eFileNotFound;
  }
  if (OdDbDatabase* circular = drawingInHostChain(host, found)) {
    oddbWarnCircularXref(host, circular->getFilename(), block->getName());
    impl->m_stateFlags |= Impl::kXrefLoadFailed;
    return eBreakingCircularReferenceFromTo;
  }

  OdResult result = eOk;
  const OdRxEventImplPtr events = odrxGetEventImpl();
  OdDbDatabasePtr xref;
  OdDbIdMappingPtr mapping;
  try {
    host->startTransaction();
    impl->m_stateFlags &= OdUInt16(~Impl::kXrefNotFound);
    xref = services->readDrawing(found, false, /*partialLoad=*/true, OdFile::kDenyNo);
    mapping = OdDbIdMapping::createObject();
    bindXref(block, host, xref.get(), *mapping, events.get());
  } catch (const OdError& error) {
    result = error.code();
    try {
      if (events && !mapping.isNull())
        events->fireDeepCloneAbort(*mapping);
      if (events && !xref.isNull())
        events->fireXrefAttachAborted(xref.get());
    } catch (const OdError&) {
      // The binding's own failure is the one reported.
    }
    if (host->numActiveTransactions() > 0)
      host->abortTransaction();
    if (!xref.isNull())
      xref->setXrefBinding(nullptr);
    if (!xref.isNull() && impl->m_pXrefDatabase.get() == xref.get())
      block->setXrefDatabase(nullptr);
    impl->m_stateFlags |= Impl::kXrefLoadFailed;
    if (result == eFileNotFound)
      impl->m_stateFlags |= Impl::kXrefNotFound;
  }
  return result;
}

void oddbUnloadXref(OdDbBlockTableRecord* block) {
  OdDbDatabase* host = block->database();
  if (!host)
    throw OdError(eNoDatabase);
  oddbRecordXrefBlockStateInverse(block);
  Impl* impl = Impl::getImpl(block);
  if (impl->m_pXrefDatabase) {
    const UndoSuspension suspension(host);
    if (!host->getVISRETAIN()) {
      for (const OdDbObjectId& tableId :
           {host->getLayerTableId(), host->getLinetypeTableId(), host->getTextStyleTableId()})
        oddbEraseXrefDependents(tableId, block->objectId());
    }
    // The drawing's objects stop standing for the host's before it goes.
    static_cast<OdDbDatabase*>(impl->m_pXrefDatabase.get())->releaseLongTransactionIdMap();
    block->upgradeToWrite();
    block->setXrefDatabase(nullptr);
  }
  impl->m_stateFlags |= Impl::kXrefUnloaded;
}

void oddbEraseXrefDependents(const OdDbObjectId& tableId, const OdDbObjectId& xrefBlockId) {
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(true, false); !it->done();
       it->step(true, false)) {
    const OdDbSymbolTableRecordPtr record = it->getRecord(OdDb::kForWrite, true);
    if (record.isNull() || record->isErased())
      continue;
    const OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(record);
    if (impl->isDependent() && impl->m_xrefBlockId == xrefBlockId)
      record->erase();
  }
}

void oddbPurgeXrefDependents(const OdDbObjectId& tableId, const OdDbObjectId& xrefBlockId,
                             OdDbDwgFiler* filer) {
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = it->getRecord(OdDb::kForRead, false);
    if (record.isNull())
      continue;
    const OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(record);
    if (!impl->isDependent() || impl->m_xrefBlockId != xrefBlockId)
      continue;
    if (!impl->isResolved()) {
      record->upgradeToWrite();
      record->erase();
    } else if (filer) {
      record->writeDwgFields(filer);
    }
  }
}

void oddbInstallXrefDrawingLoader() {
  oddbSetXrefDrawingLoader(&oddbResolveXref);
  oddbSetXrefUnloader(&oddbUnloadXref);
  oddbSetXrefRebinder(&rebindXrefDrawing);
}

void oddbRemoveXrefDrawingLoader() {
  oddbSetXrefDrawingLoader(nullptr);
  oddbSetXrefUnloader(nullptr);
  oddbSetXrefRebinder(nullptr);
}
