/*
 * Checks a 16-bit CRC function, the stream wrapper that folds the bytes passing through it into a
 * running CRC, the counted texts of the file controller, a stream that only measures what is
 * written, and the parent links of the stream classes. Inputs are built in memory and handed over
 * rewound, so a wrapper or controller starts at the first byte. Expected failures are turned from
 * a thrown OdError into its code, which lets one comparison cover success and refusal alike. The
 * fixture registers the stream classes before each test body and unregisters them after it.
 */
#include "fileio/dwg/OdStreamWithCrc.h"

#include "database/core/values/OdMeasurementIo.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Only OdError is caught: an exception of another type leaves this function and fails the test.
OdResult errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdMemoryStreamPtr memoryStream(const std::vector<OdUInt8>& bytes) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(64);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  // Writing leaves the position after the last byte; without the rewind the first read would start
  // at the end.
  stream->rewind();
  return stream;
}

class DwgCrcStream : public ::testing::Test {
protected:
  // The member scope is constructed before this body runs and destroyed after the destructor's
  // body, so the classes are registered and unregistered while it is alive.
  DwgCrcStream() { oddwgInitStreamClasses(); }
  ~DwgCrcStream() override { oddwgUninitStreamClasses(); }

  OdTestEntityScope scope;
};

TEST_F(DwgCrcStream, Crc16IsTheArcChecksum) {
  EXPECT_EQ(oddwgCrc16(0, "123456789", 9), 0xBB3D);
  // With no bytes to fold the seed comes back as it is, and the null pointer is not read.
  EXPECT_EQ(oddwgCrc16(0xC0C1, nullptr, 0), 0xC0C1);
  // In pieces as at once.
  EXPECT_EQ(oddwgCrc16(oddwgCrc16(0, "1234", 4), "56789", 5), 0xBB3D);
  // Runs of every length around the eight-byte steps and the 16- and 64-byte folds, from any
  // start and at any alignment, give the bit-wise register.
  std::vector<OdUInt8> data(4100);
  // The product alone repeats every 256 bytes; the shifted index breaks that, so a fold that takes
  // the wrong block shows. Byte 0 is 7, byte 256 is 7 ^ 2 = 5.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = OdUInt8((i * 151 + 7) ^ (i >> 7));
  // The reference: low bit first, with 0xA001 folded in whenever a one is shifted out.
  const auto bitwise = [&](unsigned crc, std::size_t offset, std::size_t length) {
    for (std::size_t i = offset; i < offset + length; ++i) {
      crc ^= data[i];
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    }
    return crc;
  };
  for (const OdUInt16 seed : {0x0000, 0xC0C1, 0xFFFF}) {
    for (std::size_t length = 0; length <= 200; ++length) {
      const std::size_t offset = length % 5;
      EXPECT_EQ(oddwgCrc16(seed, data.data() + offset, length), bitwise(seed, offset, length))
          << seed << " " << length;
    }
    // 3 + 4097 is exactly the 4100 bytes of data, so a longer run or a later start would read past
    // the end.
    EXPECT_EQ(oddwgCrc16(seed, data.data() + 3, 4097), bitwise(seed, 3, 4097)) << seed;
  }
}

TEST_F(DwgCrcStream, ASectionFollowedByItsCrcEndsAtZero) {
  const std::string data = "section data of some length";
  const OdUInt16 stored = oddwgCrc16(0xC0C1, data.data(), data.size());
  std::vector<OdUInt8> bytes(data.begin(), data.end());
  // Low byte first, or the end value is not zero: folding the low byte clears the register's lower
  // half, eight shifts bring the upper half down, and the high byte then cancels it.
  bytes.push_back(OdUInt8(stored));
  bytes.push_back(OdUInt8(stored >> 8));

  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    std::vector<OdUInt8> file = bytes;
    if (damaged)
      file[3] ^= 0x10;
    const OdStreamWithCrc16Ptr in = OdStreamWithCrc16::createObject(memoryStream(file));
    EXPECT_EQ(in->crc(), 0);
    // The seed has to be the one the stored CRC was made with, and set before the first read,
    // since a new wrapper starts at 0.
    in->setCrc(0xC0C1);
    std::vector<char> read(data.size());
    in->getBytes(read.data(), OdUInt32(read.size()));
    // The two CRC bytes are read through the wrapper as well, because the zero comes only once
    // they are folded in.
    in->getByte();
    in->getByte();
    EXPECT_EQ(in->tell(), file.size());
    EXPECT_TRUE(in->isEof());
    if (damaged) {
      EXPECT_NE(in->crc(), 0);
      EXPECT_EQ(errorOf([&] { in->checkCrc(); }), eCRCDoesNotMatch);
    } else {
      EXPECT_EQ(in->crc(), 0);
      EXPECT_EQ(errorOf([&] { in->checkCrc(); }), eOk);
    }
    // Seeking leaves the value alone.
    const OdUInt16 before = in->crc();
    in->seek(2, OdSeek::kFromStart);
    EXPECT_EQ(in->crc(), before);
    EXPECT_EQ(in->tell(), 2u);
  }
}

TEST_F(DwgCrcStream, WritingFoldsBeforeWriting) {
  const OdMemoryStreamPtr file = memoryStream({});
  const OdStreamWithCrc16Ptr out = OdStreamWithCrc16::createObject(file);
  out->putBytes("12345", 5);
  out->putByte('6');
  out->putBytes("789", 3);
  // Blocks and single bytes mixed give the value of one call over all nine digits.
  EXPECT_EQ(out->crc(), 0xBB3D);
  EXPECT_EQ(file->length(), 9u);

  // A read past the end of the wrapped stream passes its error through.
  const OdStreamWithCrc16Ptr in = OdStreamWithCrc16::createObject(memoryStream({1, 2}));
  char buffer[4];
  EXPECT_NE(errorOf([&] { in->getBytes(buffer, 4); }), eOk);
  EXPECT_EQ(errorOf([] { OdStreamWithCrc16::createObject(nullptr); }), eInvalidInput);
}

TEST_F(DwgCrcStream, ControllerTexts) {
  OdSmartPtr<OdDwgFileController> controller = OdRxObjectImpl<OdDwgFileController>::createObject();
  const OdMemoryStreamPtr file = memoryStream({});
  controller->setStream(file);
  controller->writeString16(OdString(u"abc"));
  controller->writeString16(OdString());
  controller->writeString32(OdString(u"xyz"));
  controller->writeString32(OdString());
  // The 16-bit count includes the terminator (4 for "abc", 1 for an empty text); the 32-bit count
  // does not, and no terminator follows (3 for "xyz", 0 for an empty text).
  const std::vector<OdUInt8> expected = {4, 0, 'a', 'b', 'c', 0,   1, 0, 0, 3,
                                         0, 0, 0,   'x', 'y', 'z', 0, 0, 0, 0};
  ASSERT_EQ(file->length(), expected.size());
  std::vector<OdUInt8> written(expected.size());
  file->rewind();
  file->getBytes(written.data(), OdUInt32(written.size()));
  EXPECT_EQ(written, expected);

  file->rewind();
  OdString text;
  // Nothing in the bytes tells the two forms apart, so the reads must repeat the order of the
  // writes.
  controller->readString16(text);
  EXPECT_EQ(text, u"abc");
  controller->readString16(text);
  EXPECT_TRUE(text.isEmpty());
  controller->readString32(text);
  EXPECT_EQ(text, u"xyz");
  controller->readString32(text);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(file->isEof());
}

// Negative counts and counts beyond the bytes left are refused after the count alone.
TEST_F(DwgCrcStream, ControllerTextCountsAreChecked) {
  // `wide` picks the 32-bit form; `position` is where the refused read must leave the stream, the
  // width of its count.
  struct Row {
    const char* name;
    std::vector<OdUInt8> bytes;
    bool wide;
    OdUInt64 position;
  };
  // As signed values the counts are -1, 16 with two bytes left, the lowest 32-bit number, and the
  // highest with one byte left.
  const Row rows[] = {
      {"16 negative", {0xFF, 0xFF, 'a'}, false, 2},
      {"16 beyond", {0x10, 0x00, 'a', 0}, false, 2},
      {"32 negative", {0, 0, 0, 0x80, 'a'}, true, 4},
      {"32 beyond", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, true, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdSmartPtr<OdDwgFileController> controller =
        OdRxObjectImpl<OdDwgFileController>::createObject();
    const OdMemoryStreamPtr file = memoryStream(row.bytes);
    controller->setStream(file);
    OdString text;
    EXPECT_EQ(errorOf([&] {
                if (row.wide)
                  controller->readString32(text);
                else
                  controller->readString16(text);
              }),
              eObjectImproperlyRead);
    EXPECT_EQ(file->tell(), row.position);
  }
}

TEST_F(DwgCrcStream, MeasurementCountsOnly) {
  OdStaticRxObject<OdMeasurementIo> io;
  const char data[10] = {};
  io.putBytes(data, 10);
  io.putBytes(data, 5);
  // Position and length grow together, so the stream is at its end after each write.
  EXPECT_EQ(io.tell(), 15u);
  EXPECT_EQ(io.length(), 15u);
  EXPECT_TRUE(io.isEof());
  io.putByte(1);
  EXPECT_EQ(io.length(), 16u);
  // Going back is refused, so code that seeks to patch earlier bytes cannot be measured this way.
  EXPECT_EQ(errorOf([&] { io.seek(0, OdSeek::kFromStart); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { io.fileName(); }), eNotApplicable);
}

TEST_F(DwgCrcStream, ClassesAreRegisteredUnderTheirParents) {
  EXPECT_TRUE(
      OdStreamWithCrc16::classDescriptor()->isDerivedFrom(OdStreamWithCrc::classDescriptor()));
  EXPECT_TRUE(OdStreamWithCrc::classDescriptor()->isDerivedFrom(OdStreamBuf::classDescriptor()));
  EXPECT_TRUE(OdDwgR24FileSplitStream::classDescriptor()->isDerivedFrom(
      OdDwgFileStream::classDescriptor()));
  EXPECT_TRUE(OdDwgFileStream::classDescriptor()->isDerivedFrom(OdDwgStream::classDescriptor()));
}

} // namespace
