/*
 * Checks the bytes in which extended data and xrecord items are stored, and the iterators that
 * write and read them. Two helpers turn a buffer chain into bytes; the tests compare these with
 * literal values, damage or replace parts in place, or read them back. The legacy flag selects
 * narrow strings with a code page byte in front, and without it strings are UTF-16 units. Writer
 * and reader have to be given the same flag, or the strings would be read in the wrong layout.
 */
#include "database/core/values/OdDbXrecordIterator.h"

#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdXDataIterator.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/system/OdRxSystemServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::describe;
using dbobjdata_test::ObjectDataFixture;
using Bytes = std::vector<OdUInt8>;

// The code page narrow strings are stored with: the system's, 45 when the services cannot tell.
OdUInt8 systemCodePageByte() {
  try {
    return static_cast<OdUInt8>(odrxSystemServices()->systemCodePage());
  } catch (const OdError&) {
    return 45;
  }
}

Bytes bytesOf(const OdBinaryData& data) {
  return Bytes(data.begin(), data.end());
}

// The items of a chain written with an extended-data writer of the layout.
OdBinaryData xdataItems(const OdResBuf* chain, bool legacy, OdDbDatabase* database = nullptr) {
  OdBinaryData bytes;
  OdXDataIteratorPtr writer = oddbNewXDataWriter(bytes, legacy);
  // The cast is there because the smart pointer holds a non-const buffer. Each setCurResBuf call
  // adds one item and leaves the writer ready for the next, so no separate step is needed.
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next())
    writer->setCurResBuf(buffer, database);
  return bytes;
}

// The items of a chain written with an xrecord writer of the layout.
OdBinaryData xrecordItems(const OdResBuf* chain, bool legacy) {
  OdBinaryData bytes;
  const std::unique_ptr<OdDbXrecordIteratorImpl> writer(oddbNewXrecordIteratorImpl(&bytes, legacy));
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next()) {
    writer->writeItem(buffer, nullptr);
    // Unlike the extended-data writer, this one stays at the item it has just written until next
    // moves it on.
    writer->next();
  }
  return bytes;
}

TEST(XDataIterator, GoldenBytesOfSingleItems) {
  ObjectDataFixture f;
  OdResBufPtr handle = OdResBuf::newRbFromOdString(1005, u"1F3");
  struct Row {
    const char* name;
    OdResBufPtr item;
    bool legacy;
    Bytes expected;
  };
  // An item starts with its code less 1000 in one byte: 1070 gives 70, or 0x46. Integers follow
  // low byte first, so -2 becomes FE FF FF FF. A string has a two-byte length counted in
  // characters, so "AB" has length 2 in both layouts. The handle of code 1005 is stored high byte
  // first and ends in 01 F3. A brace is one byte, 0 for opening and 1 for closing.
  const Row rows[] = {
      {"1070 5", OdResBuf::newRbInt16(1070, 5), true, {0x46, 0x05, 0x00}},
      {"1000 AB R15",
       OdResBuf::newRbFromOdString(1000, u"AB"),
       true,
       {0x00, 0x02, 0x00, systemCodePageByte(), 'A', 'B'}},
      {"1000 AB AC1021",
       OdResBuf::newRbFromOdString(1000, u"AB"),
       false,
       {0x00, 0x02, 0x00, 'A', 0x00, 'B', 0x00}},
      {"1002 }", OdResBuf::newRbFromOdString(1002, u"}"), true, {0x02, 0x01}},
      {"1002 {", OdResBuf::newRbFromOdString(1002, u"{"), false, {0x02, 0x00}},
      {"1005 1F3", handle, true, {0x05, 0, 0, 0, 0, 0, 0, 0x01, 0xF3}},
      {"1071 -2", OdResBuf::newRbInt32(1071, -2), true, {0x47, 0xFE, 0xFF, 0xFF, 0xFF}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(bytesOf(xdataItems(row.item, row.legacy)), row.expected);
  }
}

TEST(XDataIterator, GoldenBytesOfXrecordItems) {
  ObjectDataFixture f;
  OdResBufPtr owner = OdResBuf::newRb(330);
  owner->setHandle(OdDbHandle(0x1F3));
  // Xrecord items carry the full code in two bytes, low byte first: 330 is 0x14A, stored as 4A 01.
  // The handle is low byte first as well, the reverse of the order used for code 1005 in extended
  // data.
  EXPECT_EQ(bytesOf(xrecordItems(owner, false)), (Bytes{0x4A, 0x01, 0xF3, 0x01, 0, 0, 0, 0, 0, 0}));

  const OdResBufPtr chain = Chain().text(1, u"ABC").int16(70, 5).point(10, 1, 2, 3).head();
  const OdBinaryData wide = xrecordItems(chain, false);
  const OdBinaryData narrow = xrecordItems(chain, true);
  // In the wide layout the text takes 2 + 2 + 6 = 10 bytes, the integer 2 + 2 = 4 and the point 2
  // + 24 = 26, which makes 40. In the narrow layout the text takes 2 + 2 + 1 + 3 = 8, which makes
  // 38.
  ASSERT_EQ(wide.length(), 40u);
  ASSERT_EQ(narrow.length(), 38u);
  EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 10),
            (Bytes{0x01, 0x00, 0x03, 0x00, 'A', 0x00, 'B', 0x00, 'C', 0x00}));
  EXPECT_EQ(Bytes(wide.begin() + 10, wide.begin() + 14), (Bytes{70, 0x00, 0x05, 0x00}));
  EXPECT_EQ(Bytes(narrow.begin(), narrow.begin() + 4), (Bytes{0x01, 0x00, 0x03, 0x00}));
  // Byte 4 holds the code page, which depends on the system running the test, so the comparison
  // steps over it.
  EXPECT_EQ(Bytes(narrow.begin() + 5, narrow.begin() + 8), (Bytes{'A', 'B', 'C'}));

  // Both layouts read back to the same chain.
  for (const bool legacy : {true, false}) {
    SCOPED_TRACE(legacy ? "pre-AC1021" : "AC1021");
    OdBinaryData bytes = legacy ? narrow : wide;
    // The iterator takes over the implementation object, which is why no unique_ptr holds it here
    // as in xrecordItems.
    const OdDbXrecordIteratorPtr items =
        OdDbXrecordIterator::create(oddbNewXrecordIteratorImpl(&bytes, legacy));
    std::vector<std::string> lines;
    for (; !items->atEnd(); items->next())
      lines.push_back(describe(items->getCurResBuf()).front());
    EXPECT_EQ(lines, (std::vector<std::string>{"1:ABC", "70:5", "10:1,2,3"}));
  }
}

TEST(XDataIterator, ReplacingAnItemKeepsTheItemsAfterIt) {
  ObjectDataFixture f;
  const OdResBufPtr chain = Chain().text(1000, u"ABCDEFG").int16(1070, 7).real(1040, 2.5).head();
  OdBinaryData bytes = xdataItems(chain, true);
  ASSERT_EQ(bytes.length(), 1u + 10u + 3u + 9u);
  OdXDataIteratorPtr it = oddbNewXDataReader(bytes, 0, bytes.length(), true);
  // The first item shrinks from 11 bytes to 3, so the 12 bytes after it have to move down by 8 and
  // the array has to get shorter by as much, from 23 to 15.
  it->setCurResBuf(OdResBuf::newRbInt16(1070, 3));
  EXPECT_EQ(bytes.length(), 3u + 3u + 9u);
  it->start();
  std::vector<std::string> lines;
  // getCurResBuf of an extended-data iterator also steps to the next item, so the loop ends
  // without a call to next.
  while (!it->atEnd())
    lines.push_back(describe(it->getCurResBuf()).front());
  EXPECT_EQ(lines, (std::vector<std::string>{"1070:3", "1070:7", "1040:2.5"}));
}

TEST(XDataIterator, DoublesWithoutAFiniteValueReadAsZero) {
  ObjectDataFixture f;
  // The smallest subnormal is a finite number, yet it has to read as zero just like NaN and
  // infinity.
  for (const double stored :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min()}) {
    OdBinaryData bytes = xdataItems(OdResBuf::newRbDouble(1040, 1.0), true);
    // Byte 0 is the item's code, so the double starts at offset 1. The bytes are copied because
    // that address need not be aligned for a double.
    std::memcpy(bytes.asArrayPtr() + 1, &stored, sizeof stored);
    OdXDataIteratorPtr it = oddbNewXDataReader(bytes, 0, bytes.length(), true);
    EXPECT_EQ(it->getCurResBuf()->getDouble(), 0.0);
  }
}

TEST(XDataIterator, RefusedValuesAndDamagedItems) {
  ObjectDataFixture f;
  OdBinaryData chunk;
  chunk.resize(256, 7);
  OdResBufPtr binary = OdResBuf::newRb(310);
  binary->setBinaryChunk(chunk);
  OdResBufPtr xbinary = OdResBuf::newRb(1004);
  xbinary->setBinaryChunk(chunk);
  // A one-byte length cannot describe 256 bytes: both writers refuse before storing anything.
  OdBinaryData bytes;
  const std::unique_ptr<OdDbXrecordIteratorImpl> xrecord(oddbNewXrecordIteratorImpl(&bytes, false));
  // OdDbXrecordImpl::appendChain makes this same call for each buffer before it stores any, which
  // is how it can refuse a chain as a whole.
  EXPECT_EQ(odTestCodeOf([&] { xrecord->itemSize(binary); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { xdataItems(xbinary, true); }), eInvalidInput);

  // A code of no kind: no item can be written (xrecord) or sized (either).
  EXPECT_EQ(odTestCodeOf([&] { xrecord->writeItem(OdResBuf::newRb(84), nullptr); }), eInvalidIndex);
  // The writer refuses code 84, so a valid item is written first and the low byte of its code is
  // then changed from 70 to 84.
  OdBinaryData damaged = xrecordItems(OdResBuf::newRbInt16(70, 1), false);
  damaged[0] = 84;
  const OdDbXrecordIteratorPtr reader =
      OdDbXrecordIterator::create(oddbNewXrecordIteratorImpl(&damaged, false));
  EXPECT_EQ(odTestCodeOf([&] { reader->getCurResBuf(); }), eInvalidGroupCode);
  // A cut item.
  OdBinaryData cut = xrecordItems(OdResBuf::newRbFromOdString(1, u"ABC"), false);
  // The stored length still promises three characters, or six bytes, but only five are left. The
  // reader has to report this and not read past the end.
  cut.resize(cut.length() - 1);
  const OdDbXrecordIteratorPtr cutReader =
      OdDbXrecordIterator::create(oddbNewXrecordIteratorImpl(&cut, false));
  EXPECT_EQ(odTestCodeOf([&] { cutReader->getCurResBuf(); }), eInvalidIndex);
}

// A string ends at its first NUL, in the narrow and in the wide layout (a DXF file, which cannot
// hold a NUL, then carries the same string).
TEST(XDataIterator, StringsEndAtTheirFirstNul) {
  ObjectDataFixture f;
  for (const bool legacy : {true, false}) {
    SCOPED_TRACE(legacy);
    OdBinaryData bytes = xdataItems(OdResBuf::newRbFromOdString(1000, u"ABC"), legacy);
    // The "B": one byte in the narrow layout, a UTF-16 unit in the wide one.
    const std::size_t unit = legacy ? 1 : 2;
    std::size_t at = 0;
    while (at < bytes.length() && bytes[at] != 'B')
      ++at;
    // If no "B" was found, `at` equals the length and this stops the test before memset writes
    // past the end of the array.
    ASSERT_LE(at + unit, std::size_t(bytes.length()));
    std::memset(bytes.asArrayPtr() + at, 0, unit);
    OdXDataIteratorPtr it = oddbNewXDataReader(bytes, 0, bytes.length(), legacy);
    // The stored length is still 3, so it is the zero unit and not the length that ends the string
    // after "A".
    EXPECT_EQ(it->getCurResBuf()->getString(), OdString(u"A"));
  }
}

TEST(XDataIterator, LayerNamesTravelAsHandles) {
  ObjectDataFixture f;
  const OdResBufPtr chain = Chain().text(1003, u"walls").text(1003, u"NO SUCH LAYER").head();
  OdBinaryData bytes = xdataItems(chain, false, f.database);
  // Each item is one code byte and an eight-byte handle, 9 bytes for either name. Byte 8 is the
  // last and lowest byte of the first handle, byte 9 the second code, and bytes 10 to 17 the zero
  // handle stored for a layer that does not exist.
  ASSERT_EQ(bytes.length(), 18u);
  EXPECT_EQ(bytes[8], static_cast<OdUInt8>(static_cast<OdUInt64>(f.wallsId.getHandle()) & 0xFF));
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.end()), Bytes(8, 0));
  OdXDataIteratorPtr it = oddbNewXDataReader(bytes, 0, bytes.length(), false);
  // The name is read from the layer found by its handle, so it comes back as "WALLS" although
  // "walls" was written. The zero handle comes back as an empty name.
  EXPECT_EQ(describe(it->getCurResBuf(f.database)).front(), "1003:WALLS");
  EXPECT_EQ(describe(it->getCurResBuf(f.database)).front(), "1003:");
}

TEST(XDataIterator, XrecordIteratorExStepsLikeExtendedData) {
  ObjectDataFixture f;
  OdBinaryData bytes = xrecordItems(Chain().text(1, u"A").int16(70, 2).head(), true);
  // The items keep their two-byte xrecord codes, but reading steps on by itself as it does for
  // extended data, so the loop below needs no next.
  const OdXDataIteratorPtr it = OdDbXrecordIteratorEx::create(bytes, true);
  std::vector<std::string> lines;
  while (!it->atEnd())
    lines.push_back(describe(it->getCurResBuf()).front());
  EXPECT_EQ(lines, (std::vector<std::string>{"1:A", "70:2"}));
}

} // namespace
