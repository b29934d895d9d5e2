// The strict read of R12 files: the sections and tables framed as their release frames them, the
// auxiliary header equal to the file header, and the entity lists tiling their sections.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The names of the tables in the finding texts, by record kind.
const OdChar* const kTableNames[DwgR12FileInfo::kTableCount + 1] = {
    u"",    u"BLOCK", u"LTYPE", u"LAYER",    u"STYLE", u"VIEW",
    u"UCS", u"VPORT", u"APPID", u"DIMSTYLE", u"VX"};

OdString hex(OdUInt64 value) {
  OdString text;
  text.format(u"0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Signed, so that a difference can be shown as negative, as checkR12BlockSpans does for
// overlapping blocks.
OdString decimal(OdInt64 value) {
  OdString text;
  text.format(u"%lld", static_cast<long long>(value));
  return text;
}

// Reads the file's bytes at fixed places; bytes outside the file are a finding.
class LayoutReader {
public:
  explicit LayoutReader(OdStreamBuf* file) : m_file(file), m_size(file->length()) {}

  // Testing `at` first keeps `m_size - at` from wrapping: with 100 bytes, 16 at 90 fails because
  // 10 are left. An address that wrapped below zero, such as a section start of 10 less 16, is
  // huge here and fails the first test. The read moves the stream position.
  std::vector<OdUInt8> bytes(OdUInt64 at, OdUInt32 count, const OdString& what) {
    if (at > m_size || count > m_size - at)
      oddwgThrowStrictReadFailure(what + u" at " + hex(at) + u" lies outside the file");
    std::vector<OdUInt8> data(count);
    m_file->seek(OdInt64(at), OdDb::kSeekFromStart);
    if (count)
      m_file->getBytes(data.data(), count);
    return data;
  }

  // The 16 bytes at `at` are the sentinel.
  void expectSentinel(OdUInt64 at, const OdUInt8* sentinel, const OdString& what) {
    const std::vector<OdUInt8> data = bytes(at, kR12SentinelHalf, what);
    if (std::memcmp(data.data(), sentinel, kR12SentinelHalf) != 0)
      oddwgThrowStrictReadFailure(what + u" is missing at " + hex(at));
  }

  OdUInt64 size() const { return m_size; }

private:
  OdStreamBuf* m_file;
  OdUInt64 m_size;
};

// Builds the value from bytes, whatever the host's byte order: 0x34 0x12 gives 0x1234.
OdUInt16 le16(const OdUInt8* data) {
  return OdUInt16(data[0] | (data[1] << 8));
}

OdUInt32 le32(const OdUInt8* data) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would reach
  // the sign bit.
  return OdUInt32(data[0]) | (OdUInt32(data[1]) << 8) | (OdUInt32(data[2]) << 16) |
         (OdUInt32(data[3]) << 24);
}

// A value of the auxiliary header that must equal the file header's.
void expectEqual(const OdString& what, OdInt64 auxiliary, OdInt64 header) {
  if (auxiliary != header)
    oddwgThrowStrictReadFailure(u"auxiliary header: " + what + u" " + decimal(auxiliary) +
                                u", file header " + decimal(header));
}

} // namespace

// Needs the addresses and descriptors that readR12Header stored. One running position goes from
// the end of the entities to the end of the file, and each part has to start where the last one
// led, so the order of the checks is the order of the file.
void OdDwgR12FileLoader::checkR12Layout() {
  OdStreamBuf* file = stream();
  // The checks seek all over the file; the caller's position is put back at the end.
  const OdUInt64 resume = file->tell();
  LayoutReader reader(file);

  // The entities section between its sentinels.
  reader.expectSentinel(OdUInt64(m_entitiesStart) - kR12SentinelHalf, oddwgR12EntitiesBegin,
                        u"the entities section's begin sentinel");
  // The end address is the first byte after the records, which is where the sentinel stands.
  reader.expectSentinel(m_entitiesEnd, oddwgR12EntitiesEnd, u"the entities section's end sentinel");

  // Each table between its sentinels, in the order of the table area; the first right after the
  // entities section. A table may leave room after its end sentinel (its program keeps records
  // there that the table does not count).
  OdUInt64 position = OdUInt64(m_entitiesEnd) + kR12SentinelHalf;
  // Each sentinel constant holds two halves: the end of one part, then the beginning of the next.
  // `begin` carries the second half forward to the next table, and after the loop to the blocks
  // section.
  const OdUInt8* begin = oddwgR12EntitiesEnd + kR12SentinelHalf;
  for (const OdInt32 table : oddwgR12FileTableOrder) {
    const OdString name = kTableNames[table];
    const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
    const TableDescriptor& descriptor = m_tables[table];
    // Records may start later than the least possible place, but not earlier. If the part before
    // ends at 0x1000, they start at 0x1010 or beyond.
    if (descriptor.offset < position + kR12SentinelHalf)
      oddwgThrowStrictReadFailure(u"table " + name + u": records at " + hex(descriptor.offset) +
                                  u", not after the table before it at " + hex(position));
    // The first table gets no such room: its records start exactly one sentinel after the
    // position.
    if (table == oddwgR12FileTableOrder[0] && descriptor.offset != position + kR12SentinelHalf)
      oddwgThrowStrictReadFailure(u"table " + name + u": records at " + hex(descriptor.offset) +
                                  u", not after the entities section at " + hex(position));
    position = descriptor.offset;
    reader.expectSentinel(position - kR12SentinelHalf, begin,
                          u"table " + name + u": begin sentinel");
    // Checked before the size is used to find the table's end.
    if (descriptor.recordSize != oddwgR12RecordSize(kind))
      oddwgThrowStrictReadFailure(u"table " + name + u": record size " +
                                  decimal(descriptor.recordSize) + u", not " +
                                  decimal(oddwgR12RecordSize(kind)));
    // Widened first, since a 32-bit count times the record size can exceed 32 bits. Three records
    // of 100 bytes at 0x1000 end at 0x112C.
    position += OdUInt64(descriptor.recordCount) * descriptor.recordSize;
    reader.expectSentinel(position, kind.data, u"table " + name + u": end sentinel");
    position += kR12SentinelHalf;
    begin = kind.data + kR12SentinelHalf;
  }

  // The blocks section and the extra entities section between their sentinels.
  reader.expectSentinel(position, begin, u"the blocks section's begin sentinel");
  position += kR12SentinelHalf;
  // Unlike the tables among themselves, the last table and the blocks section may have no room
  // between them.
  if (m_blocksStart != position)
    oddwgThrowStrictReadFailure(u"the blocks section starts at " + hex(m_blocksStart) +
                                u", not after the last table and its begin sentinel at " +
                                hex(position));
  position += m_blocksSize;
  // Four sentinels of 16 bytes in a row: blocks end, extra entities begin, extra entities end,
  // auxiliary header begin. The offsets 16, 32 and 48 below pick them in turn.
  const OdUInt8* aux = oddwgR12AuxLeadingBlock;
  reader.expectSentinel(position, aux, u"the blocks section's end sentinel");
  position += kR12SentinelHalf;
  reader.expectSentinel(position, aux + 16, u"the extra entities section's begin sentinel");
  position += kR12SentinelHalf;
  // A stored address of zero is a finding here: readR12Header replaces it with the end of the
  // blocks, 32 bytes short of this position.
  if (m_extraStart != position)
    oddwgThrowStrictReadFailure(u"the extra entities section starts at " + hex(m_extraStart) +
                                u", not after its begin sentinel at " + hex(position));
  position += m_extraSize;
  reader.expectSentinel(position, aux + 32, u"the extra entities section's end sentinel");
  position += kR12SentinelHalf;
  reader.expectSentinel(position, aux + 48, u"the auxiliary header's begin sentinel");
  position += kR12SentinelHalf;

  // The auxiliary header: its copies of the addresses, the handle seed and the table
  // descriptors, its CRC and its end sentinel, which ends the file.
  constexpr OdUInt32 kAuxSize = 4 + 16 + 2 + 8 + 2 + 10 * 10 + 4 + 2;
  // The whole 138 bytes are fetched at once, so the field pointer below stays inside the buffer
  // and the CRC can run over the same copy.
  const std::vector<OdUInt8> data = reader.bytes(position, kAuxSize, u"the auxiliary header");
  // The first four bytes are compared with nothing, but they count in the CRC.
  const OdUInt8* field = data.data() + 4;
  expectEqual(OdString(u"entities section start"), le32(field), m_entitiesStart);
  expectEqual(OdString(u"entities section end"), le32(field + 4), m_entitiesEnd);
  expectEqual(OdString(u"blocks section start"), le32(field + 8), m_blocksStart);
  expectEqual(OdString(u"extra entities section start"), le32(field + 12), m_extraStart);
  field += 16;
  // Read raw from the file, because the loader's seed is already nulled when the flag before it is
  // zero.
  const std::vector<OdUInt8> header = reader.bytes(0x4EC, 10, u"the header's handle seed");
  if (le16(field) != le16(header.data()) || std::memcmp(field + 2, header.data() + 2, 8) != 0)
    oddwgThrowStrictReadFailure(u"auxiliary header: the handle seed differs from the file "
                                u"header's");
  field += 10;
  expectEqual(OdString(u"number of tables"), le16(field), kTableCount);
  field += 2;
  for (std::size_t i = 0; i < kR12TableCount; ++i, field += 10) {
    const OdInt32 table = oddwgR12FileTableOrder[i];
    const OdString name = OdString(u"table ") + kTableNames[table];
    const TableDescriptor& descriptor = m_tables[table];
    // Compared as signed 16-bit: stored bytes FF FF mean -1.
    expectEqual(name + u" code", OdInt16(le16(field)), oddwgR12AuxTableCodes[i]);
    expectEqual(name + u" record size", le16(field + 2), descriptor.recordSize);
    // The field has 16 bits, so just the low half of the count is compared: 65537 records are
    // stored as 1.
    expectEqual(name + u" number of records", le16(field + 4), OdUInt16(descriptor.recordCount));
    expectEqual(name + u" address", le32(field + 6), descriptor.offset);
  }
  // `position` still stands at the first byte after the begin sentinel, so this is the sentinel's
  // own address. The check must come before `position` moves on.
  expectEqual(OdString(u"end address"), le32(field), OdInt64(position) - 16);
  // Covers the block up to its last two bytes, which hold the stored CRC. The mask is applied to
  // the computed value before comparing.
  const OdUInt16 crc = oddwgCrc16(0, data.data(), kAuxSize - 2);
  if (OdUInt16(crc ^ kR12AuxCrcMask) != le16(data.data() + kAuxSize - 2))
    oddwgThrowStrictReadFailure(u"auxiliary header: the CRC does not match");
  position += kAuxSize;
  reader.expectSentinel(position, oddwgR12AuxEnd, u"the auxiliary header's end sentinel");
  position += kR12SentinelHalf;
  // The last sentinel was read inside the file, so `position` cannot be past the end and the
  // difference is not negative.
  if (position != reader.size())
    oddwgThrowStrictReadFailure(decimal(OdInt64(reader.size() - position)) +
                                u" bytes follow the auxiliary header");

  file->seek(OdInt64(resume), OdDb::kSeekFromStart);
}

// Call it when an entity list has just been read, while the stream stands after its last record. A
// block's list is noted as a span for checkR12BlockSpans, and `end` plays no part; the other lists
// must stop exactly at `end`, unless m_listJumped is set.
void OdDwgR12FileLoader::checkR12ListEnd(OdUInt64 end, bool blocks) {
  const OdUInt64 reached = stream()->tell();
  if (blocks) {
    m_blockSpans.emplace_back(m_listStart, reached);
    return;
  }
  if (!m_listJumped && reached != end)
    oddwgThrowStrictReadFailure(u"the entity records end at " + hex(reached) +
                                u", not at the section's end at " + hex(end));
}

// Run it once the spans of all blocks are noted. With a section at 0x1000 of size 0x60, spans
// 0x1000-0x1040 and 0x1040-0x1060 pass; a second span from 0x1050 leaves 16 bytes unclaimed, and
// one from 0x1030 overlaps and is reported as -16.
void OdDwgR12FileLoader::checkR12BlockSpans() {
  // Spans are noted in the order the lists were read, while the walk below needs them by address.
  std::sort(m_blockSpans.begin(), m_blockSpans.end());
  OdUInt64 position = m_blocksStart;
  for (const auto& [start, end] : m_blockSpans) {
    if (start != position)
      oddwgThrowStrictReadFailure(u"blocks section: " +
                                  decimal(OdInt64(start) - OdInt64(position)) + u" bytes at " +
                                  hex(position) + u" belong to no block");
    position = end;
  }
  const OdUInt64 end = OdUInt64(m_blocksStart) + m_blocksSize;
  // Also covers a section without blocks: the position is still the start, so the size has to be
  // zero.
  if (position != end)
    oddwgThrowStrictReadFailure(u"blocks section: the blocks end at " + hex(position) +
                                u", not at the section's end at " + hex(end));
}
