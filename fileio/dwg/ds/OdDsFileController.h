#pragma once
// The reader and writer of the data-storage file that DWG 2004 and later drawings keep in their
// "AcDb:AcDsPrototype_1b" section (solid-model data).

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdStreamBuf;

namespace OdDs {

class FileController : public OdRxObject {
  OD_RX_DECLARE_CLASS(FileController);

public:
  // Reads the data-storage file held by `stream` (the whole section) into the database. Nothing
  // is read yet: the segments stay in the file.
  virtual void read(OdDbDatabase* database, OdStreamBuf* stream);
};

using FileControllerPtr = OdSmartPtr<FileController>;

} // namespace OdDs
