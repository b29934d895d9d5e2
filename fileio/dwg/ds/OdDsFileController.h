#pragma once
// The reader and writer of the data-storage file that DWG 2004 and later drawings keep in their
// "AcDb:AcDsPrototype_1b" section (solid-model data).

#include "fileio/dwg/ds/OdDsHeaders.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdStreamBuf;

namespace OdDs {

class FileController : public OdRxObject {
  OD_RX_DECLARE_CLASS(FileController);

public:
  // Reads the data-storage file held by `stream` (the whole section) into the database: its file
  // header and the header of its segment index. The segments themselves stay in the file. Errors
  // of a section too short for them are the stream's.
  virtual void read(OdDbDatabase* database, OdStreamBuf* stream);

  const FileHeader& fileHeader() const { return m_fileHeader; }
  const SegmentHeader& segmentIndexHeader() const { return m_segmentIndexHeader; }

private:
  FileHeader m_fileHeader;
  SegmentHeader m_segmentIndexHeader;
};

using FileControllerPtr = OdSmartPtr<FileController>;

} // namespace OdDs
