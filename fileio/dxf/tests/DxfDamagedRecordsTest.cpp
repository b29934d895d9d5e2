// One damaged record of TS1.dxf costs that record, not the drawing: a hatch whose edge type or
// spline edge cannot be read is passed over with a warning naming its handle and line (and an
// audit line when recovering), everything else reads; a hatch style or pattern type out of range
// and dimension overrides of ±1e300 are repaired on load and reported, and a table claiming more
// cells than its record carries keeps the cells it carries.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/tables/OdDbTable.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <sstream>

namespace {

using namespace dxf_test;

// A corpus DXF with the record of the handle changed: `edit` gets the record's lines (group code,
// value, ...) without their line ends.
std::string damagedDxf(const char* file, const std::string& handle,
                       const std::function<void(std::vector<std::string>&)>& edit) {
  const std::string original = readText(corpusPath(file));
  std::vector<std::string> lines;
  std::istringstream in(original);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  std::size_t start = 0;
  for (std::size_t i = 2; i + 1 < lines.size(); i += 2)
    if ((lines[i] == "  5" || lines[i] == "5") && lines[i + 1] == handle &&
        (lines[i - 2] == "  0" || lines[i - 2] == "0")) {
      start = i - 2;
      break;
    }
  EXPECT_GT(start, 0u) << handle;
  std::size_t end = start + 2;
  while (end < lines.size() && lines[end] != "  0" && lines[end] != "0")
    end += 2;
  std::vector<std::string> record(lines.begin() + long(start), lines.begin() + long(end));
  edit(record);
  lines.erase(lines.begin() + long(start), lines.begin() + long(end));
  lines.insert(lines.begin() + long(start), record.begin(), record.end());
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

std::string damagedTs1(const std::string& handle,
                       const std::function<void(std::vector<std::string>&)>& edit) {
  return damagedDxf("libredwg/2000/TS1.dxf", handle, edit);
}

// The value of the first group of the code in the record set to `value`.
void setFirst(std::vector<std::string>& record, const std::string& code, const std::string& value) {
  for (std::size_t i = 0; i + 1 < record.size(); i += 2)
    if (record[i] == code) {
      record[i + 1] = value;
      return;
    }
  ADD_FAILURE() << "no group " << code;
}

int modelSpaceCount(OdDbDatabase* database) {
  int count = 0;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

bool anyHolds(const std::vector<OdString>& texts, const OdString& part) {
  for (const OdString& text : texts)
    if (text.findSubstring(part.wideChars()) >= 0)
      return true;
  return false;
}

TEST(DxfDamagedRecords, AnUnreadableHatchCostsThatHatchAndTheWarningNamesIt) {
  DxfEngineScope scope;
  const int whole =
      modelSpaceCount(loadDxf(scope.host(), readText(corpusPath("libredwg/2000/TS1.dxf"))).get());
  struct Row {
    const char* name;
    std::function<void(std::vector<std::string>&)> edit;
  };
  const Row rows[] = {
      {"edge type 99", [](std::vector<std::string>& r) { setFirst(r, " 72", "    99"); }},
      // A spline edge of 100 control points and 104 knots that brings two of each.
      {"spline counts beyond its data",
       [](std::vector<std::string>& r) {
         for (std::size_t i = 0; i + 1 < r.size(); i += 2)
           if (r[i] == " 72") {
             std::size_t next = i + 2;
             while (r[next] != " 72" && r[next] != " 97")
               next += 2;
             const std::vector<std::string> spline = {
                 " 72", "4", " 94", "3", " 73", "0", " 74", "0", " 95", "104", " 96", "100",
                 " 40", "0", " 40", "1", " 10", "0", " 20", "0", " 10", "1",   " 20", "1"};
             r.erase(r.begin() + long(i), r.begin() + long(next));
             r.insert(r.begin() + long(i), spline.begin(), spline.end());
             return;
           }
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = damagedTs1("24E", row.edit);
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_NO_THROW(database = loadDxf(scope.host(), text));
    // The hatch is gone; its twin 250 and everything else read.
    EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(0x24E)).openObjectOrNull().isNull());
    EXPECT_FALSE(
        OdDbHatch::cast(database->getObjectIdByHandle(OdDbHandle(0x250)).openObjectOrNull().get())
            .isNull());
    EXPECT_EQ(modelSpaceCount(database.get()), whole - 1);
    // The record starts on line 6727 of the file.
    EXPECT_TRUE(anyHolds(scope.host().m_texts, u"24E")) << scope.host().m_texts.size();
    EXPECT_TRUE(anyHolds(scope.host().m_texts, u"line 6727"));

    // Recovering, the audit reports the record.
    RecordingAuditInfo audit;
    ASSERT_NO_THROW(database = loadDxf(scope.host(), text, &audit));
    bool reported = false;
    for (const RecordingAuditInfo::Report& report : audit.m_reports)
      reported = reported || report.what.findSubstring(u"24E") >= 0;
    EXPECT_TRUE(reported);
  }
}

// A code line that is no number (the pairs around it intact) costs its record: the file reads
// on from the next group 0, and the warning names the record and the line.
TEST(DxfDamagedRecords, ABadCodeLineCostsItsRecordAndTheWarningNamesTheLine) {
  DxfEngineScope scope;
  struct Row {
    const char* file;
    const char* handle;
    const char* code;     // the first code line of the record with this text...
    const char* badCode;  // ...becomes this
    const char16_t* line; // the bad line, as the warning names it
  };
  const Row rows[] = {
      // The hatch's first edge type.
      {"libredwg/2000/TS1.dxf", "24E", " 72", "-5", u"line 6763"},
      // The hatch's layer code, whose value "0" would read as a code line of its own.
      {"libredwg/2000/TS1.dxf", "24E", "  8", "-5", u"line 6735"},
      // The node id of a dynamic block's parameter expression.
      {"acadsharp/sample_AC1018_ascii.dxf", "A81", " 98", "-2147483648", u"line 45059"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr whole = loadDxf(scope.host(), readText(corpusPath(row.file)));
    const OdDbHandle handle = OdDbHandle::parseHexNarrow(row.handle);
    // A proxy is named by the class it stands for.
    const OdDbObjectPtr object = whole->getObjectIdByHandle(handle).openObjectOrThrow();
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    const OdString className = (original ? original : object->getRxClass())->name();
    const int wholeCount = modelSpaceCount(whole.get());

    const std::string text = damagedDxf(row.file, row.handle, [&](std::vector<std::string>& r) {
      for (std::size_t i = 0; i + 1 < r.size(); i += 2)
        if (r[i] == row.code) {
          r[i] = row.badCode;
          return;
        }
      ADD_FAILURE() << "no group " << row.code;
    });
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_NO_THROW(database = loadDxf(scope.host(), text));
    EXPECT_TRUE(database->getObjectIdByHandle(handle).openObjectOrNull().isNull());
    EXPECT_EQ(modelSpaceCount(database.get()), wholeCount - (className == u"AcDbHatch" ? 1 : 0));
    bool named = false;
    for (const OdString& warning : scope.host().m_texts)
      named =
          named || (warning.findSubstring(OdString(OdAnsiString(row.handle)).wideChars()) >= 0 &&
                    warning.findSubstring(row.line) >= 0 &&
                    warning.findSubstring(className.wideChars()) >= 0);
    EXPECT_TRUE(named) << scope.host().m_texts.size();
  }
}

// A material whose extension dictionary handle names nothing: the dictionary it held and the
// dictionary's entries belong to no object the save writes. The save names each of them as not
// saved; whatever else the written file lacks is named too.
TEST(DxfDamagedRecords, ObjectsAHandleThatNamesNothingCutOffAreNamedByTheSave) {
  DxfEngineScope scope;
  const std::string text =
      damagedDxf("libredwg/2004/Surface.dxf", "35A", [](std::vector<std::string>& r) {
        for (std::size_t i = 0; i + 1 < r.size(); i += 2)
          if (r[i] == "360") {
            r[i + 1] = "7FFFFFFF";
            return;
          }
        ADD_FAILURE() << "no group 360";
      });
  scope.host().m_texts.clear();
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  const std::string saved = checkedDxf(database.get(), OdDb::kAC1018);
  const OdDbDatabasePtr back = loadDxf(scope.host(), saved);
  // The dictionary 35B and its entries.
  for (const char* handle : {"35B", "5F5", "35C", "35F", "35E", "35D", "360", "362"}) {
    SCOPED_TRACE(handle);
    const OdDbHandle value = OdDbHandle::parseHexNarrow(handle);
    ASSERT_FALSE(database->getObjectIdByHandle(value).openObjectOrNull().isNull());
    EXPECT_TRUE(back->getObjectIdByHandle(value).openObjectOrNull().isNull());
    EXPECT_TRUE(oddbNotSavedReport(database).contains(OdUInt64(value)));
  }
  // Every object the read holds and the written file lacks is named.
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    if (id.isErased() || id.openObjectOrNull().isNull() ||
        !back->getObjectIdByHandle(id.getHandle()).openObjectOrNull().isNull())
      continue;
    EXPECT_TRUE(oddbNotSavedReport(database).contains(OdUInt64(id.getHandle())))
        << narrow(oddbFormatObjectId(id));
  }
}

TEST(DxfDamagedRecords, OutOfRangeHatchKindsAndHugeDimensionOverridesAreRepairedOnLoad) {
  DxfEngineScope scope;
  // Hatch style 99: normal (0); pattern type 99: predefined (1).
  for (const char* code : {" 75", " 76"}) {
    SCOPED_TRACE(code);
    const std::string text =
        damagedTs1("24E", [code](std::vector<std::string>& r) { setFirst(r, code, "    99"); });
    scope.host().m_texts.clear();
    const OdDbDatabasePtr database = loadDxf(scope.host(), text);
    const OdDbHatchPtr hatch =
        OdDbHatch::cast(database->getObjectIdByHandle(OdDbHandle(0x24E)).openObjectOrThrow().get());
    ASSERT_FALSE(hatch.isNull());
    if (std::string(code) == " 75") {
      EXPECT_EQ(OdDbHatchImpl::getImpl(hatch.get())->m_hatchStyle, 0);
      EXPECT_TRUE(anyHolds(scope.host().m_texts, u"HatchStyle 99"));
    } else {
      EXPECT_EQ(hatch->patternType(), 1);
      EXPECT_TRUE(anyHolds(scope.host().m_texts, u"PatternType 99"));
    }
  }

  // DIMSCALE 1e300 and DIMASZ -1e300 as overrides of the aligned dimension 18C: the defaults
  // (1 and 0.18) instead, each reported.
  const std::string text = damagedTs1("18C", [](std::vector<std::string>& r) {
    const std::vector<std::string> overrides = {
        "1001", "ACAD",  "1000", "DSTYLE", "1002", "{",      "1070", "    40",
        "1040", "1e300", "1070", "    41", "1040", "-1e300", "1002", "}"};
    r.insert(r.end(), overrides.begin(), overrides.end());
  });
  scope.host().m_texts.clear();
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  const OdDbDimensionPtr dimension = OdDbDimension::cast(
      database->getObjectIdByHandle(OdDbHandle(0x18C)).openObjectOrThrow().get());
  ASSERT_FALSE(dimension.isNull());
  EXPECT_EQ(dimension->dimscale(), 1.0);
  EXPECT_EQ(dimension->dimasz(), 0.18);
  EXPECT_TRUE(anyHolds(scope.host().m_texts, u"group code 40"));
  EXPECT_TRUE(anyHolds(scope.host().m_texts, u"group code 41"));
}

// Counts of 1000 × 1000 with no cell: nothing is sized by them (the load's peak memory is the
// benchmark DxfLoad/TableCountsWithoutCells); the table keeps the cells it carries, none, and the
// warning says what the counts claimed.
TEST(DxfDamagedRecords, ATableClaimingCellsItDoesNotCarryKeepsTheCellsItCarries) {
  DxfEngineScope scope;
  const std::string text = damagedTs1("236", [](std::vector<std::string>& r) {
    std::vector<std::string> kept;
    bool table = false;
    for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
      if (r[i] == "100")
        table = r[i + 1] == "AcDbTable";
      if (table && r[i] == "171")
        break;
      kept.push_back(r[i]);
      kept.push_back(table && (r[i] == " 91" || r[i] == " 92") ? "1000" : r[i + 1]);
    }
    r = kept;
  });
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  ASSERT_NO_THROW(database = loadDxf(scope.host(), text));
  const OdDbTablePtr table =
      OdDbTable::cast(database->getObjectIdByHandle(OdDbHandle(0x236)).openObjectOrThrow().get());
  ASSERT_FALSE(table.isNull());
  // None carried; the content keeps its least size of one cell.
  EXPECT_LE(table->numRows(), 1);
  EXPECT_LE(table->numColumns(), 1);
  EXPECT_TRUE(anyHolds(scope.host().m_texts, u"Rows x Columns 1000 x 1000"));
}

} // namespace
