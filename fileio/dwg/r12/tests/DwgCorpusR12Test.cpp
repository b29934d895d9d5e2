// The R12 loaders on the corpus drawings of releases R2.6 to R11: with recording readers in the
// reader table, the frames of each entities section match the kinds and counts of the sibling DXF
// file's ENTITIES section; header values match the DXF header; releases before AC1001 are refused;
// damaged copies recover with the findings they deserve.

#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "fileio/dwg/recover/tests/RecoverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace {

using namespace r12_test;

// Maps the type number of a record to the name DXF uses for it, so that frames and DXF groups can
// be counted under the same keys.
const char* dxfEntityName(int type) {
  static const std::map<int, const char*> kNames = {
      {1, "LINE"},    {2, "POINT"},   {3, "CIRCLE"},  {4, "SHAPE"},      {7, "TEXT"},
      {8, "ARC"},     {9, "TRACE"},   {11, "SOLID"},  {12, "BLOCK"},     {13, "ENDBLK"},
      {14, "INSERT"}, {15, "ATTDEF"}, {16, "ATTRIB"}, {17, "SEQEND"},    {19, "POLYLINE"},
      {20, "VERTEX"}, {21, "3DLINE"}, {22, "3DFACE"}, {23, "DIMENSION"}, {24, "VIEWPORT"}};
  // An unlisted type is counted as "?", a name no DXF entity has, so it shows up as a difference
  // in the comparison instead of vanishing.
  const auto found = kNames.find(type);
  return found == kNames.end() ? "?" : found->second;
}

// The group pairs of a DXF file, values without surrounding blanks.
std::vector<std::pair<std::string, std::string>> dxfGroups(const std::string& relative) {
  const Bytes bytes = readBytes(corpusPath(relative));
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  // Codes are often padded with blanks, and files with CRLF line ends leave a carriage return
  // after getline. Both must go, or comparisons such as code == "0" would fail. The casts are
  // needed because isspace is undefined for negative char values.
  const auto trim = [](std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
      text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
      ++first;
    return text.substr(first);
  };
  std::vector<std::pair<std::string, std::string>> groups;
  // A group is two lines, the code and then the value. A last code without a value line is
  // dropped.
  for (std::string code, value; std::getline(lines, code) && std::getline(lines, value);)
    groups.emplace_back(trim(code), trim(value));
  return groups;
}

// The kinds of the DXF file's ENTITIES section with their counts.
std::map<std::string, int> dxfEntityCounts(const std::string& relative) {
  const auto groups = dxfGroups(relative);
  std::map<std::string, int> counts;
  bool inEntities = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [code, value] = groups[i];
    // Group 0 starts an entity or marks a section border; the other groups are field values and
    // must not be counted.
    if (code != "0")
      continue;
    // The section's name is in the pair that follows: (0, SECTION) and then (2, ENTITIES). The
    // next SECTION or ENDSEC switches the state again.
    if (value == "SECTION" && i + 1 < groups.size())
      inEntities = groups[i + 1].second == "ENTITIES";
    else if (value == "ENDSEC")
      inEntities = false;
    else if (inEntities)
      ++counts[value];
  }
  return counts;
}

// The first value of a header variable's group in the DXF file.
double dxfHeaderValue(const std::string& relative, const std::string& variable,
                      const std::string& code) {
  const auto groups = dxfGroups(relative);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != "9" || groups[i].second != variable)
      continue;
    // The search ends at the next group 9, where another variable begins. For $EXTMIN, code "10"
    // gives x and "20" gives y, and a missing code cannot pick up the value of a later variable.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != "9"; ++j) {
      if (groups[j].first == code)
        return std::stod(groups[j].second);
    }
  }
  // The failure is recorded without leaving the caller, so the returned 0 is compared too and may
  // add a second failure to the output.
  ADD_FAILURE() << variable << " not in " << relative;
  return 0.0;
}

// The kinds and counts of the recorded frames of the entities section.
std::map<std::string, int> frameCounts() {
  std::map<std::string, int> counts;
  for (const Frame& frame : recordedFrames()) {
    // Frames from block definitions are left out, because the DXF side counts the ENTITIES section
    // alone.
    if (frame.entitiesSection)
      ++counts[dxfEntityName(frame.type)];
  }
  return counts;
}

// The table records read, in file order: table number and name in upper case.
std::vector<std::pair<int, std::string>>& recordsRead() {
  // The list lives as long as the program and is shared by the tests, so a test has to clear it
  // before reading a file.
  static std::vector<std::pair<int, std::string>> records;
  return records;
}

// A reader is not told which table it serves, so the number is built in as a template argument. It
// takes no fields from the filer; the name is already set when a reader is called.
template <int Table>
void recordRecord(OdDwgR12FileLoader&, OdR12DwgFiler&, OdDbSymbolTableRecord* record) {
  std::string name = odTestPrintable(record->getName());
  // DXF and DWG may differ in the case of names, so the tests compare in upper case.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  recordsRead().emplace_back(Table, name);
}

TEST(DwgCorpusR12, EntitiesSectionsReachTheReadersAsTheirDxfListsThem) {
  FileIoEngineScope scope;
  ReaderScope readers;
  readers.recordAll();
  for (const char* name : {"r11/entities-2d", "r10/entities", "r9/entities", "r2.6/entities",
                           "r2.6/dim", "r10/tmp_line"}) {
    SCOPED_TRACE(name);
    // The frames are kept in one shared list. Without this, the counts of one file would include
    // those of the files before it.
    recordedFrames().clear();
    const std::string base = std::string("libredwg/") + name;
    OdDbDatabasePtr db;
    ASSERT_EQ(errorCodeOf(
                  [&] { db = scope.host().readDrawingStream(corpusStream(base + ".dwg").get()); }),
              eOk);
    // Comparing the whole maps catches missing, extra and mistaken kinds at once.
    EXPECT_EQ(frameCounts(), dxfEntityCounts(base + ".dxf"));
  }
  // The entities section of the last file read holds one INSERT after a deleted LINE.
  std::vector<Frame> frames;
  // This relies on r10/tmp_line being last in the loop above, since the list still holds the
  // frames of that file. Adding a file after it would break the check.
  for (const Frame& frame : recordedFrames()) {
    if (frame.entitiesSection)
      frames.push_back(frame);
  }
  // Stops here when the list is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(frames.empty());
  // Type 14 is INSERT, so the LINE before it has not reached the reader.
  EXPECT_EQ(frames.front().type, 14);
}

TEST(DwgCorpusR12, R11HeaderTablesAndDeletedRecords) {
  FileIoEngineScope scope;
  ReaderScope readers;
  readers.recordAll();
  recordsRead().clear();
  // These replace the readers of the linetype, layer and application tables, and must follow
  // recordAll to stay in force.
  readers.record(2, &recordRecord<2>);
  readers.record(3, &recordRecord<3>);
  readers.record(8, &recordRecord<8>);
  const std::string base = "libredwg/r11/entities-2d";
  const OdDbDatabasePtr db = scope.host().readDrawingStream(corpusStream(base + ".dwg").get());
  const OdDbHeaderBlock& h = OdDbDatabaseImpl::getImpl(db)->m_header;
  // Expected values come from the DXF file of the same drawing. The tolerance allows for the
  // limited digits DXF text carries.
  EXPECT_NEAR(h.m_EXTMIN.x, dxfHeaderValue(base + ".dxf", "$EXTMIN", "10"), 1e-6);
  EXPECT_NEAR(h.m_EXTMIN.y, dxfHeaderValue(base + ".dxf", "$EXTMIN", "20"), 1e-6);
  EXPECT_NEAR(h.m_EXTMAX.x, dxfHeaderValue(base + ".dxf", "$EXTMAX", "10"), 1e-6);
  EXPECT_NEAR(h.m_EXTMAX.y, dxfHeaderValue(base + ".dxf", "$EXTMAX", "20"), 1e-6);
  EXPECT_NEAR(h.m_EXTMAX.z, dxfHeaderValue(base + ".dxf", "$EXTMAX", "30"), 1e-6);
  EXPECT_NEAR(h.m_LIMMAX.x, dxfHeaderValue(base + ".dxf", "$LIMMAX", "10"), 1e-6);
  EXPECT_NEAR(h.m_LIMMAX.y, dxfHeaderValue(base + ".dxf", "$LIMMAX", "20"), 1e-6);
  EXPECT_NEAR(h.m_TEXTSIZE, dxfHeaderValue(base + ".dxf", "$TEXTSIZE", "40"), 1e-6);
  // Fixed numbers back up the comparison above, which would also pass if both files were read
  // wrongly in the same way.
  EXPECT_NEAR(h.m_EXTMIN.x, 0.860128, 1e-6);
  EXPECT_NEAR(h.m_EXTMAX.x, 9.433333, 1e-6);

  const auto& records = recordsRead();
  for (const std::pair<int, std::string>& expected :
       {std::pair<int, std::string>{3, "0"}, {3, "DEFPOINTS"}, {2, "CONTINUOUS"}, {8, "ACAD"}}) {
    // These records may stand anywhere among those read; just their presence is required.
    EXPECT_NE(std::find(records.begin(), records.end(), expected), records.end())
        << expected.second;
  }
  // The layers in file order.
  std::vector<std::string> layers;
  for (const auto& record : records) {
    if (record.first == 3)
      layers.push_back(record.second);
  }
  // For layers the complete list and its order count, so an additional record would fail here
  // although the search above would pass.
  EXPECT_EQ(layers, (std::vector<std::string>{"0", "DEFPOINTS"}));

  // No reader may be handed a record that starts at either of these addresses.
  for (const Frame& frame : recordedFrames()) {
    EXPECT_NE(frame.start, 0x821u);
    EXPECT_NE(frame.start, 0x962u);
  }
  // Leaves the shared list empty for whatever test runs next.
  recordsRead().clear();
}

TEST(DwgCorpusR12, LargerAndEarlierFiles) {
  FileIoEngineScope scope;
  // No recording readers are set here, so the large file goes through the ordinary ones and has to
  // load without an error.
  EXPECT_EQ(errorCodeOf([&] {
              scope.host().readDrawingStream(corpusStream("libredwg/r11/ACEB10.dwg").get());
            }),
            eOk);
  // These earlier releases must be refused with this specific error, not fail somewhere inside the
  // read.
  for (const char* file :
       {"libredwg/r2.10/entities.dwg", "libredwg/r2.10/block.dwg", "libredwg/r1.4/entities.dwg"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(corpusStream(file).get()); }),
              eUnsupportedEarlyDwgFileVersion);
  }
}

// ACEB10 opens with as many entities in its spaces and in each block as the records of its
// sections hold (sub-entities, BLOCK and ENDBLK aside).
TEST(R12DwgCorpus, LargeFileHoldsTheEntitiesOfItsRecords) {
  // The drawing is read twice. The first pass uses recording readers and counts records; the
  // second builds the real objects and counts those. The two totals must agree for the spaces and
  // for each block.
  FileIoEngineScope scope;
  // The excluded types are BLOCK, ENDBLK, ATTRIB, SEQEND and VERTEX. They mark borders or belong
  // to another entity, so the iterators of the second pass do not list them.
  const auto counted = [](int type) {
    return type != 12 && type != 13 && type != 16 && type != 17 && type != 20;
  };
  std::size_t spaceRecords = 0;
  std::vector<std::size_t> blockRecords;
  {
    // The recording readers are confined to this inner block, because the second read needs the
    // ordinary ones to create entities.
    ReaderScope readers;
    readers.recordAll();
    scope.host().readDrawingStream(corpusStream("libredwg/r11/ACEB10.dwg").get());
    for (const Frame& frame : recordedFrames()) {
      if (frame.entitiesSection) {
        spaceRecords += counted(frame.type) ? 1 : 0;
      } else if (frame.type == 12) {
        blockRecords.push_back(0);
      } else if (counted(frame.type) && !blockRecords.empty()) {
        ++blockRecords.back();
      }
    }
  }
  const OdDbDatabasePtr db =
      scope.host().readDrawingStream(corpusStream("libredwg/r11/ACEB10.dwg").get());
  // Counts what the block's own iterator yields, so entities that were read but never added to
  // their owner would be missed and fail the comparison.
  const auto entityCount = [](const OdDbObjectId& blockId) {
    std::size_t count = 0;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      ++count;
    return count;
  };
  // The entities section supplies both spaces, so their sum is compared and not each space alone.
  EXPECT_EQ(entityCount(db->getModelSpaceId()) + entityCount(db->getPaperSpaceId()), spaceRecords);
  std::vector<std::size_t> blockEntities;
  const OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    // Both spaces are records of the block table too. They were covered by the sum above and would
    // otherwise have no partner among the recorded blocks.
    if (it->getRecordId() != db->getModelSpaceId() && it->getRecordId() != db->getPaperSpaceId())
      blockEntities.push_back(entityCount(it->getRecordId()));
  }
  // The block table may list its records in another order than the file, so the counts are
  // compared as sorted lists without regard to names.
  std::sort(blockRecords.begin(), blockRecords.end());
  std::sort(blockEntities.begin(), blockEntities.end());
  // Guards against an empty first pass, in which case zero would equal zero and prove nothing.
  EXPECT_GT(spaceRecords, 100u);
  EXPECT_EQ(blockEntities, blockRecords);
}

// A copy of r11/entities-2d.dwg changed at `at` (the ARC record starts at 0x72B).
Bytes changedCopy(std::size_t at, OdUInt8 value) {
  Bytes bytes = readBytes(corpusPath("libredwg/r11/entities-2d.dwg"));
  bytes[at] = value;
  return bytes;
}

// One byte of the same ARC record is damaged in two ways. Each damaged copy is first opened
// normally, which must fail, and then recovered, which must succeed with exactly one finding.
TEST(DwgCorpusR12, DamagedEntityRecordsAreReportedAndPassedOver) {
  FileIoEngineScope scope;
  ReaderScope readers;
  readers.recordAll();
  constexpr std::size_t kArc = 0x72B;
  const Bytes original = readBytes(corpusPath("libredwg/r11/entities-2d.dwg"));
  OdDbDatabasePtr plain = scope.host().readDrawingStream(memoryStream(original).get());
  // A copy of the frames of the undamaged file, taken because the shared list is cleared and
  // refilled below. It is the yardstick for both cases.
  const std::vector<Frame> all = recordedFrames();
  plain.release();

  // A body byte: the CRC does not match; the data is used as read.
  const Bytes body = changedCopy(kArc + 12, OdUInt8(original[kArc + 12] ^ 0x5A));
  EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(body).get()); }),
            eCRCDoesNotMatch);
  // The failed read may already have recorded frames, which would mix with those of the recover.
  recordedFrames().clear();
  {
    recover_test::Recovered recovered;
    recover_test::recoverInto(recovered, scope.host(), body);
    EXPECT_EQ(recovered.error, eOk);
    EXPECT_EQ(recovered.log.findings(),
              (std::vector<std::string>{".dwg file | CRC does not match in Object |  | "}));
    // The record is still handed over, so no frame is missing compared with the undamaged file.
    EXPECT_EQ(recordedFrames(), all);
  }

  // The type byte made an unknown one: the plain read asks for the recover, in which the record is
  // passed over by its length.
  const Bytes type = changedCopy(kArc, 5);
  EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(type).get()); }),
            eDwgFileNeedsRecovery);
  recordedFrames().clear();
  {
    recover_test::Recovered recovered;
    recover_test::recoverInto(recovered, scope.host(), type);
    EXPECT_EQ(recovered.error, eOk);
    EXPECT_EQ(recovered.log.findings(),
              (std::vector<std::string>{
                  ".dwg file | Load entity AcDbEllipse on address 72B error |  | Skip"}));
    // Just the frame at the damaged address may be absent. The records after it must still be
    // found, which shows that the walk went on by the record's length.
    std::vector<Frame> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                 [](const Frame& frame) { return frame.start != kArc; });
    EXPECT_EQ(recordedFrames(), expected);
  }
}

// ACEB10.dwg cut at a fifth, recovered: the drawing counts every entity record the recover
// skipped as lost, as the other readers' drawings do (the converter prints that count), the read
// report names them and the cut, and a save names them as not saved.
TEST(DwgCorpusR12, ARecoverCountsTheEntityRecordsItSkipped) {
  FileIoEngineScope scope;
  // This host collects the texts shown to the user, which the last part of the test searches.
  OdStaticRxObject<R12WarningHost> host;
  Bytes bytes = readBytes(corpusPath("libredwg/r11/ACEB10.dwg"));
  // Cutting the file leaves tables and jumps pointing past its end, so many records are damaged at
  // once.
  bytes.resize(bytes.size() / 5);
  recover_test::Recovered recovered;
  recover_test::recoverInto(recovered, host, bytes);
  ASSERT_EQ(recovered.error, eOk);
  const std::vector<std::string> findings = recovered.log.findings();
  // A skipped entity is a finding with this start and "| Skip" as its last six characters. The
  // size is tested first so that the subtraction cannot wrap below zero.
  const auto skipped = std::count_if(findings.begin(), findings.end(), [](const std::string& line) {
    return line.rfind(".dwg file | Load entity ", 0) == 0 && line.size() >= 6 &&
           line.compare(line.size() - 6, 6, "| Skip") == 0;
  });
  // Without a fair number of skipped records the equalities below would say little.
  ASSERT_GT(skipped, 10);
  OdDbDatabase* database = recovered.database.get();
  // The database's counter, the read report and the findings log are three separate records of the
  // same losses and have to agree.
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->m_objectsSkippedOnRead, OdUInt32(skipped));
  EXPECT_EQ(oddbReadReport(database).dropped().size(), std::size_t(skipped));
  const std::vector<OdDbReadReport::Part> parts = oddbReadReport(database).parts();
  // The cut itself is reported as a part of its own, beside the single entities.
  EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](const OdDbReadReport::Part& part) {
    return part.name == OdString(u"entities") && part.action == eUnexpectedEndOfFile;
  }));

  // An R12 file and a later one are written, since the message must appear for either format.
  for (const OdDb::DwgVersion release : {OdDb::kAC1009, OdDb::kAC1015}) {
    SCOPED_TRACE(int(release));
    // Otherwise the message from the first save would satisfy the check for the second.
    host.m_texts.clear();
    // The output goes to a temporary memory stream. The messages given during the save are what is
    // tested.
    database->writeDrawing(memoryStream(Bytes()).get(), OdDb::kDwg, release);
    const std::string said =
        std::to_string(skipped) + " objects not saved: they were damaged in the file read";
    EXPECT_NE(std::find(host.m_texts.begin(), host.m_texts.end(), said), host.m_texts.end())
        << said;
  }
}

TEST(DwgCorpusR12, AJumpBackIntoReadBytesEndsTheList) {
  FileIoEngineScope scope;
  ReaderScope readers;
  readers.recordAll();
  // r10/entities.dwg jumps at 0x847 into the extra section and at 0x10C9 back to 0x84F; the copy
  // jumps back to the first jump instead.
  Bytes copy = readBytes(corpusPath("libredwg/r10/entities.dwg"));
  // The jump's target is stored 4 bytes into its record. Checking the old value first stops the
  // test with a clear cause if the corpus file ever differs.
  ASSERT_EQ(getLong(copy, 0x10C9 + 4), 0x84Fu);
  // The list now leads back to the jump at 0x847, which has been read before, and would go round
  // for ever if the loader followed it.
  putLong(copy, 0x10C9 + 4, 0x847);
  // The normal read has to stop and ask for a recover instead of looping.
  EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(copy).get()); }),
            eDwgFileNeedsRecovery);
  recordedFrames().clear();
  recover_test::Recovered recovered;
  recover_test::recoverInto(recovered, scope.host(), copy);
  EXPECT_EQ(recovered.error, eOk);
  // A jump is not an entity, so the finding has no class name and shows two blanks after "entity".
  EXPECT_EQ(recovered.log.findings(),
            (std::vector<std::string>{".dwg file | Load entity  on address 10C9 error |  | Skip"}));
  ASSERT_FALSE(recordedFrames().empty());
  // The last frame is the one at 0x10C0, just before the jump at 0x10C9, so nothing was read a
  // second time after the jump back.
  EXPECT_EQ(recordedFrames().back().start, 0x10C0u);
}

} // namespace

namespace {

// The five dimensions of r2.6/dim.dwg (types 0 to 4) are objects of their types' classes and
// carry the transferred fields their DXF sibling gives; the fields the DXF leaves out keep the
// defaults. (Release 2.6 has no dimension styles.)
TEST(R12InsertDimensionFields, DimensionsCarryTheirDxfSiblingsFields) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr db =
      scope.host().readDrawingStream(corpusStream("libredwg/r2.6/dim.dwg").get());
  std::vector<OdDbDimensionPtr> dimensions;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObjectOrNull());
  // Dimensions are gathered in the order the space lists them. They are later matched to the DXF
  // records by position, so this order matters.
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (const OdDbDimensionPtr dimension = OdDbDimension::cast(it->objectId().openObjectOrNull()))
      dimensions.push_back(dimension);

  // The DIMENSION records of the DXF file, each as its groups.
  std::vector<std::map<std::string, std::string>> records;
  const auto groups = dxfGroups("libredwg/r2.6/dim.dxf");
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != "0" || groups[i].second != "DIMENSION")
      continue;
    std::map<std::string, std::string> record;
    // The record ends at the next group 0. When a code occurs more than once, emplace keeps its
    // first value.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != "0"; ++j)
      record.emplace(groups[j].first, groups[j].second);
    records.push_back(record);
  }
  // Both asserts protect the loop below, which uses one index for the two lists. The fixed 5 also
  // keeps an empty DXF result from passing.
  ASSERT_EQ(records.size(), 5u);
  ASSERT_EQ(dimensions.size(), records.size());

  // The position in this array is the type number in the low three bits of group 70, from 0 for
  // rotated to 4 for radial.
  const OdRxClass* classes[] = {
      OdDbRotatedDimension::classDescriptor(), OdDbAlignedDimension::classDescriptor(),
      OdDb2LineAngularDimension::classDescriptor(), OdDbDiametricDimension::classDescriptor(),
      OdDbRadialDimension::classDescriptor()};
  // A code missing from the DXF record stands for its default, which the caller passes in.
  const auto number = [](const std::map<std::string, std::string>& record, const char* code,
                         double otherwise) {
    const auto found = record.find(code);
    return found == record.end() ? otherwise : std::stod(found->second);
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& record = records[i];
    const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimensions[i].get());
    const int flags = static_cast<int>(number(record, "70", 0));
    // The higher bits of group 70 are flags and have to be masked off: 129 is 0x80 plus 1, which
    // gives type 1, an aligned dimension.
    EXPECT_EQ(dimensions[i]->getRxClass(), classes[flags & 7]);
    EXPECT_EQ(odTestPrintable(
                  OdDbBlockTableRecord::cast(impl->m_dimBlockId.openObjectOrNull())->getName()),
              record.at("2"));
    // Coordinates are compared exactly here, with z expected to be 0 whatever the DXF record says.
    EXPECT_EQ(impl->m_dimLinePoint,
              OdGePoint3d(number(record, "10", 0), number(record, "20", 0), 0));
    EXPECT_EQ(impl->m_textPosition,
              OdGePoint3d(number(record, "11", 0), number(record, "21", 0), 0));
    EXPECT_EQ(impl->m_cloneInsertionPoint,
              OdGePoint2d(number(record, "12", 0), number(record, "22", 0)));
    // The same group 70 carries 0x80 for text placed by the user and 0x40 for an ordinate measured
    // in x.
    EXPECT_EQ((impl->m_typeFlags & OdDbDimensionValues::kUserPositioned) != 0, (flags & 0x80) != 0);
    EXPECT_EQ((impl->m_typeFlags & OdDbDimensionValues::kOrdinateX) != 0, (flags & 0x40) != 0);
    // The DXF groups are read without surrounding blanks.
    OdString text = impl->m_dimensionText;
    // The drawing's text may have blanks at its ends that dxfGroups has removed on the other side,
    // so they are trimmed before comparing.
    text.trimLeadingSpaces();
    text.trimTrailingSpaces();
    EXPECT_EQ(odTestPrintable(text), record.count("1") ? record.at("1") : std::string());
    EXPECT_EQ(impl->m_horizontalRotation, number(record, "51", 0));
    EXPECT_EQ(impl->m_textRotation, number(record, "53", 0));
    EXPECT_EQ(impl->m_group54Value, number(record, "54", 0));
    EXPECT_EQ(impl->m_normal, OdGeVector3d::kZAxis);
    // The third arguments here are the defaults expected when the DXF record leaves the group out:
    // style 1, factor 1.0 and attachment 5.
    EXPECT_EQ(impl->m_lineSpacingStyle, static_cast<OdInt32>(number(record, "72", 1)));
    EXPECT_EQ(impl->m_lineSpacingFactor, number(record, "41", 1.0));
    EXPECT_EQ(impl->m_attachment, static_cast<OdInt32>(number(record, "71", 5)));
  }
}

// The INSERTs of three releases carry the block, position, scales and rotation of their DXF
// siblings' INSERT records (rotation in degrees there).
TEST(R12InsertDimensionFields, InsertsEqualTheirDxfSiblings) {
  FileIoEngineScope scope;
  for (const char* name : {"r11/entities-2d", "r10/entities", "r9/entities"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string("libredwg/") + name;
    const OdDbDatabasePtr db = scope.host().readDrawingStream(corpusStream(base + ".dwg").get());
    std::vector<OdDbBlockReferencePtr> inserts;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(db->getModelSpaceId().openObjectOrThrow());
    // Other entities in model space are skipped by the cast, and the order of the INSERTs is kept
    // for matching by position.
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (const OdDbBlockReferencePtr insert =
              OdDbBlockReference::cast(it->objectId().openObjectOrNull()))
        inserts.push_back(insert);

    // The INSERT records of the ENTITIES section, each as its groups.
    std::vector<std::map<std::string, std::string>> records;
    const auto groups = dxfGroups(base + ".dxf");
    bool inEntities = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      // The name of a section is the pair right after SECTION. The state then holds until the next
      // section starts.
      if (groups[i].first == "2" && i > 0 && groups[i - 1].second == "SECTION")
        inEntities = groups[i].second == "ENTITIES";
      // INSERTs inside block definitions belong to the BLOCKS section and are left out, because
      // the list above holds those of model space alone.
      if (!inEntities || groups[i].first != "0" || groups[i].second != "INSERT")
        continue;
      std::map<std::string, std::string> record;
      for (std::size_t j = i + 1; j < groups.size() && groups[j].first != "0"; ++j)
        record.emplace(groups[j].first, groups[j].second);
      records.push_back(record);
    }
    // An empty record list would let the loop below pass without checking anything.
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(inserts.size(), records.size());
    const auto number = [](const std::map<std::string, std::string>& record, const char* code,
                           double otherwise) {
      const auto found = record.find(code);
      return found == record.end() ? otherwise : std::stod(found->second);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& record = records[i];
      const OdDbBlockReferencePtr& insert = inserts[i];
      // Group 2 holds the block's name, so the reference is followed to its block record and the
      // names are compared.
      EXPECT_EQ(
          odTestPrintable(OdDbBlockTableRecord::cast(insert->blockTableRecord().openObjectOrThrow())
                              ->getName()),
          record.at("2"));
      const OdGePoint3d position = insert->position();
      EXPECT_NEAR(position.x, number(record, "10", 0), 1e-9);
      EXPECT_NEAR(position.y, number(record, "20", 0), 1e-9);
      EXPECT_NEAR(position.z, number(record, "30", 0), 1e-9);
      const OdGeScale3d scales = insert->scaleFactors();
      // DXF leaves out a scale of 1, so a missing group counts as 1, while missing coordinates and
      // rotation count as 0.
      EXPECT_NEAR(scales.sx, number(record, "41", 1), 1e-9);
      EXPECT_NEAR(scales.sy, number(record, "42", 1), 1e-9);
      EXPECT_NEAR(scales.sz, number(record, "43", 1), 1e-9);
      // The object gives radians, so the DXF angle is converted first: 90 becomes about 1.5708.
      EXPECT_NEAR(insert->rotation(), number(record, "50", 0) * M_PI / 180.0, 1e-9);
    }
  }
}

} // namespace
