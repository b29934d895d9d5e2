/*
 * Writes sections and system pages into a memory file and reads them back through the same
 * controller. A section cuts its data into pages, the controller appends them and keeps their
 * table, and a description written to a separate stream lets a second section object find the
 * pages by id. The tests then alter descriptions, page records, keys or versions and check the
 * exact error code where it is fixed. Settings come before resetForWriting, and flush comes before
 * the description is written.
 */
#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"

#include "database/core/testsupport/OdTestResult.h"
#include "fileio/dwg/r18/tests/DwgTestCrypt.h"
#include "runtime/testsupport/TestSupport.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// Blocks of 16 bytes: every third is random, the others hold i / 7, which repeats each value up to
// seven times. Bytes 0 to 15 are random, 16 to 47 run from 2 to 6, and 48 to 63 are random again.
// A compressor thus meets both runs and literals, and the same seed gives the same bytes on every
// platform.
Bytes patterned(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = (i / 16) % 3 == 0 ? OdUInt8(random()) : OdUInt8(i / 7);
  return bytes;
}

// A controller writing pages into a memory file that starts with the 0x480 bytes before pages.
struct MemoryFile {
  MemoryFile() {
    stream = OdMemoryStream::createWithPageSize(4096);
    const Bytes start(0x480, 0);
    stream->putBytes(start.data(), OdUInt32(start.size()));
    // The controller gets the stream after the leading bytes are in, with the position at 0x480,
    // which is where the first page is then appended.
    controller.setFileStream(stream.get());
    controller.seedWriter(1);
  }
  // Declared before the controller, so it is destroyed after the controller that uses it.
  OdMemoryStreamPtr stream;
  OdDwgR21FileController controller;
};

// Writes `data` as a section and reads it back through its description.
OdDwgR21FileSectionPtr writeAndDescribe(MemoryFile& file, const Bytes& data, OdUInt64 pageSize,
                                        OdUInt64 encoding, bool compressed,
                                        OdUInt64 encryption = 0) {
  OdDwgR21FileSectionPtr written = oddbCreateR21FileSection(&file.controller);
  written->setName(u"AcDb:Test");
  written->setEncryption(encryption);
  written->setPageSize(pageSize);
  written->setEncoding(encoding);
  written->setCompressed(compressed);
  written->resetForWriting();
  written->putBytes(data.data(), OdUInt32(data.size()));
  // Writes the last, partly filled page. Until then that page has id 0, and a description written
  // earlier would carry no usable id for it.
  written->flush();

  OdMemoryStreamPtr map = OdMemoryStream::createWithPageSize(1024);
  written->writeDescription(map.get());
  map->rewind();
  // Shares the controller with the written section, since the description holds page ids that only
  // this controller's table can turn into file positions.
  OdDwgR21FileSectionPtr read = oddbCreateR21FileSection(&file.controller);
  read->readDescription(map.get());
  // The reader has to use up exactly what the writer produced; a field missing on either side
  // leaves bytes over or runs out.
  EXPECT_TRUE(map->isEof());
  return read;
}

Bytes readAll(OdStreamBuf& stream) {
  Bytes bytes(size_t(stream.length()));
  stream.rewind();
  stream.getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

TEST(DwgR21Sections, WrittenSectionsReadBack) {
  struct Row {
    const char* name;
    OdUInt64 encoding;
    bool compressed;
  };
  const Row rows[] = {
      {"interleaved, compressed", 4, true},
      {"interleaved, stored", 4, false},
      {"parity appended, compressed", 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFile file;
    // 0x1000 * 5 / 2 is 10240 bytes, which makes pages of 4096, 4096 and 2048 bytes.
    const Bytes data = patterned(0x1000 * 5 / 2, 9); // two and a half pages
    OdDwgR21FileSectionPtr section =
        writeAndDescribe(file, data, 0x1000, row.encoding, row.compressed);
    EXPECT_EQ(section->name(), OdString(u"AcDb:Test"));
    EXPECT_EQ(section->pages().size(), 3u);
    EXPECT_EQ(section->length(), data.size());
    EXPECT_EQ(readAll(*section), data);
    // Every page image was padded to a multiple of 32.
    for (const OdDwgR21FileController::PageEntry& entry : file.controller.pageTable())
      EXPECT_EQ(entry.size % 32, 0u);
  }
}

TEST(DwgR21Sections, FullPagesAreWrittenAtOnceAndTheRestAtFlush) {
  MemoryFile file;
  OdDwgR21FileSectionPtr section = oddbCreateR21FileSection(&file.controller);
  section->setPageSize(0x100);
  section->resetForWriting();
  // 0x280 bytes at 0x100 per page are two full pages, written during putBytes, and 0x80 bytes that
  // wait for flush.
  const Bytes data = patterned(0x280, 1);
  section->putBytes(data.data(), OdUInt32(data.size()));
  EXPECT_EQ(section->length(), 0x280u);
  EXPECT_EQ(file.controller.pageTable().size(), 1u + 2u); // ids count from 1
  // Id 0 marks a page that is not in the file yet. Ids start at 1, so slot 0 of the table belongs
  // to no page and the table is one longer than the number of pages.
  EXPECT_EQ(section->pages()[2].pageId, 0);
  section->flush();
  EXPECT_EQ(file.controller.pageTable().size(), 1u + 3u);
  EXPECT_EQ(section->pages()[2].pageId, 3);
  EXPECT_EQ(section->pages()[2].dataSize, 0x80u);
}

TEST(DwgR21Sections, SeeksAndReadsAcrossPages) {
  MemoryFile file;
  // 0x300 * 3 + 0x80 is 2432 bytes: three full pages and a fourth of 128 bytes.
  const Bytes data = patterned(0x300 * 3 + 0x80, 4);
  OdDwgR21FileSectionPtr section = writeAndDescribe(file, data, 0x300, 4, true);
  ASSERT_EQ(section->pages().size(), 4u);

  // Across three pages, ending on a page boundary: the cursor is on the fourth page at 0.
  Bytes bytes(0x300 * 3 - 5);
  section->seek(5, OdSeek::kFromStart);
  section->getBytes(bytes.data(), OdUInt32(bytes.size()));
  EXPECT_EQ(bytes, Bytes(data.begin() + 5, data.begin() + 0x900));
  EXPECT_EQ(section->tell(), 0x900u);
  EXPECT_EQ(section->getByte(), data[0x900]);

  // Backwards, forwards, from the end, to the end.
  EXPECT_EQ(section->seek(0x310, OdSeek::kFromStart), 0x310u);
  EXPECT_EQ(section->getByte(), data[0x310]);
  EXPECT_EQ(section->seek(-2, OdSeek::kFromEnd), data.size() - 2);
  EXPECT_EQ(section->getByte(), data[data.size() - 2]);
  // The getByte before this moved the cursor from size - 2 to size - 1, and the relative seek
  // counts from there.
  EXPECT_EQ(section->seek(-0x400, OdSeek::kFromCurrent), data.size() - 1 - 0x400);
  EXPECT_EQ(section->getByte(), data[data.size() - 1 - 0x400]);
  EXPECT_EQ(section->seek(0, OdSeek::kFromEnd), data.size());
  EXPECT_EQ(section->tell(), data.size());
  EXPECT_TRUE(section->isEof());
  EXPECT_EQ(odTestCodeOf([&] { section->getByte(); }), eUnexpectedEndOfFile);

  // The end itself is a valid position, one byte beyond it is not. The next check passes an origin
  // that is none of the three OdSeek values used above.
  EXPECT_EQ(odTestCodeOf([&] { section->seek(1, OdSeek::kFromEnd); }), eUnexpectedEndOfFile);
  EXPECT_EQ(odTestCodeOf([&] { section->seek(0, 3); }), eInvalidInput);
  section->seek(10, OdSeek::kFromStart);
  // From position 10 only size - 10 bytes are left, so the request is ten too long. It must fail
  // as a whole, without moving the cursor.
  Bytes tooMany(data.size());
  EXPECT_EQ(odTestCodeOf([&] { section->getBytes(tooMany.data(), OdUInt32(tooMany.size())); }),
            eUnexpectedEndOfFile);
  EXPECT_EQ(section->tell(), 10u); // nothing taken
}

// A section description in the section map's layout.
struct Description {
  OdUInt64 length = 0;
  OdUInt64 pageSize = 0x7400;
  // The seven values of a page, in file order: offset in the section, page size, page id, data
  // size, stored size, checksum and crc.
  std::vector<std::array<OdUInt64, 7>> pages;

  Bytes bytes() const {
    Bytes out;
    auto put = [&out](OdUInt64 value) {
      for (int i = 0; i < 8; ++i)
        out.push_back(OdUInt8(value >> (8 * i)));
    };
    // The array includes the terminator, so the loop below writes two units, 4 bytes. With two
    // pages a description is 8 * 8 + 4 + 2 * 56 = 180 bytes.
    const char16_t name[] = u"S";
    for (OdUInt64 value : {length, pageSize, OdUInt64(0), OdUInt64(0), OdUInt64(4), OdUInt64(0),
                           OdUInt64(4), OdUInt64(pages.size())})
      put(value);
    for (char16_t unit : name) {
      out.push_back(OdUInt8(unit));
      out.push_back(OdUInt8(unit >> 8));
    }
    for (const auto& page : pages)
      for (OdUInt64 value : page)
        put(value);
    return out;
  }
};

OdResult describe(OdDwgR21FileController& controller, const Description& description,
                  OdDwgR21FileSectionPtr* result = nullptr) {
  Bytes bytes = description.bytes();
  OdFlatMemStreamPtr map = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  OdDwgR21FileSectionPtr section = oddbCreateR21FileSection(&controller);
  const OdResult code = odTestCodeOf([&] { section->readDescription(map.get()); });
  // The section is handed out whatever the code was, so a caller has to look at the code before
  // using it.
  if (result)
    *result = section;
  return code;
}

TEST(DwgR21Sections, DescriptionsAreCheckedAndGapsReadAsZeros) {
  MemoryFile file;
  // A real page of 100 bytes at 0, then one at 300: 100..299 read as zeros.
  const Bytes data = patterned(100, 2);
  OdDwgR21FileSectionPtr written = writeAndDescribe(file, data, 0x200, 4, true);
  const OdDwgR21PageRecord& first = written->pages()[0];
  const std::array<OdUInt64, 7> page0 = {0,
                                         first.pageSize,
                                         OdUInt64(first.pageId),
                                         first.dataSize,
                                         first.storedSize,
                                         first.checksum,
                                         first.crc};
  // The same stored page is entered a second time at offset 300. That is why bytes 300 to 399 must
  // equal the first hundred, and why the section is 400 long.
  std::array<OdUInt64, 7> page1 = page0;
  page1[0] = 300;

  Description gap;
  gap.length = 400;
  gap.pages = {page0, page1};
  OdDwgR21FileSectionPtr section;
  ASSERT_EQ(describe(file.controller, gap, &section), eOk);
  EXPECT_EQ(section->name(), OdString(u"S"));
  ASSERT_EQ(section->pages().size(), 3u);
  EXPECT_FALSE(section->pages()[1].buffer); // zeros are made when read
  const Bytes all = readAll(*section);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 100), data);
  EXPECT_EQ(Bytes(all.begin() + 100, all.begin() + 300), Bytes(200, 0));
  EXPECT_EQ(Bytes(all.begin() + 300, all.end()), data);

  struct Row {
    const char* name;
    Description description;
  };
  // Each bad description differs from the accepted one in a single point, so its failure can only
  // come from that point. A length of 350, for example, ends inside the second page, which covers
  // 300 to 399.
  Description zeroPageSize = gap;
  zeroPageSize.pageSize = 0;
  Description backwards = gap;
  backwards.pages = {page1, page0};
  Description beyond = gap;
  beyond.pages[1][0] = 1ull << 40;
  Description pastLength = gap;
  pastLength.length = 350;
  const Row rows[] = {
      {"page size 0", zeroPageSize},
      {"offsets going back", backwards},
      {"page far beyond the section", beyond},
      {"page data past the length", pastLength},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(describe(file.controller, row.description), eDwgFileNeedsRecovery);
  }
  // A page count larger than the entries that follow.
  Bytes truncated = gap.bytes();
  // Cuts the crc and two bytes of the checksum from the last entry while the count still says two
  // pages.
  truncated.resize(truncated.size() - 10);
  OdFlatMemStreamPtr map = OdFlatMemStream::createNew(truncated.data(), truncated.size());
  EXPECT_EQ(
      odTestCodeOf([&] { oddbCreateR21FileSection(&file.controller)->readDescription(map.get()); }),
      eDwgFileNeedsRecovery);
}

TEST(DwgR21Sections, DamagedPagesFailEveryTime) {
  MemoryFile file;
  const Bytes data = patterned(500, 3);
  OdDwgR21FileSectionPtr section = writeAndDescribe(file, data, 0x400, 4, true);
  // A reference into the section's own records, so each change below takes effect at the next
  // read. Every change is undone before the next, which leaves one cause per failure.
  OdDwgR21PageRecord& page = section->pages()[0];

  // A damaged page is one for the recover.
  page.crc ^= 1;
  EXPECT_EQ(odTestCodeOf([&] { readAll(*section); }), eDwgFileNeedsRecovery);
  // Read again on purpose: the failed page must not stay behind as a buffer that a second read
  // would accept.
  EXPECT_EQ(odTestCodeOf([&] { readAll(*section); }), eDwgFileNeedsRecovery);
  EXPECT_FALSE(page.buffer);
  page.crc ^= 1;

  page.checksum ^= 0x10000;
  EXPECT_EQ(odTestCodeOf([&] { readAll(*section); }), eDwgFileNeedsRecovery);
  page.checksum ^= 0x10000;

  const OdUInt64 stored = page.storedSize;
  page.storedSize = 1 << 20; // larger than its page in the file
  EXPECT_EQ(odTestCodeOf([&] { readAll(*section); }), eInvalidInput);
  page.storedSize = stored;

  const OdInt64 id = page.pageId;
  page.pageId = 1000;
  EXPECT_EQ(odTestCodeOf([&] { readAll(*section); }), eInvalidIndex);
  page.pageId = id;
  // With all values restored the data reads correctly, so none of the failures above left a
  // lasting mark on the section.
  EXPECT_EQ(readAll(*section), data);
}

TEST(DwgR21Sections, EncryptedPagesOfEarlyMaintenanceAreReadAsStored) {
  MemoryFile file;
  const Bytes data = patterned(300, 6);
  OdDwgR21FileSectionPtr section = writeAndDescribe(file, data, 0x400, 4, true);
  // The page was written without encryption and only the flag is set afterwards. Data that comes
  // back intact shows that the reader ignored the flag at maintenance 1.
  section->setEncryption(1);
  file.controller.setVersions(27, 1);
  EXPECT_EQ(readAll(*section), data);

  // A newly described section has no page in memory, so the read below has to go to the file and
  // meet the flag under the changed version.
  OdDwgR21FileSectionPtr again = writeAndDescribe(file, data, 0x400, 4, true);
  again->setEncryption(1);
  file.controller.setVersions(27, 2);
  // Without password support the controller cannot decrypt.
  EXPECT_EQ(odTestCodeOf([&] { readAll(*again); }), eHostAppCannotDecryptData);
}

TEST(DwgR21Sections, EncryptedPagesReadBackThroughTheCipher) {
  OdTestStartedRuntime runtime;
  OdCrypt::registerClass();
  {
    OdTestCryptServiceScope service;
    MemoryFile file;
    file.controller.setVersions(27, 2);
    file.controller.protectionData().m_password = OdString(u"secret");
    file.controller.initCrypt();
    // The password must be in the protection data before initialize, because pages are encrypted
    // and decrypted with what the cipher was last initialized with.
    ASSERT_TRUE(file.controller.crypt()->initialize(file.controller.protectionData()));
    const Bytes data = patterned(2500, 10);
    OdDwgR21FileSectionPtr section = writeAndDescribe(file, data, 0x400, 4, true, 1);
    EXPECT_EQ(readAll(*section), data);

    // Another password gives other bytes: the page no longer passes its checks.
    file.controller.protectionData().m_password = OdString(u"other");
    ASSERT_TRUE(file.controller.crypt()->initialize(file.controller.protectionData()));
    OdDwgR21FileSectionPtr again = writeAndDescribe(file, data, 0x400, 4, true, 1);
    file.controller.protectionData().m_password = OdString(u"secret");
    ASSERT_TRUE(file.controller.crypt()->initialize(file.controller.protectionData()));
    // Only a failure is required, not a code: which check trips first depends on the bytes the
    // wrong password produces.
    EXPECT_NE(odTestCodeOf([&] { readAll(*again); }), eOk);
  }
  OdCrypt::unregisterClass();
}

TEST(DwgR21Sections, SystemPagesRoundTrip) {
  MemoryFile file;
  const Bytes data = patterned(3000, 8);
  OdMemoryStreamPtr source = OdMemoryStream::createWithPageSize(1024);
  source->putBytes(data.data(), OdUInt32(data.size()));
  OdDwgR21FileController::SystemPage page;
  // Fills `page` with what readSystemPage needs later. The value 5 has to be given again on
  // reading; the read with 6 below ends in a CRC error.
  const Bytes image = file.controller.writeSystemPage(source.get(), 0x1000, 5, page);
  EXPECT_EQ(image.size(), 0x1000u);
  EXPECT_GE(page.copies, 1u);
  EXPECT_LT(page.storedSize, data.size());
  const OdInt64 id = file.controller.appendPage(image.data(), image.size());
  // readSystemPage counts offsets from the start of the page area, while pageFileOffset counts
  // from the start of the file. The first page, at 0x480, therefore has offset 0.
  const OdUInt64 offset = file.controller.pageFileOffset(id) - 0x480;
  EXPECT_EQ(file.controller.readSystemPage(OdUInt32(offset), page, 5), data);
  EXPECT_EQ(odTestCodeOf([&] { file.controller.readSystemPage(OdUInt32(offset), page, 6); }),
            eCRCDoesNotMatch);
  OdDwgR21FileController::SystemPage noCopies = page;
  noCopies.copies = 0;
  EXPECT_EQ(odTestCodeOf([&] { file.controller.readSystemPage(OdUInt32(offset), noCopies, 5); }),
            eDwgFileNeedsRecovery);
  // A page that runs past the end of the file: the file was cut.
  OdDwgR21FileController::SystemPage beyond = page;
  beyond.storedSize = 0x100000;
  EXPECT_EQ(odTestCodeOf([&] { file.controller.readSystemPage(OdUInt32(offset), beyond, 5); }),
            eUnexpectedEndOfFile);

  // A 100-byte image takes 128 bytes of the file.
  file.stream->seek(0, OdSeek::kFromEnd); // pages are appended where the file stream stands
  const OdUInt64 before = file.stream->length();
  const Bytes small(100, 0x77);
  const OdInt64 smallId = file.controller.appendPage(small.data(), small.size());
  EXPECT_EQ(file.stream->length() - before, 128u);
  EXPECT_EQ(file.controller.pageSizeOf(smallId), 128u);
  EXPECT_EQ(odTestCodeOf([&] { file.controller.pageSizeOf(smallId + 1); }), eInvalidIndex);
}

} // namespace
