// Audits of dimension variables: the header's and every style's variable block, and the DSTYLE
// override section of an entity.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// A finding as "name | value | validation | default".
std::vector<std::string> findings(const OdTestAuditInfo& info) {
  std::vector<std::string> lines;
  for (const OdTestAuditInfo::Error& error : info.m_errors)
    lines.push_back(narrow(error.name) + " | " + narrow(error.value) + " | " +
                    narrow(error.validation) + " | " + narrow(error.defaultValue));
  return lines;
}

using Lines = std::vector<std::string>;

// Shared setup for the tests: one new database, plus helpers that plant bad values below the
// public setters, build extended data and read it back. Objects travel between helpers and tests
// as ids, so each audit opens them in the mode it needs.
struct AuditFixture {
  AuditFixture() : database(scope.host().createDatabase(true, 0)) {}

  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database); }
  OdDbObjectId addStyle(const OdChar* name) {
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    record->setName(OdString(name));
    return oddbSymbolTableAdd(database->getDimStyleTableId(), record.get());
  }
  // Gives a reference straight into the record's implementation, so a test can write values with
  // no setter in between and read back exactly what the audit left. A record that is to be changed
  // must be open for write.
  static OdDimensionInfo& block(const OdDbObjectPtr& record) {
    return OdDbDimStyleTableRecordImpl::getImpl(OdDbDimStyleTableRecord::cast(record).get())
        ->m_dimInfo;
  }
  std::unique_ptr<OdTestAuditInfo> newInfo(bool fix) {
    auto info = std::make_unique<OdTestAuditInfo>();
    info->setFixMode(fix);
    return info;
  }
  // The line with the items after "ACAD" as its extended data.
  OdDbObjectId lineWith(std::initializer_list<OdResBufPtr> items) {
    const OdDbLinePtr line = OdDbLine::createObject();
    // The line joins model space before anything else, because only a database-resident object has
    // the id returned at the end.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(line.get());
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, u"ACAD");
    // The result of setNext becomes the new tail, so the items keep the order of the list, while
    // head keeps hold of the whole chain for setXData.
    OdResBufPtr last = head;
    for (const OdResBufPtr& item : items)
      last = last->setNext(item.get());
    line->setXData(head.get());
    return line->objectId();
  }
  static OdResBufPtr text(int code, const OdChar* value) {
    return OdResBuf::newRbFromOdString(code, value);
  }
  // Serves both halves of an override pair: the group code naming the variable, and a value that
  // is itself a 16-bit integer.
  static OdResBufPtr integer(OdInt16 value) { return OdResBuf::newRbInt16(1070, value); }
  // Group codes of the "ACAD" data in order, including the leading 1001. With no such data the
  // loop never starts and the result is empty.
  static std::vector<int> codes(const OdDbObjectId& id) {
    std::vector<int> result;
    for (OdResBufPtr item = id.openObjectOrThrow()->getXData(u"ACAD"); !item.isNull();
         item = item->next())
      result.push_back(item->groupCode());
    return result;
  }

  // Must stay declared before the database: members are built in this order and destroyed in
  // reverse, so the host exists before createDatabase is called on it and outlives the database.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(DimVarAudit, HeaderBlockOfAMetricDrawing) {
  AuditFixture f;
  // Selects the metric defaults, on which the expected replacement of 2 depends.
  f.impl()->m_header.m_MEASUREMENT = 1;
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // Planted inside the loop, so each pass starts from the same bad value whatever order the
    // modes run in.
    f.impl()->m_DIMDEC = 12;
    const auto info = f.newInfo(fix);
    f.impl()->auditHeader(info.get());
    // The wording is the same in both modes, "Set to 2" included. Only the fixed count and the
    // variable itself tell a report from a repair.
    EXPECT_EQ(findings(*info),
              (Lines{"Database header | System Variable \"Dimdec\" | Not 0..8 | Set to 2"}));
    EXPECT_EQ(info->errorsFound(), 1);
    EXPECT_EQ(info->numErrorsFixed(), fix ? 1 : 0);
    EXPECT_EQ(f.impl()->m_DIMDEC, fix ? 2 : 12);
  }
}

TEST(DimVarAudit, StyleBlockChecksEveryVariable) {
  AuditFixture f;
  const OdDbObjectId id = f.addStyle(u"Broken");
  // A text style of a shape file, which the text style table does not name.
  OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
  shapes->setName(u"Shapes");
  shapes->setIsShapeFile(true);
  const OdDbObjectId shapeStyle = oddbSymbolTableAdd(f.database->getTextStyleTableId(), shapes);
  shapes.release();
  // A colour by index beyond 256, as a damaged file may give it (assignment would refuse it).
  const auto readBadColor = [&](OdCmColor& color) {
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
    filer->writeInt16(0);
    filer->writeUInt32(0xC3000120);
    filer->writeUInt8(0);
    // The reader starts where the filer stands, so without going back to the start it would not
    // see the three values just written.
    filer->rewind();
    color.dwgInFullColor(filer.get());
  };
  OdCmColor badColor;
  readBadColor(badColor);
  // Confirms that the bad index survived reading. 0x120 is 288, the number the colour finding must
  // quote; had it been changed on the way in, the later expectations would fail for a misleading
  // reason.
  ASSERT_EQ(badColor.colorIndex(), 0x120);
  {
    // The inner block ends the write access before the loop opens the same record again, for read
    // in the first pass.
    const OdDbObjectPtr style = id.openObjectOrThrow(OdDb::kForWrite);
    OdDimensionInfo& b = f.block(style);
    // An id that is valid but of the wrong kind: a layer where a block is wanted, as with the
    // linetype below. The arrow block next to it is the sound counterpart and must survive.
    b.m_DIMBLK = f.database->getLayerZeroId();
    b.m_DIMBLK1 = oddbFindOrCreateArrowBlock(u"Dot", f.database.get());
    readBadColor(b.m_DIMCLRE);
    // Same bad colour as above, yet no finding is expected for it, and the value must still equal
    // badColor after the repair.
    readBadColor(b.m_DIMTFILLCLR);
    b.m_DIMFXLON = 2;
    b.m_DIMJOGANG = 0.0;
    b.m_DIMTFILL = 5;
    b.m_DIMTXSTY = shapeStyle;
    b.m_DIMLTEX1 = f.database->getLayerZeroId();
  }
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const auto info = f.newInfo(fix);
    // Reporting needs only read access, which also means that the first pass leaves every bad
    // value in place for the second.
    id.openObjectOrThrow(fix ? OdDb::kForWrite : OdDb::kForRead)->audit(info.get());
    const std::string style = narrow(oddbFormatObject(id.openObjectOrThrow().get()));
    // Lines follow the order of the audit, not the order of planting: Dimtxsty comes before
    // Dimfxlon. The bad colour gives two lines, one from the colour itself with no object name,
    // then one naming the variable with its last two fields empty.
    EXPECT_EQ(findings(*info),
              (Lines{
                  style + " | Dimblk | Invalid | Set to Null",
                  " | Color index 288 | Not 1..255, ByBlock, or ByLayer | Set to ByLayer",
                  style + " | Dimclre |  | ",
                  style + " | Dimtxsty | Is Shape file | Standard",
                  style + " | Dimfxlon | Invalid | Set to False",
                  style + " | Dimjogang | Not 0.0872665..1.5708 | Set to 0.785398",
                  style + " | Dimtfill | Not 0..2 | Set to 0",
                  style + " | Dimltex1 | Invalid | ByLayer",
              }));
    // Eight lines but seven errors, since the two lines about the colour count as one.
    EXPECT_EQ(info->errorsFound(), 7);
    EXPECT_EQ(info->numErrorsFixed(), fix ? 7 : 0);
  }
  const OdDimensionInfo& b = f.block(id.openObjectOrThrow());
  // The fixing pass ran last, so from here on the block holds repaired values.
  EXPECT_TRUE(b.m_DIMBLK.isNull());
  EXPECT_FALSE(b.m_DIMBLK1.isNull());
  EXPECT_EQ(b.m_DIMCLRE.colorMethod(), OdCmPackedColor::kByLayer);
  EXPECT_EQ(b.m_DIMTFILLCLR, badColor);
  EXPECT_EQ(b.m_DIMFXLON, 0);
  // A quarter of pi in full precision; the finding shows it rounded to 0.785398.
  EXPECT_EQ(b.m_DIMJOGANG, 0.7853981633974483);
  EXPECT_EQ(b.m_DIMTFILL, 0);
  EXPECT_EQ(b.m_DIMTXSTY, oddbSymbolTableGetAt(f.database->getTextStyleTableId(), u"Standard"));
  EXPECT_EQ(b.m_DIMLTEX1, f.database->getLinetypeByLayerId());
  // Repaired, it audits clean; so does a new drawing's style.
  const auto again = f.newInfo(true);
  // Both audits write to one info, so a single empty list covers the repaired style and the
  // untouched one.
  id.openObjectOrThrow(OdDb::kForWrite)->audit(again.get());
  f.database->getDIMSTYLE().openObjectOrThrow(OdDb::kForWrite)->audit(again.get());
  EXPECT_EQ(findings(*again), Lines());
}

TEST(DimVarAudit, JogAngleBoundsAreWidened) {
  AuditFixture f;
  struct Row {
    double angle;
    bool found;
  };
  // The first two rows sit at the limits, 5 and 90 degrees in radians, and must pass. The other
  // two lie about 2e-10 outside and must be found, so any tolerance in the check has to be smaller
  // than that.
  for (const Row& row : {Row{0.0872664625997165, false}, Row{1.5707963267948966, false},
                         Row{0.0872664624, true}, Row{1.5707963270, true}}) {
    SCOPED_TRACE(row.angle);
    f.impl()->m_DIMJOGANG = row.angle;
    const auto info = f.newInfo(false);
    f.impl()->auditHeader(info.get());
    EXPECT_EQ(info->errorsFound(), row.found ? 1 : 0);
  }
}

TEST(DimVarAudit, OverrideValuesOfTheWrongKind) {
  AuditFixture f;
  // The replacement for DIMASZ comes from the metric defaults, hence the 2.5 expected below.
  f.impl()->m_header.m_MEASUREMENT = 1;
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // DIMASZ held as a 16-bit value; code 5 and 270 pairs are not read.
    const OdDbObjectId id = f.lineWith({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(5),
                                        f.text(1000, u"Closed"), f.integer(41), f.integer(3),
                                        f.integer(270), f.integer(4), f.text(1002, u"}")});
    const auto info = f.newInfo(fix);
    oddbAuditDimVarOverrides(info.get(), id);
    // Stops the test here if the count is wrong, because the next lines index the first element.
    ASSERT_EQ(info->m_errors.size(), 1u);
    EXPECT_EQ(narrow(info->m_errors[0].value), "Dimension overrides data with group code 41");
    EXPECT_EQ(narrow(info->m_errors[0].validation), "Invalid");
    EXPECT_EQ(narrow(info->m_errors[0].defaultValue), "Set to Default");
    EXPECT_EQ(info->errorsFound(), 1);
    EXPECT_EQ(info->numErrorsFixed(), fix ? 1 : 0);
    // The override is kept in both modes. A repair swaps the value for the default in the right
    // kind, 1070 with 3 becoming 1040 with 2.5, and does not drop the pair.
    const OdResBufPtr value = oddbGetDimVarOverride(id.openObjectOrThrow().get(), 41);
    ASSERT_FALSE(value.isNull());
    if (fix) {
      EXPECT_EQ(value->groupCode(), 1040);
      EXPECT_EQ(value->getDouble(), 2.5);
    } else {
      EXPECT_EQ(value->groupCode(), 1070);
    }
  }
}

// A colour whose value is no 16-bit integer is a value of the wrong kind like any other.
TEST(DimVarAudit, OverrideColourOfTheWrongKind) {
  AuditFixture f;
  const OdDbObjectId id = f.lineWith({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(176),
                                      f.text(1000, u"red"), f.text(1002, u"}")});
  // Only the fixing mode is tried, as the interest lies in the replacement: the string "red" gives
  // way to a 16-bit 0, the index for ByBlock.
  const auto info = f.newInfo(true);
  oddbAuditDimVarOverrides(info.get(), id);
  ASSERT_EQ(info->m_errors.size(), 1u);
  EXPECT_EQ(narrow(info->m_errors[0].value), "Dimension overrides data with group code 176");
  EXPECT_EQ(narrow(info->m_errors[0].defaultValue), "Set to Default");
  const OdResBufPtr value = oddbGetDimVarOverride(id.openObjectOrThrow().get(), 176);
  ASSERT_FALSE(value.isNull());
  EXPECT_EQ(value->groupCode(), 1070);
  EXPECT_EQ(value->getInt16(), 0);
}

TEST(DimVarAudit, BrokenSectionIsRemoved) {
  AuditFixture f;
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // The pair 40 with 2.0 is sound, but 140 has no value after it and the closing brace is
    // absent. The section is therefore judged as a whole, giving one finding that names no group
    // code.
    const OdDbObjectId id = f.lineWith({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(40),
                                        OdResBuf::newRbDouble(1040, 2.0), f.integer(140)});
    const auto info = f.newInfo(fix);
    oddbAuditDimVarOverrides(info.get(), id);
    EXPECT_EQ(findings(*info).size(), 1u);
    EXPECT_EQ(narrow(info->m_errors[0].value), "Dimension overrides");
    EXPECT_EQ(narrow(info->m_errors[0].validation), "Invalid");
    EXPECT_EQ(narrow(info->m_errors[0].defaultValue), "Removed");
    EXPECT_EQ(info->errorsFound(), 1);
    // Fixed, the application keeps its name alone, which leaves it no data.
    if (fix)
      EXPECT_EQ(f.codes(id), std::vector<int>());
    else
      EXPECT_EQ(f.codes(id).size(), 6u);
  }
  // Sound sections and entities without one have no findings.
  const OdDbObjectId sound = f.lineWith({f.text(1000, u"DSTYLE"), f.text(1002, u"{"),
                                         f.integer(176), f.integer(3), f.text(1002, u"}")});
  // Has "ACAD" data but no DSTYLE marker, whereas the layer passed in last is not an entity at
  // all. Neither may count as an error.
  const OdDbObjectId other = f.lineWith({f.text(1000, u"Other")});
  const auto info = f.newInfo(true);
  oddbAuditDimVarOverrides(info.get(), sound);
  oddbAuditDimVarOverrides(info.get(), other);
  oddbAuditDimVarOverrides(info.get(), f.database->getLayerZeroId());
  // The count adds up over the three calls, so zero clears each of them.
  EXPECT_EQ(info->errorsFound(), 0);
}

} // namespace
