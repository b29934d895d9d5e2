// Recover mode on corpus drawings and on damaged copies of them made here: the findings, the
// totals, the audit that follows and the entities that come through.

#include "fileio/dwg/recover/tests/RecoverTestSupport.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"

#include <set>
#include <sstream>

namespace {

using namespace recover_test;

std::string all(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

class DwgCorpusRecover : public ::testing::Test {
protected:
  // The normal read's entity counts of the drawing, without the classes it keeps as proxies.
  void readNormally(const std::string& file) {
    const OdDbDatabasePtr normal = scope.host().readDrawingStream(corpusStream(file));
    m_proxied = proxiedClasses(normal.get());
    m_entities = countsWithout(classCounts(normal.get(), true), m_proxied);
  }
  void expectEntitiesAsRead(const Recovered& recovered) const {
    ASSERT_FALSE(recovered.database.isNull());
    EXPECT_EQ(countsWithout(classCounts(recovered.database.get(), true), m_proxied), m_entities);
  }

  CorpusScope scope;
  std::set<std::string> m_proxied;
  std::map<std::string, int> m_entities;
};

// An undamaged drawing: the start line, every object of the handle table, as many findings as
// the totals count (all of them least-form objects still without a reader), the audit and the
// entities a normal read gives.
TEST_F(DwgCorpusRecover, AnUndamagedDrawingComesThroughWhole) {
  const std::string file = "libredwg/example_2000.dwg";
  readNormally(file);
  Recovered recovered;
  recoverInto(recovered, scope.host(), readBytes(corpusPath(file)));
  ASSERT_EQ(recovered.error, eOk);
  const LogAuditInfo& log = recovered.log;
  ASSERT_FALSE(log.m_lines.empty());
  EXPECT_EQ(log.m_lines.front(), "info: Recover .dwg file.");
  EXPECT_TRUE(log.has("info: Total objects in the handle table found 750."));
  const std::vector<std::string> findings = log.findings();
  EXPECT_TRUE(
      log.has("info: Total errors found during recover: " + std::to_string(findings.size()) + "."));
  for (const std::string& finding : findings) {
    // Only least forms (each a proxy in the normal read) and what stands in for them; a block
    // whose entity chain ends at one of them is completed.
    if (finding.find("does not match to last reference") != std::string::npos)
      continue;
    const std::size_t object = finding.find("| Object ");
    ASSERT_NE(object, std::string::npos) << finding;
    const std::string name = finding.substr(object + 9, finding.find('(', object) - object - 9);
    EXPECT_TRUE(m_proxied.count(name)) << finding;
  }
  EXPECT_TRUE(log.has("info: Audit recovered Database."));
  EXPECT_NE(log.m_lines[log.m_lines.size() - 2].find("objects audited"), std::string::npos);
  EXPECT_EQ(log.m_lines.back().rfind("info: Total errors found during audit ", 0), 0u);
  expectEntitiesAsRead(recovered);
}

// Without the file header's classes address the classes come from the second header; the changed
// header no longer matches its CRC.
TEST_F(DwgCorpusRecover, ClassesWithoutTheirAddressComeFromTheSecondHeader) {
  const std::string file = "libredwg/example_2000.dwg";
  readNormally(file);
  std::vector<OdUInt8> copy = readBytes(corpusPath(file));
  setLong(copy, locatorAt(copy, 1) + 1, 0);
  Recovered recovered;
  recoverInto(recovered, scope.host(), copy);
  ASSERT_EQ(recovered.error, eOk);
  const LogAuditInfo& log = recovered.log;
  EXPECT_TRUE(log.found(".dwg file | Classes section-locator |  | Skip")) << all(log.findings());
  EXPECT_TRUE(log.found(".dwg file | CRC does not match in Sections |  | "));
  EXPECT_FALSE(log.found("Classes list"));
  EXPECT_FALSE(log.found("Unable to recover"));
  expectEntitiesAsRead(recovered);
}

// A page of the object map whose CRC is wrong makes the map count as damaged: it is rebuilt from
// the objects, and one finding says so.
TEST_F(DwgCorpusRecover, AMapPageWithAWrongCrcIsRebuiltFromTheObjects) {
  const std::string file = "libredwg/example_2000.dwg";
  readNormally(file);
  std::vector<OdUInt8> copy = readBytes(corpusPath(file));
  const std::vector<MapPage> pages = mapPages(copy);
  ASSERT_FALSE(pages.empty());
  copy[pages.front().offset + pages.front().size + 1] ^= 0x01;
  Recovered recovered;
  recoverInto(recovered, scope.host(), copy);
  ASSERT_EQ(recovered.error, eOk);
  const LogAuditInfo& log = recovered.log;
  EXPECT_TRUE(log.found(".dwg file | ObjectMap has errors |  | Reconstruct"));
  EXPECT_TRUE(log.has("info: Handle table (ObjectMap) was reconstructed from objects."));
  EXPECT_FALSE(log.found("CRC does not match in ObjectMap"));
  expectEntitiesAsRead(recovered);
}

// One byte of a line changed: its record no longer matches its CRC; the drawing opens.
TEST_F(DwgCorpusRecover, ADamagedObjectRecordIsNamedByItsHandle) {
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2000/Line.dwg"));
  const std::size_t offset = objectOffsets(copy).at(0x1CA);
  const ObjectRecord record = objectRecord(copy, offset);
  copy[record.data + record.size - 2] ^= 0x10;
  Recovered recovered;
  recoverInto(recovered, scope.host(), copy);
  ASSERT_EQ(recovered.error, eOk);
  EXPECT_TRUE(recovered.log.found(".dwg file | CRC does not match in Object (1CA) |  | "))
      << all(recovered.log.findings());
  EXPECT_FALSE(recovered.database.isNull());
}

// Half a drawing: the recover ends with its findings, or fails with 170 after "Recovery failed."
// when a root table can be neither found nor made; never with another error.
TEST_F(DwgCorpusRecover, AHalfDrawingEndsWithFindingsOrRecoveryFailed) {
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/example_r14.dwg"));
  copy.resize(copy.size() / 2);
  Recovered recovered;
  recoverInto(recovered, scope.host(), copy);
  const LogAuditInfo& log = recovered.log;
  EXPECT_FALSE(log.findings().empty());
  if (recovered.error == eOk) {
    EXPECT_FALSE(recovered.database.isNull());
    EXPECT_TRUE(log.has("info: Audit recovered Database."));
  } else {
    EXPECT_EQ(recovered.error, eRecoveryFailed);
    EXPECT_EQ(log.m_lines.back(), "info: Recovery failed.");
  }
  EXPECT_NE(all(log.m_lines).find("info: Total errors found during recover: "), std::string::npos);
}

// The number the totals give for the objects of the handle table; -1 without the line.
int handleTableObjects(const LogAuditInfo& log) {
  const std::string prefix = "info: Total objects in the handle table found ";
  for (const std::string& line : log.m_lines) {
    if (line.rfind(prefix, 0) == 0)
      return std::stoi(line.substr(prefix.size()));
  }
  return -1;
}

// The handles of the object records that lie whole before the cut.
std::set<OdUInt64> recordsBefore(const std::vector<OdUInt8>& bytes, std::size_t cut) {
  std::set<OdUInt64> handles;
  for (const auto& [handle, offset] : objectOffsets(bytes)) {
    const ObjectRecord record = objectRecord(bytes, offset);
    if (record.data + record.size + 2 <= cut)
      handles.insert(handle);
  }
  return handles;
}

// A file cut inside its object map, every object record intact: the entries of the map's whole
// pages stay and the walk over the records finds the others, so the drawing is the one a normal
// read gives.
TEST_F(DwgCorpusRecover, AFileCutInsideItsObjectMapKeepsEveryObject) {
  const std::string file = "libredwg/example_2000.dwg";
  readNormally(file);
  std::vector<OdUInt8> copy = readBytes(corpusPath(file));
  const std::vector<MapPage> pages = mapPages(copy);
  ASSERT_GT(pages.size(), 1u);
  const std::size_t objects = objectOffsets(copy).size();
  copy.resize(pages[pages.size() / 2].offset + 5);
  Recovered recovered;
  recoverInto(recovered, scope.host(), copy);
  ASSERT_EQ(recovered.error, eOk) << all(recovered.log.m_lines);
  EXPECT_TRUE(recovered.log.has("info: Handle table (ObjectMap) was reconstructed from objects."));
  EXPECT_GE(handleTableObjects(recovered.log), int(objects));
  expectEntitiesAsRead(recovered);
}

// Files cut at a fraction of their length: every object whose record lies whole before the cut is
// found again by the walk over the records.
TEST_F(DwgCorpusRecover, CutFilesKeepTheObjectsBeforeTheCut) {
  struct Case {
    const char* file;
    double kept;
  };
  for (const Case& row :
       {Case{"libredwg/example_r14.dwg", 0.7}, Case{"libredwg/example_2000.dwg", 0.5},
        Case{"acadsharp/sample_AC1015.dwg", 0.8}}) {
    SCOPED_TRACE(row.file);
    std::vector<OdUInt8> copy = readBytes(corpusPath(row.file));
    const std::size_t cut = std::size_t(double(copy.size()) * row.kept);
    const std::set<OdUInt64> intact = recordsBefore(copy, cut);
    ASSERT_GT(intact.size(), 10u);
    copy.resize(cut);
    Recovered recovered;
    recoverInto(recovered, scope.host(), copy);
    ASSERT_EQ(recovered.error, eOk) << all(recovered.log.m_lines);
    EXPECT_GE(handleTableObjects(recovered.log), int(intact.size()));
    int missing = 0;
    for (const OdUInt64 handle : intact) {
      if (recovered.database->getObjectIdByHandle(OdDbHandle(handle)).isNull())
        ++missing;
    }
    EXPECT_EQ(missing, 0);
  }
}

// An undamaged R13 and R14 drawing recovered: its 2D polylines become lightweight ones, as a
// normal read makes them (PLINETYPE 2), and the entities are those of a normal read.
TEST_F(DwgCorpusRecover, OldPolylinesConvertAsInANormalRead) {
  ASSERT_EQ(scope.host().getPLINETYPE(), 2);
  for (const char* file : {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg"}) {
    SCOPED_TRACE(file);
    readNormally(file);
    ASSERT_GT(m_entities["AcDbPolyline"], 0);
    Recovered recovered;
    recoverInto(recovered, scope.host(), readBytes(corpusPath(file)));
    ASSERT_EQ(recovered.error, eOk);
    expectEntitiesAsRead(recovered);
  }
}

// The block records that are not erased, by handle, with their entity counts.
std::map<OdUInt64, int> blockEntityCounts(OdDbDatabase* database) {
  std::map<OdUInt64, int> counts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    int& count = counts[OdUInt64(block->objectId().getHandle())];
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done(); entities->step())
      ++count;
  }
  return counts;
}

// An undamaged drawing recovered keeps the blocks a normal read keeps, its dimension blocks among
// them, each with its entities.
TEST_F(DwgCorpusRecover, AnUndamagedDrawingKeepsItsBlocks) {
  const std::string file = "libredwg/example_2000.dwg";
  const OdDbDatabasePtr normal = scope.host().readDrawingStream(corpusStream(file));
  Recovered recovered;
  recoverInto(recovered, scope.host(), readBytes(corpusPath(file)));
  ASSERT_EQ(recovered.error, eOk);
  EXPECT_EQ(blockEntityCounts(recovered.database.get()), blockEntityCounts(normal.get()));
}

} // namespace
