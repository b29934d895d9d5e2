#include "database/services/OdDbXrefLoading.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

namespace {

// Whether the file is the host drawing's own or that of a drawing the host is attached to (up to
// the outermost one): loading it again would nest the same drawings without end.
bool isInHostChain(OdDbDatabase* host, const OdString& path) {
  constexpr int kMaxDepth = 64;
  for (int depth = 0; host && depth < kMaxDepth; ++depth) {
    OdDbDatabaseImpl* hostImpl = OdDbDatabaseImpl::getImpl(host);
    if (!hostImpl->m_fileName.isEmpty() && hostImpl->m_fileName == path)
      return true;
    OdDbDatabase* outer =
        hostImpl->m_xrefBlockId.isNull() ? nullptr : hostImpl->m_xrefBlockId.ownDatabase();
    if (outer == host)
      break;
    host = outer;
  }
  return false;
}

} // namespace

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
    if (isInHostChain(host, found))
      throw OdError(eBreakingCircularReferenceFromTo);
    const OdDbDatabasePtr drawing =
        services->readDrawing(found, false, /*partialLoad=*/true, OdFile::kDenyNo);
    // The drawing knows the block it is attached to, and through it its host.
    OdDbDatabaseImpl::getImpl(drawing.get())->m_xrefBlockId = block->objectId();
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
