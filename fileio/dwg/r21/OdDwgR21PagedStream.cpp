/*
 * Serves a section's bytes through a list of pages sorted by offset, each decoded when a cursor
 * first reads it. Reading runs from the public stream calls into a cursor, which finds its page
 * and has it loaded through the controller's file, coder and scratch buffers. Writing goes the
 * other way: set the page size, reset, put bytes, then flush so that a last, partly filled page is
 * stored too. The section description comes after that flush, because page ids, sizes and check
 * values exist only once a page is written. Both directions share one page list and one cursor.
 */
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"

#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdSeekTarget.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr OdUInt64 kMaxExpansion = 13160; // see the system pages

// Low byte first: the loop starts at the last byte, so the bytes 01 02 00 00 00 00 00 00 give
// 0x0201 = 513.
OdUInt64 read64(OdStreamBuf* stream) {
  OdUInt8 bytes[8];
  stream->getBytes(bytes, 8);
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

void write64(OdStreamBuf* stream, OdUInt64 value) {
  OdUInt8 bytes[8];
  for (int i = 0; i < 8; ++i, value >>= 8)
    bytes[i] = OdUInt8(value);
  stream->putBytes(bytes, 8);
}

// The bytes are uninitialised, so callers fill them or keep to the part they wrote. A loaded page
// is recognised by its non-null buffer, and this holds for a page without data too.
std::unique_ptr<OdUInt8[]> allocatePage(OdUInt64 size) {
  std::unique_ptr<OdUInt8[]> buffer(new (std::nothrow) OdUInt8[size_t(size == 0 ? 1 : size)]);
  if (!buffer)
    throw OdError(eOutOfMemory);
  return buffer;
}

[[noreturn]] void endOfFile() {
  throw OdError(eUnexpectedEndOfFile);
}

} // namespace

// The controller is held as a plain pointer and not owned, so it must outlive every load and write
// made through this stream.
OdDwgR21PagedStream::OdDwgR21PagedStream(OdDwgR21FileController* controller)
    : m_controller(controller) {}

OdDwgR21PagedStream::~OdDwgR21PagedStream() = default;

bool OdDwgR21PagedStream::cursorIsEof(const Cursor& cursor) const {
  return cursor.page >= m_pages.size() || m_pages[cursor.page].offset + cursor.position >= m_length;
}

// A cursor past the last page has no offset to add to and reports the section's length, as after
// reading or writing the last page to its end.
OdUInt64 OdDwgR21PagedStream::cursorTell(const Cursor& cursor) const {
  if (cursor.page >= m_pages.size())
    return m_length;
  return m_pages[cursor.page].offset + cursor.position;
}

// Needs offsets in ascending order. With offsets 0, 1024, 1024, 2048 and target 1500, the search
// stops at index 3 and the result is 2, the later of the two equal starts.
size_t OdDwgR21PagedStream::findPage(OdUInt64 target, size_t first, size_t last) const {
  // The last page in [first, last) whose offset is at most target; `first` when none is.
  const auto begin = m_pages.begin() + std::ptrdiff_t(first);
  const auto end = m_pages.begin() + std::ptrdiff_t(last);
  const auto after =
      std::upper_bound(begin, end, target, [](OdUInt64 value, const OdDwgR21PageRecord& page) {
        return value < page.offset;
      });
  return after == begin ? first : size_t(after - m_pages.begin()) - 1;
}

OdUInt64 OdDwgR21PagedStream::cursorSeek(Cursor& cursor, OdInt64 offset, OdInt32 origin) const {
  const OdUInt64 target = odrxSeekTarget(offset, origin, cursorTell(cursor), m_length);
  if (target == 0 || m_pages.empty()) {
    cursor = Cursor{};
    return target;
  }
  // The end is a place to append. With a page size of 1024 and one page of 1024 bytes, the cursor
  // goes to page 1, where a write starts a new page; with 700 bytes it stays on page 0 at position
  // 700, where a write continues.
  if (target == m_length) {
    cursor.page = m_pages.size() - 1;
    const OdDwgR21PageRecord& last = m_pages[cursor.page];
    if (last.offset + last.pageSize <= target) {
      ++cursor.page;
      cursor.position = 0;
    } else {
      cursor.position = last.dataSize;
    }
    return target;
  }
  if (target == cursorTell(cursor))
    return target;
  // A cursor past the last page is first put back on that page, so that the comparisons below have
  // a page to look at.
  if (cursor.page >= m_pages.size()) {
    cursor.page = m_pages.size() - 1;
    cursor.position = m_pages[cursor.page].dataSize;
  }
  const OdDwgR21PageRecord& current = m_pages[cursor.page];
  if (target >= current.offset && target < current.offset + current.dataSize) {
    cursor.position = target - current.offset;
    return target;
  }
  // Offsets ascend, so only the pages on the target's side of the current one are searched. The
  // current page is included both times because the upper bound is exclusive.
  cursor.page = target < current.offset ? findPage(target, 0, cursor.page + 1)
                                        : findPage(target, cursor.page, m_pages.size());
  // The min keeps the unsigned subtraction from wrapping if findPage fell back to a page that
  // starts after the target; the position is then 0.
  cursor.position = target - std::min(target, m_pages[cursor.page].offset);
  return target;
}

void OdDwgR21PagedStream::cursorRead(Cursor& cursor, OdUInt8* target, OdUInt32 count,
                                     const PageLoader& load) {
  if (count == 0)
    return;
  // The whole range is checked before the first copy, so a read that passes the length leaves both
  // the target and the cursor as they were.
  if (cursor.page >= m_pages.size() ||
      m_pages[cursor.page].offset + cursor.position + count > m_length)
    endOfFile();
  while (count != 0) {
    // Pages that are used up (or empty) pass the cursor on.
    while (cursor.page < m_pages.size() && cursor.position >= m_pages[cursor.page].dataSize) {
      ++cursor.page;
      cursor.position = 0;
    }
    if (cursor.page >= m_pages.size())
      endOfFile(); // the pages do not cover the length: damaged
    OdDwgR21PageRecord& page = m_pages[cursor.page];
    const OdUInt8* data = load(page);
    // At most what the page has left. With two pages of 1024 bytes, a read of 100 at position 1000
    // takes 24 bytes from the first and 76 from the second, leaving the cursor on page 1 at 76.
    const OdUInt32 taken = OdUInt32(std::min<OdUInt64>(count, page.dataSize - cursor.position));
    std::memcpy(target, data + cursor.position, taken);
    target += taken;
    count -= taken;
    cursor.position += taken;
    // Moving on at once keeps a used-up page from staying current: loadPage goes by the cursor's
    // page and would otherwise load one with nothing left to read.
    if (cursor.position >= page.dataSize) {
      ++cursor.page;
      cursor.position = 0;
    }
  }
}

bool OdDwgR21PagedStream::isEof() {
  return cursorIsEof(m_cursor);
}

OdUInt64 OdDwgR21PagedStream::tell() {
  return cursorTell(m_cursor);
}

OdUInt64 OdDwgR21PagedStream::length() {
  return m_length;
}

void OdDwgR21PagedStream::rewind() {
  m_cursor = Cursor{};
}

OdUInt64 OdDwgR21PagedStream::seek(OdInt64 offset, OdInt32 origin) {
  return cursorSeek(m_cursor, offset, origin);
}

OdUInt8 OdDwgR21PagedStream::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}

void OdDwgR21PagedStream::getBytes(void* buffer, OdUInt32 count) {
  cursorRead(m_cursor, static_cast<OdUInt8*>(buffer), count, [this](OdDwgR21PageRecord& page) {
    if (!page.buffer)
      loadPageAlone(page);
    return static_cast<const OdUInt8*>(page.buffer.get());
  });
}

void OdDwgR21PagedStream::loadPage() {
  if (m_cursor.page >= m_pages.size())
    endOfFile();
  OdDwgR21PageRecord& page = m_pages[m_cursor.page];
  if (!page.buffer)
    loadPageAlone(page);
}

void OdDwgR21PagedStream::loadPageAlone(OdDwgR21PageRecord& page) {
  OdDwgR21FileController& controller = *m_controller;
  loadPageShared(page, controller.scratchA(), controller.scratchB(), controller.compressor());
  if (!m_keepPages)
    controller.releaseScratch();
}

// Undoes writePage in reverse order: error-correction decoding, CRC of the stored bytes,
// decryption, decompression, checksum of the plain data. The two check values cover different
// stages, so these steps can't change places.
void OdDwgR21PagedStream::loadPageShared(OdDwgR21PageRecord& page, std::vector<OdUInt8>& stored,
                                         std::vector<OdUInt8>& decoded,
                                         OdDwgR21Compressor& engine) {
  const OdUInt64 dataSize = page.dataSize;
  if (page.pageId == 0) {
    // A gap between pages reads as zeros.
    std::unique_ptr<OdUInt8[]> zeros = allocatePage(dataSize);
    std::memset(zeros.get(), 0, size_t(dataSize));
    page.buffer = std::move(zeros);
    return;
  }
  OdDwgR21FileController& controller = *m_controller;
  const OdUInt64 storedSize = page.storedSize;
  const OdUInt64 fileOffset = controller.pageFileOffset(page.pageId);
  const OdUInt64 imageSize = controller.pageSizeOf(page.pageId);
  const OdUInt64 area = oddbAlign8(storedSize);
  const OdUInt64 words = oddbRsWordCount(area, controller.dataCoder());
  const bool interleaved = m_encoding == 4;
  // The stored bytes must fit the page the page map gives, and the data what they can expand to.
  const OdUInt64 needed = interleaved ? words * OdDwgReedSolomonCoder::kWordSize : area;
  // writePage stores a page raw unless compression makes it smaller, so equal sizes mean raw data;
  // no other flag is consulted here.
  const bool compressed = storedSize != dataSize;
  // These limits come before any buffer is sized. Ten stored bytes may claim at most 11 * 13160 =
  // 144760 bytes of data, and the 31-bit cap keeps the later casts to 32 bits lossless.
  if (needed > imageSize || dataSize > 0x7FFFFFFFu ||
      (compressed && dataSize > (storedSize + 1) * kMaxExpansion))
    throw OdError(eInvalidInput);
  // A check that fails: the controller throws, or (recovering) reports it and the page gives what
  // it still holds.
  const auto* section = dynamic_cast<const OdDwgR21FileSection*>(this);
  const auto damaged = [&](const OdChar* what) {
    controller.dataPageDamaged(section ? section->name() : OdString(), page.offset, fileOffset,
                               OdString(what));
  };

  stored.resize(size_t(imageSize));
  {
    // Length check, seek and read are one step under the lock: the file has a single position, and
    // another thread's seek in between would make this read fetch the wrong bytes.
    OdMutexAutoLock<OdMutex> guard(controller.fileLock());
    OdStreamBufPtr file = controller.fileStream();
    // Compared by subtraction, since fileOffset + imageSize could wrap around and pass.
    if (fileOffset > file->length() || imageSize > file->length() - fileOffset)
      endOfFile();
    file->seek(OdInt64(fileOffset), OdSeek::kFromStart);
    file->getBytes(stored.data(), OdUInt32(imageSize));
  }
  OdUInt8* storedBytes = stored.data();
  // Only interleaved pages need unpacking. In the other layout the data lies unbroken at the front
  // of the image with the parity behind it, so it is used in place.
  if (interleaved) {
    const OdUInt64 k = OdUInt64(controller.dataCoder().dataSize());
    decoded.resize(size_t(words * k));
    oddbRsDecodeInterleaved(decoded.data(), stored.data(), words * k, words,
                            controller.dataCoder());
    storedBytes = decoded.data();
  }
  const OdUInt64 seed = controller.header().dataCrcSeed;
  // Covers storedSize bytes without the padding, and must run before decryption because the CRC
  // was taken over the encrypted bytes.
  if (oddbDwgCrc64Seeded(storedBytes, storedSize, seed) != page.crc)
    damaged(u"the page's CRC does not match its data");
  if (m_encryption == 1 && controller.maintenanceVersion() > 1)
    controller.decryptPageData(storedBytes, OdUInt32(storedSize));

  std::unique_ptr<OdUInt8[]> buffer = allocatePage(dataSize);
  // Zeroed first, so that when damage is only reported, the bytes decompression never reached read
  // as zeros.
  std::memset(buffer.get(), 0, size_t(dataSize));
  bool complete = true;
  if (compressed) {
    try {
      engine.decompress(storedBytes, OdUInt32(storedSize), buffer.get(), OdUInt32(dataSize));
    } catch (const OdError& error) {
      // Only invalid input counts as page damage; other errors, such as running out of memory, go
      // on to the caller.
      if (error.code() != eInvalidInput)
        throw;
      damaged(u"the page's compressed data is damaged");
      complete = false;
    }
  } else {
    std::memcpy(buffer.get(), storedBytes, size_t(dataSize));
  }
  // Skipped after a failed decompression, which has already been reported. Bits set in the upper
  // half count as a mismatch, as the computed checksum has 32 bits.
  if (complete && ((page.checksum >> 32) != 0 ||
                   oddbDwgR21Checksum(buffer.get(), dataSize, seed) != OdUInt32(page.checksum)))
    damaged(u"the page's checksum does not match its data");
  page.buffer = std::move(buffer);
}

// The plan names pages by their index in m_pages, so the page list must be complete before this
// call. Does nothing while pages are kept.
void OdDwgR21PagedStream::planRecordReads(std::vector<OdUInt64> offsets) {
  if (m_keepPages)
    return;
  std::vector<OdUInt64> starts;
  starts.reserve(m_pages.size());
  for (const OdDwgR21PageRecord& page : m_pages)
    starts.push_back(page.offset);
  m_recordPages.plan(std::move(offsets), std::move(starts), m_length);
}

void OdDwgR21PagedStream::recordRead(OdUInt64 offset) {
  if (m_keepPages || !m_recordPages.planned())
    return;
  // A later read of a page let go loads it again.
  m_recordPages.recordRead(offset, [this](size_t page) {
    // Buffer and mark go together, so that pageHeld turns false whether the page was loaded or
    // only counted as held.
    m_pages[page].buffer.reset();
    if (page < m_heldWithoutBuffer.size())
      m_heldWithoutBuffer[page] = false;
  });
}

// The held pages are noted only on the change to keeping, so a repeated call doesn't overwrite
// them with pages loaded since. Without a plan nothing is noted, and letPagesGoAgain then leaves
// the pages in place.
void OdDwgR21PagedStream::keepPages() {
  if (!m_keepPages && m_recordPages.planned()) {
    m_heldWhenKept.assign(m_pages.size(), false);
    for (size_t i = 0; i < m_pages.size(); ++i)
      m_heldWhenKept[i] = m_pages[i].buffer != nullptr;
  }
  m_keepPages = true;
}

void OdDwgR21PagedStream::letPagesGoAgain() {
  if (!m_keepPages || !m_recordPages.planned())
    return;
  // No cursor needs a page any more: a read here loads again what it reads.
  m_heldWithoutBuffer = std::move(m_heldWhenKept);
  m_heldWithoutBuffer.resize(m_pages.size(), false);
  for (OdDwgR21PageRecord& page : m_pages)
    page.buffer.reset();
  m_heldWhenKept.clear();
  m_keepPages = false;
}

void OdDwgR21PagedStream::threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) {
  if (m_keepPages || !m_recordPages.planned() || bytes == 0 || offset >= m_length ||
      m_pages.empty())
    return;
  // The last byte, inclusive and cut to the section. With pages at 0, 1024 and 2048, a record of
  // 100 bytes at 1000 ends at 1099 and marks pages 0 and 1.
  const OdUInt64 end = std::min(offset + bytes - 1, m_length - 1);
  if (m_heldWithoutBuffer.size() < m_pages.size())
    m_heldWithoutBuffer.resize(m_pages.size(), false);
  for (size_t page = findPage(offset, 0, m_pages.size());
       page < m_pages.size() && m_pages[page].offset <= end; ++page) {
    if (!m_pages[page].buffer)
      m_heldWithoutBuffer[page] = true;
  }
  // Must follow the marking: if this was a page's last unread record, the plan clears the mark
  // just set. The other way round, the mark would stay with no record left to clear it.
  recordRead(offset);
}

void OdDwgR21PagedStream::releaseReadPages() {
  if (m_keepPages)
    return;
  for (OdDwgR21PageRecord& page : m_pages)
    page.buffer.reset();
  m_heldWithoutBuffer.clear();
}

size_t OdDwgR21PagedStream::pagesHeld() const {
  size_t held = 0;
  for (const OdDwgR21PageRecord& page : m_pages)
    held += page.buffer ? 1 : 0;
  return held;
}

// Replaces the locks of an earlier call, so no thread may be using them. The mutexes are allocated
// one by one, which keeps the plain pointers in the pages valid while the vector grows.
void OdDwgR21PagedStream::assignPageLocks() {
  keepPages();
  m_pageLocks.clear();
  for (OdDwgR21PageRecord& page : m_pages) {
    m_pageLocks.push_back(std::make_unique<OdMutex>());
    page.lock = m_pageLocks.back().get();
  }
}

void OdDwgR21PagedStream::startPage() {
  // A page without capacity takes no bytes, and putBytes would go on starting pages forever.
  if (m_pageSize == 0)
    throw OdError(eInvalidInput);
  OdDwgR21PageRecord page;
  // Follows the data of the page before, not its capacity: after a page flushed with 700 of 1024
  // bytes, the next starts at 700.
  if (!m_pages.empty())
    page.offset = m_pages.back().offset + m_pages.back().dataSize;
  page.pageSize = m_pageSize;
  page.buffer = allocatePage(m_pageSize);
  m_pages.push_back(std::move(page));
  m_cursor.page = m_pages.size() - 1;
  m_cursor.position = 0;
}

// Plan and locks refer to the old pages and go with them. The page size must be set beforehand,
// since the first page is started here.
void OdDwgR21PagedStream::resetForWriting() {
  m_length = 0;
  m_pages.clear();
  m_recordPages.clear();
  m_pageLocks.clear();
  m_cursor.page = 0;
  startPage();
}

void OdDwgR21PagedStream::putByte(OdUInt8 value) {
  putBytes(&value, 1);
}

void OdDwgR21PagedStream::putBytes(const void* buffer, OdUInt32 count) {
  if (count == 0)
    return;
  const OdUInt8* source = static_cast<const OdUInt8*>(buffer);
  if (m_cursor.page >= m_pages.size())
    startPage();
  while (count != 0) {
    OdDwgR21PageRecord& page = m_pages[m_cursor.page];
    const OdUInt32 taken = OdUInt32(std::min<OdUInt64>(count, page.pageSize - m_cursor.position));
    std::memcpy(page.buffer.get() + m_cursor.position, source, taken);
    source += taken;
    count -= taken;
    m_cursor.position += taken;
    // The larger value wins, because a write after seeking back must not shorten the page or,
    // below, the section.
    page.dataSize = std::max(page.dataSize, m_cursor.position);
    m_length = std::max(m_length, page.offset + m_cursor.position);
    // A full page is stored at once, and another is started only for bytes still to come. With
    // 1024-byte pages, 2500 bytes store two pages and leave 452 in a third until flush; 2048 bytes
    // leave no empty third page.
    if (page.dataSize == page.pageSize) {
      writePage();
      if (count != 0)
        startPage();
    }
  }
}

// Moves the cursor past the page it writes, so a second flush after the last page does nothing. A
// page never flushed keeps id 0 and would be missing from the description.
void OdDwgR21PagedStream::flush() {
  if (m_cursor.page < m_pages.size())
    writePage();
}

void OdDwgR21PagedStream::writePage() {
  OdDwgR21FileController& controller = *m_controller;
  OdDwgR21PageRecord& page = m_pages[m_cursor.page];
  const OdUInt8* data = page.buffer.get();
  const OdUInt64 dataSize = page.dataSize;
  const OdUInt64 seed = controller.header().dataCrcSeed;
  page.checksum = oddbDwgR21Checksum(data, dataSize, seed);

  std::vector<OdUInt8>& stored = controller.scratchA();
  stored.clear();
  if (m_compressed)
    controller.compressor().compress(data, OdUInt32(dataSize), stored);
  // Falls back to the raw data when compression is off or saves nothing. Equal size must fall back
  // too, as the loader takes equal sizes for raw data.
  if (stored.empty() || stored.size() >= dataSize)
    stored.assign(data, data + dataSize);
  if (m_encryption == 1)
    controller.encryptPageData(stored.data(), OdUInt32(stored.size()));
  const OdUInt64 storedSize = stored.size();
  page.storedSize = storedSize;
  // Taken after encryption and before padding, just as the loader checks it.
  page.crc = oddbDwgCrc64Seeded(stored.data(), storedSize, seed);

  const OdUInt64 area = oddbAlign8(storedSize);
  stored.resize(size_t(area), 0);
  const OdDwgReedSolomonCoder& coder = controller.dataCoder();
  std::vector<OdUInt8>& image = controller.scratchB();
  const OdUInt64 words = oddbRsWordCount(area, coder);
  if (m_encoding == 4) {
    image.assign(size_t(words * OdDwgReedSolomonCoder::kWordSize), 0);
    oddbRsEncodeInterleaved(image.data(), stored.data(), area, coder,
                            controller.random().fillBuffer());
  } else {
    image.assign(stored.begin(), stored.end());
    image.resize(size_t(area + words * coder.paritySize()), 0);
    oddbRsEncodeBlocks(stored.data(), area, coder, image.data() + area,
                       controller.random().fillBuffer());
  }
  // The id is the page's only link to its place in the file: the loader asks the controller for
  // offset and size by it. The buffer stays in memory after the write.
  page.pageId = controller.appendPage(image.data(), image.size());
  ++m_cursor.page;
  m_cursor.position = 0;
}

// Expects a section without pages, since entries are appended to the list. The fields must be read
// in the order writeDescription puts them.
void OdDwgR21FileSection::readDescription(OdStreamBuf* map) {
  m_length = read64(map);
  m_pageSize = read64(map);
  m_encryption = read64(map);
  m_hashCode = read64(map);
  const OdUInt64 nameBytes = read64(map);
  m_keptValue = read64(map);
  m_encoding = read64(map);
  const OdUInt64 pageCount = read64(map);

  const OdUInt64 left = map->length() - map->tell();
  if (nameBytes > left)
    throw OdError(eDwgFileNeedsRecovery);
  // Two bytes per unit, the last unit being the terminator: 10 bytes give 5 units and a name of 4.
  // An odd byte left over is still consumed, or the page entries would be read one byte off.
  const OdUInt64 units = nameBytes / 2;
  if (units > 0) {
    std::vector<OdChar> name(static_cast<size_t>(units));
    for (OdChar& unit : name) {
      OdUInt8 bytes[2];
      map->getBytes(bytes, 2);
      unit = OdChar(bytes[0] | (bytes[1] << 8));
    }
    if (nameBytes % 2 != 0)
      map->getByte();
    m_name = OdString(name.data(), int(units - 1));
  } else {
    m_name = OdString();
    if (nameBytes != 0)
      map->getByte();
  }
  if (pageCount == 0) {
    rewind();
    return;
  }
  // Counts and offsets come from the file: check them before they size or place anything.
  if (pageCount > (map->length() - map->tell()) / 56)
    throw OdError(eDwgFileNeedsRecovery);
  if (m_pageSize == 0 && m_length != 0)
    throw OdError(eDwgFileNeedsRecovery);
  m_pages.reserve(size_t(pageCount));
  OdUInt64 end = 0;
  OdUInt64 previousOffset = 0;
  for (OdUInt64 i = 0; i < pageCount; ++i) {
    OdDwgR21PageRecord page;
    page.offset = read64(map);
    page.pageSize = read64(map);
    page.pageId = OdInt64(read64(map));
    page.dataSize = read64(map);
    page.storedSize = read64(map);
    page.checksum = read64(map);
    page.crc = read64(map);
    // The offset is tested against the length first, which keeps the subtraction after it from
    // wrapping. Ascending starts are what findPage relies on.
    if (page.offset < previousOffset || page.offset > m_length ||
        page.dataSize > m_length - page.offset)
      throw OdError(eDwgFileNeedsRecovery);
    previousOffset = page.offset;
    // Fills holes so that the cursors meet no uncovered offset between pages: after 1000 bytes at
    // 0, a page at 1024 gets a gap of 24 bytes at 1000 before it. Nothing is added after the last
    // page.
    if (page.offset > end) {
      OdDwgR21PageRecord gap;
      gap.offset = end;
      gap.pageSize = gap.dataSize = page.offset - end;
      m_pages.push_back(std::move(gap));
    }
    end = page.offset + page.dataSize;
    m_pages.push_back(std::move(page));
  }
  rewind();
}

void OdDwgR21FileSection::writeDescription(OdStreamBuf* map) {
  const OdUInt64 units = OdUInt64(m_name.length());
  write64(map, m_length);
  write64(map, m_pageSize);
  write64(map, m_encryption);
  write64(map, m_hashCode);
  // The size counts the terminator: a name of 4 units takes 10 bytes, while an empty name is
  // written as size 0 with no terminator.
  write64(map, units == 0 ? 0 : (units + 1) * 2);
  write64(map, m_keptValue);
  write64(map, m_encoding);
  OdUInt64 stored = 0;
  // Counts just the pages written below. Gaps are left out, and readDescription makes them again
  // from the offsets.
  for (const OdDwgR21PageRecord& page : m_pages)
    stored += page.pageId != 0 ? 1 : 0;
  write64(map, stored);
  if (units != 0) {
    const OdChar* chars = m_name.wideChars();
    for (OdUInt64 i = 0; i <= units; ++i) {
      const OdUInt8 bytes[2] = {OdUInt8(chars[i] & 0xFF), OdUInt8(chars[i] >> 8)};
      map->putBytes(bytes, 2);
    }
  }
  for (const OdDwgR21PageRecord& page : m_pages) {
    if (page.pageId == 0)
      continue;
    write64(map, page.offset);
    write64(map, page.pageSize);
    write64(map, OdUInt64(page.pageId));
    write64(map, page.dataSize);
    write64(map, page.storedSize);
    write64(map, page.checksum);
    write64(map, page.crc);
  }
}

OdDwgR21FileSectionPtr oddbCreateR21FileSection(OdDwgR21FileController* controller) {
  return OdRxObjectImpl<OdDwgR21FileSection>::createObject(controller);
}
