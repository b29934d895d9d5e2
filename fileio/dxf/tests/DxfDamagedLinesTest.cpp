// One damaged line of a DXF file (changed, split in two, deleted or doubled) costs the record it
// falls in, or the header variable: the drawing reads, plainly and recovering, and the report
// names the line. Wherever the line falls: between records, in a section's head, a CLASS, a table
// record, BLOCK or ENDBLK, the HEADER, an entity or an object, text or binary files.

#include "fileio/dxf/tests/DxfTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "fileio/dwg/tools/OdDwgInfo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace dxf_test;

enum class Edit { Replace, Split, Delete, Double };

// The corpus file with line `line` (1-based) changed: replaced by `text`, split in two before
// character `at`, deleted or doubled. Line ends stay as the file has them.
std::string damagedLine(const std::string& relative, std::size_t line, Edit edit,
                        const std::string& text = std::string(), std::size_t at = 0) {
  const std::string whole = readText(corpusPath(relative));
  std::size_t start = 0;
  for (std::size_t i = 1; i < line; ++i)
    start = whole.find('\n', start) + 1;
  const std::size_t next = whole.find('\n', start) + 1;
  std::size_t end = next - 1;
  if (end > start && whole[end - 1] == '\r')
    --end;
  const std::string lineEnd = whole.substr(end, next - end);
  const std::string own = whole.substr(start, end - start);
  std::string replaced;
  switch (edit) {
  case Edit::Replace:
    replaced = text + lineEnd;
    break;
  case Edit::Split:
    replaced = own.substr(0, at) + lineEnd + own.substr(at) + lineEnd;
    break;
  case Edit::Delete:
    break;
  case Edit::Double:
    replaced = own + lineEnd + own + lineEnd;
    break;
  }
  return whole.substr(0, start) + replaced + whole.substr(next);
}

int entityCount(OdDbDatabase* database) {
  const EntityCounts counts = countEntities(database);
  return counts.layoutEntities + counts.blockEntities;
}

bool anyHoldsAll(const std::vector<OdString>& texts, const std::vector<std::string>& parts) {
  return std::any_of(texts.begin(), texts.end(), [&](const OdString& text) {
    const std::string narrowText = narrow(text);
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
      return narrowText.find(part) != std::string::npos;
    });
  });
}

std::string joined(const std::vector<OdString>& texts) {
  std::string all;
  for (const OdString& text : texts)
    all += narrow(text) + "\n";
  return all;
}

struct Damage {
  const char* what;
  const char* file;
  std::size_t line;
  Edit edit;
  std::string text;
  std::size_t at;
  // Entities the damage costs.
  int lost;
  // What the warning says, each part in one warning.
  std::vector<std::string> warning;
};

// The damaged file reads plainly, with the warning, and recovering, with an audit report naming
// the line; it holds every entity of the whole file but those the damage costs.
void checkDamage(DxfEngineScope& scope, const Damage& row) {
  const int whole = entityCount(loadDxf(scope.host(), readText(corpusPath(row.file))).get());
  const std::string text = damagedLine(row.file, row.line, row.edit, row.text, row.at);
  ASSERT_NE(text, readText(corpusPath(row.file)));
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text); }), eOk)
      << joined(scope.host().m_texts);
  EXPECT_EQ(entityCount(database.get()), whole - row.lost);
  EXPECT_TRUE(anyHoldsAll(scope.host().m_texts, row.warning)) << joined(scope.host().m_texts);

  // The recover's audit may repair what the plain read keeps: the whole file is recovered too.
  RecordingAuditInfo wholeAudit;
  const int wholeRecovered =
      entityCount(loadDxf(scope.host(), readText(corpusPath(row.file)), &wholeAudit).get());
  RecordingAuditInfo audit;
  ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text, &audit); }), eOk);
  EXPECT_EQ(entityCount(database.get()), wholeRecovered - row.lost);
  std::vector<OdString> reports;
  for (const RecordingAuditInfo::Report& report : audit.m_reports)
    reports.push_back(report.where + OdString(u" ") + report.what);
  EXPECT_TRUE(anyHoldsAll(reports, {row.warning.back()})) << joined(reports);
}

TEST(DxfDamagedLines, OneBadLineCostsTheRecordItIsIn) {
  DxfEngineScope scope;
  const Damage rows[] = {
      {"the subclass marker of an ENDBLK",
       "libredwg/sample_2004.dxf",
       1755,
       Edit::Replace,
       "- 1",
       0,
       0,
       {"ENDBLK (line 1749)", "line 1755"}},
      {"a TEXT's height split",
       "libredwg/sample_2004.dxf",
       1850,
       Edit::Split,
       "",
       2,
       1,
       {"AcDbText(8E)", "line 1852"}},
      {"a CLASS's group 281",
       "libredwg/sample_2010.dxf",
       1233,
       Edit::Replace,
       "",
       0,
       0,
       {"CLASS (line 1219)", "line 1233"}},
      {"a HEADER value split",
       "libredwg/2004/Constraints.dxf",
       420,
       Edit::Split,
       "",
       2,
       0,
       {"line 422"}},
      {"a group 90 of an object deleted",
       "libredwg/sample_2013.dxf",
       12727,
       Edit::Delete,
       "",
       0,
       0,
       {"AcDbCellStyleMap(22B)", "line 12728"}},
      {"an underlay's clip point doubled",
       "libredwg/2004/Underlay.dxf",
       2326,
       Edit::Double,
       "",
       0,
       1,
       {"AcDbPdfReference(406)", "line 2327"}},
      {"a layer record's colour code",
       "libredwg/sample_2004.dxf",
       1395,
       Edit::Replace,
       "- 1",
       0,
       0,
       {"AcDbLayerTableRecord(81)", "line 1395"}},
      {"the SECTION word of ENTITIES",
       "libredwg/sample_2004.dxf",
       1808,
       Edit::Replace,
       "line",
       0,
       0,
       {"\"line\"", "line 1808"}},
      {"the name code of ENTITIES",
       "libredwg/sample_2004.dxf",
       1809,
       Edit::Replace,
       "-5",
       0,
       0,
       {"SECTION", "line 1809"}},
      {"the code 0 of the first entity",
       "libredwg/sample_2004.dxf",
       1811,
       Edit::Replace,
       "-5",
       0,
       1,
       {"ENTITIES", "line 1811"}},
      {"the SECTION word of HEADER",
       "libredwg/sample_2004.dxf",
       2,
       Edit::Replace,
       "SECTIO",
       0,
       0,
       {"\"SECTIO\"", "line 2"}},
      {"a SEQEND word split",
       "acadsharp/sample_AC1009_ascii.dxf",
       67480,
       Edit::Split,
       "",
       3,
       0,
       {"SEQEND missing", "line 67487"}},
      {"the code 0 of EOF",
       "ezdxf/examples_dxf/text_alignments.dxf",
       4361,
       Edit::Replace,
       "",
       0,
       0,
       {"line 4361"}},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    checkDamage(scope, row);
  }
}

// Damage that makes the reader pass over what it cannot place is said, with its line: a section
// name no section has (ENTITIES or OBJECTS damaged), a record name no class reads (a CIRCLE
// named LIME), and a code line with characters after its digits.
// A character no layer name may hold in an entity's layer group costs only that character: the
// entity is kept on the layer of the mended name, and the rename is named with the group's line
// (the recover's audit names the line too).
TEST(DxfDamagedLines, ABadLayerNameOfAnEntityIsMended) {
  DxfEngineScope scope;
  struct Row {
    Damage damage;
    const char16_t* mended;
  };
  const Row rows[] = {
      {{"a control byte",
        "libredwg/r12/Leader.dxf",
        3676,
        Edit::Replace,
        "0\x1D",
        0,
        0,
        {"Set to \"0_\"", "AcDbBlockReference(72E)", "\"0\\U+001D\" (line 3676)"}},
       u"0_"},
      {{"a <",
        "libredwg/sample_2000.dxf",
        1774,
        Edit::Replace,
        "Tavolo<1",
        0,
        0,
        {"Set to \"Tavolo_1\"", "AcDbCircle(8D)", "\"Tavolo<1\" (line 1774)"}},
       u"Tavolo_1"},
      {{"a * inside",
        "libredwg/sample_2000.dxf",
        1774,
        Edit::Replace,
        "Tavolo*1",
        0,
        0,
        {"Set to \"Tavolo_1\"", "\"Tavolo*1\" (line 1774)"}},
       u"Tavolo_1"},
      {{"a ?",
        "libredwg/2004/Underlay.dxf",
        2138,
        Edit::Replace,
        "0?",
        0,
        0,
        {"Set to \"0_\"", "\"0?\" (line 2138)"}},
       u"0_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage.what);
    checkDamage(scope, row.damage);
    const OdDbDatabasePtr database =
        loadDxf(scope.host(), damagedLine(row.damage.file, row.damage.line, row.damage.edit,
                                          row.damage.text, row.damage.at));
    EXPECT_FALSE(oddbLayerIdByName(database.get(), OdString(row.mended)).isNull());
  }
}

// Proxies name their class by its number, the place of its CLASS record: a CLASS record that
// damage costs keeps its number, so that the proxies of the classes after it keep their classes,
// read plainly and recovering.
TEST(DxfDamagedLines, ALostClassRecordKeepsTheNumbersOfTheClassesAfterIt) {
  DxfEngineScope scope;
  const std::string file = "libredwg/2010/gh209_1.dxf";
  // The group code 91 of the CLASS record ACDBPLACEHOLDER, the second of the file.
  const std::string text = damagedLine(file, 1149, Edit::Replace, "x1");
  for (const bool recover : {false, true}) {
    SCOPED_TRACE(recover ? "recover" : "plain");
    RecordingAuditInfo wholeAudit;
    const std::string whole = oddbListObjects(
        loadDxf(scope.host(), readText(corpusPath(file)), recover ? &wholeAudit : nullptr).get());
    RecordingAuditInfo audit;
    OdDbDatabasePtr database;
    ASSERT_EQ(
        errorCodeOf([&] { database = loadDxf(scope.host(), text, recover ? &audit : nullptr); }),
        eOk);
    const std::string listed = oddbListObjects(database.get());
    int proxies = 0;
    for (std::size_t at = 0; at < whole.size();) {
      const std::size_t end = whole.find('\n', at);
      const std::string line = whole.substr(at, end - at + 1);
      at = end + 1;
      if (line.find("AcDbProxy") == std::string::npos)
        continue;
      ++proxies;
      EXPECT_NE(listed.find(line), std::string::npos) << line;
    }
    EXPECT_GE(proxies, 3);
  }
}

// A CLASS record whose class name is lost (its group 2 made a group 3) names no class: it is
// reported, and the records of its name are passed over as records no class reads, never kept as
// proxies of a class without a name.
TEST(DxfDamagedLines, AClassRecordWithoutItsClassNameIsReported) {
  DxfEngineScope scope;
  const std::string text = damagedLine("libredwg/sample_2007.dxf", 1235, Edit::Replace, "3");
  for (const bool recover : {false, true}) {
    SCOPED_TRACE(recover ? "recover" : "plain");
    scope.host().m_texts.clear();
    RecordingAuditInfo audit;
    OdDbDatabasePtr database;
    ASSERT_EQ(
        errorCodeOf([&] { database = loadDxf(scope.host(), text, recover ? &audit : nullptr); }),
        eOk);
    EXPECT_EQ(oddbListObjects(database.get()).find("()"), std::string::npos);
    std::vector<OdString> reports = scope.host().m_texts;
    for (const RecordingAuditInfo::Report& report : audit.m_reports)
      reports.push_back(report.where + OdString(u" ") + report.what);
    EXPECT_TRUE(anyHoldsAll(
        reports, {"CLASS \"ACDBSECTIONVIEWSTYLE\" (line 1231)", "no class name (group 2)"}))
        << joined(reports);
    EXPECT_TRUE(anyHoldsAll(reports, {"ACDBSECTIONVIEWSTYLE", "no class reads it"}))
        << joined(reports);
  }
}

TEST(DxfDamagedLines, WhatIsPassedOverIsNamed) {
  DxfEngineScope scope;
  const Damage rows[] = {
      {"ENTITIES named ENTITIEX",
       "libredwg/sample_2004.dxf",
       1810,
       Edit::Replace,
       "ENTITIEX",
       0,
       6,
       {"SECTION \"ENTITIEX\"", "line 1810"}},
      {"OBJECTS named OBJECT",
       "libredwg/sample_2004.dxf",
       1980,
       Edit::Replace,
       "OBJECT",
       0,
       0,
       {"SECTION \"OBJECT\"", "line 1980"}},
      {"a TABLE named STYLE\\x01",
       "ezdxf/examples_dxf/text_alignments.dxf",
       1448,
       Edit::Replace,
       "STYLE\x01",
       0,
       0,
       {"Unknown Symbol Table STYLE"}},
      {"the handle of the STYLE table emptied",
       "libredwg/2007/Text.dxf",
       1688,
       Edit::Replace,
       "",
       0,
       0,
       {"line 1688", "group 5 holds no handle"}},
      {"the handle group of an MTEXT made a linetype name",
       "libredwg/2007/Text.dxf",
       2227,
       Edit::Replace,
       "  6",
       0,
       0,
       {"line 22", "the record has no handle group"}},
      {"a CIRCLE named LIME",
       "libredwg/sample_2004.dxf",
       1812,
       Edit::Replace,
       "LIME",
       0,
       1,
       {"Record \"LIME\" (line 1811)", "no class reads it; 1 record of this name"}},
      {"code 3 made 0x10",
       "libredwg/sample_r14.dxf",
       2107,
       Edit::Replace,
       "0x10",
       0,
       0,
       {"Invalid group code (line 2107)"}},
      {"code 3 made 0abc",
       "libredwg/sample_r14.dxf",
       2107,
       Edit::Replace,
       "0abc",
       0,
       0,
       {"Invalid group code (line 2107)"}},
      {"code 3 made 00 x",
       "libredwg/sample_r14.dxf",
       2107,
       Edit::Replace,
       "00 x",
       0,
       0,
       {"Invalid group code (line 2107)"}},
      {"the handle of an R12 VERTEX made no number",
       "libredwg/example_r12.dxf",
       38370,
       Edit::Replace,
       "27G4",
       0,
       0,
       {"- Set to", "line 38370", "group 5 holds no handle"}},
      {"the handle of an R12 VERTEX made 0",
       "libredwg/example_r12.dxf",
       38370,
       Edit::Replace,
       "0",
       0,
       0,
       {"- Set to", "line 38370", "group 5 holds no handle"}},
      {"the handle group code of an R12 VERTEX made 15",
       "libredwg/r12/Leader.dxf",
       2103,
       Edit::Replace,
       "15",
       0,
       0,
       {"- Set to", "line 2100", "the record has no handle group"}},
      {"the end string of a table content's cell content damaged",
       "libredwg/example_2000.dxf",
       51792,
       Edit::Replace,
       "CELLCONTXNT_END",
       0,
       0,
       {"kept as a proxy", "AcDbTableContent(9BC)", "do not read as AcDbTableContent"}},
      {"the group 0 of an R13 LAYER made 3",
       "libredwg/r13/v.dxf",
       939,
       Edit::Replace,
       "  3",
       0,
       0,
       {"AcDbLayerTableRecord(38)", "group 2 holds a second name (line 948)"}},
      {"the group 0 of a CLASS lost",
       "libredwg/sample_r14.dxf",
       830,
       Edit::Delete,
       "",
       0,
       0,
       {"CLASS \"TABLESTYLE\" (line 817)", "the CLASS of line 831 has lost its group 0"}},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    checkDamage(scope, row);
  }
  // Blanks after the digits are no damage, nor an arrow block's name in an R12 DIMSTYLE's
  // group 5.
  const std::string undamaged[] = {
      damagedLine("libredwg/sample_r14.dxf", 2107, Edit::Replace, "  3 \t "),
      damagedLine("libredwg/example_r12.dxf", 884, Edit::Replace, "_ARCHTICK")};
  for (const std::string& text : undamaged) {
    scope.host().m_texts.clear();
    loadDxf(scope.host(), text);
    EXPECT_TRUE(scope.host().m_texts.empty()) << joined(scope.host().m_texts);
  }
}

// Damage before the records that proxies and handles depend on (a CLASS record, the release
// and the handle seed of the header) leaves the records their classes and handles, named.
TEST(DxfDamagedLines, DamageBeforeTheRecordsKeepsTheirClassesAndHandles) {
  DxfEngineScope scope;
  const char* arcs = "qcad/scripts/Information/InfoArcCircleArea/doc/ArcCircleArea.dxf";
  std::string headless = readText(corpusPath(arcs));
  // The header's name, its release and handle seed lost.
  headless.replace(0x27, 64, 64, '\xFF');
  const struct {
    const char* what;
    const char* file;
    std::string text;
    std::vector<std::string> kept;
    std::string warning;
  } rows[] = {
      {"a multileader style's CLASS lost its group 0",
       "libredwg/sample_r14.dxf",
       damagedLine("libredwg/sample_r14.dxf", 830, Edit::Delete),
       {"DF\tAcDbMLeaderStyle"},
       "the CLASS of line 831 has lost its group 0"},
      {"a CLASS record's name made another",
       "libredwg/r14/Leader.dxf",
       damagedLine("libredwg/r14/Leader.dxf", 916, Edit::Replace, "NO_SUCH_NAME"),
       {"1AA\tAcDbProxyObject(AcDbSectionViewStyle)", "1AC\tAcDbProxyObject(AcDbDetailViewStyle)"},
       "record \"NO_SUCH_NAME\" where CLASS must stand"},
      {"the first 64 bytes after the header's name code",
       arcs,
       headless,
       {"1C\tAcDbBlockBegin", "1D\tAcDbBlockEnd", "27\tAcDbDimStyleTableRecord", "6C\tAcDbCircle"},
       "no $ACADVER"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const bool recover : {false, true}) {
      SCOPED_TRACE(recover ? "recover" : "plain");
      RecordingAuditInfo wholeAudit;
      const std::string whole = oddbListObjects(
          loadDxf(scope.host(), readText(corpusPath(row.file)), recover ? &wholeAudit : nullptr)
              .get());
      scope.host().m_texts.clear();
      RecordingAuditInfo audit;
      OdDbDatabasePtr database;
      ASSERT_EQ(errorCodeOf([&] {
                  database = loadDxf(scope.host(), row.text, recover ? &audit : nullptr);
                }),
                eOk);
      const std::string listed = oddbListObjects(database.get());
      for (const std::string& line : row.kept) {
        EXPECT_NE(whole.find("\n" + line + "\n"), std::string::npos) << line;
        EXPECT_NE(listed.find("\n" + line + "\n"), std::string::npos) << line;
      }
      std::vector<OdString> reports = scope.host().m_texts;
      for (const RecordingAuditInfo::Report& report : audit.m_reports)
        reports.push_back(report.where + OdString(u" ") + report.what);
      EXPECT_TRUE(anyHoldsAll(reports, {row.warning})) << joined(reports);
    }
  }
}

// A value out of its group's range, or a code line whose five digits the code cannot hold, is
// named with its line; the value reads as 0, so that the block keeps its flags and its entities
// through a save.
TEST(DxfDamagedLines, ANumberOutOfItsRangeIsNamedWithItsLine) {
  DxfEngineScope scope;
  struct Row {
    const char* file;
    std::size_t line;
    const char* text;
    std::string warning;
  };
  const Row rows[] = {
      {"libredwg/r2.6/dim.dxf", 1148, "-2147483649",
       "line 1148: group 70 holds \"-2147483649\", out of its group's range: read as 0"},
      {"libredwg/r2.6/dim.dxf", 1148, "65536",
       "line 1148: group 70 holds \"65536\", out of its group's range: read as 0"},
      {"libredwg/r12/Leader.dxf", 3317, "99999",
       "line 3317: group code \"99999\" out of range: read as 9999"},
      {"libredwg/r12/Leader.dxf", 3317, "32768",
       "line 3317: group code \"32768\" out of range: read as -32768"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.text);
    scope.host().m_texts.clear();
    const OdDbDatabasePtr database =
        loadDxf(scope.host(), damagedLine(row.file, row.line, Edit::Replace, row.text));
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(anyHoldsAll(scope.host().m_texts, {row.warning})) << joined(scope.host().m_texts);
  }
  // The block *D4 reads as the whole file's does and keeps its 10 entities through a save.
  const OdDbDatabasePtr database = loadDxf(
      scope.host(), damagedLine("libredwg/r2.6/dim.dxf", 1148, Edit::Replace, "-2147483649"));
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
      oddbGetBlockIdByName(database.get(), OdString(u"*D4")).openObjectOrNull().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_FALSE(block->isFromExternalReference());
  const OdStreamBufPtr dwg = memoryStream(std::string());
  database->writeDrawing(dwg.get(), OdDb::kDwg, OdDb::kAC1027);
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamText(dwg.get())), false, false);
  EXPECT_EQ(entityCount(written.get()), entityCount(database.get()));
  // Codes of five digits the code holds are no damage.
  scope.host().m_texts.clear();
  loadDxf(scope.host(), damagedLine("libredwg/r12/Leader.dxf", 3317, Edit::Replace, "00000"));
  EXPECT_TRUE(scope.host().m_texts.empty()) << joined(scope.host().m_texts);
}

// A section name in lower case is read as its section, or named with its line: never passed over
// without a word.
TEST(DxfDamagedLines, ASectionNameInLowerCaseIsReadOrNamed) {
  DxfEngineScope scope;
  const char* file = "libredwg/sample_2004.dxf";
  const int whole = entityCount(loadDxf(scope.host(), readText(corpusPath(file))).get());
  const struct {
    std::size_t line;
    const char* name;
  } rows[] = {{1810, "entities"}, {1682, "blocks"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = damagedLine(file, row.line, Edit::Replace, row.name);
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text); }), eOk)
        << joined(scope.host().m_texts);
    const bool named =
        anyHoldsAll(scope.host().m_texts, {std::string("SECTION \"") + row.name + "\"",
                                           "line " + std::to_string(row.line)});
    const bool read = entityCount(database.get()) == whole && scope.host().m_texts.empty();
    EXPECT_TRUE(named || read) << entityCount(database.get()) << " of " << whole << " entities\n"
                               << joined(scope.host().m_texts);
  }
}

// Damage that costs objects without breaking the grammar is named: a subclass marker that is not
// its record's (the record is invalid: dictionary 66 with its 16 entries), a dictionary entry
// whose handle is 0, empty or lost (the entry), and a CLASS whose class name is damaged (the
// record it makes a proxy).
TEST(DxfDamagedLines, DamageThatCostsObjectsIsNamed) {
  DxfEngineScope scope;
  const Damage rows[] = {
      {"a dictionary's subclass marker",
       "libredwg/r14/Leader.dxf",
       3756,
       Edit::Replace,
       "AcDbXyz",
       0,
       0,
       {"AcDbDictionary(66)", "line 3756: group 100 holds \"AcDbXyz\", not \"AcDbDictionary\""}},
      {"an entry's handle made 0",
       "libredwg/r14/Leader.dxf",
       3572,
       Edit::Replace,
       "0",
       0,
       0,
       {"AcDbDictionary(99)", "Entry \"SHADED_WITH_EDGES\" names no object (line 3572)"}},
      {"an entry's handle emptied",
       "libredwg/2010/Constraints.dxf",
       2786,
       Edit::Replace,
       "",
       0,
       0,
       {"AcDbDictionary(B6)", "Entry \"C7\" names no object (line 2786)"}},
      {"an entry's group code 350 made 3",
       "qcad/src/3rdparty/dxflib/examples/readwrite/myfile.dxf",
       1269,
       Edit::Replace,
       "  3",
       0,
       0,
       {"AcDbDictionary(3C)", "Entry \"HIDETEXT\" has no object handle (group 350) (line 1268)"}},
      {"a CLASS's class name",
       "libredwg/sample_2007.dxf",
       1188,
       Edit::Replace,
       "SECTION",
       0,
       0,
       {"CLASS \"TABLESTYLE\" (line 1183)",
        "its class \"SECTION\" is not registered, and AcDbTableStyle reads records "
        "\"TABLESTYLE\": 1 record of this name read as a proxy (D1)"}},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    checkDamage(scope, row);
  }
  const auto openHandle = [](OdDbDatabase* database, OdUInt64 handle) {
    return database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
  };
  // The dictionary with the wrong marker is dropped, not kept empty.
  const OdDbDatabasePtr marker =
      loadDxf(scope.host(), damagedLine("libredwg/r14/Leader.dxf", 3756, Edit::Replace, "AcDbXyz"));
  EXPECT_TRUE(openHandle(marker.get(), 0x66).isNull());
  // The table style stands as a proxy of its class record.
  const OdDbDatabasePtr proxied = loadDxf(
      scope.host(), damagedLine("libredwg/sample_2007.dxf", 1188, Edit::Replace, "SECTION"));
  const OdDbObjectPtr style = openHandle(proxied.get(), 0xD1);
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(narrow(style->getRxClass()->name()), "AcDbProxyObject");
}

// A dictionary entry whose handle names no object, the object of an earlier entry, or an object
// another dictionary owns and lists, is left out and named with its line once the whole file is
// read (the earlier entry with its own line); the objects all stay.
TEST(DxfDamagedLines, ADictionaryEntryOfNoObjectOrAnotherOwnersIsNamed) {
  DxfEngineScope scope;
  struct Row {
    Damage damage;
    OdUInt64 dictionary;
    const char16_t* entry;
  };
  const Row rows[] = {
      {{"a handle that names nothing",
        "libredwg/sample_r14.dxf",
        2062,
        Edit::Replace,
        "FFFFFF",
        0,
        0,
        {"AcDbDictionary(B7)", "Entry \"B6\" names no object (line 2062)"}},
       0xB7,
       u"B6"},
      {{"the handle of a later entry",
        "libredwg/sample_r14.dxf",
        2022,
        Edit::Replace,
        "C8",
        0,
        0,
        {"AcDbDictionary(B7)",
         "Entry \"B6\" (line 2062) names the object of entry \"A6\" (line 2022)"}},
       0xB7,
       u"B6"},
      {{"the handle of an earlier entry",
        "libredwg/sample_2007.dxf",
        2816,
        Edit::Replace,
        "5F",
        0,
        0,
        {"AcDbDictionary(5E)",
         "Entry \"HIDETEXT\" (line 2816) names the object of entry \"DIMASSOC\" (line 2812)"}},
       0x5E,
       u"HIDETEXT"},
      {{"an object of another dictionary",
        "libredwg/sample_2007.dxf",
        2816,
        Edit::Replace,
        "19F",
        0,
        0,
        {"AcDbDictionary(5E)",
         "Entry \"HIDETEXT\" names an object another dictionary owns (line 2816)"}},
       0x5E,
       u"HIDETEXT"},
      {{"an object of another dictionary, in a dictionary of many entries",
        "libredwg/sample_2007.dxf",
        7602,
        Edit::Replace,
        "F5",
        0,
        0,
        {"AcDbDictionary(1A2)",
         "Entry \"140506568913008\" names an object another dictionary owns (line 7602)"}},
       0x1A2,
       u"140506568913008"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage.what);
    checkDamage(scope, row.damage);
    const OdDbDatabasePtr database =
        loadDxf(scope.host(), damagedLine(row.damage.file, row.damage.line, row.damage.edit,
                                          row.damage.text, row.damage.at));
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        database->getObjectIdByHandle(OdDbHandle(row.dictionary)).openObjectOrNull().get());
    ASSERT_FALSE(dictionary.isNull());
    EXPECT_FALSE(dictionary->hasEntryNamed(OdString(row.entry)));
  }
}

// A record name no class reads is said once, with the count of its records and the line of the
// first: every SCALE record of sample_2004.dxf named SCALX.
TEST(DxfDamagedLines, EachUnknownRecordNameIsSaidOnce) {
  DxfEngineScope scope;
  std::string text = readText(corpusPath("libredwg/sample_2004.dxf"));
  const std::string record = "\n  0\r\nSCALE\r\n";
  std::size_t renamed = 0;
  std::size_t firstLine = 0;
  for (std::size_t at = text.find(record); at != std::string::npos;
       at = text.find(record, at + 1)) {
    if (renamed++ == 0)
      firstLine = std::size_t(std::count(text.begin(), text.begin() + long(at), '\n')) + 2;
    text.replace(at + 6, 5, "SCALX");
  }
  ASSERT_GT(renamed, 1u);
  scope.host().m_texts.clear();
  loadDxf(scope.host(), text);
  std::vector<OdString> said;
  for (const OdString& warning : scope.host().m_texts) {
    if (narrow(warning).find("SCALX") != std::string::npos)
      said.push_back(warning);
  }
  ASSERT_EQ(said.size(), 1u) << joined(scope.host().m_texts);
  EXPECT_EQ(narrow(said[0]), "Record \"SCALX\" (line " + std::to_string(firstLine) +
                                 "): no class reads it; " + std::to_string(renamed) +
                                 " records of this name passed over - Skip");
}

// The header variable the damage falls in is lost; those after it are read.
TEST(DxfDamagedLines, ADamagedHeaderLineCostsOneVariable) {
  DxfEngineScope scope;
  const char* file = "libredwg/2004/Constraints.dxf";
  const OdDbDatabasePtr whole = loadDxf(scope.host(), readText(corpusPath(file)));
  const OdDbDatabasePtr damaged = loadDxf(scope.host(), damagedLine(file, 420, Edit::Split, "", 2));
  EXPECT_TRUE(damaged->getTDCREATE() == whole->getTDCREATE());
  EXPECT_EQ(damaged->handseed(), whole->handseed());
}

// A record of an object that is no entity where an entity must stand (a record name damaged into
// DICTIONARY, whose entity groups are no dictionary's, or the ENDSEC of ENTITIES damaged so that
// the objects after it come there) is dropped with a warning naming its line; the records after
// it read.
TEST(DxfDamagedLines, AnObjectWhereAnEntityMustStandIsDropped) {
  DxfEngineScope scope;
  const Damage rows[] = {
      {"an entity named DICTIONARY",
       "libredwg/sample_2004.dxf",
       1812,
       Edit::Replace,
       "DICTIONARY",
       0,
       1,
       {"AcDbDictionary(8D) has invalid data (line 1811)",
        "line 1818: group 100 holds \"AcDbEntity\", not \"AcDbDictionary\""}},
      {"the ENDSEC of ENTITIES",
       "libredwg/sample_2004.dxf",
       1976,
       Edit::Replace,
       "ENDSEX",
       0,
       0,
       {"ENTITIES", "ENDSEC missing before line 1978"}},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    checkDamage(scope, row);
  }
  // The objects after a lost ENDSEC are read as objects.
  const OdDbDatabasePtr whole =
      loadDxf(scope.host(), readText(corpusPath("libredwg/sample_2004.dxf")));
  const OdDbDatabasePtr damaged =
      loadDxf(scope.host(), damagedLine("libredwg/sample_2004.dxf", 1976, Edit::Replace, "ENDSEX"));
  const auto entries = [](OdDbDatabase* database) {
    return OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull().get())
        ->numEntries();
  };
  EXPECT_EQ(entries(damaged.get()), entries(whole.get()));
}

// Binary files: a group code damaged where a record must start is reported with its byte offset
// and reading goes on at the next record; a record whose groups went out of step is dropped and
// named, not read as garbage.
TEST(DxfDamagedLines, BinaryFilesGoOnAtTheNextRecord) {
  DxfEngineScope scope;
  const char* file = "acadsharp/sample_AC1015_binary.dxf";
  const std::string whole = readText(corpusPath(file));
  const int wholeCount = entityCount(loadDxf(scope.host(), whole).get());
  const std::string head = std::string("\0\0SECTION\0\2\0ENTITIES\0", 21);
  const std::size_t first = whole.find(head) + head.size();
  const std::size_t line = whole.find(std::string("\0\0LINE\0", 7), first);
  ASSERT_NE(line, std::string::npos);
  const std::size_t layer = whole.find(std::string("\x08\0", 2), line);
  struct Row {
    const char* what;
    std::size_t at;
    char code;
    std::string warning;
  };
  const Row rows[] = {
      // The first entity's code 0 made 5: its handle and owner stand where a record must start.
      {"a record's code 0", first, '\x05', "ENTITIES: group 330 where a record must start"},
      // A LINE's layer code made 10 (a point): its groups go out of step. The record is named by
      // the offset of its code 0.
      {"a layer code", layer, '\x0A',
       "AcDbLine(2C7) has invalid data (byte offset " + std::to_string(line) + ")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = whole;
    text[row.at] = row.code;
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text); }), eOk);
    EXPECT_EQ(entityCount(database.get()), wholeCount - 1);
    EXPECT_TRUE(anyHoldsAll(scope.host().m_texts, {row.warning, "byte offset"}))
        << joined(scope.host().m_texts);
  }
}

// A file of a release newer than the reader's is refused naming its release and the line of
// its $ACADVER.
TEST(DxfDamagedLines, ANewerReleaseIsNamedWithItsLine) {
  DxfEngineScope scope;
  std::string description;
  try {
    scope.host().readDrawingStream(corpusStream("libredwg/example_2018.dxf"), false, false);
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidFileVersion);
    description = narrow(error.description());
  }
  EXPECT_EQ(description, "Invalid file version: AC1032 (the newest release read is AC1027, "
                         "2013) (line 8)");
}

// From outside: the converter names the damage on standard error and converts the drawing with
// every entity: a damaged SECTION word or ENDBLK, a damaged style dictionary that the save's
// header conversion names (the save names the style it held as not saved), and the damaged only
// attribute of an insert.
TEST(DxfDamagedLines, TheConverterNamesTheDamageAndConverts) {
  struct Row {
    const char* file;
    std::size_t line;
    Edit edit;
    const char* text;
    std::size_t at;
    const char* printed;
  };
  const Row rows[] = {{"libredwg/sample_2004.dxf", 1808, Edit::Replace, "line", 0,
                       "warning: Record \"line\": outside a section (line 1808)"},
                      {"libredwg/sample_2004.dxf", 1755, Edit::Replace, "- 1", 0,
                       "warning: ENDBLK (line 1749): Invalid group code (line 1755)"},
                      {"ezdxf/examples_dxf/text_alignments.dxf", 3477, Edit::Split, "", 1,
                       "1 objects not saved: their owner (F) is gone"},
                      // The only attribute of an insert: its sequence end goes with it.
                      {"libredwg/r10/entities.dxf", 1195, Edit::Replace, "1 0", 0,
                       "warning: Object AcDbAttribute(4A) has invalid data (line 1177)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " line " + std::to_string(row.line));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("lumdex-damaged-line-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(row.line) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(&row)));
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / "damaged.dxf";
    const std::filesystem::path output = folder / "converted.dwg";
    const std::string text = damagedLine(row.file, row.line, row.edit, row.text, row.at);
    std::ofstream(input, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    const std::string command = std::string(LUMDEX_DWGCONVERT) + " '" + input.string() + "' '" +
                                output.string() + "' --release 2004 --verify 2>&1";
    std::string printed;
    EXPECT_EQ(runPrinting(command, printed), 0) << printed;
    EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
    EXPECT_NE(printed.find("release: AC1018"), std::string::npos) << printed;
    DxfEngineScope scope;
    const OdDbDatabasePtr whole = loadDxf(scope.host(), readText(corpusPath(row.file)));
    const OdDbDatabasePtr converted =
        scope.host().readDrawing(OdString(OdAnsiString(output.string().c_str())));
    EXPECT_EQ(blockClasses(converted->getModelSpaceId()).size(),
              blockClasses(whole->getModelSpaceId()).size());
    std::filesystem::remove_all(folder);
  }
}

// From outside: an unreadable grid kind in a cell style (group 95 of CELLSTYLEMAP 5CE) costs
// that grid, named with its line; the drawing converts and reads back, plainly and recovering.
TEST(DxfDamagedLines, TheConverterKeepsADrawingWithAnUnreadableGridKind) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumdex-grid-kind-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path input = folder / "damaged.dxf";
  const std::filesystem::path output = folder / "converted.dwg";
  for (const char* value : {"abc", ""}) {
    const std::string text =
        damagedLine("libredwg/2010/Constraints.dxf", 10656, Edit::Replace, value);
    std::ofstream(input, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    for (const char* options : {"", "--recover"}) {
      SCOPED_TRACE(std::string("\"") + value + "\" " + options);
      const std::string command = std::string(LUMDEX_DWGCONVERT) + " '" + input.string() + "' '" +
                                  output.string() + "' --release 2010 --verify " + options +
                                  " 2>&1";
      std::string printed;
      runPrinting(command, printed);
      EXPECT_NE(printed.find("AcDbCellStyleMap(5CE)"), std::string::npos) << printed;
      EXPECT_NE(printed.find("GRIDFORMAT without a grid line kind (line 10656)"), std::string::npos)
          << printed;
      EXPECT_EQ(("\n" + printed).find("\nerror "), std::string::npos) << printed;
      EXPECT_NE(printed.find("release: AC1024"), std::string::npos) << printed;
    }
  }
  std::filesystem::remove_all(folder);
}

// From outside: a damaged section name and a damaged record name are named on standard error;
// the recover refuses an empty file as the plain read does.
TEST(DxfDamagedLines, TheConverterNamesWhatItPassesOver) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumdex-passed-over-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path input = folder / "damaged.dxf";
  const std::filesystem::path output = folder / "converted.dwg";
  struct Row {
    std::size_t line;
    const char* text;
    const char* printed;
  };
  const Row rows[] = {{1810, "ENTITIEX", "warning: SECTION \"ENTITIEX\": no section has this name"},
                      {1812, "LIME", "warning: Record \"LIME\" (line 1811): no class reads it"}};
  const auto run = [&](const std::string& text, const char* options, std::string& printed) {
    std::ofstream(input, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    const std::string command = std::string(LUMDEX_DWGCONVERT) + " '" + input.string() + "' '" +
                                output.string() + "' --release 2004 " + options + " 2>&1";
    return runPrinting(command, printed);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string printed;
    EXPECT_EQ(run(damagedLine("libredwg/sample_2004.dxf", row.line, Edit::Replace, row.text), "",
                  printed),
              0)
        << printed;
    EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
  }
  std::filesystem::remove(output);
  std::string printed;
  EXPECT_NE(run(std::string(), "--recover", printed), 0) << printed;
  EXPECT_FALSE(std::filesystem::exists(output));
  std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// A DXF file whose damage leaves its variable dictionary without an owner (16 bytes changed)
// saves as a DWG file that the plain read opens: with two dictionaries naming no owner, which is
// the root is not known, so the class check does not judge the variables filed under the root.
TEST(DxfDamagedLines, ADrawingWithAnOwnerlessDictionarySavesAsADwgThePlainReadOpens) {
  DxfEngineScope scope;
  std::string text =
      readText(corpusPath("qcad/scripts/Information/InfoArcCircleArea/doc/ArcCircleArea.dxf"));
  const std::pair<std::size_t, char> bytes[] = {
      {24884, '\x40'}, {2996, '\xeb'},  {4953, '\x7b'},  {11391, '\x28'},
      {20388, '\xbb'}, {19323, '\x70'}, {25429, '\x7a'}, {15520, '\x26'},
      {1769, '\x29'},  {7837, '\xf7'},  {26626, '\xfc'}, {23444, '\x3a'},
      {8461, '\xc5'},  {17870, '\x87'}, {24950, '\x8b'}, {10290, '\x55'}};
  for (const auto& [at, value] : bytes) {
    ASSERT_LT(at, text.size());
    text[at] = value;
  }
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text); }), eOk);
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, OdDb::kDwg, version);
    EXPECT_EQ(errorCodeOf([&] {
                scope.host().readDrawingStream(memoryStream(streamText(written.get())), false,
                                               false);
              }),
              eOk);
  }
}

} // namespace
