/*
 * Checks a filer that puts values one after another into a memory stream, with no type marks or
 * padding. Tests compare the stream with bytes laid out by hand and then read the values back in
 * the order they were written, which is the only way to make sense of them. Helpers turn byte
 * lists into streams ready for reading and written streams back into byte lists. Further tests
 * cover the cleaning of unusable doubles, counts larger than the data, and the operations that
 * need a database or controller, which this filer refuses.
 */
#include "database/core/objects/OdDbMemoryFilers.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

OdSmartPtr<OdMemoryStream> streamOf(const std::vector<OdUInt8>& bytes) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(64);
  // The data pointer of an empty vector may be null, so it is not passed on.
  if (!bytes.empty())
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  // Writing leaves the position at the end; without this the filer under test would find nothing
  // to read.
  stream->rewind();
  return stream;
}

// Moves the stream: the position ends up behind the last byte, so a test that reads values
// afterwards has to rewind first.
std::vector<OdUInt8> contents(OdMemoryStream* stream) {
  std::vector<OdUInt8> bytes(std::size_t(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

std::vector<OdUInt8> bytesOfDouble(double value) {
  std::vector<OdUInt8> bytes(8);
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  // Shifting yields the low byte first whatever the byte order of the machine. 1.5 has the bits
  // 0x3FF8000000000000 and becomes six zero bytes, then F8 and 3F.
  for (int i = 0; i < 8; ++i)
    bytes[i] = OdUInt8(bits >> (8 * i));
  return bytes;
}

std::vector<OdUInt8> joined(std::initializer_list<std::vector<OdUInt8>> parts) {
  std::vector<OdUInt8> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Gives eOk if nothing was thrown; exceptions of other types are not caught.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST(FlatFiler, ValuesAreWrittenAsPlainLittleEndianBytesAndReadBack) {
  OdTestRuntimeScope runtime;
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(64);
  const OdFlatFilerPtr filer = OdFlatFiler::createObject(stream);
  filer->writeBool(true);
  // A negative value shows the two's complement form: -2 is stored as FE FF.
  filer->writeInt16(-2);
  filer->writeInt32(0x01020304);
  filer->writeRawInt32(0x05060708);
  // Takes eight bytes with the highest first, unlike the integers around it.
  filer->writeDbHandle(OdDbHandle(0x1A2B));
  filer->writeString(OdString(u"ab"));
  // An empty string is just its count of zero, two bytes long.
  filer->writeString(OdString());
  filer->writeDouble(1.5);
  filer->writePoint2d(OdGePoint2d(1.0, 2.0));
  filer->writeScale3d(OdGeScale3d(1.0, 2.0, 4.0));

  const std::vector<OdUInt8> bytes = contents(stream.get());
  // The first row holds the bool, the 16-bit and both 32-bit integers, then come the handle, the
  // two strings with their counts, and the doubles of the point and the scale.
  const std::vector<OdUInt8> expected =
      joined({{0x01, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05},
              {0, 0, 0, 0, 0, 0, 0x1A, 0x2B},
              {0x02, 0x00, 'a', 'b', 0x00, 0x00},
              bytesOfDouble(1.5),
              bytesOfDouble(1.0),
              bytesOfDouble(2.0),
              bytesOfDouble(1.0),
              bytesOfDouble(2.0),
              bytesOfDouble(4.0)});
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(filer->filerType(), OdDb::kCopyFiler);

  // The byte check above left the stream at its end.
  stream->rewind();
  EXPECT_TRUE(filer->readBool());
  EXPECT_EQ(filer->readInt16(), -2);
  EXPECT_EQ(filer->readInt32(), 0x01020304);
  EXPECT_EQ(filer->readRawInt32(), 0x05060708);
  EXPECT_EQ(OdUInt64(filer->readDbHandle()), 0x1A2Bu);
  EXPECT_EQ(filer->readString(), OdString(u"ab"));
  EXPECT_TRUE(filer->readString().isEmpty());
  EXPECT_EQ(filer->readDouble(), 1.5);
  EXPECT_EQ(filer->readPoint2d(), OdGePoint2d(1.0, 2.0));
  const OdGeScale3d scale = filer->readScale3d();
  EXPECT_EQ(scale.sx, 1.0);
  EXPECT_EQ(scale.sz, 4.0);
  // The reads used up exactly what the writes produced.
  EXPECT_EQ(filer->bitsLeft(), 0u);
}

TEST(FlatFiler, HandlesAreStoredMostSignificantByteFirst) {
  OdTestRuntimeScope runtime;
  // 0x12C fills the last two bytes as 01 2C; stored low byte first it would begin with 2C 01.
  const std::vector<OdUInt8> bytes = {0, 0, 0, 0, 0, 0, 0x01, 0x2C};
  const OdFlatFilerPtr reader = OdFlatFiler::createObject(streamOf(bytes));
  EXPECT_EQ(OdUInt64(reader->readDbHandle()), 0x12Cu);

  const OdSmartPtr<OdMemoryStream> out = OdMemoryStream::createWithPageSize(64);
  OdFlatFiler::createObject(out)->writeDbHandle(OdDbHandle(0x12C));
  EXPECT_EQ(contents(out.get()), bytes);
}

TEST(FlatFiler, NonFiniteAndSubnormalCoordinatesReadAsZero) {
  OdTestRuntimeScope runtime;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Five times the smallest subnormal is still far below the smallest normal double.
  const double subnormal = std::numeric_limits<double>::denorm_min() * 5;
  // The same 24 bytes are read as a point, a vector and a scale, and must be cleaned alike. Just
  // the unusable component becomes 0 and its neighbours keep their values.
  struct Case {
    double x, y, z;
    OdGePoint3d expected;
  };
  const Case cases[] = {
      {1.0, nan, 3.0, OdGePoint3d(1.0, 0.0, 3.0)},
      {subnormal, 2.0, -infinity, OdGePoint3d(0.0, 2.0, 0.0)},
      {-0.0, 1e300, -7.25, OdGePoint3d(0.0, 1e300, -7.25)},
  };
  for (const Case& c : cases) {
    const std::vector<OdUInt8> bytes =
        joined({bytesOfDouble(c.x), bytesOfDouble(c.y), bytesOfDouble(c.z)});
    const OdGePoint3d point = OdFlatFiler::createObject(streamOf(bytes))->readPoint3d();
    // Equality does not tell -0.0 from 0.0, so the sign of x needs a test of its own. In these
    // cases x is never expected to be negative.
    EXPECT_EQ(point, c.expected);
    // -0.0 comes back as +0.0.
    EXPECT_FALSE(std::signbit(point.x));
    const OdGeVector3d vector = OdFlatFiler::createObject(streamOf(bytes))->readVector3d();
    EXPECT_EQ(OdGePoint3d(vector.x, vector.y, vector.z), c.expected);
    // A scale factor that is not finite is 0, not 1.
    const OdGeScale3d scale = OdFlatFiler::createObject(streamOf(bytes))->readScale3d();
    EXPECT_EQ(OdGePoint3d(scale.sx, scale.sy, scale.sz), c.expected);
  }
  EXPECT_EQ(OdFlatFiler::createObject(streamOf(bytesOfDouble(nan)))->readDouble(), 0.0);
}

TEST(FlatFiler, BadCountsAndMissingControllerAreErrors) {
  OdTestRuntimeScope runtime;
  // The count is FF FF and no characters follow.
  EXPECT_EQ(codeOf([] {
              OdFlatFiler::createObject(streamOf({0xFF, 0xFF}))->readString();
            }),
            eObjectImproperlyRead);
  // A count beyond the bytes left allocates nothing.
  EXPECT_EQ(codeOf([] {
              OdFlatFiler::createObject(streamOf({0x10, 0x00, 'a'}))->readString();
            }),
            eObjectImproperlyRead);
  // The count is 0x7FFFFFFF, the largest positive 32-bit integer, with a single byte behind it.
  EXPECT_EQ(
      codeOf([] {
        OdBinaryData data;
        OdFlatFiler::createObject(streamOf({0xFF, 0xFF, 0xFF, 0x7F, 1}))->readBinaryChunk(data);
      }),
      eObjectImproperlyRead);
  // One byte where four are needed. The test accepts any error code here and insists just on a
  // failure.
  EXPECT_NE(codeOf([] { OdFlatFiler::createObject(streamOf({0x01}))->readInt32(); }), eOk);

  // The stream is empty, yet the code is that of an operation that does not apply, not that of a
  // failed read.
  const OdFlatFilerPtr filer = OdFlatFiler::createObject(streamOf({}));
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { filer->controller(); }, [&] { filer->database(); }, [&] { filer->dwgVersion(); },
           [&] { filer->readHardPointerId(); },
           [&] { filer->writeSoftOwnershipId(OdDbObjectId()); },
           [&] { filer->addReference(OdDbObjectId(), OdDb::kHardPointerRef); }})
    EXPECT_EQ(codeOf(operation), eNotApplicable);
  // A filer that was given no stream reports invalid input.
  EXPECT_EQ(codeOf([] { OdFlatFiler::createObject()->readInt8(); }), eInvalidInput);
}

// The value kinds the first test leaves out, each with its bytes and read back; the filer on the
// stack works as the counted one.
TEST(FlatFilerByteTable, EveryValueKind) {
  OdTestRuntimeScope runtime;
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(64);
  // Lives on the stack rather than being reference counted, and therefore gets its stream through
  // setStream.
  OdStaticRxObject<OdFlatFiler> filer;
  filer.setStream(stream);
  filer.writeBool(false);
  filer.writeInt8(-3);
  // Values with the top bit set show that unsigned types are not read back as negative: 0xC8 has
  // to return as 200, not -56.
  filer.writeUInt8(0xC8);
  filer.writeUInt16(0xBEEF);
  filer.writeUInt32(0xDEADBEEFu);
  filer.writeInt64(-2);
  // Eight different bytes, so a swapped pair or half would show.
  filer.writeUInt64(0x0102030405060708u);
  filer.writeVector2d(OdGeVector2d(0.5, -1.0));
  filer.writePoint3d(OdGePoint3d(1.0, 2.0, 3.0));
  filer.writeVector3d(OdGeVector3d(0.0, 0.0, 1.0));
  const OdUInt8 raw[3] = {7, 0, 9};
  // Raw bytes carry no count, so the reader has to know that there are three. The zero in the
  // middle must not end them.
  filer.writeBytes(raw, 3);

  const std::vector<OdUInt8> expected =
      joined({{0x00, 0xFD, 0xC8, 0xEF, 0xBE, 0xEF, 0xBE, 0xAD, 0xDE},
              {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
              {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
              bytesOfDouble(0.5),
              bytesOfDouble(-1.0),
              bytesOfDouble(1.0),
              bytesOfDouble(2.0),
              bytesOfDouble(3.0),
              bytesOfDouble(0.0),
              bytesOfDouble(0.0),
              bytesOfDouble(1.0),
              {7, 0, 9}});
  EXPECT_EQ(contents(stream.get()), expected);

  stream->rewind();
  EXPECT_FALSE(filer.readBool());
  EXPECT_EQ(filer.readInt8(), -3);
  EXPECT_EQ(filer.readUInt8(), 0xC8);
  EXPECT_EQ(filer.readUInt16(), 0xBEEF);
  EXPECT_EQ(filer.readUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(filer.readInt64(), -2);
  EXPECT_EQ(filer.readUInt64(), 0x0102030405060708u);
  EXPECT_EQ(filer.readVector2d(), OdGeVector2d(0.5, -1.0));
  EXPECT_EQ(filer.readPoint3d(), OdGePoint3d(1.0, 2.0, 3.0));
  EXPECT_EQ(filer.readVector3d(), OdGeVector3d(0.0, 0.0, 1.0));
  OdUInt8 back[3] = {};
  filer.readBytes(back, 3);
  EXPECT_EQ(std::vector<OdUInt8>(back, back + 3), std::vector<OdUInt8>({7, 0, 9}));
  // The position equals the number of bytes written: 9 + 8 + 8 for the integers, 64 for eight
  // doubles and 3 raw bytes make 92.
  EXPECT_EQ(filer.tell(), expected.size());
  // Offset 1 is just behind the one-byte bool, where the 8-bit integer starts.
  filer.seek(1, OdDb::kSeekFromStart);
  EXPECT_EQ(filer.readInt8(), -3);

  // Any non-zero byte reads as true.
  EXPECT_TRUE(OdFlatFiler::createObject(streamOf({0x7F}))->readBool());
}

// A lone double is cleaned as a coordinate is; every id operation is not applicable.
TEST(FlatFilerByteTable, LoneDoublesAndIds) {
  OdTestRuntimeScope runtime;
  // Infinity, the smallest subnormal and a NaN with its sign flipped all come back as 0.
  for (const double value :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(OdFlatFiler::createObject(streamOf(bytesOfDouble(value)))->readDouble(), 0.0);
  // Tiny but still a normal double, since those reach down to about 2.2e-308, so it has to pass
  // unchanged.
  EXPECT_EQ(OdFlatFiler::createObject(streamOf(bytesOfDouble(-2.5e-300)))->readDouble(), -2.5e-300);

  const OdFlatFilerPtr filer = OdFlatFiler::createObject(streamOf({}));
  // Together with the two in the earlier error test, these cover reading and writing of the four
  // id kinds: soft and hard, ownership and pointer.
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { filer->readSoftOwnershipId(); }, [&] { filer->readHardOwnershipId(); },
           [&] { filer->readSoftPointerId(); },
           [&] { filer->writeHardOwnershipId(OdDbObjectId()); },
           [&] { filer->writeSoftPointerId(OdDbObjectId()); },
           [&] { filer->writeHardPointerId(OdDbObjectId()); }})
    EXPECT_EQ(codeOf(operation), eNotApplicable);
}

} // namespace
