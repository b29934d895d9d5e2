#pragma once
// The reader and writer of the data-storage file that DWG 2013 drawings keep in their
// "AcDb:AcDsPrototype_1b" section: the solid-model data of the database (bytes by handle), its
// schemas, schema-data pairs and search data, laid out in segments found through a segment table.

#include "fileio/dwg/ds/OdDsHeaders.h"
#include "fileio/dwg/ds/OdDsSegments.h"
#include "runtime/objects/RxObject.h"

#include <map>
#include <utility>
#include <vector>

class OdDbDatabase;
class OdStreamBuf;
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

namespace OdDs {

class FileController : public OdRxObject {
  OD_RX_DECLARE_CLASS(FileController);

public:
  FileController();
  ~FileController() override;

  // Set by the creator before read or write.
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  void setStream(OdStreamBuf* stream);

  // Reads the data storage that starts at the stream's position. Once everything is read, the
  // records of the solid-model schema (the handles its search index lists) join the
  // database's solid-model data table, and the schemas, pairs and search data are handed over.
  // Segments are found through the segment table; counts, sizes and indices the file gives are
  // checked (OdError 5, 28).
  void read();
  // Rebuilds the database's data-storage state (odDsPrepareForSave) and writes it from the
  // stream's position; the stream is written only once the whole file is built.
  void write();

  const FileHeader& fileHeader() const { return m_fileHeader; }
  const SegIdxSegment& segmentTable() const { return m_segmentTable; }
  const SchIdxSegment& schemaIndex() const { return m_schemaIndex; }
  const SearchSegment& search() const { return m_search; }
  const OdArray<SchDatSegment>& schemaData() const { return m_schemaData; }

  // The reading steps, each positioned through the segment table.
  void readDatIdx(OdDbDwgFiler* filer);
  void readDataSegments(OdDbDwgFiler* filer);
  void readSchIdx(OdDbDwgFiler* filer);
  void readSchDat(OdDbDwgFiler* filer);
  void readSearch(OdDbDwgFiler* filer);
  // The writing steps, each at the end of the work stream.
  void writeDataSegments(OdDbDwgFiler* filer);
  void writeBlob(OdDbDwgFiler* filer, const OdBinaryData& bytes, BlobReference& blob);
  void writeDatIdx(OdDbDwgFiler* filer);
  void writeSchDat(OdDbDwgFiler* filer);
  void writeSchIdx(OdDbDwgFiler* filer);
  void writeSearch(OdDbDwgFiler* filer);
  void writeSegIdx(OdDbDwgFiler* filer);

private:
  // The position of a segment the file names; OdError 28 beyond the segment table.
  OdUInt64 segmentPosition(OdUInt32 index) const;
  // The segment takes the next index, is written by `write` and joins the segment table.
  template <class Segment, class Write>
  void record(OdDbDwgFiler* filer, Segment& segment, const Write& write);

  OdDbDatabase* m_pDatabase = nullptr;
  OdStreamBufPtr m_pStream;
  OdUInt64 m_base = 0;
  OdUInt32 m_nextSegment = 0;
  OdStreamBufPtr m_pWorkStream;
  FileHeader m_fileHeader;
  SegIdxSegment m_segmentTable;
  DatIdxSegment m_recordIndex;
  SchIdxSegment m_schemaIndex;
  OdArray<SchDatSegment> m_schemaData;
  SearchSegment m_search;
  std::map<OdUInt32, OdArray<OdUInt32>> m_recordOffsets;
  // The records read, in file order: (handle, data).
  std::vector<std::pair<OdUInt64, OdBinaryData>> m_records;
};

using FileControllerPtr = OdSmartPtr<FileController>;

} // namespace OdDs
