// Dimension styles of corpus drawings: read, their arrowheads bound, audited, and written back as
// DXF and as DWG of older releases; and the standard arrowheads of a new drawing in DXF.

#include "fileio/dxf/tests/DxfTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/testsupport/OdTestDimVars.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

// The groups of DXF text (code line, value line; CR LF or LF).
Groups parseGroups(const std::string& text) {
  // Each group takes two lines, so a last code line with no value line after it is dropped. The
  // value keeps its leading spaces, which lets the tests compare the padded text of integers as
  // well: a flag of zero stays "     0", not "0".
  Groups groups;
  std::istringstream lines(text);
  std::string codeLine;
  std::string valueLine;
  while (std::getline(lines, codeLine) && std::getline(lines, valueLine)) {
    // Only the value needs the CR cut off: atoi skips the blanks before a code and stops at the
    // first character that is not a digit, so "  0\r" already gives 0.
    if (!valueLine.empty() && valueLine.back() == '\r')
      valueLine.pop_back();
    groups.emplace_back(std::atoi(codeLine.c_str()), valueLine);
  }
  return groups;
}

// The records whose 0 group is the type, each up to the next 0 group, in file order.
std::vector<Groups> recordsOf(const Groups& groups, const std::string& type) {
  std::vector<Groups> records;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != Group(0, type))
      continue;
    Groups record{groups[i]};
    for (++i; i < groups.size() && groups[i].first != 0; ++i)
      record.push_back(groups[i]);
    // The inner loop stops on the next 0 group, and the outer ++i would step over it. With a
    // record at 10 and the next 0 group at 25, i goes 25, 24, then 25 again, so two records of the
    // type in a row are both found. The inner loop has already raised i by at least one, so this
    // cannot wrap below zero.
    --i;
    records.push_back(record);
  }
  return records;
}

// The DIMSTYLE records of the TABLES section (not the table's own head).
std::vector<Groups> dimStyleRecords(const Groups& groups) {
  std::vector<Groups> records;
  for (const Groups& record : recordsOf(groups, "DIMSTYLE")) {
    // The head is told by its subclass marker. A record without any 100 group, as R12 DXF has
    // them, passes as a style.
    if (std::find(record.begin(), record.end(), Group(100, "AcDbDimStyleTable")) == record.end())
      records.push_back(record);
  }
  return records;
}

// The first group of the code wins. A missing group and an empty value both give an empty string,
// so callers cannot tell the two apart.
std::string valueOf(const Groups& record, int code) {
  for (const Group& group : record) {
    if (group.first == code)
      return group.second;
  }
  return std::string();
}

// The blocks of the BLOCKS section by name: every record from BLOCK through ENDBLK.
std::map<std::string, std::vector<Groups>> blocksOf(const Groups& groups) {
  std::map<std::string, std::vector<Groups>> blocks;
  std::vector<Groups>* current = nullptr;
  std::vector<Groups> records;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0)
      continue;
    Groups record{groups[i]};
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
      record.push_back(groups[j]);
    // The pointer aims into the map's value. It stays good while other names are added, because
    // std::map does not move its elements. A second BLOCK of the same name would append to the
    // first one's records.
    if (groups[i].second == "BLOCK")
      current = &blocks[valueOf(record, 2)];
    // The order of the three steps matters: BLOCK sets the target before this line and ENDBLK
    // clears it after, so both ends are kept with the block. Records outside a block find a null
    // target and are left out.
    if (current)
      current->push_back(record);
    if (groups[i].second == "ENDBLK")
      current = nullptr;
  }
  return blocks;
}

// Which of DIMBLK, DIMBLK1, DIMBLK2 a style record names, by its name: by handle (342 to 344)
// or by a name that is not the default arrowhead's (5 to 7).
std::map<std::string, std::set<int>> namedArrows(const Groups& groups) {
  std::map<std::string, std::set<int>> named;
  for (const Groups& record : dimStyleRecords(groups)) {
    // Indexing makes the entry even when the style names no arrowhead, so a style of the file with
    // only default arrowheads is present with an empty set.
    std::set<int>& codes = named[valueOf(record, 2)];
    for (const Group& group : record) {
      if (group.first >= 342 && group.first <= 344)
        codes.insert(group.first);
      // Adding 337 maps names onto the handle codes, 5 to 342, 6 to 343 and 7 to 344, so both
      // forms of DXF give the same set. Group 5 can be read as DIMBLK because a DIMSTYLE record
      // files its own handle under 105.
      if (group.first >= 5 && group.first <= 7 && !group.second.empty() && group.second != ".")
        codes.insert(group.first + 337);
    }
  }
  return named;
}

// The reference points into the style's implementation object and owns nothing, so it is good only
// while that object stays in memory.
OdDimensionInfo& blockOf(const OdDbDimStyleTableRecord* style) {
  return OdDbDimStyleTableRecordImpl::getImpl(style)->m_dimInfo;
}

// The dimension styles of a drawing by name.
std::map<std::string, OdDbObjectId> stylesOf(OdDbDatabase* database) {
  std::map<std::string, OdDbObjectId> styles;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    styles[narrow(oddbSymbolRecordName(it->getRecordId()))] = it->getRecordId();
  return styles;
}

OdDbDimStyleTableRecordPtr openStyle(const OdDbObjectId& id) {
  return OdDbDimStyleTableRecord::cast(id.openObjectOrThrow(OdDb::kForRead));
}

std::string written(OdDbDatabase* database, OdDb::SaveType type, OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  try {
    database->writeDrawing(stream, type, version);
  } catch (const OdError& error) {
    // ADD_FAILURE records the release and the error text but does not stop the test. The rethrow
    // does, so no caller goes on to parse a half-written stream.
    ADD_FAILURE() << "saving as " << version << ": " << narrow(error.description());
    throw;
  }
  return streamText(stream.get());
}

const char* const kSample2004 = "acadsharp/sample_AC1018_ascii.dxf";

TEST(DimStyleCorpus, StylesBindTheirArrowheadsAndAuditClean) {
  DxfEngineScope scope;
  struct Row {
    const char* file;
    const char* namesFrom; // the DXF form of the same drawing
  };
  // parseGroups reads text only, so the expected arrowheads of a DWG come from the DXF of the same
  // drawing. The DXF rows are checked against their own text.
  for (const Row& row : {Row{kSample2004, kSample2004},
                         Row{"libredwg/example_2000.dxf", "libredwg/example_2000.dxf"},
                         Row{"libredwg/example_r12.dxf", "libredwg/example_r12.dxf"},
                         Row{"acadsharp/sample_AC1014.dwg", kSample2004},
                         Row{"acadsharp/sample_AC1015.dwg", kSample2004}}) {
    SCOPED_TRACE(row.file);
    const std::map<std::string, std::set<int>> named =
        namedArrows(parseGroups(readText(corpusPath(row.namesFrom))));
    OdDbDatabasePtr database;
    ASSERT_EQ(
        errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(row.file)); }),
        eOk);
    const std::map<std::string, OdDbObjectId> styles = stylesOf(database);
    EXPECT_FALSE(styles.empty());
    for (const auto& [name, id] : styles) {
      SCOPED_TRACE(name);
      const OdDbDimStyleTableRecordPtr style = openStyle(id);
      // A style that the DXF does not list by exactly this name skips the arrowhead check, but is
      // still audited below.
      if (const auto it = named.find(name); it != named.end()) {
        for (int code : it->second) {
          // namedArrows yields no codes but 342 to 344, so the last branch stands for 344.
          const OdDbObjectId arrow = code == 342   ? blockOf(style).m_DIMBLK
                                     : code == 343 ? blockOf(style).m_DIMBLK1
                                                   : blockOf(style).m_DIMBLK2;
          EXPECT_FALSE(arrow.isNull()) << "arrowhead " << code;
        }
      }
      // A new audit object for each style keeps the error count from carrying over, so a failure
      // is reported under the style that caused it.
      RecordingAuditInfo audit;
      style->audit(&audit);
      EXPECT_EQ(audit.errorsFound(), 0);
      for (const RecordingAuditInfo::Report& report : audit.m_reports)
        ADD_FAILURE() << narrow(report.what) << " " << narrow(report.validation);
    }
  }
}

TEST(DimStyleCorpus, Release2004DxfWritesItsStylesAndArrowheadsBack) {
  DxfEngineScope scope;
  const std::string input = readText(corpusPath(kSample2004));
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(kSample2004));
  // The linetypes the file gives in extended data are the styles' variables once loaded.
  int withLinetypes = 0;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(it->getRecord());
    SCOPED_TRACE(odTestPrintable(style->getName()));
    for (const OdChar* application : {u"ACAD_DSTYLE_DIM_LINETYPE", u"ACAD_DSTYLE_DIM_EXT1_LINETYPE",
                                      u"ACAD_DSTYLE_DIM_EXT2_LINETYPE"})
      EXPECT_TRUE(style->getXData(OdString(application)).isNull());
    if (!style->dimltype().isNull() && !style->dimltex1().isNull() && !style->dimltex2().isNull())
      ++withLinetypes;
  }
  // At least one style must have all three linetypes. Without this, a load that simply lost the
  // extended data would pass the checks in the loop.
  EXPECT_GT(withLinetypes, 0);
  const std::string output = written(database, OdDb::kDxf, OdDb::kAC1018b);
  const Groups in = parseGroups(input);
  const Groups out = parseGroups(output);

  const std::vector<Groups> inStyles = dimStyleRecords(in);
  const std::vector<Groups> outStyles = dimStyleRecords(out);
  ASSERT_EQ(outStyles.size(), inStyles.size());
  for (std::size_t i = 0; i < inStyles.size(); ++i) {
    SCOPED_TRACE(valueOf(inStyles[i], 2));
    // The comparison is of text, group by group and in order: handles, number formatting and
    // padding must all match, not just the values.
    EXPECT_EQ(outStyles[i], inStyles[i]);
  }
  // "Standard" has nothing of its own but its text style.
  const Groups& standard = inStyles[0];
  // These checks look at the input. The equality tested above carries them over to the written
  // record.
  ASSERT_EQ(valueOf(standard, 2), "Standard");
  EXPECT_EQ(standard.back().first, 340);
  EXPECT_EQ(standard[standard.size() - 2], Group(70, "     0"));

  const auto inBlocks = blocksOf(in);
  const auto outBlocks = blocksOf(out);
  int arrowheads = 0;
  for (const auto& [name, records] : inBlocks) {
    if (oddbStandardArrowBlockName(OdString(OdAnsiString(name.c_str()))).isEmpty() ||
        name[0] != '_')
      continue;
    SCOPED_TRACE(name);
    ++arrowheads;
    ASSERT_EQ(outBlocks.count(name), 1u);
    // Entity by entity (the block begin's own groups are the block record's business).
    const std::vector<Groups>& outRecords = outBlocks.at(name);
    ASSERT_EQ(outRecords.size(), records.size());
    // Starting at 1 skips the BLOCK record. The last record is ENDBLK, which blocksOf keeps, so it
    // is compared too.
    for (std::size_t i = 1; i < records.size(); ++i)
      EXPECT_EQ(outRecords[i], records[i]);
  }
  // The exact count keeps the loop from passing because its name filter matched nothing.
  EXPECT_EQ(arrowheads, 3);
}

TEST(DimStyleCorpus, DwgOfOlderReleasesKeepsTheVariables) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(kSample2004));
  const std::map<std::string, OdDbObjectId> styles = stylesOf(source);
  // What R14 files have no place for (DIMAZIN, DIMALTRND, DIMADEC, DIMDSEP, DIMLDRBLK, DIMLWD,
  // DIMLWE) travels in the style's round-trip entry.
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b}) {
    SCOPED_TRACE(version);
    const std::string bytes = written(source, OdDb::kDwg, version);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(bytes));
    const std::map<std::string, OdDbObjectId> backStyles = stylesOf(back);
    for (const auto& [name, id] : styles) {
      SCOPED_TRACE(name);
      ASSERT_EQ(backStyles.count(name), 1u);
      // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
      // entries that differ.
      const std::vector<int> differing =
          odTestDifferingDimVars(blockOf(openStyle(id)), blockOf(openStyle(backStyles.at(name))));
      EXPECT_EQ(differing, std::vector<int>());
    }
  }

  // R12: the variables of that release, and the arrowheads by name.
  const std::vector<int> r12Codes = {3,   4,   40,  41,  42,  43,  44,  45,  46,  47,  48,  140,
                                     141, 142, 143, 144, 145, 146, 147, 71,  72,  73,  74,  75,
                                     76,  77,  78,  170, 171, 172, 173, 174, 175, 176, 177, 178};
  // The drawing's R2000 form: the R12 writer needs the VX table, which later releases lack.
  const OdDbDatabasePtr sourceDwg =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1015.dwg"));
  const OdDbDatabasePtr r12 =
      scope.host().readDrawingStream(memoryStream(written(sourceDwg, OdDb::kDwg, OdDb::kAC1009)));
  int compared = 0;
  for (const auto& [name, id] : stylesOf(sourceDwg)) {
    SCOPED_TRACE(name);
    const OdDbObjectId backId =
        oddbSymbolTableGetAt(r12->getDimStyleTableId(), OdString(OdAnsiString(name.c_str())));
    if (backId.isNull())
      continue; // a name R12 cannot hold
    ++compared;
    const OdDimensionInfo& before = blockOf(openStyle(id));
    const OdDimensionInfo& after = blockOf(openStyle(backId));
    for (int code : r12Codes) {
      SCOPED_TRACE(code);
      EXPECT_TRUE(before.getByDxfCode(code)->isEqualTo(after.getByDxfCode(code).get()));
    }
    // Object ids belong to their own database, so ids from the two drawings cannot be compared
    // directly. The arrowheads are matched by block name instead, without regard to case.
    for (OdDbObjectId OdDimensionInfo::*arrow :
         {&OdDimensionInfo::m_DIMBLK, &OdDimensionInfo::m_DIMBLK1, &OdDimensionInfo::m_DIMBLK2}) {
      OdString expected = oddbArrowBlockDxfName(before.*arrow);
      OdString found = oddbArrowBlockDxfName(after.*arrow);
      EXPECT_EQ(narrow(found.convertToUpper()), narrow(expected.convertToUpper()));
    }
  }
  // Styles not found in the R12 drawing are skipped above, so this floor keeps the test from
  // passing with little or nothing compared.
  EXPECT_GE(compared, 5);
}

TEST(DimStyleCorpus, StandardArrowheadsOfANewDrawingInDxf) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const char* const names[] = {"None",        "Closed",     "Dot",      "ClosedBlank", "Oblique",
                               "ArchTick",    "Open",       "Origin",   "Origin2",     "Open90",
                               "Open30",      "DotBlank",   "DotSmall", "BoxFilled",   "BoxBlank",
                               "DatumFilled", "DatumBlank", "Integral", "Small"};
  for (const char* name : names)
    ASSERT_FALSE(oddbFindOrCreateArrowBlock(OdString(OdAnsiString(name)), database).isNull());
  const auto blockCount = [&] {
    std::size_t count = 0;
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      ++count;
    return count;
  };
  const std::size_t made = blockCount();
  for (const char* name : names)
    oddbFindOrCreateArrowBlock(OdString(OdAnsiString(name)), database);
  // The second round of calls must find the blocks of the first. The count includes the drawing's
  // other blocks, so only its staying the same means anything.
  EXPECT_EQ(blockCount(), made);
  const auto blocks = blocksOf(parseGroups(written(database, OdDb::kDxf, OdDb::kAC1018b)));

  // The entities of a block as "TYPE" followed by the numbers of their coordinate, size and
  // angle groups, in file order.
  const auto numbers = [&](const char* name) {
    std::vector<std::string> entities;
    // A block missing from the file gives an empty list, which then fails against the expected
    // lines.
    const auto it = blocks.find(std::string("_") + name);
    if (it == blocks.end())
      return entities;
    for (const Groups& record : it->second) {
      if (record[0].second == "BLOCK" || record[0].second == "ENDBLK")
        continue;
      std::string line = record[0].second;
      for (const Group& group : record) {
        const int code = group.first;
        // Handles, owners, layers and subclass markers are left out, so the expected lines do not
        // depend on how the drawing numbers its objects.
        if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) ||
            (code >= 30 && code <= 33) || code == 40 || code == 42 || code == 43 || code == 50 ||
            code == 51 || code == 70 || code == 62 || code == 6 || code == 370) {
          // Integers are padded in the file: "     0" under 62 becomes "62=0". A value of blanks
          // alone becomes empty, since substr must not be given npos.
          const std::size_t first = group.second.find_first_not_of(' ');
          line += ' ' + std::to_string(code) + '=' +
                  (first == std::string::npos ? std::string() : group.second.substr(first));
        }
      }
      entities.push_back(line);
    }
    return entities;
  };
  using Lines = std::vector<std::string>;
  // Colour 0 and lineweight -2 both mean ByBlock in DXF, so the arrowhead takes its looks from the
  // reference that inserts it.
  const std::string byBlock = " 6=ByBlock 62=0";
  const std::string line = "LINE" + byBlock + " 370=-2 ";
  // The piece of dimension line from the edge of a symbol of half-size 0.5 out to x = -1.
  const std::string tail = line + "10=-0.5 20=0.0 30=0.0 11=-1.0 21=0.0 31=0.0";
  EXPECT_EQ(numbers("Closed"),
            (Lines{line + "10=-1.0 20=0.166667 30=0.0 11=0.0 21=0.0 31=0.0",
                   line + "10=0.0 20=0.0 30=0.0 11=-1.0 21=-0.166667 31=0.0",
                   line + "10=-1.0 20=0.166667 30=0.0 11=-1.0 21=-0.166667 31=0.0",
                   line + "10=0.0 20=0.0 30=0.0 11=-1.0 21=0.0 31=0.0"}));
  // Two half-circle arcs (bulge 1) make a circle of radius 0.25. With a width of 0.5 it covers
  // radii 0 to 0.5, a filled disc that meets the tail at -0.5.
  EXPECT_EQ(numbers("Dot"), (Lines{"LWPOLYLINE" + byBlock +
                                       " 70=1 43=0.5 10=-0.25 20=0.0 42=1.0 10=0.25 20=0.0 42=1.0",
                                   tail}));
  EXPECT_EQ(numbers("ArchTick"),
            (Lines{"LWPOLYLINE" + byBlock + " 70=0 43=0.15 10=-0.5 20=-0.5 10=0.5 20=0.5"}));
  // SOLID takes its corners crosswise, the third below the first and the fourth below the second.
  // In order around the square they would draw a bow tie.
  EXPECT_EQ(numbers("BoxFilled"),
            (Lines{"SOLID" + byBlock +
                       " 10=-0.5 20=0.5 30=0.0 11=0.5 21=0.5 31=0.0 12=-0.5 22=-0.5 32=0.0 13=0.5 "
                       "23=-0.5 33=0.0",
                   tail}));
  // The fourth corner repeats the third, which makes the SOLID a triangle. 0.57735 is 1/√3, so
  // with a height of 1 all sides are about 1.1547.
  EXPECT_EQ(numbers("DatumFilled"),
            (Lines{"SOLID" + byBlock +
                   " 10=0.0 20=0.57735 30=0.0 11=-1.0 21=0.0 31=0.0 12=0.0 22=-0.57735 32=0.0 "
                   "13=0.0 23=-0.57735 33=0.0"}));
  EXPECT_EQ(numbers("Origin2"),
            (Lines{"CIRCLE" + byBlock + " 370=-2 10=0.0 20=0.0 30=0.0 40=0.5",
                   "CIRCLE" + byBlock + " 370=-2 10=0.0 20=0.0 30=0.0 40=0.25", tail}));
  // The arcs' angles go to the file in degrees: 102, 168, 282 and 348.
  EXPECT_EQ(numbers("Integral"),
            (Lines{"ARC" + byBlock +
                       " 370=-2 10=0.444888 20=-0.091335 30=0.0 40=0.45416667 50=102.0 51=168.0",
                   "ARC" + byBlock +
                       " 370=-2 10=-0.444888 20=0.091335 30=0.0 40=0.45416667 "
                       "50=281.9999999999999 51=348.0"}));
}

} // namespace
