// The HEADER section the DXF writer writes: the variables of each release (the table's rows,
// expanded here, against the names written) and the values that are taken or derived on the way.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

namespace {

using namespace dxf_test;

struct HeaderRow {
  std::string name;
  int first;
  int last;
};

// The rows of the table, as the writer expands them.
const std::vector<HeaderRow>& headerRows() {
  static const std::vector<HeaderRow> rows = {
#define OD_DXF_OUT(name, group, first, last, kind) {"$" #name, first, last},
#define OD_DXF_OUT_AS(name, getter, group, first, last, kind) {"$" #name, first, last},
#define OD_DXF_OUT_CALL(name, first, last, handler) {"$" #name, first, last},
#define OD_DXF_OUT_IF(name, first, last, condition, handler) {"$" #name, first, last},
#define OD_DXF_OUT_SELF(name, first, last, handler) {"$" #name, first, last},
#include "fileio/dxf/OdDxfHeaderOut.def"
  };
  return rows;
}

std::vector<std::string> writtenNames(const std::string& text) {
  return valuesOf(sectionGroups(parseGroups(text), "HEADER"), 9);
}

// A drawing whose header writes every conditional row: summary texts and a custom property (and
// one without key), BLIPMODE on, plot styles by name, a material and visual styles.
OdDbDatabasePtr drawingWithEveryRow(DxfEngineScope& scope) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbDatabaseSummaryInfoPtr summary = oddbGetSummaryInfo(database.get());
  summary->setTitle(u"Title");
  summary->setSubject(u"Subject");
  summary->setAuthor(u"Author");
  summary->setKeywords(u"Keywords");
  summary->setComments(u"Comments");
  summary->setLastSavedBy(u"Saver");
  summary->setRevisionNumber(u"7");
  summary->appendCustom(u"", u"dropped");
  summary->appendCustom(u"Key", u"");
  oddbPutSummaryInfo(summary.get());
  scope.host().setBLIPMODE(true);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_header.m_CEPSNTYPE = 3;
  const OdDbObjectId any = database->getLayerZeroId();
  impl->m_header.m_CMATERIAL = any;
  impl->m_header.m_INTERFEREOBJVS = any;
  impl->m_header.m_INTERFEREVPVS = any;
  impl->m_header.m_DRAGVS = any;
  return database;
}

TEST(DxfHeaderWriter, EveryReleaseWritesTheRowsOfTheTable) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = drawingWithEveryRow(scope);
  EXPECT_EQ(headerRows().size(), 274u);
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1009, OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021,
        OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(version);
    std::vector<std::string> expected;
    for (const HeaderRow& row : headerRows()) {
      if (version < row.first || version > row.last)
        continue;
      if (row.name == "$CUSTOMPROPERTYTAG") {
        expected.push_back("$CUSTOMPROPERTYTAG");
        expected.push_back("$CUSTOMPROPERTY");
      } else {
        expected.push_back(row.name);
      }
    }
    EXPECT_EQ(writtenNames(checkedDxf(database.get(), version)), expected);
  }
  scope.host().setBLIPMODE(false);
}

// Rows that leave themselves out: summary texts when empty, BLIPMODE off, plot styles by layer,
// null ids. A new drawing has a current material ("ByLayer"), whose row is written.
TEST(DxfHeaderWriter, ConditionalRowsLeftOut) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const std::vector<std::string> names = writtenNames(checkedDxf(database.get(), OdDb::kAC1027));
  for (const char* name :
       {"$TITLE", "$AUTHOR", "$CUSTOMPROPERTYTAG", "$CEPSNID", "$INTERFEREOBJVS", "$DRAGVS"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  EXPECT_EQ(std::count(names.begin(), names.end(), "$CMATERIAL"), 1);
  // References of erased objects are left out as null ones are (the filer writes them as 0).
  const OdDbXrecordPtr erased = OdDbXrecord::createObject();
  const OdDbObjectId erasedId = database->addObject(erased);
  erased->erase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_header.m_CMATERIAL = erasedId;
  impl->m_header.m_DRAGVS = erasedId;
  const std::vector<std::string> erasedNames =
      writtenNames(checkedDxf(database.get(), OdDb::kAC1027));
  for (const char* name : {"$CMATERIAL", "$DRAGVS"})
    EXPECT_EQ(std::count(erasedNames.begin(), erasedNames.end(), name), 0) << name;
  const std::vector<std::string> r14 = writtenNames(checkedDxf(database.get(), OdDb::kAC1014));
  EXPECT_EQ(std::count(r14.begin(), r14.end(), "$BLIPMODE"), 0);
  EXPECT_EQ(std::count(r14.begin(), r14.end(), "$DRAGMODE"), 1);
}

// Values as written: release names and maintenance, the code page's case, derived dimension
// values, arrow names, XCLIPFRAME's two forms, BYLAYER's case, dates and the UCS precision.
TEST(DxfHeaderWriter, ValuesAsTheRowsWriteThem) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  database->setDIMLUNIT(4);
  database->setDIMFRAC(2);
  database->setDIMATFIT(3);
  database->setDIMTMOVE(1);
  database->setSPLINESEGS(-8);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_header.m_XCLIPFRAME = 2;
  impl->m_header.m_TDUCREATE = OdJulianDateTime();
  impl->m_header.m_TDUCREATE.setJulianDate(2451545, 43200000);
  {
    // An arrow block whose name starts with an underscore.
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr arrow = OdDbBlockTableRecord::createObject();
    arrow->setName(u"_ArchTick");
    database->setDIMBLK(blocks->add(arrow));
  }
  struct Case {
    OdDb::DwgVersion version;
    const char* name;
    DxfGroups value;
  };
  const Case cases[] = {
      {OdDb::kAC1009, "$ACADVER", {{1, "AC1009"}}},
      {OdDb::kAC1014, "$ACADMAINTVER", {{70, "     9"}}},
      {OdDb::kAC1027, "$ACADMAINTVER", {{70, "     8"}}},
      {OdDb::kAC1012, "$DWGCODEPAGE", {{3, "ansi_936"}}},
      {OdDb::kAC1014, "$DWGCODEPAGE", {{3, "ANSI_936"}}},
      {OdDb::kAC1014, "$DIMUNIT", {{70, "     6"}}},
      {OdDb::kAC1014, "$DIMFIT", {{70, "     4"}}},
      {OdDb::kAC1014, "$HANDLING", {{70, "     1"}}},
      {OdDb::kAC1015, "$DIMBLK", {{1, "ArchTick"}}},
      {OdDb::kAC1015, "$DIMBLK1", {{1, ""}}},
      {OdDb::kAC1018b, "$XCLIPFRAME", {{290, "     0"}}},
      {OdDb::kAC1024, "$XCLIPFRAME", {{280, "     2"}}},
      {OdDb::kAC1014, "$CELTYPE", {{6, "BYLAYER"}}},
      {OdDb::kAC1015, "$CELTYPE", {{6, "ByLayer"}}},
      {OdDb::kAC1015, "$SPLINESEGS", {{70, "    -8"}}},
      {OdDb::kAC1015, "$TDUCREATE", {{40, "2451545.5"}}},
      {OdDb::kAC1015, "$UCSXDIR", {{10, "1.0"}, {20, "0.0"}, {30, "0.0"}}},
      {OdDb::kAC1009, "$INSBASE", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
      {OdDb::kAC1015, "$DIMSTYLE", {{2, "Standard"}}},
      {OdDb::kAC1015, "$CLAYER", {{8, "0"}}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    SCOPED_TRACE(entry.version);
    const DxfGroups header =
        sectionGroups(parseGroups(checkedDxf(database.get(), entry.version)), "HEADER");
    EXPECT_EQ(headerValue(header, entry.name), entry.value);
  }

  // A code page id beyond the table is refused; the drawing keeps its own.
  impl->m_header.m_DWGCODEPAGE = 46;
  EXPECT_EQ(errorCodeOf([&] { savedDxf(database.get(), OdDb::kAC1015); }), eInvalidInput);
}

} // namespace
