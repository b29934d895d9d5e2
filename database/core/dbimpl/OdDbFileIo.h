#pragma once
// Reading and writing whole drawing files. The database declares the operations; the file
// readers and writers live in a higher library, which installs these entry points while its
// module runs. Without them every read and write fails with OdError 254.

#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"

class OdAuditInfo;
class OdDbDatabase;
class OdStreamBuf;
class OdString;

struct OdDbFileIoHooks {
  // Fills the empty database from the stream (OdDbDatabase::readStream).
  void (*readStream)(OdDbDatabase* database, OdStreamBuf* stream, bool partialLoad,
                     OdAuditInfo* auditInfo, const OdString& password);
  // Writes the database (OdDbDatabase::writeDrawing).
  void (*writeDrawing)(OdDbDatabase* database, OdStreamBuf* stream, OdDb::SaveType saveType,
                       OdDb::DwgVersion version, bool saveThumbnail, int dxfPrecision);
};

// Null removes the entry points; the table must outlive its installation.
void oddbSetFileIoHooks(const OdDbFileIoHooks* hooks);
const OdDbFileIoHooks* oddbFileIoHooks();
