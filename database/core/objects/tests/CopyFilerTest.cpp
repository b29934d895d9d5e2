/*
 * Checks the copy filer, which keeps values in a paged memory stream and reads them back. The
 * tests write, rewind and read in the same order, since the bytes of a value carry no mark of its
 * type. They pin down the exact bytes and widths, the growth by pages, the behaviour at the end of
 * the data and the length prefix of strings. Where one filer serves several cases, it is reset
 * before each of them.
 */
#include "database/core/objects/OdDbMemoryFilers.h"

#include "database/core/objects/tests/ObjectBaseTestSupport.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace objectbase_test;

OdSmartPtr<OdDbDwgCopyFiler> newFiler() {
  return OdDbDwgCopyFiler::createObject(nullptr);
}

// Returns the whole content, whatever the current position: the length is taken first, then the
// filer is rewound and read through. The position is left at the end of the data.
std::vector<OdUInt8> bytesOf(OdDbPagedDwgFiler* filer) {
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(filer->stream()->length()));
  filer->rewind();
  // An empty vector may have a null data pointer, so nothing is read into it.
  if (!bytes.empty())
    filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

TEST(CopyFiler, AnswersAsTheCurrentReleaseCopyFiler) {
  const ObjectBaseScope scope;
  const OdSmartPtr<OdDbDwgCopyFiler> filer = newFiler();
  EXPECT_EQ(filer->filerType(), OdDb::kCopyFiler);
  OdDb::MaintReleaseVer maintenance = 0;
  EXPECT_EQ(filer->dwgVersion(&maintenance), OdDb::kAC1027);
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(filer->stream()->pageSize(), 1024u);
}

TEST(CopyFiler, ValuesHaveFixedLittleEndianWidths) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 1);
  const OdSmartPtr<OdDbDwgCopyFiler> filer = newFiler();
  struct Row {
    const char* what;
    std::function<void()> write;
    std::vector<OdUInt8> bytes;
  };
  const Row rows[] = {
      {"bool", [&] { filer->writeBool(true); }, {1}},
      {"int8", [&] { filer->writeInt8(-2); }, {0xFE}},
      {"int16", [&] { filer->writeInt16(0x1234); }, {0x34, 0x12}},
      {"int32", [&] { filer->writeInt32(0x01020304); }, {4, 3, 2, 1}},
      {"int64", [&] { filer->writeInt64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"double", [&] { filer->writeDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"handle", [&] { filer->writeDbHandle(OdDbHandle(0x2A)); }, {0x2A, 0, 0, 0, 0, 0, 0, 0}},
      {"empty string", [&] { filer->writeString(OdString()); }, {0, 0}},
      {"string", [&] { filer->writeString(OdString(u"A\u4E2D")); }, {2, 0, 0x41, 0, 0x2D, 0x4E}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows share one filer, so without the reset a row would also see the bytes of the rows
    // before it.
    filer->reset();
    row.write();
    EXPECT_EQ(bytesOf(filer), row.bytes);
  }

  // Only sizes are compared here. Ids take the width of a pointer, which depends on the platform,
  // and points, vectors and scales take 8 bytes per coordinate.
  const struct {
    const char* what;
    std::function<void()> write;
    OdUInt64 size;
  } widths[] = {
      {"soft owner", [&] { filer->writeSoftOwnershipId(id); }, sizeof(void*)},
      {"hard owner", [&] { filer->writeHardOwnershipId(id); }, sizeof(void*)},
      {"soft pointer", [&] { filer->writeSoftPointerId(id); }, sizeof(void*)},
      {"hard pointer", [&] { filer->writeHardPointerId(id); }, sizeof(void*)},
      {"point2d", [&] { filer->writePoint2d(OdGePoint2d(1, 2)); }, 16},
      {"vector2d", [&] { filer->writeVector2d(OdGeVector2d(1, 2)); }, 16},
      {"point3d", [&] { filer->writePoint3d(OdGePoint3d(1, 2, 3)); }, 24},
      {"vector3d", [&] { filer->writeVector3d(OdGeVector3d(1, 2, 3)); }, 24},
      {"scale3d", [&] { filer->writeScale3d(OdGeScale3d(1, 2, 3)); }, 24},
  };
  for (const auto& row : widths) {
    SCOPED_TRACE(row.what);
    filer->reset();
    row.write();
    // After a reset the position starts at zero, so it equals the number of bytes just written.
    EXPECT_EQ(filer->tell(), row.size);
  }

  // Everything written reads back in the same order; ids as they were written.
  filer->reset();
  filer->writeBool(false);
  filer->writeUInt8(200);
  filer->writeInt16(-3);
  filer->writeInt32(-4);
  filer->writeInt64(-5);
  filer->writeDouble(2.5);
  // This handle needs 40 bits, so a filer that kept only 32 would fail here.
  filer->writeDbHandle(OdDbHandle(0xFFFFFFFFFFull));
  filer->writeString(OdString(u"text"));
  filer->writeHardOwnershipId(id);
  filer->writeSoftOwnershipId(id);
  filer->writeHardPointerId(id);
  filer->writeSoftPointerId(OdDbObjectId());
  filer->writePoint2d(OdGePoint2d(1, 2));
  filer->writeVector3d(OdGeVector3d(3, 4, 5));
  filer->writeScale3d(OdGeScale3d(6, 7, 8));
  filer->rewind();
  EXPECT_FALSE(filer->readBool());
  EXPECT_EQ(filer->readUInt8(), 200);
  EXPECT_EQ(filer->readInt16(), -3);
  EXPECT_EQ(filer->readInt32(), -4);
  EXPECT_EQ(filer->readInt64(), -5);
  EXPECT_EQ(filer->readDouble(), 2.5);
  EXPECT_EQ(filer->readDbHandle(), OdDbHandle(0xFFFFFFFFFFull));
  EXPECT_EQ(filer->readString(), OdString(u"text"));
  EXPECT_EQ(filer->readHardOwnershipId(), id);
  EXPECT_EQ(filer->readSoftOwnershipId(), id);
  EXPECT_EQ(filer->readHardPointerId(), id);
  EXPECT_TRUE(filer->readSoftPointerId().isNull());
  EXPECT_EQ(filer->readPoint2d(), OdGePoint2d(1, 2));
  EXPECT_EQ(filer->readVector3d(), OdGeVector3d(3, 4, 5));
  const OdGeScale3d scale = filer->readScale3d();
  EXPECT_EQ(scale.sx, 6.0);
  EXPECT_EQ(scale.sy, 7.0);
  EXPECT_EQ(scale.sz, 8.0);
  // The reads together consumed exactly what the writes produced; a width that differed between
  // the two would leave the position short of the end.
  EXPECT_EQ(filer->tell(), filer->stream()->length());
}

TEST(CopyFiler, PagesAndTheEndOfTheData) {
  const ObjectBaseScope scope;
  const OdSmartPtr<OdDbDwgCopyFiler> filer = newFiler();
  // One block fills a 1024-byte page exactly, so the single byte written next has to open a second
  // page.
  const std::vector<OdUInt8> block(1024, 0x5A);
  filer->writeBytes(block.data(), 1024);
  filer->writeUInt8(0xA5);
  EXPECT_EQ(filer->stream()->length(), 1025u);
  EXPECT_EQ(filer->stream()->reserve(0), 2048u) << "two pages hold the 1025 bytes";

  filer->rewind();
  std::vector<OdUInt8> read(1025);
  filer->readBytes(read.data(), 1025);
  EXPECT_EQ(read[1023], 0x5A);
  EXPECT_EQ(read[1024], 0xA5);
  // The position is already 1025, the end of the data, so even one byte is too much.
  try {
    filer->readUInt8();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
  }
  filer->seek(1021, OdDb::kSeekFromStart);
  // Offsets 1021 to 1023 hold 5A and offset 1024 holds A5. With the low byte first this gives
  // 0xA55A5A5A, and the read crosses the page boundary.
  EXPECT_EQ(filer->readInt32(), OdInt32(0xA55A5A5A)) << "exactly up to the end";
  // From 1022 only three bytes are left, one fewer than the integer needs.
  filer->seek(1022, OdDb::kSeekFromStart);
  EXPECT_EQ(codeOf([&] { filer->readInt32(); }), eUnexpectedEndOfFile);
  EXPECT_EQ(filer->tell(), 1022u) << "a short read consumes nothing";
}

TEST(CopyFiler, StringsWithNulAndLongStringsRoundTrip) {
  const ObjectBaseScope scope;
  const OdSmartPtr<OdDbDwgCopyFiler> filer = newFiler();
  // A copy holds the whole text, the units after a NUL among it (OdString compares up to a NUL).
  const char16_t withNul[] = {u'a', u'b', 0, u'c'};
  filer->writeString(OdString(withNul, 4));
  filer->writeInt16(9);
  filer->rewind();
  const OdString read = filer->readString();
  // Both sides are built with an explicit length, so the comparison also covers the c behind the
  // NUL.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read.wideChars()),
                           std::size_t(read.length())),
            std::u16string(withNul, 4));
  // The number after the string is read correctly only if the string consumed all its units.
  EXPECT_EQ(filer->readInt16(), 9);

  // 65535 units need the escape of the 16-bit count; so does anything longer.
  for (const int length : {65534, 65535, 70000}) {
    SCOPED_TRACE(length);
    std::u16string units(static_cast<std::size_t>(length), u'x');
    // A different last unit makes a lost or shifted end show up in the comparison.
    units.back() = u'y';
    const OdString text(units.data(), length);
    filer->reset();
    filer->writeString(text);
    filer->writeInt32(7);
    // The prefix is 2 bytes up to 65534 units and 6 bytes from 65535 on; the last 4 bytes are the
    // integer. For 65534 units that is 2 + 131068 + 4 = 131074, for 65535 it is 6 + 131070 + 4 =
    // 131080.
    EXPECT_EQ(filer->tell(), (length < 65535 ? 2u : 6u) + 2u * OdUInt64(length) + 4u);
    filer->rewind();
    EXPECT_EQ(filer->readString(), text);
    EXPECT_EQ(filer->readInt32(), 7);
  }
}

} // namespace
