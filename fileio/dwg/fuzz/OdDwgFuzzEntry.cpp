/*
 * Turns a byte buffer into a database through the host, in plain or recover mode, then tries to
 * open the objects listed in its handle map. Both entries wrap the bytes in a memory stream and
 * share one opening helper. An OdError thrown by the read gives 1, while one thrown by a single
 * object is dropped there and the result stays 0.
 */
#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"

namespace {

// Opens every id of the database; a damaged object does not stop the others.
void openEveryObject(OdDbDatabase* database) {
  // The ids are collected first, so no object is opened while the iterator is still walking the
  // tree. Without a map the list stays empty and nothing is opened.
  OdArray<OdDbObjectId> ids;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      ids.append(OdDbObjectId(it.stub()));
  }
  for (const OdDbObjectId& id : ids) {
    try {
      OdDbObjectPtr object;
      id.openObjectWithResult(object, OdDb::kForRead, true);
    } catch (const OdError&) {
      // A damaged object: the next one is opened all the same.
    }
  }
}

} // namespace

int oddbFuzzReadDrawing(OdDbHostAppServices* host, const std::uint8_t* data, std::size_t size) {
  try {
    const OdSmartPtr<OdFlatMemStream> stream =
        OdFlatMemStream::createNew(const_cast<std::uint8_t*>(data), size);
    const OdDbDatabasePtr database = host->readDrawingStream(stream.get(), false, false);
    openEveryObject(database.get());
  } catch (const OdError&) {
    return 1;
  }
  return 0;
}

int oddbFuzzRecoverDrawing(OdDbHostAppServices* host, const std::uint8_t* data, std::size_t size,
                           OdAuditInfo* auditInfo) {
  try {
    const OdSmartPtr<OdFlatMemStream> stream =
        OdFlatMemStream::createNew(const_cast<std::uint8_t*>(data), size);
    const OdDbDatabasePtr database = host->recoverDrawingStream(stream.get(), auditInfo);
    openEveryObject(database.get());
  } catch (const OdError&) {
    return 1;
  }
  return 0;
}
