// Dimension-variable overrides of single entities: the DSTYLE section of "ACAD" extended data,
// the per-variable getters and setters with their checks, and the effective set of a style.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// The overrides sit on a plain line rather than a dimension, so these tests drive the free getter
// and setter functions by themselves, with no dimension accessors in between. A new database, its
// current dimension style and one appended line are ready before a test body starts; the tests
// then either call a setter or plant a raw chain with store(), and compare the stored items as
// text.
struct OverrideFixture {
  OverrideFixture() : database(scope.host().createDatabase(true, 0)) {
    styleId = database->getDIMSTYLE();
    line = addLine();
  }

  OdDbLinePtr addLine() {
    const OdDbLinePtr entity = OdDbLine::createObject();
    // The block table record is a temporary that is let go at the end of the statement, while the
    // line stays open through the pointer it was created with. That is why the tests can write to
    // the returned line without opening it again.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(entity.get());
    return entity;
  }
  OdDbDimStyleTableRecordPtr style(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDimStyleTableRecord::cast(styleId.openObjectOrThrow(mode));
  }
  // Gives a writable reference into the record's own data, past the setters and their checks.
  // Where a test passes style(...) directly, the record is a temporary, so the reference must be
  // used within the same statement, as in block(style(kForWrite)).m_DIMSCALE = 2.5.
  static OdDimensionInfo& block(const OdDbDimStyleTableRecord* record) {
    return OdDbDimStyleTableRecordImpl::getImpl(record)->m_dimInfo;
  }
  // The entity's "ACAD" data as text, one item per entry: "1070 40", "1040 2.5", "1000 DSTYLE".
  std::vector<std::string> acad(const OdDbObject* object = nullptr) const {
    return describe(object ? object->getXData(u"ACAD") : line->getXData(u"ACAD"));
  }
  // A null chain gives an empty list. Reals go through a stream with default formatting, so 2.0
  // appears as "2" and 0.25 as "0.25"; the expected lists are written that way. Groups other than
  // 1040 and 1070 are read as strings, so a chain with binary data doesn't belong here.
  static std::vector<std::string> describe(const OdResBufPtr& chain) {
    std::vector<std::string> items;
    for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
      std::ostringstream text;
      text << item->groupCode() << ' ';
      switch (item->groupCode()) {
      case 1040:
        text << item->getDouble();
        break;
      case 1070:
        text << item->getInt16();
        break;
      default:
        text << narrow(item->getString());
        break;
      }
      items.push_back(text.str());
    }
    return items;
  }
  // Stores the chain "ACAD" followed by the items as the line's extended data.
  void store(std::initializer_list<OdResBufPtr> items, OdDbObject* object = nullptr) {
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, u"ACAD");
    OdResBufPtr last = head;
    // setNext hands back the item just linked, so the tail moves forward and the items keep the
    // order of the list.
    for (const OdResBufPtr& item : items)
      last = last->setNext(item.get());
    (object ? object : line.get())->setXData(head.get());
  }
  static OdResBufPtr text(int code, const OdChar* value) {
    return OdResBuf::newRbFromOdString(code, value);
  }
  static OdResBufPtr integer(OdInt16 value) { return OdResBuf::newRbInt16(1070, value); }
  static OdResBufPtr real(double value) { return OdResBuf::newRbDouble(1040, value); }
  // The count covers the whole run of the service, not one test, so callers take it before a step
  // and compare the difference.
  static std::size_t warnings() {
    return static_cast<OdTestSystemServices*>(odrxSystemServices())->m_warnings.size();
  }

  // Order matters: the constructor takes the host from the scope to create the database, and
  // destruction runs backwards, so the line is let go first, then the database, and the engine
  // scope last.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId styleId;
  OdDbLinePtr line;
};

using Items = std::vector<std::string>;

// Compares the complete chain after each write, because readers depend on position: within the
// braces a 1070 item with the variable's code is followed by the item with its value.
TEST(DimVarOverrides, SectionLayoutAfterEachWrite) {
  OverrideFixture f;
  oddbSetDimscale(f.line, 2.0);
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 40", "1040 2", "1002 }"}));
  // A second variable comes first; a variable written again keeps its place.
  oddbSetDimtxt(f.line, 0.25);
  oddbSetDimscale(f.line, 3.0);
  // 140 was written after 40 yet stands before it, so a new pair goes in right behind the opening
  // brace. The second write of 40 changes 2 to 3 in place instead of adding another pair.
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 140", "1040 0.25",
                             "1070 40", "1040 3", "1002 }"}));

  // Items of the application that were there stay behind the section.
  const OdDbLinePtr other = f.addLine();
  f.store({f.text(1000, u"Other"), f.integer(7)}, other);
  // For a 16-bit variable the code and the value are both group 1070: "1070 179" names the
  // variable and "1070 3" is its value. Position alone tells them apart.
  oddbSetDimadec(other, 3);
  EXPECT_EQ(f.acad(other), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 179", "1070 3",
                                  "1002 }", "1000 Other", "1070 7"}));

  // The first "{" of the chain is taken, whichever section it opens.
  const OdDbLinePtr quirk = f.addLine();
  f.store({f.text(1000, u"OTHER"), f.text(1002, u"{"), f.text(1002, u"}"), f.text(1000, u"DSTYLE"),
           f.text(1002, u"{"), f.integer(140), f.real(0.5), f.text(1002, u"}")},
          quirk);
  // The first braces belong to OTHER and are empty, so the lookup ends without a result although
  // the DSTYLE section further on holds 140.
  EXPECT_TRUE(oddbGetDimVarOverride(quirk, 140).isNull());
  oddbSetDimasz(quirk, 1.5);
  // The setter follows the same rule as the getter: 41 lands inside the braces of OTHER, and the
  // pair 140 with 0.5 under DSTYLE stays as it was. Both must pick the same braces, or a written
  // value could not be read back.
  EXPECT_EQ(f.acad(quirk),
            (Items{"1001 ACAD", "1000 OTHER", "1002 {", "1070 41", "1040 1.5", "1002 }",
                   "1000 DSTYLE", "1002 {", "1070 140", "1040 0.5", "1002 }"}));
}

// Each effective getter takes a style and an object, looks for a pair on the object and falls back
// to the style. The test first reads with no pair present, then sets values and reads them through
// the same getters.
TEST(DimVarOverrides, EffectiveValueIsTheOverrideElseTheStyle) {
  OverrideFixture f;
  f.block(f.style(OdDb::kForWrite)).m_DIMSCALE = 2.5;
  EXPECT_EQ(oddbDimscale(f.styleId, f.line), 2.5);
  // No pair for 140 exists, so this is the text height of the new drawing's style.
  EXPECT_EQ(oddbDimtxt(f.styleId, f.line), 0.18);
  // A null style stands for the first style of the drawing.
  EXPECT_EQ(oddbDimscale(OdDbObjectId(), f.line), 2.5);
  oddbSetDimscale(f.line, 4.0);
  EXPECT_EQ(oddbDimscale(f.styleId, f.line), 4.0);
  // The write went to the line's extended data; the style keeps 2.5 for the other entities that
  // use it.
  EXPECT_EQ(f.block(f.style()).m_DIMSCALE, 2.5);

  // Each kind comes back as it was written.
  OdCmColor trueColor;
  trueColor.setRGB(10, 200, 30);
  oddbSetDimclrd(f.line, trueColor);
  // A colour override has room for a 16-bit index and nothing more, so the RGB value 10, 200, 30
  // is reduced to its colour index when written.
  EXPECT_EQ(oddbGetDimVarOverride(f.line, 176)->getInt16(), OdInt16(trueColor.colorIndex()));
  OdCmColor byIndex;
  byIndex.setColorIndex(trueColor.colorIndex());
  // What comes back is therefore an index colour. Comparing with trueColor itself would compare an
  // RGB colour with an indexed one.
  EXPECT_EQ(oddbDimclrd(f.styleId, f.line), byIndex);
  oddbSetDimtofl(f.line, true);
  EXPECT_TRUE(oddbDimtofl(f.styleId, f.line));
  oddbSetDimzin(f.line, 12);
  EXPECT_EQ(oddbDimzin(f.styleId, f.line), 12);
  oddbSetDimlwd(f.line, OdDb::kLnWt035);
  EXPECT_EQ(oddbDimlwd(f.styleId, f.line), OdDb::kLnWt035);
  oddbSetDimpost(f.line, u"<> mm");
  EXPECT_EQ(oddbDimpost(f.styleId, f.line), OdString(u"<> mm"));
  const OdDbObjectId textStyle = f.database->getTextStyleStandardId();
  oddbSetDimtxsty(f.line, textStyle);
  EXPECT_EQ(oddbDimtxsty(f.styleId, f.line), textStyle);
  oddbSetDimltype(f.line, OdDbObjectId());
  // A null id is written as the handle "0" rather than left out, so "no linetype" is an override
  // in its own right and differs from having no pair for 345.
  EXPECT_EQ(narrow(oddbGetDimVarOverride(f.line, 345)->getString()), "0");
}

// Follows one arrowhead through its two stored forms, a block name under code 5 and a block handle
// under code 342, and then reads the other two arrowhead variables from the style.
TEST(DimVarOverrides, ArrowheadsByIdAndByName) {
  OverrideFixture f;
  // A name pair (an older release's form) names a block the drawing lacks: the lookup makes it.
  f.store({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(5), f.text(1000, u"_Dot"),
           f.text(1002, u"}")});
  // The getter does more than read here: resolving the name adds a block to the drawing, so the id
  // is not null and the block is called "_Dot".
  const OdDbObjectId dot = oddbDimblk(f.styleId, f.line);
  ASSERT_FALSE(dot.isNull());
  EXPECT_EQ(oddbSymbolRecordName(dot), OdString(u"_Dot"));
  // Setting the arrowhead drops the name pair.
  const OdDbObjectId closed = oddbFindOrCreateArrowBlock(u"Closed", f.database.get());
  oddbSetDimblk(f.line, closed);
  // One pair is left, 342 with the block's handle in hexadecimal as a 1005 item. The pair for code
  // 5 must go with it, since it still names the old "_Dot".
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 342",
                             "1005 " + narrow(closed.getHandle().toHexString()), "1002 }"}));
  EXPECT_EQ(oddbDimblk(f.styleId, f.line), closed);
  // Without an override the style's arrowhead.
  f.block(f.style(OdDb::kForWrite)).m_DIMBLK2 = dot;
  EXPECT_EQ(oddbDimblk2(f.styleId, f.line), dot);
  // The line has an override for DIMBLK and the style a value for DIMBLK2. Neither shows up in
  // DIMBLK1, so the three arrowheads are resolved independently.
  EXPECT_TRUE(oddbDimblk1(f.styleId, f.line).isNull());
}

// Runs each setter with its check flag on and off. A refused value must throw before anything is
// stored, while the same value must pass when the flag is off or when the object is marked as
// undoing, since undo has to put back whatever was there.
TEST(DimVarOverrides, SettersCheckUnlessUndoing) {
  OverrideFixture f;
  const OdDbObjectId layer = f.database->getLayerZeroId();
  // The argument of `set` is the setter's check flag. `key` is the variable name expected in the
  // exception and is null in rows that are accepted.
  struct Row {
    const char* what;
    std::function<void(bool)> set;
    bool refused;
    const OdChar* key;
  };
  // The refused rows lie just outside a limit or use an object of the wrong kind; 0.0855 radians
  // is about 4.9 degrees, just below the limit of 5. The accepted rows sit at the edges, such as
  // 211 for a lineweight and pi/2 for the jog angle.
  const Row rows[] = {
      {"Dimadec 9", [&](bool v) { oddbSetDimadec(f.line, 9, v); }, true, u"Dimadec"},
      {"Dimadec -1", [&](bool v) { oddbSetDimadec(f.line, -1, v); }, true, u"Dimadec"},
      {"Dimaltd -1", [&](bool v) { oddbSetDimaltd(f.line, -1, v); }, true, u"Dimaltd"},
      {"Dimalttz 16", [&](bool v) { oddbSetDimalttz(f.line, 16, v); }, true, u"Dimalttz"},
      {"Dimtolj 3", [&](bool v) { oddbSetDimtolj(f.line, 3, v); }, true, u"Dimtolj"},
      {"Dimjust -1", [&](bool v) { oddbSetDimjust(f.line, -1, v); }, true, u"Dimjust"},
      {"Dimtxt 0", [&](bool v) { oddbSetDimtxt(f.line, 0.0, v); }, true, u"Dimtxt"},
      {"Dimscale -1", [&](bool v) { oddbSetDimscale(f.line, -1.0, v); }, true, u"Dimscale"},
      {"Dimjogang 4.9 deg", [&](bool v) { oddbSetDimjogang(f.line, 0.0855, v); }, true,
       u"Dimjogang"},
      {"Dimlwd 12", [&](bool v) { oddbSetDimlwd(f.line, OdDb::LineWeight(12), v); }, true,
       u"Dimlwd"},
      {"Dimblk on a layer", [&](bool v) { oddbSetDimblk(f.line, layer, v); }, true, u"Dimblk"},
      {"Dimtxsty on a layer", [&](bool v) { oddbSetDimtxsty(f.line, layer, v); }, true,
       u"Dimtxsty"},
      {"Dimltype on a layer", [&](bool v) { oddbSetDimltype(f.line, layer, v); }, true,
       u"Dimltype"},
      {"Dimscale 0", [&](bool v) { oddbSetDimscale(f.line, 0.0, v); }, false, nullptr},
      {"Dimjogang 5 deg", [&](bool v) { oddbSetDimjogang(f.line, 0.0872664625997165, v); }, false,
       nullptr},
      {"Dimjogang 90 deg", [&](bool v) { oddbSetDimjogang(f.line, 1.5707963267948966, v); }, false,
       nullptr},
      {"Dimlwd 211", [&](bool v) { oddbSetDimlwd(f.line, OdDb::kLnWt211, v); }, false, nullptr},
      {"Dimblk null", [&](bool v) { oddbSetDimblk(f.line, OdDbObjectId(), v); }, false, nullptr},
      {"Dimclrd any", [&](bool v) { oddbSetDimclrd(f.line, OdCmColor(), v); }, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A chain of the application name alone removes that application's data, so a row starts
    // without leftovers from the one before.
    f.line->setXData(OdResBuf::newRbFromOdString(1001, u"ACAD").get());
    if (row.refused) {
      // Caught by hand instead of with EXPECT_THROW, because the variable name inside the
      // exception is compared too.
      try {
        row.set(true);
        ADD_FAILURE() << "not refused";
      } catch (const OdError_InvalidSysvarValue& error) {
        EXPECT_EQ(error.name(), OdString(row.key));
      }
      EXPECT_TRUE(f.line->getXData(u"ACAD").isNull()) << "nothing written";
      // Unchecked, and while undoing, the value is written as it is.
      row.set(false);
      EXPECT_FALSE(f.line->getXData(u"ACAD").isNull());
      f.line->setXData(OdResBuf::newRbFromOdString(1001, u"ACAD").get());
      // The flag is set directly on the implementation object to imitate an undo in progress, and
      // cleared after the call; left set, it would switch off the checks for the rows that follow.
      OdDbObjectImpl::getImpl(f.line.get())->setFlags(OdDbObjectImpl::kUndoing);
      EXPECT_NO_THROW(row.set(true));
      OdDbObjectImpl::getImpl(f.line.get())->clearFlags(OdDbObjectImpl::kUndoing);
    } else {
      EXPECT_NO_THROW(row.set(true));
    }
    // Reached by both kinds of row: the refused values were last written under the undo flag, the
    // accepted ones with the check on.
    EXPECT_FALSE(f.line->getXData(u"ACAD").isNull());
  }
  // The ranged checks carry their range.
  try {
    // Without the last argument the setter checks, so ordinary callers get the range test by
    // default.
    oddbSetDimadec(f.line, 9);
    ADD_FAILURE() << "not refused";
  } catch (const OdError_InvalidSysvarValue& error) {
    ASSERT_FALSE(error.lowerLimit().isNull());
    EXPECT_EQ(error.lowerLimit()->getInt32(), 0);
    EXPECT_EQ(error.upperLimit()->getInt32(), 8);
  }
  try {
    oddbSetDimjogang(f.line, 2.0);
    ADD_FAILURE() << "not refused";
  } catch (const OdError_InvalidSysvarValue& error) {
    ASSERT_FALSE(error.lowerLimit().isNull());
    // Five degrees in radians. The upper limit, pi/2, belongs to the range: the 90 degree row
    // above passes with that very number.
    EXPECT_EQ(error.lowerLimit()->getDouble(), 0.08726646259971647);
    EXPECT_EQ(error.upperLimit()->getDouble(), 1.5707963267948966);
  }
  // The name of the check flag of the conversions.
  EXPECT_THROW(oddbSetDimscaleOverride(f.line, -0.5), OdError_InvalidSysvarValue);
  oddbSetDimscaleOverride(f.line, 0.5);
  EXPECT_EQ(oddbDimscale(f.styleId, f.line), 0.5);
}

// Plants a value whose group doesn't fit its variable. The getter must not convert it; it gives
// the default for the drawing's measurement system, logs one warning and leaves the stored pair
// alone.
TEST(DimVarOverrides, ValuesOfTheWrongKindGiveTheDefault) {
  OverrideFixture f;
  // `pair` is the code item and the mismatched value item; `expect` reads the variable once and
  // compares it with the default for the given measurement system.
  struct Row {
    const char* what;
    OdResBufPtr pair[2];
    std::function<void(bool metric)> expect;
  };
  const Row rows[] = {
      {"DIMTAD from 1040",
       {f.integer(77), f.real(3.0)},
       [&](bool metric) { EXPECT_EQ(oddbDimtad(f.styleId, f.line), metric ? 1 : 0); }},
      {"DIMASZ from 1070",
       {f.integer(41), f.integer(3)},
       [&](bool metric) { EXPECT_EQ(oddbDimasz(f.styleId, f.line), metric ? 2.5 : 0.18); }},
      // The colour reading refuses with a plain error 68: still a wrong kind.
      {"DIMCLRD from 1000",
       {f.integer(176), f.text(1000, u"red")},
       [&](bool) {
         EXPECT_EQ(oddbDimclrd(f.styleId, f.line).colorMethod(), OdCmPackedColor::kByBlock);
       }},
      {"DIMTOFL from 1000",
       {f.integer(172), f.text(1000, u"x")},
       [&](bool metric) { EXPECT_EQ(oddbDimtofl(f.styleId, f.line), metric); }},
  };
  // The default follows MEASUREMENT of the line's database, so the same bad pair reads as 0.18 or
  // 2.5 for DIMASZ and as 0 or 1 for DIMTAD.
  for (const bool metric : {false, true}) {
    f.database->setMEASUREMENT(metric ? 1 : 0);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (metric ? " metric" : " imperial"));
      f.store({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), row.pair[0], row.pair[1],
               f.text(1002, u"}")});
      const std::size_t before = f.warnings();
      row.expect(metric);
      EXPECT_EQ(f.warnings(), before + 1);
      // The override is left for the audit.
      EXPECT_EQ(f.acad().size(), 6u);
    }
  }
  // Neither the entity nor the style in a database: the imperial default, no warning.
  const OdDbLinePtr loose = OdDbLine::createObject();
  // Set to metric on purpose: the loose line has no database to ask, so this setting must not
  // reach it. A result of 2.5 below would mean that it did.
  f.database->setMEASUREMENT(1);
  f.store({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(41), f.integer(3),
           f.text(1002, u"}")},
          loose);
  const std::size_t before = f.warnings();
  EXPECT_EQ(oddbDimasz(OdDbObjectId(), loose), 0.18);
  EXPECT_EQ(f.warnings(), before);
}

// Builds the style with the line's overrides laid over it in a separate record. Bad pairs make the
// call return an error code, yet the record is still filled, so a caller must not take the code to
// mean that nothing was done.
TEST(DimVarOverrides, EffectiveSetOfAStyleRecord) {
  OverrideFixture f;
  f.block(f.style(OdDb::kForWrite)).m_DIMTAD = 2;
  // A 16-bit variable held as a real is skipped; the other pairs are taken; code 5 names an
  // arrowhead the drawing lacks.
  f.store({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(77), f.real(3.0), f.integer(40),
           f.real(2.0), f.integer(5), f.text(1000, u"Open"), f.integer(270), f.integer(4),
           f.text(1002, u"}")});
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
  EXPECT_EQ(oddbApplyDimVarOverrides(f.styleId, f.line, record),
            eInvalidResBufWithDimensionStyleData);
  // The real 3.0 given for DIMTAD was passed over, so the style's 2 shows through. The pair for 40
  // stands behind it in the chain and still arrives, as DIMSCALE 2.0.
  EXPECT_EQ(f.block(record).m_DIMTAD, 2);
  EXPECT_EQ(f.block(record).m_DIMSCALE, 2.0);
  EXPECT_EQ(oddbSymbolRecordName(f.block(record).m_DIMBLK), OdString(u"_Open"));

  // The reporting form turns the result into warning 311.
  const std::size_t before = f.warnings();
  oddbGetDimStyleData(f.styleId, f.line, record);
  EXPECT_EQ(f.warnings(), before + 1);

  // A code without its value ends the scan; what came before is kept.
  f.store(
      {f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(140), f.real(0.4), f.integer(141)});
  const OdDbDimStyleTableRecordPtr second = OdDbDimStyleTableRecord::createObject();
  // This chain stops right after 141, with neither a value nor a closing brace. The complete pair
  // before it, 140 with 0.4, is applied, and the variables without a pair come from the style.
  EXPECT_EQ(oddbApplyDimVarOverrides(f.styleId, f.line, second),
            eInvalidResBufWithDimensionStyleData);
  EXPECT_EQ(f.block(second).m_DIMTXT, 0.4);
  EXPECT_EQ(f.block(second).m_DIMTAD, 2);

  // Sound overrides: eOk and no warning.
  f.store({f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(140), f.real(0.4),
           f.text(1002, u"}")});
  const std::size_t quiet = f.warnings();
  oddbGetDimStyleData(f.styleId, f.line, second);
  EXPECT_EQ(f.warnings(), quiet);
}

// The opposite direction: a record is compared with the style and only the differences become
// pairs. The section is rebuilt from nothing, so a pair the record doesn't call for vanishes. A
// null style is refused here, unlike in the getters, where it stands for the drawing's first
// style.
TEST(DimVarOverrides, StyleDataReplacesTheSection) {
  OverrideFixture f;
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
  // Starts as an exact copy of the style, so the variables changed below are the only differences.
  f.block(record) = f.block(f.style());
  f.block(record).m_DIMTXT = 0.3;
  // An old section and foreign items: the old section goes, the new one comes first.
  f.store({f.text(1000, u"Kept"), f.text(1000, u"DSTYLE"), f.text(1002, u"{"), f.integer(40),
           f.real(5.0), f.text(1002, u"}"), f.integer(9)});
  oddbSetDimStyleData(f.styleId, f.line, record);
  // The stored 40 with 5.0 is gone because the record agrees with the style on DIMSCALE. "Kept"
  // and 9 stood on either side of the old section and now follow the new one in their old order.
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 140", "1040 0.3", "1002 }",
                             "1000 Kept", "1070 9"}));

  // Pairs follow the block's order whatever order they differ in.
  f.block(record).m_DIMADEC = 3;
  f.block(record).m_DIMCLRD.setColorIndex(5);
  oddbSetDimStyleData(f.styleId, f.line, record);
  // 179 and 176 were changed after 140 but come before it, so the result doesn't depend on the
  // order of the changes. Here the section already existed and is replaced, not added to.
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 DSTYLE", "1002 {", "1070 179", "1070 3", "1070 176",
                             "1070 5", "1070 140", "1040 0.3", "1002 }", "1000 Kept", "1070 9"}));

  // A record equal to the style leaves no section.
  f.block(record) = f.block(f.style());
  oddbSetDimStyleData(f.styleId, f.line, record);
  // With no difference left the whole section goes, braces and name included, while the foreign
  // items stay.
  EXPECT_EQ(f.acad(), (Items{"1001 ACAD", "1000 Kept", "1070 9"}));
  const OdDbLinePtr plain = f.addLine();
  oddbSetDimStyleData(f.styleId, plain, record);
  // A line that had no data gets none; an empty section would be a change to the object without
  // meaning.
  EXPECT_TRUE(plain->getXData(u"ACAD").isNull());

  // The style must open.
  EXPECT_THROW(oddbSetDimStyleData(OdDbObjectId(), plain, record), OdError);
}

} // namespace
