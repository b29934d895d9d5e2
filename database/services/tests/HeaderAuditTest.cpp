/*
 * Damages a fresh drawing, audits its header and compares the findings as lines of text in the
 * order the audit reports them. HeaderAuditFixture owns the engine scope, the drawing and the
 * record of the latest run; its audit method replaces that record, sets the mode and returns the
 * lines. Tests write straight into the header block, the dimension variables or the objects they
 * refer to, so that values a setter might refuse can be stored. Several tests audit again after a
 * repair and expect nothing, which shows that the repaired values pass the same checks.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/sysvars/OdSysVarAuditCheck.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// A finding as "value | validation | default".
std::vector<std::string> findings(const OdTestAuditInfo& info) {
  std::vector<std::string> lines;
  for (const OdTestAuditInfo::Error& error : info.m_errors)
    lines.push_back(narrow(error.value) + " | " + narrow(error.validation) + " | " +
                    narrow(error.defaultValue));
  return lines;
}

// The scope is declared before the drawing because the constructor takes the host from it. It is
// also destroyed after the drawing, which needs the engine until the end.
struct HeaderAuditFixture {
  HeaderAuditFixture() : database(scope.host().createDatabase(true, 0)) {}

  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database); }
  // Returns a reference into the drawing, so an assignment through it changes the stored variable
  // directly, with no range check on the way.
  OdDbHeaderBlock& header() const { return impl()->m_header; }
  // Audits in the mode and returns the findings.
  std::vector<std::string> audit(bool fix) {
    // Each run gets a new record, so counts and findings do not add up across runs. A test that
    // looks at info sees the latest run only, and must call audit before it does.
    info = std::make_unique<OdTestAuditInfo>();
    info->setFixMode(fix);
    impl()->auditHeader(info.get());
    return findings(*info);
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  std::unique_ptr<OdTestAuditInfo> info;
};

// Runs in fixing mode, so a check that wrongly rejected a default would show up both as a finding
// and in the count.
TEST(HeaderAudit, NewDrawingHasNoFindings) {
  HeaderAuditFixture f;
  EXPECT_EQ(f.audit(true), std::vector<std::string>());
  EXPECT_EQ(f.info->errorsFound(), 0);
}

TEST(HeaderAudit, BadValuesAreRepairedAndASecondAuditFindsNothing) {
  HeaderAuditFixture f;
  OdDbHeaderBlock& h = f.header();
  h.m_TEXTSIZE = -1.0;
  h.m_ANGDIR = 2;
  h.m_PDMODE = 5;
  // Several values sit just outside their range: 24 below 25, -1 below 0 and 64 above 63.
  h.m_TSTACKSIZE = 24;
  h.m_TSTACKALIGN = -1;
  h.m_LAYERNOTIFY = 64;
  h.m_FACETRES = 20.0;
  h.m_STEPSIZE = 0.0;
  h.m_CLAYER = OdDbObjectId();
  // The id is valid but refers to a layer, so the check has to look at the kind of object and not
  // merely for a null id.
  h.m_UCSNAME = f.database->getLayerZeroId();
  h.m_CELWEIGHT = 7;
  // The order is the audit's, not that of the assignments above: ANGDIR is set second and reported
  // first, CELWEIGHT is set last and comes sixth. Moving a check inside the audit therefore breaks
  // this list.
  const std::vector<std::string> expected = {
      "System Variable \"ANGDIR\" | Invalid | Set to False",
      "System Variable \"TEXTSIZE\" | Not >0 | Set to 0.2",
      "System Variable \"CLAYER\" | Invalid | 0",
      "System Variable \"PDMODE\" | Invalid | Set to 0",
      "System Variable \"UCSNAME\" | Invalid | Set to Null",
      "System Variable \"CELWEIGHT\" | Invalid | Set to -1",
      "System Variable \"TSTACKALIGN\" | Not 0..2 | Set to 1",
      "System Variable \"TSTACKSIZE\" | Not 25..125 | Set to 70",
      "System Variable \"FACETRES\" | Not 0.01..10 | Set to 0.5",
      "System Variable \"LAYERNOTIFY\" | Not -63..63 | Set to 15",
      "System Variable \"STEPSIZE\" | Not 1e-006..1e+006 | Set to 6",
  };
  EXPECT_EQ(f.audit(true), expected);
  EXPECT_EQ(f.info->errorsFound(), 11);
  EXPECT_EQ(f.info->errorsFixed(), 11);
  EXPECT_EQ(f.info->m_errors.front().name, OdString(u"Database header"));
  EXPECT_EQ(h.m_TEXTSIZE, 0.2);
  // The "0" in the CLAYER finding is the layer's name; what gets stored is the id of that layer.
  EXPECT_EQ(h.m_CLAYER, f.database->getLayerZeroId());
  EXPECT_TRUE(h.m_UCSNAME.isNull());
  EXPECT_EQ(h.m_TSTACKALIGN, 1);
  EXPECT_EQ(h.m_CELWEIGHT, -1);
  EXPECT_EQ(f.audit(true), std::vector<std::string>());
}

TEST(HeaderAudit, ReportOnlyCountsButStoresNothing) {
  HeaderAuditFixture f;
  f.header().m_LTSCALE = 0.0;
  // Zero is allowed for this variable, so only a negative value is reported, whereas LTSCALE above
  // fails at zero.
  f.header().m_CHAMFERA = -0.1;
  // Positive, yet reported as not above zero: the check treats a value this small as zero.
  f.impl()->m_DIMLFAC = 1e-8;
  EXPECT_EQ(f.audit(false), (std::vector<std::string>{
                                "System Variable \"LTSCALE\" | Not >0 | Set to 1",
                                "System Variable \"CHAMFERA\" | Not >=0 | Set to 0",
                                "System Variable \"Dimlfac\" | Not >0 | Set to 1",
                            }));
  EXPECT_EQ(f.info->errorsFound(), 3);
  // Findings are counted in both modes, repairs only in fixing mode; the two checks below show
  // that the bad values are still stored.
  EXPECT_EQ(f.info->errorsFixed(), 0);
  EXPECT_EQ(f.header().m_LTSCALE, 0.0);
  EXPECT_EQ(f.impl()->m_DIMLFAC, 1e-8);
}

TEST(HeaderAudit, MeasurementChoosesTheDefaultsOfTheWholeRun) {
  HeaderAuditFixture f;
  // The invalid value is repaired to 1, and the default text size is then 2.5 instead of the 0.2
  // seen earlier. TEXTSIZE is reported before MEASUREMENT, so the set of defaults must be chosen
  // before the checks run.
  f.header().m_MEASUREMENT = 7;
  f.header().m_TEXTSIZE = 0.0;
  // A NaN is not reported and stays in place, as the check further down confirms.
  f.header().m_LTSCALE = std::numeric_limits<double>::quiet_NaN();
  f.header().m_PDMODE = 35;
  EXPECT_EQ(f.audit(true), (std::vector<std::string>{
                               "System Variable \"TEXTSIZE\" | Not >0 | Set to 2.5",
                               "System Variable \"MEASUREMENT\" | Not 0..1 | Set to 1",
                           }));
  EXPECT_EQ(f.header().m_MEASUREMENT, 1);
  EXPECT_EQ(f.header().m_TEXTSIZE, 2.5);
  EXPECT_TRUE(std::isnan(f.header().m_LTSCALE));
  // The text size and the measurement are repaired by now, so the single finding is this -1; the
  // NaN and the earlier 35 did not count.
  f.header().m_PDMODE = -1;
  EXPECT_EQ(f.audit(false).size(), 1u);
}

TEST(HeaderAudit, BatchFindingsAreCountedAtTheEnd) {
  HeaderAuditFixture f;
  f.header().m_CEPSNTYPE = 3;
  f.impl()->m_DIMLFAC = 0.0;
  // "AcDbVariableDictionary" holding a layer record.
  {
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        f.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
    // An xrecord is a valid object of the wrong class for this entry, and the finding names the
    // class it met.
    const OdDbXrecordPtr notADictionary = OdDbXrecord::createObject();
    named->setEntry(OdString(u"AcDbVariableDictionary"), notADictionary.get());
  }
  const std::vector<std::string> lines = f.audit(true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "System Variable \"PlotStyleNameId\" | Invalid | ByLayer");
  EXPECT_EQ(lines[1], "System Variable \"Dimlfac\" | Not >0 | Set to 1");
  // Compares the 33 characters up to the end of the class name and leaves the rest of the text
  // open.
  EXPECT_EQ(lines[2].substr(0, 33), "Invalid class type of AcDbXrecord");
  EXPECT_EQ(f.info->m_errors[2].name, OdString(u"AcDbVariableDictionary Dictionary"));
  EXPECT_EQ(f.info->errorsFound(), 3);
  EXPECT_EQ(f.info->errorsFixed(), 3);
  EXPECT_EQ(f.header().m_CEPSNTYPE, 0);
  EXPECT_EQ(f.impl()->m_DIMLFAC, 1.0);
  // The repair removes the entry and puts no dictionary in its place, so the lookup gives a null
  // id. The second audit accepts the missing entry.
  EXPECT_TRUE(OdDbDictionary::cast(f.database->getNamedObjectsDictionaryId().openObjectOrThrow())
                  ->getEntryId(OdString(u"AcDbVariableDictionary"))
                  .isNull());
  EXPECT_EQ(f.audit(true), std::vector<std::string>());
}

TEST(HeaderAudit, LayoutsThatDoNotPointBack) {
  HeaderAuditFixture f;
  OdDbDatabaseImpl* impl = f.impl();
  // Opens the dictionary anew for each use, so the test does not hold it open while the audit
  // changes it.
  const auto layouts = [&] {
    return OdDbDictionary::cast(impl->m_layoutDictionaryId.openObjectOrThrow(OdDb::kForRead));
  };
  const OdDbObjectId layout1 = layouts()->getEntryId(OdString(u"Layout1"));
  const OdDbObjectId layout2 = layouts()->getEntryId(OdString(u"Layout2"));
  // Layout2's block points at Layout1: Layout2 goes. Layout1's block then points nowhere.
  const OdDbObjectId block2 =
      oddbLayoutCast(layout2.openObjectOrThrow().get())->getBlockTableRecordId();
  const OdDbObjectId block1 =
      oddbLayoutCast(layout1.openObjectOrThrow().get())->getBlockTableRecordId();
  OdDbBlockTableRecord::cast(block2.openObjectOrThrow(OdDb::kForWrite))->setLayoutId(layout1);
  OdDbBlockTableRecord::cast(block1.openObjectOrThrow(OdDb::kForWrite))
      ->setLayoutId(OdDbObjectId());
  // A block that points nowhere is given its layout back, so Layout1 is repaired. A block that
  // points at another layout is left alone and the layout claiming it, Layout2, loses its
  // dictionary entry.
  const std::vector<std::string> lines = f.audit(true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("that doesn't point back | Invalid | Repaired"), std::string::npos);
  EXPECT_NE(lines[1].find("that doesn't point back | Invalid | Removed"), std::string::npos);
  EXPECT_EQ(f.info->m_errors[0].name, OdString(u"ACAD_LAYOUT Dictionary"));
  EXPECT_EQ(OdDbBlockTableRecord::cast(block1.openObjectOrThrow())->getLayoutId(), layout1);
  EXPECT_FALSE(layouts()->hasEntryWithId(layout2));
}

TEST(HeaderAudit, RequiredRecordsAreRecreated) {
  HeaderAuditFixture f;
  OdDbDictionary::cast(f.impl()->m_mlineStyleDictionaryId.openObjectOrThrow(OdDb::kForWrite))
      ->removeEntryByName(OdString(u"Standard"));
  // Both the style and the reference to it are missing. The audit has to create the style first,
  // because the repair of the variable then takes its id; the order of the two findings shows
  // this.
  f.header().m_CMLSTYLE = OdDbObjectId();
  const std::vector<std::string> lines = f.audit(true);
  ASSERT_EQ(lines.size(), 2u);
  // The middle part is empty because this finding carries no validation text.
  EXPECT_EQ(lines[0], "MLineStyle Standard missing |  | Created");
  EXPECT_EQ(lines[1], "System Variable \"CMLSTYLE\" | Invalid | Standard");
  EXPECT_EQ(f.header().m_CMLSTYLE,
            OdDbDictionary::cast(f.impl()->m_mlineStyleDictionaryId.openObjectOrThrow())
                ->getEntryId(OdString(u"Standard")));
  EXPECT_FALSE(f.header().m_CMLSTYLE.isNull());
}

TEST(HeaderAudit, CheckRecordsCopyTheirWholeValue) {
  HeaderAuditFixture f;
  OdTestAuditInfo info;
  info.setFixMode(true);
  OdInt16 value = 9;
  // The two bytes differ and neither is zero, so copying only one of them would give 1 or 2
  // instead of 258.
  const OdInt16 fix = 0x0102;
  // Calls the check without a header audit. The value 9 fails the range 0 to 3 and is replaced by
  // the default as given: 258 lies outside the range too and is stored without being checked.
  OdSysVarAuditCheck<OdInt16>(f.database, u"SHADEDGE", &value, &fix, &info).checkRange(0, 3);
  EXPECT_EQ(value, 0x0102);
  EXPECT_EQ(findings(info),
            (std::vector<std::string>{"System Variable \"SHADEDGE\" | Not 0..3 | Set to 258"}));
}

TEST(HeaderAudit, StyleReferencesWhoseNullIdPasses) {
  HeaderAuditFixture f;
  const OdDbObjectId layerZero = f.database->getLayerZeroId();
  f.header().m_CTABLESTYLE = layerZero;
  // A null id is accepted here and gives no finding, unlike the null CLAYER of the earlier test.
  // The two layer ids around it are reported, as they refer to the wrong kind of object.
  f.header().m_CMLEADERSTYLE = OdDbObjectId();
  f.header().m_DRAGVS = layerZero;
  EXPECT_EQ(f.audit(true), (std::vector<std::string>{
                               "System Variable \"CTABLESTYLE\" | Invalid | Set to Null",
                               "System Variable \"DRAGVS\" | Invalid | Set to Null",
                           }));
  EXPECT_TRUE(f.header().m_CTABLESTYLE.isNull());
  // The repaired null ids pass from now on.
  EXPECT_EQ(f.audit(true), std::vector<std::string>());
}

TEST(HeaderAudit, ShapeFileStyleAndMissingBlockTable) {
  HeaderAuditFixture f;
  const OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
  shapes->setName(OdString(u"SHAPES"));
  // This flag makes the record a shape file, which cannot serve as the current text style; the
  // audit falls back to "Standard".
  OdDbSymbolTableRecordImpl::getImpl(shapes.get())->setFlags(OdUInt8(1));
  const OdDbObjectId shapesId = oddbSymbolTableAdd(f.database->getTextStyleTableId(), shapes.get());
  f.header().m_TEXTSTYLE = shapesId;
  // A damaged header without its block table id is still audited.
  f.impl()->m_blockTableId = OdDbObjectId();
  EXPECT_EQ(f.audit(true), (std::vector<std::string>{
                               "System Variable \"TEXTSTYLE\" | Is Shape file | Standard",
                           }));
  EXPECT_EQ(f.header().m_TEXTSTYLE,
            oddbSymbolTableGetAt(f.database->getTextStyleTableId(), OdString(u"Standard")));
}

TEST(HeaderAudit, ContinuousTradesPlacesWithTheFirstOrdinaryLinetype) {
  HeaderAuditFixture f;
  const OdDbObjectId tableId = f.database->getLinetypeTableId();
  const OdDbObjectId continuous = f.database->getLinetypeContinuousId();
  // "Continuous" refuses another name: the damage is done to the stored name.
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(continuous.openObjectOrThrow(OdDb::kForWrite));
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(u"Dashed"));
    // The stored name changed behind the table's back, so its order by name no longer holds and
    // has to be marked for sorting before the next lookup.
    OdDbSymbolTableImpl::getImpl(oddbOpenSymbolTable(tableId).get())->m_sorted = false;
  }
  // The capitals are deliberate: the audit must recognise the linetype whatever its case.
  for (const OdChar* name : {u"Dotted", u"CONTINUOUS"}) {
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(OdString(name));
    oddbSymbolTableAdd(tableId, linetype.get());
  }
  const std::vector<std::string> lines = f.audit(true);
  ASSERT_FALSE(lines.empty());
  // Without ByBlock and ByLayer the order is Dashed 0, Dotted 1, CONTINUOUS 2, hence the index in
  // the text.
  EXPECT_EQ(lines[0], "LineType Continuous has invalid index 2 | Not 0 | Set to 0");
  std::vector<std::string> order;
  const OdDbSymbolTablePtr table = oddbOpenSymbolTable(tableId);
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    order.push_back(narrow(oddbSymbolRecordName(it->getRecordId())));
  // Places 0 and 2 are exchanged and Dotted stays in the middle; the records between are not
  // shifted.
  EXPECT_EQ(order,
            (std::vector<std::string>{"ByBlock", "ByLayer", "CONTINUOUS", "Dotted", "Dashed"}));
  // The name lookup and the id the drawing keeps for the continuous linetype agree again, which
  // the renaming had broken.
  EXPECT_EQ(oddbSymbolTableGetAt(tableId, OdString(u"Continuous")),
            f.database->getLinetypeContinuousId());
}

TEST(HeaderAudit, DimensionVariablesUseTheirMixedCaseNames) {
  HeaderAuditFixture f;
  // The upper limit is the largest double, so in practice only a negative size fails, while the
  // text height below must be above zero.
  f.impl()->m_DIMASZ = -1.0;
  f.impl()->m_DIMTXT = 0.0;
  f.impl()->m_DIMZIN = 16;
  // The same 7 was invalid for CELWEIGHT, but the default differs: -2 here, -1 there.
  f.impl()->m_DIMLWD = 7;
  EXPECT_EQ(f.audit(true), (std::vector<std::string>{
                               "System Variable \"Dimasz\" | Not 0..1.79769e+308 | Set to 0.18",
                               "System Variable \"Dimlwd\" | Invalid | Set to -2",
                               "System Variable \"Dimtxt\" | Not >0 | Set to 0.18",
                               "System Variable \"Dimzin\" | Not 0..15 | Set to 0",
                           }));
  EXPECT_EQ(f.impl()->m_DIMASZ, 0.18);
  EXPECT_EQ(f.impl()->m_DIMZIN, 0);
  EXPECT_EQ(f.audit(true), std::vector<std::string>());
}

} // namespace
