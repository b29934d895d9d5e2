/*
 * Tests the dimension variable block and the helpers around it: defaults, exchange by group code,
 * the legacy DIMFIT and DIMUNIT values, overrides kept in extended data, and the filing of dates.
 * The defaults are checked against tables written out here, while tests that must reach every
 * variable take their codes from OdDimVars.def, so a variable added there joins them by itself.
 * Tests that resolve handles or need stored objects use a fixture with a database; the others work
 * on a block alone.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/symboltables/OdDimensionInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/values/OdJulianDateTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::ObjectDataFixture;

// One row per real variable. The pointer to member lets a single loop read a different variable
// for each row.
struct RealDefault {
  const char* name;
  double OdDimensionInfo::*member;
  double imperial;
  double metric;
};

// Integer variables differ in type, so their member pointers cannot share a table column. Each
// instantiation widens its own member to OdInt32 and has the same signature, which the table can
// hold.
template <auto Member>
OdInt32 readMember(const OdDimensionInfo& info) {
  return OdInt32(info.*Member);
}

struct IntegerDefault {
  const char* name;
  OdInt32 (*read)(const OdDimensionInfo&);
  OdInt32 imperial;
  OdInt32 metric;
};

// The row macros build the trace name and the member from one token, so a failure message cannot
// name another variable than the one read.
#define REAL_ROW(name, imperial, metric)                                                           \
  { #name, &OdDimensionInfo::m_##name, imperial, metric }
#define INT_ROW(name, imperial, metric)                                                            \
  { #name, &readMember < &OdDimensionInfo::m_##name>, imperial, metric }

// The variables whose imperial and metric values differ.
const RealDefault kRealDefaults[] = {
    REAL_ROW(DIMALTF, 25.4, 0.03937007874016),
    REAL_ROW(DIMASZ, 0.18, 2.5),
    REAL_ROW(DIMCEN, 0.09, 2.5),
    REAL_ROW(DIMDLI, 0.38, 3.75),
    REAL_ROW(DIMEXE, 0.18, 1.25),
    REAL_ROW(DIMEXO, 0.0625, 0.625),
    REAL_ROW(DIMGAP, 0.09, 0.625),
    REAL_ROW(DIMTXT, 0.18, 2.5),
};

const IntegerDefault kIntegerDefaults[] = {
    INT_ROW(DIMALTD, 2, 3), INT_ROW(DIMALTTD, 2, 3),  INT_ROW(DIMDEC, 4, 2),
    INT_ROW(DIMTDEC, 4, 2), INT_ROW(DIMDSEP, 46, 44), INT_ROW(DIMTAD, 0, 1),
    INT_ROW(DIMTIH, 1, 0),  INT_ROW(DIMTOH, 1, 0),    INT_ROW(DIMTOFL, 0, 1),
    INT_ROW(DIMTOLJ, 1, 0), INT_ROW(DIMTZIN, 0, 8),   INT_ROW(DIMZIN, 0, 8),
};

#undef REAL_ROW
#undef INT_ROW

// Compares reals exactly: defaults are stored as literals and no arithmetic takes place. The trace
// adds the variable's name to a failure, which would otherwise show just two numbers.
void expectColumn(const OdDimensionInfo& info, bool metric) {
  for (const RealDefault& row : kRealDefaults) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(info.*row.member, metric ? row.metric : row.imperial);
  }
  for (const IntegerDefault& row : kIntegerDefaults) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read(info), metric ? row.metric : row.imperial);
  }
}

// Every code of the block with a value of its own in extended-data form.
std::vector<int> blockCodes() {
  // Includes the variable list with a macro that keeps only the group code, so the result follows
  // the block's order and size.
  return {
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check) dxfCode,
#include "database/core/symboltables/OdDimVars.def"
  };
}

// The constructor must give the imperial column, and setDefaults must reach either column from any
// earlier state.
TEST(DimensionInfo, DefaultsByMeasurement) {
  const dbobjdata_test::ObjectDataScope scope;
  OdDimensionInfo info;
  expectColumn(info, false);
  EXPECT_EQ(info.m_DIMATFIT, 3);
  EXPECT_EQ(info.m_DIMLWD, -2);
  EXPECT_TRUE(info.dimclrd().isByBlock());
  EXPECT_EQ(info.m_DIMJOGANG, 0.7853981633974483);
  EXPECT_EQ(info.m_DIMMZF, 100.0);

  // These two variables are not in the tables above; changing them first shows that setDefaults
  // resets the whole block and not only the values that differ by measurement.
  info.m_DIMSCALE = 7.0;
  info.setDimpost(OdString(u"mm"));
  // Any value but 0 selects metric, so -1 must do the same as 1.
  info.setDefaults(-1);
  expectColumn(info, true);
  EXPECT_EQ(info.m_DIMSCALE, 1.0);
  EXPECT_TRUE(info.dimpost().isEmpty());
  info.setDefaults(0);
  expectColumn(info, false);
}

TEST(DimensionInfo, DefaultFunctionsFollowTheColumns) {
  EXPECT_EQ(dimVarDefaultDIMDSEP(true), 44);
  EXPECT_EQ(dimVarDefaultDIMDSEP(false), 46);
  EXPECT_EQ(dimVarDefaultDIMALTF(true), 0.03937007874016);
  EXPECT_EQ(dimVarDefaultDIMALTF(false), 25.4);
  EXPECT_TRUE(dimVarDefaultDIMCLRT(true).isByBlock());
}

// Copies a block variable by variable through buffers, starting from a target with imperial
// values, so that a code which sets nothing leaves a visible difference wherever the source
// differs.
TEST(DimensionInfo, ExchangeByGroupCodeRoundTrips) {
  ObjectDataFixture fixture;
  OdDimensionInfo source;
  source.setDefaults(1);
  source.m_DIMALT = 1;
  // 200 needs an unsigned byte: read as a signed one it would come back as -56.
  source.m_DIMZIN = 200;
  source.m_DIMLWD = -3;
  source.m_DIMLWE = 211;
  source.setDimpost(OdString(u"<> mm"));
  // The text style travels as a handle, so setByDxfCode needs the database to turn it back into an
  // id.
  source.m_DIMTXSTY = fixture.wallsId;
  OdCmColor red;
  red.setColorIndex(1);
  source.setDimclrt(red);

  OdDimensionInfo target;
  for (int code : blockCodes()) {
    SCOPED_TRACE(code);
    const OdResBufPtr value = source.getByDxfCode(code);
    ASSERT_FALSE(value.isNull());
    target.setByDxfCode(code, value.get(), fixture.database);
    EXPECT_TRUE(target.getByDxfCode(code)->isEqualTo(value.get()));
  }
  // Looks at the members directly as well, since the loop compares two results of getByDxfCode and
  // would not notice a value that it reports wrongly for both blocks.
  EXPECT_EQ(target.m_DIMTXSTY, fixture.wallsId);
  EXPECT_EQ(target.m_DIMLWD, -3);
  EXPECT_EQ(target.m_DIMZIN, 200);
  EXPECT_EQ(target.dimclrt().colorIndex(), 1);
}

// Checks one variable of each form: flag, string, real, handle, lineweight, colour and byte. The
// block's own code, such as 170, selects the variable; the buffer carries the extended-data code,
// here 1070.
TEST(DimensionInfo, ExtendedDataFormsOfTheValues) {
  const dbobjdata_test::ObjectDataScope scope;
  OdDimensionInfo info;
  info.m_DIMALT = 2; // a flag byte out of its range still reads as set
  info.setDimpost(OdString(u"x"));
  const struct {
    int code;
    int expectedCode;
  } rows[] = {{170, 1070}, {3, 1000},   {40, 1040}, {342, 1005},
              {371, 1070}, {176, 1070}, {78, 1070}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(info.getByDxfCode(row.code)->groupCode(), row.expectedCode);
  }
  // The flag byte 2 set above comes out as 1, because a flag is reduced to set or not set.
  EXPECT_EQ(info.getByDxfCode(170)->getInt16(), 1);
  EXPECT_EQ(info.getByDxfCode(3)->getString(), OdString(u"x"));
  // The colour still has its default, by block, whose index is 0.
  EXPECT_EQ(info.getByDxfCode(176)->getInt16(), 0);
  // Codes 5, 6 and 7 can set an arrowhead by name but have no value to read back; 999 and 0 belong
  // to no variable.
  for (int code : {5, 6, 7, 999, 0})
    EXPECT_TRUE(info.getByDxfCode(code).isNull()) << code;
}

TEST(DimensionInfo, SettingByGroupCodeEdgeCases) {
  const dbobjdata_test::ObjectDataScope scope;
  OdDimensionInfo info;
  // A null buffer is refused whatever the code; an unknown code changes nothing.
  EXPECT_THROW(info.setByDxfCode(999, nullptr, nullptr), OdError_InvalidResBuf);
  // The buffer's own code 40 plays no part: only the groupCode argument picks the variable, so
  // DIMSCALE keeps 1.0 and does not become 5.0.
  info.setByDxfCode(999, OdResBuf::newRbDouble(40, 5.0).get(), nullptr);
  EXPECT_EQ(info.m_DIMSCALE, 1.0);

  // Colours from a 16-bit buffer: out of 0..257 is by block.
  for (OdInt16 index : {300, -5}) {
    info.setDimclrd(OdCmColor());
    info.setByDxfCode(176, OdResBuf::newRbInt16(70, index).get(), nullptr);
    EXPECT_TRUE(info.dimclrd().isByBlock()) << index;
  }
  // 256 lies inside the accepted range and means by layer, so it must not fall back to by block
  // like 300.
  info.setByDxfCode(176, OdResBuf::newRbInt16(70, 256).get(), nullptr);
  EXPECT_TRUE(info.dimclrd().isByLayer());

  // A byte variable keeps the low eight bits: 264 is 256 + 8, so 8 is stored and no error is
  // raised.
  info.setByDxfCode(78, OdResBuf::newRbInt16(1070, 264).get(), nullptr);
  EXPECT_EQ(info.m_DIMZIN, 8);
  // Negative lineweights are special values and must keep their sign.
  info.setByDxfCode(371, OdResBuf::newRbInt16(1070, -3).get(), nullptr);
  EXPECT_EQ(info.m_DIMLWD, -3);

  // A buffer of the wrong kind keeps the variable.
  EXPECT_THROW(info.setByDxfCode(40, OdResBuf::newRbFromOdString(1000, u"2").get(), nullptr),
               OdError_InvalidResBuf);
  EXPECT_EQ(info.m_DIMSCALE, 1.0);
  // A colour from a string is the plain error 68.
  try {
    // The typed handler comes first because handlers are tried in order and the general one would
    // take the typed error too. The failure after the call covers the case where nothing is
    // thrown.
    info.setByDxfCode(177, OdResBuf::newRbFromOdString(1000, u"red").get(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const OdError_InvalidResBuf&) {
    ADD_FAILURE() << "the typed error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidResBuf);
  }
  // Arrowhead names need a database.
  EXPECT_EQ(odTestCodeOf([&] {
              // Turning the name "_Dot" into a block id needs a database, and the null one gives
              // eNoDatabase.
              info.setByDxfCode(5, OdResBuf::newRbFromOdString(1000, u"_Dot").get(), nullptr);
            }),
            eNoDatabase);
}

// Metric defaults and four changed variables make the header differ from a fresh style, so the
// comparison by group code shows whether the assignment carried the values over.
TEST(DimensionInfo, AssignmentCopiesEveryVariable) {
  ObjectDataFixture fixture;
  OdDimensionInfo header;
  header.setDefaults(1);
  header.m_DIMMZF = 3.0;
  header.setDimmzs(OdString(u"cm"));
  header.m_DIMALTMZF = 4.0;
  header.setDimaltmzs(OdString(u"in"));
  OdDimensionInfo style;
  style = header;
  for (int code : blockCodes()) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(style.getByDxfCode(code)->isEqualTo(header.getByDxfCode(code).get()));
  }
}

// DIMTMOVE decides first: 1 gives 4 and 2 gives 5 for a valid DIMATFIT, and only 0 lets DIMATFIT
// through. If either is out of range the result is 3, as for (7, 0) and (0, 3).
TEST(DimensionInfo, LegacyDimfitAndDimunit) {
  OdDimensionInfo info;
  const struct {
    OdInt16 atfit;
    OdInt16 tmove;
    int dimfit;
  } fits[] = {{2, 0, 2}, {0, 1, 4}, {3, 1, 4}, {1, 2, 5}, {7, 0, 3}, {-1, 0, 3}, {0, 3, 3}};
  for (const auto& row : fits) {
    info.m_DIMATFIT = row.atfit;
    info.m_DIMTMOVE = row.tmove;
    EXPECT_EQ(info.dimfit(), row.dimfit) << row.atfit << "," << row.tmove;
  }
  info.setDimfit(4);
  EXPECT_EQ(info.m_DIMATFIT, 3);
  EXPECT_EQ(info.m_DIMTMOVE, 1);
  // 9 is no DIMFIT value and splits like 3, into DIMATFIT 3 and DIMTMOVE 0.
  info.setDimfit(9);
  EXPECT_EQ(info.m_DIMATFIT, 3);
  EXPECT_EQ(info.m_DIMTMOVE, 0);

  // DIMFRAC matters only for DIMLUNIT 4 and 5, where 2 raises the result by two: (4, 2) gives 6
  // and (5, 2) gives 7. DIMLUNIT 6 gives 8 with any valid DIMFRAC, and a pair out of range gives
  // 2.
  const struct {
    OdInt16 lunit;
    OdInt16 frac;
    int dimunit;
  } units[] = {{4, 2, 6}, {6, 0, 8}, {6, 1, 8}, {6, 2, 8}, {5, 2, 7}, {0, 0, 2}, {2, 3, 2}};
  for (const auto& row : units) {
    info.m_DIMLUNIT = row.lunit;
    info.m_DIMFRAC = row.frac;
    EXPECT_EQ(info.dimunit(), row.dimunit) << row.lunit << "," << row.frac;
  }
  info.setDimunit(7);
  EXPECT_EQ(info.m_DIMLUNIT, 5);
  EXPECT_EQ(info.m_DIMFRAC, 2);
  // Both neighbours of the valid range 1 to 8 fall back to the same pair, DIMLUNIT 2 and DIMFRAC
  // 2.
  for (int value : {0, 9}) {
    info.setDimunit(value);
    EXPECT_EQ(info.m_DIMLUNIT, 2);
    EXPECT_EQ(info.m_DIMFRAC, 2);
  }
}

// The six conversions over their whole domain and just beyond it.
TEST(DimensionInfo, LegacyConversionTables) {
  // DIMFIT by DIMATFIT (rows -1..4) and DIMTMOVE (columns -1..3).
  const int fits[6][5] = {
      {3, 3, 3, 3, 3}, {3, 0, 4, 5, 3}, {3, 1, 4, 5, 3},
      {3, 2, 4, 5, 3}, {3, 3, 4, 5, 3}, {3, 3, 3, 3, 3},
  };
  // Rows and columns both start at -1, hence the + 1 in each index: DIMATFIT 2 with DIMTMOVE 1
  // reads fits[3][2], which is 4.
  for (int atfit = -1; atfit <= 4; ++atfit) {
    for (int tmove = -1; tmove <= 3; ++tmove)
      EXPECT_EQ(oddbDimfitFromAtfitTmove(atfit, tmove), fits[atfit + 1][tmove + 1])
          << atfit << "," << tmove;
  }
  // DIMFIT -1..6 split back.
  const int atfits[8] = {3, 0, 1, 2, 3, 3, 3, 3};
  // The split keeps less than the pair held: (0, 1) composes to 4, and 4 splits into (3, 1).
  // Values 0 to 5 themselves survive a split followed by a composition.
  const int tmoves[8] = {0, 0, 0, 0, 0, 1, 2, 0};
  for (int fit = -1; fit <= 6; ++fit) {
    EXPECT_EQ(oddbDimatfitFromDimfit(fit), atfits[fit + 1]) << fit;
    EXPECT_EQ(oddbDimtmoveFromDimfit(fit), tmoves[fit + 1]) << fit;
  }
  // DIMUNIT by DIMLUNIT (rows 0..7) and DIMFRAC (columns -1..3).
  const int units[8][5] = {
      {2, 2, 2, 2, 2}, {2, 1, 1, 1, 2}, {2, 2, 2, 2, 2}, {2, 3, 3, 3, 2},
      {2, 4, 4, 6, 2}, {2, 5, 5, 7, 2}, {2, 8, 8, 8, 2}, {2, 2, 2, 2, 2},
  };
  // Only the column is shifted here, as the rows start at 0: DIMLUNIT 4 with DIMFRAC 2 reads
  // units[4][3], which is 6.
  for (int lunit = 0; lunit <= 7; ++lunit) {
    for (int frac = -1; frac <= 3; ++frac)
      EXPECT_EQ(oddbDimunitFromLunitFrac(lunit, frac), units[lunit][frac + 1])
          << lunit << "," << frac;
  }
  // DIMUNIT 0..9 split back.
  const int lunits[10] = {2, 1, 2, 3, 4, 5, 4, 5, 6, 2};
  // An invalid DIMUNIT gives DIMFRAC 2, whereas the valid 2 gives 0; both pairs compose to 2
  // again.
  const int fracs[10] = {2, 0, 0, 0, 0, 0, 2, 2, 0, 2};
  for (int unit = 0; unit <= 9; ++unit) {
    EXPECT_EQ(oddbDimlunitFromDimunit(unit), lunits[unit]) << unit;
    EXPECT_EQ(oddbDimfracFromDimunit(unit), fracs[unit]) << unit;
  }
}

// Each reader returns whether the buffer's kind fits and writes its output only then, so a caller
// can keep the old value after a refusal. The colour reader differs: for a string it throws.
TEST(DimensionInfo, TypedReadersRefuseOnlyTheWrongKind) {
  const dbobjdata_test::ObjectDataScope scope;
  OdInt16 number = 7;
  EXPECT_TRUE(oddbResBufToInt16(number, OdResBuf::newRbInt16(1070, 3)));
  EXPECT_EQ(number, 3);
  EXPECT_FALSE(oddbResBufToInt16(number, OdResBuf::newRbDouble(1040, 1.0)));
  // Still the 3 from the first call, so the refused real left the output alone.
  EXPECT_EQ(number, 3);
  OdUInt8 byte = 0;
  EXPECT_TRUE(oddbResBufToInt8(byte, OdResBuf::newRbInt16(1070, 255)));
  EXPECT_EQ(byte, 255);
  OdInt32 weight = 0;
  EXPECT_TRUE(oddbResBufToLineWeight(weight, OdResBuf::newRbInt16(1070, -2)));
  EXPECT_EQ(weight, -2);
  bool flag = false;
  EXPECT_TRUE(oddbResBufToBool(flag, OdResBuf::newRbInt16(1070, 2)));
  EXPECT_TRUE(flag);
  OdCmColor color;
  EXPECT_THROW(oddbResBufToColor(color, OdResBuf::newRbFromOdString(1000, u"red")), OdError);
  EXPECT_TRUE(oddbResBufToColor(color, OdResBuf::newRbInt16(1070, 0)));
  EXPECT_TRUE(color.isByBlock());
}

// A single buffer serves all calls, which shows that a filler replaces both the group code and the
// value left by the previous one. The set argument chooses between drawing codes, such as 70 and
// 40, and extended-data codes, such as 1070.
TEST(DimensionInfo, ValueFillersBySet) {
  const dbobjdata_test::ObjectDataScope scope;
  const OdResBufPtr buffer = OdResBuf::newRb();
  dimVarToResBuf(true, buffer.get(), kDimVarDxfCodes);
  EXPECT_EQ(buffer->groupCode(), 70);
  EXPECT_EQ(buffer->getInt16(), 1);
  dimVarToResBuf(true, buffer.get(), kDimVarXDataCodes);
  EXPECT_EQ(buffer->groupCode(), 1070);
  dimVarToResBuf(OdUInt8(200), buffer.get(), kDimVarXDataCodes);
  EXPECT_EQ(buffer->getInt16(), 200);
  dimVarToResBuf(2.5, buffer.get(), kDimVarDxfCodes);
  EXPECT_EQ(buffer->groupCode(), 40);
  dimVarToResBuf(OdCmColor(OdCmPackedColor::kByBlock), buffer.get(), kDimVarXDataCodes);
  EXPECT_EQ(buffer->groupCode(), 1070);
  EXPECT_EQ(buffer->getInt16(), 0);
}

// "DSTYLE", "{", (1070 40, 1040 2.0), (1070 77, 1070 1), "}" as the object's "ACAD" data.
OdDbObjectId objectWithOverrides(ObjectDataFixture& fixture, bool brokenSecondPair = false) {
  const OdDbObjectId id = fixture.addObject();
  Chain chain;
  chain.app(u"ACAD").text(1000, OdString(u"DSTYLE")).text(1002, OdString(u"{"));
  // An override is two items in a row: a 1070 item with the variable's group code, then its value.
  // The broken form stores the second code as a real, 77.0, so it cannot be read as a code.
  chain.int16(1070, 40).real(1040, 2.0);
  if (brokenSecondPair)
    chain.real(1040, 77.0).int16(1070, 1);
  else
    chain.int16(1070, 77).int16(1070, 1);
  chain.text(1002, OdString(u"}"));
  fixture.open(id)->setXData(chain.head().get());
  return id;
}

// Looks up and removes overrides on a stored object. The blocks release the object before it is
// opened again, in another mode or to read the result back.
TEST(DimensionInfo, OverrideListLookupAndRemoval) {
  ObjectDataFixture fixture;
  const OdDbObjectId id = objectWithOverrides(fixture);
  {
    const OdDbObjectPtr object = fixture.open(id, OdDb::kForRead);
    const OdResBufPtr tad = oddbGetDimVarOverride(object, 77);
    ASSERT_FALSE(tad.isNull());
    EXPECT_EQ(tad->groupCode(), 1070);
    EXPECT_EQ(tad->getInt16(), 1);
    EXPECT_TRUE(oddbGetDimVarOverride(object, 41).isNull());
    EXPECT_FALSE(oddbHasDimtixOverride(object));
  }
  {
    const OdDbObjectPtr object = fixture.open(id);
    // 41 is not in the list, so this call must leave everything in place before the next one takes
    // out 40.
    oddbRemoveDimVarOverride(object, 41);
    oddbRemoveDimVarOverride(object, 40);
  }
  const OdDbObjectPtr object = fixture.open(id, OdDb::kForRead);
  // Both items of the removed pair are gone, while the markers, the braces and the other pair stay
  // in order.
  EXPECT_EQ(dbobjdata_test::describe(object->getXData(u"ACAD").get()),
            dbobjdata_test::describe(Chain()
                                         .app(u"ACAD")
                                         .text(1000, OdString(u"DSTYLE"))
                                         .text(1002, OdString(u"{"))
                                         .int16(1070, 77)
                                         .int16(1070, 1)
                                         .text(1002, OdString(u"}"))
                                         .head()
                                         .get()));
}

// Lookup and removal treat a malformed list differently: a lookup that meets the bad item answers
// null, but a removal raises eBadDxfSequence.
TEST(DimensionInfo, BrokenOverrideList) {
  ObjectDataFixture fixture;
  const OdDbObjectId id = objectWithOverrides(fixture, /*brokenSecondPair=*/true);
  const OdDbObjectPtr object = fixture.open(id);
  EXPECT_TRUE(oddbGetDimVarOverride(object, 77).isNull());
  EXPECT_EQ(odTestCodeOf([&] { oddbRemoveDimVarOverride(object, 77); }), eBadDxfSequence);
  // The pair for 40 stands before the bad item, so it is still found, and the failed removal has
  // not disturbed it.
  EXPECT_FALSE(oddbGetDimVarOverride(object, 40).isNull());

  const OdDbObjectId plain = fixture.addObject();
  const OdDbObjectPtr withoutData = fixture.open(plain);
  // An object without extended data counts as having no overrides, and removing one from it is no
  // error.
  EXPECT_FALSE(oddbHasDimatfitOverride(withoutData));
  EXPECT_NO_THROW(oddbRemoveDimVarOverride(withoutData, 40));
}

// A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so 86399999 is the largest time within
// it. Larger values come back as that limit and do not carry into the next day, so the day number
// stays the same.
TEST(DimensionInfo, DatesClampTheirMilliseconds) {
  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create();
  const struct {
    OdUInt32 written;
    OdUInt32 read;
  } rows[] = {{86399999, 86399999}, {86400000, 86399999}, {0xFFFFFFFF, 86399999}, {5, 5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    // The filer is shared by the rows: it must be emptied before writing and rewound before
    // reading, or a row would read the wrong data.
    filer->clear();
    OdJulianDateTime date;
    date.setJulianDate(2451545, row.written);
    oddbWriteJulianDate(filer, date);
    filer->rewind();
    const OdJulianDateTime read = oddbReadJulianDate(filer);
    EXPECT_EQ(read.julianDay(), 2451545u);
    EXPECT_EQ(read.msecsPastMidnight(), row.read);
  }
}

} // namespace
