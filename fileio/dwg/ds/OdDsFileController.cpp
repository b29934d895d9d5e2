/*
 * Converts between a database's data storage and a file made of numbered segments, which are
 * located through a table of offsets relative to m_base. Reading loads the header and that table
 * first, then the indexes and the segments they name, and changes the database last. Writing
 * builds the file in a work stream behind a blank header: record numbers each segment and enters
 * it in the table, the table follows the other segments, and the header is filled in at the end.
 * The steps communicate through members such as m_recordOffsets, m_schemaIndex and m_fileHeader,
 * so their order matters.
 */
#include "fileio/dwg/ds/OdDsFileController.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr OdUInt32 kWorkPageSize = 2048;
// Room kept for the header. FileHeader writes 14 * 4 = 56 bytes of it, and the other 72 keep the
// fill written first.
constexpr OdUInt32 kFileHeaderSize = 128;
// Bytes one table entry takes, used to check the count on reading and to work out the table's size
// on writing.
constexpr OdUInt32 kSegmentTableEntrySize = 12;
constexpr char kSolidSchemaName[] = "AcDb3DSolid_ASM_Data";

OdRxObjectPtr newFileController() {
  return OdRxObjectImpl<OdDs::FileController>::createObject();
}

// File header words: segment-table offset (24), segment count (32), schema-index, record-index
// and search segments (36, 40, 44), total size (52).
enum HeaderWord {
  // These are indices into m_values, the byte offset divided by 4: offset 24 is word 6.
  kTableOffset = 6,
  kSegmentCount = 8,
  kSchIdx = 9,
  kDatIdx = 10,
  kSearch = 11,
  kTotalSize = 13
};

void seekTo(OdDbDwgFiler* filer, OdUInt64 position) {
  filer->seek(OdInt64(position), OdDb::kSeekFromStart);
}

// A plain cast would drop the high bits, turning 0x100000000 into 0 and storing a wrong size or
// offset.
OdUInt32 checked32(OdUInt64 value) {
  if (value > 0xFFFFFFFFu)
    throw OdError(eOutOfRange);
  return OdUInt32(value);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDs::FileController, OdRxObject, newFileController)

OdDs::FileController::FileController() {
  // Writing replaces words 6, 8 to 11 and 13. The others go out as they are here, or as a previous
  // read left them.
  constexpr OdUInt32 kInitial[FileHeader::kValueCount] = {0x6472616A, 128, 2, 2, 0, 1, 128,
                                                          0,          0,   0, 0, 0, 0, 0};
  std::copy(kInitial, kInitial + FileHeader::kValueCount, m_fileHeader.m_values);
}

OdDs::FileController::~FileController() = default;

void OdDs::FileController::setStream(OdStreamBuf* stream) {
  m_pStream = stream;
}

// Turns a segment number into a stream position. With m_base at 100 and a table offset of 128 the
// result is 228. A negative offset is refused because the conversion to unsigned would make it a
// huge position.
OdUInt64 OdDs::FileController::segmentPosition(OdUInt32 index) const {
  if (index >= m_segmentTable.m_entries.length())
    throw OdError_InvalidIndex();
  const OdInt64 offset = m_segmentTable.m_entries[index].m_offset;
  if (offset < 0)
    throw OdError(eInvalidInput);
  return m_base + OdUInt64(offset);
}

// ---------------------------------------------------------------------------------------------
// Reading

void OdDs::FileController::read() {
  if (m_pStream.isNull() || !m_pDatabase)
    throw OdError(eNullObjectPointer);
  const OdFlatFilerPtr filer = OdFlatFiler::createObject(m_pStream.get());
  // Taken before the header is read, since the offsets in the file count from the header's first
  // byte.
  m_base = m_pStream->tell();
  m_fileHeader.read(filer);
  const OdUInt64 count = m_fileHeader.segmentIndexEntryCount();
  // Checked before the resize so that a false count cannot cause a huge allocation. A count of
  // 1000 needs 12000 bytes and is refused in a stream of 8000. The product is 64-bit and cannot
  // overflow.
  if (count * kSegmentTableEntrySize > m_pStream->length())
    throw OdError(eInvalidInput);
  m_segmentTable.m_entries.resize(OdUInt32(count));
  seekTo(filer, m_base + m_fileHeader.segmentIndexOffset());
  m_segmentTable.read(filer);

  // The record index must come before the data segments, since it fills m_recordOffsets, and the
  // schema index before the schema data, since it lists those segments.
  readDatIdx(filer);
  readDataSegments(filer);
  readSchIdx(filer);
  readSchDat(filer);
  readSearch(filer);

  // The records of the solid-model schema: those of the handles its index tables list (a drawing
  // keeps other records too, such as its thumbnail; record numbers are not positions in every
  // file).
  std::set<OdUInt64> solidHandles;
  // The name leads to the schema's index, and that index selects the search entries whose keys are
  // the handles wanted. The set absorbs a handle listed more than once.
  for (const SchDatSegment& segment : m_schemaData) {
    for (const SchemaPtr& schema : segment.m_schemas) {
      if (std::strcmp(schema->m_name.chars(), kSolidSchemaName) != 0)
        continue;
      for (const SearchEntry& entry : m_search.m_entries) {
        if (entry.m_schemaIndex != schema->m_index)
          continue;
        for (const OdArray<SearchIndexItem>& table : entry.m_indexTables) {
          for (const SearchIndexItem& item : table)
            solidHandles.insert(item.m_key);
        }
      }
    }
  }
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(m_pDatabase);
  for (const auto& [handle, bytes] : m_records) {
    if (solidHandles.count(handle))
      dbImpl->asmDataInsert(OdDbHandle(handle), bytes);
  }

  OdDbDataStorage& storage = dbImpl->dataStorage();
  for (const SchDatSegment& segment : m_schemaData) {
    for (const SchemaPtr& schema : segment.m_schemas)
      storage.m_schemas.append(OdRxObjectPtr(schema.get()));
    storage.m_schemaDataPairs.append(segment.m_pairs);
  }
  storage.m_searchData = m_search.m_entries;
}

// Groups the record offsets by data segment, so that each segment is visited once. Entries (5, 0),
// (5, 20) and (7, 0) give 5 with offsets 0 and 20, and 7 with offset 0.
void OdDs::FileController::readDatIdx(OdDbDwgFiler* filer) {
  seekTo(filer, segmentPosition(m_fileHeader.m_values[kDatIdx]));
  m_recordIndex.read(filer);
  for (const DatIdxEntry& entry : m_recordIndex.m_entries) {
    // Segment 0 stands for no segment here; the writer leaves table entry 0 empty too.
    if (entry.m_segment != 0)
      m_recordOffsets[entry.m_segment].append(entry.m_offset);
  }
}

void OdDs::FileController::readDataSegments(OdDbDwgFiler* filer) {
  m_records.clear();
  // The map is ordered, so segments are read by ascending number, whatever the order of the index
  // entries.
  for (const auto& [index, offsets] : m_recordOffsets) {
    seekTo(filer, segmentPosition(index));
    DataSegment segment;
    segment.m_headerOffsets = offsets;
    segment.read(filer);
    for (const DataEntry& entry : segment.m_entries) {
      if (entry.m_kind == DataEntry::kBlob) {
        // The position is an index into m_blobs or into m_inline, depending on the entry's kind.
        const BlobReference& blob = segment.m_blobs[entry.m_position];
        // The pieces in the order of the reference, never more than its total.
        OdBinaryData bytes;
        for (const auto& [pieceSegment, pieceSize] : blob.m_pieces) {
          seekTo(filer, segmentPosition(pieceSegment));
          Blob01Segment piece;
          piece.read(filer);
          // Tested before the append: with a total of 100, pieces of 60 and 50 bytes fail at the
          // second one. The sum is 64-bit so that it cannot wrap.
          if (OdUInt64(bytes.length()) + piece.m_bytes.length() > blob.m_total)
            throw OdError(eInvalidInput);
          bytes.append(piece.m_bytes);
        }
        m_records.emplace_back(entry.m_key, bytes);
      } else if (entry.m_kind == DataEntry::kInline) {
        m_records.emplace_back(entry.m_key, segment.m_inline[entry.m_position]);
      } else {
        // A record without data keeps its number.
        m_records.emplace_back(entry.m_key, OdBinaryData());
      }
    }
  }
}

void OdDs::FileController::readSchIdx(OdDbDwgFiler* filer) {
  seekTo(filer, segmentPosition(m_fileHeader.m_values[kSchIdx]));
  m_schemaIndex.read(filer);
}

void OdDs::FileController::readSchDat(OdDbDwgFiler* filer) {
  m_schemaData.clear();
  for (OdUInt32 index : m_schemaIndex.m_dataSegments) {
    seekTo(filer, segmentPosition(index));
    SchDatSegment segment;
    // The segment gets the schema index before it is read, which is why readSchIdx has to run
    // earlier.
    segment.m_pIndex = &m_schemaIndex;
    segment.read(filer);
    m_schemaData.append(segment);
  }
}

void OdDs::FileController::readSearch(OdDbDwgFiler* filer) {
  seekTo(filer, segmentPosition(m_fileHeader.m_values[kSearch]));
  m_search.read(filer);
}

// ---------------------------------------------------------------------------------------------
// Writing

template <class Segment, class Write>
void OdDs::FileController::record(OdDbDwgFiler* filer, Segment& segment, const Write& write) {
  // Offset and number are fixed before the segment is written; its size is asked for afterwards.
  // One number is used and one entry appended per call, so an entry's place in the table equals
  // its segment's number. Code that changes one without the other breaks all later lookups.
  const OdUInt64 offset = filer->tell() - m_base;
  segment.setSegmentIndex(m_nextSegment++);
  write();
  m_segmentTable.m_entries.append(SegIdxEntry{OdInt64(offset), checked32(segment.size())});
}

void OdDs::FileController::write() {
  if (m_pStream.isNull() || !m_pDatabase)
    throw OdError(eNullObjectPointer);
  // Has to run before the storage is copied below, because it replaces the schemas, pairs and
  // search data.
  odDsPrepareForSave(m_pDatabase);
  const OdDbDataStorage& storage = OdDbDatabaseImpl::getImpl(m_pDatabase)->dataStorage();
  SchDatSegment data;
  for (const OdRxObjectPtr& schema : storage.m_schemas)
    data.m_schemas.append(Schema::castChecked(schema.get()));
  data.m_pairs = storage.m_schemaDataPairs;
  m_schemaData.clear();
  // All schemas go into a single schema data segment.
  m_schemaData.append(data);
  m_search.m_entries = storage.m_searchData;

  m_pWorkStream = OdMemoryStream::createWithPageSize(kWorkPageSize);
  const OdFlatFilerPtr filer = OdFlatFiler::createObject(m_pWorkStream.get());
  m_base = m_pWorkStream->tell();
  // Reserves the header's place; the words it needs are known only after the segments are written.
  writeFill(filer, 0, kFileHeaderSize);
  m_segmentTable.m_entries.clear();
  // Entries 0 and 1 are set aside, so numbering starts at 2. Entry 0 stays empty and entry 1 later
  // describes the table itself.
  m_segmentTable.m_entries.append(SegIdxEntry());
  m_segmentTable.m_entries.append(SegIdxEntry());
  m_nextSegment = 2;

  // The record index collects the offsets the data segments leave behind, and the segment table
  // must come last because it lists all the others.
  writeDataSegments(filer);
  writeDatIdx(filer);
  writeSchDat(filer);
  writeSchIdx(filer);
  writeSearch(filer);
  writeSegIdx(filer);

  const OdUInt64 end = filer->tell();
  m_fileHeader.m_values[kTotalSize] = checked32(end - m_base);
  // Goes back over the reserved space; the end was noted first, so the copy below still covers the
  // whole file.
  seekTo(filer, m_base);
  m_fileHeader.write(filer);
  m_pWorkStream->copyDataTo(m_pStream.get(), 0, end);
}

// Small records are kept in the data segment and larger ones go to blob segments. Those are
// written while the loop runs and so get lower numbers: one record of two pieces takes segments 2
// and 3, and the data segment becomes 4.
void OdDs::FileController::writeDataSegments(OdDbDwgFiler* filer) {
  const OdDbDataStorage::AsmData& table =
      OdDbDatabaseImpl::getImpl(m_pDatabase)->dataStorage().m_asmData;
  DataSegment segment(OdUInt32(table.size()));
  for (const auto& [handle, bytes] : table) {
    if (bytes.length() <= kLargestInlineRecord) {
      // The length before the append is the index the new element will have; the blob branch
      // relies on the same order.
      segment.m_entries.append(DataEntry{handle, segment.m_inline.length(), DataEntry::kInline});
      segment.m_inline.append(bytes);
    } else {
      BlobReference blob;
      writeBlob(filer, bytes, blob);
      segment.m_entries.append(DataEntry{handle, segment.m_blobs.length(), DataEntry::kBlob});
      segment.m_blobs.append(blob);
    }
  }
  record(filer, segment, [&] { segment.write(filer); });
  // Done after record, which gives the segment the number used as the key. writeDatIdx builds its
  // entries from this map.
  m_recordOffsets[segment.segmentIndex()] = segment.m_headerOffsets;
}

// Writes one record as consecutive pieces and fills in the reference to them. With a full size of
// 100 and a last size of 50, a total of 250 gives three pieces at offsets 0, 100 and 200.
void OdDs::FileController::writeBlob(OdDbDwgFiler* filer, const OdBinaryData& bytes,
                                     BlobReference& blob) {
  const OdUInt64 total = bytes.length();
  blob.split(total);
  OdUInt64 offset = 0;
  OdUInt32 pieceIndex = 0;
  while (offset < total) {
    const OdUInt64 size =
        pieceIndex + 1 < blob.m_pieceCount ? blob.m_fullPieceSize : blob.m_lastPieceSize;
    // m_nextSegment is the number record is about to assign, so the reference must be noted before
    // that call.
    blob.m_pieces.append(std::make_pair(m_nextSegment, OdUInt32(size)));
    Blob01Segment piece;
    piece.m_total = total;
    piece.m_offset = offset;
    piece.m_pieceIndex = pieceIndex;
    piece.m_pieceCount = blob.m_pieceCount;
    record(filer, piece, [&] { piece.write(filer, bytes.asArrayPtr() + offset, size); });
    offset += size;
    ++pieceIndex;
  }
}

void OdDs::FileController::writeDatIdx(OdDbDwgFiler* filer) {
  m_recordIndex.m_entries.clear();
  m_recordIndex.collectEntries(m_recordOffsets);
  record(filer, m_recordIndex, [&] { m_recordIndex.write(filer); });
  m_fileHeader.m_values[kDatIdx] = m_recordIndex.segmentIndex();
}

void OdDs::FileController::writeSchDat(OdDbDwgFiler* filer) {
  for (SchDatSegment& segment : m_schemaData) {
    segment.m_pIndex = &m_schemaIndex;
    record(filer, segment, [&] { segment.write(filer); });
  }
}

void OdDs::FileController::writeSchIdx(OdDbDwgFiler* filer) {
  record(filer, m_schemaIndex, [&] { m_schemaIndex.write(filer); });
  // The number exists only once record has run; the header is written later and picks it up.
  m_fileHeader.m_values[kSchIdx] = m_schemaIndex.segmentIndex();
}

void OdDs::FileController::writeSearch(OdDbDwgFiler* filer) {
  record(filer, m_search, [&] { m_search.write(filer); });
  m_fileHeader.m_values[kSearch] = m_search.segmentIndex();
}

void OdDs::FileController::writeSegIdx(OdDbDwgFiler* filer) {
  const OdUInt64 offset = filer->tell() - m_base;
  const OdUInt64 entries = m_segmentTable.m_entries.length();
  // Rounds up to a multiple of 64: 168 bytes become 168 + 63 = 231, and clearing the low six bits
  // leaves 192.
  const OdUInt64 size =
      (kSegmentTableEntrySize * entries + kSegmentHeaderSize + 63) & ~OdUInt64(63);
  // The table lists itself, so this entry must be complete before the table is written. Its number
  // was reserved at the start, which is why record is not used here.
  m_segmentTable.m_entries[1] = SegIdxEntry{OdInt64(offset), checked32(size)};
  m_segmentTable.setSegmentIndex(1);
  m_segmentTable.write(filer);
  m_fileHeader.m_values[kTableOffset] = checked32(offset);
  m_fileHeader.m_values[kSegmentCount] = checked32(entries);
}
