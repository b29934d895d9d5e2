// OdResBuf::getObjectId: the one operation of the buffer that needs a database.

#include "database/core/values/OdResBuf.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"

OdDbObjectId OdResBuf::getObjectId(OdDbDatabase* database) const {
  const int code = groupCode();
  if (code == -1 || code == -2 || code == 5006)
    return storedObjectId();
  const OdDbHandle handle = getHandle();
  if (!database)
    throw OdError(eNoDatabase);
  return database->getObjectIdByHandle(handle, /*createIfNotFound=*/false);
}
