/*
 * Reads and writes the frame of a DWG 2007 file: the header block, the system pages with the page
 * map and the section map, and the table that turns page ids into file offsets. Reading goes from
 * readFileHeaderBlock to readPageMap to readSectionMap, since each step needs sizes, seeds or
 * offsets found by the one before. Writing appends pages first and calls writeFileHeaderBlock
 * last, when file size and map data are known. The two scratch buffers are shared by most of these
 * steps, so a page returned by reference lasts only until the next step that uses them.
 */
#include "fileio/dwg/r21/OdDwgR21FileController.h"

#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/values/OdJulianDateTime.h"

#include <algorithm>
#include <cstring>

namespace {

// clang-format off
constexpr OdUInt8 kDataPagePolynomial[8] = {1, 0, 1, 1, 1, 0, 0, 0};   // x^8+x^4+x^3+x^2+1
constexpr OdUInt8 kSystemPagePolynomial[8] = {1, 0, 0, 1, 0, 1, 1, 0}; // x^8+x^6+x^5+x^3+1
// clang-format on

// The code's best ratio: a 5-byte match instruction copies 0x100FF bytes.
constexpr OdUInt64 kMaxExpansion = 13160;

// Reads a little-endian value byte by byte, so neither the alignment of the bytes nor the byte
// order of the machine matters.
OdUInt64 load64(const OdUInt8* bytes) {
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

void store64(OdUInt8* bytes, OdUInt64 value) {
  for (int i = 0; i < 8; ++i, value >>= 8)
    bytes[i] = OdUInt8(value);
}

// Computes the check value stored next to the header's seed. The seed is hashed twice over in 16
// bytes; from version 27 on the second half is rotated left by the seed's low 5 bits and the other
// CRC is used.
OdUInt64 seedCheckValue(OdInt32 fileVersion, OdUInt64 seed) {
  OdUInt8 bytes[16];
  store64(bytes, seed);
  if (fileVersion >= 27) {
    store64(bytes + 8, oddbRotl64(seed, seed & 31));
    return oddbDwgCrc64EcmaSeeded(bytes, 16, 0);
  }
  store64(bytes + 8, seed);
  return oddbDwgCrc64Seeded(bytes, 16, 0);
}

// Picks the CRC over the header record in its stored form, before any decompression; the register
// derivation depends on the version.
OdUInt64 storedRecordCrc(OdInt32 fileVersion, const OdUInt8* bytes, OdUInt64 size) {
  return fileVersion >= 27 ? oddbDwgCrc64EcmaSeeded2(bytes, size, 0)
                           : oddbDwgCrc64EcmaSeeded(bytes, size, 0);
}

[[noreturn]] void needsRecovery() {
  throw OdError(eDwgFileNeedsRecovery);
}

} // namespace

// Sets up separate Reed-Solomon coders for data and system pages, then seeds the generator from
// the clock, so two files written at different seconds differ in their filler bytes.
OdDwgR21FileController::OdDwgR21FileController() {
  m_dataCoder.init(kDataPagePolynomial, 8, 2);
  m_systemCoder.init(kSystemPagePolynomial, 8, 8);
  // Seconds of the engine's clock, which a host (or a test) may stand still.
  OdJulianDateTime now;
  now.getLocalTime();
  // The product wraps in 32 bits, which does no harm because the result serves only as a seed.
  seedWriter(OdUInt32(now.julianDay()) * 86400u + OdUInt32(now.msecsPastMidnight() / 1000));
}

// Draws two words, seeds m_random with them and keeps the same pair in the header, second word low
// and first word high. With a fixed `seconds` the random sequence repeats exactly.
void OdDwgR21FileController::seedWriter(OdUInt32 seconds) {
  m_draws.seed(seconds);
  const OdUInt32 first = oddbR21RandomWord(m_draws);
  const OdUInt32 second = oddbR21RandomWord(m_draws);
  m_random.seed(second, first);
  m_header.randomSeed = second + (OdUInt64(first) << 32);
  m_header.dataCrcSeed = m_writeSeed;
  m_header.pageMapCrcSeed = m_writeSeed;
  m_header.sectionMapCrcSeed = m_writeSeed;
}

OdDwgR21FileController::~OdDwgR21FileController() = default;

OdStreamBufPtr OdDwgR21FileController::fileStream() {
  return m_fileStream;
}

// Splits the header's seed in the order in which seedWriter joined it, which puts m_random back to
// its starting state.
void OdDwgR21FileController::reseedFromHeader() {
  m_random.seed(OdUInt32(m_header.randomSeed), OdUInt32(m_header.randomSeed >> 32));
}

namespace {

// Runs the bytes through one direction of the security support's cipher, in place.
template <class Direction>
void throughCipher(OdUInt8* data, OdUInt32 size, Direction direction) {
  OdBinaryData bytes;
  bytes.resize(size);
  if (size)
    std::memcpy(bytes.asArrayPtr(), data, size);
  if (!direction(bytes))
    throw OdError(eHostAppCannotDecryptData);
  if (size)
    std::memcpy(data, bytes.asArrayPtr(), size);
}

} // namespace

void OdDwgR21FileController::decryptPageData(OdUInt8* data, OdUInt32 size) {
  throughCipher(data, size, [this](OdBinaryData& bytes) { return decryptData(bytes); });
}

void OdDwgR21FileController::encryptPageData(OdUInt8* data, OdUInt32 size) {
  throughCipher(data, size, [this](OdBinaryData& bytes) { return encryptData(bytes); });
}

// Loads m_header from one of the two copies of the header block; `offset` selects the copy. The
// checks go from the outside in: the seed's check value, the CRC of the stored record, then the
// CRC inside the decompressed record. m_header is filled before that last check, so after an
// exception it may hold unverified values.
void OdDwgR21FileController::readFileHeaderBlock(OdUInt64 offset) {
  using namespace OdDwgR21Layout;
  OdStreamBuf* file = m_fileStream.get();
  if (!file)
    throw OdError(eNotApplicable);
  // The offset is compared first because the subtraction is unsigned and would wrap.
  if (offset > file->length() || file->length() - offset < kHeaderBlockSize)
    throw OdError(eUnexpectedEndOfFile);
  file->seek(OdInt64(offset), OdSeek::kFromStart);
  m_scratchA.resize(kHeaderBlockSize);
  file->getBytes(m_scratchA.data(), kHeaderBlockSize);

  // Has to come before the record is unpacked, which reuses m_scratchA.
  m_trailer.read(m_scratchA.data() + kHeaderTrailerOffset);

  m_scratchB.resize(kHeaderPayloadSize);
  oddbRsDecodeInterleaved(m_scratchB.data(), m_scratchA.data(), kHeaderPayloadSize, 3,
                          m_systemCoder);
  const OdUInt8* payload = m_scratchB.data();
  const bool early = m_fileVersion < 27;
  // The payload opens with four 8-byte fields: seed, check, length, CRC before version 27, and
  // check, seed, CRC, length from then on. The record starts at byte 32 in both.
  const OdUInt64 seed = load64(payload + (early ? 0 : 8));
  const OdUInt64 seedCheck = load64(payload + (early ? 8 : 0));
  if (seedCheck != seedCheckValue(m_fileVersion, seed))
    throw OdError(eCRCDoesNotMatch);

  const OdInt64 recordSize = early ? OdDwgR21FileHeader::kEarlySize : OdDwgR21FileHeader::kSize;
  const OdInt64 storedLength = OdInt64(load64(payload + (early ? 16 : 24)));
  // A negative length marks a record stored without compression, and the only such value accepted
  // is the exact record size.
  if (storedLength > recordSize || (storedLength < 0 && storedLength != -recordSize))
    throw OdError(eInvalidInput);
  const bool plain = storedLength < 0;
  const OdUInt64 storedSize = plain ? OdUInt64(recordSize) : OdUInt64(storedLength);
  const OdUInt64 storedCrc = load64(payload + (early ? 24 : 16));
  if (storedRecordCrc(m_fileVersion, payload + 32, storedSize) != storedCrc)
    throw OdError(eCRCDoesNotMatch);

  // Zero-filled so that a record that decompresses to fewer bytes has defined values in the rest.
  m_scratchA.assign(size_t(recordSize), 0);
  if (plain)
    std::memcpy(m_scratchA.data(), payload + 32, size_t(storedSize));
  else
    m_compressor.decompress(payload + 32, OdUInt32(storedSize), m_scratchA.data(),
                            OdUInt32(recordSize));

  OdUInt8* record = m_scratchA.data();
  if (early) {
    m_header.readEarly(record);
    // The CRC covers the record with its own field set to zero, so the field is cleared after
    // m_header has taken its value.
    std::memset(record + 48, 0, 8);
    if (m_header.headerCrc != oddbDwgCrc64EcmaSeeded(record, OdDwgR21FileHeader::kEarlySize, 0))
      throw OdError(eCRCDoesNotMatch);
  } else {
    m_header.read(record);
    std::memset(record + 264, 0, 8);
    if (m_header.headerCrc != oddbDwgCrc64EcmaSeeded2(record, OdDwgR21FileHeader::kSize, 0))
      throw OdError(eCRCDoesNotMatch);
  }
  // The map seeds are stored encoded, and only files with a data seed use them.
  if (m_header.dataCrcSeed != 0) {
    m_header.pageMapCrcSeed = OdDwgR21RandomGenerator::decodeFlags(m_header.pageMapCrcSeed);
    m_header.sectionMapCrcSeed = OdDwgR21RandomGenerator::decodeFlags(m_header.sectionMapCrcSeed);
  } else {
    m_header.pageMapCrcSeed = 0;
    m_header.sectionMapCrcSeed = 0;
  }
}

// Completes m_header, then writes the same block at the end of the file and at its fixed place
// near the start. The map seeds are encoded in place, so the maps must be written before this
// call, and a second call would encode them again. The draws from m_random form one sequence:
// changing their order changes the bytes written for a given seed.
void OdDwgR21FileController::writeFileHeaderBlock() {
  using namespace OdDwgR21Layout;
  OdStreamBuf* file = m_fileStream.get();
  if (!file)
    throw OdError(eNotApplicable);
  const OdUInt64 end = file->length();
  // The block about to be appended counts as part of the file size, while the offset of the second
  // copy is relative to the start of the pages.
  m_header.fileSize = end + kHeaderBlockSize;
  m_header.header2Offset = end - kPagesOffset;
  m_header.sectionMapCrcSeed = m_random.encodeFlags(m_header.sectionMapCrcSeed);
  m_header.pageMapCrcSeed = m_random.encodeFlags(m_header.pageMapCrcSeed);

  m_trailer.fill(m_random, m_writeSeed);
  m_header.dataCrcSeedEncoded = m_random.encodeFlags(m_header.dataCrcSeed);

  m_scratchA.assign(OdDwgR21FileHeader::kSize, 0);
  m_header.write(m_scratchA.data());
  m_header.headerCrc = oddbDwgCrc64EcmaSeeded2(m_scratchA.data(), OdDwgR21FileHeader::kSize, 0);
  // Byte 264 is the field that readFileHeaderBlock clears before it recomputes the CRC.
  store64(m_scratchA.data() + 264, m_header.headerCrc);

  m_compressor.compressArray(m_scratchA, m_scratchB);
  // A record that does not shrink is stored as it is, and the length field then holds the negative
  // record size.
  if (m_scratchB.size() >= OdDwgR21FileHeader::kSize)
    m_scratchB = m_scratchA;
  const OdUInt64 storedSize = m_scratchB.size();
  const OdUInt64 storedCrc = oddbDwgCrc64EcmaSeeded2(m_scratchB.data(), storedSize, 0);
  const OdUInt64 seed = m_random.next64();

  std::vector<OdUInt8> payload(kHeaderBlockSize, 0);
  store64(payload.data(), seedCheckValue(27, seed));
  store64(payload.data() + 8, seed);
  store64(payload.data() + 16, storedCrc);
  store64(payload.data() + 24, storedSize > OdDwgR21FileHeader::kSize - 1
                                   ? OdUInt64(-OdInt64(OdDwgR21FileHeader::kSize))
                                   : storedSize);
  std::memcpy(payload.data() + 32, m_scratchB.data(), storedSize);
  const OdUInt64 unitSize = oddbAlign8(32 + storedSize);
  m_random.fill(payload.data() + 32 + storedSize, unitSize - 32 - storedSize);
  // The payload repeats the unit as often as it fits whole, with random bytes after the last copy.
  // readFileHeaderBlock uses the first unit only.
  const OdUInt64 units = kHeaderPayloadSize / unitSize;
  for (OdUInt64 unit = 1; unit < units; ++unit)
    std::memcpy(payload.data() + unit * unitSize, payload.data(), unitSize);
  m_random.fill(payload.data() + units * unitSize, kHeaderPayloadSize - units * unitSize);

  std::vector<OdUInt8> block(kHeaderBlockSize, 0);
  // The three encoded words take 3 * 255 = 765 bytes; the rest of the block is filled at random,
  // and the trailer then overwrites its own place there.
  m_random.fill(block.data() + 765, kHeaderBlockSize - 765);
  oddbRsEncodeInterleaved(block.data(), payload.data(), kHeaderPayloadSize, m_systemCoder,
                          m_random.fillBuffer());
  m_trailer.write(block.data() + kHeaderTrailerOffset);

  // The copy at the end goes first. Afterwards the stream stands behind the block near the start,
  // so appendPage, which writes at the current position, needs a new seek.
  file->seek(0, OdSeek::kFromEnd);
  file->putBytes(block.data(), kHeaderBlockSize);
  file->seek(OdInt64(kHeaderBlockOffset), OdSeek::kFromStart);
  file->putBytes(block.data(), kHeaderBlockSize);
}

// Reads, error-corrects and unpacks one system page. The result is m_scratchA itself, so a caller
// that needs it longer must copy it, as readPageMap and readSectionMap do.
const std::vector<OdUInt8>&
OdDwgR21FileController::readSystemPage(OdUInt32 offset, const SystemPage& page, OdUInt64 seed) {
  OdStreamBuf* file = m_fileStream.get();
  if (!file)
    throw OdError(eNotApplicable);
  const OdUInt64 storedSize = page.storedSize;
  const OdUInt64 dataSize = page.dataSize;
  const OdUInt64 fileLength = file->length();
  const OdUInt64 start = OdDwgR21Layout::kPagesOffset + offset;
  if (start > fileLength)
    needsRecovery();
  const OdUInt64 available = fileLength - start;
  // Every size comes from the file: each is checked before it sizes a buffer. A page that runs
  // past the end of the file is a cut file.
  if (page.copies == 0)
    needsRecovery();
  if (storedSize > available || page.copies > available)
    throw OdError(eUnexpectedEndOfFile);
  const OdUInt64 payloadSize = oddbAlign8(storedSize) * page.copies;
  const OdUInt64 words = oddbRsWordCount(payloadSize, m_systemCoder);
  if (words * OdDwgReedSolomonCoder::kWordSize > available)
    throw OdError(eUnexpectedEndOfFile);
  // Equal sizes mean that the page is stored without compression; writeSystemPage keeps to this by
  // using the compressed form only if it is smaller.
  const bool compressed = storedSize != dataSize;
  // Limits the output buffer before it is allocated: 100 stored bytes can claim at most 101 *
  // 13160 = 1329160 bytes.
  if (dataSize > 0x7FFFFFFFu || (compressed && dataSize > (storedSize + 1) * kMaxExpansion))
    needsRecovery();

  // Rounded up to the 32-byte grid of the pages but not past the end of the file. The check above
  // ensures that all encoded words are still inside.
  const OdUInt64 readSize = std::min<OdUInt64>(
      (words * OdDwgReedSolomonCoder::kWordSize + 31) & ~OdUInt64(31), available);
  m_scratchA.resize(size_t(readSize));
  {
    // Seek and read must not be separated, or another user of the lock could move the stream
    // between them. The scratch buffers are outside this lock.
    OdMutexAutoLock<OdMutex> guard(m_lock);
    file->seek(OdInt64(start), OdSeek::kFromStart);
    file->getBytes(m_scratchA.data(), OdUInt32(readSize));
  }
  m_scratchB.resize(size_t(payloadSize));
  oddbRsDecodeInterleaved(m_scratchB.data(), m_scratchA.data(), payloadSize, words, m_systemCoder);
  // The page holds its unit `copies` times: the first copy whose checks hold is taken.
  const OdUInt64 unitSize = oddbAlign8(storedSize);
  for (OdUInt64 copy = 0; copy < page.copies; ++copy) {
    const OdUInt8* unit = m_scratchB.data() + copy * unitSize;
    // The CRC covers the stored bytes without the padding up to 8. It is tested first, so a
    // damaged copy is normally skipped before decompression.
    if (oddbDwgCrc64Seeded(unit, storedSize, seed) != page.crcStored)
      continue;
    m_scratchA.assign(size_t(dataSize), 0);
    try {
      if (compressed)
        m_compressor.decompress(unit, OdUInt32(storedSize), m_scratchA.data(), OdUInt32(dataSize));
      else
        std::memcpy(m_scratchA.data(), unit, size_t(dataSize));
    } catch (const OdError&) {
      continue;
    }
    if (oddbDwgCrc64Seeded(m_scratchA.data(), dataSize, seed) == page.crcData)
      return m_scratchA;
  }
  throw OdError(eCRCDoesNotMatch);
}

// Builds the full image of a system page in m_scratchA and records in `page` the sizes, CRCs and
// copy count that readSystemPage needs later. Nothing is written to the file here; the image has
// to be passed on before the scratch buffer is used again.
const std::vector<OdUInt8>& OdDwgR21FileController::writeSystemPage(OdStreamBuf* data,
                                                                    OdUInt64 pageSize,
                                                                    OdUInt64 seed,
                                                                    SystemPage& page) {
  data->rewind();
  const OdUInt64 dataSize = data->length();
  m_scratchA.resize(size_t(dataSize));
  if (dataSize != 0)
    data->getBytes(m_scratchA.data(), OdUInt32(dataSize));
  page.dataSize = dataSize;
  page.crcData = oddbDwgCrc64Seeded(m_scratchA.data(), dataSize, seed);

  m_compressor.compressArray(m_scratchA, m_scratchB);
  if (m_scratchB.size() >= m_scratchA.size())
    m_scratchB = m_scratchA;
  const OdUInt64 storedSize = m_scratchB.size();
  page.storedSize = storedSize;
  page.crcStored = oddbDwgCrc64Seeded(m_scratchB.data(), storedSize, seed);

  // At least 8, so that an empty stream does not lead to a division by zero below.
  const OdUInt64 unitSize = std::max<OdUInt64>(oddbAlign8(storedSize), 8);
  // Each 255-byte word carries 239 bytes of payload. A page of 1024 bytes has 4 words and 956
  // payload bytes, so 100 stored bytes, a unit of 104, fit 9 times. A unit larger than the payload
  // is refused.
  const OdUInt64 copies = ((pageSize / 255) * 239) / unitSize;
  if (copies == 0)
    throw OdError(eInvalidInput);
  page.copies = copies;
  // The new bytes are zero, which also pads the first unit before it is copied to the others.
  m_scratchB.resize(size_t(unitSize * copies), 0);
  for (OdUInt64 copy = 1; copy < copies; ++copy)
    std::memcpy(m_scratchB.data() + copy * unitSize, m_scratchB.data(), size_t(unitSize));

  m_scratchA.assign(size_t(pageSize), 0);
  const OdUInt64 encodedSize =
      oddbRsWordCount(unitSize * copies, m_systemCoder) * OdDwgReedSolomonCoder::kWordSize;
  oddbRsEncodeInterleaved(m_scratchA.data(), m_scratchB.data(), unitSize * copies, m_systemCoder,
                          m_random.fillBuffer());
  m_random.fill(m_scratchA.data() + encodedSize, pageSize - encodedSize);
  return m_scratchA;
}

// Writes a page at the current stream position, not necessarily at the end, and gives it the next
// id. The position must not lie before the start of the pages, because the table holds the
// unsigned distance from there. A size of 100 is filled up to 128 with 28 random bytes, and the
// table records 128.
OdInt64 OdDwgR21FileController::appendPage(const OdUInt8* image, OdUInt64 size) {
  OdStreamBuf* file = m_fileStream.get();
  if (!file)
    throw OdError(eNotApplicable);
  const OdUInt64 position = file->tell();
  const OdUInt64 padded = (size + 31) & ~OdUInt64(31);
  file->putBytes(image, OdUInt32(size));
  if (padded != size) {
    OdUInt8 fill[32];
    m_random.fill(fill, padded - size);
    file->putBytes(fill, OdUInt32(padded - size));
  }
  if (m_pageTable.empty())
    m_pageTable.emplace_back(); // ids count from 1
  const OdInt64 id = OdInt64(m_pageTable.size());
  m_pageTable.push_back({id, position - OdDwgR21Layout::kPagesOffset, padded});
  return id;
}

// Rebuilds m_pageTable from pairs of size and id. The map stores no offsets: pages follow each
// other in map order, so an offset is the sum of the sizes before it. With sizes 0x400, 0x400 and
// 0x800 the pages start at 0, 0x400 and 0x800.
void OdDwgR21FileController::readPageMap() {
  const SystemPage page{m_header.pageMapSizeStored, m_header.pageMapSizeData,
                        m_header.pageMapCrcStored, m_header.pageMapCrcData, m_header.pageMapCopies};
  // The file holds the page map twice: the second copy stands in for a damaged first.
  std::vector<OdUInt8> data;
  try {
    data = readSystemPage(OdUInt32(m_header.pageMapOffset), page, m_header.pageMapCrcSeed);
  } catch (const OdError&) {
    if (m_header.pageMap2Offset == 0 || m_header.pageMap2Offset == m_header.pageMapOffset)
      throw;
    data = readSystemPage(OdUInt32(m_header.pageMap2Offset), page, m_header.pageMapCrcSeed);
  }
  const OdUInt64 entryCount = data.size() / 16;
  const OdUInt64 fileLength = m_fileStream->length();
  // A page lies within the file as it was written (up to 4 GB): a file cut short lacks the last.
  const OdUInt64 writtenLength =
      std::max(fileLength, std::min(m_header.fileSize, OdUInt64(1) << 32));
  // Every page takes 32 bytes or more of the file: larger ids cannot be real.
  if (m_header.maxPageId > entryCount + fileLength / 32)
    needsRecovery();
  // Ids that the map does not list keep a default entry.
  m_pageTable.assign(size_t(m_header.maxPageId + 1), PageEntry{});
  OdUInt64 runningOffset = 0;
  for (OdUInt64 i = 0; i < entryCount; ++i) {
    const OdInt64 size = OdInt64(load64(data.data() + 16 * i));
    const OdInt64 id = OdInt64(load64(data.data() + 16 * i + 8));
    // A negative id takes the slot of its absolute value and keeps its sign in the entry; its size
    // still counts in the running offset. Negating as unsigned is defined even for the smallest
    // 64-bit value.
    const OdUInt64 index = id < 0 ? OdUInt64(0) - OdUInt64(id) : OdUInt64(id);
    if (index >= m_pageTable.size())
      throw OdError_InvalidIndex();
    if (size < 0 || OdUInt64(size) > writtenLength)
      needsRecovery();
    m_pageTable[size_t(index)] = {id, runningOffset, OdUInt64(size)};
    runningOffset += OdUInt64(size);
  }
}

// Needs the page table from readPageMap, since the header names the section map by page id. Both
// copies share one set of sizes, CRCs and seed, so only the offset changes for the second attempt.
void OdDwgR21FileController::readSectionMap() {
  if (m_header.sectionMapId >= m_pageTable.size())
    throw OdError_InvalidIndex();
  const PageEntry& entry = m_pageTable[size_t(m_header.sectionMapId)];
  const SystemPage page{m_header.sectionMapSizeStored, m_header.sectionMapSizeData,
                        m_header.sectionMapCrcStored, m_header.sectionMapCrcData,
                        m_header.sectionMapCopies};
  // The file holds the section map twice: the second copy stands in for a damaged first.
  std::vector<OdUInt8> data;
  try {
    data = readSystemPage(OdUInt32(entry.offset), page, m_header.sectionMapCrcSeed);
  } catch (const OdError&) {
    const OdUInt64 second = m_header.sectionMap2Id;
    if (second == 0 || second == m_header.sectionMapId || second >= m_pageTable.size())
      throw;
    data = readSystemPage(OdUInt32(m_pageTable[size_t(second)].offset), page,
                          m_header.sectionMapCrcSeed);
  }
  OdFlatMemStreamPtr map = OdFlatMemStream::createNew(data.data(), data.size());
  while (!map->isEof()) {
    OdDwgR21FileSectionPtr section = oddbCreateR21FileSection(this);
    section->readDescription(map.get());
    // A description without a name is still read, which moves the stream to the next one, but it
    // is not added.
    if (!section->name().isEmpty())
      addSection(section.get());
  }
}

// Looks up the slot by the absolute value of the id, as readPageMap filled it, and turns the
// offset from the start of the pages into a position in the file.
OdUInt64 OdDwgR21FileController::pageFileOffset(OdInt64 pageId) const {
  const OdUInt64 index = pageId < 0 ? OdUInt64(0) - OdUInt64(pageId) : OdUInt64(pageId);
  if (index >= m_pageTable.size())
    throw OdError_InvalidIndex();
  return OdDwgR21Layout::kPagesOffset + m_pageTable[size_t(index)].offset;
}

OdUInt64 OdDwgR21FileController::pageSizeOf(OdInt64 pageId) const {
  const OdUInt64 index = pageId < 0 ? OdUInt64(0) - OdUInt64(pageId) : OdUInt64(pageId);
  if (index >= m_pageTable.size())
    throw OdError_InvalidIndex();
  return m_pageTable[size_t(index)].size;
}

OdString OdDwgR21FileController::describePage(const OdString& sectionName, OdUInt64 sectionOffset,
                                              OdUInt64 fileOffset) {
  OdString text;
  text.format(u"section \"%ls\", the page from byte %llu at file offset 0x%llX",
              sectionName.wideChars(), static_cast<unsigned long long>(sectionOffset),
              static_cast<unsigned long long>(fileOffset));
  return text;
}

// Ends in an exception that names the section, the byte within it and the place in the file, so
// that the damage can be located.
void OdDwgR21FileController::dataPageDamaged(const OdString& sectionName, OdUInt64 sectionOffset,
                                             OdUInt64 fileOffset, const OdString& damage) {
  throw oddwgDamageError(eDwgFileNeedsRecovery, sectionName,
                         describePage(sectionName, sectionOffset, fileOffset) + OdString(u": ") +
                             damage);
}

// An unknown name gives a null pointer, not an exception.
OdDwgR21FileSectionPtr OdDwgR21FileController::section(const OdString& name) const {
  const auto found = m_sections.find(name);
  return found == m_sections.end() ? OdDwgR21FileSectionPtr() : found->second;
}

// A section whose name is already present replaces the earlier one.
void OdDwgR21FileController::addSection(OdDwgR21FileSection* section) {
  m_sections[section->name()] = section;
}

std::vector<OdString> OdDwgR21FileController::sectionNames() const {
  std::vector<OdString> names;
  for (const auto& entry : m_sections)
    names.push_back(entry.first);
  return names;
}
