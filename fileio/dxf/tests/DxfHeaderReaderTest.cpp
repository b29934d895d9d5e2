// The HEADER section of DXF files: names and how each variable is applied, values a setter
// refuses, and the names resolved once the tables are read.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "runtime/values/OdJulianDateTime.h"

namespace {

using namespace dxf_test;

// Layers "0", "L1" and "L2" after the linetypes.
DxfGroups layerTables() {
  // A copy of the shared tables, to be extended. It relies on the layer table being the last one
  // in kTables, so that the final group is its ENDTAB; a table added after it would receive the
  // new layers instead.
  DxfGroups tables = kTables;
  tables.pop_back(); // ENDTAB of the layers
  // The handles are hexadecimal, must be unused in kTables and must stay below the $HANDSEED of
  // 400 that load writes.
  for (const auto& [handle, name] : {std::pair{"11", "L1"}, std::pair{"12", "L2"}}) {
    tables.insert(tables.end(), {{0, "LAYER"},
                                 {5, handle},
                                 {100, "AcDbSymbolTableRecord"},
                                 {100, "AcDbLayerTableRecord"},
                                 {2, name},
                                 {70, "0"},
                                 {62, "1"},
                                 {6, "Continuous"}});
  }
  // Closes the layer table again, now behind the two added records.
  tables.push_back({0, "ENDTAB"});
  return tables;
}

// Each test gets a fresh fixture and describes its drawing by header groups alone: load wraps them
// in a complete DXF text, reads it and returns the database. Warnings collect in the host's
// m_texts, while a test that passes an audit looks at that audit's reports instead.
class DxfHeaderReader : public ::testing::Test {
protected:
  // A drawing of the header groups, its tables and the sections given.
  OdDbDatabasePtr load(const DxfGroups& header, const std::string& release = "AC1015",
                       const DxfGroups& sections = {}, OdAuditInfo* audit = nullptr) {
    // Cleared on every call, so m_texts tells only of the latest load; a test must check it before
    // loading again.
    scope.host().m_texts.clear();
    // The handle seed comes first and lies above the handles these tests write, such as 11, 12 and
    // 29.
    const DxfGroups all = concat({{{9, "$HANDSEED"}, {5, "400"}}, header});
    // The extra sections follow the tables, so a test may pass a second TABLES section, as the
    // viewport tests do.
    return loadDxf(scope.host(),
                   dxfFile(release, all, concat({dxfSection("TABLES", layerTables()), sections})),
                   audit);
  }
  OdString currentLayer(OdDbDatabase* database) {
    // Needs a current layer that opens. That holds even for an unknown layer name, because the
    // reader then falls back to the table's first layer.
    return OdDbSymbolTableRecord::cast(database->getCLAYER().openObjectOrNull().get())->getName();
  }

  // As a member it outlives the database pointers local to a test body, which are released before
  // the fixture is destroyed.
  DxfEngineScope scope;
};

TEST_F(DxfHeaderReader, NamesAreMatchedWithoutCaseAndTrailingBlanks) {
  // The fallback would be layer "0", so getting "L1" proves that the lower-case name was matched.
  EXPECT_EQ(currentLayer(load({{9, "$clayer"}, {8, "L1"}})), OdString(u"L1"));
  EXPECT_EQ(currentLayer(load({{9, "$CLAYER  "}, {8, "L2"}})), OdString(u"L2"));
  // Speaks for the load with trailing blanks only, since that call cleared the texts of the one
  // before.
  EXPECT_TRUE(scope.host().m_texts.empty());
  // A leading blank or a missing dollar sign make a name unknown; the layer then is the first.
  for (const char* name : {" $CLAYER", "CLAYER"}) {
    SCOPED_TRACE(name);
    // Layer "L1" exists, so "0" shows that the variable was passed over, not that its value failed
    // to resolve.
    EXPECT_EQ(currentLayer(load({{9, name}, {8, "L1"}})), OdString(u"0"));
    ASSERT_EQ(scope.host().m_texts.size(), 1u);
    // The warning keeps the leading blank of the name, which shows why it did not match.
    EXPECT_EQ(scope.host().m_texts[0], OdString(u"Database header: Unknown System Variable ") +
                                           OdString(OdAnsiString(name)).convertToUpper());
  }
  // A name no layer has gives the table's first layer too.
  EXPECT_EQ(currentLayer(load({{9, "$CLAYER"}, {8, "Missing"}})), OdString(u"0"));
  // The release's name in lower case; its value must match exactly.
  EXPECT_EQ(loadDxf(scope.host(), dxfText({{0, "SECTION"},
                                           {2, "HEADER"},
                                           {9, "$acadver"},
                                           {1, "AC1015"},
                                           {0, "ENDSEC"},
                                           {0, "EOF"}}))
                ->originalFileVersion(),
            OdDb::kAC1015);
}

TEST_F(DxfHeaderReader, UnknownVariablesAreSkippedToTheNextName) {
  // The last variable, a point: its groups are passed over up to ENDSEC.
  const OdDbDatabasePtr database =
      load({{9, "$LTSCALE"}, {40, "3.0"}, {9, "$NO_SUCH_POINT"}, {10, "1"}, {20, "2"}, {30, "3"}});
  EXPECT_EQ(database->getLTSCALE(), 3.0);
  // One warning for the name; its three coordinate groups add none of their own.
  ASSERT_EQ(scope.host().m_texts.size(), 1u);

  RecordingAuditInfo audit;
  load({{9, "$NO_SUCH_NAME"}, {70, "1"}, {9, "$LTSCALE"}, {40, "3.0"}}, "AC1015", {}, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  // Only the first report is compared; how many may follow is left open.
  const RecordingAuditInfo::Report& report = audit.m_reports.front();
  // The audit receives in separate fields what a plain load joins into one text: the place, the
  // variable, the finding and the action.
  EXPECT_EQ(report.where, OdString(u"Database header"));
  EXPECT_EQ(report.what, OdString(u"Unknown System Variable $NO_SUCH_NAME"));
  EXPECT_EQ(report.validation, OdString(u"Invalid"));
  EXPECT_EQ(report.action, OdString(u"Ignored"));
}

TEST_F(DxfHeaderReader, RejectedValuesAreReportedOnceAndKeepThePrevious) {
  // Taken from a load that leaves the variable unset, so the test does not depend on the default's
  // number.
  const double precision = load({})->get3DDWFPREC();
  const OdDbDatabasePtr database =
      load({{9, "$3DDWFPREC"}, {40, "9.0"}, {9, "$LTSCALE"}, {40, "2.0"}});
  // 9.0 lies outside 1..6, so the setter refuses it and the earlier value stays; the $LTSCALE
  // behind it must still be applied.
  EXPECT_EQ(database->get3DDWFPREC(), precision);
  EXPECT_EQ(database->getLTSCALE(), 2.0);
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  // The plain warning says only "Invalid"; the permitted range appears in the audit's validation
  // text below.
  EXPECT_EQ(scope.host().m_texts[0],
            OdString(u"Database header: System Variable \"3DDWFPREC\" - Invalid"));

  RecordingAuditInfo audit;
  load({{9, "$3DDWFPREC"}, {40, "9.0"}}, "AC1015", {}, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  EXPECT_EQ(audit.m_reports.front().what, OdString(u"System Variable \"3DDWFPREC\""));
  EXPECT_EQ(audit.m_reports.front().validation, OdString(u"Not 1..6"));
  EXPECT_EQ(audit.m_reports.front().action, OdString(u"Ignored"));
}

TEST_F(DxfHeaderReader, ColoursAndConvertedValues) {
  struct Row {
    const char* color;
    int expected; // -1: the value stays
  };
  // Both ends of the range 0..256 are accepted, and their outer neighbours -1 and 257 are refused.
  const Row colors[] = {{"0", 0}, {"256", 256}, {"257", -1}, {"-1", -1}, {"5", 5}};
  const OdUInt16 initial = load({})->getCECOLOR().colorIndex();
  for (const Row& row : colors) {
    SCOPED_TRACE(row.color);
    const OdDbDatabasePtr database = load({{9, "$CECOLOR"}, {62, row.color}});
    EXPECT_EQ(database->getCECOLOR().colorIndex(),
              row.expected < 0 ? initial : OdUInt16(row.expected));
    // A refused colour gives exactly one warning, an accepted one none.
    EXPECT_EQ(scope.host().m_texts.size(), row.expected < 0 ? 1u : 0u);
  }
  RecordingAuditInfo audit;
  load({{9, "$CECOLOR"}, {62, "300"}}, "AC1015", {}, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  // This report keeps the dollar sign of the name, unlike the one for 3DDWFPREC.
  EXPECT_EQ(audit.m_reports.front().what, OdString(u"System Variable \"$CECOLOR\""));
  EXPECT_EQ(audit.m_reports.front().validation, OdString(u"Not 0..256"));
  // An interference colour out of range goes without a word.
  load({{9, "$INTERFERECOLOR"}, {62, "300"}});
  EXPECT_TRUE(scope.host().m_texts.empty());

  EXPECT_EQ(load({{9, "$MEASUREMENT"}, {70, "1"}})->getMEASUREMENT(), 1);
  // Compared with a drawing that does not set the variable, so a 0 is expected to leave the
  // default, whatever that is.
  EXPECT_EQ(load({{9, "$MEASUREMENT"}, {70, "0"}})->getMEASUREMENT(), load({})->getMEASUREMENT());

  // One old dimension variable sets two newer ones, and its name decides which two the expected
  // numbers stand for.
  struct Old {
    const char* name;
    const char* value;
    // DIMATFIT for a $DIMFIT row, DIMLUNIT for a $DIMUNIT row.
    OdInt16 first;
    // DIMTMOVE for a $DIMFIT row, DIMFRAC for a $DIMUNIT row.
    OdInt16 second;
  };
  // $DIMFIT 4 splits into DIMATFIT 3 and DIMTMOVE 1, while 9 gives 3 and 0. $DIMUNIT 6 becomes
  // DIMLUNIT 4 with DIMFRAC 2, and 0 becomes DIMLUNIT 2 with the same fraction.
  const Old olds[] = {{"$DIMFIT", "4", 3, 1},
                      {"$DIMFIT", "9", 3, 0},
                      {"$DIMUNIT", "6", 4, 2},
                      {"$DIMUNIT", "0", 2, 2}};
  for (const Old& old : olds) {
    SCOPED_TRACE(std::string(old.name) + " " + old.value);
    const OdDbDatabasePtr database = load({{9, old.name}, {70, old.value}});
    if (std::string(old.name) == "$DIMFIT") {
      EXPECT_EQ(database->getDIMATFIT(), old.first);
      EXPECT_EQ(database->getDIMTMOVE(), old.second);
    } else {
      EXPECT_EQ(database->getDIMLUNIT(), old.first);
      EXPECT_EQ(database->getDIMFRAC(), old.second);
    }
  }

  // A switch before release 29, a number from 29 on.
  EXPECT_EQ(load({{9, "$XCLIPFRAME"}, {290, "2"}}, "AC1024")->getXCLIPFRAME(), 2);
  // AC1015 is release 23, so the 2 collapses to 1, meaning on; AC1024 is 29, just at the limit,
  // and keeps the 2.
  EXPECT_EQ(load({{9, "$XCLIPFRAME"}, {290, "2"}}, "AC1015")->getXCLIPFRAME(), 1);
}

TEST_F(DxfHeaderReader, CodePagesDatesAndSummary) {
  EXPECT_EQ(load({{9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}})->getDWGCODEPAGE(), 30);
  // An unknown name keeps the code page the drawing had: the system's.
  EXPECT_EQ(load({{9, "$DWGCODEPAGE"}, {3, "no such page"}})->getDWGCODEPAGE(), 39);

  const OdDbDatabasePtr negative = load({{9, "$TDCREATE"}, {40, "-5.0"}});
  // A negative date is not stored: the field equals a default-constructed date.
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(negative)->m_header.m_TDUCREATE, OdJulianDateTime());
  // Local dates are made universal; of a pair the later one stays.
  OdJulianDateTime local;
  // The expected value goes through the same conversion as the reader's, so the test holds in
  // whatever time zone it runs.
  local.setJulianDouble(2460000.25);
  local.localToUniversal();
  EXPECT_EQ(
      OdDbDatabaseImpl::getImpl(load({{9, "$TDCREATE"}, {40, "2460000.25"}}))->m_header.m_TDUCREATE,
      local);
  OdJulianDateTime universal;
  // No conversion here: $TDUCREATE is universal already and replaces the date derived from
  // $TDCREATE before it.
  universal.setJulianDouble(2460001.5);
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(
                load({{9, "$TDCREATE"}, {40, "2460000.25"}, {9, "$TDUCREATE"}, {40, "2460001.5"}}))
                ->m_header.m_TDUCREATE,
            universal);

  // One tag serves two properties.
  const OdDbDatabasePtr database = load({{9, "$TITLE"},
                                         {1, "Plan"},
                                         {9, "$CUSTOMPROPERTYTAG"},
                                         {1, "Key"},
                                         {9, "$CUSTOMPROPERTY"},
                                         {1, "one"},
                                         {9, "$CUSTOMPROPERTY"},
                                         {1, "two"}});
  const OdDbDatabaseSummaryInfoPtr summary = oddbGetSummaryInfo(database);
  EXPECT_EQ(summary->getTitle(), OdString(u"Plan"));
  // Has to stop the test on failure, because the loop below asks for entries 0 and 1.
  ASSERT_EQ(summary->customCount(), 2);
  // The tag is not used up by the first value, equal keys are not merged, and the entries keep the
  // order of the file.
  for (OdInt32 i = 0; i < 2; ++i) {
    OdString key;
    OdString value;
    summary->getCustomAt(i, key, value);
    EXPECT_EQ(key, OdString(u"Key"));
    EXPECT_EQ(value, OdString(i == 0 ? u"one" : u"two"));
  }

  // A zero handle leaves the plot style at the null id: the file loads.
  EXPECT_TRUE(load({{9, "$CEPSNID"}, {390, "0"}})->getCEPSNID().isNull());
}

TEST_F(DxfHeaderReader, NamesResolvedAfterTheTables) {
  // An empty text style and the arrow "." leave their variables alone.
  const OdDbDatabasePtr plain = load({});
  const OdDbDatabasePtr database = load({{9, "$TEXTSTYLE"}, {7, ""}, {9, "$DIMBLK"}, {1, "."}});
  EXPECT_EQ(database->getDIMBLK(), plain->getDIMBLK());
  // An object id belongs to its own database and these are two, so only null or not null can be
  // compared.
  EXPECT_EQ(database->getTEXTSTYLE().isNull(), plain->getTEXTSTYLE().isNull());

  // Without an "*Active" viewport one is built from the old view variables.
  const OdDbDatabasePtr old =
      load({{9, "$VIEWCTR"}, {10, "5.0"}, {20, "6.0"}, {9, "$VIEWSIZE"}, {40, "12.0"}});
  const OdDbViewportTablePtr viewports =
      OdDbViewportTable::cast(old->getViewportTableId().openObjectOrNull().get());
  const OdDbViewportTableRecordPtr active =
      OdDbViewportTableRecord::cast(viewports->getActiveViewportId().openObjectOrNull().get());
  // The tables of this file define no viewport, so a null here means that none was built; the
  // checks below need the record.
  ASSERT_FALSE(active.isNull());
  EXPECT_EQ(active->centerPoint(), OdGePoint2d(5, 6));
  EXPECT_EQ(active->height(), 12.0);

  // A file with its own "*Active" keeps it.
  const DxfGroups vports = {{0, "TABLE"},
                            {2, "VPORT"},
                            {5, "8"},
                            {70, "1"},
                            {0, "VPORT"},
                            {5, "29"},
                            {100, "AcDbSymbolTableRecord"},
                            {100, "AcDbViewportTableRecord"},
                            {2, "*Active"},
                            {70, "0"},
                            {12, "1.0"},
                            {22, "1.0"},
                            {40, "3.0"},
                            {41, "1.0"},
                            {0, "ENDTAB"}};
  // The header asks for a height of 12 and the record says 3, so the height tells which of them
  // won.
  const OdDbDatabasePtr modern =
      load({{9, "$VIEWSIZE"}, {40, "12.0"}}, "AC1015", dxfSection("TABLES", vports));
  const OdDbViewportTablePtr modernViewports =
      OdDbViewportTable::cast(modern->getViewportTableId().openObjectOrNull().get());
  const OdDbViewportTableRecordPtr kept = OdDbViewportTableRecord::cast(
      modernViewports->getActiveViewportId().openObjectOrNull().get());
  // Handle 29 is the one written in the file; a viewport built from the header would not be this
  // record.
  EXPECT_EQ(kept->objectId().getHandle(), OdDbHandle(0x29));
  EXPECT_EQ(kept->height(), 3.0);
}

TEST_F(DxfHeaderReader, AZeroViewDirectionIsReadAsSeenFromAbove) {
  // Finds the active viewport the same way for both sources; the result may be null, so the
  // callers assert before using it.
  const auto activeOf = [](const OdDbDatabasePtr& database) {
    const OdDbViewportTablePtr viewports =
        OdDbViewportTable::cast(database->getViewportTableId().openObjectOrNull().get());
    return OdDbViewportTableRecord::cast(viewports->getActiveViewportId().openObjectOrNull().get());
  };
  // From the old header variables.
  const OdDbViewportTableRecordPtr fromHeader = activeOf(load({{9, "$VIEWCTR"},
                                                               {10, "5.0"},
                                                               {20, "6.0"},
                                                               {9, "$VIEWSIZE"},
                                                               {40, "12.0"},
                                                               {9, "$VIEWDIR"},
                                                               {10, "0.0"},
                                                               {20, "0.0"},
                                                               {30, "0.0"}}));
  ASSERT_FALSE(fromHeader.isNull());
  // A zero vector gives no direction to look along, so the Z axis takes its place.
  EXPECT_EQ(fromHeader->viewDirection(), OdGeVector3d::kZAxis);
  // From the viewport record's own group 16.
  const DxfGroups vports = {{0, "TABLE"},
                            {2, "VPORT"},
                            {5, "8"},
                            {70, "1"},
                            {0, "VPORT"},
                            {5, "29"},
                            {100, "AcDbSymbolTableRecord"},
                            {100, "AcDbViewportTableRecord"},
                            {2, "*Active"},
                            {70, "0"},
                            {16, "0.0"},
                            {26, "0.0"},
                            {36, "0.0"},
                            {40, "3.0"},
                            {41, "1.0"},
                            {0, "ENDTAB"}};
  // The header sets no view variables here, so the direction can come only from the record's
  // groups 16, 26 and 36.
  const OdDbViewportTableRecordPtr fromRecord =
      activeOf(load({}, "AC1015", dxfSection("TABLES", vports)));
  ASSERT_FALSE(fromRecord.isNull());
  EXPECT_EQ(fromRecord->viewDirection(), OdGeVector3d::kZAxis);
}

} // namespace
