/*
 * Turns the segments of a drawing's data storage into bytes and back. Writing starts with
 * beginWrite, which reserves room for the header, goes on with the body, and finishes with
 * endWrite, which pads the segment and goes back to fill in the header. Reading starts with
 * beginRead, and later positions are computed from the segment start it remembers. Several
 * segments depend on others: SchDatSegment fills the SchIdxSegment behind m_pIndex when writing
 * and looks itself up there when reading, so that index is written after it but read before it.
 * DataSegment likewise leaves its header offsets behind when writing and needs them set before
 * reading. Counts from the stream are checked against the bytes left before room is made for their
 * items.
 */
#include "fileio/dwg/ds/OdDsSegments.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr OdUInt32 kSegmentAlignment = 64;
// Name tables and record data start on 16-byte steps from the segment start, so that a 32-bit
// header word can hold their position in units of 16.
constexpr OdUInt32 kNameTableAlignment = 16;
// Two 32-bit words, a 64-bit key and a 32-bit position: 4 + 4 + 8 + 4.
constexpr OdUInt32 kRecordHeaderSize = 20;
// Counts the terminating zero, so the longest readable name has 255 characters.
constexpr OdUInt32 kMaxName = 256;

// Rounds down, so a partly consumed byte does not count as available.
OdUInt64 bytesLeft(OdDbDwgFiler* filer) {
  return filer->bitsLeft() / 8;
}

// OdError 5 unless `count` items of at least `size` bytes each fit in what is left.
void requireFits(OdDbDwgFiler* filer, OdUInt64 count, OdUInt64 size) {
  // Dividing avoids the overflow that count * size could have. With 100 bytes left and 12-byte
  // items the limit is 100 / 12 = 8, so a count of 9 throws.
  if (size != 0 && count > bytesLeft(filer) / size)
    throw OdError(eInvalidInput);
}

// A count read as a signed value: OdError 5 when negative or when its items cannot fit.
OdUInt32 readCount32(OdDbDwgFiler* filer, OdUInt64 itemSize) {
  const OdInt32 count = filer->readInt32();
  if (count < 0)
    throw OdError(eInvalidInput);
  // Must come before the callers reserve capacity, or a corrupt count would ask for a huge
  // allocation.
  requireFits(filer, OdUInt64(count), itemSize);
  return OdUInt32(count);
}

// The 64-bit variant. The value is also held to the 32-bit range, because the arrays are sized
// with OdUInt32.
OdUInt32 readCount64(OdDbDwgFiler* filer, OdUInt64 itemSize) {
  const OdInt64 count = filer->readInt64();
  if (count < 0 || count > OdInt64(std::numeric_limits<OdUInt32>::max()))
    throw OdError(eInvalidInput);
  requireFits(filer, OdUInt64(count), itemSize);
  return OdUInt32(count);
}

// Throws eOutOfRange where a plain cast would silently drop the upper bits of a size or position.
OdUInt32 checked32(OdUInt64 value) {
  if (value > std::numeric_limits<OdUInt32>::max())
    throw OdError(eOutOfRange);
  return OdUInt32(value);
}

void seekTo(OdDbDwgFiler* filer, OdUInt64 position) {
  filer->seek(OdInt64(position), OdDb::kSeekFromStart);
}

void readInt64List(OdDbDwgFiler* filer, OdArray<OdInt64>& list) {
  const OdUInt32 count = readCount64(filer, 8);
  list.clear();
  list.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i)
    list.append(filer->readInt64());
}

void writeInt64List(OdDbDwgFiler* filer, const OdArray<OdInt64>& list) {
  filer->writeInt64(OdInt64(list.length()));
  for (OdInt64 value : list)
    filer->writeInt64(value);
}

// Both lists have a count, a word that is skipped, and 12-byte entries. Only the order inside an
// entry differs: `pairs` puts the id last, while schemas have it first. Earlier contents of the
// list are replaced.
void readEntries(OdDbDwgFiler* filer, OdArray<OdDs::SchIdxEntry>& entries, bool pairs) {
  const OdUInt32 count = readCount32(filer, 12);
  filer->readInt32();
  entries.clear();
  entries.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdDs::SchIdxEntry entry;
    if (pairs) {
      entry.m_segment = filer->readUInt32();
      entry.m_offset = filer->readUInt32();
      entry.m_idOrName = filer->readUInt32();
    } else {
      entry.m_idOrName = filer->readUInt32();
      entry.m_segment = filer->readUInt32();
      entry.m_offset = filer->readUInt32();
    }
    entries.append(entry);
  }
}

void readNames(OdDbDwgFiler* filer, OdArray<OdAnsiString>& names) {
  // Even an empty name takes one byte, its terminating zero, hence the item size of 1.
  const OdUInt32 count = readCount32(filer, 1);
  names.clear();
  names.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i)
    names.append(OdDs::odDsReadString(filer));
}

void writeNames(OdDbDwgFiler* filer, const OdArray<OdAnsiString>& names) {
  filer->writeUInt32(names.length());
  for (const OdAnsiString& name : names)
    OdDs::odDsWriteString(filer, name);
}

// The signed 64-bit parameter keeps a negative m_nameIndex negative, so it is rejected here
// instead of turning into a large index. The result refers into `names` and lasts only as long as
// that array is unchanged.
const OdAnsiString& nameAt(const OdArray<OdAnsiString>& names, OdInt64 index) {
  if (index < 0 || OdUInt64(index) >= names.length())
    throw OdError_InvalidIndex();
  return names[OdUInt32(index)];
}

} // namespace

// Writes in runs of at most 64 bytes: a count of 150 gives 64, 64 and 22, and a count of 0 writes
// nothing.
void OdDs::writeFill(OdDbDwgFiler* filer, char value, OdUInt64 count) {
  char run[64];
  std::memset(run, value, sizeof run);
  while (count > 0) {
    const OdUInt32 part = OdUInt32(std::min<OdUInt64>(count, sizeof run));
    filer->writeBytes(run, part);
    count -= part;
  }
}

void OdDs::odDsWriteString(OdDbDwgFiler* filer, const OdAnsiString& text) {
  filer->writeBytes(text.chars(), OdUInt32(text.length()));
  filer->writeUInt8(0);
}

// Stops at the first zero byte, which is consumed but not part of the result. If none turns up
// within kMaxName bytes, eInvalidInput ends the read.
OdAnsiString OdDs::odDsReadString(OdDbDwgFiler* filer) {
  char text[kMaxName];
  for (OdUInt32 i = 0; i < kMaxName; ++i) {
    text[i] = char(filer->readUInt8());
    if (text[i] == 0)
      return OdAnsiString(text, int(i));
  }
  throw OdError(eInvalidInput);
}

// ---------------------------------------------------------------------------------------------
// FileSegment

OdDs::FileSegment::FileSegment(const char* name, bool blob) {
  m_header.m_signature = 0xD5AC;
  // Copies a fixed number of bytes without looking for a terminator, so `name` must provide at
  // least as many bytes as m_name holds.
  std::memcpy(m_header.m_name, name, sizeof m_header.m_name);
  m_header.m_values[1] = blob ? 1 : 0;
  m_header.m_values[4] = 1;
}

OdDs::FileSegment::~FileSegment() = default;

// Leaves the filer behind the header. The size comes from m_values[2], the value endWrite stores
// there.
void OdDs::FileSegment::beginRead(OdDbDwgFiler* filer) {
  m_start = filer->tell();
  m_header.read(filer);
  m_size = m_header.m_values[2];
}

void OdDs::FileSegment::beginWrite(OdDbDwgFiler* filer) {
  m_start = filer->tell();
  // A placeholder: the size and the position words are not known until the body is written, and
  // endWrite then overwrites these bytes.
  writeFill(filer, 'U', kSegmentHeaderSize);
}

void OdDs::FileSegment::endWrite(OdDbDwgFiler* filer) {
  const OdUInt64 length = filer->tell() - m_start;
  // Fills up to the next multiple of 64. A length of 200 gives 63 - 199 % 64 = 56, hence 256 in
  // all; a length of 128 gives 0. The length cannot be 0 here, because beginWrite has already
  // advanced past the header.
  const OdUInt64 filler = kSegmentAlignment - 1 - (length - 1) % kSegmentAlignment;
  writeFill(filer, 'p', filler);
  m_size = length + filler;
  m_header.m_values[2] = checked32(m_size);
  const OdUInt64 end = filer->tell();
  // The header goes in last, once its values are final. The filer then returns to the end so that
  // whatever is written next follows this segment.
  seekTo(filer, m_start);
  m_header.write(filer);
  seekTo(filer, end);
}

// Pads to a multiple of 16 and notes the table's position in units of 16 from the segment start.
// At length 100 the filler is 15 - 99 % 16 = 12, so the table starts at 112 and the word is 7.
// Call it right before the names are written and before endWrite, which writes the header.
void OdDs::FileSegment::alignNameTable(OdDbDwgFiler* filer) {
  const OdUInt64 length = filer->tell() - m_start;
  writeFill(filer, 's', kNameTableAlignment - 1 - (length - 1) % kNameTableAlignment);
  nameTableWord() = checked32((filer->tell() - m_start) / kNameTableAlignment);
}

// ---------------------------------------------------------------------------------------------
// Segment table and record index

void OdDs::SegIdxSegment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  // The body carries no count: m_entries must already have the right length when read is called,
  // and the loop only fills in its elements. An entry is 12 bytes, a 64-bit offset and a 32-bit
  // size.
  requireFits(filer, m_entries.length(), 12);
  for (SegIdxEntry& entry : m_entries) {
    entry.m_offset = filer->readInt64();
    entry.m_size = filer->readUInt32();
  }
}

void OdDs::SegIdxSegment::write(OdDbDwgFiler* filer) {
  beginWrite(filer);
  for (const SegIdxEntry& entry : m_entries) {
    filer->writeInt64(entry.m_offset);
    filer->writeUInt32(entry.m_size);
  }
  endWrite(filer);
}

void OdDs::DatIdxSegment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  const OdUInt32 count = readCount32(filer, 12);
  // Skips the word that write fills with 0.
  filer->readInt32();
  m_entries.clear();
  m_entries.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    DatIdxEntry entry;
    entry.m_segment = filer->readUInt32();
    entry.m_offset = filer->readUInt32();
    entry.m_unknown = filer->readUInt32();
    m_entries.append(entry);
  }
}

void OdDs::DatIdxSegment::write(OdDbDwgFiler* filer) {
  beginWrite(filer);
  filer->writeUInt32(m_entries.length());
  filer->writeUInt32(0);
  for (const DatIdxEntry& entry : m_entries) {
    filer->writeUInt32(entry.m_segment);
    filer->writeUInt32(entry.m_offset);
    filer->writeUInt32(entry.m_unknown);
  }
  endWrite(filer);
}

// Appends to whatever m_entries already holds. The map yields the segments in ascending order, and
// the offsets of one segment keep the order of their list.
void OdDs::DatIdxSegment::collectEntries(const std::map<OdUInt32, OdArray<OdUInt32>>& offsets) {
  for (const auto& [segment, list] : offsets) {
    for (OdUInt32 offset : list)
      m_entries.append(DatIdxEntry{segment, offset, 0});
  }
}

// ---------------------------------------------------------------------------------------------
// Records and their pieces

void OdDs::BlobReference::split(OdUInt64 total) {
  // Works out the piece sizes only. The list of pieces is left empty, and the caller has to add
  // m_pieceCount pairs of segment and size before write, since read expects as many pairs as the
  // count says.
  m_total = total;
  // Rounds down, so the last piece takes the remainder on top of a full piece. A total of 2.5
  // times kPieceSize gives two pieces, one full and one of 1.5 times kPieceSize; anything below
  // twice kPieceSize stays in one piece.
  const OdUInt64 count = total >= kPieceSize ? total / kPieceSize : 1;
  m_pieceCount = checked32(count);
  m_fullPieceSize = count == 1 ? checked32(total) : OdUInt32(kPieceSize);
  m_lastPieceSize = checked32(count == 1 ? total : total - (count - 1) * kPieceSize);
  m_pieces.clear();
}

void OdDs::BlobReference::read(OdDbDwgFiler* filer) {
  m_total = filer->readUInt64();
  const OdInt32 count = filer->readInt32();
  // Skips the byte length that write stores here; the number of pairs follows from the count
  // alone.
  filer->readInt32();
  m_fullPieceSize = filer->readUInt32();
  m_lastPieceSize = filer->readUInt32();
  filer->readInt32();
  filer->readInt32();
  // A record's pieces lie in the same section: neither its size nor its list can exceed it.
  if (count < 0 || m_total > filer->tell() + bytesLeft(filer))
    throw OdError(eInvalidInput);
  requireFits(filer, OdUInt64(count), 8);
  m_pieceCount = OdUInt32(count);
  m_pieces.clear();
  m_pieces.setCapacity(m_pieceCount);
  for (OdUInt32 i = 0; i < m_pieceCount; ++i) {
    const OdUInt32 segment = filer->readUInt32();
    const OdUInt32 size = filer->readUInt32();
    m_pieces.append(std::make_pair(segment, size));
  }
}

void OdDs::BlobReference::write(OdDbDwgFiler* filer) const {
  filer->writeUInt64(m_total);
  filer->writeUInt32(m_pieceCount);
  // The length of this whole reference: 32 bytes of fixed fields plus 8 for a pair, so three
  // pieces give 56.
  filer->writeUInt32(32 + 8 * m_pieces.length());
  filer->writeUInt32(m_fullPieceSize);
  filer->writeUInt32(m_lastPieceSize);
  filer->writeUInt32(0);
  filer->writeUInt32(0);
  for (const auto& [segment, size] : m_pieces) {
    filer->writeUInt32(segment);
    filer->writeUInt32(size);
  }
}

OdDs::DataSegment::DataSegment(OdUInt32 records) : FileSegment("_data_", false) {
  // The number only reserves room; no entries are created. With 0 nothing is reserved.
  if (records != 0) {
    m_entries.setCapacity(records);
    m_inline.setCapacity(records);
  }
}

// Lays out the record headers first and the record data after them. Since a header holds the
// position of its data, the header area is filled provisionally, the data is written, and the
// headers are then put in their place.
void OdDs::DataSegment::write(OdDbDwgFiler* filer) {
  beginWrite(filer);
  const OdUInt64 body = filer->tell();
  const OdUInt64 records = m_entries.length();
  // Rounds the header area to 16 bytes with some filler left over: 3 records need 60 bytes and get
  // 64, 4 records need 80 and get 96, and no records still get 16.
  const OdUInt64 runs = (kRecordHeaderSize * records + 16) / 16;
  writeFill(filer, 'b', 16 * runs);
  const OdUInt64 dataStart = filer->tell();
  word36() = checked32((dataStart - m_start) / 16);
  for (DataEntry& entry : m_entries) {
    // Relative to the start of the data area, not to the segment.
    const OdUInt32 position = checked32(filer->tell() - dataStart);
    if (entry.m_kind == DataEntry::kInline) {
      const OdBinaryData& bytes = m_inline[entry.m_position];
      filer->writeUInt32(bytes.length());
      if (!bytes.isEmpty())
        filer->writeBytes(bytes.asArrayPtr(), bytes.length());
    } else if (entry.m_kind == DataEntry::kBlob) {
      // The tag stands where an inline value has its length, which is how readRecordData tells the
      // two apart.
      filer->writeUInt32(kBlobTag);
      m_blobs[entry.m_position].write(filer);
    } else {
      continue;
    }
    // From here on m_position is an offset in the data area and no longer an index into m_inline
    // or m_blobs. Entries that already are offsets skip this step and write no data.
    entry.m_kind = DataEntry::kOffset;
    entry.m_position = position;
  }
  const OdUInt64 dataEnd = filer->tell();
  seekTo(filer, body);
  m_headerOffsets.resize(OdUInt32(records));
  for (OdUInt32 i = 0; i < records; ++i) {
    // Relative to the body, so header i lies at 20 * i. The reader needs these offsets in
    // m_headerOffsets to find the headers again.
    m_headerOffsets[i] = checked32(filer->tell() - body);
    filer->writeUInt32(kRecordHeaderSize);
    filer->writeUInt32(1);
    filer->writeUInt64(m_entries[i].m_key);
    filer->writeUInt32(m_entries[i].m_position);
  }
  // endWrite measures the segment by the filer's position, so it must stand behind the data again;
  // otherwise the length would end at the headers.
  seekTo(filer, dataEnd);
  endWrite(filer);
}

// Needs m_headerOffsets set beforehand, as the segment does not store the number of its records.
// Entries are appended, so the object should start out empty.
void OdDs::DataSegment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  const OdUInt64 body = bodyStart();
  for (OdUInt32 offset : m_headerOffsets) {
    seekTo(filer, body + offset);
    // Offsets that do not lead to a header of the expected size are passed over without an error.
    if (filer->readUInt32() != kRecordHeaderSize)
      continue;
    filer->readUInt32();
    DataEntry entry;
    entry.m_key = filer->readUInt64();
    entry.m_position = filer->readUInt32();
    entry.m_kind = DataEntry::kOffset;
    m_entries.append(entry);
  }
  if (m_entries.isEmpty())
    return;
  const OdUInt64 dataStart = m_start + 16 * OdUInt64(word36());
  const OdUInt32 count = m_entries.length();
  // Measured from dataStart, like the positions. With a size of 256 and a word of 12 it is 256 -
  // 192 = 64. It includes the filler that endWrite added.
  const OdInt64 dataEnd = OdInt64(m_size) - 16 * OdInt64(word36());
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdInt64 position = m_entries[i].m_position;
    // A record's data runs up to the next record's, whatever the order of the headers.
    OdInt64 end = dataEnd;
    for (const DataEntry& other : m_entries)
      if (OdInt64(other.m_position) > position && OdInt64(other.m_position) < end)
        end = OdInt64(other.m_position);
    seekTo(filer, dataStart + OdUInt64(position));
    readRecordData(filer, i, end - position);
  }
}

void OdDs::DataSegment::readRecordData(OdDbDwgFiler* filer, OdUInt32 entry, OdInt64 available) {
  const OdUInt32 size = filer->readUInt32();
  // More bytes than needed are accepted, because the space behind a record may include filler. The
  // 4 is the length word itself. Data that neither fits nor starts with the blob tag leaves the
  // entry as kOffset, without a value.
  if (available >= OdInt64(size) + 4) {
    requireFits(filer, size, 1);
    OdBinaryData bytes;
    bytes.resize(size);
    if (size != 0)
      filer->readBytes(bytes.asArrayPtr(), size);
    m_entries[entry].m_kind = DataEntry::kInline;
    m_entries[entry].m_position = m_inline.length();
    m_inline.append(bytes);
  } else if (size == kBlobTag) {
    BlobReference blob;
    blob.read(filer);
    m_entries[entry].m_kind = DataEntry::kBlob;
    m_entries[entry].m_position = m_blobs.length();
    m_blobs.append(blob);
  }
}

void OdDs::Blob01Segment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  m_total = filer->readUInt64();
  m_offset = filer->readUInt64();
  m_pieceIndex = filer->readUInt32();
  m_pieceCount = filer->readUInt32();
  m_pieceSize = filer->readUInt64();
  // Has to precede the resize, so that a corrupt size throws instead of allocating.
  requireFits(filer, m_pieceSize, 1);
  m_bytes.resize(OdUInt32(m_pieceSize));
  if (m_pieceSize != 0)
    filer->readBytes(m_bytes.asArrayPtr(), OdUInt32(m_pieceSize));
}

// Takes the bytes from the caller and leaves m_bytes alone, so a piece can be written straight out
// of a larger buffer. The total, offset, piece index and piece count must be set before the call.
void OdDs::Blob01Segment::write(OdDbDwgFiler* filer, const OdUInt8* bytes, OdUInt64 size) {
  m_pieceSize = size;
  beginWrite(filer);
  filer->writeUInt64(m_total);
  filer->writeUInt64(m_offset);
  filer->writeUInt32(m_pieceIndex);
  filer->writeUInt32(m_pieceCount);
  filer->writeUInt64(m_pieceSize);
  if (size != 0)
    filer->writeBytes(bytes, checked32(size));
  // The piece index is repeated in the header, so it has to be set before endWrite writes that
  // header.
  word36() = m_pieceIndex;
  endWrite(filer);
}

// ---------------------------------------------------------------------------------------------
// Schemas

void OdDs::SchIdxSegment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  readEntries(filer, m_schemas, false);
  // Skips the marker that write puts between the two lists; its value is not checked.
  filer->readInt64();
  readEntries(filer, m_pairs, true);
  // Gathers the segments that either list refers to, since a segment may hold pairs, schemas or
  // both.
  for (const SchIdxEntry& entry : m_schemas)
    m_dataSegments.insert(entry.m_segment);
  for (const SchIdxEntry& entry : m_pairs)
    m_dataSegments.insert(entry.m_segment);
  // Filler may lie between the last pair and the names, so the position comes from the header
  // word.
  seekTo(filer, m_start + 16 * OdUInt64(nameTableWord()));
  readNames(filer, m_names);
}

void OdDs::SchIdxSegment::write(OdDbDwgFiler* filer) {
  beginWrite(filer);
  filer->writeUInt32(m_schemas.length());
  filer->writeUInt32(0);
  for (const SchIdxEntry& entry : m_schemas) {
    filer->writeUInt32(entry.m_idOrName);
    filer->writeUInt32(entry.m_segment);
    filer->writeUInt32(entry.m_offset);
  }
  filer->writeInt64(kSchemaIndexMarker);
  filer->writeUInt32(m_pairs.length());
  filer->writeUInt32(0);
  for (const SchIdxEntry& entry : m_pairs) {
    filer->writeUInt32(entry.m_segment);
    filer->writeUInt32(entry.m_offset);
    filer->writeUInt32(entry.m_idOrName);
  }
  alignNameTable(filer);
  writeNames(filer, m_names);
  endWrite(filer);
}

void OdDs::SchDatSegment::write(OdDbDwgFiler* filer) {
  if (!m_pIndex)
    throw OdError(eNullObjectPointer);
  beginWrite(filer);
  const OdUInt64 body = filer->tell();

  // Property names by first appearance.
  OdArray<OdAnsiString> names;
  // Maps a name to its position in `names`, so that properties sharing a name share one table
  // entry: A, B, A get the indices 0, 1, 0.
  std::map<std::string, OdInt32> indexOf;
  for (const SchemaPtr& schema : m_schemas) {
    for (SchemaProperty& property : schema->m_properties) {
      const OdAnsiString name(property.m_name, CP_CNT);
      // names.length() is the position the name gets if it is appended just below; for a known
      // name try_emplace ignores it and returns the existing entry.
      const auto [found, added] = indexOf.try_emplace(
          std::string(name.chars(), std::size_t(name.length())), OdInt32(names.length()));
      if (added)
        names.append(name);
      // Changes the schemas themselves, and must be done for them before their bodies are written
      // below.
      property.m_nameIndex = found->second;
    }
  }

  // Ids continue after the last pair already in the index: after an id of 4 the next is 5, and an
  // empty index starts at 0.
  OdUInt32 id = m_pIndex->m_pairs.isEmpty() ? 0 : m_pIndex->m_pairs.last().m_idOrName + 1;
  for (const auto& [first, second] : m_pairs) {
    m_pIndex->m_pairs.append(SchIdxEntry{id++, segmentIndex(), checked32(filer->tell() - body)});
    filer->writeInt32(first);
    filer->writeInt32(second);
  }
  for (OdUInt32 i = 0; i < m_schemas.length(); ++i) {
    m_pIndex->m_names.append(m_schemas[i]->m_name);
    // The offset is taken before the body is written, so it marks the schema's first byte. The
    // number i also selects the schema's name in m_names, which therefore has to be empty before
    // this loop.
    m_pIndex->m_schemas.append(SchIdxEntry{i, segmentIndex(), checked32(filer->tell() - body)});
    m_schemas[i]->writeBinary(filer);
  }
  alignNameTable(filer);
  writeNames(filer, names);
  endWrite(filer);
}

// The index must have been read before, as it alone tells which pairs and schemas lie in this
// segment and where.
void OdDs::SchDatSegment::read(OdDbDwgFiler* filer) {
  if (!m_pIndex)
    throw OdError(eNullObjectPointer);
  beginRead(filer);
  const OdUInt32 own = segmentIndex();
  const OdUInt64 body = bodyStart();
  for (const SchIdxEntry& entry : m_pIndex->m_pairs) {
    if (entry.m_segment != own)
      continue;
    seekTo(filer, body + entry.m_offset);
    const OdInt32 first = filer->readInt32();
    const OdInt32 second = filer->readInt32();
    m_pairs.append(std::make_pair(first, second));
  }
  for (OdUInt32 i = 0; i < m_pIndex->m_schemas.length(); ++i) {
    const SchIdxEntry& entry = m_pIndex->m_schemas[i];
    if (entry.m_segment != own)
      continue;
    seekTo(filer, body + entry.m_offset);
    const SchemaPtr schema = Schema::createObject();
    // The position in the whole index, counting schemas of other segments too, which is why the
    // loop runs over all entries.
    schema->m_index = OdInt32(i);
    schema->m_name = nameAt(m_pIndex->m_names, entry.m_idOrName);
    schema->readBinary(filer);
    m_schemas.append(schema);
  }
  // The name table lies behind the schema bodies, so property names are resolved in a second pass,
  // after the bodies have supplied their indices.
  seekTo(filer, m_start + 16 * OdUInt64(nameTableWord()));
  OdArray<OdAnsiString> names;
  readNames(filer, names);
  for (const SchemaPtr& schema : m_schemas) {
    for (SchemaProperty& property : schema->m_properties) {
      property.m_name = OdString(nameAt(names, property.m_nameIndex).chars(), CP_CNT);
      // The index has meaning only within this segment's table; once the name is resolved it is
      // cleared, and write assigns a new one.
      property.m_nameIndex = -1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Search

void OdDs::SearchIndexItem::read(OdDbDwgFiler* filer) {
  m_key = filer->readUInt64();
  readInt64List(filer, m_recordNumbers);
}

void OdDs::SearchIndexItem::write(OdDbDwgFiler* filer) const {
  filer->writeUInt64(m_key);
  writeInt64List(filer, m_recordNumbers);
}

void OdDs::SearchEntry::read(OdDbDwgFiler* filer) {
  m_schemaIndex = filer->readInt32();
  readInt64List(filer, m_recordNumbers);
  // A table takes at least its 4-byte item count, even when it is empty.
  const OdUInt32 tables = readCount32(filer, 4);
  filer->readInt32();
  m_indexTables.clear();
  m_indexTables.setCapacity(tables);
  for (OdUInt32 t = 0; t < tables; ++t) {
    OdArray<SearchIndexItem> table;
    // An item takes at least its key and its count.
    const OdUInt32 items = readCount32(filer, 16);
    table.setCapacity(items);
    for (OdUInt32 i = 0; i < items; ++i) {
      SearchIndexItem item;
      item.read(filer);
      table.append(item);
    }
    m_indexTables.append(table);
  }
}

void OdDs::SearchEntry::write(OdDbDwgFiler* filer) const {
  filer->writeInt32(m_schemaIndex);
  writeInt64List(filer, m_recordNumbers);
  filer->writeUInt32(m_indexTables.length());
  filer->writeUInt32(0);
  for (const OdArray<SearchIndexItem>& table : m_indexTables) {
    filer->writeUInt32(table.length());
    for (const SearchIndexItem& item : table)
      item.write(filer);
  }
}

// Replaces earlier entries. The counts nested inside an entry are checked again as they are
// reached, since this first check covers only the smallest possible entry.
void OdDs::SearchSegment::read(OdDbDwgFiler* filer) {
  beginRead(filer);
  // An entry takes at least its schema index, its count and the two words of its tables.
  const OdUInt32 count = readCount32(filer, 20);
  m_entries.clear();
  m_entries.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    SearchEntry entry;
    entry.read(filer);
    m_entries.append(entry);
  }
}

void OdDs::SearchSegment::write(OdDbDwgFiler* filer) {
  beginWrite(filer);
  filer->writeUInt32(m_entries.length());
  for (const SearchEntry& entry : m_entries)
    entry.write(filer);
  endWrite(filer);
}
