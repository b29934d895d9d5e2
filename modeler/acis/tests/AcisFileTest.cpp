/*
 * Exercises reading and writing whole models: how the first bytes choose text or binary form and
 * the version, where reading stops, and what the header and records look like when written at
 * different versions. Most inputs are short hand-made texts put together by sat400, read into a
 * File and compared after writing. Reading also rearranges the table, with an asmheader in front
 * and bodies before other records, so entity counts here are often one higher than the number of
 * records in the text.
 */
#include "modeler/acis/file/File.h"

#include "modeler/acis/entities/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"

#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ACIS;
using acistest::PinnedClock;
using acistest::printable;
using acistest::readModel;
using acistest::streamOf;
using acistest::writeModel;

// The header of a hand-written version-400 file: three strings without at signs.
const std::string kHeader400 = "4 test 4 ACIS 0 \r\n1 9.9999999999999995e-007 1e-010 \r\n";

// Puts the counts line and the fixed header before the given records. A count of 0 makes the
// reader go on to an end marker or the end of the data; a positive count stops it after that many
// records.
std::string sat400(OdInt32 records, const std::string& body) {
  return "400 " + std::to_string(records) + " 1 0 \r\n" + kHeader400 + body;
}

// Reduces a text to its records, with one space after each token and one line per record, so that
// header, date and line breaks play no part in comparisons.
std::string recordsOf(const std::string& text) {
  std::string records;
  for (const auto& record : acistest::splitSat(text).records) {
    for (const std::string& token : record)
      records += token + " ";
    records += "\n";
  }
  return records;
}

TEST(AcisFile, ShortAndEmptyStreamsAreEmptyModels) {
  File file;
  // A marker value: a stream too short for a header must leave the word untouched.
  OdUInt32 word = 77;
  EXPECT_TRUE(readModel(file, "", false, &word));
  EXPECT_TRUE(readModel(file, "400 0 1 0      ", false, &word)); // 15 bytes
  EXPECT_EQ(word, 77u);
  EXPECT_EQ(file.entityCount(), 0);
  // Without a stream only the version word is set.
  EXPECT_TRUE(file.read(nullptr, &word, true, false));
  EXPECT_EQ(word, 400u);
}

TEST(AcisFile, TheFirstBytesChooseTheFormAndTheVersion) {
  const std::string body = "body $-1 $-1 $-1 $-1 #\r\nEnd-of-ACIS-data\r\n";
  File file;
  OdUInt32 word = 0;
  ASSERT_TRUE(readModel(file, sat400(0, body), false, &word));
  // The word joins a form flag to the version: 0x1000000 for text and 0x2000000 for binary, so
  // version 400 read as text gives 0x1000190.
  EXPECT_EQ(word, 0x1000000u | 400u);

  // Written as SAB at 700 and read back.
  const std::string sab = writeModel(file, File::kSabWord | 700);
  EXPECT_EQ(sab.compare(0, 15, "ACIS BinaryFile"), 0);
  File binary;
  ASSERT_TRUE(readModel(binary, sab, false, &word));
  EXPECT_EQ(word, 0x2000000u | 700u);
  EXPECT_NE(binary.firstBody(), nullptr);

  struct Row {
    std::string text;
    bool read;
  };
  const Row rows[] = {
      {"2000 0 1 0 \r\n" + kHeader400 + body, false}, // refused before any record
      {"104 0 1 0 \r\n" + body, false},
      {"21800 0 1 0 \r\n" + kHeader400 + "body $-1 -1 $-1 $-1 $-1 $-1 #\r\nEnd-of-ASM-data\r\n",
       true},
      {"ASM BinaryFile4" + std::string(20, '\0'), false},
  };
  // A refused version or a cut binary header must make the read answer false, while the 21800 text
  // shows that its own end marker is accepted.
  for (const Row& row : rows) {
    SCOPED_TRACE(printable(row.text, 20));
    File other;
    EXPECT_EQ(readModel(other, row.text), row.read);
  }
}

TEST(AcisFile, WritesTheHeaderOfTheVersion) {
  // Holds the clock still for the whole test, since the header written below contains the date.
  const PinnedClock clock;
  File file;
  // The record is read in its version 400 layout; at 700 the same body is written with two more
  // fields, which the writer fills in.
  ASSERT_TRUE(readModel(file, sat400(1, "body $-1 $-1 $-1 $-1 #\r\n")));
  EXPECT_EQ(writeModel(file, 700),
            "700 1 1 0 \r\n"
            "@33 Rave Dezuza Vizidivi ACIS Builder @12 ACIS 7.00 NT @24 Wed Jan  2 02:03:55 1980 "
            "\r\n"
            "1 9.9999999999999995e-007 1e-010 \r\n"
            "body $-1 -1 $-1 $-1 $-1 $-1 #\r\n"
            "End-of-ACIS-data \r\n");
  // The text read said "ACIS" with an empty date, so both answers here come from the write that
  // has just been done.
  EXPECT_STREQ(file.acisVersionText().chars(), "ACIS 7.00 NT");
  EXPECT_STREQ(file.date().chars(), PinnedClock::kText);
  // Below 200 the counts line is the whole header; record numbers on request.
  EXPECT_EQ(writeModel(file, File::kRecordNumbers | 106),
            "106 1 1 0 \r\n-0 body $-1 $-1 $-1 $-1 #\r\nEnd-of-ACIS-data \r\n");
  // From 21800 the end marker names ASM; the flag word is the version's.
  const std::string asm21800 = writeModel(file, 21800);
  // Two records are counted although one was read, because the asmheader is written as well at
  // this version.
  EXPECT_EQ(asm21800.compare(0, 17, "21800 2 2 12 \r\n@3"), 0) << asm21800;
  EXPECT_NE(asm21800.find("@14 ACIS 218.00 NT"), std::string::npos);
  EXPECT_NE(asm21800.find("#\r\nEnd-of-ASM-data \r\n"), std::string::npos);
  // An unsupported version is not written.
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  // The same version number is refused on reading too.
  EXPECT_FALSE(file.writeStream(stream.get(), 2000, true));
}

TEST(AcisFile, BodiesComeFirstBehindAnAsmHeader) {
  File file;
  // The face comes first in the text, yet the body must end up ahead of it. With the asmheader put
  // in front, the two records become three entities.
  ASSERT_TRUE(readModel(file, sat400(2, "face $-1 $-1 $-1 $-1 $-1 $-1 forward single #\r\n"
                                        "body $-1 $-1 $-1 $-1 #\r\n")));
  ASSERT_EQ(file.entityCount(), 3);
  const auto* header = dynamic_cast<Attrib_Unknown_AsmHeader*>(file.entityAt(0));
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->text().chars(), "208.0.4.7009");
  EXPECT_NE(dynamic_cast<Body*>(file.entityAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<Face*>(file.entityAt(2)), nullptr);
  // The index follows the new position: the face was record 0 in the text and is now at 2.
  EXPECT_EQ(file.entityAt(2)->recordIndex(), 2);

  const PinnedClock clock;
  // Version 700 has no asmheader, so it is left out and the count falls to 2; at 20800 it is
  // written and the count is 3.
  const std::string at700 = writeModel(file, 700);
  EXPECT_EQ(acistest::splitSat(at700).counts, (std::vector<std::string>{"700", "2", "1", "0"}));
  EXPECT_EQ(recordsOf(at700), "body $-1 -1 $-1 $-1 $-1 $-1 # \n"
                              "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single # \n");
  const std::string at20800 = writeModel(file, 20800);
  EXPECT_EQ(acistest::splitSat(at20800).counts, (std::vector<std::string>{"20800", "3", "2", "0"}));
  EXPECT_EQ(recordsOf(at20800), "asmheader $-1 -1 @12 208.0.4.7009 # \n"
                                "body $-1 -1 $-1 $-1 $-1 $-1 # \n"
                                "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single # \n");
  // Writing leaves the record indexes at their positions.
  EXPECT_EQ(file.entityAt(1)->recordIndex(), 1);
}

TEST(AcisFile, RecordNumbersThatSkipFindTheirRecords) {
  File file;
  ASSERT_TRUE(readModel(file, sat400(0, "-1 lump $-1 $-1 $3 $0 #\r\n"
                                        "-0 body $-1 $1 $-1 $-1 #\r\n"
                                        "-3 shell $-1 $-1 $-1 $2 $-1 $1 #\r\n"
                                        "End-of-ACIS-data\r\n")));
  // Pointers go by the written numbers, not by position: the body's $1 finds the lump, although
  // that record stands first in the text, and the lump's $3 finds the shell.
  Body* body = file.firstBody();
  ASSERT_NE(body, nullptr);
  Lump* lump = body->lump();
  ASSERT_NE(lump, nullptr);
  EXPECT_EQ(lump->body(), body);
  Shell* shell = lump->shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->lump(), lump);
  // "$2" names no record.
  EXPECT_EQ(shell->face(), nullptr);

  // Numbers far apart allocate nothing by their value.
  File farApart;
  // The body is number 2000000000 and the lump number 5; they point at each other, so both
  // directions have to be resolved through these numbers. A table with one slot per possible
  // number would need two billion slots.
  ASSERT_TRUE(readModel(farApart, sat400(0, "-2000000000 body $-1 $5 $-1 $-1 #\r\n"
                                            "-5 lump $-1 $-1 $-1 $2000000000 #\r\n"
                                            "End-of-ACIS-data\r\n")));
  ASSERT_NE(farApart.firstBody(), nullptr);
  ASSERT_NE(farApart.firstBody()->lump(), nullptr);
  EXPECT_EQ(farApart.firstBody()->lump()->body(), farApart.firstBody());
  // Two records and the asmheader, whatever their numbers were.
  EXPECT_EQ(farApart.entityCount(), 3);
}

TEST(AcisFile, ReadStopsWhereTheDataSays) {
  struct Row {
    const char* what;
    std::string text;
    bool read;
    OdInt32 records; // after the read, the asmheader included
  };
  // In the first row the count of 1 ends the read before the malformed face is reached, leaving
  // the body and the asmheader. A second body under one-body checking leaves the file empty.
  const Row rows[] = {
      {"record count", sat400(1, "body $-1 $-1 $-1 $-1 #\r\nface garbage"), true, 2},
      {"end marker in capitals", sat400(0, "body $-1 $-1 $-1 $-1 #\r\nEND-OF-ACIS-DATA\r\n"), true,
       2},
      {"history data", sat400(0, "body $-1 $-1 $-1 $-1 #\r\nBegin-of-ACIS-History-Data\r\n"), true,
       2},
      {"second body with one-body checking",
       sat400(0, "body $-1 $-1 $-1 $-1 #\r\nbody $-1 $-1 $-1 $-1 #\r\n"), false, 0},
      {"truncated record", sat400(0, "body $-1 $-1 $-1"), false, 1},
      {"malformed pointer", sat400(0, "body $-1 x $-1 $-1 #\r\n"), false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    File file;
    // One-body checking is on for all rows, but only one row has a second body to trip it.
    EXPECT_EQ(readModel(file, row.text, /*oneBody=*/true), row.read);
    EXPECT_EQ(file.entityCount(), row.records);
  }
  // A header cut short leaves read; the stream interface answers false.
  File file;
  // The header string announces four characters and the stream ends after two.
  const OdStreamBufPtr cut = streamOf("400 1 1 0 \r\n4 te");
  EXPECT_FALSE(file.readStream(cut.get(), nullptr, true));
}

TEST(AcisFile, TokensAClassLeavesAreKeptForItsOwnVersion) {
  File file;
  ASSERT_TRUE(readModel(file, sat400(1, "body $-1 $-1 $-1 $-1 9 extra #\r\n")));
  // The body's class reads its four pointers; the two tokens left before the # are kept apart from
  // its own data.
  const UnknownPart* part = file.firstBody()->unrecognisedPart();
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->name().isEmpty());
  EXPECT_EQ(part->tokens().size(), 2u);
  EXPECT_EQ(recordsOf(writeModel(file, 400)), "body $-1 $-1 $-1 $-1 9 extra # \n");
  // The extra tokens belong to the layout of version 400, so they are dropped when the body is
  // written in another layout.
  EXPECT_EQ(recordsOf(writeModel(file, 700)), "body $-1 -1 $-1 $-1 $-1 $-1 # \n");
  // SAB of the same version keeps them too.
  File binary;
  ASSERT_TRUE(readModel(binary, writeModel(file, File::kSabWord | 400)));
  EXPECT_EQ(recordsOf(writeModel(binary, 400)), "body $-1 $-1 $-1 $-1 9 extra # \n");
}

TEST(AcisFile, ReadLeavesTheStreamAfterTheData) {
  // Data embedded in a larger stream: what follows the end marker is the caller's.
  File file;
  // This model serves as the source of the binary sample below.
  ASSERT_TRUE(readModel(file, sat400(1, "body $-1 $-1 $-1 $-1 #\r\n")));
  const std::string sat = sat400(0, "body $-1 $-1 $-1 $-1 #\r\nEnd-of-ACIS-data\n");
  const std::string sab = writeModel(file, File::kSabWord | 700);
  for (const std::string& data : {sat, sab}) {
    SCOPED_TRACE(printable(data, 20));
    const OdStreamBufPtr stream = streamOf(data + "TAIL");
    File embedded;
    ASSERT_TRUE(embedded.read(stream.get(), nullptr, true, true));
    // The position must be exactly behind the end marker and its line break. A reader that
    // buffered ahead without stepping back would swallow part of TAIL.
    EXPECT_EQ(stream->tell(), data.size());
  }
}

TEST(AcisFile, ParsesSatText) {
  File file;
  EXPECT_TRUE(file.parseSatText("400 1 1 0 \r\n4 test 4 ACIS 0 \r\n1 1e-06 1e-10 \r\n"
                                "body $-1 $-1 $-1 $-1 #\r\n"));
  EXPECT_NE(file.firstBody(), nullptr);
  // The value is the second number on the third header line.
  EXPECT_EQ(file.resabs(), 1e-6);
  const OdStreamBufPtr text = streamOf("400 1 1 0 \r\n4 test 4 ACIS 0 \r\n1 1e-06 1e-10 \r\n"
                                       "body $-1 $-1 $-1 $-1 #\r\n");
  // The static form creates the file itself and hands it over to the caller.
  const std::unique_ptr<File> read = File::readSatText(text.get());
  EXPECT_NE(read->firstBody(), nullptr);
}

} // namespace
