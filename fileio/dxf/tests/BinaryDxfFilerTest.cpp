// The binary DXF filer: group codes in one or two bytes, the byte form of every value kind, reading
// ahead and pushing back, points by release, text in the drawing's code page, damaged groups, and
// whole binary files read as their text twins.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/values/OdJulianDateTime.h"

#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace {

using namespace dxf_test;

using BinaryFixture = BasicFilerFixture<OdDbBinaryDxfFilerImpl>;

// Takes ints so that character literals and values above 127 can stand in one list: 0xE9 becomes
// the byte E9 whatever the sign of char. The result is a std::string with its own length, so zero
// bytes within or at the end are kept.
std::string bytesOf(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values)
    bytes += static_cast<char>(value);
  return bytes;
}

// The eight little-endian bytes of a double.
std::string doubleBytes(double value) {
  // Shifting from the lowest byte up makes the result independent of the host's own byte order.
  // For 1.0, whose bits are 3FF0000000000000 in hex, it gives six zero bytes, then F0 and 3F.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string bytes;
  for (int i = 0; i < 8; ++i)
    bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

// A filer reading the bytes with codes of the width, in a file of the release.
struct Reading {
  // The code width is set apart from the release, and before the first read. Tests use this to
  // pair forms that the writer doesn't produce together, such as two-byte codes with kAC1009.
  Reading(const std::string& bytes, int width, OdDb::DwgVersion version) : fixture(bytes, version) {
    fixture.filer()->setGroupCodeWidth(width);
  }
  // Lets a test write in->nextItem() straight to the filer. The pointer belongs to the fixture, so
  // it must not be kept longer than this Reading.
  OdDbBinaryDxfFilerImpl* operator->() { return fixture.filer(); }
  BinaryFixture fixture;
};

// Writes one group per row and compares the bytes exactly, then follows a long chunk through
// writing and reading back. The expected bytes are spelled out by hand, so a mistake shared by
// writer and reader still shows.
TEST(DxfBinaryFiler, GroupsInTheirByteForms) {
  DxfEngineScope scope;
  using Write = std::function<void(OdDbBinaryDxfFilerImpl*)>;
  struct Row {
    const char* what;
    // Decides the width of the code on writing: one byte up to kAC1011, two bytes in the kAC1015
    // rows.
    OdDb::DwgVersion version;
    // A std::function gives the rows one common type and fixes the argument, so the generic
    // lambdas below can take auto*.
    Write write;
    std::string bytes;
  };
  // Used in a byte comparison, so converting pi / 2 must give exactly 90.0; a result one bit off
  // would fail.
  const std::string ninety = doubleBytes(90.0);
  // Codes stand low byte first: 280 is 0x118 and gives 18 01, 330 is 0x14A and gives 4A 01. In the
  // one-byte form a code that doesn't fit follows the byte FF in two bytes, so 1001, or 0x3E9,
  // gives FF E9 03. Small integers are widened to 16 bits by their sign: int8 -1 becomes FF FF,
  // while uint8 200 becomes C8 00. Under a bool code a nonzero value is stored as 1, so 5 gives
  // 01.
  const Row rows[] = {
      {"int16, one-byte code", OdDb::kAC1009, [](auto* f) { f->writeInt16(70, 5); },
       bytesOf({70, 5, 0})},
      {"int16, two-byte code above 18", OdDb::kAC1015, [](auto* f) { f->writeInt16(70, 5); },
       bytesOf({70, 0, 5, 0})},
      {"release 18 still one byte", OdDb::kAC1011, [](auto* f) { f->writeInt16(70, 5); },
       bytesOf({70, 5, 0})},
      {"1001 escaped", OdDb::kAC1009, [](auto* f) { f->writeString(1001, OdString(u"AB")); },
       bytesOf({0xFF, 0xE9, 0x03, 'A', 'B', 0})},
      // Codes from 255 to 999 do not fit one byte either.
      {"300 escaped", OdDb::kAC1009, [](auto* f) { f->writeString(300, OdString(u"A")); },
       bytesOf({0xFF, 0x2C, 0x01, 'A', 0})},
      {"int8 -1", OdDb::kAC1015, [](auto* f) { f->writeInt8(280, -1); },
       bytesOf({0x18, 0x01, 0xFF, 0xFF})},
      {"uint8 200", OdDb::kAC1015, [](auto* f) { f->writeUInt8(281, 200); },
       bytesOf({0x19, 0x01, 200, 0})},
      {"bool", OdDb::kAC1015, [](auto* f) { f->writeBool(290, true); }, bytesOf({0x22, 0x01, 1})},
      {"int32", OdDb::kAC1015, [](auto* f) { f->writeInt32(90, -2); },
       bytesOf({90, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"int64", OdDb::kAC1015, [](auto* f) { f->writeInt64(160, 0x0102); },
       bytesOf({160, 0, 2, 1, 0, 0, 0, 0, 0, 0})},
      {"handle", OdDb::kAC1015, [](auto* f) { f->writeHandle(5, OdDbHandle(0x1A2B)); },
       bytesOf({5, 0, '1', 'A', '2', 'B', 0})},
      {"null id", OdDb::kAC1015, [](auto* f) { f->writeObjectId(330, OdDbObjectId()); },
       bytesOf({0x4A, 0x01, '0', 0})},
      {"no caret escapes", OdDb::kAC1015, [](auto* f) { f->writeString(1, OdString(u"a\nb^")); },
       bytesOf({1, 0, 'a', '\n', 'b', '^', 0})},
      {"angle as degrees", OdDb::kAC1015, [](auto* f) { f->writeAngle(50, std::numbers::pi / 2); },
       bytesOf({50, 0}) + ninety},
      {"double of an angle code", OdDb::kAC1015,
       [](auto* f) { f->writeDouble(50, std::numbers::pi / 2, 3); }, bytesOf({50, 0}) + ninety},
      {"3D point, three groups", OdDb::kAC1009,
       [](auto* f) { f->writePoint3d(10, OdGePoint3d(1, 2, 3)); },
       bytesOf({10}) + doubleBytes(1) + bytesOf({20}) + doubleBytes(2) + bytesOf({30}) +
           doubleBytes(3)},
      {"2D vector, two groups", OdDb::kAC1015,
       [](auto* f) { f->writeVector2d(11, OdGeVector2d(1, 2)); },
       bytesOf({11, 0}) + doubleBytes(1) + bytesOf({21, 0}) + doubleBytes(2)},
      // The code decides the width whatever the caller's type.
      {"int32 under a 16-bit code", OdDb::kAC1015, [](auto* f) { f->writeInt32(72, 8); },
       bytesOf({72, 0, 8, 0})},
      {"int16 under a 32-bit code", OdDb::kAC1015, [](auto* f) { f->writeInt16(90, -2); },
       bytesOf({90, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"bool under a 16-bit code", OdDb::kAC1015, [](auto* f) { f->writeBool(70, true); },
       bytesOf({70, 0, 1, 0})},
      {"int32 under a bool code", OdDb::kAC1015, [](auto* f) { f->writeInt32(290, 5); },
       bytesOf({0x22, 0x01, 1})},
      {"int16 under a 64-bit code", OdDb::kAC1015, [](auto* f) { f->writeInt16(160, 7); },
       bytesOf({160, 0, 7, 0, 0, 0, 0, 0, 0, 0})},
      {"empty chunk writes nothing", OdDb::kAC1015,
       [](auto* f) { f->writeBinaryChunk(310, nullptr, 0); }, std::string()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new fixture for each row keeps the output of earlier rows out of written().
    BinaryFixture fixture(std::string(), row.version);
    row.write(fixture.filer());
    EXPECT_EQ(fixture.written(), row.bytes);
  }

  // A 300-byte chunk is three groups of 127, 127 and 46 bytes.
  BinaryFixture chunk(std::string(), OdDb::kAC1015);
  // The values run from 0 to 255 and start again, ending at 43. The three pieces begin with 0, 127
  // and 254, so pieces lost or swapped would show in the comparison at the end.
  std::vector<OdUInt8> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<OdUInt8>(i);
  chunk.filer()->writeBinaryChunk(310, bytes.data(), 300);
  const std::string written = chunk.written();
  // Each group has two bytes of code and one of length before its data, 309 bytes in all. This is
  // an ASSERT because substr below throws when its start lies beyond the end of the string.
  ASSERT_EQ(written.size(), 3 * 3 + 300u);
  // A full group takes 3 + 127 = 130 bytes, which puts the three group heads at 0, 130 and 260.
  // The third byte is the length of the data: 127, 127 and 300 - 254 = 46.
  EXPECT_EQ(written.substr(0, 3), bytesOf({0x36, 0x01, 127}));
  EXPECT_EQ(written.substr(130, 3), bytesOf({0x36, 0x01, 127}));
  EXPECT_EQ(written.substr(260, 3), bytesOf({0x36, 0x01, 46}));
  Reading reading(written, 2, OdDb::kAC1015);
  std::vector<OdUInt8> read;
  for (int piece = 0; piece < 3; ++piece) {
    EXPECT_EQ(reading->nextItem(), 310);
    // A new buffer for each piece, so the joining is done here and doesn't depend on what
    // readBinaryChunk does with earlier contents.
    OdBinaryData data;
    reading->readBinaryChunk(data);
    read.insert(read.end(), data.begin(), data.end());
  }
  EXPECT_EQ(read, bytes);
}

// Sends the same groups through a writer and a reader in both code forms. With kAC1009 the codes
// 290, 280 and 1070 are too large for one byte, so this also covers reading the escaped form.
TEST(DxfBinaryFiler, WhatIsWrittenReadsBack) {
  DxfEngineScope scope;
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1015}) {
    SCOPED_TRACE(static_cast<int>(version));
    BinaryFixture writing(std::string(), version);
    OdDbBinaryDxfFilerImpl* out = writing.filer();
    out->writeString(0, OdString(u"LINE"));
    out->writeBool(290, true);
    out->writeInt8(280, -1);
    // The values are chosen to need their full width: -300 doesn't fit in 8 bits, 70000 not in 16,
    // and the 64-bit number not in 32.
    out->writeInt16(70, -300);
    out->writeInt32(90, 70000);
    out->writeInt64(160, -1234567890123);
    out->writeDouble(40, 2.5);
    out->writeAngle(50, std::numbers::pi);
    out->writeHandle(5, OdDbHandle(0xABC));
    out->writeString(100, OdString(u"AcDbLine"));
    out->writeInt16(1070, 7);
    out->writeString(0, OdString(u"EOF"));

    // The width must follow the same limit as the writer, two bytes above kAC1011; otherwise the
    // first code would already be misread.
    Reading in(writing.written(), version > OdDb::kAC1011 ? 2 : 1, version);
    EXPECT_EQ(in->nextItem(), 0);
    EXPECT_EQ(narrow(in->readStringValue()), "LINE");
    EXPECT_EQ(in->nextItem(), 290);
    EXPECT_TRUE(in->readBool());
    EXPECT_EQ(in->nextItem(), 280);
    EXPECT_EQ(in->readInt8(), -1);
    EXPECT_EQ(in->nextItem(), 70);
    EXPECT_EQ(in->readInt16(), -300);
    // No nextItem comes between, so this reads the same group a second time. Reading doesn't use
    // up the value, and a 16-bit value read as 32 bits keeps its sign.
    EXPECT_EQ(in->readInt32(), -300);
    EXPECT_EQ(in->nextItem(), 90);
    EXPECT_EQ(in->readInt32(), 70000);
    EXPECT_EQ(in->nextItem(), 160);
    EXPECT_EQ(in->readInt64(), -1234567890123);
    EXPECT_EQ(in->nextItem(), 40);
    // An angle read of a real is the value unchanged.
    EXPECT_EQ(in->readAngle(), 2.5);
    EXPECT_EQ(in->nextItem(), 50);
    // The file holds 180 degrees, and the reader turns it back to radians. Code 50 is an angle
    // code, so readDouble below gives radians as well. The comparison leaves room for rounding in
    // the two conversions.
    EXPECT_DOUBLE_EQ(in->readAngle(), std::numbers::pi);
    EXPECT_DOUBLE_EQ(in->readDouble(), std::numbers::pi);
    // A group pushed back is read again from its start.
    const OdUInt64 afterAngle = in->tell();
    EXPECT_EQ(in->nextItem(), 5);
    in->pushBackItem();
    // The position goes back to where it stood before the 5 group, so tell() doesn't show that the
    // group was looked at.
    EXPECT_EQ(in->tell(), afterAngle);
    EXPECT_EQ(in->nextItem(), 5);
    EXPECT_EQ(in->readHandle(), OdDbHandle(0xABC));
    // The subclass marker is matched exactly.
    EXPECT_FALSE(in->atSubclassData(OdString(u"AcDbline")));
    // The failed match above has left the 100 group unread, and a 100 group next in line counts as
    // the end of the current subclass data.
    EXPECT_TRUE(in->atSubclassDataEnd());
    // A match takes the marker: the next group is then 1070, so the data isn't at its end in the
    // check that follows.
    EXPECT_TRUE(in->atSubclassData(OdString(u"AcDbLine")));
    EXPECT_FALSE(in->atSubclassDataEnd());
    EXPECT_EQ(in->nextItem(), 1070);
    EXPECT_EQ(in->readInt16(), 7);
    // A value of another kind than the group's.
    EXPECT_EQ(errorCodeOf([&] { in->readStringValue(); }), eInvalidResBuf);
    // The failed read above hasn't moved the filer. The next group has code 0, which ends the
    // object, and it is only looked at: nextItem still returns it afterwards.
    EXPECT_TRUE(in->atEndOfObject());
    EXPECT_EQ(in->nextItem(), 0);
    // nextItem takes in the value together with the code, so the position is at the end of the
    // bytes although the text EOF was never asked for.
    EXPECT_EQ(in->tell(), writing.written().size());
  }
}

// Checks how many groups one point takes, which depends on the release and not on the code width.
// The same bytes are read as kAC1015 and as kAC1009, with two-byte codes in both cases.
TEST(DxfBinaryFiler, PointsByRelease) {
  DxfEngineScope scope;
  // The pieces are joined in different ways below, with or without z, and all have two-byte codes.
  // The case with one-byte codes spells out its own bytes.
  const std::string xy = bytesOf({10, 0}) + doubleBytes(1) + bytesOf({20, 0}) + doubleBytes(2);
  const std::string z = bytesOf({30, 0}) + doubleBytes(3);
  const std::string end = bytesOf({0, 0, 'E', 'O', 'F', 0});

  // Above release 16 a point group takes its y and z groups along.
  Reading whole(xy + z + end, 2, OdDb::kAC1015);
  EXPECT_EQ(whole->nextItem(), 10);
  OdGePoint3d point;
  whole->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  // The 0 group comes next because reading the point has already taken the 20 and 30 groups.
  EXPECT_EQ(whole->nextItem(), 0);
  // A third group other than 30 stays unread: z is 0.
  Reading flat(xy + bytesOf({40, 0}) + doubleBytes(5) + end, 2, OdDb::kAC1015);
  EXPECT_EQ(flat->nextItem(), 10);
  EXPECT_EQ(flat->currentValue()->getPoint3d(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(flat->nextItem(), 40);
  // Also when that group's code is escaped in the one-byte form.
  Reading escaped(bytesOf({10}) + doubleBytes(1) + bytesOf({20}) + doubleBytes(2) +
                      bytesOf({0xFF, 0xE9, 0x03, 'A', 0, 0, 'E', 'O', 'F', 0}),
                  1, OdDb::kAC1015);
  // Looking for a z group meets FF E9 03, a code of three bytes. All three must be given back, or
  // the next call could not return 1001 with its text.
  EXPECT_EQ(escaped->nextItem(), 10);
  OdGePoint2d point2d;
  escaped->readPoint2d(point2d);
  EXPECT_EQ(point2d, OdGePoint2d(1, 2));
  EXPECT_EQ(escaped->nextItem(), 1001);
  EXPECT_EQ(narrow(escaped->readStringValue()), "A");

  // Up to release 16 a 10 group alone is a real; readPoint3d collects y and z.
  Reading old(xy + z + end, 2, OdDb::kAC1009);
  EXPECT_EQ(old->nextItem(), 10);
  EXPECT_EQ(old->readDouble(), 1.0);
  EXPECT_EQ(old->nextItem(), 20);
  // Starts over from the first byte. The 20 group read just before must leave nothing behind,
  // since the next call has to return 10 again.
  old.fixture.filer()->seek(0, OdDb::kSeekFromStart);
  EXPECT_EQ(old->nextItem(), 10);
  // The filer stands on the 10 group, and this call itself moves on over 20 and 30; a caller must
  // not step to them first.
  old->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(old->nextItem(), 0);
  // At the first group that does not fit, the coordinates left keep the caller's values.
  Reading oldFlat(xy + bytesOf({40, 0}) + doubleBytes(5) + end, 2, OdDb::kAC1009);
  oldFlat->nextItem();
  // The 9 marks a z that was not written to. The newer form above gives 0 for a missing z, while
  // here the caller's value stays, so callers must set a default before the read.
  OdGePoint3d kept(0, 0, 9);
  oldFlat->readPoint3d(kept);
  EXPECT_EQ(kept, OdGePoint3d(1, 2, 9));
  // The group that stopped the point is still unread and comes next.
  EXPECT_EQ(oldFlat->nextItem(), 40);
  // A 2D read takes the next group as y, a scale all three.
  Reading oldScale(bytesOf({41, 0}) + doubleBytes(2) + bytesOf({42, 0}) + doubleBytes(3) +
                       bytesOf({43, 0}) + doubleBytes(4),
                   2, OdDb::kAC1009);
  oldScale->nextItem();
  OdGeScale3d scale;
  // The codes of a scale are one apart, 41, 42 and 43, where those of a point are ten apart.
  // Nothing follows the third group, so the read must also work at the very end of the bytes.
  oldScale->readScale3d(scale);
  EXPECT_EQ(scale.sx, 2.0);
  EXPECT_EQ(scale.sy, 3.0);
  EXPECT_EQ(scale.sz, 4.0);
}

// Damage must show as an error code from nextItem, since it reads the value along with the code.
// The last cases use an undamaged group, where only the typed read fails.
TEST(DxfBinaryFiler, DamagedGroupsEndInAnError) {
  DxfEngineScope scope;
  struct Row {
    const char* what;
    std::string bytes;
    OdResult error;
  };
  // A chunk that states 100 bytes with 3 left is invalid input; the other rows simply run out of
  // bytes. The real has 3 of its 8 bytes and the code one of its two. The point fails on its 10
  // group because this release gathers y in the same call. Empty input is an error too, not a
  // special code.
  const Row rows[] = {
      {"a chunk longer than the file", bytesOf({0x36, 0x01, 100, 1, 2, 3}), eInvalidInput},
      {"a text without its end", bytesOf({1, 0, 'a', 'b'}), eUnexpectedEndOfFile},
      {"a real cut short", bytesOf({40, 0, 0, 0, 0}), eUnexpectedEndOfFile},
      {"a code cut short", bytesOf({40}), eUnexpectedEndOfFile},
      {"nothing left", std::string(), eUnexpectedEndOfFile},
      {"a point without its y", bytesOf({10, 0}) + doubleBytes(1) + bytesOf({20, 0}),
       eUnexpectedEndOfFile},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reading reading(row.bytes, 2, OdDb::kAC1015);
    EXPECT_EQ(errorCodeOf([&] { reading->nextItem(); }), row.error);
  }
  // A value asked of a group of another kind.
  Reading text(bytesOf({1, 0, 'a', 0}), 2, OdDb::kAC1015);
  // This call succeeds. The wrong kind is noticed only when a value is asked for, and a second
  // wrong request gives the same error as the first.
  text->nextItem();
  EXPECT_EQ(errorCodeOf([&] { text->readInt16(); }), eInvalidResBuf);
  EXPECT_EQ(errorCodeOf([&] { text->readDouble(); }), eInvalidResBuf);
}

// A drawing of the engine's host, for the filers that need one.
class DxfBinaryFilerInDrawing : public ::testing::Test {
protected:
  // The database comes from the host of scope, so scope must stay declared before it. Members are
  // built in order of declaration and destroyed in reverse, so database is let go while scope
  // still exists.
  DxfBinaryFilerInDrawing() : database(scope.host().createDatabase(true)) {}

  DxfEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(DxfBinaryFilerInDrawing, TextIsInTheDrawingsCodePage) {
  // Set before the filers are made, so that they find the code page in the header whenever they
  // look it up.
  OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  struct Row {
    OdDb::DwgVersion version;
    std::string bytes;
  };
  // Below release 26 the drawing's code page, from 26 on UTF-8.
  const Row rows[] = {{OdDb::kAC1015, bytesOf({1, 0, 'c', 0xE9, 0})},
                      {OdDb::kAC1021, bytesOf({1, 0, 'c', 0xC3, 0xA9, 0})}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.version));
    BinaryFixture writing(std::string(), row.version, database);
    // The letter U+00E9 is the single byte E9 in code page 1252 and the pair C3 A9 in UTF-8. The
    // escape in the literal keeps the test independent of the encoding of the source.
    writing.filer()->writeString(1, OdString(u"c\u00E9"));
    EXPECT_EQ(writing.written(), row.bytes);
    // Reads the expected bytes of the row and not the output of the writer, so each direction is
    // checked on its own.
    BinaryFixture reading(row.bytes, row.version, database);
    reading.filer()->nextItem();
    EXPECT_EQ(reading.filer()->readStringValue(), OdString(u"c\u00E9"));
  }
}

// An id is stored as the text of its handle, so getting the same id back needs a reading filer
// tied to the same database.
TEST_F(DxfBinaryFilerInDrawing, IdGroupsGiveTheDrawingsObjects) {
  const OdDbObjectId layer = database->getLayerZeroId();
  BinaryFixture writing(std::string(), OdDb::kAC1015, database);
  writing.filer()->writeObjectId(330, layer);
  writing.filer()->writeObjectId(340, OdDbObjectId());
  BinaryFixture reading(writing.written(), OdDb::kAC1015, database);
  EXPECT_EQ(reading.filer()->nextItem(), 330);
  EXPECT_EQ(reading.filer()->readObjectId(), layer);
  // readResBuf moves on to the next group by itself, without a nextItem before it. The null id was
  // written as the text 0 and comes back as a null handle.
  const OdResBufPtr buffer = reading.filer()->readResBuf();
  EXPECT_EQ(buffer->groupCode(), 340);
  EXPECT_TRUE(buffer->getHandle().isNull());
}

// A whole binary file: the sentinel (in capitals, which is read all the same), a HEADER with the
// release and a handle seed, and one line.
std::string tinyBinaryFile(OdDb::DwgVersion version, const char* release) {
  // The two parameters must name the same release: version shapes the groups, while release is
  // only the text put under $ACADVER.
  BinaryFixture writing(std::string(), version);
  OdDbBinaryDxfFilerImpl* out = writing.filer();
  const auto record = [&](const char* name) { out->writeString(0, OdString(OdAnsiString(name))); };
  record("SECTION");
  out->writeString(2, OdString(u"HEADER"));
  out->writeString(9, OdString(u"$ACADVER"));
  out->writeString(1, OdString(OdAnsiString(release)));
  out->writeString(9, OdString(u"$HANDSEED"));
  // The seed lies above 0x40, the handle given to the line below, so handles handed out from it
  // can't meet that one.
  out->writeHandle(5, OdDbHandle(0x400));
  record("ENDSEC");
  record("SECTION");
  out->writeString(2, OdString(u"ENTITIES"));
  record("LINE");
  // The test finds the line again by this fixed handle.
  out->writeHandle(5, OdDbHandle(0x40));
  // Subclass markers are written only for releases after kAC1009, here and before the line's own
  // data.
  if (version > OdDb::kAC1009)
    out->writeString(100, OdString(u"AcDbEntity"));
  out->writeString(8, OdString(u"0"));
  if (version > OdDb::kAC1009)
    out->writeString(100, OdString(u"AcDbLine"));
  out->writePoint3d(10, OdGePoint3d(1, 2, 3));
  out->writePoint3d(11, OdGePoint3d(4, 5, 6));
  record("ENDSEC");
  record("EOF");
  // The first string is 18 characters of text, then CR, LF and 1A, 21 bytes in all. The zero byte
  // that completes the sentinel is added by count, because a string built from a plain literal
  // would stop before it.
  return std::string("AUTOCAD BINARY DXF\r\n\x1A", 21) + std::string(1, '\0') + writing.written();
}

TEST(DxfBinaryFiles, ATinyFileInEitherCodeForm) {
  DxfEngineScope scope;
  // Release 12 writes one-byte codes, 2000 two-byte ones; the reader tells them apart.
  for (const auto& [version, release] :
       {std::pair{OdDb::kAC1009, "AC1009"}, std::pair{OdDb::kAC1015, "AC1015"}}) {
    SCOPED_TRACE(release);
    const std::string file = tinyBinaryFile(version, release);
    // The width is found from the bytes of the file alone; no release is passed in.
    EXPECT_EQ(OdDbBinaryDxfFilerImpl::groupCodeWidthOf(
                  reinterpret_cast<const OdUInt8*>(file.data()), file.size()),
              version == OdDb::kAC1009 ? 1 : 2);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(memoryStream(file), false, false);
    EXPECT_EQ(database->originalFileVersion(), version);
    const OdDbLinePtr line =
        OdDbLine::cast(database->getObjectIdByHandle(OdDbHandle(0x40)).openObjectOrNull());
    // An ASSERT, because the line is used through its pointer right after.
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(4, 5, 6));
  }
}

// The entities of every block by block name ("model", "paper" for the layouts), in order: handle
// and class in the layouts, the class in other blocks.
std::map<std::string, std::vector<std::string>> blockEntities(OdDbDatabase* database) {
  std::map<std::string, std::vector<std::string>> entities;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull().get());
    // The layouts are recognised by their ids, so the result doesn't depend on how their block
    // names are spelled.
    const bool model = block->objectId() == database->getModelSpaceId();
    const bool layout = model || block->objectId() == database->getPaperSpaceId();
    const std::string name = layout ? (model ? "model" : "paper") : narrow(block->getName());
    // Creates the entry even when the block has no entities, so an empty block missing from one
    // drawing still makes the maps differ.
    std::vector<std::string>& list = entities[name];
    for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
      const OdDbObjectPtr object = entity->objectId().openObjectOrNull();
      const OdDbHandle handle = entity->objectId().getHandle();
      // A layout entry looks like "2355 AcDb3dPolyline". Other blocks leave the handle out, since
      // blocks that were made again have entities with new handles.
      list.push_back((layout ? narrow(handle.toHexString()) + " " : "") +
                     narrow(object->getRxClass()->name()));
    }
  }
  return entities;
}

// Header values compared by their kind: reals to 1e-9 of their size (the text file's reals
// have 16 digits), dates to the millisecond.
void expectSame(const char* name, double a, double b) {
  // Below 1 the tolerance stays at 1e-9, so values near zero aren't held to an impossibly small
  // one; for 2000 it is 2e-6.
  EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << name;
}
// Takes the types without an overload of their own. Integers come here and not to the version for
// double, because the template matches them without a conversion, so they are compared exactly.
template <class T>
void expectSame(const char* name, const T& a, const T& b) {
  EXPECT_TRUE(a == b) << name;
}
// Ids by the name of the record they refer to (records of old files take new handles).
void expectSame(const char* name, const OdDbObjectId& a, const OdDbObjectId& b) {
  // Compared first, so that a null id against a set one fails whatever name is found for the null
  // one.
  EXPECT_EQ(a.isNull(), b.isNull()) << name;
  EXPECT_EQ(oddbSymbolRecordName(a), oddbSymbolRecordName(b)) << name;
}
void expectSame(const char* name, const OdGePoint3d& a, const OdGePoint3d& b) {
  expectSame(name, a.x, b.x);
  expectSame(name, a.y, b.y);
  expectSame(name, a.z, b.z);
}
void expectSame(const char* name, const OdGePoint2d& a, const OdGePoint2d& b) {
  expectSame(name, a.x, b.x);
  expectSame(name, a.y, b.y);
}
// Goes through points to reach the tolerance for reals. The overload for points must stay declared
// above; otherwise the call would fall to the template and compare exactly.
void expectSame(const char* name, const OdGeVector3d& a, const OdGeVector3d& b) {
  expectSame(name, OdGePoint3d(a.x, a.y, a.z), OdGePoint3d(b.x, b.y, b.z));
}
// Day and time are joined into one count of milliseconds, so two moments on either side of
// midnight are 1 apart and not a day. It needs 64 bits: a Julian day of about 2.4 million times
// 86400000 is far beyond 32.
void expectSame(const char* name, const OdJulianDateTime& a, const OdJulianDateTime& b) {
  const auto ms = [](const OdJulianDateTime& date) {
    return std::int64_t(date.julianDay()) * 86400000 + date.msecsPastMidnight();
  };
  EXPECT_LE(std::llabs(ms(a) - ms(b)), 1) << name;
}
void expectSame(const char* name, const OdCmColor& a, const OdCmColor& b) {
  EXPECT_EQ(a.color(), b.color()) << name;
}
// Scales are deliberately not compared. Without this empty overload the template would take them
// and compare two pointers from different drawings.
void expectSame(const char*, const OdDbAnnotationScalePtr&, const OdDbAnnotationScalePtr&) {}

// Reads the same drawing from its text and its binary file and compares first the entities, then
// the header variables.
TEST(DxfBinaryFiles, TheBinaryTwinOfATextFileGivesTheSameDrawing) {
  DxfEngineScope scope;
  const OdDbDatabasePtr text = scope.host().readDrawingStream(
      corpusStream("acadsharp/sample_AC1009_ascii.dxf"), false, false);
  const OdDbDatabasePtr binary = scope.host().readDrawingStream(
      corpusStream("acadsharp/sample_AC1009_binary.dxf"), false, false);
  // The twins were saved a second apart, with other handle seeds, the dimension blocks made
  // again and two 3D polylines under new handles; a fingerprint is made for files without one.
  auto entities = blockEntities(text);
  // The fixed counts keep the comparison below from passing on two drawings that are both empty or
  // cut short.
  EXPECT_EQ(entities.at("model").size(), 157u);
  EXPECT_EQ(entities.at("paper").size(), 2u);
  // Changes the list of the text drawing to the handles found in the binary one, both 0x1012
  // higher. Only these two entries are adjusted; the other handles in the layouts, and the order,
  // must agree as they are.
  for (std::string& entity : entities.at("model")) {
    if (entity == "2355 AcDb3dPolyline")
      entity = "3367 AcDb3dPolyline";
    else if (entity == "23D7 AcDb3dPolyline")
      entity = "33E9 AcDb3dPolyline";
  }
  EXPECT_EQ(blockEntities(binary), entities);
  // Names left out of the header comparison, spelled as in the definitions file because they are
  // matched against the name made into text.
  const std::set<std::string> saveValues = {"TDUPDATE",   "TDUUPDATE", "TDINDWG",
                                            "TDUSRTIMER", "HANDSEED",  "FINGERPRINTGUID"};
// The included file invokes this macro for its header variables, and each use becomes one
// comparison of the two getters. The type returned picks the expectSame overload, so a variable of
// a new kind uses the exact template unless it gets an overload above.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  if (saveValues.count(#name) == 0)                                                                \
    expectSame(#name, text->get##name(), binary->get##name());
#include "database/core/dbimpl/OdDbHeaderVars.def"
}

} // namespace
