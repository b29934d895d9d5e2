/*
 * Drives the setters of the header and dimension variables with values just outside and at the
 * ends of what their checks accept, and compares errors, notices, undo records and stored values.
 * The two variable tables are expanded into type-erased rows, so one loop can serve variables of
 * different types. The form of a row's check picks the probes, and a probe reaches the setter as a
 * number or an id. Further tests pin the opcode numbering, the silence of the checks during undo,
 * the wording of the errors, and the dictionary a refused id leaves behind.
 */
#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbHeaderCheck.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using header_test::HeaderFixture;
using header_test::ValidDrawing;

// One setter of the variable tables, reached without knowing its type.
struct SetterRow {
  std::string name; // upper case
  bool dimension = false;
  OdDbHeaderCheck check;
  // Number of the variable's undo record; the table test requires it to be unique across both
  // tables.
  OdInt16 opcode = 0;
  // A number in the variable's type (integers wrap into its width); false for other kinds.
  std::function<bool(OdDbDatabase*, double)> setNumber;
  // False for variables that are no ids.
  std::function<bool(OdDbDatabase*, const OdDbObjectId&)> setId;
  // Reads the value and hands the same one back, which the setter must treat as no change.
  std::function<void(OdDbDatabase*)> setStoredAgain;
  // Runs the action and tells whether the stored value is the same afterwards.
  std::function<bool(OdDbDatabase*, const std::function<void()>&)> keepsValue;
  // The stored value as a number, for numeric variables.
  std::function<double(OdDbDatabase*)> storedNumber;
};

// Equality that suits a before-and-after comparison: two NaN reals count as the same, since plain
// == would report an untouched NaN as changed. Annotation scales are compared by object, so
// another scale of the same name differs. For reals 0.0 and -0.0 are equal, so a changed sign of
// zero goes unseen.
template <class T>
bool sameValue(const T& first, const T& second) {
  if constexpr (std::is_same_v<T, double>)
    return first == second || (std::isnan(first) && std::isnan(second));
  else if constexpr (std::is_same_v<T, OdDbAnnotationScalePtr>)
    return first.get() == second.get();
  else
    return first == second;
}

// Erases the type T: each lambda copies the member pointers it needs, so the row stays usable
// after this call returns. A branch that does not fit T is dropped at compile time, and the lambda
// then only reports false or NaN.
template <class T>
SetterRow makeRow(const char* name, bool dimension, OdDbHeaderCheck check, OdInt16 opcode,
                  void (OdDbDatabase::*setter)(T), T (OdDbDatabase::*getter)() const) {
  SetterRow row;
  row.name = name;
  row.dimension = dimension;
  row.check = check;
  row.opcode = opcode;
  row.setNumber = [setter](OdDbDatabase* database, double number) {
    // The step through OdInt64 matters for unsigned types: converting -1.0 straight to one is
    // undefined, while -1 as a 64-bit integer wraps predictably, to 255 in 8 bits or 65535 in 16.
    if constexpr (std::is_integral_v<T>) {
      (database->*setter)(static_cast<T>(static_cast<OdInt64>(number)));
      return true;
    } else if constexpr (std::is_same_v<T, double>) {
      (database->*setter)(number);
      return true;
    }
    return false;
  };
  row.setId = [setter](OdDbDatabase* database, const OdDbObjectId& id) {
    if constexpr (std::is_same_v<T, OdDbObjectId>) {
      (database->*setter)(id);
      return true;
    }
    return false;
  };
  row.setStoredAgain = [setter, getter](OdDbDatabase* database) {
    const T stored = (database->*getter)();
    (database->*setter)(stored);
  };
  row.keepsValue = [getter](OdDbDatabase* database, const std::function<void()>& action) {
    // A copy taken before the action, so a store made by the action cannot change both sides of
    // the comparison.
    const T before = (database->*getter)();
    action();
    return sameValue(before, (database->*getter)());
  };
  row.storedNumber = [getter](OdDbDatabase* database) {
    if constexpr (std::is_arithmetic_v<T>)
      return double((database->*getter)());
    // NaN equals nothing, so a numeric comparison on a variable of another kind fails instead of
    // passing by chance.
    return std::nan("");
  };
  return row;
}

// Every setter of both tables, in table order.
std::vector<SetterRow> allSetterRows() {
  // General variables come first and dimension variables after them; the opcode test counts on
  // this order.
  std::vector<SetterRow> rows;
// Variables whose access allows no setter add no row. The check column is a bare name that is
// looked up in OdDbHeaderChecks.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_SET(                                                                              \
      access, rows.push_back(makeRow<type>(#name, false, OdDbHeaderChecks::check, opcode,          \
                                           &OdDbDatabase::set##name, &OdDbDatabase::get##name));)
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  rows.push_back(makeRow<type>(#name, true, OdDbHeaderChecks::check, opcode,                       \
                               &OdDbDatabase::set##name, &OdDbDatabase::get##name));
#include "database/core/symboltables/OdDimVars.def"
  return rows;
}

// A value to hand to a setter: a number or an id.
struct Probe {
  std::string label;
  double number = 0.0;
  OdDbObjectId id;
  // Decides which of the two values is handed over; the other one keeps its default and is
  // ignored.
  bool isId = false;
};

// The label has six decimals, so very small values all read as zero in a failure trace: below(0.0)
// shows as "-0.000000".
Probe number(double value) {
  return {std::to_string(value), value, OdDbObjectId(), false};
}
Probe id(const char* label, const OdDbObjectId& value) {
  return {label, 0.0, value, true};
}

// The neighbouring double, so a real limit is probed with no gap: below(0.0) is the smallest
// negative denormal, not some chosen small step.
double below(double value) {
  return std::nextafter(value, -std::numeric_limits<double>::infinity());
}
double above(double value) {
  return std::nextafter(value, std::numeric_limits<double>::infinity());
}

// 5 and 90 degrees in radians, each moved outwards by 1e-10. The probes sit directly on these
// limits, so they must match the check's own to the last bit.
constexpr double kJogMin = 0.08726646249971648;
constexpr double kJogMax = 1.5707963268948966;

// The first values the check refuses on each side.
std::vector<Probe> refusedProbes(const OdDbHeaderCheck& check, const ValidDrawing& drawing) {
  // A null id serves as a probe only for the forms that demand an entry; for the others only an id
  // of the wrong kind is tried.
  const OdDbObjectId null;
  const OdDbObjectId layer = drawing.layerZeroId;
  switch (check.form()) {
  case OdDbHeaderCheck::kNone:
    return {};
  case OdDbHeaderCheck::kRange:
  case OdDbHeaderCheck::kUnsignedRange:
    // One step outside on each side: a check for 0 to 8 is given -1 and 9. In an unsigned variable
    // -1 wraps to its largest value, which has to be refused as well.
    return {number(check.min() - 1), number(check.max() + 1)};
  case OdDbHeaderCheck::kRealRange:
    return {number(below(check.min())), number(above(check.max()))};
  case OdDbHeaderCheck::kPositive:
    // Both zeros are tried because they compare equal, so neither may pass as positive.
    return {number(0.0), number(-0.0)};
  case OdDbHeaderCheck::kNotNegative:
    return {number(below(0.0))};
  case OdDbHeaderCheck::kPointMode:
    return {number(-1), number(5)};
  case OdDbHeaderCheck::kLineWeightSet:
    return {number(-4), number(212)};
  case OdDbHeaderCheck::kJogAngle:
    return {number(below(kJogMin)), number(above(kJogMax))};
  case OdDbHeaderCheck::kLayerId:
    return {id("null", null), id("linetype", drawing.byLayerId)};
  case OdDbHeaderCheck::kLinetypeRecord:
  case OdDbHeaderCheck::kDimStyleId:
  case OdDbHeaderCheck::kTextStyleRecord:
  case OdDbHeaderCheck::kMLineStyleId:
  case OdDbHeaderCheck::kTableStyleId:
  case OdDbHeaderCheck::kMLeaderStyleId:
  case OdDbHeaderCheck::kDetailViewStyleId:
  case OdDbHeaderCheck::kSectionViewStyleId:
    return {id("null", null), id("layer", layer)};
  case OdDbHeaderCheck::kLinetypeId:
  case OdDbHeaderCheck::kUcsId:
  case OdDbHeaderCheck::kTextStyleId:
  case OdDbHeaderCheck::kBlockId:
  case OdDbHeaderCheck::kPlotStyleNameId:
    return {id("layer", layer)};
  case OdDbHeaderCheck::kVisualStyleId:
    return {id("material", drawing.materialId)};
  case OdDbHeaderCheck::kMaterialId:
    return {id("visual style", drawing.visualStyleId)};
  }
  // Reached by a form that has no case above; it would get no refusal probes, and the setter loop
  // would pass over it without a failure.
  return {};
}

// Values at the ends of what the check accepts.
std::vector<Probe> acceptedProbes(const OdDbHeaderCheck& check) {
  switch (check.form()) {
  case OdDbHeaderCheck::kRange:
  case OdDbHeaderCheck::kUnsignedRange:
  case OdDbHeaderCheck::kRealRange:
    return {number(check.min()), number(check.max())};
  case OdDbHeaderCheck::kPositive:
    // The smallest double above zero and infinity: this form sets no upper limit.
    return {number(std::numeric_limits<double>::denorm_min()),
            number(std::numeric_limits<double>::infinity())};
  case OdDbHeaderCheck::kNotNegative:
    // Negative zero has to pass here, although the next double below zero is refused.
    return {number(0.0), number(-0.0)};
  case OdDbHeaderCheck::kPointMode:
    return {number(0), number(100)};
  case OdDbHeaderCheck::kLineWeightSet:
    return {number(-3), number(211)};
  case OdDbHeaderCheck::kJogAngle:
    return {number(kJogMin), number(kJogMax)};
  // Id forms have no ends to try; a valid id is covered when the value the drawing already holds
  // is set again.
  default:
    return {};
  }
}

// False means the probe's kind does not fit the variable's type and no setter was called; callers
// that care assert on it.
bool handProbe(const SetterRow& row, OdDbDatabase* database, const Probe& probe) {
  return probe.isId ? row.setId(database, probe.id) : row.setNumber(database, probe.number);
}

// Errors name dimension variables in lower case and general ones as the table spells them:
// "dimscale", but "CLAYER".
std::string expectedErrorName(const SetterRow& row) {
  std::string name = row.name;
  if (row.dimension) {
    for (char& letter : name)
      letter = char(std::tolower(static_cast<unsigned char>(letter)));
  }
  return name;
}

// A failed ASSERT leaves only this function, so the calling loop goes on with its remaining
// checks.
void expectRefusal(const SetterRow& row, const OdError_InvalidSysvarValue& error) {
  const std::string name = expectedErrorName(row);
  EXPECT_EQ(dbobject_test::narrow(error.name()), name);
  EXPECT_EQ(error.code(), eInvalidInput);
  const OdResBufPtr lower = error.lowerLimit();
  const OdResBufPtr upper = error.upperLimit();
  switch (row.check.form()) {
  case OdDbHeaderCheck::kRange:
  case OdDbHeaderCheck::kUnsignedRange: {
    ASSERT_FALSE(lower.isNull());
    ASSERT_FALSE(upper.isNull());
    EXPECT_EQ(lower->groupCode(), 5010);
    EXPECT_EQ(lower->getInt32(), OdInt32(row.check.min()));
    EXPECT_EQ(upper->getInt32(), OdInt32(row.check.max()));
    const std::string min = std::to_string(OdInt32(row.check.min()));
    const std::string max = std::to_string(OdInt32(row.check.max()));
    // Two adjacent integers get their own wording: limits 0 and 1 give "Requires 0 or 1 only.",
    // while 0 and 8 give "Requires an integer between 0 and 8."
    EXPECT_EQ(dbobject_test::narrow(error.description()),
              row.check.max() == row.check.min() + 1
                  ? "Requires " + min + " or " + max + " only."
                  : "Requires an integer between " + min + " and " + max + ".");
    break;
  }
  case OdDbHeaderCheck::kRealRange:
  case OdDbHeaderCheck::kJogAngle:
    // Real limits carry group code 5001 where integers carry 5010, and are compared exactly. Their
    // text depends on number formatting and is tested separately with fixed strings.
    ASSERT_FALSE(lower.isNull());
    ASSERT_FALSE(upper.isNull());
    EXPECT_EQ(lower->groupCode(), 5001);
    EXPECT_EQ(lower->getDouble(), row.check.min());
    EXPECT_EQ(upper->getDouble(), row.check.max());
    break;
  default:
    EXPECT_TRUE(lower.isNull());
    EXPECT_EQ(dbobject_test::narrow(error.description()), "Cannot set " + name + " to that value.");
    break;
  }
}

TEST(HeaderVariableChecks, TablesListEverySetterOnceWithItsOpcode) {
  const std::vector<SetterRow> rows = allSetterRows();
  // The sum of the numbering below: 193 general opcodes (14 to 207 without 136), 78 dimension
  // opcodes (268 to 345) and the three variables handled apart.
  ASSERT_EQ(rows.size(), 274u);
  std::set<OdInt16> opcodes;
  OdInt16 nextGeneral = 14;
  OdInt16 nextDimension = 268;
  for (const SetterRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(opcodes.insert(row.opcode).second);
    if (row.name == "TEXTSTYLE" || row.name == "TEXTSIZE" || row.name == "CANNOSCALE") {
      EXPECT_EQ(row.opcode, row.name == "TEXTSTYLE" ? 8 : row.name == "TEXTSIZE" ? 9 : 136);
      continue;
    }
    // Opcodes run in table order; CANNOSCALE's 136 lies among the general ones.
    OdInt16& next = row.dimension ? nextDimension : nextGeneral;
    // Steps from 135 to 137. The dimension counter starts above 136, so only the general one is
    // affected.
    if (next == 136)
      ++next;
    EXPECT_EQ(row.opcode, next);
    ++next;
  }
  // Each counter ends one past the last opcode used, so these values also catch rows missing from
  // the end of a table.
  EXPECT_EQ(nextGeneral, 208);
  EXPECT_EQ(nextDimension, 346);
}

// Every setter on one drawing: the first refused value on each side throws the error of its
// check and leaves no notice, no record and no store; the ends of the accepted range are stored;
// and the stored value set again changes nothing.
TEST(HeaderVariableChecks, EverySetterChecksItsValue) {
  // One fixture serves all rows, so the accepted values of earlier variables are still stored when
  // later ones are tried.
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  for (const SetterRow& row : allSetterRows()) {
    SCOPED_TRACE(row.name);
    for (const Probe& probe : refusedProbes(row.check, f.drawing)) {
      SCOPED_TRACE(probe.label);
      const OdUInt32 records = f.pendingRecords();
      bool refused = false;
      const bool kept = row.keepsValue(database, [&] {
        try {
          // Inside the lambda a failed ASSERT ends just the action; refused then stays false and
          // the check after it fails too.
          ASSERT_TRUE(handProbe(row, database, probe));
        } catch (const OdError_InvalidSysvarValue& error) {
          refused = true;
          expectRefusal(row, error);
        }
      });
      EXPECT_TRUE(refused);
      EXPECT_TRUE(kept);
      EXPECT_TRUE(f.log.empty());
      EXPECT_EQ(f.pendingRecords(), records);
      // Keeps a notice logged by one wrongly accepted probe from failing the probes that follow.
      f.log.clear();
    }
    for (const Probe& probe : acceptedProbes(row.check)) {
      SCOPED_TRACE(probe.label);
      ASSERT_TRUE(handProbe(row, database, probe));
      const double stored = row.storedNumber(database);
      EXPECT_EQ(stored, probe.number);
    }
    // A getter may make what it reads (the current annotation scale): done before counting.
    row.keepsValue(database, [] {});
    // The accepted probes logged notices of their own; the log must be empty before the repeated
    // set is judged.
    f.log.clear();
    const OdUInt32 records = f.pendingRecords();
    row.setStoredAgain(database);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.pendingRecords(), records);
  }
}

// While the database is being undone no check runs, in either family.
TEST(HeaderVariableChecks, NoCheckWhileUndoing) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  // The flag alone switches the checks off; no undo step is replayed here.
  OdDbObjectImpl::getImpl(database)->setFlags(OdDbObjectImpl::kUndoing, true);
  database->setATTMODE(7);
  database->setLTSCALE(-1.0);
  database->setANGDIR(2);
  database->setDIMADEC(9);
  database->setPDMODE(5);
  database->setCELWEIGHT(1);
  EXPECT_EQ(database->getATTMODE(), 7);
  EXPECT_EQ(database->getLTSCALE(), -1.0);
  EXPECT_EQ(database->getANGDIR(), 2);
  EXPECT_EQ(database->getDIMADEC(), 9);
  EXPECT_EQ(database->getPDMODE(), 5);
  EXPECT_EQ(database->getCELWEIGHT(), 1);
  for (const SetterRow& row : allSetterRows()) {
    // TEXTSTYLE goes on to read the style it stored.
    if (row.name == "TEXTSTYLE")
      continue;
    SCOPED_TRACE(row.name);
    for (const Probe& probe : refusedProbes(row.check, f.drawing)) {
      SCOPED_TRACE(probe.label);
      // Only the absence of an error is tested, so the result of handProbe is dropped and the
      // stored value is not read back.
      EXPECT_EQ(odTestCodeOf([&] { handProbe(row, database, probe); }), eOk);
    }
  }
  OdDbObjectImpl::getImpl(database)->setFlags(OdDbObjectImpl::kUndoing, false);
}

TEST(HeaderVariableChecks, DescriptionsAsTheFormatterGivesThem) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  struct Row {
    const char* label;
    std::function<void()> set;
    const char* expected;
  };
  // The expected reals have six significant digits, so the upper jog limit 1.57079... reads
  // 1.5708, and exponents have at least three digits, as in 1e-006.
  const Row rows[] = {
      {"flag", [&] { database->setANGDIR(2); }, "Requires 0 or 1 only."},
      {"dimension integer", [&] { database->setDIMADEC(9); },
       "Requires an integer between 0 and 8."},
      {"signed range", [&] { database->setTIMEZONE(-12001); },
       "Requires an integer between -12000 and 13000."},
      {"real range", [&] { database->setFACETRES(0.009); }, "Requires a real between 0.01 and 10."},
      {"exponents", [&] { database->setSTEPSIZE(0.0); },
       "Requires a real between 1e-006 and 1e+006."},
      {"extreme doubles", [&] { database->setPSOLWIDTH(0.0); },
       "Requires a real between 2.22507e-308 and 1.79769e+308."},
      {"jog angle", [&] { database->setDIMJOGANG(0.0872); },
       "Requires a real between 0.0872665 and 1.5708."},
      {"dimension name only", [&] { database->setDIMSCALE(-0.5); },
       "Cannot set dimscale to that value."},
      {"id", [&] { database->setCLAYER(OdDbObjectId()); }, "Cannot set CLAYER to that value."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    try {
      row.set();
      // Reached only when the setter returned normally; without it a value wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const OdError_InvalidSysvarValue& error) {
      EXPECT_EQ(dbobject_test::narrow(error.description()), row.expected);
    }
  }
}

// A refused id leaves behind the dictionary its check made.
TEST(HeaderVariableChecks, DictionaryMadeByARefusedCheckStays) {
  // HeaderFixture would not do: its drawing already holds an entry in each of these dictionaries,
  // and the test needs them absent at the start.
  dbobject_test::DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  const dbobject_test::Drawing drawing(database.get());
  struct Row {
    const OdChar* key;
    std::function<void()> set;
  };
  const Row rows[] = {
      {u"ACAD_MLINESTYLE", [&] { database->setCMLSTYLE(OdDbObjectId()); }},
      {u"ACAD_TABLESTYLE", [&] { database->setCTABLESTYLE(drawing.layerZeroId); }},
      {u"ACAD_DETAILVIEWSTYLE", [&] { database->setCVIEWDETAILSTYLE(OdDbObjectId()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(dbobject_test::narrow(OdString(row.key)));
    // The order carries the proof: the key is missing, the setter throws, and the key is then
    // present, so the refused call itself made the dictionary.
    EXPECT_TRUE(drawing.namedObjects()->getEntryId(OdString(row.key)).isNull());
    EXPECT_THROW(row.set(), OdError_InvalidSysvarValue);
    EXPECT_FALSE(drawing.namedObjects()->getEntryId(OdString(row.key)).isNull());
  }
}

} // namespace
