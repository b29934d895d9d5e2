/*
 * Presents one section of a drawing file as a continuous run of bytes, though the file stores it
 * as separate pages. Each record stands for one page of the section: either it names a page of the
 * file, or its id is 0 and it reads as zeros. Reading builds the records from the section map,
 * turns an offset into a page and a position, and loads a page when a read first needs it. Writing
 * fills a zeroed buffer and appends it to the file once it is full or flushed. Thread cursors
 * share the records and buffers but keep their own position, so pages must stay in memory while
 * such cursors are in use.
 */
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"

#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdSeekTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

OD_RX_DEFINE_CLASS(OdDwgR18PagedStream, OdStreamBuf, nullptr)

namespace {

constexpr OdUInt32 kNameSize = 64;
constexpr OdUInt32 kPageEntrySize = 16;

[[noreturn]] void throwDamaged() {
  throw OdError(eDwgFileNeedsRecovery);
}

// The zeros matter: writePage stores the whole page, so whatever follows the bytes put so far goes
// into the file as it stands here.
OdUInt8* allocatePage(OdUInt32 pageSize) {
  auto* buffer = new (std::nothrow) OdUInt8[pageSize];
  if (!buffer)
    throw OdError(eOutOfMemory);
  std::memset(buffer, 0, pageSize);
  return buffer;
}

// XOR undoes itself, so the same call masks a header before writing and unmasks it after reading.
// The mask depends on the file offset, so both sides must pass the offset at which the header
// really lies.
void maskHeader(OdUInt8* bytes, OdUInt64 offset) {
  const OdUInt32 mask = OdDwgR18DataPageHeader::kMaskSeed ^ static_cast<OdUInt32>(offset);
  for (OdUInt32 word = 0; word < OdDwgR18DataPageHeader::kSize; word += 4)
    OdDwgLE::setUInt32(bytes + word, OdDwgLE::getUInt32(bytes + word) ^ mask);
}

} // namespace

// Takes the buffer out of the other record, so that just one record holds it when the vector moves
// its elements to grow.
OdDwgR18PageRecord::OdDwgR18PageRecord(OdDwgR18PageRecord&& other) noexcept
    : pageId(other.pageId), storedSize(other.storedSize), start(other.start),
      buffer(other.buffer.exchange(nullptr)), valid(other.valid), lock(other.lock) {}

void OdDwgR18DataPageHeader::toBytes(OdUInt8* bytes) const {
  OdDwgLE::setUInt32(bytes, type);
  OdDwgLE::setUInt32(bytes + 4, sectionId);
  OdDwgLE::setUInt32(bytes + 8, storedSize);
  OdDwgLE::setUInt32(bytes + 12, pageSize);
  OdDwgLE::setUInt64(bytes + 16, start);
  OdDwgLE::setUInt32(bytes + 24, headerChecksum);
  OdDwgLE::setUInt32(bytes + 28, dataChecksum);
}

void OdDwgR18DataPageHeader::fromBytes(const OdUInt8* bytes) {
  type = OdDwgLE::getUInt32(bytes);
  sectionId = OdDwgLE::getUInt32(bytes + 4);
  storedSize = OdDwgLE::getUInt32(bytes + 8);
  pageSize = OdDwgLE::getUInt32(bytes + 12);
  start = OdDwgLE::getUInt64(bytes + 16);
  headerChecksum = OdDwgLE::getUInt32(bytes + 24);
  dataChecksum = OdDwgLE::getUInt32(bytes + 28);
}

// The header's own checksum counts as zero, since it cannot cover itself. The seed is the checksum
// of the data as stored in the file, which ties the header to its data.
OdUInt32 OdDwgR18DataPageHeader::checksum(OdUInt32 seed) const {
  OdDwgR18DataPageHeader copy = *this;
  copy.headerChecksum = 0;
  OdUInt8 bytes[kSize];
  copy.toBytes(bytes);
  return oddbAdler32(seed, bytes, kSize);
}

// Leaves the file just after the header, where the page's data begins; fetch reads on from there
// without another seek.
OdDwgR18DataPageHeader oddbReadR18DataPageHeader(OdStreamBuf& file, OdUInt64 offset) {
  file.seek(static_cast<OdInt64>(offset), OdSeek::kFromStart);
  OdUInt8 bytes[OdDwgR18DataPageHeader::kSize];
  file.getBytes(bytes, OdDwgR18DataPageHeader::kSize);
  maskHeader(bytes, offset);
  OdDwgR18DataPageHeader header;
  header.fromBytes(bytes);
  return header;
}

void oddbWriteR18DataPageHeader(const OdDwgR18DataPageHeader& header, OdStreamBuf& file,
                                OdUInt64 offset) {
  OdUInt8 bytes[OdDwgR18DataPageHeader::kSize];
  header.toBytes(bytes);
  maskHeader(bytes, offset);
  file.seek(static_cast<OdInt64>(offset), OdSeek::kFromStart);
  file.putBytes(bytes, OdDwgR18DataPageHeader::kSize);
}

OdDwgR18PagedStream::OdDwgR18PagedStream(OdDwgR18FileController* owner) : m_pOwner(owner) {}

OdDwgR18PagedStream::~OdDwgR18PagedStream() {
  freeBuffers();
}

// The order matters: dropPageBuffers must still see the shared block to know which buffers lie in
// it. With the block gone first, dropPage would call delete[] on addresses inside it.
void OdDwgR18PagedStream::freeBuffers() {
  dropPageBuffers();
  freeKeptPlaces();
  m_recordPages.clear();
}

void OdDwgR18PagedStream::dropPageBuffers() {
  for (OdDwgR18PageRecord& record : m_records)
    dropPage(record);
  m_heldWithoutBuffer.clear();
}

// Frees a buffer only if it is an allocation of its own; a page inside the shared block is merely
// forgotten, and its memory goes with the block. A record without a buffer passes through
// unharmed.
void OdDwgR18PagedStream::dropPage(OdDwgR18PageRecord& record) {
  OdUInt8* buffer = record.buffer.exchange(nullptr);
  if (!inKeptPlaces(buffer))
    delete[] buffer;
}

// The index comes from the record's address, so the record must be an element of m_records, not a
// copy. With pages of 4096 bytes, record 3 gets the place at byte 12288 of the block. Null means
// that the page needs an allocation of its own.
OdUInt8* OdDwgR18PagedStream::keptPlace(const OdDwgR18PageRecord& record) const {
  if (!m_pKeptPlaces || m_records.empty() || m_nPageSize != m_nKeptPageSize)
    return nullptr;
  const auto index = static_cast<std::size_t>(&record - m_records.data());
  return index < m_nKeptPlaces ? m_pKeptPlaces.get() + index * m_nKeptPageSize : nullptr;
}

// The addresses are compared as integers, because the buffer may belong to another allocation and
// ordering unrelated pointers has no defined result.
bool OdDwgR18PagedStream::inKeptPlaces(const OdUInt8* buffer) const {
  if (!m_pKeptPlaces || !buffer)
    return false;
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  const auto first = reinterpret_cast<std::uintptr_t>(m_pKeptPlaces.get());
  return address >= first && address - first < m_nKeptPlaces * m_nKeptPageSize;
}

// No record may still point into the block when this runs.
void OdDwgR18PagedStream::freeKeptPlaces() {
  m_pKeptPlaces.reset();
  m_nKeptPlaces = 0;
  m_nKeptPageSize = 0;
}

// The first call notes which pages are loaded at that moment, so that letPagesGoAgain can hand the
// marks on. Further calls change nothing until the pages are let go again.
void OdDwgR18PagedStream::keepPages() {
  if (!m_bKeepPages && m_recordPages.planned()) {
    m_heldWhenKept.assign(m_records.size(), false);
    for (std::size_t i = 0; i < m_records.size(); ++i)
      m_heldWhenKept[i] = m_records[i].buffer.load() != nullptr;
  }
  if (!m_bKeepPages)
    placePagesTogether();
  m_bKeepPages = true;
}

// Sets aside one block with a place for each page. Pages loaded earlier stay in their own
// allocations, so both kinds can exist side by side. The division keeps the product of count and
// page size from overflowing.
void OdDwgR18PagedStream::placePagesTogether() {
  // Without the block (too large to have) each page is a block of its own, as before.
  if (!m_pKeptPlaces && m_nPageSize != 0 && !m_records.empty() &&
      m_records.size() <= SIZE_MAX / m_nPageSize) {
    m_pKeptPlaces.reset(new (std::nothrow) OdUInt8[m_records.size() * m_nPageSize]);
    if (m_pKeptPlaces) {
      m_nKeptPlaces = m_records.size();
      m_nKeptPageSize = m_nPageSize;
    }
  }
}

// Call this only when no thread cursor reads any more, since it frees buffers that they read
// without a lock. Without a plan of record reads it does nothing, and the pages stay.
void OdDwgR18PagedStream::letPagesGoAgain() {
  if (!m_bKeepPages || !m_recordPages.planned())
    return;
  // No cursor needs a page any more: a read here loads again what it reads.
  m_heldWithoutBuffer = std::move(m_heldWhenKept);
  m_heldWithoutBuffer.resize(m_records.size(), false);
  for (OdDwgR18PageRecord& record : m_records)
    dropPage(record);
  // Comes after the loop, once no record points into the block.
  freeKeptPlaces();
  m_heldWhenKept.clear();
  m_bKeepPages = false;
}

// Does the plan's bookkeeping for a record that was read elsewhere: its pages are marked even
// though they have no buffer here, and then the record counts as read.
void OdDwgR18PagedStream::threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) {
  if (m_bKeepPages || !m_recordPages.planned() || bytes == 0 || offset >= m_nSize)
    return;
  std::size_t first = 0;
  std::size_t last = 0;
  OdUInt32 position = 0;
  locate(offset, first, position);
  // Looks up the last byte of the record, not the one after it. With pages of 4096 bytes, a record
  // of 96 bytes at 4000 ends at byte 4095 and touches page 0 only; 4096 would wrongly add page 1.
  locate(std::min(offset + bytes - 1, m_nSize - 1), last, position);
  if (m_heldWithoutBuffer.size() < m_records.size())
    m_heldWithoutBuffer.resize(m_records.size(), false);
  for (std::size_t page = first; page <= last && page < m_records.size(); ++page) {
    if (m_records[page].buffer.load() == nullptr)
      m_heldWithoutBuffer[page] = true;
  }
  recordRead(offset);
}

// Hands the plan the offsets of the records to be read and the start of each page, so that
// recordRead can drop pages along the way. The page records must exist by now, and while pages are
// being kept no plan is taken.
void OdDwgR18PagedStream::planRecordReads(std::vector<OdUInt64> offsets) {
  if (m_bKeepPages)
    return;
  std::vector<OdUInt64> starts;
  starts.reserve(m_records.size());
  for (const OdDwgR18PageRecord& record : m_records)
    starts.push_back(record.start);
  m_recordPages.plan(std::move(offsets), std::move(starts), m_nSize);
}

// Does nothing while pages are kept, because thread cursors may be reading the very buffers that
// the plan would drop.
void OdDwgR18PagedStream::recordRead(OdUInt64 offset) {
  if (m_bKeepPages || !m_recordPages.planned())
    return;
  m_recordPages.recordRead(offset, [this](std::size_t page) {
    // A later read of the page loads it again.
    dropPage(m_records[page]);
    if (page < m_heldWithoutBuffer.size())
      m_heldWithoutBuffer[page] = false;
  });
}

void OdDwgR18PagedStream::releaseReadPages() {
  if (!m_bKeepPages)
    dropPageBuffers();
}

std::size_t OdDwgR18PagedStream::pagesHeld() const {
  std::size_t held = 0;
  for (const OdDwgR18PageRecord& record : m_records)
    held += record.buffer.load() != nullptr ? 1 : 0;
  return held;
}

std::size_t OdDwgR18PagedStream::pagesInKeptPlaces() const {
  std::size_t kept = 0;
  for (const OdDwgR18PageRecord& record : m_records)
    kept += inKeptPlaces(record.buffer.load()) ? 1 : 0;
  return kept;
}

OdString OdDwgR18PagedStream::sectionName() const {
  return OdString();
}

// Set the layout before resetForWriting, whose first buffer takes its size from here. A page size
// of 0 is refused because offsets are divided by it.
void OdDwgR18PagedStream::setLayout(OdUInt32 pageSize, OdUInt32 compression, OdUInt32 sectionId,
                                    OdUInt32 encryption) {
  if (pageSize == 0)
    throw OdError(eInvalidInput);
  m_nPageSize = pageSize;
  m_nCompression = compression;
  m_nSectionId = sectionId;
  m_nEncryption = encryption;
}

// Reads the fields in the order in which writeDescription puts them, and rebuilds the records so
// that record i starts at i times the page size. Gaps between the listed pages become records with
// id 0. The cursor ends at the start of the section.
OdString OdDwgR18PagedStream::readDescription(OdStreamBuf& map) {
  m_nSize = OdDwgLE::readUInt64(map);
  const OdUInt32 pageCount = OdDwgLE::readUInt32(map);
  m_nPageSize = OdDwgLE::readUInt32(map);
  m_nKept = OdDwgLE::readUInt32(map);
  m_nCompression = OdDwgLE::readUInt32(map);
  m_nSectionId = OdDwgLE::readUInt32(map);
  m_nEncryption = OdDwgLE::readUInt32(map);
  // The extra byte keeps the name terminated even if all 64 bytes are in use.
  char rawName[kNameSize + 1] = {};
  map.getBytes(rawName, kNameSize);
  OdString name;
  // The cast through an unsigned byte keeps characters above 127 from turning into negative
  // values.
  for (const char* c = rawName; *c; ++c)
    name += static_cast<OdChar>(static_cast<OdUInt8>(*c));

  // An entry takes 16 bytes, so a count that the rest of the map cannot hold is rejected before
  // the loop relies on it.
  if (pageCount > (map.length() - map.tell()) / kPageEntrySize)
    throwDamaged();
  if (m_nSize != 0 && m_nPageSize == 0)
    throwDamaged();
  // Every record covers one page of the section, so the records are as many as its pages.
  const OdUInt64 pages = m_nPageSize == 0 ? 0 : (m_nSize + m_nPageSize - 1) / m_nPageSize;
  // Checked before memory is reserved, so a damaged size cannot ask for a huge vector. The count
  // is rounded up: 20000 bytes in pages of 4096 make 5 pages.
  if (pages > kMaxPages)
    throwDamaged();
  freeBuffers();
  m_records.clear();
  m_records.reserve(static_cast<std::size_t>(pages));
  // The start of the first page that has no record yet. With 20000 bytes, pages of 4096 and
  // entries at 0 and 8192, the loop adds a zero page at 4096, and the loop after it adds those at
  // 12288 and 16384. A repeated or backward start falls below this value and is rejected.
  OdUInt64 next = 0;
  for (OdUInt32 i = 0; i < pageCount; ++i) {
    const auto id = static_cast<OdInt32>(OdDwgLE::readUInt32(map));
    const OdUInt32 storedSize = OdDwgLE::readUInt32(map);
    const OdUInt64 start = OdDwgLE::readUInt64(map);
    // Pages come in section order, each at a page boundary inside the section.
    if (start < next || start >= m_nSize || start % m_nPageSize != 0 || id <= 0)
      throwDamaged();
    for (; next < start; next += m_nPageSize)
      m_records.emplace_back(0, 0, next, m_nPageSize);
    m_records.emplace_back(id, storedSize, start, m_nPageSize);
    next += m_nPageSize;
  }
  for (; next < m_nSize; next += m_nPageSize)
    m_records.emplace_back(0, 0, next, m_nPageSize);
  // Only the last page can be partly used: 20000 bytes in pages of 4096 leave 3616 valid bytes in
  // it. A remainder other than 0 means that the section is not empty, so a last record exists.
  if (m_nPageSize != 0 && m_nSize % m_nPageSize != 0)
    m_records.back().valid = static_cast<OdUInt32>(m_nSize % m_nPageSize);
  rewind();
  return name;
}

// Pages without a file page are left out, and readDescription restores them from the gaps as
// zeros. Call flush first: a page still waiting in its buffer also has id 0 and would be left out
// too.
void OdDwgR18PagedStream::writeDescription(OdStreamBuf& map) {
  OdUInt32 stored = 0;
  for (const OdDwgR18PageRecord& record : m_records)
    stored += record.pageId != 0 ? 1 : 0;
  OdDwgLE::writeUInt64(map, m_nSize);
  OdDwgLE::writeUInt32(map, stored);
  OdDwgLE::writeUInt32(map, m_nPageSize);
  OdDwgLE::writeUInt32(map, m_nKept);
  OdDwgLE::writeUInt32(map, m_nCompression);
  OdDwgLE::writeUInt32(map, m_nSectionId);
  OdDwgLE::writeUInt32(map, m_nEncryption);
  OdUInt8 rawName[kNameSize] = {};
  const OdString name = sectionName();
  // At most 63 characters are copied, so the field ends with a zero byte.
  for (int i = 0; i < name.length() && i < int(kNameSize) - 1; ++i)
    rawName[i] = static_cast<OdUInt8>(name.charAt(i));
  map.putBytes(rawName, kNameSize);
  for (const OdDwgR18PageRecord& record : m_records) {
    if (record.pageId == 0)
      continue;
    OdDwgLE::writeUInt32(map, static_cast<OdUInt32>(record.pageId));
    OdDwgLE::writeUInt32(map, record.storedSize);
    OdDwgLE::writeUInt64(map, record.start);
  }
}

// Loads one page into memory: reads header and data from the file, checks both checksums, decrypts
// and decompresses as the section demands, and then gives the record its buffer. The scratch
// buffer and the engine are overwritten, so no two threads may use the same ones at once. lockFile
// guards the shared file stream; quiet turns damage into an exception instead of a report to the
// owner.
void OdDwgR18PagedStream::fetch(OdDwgR18PageRecord& record, OdBinaryData& scratch,
                                OdDwgR18Compressor& engine, bool lockFile, bool quiet) {
  // Filled below: the decompression writes the whole page (zeros after the data), a stored
  // page is copied and zero-filled after it, a page of no file page stays zero.
  std::unique_ptr<OdUInt8[]> own;
  OdUInt8* const kept = keptPlace(record);
  if (!kept) {
    own.reset(new (std::nothrow) OdUInt8[m_nPageSize]);
    if (!own)
      throw OdError(eOutOfMemory);
  }
  OdUInt8* const page = kept ? kept : own.get();
  std::memset(page, 0, m_nPageSize);
  if (record.pageId != 0) {
    OdDwgR18FileController& owner = *m_pOwner;
    const std::vector<OdDwgR18PageMapEntry>& pageMap = owner.pageMap();
    // Page ids index the page map directly; a negative id is caught before the cast could make it
    // a large index.
    if (record.pageId < 0 || std::size_t(record.pageId) >= pageMap.size())
      throw OdError_InvalidIndex();
    const OdUInt64 offset = pageMap[record.pageId].offset;
    // A check that fails: the owner throws, or (recovering) reports it and the page gives what
    // it still holds.
    const auto damaged = [&](const OdChar* what) {
      // preloadPage swallows this exception, so the damage is reported later, when an ordinary
      // read reaches the page.
      if (quiet)
        throw OdError(eDwgFileNeedsRecovery);
      owner.dataPageDamaged(*this, record, offset, OdString(what));
    };
    OdDwgR18DataPageHeader header;
    // Carries the reason out of the locked part, so that the owner hears of the damage only after
    // the file lock is released.
    const OdChar* unreadable = nullptr;
    {
      OdStreamBufPtr file = owner.fileStream();
      // Seeking and reading form one step under the lock, since another thread's seek in between
      // would move the shared file position.
      if (lockFile)
        owner.fileLock().lock();
      try {
        const OdUInt64 fileSize = file->length();
        // Tests the offset first, because the subtraction would wrap around for an offset past the
        // end.
        if (offset > fileSize || fileSize - offset < OdDwgR18DataPageHeader::kSize) {
          unreadable = u"the page lies past the end of the file";
        } else {
          header = oddbReadR18DataPageHeader(*file, offset);
          // The file now stands just after the header, so the stored size is measured against what
          // really follows, before scratch grows to hold it.
          if (header.type != OdDwgR18FileController::kDataPageType ||
              header.storedSize > fileSize - file->tell()) {
            unreadable = u"no data page header";
          } else {
            scratch.resize(header.storedSize);
            if (header.storedSize != 0)
              file->getBytes(scratch.asArrayPtr(), header.storedSize);
          }
        }
      } catch (...) {
        if (lockFile)
          owner.fileLock().unlock();
        throw;
      }
      if (lockFile)
        owner.fileLock().unlock();
    }
    if (unreadable) {
      damaged(unreadable);
    } else {
      // This checksum covers the bytes as they lie in the file and seeds the header's checksum.
      // The data checksum in the header covers the decrypted bytes, so it is computed again after
      // decryption.
      OdUInt32 dataChecksum = oddbAdler32(0, scratch.asArrayPtr(), scratch.length());
      const bool headerMatches = header.checksum(dataChecksum) == header.headerChecksum;
      if (m_nEncryption == 1 && owner.decryptData(scratch))
        dataChecksum = oddbAdler32(0, scratch.asArrayPtr(), scratch.length());
      if (!headerMatches || dataChecksum != header.dataChecksum)
        damaged(kChecksumMismatch);
      // The section map and the page header each give a size; the map's size decides how much is
      // decoded, so it must fit in what was read.
      if (record.storedSize > scratch.length()) {
        damaged(u"the page holds fewer bytes than the section map gives it");
      } else if (m_nCompression == kCompressed) {
        try {
          engine.decompress(scratch.asArrayPtr(), record.storedSize, page, m_nPageSize);
        } catch (const OdError& error) {
          // Only invalid input counts as damage to the page; other errors go on to the caller.
          if (error.code() != eInvalidInput)
            throw;
          damaged(u"the page's compressed data is damaged");
        }
      } else if (record.storedSize > m_nPageSize) {
        damaged(u"the page holds more bytes than a page of the section");
      } else {
        std::memcpy(page, scratch.asArrayPtr(), record.storedSize);
      }
    }
  }
  // Up to here an exception frees the page's own allocation and leaves the record without a
  // buffer, so a later read tries again. The pointer is stored last because thread cursors take a
  // non-null buffer as a finished page and read it without a lock.
  own.release();
  record.buffer.store(page);
  // Keeps the highest number of pages held at once, counted only while a plan may let pages go.
  if (!quiet && !m_bKeepPages && m_recordPages.planned())
    m_nHeldMost = std::max(m_nHeldMost, pagesHeld());
}

// Loads a page ahead of its use and returns false instead of throwing; the record then stays empty
// and the normal read loads it. No page lock is taken here, so two threads must not be given the
// same page at once.
bool OdDwgR18PagedStream::preloadPage(std::size_t page, OdBinaryData& scratch,
                                      OdDwgR18Compressor& engine) {
  if (page >= m_records.size())
    return false;
  OdDwgR18PageRecord& record = m_records[page];
  if (record.buffer.load() != nullptr)
    return true;
  try {
    fetch(record, scratch, engine, true, true);
  } catch (...) {
    return false;
  }
  return true;
}

// Uses the owner's single scratch buffer and compressor and takes no file lock, so it must not run
// beside other threads that load pages.
void OdDwgR18PagedStream::fetchAlone(OdDwgR18PageRecord& record) {
  fetch(record, m_pOwner->scratch(), m_pOwner->compressor(), false);
  if (!m_bKeepPages)
    m_pOwner->releaseScratch();
}

void OdDwgR18PagedStream::loadPage() {
  if (m_nPage >= m_records.size())
    throw OdError(eUnexpectedEndOfFile);
  OdDwgR18PageRecord& record = m_records[m_nPage];
  if (record.buffer.load() == nullptr)
    fetchAlone(record);
}

// The caller holds the page's lock and has checked that the buffer is still missing.
void OdDwgR18PagedStream::loadPageShared(OdDwgR18PageRecord& record, OdBinaryData& scratch,
                                         OdDwgR18Compressor& engine) {
  fetch(record, scratch, engine, true);
}

// With a lock for each page, threads can load different pages at the same time; without them,
// thread cursors share m_loadLock. Assign the locks before the threads start reading.
void OdDwgR18PagedStream::assignPageLocks() {
  keepPages();
  m_pageLocks.reset(new OdMutex[m_records.size()]);
  for (std::size_t i = 0; i < m_records.size(); ++i)
    m_records[i].lock = &m_pageLocks[i];
}

// A page index past the last record stands for the end of the section.
OdUInt64 OdDwgR18PagedStream::positionOf(std::size_t page, OdUInt32 position) const {
  return page >= m_records.size() ? m_nSize : m_records[page].start + position;
}

// The target must not lie past the section's end. The end itself has two forms: with pages of 4096
// bytes, a size of 8192 gives page 2, position 0, after the last record, while a size of 10000
// gives page 2, position 1808, inside the last one.
void OdDwgR18PagedStream::locate(OdUInt64 target, std::size_t& page, OdUInt32& position) const {
  if (target == m_nSize) {
    if (m_records.empty() || target >= m_records.back().start + m_nPageSize) {
      page = m_records.size();
      position = 0;
    } else {
      page = m_records.size() - 1;
      position = static_cast<OdUInt32>(target - m_records.back().start);
    }
    return;
  }
  // The plain division works because the records cover the section from 0 without gaps.
  page = static_cast<std::size_t>(target / m_nPageSize);
  position = static_cast<OdUInt32>(target - m_records[page].start);
}

// Copies bytes from the cursor it is given and moves that cursor, so the stream and its thread
// cursors share this code. The load function must leave the record with a buffer or throw. With
// pages of 4096 bytes, reading 5000 bytes from offset 4000 takes 96 bytes from page 0, 4096 from
// page 1 and 808 from page 2.
template <class Load>
void OdDwgR18PagedStream::readAt(std::size_t& page, OdUInt32& position, OdUInt8* buffer,
                                 OdUInt32 count, Load load) {
  const OdUInt64 from = positionOf(page, position);
  // Refuses a read that is too long before copying anything, so the cursor stays where it was.
  if (count > m_nSize - from)
    throw OdError(eUnexpectedEndOfFile);
  while (count != 0) {
    if (page >= m_records.size())
      throw OdError(eUnexpectedEndOfFile);
    OdDwgR18PageRecord& record = m_records[page];
    const OdUInt8* data = record.buffer.load();
    if (!data) {
      load(record);
      data = record.buffer.load();
    }
    const OdUInt32 available = record.valid > position ? record.valid - position : 0;
    const OdUInt32 chunk = std::min(count, available);
    std::memcpy(buffer, data + position, chunk);
    buffer += chunk;
    count -= chunk;
    position += chunk;
    // The cursor leaves a page as soon as its last valid byte is read, so after the final byte it
    // stands past the last record.
    if (position >= record.valid) {
      ++page;
      position = 0;
    }
  }
}

bool OdDwgR18PagedStream::isEof() {
  return m_nPage >= m_records.size() || tell() >= m_nSize;
}

OdUInt64 OdDwgR18PagedStream::tell() {
  return positionOf(m_nPage, m_nPosition);
}

OdUInt64 OdDwgR18PagedStream::length() {
  return m_nSize;
}

void OdDwgR18PagedStream::rewind() {
  m_nPage = 0;
  m_nPosition = 0;
}

// Moves the cursor only; a page that is not in memory is loaded by the next read.
OdUInt64 OdDwgR18PagedStream::seek(OdInt64 offset, OdInt32 origin) {
  const OdUInt64 target = odrxSeekTarget(offset, origin, tell(), m_nSize);
  if (target == 0)
    rewind();
  else if (target != tell())
    locate(target, m_nPage, m_nPosition);
  return target;
}

OdUInt8 OdDwgR18PagedStream::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}

void OdDwgR18PagedStream::getBytes(void* buffer, OdUInt32 count) {
  readAt(m_nPage, m_nPosition, static_cast<OdUInt8*>(buffer), count,
         [this](OdDwgR18PageRecord& record) { fetchAlone(record); });
}

void OdDwgR18PagedStream::resetForWriting() {
  freeBuffers();
  m_records.clear();
  m_nSize = 0;
  startPage();
}

// The new record has no valid bytes yet; putBytes raises that count as data arrives.
void OdDwgR18PagedStream::startPage() {
  const OdUInt64 start = m_records.empty() ? 0 : m_records.back().start + m_nPageSize;
  OdDwgR18PageRecord& record = m_records.emplace_back(0, 0, start, 0);
  record.buffer.store(allocatePage(m_nPageSize));
  m_nPage = m_records.size() - 1;
  m_nPosition = 0;
}

void OdDwgR18PagedStream::putByte(OdUInt8 value) {
  putBytes(&value, 1);
}

// A page goes to the file as soon as it is full, and the next one starts only when another byte
// comes, so data that ends on a page boundary leaves no empty page behind. The maxima keep the
// sizes from shrinking when earlier bytes of a page are overwritten.
void OdDwgR18PagedStream::putBytes(const void* buffer, OdUInt32 count) {
  const auto* bytes = static_cast<const OdUInt8*>(buffer);
  while (count != 0) {
    if (m_nPage >= m_records.size())
      startPage();
    OdDwgR18PageRecord& record = m_records[m_nPage];
    const OdUInt32 chunk = std::min(count, m_nPageSize - m_nPosition);
    std::memcpy(record.buffer.load() + m_nPosition, bytes, chunk);
    bytes += chunk;
    count -= chunk;
    m_nPosition += chunk;
    record.valid = std::max(record.valid, m_nPosition);
    m_nSize = std::max(m_nSize, record.start + m_nPosition);
    if (m_nPosition == m_nPageSize)
      writePage();
  }
}

void OdDwgR18PagedStream::flush() {
  if (m_nPage >= m_records.size())
    return;
  // Only a page being written (not stored yet, with a buffer) has anything to write.
  OdDwgR18PageRecord& record = m_records[m_nPage];
  const OdUInt8* data = record.buffer.load();
  // With seed 0, a page of zeros has checksum 0. Such a page is not stored; it keeps id 0 and
  // reads back as zeros.
  if (record.pageId == 0 && data && record.valid != 0 && oddbAdler32(0, data, record.valid) != 0)
    writePage();
}

// Appends the current page to the end of the file, enters it in the page map and moves the cursor
// on to the next page.
void OdDwgR18PagedStream::writePage() {
  OdDwgR18FileController& owner = *m_pOwner;
  OdDwgR18PageRecord& record = m_records[m_nPage];
  OdStreamBufPtr file = owner.fileStream();
  const OdUInt8* mask = owner.header().headerMask;

  // Pages start at multiples of 32, the gap filled from the mask.
  file->seek(0, OdSeek::kFromEnd);
  const OdUInt64 misalignment = file->tell() % 32;
  // At file position 100 the remainder is 4, so 28 bytes are added and the page starts at 128.
  if (misalignment != 0)
    file->putBytes(mask, static_cast<OdUInt32>(32 - misalignment));
  const OdUInt64 pageOffset = file->tell();

  OdBinaryData& scratch = owner.scratch();
  if (m_nCompression == kCompressed) {
    // The whole page is compressed, not just its valid part; the section size tells a reader where
    // the data ends.
    owner.compressor().compress(record.buffer.load(), m_nPageSize, scratch);
  } else {
    scratch.resize(m_nPageSize);
    std::memcpy(scratch.asArrayPtr(), record.buffer.load(), m_nPageSize);
  }
  const OdUInt32 dataChecksum = oddbAdler32(0, scratch.asArrayPtr(), scratch.length());
  // Mirrors the checks in fetch: the data checksum is taken before encryption, while the header's
  // seed covers the bytes that really go into the file.
  OdUInt32 seed = dataChecksum;
  if (m_nEncryption == 1 && owner.encryptData(scratch))
    seed = oddbAdler32(0, scratch.asArrayPtr(), scratch.length());

  const OdUInt32 storedSize = scratch.length();
  // Rounds up to a multiple of 32: 100 stored bytes give 31 - (99 & 31) = 28, and 64 give 0.
  const OdUInt32 padding = storedSize == 0 ? 0 : 31 - ((storedSize - 1) & 31);
  OdDwgR18DataPageHeader header;
  header.type = OdDwgR18FileController::kDataPageType;
  header.sectionId = m_nSectionId;
  header.storedSize = storedSize;
  header.pageSize = storedSize + padding + OdDwgR18DataPageHeader::kSize;
  header.start = record.start;
  header.dataChecksum = dataChecksum;
  // Must come after the other fields are set, since it covers them all.
  header.headerChecksum = header.checksum(seed);
  oddbWriteR18DataPageHeader(header, *file, pageOffset);
  file->putBytes(scratch.asArrayPtr(), storedSize);
  if (m_nCompression == kCompressed)
    file->putBytes(mask, padding);

  std::vector<OdDwgR18PageMapEntry>& pageMap = owner.pageMap();
  // The id is the entry's index, which is how fetch finds it again. Index 0 must already be taken,
  // because id 0 in a record means that it has no file page.
  const auto id = static_cast<OdInt32>(pageMap.size());
  pageMap.push_back({id, header.pageSize, pageOffset});
  record.pageId = id;
  record.storedSize = storedSize;
  ++m_nPage;
  m_nPosition = 0;
}

OdSmartPtr<OdDwgR18FileSection> OdDwgR18FileSection::createObject(OdDwgR18FileController* owner) {
  return OdRxObjectImpl<OdDwgR18FileSection>::createObject(owner);
}

// The cursor starts at the end of the section, so rewind or seek before the first read. Give each
// thread its own scratch buffer and engine, and create the cursors before the threads run, since
// keepPages changes the stream without a lock.
OdDwgR18PagedStreamMTHelper::OdDwgR18PagedStreamMTHelper(OdDwgR18PagedStream* stream,
                                                         OdUInt32 threadIndex,
                                                         OdBinaryData* scratch,
                                                         OdDwgR18Compressor* engine)
    : m_pStream(stream), m_nThreadIndex(threadIndex), m_pScratch(scratch), m_pEngine(engine),
      m_nPage(stream->m_records.size()) {
  // Thread cursors read loaded pages without a lock: none may be let go from now on.
  stream->keepPages();
}

OdStreamBufPtr OdDwgR18PagedStreamMTHelper::createObject(OdDwgR18PagedStream* stream,
                                                         OdUInt32 threadIndex,
                                                         OdBinaryData* scratch,
                                                         OdDwgR18Compressor* engine) {
  return OdRxObjectImpl<OdDwgR18PagedStreamMTHelper>::createObject(stream, threadIndex, scratch,
                                                                   engine);
}

bool OdDwgR18PagedStreamMTHelper::isEof() {
  return m_nPage >= m_pStream->m_records.size() || tell() >= m_pStream->m_nSize;
}

OdUInt64 OdDwgR18PagedStreamMTHelper::tell() {
  return m_pStream->positionOf(m_nPage, m_nPosition);
}

OdUInt64 OdDwgR18PagedStreamMTHelper::length() {
  return m_pStream->m_nSize;
}

// Thread cursors only read: this and both put methods throw, because writing would change the
// records that the other threads rely on.
void OdDwgR18PagedStreamMTHelper::flush() {
  throw OdError(eUnsupportedMethod);
}

void OdDwgR18PagedStreamMTHelper::rewind() {
  m_nPage = 0;
  m_nPosition = 0;
}

OdUInt64 OdDwgR18PagedStreamMTHelper::seek(OdInt64 offset, OdInt32 origin) {
  const OdUInt64 target = odrxSeekTarget(offset, origin, tell(), m_pStream->m_nSize);
  if (target == 0)
    rewind();
  else if (target != tell())
    m_pStream->locate(target, m_nPage, m_nPosition);
  return target;
}

OdUInt8 OdDwgR18PagedStreamMTHelper::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}

// A page already in memory is copied without a lock; only loading takes one. The page's lock is
// taken first and the file lock inside fetch, and that order must stay the same to rule out a
// deadlock.
void OdDwgR18PagedStreamMTHelper::getBytes(void* buffer, OdUInt32 count) {
  m_pStream->readAt(m_nPage, m_nPosition, static_cast<OdUInt8*>(buffer), count,
                    [this](OdDwgR18PageRecord& record) {
                      OdMutex& lock = record.lock ? *record.lock : m_pStream->m_loadLock;
                      OdMutexAutoLock<OdMutex> guard(lock);
                      // Another thread may have loaded it while this one waited.
                      if (record.buffer.load() == nullptr)
                        m_pStream->loadPageShared(record, *m_pScratch, *m_pEngine);
                    });
}

void OdDwgR18PagedStreamMTHelper::putByte(OdUInt8) {
  throw OdError(eUnsupportedMethod);
}

void OdDwgR18PagedStreamMTHelper::putBytes(const void*, OdUInt32) {
  throw OdError(eUnsupportedMethod);
}
