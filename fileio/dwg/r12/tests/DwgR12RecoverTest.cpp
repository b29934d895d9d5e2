// The R12 recover on small damaged files built in memory: the findings it reports, in order, and
// what it reads after each of them.

#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "fileio/dwg/recover/tests/RecoverTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace r12_test;
using recover_test::Recovered;
using recover_test::recoverInto;

// LINE records become lines with the handle of their first 8 body bytes and the layer of their
// index; every frame is recorded as well.
void makeLine(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  // The frame is recorded before anything that can fail, so a line that throws further down still
  // counts as read in frameStarts().
  recordFrame(loader, filer, result);
  const OdDbLinePtr line = OdDbLine::createObject();
  // A body shorter than 64 bits gives a null handle instead of a read past its end; the lines
  // built without handle bytes take this path.
  const OdDbHandle handle = filer.bitsLeft() >= 64 ? filer.readDbHandle() : OdDbHandle();
  // The object is added before its layer is looked up, which fixes the order of the findings: a
  // duplicate handle is reported ahead of a missing layer of the same line.
  loader.addR12Object(line, handle);
  OdDbObjectId layer;
  // Kind 3 is the layer table. For an index without a record the recover reports a finding and
  // supplies a generated layer; if the call fails, the line keeps the layer it has.
  if (loader.getR12RecordId(3, loader.m_entityLayer, layer))
    line->setLayerId(layer);
  result = line;
}

// A layer named "BAD" cannot be read.
void failOnBadLayer(OdDwgR12FileLoader&, OdR12DwgFiler&, OdDbSymbolTableRecord* record) {
  // The error code's text, "Object improperly read", ends up in the finding that
  // AFailedRecordKeepsItsNumber expects.
  if (record->getName() == OdString(u"BAD"))
    throw OdError(eObjectImproperlyRead);
}

// Names come in the iterator's order and include generated layers. Nothing is checked for null, so
// the database must have its layer table.
std::vector<std::string> layerNames(OdDbDatabase* db) {
  std::vector<std::string> names;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getLayerTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    names.push_back(odTestPrintable(OdDbSymbolTableRecord::cast(it->getRecord())->getName()));
  return names;
}

// The layer names of the lines of model space, in order.
std::vector<std::string> lineLayers(OdDbDatabase* db) {
  // Every entity of model space gives one entry, duplicates included, so the result also shows how
  // many lines were added.
  std::vector<std::string> layers;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull());
    layers.push_back(odTestPrintable(entity->layer()));
  }
  return layers;
}

// The offsets count from the start of the file. The recorded frames are shared by all tests, so
// the list is only meaningful after a clear, which recover() does.
std::vector<OdUInt64> frameStarts() {
  std::vector<OdUInt64> starts;
  for (const Frame& frame : recordedFrames())
    starts.push_back(frame.start);
  return starts;
}

// Each test builds the bytes of a file, passes them to recover() and compares the log, the
// recorded frames and the resulting database. The readers registered in SetUp() stand in for
// entity type 1 and record kind 3. As members are destroyed in reverse order, m_readers goes
// before the engine scope.
class DwgR12Recover : public ::testing::Test {
protected:
  void SetUp() override {
    m_readers.entity(1, &makeLine);
    m_readers.record(3, &failOnBadLayer);
    recordedFrames().clear();
  }
  // Clearing here as well as in SetUp() lets a test that loops over cases recover several files
  // without frames of an earlier one in its comparison.
  void recover(Recovered& result, const Bytes& bytes) {
    recordedFrames().clear();
    recoverInto(result, m_scope.host(), bytes);
  }

  FileIoEngineScope m_scope;
  ReaderScope m_readers;
};

// Even without a finding the log carries an opening line and a total, which is why recoverLines()
// is compared here and findings() in most other tests.
TEST_F(DwgR12Recover, ACleanFileGivesNoFinding) {
  R12File file;
  file.addRecord(3, 0, "0");
  append(file.m_entities, file.entity(1));
  Recovered result;
  recover(result, file.build());
  ASSERT_EQ(result.error, eOk);
  EXPECT_EQ(result.log.recoverLines(),
            (std::vector<std::string>{"info: Recover .dwg file.",
                                      "info: Total errors found during recover: 0."}));
  EXPECT_EQ(recordedFrames().size(), 1u);
}

TEST_F(DwgR12Recover, AHeaderThatReadsIsTrustedOverTheSecondHeader) {
  R12File file;
  append(file.m_entities, file.entity(1));
  file.m_secondHeader = true;
  // The longs at 0x14 and 0x18 are the start and end of the entity section. With both 0 the header
  // still reads, so the entities are skipped even though a second header is present.
  file.setLong(0x14, 0);
  file.setLong(0x18, 0);
  Recovered result;
  recover(result, file.build());
  ASSERT_EQ(result.error, eOk);
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{".dwg file | EntityList address 00000000 |  | Skip"}));
  EXPECT_TRUE(recordedFrames().empty());
}

// A file cut short inside its header (AC1009 or AC1006). A second header lies at `secondAt`: at
// 593 (unused header bytes) it is whole and names the entities at 700 and a layer "A" at 800; at
// 926 the file ends inside it. With `sentinels`, the entities lie between their sentinels.
constexpr std::size_t kLineSize = 10;
// Version 16 gives an AC1009 file, any other value AC1006. The file is 1000 zero bytes with the
// pieces placed at fixed offsets, so a longer piece may run into its neighbour.
Bytes truncatedWithSecondHeader(int version, std::size_t secondAt, bool sentinels) {
  R12File layout(version);
  Bytes file(1000, 0);
  const std::string release = version == 16 ? "AC1009" : "AC1006";
  std::copy(release.begin(), release.end(), file.begin());
  putShort(file, kLevelAt, 205);
  // A view height of 0 would end the whole recover with eInvalidInput, as
  // AnErrorOutsideTheWrappedStepsEndsTheRecover shows, so the zeroed header needs a real one.
  putDouble(file, kViewSizeAt, 9.0);
  // 0xFFFF stands for no record, and 32767 below is the linetype BYLAYER. A 0 left in place would
  // refer to record 0 of the table.
  for (std::size_t at : {kLayerIndexAt, kTextStyleIndexAt})
    putShort(file, at, 0xFFFF);
  putShort(file, kLinetypeIndexAt, 32767);
  Bytes second(std::begin(kSecondHeaderSentinel), std::end(kSecondHeaderSentinel));
  appendShort(second, 16);
  appendShort(second, 138);
  const Bytes line = layout.entity(1);
  // These are the start and end of the entity section. Two AC1009 lines of 10 bytes give 700 and
  // 720; in the cut header both are 0.
  appendLong(second, secondAt == 593 ? 700 : 0);
  appendLong(second, secondAt == 593 ? OdUInt32(700 + 2 * line.size()) : 0);
  appendLong(second, 0);
  appendLong(second, 0);
  // This word precedes the 8 bytes of the handle seed, as in the main header. The seed 0x1234 is
  // what the fallback test later compares with handseed().
  appendShort(second, 1);
  append(second, handleBytes(0x1234));
  appendShort(second, 1);
  // Number 2 is the layer table.
  appendShort(second, 2);
  appendShort(second, kRecordSize[3]);
  // The table entry closes with one record at address 800, where the layer "A" is put below.
  appendShort(second, 1);
  appendLong(second, 800);
  // At 926 only 1000 - 926 = 74 bytes are left: the 64-byte sentinel and the first 10 bytes after
  // it. The header can thus be found but not read to its end. At 593 nothing is cut.
  second.resize(std::min(second.size(), file.size() - secondAt));
  std::copy(second.begin(), second.end(), file.begin() + OdInt64(secondAt));
  std::copy(line.begin(), line.end(), file.begin() + 700);
  std::copy(line.begin(), line.end(), file.begin() + 700 + OdInt64(line.size()));
  if (sentinels) {
    // The begin sentinel is 16 bytes long, so at 684 it ends exactly where the first line starts,
    // at 700.
    std::copy(std::begin(kEntitiesBegin), std::end(kEntitiesBegin), file.begin() + 684);
    std::copy(std::begin(kEntitiesEnd), std::end(kEntitiesEnd),
              file.begin() + 700 + OdInt64(2 * line.size()));
  }
  // Byte 0 of a table record holds its flags and the name starts at byte 1; the zeros around it
  // end the name.
  file[801] = 'A';
  // Only the AC1009 records carry a CRC, and it has to be computed after the name is in place.
  if (version == 16)
    R12File::fixRecordCrc(file, 800, 3, kRecordSize[3]);
  return file;
}

bool hasLayer(OdDbDatabase* db, const std::string& name) {
  const std::vector<std::string> names = layerNames(db);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(DwgR12Recover, ADamagedHeaderFallsBackOnTheSecondHeader) {
  Recovered result;
  recover(result, truncatedWithSecondHeader(16, 593, false));
  ASSERT_EQ(result.error, eOk);
  // No layer is generated: the lines have layer index 0, and "A" is record 0 of the table the
  // second header names.
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{".dwg file | File header has errors |  | Skip"}));
  EXPECT_EQ(frameStarts(), (std::vector<OdUInt64>{700, 700 + kLineSize}));
  EXPECT_TRUE(hasLayer(result.database, "A"));
  // The new seed has to lie above the stored one, so that handles given out later do not meet
  // handles the file has used.
  EXPECT_GT(OdUInt64(result.database->handseed()), 0x1234u);
}

TEST_F(DwgR12Recover, ACutSecondHeaderLeadsToTheSentinelsOfTheEntities) {
  Recovered result;
  recover(result, truncatedWithSecondHeader(16, 926, true));
  ASSERT_EQ(result.error, eOk);
  // The section ends where its end block starts: nothing of the block is read as an entity.
  // Without the layer table the lines' layer is made up (once, found again by the second).
  const std::string generated =
      ".dwg file | Invalid record index 0 | $TD_AUDIT_GENERATED_0 | $TD_AUDIT_GENERATED_0";
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{".dwg file | File header has errors |  | Skip",
                                      ".dwg file | Second file header has errors |  | Skip",
                                      generated, generated}));
  EXPECT_EQ(frameStarts(), (std::vector<OdUInt64>{700, 700 + kLineSize}));
  // The record still lies at 800, but with the second header cut no table entry leads to it.
  EXPECT_FALSE(hasLayer(result.database, "A"));
}

// Both a second header and the sentinels are present, yet neither is used for AC1006. The entity
// addresses are then the zeros of the main header, which gives the second finding.
TEST_F(DwgR12Recover, AnEarlyReleaseWithADamagedHeaderLooksNoFurther) {
  Recovered result;
  recover(result, truncatedWithSecondHeader(13, 593, true));
  ASSERT_EQ(result.error, eOk);
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{".dwg file | File header has errors |  | Skip",
                                      ".dwg file | EntityList address 00000000 |  | Skip"}));
  EXPECT_TRUE(recordedFrames().empty());
}

TEST_F(DwgR12Recover, AFailedEntityIsPassedOverByItsLengthOrByAScan) {
  // framesRead numbers the lines behind the damaged record from 1; an empty list means that
  // reading stops at the damage.
  struct Case {
    int version;
    bool lengthKnown;
    bool lastEndsTheRange;
    std::vector<int> framesRead;
  };
  // The damaged record comes first, two lines follow.
  const Case cases[] = {
      // The record length leads to the next record.
      {16, true, false, {1, 2}},
      // A length of 0: a scan finds the next record whose CRC matches...
      {16, false, false, {1, 2}},
      // ...but not one that ends exactly at the end of the section.
      {16, false, true, {}},
      // Files without CRCs are not scanned.
      {13, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.lengthKnown ? " length" : " scan"));
    R12File file(c.version);
    file.addRecord(3, 0, "0");
    // The type is byte 0 of a record and the length the short at byte 2; one of them is
    // overwritten below.
    Bytes bad = file.entity(1, handleBytes(0x300));
    // An unknown type with its length, or a line whose length is 0.
    if (c.lengthKnown)
      bad[0] = 5;
    else
      putShort(bad, 2, 0);
    append(file.m_entities, bad);
    append(file.m_entities, file.entity(1));
    // The extra 0xFF keeps the last line from ending exactly at the section end, so the scan can
    // accept it. The stray byte itself must not add a finding.
    if (!c.lastEndsTheRange) {
      append(file.m_entities, file.entity(1));
      file.m_entities.push_back(0xFF);
    }
    Recovered result;
    recover(result, file.build());
    ASSERT_EQ(result.error, eOk);
    const std::size_t start = file.m_entitiesStart;
    std::string finding;
    finding.resize(80);
    // snprintf returns the length of the text, and the second resize drops the unused rest of the
    // 80 characters. A longer class name or message needs a larger buffer, or the comparison
    // fails.
    finding.resize(std::size_t(std::snprintf(finding.data(), finding.size(),
                                             ".dwg file | Load entity %s on address %zX error |  "
                                             "| Skip",
                                             c.lengthKnown ? "AcDbEllipse" : "AcDbLine", start)));
    EXPECT_EQ(result.log.findings(), (std::vector<std::string>{finding}));
    std::vector<OdUInt64> expected;
    for (int frame : c.framesRead)
      expected.push_back(start + bad.size() + (frame - 1) * file.entity(1).size());
    EXPECT_EQ(frameStarts(), expected);
  }
}

TEST_F(DwgR12Recover, MissingRecordsAreGeneratedOnceAndTakenHandlesReplaced) {
  R12File file;
  for (const char* name : {"0", "L1", "L2", "L3", "L4"})
    file.addRecord(3, 0, name);
  // Layer index 7 lies beyond the five records 0 to 4, and both lines claim handle 400.
  append(file.m_entities, file.entity(1, handleBytes(0x400), 7));
  append(file.m_entities, file.entity(1, handleBytes(0x400), 7));
  Recovered result;
  recover(result, file.build());
  ASSERT_EQ(result.error, eOk);
  const std::string generated = "$TD_AUDIT_GENERATED_7";
  // The second line lost its handle to the first, so it is reached by position in model space; its
  // new handle is not known in advance.
  const OdDbObjectId second = [&] {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(result.database->getModelSpaceId().openObjectOrNull());
    OdDbObjectIteratorPtr it = block->newIterator();
    it->step();
    return it->objectId();
  }();
  const std::string newHandle = odTestPrintable(oddbFormatHandle(second.getHandle()));
  EXPECT_NE(newHandle, "(400)");
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{
                ".dwg file | Invalid record index 7 | " + generated + " | " + generated,
                ".dwg file | Duplicate or invalid handle (400) | " + newHandle + " | " + newHandle,
                ".dwg file | Invalid record index 7 | " + generated + " | " + generated}));
  EXPECT_EQ(lineLayers(result.database), (std::vector<std::string>{generated, generated}));
  const std::vector<std::string> layers = layerNames(result.database);
  // Both lines report index 7, but the second must find the layer made for the first instead of
  // adding another.
  EXPECT_EQ(std::count(layers.begin(), layers.end(), generated), 1);
}

TEST_F(DwgR12Recover, AFailedRecordKeepsItsNumber) {
  R12File file;
  for (const char* name : {"0", "BAD", "C"})
    file.addRecord(3, 0, name);
  // Index 2 comes first on purpose: if the failed record 1 closed the gap, "C" would move to index
  // 1 and both lines would get the wrong layer.
  append(file.m_entities, file.entity(1, {}, 2));
  append(file.m_entities, file.entity(1, {}, 1));
  Recovered result;
  recover(result, file.build());
  ASSERT_EQ(result.error, eOk);
  EXPECT_EQ(result.log.findings(),
            (std::vector<std::string>{
                ".dwg file | AcDbLayerTableRecord record (index = 1) has error: Object improperly "
                "read |  | Skip",
                ".dwg file | Invalid record index 1 | $TD_AUDIT_GENERATED_1 | "
                "$TD_AUDIT_GENERATED_1"}));
  EXPECT_EQ(lineLayers(result.database), (std::vector<std::string>{"C", "$TD_AUDIT_GENERATED_1"}));
}

TEST_F(DwgR12Recover, DamagedTableDescriptorsAreReportedOnce) {
  struct Case {
    const char* what;
    bool smallRecords;
    bool layersRead;
  };
  // A count of 0x7FFFFFFF runs past the end of the file, yet the records that fit are still read,
  // "A" among them. With a record size of 10 none can be read. Either way there is one finding for
  // the table, not one for each record.
  const Case cases[] = {{"records beyond the file", false, true},
                        {"records smaller than their head", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The layers are the last records of the file.
    R12File file;
    file.addRecord(3, 0, "0");
    file.addRecord(3, 0, "A");
    Bytes bytes = file.build();
    if (c.smallRecords)
      putShort(bytes, kDescriptorAt[3], 10);
    else
      putLong(bytes, kDescriptorAt[3] + 2, 0x7FFFFFFF);
    // Without a matching CRC the header itself would be reported as damaged, and the descriptor
    // would not be what is tested.
    R12File::fixHeaderCrc(bytes);
    Recovered result;
    recover(result, bytes);
    ASSERT_EQ(result.error, eOk);
    EXPECT_EQ(
        result.log.findings(),
        (std::vector<std::string>{
            ".dwg file | Table AcDbLayerTableRecord records section has error(s) |  | Skip"}));
    EXPECT_EQ(hasLayer(result.database, "A"), c.layersRead);
  }
}

TEST_F(DwgR12Recover, AJumpBackIntoTheListEndsIt) {
  R12File file;
  file.addRecord(3, 0, "0");
  append(file.m_entities, file.entity(1));
  const std::size_t jumpOffset = file.m_entities.size();
  // The target is a placeholder, since the section start is taken from the built file; the real
  // address is written 4 bytes into the jump record afterwards.
  append(file.m_entities, R12File::jump(0));
  append(file.m_entities, file.entity(1));
  Bytes bytes = file.build();
  const std::size_t jumpAt = file.m_entitiesStart + jumpOffset;
  putLong(bytes, jumpAt + 4, OdUInt32(file.m_entitiesStart));
  Recovered result;
  recover(result, bytes);
  ASSERT_EQ(result.error, eOk);
  char finding[80];
  // The two spaces after "entity" are intended: a jump has no class name to print.
  std::snprintf(finding, sizeof finding, ".dwg file | Load entity  on address %zX error |  | Skip",
                jumpAt);
  EXPECT_EQ(result.log.findings(), (std::vector<std::string>{finding}));
  // One frame shows both that the first line is not read again and that the line behind the jump
  // is not reached.
  EXPECT_EQ(frameStarts(), (std::vector<OdUInt64>{file.m_entitiesStart}));
}

TEST_F(DwgR12Recover, AnErrorOutsideTheWrappedStepsEndsTheRecover) {
  // No viewport records and a view height of 0: the active viewport cannot be made.
  R12File file;
  file.setDouble(kViewSizeAt, 0.0);
  Recovered result;
  recover(result, file.build());
  EXPECT_EQ(result.error, eInvalidInput);
  // This has to stop the test when the log is empty, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(result.log.m_lines.empty());
  EXPECT_EQ(result.log.m_lines.back(), "info: Recovery failed.");
  EXPECT_FALSE(result.log.has("info: Total errors found during recover: 0."));
}

TEST_F(DwgR12Recover, DuplicateNamesAreReportedInTheRecordsName) {
  R12File file;
  for (const char* name : {"0", "WALL", "WALL"})
    file.addRecord(3, 0, name);
  Recovered result;
  recover(result, file.build());
  ASSERT_EQ(result.error, eOk);
  ASSERT_EQ(result.log.findings().size(), 1u);
  const std::string finding = result.log.findings()[0];
  // rfind with position 0 is a test for the beginning of the text: this finding names the record
  // itself, where the others name ".dwg file".
  EXPECT_EQ(finding.rfind("AcDbLayerTableRecord(", 0), 0u) << finding;
  // A "(0)" would mean that the record was reported before it had a handle.
  EXPECT_EQ(finding.find("(0)"), std::string::npos) << finding;
  EXPECT_NE(finding.find(") | Duplicate record name \"WALL\" | Invalid | Repaired"),
            std::string::npos)
      << finding;
  EXPECT_TRUE(result.log.has("info: Total errors found during recover: 1."));
  // The repair keeps the duplicate under a new name, here "WALL_2", rather than dropping the
  // record.
  EXPECT_TRUE(hasLayer(result.database, "WALL_2"));
}

} // namespace
