#include "database/services/OdDbXrefLoading.h"

#include "database/core/classes/OdDbBlockTableRecord.h"
#include "database/core/classes/OdDbBlockTableRecordImpl.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

OdResult oddbLoadXrefDrawing(OdDbBlockTableRecord* block) {
  if (!block)
    return eNullObjectPointer;
  using Impl = OdDbBlockTableRecordImpl;
  Impl* impl = Impl::getImpl(block);
  impl->m_stateFlags &= OdUInt16(~Impl::kXrefUnloaded);

  const OdString path = block->pathName();
  if (path.isEmpty()) {
    impl->m_stateFlags |= Impl::kXrefNotFound;
    return eFileNotFound;
  }
  OdDbDatabase* host = block->database();
  OdDbHostAppServices* services = host ? host->appServices() : nullptr;
  OdResult result = eOk;
  try {
    const OdString found = services ? services->findFile(path, host, kXRefDrawing) : OdString();
    if (found.isEmpty())
      throw OdError(eFileNotFound);
    const OdDbDatabasePtr drawing =
        services->readDrawing(found, false, /*partialLoad=*/true, OdFile::kDenyNo);
    block->setXrefDatabase(drawing.get());
  } catch (const OdError& error) {
    result = error.code();
  }
  if (result != eOk) {
    impl->m_stateFlags |= Impl::kXrefLoadFailed;
    if (result == eFileNotFound)
      impl->m_stateFlags |= Impl::kXrefNotFound;
  }
  return result;
}

void oddbInstallXrefDrawingLoader() {
  oddbSetXrefDrawingLoader(&oddbLoadXrefDrawing);
}

void oddbRemoveXrefDrawingLoader() {
  oddbSetXrefDrawingLoader(nullptr);
}
