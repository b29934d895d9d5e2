#pragma once
// The segments of the data-storage file: each starts with a 48-byte header, is filled up to a
// multiple of 64 bytes and holds one kind of body: the segment table ("segidx"), the record
// index ("datidx"), records ("_data_"), pieces of large records ("blob01"), the schema index
// ("schidx"), schema data ("schdat") and the search index ("search"). All values go through a
// flat filer; offsets count from the segment's first byte or from its body (after the header).
// Reading checks every count and size against the bytes left in the stream (OdError 5) and
// every index against the list it names (OdError 28).

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "fileio/dwg/ds/OdDsHeaders.h"
#include "fileio/dwg/ds/OdDsObjects.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdAnsiString.h"

#include <map>
#include <set>
#include <utility>

class OdDbDwgFiler;

namespace OdDs {

// Records up to this size stay in the record segment; larger ones go to pieces of this size.
inline constexpr OdUInt64 kLargestInlineRecord = 0x40000;
inline constexpr OdUInt64 kPieceSize = 0xFFFB0;
inline constexpr OdUInt32 kBlobTag = 0xBB106BB1;
inline constexpr OdUInt32 kSegmentHeaderSize = 48;
// The int64 between the two entry lists of "schidx".
inline constexpr OdInt64 kSchemaIndexMarker = 0x000AF10C;

// `count` runs of `value` bytes.
void writeFill(OdDbDwgFiler* filer, char value, OdUInt64 count);
// A name: its bytes and a zero byte.
void odDsWriteString(OdDbDwgFiler* filer, const OdAnsiString& text);
// Bytes up to the first zero; OdError 5 when there is none within 256 bytes.
OdAnsiString odDsReadString(OdDbDwgFiler* filer);

class FileSegment {
public:
  FileSegment(const char* name, bool blob);
  virtual ~FileSegment();
  FileSegment(const FileSegment&) = default;
  FileSegment& operator=(const FileSegment&) = default;

  // The segment's start is the filer's position; the header is read.
  void beginRead(OdDbDwgFiler* filer);
  // The start is recorded and 48 'U' bytes reserve the header.
  void beginWrite(OdDbDwgFiler* filer);
  // 'p' filler up to a multiple of 64 bytes, then the header over the reserved bytes.
  void endWrite(OdDbDwgFiler* filer);

  OdUInt32 segmentIndex() const { return m_header.m_values[0]; }
  void setSegmentIndex(OdUInt32 index) { m_header.m_values[0] = index; }
  // The segment's length in bytes (a "blob01" header says 48 instead).
  OdUInt64 size() const { return m_size; }
  OdUInt64 start() const { return m_start; }
  OdUInt64 bodyStart() const { return m_start + kSegmentHeaderSize; }
  // Header word 32 and word 36.
  OdUInt32& nameTableWord() { return m_header.m_values[6]; }
  OdUInt32& word36() { return m_header.m_values[7]; }

  SegmentHeader m_header;

protected:
  // 's' filler up to a multiple of 16 bytes from the start; header word 32 records the position.
  void alignNameTable(OdDbDwgFiler* filer);

  OdUInt64 m_start = 0;
  OdUInt64 m_size = 0;
};

struct SegIdxEntry {
  OdInt64 m_offset = 0;
  OdUInt32 m_size = 0;
};

class SegIdxSegment : public FileSegment {
public:
  SegIdxSegment() : FileSegment("segidx", false) {}
  // Reads as many entries as the array holds.
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer);

  OdArray<SegIdxEntry> m_entries;
};

struct DatIdxEntry {
  OdUInt32 m_segment = 0;
  OdUInt32 m_offset = 0;
  OdUInt32 m_unknown = 0;
};

class DatIdxSegment : public FileSegment {
public:
  DatIdxSegment() : FileSegment("datidx", false) {}
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer);
  // One entry per record-header offset, segments in ascending index.
  void collectEntries(const std::map<OdUInt32, OdArray<OdUInt32>>& offsets);

  OdArray<DatIdxEntry> m_entries;
};

struct BlobReference {
  // The pieces of a record of `total` bytes: total / 1,048,496 of them (at least one), the last
  // taking the rest.
  void split(OdUInt64 total);
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer) const;

  OdUInt64 m_total = 0;
  OdUInt32 m_pieceCount = 0;
  OdUInt32 m_fullPieceSize = 0;
  OdUInt32 m_lastPieceSize = 0;
  // (segment index, piece size) of each piece.
  OdArray<std::pair<OdUInt32, OdUInt32>> m_pieces;
};

struct DataEntry {
  enum Kind : OdInt32 { kOffset = 1, kInline = 2, kBlob = 3 };
  OdUInt64 m_key = 0;
  // kOffset: the data offset; kInline and kBlob: an index into their list.
  OdUInt32 m_position = 0;
  OdInt32 m_kind = 0;
};

class DataSegment : public FileSegment {
public:
  explicit DataSegment(OdUInt32 records = 0);
  // Expects the record-header offsets; leaves entries of kind 2 and 3 with their data.
  void read(OdDbDwgFiler* filer);
  // Expects entries of kind 2 and 3; they become kind 1, the header offsets 0, 20, 40 ...
  void write(OdDbDwgFiler* filer);
  // One record's data at the filer's position, of at most `available` bytes.
  void readRecordData(OdDbDwgFiler* filer, OdUInt32 entry, OdInt64 available);

  OdArray<DataEntry> m_entries;
  OdArray<OdBinaryData> m_inline;
  OdArray<BlobReference> m_blobs;
  OdArray<OdUInt32> m_headerOffsets;
};

class Blob01Segment : public FileSegment {
public:
  Blob01Segment() : FileSegment("blob01", true) {}
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer, const OdUInt8* bytes, OdUInt64 size);

  OdUInt64 m_total = 0;
  OdUInt64 m_offset = 0;
  OdUInt32 m_pieceIndex = 0;
  OdUInt32 m_pieceCount = 0;
  OdUInt64 m_pieceSize = 0;
  OdBinaryData m_bytes;
};

struct SchIdxEntry {
  // A schema entry's name index, or a pair entry's id.
  OdUInt32 m_idOrName = 0;
  OdUInt32 m_segment = 0;
  OdUInt32 m_offset = 0;
};

class SchIdxSegment : public FileSegment {
public:
  SchIdxSegment() : FileSegment("schidx", false) {}
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer);

  OdArray<SchIdxEntry> m_schemas;
  OdArray<SchIdxEntry> m_pairs;
  OdArray<OdAnsiString> m_names;
  std::set<OdUInt32> m_dataSegments;
};

class SchDatSegment : public FileSegment {
public:
  SchDatSegment() : FileSegment("schdat", false) {}
  // Reads the schemas and pairs the schema index places in this segment.
  void read(OdDbDwgFiler* filer);
  // Adds its entries and schema names to the schema index; sets the property name indices.
  void write(OdDbDwgFiler* filer);

  OdArray<SchemaPtr> m_schemas;
  OdArray<std::pair<OdInt32, OdInt32>> m_pairs;
  SchIdxSegment* m_pIndex = nullptr;
};

class SearchSegment : public FileSegment {
public:
  SearchSegment() : FileSegment("search", false) {}
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer);

  OdArray<SearchEntry> m_entries;
};

} // namespace OdDs
