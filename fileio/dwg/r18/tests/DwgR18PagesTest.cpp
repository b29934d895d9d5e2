/*
 * Checks how the bytes of a drawing's sections are packed into compressed pages, found again and
 * read back, first piece by piece and then on whole drawings. Hand-written codes and descriptions
 * pin down the formats, while WrittenSection writes data into a memory file and passes its page
 * map and description to a fresh controller, whose section loads pages as reads reach them. Real
 * drawings are opened in a fixed order: header block, page map, section map, since each step needs
 * what the one before it found. The damage tests change bytes and expect an OdError, not wrong
 * data. The page-release tests follow which pages stay in memory as records are read, on one
 * thread and after thread cursors.
 */
#include "fileio/dwg/OdDwgRecordPages.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"

#include "fileio/dwg/r18/tests/DwgCorpusFiles.h"
#include "fileio/dwg/r18/tests/DwgTestCrypt.h"

#include "database/core/host/OdCrypt.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// Only OdError is turned into a code. Any other exception passes through and fails the test, and
// eOk means that the call returned normally.
template <class Call>
OdResult codeThrownBy(Call call) {
  try {
    call();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The buffer starts as 0xEE, so a byte the engine counts but does not write shows up as a
// difference. Cutting the buffer to the returned count lets one comparison check both length and
// content.
Bytes decoded(const Bytes& code, OdUInt32 outputSize) {
  Bytes output(outputSize, 0xEE);
  OdDwgR18Compressor engine;
  const OdUInt32 written =
      engine.decompress(code.data(), static_cast<OdUInt32>(code.size()), output.data(), outputSize);
  output.resize(written);
  return output;
}

// The same seed gives the same bytes on every run, so a failure can be repeated.
Bytes randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (OdUInt8& byte : bytes)
    byte = static_cast<OdUInt8>(generator() % 7); // few values: runs and repeats
  return bytes;
}

// Widens each char by itself, which is right only for 7-bit text such as the section names used
// here.
OdString ascii(const char* text) {
  OdString result;
  for (; *text; ++text)
    result += static_cast<OdChar>(*text);
  return result;
}

// Reads from the current position, not from the start, so callers rewind or seek first. At the end
// of the stream it returns an empty array without calling getBytes.
Bytes readAll(OdStreamBuf& stream) {
  Bytes bytes(stream.length() - stream.tell());
  if (!bytes.empty())
    stream.getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

TEST(DwgR18Pages, DecompressorDecodesEveryInstructionForm) {
  const Bytes abcd = {0x41, 0x42, 0x43, 0x44};
  // 0x01 opens a run of 1 + 3 = 4 literals, and 0x11 0x00 0x00 is the end instruction that closes
  // every complete code here.
  EXPECT_EQ(decoded({0x01, 0x41, 0x42, 0x43, 0x44, 0x11, 0x00, 0x00}, 4), abcd);

  Bytes repeated = abcd;
  // 0x28 copies 8 + 2 = 10 bytes, and the two zero bytes after it mean one byte back. Source and
  // target overlap, so the copy must go byte by byte for the last 0x44 to repeat: 4 + 10 = 14
  // bytes.
  repeated.insert(repeated.end(), 10, 0x44);
  EXPECT_EQ(decoded({0x01, 0x41, 0x42, 0x43, 0x44, 0x28, 0x00, 0x00, 0x11, 0x00, 0x00}, 14),
            repeated);

  // op 0x20 with the extended count 00 05: 31 + 255 + 5 + 2 = 293 bytes.
  Bytes extended = abcd;
  extended.insert(extended.end(), 293, 0x44);
  EXPECT_EQ(
      decoded({0x01, 0x41, 0x42, 0x43, 0x44, 0x20, 0x00, 0x05, 0x00, 0x00, 0x11, 0x00, 0x00}, 297),
      extended);

  // The short form (op 0x40-0xFF): op 0x5E with B = 0 copies 4 bytes from 4 back, then two
  // literals follow through the op's low bits.
  Bytes shortForm = abcd;
  // In 0x5E the high digit gives the length, 5 - 1 = 4. Bits 2 and 3 hold 3, which with B = 0
  // makes the distance 3 + 1 = 4, and the low two bits ask for 2 literals. The output is 4 + 4 + 2
  // = 10 bytes.
  for (OdUInt8 byte : abcd)
    shortForm.push_back(byte);
  shortForm.push_back(0x58);
  shortForm.push_back(0x59);
  EXPECT_EQ(decoded({0x01, 0x41, 0x42, 0x43, 0x44, 0x5E, 0x00, 0x58, 0x59, 0x11, 0x00, 0x00}, 10),
            shortForm);

  // The long-distance form (op 0x10-0x1F) reaches 0x4000 back or more.
  OdDwgR18Compressor engine;
  Bytes plain = randomBytes(0x4000 + 8, 3);
  Bytes code;
  {
    OdBinaryData literal;
    engine.compress(plain.data(), 0x4000, literal);
    // Without its three end bytes the code can be continued by hand, and the next instruction is
    // due to be a match.
    code.assign(literal.begin(), literal.end() - 3); // without the end instruction
  }
  // op 0x12: length 4, offset 0x4000 (lo = hi = 0): copies the first 4 bytes again.
  code.insert(code.end(), {0x12, 0x00, 0x00, 0x11, 0x00, 0x00});
  // Exactly 0x4000 bytes are out when the match runs, so a distance of 0x4000 lands on the very
  // first byte. Any other distance would copy the wrong four bytes or reach before the start.
  Bytes expected(plain.begin(), plain.begin() + 0x4000);
  expected.insert(expected.end(), plain.begin(), plain.begin() + 4);
  EXPECT_EQ(decoded(code, 0x4004), expected);
}

TEST(DwgR18Pages, DecompressorRejectsDamagedCode) {
  struct Row {
    const char* name;
    Bytes code;
    OdUInt32 outputSize;
  };
  // Each row breaks one bound. 4 literals do not fit in 3 bytes, and 4 + 10 = 14 bytes do not fit
  // in 13. 0x22 0x14 0x00 reaches 0x14 / 4 + 1 = 6 bytes back when only 4 are written. 0x05 asks
  // for 8 literals with 2 left in the input. In the last row each zero byte extends the count, and
  // the input ends before a nonzero byte closes it.
  const Row rows[] = {
      {"output one byte too small", {0x01, 0x41, 0x42, 0x43, 0x44, 0x11, 0x00, 0x00}, 3},
      {"match past the output end",
       {0x01, 0x41, 0x42, 0x43, 0x44, 0x28, 0x00, 0x00, 0x11, 0x00, 0x00},
       13},
      {"match when the output is full", {0x01, 0x41, 0x42, 0x43, 0x44, 0x28, 0x00, 0x00}, 4},
      {"offset before the output start", {0x01, 0x41, 0x42, 0x43, 0x44, 0x22, 0x14, 0x00}, 64},
      {"literals past the input", {0x05, 0x41, 0x42}, 64},
      {"instruction cut off", {0x01, 0x41, 0x42, 0x43, 0x44, 0x22, 0x00}, 64},
      {"end instruction cut off", {0x01, 0x41, 0x42, 0x43, 0x44, 0x11, 0x00}, 64},
      {"byte below 0x10 where a match is due", {0x01, 0x41, 0x42, 0x43, 0x44, 0x05}, 64},
      {"extended count never ends", {0x00, 0x00, 0x00}, 64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codeThrownBy([&] { decoded(row.code, row.outputSize); }), eInvalidInput);
  }
}

TEST(DwgR18Pages, CompressorOutputDecodesBack) {
  OdDwgR18Compressor engine;
  const auto compressed = [&](const Bytes& plain) {
    OdBinaryData code;
    engine.compress(plain.data(), static_cast<OdUInt32>(plain.size()), code);
    return Bytes(code.begin(), code.end());
  };
  // Bytes without a repeat of three are one literal run: its count forms.
  struct Row {
    OdUInt32 size;
    Bytes prefix;
  };
  // Up to 18 literals the count is the first byte plus 3, so 18 gives 0x0F. From 19 on a zero byte
  // comes first and the rest counts beyond 18: 19 gives 0x01, and 273 = 18 + 255 still fits in
  // 0xFF. 274 needs one more zero, worth 255, and then 0x01. Empty input is the end instruction
  // alone.
  const Row rows[] = {
      {0, {0x11}},        {4, {0x01}},         {18, {0x0F}},
      {19, {0x00, 0x01}}, {273, {0x00, 0xFF}}, {274, {0x00, 0x00, 0x01}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    // These bytes take all 256 values, unlike those of randomBytes, whose seven values repeat so
    // often that matches would break up the single literal run. The fixed seed keeps each row the
    // same on every run.
    std::mt19937 generator(row.size);
    Bytes plain(row.size);
    for (OdUInt8& byte : plain)
      byte = static_cast<OdUInt8>(generator());
    const Bytes code = compressed(plain);
    // Stops the test before std::equal could read past the end of a code that is too short.
    ASSERT_GE(code.size(), row.prefix.size());
    EXPECT_TRUE(std::equal(row.prefix.begin(), row.prefix.end(), code.begin()));
    EXPECT_EQ(decoded(code, row.size), plain);
  }

  // Inputs of up to 23 bytes are never searched: one literal run, repeats or not.
  EXPECT_EQ(compressed({'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'X'}),
            (Bytes{0x06, 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'X', 0x11, 0x00, 0x00}));
  EXPECT_EQ(compressed(Bytes(8, 'x')),
            (Bytes{0x05, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 0x11, 0x00, 0x00}));

  // Repetitive pages shrink and come back, whatever the match forms used.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Bytes plain = randomBytes(0x7400, seed);
    const Bytes code = compressed(plain);
    // A compressor that wrote literals only would still decode back correctly. The bound, 22272 of
    // 29696 bytes, makes sure that matches are really found.
    EXPECT_LT(code.size(), plain.size() * 3 / 4);
    EXPECT_EQ(decoded(code, 0x7400), plain);
  }
  // The value steps up by 17 every 5000 bytes, and every 97th byte is one higher: byte 0 is 1,
  // bytes 1 to 96 are 0 and byte 97 is 1 again. Long matches arise both one byte back and 97 bytes
  // back.
  Bytes longRuns(0x7400, 0);
  for (std::size_t i = 0; i < longRuns.size(); ++i)
    longRuns[i] = static_cast<OdUInt8>((i / 5000) * 17 + (i % 97 == 0));
  EXPECT_EQ(decoded(compressed(longRuns), 0x7400), longRuns);

  OdBinaryData code;
  const OdUInt8 three[] = {1, 2, 3};
  // The shortest opening literal run is 4 bytes, so three bytes have no valid code and must be
  // refused.
  EXPECT_EQ(codeThrownBy([&] { engine.compress(three, 3, code); }), eInvalidInput);
}

// A section description in a memory stream.
OdMemoryStreamPtr description(OdUInt64 size, OdUInt32 pageSize,
                              const std::vector<std::pair<OdUInt32, OdUInt64>>& pages) {
  // Numbers go in low byte first. Eight 32-bit values and a 64-byte name make a head of 96 bytes,
  // followed by 16 bytes for each page, with its start as a low and a high half. The 7 in the head
  // comes back as the section id.
  OdMemoryStreamPtr map = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  const auto put32 = [&](OdUInt32 value) {
    for (int i = 0; i < 4; ++i)
      map->putByte(static_cast<OdUInt8>(value >> (8 * i)));
  };
  put32(static_cast<OdUInt32>(size));
  put32(static_cast<OdUInt32>(size >> 32));
  put32(static_cast<OdUInt32>(pages.size()));
  put32(pageSize);
  put32(1);
  put32(2);
  put32(7);
  put32(0);
  // The initialiser fills the rest of the array with zeros, so the name field always has its full
  // 64 bytes.
  char name[64] = "AcDb:Test";
  map->putBytes(name, 64);
  for (const auto& [id, start] : pages) {
    put32(id);
    put32(10);
    put32(static_cast<OdUInt32>(start));
    put32(static_cast<OdUInt32>(start >> 32));
  }
  map->rewind();
  return map;
}

TEST(DwgR18Pages, DescriptionsMakeOneRecordPerPage) {
  // Declared before the section built on it, so it is destroyed after the section.
  OdDwgR18FileController controller;
  OdStaticRxObject<OdDwgR18PagedStream> section(&controller);
  // 100 bytes in pages of 32 make 32 + 32 + 32 + 4, hence four records with 4 valid bytes in the
  // last, although no page is listed.
  OdMemoryStreamPtr map = description(100, 32, {});
  EXPECT_EQ(section.readDescription(*map), OdString(u"AcDb:Test"));
  ASSERT_EQ(section.records().size(), 4u);
  EXPECT_EQ(section.records().back().valid, 4u);
  EXPECT_EQ(section.sectionId(), 7u);

  // No stored page: zeros to the exact size, then the end.
  EXPECT_EQ(readAll(section), Bytes(100, 0));
  EXPECT_TRUE(section.isEof());
  EXPECT_EQ(codeThrownBy([&] { section.getByte(); }), eUnexpectedEndOfFile);
  // A position equal to the length is allowed and is the end, as the seek to 100 below shows. One
  // byte further is refused.
  EXPECT_EQ(codeThrownBy([&] { section.seek(101, OdSeek::kFromStart); }), eUnexpectedEndOfFile);
  EXPECT_EQ(codeThrownBy([&] { section.seek(0, 3); }), eInvalidInput);
  EXPECT_EQ(section.seek(-30, OdSeek::kFromEnd), 70u);
  EXPECT_EQ(section.tell(), 70u);
  EXPECT_EQ(readAll(section).size(), 30u);
  EXPECT_EQ(section.seek(100, OdSeek::kFromStart), 100u);
  EXPECT_TRUE(section.isEof());

  // A stored page further on leaves zero pages before it.
  map = description(100, 32, {{3, 64}});
  section.readDescription(*map);
  // The new description replaces the old one, so there are still four records and not eight. Start
  // 64 belongs to record 64 / 32 = 2, and the records before it get page id 0, which reads as
  // zeros.
  ASSERT_EQ(section.records().size(), 4u);
  EXPECT_EQ(section.records()[0].pageId, 0);
  EXPECT_EQ(section.records()[2].pageId, 3);
  EXPECT_EQ(section.records()[2].start, 64u);

  struct Row {
    const char* name;
    OdUInt64 size;
    OdUInt32 pageSize;
    std::vector<std::pair<OdUInt32, OdUInt64>> pages;
  };
  // A page's start must lie inside the section, on a multiple of the page size, and after the
  // start of the page before it. The last row would need 2^40 records, so the count has to be
  // refused before room is made for them.
  const Row damaged[] = {
      {"page size 0", 100, 0, {}},
      {"start beyond the size", 100, 32, {{1, 128}}},
      {"starts out of order", 100, 32, {{1, 32}, {2, 0}}},
      {"start inside a page", 100, 32, {{1, 16}}},
      {"more pages than a description can hold", OdUInt64(1) << 40, 1, {}},
  };
  for (const Row& row : damaged) {
    SCOPED_TRACE(row.name);
    map = description(row.size, row.pageSize, row.pages);
    EXPECT_EQ(codeThrownBy([&] { section.readDescription(*map); }), eDwgFileNeedsRecovery);
  }
}

// A file written page by page and a controller reading it back.
class WrittenSection {
public:
  // The 0x100 lead bytes take entry 0 of the writer's page map, so the first stored page is entry
  // 1. Encryption must be set up and the layout chosen before any data goes in. The description is
  // written after flush, when the last, partly filled page has been dealt with too.
  WrittenSection(OdUInt32 compression, OdUInt32 encryption, const Bytes& data) {
    m_file = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    const Bytes lead(0x100, 0);
    m_file->putBytes(lead.data(), 0x100);
    m_writer.setFileStream(m_file);
    if (encryption) {
      m_writer.protectionData().m_password = OdString(u"pw");
      m_writer.initCrypt();
      m_writer.crypt()->initialize(m_writer.protectionData());
    }
    OdSmartPtr<OdDwgR18FileSection> section = OdDwgR18FileSection::createObject(&m_writer);
    section->setSectionName(OdString(u"AcDb:Written"));
    section->setLayout(kPageSize, compression, 5, encryption);
    section->resetForWriting();
    section->putBytes(data.data(), static_cast<OdUInt32>(data.size()));
    section->flush();
    m_map = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    section->writeDescription(*m_map);
    m_map->rewind();
  }

  // A new controller over the written file with the writer's page map.
  OdSmartPtr<OdDwgR18FileSection> reread(OdDwgR18FileController& reader) {
    // No page map is written to the file, so the reader gets a copy of the writer's. An encrypted
    // section also needs the same password set up before its first page is read. The reader must
    // outlive the returned section.
    reader.setFileStream(m_file);
    reader.pageMap() = m_writer.pageMap();
    if (m_writer.hasCrypt()) {
      reader.protectionData().m_password = OdString(u"pw");
      reader.initCrypt();
      reader.crypt()->initialize(reader.protectionData());
    }
    OdSmartPtr<OdDwgR18FileSection> section = OdDwgR18FileSection::createObject(&reader);
    // An earlier call leaves the map stream at its end, so rewinding lets one written section be
    // reread several times. readDescription returns the name, and the section is given it here.
    m_map->rewind();
    section->setSectionName(section->readDescription(*m_map));
    return section;
  }

  // Page k covers the section from 1000 * k on, so 3500 bytes fill pages 0 to 2 and half of page
  // 3.
  static constexpr OdUInt32 kPageSize = 1000;
  OdMemoryStreamPtr m_file;
  OdMemoryStreamPtr m_map;
  OdDwgR18FileController m_writer;
};

// Members are built before the constructor body runs and destroyed after the destructor body, so
// OdCrypt is registered and unregistered while the runtime is up.
class DwgR18PagesWithRuntime : public ::testing::Test {
protected:
  DwgR18PagesWithRuntime() { OdCrypt::registerClass(); }
  ~DwgR18PagesWithRuntime() override { OdCrypt::unregisterClass(); }
  OdTestStartedRuntime m_runtime;
  OdTestCryptServiceScope m_crypt;
};

TEST_F(DwgR18PagesWithRuntime, WrittenSectionsReadBackPageByPage) {
  const Bytes data = randomBytes(3500, 11); // three and a half pages
  struct Row {
    const char* name;
    OdUInt32 compression;
    OdUInt32 encryption;
  };
  const Row rows[] = {
      {"compressed", OdDwgR18PagedStream::kCompressed, 0},
      {"stored", OdDwgR18PagedStream::kStored, 0},
      {"compressed and encrypted", OdDwgR18PagedStream::kCompressed, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WrittenSection written(row.compression, row.encryption, data);
    EXPECT_EQ(written.m_writer.pageMap().size(), 5u); // the lead and four pages
    for (const OdDwgR18PageMapEntry& entry : written.m_writer.pageMap())
      EXPECT_EQ(entry.offset % 32, 0u);

    OdDwgR18FileController reader;
    OdSmartPtr<OdDwgR18FileSection> section = written.reread(reader);
    EXPECT_EQ(section->sectionName(), OdString(u"AcDb:Written"));
    EXPECT_EQ(section->length(), 3500u);
    EXPECT_EQ(readAll(*section), data);
    EXPECT_TRUE(section->isEof());
    // Random access lands in the right page.
    section->seek(2999, OdSeek::kFromStart);
    // 2999 is the last byte of page 2 and 3000 the first of page 3, so the second getByte has to
    // move on to the next page by itself.
    EXPECT_EQ(section->getByte(), data[2999]);
    EXPECT_EQ(section->getByte(), data[3000]);
  }
}

TEST_F(DwgR18PagesWithRuntime, PartialPageOfZerosStaysUnstored) {
  Bytes data = randomBytes(2000, 5);
  // The random bytes fill pages 0 and 1 exactly, and the 500 added zeros are all that page 2
  // holds. The page map therefore has the lead and two pages, and the third record keeps page id 0
  // yet still reads as zeros.
  data.resize(2500, 0);
  WrittenSection written(OdDwgR18PagedStream::kCompressed, 0, data);
  EXPECT_EQ(written.m_writer.pageMap().size(), 3u);
  OdDwgR18FileController reader;
  OdSmartPtr<OdDwgR18FileSection> section = written.reread(reader);
  ASSERT_EQ(section->records().size(), 3u);
  EXPECT_EQ(section->records()[2].pageId, 0);
  EXPECT_EQ(readAll(*section), data);
}

TEST_F(DwgR18PagesWithRuntime, DamagedPagesFailOnEveryRead) {
  const Bytes data = randomBytes(1500, 9);
  struct Row {
    const char* name;
    OdUInt64 offsetInPage; // from the start of page 1
    OdResult code;
  };
  // A page starts with a 32-byte header, so offsets 0 and 24 fall in the header and 40 falls 8
  // bytes into the stored data.
  const Row rows[] = {
      {"page type", 0, eDwgFileNeedsRecovery},
      {"header checksum", 24, eDwgFileNeedsRecovery},
      {"stored data", 40, eDwgFileNeedsRecovery},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WrittenSection written(OdDwgR18PagedStream::kCompressed, 0, data);
    // Entry 0 of the page map is the lead, so entry 1 is the section's first page.
    const OdUInt64 at = written.m_writer.pageMap()[1].offset + row.offsetInPage;
    written.m_file->seek(static_cast<OdInt64>(at), OdSeek::kFromStart);
    const OdUInt8 byte = written.m_file->getByte();
    // getByte moved one past the byte, so step back to overwrite that byte and not its neighbour.
    written.m_file->seek(-1, OdSeek::kFromCurrent);
    written.m_file->putByte(byte ^ 0x40);

    OdDwgR18FileController reader;
    OdSmartPtr<OdDwgR18FileSection> section = written.reread(reader);
    EXPECT_EQ(codeThrownBy([&] { section->getByte(); }), row.code);
    section->rewind();
    // A page that failed to load must not count as held, or this second read would hand out its
    // bad bytes without an error.
    EXPECT_EQ(codeThrownBy([&] { section->getByte(); }), row.code);
    // The second page is intact.
    section->seek(1000, OdSeek::kFromStart);
    EXPECT_EQ(section->getByte(), data[1000]);
  }
}

TEST_F(DwgR18PagesWithRuntime, ThreadCursorsReadSharedPages) {
  const Bytes data = randomBytes(3500, 21);
  WrittenSection written(OdDwgR18PagedStream::kCompressed, 0, data);
  OdDwgR18FileController reader;
  OdSmartPtr<OdDwgR18FileSection> section = written.reread(reader);
  // The locks are assigned before any cursor is made, because the cursors share the section's
  // pages. Each cursor has its own position, scratch buffer and engine, all declared before the
  // cursors so that they outlive them.
  section->assignPageLocks();
  OdBinaryData scratch[2];
  OdDwgR18Compressor engines[2];
  OdStreamBufPtr cursors[2] = {
      OdDwgR18PagedStreamMTHelper::createObject(section, 0, &scratch[0], &engines[0]),
      OdDwgR18PagedStreamMTHelper::createObject(section, 1, &scratch[1], &engines[1]),
  };
  for (OdStreamBufPtr& cursor : cursors) {
    EXPECT_TRUE(cursor->isEof()); // past the last page until positioned
    EXPECT_EQ(cursor->tell(), 3500u);
  }
  cursors[1]->seek(1234, OdSeek::kFromStart);
  cursors[0]->rewind();
  EXPECT_EQ(readAll(*cursors[0]), data);
  EXPECT_EQ(readAll(*cursors[1]), Bytes(data.begin() + 1234, data.end()));
  // Moving the cursors leaves the section's own position alone.
  EXPECT_EQ(section->tell(), 0u);
  const OdUInt8 byte = 1;
  EXPECT_EQ(codeThrownBy([&] { cursors[0]->putByte(byte); }), eUnsupportedMethod);
  EXPECT_EQ(codeThrownBy([&] { cursors[0]->putBytes(&byte, 1); }), eUnsupportedMethod);
  EXPECT_EQ(codeThrownBy([&] { cursors[0]->flush(); }), eUnsupportedMethod);
}

TEST(DwgR18Pages, RecordPagesGoOnceEveryRecordInThemIsRead) {
  // Pages at 0, 100, 200 and 300 of a 350-byte section. Records (each up to the next one):
  // 10 in page 0, 90 in pages 0-1, 120 in pages 1-2, 250 in pages 2-3; 400 lies past the end.
  OdDwgRecordPages pages;
  // The offsets come unsorted, with 120 given twice and 400 beyond the end. The repeated 120 must
  // count once, or its pages would wait for a second read that never comes.
  pages.plan({250, 10, 120, 90, 400, 120}, {0, 100, 200, 300}, 350);
  ASSERT_TRUE(pages.planned());
  struct Row {
    OdUInt64 offset;
    std::vector<std::size_t> released;
  };
  // Pages 0, 1 and 2 each wait for two records and page 3 for one. Reading 120 leaves one each in
  // pages 1 and 2, and 250 then frees 2 and 3. A second 250 changes nothing, and neither does 11,
  // where no record starts. After 10, page 0 still waits for 90, which frees 0 and 1 together.
  const Row rows[] = {
      {400, {}}, {120, {}}, {250, {2, 3}}, {250, {}}, {10, {}}, {11, {}}, {90, {0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    std::vector<std::size_t> released;
    pages.recordRead(row.offset, [&](std::size_t page) { released.push_back(page); });
    EXPECT_EQ(released, row.released);
  }
  // The page a record starts in, up to the section's end.
  const std::pair<OdUInt64, std::size_t> starts[] = {{0, 0}, {99, 0}, {100, 1}, {349, 3}};
  for (const auto& [offset, expected] : starts) {
    // 9 is no page of this plan, so an output left unset fails the comparison.
    std::size_t page = 9;
    EXPECT_TRUE(pages.pageOfRecord(offset, page)) << offset;
    EXPECT_EQ(page, expected) << offset;
  }
  std::size_t page = 9;
  EXPECT_FALSE(pages.pageOfRecord(350, page));
  // Nothing to plan: no record inside the section.
  pages.plan({350, 500}, {0, 100}, 350);
  EXPECT_FALSE(pages.planned());
  EXPECT_FALSE(pages.pageOfRecord(0, page));
}

TEST_F(DwgR18PagesWithRuntime, PagesOfReadRecordsAreLetGoAndLoadAgain) {
  const Bytes data = randomBytes(3500, 31); // pages at 0, 1000, 2000, 3000
  WrittenSection written(OdDwgR18PagedStream::kCompressed, 0, data);
  OdDwgR18FileController reader;
  OdSmartPtr<OdDwgR18FileSection> section = written.reread(reader);
  // Records at 0 (page 0), 900 (pages 0-2) and 2500 (pages 2-3).
  section->planRecordReads({0, 900, 2500});
  EXPECT_EQ(readAll(*section), data);
  EXPECT_EQ(section->pagesHeld(), 4u);
  section->recordRead(900);
  EXPECT_EQ(section->pagesHeld(), 3u); // page 1
  section->recordRead(0);
  EXPECT_EQ(section->pagesHeld(), 2u); // page 0
  // Pages let go load again, with the same bytes.
  section->rewind();
  EXPECT_EQ(readAll(*section), data);
  EXPECT_EQ(section->pagesHeld(), 4u);
  section->recordRead(2500);
  // Pages 2 and 3 go. Pages 0 and 1 were loaded again after their records had been counted as
  // read, so no record is left to release them.
  EXPECT_EQ(section->pagesHeld(), 2u);

  // While thread cursors may share the pages, every page stays; once they are done, every page
  // goes, also one held before them, and the plan goes on where it stood. The pages loaded
  // meanwhile lie in one block that goes with them: the threads' heaps keep no holes where they
  // were. The page held before the threads still counts as held for the order of the reads, as
  // on one thread, until its records are read.
  OdSmartPtr<OdDwgR18FileSection> shared = written.reread(reader);
  shared->planRecordReads({0, 900, 2500});
  shared->seek(2600, OdSeek::kFromStart);
  shared->getByte(); // page 2, held before the threads
  shared->assignPageLocks();
  shared->rewind();
  EXPECT_EQ(readAll(*shared), data);
  // While the locks are assigned this does not touch the plan: the record at 0 still counts as
  // unread further down, until threadRecordTaken(0, 900).
  shared->recordRead(0);
  EXPECT_EQ(shared->pagesHeld(), 4u);
  EXPECT_EQ(shared->pagesInKeptPlaces(), 3u);
  shared->letPagesGoAgain();
  EXPECT_EQ(shared->pagesHeld(), 0u);
  EXPECT_EQ(shared->pagesInKeptPlaces(), 0u);
  const auto heldPages = [&] {
    std::vector<std::size_t> held;
    for (std::size_t page = 0; page < 4; ++page)
      if (shared->pageHeld(page))
        held.push_back(page);
    return held;
  };
  // pagesHeld counts pages whose bytes are in memory, while pageHeld answers for the order of the
  // reads. That is why page 2 is still listed here although pagesHeld is 0.
  EXPECT_EQ(heldPages(), (std::vector<std::size_t>{2}));
  // A record the threads read, taken in: the pages of its bytes count as held, those that hold
  // no unread record any more go (the record at 900, 1200 bytes long, lies in pages 0 to 2; page 1
  // goes, the record at 0 is still to read in page 0), without a page loaded again.
  shared->threadRecordTaken(900, 1200);
  EXPECT_EQ(heldPages(), (std::vector<std::size_t>{0, 2}));
  // Bytes 2500 to 3199 lie in pages 2 and 3. No unread record is left in either, so both go and
  // only page 0 remains.
  shared->threadRecordTaken(2500, 700);
  EXPECT_EQ(heldPages(), (std::vector<std::size_t>{0}));
  shared->threadRecordTaken(0, 900);
  EXPECT_EQ(heldPages(), (std::vector<std::size_t>{}));
  EXPECT_EQ(shared->pagesHeld(), 0u);
  // Read here, the pages load again, with the same bytes.
  shared->rewind();
  EXPECT_EQ(readAll(*shared), data);
  EXPECT_EQ(shared->pagesHeld(), 4u);
}

// The sections of real files read whole, each page checked and decompressed.
TEST(DwgR18Pages, CorpusSectionsReadWhole) {
  // Comparing the first 16 bytes catches a section that reads without an error but decodes to the
  // wrong content.
  const OdUInt8 headerSentinel[] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                    0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  const OdUInt8 classesSentinel[] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                     0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  for (const std::string& path : odTestPagedContainerFiles()) {
    SCOPED_TRACE(path);
    Bytes file = odTestReadCorpusFile(path);
    // The header block ends at 0x80 + 0x6C = 0xEC, so this keeps the slice taken below inside the
    // file.
    ASSERT_GT(file.size(), 0x100u);
    OdDwgR18FileController controller;
    controller.setFileStream(OdFlatMemStream::createNew(file.data(), file.size()));
    Bytes block(file.begin() + 0x80, file.begin() + 0x80 + 0x6C);
    // The order is fixed: the header block gives the address of the page map, and the page map
    // gives the position of the section map.
    controller.readFileHeaderBlock(block.data());
    controller.readPageMap();
    controller.readSectionMap();
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"})
      EXPECT_NE(controller.findSection(ascii(name)), nullptr) << name;
    for (const auto& section : controller.sections()) {
      SCOPED_TRACE(odTestPrintable(section->sectionName()));
      section->rewind();
      Bytes bytes;
      EXPECT_EQ(codeThrownBy([&] { bytes = readAll(*section); }), eOk);
      const OdUInt8* sentinel = nullptr;
      if (section->sectionName() == OdString(u"AcDb:Header"))
        sentinel = headerSentinel;
      else if (section->sectionName() == OdString(u"AcDb:Classes"))
        sentinel = classesSentinel;
      if (sentinel) {
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(std::memcmp(bytes.data(), sentinel, 16), 0);
      }
    }
  }
}

TEST(DwgR18Pages, CorpusPageDamageIsFound) {
  Bytes file = odTestReadCorpusFile("libredwg/2004/Line.dwg");
  OdDwgR18FileController probe;
  probe.setFileStream(OdFlatMemStream::createNew(file.data(), file.size()));
  Bytes block(file.begin() + 0x80, file.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  probe.readSectionMap();
  const OdDwgR18FileSection* header = probe.findSection(OdString(u"AcDb:Header"));
  ASSERT_NE(header, nullptr);
  const OdInt32 pageId = const_cast<OdDwgR18FileSection*>(header)->records()[0].pageId;
  // A byte of the page's stored data changed.
  file[probe.pageMap()[pageId].offset + 32 + 5] ^= 0x01;

  // A second controller starts with nothing loaded, so no page the probe has already read can hide
  // the change.
  OdDwgR18FileController controller;
  controller.setFileStream(OdFlatMemStream::createNew(file.data(), file.size()));
  controller.readFileHeaderBlock(Bytes(file.begin() + 0x80, file.begin() + 0x80 + 0x6C).data());
  controller.readPageMap();
  controller.readSectionMap();
  // Opening the file and reading both maps still succeed, since the damage lies in a data page. It
  // is found only when the first byte asks for that page.
  EXPECT_EQ(codeThrownBy([&] { controller.findSection(OdString(u"AcDb:Header"))->getByte(); }),
            eDwgFileNeedsRecovery);
}

} // namespace

namespace {

// Opens the container of `file` and reads every section whole.
void readContainer(Bytes& file) {
  OdDwgR18FileController controller;
  controller.setFileStream(OdFlatMemStream::createNew(file.data(), file.size()));
  // Copies cut below 0xEC = 236 bytes would make the iterator range below run past the vector.
  // They end in an OdError like other damage.
  if (file.size() < 0x80 + 0x6C)
    throw OdError(eUnexpectedEndOfFile);
  Bytes block(file.begin() + 0x80, file.begin() + 0x80 + 0x6C);
  controller.readFileHeaderBlock(block.data());
  controller.readPageMap();
  controller.readSectionMap();
  for (const auto& section : controller.sections()) {
    section->rewind();
    readAll(*section);
  }
}

TEST(DwgR18Pages, DamagedCopiesEndInErrors) {
  const Bytes original = odTestReadCorpusFile("libredwg/2004/Line.dwg");
  ASSERT_GT(original.size(), 0x1000u);
  // Where the system pages lie: flips aimed there reach the map decoders.
  OdDwgR18FileController probe;
  Bytes copy = original;
  probe.setFileStream(OdFlatMemStream::createNew(copy.data(), copy.size()));
  Bytes block(copy.begin() + 0x80, copy.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  const OdUInt64 pageMapAt = probe.header().pageMapAddress;
  const OdUInt64 sectionMapAt = probe.pageMap()[probe.header().sectionMapId].offset;

  std::mt19937 generator(2004);
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = original;
    // A quarter of the rounds each: the copy is cut to a random length, which may be 0, or bytes
    // change in the 64 from the page map, in the 64 from the section map, or anywhere from 0x100
    // on.
    const int kind = round % 4;
    if (kind == 0) {
      damaged.resize(generator() % original.size());
    } else {
      const OdUInt64 base = kind == 1 ? pageMapAt : kind == 2 ? sectionMapAt : 0x100;
      const OdUInt64 span = kind == 3 ? original.size() - 0x100 : 64;
      // One to three changes, each with a nonzero mask so that it really alters its byte. The
      // position is held to the last byte in case a map lies near the end of the file.
      for (int flips = 1 + generator() % 3; flips > 0; --flips)
        damaged[std::min<OdUInt64>(base + generator() % span, damaged.size() - 1)] ^=
            static_cast<OdUInt8>(1 + generator() % 255);
    }
    // A damaged copy may also read through, for instance when the changed byte is in no page that
    // is read. Any exception other than OdError fails the test.
    try {
      readContainer(damaged);
    } catch (const OdError&) {
      ++failures;
    }
  }
  // Guards against a test that proves nothing: at least one damaged copy has to be refused.
  EXPECT_GT(failures, 0);
}

} // namespace
