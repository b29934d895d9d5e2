/*
 * Checks the binary token streams in both directions against bytes put together by hand. Small
 * helpers build the expected bytes: a token is a tag byte, for some kinds a length, and then
 * little-endian data. One helper runs a write callback and returns the bytes it produced, and a
 * reader struct sets up an input stream over given bytes. The tests cover writing, reading, text
 * blocks inside binary data, refusal of malformed input, and a token list that must come back byte
 * for byte. Reads consume the stream in order, so the calls have to follow the order of the
 * tokens.
 */
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"
#include "modeler/acis/streams/AUXStreamOutBinaryOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::bytesOf;
using acistest::printable;
using acistest::streamOf;

// Runs the callback on a writer of the given version and returns what reached the memory stream.
// The inner scope destroys the writer and then its sink before the bytes are fetched, so anything
// they still do on destruction is included.
std::string sabBytes(OdInt32 version, const std::function<void(AUXStreamOutBinaryOD&)>& write) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  {
    AUXStreamBufODOutImpl sink(stream.get());
    AUXStreamOutBinaryOD out(&sink, version);
    write(out);
  }
  return bytesOf(stream.get());
}

// Members are built in the order they are declared, and each needs the one before it: source takes
// the raw pointer from stream, and in takes the address of source. Reordering them would hand out
// a member that is not yet built.
struct SabReader {
  SabReader(const std::string& bytes, OdInt32 version)
      : stream(streamOf(bytes)), source(stream.get()), in(&source, version) {}
  OdStreamBufPtr stream;
  AUXStreamBufODInImpl source;
  AUXStreamInBinaryOD in;
};

// Lowest byte first, whatever the byte order of the machine. The value is made unsigned before the
// shifts, so -2 becomes FE FF FF FF and 300 becomes 2C 01 00 00.
std::string int32Bytes(OdInt32 value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>(static_cast<OdUInt32>(value) >> (8 * i));
  return bytes;
}

// Works on the bit pattern, not the numeric value, so NaN, infinities and denormals can be put
// into test data too. For 2.0 the pattern is 4000000000000000 in hex, giving seven zero bytes and
// then 40.
std::string doubleBytes(double value) {
  const OdUInt64 bits = std::bit_cast<OdUInt64>(value);
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>(bits >> (8 * i));
  return bytes;
}

// Makes a single byte, also used for one-byte lengths. The count constructor keeps a zero value as
// one byte, where a C string would end up empty.
std::string tag(int value) {
  return std::string(1, static_cast<char>(value));
}

// The length has just one byte, so a part must not exceed 255 bytes. Tag 14 marks a part that
// others follow and tag 13 the last one.
std::string name(int tagValue, const std::string& part) {
  return tag(tagValue) + tag(static_cast<int>(part.size())) + part;
}

TEST(AcisSabStream, WritesTaggedTokens) {
  struct Row {
    const char* what;
    std::function<void(AUXStreamOutBinaryOD&)> write;
    std::string bytes;
  };
  // Names are split at hyphens only, so ref_vt stays one part of ref_vt-lwd-attrib. In the header
  // row the fourth count goes in as 0 and is expected as 24, so that argument is not simply
  // copied.
  const Row rows[] = {
      {"long", [](AUXStreamOutBinaryOD& o) { o.writeLong(-2); }, tag(4) + int32Bytes(-2)},
      {"double", [](AUXStreamOutBinaryOD& o) { o.writeDouble(2.0); }, tag(6) + doubleBytes(2.0)},
      {"short string", [](AUXStreamOutBinaryOD& o) { o.writeString("abc"); },
       tag(7) + tag(3) + "abc"},
      {"true", [](AUXStreamOutBinaryOD& o) { o.writeLogical(AUXLogicalSided(true)); }, tag(10)},
      {"false", [](AUXStreamOutBinaryOD& o) { o.writeLogical(AUXLogicalSided(false)); }, tag(11)},
      {"pointer", [](AUXStreamOutBinaryOD& o) { o.writePointer(AUXPointer()); },
       tag(12) + int32Bytes(-1)},
      {"three-part name", [](AUXStreamOutBinaryOD& o) { o.writeIdentifier("ref_vt-lwd-attrib"); },
       name(14, "ref_vt") + name(14, "lwd") + name(13, "attrib")},
      {"colour attribute name",
       [](AUXStreamOutBinaryOD& o) { o.writeIdentifier("color-adesk-attrib"); },
       name(14, "color") + name(14, "adesk") + name(13, "attrib")},
      {"one-part name", [](AUXStreamOutBinaryOD& o) { o.writeIdentifier("body"); },
       name(13, "body")},
      {"end of ACIS data", [](AUXStreamOutBinaryOD& o) { o.writeEndOfAcisData(); },
       name(14, "End") + name(14, "of") + name(14, "ACIS") + name(13, "data")},
      {"end of ASM data", [](AUXStreamOutBinaryOD& o) { o.writeEndOfAsmData(); },
       name(14, "End") + name(14, "of") + name(14, "ASM") + name(13, "data")},
      {"subtype brackets and record end",
       [](AUXStreamOutBinaryOD& o) {
         o.writeSubtypeStart();
         o.writeSubtypeEnd();
         // The record number leaves no bytes in the binary form: the expected result holds just
         // the tags 15, 16 and 17.
         o.writeRecordNumber(5);
         o.writeRecordEnd();
       },
       tag(15) + tag(16) + tag(17)},
      {"position and vector",
       [](AUXStreamOutBinaryOD& o) {
         const double xyz[3] = {1.0, 2.0, 3.0};
         o.writePosition(xyz);
         o.writeVector(xyz);
       },
       tag(19) + doubleBytes(1) + doubleBytes(2) + doubleBytes(3) + tag(20) + doubleBytes(1) +
           doubleBytes(2) + doubleBytes(3)},
      {"enumeration", [](AUXStreamOutBinaryOD& o) { o.writeEnum(Enum::BlendHow(2)); },
       tag(21) + int32Bytes(2)},
      {"header counts without tags",
       [](AUXStreamOutBinaryOD& o) { o.writeHeaderCounts(21500, 0, 2, 0); },
       int32Bytes(21500) + int32Bytes(0) + int32Bytes(2) + int32Bytes(24)},
      // A text block collects SAT text and ends before the next token that is not text.
      {"text block",
       [](AUXStreamOutBinaryOD& o) {
         // The byte count stands before the text, so it covers all three values with their blanks:
         // 2 for the long, 4 for the double and 10 for no_rotate make 16. The identifier ends the
         // block and is written as a normal binary token.
         o.beginTextBlock();
         o.writeLong(3);
         o.writeDouble(2.5);
         o.writeLogical(AUXLogicalRotate(false));
         o.writeIdentifier("x");
         o.writeRecordEnd();
       },
       tag(18) + int32Bytes(16) + "3 2.5 no_rotate " + name(13, "x") + tag(17)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string bytes = sabBytes(700, row.write);
    EXPECT_EQ(bytes, row.bytes) << printable(bytes);
  }
}

// Takes a length for each of the three string tags, and reads each string back to show that the
// reader accepts what the writer chose.
TEST(AcisSabStream, StringLengthsChooseTheTag) {
  for (const std::size_t length : {std::size_t(255), std::size_t(300), std::size_t(70000)}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'q');
    const std::string bytes =
        sabBytes(700, [&](AUXStreamOutBinaryOD& o) { o.writeString(text.c_str()); });
    // The smallest length field that fits is expected: 255 still fits one byte, 300 needs two and
    // 70000 needs four.
    const int expectedTag = length < 256 ? 7 : length < 65536 ? 8 : 9;
    EXPECT_EQ(bytes[0], expectedTag);
    const std::size_t lengthBytes = expectedTag == 7 ? 1 : expectedTag == 8 ? 2 : 4;
    EXPECT_EQ(bytes.size(), 1 + lengthBytes + length);
    if (length == 300) {
      // 300 is 012C in hex, and the low byte comes first. The explicit count of 2 sets the
      // string's size without relying on a terminator.
      EXPECT_EQ(bytes.substr(1, 2), std::string("\x2c\x01", 2));
    }
    SabReader reader(bytes, 700);
    OdAnsiString value;
    reader.in.readString(value);
    // Built from pointer and length, so the comparison covers the length the reader reports and
    // not just the text up to a terminator.
    EXPECT_EQ(std::string(value.chars(), static_cast<std::size_t>(value.length())), text);
  }
}

TEST(AcisSabStream, ReadsRawValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // One run of tokens, taken off in exactly this order by the reads below. A token added here
  // needs its read at the matching place, or the later reads meet the wrong tag.
  const std::string bytes = tag(6) + doubleBytes(nan) + tag(6) + doubleBytes(-infinity) + tag(6) +
                            doubleBytes(std::numeric_limits<double>::denorm_min()) + tag(6) +
                            doubleBytes(-1.5) + tag(4) + int32Bytes(-7) + tag(4) + int32Bytes(1) +
                            tag(11) + tag(12) + int32Bytes(9) + tag(21) + int32Bytes(3) + tag(6) +
                            doubleBytes(1) + tag(6) + doubleBytes(2) + tag(6) + doubleBytes(3) +
                            name(14, "ref_vt") + name(14, "lwd") + name(13, "attrib");
  SabReader reader(bytes, 700);
  // Starts at 1.0, so the first expected 0.0 can only come from the read.
  double value = 1.0;
  // NaN, minus infinity and the smallest denormal are all expected as 0.0, while the ordinary -1.5
  // passes unchanged. A NaN let through would fail here, since it equals nothing.
  for (const double expected : {0.0, 0.0, 0.0, -1.5}) {
    reader.in.readDouble(value);
    EXPECT_EQ(value, expected);
  }
  OdInt32 number = 0;
  reader.in.readLong(number);
  EXPECT_EQ(number, -7);
  AUXLogicalSided sided;
  reader.in.readLogical(sided); // a long: nonzero is true
  EXPECT_TRUE(sided.value());
  reader.in.readLogical(sided);
  EXPECT_FALSE(sided.value());
  AUXPointer pointer;
  reader.in.readPointer(pointer);
  EXPECT_EQ(pointer.index(), 9);
  Enum::Bs_Sing sing;
  reader.in.readEnum(sing);
  EXPECT_EQ(sing.value(), 3);
  double xyz[3] = {};
  reader.in.readPosition(xyz); // three tagged doubles
  EXPECT_EQ(xyz[2], 3.0);
  OdAnsiString recordName;
  reader.in.readIdentifier(recordName);
  // The three parts come back as one name, with the hyphens put in again.
  EXPECT_STREQ(recordName.chars(), "ref_vt-lwd-attrib");
}

TEST(AcisSabStream, TransformTravelsAsTextInOneBlock) {
  // The record's values as SAT text inside one tag-18 block, then the record end.
  const std::string text = "1 0 0 0 1 0 0 0 1 15.5 -2 0 2 no_rotate no_reflect no_shear ";
  // The count comes from the text itself, so the text can be edited without recounting. It holds
  // sixteen values: nine for the matrix, three for the translation, the scale and three flags.
  const std::string bytes = tag(18) + int32Bytes(static_cast<OdInt32>(text.size())) + text +
                            tag(4) + int32Bytes(5) + tag(17);
  SabReader reader(bytes, 21500);
  OdGeMatrix3d matrix;
  double scale = 0.0;
  // The flags start as true, so finding them false afterwards shows that they were read.
  AUXLogicalRotate rotate(true);
  AUXLogicalReflect reflect(true);
  AUXLogicalShear shear(true);
  reader.in.readTransform(matrix, scale, rotate, reflect, shear);
  EXPECT_EQ(matrix.getTranslation().x, 15.5);
  EXPECT_EQ(matrix.getTranslation().y, -2.0);
  EXPECT_EQ(scale, 2.0);
  EXPECT_FALSE(rotate.value() || reflect.value() || shear.value());
  // The trailing blank ends the block: binary tokens follow.
  OdInt32 after = 0;
  reader.in.readLong(after);
  EXPECT_EQ(after, 5);
  EXPECT_EQ(reader.in.blockRemaining(), 0);
  reader.in.skipToRecordEnd();
  // Holds only if the skip consumed the record end tag, which is the last byte of the data.
  EXPECT_TRUE(reader.source.isEof());

  // A block is read no further than its count, even without a final blank.
  const std::string tight = tag(18) + int32Bytes(3) + "7 8" + tag(4) + int32Bytes(9);
  SabReader tightReader(tight, 700);
  OdInt32 values[3] = {};
  for (OdInt32& v : values)
    tightReader.in.readLong(v);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 8);
  EXPECT_EQ(values[2], 9);
}

// Each row has to end in the same exception code, whether the fault is a wrong tag, an impossible
// length or a name that breaks off.
TEST(AcisSabStream, RefusesMalformedData) {
  struct Row {
    const char* what;
    std::string bytes;
    std::function<void(AUXStreamIn&)> read;
  };
  const auto readString = [](AUXStreamIn& in) {
    OdAnsiString s;
    in.readString(s);
  };
  const auto readName = [](AUXStreamIn& in) {
    OdAnsiString s;
    in.readIdentifier(s);
  };
  // Lengths are set against the bytes that are there: 2000000000 with one byte left is refused,
  // and so is a block count of 1000 although the number inside is complete. The long name has
  // parts of 200 and 100 bytes that each fit their length byte, but joined with a hyphen they make
  // 301.
  const Row rows[] = {
      {"wrong tag for a long", tag(6) + doubleBytes(1),
       [](AUXStreamIn& in) {
         OdInt32 v;
         in.readLong(v);
       }},
      {"string length beyond the data", tag(9) + int32Bytes(2000000000) + "x", readString},
      {"negative string length", tag(9) + int32Bytes(-5) + "x", readString},
      {"text block count beyond the data", tag(18) + int32Bytes(1000) + "1 ",
       [](AUXStreamIn& in) {
         OdInt32 v;
         in.readLong(v);
       }},
      {"name over 255 bytes joined",
       name(14, std::string(200, 'a')) + name(13, std::string(100, 'b')), readName},
      {"name part without a following part", name(14, "a") + tag(4), readName},
      {"missing subtype start", tag(16), [](AUXStreamIn& in) { in.readSubtypeStart(); }},
      {"tag of no kept kind", tag(33) + tag(17),
       [](AUXStreamIn& in) {
         AUXTokenList tokens;
         in.readTokenList(tokens);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Built outside the checked call, so the expected exception has to come from the read and not
    // from setting up the stream.
    SabReader reader(row.bytes, 700);
    EXPECT_EQ(abExceptionCode([&] { row.read(reader.in); }), ABException::kMalformedData);
  }
  // Names of more than 255 bytes are not written either.
  EXPECT_EQ(abExceptionCode([] {
              sabBytes(700, [](AUXStreamOutBinaryOD& o) {
                // One byte more than a one-byte length can express.
                o.writeIdentifier(std::string(256, 'n').c_str());
              });
            }),
            ABException::kMalformedData);
}

TEST(AcisSabStream, KeptTokensKeepEveryKind) {
  // Positions, vectors, names and brace blocks are kept with the rest, and written back as read.
  File file;
  // Holds one token of each kind listed below. The bracketed subtype with its own name and long
  // counts as a single token, and the closing tag 17 ends the record without becoming a token.
  const std::string bytes =
      tag(4) + int32Bytes(3) + tag(6) + doubleBytes(0.25) + tag(7) + tag(2) + "hi" + tag(10) +
      tag(12) + int32Bytes(-1) + tag(18) + int32Bytes(6) + "a b c " + tag(19) + doubleBytes(1) +
      doubleBytes(2) + doubleBytes(3) + tag(20) + doubleBytes(0) + doubleBytes(0) + doubleBytes(1) +
      tag(21) + int32Bytes(2) + tag(23) + int32Bytes(-5) + int32Bytes(-257) + name(13, "spline") +
      tag(15) + name(13, "keptpc") + tag(4) + int32Bytes(1) + tag(16) + tag(17);
  SabReader reader(bytes, 21500);
  // The file is declared before the reader and the token list, so it outlives both of them.
  reader.in.setFile(&file);
  AUXTokenList tokens;
  reader.in.readTokenList(tokens);
  const int kinds[] = {4, 6, 7, 10, 12, 18, 19, 20, 21, 23, 13, 15};
  ASSERT_EQ(tokens.size(), std::size(kinds));
  for (std::size_t i = 0; i < tokens.size(); ++i)
    EXPECT_EQ(tokens[i].kind, kinds[i]) << i;
  // The block held 6 bytes with its final blank, but the kept text has 5. The blank has to return
  // on writing for the bytes to match.
  EXPECT_STREQ(tokens[5].text.chars(), "a b c");
  // A 64-bit integer: low word, then high word.
  EXPECT_STREQ(tokens[9].text.chars(), "-1099511627781");
  EXPECT_STREQ(tokens[10].text.chars(), "spline");
  const auto* subtype = dynamic_cast<const SubUnknown*>(tokens[11].subtype);
  ASSERT_NE(subtype, nullptr);
  EXPECT_STREQ(subtype->subtypeName(21500).chars(), "keptpc");
  reader.in.skipToRecordEnd();

  file.clearSubtypeNumbers();
  const std::string written = sabBytes(21500, [&](AUXStreamOutBinaryOD& o) {
    o.writeTokenList(tokens);
    // The kept list does not include the record end, so it is written separately; without it the
    // result would be one byte short.
    o.writeRecordEnd();
  });
  EXPECT_EQ(written, bytes) << printable(written);

  // As SAT text the integer is its decimal number.
  OdMemoryStreamPtr text = OdMemoryStream::createWithPageSize(1024);
  {
    AUXStreamBufODOutImpl sink(text.get());
    AUXStreamOutTextOD out(&sink, 21500, 1e-6);
    // A list of one, holding just the 64-bit integer at index 9, so the text output shows that
    // token and its trailing blank alone.
    const AUXTokenList wide(tokens.begin() + 9, tokens.begin() + 10);
    out.writeTokenList(wide);
  }
  EXPECT_EQ(bytesOf(text.get()), "-1099511627781 ");
}

} // namespace
