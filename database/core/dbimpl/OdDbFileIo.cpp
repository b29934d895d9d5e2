// Reading and writing whole drawing files: the entry points the file libraries install, and the
// completion of an on-demand load.

#include "database/core/dbimpl/OdDbFileIo.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"

#include <atomic>

namespace {

std::atomic<const OdDbFileIoHooks*> g_hooks{nullptr};

const OdDbFileIoHooks& requireHooks() {
  const OdDbFileIoHooks* hooks = g_hooks.load();
  if (!hooks)
    throw OdError(eNotInitializedYet);
  return *hooks;
}

} // namespace

void oddbSetFileIoHooks(const OdDbFileIoHooks* hooks) {
  g_hooks.store(hooks);
}

const OdDbFileIoHooks* oddbFileIoHooks() {
  return g_hooks.load();
}

void OdDbDatabase::readStream(OdStreamBuf* stream, bool partialLoad, OdAuditInfo* auditInfo,
                              const OdString& password, bool /*allowCPConversion*/) {
  requireHooks().readStream(this, stream, partialLoad, auditInfo, password);
}

void OdDbDatabase::writeDrawing(OdStreamBuf* stream, OdDb::SaveType saveType,
                                OdDb::DwgVersion version, bool saveThumbnail, int dxfPrecision) {
  requireHooks().writeDrawing(this, stream, saveType, version, saveThumbnail, dxfPrecision);
}

void OdDbDatabase::finishLoading() {
  OdDbDatabaseImpl* databaseImpl = impl();
  const OdDbFilerControllerPtr controller =
      OdDbFilerController::cast(databaseImpl->m_pFilerController.get());
  if (controller.isNull())
    return;
  const bool partial = controller->isPartialLoading();
  const OdDb::DwgVersion version = controller->dwgVersion();
  suspendUndoRecording(true);
  try {
    controller->endDbLoading();
    // Anonymous block names are numbered again; from R13 on, an anonymous block that no hard
    // pointer of a DWG file reached is erased (DXF files name blocks instead).
    const bool dxf = !OdDbDxfLoader::cast(controller.get()).isNull();
    const OdDbObjectPtr table = databaseImpl->m_blockTableId.openObjectOrNull(OdDb::kForWrite);
    if (auto* blockTable = dynamic_cast<OdDbBlockTable*>(table.get()))
      OdDbBlockTableImpl::getImpl(blockTable)
          ->updateAnonymousNames(!dxf && version >= OdDb::kAC1010);
  } catch (...) {
    databaseImpl->m_pFilerController.release();
    suspendUndoRecording(false);
    throw;
  }
  // No more loading on demand: an id never reached keeps a resolver that yields null.
  databaseImpl->m_pFilerController.release();
  // Files up to 2000 chain their entities: each block record turns the chain into its list and
  // takes the name its block begin kept from the file. The entities are not converted here: the
  // DWG loaders and the recover convert each object as they read it, and the read that follows
  // the load converts the drawings of DXF files and R12 files through their tables.
  if (version <= OdDb::kAC1015) {
    try {
      if (const OdDbSymbolTablePtr blocks =
              OdDbSymbolTable::cast(databaseImpl->m_blockTableId.openObjectOrNull())) {
        for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
          const OdDbBlockTableRecordPtr block =
              OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull(OdDb::kForWrite));
          if (block.isNull())
            continue;
          OdDbBlockTableRecordImpl* record = OdDbBlockTableRecordImpl::getImpl(block.get());
          if (databaseImpl->m_pAuditInfo)
            record->convertChainToListAudited(databaseImpl->m_pAuditInfo);
          else
            record->convertChainToList();
          record->completeBlockBegin(version);
        }
      }
    } catch (...) {
      suspendUndoRecording(false);
      throw;
    }
  }
  if (partial) {
    recomposeData();
    databaseImpl->m_recomposeIds.clear();
  }
  suspendUndoRecording(false);
}
