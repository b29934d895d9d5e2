/*
 * Verifies the DWG bit stream: how many bits values take, how they read back at unaligned
 * positions, and how damaged data is refused. Most cases write into a byte array through one
 * stream, then open a second stream on the same array and read in the same order. The array is
 * larger than the data until the writer releases it, so a reader is usually given the writer's end
 * bit. A recording filer stands in for the stream where the sequence of value kinds matters more
 * than the bits. The later cases cover helpers that write thickness, normals, line points and id
 * lists through either filer.
 */
#include "database/core/values/OdDwgStream.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The run time with the filer and stream classes registered.
class DwgBitStream : public ::testing::Test {
protected:
  // The filer class is set up before the stream class and the destructor undoes them in reverse.
  // The runtime member is built before this body and destroyed after the destructor's, so both
  // classes live inside it.
  DwgBitStream() {
    OdDbFiler::rxInit();
    OdDwgStream::rxInit();
  }
  ~DwgBitStream() override {
    OdDwgStream::rxUninit();
    OdDbFiler::rxUninit();
  }

  // Gives a recording filer that keeps values and their kinds, not bits. The flag decides whether
  // it passes for a bit stream when cast, which lets a case check whether a helper depends on
  // that.
  static OdTestDwgFilerPtr newFiler(OdDb::DwgVersion version, bool bitStream) {
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version);
    filer->setBitStream(bitStream);
    return filer;
  }

  // A stream writing into `bytes`.
  static OdSmartPtr<OdDwgStream> writer(OdBinaryData& bytes) {
    OdSmartPtr<OdDwgStream> stream = OdRxObjectImpl<OdDwgStream>::createObject();
    // The stream works on the caller's array through a pointer, so the array has to outlive the
    // stream or be released from it first.
    stream->openForWrite(&bytes);
    return stream;
  }

  // A stream reading the first `bits` bits of `bytes`.
  static OdSmartPtr<OdDwgStream> reader(const OdBinaryData& bytes, OdUInt32 bits) {
    OdSmartPtr<OdDwgStream> stream = OdRxObjectImpl<OdDwgStream>::createObject();
    stream->openForRead(&bytes);
    // A writer's array has spare bytes behind the data until it is released; without this limit a
    // reader would take them for data.
    stream->setEndBit(bits);
    return stream;
  }

  static OdBinaryData bytesOf(std::initializer_list<OdUInt8> values) {
    OdBinaryData bytes;
    for (OdUInt8 value : values)
      bytes.append(value);
    return bytes;
  }

  // The first `count` bits as '0' and '1'.
  static std::string bitText(const OdBinaryData& bytes, OdUInt32 count) {
    std::string text;
    // Bit 0 is the highest bit of the first byte. Bit 9, for example, is in byte 1 under the mask
    // 0x40.
    for (OdUInt32 i = 0; i < count; ++i)
      text += (bytes[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
    return text;
  }

  OdTestRuntimeScope runtime;
};

TEST_F(DwgBitStream, OnlyABitStreamAnswersTheCast) {
  EXPECT_TRUE(OdDwgStream::cast(newFiler(OdDb::kAC1015, false).get()).isNull());
  const OdTestDwgFilerPtr stream = newFiler(OdDb::kAC1015, true);
  // The cast hands back the same object, not a wrapper, so reads and writes through either pointer
  // share one position.
  EXPECT_EQ(OdDwgStream::cast(stream.get()).get(), stream.get());
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> real = writer(bytes);
  EXPECT_EQ(OdDwgStream::cast(real.get()).get(), real.get());
  // A stream with no database behind it still has to answer these questions, and the values here
  // are its fixed defaults.
  EXPECT_EQ(real->filerType(), OdDb::kCopyFiler);
  OdDb::MaintReleaseVer maintenance = 0;
  EXPECT_EQ(real->dwgVersion(&maintenance), OdDb::kAC1027);
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(real->database(), nullptr);
}

// What each value costs in bits and how it reads back.
TEST_F(DwgBitStream, EncodingsCostTheirBitsAndReadBack) {
  // The bit count is the cost of the value alone; the loop below adds the leading bits and one
  // closing bit.
  struct Row {
    const char* name;
    std::function<void(OdDwgStream&)> write;
    OdUInt32 bits;
    std::function<void(OdDwgStream&)> check;
  };
  // Short forms open with a two-bit code. 0 and 256 are the code alone, 255 adds one byte for 2 +
  // 8 = 10, and 257 and -2 add two for 18. The 64-bit form opens with a three-bit byte count, so
  // seven bytes cost 3 + 56 = 59. Negative zero takes the code for zero and loses its sign. A
  // double with a default costs 2, 34, 50 or 66 bits, depending on how many low bytes differ.
  const Row rows[] = {
      {"B", [](OdDwgStream& s) { s.writeBool(true); }, 1,
       [](OdDwgStream& s) { EXPECT_TRUE(s.readBool()); }},
      {"BS 0", [](OdDwgStream& s) { s.writeInt16(0); }, 2,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt16(), 0); }},
      {"BS 256", [](OdDwgStream& s) { s.writeInt16(256); }, 2,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt16(), 256); }},
      {"BS 255", [](OdDwgStream& s) { s.writeInt16(255); }, 10,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt16(), 255); }},
      {"BS 257", [](OdDwgStream& s) { s.writeInt16(257); }, 18,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt16(), 257); }},
      {"BS -2", [](OdDwgStream& s) { s.writeInt16(-2); }, 18,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt16(), -2); }},
      {"BL 0", [](OdDwgStream& s) { s.writeInt32(0); }, 2,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt32(), 0); }},
      {"BL -1", [](OdDwgStream& s) { s.writeInt32(-1); }, 34,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt32(), -1); }},
      {"BL 200", [](OdDwgStream& s) { s.writeUInt32(200); }, 10,
       [](OdDwgStream& s) { EXPECT_EQ(s.readUInt32(), 200u); }},
      {"BLL 0", [](OdDwgStream& s) { s.writeUInt64(0); }, 3,
       [](OdDwgStream& s) { EXPECT_EQ(s.readUInt64(), 0u); }},
      {"BLL 7 bytes", [](OdDwgStream& s) { s.writeUInt64(0x00123456789ABCDEull); }, 59,
       [](OdDwgStream& s) { EXPECT_EQ(s.readUInt64(), 0x00123456789ABCDEull); }},
      {"BD 1.0", [](OdDwgStream& s) { s.writeDouble(1.0); }, 2,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDouble(), 1.0); }},
      {"BD -0.0", [](OdDwgStream& s) { s.writeDouble(-0.0); }, 2,
       [](OdDwgStream& s) { EXPECT_FALSE(std::signbit(s.readDouble())); }},
      {"BD 2.5", [](OdDwgStream& s) { s.writeDouble(2.5); }, 66,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDouble(), 2.5); }},
      {"DD same", [](OdDwgStream& s) { s.writeDoubleWithDefault(1.0, 1.0); }, 2,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDoubleWithDefault(1.0), 1.0); }},
      {"DD high bytes differ", [](OdDwgStream& s) { s.writeDoubleWithDefault(2.0, 1.0); }, 66,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDoubleWithDefault(1.0), 2.0); }},
      {"DD low 4 bytes", [](OdDwgStream& s) { s.writeDoubleWithDefault(1.0 + 1e-15, 1.0); }, 34,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDoubleWithDefault(1.0), 1.0 + 1e-15); }},
      {"DD low 6 bytes", [](OdDwgStream& s) { s.writeDoubleWithDefault(1.01, 1.0); }, 50,
       [](OdDwgStream& s) { EXPECT_EQ(s.readDoubleWithDefault(1.0), 1.01); }},
      {"RC", [](OdDwgStream& s) { s.writeInt8(-5); }, 8,
       [](OdDwgStream& s) { EXPECT_EQ(s.readInt8(), -5); }},
      {"RL", [](OdDwgStream& s) { s.writeRawInt32(-7); }, 32,
       [](OdDwgStream& s) { EXPECT_EQ(s.readRawInt32(), -7); }},
      {"3B", [](OdDwgStream& s) { s.writeBitTriple(5); }, 3,
       [](OdDwgStream& s) { EXPECT_EQ(s.readBitTriple(), 5); }},
      {"2RD", [](OdDwgStream& s) { s.writePoint2d(OdGePoint2d(1.5, -2)); }, 128,
       [](OdDwgStream& s) { EXPECT_EQ(s.readPoint2d(), OdGePoint2d(1.5, -2)); }},
      {"3BD", [](OdDwgStream& s) { s.writePoint3d(OdGePoint3d(0, 1, 3)); }, 70,
       [](OdDwgStream& s) { EXPECT_EQ(s.readPoint3d(), OdGePoint3d(0, 1, 3)); }},
      {"T", [](OdDwgStream& s) { s.writeString(u"abc"); }, 34,
       [](OdDwgStream& s) { EXPECT_EQ(s.readString(), u"abc"); }},
      {"T empty", [](OdDwgStream& s) { s.writeString(OdString()); }, 2,
       [](OdDwgStream& s) { EXPECT_TRUE(s.readString().isEmpty()); }},
      {"H", [](OdDwgStream& s) { s.writeDbHandle(OdDbHandle(0x1234)); }, 24,
       [](OdDwgStream& s) { EXPECT_EQ(OdUInt64(s.readDbHandle()), 0x1234u); }},
      {"chunk",
       [](OdDwgStream& s) {
         // The length 3 goes ahead as a short 32-bit form of 10 bits, and the three bytes add 24,
         // which makes 34.
         const OdUInt8 data[3] = {1, 2, 3};
         s.writeBinaryChunk(data, 3);
       },
       34,
       [](OdDwgStream& s) {
         OdBinaryData chunk;
         s.readBinaryChunk(chunk);
         ASSERT_EQ(chunk.length(), 3u);
         EXPECT_EQ(chunk[2], 3);
       }},
  };
  for (const Row& row : rows) {
    // Once aligned and once after a single bit, so that every value crosses byte borders.
    for (const OdUInt32 lead : {0u, 1u, 5u}) {
      SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(lead));
      OdBinaryData bytes;
      const OdSmartPtr<OdDwgStream> out = writer(bytes);
      for (OdUInt32 i = 0; i < lead; ++i)
        out->writeBool(true);
      row.write(*out);
      // A closing bit directly behind the value shows a write or read that is one bit too long or
      // too short, which a round trip of the value alone could hide.
      out->writeBool(true);
      // For "BS 255" after five bits this is 5 + 10 + 1 = 16.
      EXPECT_EQ(out->endBit(), lead + row.bits + 1);
      out->releaseBuffer();
      const OdSmartPtr<OdDwgStream> in = reader(bytes, lead + row.bits + 1);
      for (OdUInt32 i = 0; i < lead; ++i)
        EXPECT_TRUE(in->readBool());
      row.check(*in);
      // The reader has to stop exactly where the value ends, before the closing bit is taken.
      EXPECT_EQ(in->tell(), lead + row.bits);
      EXPECT_TRUE(in->readBool());
      EXPECT_TRUE(in->isAtEnd());
    }
  }
}

TEST_F(DwgBitStream, ExactBitsOfTheShortForms) {
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  out->writeInt32(0);   // 10
  out->writeInt16(256); // 11
  out->writeInt32(-1);  // 00 FF FF FF FF
  // The count is 2 + 2 + 34 = 38. Nothing is padded to a byte border, so the FF bytes of the last
  // value begin at bit 6.
  EXPECT_EQ(bitText(bytes, 38), "10"
                                "11"
                                "00"
                                "11111111111111111111111111111111");
}

TEST_F(DwgBitStream, HandlesAbsoluteAndRelative) {
  struct Row {
    const char* name;
    std::function<void(OdDwgStream&)> write;
    std::vector<OdUInt8> expected;
  };
  // The first byte holds the code in its high half and the number of handle bytes in its low half;
  // the bytes follow, highest first, without leading zeros. Relative forms take the base first and
  // the target second. From 0x1000 to 0x80 the offset 0xF80 needs two bytes and the target one, so
  // the absolute form wins. From 0x2F to 0x1F both need one byte and the offset is taken.
  const Row rows[] = {
      {"code 5", [](OdDwgStream& s) { s.writeHandleWithCode(5, OdDbHandle(0x1F)); }, {0x51, 0x1F}},
      {"handle 0", [](OdDwgStream& s) { s.writeHandleWithCode(3, OdDbHandle(0)); }, {0x30}},
      {"big",
       [](OdDwgStream& s) { s.writeHandleWithCode(2, OdDbHandle(0x10203)); },
       {0x23, 0x01, 0x02, 0x03}},
      {"plus one",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0xFF), OdDbHandle(0x100)); },
       {0x60}},
      {"minus one",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0x2F), OdDbHandle(0x2E)); },
       {0x80}},
      {"plus offset",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0x100), OdDbHandle(0x110)); },
       {0xA1, 0x10}},
      {"minus offset",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0x2F), OdDbHandle(0x1F)); },
       {0xC1, 0x10}},
      {"absolute is shorter",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0x1000), OdDbHandle(0x80)); },
       {0x41, 0x80}},
      {"null target",
       [](OdDwgStream& s) { s.writeRelativeHandle(OdDbHandle(0x1000), OdDbHandle(0)); },
       {0x40}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    row.write(*out);
    out->releaseBuffer();
    EXPECT_EQ(std::vector<OdUInt8>(bytes.begin(), bytes.end()), row.expected);
  }
  // A byte count above 8 is damage.
  const OdBinaryData bad = bytesOf({0x49, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  OdDbHandle handle;
  // Ten bytes are present, enough for the nine announced, so the error comes from the count itself
  // and not from running out of data.
  EXPECT_EQ(odTestCodeOf([&] { reader(bad, 80)->readHandleWithCode(handle); }),
            eObjectImproperlyRead);
  const OdBinaryData good = bytesOf({0x52, 0x01, 0x02});
  // The return value is the whole first byte, count included, not the bare code 5.
  EXPECT_EQ(reader(good, 24)->readHandleWithCode(handle), 0x52);
  EXPECT_EQ(OdUInt64(handle), 0x102u);
}

TEST_F(DwgBitStream, RawDoublesAreCleanedAndPointsClamped) {
  struct Row {
    const char* name;
    double stored;
    double read;
  };
  const Row rows[] = {
      {"infinity", std::numeric_limits<double>::infinity(), 0.0},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 0.0},
      {"subnormal", std::numeric_limits<double>::denorm_min(), 0.0},
      {"plain", -3.25, -3.25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    out->writeRawDouble(row.stored);
    // The default of 7.0 differs from the stored values, so a zero read back shows that the
    // cleaning applies to this form too and does not fall back to the default.
    out->writeDoubleWithDefault(row.stored, 7.0);
    const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
    EXPECT_EQ(in->readRawDouble(), row.read);
    EXPECT_EQ(in->readDoubleWithDefault(7.0), row.read);
  }

  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  // Coordinates of points and vectors come back limited to 1e100 in either direction with their
  // sign kept, while a scale factor of 1e300 passes unchanged. A clamp moved into the common
  // double reader would break the last check.
  out->writePoint2d(OdGePoint2d(1e300, -1e300));
  out->writeVector3d(OdGeVector3d(2e100, 0, -5e200));
  out->writeScale3d(OdGeScale3d(1e300, 1, 1));
  const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
  EXPECT_EQ(in->readPoint2d(), OdGePoint2d(1e100, -1e100));
  EXPECT_EQ(in->readVector3d(), OdGeVector3d(1e100, 0, -1e100));
  EXPECT_EQ(in->readScale3d().sx, 1e300);
}

TEST_F(DwgBitStream, NarrowAndWideTexts) {
  // Count 4: three letters and a zero byte; count 3: the letters only.
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    out->writeInt16(terminated ? 4 : 3);
    // The literal carries its own zero byte, so a count of four writes "abc" and the terminator
    // from the same array.
    out->writeBytes("abc", terminated ? 4 : 3);
    EXPECT_EQ(reader(bytes, out->endBit())->readString(), u"abc");
  }

  // A UTF-16 text keeps a trailing zero unit.
  OdBinaryData bytes;
  OdSmartPtr<OdDwgStream> out = OdRxObjectImpl<OdDwgR21Stream>::createObject();
  out->openForWrite(&bytes);
  // For this stream the count is in UTF-16 units, not bytes. The units are written by hand because
  // the case needs a final zero unit that counts as text.
  out->writeInt16(3);
  for (const OdChar unit : {u'x', u'中', u'\0'})
    out->writeRawShort(OdUInt16(unit));
  out->writeString(OdString(u"yz"));
  OdSmartPtr<OdDwgStream> in = OdRxObjectImpl<OdDwgR21Stream>::createObject();
  in->openForRead(&bytes);
  in->setEndBit(out->endBit());
  const OdString kept = in->readString();
  ASSERT_EQ(kept.length(), 3);
  EXPECT_EQ(kept.charAt(1), u'中');
  EXPECT_EQ(kept.charAt(2), u'\0');
  // The second text reads correctly only if the first one consumed its zero unit as well, so this
  // also checks the position.
  EXPECT_EQ(in->readString(), u"yz");
  EXPECT_TRUE(in->isAtEnd());
}

// Counts from the data are unsigned and checked against what is left before anything is sized.
TEST_F(DwgBitStream, TextAndChunkCountsBeyondTheDataAreRefused) {
  struct Row {
    const char* name;
    std::function<void(OdDwgStream&)> write;
    std::function<void(OdDwgStream&)> read;
  };
  // As a signed 16-bit number 40000 would be -25536 and 65535 would be -1, and either could slip
  // under a check for too large a count. The last two rows write a two-bit code that has no
  // meaning for that type, so the reader has to refuse it instead of picking a form.
  const Row rows[] = {
      {"T 40000", [](OdDwgStream& s) { s.writeUInt16(40000); },
       [](OdDwgStream& s) { s.readString(); }},
      {"T 65535", [](OdDwgStream& s) { s.writeUInt16(65535); },
       [](OdDwgStream& s) { s.readString(); }},
      {"chunk", [](OdDwgStream& s) { s.writeUInt32(0x7FFFFFF0); },
       [](OdDwgStream& s) {
         OdBinaryData chunk;
         s.readBinaryChunk(chunk);
       }},
      {"BLL bytes", [](OdDwgStream& s) { s.writeBitTriple(7); },
       [](OdDwgStream& s) { s.readUInt64(); }},
      {"BL code 3", [](OdDwgStream& s) { s.writeBitPair(3); },
       [](OdDwgStream& s) { s.readInt32(); }},
      {"BD code 3", [](OdDwgStream& s) { s.writeBitPair(3); },
       [](OdDwgStream& s) { s.readDouble(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    row.write(*out);
    // Three bytes give the readers something to find, but less than they ask for: the row with
    // seven bytes needs 56 bits and has 24.
    out->writeBytes("012", 3);
    const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
    EXPECT_EQ(odTestCodeOf([&] { row.read(*in); }), eObjectImproperlyRead);
  }

  // The same for a wide text: 20000 units need 320000 bits.
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  out->writeUInt16(20000);
  OdSmartPtr<OdDwgStream> in = OdRxObjectImpl<OdDwgR21Stream>::createObject();
  // No end bit is set here. Even the writer's full first buffer of 256 bytes has just 2048 bits,
  // far below what the count asks for.
  in->openForRead(&bytes);
  EXPECT_EQ(odTestCodeOf([&] { in->readString(); }), eObjectImproperlyRead);
}

TEST_F(DwgBitStream, AFailedReadKeepsThePosition) {
  const OdBinaryData bytes = bytesOf({1, 2, 3, 4, 5});
  const OdSmartPtr<OdDwgStream> in = reader(bytes, 40);
  // An odd position, 9 of 40, leaves 31 bits: one too few for a raw long, yet enough for the raw
  // short read afterwards.
  in->seek(9, OdDb::kSeekFromStart);
  EXPECT_EQ(in->bitsToEnd(), 31u);
  EXPECT_EQ(odTestCodeOf([&] { in->readRawLong(); }), eObjectImproperlyRead);
  EXPECT_EQ(in->tell(), 9u);
  EXPECT_EQ(odTestCodeOf([&] { in->readRawDouble(); }), eObjectImproperlyRead);
  EXPECT_EQ(in->tell(), 9u);
  in->readRawShort();
  // The two failed reads moved nothing, so the short starts at 9 and ends at 9 + 16 = 25.
  EXPECT_EQ(in->tell(), 25u);

  // Seeking past the end is allowed; the next read fails. A negative position is out of range.
  in->seek(100, OdDb::kSeekFromCurrent);
  EXPECT_EQ(odTestCodeOf([&] { in->readBool(); }), eObjectImproperlyRead);
  EXPECT_EQ(odTestCodeOf([&] { in->seek(-1, OdDb::kSeekFromStart); }), eOutOfRange);
  // From an end of 40 bits, 41 back would be position -1.
  EXPECT_EQ(odTestCodeOf([&] { in->seek(-41, OdDb::kSeekFromEnd); }), eOutOfRange);

  // The end never passes the array.
  in->setEndBit(1000);
  // Five bytes hold 40 bits, and a larger end is cut to that without an error.
  EXPECT_EQ(in->endBit(), 40u);

  // Nothing to read without an array; a stream opened for reading refuses writes.
  OdSmartPtr<OdDwgStream> empty = OdRxObjectImpl<OdDwgStream>::createObject();
  empty->openForRead(nullptr);
  EXPECT_EQ(odTestCodeOf([&] { empty->readBool(); }), eObjectImproperlyRead);
  EXPECT_EQ(odTestCodeOf([&] { in->writeBool(true); }), eNotApplicable);
}

TEST_F(DwgBitStream, PatchingInPlaceAndReleasing) {
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  // Opening for writing sizes the array at once, so its length says nothing about the data until
  // the buffer is released.
  EXPECT_EQ(bytes.length(), 256u);
  out->writeBool(true);
  out->writeBool(false);
  out->writeBool(true);
  // The placeholder starts at bit 3, so the value patched in later crosses byte borders and must
  // leave its neighbours in the shared first and last bytes alone.
  const OdUInt32 placeholder = out->bitPosition();
  out->writeRawLong(0);
  for (int i = 0; i < 13; ++i)
    out->writeBool(true);
  const OdUInt32 end = out->bitPosition();
  out->seek(placeholder, OdDb::kSeekFromStart);
  out->writeRawLong(0xA5A5A5A5);
  // Writing inside the data moves the position back but not the end, which stays at 3 + 32 + 13 =
  // 48.
  EXPECT_EQ(out->endBit(), end);
  const OdSmartPtr<OdDwgStream> in = reader(bytes, end);
  EXPECT_EQ(in->readBitTriple(), 5);
  EXPECT_EQ(in->readRawLong(), 0xA5A5A5A5u);
  for (int i = 0; i < 13; ++i)
    EXPECT_TRUE(in->readBool());

  // Releasing cuts at the position reached, not at the end.
  out->seek(0, OdDb::kSeekFromEnd);
  // This puts the position at 48 - 13 = 35 bits, which round up to the 5 bytes checked below. A
  // writer that has patched earlier data must therefore seek to the end before it releases, or the
  // rest is cut off.
  out->seek(-13, OdDb::kSeekFromCurrent);
  out->releaseBuffer();
  EXPECT_EQ(bytes.length(), 5u);
  EXPECT_EQ(out->buffer(), nullptr);
}

// A large object (a block's list of a million owned handles) grows its buffer by doubling: the
// number of times the bytes move is logarithmic in their count, whatever the writes' sizes.
TEST_F(DwgBitStream, ALargeStreamGrowsByDoubling) {
  struct Writes {
    const char* name;
    void (*write)(OdDwgStream&);
    OdUInt32 times;
  };
  // The counts bring the data to one mebibyte for the single bits and two for the bytes and longs,
  // so the three paths by which the buffer can grow are driven through many enlargements.
  const Writes cases[] = {
      {"bits", [](OdDwgStream& out) { out.writeBool(true); }, 8u << 20},
      {"bytes", [](OdDwgStream& out) { out.writeRawChar(0x5A); }, 2u << 20},
      {"longs", [](OdDwgStream& out) { out.writeRawLong(0x12345678); }, 512u << 10}};
  for (const Writes& c : cases) {
    SCOPED_TRACE(c.name);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    OdUInt32 moves = 0;
    OdUInt32 capacity = bytes.physicalLength();
    for (OdUInt32 i = 0; i < c.times; ++i) {
      c.write(*out);
      // A change of the physical length stands for one reallocation; the logical length would not
      // show when the bytes are moved.
      if (bytes.physicalLength() != capacity) {
        capacity = bytes.physicalLength();
        ++moves;
      }
    }
    EXPECT_GE(capacity, 1u << 20);
    // From 256 bytes, 12 doublings reach one mebibyte and 13 reach two, so 16 leaves a little room
    // and still rules out growth by fixed steps.
    EXPECT_LE(moves, 16u); // 4096-byte steps take 256 and more
    const OdUInt32 end = out->bitPosition();
    out->releaseBuffer();
    // Releasing keeps a last byte that is partly filled, hence the rounding up.
    EXPECT_EQ(bytes.length(), (end + 7) / 8);
  }
}

TEST_F(DwgBitStream, RemainingBitsCopyAndWriteBack) {
  // The counts cover no bits, part of a byte, a full byte, and two bytes with five bits over.
  for (const OdUInt32 count : {0u, 7u, 8u, 21u}) {
    SCOPED_TRACE(count);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    // Three leading bits put the copied run off the byte border, so copying has to shift it to
    // start at the first bit of the result.
    out->writeBitTriple(3);
    for (OdUInt32 i = 0; i < count; ++i)
      out->writeBool(i % 3 == 0);
    const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
    in->readBitTriple();
    OdBitBinaryData bits;
    EXPECT_EQ(in->copyRemainingBits(bits), count);
    EXPECT_EQ(bits.bitSize(), count);
    EXPECT_EQ(bits.length(), (count + 7) / 8);
    // The unused low bits of the last byte have to be zero. With 21 bits, five are used there and
    // the mask is 0xFF >> 5 = 0x07.
    if (count % 8) {
      EXPECT_EQ(bits.last() & (0xFF >> (count % 8)), 0);
    }

    OdBinaryData copy;
    const OdSmartPtr<OdDwgStream> again = writer(copy);
    // One bit in front makes the write back unaligned as well, at a different offset from the one
    // the bits were read at.
    again->writeBool(true);
    EXPECT_EQ(again->writeBits(bits), count);
    const OdSmartPtr<OdDwgStream> check = reader(copy, again->endBit());
    EXPECT_TRUE(check->readBool());
    for (OdUInt32 i = 0; i < count; ++i)
      EXPECT_EQ(check->readBool(), i % 3 == 0);
  }
  OdBitBinaryData shortBits;
  // The bit size claims 12 bits while one byte holds 8, so writing them would read beyond the
  // array; the mismatch is refused.
  shortBits.setBitSize(12);
  shortBits.append(0xFF);
  OdBinaryData bytes;
  EXPECT_EQ(odTestCodeOf([&] { writer(bytes)->writeBits(shortBits); }), eInvalidIndex);
}

// Byte runs read back at every bit offset, up to the last bit of the data, and a run one byte
// longer than the data is refused.
TEST_F(DwgBitStream, ByteRunsAtEveryBitOffset) {
  std::vector<OdUInt8> run(37);
  // The factor is odd, so the 37 bytes differ from one another and a byte shifted or repeated by
  // the reader shows up. The conversion wraps at 256: i = 4 gives 297, stored as 41.
  for (std::size_t i = 0; i < run.size(); ++i)
    run[i] = OdUInt8(i * 73 + 5);
  for (OdUInt32 offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    for (OdUInt32 i = 0; i < offset; ++i)
      out->writeBool(true);
    out->writeBytes(run.data(), OdUInt32(run.size()));
    const OdUInt32 end = out->endBit();
    out->releaseBuffer();
    const OdSmartPtr<OdDwgStream> in = reader(bytes, end);
    in->seek(offset, OdDb::kSeekFromStart);
    // Room for one byte more than was written, so that the oversized request has a valid target.
    // It has to leave the position alone, because the correct read that follows starts from the
    // same place.
    std::vector<OdUInt8> back(run.size() + 1, 0);
    EXPECT_EQ(odTestCodeOf([&] { in->readBytes(back.data(), OdUInt32(back.size())); }),
              eObjectImproperlyRead);
    in->readBytes(back.data(), OdUInt32(run.size()));
    back.pop_back();
    EXPECT_EQ(back, run);
    EXPECT_TRUE(in->isAtEnd());
  }
  // Raw values and handles at every offset, at the end of the data and with data after them.
  for (OdUInt32 offset = 0; offset < 8; ++offset) {
    for (const OdUInt32 tail : {0u, 12u}) {
      SCOPED_TRACE(::testing::Message() << offset << "/" << tail);
      OdBinaryData bytes;
      const OdSmartPtr<OdDwgStream> out = writer(bytes);
      for (OdUInt32 i = 0; i < offset; ++i)
        out->writeBool(false);
      out->writeRawShort(0xA1B2);
      out->writeRawLong(0xC3D4E5F6u);
      out->writeRawDouble(-1234.5625);
      // The handle takes five bytes behind its first one, which is why the byte read back is 0x55,
      // and the last double then starts at the same bit offset within a byte.
      out->writeHandleWithCode(5, OdDbHandle(0x123456789AULL));
      out->writeRawDouble(3.0e-7);
      for (OdUInt32 i = 0; i < tail; ++i)
        out->writeRawChar(0xFF);
      // The array ends with the data.
      const OdUInt32 end = out->endBit();
      out->releaseBuffer();
      // Without a tail the last double ends in the final byte of the array and no spare byte lies
      // behind it. With a tail, the bytes that follow are full of ones, which would show in the
      // value if too many bits were taken.
      const OdSmartPtr<OdDwgStream> in = reader(bytes, end);
      in->seek(offset, OdDb::kSeekFromStart);
      EXPECT_EQ(in->readRawShort(), 0xA1B2);
      EXPECT_EQ(in->readRawLong(), 0xC3D4E5F6u);
      EXPECT_EQ(in->readRawDouble(), -1234.5625);
      OdDbHandle handle;
      EXPECT_EQ(in->readHandleWithCode(handle), 0x55);
      EXPECT_EQ(OdUInt64(handle), 0x123456789AULL);
      EXPECT_EQ(in->readRawDouble(), 3.0e-7);
    }
  }
}

// In-memory ids keep the whole stub address on LP64.
TEST_F(DwgBitStream, InMemoryIdsArePointerWide) {
  // The addresses are made up and serve just as numbers; nothing may follow them. Both need more
  // than 32 bits: cut to 32, the second would come back as 8.
  static OdDbStub* const stubs[2] = {reinterpret_cast<OdDbStub*>(0x7F1234567890ull),
                                     reinterpret_cast<OdDbStub*>(0x100000008ull)};
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  out->writeHardOwnershipId(OdDbObjectId(stubs[0]));
  out->writeSoftPointerId(OdDbObjectId(stubs[1]));
  out->writeHardPointerId(OdDbObjectId());
  // An id costs two bits for its reference kind and then a full pointer, 2 + 64 = 66 bits where
  // pointers have eight bytes. The null id costs the same.
  EXPECT_EQ(out->endBit(), 3 * (2 + 8 * sizeof(void*)));
  const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
  OdDbObjectId id;
  // Starts as another kind than the one written, so the check proves that the read has set it.
  OdDb::ReferenceType type = OdDb::kSoftPointerRef;
  in->readTaggedPointer(id, &type);
  EXPECT_EQ(id.stub(), stubs[0]);
  EXPECT_EQ(type, OdDb::kHardOwnershipRef);
  EXPECT_EQ(in->readSoftPointerId().stub(), stubs[1]);
  EXPECT_TRUE(in->readHardPointerId().isNull());
}

TEST_F(DwgBitStream, CountsAreCheckedAgainstTheBitsLeft) {
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  out->writeBytes("0123456789", 10);
  const OdSmartPtr<OdDwgStream> in = reader(bytes, 80);
  // Without a second argument an item is taken to need one bit, so 80 items just fit in 80 bits.
  EXPECT_EQ(in->checkedCount(80), 80u);
  EXPECT_EQ(in->checkedCount(10, 8), 10u);
  // 11 items of 8 bits need 88 bits and 80 are left, so the limit is met exactly at 10.
  EXPECT_EQ(odTestCodeOf([&] { in->checkedCount(11, 8); }), eObjectImproperlyRead);
  EXPECT_EQ(odTestCodeOf([&] { in->checkedCount(-1); }), eObjectImproperlyRead);
  EXPECT_EQ(in->bitsLeft(OdDbDwgFiler::RecordPart::kReferences), 80u);
  // A filer that does not count its bits checks only the sign.
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1015, true);
  // Sixty-four million bits are accepted here because this filer cannot tell how many are left, so
  // a caller may not rely on the count being bounded for such filers.
  EXPECT_EQ(filer->checkedCount(1000000, 64), 1000000u);
  EXPECT_EQ(odTestCodeOf([&] { filer->checkedCount(-5); }), eObjectImproperlyRead);
}

// A reader that sizes a list by a count from the data refuses a count the data cannot hold.
TEST_F(DwgBitStream, IdListCountBeyondTheDataIsRefused) {
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  // The count is the largest positive 32-bit value, so a check of the sign alone would let it
  // through, and one id follows so that the data is not simply empty.
  out->writeInt32(0x7FFFFFFF);
  out->writeHardPointerId(OdDbObjectId());
  const OdSmartPtr<OdDwgStream> in = reader(bytes, out->endBit());
  OdDbObjectIdArray ids;
  EXPECT_EQ(odTestCodeOf([&] { oddbReadIdArray(in.get(), ids); }), eObjectImproperlyRead);
  // The refusal comes before the array is touched, so the caller is not left with a half-filled
  // list.
  EXPECT_TRUE(ids.isEmpty());
}

// Equality is judged by value first, so -0.0 counts as unchanged against 0.0 although their bits
// differ. After that the shared high bytes decide: 1.0 and 1.01 agree in the top two, leaving six
// to store, while 1.5 and -1.5 differ in the sign bit of the first byte and 4.0 and 5.0 in the
// second, so they are stored whole.
TEST_F(DwgBitStream, DefaultDoubleTakesTheShortestForm) {
  struct Row {
    double value;
    double defaultValue;
    OdDwgStream::DefaultDoubleCode code;
  };
  // clang-format off
  const Row rows[] = {
      {1.5, 1.5, OdDwgStream::kDefaultUnchanged},
      {-0.0, 0.0, OdDwgStream::kDefaultUnchanged},
      {1.5, -1.5, OdDwgStream::kRawDouble},
      {1.0, 1.0 + 1e-15, OdDwgStream::kLow4Bytes},
      {1.0, 1.01, OdDwgStream::kLow6Bytes},
      {4.0, 5.0, OdDwgStream::kRawDouble},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(OdDwgStream::defaultDoubleCode(row.value, row.defaultValue), row.code);
  }
}

TEST_F(DwgBitStream, ThicknessAndExtrusionShortcutsFromAC1500) {
  struct Row {
    OdDb::DwgVersion version;
    bool bitStream;
    double thickness;
    OdGeVector3d normal;
    std::vector<Kind> kinds;
  };
  // Already of unit length, since 0.36 + 0.64 = 1, so it can be compared with what comes back even
  // if a helper normalises it.
  const OdGeVector3d tilted(0.0, 0.6, 0.8);
  // clang-format off
  const Row rows[] = {
      {OdDb::kAC1015, true, 0.0, OdGeVector3d::kZAxis, {Kind::Bool, Kind::Bool}},
      {OdDb::kAC1015, true, 2.0, tilted, {Kind::Bool, Kind::Double, Kind::Bool, Kind::Vector3d}},
      {OdDb::kAC1015, false, 0.0, OdGeVector3d::kZAxis, {Kind::Bool, Kind::Bool}},
      {OdDb::kAC1014, true, 0.0, OdGeVector3d::kZAxis, {Kind::Double, Kind::Vector3d}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.bitStream));
    const OdTestDwgFilerPtr filer = newFiler(row.version, row.bitStream);
    oddbWriteThickness(filer.get(), row.thickness);
    oddbWriteExtrusion(filer.get(), row.normal);
    // In the AC1015 rows a flag goes first and the value follows when it is not the usual one, so
    // zero thickness and the Z axis shrink to two flags. The third row shows that the release
    // decides this and not the bit stream, while AC1014 writes both values in full.
    EXPECT_EQ(filer->kinds(), row.kinds);
    filer->rewind();
    EXPECT_DOUBLE_EQ(oddbReadThickness(filer.get()), row.thickness);
    OdGeVector3d normal;
    oddbReadExtrusion(filer.get(), normal);
    EXPECT_TRUE(normal.isEqualTo(row.normal));
  }
}

TEST_F(DwgBitStream, ThicknessNearZeroIsWrittenAsZero) {
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1018, true);
  // The value is small enough to count as zero, so the flag alone is written and the reader gives
  // exactly 0.0: the thickness does not survive the round trip.
  oddbWriteThickness(filer.get(), 1e-11);
  ASSERT_EQ(filer->kinds(), std::vector<Kind>{Kind::Bool});
  filer->rewind();
  EXPECT_EQ(oddbReadThickness(filer.get()), 0.0);
}

TEST_F(DwgBitStream, AxisNormalsAreExactlyUnit) {
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1014, false);
  // Written directly, past the helper, so that the reader gets a normal slightly off unit length
  // and has to snap it to exactly -1.
  filer->writeVector3d(OdGeVector3d(0.0, 0.0, -0.999999));
  oddbWriteNormal(filer.get(), OdGeVector3d(0.0, 0.0, 0.5));
  filer->writeVector3d(OdGeVector3d(0.0, 0.0, 0.0));
  filer->rewind();
  OdGeVector3d normal;
  oddbReadNormal(filer.get(), normal);
  EXPECT_EQ(normal, OdGeVector3d(0.0, 0.0, -1.0));
  // The second recorded value shows that the writing helper corrects too: 0.5 along Z was stored
  // as 1.0, not left for the reader to repair.
  EXPECT_EQ(filer->values()[1].reals[2], 1.0);
  oddbReadNormal(filer.get(), normal);
  EXPECT_EQ(normal.z, 1.0);
  // Only a positive z gives +1.
  oddbReadNormal(filer.get(), normal);
  EXPECT_EQ(normal.z, -1.0);
}

TEST_F(DwgBitStream, LinePointsOnARealStream) {
  struct Row {
    OdGePoint3d start;
    OdGePoint3d end;
    OdUInt32 bits;
  };
  // The flat bit is set when both points have z = 0 and then drops both z values, giving 197 bits
  // for the first row. In the second row one z is 3, so both are written and the total is 391. End
  // coordinates are stored against the start coordinate of the same axis, which is why an
  // unchanged x costs two bits.
  const Row rows[] = {
      // Flat bit, x raw, end x unchanged (2), y raw, end y raw (66).
      {OdGePoint3d(1, 2, 0), OdGePoint3d(1, 5, 0), 1 + 64 + 2 + 64 + 66},
      {OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 0), 1 + 64 + 66 + 64 + 66 + 64 + 66},
  };
  for (const Row& row : rows) {
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> out = writer(bytes);
    oddbWriteLinePoints(out.get(), row.start, row.end);
    EXPECT_EQ(out->endBit(), row.bits);
    OdGePoint3d start;
    OdGePoint3d end;
    oddbReadLinePoints(reader(bytes, out->endBit()).get(), start, end);
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(end, row.end);
  }

  // The recording filer logs the same sequence.
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1015, true);
  oddbWriteLinePoints(filer.get(), OdGePoint3d(1, 2, 0), OdGePoint3d(1, 5, 0));
  EXPECT_EQ(filer->kinds(), (std::vector<Kind>{Kind::Bool, Kind::RawDouble, Kind::DefaultDouble,
                                               Kind::RawDouble, Kind::DefaultDouble}));
  // For a double with a default the recording filer keeps the chosen form as the integer. Entry 2
  // is the end point's x, equal to the start's.
  EXPECT_EQ(filer->values()[2].integer, OdDwgStream::kDefaultUnchanged);
}

TEST_F(DwgBitStream, PointsWithDefaults) {
  OdBinaryData bytes;
  const OdSmartPtr<OdDwgStream> out = writer(bytes);
  // The coordinates are coded one by one: x and y match the default for 2 bits each, and z is 3
  // against 4, which differ in the second byte and cost 66.
  out->writePointWithDefault(OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 4));
  EXPECT_EQ(out->endBit(), 2u + 2u + 66u);
  OdGePoint3d point;
  // The default is not stored, so the reader must be given the same point the writer used; another
  // one would yield wrong coordinates without an error.
  reader(bytes, out->endBit())->readPointWithDefault(point, OdGePoint3d(1, 2, 4));
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
}

} // namespace
