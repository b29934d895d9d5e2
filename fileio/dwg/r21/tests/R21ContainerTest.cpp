/*
 * Tests the 2007 file container from the header block down to the section pages, on corpus
 * drawings and on small files built in memory. Opening follows a fixed chain: the header block
 * gives seeds and map locations, the page map turns page ids into offsets, and the section map
 * then names the sections whose streams are read. Other tests write a header block or page map and
 * read it back, share one section between threads, or damage bytes and expect a result code. The
 * corpus must be present under LUMDEX_CORPUS_DIR.
 */
#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21PagedStreamMTHelper.h"

#include "database/core/testsupport/OdTestResult.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// A path that cannot be opened gives an empty buffer, not an error.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Directory iteration has no defined order, so the list is sorted to keep runs and their traces
// comparable.
std::vector<std::filesystem::path> corpus2007() {
  const std::filesystem::path root(LUMDEX_CORPUS_DIR);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(root / "libredwg" / "2007"))
    if (entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  files.push_back(root / "libredwg" / "example_2007.dwg");
  std::sort(files.begin(), files.end());
  return files;
}

// A controller over a file held in memory.
struct OpenedFile {
  // The version comes from the sixth byte of the file tag: '1', as in AC1021, selects 27, and
  // another character selects the earlier layout, 26.
  explicit OpenedFile(Bytes bytes) : data(std::move(bytes)) {
    stream = OdFlatMemStream::createNew(data.data(), data.size());
    controller.setFileStream(stream.get());
    controller.setVersions(data[5] == '1' ? 27 : 26, data[0x0B]);
  }
  // The order matters. Seeds and the place of the page map come from the header, and the section
  // map is itself a page whose position is known only after the page map is read.
  void open() {
    controller.readFileHeaderBlock();
    controller.reseedFromHeader();
    controller.readPageMap();
    controller.readSectionMap();
  }
  // Declared first, so it is destroyed last: the stream is made over these bytes and the
  // controller is given that stream.
  Bytes data;
  OdStreamBufPtr stream;
  OdDwgR21FileController controller;
};

// Rewinds first because a section may have been read before and its cursor left elsewhere. An
// empty section skips the read and returns an empty buffer.
Bytes readSection(OdDwgR21FileSection& section) {
  Bytes bytes(size_t(section.length()));
  section.rewind();
  if (!bytes.empty())
    section.getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

TEST(DwgR21Container, CorpusFilesDecodeHeaderMapsAndSections) {
  const std::vector<std::filesystem::path> files = corpus2007();
  // Guards against passing on an empty or partly copied corpus, where the loop below would check
  // little or nothing.
  ASSERT_GE(files.size(), 18u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    OpenedFile file(readFile(path));
    ASSERT_NO_THROW(file.open());
    const OdDwgR21FileHeader& header = file.controller.header();
    EXPECT_EQ(header.fileSize, file.data.size());
    for (const char16_t* name :
         {u"AcDb:Header", u"AcDb:Classes", u"AcDb:Handles", u"AcDb:AcDbObjects"}) {
      OdDwgR21FileSectionPtr section = file.controller.section(name);
      ASSERT_FALSE(section.isNull());
      EXPECT_GT(section->length(), 0u);
    }
    // Every page of every section passes its checks.
    for (const OdString& name : file.controller.sectionNames()) {
      OdDwgR21FileSectionPtr section = file.controller.section(name);
      EXPECT_NO_THROW(readSection(*section));
    }
    // Readers check nothing in the trailer, but the writers' check values hold.
    const OdDwgR21HeaderTrailer& trailer = file.controller.trailer();
    EXPECT_EQ(trailer.checkA, trailer.checkValueA());
    EXPECT_EQ(trailer.checkB, trailer.checkValueB());
    // The header section starts with its sentinel.
    const Bytes headerBytes = readSection(*file.controller.section(u"AcDb:Header"));
    const Bytes sentinel = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9};
    EXPECT_EQ(Bytes(headerBytes.begin(), headerBytes.begin() + 8), sentinel);
  }
}

TEST(DwgR21Checksums, CorpusPageChecksumsFeedBytesInGroupOrder) {
  OpenedFile file(
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "2007" / "Line.dwg"));
  file.open();
  OdDwgR21FileSectionPtr header = file.controller.section(u"AcDb:Header");
  // Reading the section is what loads its pages; the assertion on page.buffer below depends on it.
  readSection(*header);
  const OdDwgR21PageRecord& page = header->pages()[0];
  ASSERT_TRUE(page.buffer);
  const OdUInt64 seed = file.controller.header().dataCrcSeed;
  EXPECT_EQ(oddbDwgR21Checksum(page.buffer.get(), page.dataSize, seed), page.checksum);
  // The same sums over the bytes in memory order do not give the stored value.
  const OdUInt64 start = (page.dataSize + seed) * 214013u + 2531011u;
  // The low 16 bits of the start value seed the first sum and the next 16 bits the second.
  // Reducing at every byte gives the same remainders as reducing at the end, so the feeding order
  // is the one difference from the real checksum.
  OdUInt64 sum1 = start & 0xFFFF, sum2 = (start >> 16) & 0xFFFF;
  for (OdUInt64 i = 0; i < page.dataSize; ++i) {
    sum1 = (sum1 + page.buffer[i]) % 65521;
    sum2 = (sum2 + sum1) % 65521;
  }
  EXPECT_NE((sum2 << 16) | sum1, page.checksum);
}

// Hands each worker its own buffers by index. The vector is sized once and never grows, so the
// pointers given out stay valid while the threads run; an index past the end gets null.
struct ThreadBuffers : OdDwgR21ThreadBufferSource {
  explicit ThreadBuffers(size_t count) : buffers(count) {}
  OdDwgR21ThreadBuffers* threadBuffers(OdUInt32 index) override {
    return index < buffers.size() ? &buffers[index] : nullptr;
  }
  std::vector<OdDwgR21ThreadBuffers> buffers;
};

TEST(DwgR21Sections, WorkerCursorsShareThePagesOfASection) {
  const Bytes bytes =
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "example_2007.dwg");
  OpenedFile reference(bytes);
  reference.open();
  const Bytes expected = readSection(*reference.controller.section(u"AcDb:AcDbObjects"));

  OpenedFile file(bytes);
  file.open();
  OdDwgR21FileSectionPtr objects = file.controller.section(u"AcDb:AcDbObjects");
  // Done before the first worker starts, since all cursors use the same page records at once.
  objects->assignPageLocks();
  constexpr OdUInt32 kThreads = 4;
  ThreadBuffers buffers(kThreads);
  std::vector<Bytes> results(kThreads);
  std::vector<std::thread> workers;
  for (OdUInt32 index = 0; index < kThreads; ++index) {
    // The index is captured by value because the loop changes it while earlier workers are still
    // running. Each worker writes to its own element of results, which is already at full size, so
    // that vector needs no lock.
    workers.emplace_back([&, index] {
      OdDwgR21PagedStreamMTHelperPtr cursor = oddbCreateR21MTCursor(objects.get(), &buffers, index);
      Bytes& out = results[index];
      out.assign(expected.size(), 0);
      // Each thread reads in chunks from its own starting point, wrapping around.
      const OdUInt64 length = cursor->length();
      const OdUInt64 chunk = 997;
      for (OdUInt64 done = 0, at = index * length / kThreads; done < length;) {
        // A read is cut at the end of the section as well as at the bytes still due. With a length
        // of 10000, worker 1 starts at 2500, makes seven reads of 997 to reach 9479, takes 521,
        // wraps to 0 and ends with 997, 997 and 506.
        const OdUInt64 taken = std::min(chunk, std::min(length - done, length - at));
        cursor->seek(OdInt64(at), OdSeek::kFromStart);
        cursor->getBytes(out.data() + at, OdUInt32(taken));
        done += taken;
        at = (at + taken) % length;
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  for (OdUInt32 index = 0; index < kThreads; ++index)
    EXPECT_EQ(results[index], expected) << "thread " << index;

  // Index 9 has no buffers in a source of 4, yet a cursor is still created. Writing through it is
  // refused with a code.
  OdDwgR21PagedStreamMTHelperPtr cursor = oddbCreateR21MTCursor(objects.get(), &buffers, 9);
  EXPECT_TRUE(cursor->isEof()); // made at the end
  EXPECT_EQ(odTestCodeOf([&] { cursor->putByte(1); }), eUnsupportedMethod);
}

// Pages held when the thread cursors began go with the others once they are done, and still count
// as held for the order of the reads until the records in them are taken in.
TEST(DwgR21Sections, PagesHeldBeforeTheCursorsGoWhenTheyAreDone) {
  OpenedFile file(
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "example_2007.dwg"));
  file.open();
  OdDwgR21FileSectionPtr objects = file.controller.section(u"AcDb:AcDbObjects");
  const size_t pages = objects->pages().size();
  ASSERT_GT(pages, 1u);
  // A record at the start of each page, reaching to the next one.
  std::vector<OdUInt64> records;
  for (const OdDwgR21PageRecord& page : objects->pages())
    records.push_back(page.offset);
  // The plan is made before the read, so every page still has a record waiting for it and the read
  // below leaves them all held.
  objects->planRecordReads(records);
  readSection(*objects);
  EXPECT_EQ(objects->pagesHeld(), pages);
  objects->assignPageLocks();
  // From here the two queries differ: pagesHeld() drops to 0 as the buffers go, while pageHeld()
  // stays true for a page until its planned record is reported as taken.
  objects->letPagesGoAgain();
  EXPECT_EQ(objects->pagesHeld(), 0u);
  for (size_t page = 0; page < pages; ++page)
    EXPECT_TRUE(objects->pageHeld(page)) << page;
  for (size_t index = 0; index < pages; ++index) {
    // A record ends where the next one starts, and the last one ends with the section, so each
    // record lies within a single page and taking it frees exactly that page.
    const OdUInt64 end = index + 1 < pages ? records[index + 1] : objects->length();
    objects->threadRecordTaken(records[index], end - records[index]);
    EXPECT_FALSE(objects->pageHeld(index)) << index;
  }
  EXPECT_EQ(objects->pagesHeld(), 0u);
}

TEST(DwgR21Container, DamagedHeaderBlockIsCorrectedOrRefused) {
  const Bytes original =
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "2007" / "Line.dwg");
  // 8 changed bytes in each of the 3 interleaved code words: corrected.
  Bytes damaged = original;
  // Byte k of word d is stored at d + 3k from 0x80. Here k is 1, 30 and so on to 204, so each word
  // gets exactly the 8 errors that the code can still correct.
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 8; ++i)
      damaged[0x80 + 3 * (i * 29 + 1) + d] ^= 0xA5;
  OpenedFile corrected(damaged);
  ASSERT_NO_THROW(corrected.open());
  OpenedFile reference(original);
  reference.open();
  EXPECT_EQ(corrected.controller.header().pageMapId, reference.controller.header().pageMapId);
  EXPECT_EQ(corrected.controller.header().randomSeed, reference.controller.header().randomSeed);

  // 9 in one word is beyond the code: a check fails.
  for (int i = 0; i < 9; ++i)
    damaged[0x80 + 3 * (i * 7 + 100)] ^= 0x3C;
  OpenedFile broken(damaged);
  EXPECT_EQ(odTestCodeOf([&] { broken.open(); }), eCRCDoesNotMatch);
}

TEST(DwgR21Container, HeaderBlockWrittenReadsBack) {
  // A file of pages only, then the header block written by the controller at its end and 0x80.
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  // Covers the first 0x80 bytes and the 0x400 bytes of the header block, so whatever is appended
  // next starts where the pages begin.
  Bytes start(0x480, 0);
  stream->putBytes(start.data(), OdUInt32(start.size()));
  OdDwgR21FileController writer;
  writer.seedWriter(42);
  writer.setFileStream(stream.get());
  writer.header().pageMapId = 3;
  writer.header().maxPageId = 9;
  writer.header().sectionMapSizeData = 0x1234;
  writer.header().randomSeed = 0x1111222233334444ull;
  writer.header().dataCrcSeed = 7;
  writer.header().pageMapCrcSeed = 5;
  // Follows the seed assignments above, as it does after a header has been read, because it takes
  // its values from the header.
  writer.reseedFromHeader();
  writer.writeFileHeaderBlock();
  EXPECT_EQ(stream->length(), 0x480u + 0x400u);

  OdDwgR21FileController reader;
  reader.setFileStream(stream.get());
  reader.readFileHeaderBlock();
  EXPECT_EQ(reader.header().pageMapId, 3u);
  EXPECT_EQ(reader.header().maxPageId, 9u);
  EXPECT_EQ(reader.header().sectionMapSizeData, 0x1234u);
  // The test never sets fileSize, so this shows that the writer fills it in and counts the copy of
  // the block at the end of the file.
  EXPECT_EQ(reader.header().fileSize, 0x480u + 0x400u);
  EXPECT_EQ(reader.header().dataCrcSeed, 7u);
  EXPECT_EQ(reader.header().pageMapCrcSeed, 5u); // stored encoded, decoded with a data seed
  EXPECT_EQ(reader.header().sectionMapCrcSeed, 0u);
}

// Writes the low byte first whatever the byte order of the host: 17 becomes 0x11 followed by seven
// zeros.
void put64(OdUInt8* bytes, OdUInt64 value) {
  for (int i = 0; i < 8; ++i, value >>= 8)
    bytes[i] = OdUInt8(value);
}

// A file of 0x480 + 0x400 bytes whose header block carries `record` stored as it is, with the
// stored length `storedLength` and the prefix of the version.
Bytes makeHeaderBlockFile(int version, Bytes record, OdInt64 storedLength,
                          bool wrongRecordCrc = false) {
  // Version 26 keeps the record's own CRC at 48, version 27 in the last 8 of its 272 bytes. The
  // record must be long enough for the field of its version.
  const bool early = version < 27;
  if (early) {
    // The CRC is taken with its own field set to zero and stored there afterwards, so a reader has
    // to clear the field before it computes the value again.
    put64(record.data() + 48, 0);
    put64(record.data() + 48, oddbDwgCrc64EcmaSeeded(record.data(), record.size(), 0));
  } else {
    put64(record.data() + 264, 0);
    put64(record.data() + 264, oddbDwgCrc64EcmaSeeded2(record.data(), record.size(), 0));
  }
  if (wrongRecordCrc)
    record[early ? 48 : 264] ^= 1;
  const OdUInt64 seed = 0x0123456789ABCDEFull;
  OdUInt8 seedBytes[16];
  put64(seedBytes, seed);
  // The early prefix repeats the seed, while the later one rotates it left by its low five bits:
  // 0xEF & 31 is 15 here.
  put64(seedBytes + 8, early ? seed : oddbRotl64(seed, seed & 31));
  const OdUInt64 seedCheck =
      early ? oddbDwgCrc64Seeded(seedBytes, 16, 0) : oddbDwgCrc64EcmaSeeded(seedBytes, 16, 0);
  // Computed after the optional flip above, so it matches the altered record. With wrongRecordCrc
  // the stored bytes pass their check and the failure can come only from the record's own CRC.
  const OdUInt64 storedCrc = early ? oddbDwgCrc64EcmaSeeded(record.data(), record.size(), 0)
                                   : oddbDwgCrc64EcmaSeeded2(record.data(), record.size(), 0);
  // 717 is three words of 239 data bytes (255 less 16 of parity), so the payload fills the code
  // words completely. The record follows a prefix of 32 bytes.
  Bytes payload(717, 0);
  // The four prefix fields are swapped in pairs between the versions: seed, check, length, CRC in
  // the early one, and check, seed, CRC, length in the later one. Read with the wrong version, the
  // check is taken for the seed.
  put64(payload.data() + (early ? 0 : 8), seed);
  put64(payload.data() + (early ? 8 : 0), seedCheck);
  put64(payload.data() + (early ? 16 : 24), OdUInt64(storedLength));
  put64(payload.data() + (early ? 24 : 16), storedCrc);
  std::copy(record.begin(), record.end(), payload.begin() + 32);

  OdDwgR21FileController coderOwner;
  Bytes file(0x480 + 0x400, 0);
  const Bytes fill(512, 0);
  oddbRsEncodeInterleaved(file.data() + 0x80, payload.data(), payload.size(),
                          coderOwner.systemCoder(), fill.data());
  return file;
}

OdResult readHeaderBlock(Bytes file, int version, OdDwgR21FileHeader* header = nullptr) {
  OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(file.data(), file.size());
  OdDwgR21FileController controller;
  controller.setFileStream(stream.get());
  // The version is passed in because the built files have only zeros where the version tag would
  // be.
  controller.setVersions(version, 0);
  const OdResult code = odTestCodeOf([&] { controller.readFileHeaderBlock(); });
  // Copied whatever the result was, so the fields mean something only when the code is eOk.
  if (header)
    *header = controller.header();
  return code;
}

TEST(DwgR21Container, DamagedCopiesEndInAnErrorCode) {
  const Bytes original =
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "2007" / "Line.dwg");
  OpenedFile reference(original);
  reference.open();
  // Aim at the header block, the two system pages, and the pages of two sections.
  std::vector<std::pair<OdUInt64, OdUInt64>> areas = {{0x80, 0x480}};
  const OdDwgR21FileHeader& header = reference.controller.header();
  for (OdInt64 id : {OdInt64(header.pageMapId), OdInt64(header.sectionMapId)}) {
    const OdUInt64 start = reference.controller.pageFileOffset(id);
    areas.push_back({start, start + reference.controller.pageSizeOf(id)});
  }
  for (const char16_t* name : {u"AcDb:Header", u"AcDb:Handles"}) {
    for (const OdDwgR21PageRecord& page : reference.controller.section(name)->pages()) {
      const OdUInt64 start = reference.controller.pageFileOffset(page.pageId);
      areas.push_back({start, start + 64}); // the start of its code words and stored bytes
    }
  }
  std::mt19937 random(17);
  // Counts the mutants that end in an OdError. One that is opened and read through is fine too,
  // since small damage is corrected by the code words.
  int failures = 0;
  for (int mutant = 0; mutant < 48; ++mutant) {
    Bytes damaged = original;
    // Every eighth mutant is cut to a random length, 6 of the 48. The others get 1 to 40 hits
    // inside one area, chosen in turn.
    if (mutant % 8 == 7) {
      damaged.resize(random() % original.size());
    } else {
      const auto& area = areas[size_t(mutant) % areas.size()];
      const int flips = 1 + int(random() % 40);
      // The mask is 1 to 255, never 0, so a hit always changes the byte it lands on.
      for (int i = 0; i < flips; ++i)
        damaged[area.first + random() % (area.second - area.first)] ^= OdUInt8(1 + random() % 255);
    }
    OpenedFile file(damaged);
    try {
      file.open();
      // Sections are read as well, because damage in their pages does not show while the maps are
      // loaded. An exception other than OdError escapes the catch and fails the test.
      for (const OdString& name : file.controller.sectionNames())
        readSection(*file.controller.section(name));
    } catch (const OdError&) {
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(DwgR21Container, StoredRecordLengthsAndTheEarlyLayout) {
  // Version 27, stored as it is.
  Bytes record(272, 0);
  put64(record.data() + 64, 17);         // pageMapId
  put64(record.data() + 240, 3);         // dataCrcSeed
  put64(record.data() + 32, 1ull << 59); // pageMapCrcSeed, encoded: bit 59 is bit 0
  OdDwgR21FileHeader header;
  // A negative length marks a record stored without compression, so its magnitude must be the
  // record size, 272.
  EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(27, record, -272), 27, &header), eOk);
  EXPECT_EQ(header.pageMapId, 17u);
  EXPECT_EQ(header.pageMapCrcSeed, 1u);
  // One byte short, a positive length larger than the record itself, and a raw length of a single
  // byte: all are refused before a field is used.
  for (OdInt64 wrong : {OdInt64(-271), OdInt64(273), OdInt64(-1)}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(27, record, wrong), 27), eInvalidInput);
  }

  // Version 26: 232 bytes, its own field order, the record CRC at 48; no data seed.
  Bytes early(232, 0);
  put64(early.data() + 56, 21);  // pageMapId
  put64(early.data() + 168, 22); // sectionMapId
  put64(early.data() + 224, 3);  // sectionMapCopies
  EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(26, early, -232), 26, &header), eOk);
  EXPECT_EQ(header.pageMapId, 21u);
  EXPECT_EQ(header.sectionMapId, 22u);
  EXPECT_EQ(header.sectionMapCopies, 3u);
  EXPECT_EQ(header.dataCrcSeed, 0u);
  EXPECT_EQ(header.fixedValueD, 0xF800u); // not in the early record: the built value

  // A record whose own CRC does not match (the stored bytes' CRC does): 81.
  EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(26, early, -232, true), 26), eCRCDoesNotMatch);
  EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(27, record, -272, true), 27), eCRCDoesNotMatch);
  // The seed check of the other version's prefix fails.
  EXPECT_EQ(readHeaderBlock(makeHeaderBlockFile(27, record, -272), 26), eCRCDoesNotMatch);
}

// Writes a page map of (size, id) entries as a system page and reads it back.
OdResult readPageMap(const std::vector<std::pair<OdInt64, OdInt64>>& entries, OdUInt64 maxPageId,
                     std::vector<OdDwgR21FileController::PageEntry>* table = nullptr) {
  // The pages start after the first 0x480 bytes and offsets in the header count from there, which
  // is why the map appended first has pageMapOffset 0.
  OdMemoryStreamPtr file = OdMemoryStream::createWithPageSize(4096);
  const Bytes start(0x480, 0);
  file->putBytes(start.data(), OdUInt32(start.size()));
  OdDwgR21FileController controller;
  controller.setFileStream(file.get());
  OdMemoryStreamPtr map = OdMemoryStream::createWithPageSize(1024);
  // An entry is 16 bytes, the size before the id. A negative id is stored in two's complement.
  for (const auto& [size, id] : entries) {
    OdUInt8 bytes[16];
    put64(bytes, OdUInt64(size));
    put64(bytes + 8, OdUInt64(id));
    map->putBytes(bytes, 16);
  }
  OdDwgR21FileController::SystemPage page;
  const Bytes image = controller.writeSystemPage(map.get(), 0x400, 0, page);
  controller.appendPage(image.data(), image.size());
  OdDwgR21FileHeader& header = controller.header();
  // The reader finds, sizes and checks the map through these header fields, so they have to repeat
  // what writeSystemPage reported for the page just appended.
  header.pageMapOffset = 0;
  header.pageMapSizeStored = page.storedSize;
  header.pageMapSizeData = page.dataSize;
  header.pageMapCrcStored = page.crcStored;
  header.pageMapCrcData = page.crcData;
  header.pageMapCopies = page.copies;
  header.pageMapCrcSeed = 0;
  header.maxPageId = maxPageId;
  const OdResult code = odTestCodeOf([&] { controller.readPageMap(); });
  if (table)
    *table = controller.pageTable();
  return code;
}

TEST(DwgR21Container, PageMapPlacesPagesByTheirIds) {
  std::vector<OdDwgR21FileController::PageEntry> table;
  ASSERT_EQ(readPageMap({{0x400, 1}, {0x100, -5}, {0x200, 2}}, 6, &table), eOk);
  // The table has maxPageId + 1 slots and is indexed by the absolute id, so -5 lands in slot 5 and
  // keeps its sign there. Offsets are running sums of the sizes in map order: 0, then 0x400, then
  // 0x400 + 0x100 = 0x500.
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[1].offset, 0u);
  EXPECT_EQ(table[5].id, -5);
  EXPECT_EQ(table[5].offset, 0x400u);
  EXPECT_EQ(table[5].size, 0x100u);
  EXPECT_EQ(table[2].offset, 0x500u);
  // With a highest id of 6, both 7 and -7 fall outside the table; the limit applies to the
  // absolute value.
  EXPECT_EQ(readPageMap({{0x400, 1}, {0x100, 7}}, 6), eInvalidIndex);
  EXPECT_EQ(readPageMap({{0x400, 1}, {0x100, -7}}, 6), eInvalidIndex);
  // A page-table size far beyond what the file can hold is damage, not an allocation.
  EXPECT_EQ(readPageMap({{0x400, 1}}, 1ull << 40), eDwgFileNeedsRecovery);
}

TEST(DwgR21Container, RandomGeneratorAndFlags) {
  OdDwgR21RandomGenerator generator;
  generator.seed(0x12345678u, 0x9ABCDEF0u);
  // One step of the linear congruential generator on the first seed word gives the first four
  // filler bytes, low byte first. The second seed word has no part in them.
  const OdUInt32 first = 0x12345678u * 214013u + 2531011u;
  EXPECT_EQ(generator.fillBuffer()[0], OdUInt8(first));
  EXPECT_EQ(generator.fillBuffer()[3], OdUInt8(first >> 24));
  // The ten flags sit six bits apart, at 5, 11 and so on to 59, so setting all of 0x3FF must set
  // every one of these places.
  const OdUInt64 encoded = generator.encodeFlags(0x3FF);
  for (int bit = 5; bit <= 59; bit += 6)
    EXPECT_TRUE(encoded & (OdUInt64(1) << bit)) << bit;
  // Just ten bits survive the round trip: 0xFFFF comes back as 0x3FF.
  for (OdUInt64 value : {0x0ull, 0x155ull, 0x2AAull, 0x3FFull, 0xFFFFull})
    EXPECT_EQ(OdDwgR21RandomGenerator::decodeFlags(generator.encodeFlags(value)), value & 0x3FF);
  // The opposite case: with no flag set, the ten places must be clear. The other 54 bits are left
  // unchecked.
  const OdUInt64 zero = generator.encodeFlags(0);
  for (int bit = 5; bit <= 59; bit += 6)
    EXPECT_FALSE(zero & (OdUInt64(1) << bit)) << bit;
}

} // namespace
