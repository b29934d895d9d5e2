/*
 * Pins down the text form of the ACIS streams in both directions. Writer tests run a callback
 * against a fresh output stream through satText and compare the bytes with a literal string.
 * Reader tests lay a SatReader over a literal string and take values from it in turn, so the calls
 * have to follow the order of the tokens in the text. The version given to either side selects the
 * token forms, which is why most tables pair a version with its text. Malformed tokens are
 * expected as ABException::kMalformedData, while running out of data surfaces as OdError.
 */
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::bytesOf;
using acistest::streamOf;

// The text a SAT writer of the version (and resolution) produces.
std::string satText(OdInt32 version, const std::function<void(AUXStreamOut&)>& write,
                    double resabs = 1e-7) {
  // Each of the three objects is built on a pointer to the one before it, so this order of
  // declaration also gives the right order of destruction.
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  AUXStreamBufODOutImpl sink(stream.get());
  AUXStreamOutTextOD out(&sink, version, resabs);
  write(out);
  return bytesOf(stream.get());
}

// A SAT reader of the version over the text.
struct SatReader {
  SatReader(const std::string& text, OdInt32 version)
      : stream(streamOf(text)), source(stream.get()), in(&source, version) {
    // The source is switched to text before the constructor ends, so no read can happen in the
    // other mode.
    source.setBinary(false);
  }
  // Members are constructed in the order declared here: source takes a pointer from stream, and in
  // takes the address of source. Reordering them would hand out pointers to objects not yet
  // constructed.
  OdStreamBufPtr stream;
  AUXStreamBufODInImpl source;
  AUXStreamInTextOD in;
};

TEST(AcisSatStream, WritesEveryTokenInItsExactForm) {
  struct Row {
    const char* what;
    OdInt32 version;
    std::function<void(AUXStreamOut&)> write;
    std::string text;
  };
  // Tokens carry their own trailing blank, so successive writes need no separator; the record end
  // and the newline finish with a line break instead, plus tabs inside a subtype.
  const Row rows[] = {
      {"long", 400, [](AUXStreamOut& o) { o.writeLong(-5); }, "-5 "},
      {"whole double", 400, [](AUXStreamOut& o) { o.writeDouble(2.0); }, "2 "},
      {"negative zero", 400, [](AUXStreamOut& o) { o.writeDouble(-0.0); }, "0 "},
      {"fraction", 400, [](AUXStreamOut& o) { o.writeDouble(2.5); }, "2.5 "},
      {"three exponent digits", 400, [](AUXStreamOut& o) { o.writeDouble(1e-7); },
       "9.9999999999999995e-008 "},
      {"whole but beyond the resolution", 400, [](AUXStreamOut& o) { o.writeDouble(1e7); },
       "10000000 "},
      {"string from 700", 700, [](AUXStreamOut& o) { o.writeString("hello"); }, "@5 hello "},
      {"string below 700", 400, [](AUXStreamOut& o) { o.writeString("a b"); }, "3 a b "},
      {"null pointer", 400, [](AUXStreamOut& o) { o.writePointer(AUXPointer()); }, "$-1 "},
      {"record number", 400, [](AUXStreamOut& o) { o.writeRecordNumber(3); }, "-3 "},
      {"record end", 400, [](AUXStreamOut& o) { o.writeRecordEnd(); }, "#\r\n"},
      {"newline inside a subtype", 400,
       [](AUXStreamOut& o) {
         // Two starts make the depth two, so the first newline is followed by two tabs. One end
         // brings the depth to one, and the second newline is followed by a single tab.
         o.writeSubtypeStart();
         o.writeSubtypeStart();
         o.writeNewline();
         o.writeSubtypeEnd();
         o.writeNewline();
       },
       "{ { \r\n\t\t} \r\n\t"},
      {"logical below 200", 106, [](AUXStreamOut& o) { o.writeLogical(AUXLogicalReverse(true)); },
       "1 "},
      {"logical from 200", 200, [](AUXStreamOut& o) { o.writeLogical(AUXLogicalReverse(true)); },
       "reversed "},
      {"enumeration below 106", 105, [](AUXStreamOut& o) { o.writeEnum(Enum::Continuity(2)); },
       "2 "},
      {"enumeration from 106", 106, [](AUXStreamOut& o) { o.writeEnum(Enum::Continuity(2)); },
       "slope_continuous "},
      {"interval below 106", 105, [](AUXStreamOut& o) { o.writeInterval(OdGeInterval(0.5, 2.0)); },
       "0.5 2 "},
      // From 106 the ends are logicals, which below 200 are longs.
      {"interval from 106", 106,
       [](AUXStreamOut& o) {
         // Only the lower end is set. Its flag 1 is followed by the value 0, and the open upper
         // end writes the flag 0 with no value after it, which gives "1 0 0".
         OdGeInterval interval;
         interval.setLower(0.0);
         o.writeInterval(interval);
       },
       "1 0 0 "},
      {"interval from 200", 200,
       [](AUXStreamOut& o) {
         OdGeInterval interval;
         interval.setLower(0.0);
         o.writeInterval(interval);
       },
       "F 0 I "},
      {"identifier", 400, [](AUXStreamOut& o) { o.writeIdentifier("straight-curve"); },
       "straight-curve "},
      {"end of ACIS data", 400, [](AUXStreamOut& o) { o.writeEndOfAcisData(); },
       "End-of-ACIS-data \r\n"},
      {"end of ASM data", 21800, [](AUXStreamOut& o) { o.writeEndOfAsmData(); },
       "End-of-ASM-data \r\n"},
      {"matrix", 400, [](AUXStreamOut& o) { o.writeMatrix(OdGeMatrix3d::kIdentity); },
       "1 0 0 0 1 0 0 0 1 0 0 0 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string text = satText(row.version, row.write);
    // The comparison is exact, so a missing trailing blank or a two-digit exponent fails the row.
    EXPECT_EQ(text, row.text);
  }
}

TEST(AcisSatStream, IntegerFormNeedsA32BitValue) {
  // With a fine resolution a whole value beyond 32 bits keeps the general form.
  EXPECT_EQ(satText(
                400, [](AUXStreamOut& o) { o.writeDouble(3e9); }, 1e-12),
            "3000000000 ");
  // -2147483648 is the lowest value 32 bits hold, whereas 3e9 above lies past the upper limit of
  // 2147483647 and would be damaged by a conversion to OdInt32.
  EXPECT_EQ(satText(
                400, [](AUXStreamOut& o) { o.writeDouble(-2147483648.0); }, 1e-12),
            "-2147483648 ");
}

TEST(AcisSatStream, HeaderCountsWriteTheFlagWordOfTheVersion) {
  struct Row {
    OdInt32 version;
    const char* text;
  };
  // The last argument passed below is 99, yet it appears in none of these texts: the fourth word
  // changes with the version, for example 0 at 20800 and 26 at 21200.
  const Row rows[] = {
      {700, "700 5 1 0 "},      {20800, "20800 5 1 0 "}, {21200, "21200 5 1 26 "},
      {21500, "21500 5 1 24 "}, {21600, "21600 5 1 8 "}, {21700, "21700 5 1 4 "},
      {21800, "21800 5 1 12 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    EXPECT_EQ(
        satText(row.version, [&](AUXStreamOut& o) { o.writeHeaderCounts(row.version, 5, 1, 99); }),
        row.text);
  }
}

TEST(AcisSatStream, StringsAreReadByTheirByteCount) {
  // Five bytes holding two blanks, with and without the at sign.
  for (const char* text : {"@5 a b c 7", "5 a b c 7"}) {
    SCOPED_TRACE(text);
    SatReader reader(text, 700);
    OdAnsiString value;
    reader.in.readString(value);
    EXPECT_STREQ(value.chars(), "a b c");
    OdInt32 next = 0;
    // Reading the 7 proves that the string stopped after exactly five bytes; ending at the first
    // blank would leave "b" here.
    reader.in.readLong(next);
    EXPECT_EQ(next, 7);
  }
  // A count beyond the data fails before anything is allocated.
  SatReader huge("@2000000000 x", 700);
  OdAnsiString value;
  EXPECT_EQ(abExceptionCode([&] { huge.in.readString(value); }), ABException::kMalformedData);
}

TEST(AcisSatStream, RecordNumbersAndNamesAreToldApart) {
  SatReader reader("-12 body -abc face body", 400);
  OdInt32 number = 0;
  OdAnsiString name;
  // The minus sign marks a record number and is not part of its value: "-12" reads as 12, the
  // reverse of writeRecordNumber(3) giving "-3".
  reader.in.readRecordNumber(number);
  EXPECT_EQ(number, 12);
  reader.in.readIdentifier(name);
  EXPECT_STREQ(name.chars(), "body");
  // A word beginning with "-" is no number: the reader stands at it again.
  reader.in.readRecordNumber(number);
  // The variable still held 12, so this also shows that the reader overwrites it with -1 when
  // there is no number.
  EXPECT_EQ(number, -1);
  reader.in.readIdentifier(name);
  EXPECT_STREQ(name.chars(), "-abc");
  // A record that begins with its name has no number.
  reader.in.readRecordNumber(number);
  EXPECT_EQ(number, -1);
  reader.in.readIdentifier(name);
  EXPECT_STREQ(name.chars(), "face");
}

TEST(AcisSatStream, ReadsValuesAndRefusesMalformedTokens) {
  // The leading blank has to be skipped, and the last word ends with the data instead of a blank,
  // which must not count as an error.
  SatReader reader(" $7 9.999999999999999547e-07 -42 reversed F 0.5 I slope_continuous", 700);
  AUXPointer pointer;
  reader.in.readPointer(pointer);
  EXPECT_FALSE(pointer.isResolved());
  EXPECT_EQ(pointer.index(), 7);
  double value = 0.0;
  reader.in.readDouble(value);
  // Exact equality is fair here, because 17 significant digits already identify a double and the
  // text has 19.
  EXPECT_EQ(value, 9.999999999999999547e-07);
  OdInt32 number = 0;
  reader.in.readLong(number);
  EXPECT_EQ(number, -42);
  AUXLogicalReverse sense;
  reader.in.readLogical(sense);
  EXPECT_TRUE(sense.value());
  OdGeInterval interval;
  // Takes three tokens, "F 0.5 I": the value follows only the bounded end, so the next read starts
  // at the enumeration.
  reader.in.readInterval(interval);
  EXPECT_TRUE(interval.isBoundedBelow());
  EXPECT_FALSE(interval.isBoundedAbove());
  EXPECT_EQ(interval.lowerBound(), 0.5);
  Enum::Continuity continuity;
  reader.in.readEnum(continuity);
  EXPECT_EQ(continuity.value(), 2);

  struct Row {
    const char* what;
    std::string text;
    std::function<void(AUXStreamIn&)> read;
  };
  // The two length rows sit one byte past their limits: 30 digits against 29, and 256 letters
  // against 255.
  const Row rows[] = {
      {"pointer without $", "7 ",
       [](AUXStreamIn& in) {
         AUXPointer p;
         in.readPointer(p);
       }},
      {"pointer that is no number", "$x7 ",
       [](AUXStreamIn& in) {
         AUXPointer p;
         in.readPointer(p);
       }},
      {"refused logical", "yes ",
       [](AUXStreamIn& in) {
         AUXLogicalReverse l;
         in.readLogical(l);
       }},
      {"long over 29 bytes", std::string(30, '1') + " ",
       [](AUXStreamIn& in) {
         OdInt32 v;
         in.readLong(v);
       }},
      {"word over 255 bytes", std::string(256, 'w') + " ",
       [](AUXStreamIn& in) {
         OdAnsiString name;
         in.readIdentifier(name);
       }},
      {"missing subtype end", "x ", [](AUXStreamIn& in) { in.readSubtypeEnd(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own reader, so the place where one failed read stopped cannot affect the
    // next row.
    SatReader bad(row.text, 700);
    EXPECT_EQ(abExceptionCode([&] { row.read(bad.in); }), ABException::kMalformedData);
  }
  // Reading past the end is the byte stream's error.
  SatReader empty("   ", 700);
  OdInt32 none = 0;
  EXPECT_THROW(empty.in.readLong(none), OdError);
}

TEST(AcisSatStream, KeptTokensAreWrittenBackAsRead) {
  // Pointers, strings and words up to the record end; "$" in words becomes "_" below 700.
  struct Row {
    OdInt32 version;
    const char* text;
    std::vector<std::pair<int, std::string>> tokens;
    const char* written;
  };
  // Kind 12 is a "$" with a number, kept without the "$"; kind 7 is a string, kept without its
  // count; kind 18 covers the rest, numbers included. "$abc" has no number after the "$", so it
  // stays a word and keeps the sign.
  const Row rows[] = {
      {700,
       "$3 $abc @3 a b 12 keyword 2.5 #",
       {{12, "3"}, {18, "$abc"}, {7, "a b"}, {18, "12"}, {18, "keyword"}, {18, "2.5"}},
       "$3 $abc @3 a b 12 keyword 2.5 "},
      {400, "$-1 x$y #", {{12, "-1"}, {18, "x_y"}}, "$-1 x_y "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SatReader reader(row.text, row.version);
    AUXTokenList tokens;
    reader.in.readTokenList(tokens);
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(tokens.size(), row.tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].kind, row.tokens[i].first) << i;
      EXPECT_STREQ(tokens[i].text.chars(), row.tokens[i].second.c_str()) << i;
    }
    // The record end is left for the reader of the record.
    reader.in.skipToRecordEnd();
    // The "#" is the last byte of each text, so reaching the end shows that the skip consumed it
    // and that readTokenList had not gone past it.
    EXPECT_TRUE(reader.source.isEof());
    EXPECT_EQ(satText(row.version, [&](AUXStreamOut& o) { o.writeTokenList(tokens); }),
              row.written);
  }
}

TEST(AcisSatStream, TransformReadsMatrixScaleAndKeywords) {
  // Nine matrix values, three of translation, the scale, then one keyword for each of the three
  // logicals.
  SatReader reader("1 0 0 0 1 0 0 0 1 5 6 7 2 no_rotate reflect no_shear", 700);
  OdGeMatrix3d matrix;
  double scale = 0.0;
  AUXLogicalRotate rotate;
  AUXLogicalReflect reflect;
  AUXLogicalShear shear;
  reader.in.readTransform(matrix, scale, rotate, reflect, shear);
  // The translation stays 5 although the scale is 2: the scale is returned separately and not
  // multiplied into the matrix.
  EXPECT_EQ(matrix.getTranslation().x, 5.0);
  EXPECT_EQ(matrix.getTranslation().z, 7.0);
  EXPECT_EQ(scale, 2.0);
  EXPECT_FALSE(rotate.value());
  EXPECT_TRUE(reflect.value());
  // Writing the values back also covers shear, which has no check of its own above.
  EXPECT_EQ(
      satText(700,
              [&](AUXStreamOut& o) { o.writeTransform(matrix, scale, rotate, reflect, shear); }),
      "1 0 0 0 1 0 0 0 1 5 6 7 2 no_rotate reflect no_shear ");
}

} // namespace
