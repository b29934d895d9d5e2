// Recover mode on corpus drawings and on damaged copies of them made here: the findings, the
// totals, the audit that follows and the entities that come through.

#include "fileio/dwg/recover/tests/RecoverTestSupport.h"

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

} // namespace
