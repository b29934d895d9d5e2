#include "modeler/acis/entities/EntityFactory.h"

#include "modeler/acis/entities/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Face.h"

#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace ACIS;
using acistest::bytesOf;
using acistest::streamOf;

// Reads records of the text at the version into the file up to an end marker (which ends the
// text), one result code per record read.
std::vector<OdInt32> readRecords(File& file, const std::string& text, OdInt32 version,
                                 std::vector<ENTITY*>* records = nullptr) {
  const OdStreamBufPtr stream = streamOf(text + " End-of-ACIS-data");
  AUXStreamBufODInImpl source(stream.get());
  source.setBinary(false);
  AUXStreamInTextOD in(&source, version);
  in.setFile(&file);
  std::vector<OdInt32> codes;
  for (;;) {
    ENTITY* record = nullptr;
    codes.push_back(acisReadEntityRecord(&file, in, record));
    if (codes.back() != kRecordRead)
      break;
    if (records)
      records->push_back(record);
  }
  return codes;
}

TEST(AcisEntityFactory, EveryNameIsRegisteredOnceInLowerCase) {
  std::set<std::string> names;
  int count = 0;
  for (const EntityFactory::Entry* entry = acisEntityTypeNames(); entry->name; ++entry, ++count) {
    SCOPED_TRACE(entry->name);
    EXPECT_TRUE(names.insert(entry->name).second);
    for (const char* c = entry->name; *c; ++c)
      EXPECT_FALSE(std::isupper(static_cast<unsigned char>(*c)));
    EXPECT_EQ(acisFindEntityCreator(entry->name), entry->create);
    ASSERT_NE(entry->create, nullptr);
    // A name makes a record of its class, whose names at old and new versions (in lower case)
    // lead back to the class.
    File file;
    ENTITY* record = entry->create(&file);
    EXPECT_EQ(file.entityAt(0), record);
    for (const OdInt32 version : {106, 21800}) {
      OdAnsiString written = record->typeName(version);
      written.convertToLower();
      EXPECT_EQ(acisFindEntityCreator(written.chars()), entry->create) << written.chars();
    }
  }
  EXPECT_EQ(count, 96);
  EXPECT_EQ(acisFindEntityCreator("Body"), nullptr); // names are matched as read, in lower case
}

TEST(AcisEntityFactory, UnregisteredLeadingPartsAreKept) {
  struct Row {
    const char* name;
    bool found;
    const char* prefix;
  };
  const Row rows[] = {
      {"tcoedge-coedge", true, "tcoedge"},
      {"my-own-body", true, "my-own"},
      {"word-rgb_color-st-attrib", true, "word"},
      {"mystery", false, "mystery"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdAnsiString prefix;
    EXPECT_EQ(acisFindEntityCreatorBySuffix(row.name, prefix) != nullptr, row.found);
    EXPECT_STREQ(prefix.chars(), row.prefix);
  }
}

TEST(AcisEntityFactory, EndMarkersEndTheRecords) {
  struct Row {
    const char* text;
    OdInt32 code;
  };
  const Row rows[] = {
      {"End-of-ACIS-data ", kEndOfAcisData},
      {"END-OF-ACIS-DATA", kEndOfAcisData},
      {"End-of-ASM-data ", kEndOfAsmData},
      {"Begin-of-ACIS-History-Data ", kBeginOfHistory},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    File file;
    const OdStreamBufPtr stream = streamOf(row.text);
    AUXStreamBufODInImpl source(stream.get());
    source.setBinary(false);
    AUXStreamInTextOD in(&source, 700);
    ENTITY* record = nullptr;
    EXPECT_EQ(acisReadEntityRecord(&file, in, record), row.code);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(file.entityCount(), 0);
  }
}

TEST(AcisEntityFactory, UnknownRecordsAreWrittenBackAsRead) {
  struct Row {
    const char* text;
    bool unknownEntity;
    bool kept;
  };
  const Row rows[] = {
      // A single unregistered word: entity fields, then every token kept.
      {"mystery $-1 7 1 2.5 $0 @3 a b word ", true, true},
      // An unregistered word before a modelled name: the word is kept.
      {"word-rgb_color-st-attrib $-1 -1 $-1 $-1 $0 0.5 0.25 1 ", false, true},
      // A modelled tail: the class reads its fields, the rest is kept.
      {"foo-bar-attrib $-1 -1 $-1 $-1 $0 8 @2 xy ", false, true},
      // A registered name in other letters is written back as read.
      {"persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $0 1 5 2 1 ", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    File file;
    std::vector<ENTITY*> records;
    EXPECT_EQ(readRecords(file, std::string(row.text) + "#\r\n", 700, &records),
              (std::vector<OdInt32>{kRecordRead, kEndOfAcisData}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(dynamic_cast<UnknownEntity*>(records[0]) != nullptr, row.unknownEntity);
    EXPECT_EQ(records[0]->unrecognisedPart() != nullptr, row.kept);
    EXPECT_EQ(records[0]->historyIndex(),
              std::string(row.text).find(" 7 ") != std::string::npos ? 7 : -1);
    // Unresolved pointers are written with the indexes read.
    EXPECT_EQ(acistest::satRecord(records[0], 700), std::string(row.text) + "#\r\n");
  }
}

TEST(AcisEntityFactory, ARecordNeverSwallowsTheNext) {
  // A class that reads fewer tokens than the record holds: the rest is kept, and the next record
  // is read from its own name.
  File file;
  std::vector<ENTITY*> records;
  EXPECT_EQ(readRecords(file,
                        "body $-1 -1 $-1 $-1 $-1 $-1 9 { x } #\r\n"
                        "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\r\n",
                        700, &records),
            (std::vector<OdInt32>{kRecordRead, kRecordRead, kEndOfAcisData}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(dynamic_cast<Body*>(records[0]), nullptr);
  EXPECT_NE(dynamic_cast<Face*>(records[1]), nullptr);
  ASSERT_NE(records[0]->unrecognisedPart(), nullptr);
  EXPECT_EQ(records[0]->unrecognisedPart()->tokens().size(), 2u);
  file.clearSubtypeNumbers();
  EXPECT_EQ(acistest::satRecord(records[0], 700), "body $-1 -1 $-1 $-1 $-1 $-1 9 { x } #\r\n");
}

} // namespace
