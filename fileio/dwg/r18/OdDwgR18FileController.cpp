/*
 * Finds its way through the container of the file: the masked header block leads to the page map,
 * which gives each page its place, and that leads to the section map, which yields the named
 * sections. The reading steps must run in that order, since each uses what the one before left in
 * m_header or m_pageMap. Both maps go through readSystemPage, which checks sizes and checksum
 * before it decompresses into the shared page buffer, so one map is read out before the next is
 * loaded. Writing the header block mirrors its reading field by field.
 */
#include "fileio/dwg/r18/OdDwgR18FileController.h"

#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/OdStreamWithCrc32.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <cstring>

namespace {

// Eleven characters and the closing zero fill the 12 bytes, and the zero is stored and compared as
// well.
constexpr char kIdentification[12] = "AcFssFcAJMB";
// This must equal the size of the fields before the last one in the block: 12 bytes of
// identification and 0x5C bytes of numbers.
constexpr OdUInt32 kCrcOffset = 0x68;
// The largest output a byte of compressed data can stand for: a zero byte of an extended count
// adds 255.
constexpr OdUInt64 kMaxExpansion = 255;

// Reads the header block field by field through a CRC-32 stream.
class BlockReader {
public:
  explicit BlockReader(OdUInt8* block)
      : m_block(block, OdDwgR18FileHeader::kBlockSize),
        m_pCrc(OdStreamWithCrc32::createObject(&m_block)) {}
  OdUInt32 uint32() { return OdDwgLE::readUInt32(*m_pCrc); }
  OdUInt64 uint64() { return OdDwgLE::readUInt64(*m_pCrc); }
  void bytes(void* buffer, OdUInt32 count) { m_pCrc->getBytes(buffer, count); }
  // The register covers the bytes read so far, so this is the block's CRC only after the last
  // field. Fields whose values are dropped still have to be read.
  OdUInt32 crc() const { return ~m_pCrc->crcRegister(); }

private:
  // The CRC stream is built on the address of this member, so it is declared first and destroyed
  // last.
  OdStaticRxObject<OdFlatMemStream> m_block;
  OdStreamWithCrc32Ptr m_pCrc;
};

class BlockWriter {
public:
  // The position advances without a bounds check: the block must have room for the whole sequence
  // of fields.
  explicit BlockWriter(OdUInt8* block) : m_pBlock(block) {}
  void uint32(OdUInt32 value) {
    OdDwgLE::setUInt32(m_pBlock + m_nPos, value);
    m_nPos += 4;
  }
  void uint64(OdUInt64 value) {
    OdDwgLE::setUInt64(m_pBlock + m_nPos, value);
    m_nPos += 8;
  }
  void bytes(const void* data, OdUInt32 count) {
    std::memcpy(m_pBlock + m_nPos, data, count);
    m_nPos += count;
  }

private:
  OdUInt8* m_pBlock;
  OdUInt32 m_nPos = 0;
};

// XOR undoes itself, so the same call masks a block and unmasks it.
void applyMask(OdUInt8* block, const OdUInt8* mask) {
  for (OdUInt32 i = 0; i < OdDwgR18FileHeader::kBlockSize; ++i)
    block[i] ^= mask[i];
}

} // namespace

OdDwgR18FileHeader::OdDwgR18FileHeader() {
  // The fixed seed gives the same mask for reading and writing. The first state is 214013 +
  // 2531011 = 2745024, whose bits 16 to 23 give 0x29; later states wrap at 32 bits as part of the
  // sequence.
  OdUInt32 state = 1;
  for (OdUInt8& byte : headerMask) {
    state = state * 214013u + 2531011u;
    byte = static_cast<OdUInt8>(state >> 16);
  }
}

OdDwgR18FileController::OdDwgR18FileController() {
  m_pageMap.reserve(64);
  // Entry 0 covers the bytes before the first page, so that a page id can index the table
  // directly.
  m_pageMap.push_back({0, static_cast<OdUInt32>(kFirstPageOffset), 0});
}

OdDwgR18FileController::~OdDwgR18FileController() = default;

OdStreamBufPtr OdDwgR18FileController::fileStream() {
  return m_pFileStream;
}

void OdDwgR18FileController::readFileHeaderBlock(OdUInt8* block) {
  // The caller's block is changed: it is left unmasked and with its CRC field cleared.
  applyMask(block, m_header.headerMask);
  const OdUInt32 storedCrc = OdDwgLE::getUInt32(block + kCrcOffset);
  // The CRC was computed with its own field at zero, so the stored value is saved and cleared
  // before the bytes are read.
  OdDwgLE::setUInt32(block + kCrcOffset, 0);

  BlockReader reader(block);
  char identification[sizeof kIdentification];
  reader.bytes(identification, sizeof identification);
  // Tested before the CRC, so a block of another kind is reported as needing recovery rather than
  // as a CRC mismatch.
  if (std::strncmp(identification, kIdentification, sizeof kIdentification) != 0)
    throw OdError(eDwgFileNeedsRecovery);
  reader.uint32(); // 0
  reader.uint32(); // the block size
  reader.uint32(); // 4
  m_header.reserved18 = reader.uint32();
  m_header.reserved1C = reader.uint32();
  m_header.reserved20 = reader.uint32();
  m_header.reserved24 = reader.uint32();
  m_header.lastPageId = reader.uint32();
  m_header.lastPageEnd = reader.uint64();
  m_header.reserved34 = reader.uint64();
  m_header.reserved3C = reader.uint32();
  m_header.reserved40 = reader.uint32();
  reader.uint32(); // 0x20
  reader.uint32(); // 0x80
  reader.uint32(); // 0x40
  m_header.reserved50 = reader.uint32();
  // The stored address counts from the first page; from here on it is a file offset, and
  // writeFileHeaderBlock subtracts the same amount.
  m_header.pageMapAddress = reader.uint64() + kFirstPageOffset;
  m_header.sectionMapId = reader.uint32();
  m_header.maxPageId = reader.uint32();
  m_header.reserved64 = reader.uint32();
  reader.uint32(); // the CRC field, zeroed
  // The fields of m_header are already set when this throws.
  if (reader.crc() != storedCrc)
    throw OdError(eCRCDoesNotMatch);
}

void OdDwgR18FileController::writeFileHeaderBlock(OdUInt8* block) {
  BlockWriter writer(block);
  writer.bytes(kIdentification, sizeof kIdentification);
  writer.uint32(0);
  writer.uint32(OdDwgR18FileHeader::kBlockSize);
  writer.uint32(4);
  writer.uint32(m_header.reserved18);
  writer.uint32(m_header.reserved1C);
  writer.uint32(m_header.reserved20);
  writer.uint32(m_header.reserved24);
  writer.uint32(m_header.lastPageId);
  writer.uint64(m_header.lastPageEnd);
  writer.uint64(m_header.reserved34);
  writer.uint32(m_header.reserved3C);
  writer.uint32(m_header.reserved40);
  writer.uint32(0x20);
  writer.uint32(0x80);
  writer.uint32(0x40);
  writer.uint32(m_header.reserved50);
  writer.uint64(m_header.pageMapAddress - kFirstPageOffset);
  writer.uint32(m_header.sectionMapId);
  writer.uint32(m_header.maxPageId);
  writer.uint32(m_header.reserved64);
  writer.uint32(0);
  // The CRC is taken over the plain block with zero in its field, and the mask goes on last
  // because the reader removes it first.
  OdDwgLE::setUInt32(block + kCrcOffset, oddbCrc32(block, OdDwgR18FileHeader::kBlockSize));
  applyMask(block, m_header.headerMask);
}

OdStreamBufPtr OdDwgR18FileController::readSystemPage(OdUInt32 type, OdUInt64 offset) {
  // Damage names the page and what is wrong with it.
  const auto damaged = [&](const OdChar* what) {
    // The error is returned, not thrown, so each place that finds damage throws it itself.
    OdString detail;
    detail.format(u"the %ls at file offset 0x%llX: %ls",
                  type == kPageMapType ? u"page map" : u"section map",
                  static_cast<unsigned long long>(offset), what);
    return oddwgDamageError(eDwgFileNeedsRecovery,
                            OdString(type == kPageMapType ? u"page map" : u"section map"), detail);
  };
  OdStreamBuf& file = *m_pFileStream;
  const OdUInt64 fileSize = file.length();
  // The subtraction is meaningful only after the first test, since the sizes are unsigned.
  if (offset > fileSize || fileSize - offset < kSystemPageHeaderSize)
    throw damaged(u"the page lies past the end of the file");
  file.seek(static_cast<OdInt64>(offset), OdSeek::kFromStart);
  OdUInt8 head[kSystemPageHeaderSize];
  file.getBytes(head, kSystemPageHeaderSize);
  if (OdDwgLE::getUInt32(head) != type)
    throw damaged(u"no page of its kind");
  const OdUInt32 decompressedSize = OdDwgLE::getUInt32(head + 4);
  const OdUInt32 storedSize = OdDwgLE::getUInt32(head + 8);
  const OdUInt32 storedChecksum = OdDwgLE::getUInt32(head + 16);
  // Both sizes are tested before the buffers grow to them. With 10 stored bytes, a decompressed
  // size above 2550 cannot be right.
  if (storedSize > fileSize - file.tell() ||
      OdUInt64(decompressedSize) > OdUInt64(storedSize) * kMaxExpansion)
    throw damaged(u"its sizes do not fit the file");
  // The checksum covers the page header with its checksum field at zero, then continues over the
  // stored bytes.
  OdDwgLE::setUInt32(head + 16, 0);
  OdUInt32 checksum = oddbAdler32(0, head, kSystemPageHeaderSize);
  m_scratch.resize(storedSize);
  if (storedSize != 0)
    file.getBytes(m_scratch.asArrayPtr(), storedSize);
  checksum = oddbAdler32(checksum, m_scratch.asArrayPtr(), storedSize);
  if (checksum != storedChecksum)
    throw damaged(u"the page's checksum does not match its data");
  m_systemPage.resize(decompressedSize);
  try {
    m_compressor.decompress(m_scratch.asArrayPtr(), storedSize, m_systemPage.asArrayPtr(),
                            decompressedSize);
  } catch (const OdError& error) {
    // The decompressor reports damaged data with this code. Other errors pass on unchanged, so
    // they are not mistaken for damage to the page.
    if (error.code() != eInvalidInput)
      throw;
    throw damaged(u"the page's compressed data is damaged");
  }
  // m_systemPage stays filled while the caller reads the map; the next system page replaces its
  // content.
  return OdFlatMemStream::createNew(m_systemPage.asArrayPtr(), decompressedSize);
}

void OdDwgR18FileController::readPageMap() {
  OdStreamBufPtr map = readSystemPage(kPageMapType, m_header.pageMapAddress);
  // Entries are made for the ids the map lists, up to maxPageId: the table never outgrows the
  // data that fills it.
  m_pageMap.assign(1, OdDwgR18PageMapEntry{0, static_cast<OdUInt32>(kFirstPageOffset), 0});
  // The map stores sizes, not offsets: a page begins where the sizes before it add up to, so the
  // entries must be taken in stored order.
  OdUInt32 offset = static_cast<OdUInt32>(kFirstPageOffset);
  while (!map->isEof()) {
    const auto id = static_cast<OdInt32>(OdDwgLE::readUInt32(*map));
    const OdUInt32 size = OdDwgLE::readUInt32(*map);
    // A negative id has 16 more bytes to skip and gets no entry, but its size still moves the
    // offset of the pages after it.
    if (id < 0) {
      map->seek(16, OdSeek::kFromCurrent);
    } else {
      // Tested before the table grows, so an id from the file cannot enlarge it past maxPageId + 1
      // entries.
      if (OdUInt32(id) > m_header.maxPageId)
        throw oddwgDetailedError(eDwgFileNeedsRecovery,
                                 OdString(u"the page map names a page above the highest id"));
      if (OdUInt32(id) >= m_pageMap.size())
        m_pageMap.resize(OdUInt32(id) + 1);
      m_pageMap[id] = {id, size, offset};
    }
    offset += size;
  }
  if (m_header.lastPageId >= m_pageMap.size())
    throw OdError_InvalidIndex();
  const OdDwgR18PageMapEntry& last = m_pageMap[m_header.lastPageId];
  // lastPageEnd counts from the first page, hence the subtraction. With lastPageId 0 and no such
  // id in the map, the leading entry gives kFirstPageOffset - kFirstPageOffset = 0.
  if (OdUInt32(last.id) != m_header.lastPageId ||
      last.offset + last.size - kFirstPageOffset != m_header.lastPageEnd)
    throw oddwgDetailedError(eDwgFileNeedsRecovery,
                             OdString(u"the page map's last page is not the file header's"));
  m_systemPage = OdBinaryData(); // read out
}

void OdDwgR18FileController::readSectionMap() {
  // Needs the page map: before readPageMap the table holds just the leading entry, and a higher id
  // throws.
  if (m_header.sectionMapId >= m_pageMap.size())
    throw OdError_InvalidIndex();
  readSectionMapAt(m_pageMap[m_header.sectionMapId].offset);
}

void OdDwgR18FileController::readSectionMapAt(OdUInt64 offset) {
  OdStreamBufPtr map = readSystemPage(kSectionMapType, offset);
  const OdUInt32 count = OdDwgLE::readUInt32(*map);
  map->seek(16, OdSeek::kFromCurrent);
  constexpr OdUInt32 kDescriptionSize = 0x60;
  // Dividing avoids the overflow that count * 0x60 could have. A map of 0x14 + 2 * 0x60 bytes
  // allows a count of at most 2.
  if (count > (map->length() - map->tell()) / kDescriptionSize)
    throw OdError(eDwgFileNeedsRecovery);
  // Sections from an earlier read are dropped, so reading again does not list them twice.
  m_namedSections.clear();
  for (OdUInt32 i = 0; i < count; ++i) {
    OdSmartPtr<OdDwgR18FileSection> section = OdDwgR18FileSection::createObject(this);
    // The name is known only after the description has been read, so a nameless one is read too
    // and then left out of the list.
    const OdString name = section->readDescription(*map);
    if (name.isEmpty())
      continue;
    section->setSectionName(name);
    m_namedSections.push_back(section);
  }
  m_systemPage = OdBinaryData(); // read out
}

OdString OdDwgR18FileController::describePage(const OdDwgR18PagedStream& section,
                                              const OdDwgR18PageRecord& record,
                                              OdUInt64 fileOffset) {
  OdString text;
  const OdUInt32 pageSize = section.pageSize();
  // Pages count from 0: a start of 0xE800 with pages of 0x7400 bytes is page 2. A page size of 0
  // shows page 0 instead of dividing by it.
  text.format(u"section \"%ls\", page %llu (id %d) at file offset 0x%llX",
              section.sectionName().wideChars(),
              static_cast<unsigned long long>(pageSize ? record.start / pageSize : 0),
              static_cast<int>(record.pageId), static_cast<unsigned long long>(fileOffset));
  return text;
}

void OdDwgR18FileController::dataPageDamaged(const OdDwgR18PagedStream& section,
                                             const OdDwgR18PageRecord& record, OdUInt64 fileOffset,
                                             const OdString& damage) {
  // This never returns, so a caller needs no handling after it.
  throw oddwgDamageError(eDwgFileNeedsRecovery, section.sectionName(),
                         describePage(section, record, fileOffset) + OdString(u": ") + damage);
}

OdDwgR18FileSection* OdDwgR18FileController::findSection(const OdString& name) const {
  // The first section with an equal name wins. The pointer returned is still held by the list, and
  // null means that there is no such name.
  for (const OdSmartPtr<OdDwgR18FileSection>& section : m_namedSections) {
    if (section->sectionName() == name)
      return section.get();
  }
  return nullptr;
}

void OdDwgR18FileController::addSection(OdDwgR18FileSection* section) {
  // The name is not compared with those already listed; of two equal names, findSection returns
  // the one added first.
  m_namedSections.emplace_back(section);
}
