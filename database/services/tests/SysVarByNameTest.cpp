// The system variables by name: the dictionary and its registration, reading into and writing
// from result buffers, the conversions, the host-kept variables and CANNOSCALE.

#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarConvert.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCaseFold.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using dbobject_test::Log;
using header_test::HeaderFixture;

// One row as the checks need it: the lookup name, the group code its get function must give, and
// whether a set and a convert function are expected.
struct SysVarRow {
  std::u16string key;
  // Comes from codeOfKind, or for "Field" rows from the variable's name. A value of 0 marks a kind
  // with no known code.
  int groupCode;
  // Set from a set kind of "None"; the registered entry must then have a null setFn.
  bool readOnly;
  // Set when the convert column is other than "None"; the entry must then have a convertFn.
  bool converts;
};

// Several kinds share a code because they differ in how the value is stored or read, not in the
// buffer they leave: "Bool16" and "Low16" both come out as 5003. A kind missing from the map gives
// 0, so a new kind shows up as a group code mismatch in expectEveryNameReads until it is added
// here.
int codeOfKind(const std::string& kind) {
  static const std::map<std::string, int> codes = {
      {"Int16", 5003},    {"Bool16", 5003}, {"Low16", 5003},     {"Bool", 290},
      {"Int8", 280},      {"Int32", 5010},  {"UndoMarks", 5010}, {"Int64", 160},
      {"Real", 5001},     {"Date", 5001},   {"Angle", 5008},     {"String", 5005},
      {"Id", 330},        {"Color", 5011},  {"Point2d", 5002},   {"Transparency", 5005},
      {"AnnoScale", 5005}};
  const auto found = codes.find(kind);
  return found == codes.end() ? 0 : found->second;
}

// Works on a copy and changes ASCII letters only; digits, underscores and other characters pass
// through, so "PREVIEW_WIDTH" stays as it is.
std::u16string upper(std::u16string text) {
  for (char16_t& ch : text) {
    if (ch >= u'a' && ch <= u'z')
      ch = char16_t(ch - u'a' + u'A');
  }
  return text;
}

// The registration table as the tests expect to find it.
std::vector<SysVarRow> expectedRows() {
  std::vector<SysVarRow> rows;
  // Receives the table's columns as text, one call for each ODDB_SYSVAR row, so the list follows
  // the .def file without a second copy of it here.
  const auto add = [&rows](const std::string& group, std::u16string name,
                           const std::string& getKind, const std::string& setKind,
                           const std::string& convert) {
    // A "Field" row does not tell its type by its kind, so the 0 from codeOfKind is replaced:
    // BINDTYPE is a 16-bit integer, the others are strings.
    int code = codeOfKind(getKind);
    if (getKind == "Field")
      code = name == u"BINDTYPE" ? 5003 : 5005;
    // Dimension and host names are put in capitals because the key is compared with kCallbackNames
    // and viewportBound, which are case-sensitive sets of capitals.
    rows.push_back({group == "Dim" || group == "Host" ? upper(name) : name, code, setKind == "None",
                    convert != "None"});
  };
// The # operator keeps each argument's spelling without expanding it, and the empty u"" literal in
// front makes the joined name a UTF-16 string. The check column plays no part in the expected row.
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, check)                                 \
  add(#group, u"" #name, #getKind, #setKind, #convert);
#include "database/core/sysvars/OdSysVarTable.def"
  return rows;
}

// Gives a null pointer for a name that is not registered, so callers either test it or use names
// known to exist. The cast is unchecked and relies on the dictionary holding nothing but
// OdSysVarInfo entries.
OdSysVarInfoPtr entryOf(const OdChar* name) {
  return OdSysVarInfoPtr(
      static_cast<OdSysVarInfo*>(oddbSysVarDictionary()->getByKey(OdString(name)).get()));
}

// The code is free to choose while the value is stored as 16 bits, which lets a test pair a
// variable with a buffer of the right or the wrong type.
OdResBufPtr rbInt16(int code, OdInt16 value) {
  OdResBufPtr buffer = OdResBuf::newRb(code);
  buffer->setInt16(value);
  return buffer;
}

OdResBufPtr rbString(const OdChar* text) {
  OdResBufPtr buffer = OdResBuf::newRb(5005);
  buffer->setString(OdString(text));
  return buffer;
}

// Calls the entry's set function directly, with no conversion before it, so the buffer must
// already have the stored form. The name must be registered and writable: neither the entry nor
// setFn is tested for null.
void setByName(OdDbDatabase* database, const OdChar* name, const OdResBuf* value) {
  entryOf(name)->setFn(database, value);
}

// Rewrites the buffer in place, group code included. Direction 0 goes from the stored value to its
// outward form and 1 goes back: for DWGCODEPAGE, 0 turns 30 into "ANSI_1252" and 1 turns the name
// into 30 again.
void convert(OdDbDatabase* database, const OdChar* name, OdResBuf* value, OdInt32 direction) {
  entryOf(name)->convertFn(database, value, direction);
}

// Hands back a copy of the error so that its name and limits can be checked after the catch. If
// nothing is thrown the test is marked as failed but goes on with an error of empty name; an
// exception of another type passes through to the caller.
OdError_InvalidSysvarValue invalidValueOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError_InvalidSysvarValue& error) {
    return error;
  }
  ADD_FAILURE() << "no OdError_InvalidSysvarValue";
  return OdError_InvalidSysvarValue(OdString());
}

// The range an error carries as "lower..upper" ("" without a range).
std::string rangeOf(const OdError_InvalidSysvarValue& error) {
  // Only the lower limit is tested for null, so an error is expected to carry both limits or
  // neither.
  const OdResBufPtr lower = error.lowerLimit();
  const OdResBufPtr upper = error.upperLimit();
  if (lower.isNull())
    return std::string();
  // Reals go through std::to_string, which writes six decimals: limits of 0.1 and 1.0 become
  // "0.100000..1.000000". Other codes are read as integers and give text like "1..255".
  if (lower->groupCode() == 5001)
    return std::to_string(lower->getDouble()) + ".." + std::to_string(upper->getDouble());
  return std::to_string(lower->getInt32()) + ".." + std::to_string(upper->getInt32());
}

// The 55 names whose records the registered callbacks put last, in their order, replacing a
// record of the table where one has the name.
const std::vector<std::u16string> kCallbackOrder = {
    u"BACKZ",       u"CTAB",      u"CPLOTSTYLE",  u"CVPORT",    u"DWGNAME",  u"DWGPREFIX",
    u"DWGTITLED",   u"ELEVATION", u"EXTMAX",      u"EXTMIN",    u"FRONTZ",   u"GRIDMODE",
    u"GRIDUNIT",    u"INSBASE",   u"LENSLENGTH",  u"LIMCHECK",  u"LIMMAX",   u"LIMMIN",
    u"SNAPANG",     u"SNAPBASE",  u"SNAPISOPAIR", u"SNAPMODE",  u"SNAPSTYL", u"SNAPUNIT",
    u"SYSCODEPAGE", u"TARGET",    u"UCSFOLLOW",   u"UCSICON",   u"UCSVP",    u"UCSNAME",
    u"UCSORG",      u"UCSXDIR",   u"UCSYDIR",     u"VIEWCTR",   u"VIEWDIR",  u"VIEWMODE",
    u"VIEWSIZE",    u"VIEWTWIST", u"WORLDUCS",    u"LOGINNAME", u"DATE",     u"CDATE",
    u"PERSPECTIVE", u"DIMUNIT",   u"IMAGEFRAME",  u"FRAME",     u"PDFFRAME", u"XCLIPFRAME",
    u"DWFFRAME",    u"DGNFRAME",  u"OLEFRAME",    u"TEXTSTYLE", u"TEXTSIZE", u"GRIDDISPLAY",
    u"GRIDMAJOR"};
// For membership tests; the vector keeps the order. It has to be defined after kCallbackOrder,
// since objects at namespace scope are initialised in the order they stand in one source file.
const std::set<std::u16string> kCallbackNames(kCallbackOrder.begin(), kCallbackOrder.end());

// Names of the table and the callback names that are registered.
std::size_t expectedEntryCount(const std::vector<SysVarRow>& rows) {
  // A set, so a name found both in the table and among the callbacks counts once. With all
  // callbacks registered this gives 301 table names plus 52 new ones, 353; callback names not in
  // the dictionary are left out, so the count also holds before they are registered.
  std::set<std::u16string> names;
  for (const SysVarRow& row : rows)
    names.insert(row.key);
  for (const std::u16string& name : kCallbackNames) {
    if (!oddbSysVarDictionary()->getByKey(OdString(name.c_str())).isNull())
      names.insert(name);
  }
  return names.size();
}

TEST(SysVarDictionary, RegistersEveryNameOnceInAnyCase) {
  HeaderFixture fixture;
  const std::vector<SysVarRow> rows = expectedRows();
  // The totals 301, 10 and 68 are pinned on purpose: adding a row, or changing whether one is
  // read-only or converted, must be followed by a change here.
  ASSERT_EQ(rows.size(), 301u);
  EXPECT_EQ(oddbSysVarDictionary()->entryCount(), expectedEntryCount(rows));
  int readOnly = 0;
  int conversions = 0;
  for (const SysVarRow& row : rows) {
    const OdString key(row.key.c_str());
    // The same entry must come back for both spellings; comparing the pointers rules out two
    // entries that merely look alike.
    OdString lower = key;
    lower.convertToLower();
    const OdSysVarInfoPtr entry = entryOf(key.wideChars());
    ASSERT_FALSE(entry.isNull()) << dbobject_test::narrow(key);
    EXPECT_EQ(entryOf(lower.wideChars()).get(), entry.get()) << dbobject_test::narrow(key);
    EXPECT_NE(entry->getFn, nullptr);
    // A callback record replaces the table's functions under that name, so the row's set and
    // convert columns say nothing about the entry in the dictionary.
    if (!kCallbackNames.contains(row.key)) {
      EXPECT_EQ(entry->setFn == nullptr, row.readOnly) << dbobject_test::narrow(key);
      EXPECT_EQ(entry->convertFn != nullptr, row.converts) << dbobject_test::narrow(key);
    }
    // Each flag adds 0 or 1. The totals run over all rows of the table, including those whose
    // record a callback replaced.
    readOnly += row.readOnly;
    conversions += row.converts;
  }
  EXPECT_EQ(readOnly, 10);
  EXPECT_EQ(conversions, 68);
  EXPECT_EQ(entryOf(u"pickbox").get(), entryOf(u"PickBox").get());
  EXPECT_EQ(entryOf(u"TDCREATE")->setFn, nullptr);
  EXPECT_NE(entryOf(u"DWGCODEPAGE")->convertFn, nullptr);
  // DIMADEC needs a set function of its own because it accepts -1, which reads back as the value
  // of DIMDEC.
  EXPECT_NE(entryOf(u"DIMADEC")->setFn, entryOf(u"DIMDEC")->setFn);
  // An entry reports the base class as its run-time class, so a cast by class could not single it
  // out; entryOf casts statically for that reason.
  EXPECT_EQ(entryOf(u"CETRANSPARENCY")->getRxClass(), OdRxObject::classDescriptor());
}

// The by-name table and the header, dimension and host variable tables name the same variables
// with kinds that fit: a variable added to one table cannot go missing from the other.
TEST(SysVarDictionary, TablesAgreeOnNamesAndKinds) {
  // What one of the other tables says about a variable, reduced to the two columns that can be
  // compared with the by-name table.
  struct Variable {
    std::string kind;
    std::string access; // header variables: RW, OWN or RO
  };
  // The check works on the .def tables and constant lists alone, so no database or registered
  // dictionary is needed.
  std::map<std::string, Variable> header;
  std::map<std::string, Variable> dimension;
  std::map<std::string, Variable> host;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  header[#name] = {#kind, #access};
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
// Dimension and host variables have no access column and count as "RW", so a row of theirs with a
// set kind of "None" fails the access comparison in check.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  dimension[#name] = {#kind, "RW"};
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR
// The host table has no kind column either; the C++ type takes its place, which is why fits also
// has entries such as "bool" and "OdInt32".
#define ODDB_HOST_VAR(name, type, defaultValue) host[#name] = {#type, "RW"};
#include "database/core/host/OdDbHostVariables.def"
#undef ODDB_HOST_VAR

  // The get and set kinds of the by-name table that fit each kind of the other tables.
  using Kinds = std::set<std::pair<std::string, std::string>>;
  // Each pair is a get kind and a set kind. One stored kind can fit several pairs: a "Flag" may
  // leave as "Bool" or "Bool16", and a pair ending in "None" is a variable that can be read but
  // not set.
  const std::map<std::string, Kinds> fits = {
      {"Angle", {{"Angle", "Real"}}},
      {"AnnoScale", {{"AnnoScale", "AnnoScale"}}},
      {"Byte", {{"Int8", "Int8"}}},
      {"Color", {{"Color", "Color"}}},
      {"Date", {{"Date", "None"}}},
      {"Enum32", {{"Low16", "Int16To32"}, {"Low16", "Int8To32"}, {"Low16", "None"}}},
      {"Flag", {{"Bool", "Bool"}, {"Bool16", "Bool"}, {"Bool16", "None"}}},
      {"Int16", {{"Int16", "Int16"}}},
      {"Int8", {{"Int8", "Int8"}}},
      {"LineWeight", {{"Low16", "Int16To32"}}},
      {"ObjectId", {{"Id", "Id"}}},
      {"Point2d", {{"Point2d", "Point2d"}}},
      {"Real", {{"Real", "Real"}}},
      {"String", {{"String", "String"}}},
      {"Transparency", {{"Transparency", "Transparency"}}},
      {"UInt64", {{"Int64", "None"}}},
      {"bool", {{"Bool", "Bool"}, {"Bool16", "Bool"}, {"Int8", "Int8"}}},
      {"OdInt16", {{"Int16", "Int16"}}},
      {"OdInt32", {{"Int32", "Int32"}, {"Low16", "Int16To32"}}},
      {"double", {{"Real", "Real"}}},
      {"OdString", {{"String", "String"}}},
  };
  // Groups that are not listed here have no second table to agree with; check records their names
  // and goes no further.
  std::map<std::string, std::map<std::string, Variable>*> tables = {
      {"Header", &header}, {"Dim", &dimension}, {"Host", &host}};
  std::map<std::string, std::set<std::string>> byName;
  // Runs once for each by-name row. A failed ASSERT returns from the lambda alone, so the
  // remaining rows are still checked.
  const auto check = [&](const std::string& group, const std::string& name,
                         const std::string& getKind, const std::string& setKind) {
    SCOPED_TRACE(group + " " + name);
    byName[group].insert(name);
    if (!tables.contains(group))
      return;
    const auto found = tables[group]->find(name);
    ASSERT_NE(found, tables[group]->end()) << "not in the " << group << " table";
    const Variable& variable = found->second;
    ASSERT_TRUE(fits.contains(variable.kind)) << variable.kind;
    EXPECT_TRUE(fits.at(variable.kind).contains({getKind, setKind}))
        << variable.kind << " as " << getKind << "/" << setKind;
    // Holds in both directions: a read-only header variable must have no set kind, and a row
    // without a set kind must belong to a read-only variable. "OWN" counts as writable here.
    EXPECT_EQ(variable.access == "RO", setKind == "None");
  };
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, valueCheck)                            \
  check(#group, #name, #getKind, #setKind);
#include "database/core/sysvars/OdSysVarTable.def"
#undef ODDB_SYSVAR

  // Every dimension and host variable has its row.
  for (const auto& [name, variable] : dimension)
    EXPECT_TRUE(byName["Dim"].contains(name)) << name;
  for (const auto& [name, variable] : host)
    EXPECT_TRUE(byName["Host"].contains(name)) << name;
  // Every header variable has its row, is registered by the callbacks, or is one of those that
  // are reached through other services only.
  const std::set<std::string> notByName = {
      "MENUNAME",        "PELEVATION",  "USRTIMER",      "PINSBASE",    "PLIMCHECK",
      "PEXTMIN",         "PEXTMAX",     "PLIMMIN",       "PLIMMAX",     "PUCSNAME",
      "ENDCAPS",         "JOINSTYLE",   "STYLESHEET",    "CEPSNTYPE",   "CEPSNID",
      "FINGERPRINTGUID", "VERSIONGUID", "PUCSORG",       "PUCSXDIR",    "PUCSYDIR",
      "PUCSORTHOVIEW",   "PUCSORGTOP",  "PUCSORGBOTTOM", "PUCSORGLEFT", "PUCSORGRIGHT",
      "PUCSORGFRONT",    "PUCSORGBACK", "UCSORTHOVIEW",  "UCSORGTOP",   "UCSORGBOTTOM",
      "UCSORGLEFT",      "UCSORGRIGHT", "UCSORGFRONT",   "UCSORGBACK"};
  for (const auto& [name, variable] : header) {
    // Widens the name character by character, which is enough for ASCII names, to look it up among
    // the UTF-16 callback names.
    const std::u16string key(name.begin(), name.end());
    EXPECT_TRUE(byName["Header"].contains(name) || kCallbackNames.contains(key) ||
                notByName.contains(name))
        << name;
    // Keeps the exception list from going stale: a variable that gains a row has to leave
    // notByName.
    EXPECT_FALSE(byName["Header"].contains(name) && notByName.contains(name)) << name;
  }
}

// The callbacks' variables come in their order after the table's (a name of the table keeps its
// place when its record is replaced).
TEST(SysVarDictionary, CallbacksRegisterInTheirOrder) {
  HeaderFixture fixture;
  std::set<std::u16string> table;
  for (const SysVarRow& row : expectedRows())
    table.insert(row.key);
  std::vector<std::u16string> expected;
  // Names the table already has are left out on both sides, because their position comes from the
  // table and not from the callbacks.
  for (const std::u16string& name : kCallbackOrder) {
    if (!table.contains(name))
      expected.push_back(name);
  }
  std::vector<std::u16string> registered;
  // Walking in id order shows the entries in the order they were registered, which is the order
  // under test; a key-order walk would hide a wrong sequence.
  for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(kOdRxDictIdOrder);
       !it->isDone(); it->advance()) {
    const std::u16string key(it->key().wideChars());
    if (kCallbackNames.contains(key) && !table.contains(key))
      registered.push_back(key);
  }
  // 55 callback names less the 3 that are also in the table.
  EXPECT_EQ(expected.size(), 52u);
  EXPECT_EQ(registered, expected);
}

TEST(SysVarDictionary, IterationShowsUpperCaseKeys) {
  HeaderFixture fixture;
  std::vector<std::string> keys;
  for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(0); !it->isDone();
       it->advance())
    keys.push_back(dbobject_test::narrow(it->key()));
  // Lookups ignore case, so only a walk can show which spelling is kept: "MTMODE" must appear and
  // "MtMode" must not.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "MTMODE"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "R12SAVEDEVIATION"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "ANGBASE"), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "MtMode"), keys.end());
}

// The table's rows, registered in key order, and the callbacks' names after them: a walk in key
// order gives every entry once, each key after the one before it ignoring case.
TEST(SysVarDictionary, KeyOrderWalkIsSortedIgnoringCase) {
  HeaderFixture fixture;
  std::vector<OdString> keys;
  for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(kOdRxDictKeyOrder);
       !it->isDone(); it->advance())
    keys.push_back(it->key());
  // The sorted walk must neither lose nor repeat entries, which the pairwise comparison below
  // could not show for a lost one.
  EXPECT_EQ(keys.size(), oddbSysVarDictionary()->entryCount());
  // Strictly less, not less or equal, so two keys that differ only in case would fail as well as a
  // pair out of order.
  for (std::size_t i = 1; i < keys.size(); ++i)
    EXPECT_LT(odrxCompareNoCase(keys[i - 1].wideChars(), keys[i].wideChars()), 0)
        << dbobject_test::narrow(keys[i - 1]) << " " << dbobject_test::narrow(keys[i]);
}

// The visit in key order gives the key-order walk's names and entries.
int asciiNamesMissing = 0;

TEST(SysVarDictionary, VisitInKeyOrderGivesTheWalksEntries) {
  HeaderFixture fixture;
  // The visitor below captures nothing, so it counts through this variable at namespace scope.
  // Resetting it keeps a repeated run in the same process from adding to the old count.
  asciiNamesMissing = 0;
  // Entries are kept as plain pointers and compared by identity: both traversals must reach the
  // very same objects.
  std::vector<std::pair<OdString, const OdRxObject*>> walked;
  for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(kOdRxDictKeyOrder);
       !it->isDone(); it->advance())
    walked.emplace_back(it->key(), it->object().get());
  std::vector<std::pair<OdString, const OdRxObject*>> visited;
  oddbVisitSysVarsInKeyOrder(
      [](void* context, const OdString& name, std::string_view asciiName,
         const OdSysVarInfo* entry) {
        // The context is the address of visited, handed through unchanged by the visiting
        // function, so the cast must name exactly that vector type.
        auto* rows = static_cast<std::vector<std::pair<OdString, const OdRxObject*>>*>(context);
        rows->emplace_back(name, entry);
        // An ASCII name, where given, is the name itself.
        if (asciiName.data())
          EXPECT_EQ(std::string(asciiName), dbobject_test::narrow(name));
        else
          ++asciiNamesMissing;
      },
      &visited);
  // The sizes must match before the loop uses one index for both vectors.
  ASSERT_EQ(visited.size(), walked.size());
  for (std::size_t i = 0; i < walked.size(); ++i) {
    EXPECT_EQ(visited[i].first, walked[i].first) << i;
    EXPECT_EQ(visited[i].second, walked[i].second) << dbobject_test::narrow(walked[i].first);
  }
  // The table's variables come with theirs: only the callbacks' variables lack one.
  EXPECT_GT(asciiNamesMissing, 0);
  // A loose bound above the 55 callback names: it fails if a large part of the 301 table rows came
  // without an ASCII name.
  EXPECT_LT(asciiNamesMissing, 100);
}

TEST(SysVarDictionary, UnknownNameIsInvalidInput) {
  HeaderFixture fixture;
  // odTestCodeOf turns the error raised by the call into its result code, so the check is on the
  // code and not just on something being thrown.
  EXPECT_EQ(odTestCodeOf([&] { fixture.database->getSystemVariable(OdString(u"NOSUCHVAR")); }),
            eInvalidInput);
  // A failed lookup must not leave an empty entry behind under the unknown name.
  EXPECT_EQ(oddbSysVarDictionary()->entryCount(), expectedEntryCount(expectedRows()));
}

TEST(SysVarDictionary, StopRemovesBothKeysAndStartRegistersThemAgain) {
  HeaderFixture fixture;
  const OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  // A caller changed an entry's functions: the next start gives the row's again.
  const auto entryOf = [](const OdChar* name) {
    return static_cast<OdSysVarInfo*>(oddbSysVarDictionary()->getByKey(OdString(name)).get());
  };
  entryOf(u"LUNITS")->getFn = nullptr;
  entryOf(u"LUNITS")->setFn = nullptr;
  // A registered callback's too.
  entryOf(u"ctab")->getFn = nullptr;
  // Stopping takes away the dictionary and both registry keys. The second call further down finds
  // nothing left to remove and must do no harm.
  oddbUninitSysVarDictionaries();
  EXPECT_EQ(oddbSysVarDictionary(), nullptr);
  EXPECT_FALSE(registry->hasKey(OdString(u"ODDB_SYSVARDICT")));
  EXPECT_FALSE(registry->hasKey(OdString(u"ODDB_SETVARDICT")));
  oddbUninitSysVarDictionaries();
  oddbInitSysVarDictionaries();
  EXPECT_TRUE(registry->hasKey(OdString(u"ODDB_SYSVARDICT")));
  EXPECT_TRUE(registry->hasKey(OdString(u"ODDB_SETVARDICT")));
  // 301 and not 353: the start brings back the table's rows, while the callbacks' own names need
  // the separate registration below.
  EXPECT_EQ(oddbSysVarDictionary()->entryCount(), 301u);
  // Looked up afresh after the restart; the pointers must be set again although they were nulled
  // before the stop.
  const OdSysVarInfo* lunits = entryOf(u"LUNITS");
  ASSERT_NE(lunits->getFn, nullptr);
  ASSERT_NE(lunits->setFn, nullptr);
  // Reading through the database shows that the restored function works, beyond being non-null.
  EXPECT_EQ(fixture.database->getSystemVariable(OdString(u"LUNITS"))->getInt16(),
            fixture.database->getLUNITS());
  // Has to follow the start, since the callbacks register into the dictionary that the start
  // creates.
  oddbRegisterSysVarCallbacks();
  ASSERT_NE(entryOf(u"CTAB")->getFn, nullptr);
  EXPECT_FALSE(fixture.database->getSystemVariable(OdString(u"CTAB")).isNull());
}

TEST(SysVarDictionary, DisplayTextConvertsAndFormats) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Values are written straight into the database's fields, so the expected text depends on
  // reading and formatting and not on the setters.
  OdDbDatabaseImpl::getImpl(database)->m_DIMALT = 1;
  OdDbDatabaseImpl::getImpl(database)->m_header.m_LTSCALE = 1.5;
  OdString text;
  ASSERT_TRUE(oddbSysVarDisplayText(database, OdString(u"dimalt"), text));
  EXPECT_EQ(dbobject_test::narrow(text), "1");
  ASSERT_TRUE(oddbSysVarDisplayText(database, OdString(u"LTSCALE"), text));
  // A real is shown with four decimals here, so 1.5 becomes "1.5000".
  EXPECT_EQ(dbobject_test::narrow(text), "1.5000");
  ASSERT_TRUE(oddbSysVarDisplayText(database, OdString(u"FONTALT"), text));
  EXPECT_EQ(dbobject_test::narrow(text), "simplex.shx");
  // CLAYER holds an object id, and the display text is the layer's name, which shows that the
  // conversion ran before the formatting.
  ASSERT_TRUE(oddbSysVarDisplayText(database, OdString(u"CLAYER"), text));
  EXPECT_EQ(dbobject_test::narrow(text), "0");
  // An unknown name gives false here, where getSystemVariable raises eInvalidInput.
  EXPECT_FALSE(oddbSysVarDisplayText(database, OdString(u"NOSUCHVAR"), text));
}

// Every registered name reads with its group code, a single buffer owned by the caller; with a
// null database every get function gives null and every set function does nothing.
// The viewport-bound ones fail without a current viewport to read.
void expectEveryNameReads(OdDbDatabase* database) {
  // The loop goes over the table's rows, so a name listed here takes effect only if the table has
  // it too.
  const std::set<std::u16string> viewportBound = {
      u"BACKZ",     u"FRONTZ",    u"ELEVATION", u"GRIDMODE",    u"GRIDUNIT",    u"GRIDDISPLAY",
      u"GRIDMAJOR", u"SNAPANG",   u"SNAPBASE",  u"SNAPISOPAIR", u"SNAPMODE",    u"SNAPSTYL",
      u"SNAPUNIT",  u"UCSFOLLOW", u"UCSICON",   u"UCSVP",       u"PERSPECTIVE", u"LENSLENGTH",
      u"VIEWSIZE",  u"VIEWTWIST", u"TARGET",    u"VIEWMODE",    u"VIEWDIR",     u"VIEWCTR"};
  const bool noViewport = database->activeViewportId().isNull();
  for (const SysVarRow& row : expectedRows()) {
    const OdString key(row.key.c_str());
    SCOPED_TRACE(dbobject_test::narrow(key));
    // These variables have no fallback value: without an active viewport the read must raise an
    // OdError instead of returning a default.
    if (noViewport && viewportBound.count(row.key) != 0) {
      EXPECT_THROW(database->getSystemVariable(key), OdError);
      continue;
    }
    const OdResBufPtr value = database->getSystemVariable(key);
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), row.groupCode);
    // A chained second buffer would mean the variable gave a list instead of one value.
    EXPECT_TRUE(value->next().isNull());
    // A count of 1 means that no one else holds the buffer, so the caller may change it without
    // affecting the database or a later read.
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_TRUE(entryOf(key.wideChars())->getFn(nullptr).isNull());
    // Read-only rows have a null set function and are skipped. The value passed is a fitting one
    // just read, so doing nothing can only be due to the null database.
    if (const OdSysVarSetFn setFn = entryOf(key.wideChars())->setFn)
      setFn(nullptr, value.get());
  }
}

TEST(SysVarGet, EveryNameReadsWithItsGroupCode) {
  HeaderFixture fixture;
  expectEveryNameReads(fixture.database.get());
}

TEST(SysVarGet, EveryNameReadsOnANewDrawing) {
  dbobject_test::DatabaseEngineScope scope;
  // This drawing is made by the host and not assembled by the fixture, so reads that depend on the
  // fixture's contents would fail here.
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  expectEveryNameReads(database.get());
}

// Every entry whose value is filled in place gives what its get function gives: the same code,
// the same text, the same error; the rows are filled, the names registered later are not.
void expectFilledAsGot(OdDbDatabase* database) {
  int filled = 0;
  int got = 0;
  for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(kOdRxDictKeyOrder);
       !it->isDone(); it->advance()) {
    SCOPED_TRACE(dbobject_test::narrow(it->key()));
    const auto* entry = static_cast<const OdSysVarInfo*>(it->object().get());
    // Made anew for each entry, so it starts as kRtNone and a value left from the previous
    // variable cannot pass for the current one.
    OdStaticRxObject<OdResBuf> value;
    std::string filledText;
    bool filledThrew = false;
    bool wasFilled = false;
    try {
      wasFilled = oddbSysVarFillValue(entry, database, value);
      if (wasFilled)
        oddbAppendResBufUtf8(database, &value, filledText);
    } catch (const OdError&) {
      // An error while filling counts as filled: the entry was handled in place, and its get
      // function must then fail too, as the catch further down checks.
      filledThrew = wasFilled = true;
    }
    if (!wasFilled) {
      ++got;
      // A refusal has to leave the buffer as it was, so a caller can go on to the get function
      // with the same buffer.
      EXPECT_EQ(value.groupCode(), OdResBuf::kRtNone);
      continue;
    }
    ++filled;
    // Without a database the fill must refuse and also leave value alone, since the comparisons
    // below still use what the first call put there.
    EXPECT_FALSE(oddbSysVarFillValue(entry, nullptr, value));
    try {
      const OdResBufPtr expected = entry->getFn(database);
      ASSERT_FALSE(filledThrew);
      EXPECT_EQ(value.groupCode(), expected->groupCode());
      std::string text;
      oddbAppendResBufUtf8(database, expected.get(), text);
      EXPECT_EQ(filledText, text);
      // Colours and ids are compared as values too, because equal text alone need not mean equal
      // colours or the same object.
      if (expected->groupCode() == 5011)
        EXPECT_EQ(*value.getColor(), *expected->getColor());
      if (expected->groupCode() == 330)
        EXPECT_EQ(value.getObjectId(database), expected->getObjectId(database));
    } catch (const OdError&) {
      EXPECT_TRUE(filledThrew);
    }
  }
  // Lower limits rather than exact counts: with all callbacks registered there are 353 entries, so
  // 290 filled and 50 got leave room for 13 either way.
  EXPECT_GE(filled, 290);
  EXPECT_GE(got, 50);
}

TEST(SysVarGet, FilledInPlaceAsTheGetFunctionGives) {
  HeaderFixture fixture;
  // Sets values of several kinds away from plain defaults, among them a named colour, a date with
  // half a day and a negative coordinate, so that a fill that drops part of a value is noticed.
  OdDbHeaderBlock& header = fixture.impl()->m_header;
  OdCmColor color;
  color.setRGB(10, 20, 30);
  color.setNames(OdString(u"Teal"));
  header.m_CECOLOR = color;
  header.m_HPORIGIN = OdGePoint2d(2.5, -1.0);
  header.m_TDUCREATE.setJulianDate(2451545, 43200000);
  header.m_ANGBASE = 0.5;
  fixture.impl()->m_USERS3 = OdString(u"note");
  fixture.scope.host().setPICKBOX(7);
  expectFilledAsGot(fixture.database.get());

  dbobject_test::DatabaseEngineScope scope;
  // The temporary database pointer lives to the end of the full expression, so the raw pointer
  // stays valid throughout the call.
  expectFilledAsGot(scope.host().createDatabase(true, 0).get());
}

TEST(SysVarGet, ReplacedGetFunctionIsNotFilledInPlace) {
  HeaderFixture fixture;
  const OdSysVarInfoPtr entry = entryOf(u"LUNITS");
  OdStaticRxObject<OdResBuf> value;
  // Establishes that the row is normally filled in place; without it the refusals below would
  // prove nothing.
  ASSERT_TRUE(oddbSysVarFillValue(entry.get(), fixture.database.get(), value));
  EXPECT_EQ(value.getInt16(), fixture.database->getLUNITS());
  const OdSysVarGetFn rowGetFn = entry->getFn;
  entry->getFn = [](OdDbDatabase*) { return OdResBuf::newRbInt16(5003, 99); };
  OdStaticRxObject<OdResBuf> replaced;
  // The fill must notice that the entry's function has changed and refuse, or the caller would get
  // the database's value instead of the 99 the new function gives.
  EXPECT_FALSE(oddbSysVarFillValue(entry.get(), fixture.database.get(), replaced));
  entry->getFn = rowGetFn;
  // Borrowing a row's get function is not enough: an entry created outside the table is refused
  // even though the function is the same.
  const OdSysVarInfoPtr later = OdSysVarInfo::newInstance();
  later->getFn = rowGetFn;
  EXPECT_FALSE(oddbSysVarFillValue(later.get(), fixture.database.get(), replaced));
  EXPECT_EQ(replaced.groupCode(), OdResBuf::kRtNone);
}

TEST(SysVarGet, ValuesAsTheyLeaveTheDatabase) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  OdDbHeaderBlock& header = fixture.impl()->m_header;
  // An out-of-range switch value is stored on purpose; reading must bring it down to 1, as a flag
  // leaves as 0 or 1.
  header.m_TILEMODE = 2;
  OdResBufPtr value = database->getSystemVariable(OdString(u"TILEMODE"));
  EXPECT_EQ(value->groupCode(), 5003);
  EXPECT_EQ(value->getInt16(), 1);

  value = database->getSystemVariable(OdString(u"DIMLWD"));
  EXPECT_EQ(value->groupCode(), 5003);
  // The lineweight is cut to 16 bits with its sign kept, so a negative special value such as -2
  // survives.
  EXPECT_EQ(value->getInt16(), -2);

  value = database->getSystemVariable(OdString(u"CLAYER"));
  EXPECT_EQ(value->groupCode(), 330);
  EXPECT_EQ(value->getHandle(), fixture.drawing.layerZeroId.getHandle());

  header.m_HPORIGIN = OdGePoint2d(2.5, -1.0);
  value = database->getSystemVariable(OdString(u"HPORIGIN"));
  EXPECT_EQ(value->groupCode(), 5002);
  // A 2D variable leaves as a 3D point whose z is 0.
  EXPECT_EQ(value->getPoint3d(), OdGePoint3d(2.5, -1.0, 0.0));

  // 43200000 milliseconds is half of the 86400000 in a day, so the date reads as 2451545.5.
  header.m_TDUCREATE.setJulianDate(2451545, 43200000);
  value = database->getSystemVariable(OdString(u"TDUCREATE"));
  EXPECT_EQ(value->groupCode(), 5001);
  EXPECT_DOUBLE_EQ(value->getDouble(), 2451545.5);

  OdCmColor color;
  color.setRGB(10, 20, 30);
  color.setNames(OdString(u"Teal"));
  header.m_CECOLOR = color;
  value = database->getSystemVariable(OdString(u"CECOLOR"));
  EXPECT_EQ(value->groupCode(), 5011);
  // The comparison takes in the whole colour, so losing the name "Teal" on the way out would be
  // noticed.
  EXPECT_EQ(*value->getColor(), color);

  fixture.impl()->m_USERS3 = OdString(u"note");
  value = database->getSystemVariable(OdString(u"users3"));
  EXPECT_EQ(value->groupCode(), 5005);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "note");

  // PICKBOX is kept by the host services, not in the drawing, yet it is read through the database
  // like the others.
  fixture.scope.host().setPICKBOX(7);
  value = database->getSystemVariable(OdString(u"PickBox"));
  EXPECT_EQ(value->getInt16(), 7);
}

TEST(SysVarGet, TransparencyAsText) {
  HeaderFixture fixture;
  // The cases fit (255 - low byte) * 100 / 255 rounded to the nearest whole number when the top
  // byte is 2. For 0x80, 127 * 100 / 255 is 49.8 and gives "50"; for 0x02 it is 99.2 and gives
  // "99"; for 0x01 it is 99.6 and gives "100". A top byte of 3 gives an empty text.
  const struct {
    OdUInt32 value;
    const char* text;
  } cases[] = {{0x00000000, "ByLayer"}, {0x01000000, "ByBlock"}, {0x020000FF, "0"},
               {0x02000080, "50"},      {0x0200007F, "50"},      {0x02000002, "99"},
               {0x02000001, "100"},     {0x02000000, "100"},     {0x03000000, ""}};
  for (const auto& testCase : cases) {
    fixture.impl()->m_header.m_CETRANSPARENCY = testCase.value;
    const OdResBufPtr value = fixture.database->getSystemVariable(OdString(u"CETRANSPARENCY"));
    EXPECT_EQ(value->groupCode(), 5005);
    EXPECT_EQ(dbobject_test::narrow(value->getString()), testCase.text) << testCase.value;
  }
}

TEST(SysVarSet, ReferencesAndPointsWriteBack) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  const OdDbObjectId bigId = fixture.drawing.bigTextStyleId;
  fixture.impl()->m_header.m_CLAYER = fixture.drawing.layerZeroId;
  // The buffer from a read is passed back unchanged: what a get function gives must be acceptable
  // to the set function of the same variable.
  const OdResBufPtr layer = database->getSystemVariable(OdString(u"CLAYER"));
  setByName(database, u"CLAYER", layer.get());
  EXPECT_EQ(database->getCLAYER(), fixture.drawing.layerZeroId);

  OdResBufPtr style = OdResBuf::newRb(330);
  style->setObjectId(bigId);
  setByName(database, u"DIMTXSTY", style.get());
  EXPECT_EQ(database->getDIMTXSTY(), bigId);

  // A reference variable takes no integer; the wrong group code is refused with eInvalidResBuf.
  EXPECT_EQ(odTestCodeOf([&] { setByName(database, u"DIMBLK", rbInt16(5003, 1).get()); }),
            eInvalidResBuf);
  // A handle that leads to no object in the drawing is not an error for DIMBLK: the variable
  // becomes null.
  OdResBufPtr unknown = OdResBuf::newRb(330);
  unknown->setHandle(OdDbHandle(0xFFFFF));
  setByName(database, u"DIMBLK", unknown.get());
  EXPECT_TRUE(database->getDIMBLK().isNull());

  OdResBufPtr point = OdResBuf::newRb(5002);
  // The z of 3.0 is there to be dropped, since HPORIGIN keeps two coordinates.
  point->setPoint3d(OdGePoint3d(1.0, 2.0, 3.0));
  setByName(database, u"HPORIGIN", point.get());
  EXPECT_EQ(database->getHPORIGIN(), OdGePoint2d(1.0, 2.0));
}

TEST(SysVarSet, ReadersOfTheSetFunctions) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Starts from 0, so the 1 read afterwards can come only from the set, which takes any non-zero
  // 16-bit value such as 7 as on.
  fixture.impl()->m_header.m_ORTHOMODE = 0;
  setByName(database, u"ORTHOMODE", rbInt16(5003, 7).get());
  EXPECT_EQ(database->getORTHOMODE(), 1);
  // An 8-bit buffer is refused for ORTHOMODE even though its value 1 would fit: the type has to
  // match, not just the number.
  OdResBufPtr byte = OdResBuf::newRb(280);
  byte->setInt8(1);
  EXPECT_EQ(odTestCodeOf([&] { setByName(database, u"ORTHOMODE", byte.get()); }), eInvalidResBuf);

  // The low byte only reaches the setter.
  setByName(database, u"ANNOTATIVEDWG", rbInt16(5003, 0x0101).get());
  // 0x0101 is 257, and its low byte is 1.
  EXPECT_EQ(database->getANNOTATIVEDWG(), 1);

  // A colour number beyond the index range is not refused here: 300 turns into ByBlock, while 7 is
  // kept as an index.
  setByName(database, u"CECOLOR", rbInt16(5003, 300).get());
  EXPECT_TRUE(database->getCECOLOR().isByBlock());
  setByName(database, u"CECOLOR", rbInt16(5003, 7).get());
  EXPECT_EQ(database->getCECOLOR().colorIndex(), 7);

  // A real variable also accepts the angle code 5008 and takes the number unchanged.
  OdResBufPtr angle = OdResBuf::newRb(5008);
  angle->setDouble(2.5);
  setByName(database, u"LTSCALE", angle.get());
  EXPECT_EQ(database->getLTSCALE(), 2.5);

  // DIMDEC is set first because a DIMADEC of -1 reads back as DIMDEC's value, here 3.
  database->setDIMDEC(3);
  setByName(database, u"DIMADEC", rbInt16(5003, -1).get());
  EXPECT_EQ(database->getDIMADEC(), 3);
  // The two values lie just outside either end of the allowed range -1..8.
  for (const OdInt16 refused : {OdInt16(9), OdInt16(-2)}) {
    const OdError_InvalidSysvarValue error =
        invalidValueOf([&] { setByName(database, u"DIMADEC", rbInt16(5003, refused).get()); });
    // This error spells the variable's name in small letters, whatever spelling was used to look
    // it up.
    EXPECT_EQ(dbobject_test::narrow(error.name()), "dimadec");
    EXPECT_EQ(rangeOf(error), "-1..8");
  }
}

TEST(SysVarSet, TransparencyFromText) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Blanks around the text and its case do not matter. The stored low byte fits 255 * (100 -
  // percent) / 100 with the fraction dropped: "50" gives 127.5 and stores 0x7F, "90" gives 25.5
  // and stores 0x19. The largest percentage accepted is 90.
  const struct {
    const OdChar* text;
    OdResult code;
    // Used only for cases that succeed; for the others the value from before the call is expected.
    OdUInt32 stored;
  } cases[] = {
      {u" bylayer ", eOk, 0x00000000}, {u"ByBlock", eOk, 0x01000000}, {u"50", eOk, 0x0200007F},
      {u"0", eOk, 0x020000FF},         {u"90", eOk, 0x02000019},      {u"91", eOutOfRange, 0},
      {u"-5", eOutOfRange, 0},         {u"5%", eOutOfRange, 0},       {u"", eInvalidInput, 0}};
  for (const auto& testCase : cases) {
    // A marker that none of the accepted texts produces, so a refused text can be seen to leave
    // the variable alone and an accepted one to change it.
    fixture.impl()->m_header.m_CETRANSPARENCY = 0x02000033;
    EXPECT_EQ(odTestCodeOf(
                  [&] { setByName(database, u"CETRANSPARENCY", rbString(testCase.text).get()); }),
              testCase.code);
    EXPECT_EQ(database->getCETRANSPARENCY(), testCase.code == eOk ? testCase.stored : 0x02000033u);
  }
  EXPECT_EQ(odTestCodeOf([&] { setByName(database, u"CETRANSPARENCY", rbInt16(5003, 1).get()); }),
            eInvalidResBuf);
}

TEST(SysVarConvert, SwitchesBytesCodePagesAndSeparators) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  OdResBufPtr value = rbInt16(5003, 1);
  convert(database, u"DIMSHO", value.get(), 1);
  EXPECT_EQ(value->groupCode(), 290);
  EXPECT_TRUE(value->getBool());
  // A switch takes 0 or 1. On refusal the buffer keeps its old group code, as the check after the
  // range shows.
  value = rbInt16(5003, 2);
  const OdError_InvalidSysvarValue error =
      invalidValueOf([&] { convert(database, u"DIMSHO", value.get(), 1); });
  EXPECT_EQ(rangeOf(error), "0..1");
  EXPECT_EQ(value->groupCode(), 5003);

  value = OdResBuf::newRb(280);
  // A byte leaves as an unsigned number: 0xFF must become 255 and not -1.
  value->setInt8(OdInt8(0xFF));
  convert(database, u"DIMZIN", value.get(), 0);
  EXPECT_EQ(value->groupCode(), 5003);
  EXPECT_EQ(value->getInt16(), 255);
  // Going in, the number is cut to its low byte without a range check: 300 - 256 = 44.
  value = rbInt16(5003, 300);
  convert(database, u"DIMZIN", value.get(), 1);
  EXPECT_EQ(value->groupCode(), 280);
  EXPECT_EQ(value->getInt8(), 44);

  value = rbInt16(5003, 30);
  convert(database, u"DWGCODEPAGE", value.get(), 0);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "ANSI_1252");
  value = rbString(u"Ansi_1252");
  convert(database, u"DWGCODEPAGE", value.get(), 1);
  EXPECT_EQ(value->getInt16(), 30);
  // An unknown code page name is accepted and becomes 0, whereas a number outside the known ones,
  // such as 46 or -1, is refused on the way out.
  value = rbString(u"klingon");
  convert(database, u"DWGCODEPAGE", value.get(), 1);
  EXPECT_EQ(value->getInt16(), 0);
  for (const OdInt16 number : {OdInt16(46), OdInt16(-1)}) {
    value = rbInt16(5003, number);
    EXPECT_EQ(odTestCodeOf([&] { convert(database, u"DWGCODEPAGE", value.get(), 0); }),
              eInvalidInput);
  }

  // The separator is stored as its character code, 44 for a comma, so the text must be exactly one
  // character long.
  value = rbString(u",");
  convert(database, u"DIMDSEP", value.get(), 1);
  EXPECT_EQ(value->getInt16(), 44);
  for (const OdChar* text : {u"", u",,"}) {
    value = rbString(text);
    EXPECT_EQ(odTestCodeOf([&] { convert(database, u"DIMDSEP", value.get(), 1); }), eInvalidInput);
  }
  // A code of 0 goes out as an empty text, though an empty text is refused on the way in.
  value = rbInt16(5003, 0);
  convert(database, u"DIMDSEP", value.get(), 0);
  EXPECT_TRUE(value->getString().isEmpty());
}

TEST(SysVarConvert, NamesOfRecordsAndEntries) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Goes from name to id and back in the same buffer, so the second conversion works on what the
  // first one left.
  OdResBufPtr value = rbString(u"0");
  convert(database, u"CLAYER", value.get(), 1);
  EXPECT_EQ(value->groupCode(), 330);
  EXPECT_EQ(value->getObjectId(database), fixture.drawing.layerZeroId);
  convert(database, u"CLAYER", value.get(), 0);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "0");
  value = rbString(u"nolayer");
  EXPECT_EQ(odTestCodeOf([&] { convert(database, u"CLAYER", value.get(), 1); }), eInvalidInput);

  // For UCSBASE a single dot stands for no record; the null id then goes out as an empty text and
  // not as a dot.
  value = rbString(u".");
  convert(database, u"UCSBASE", value.get(), 1);
  EXPECT_TRUE(value->getObjectId(database).isNull());
  convert(database, u"UCSBASE", value.get(), 0);
  EXPECT_TRUE(value->getString().isEmpty());

  // The block's name starts with an underscore, which the outward text leaves off: "_ARCHTICK" is
  // shown as "ARCHTICK".
  const OdDbObjectId archTick =
      fixture.drawing.record<OdDbBlockTableRecord>(database->getBlockTableId(), u"_ARCHTICK");
  value = OdResBuf::newRb(330);
  value->setObjectId(archTick);
  convert(database, u"DIMBLK", value.get(), 0);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "ARCHTICK");
  value = rbString(u".");
  convert(database, u"DIMBLK", value.get(), 1);
  EXPECT_TRUE(value->getObjectId(database).isNull());

  // An empty name means no table style, but a name that is not in the dictionary is refused.
  value = rbString(u"");
  convert(database, u"CTABLESTYLE", value.get(), 1);
  EXPECT_TRUE(value->getObjectId(database).isNull());
  value = rbString(u"nostyle");
  EXPECT_EQ(odTestCodeOf([&] { convert(database, u"CTABLESTYLE", value.get(), 1); }),
            eInvalidInput);
  value = rbString(u"Standard");
  convert(database, u"CTABLESTYLE", value.get(), 1);
  EXPECT_EQ(value->getObjectId(database), fixture.drawing.tableStyleId);

  // CMLSTYLE differs from CTABLESTYLE: an unknown name passes as a null id, and the failure comes
  // when that null id is converted back to text. The exact code of that failure is left open.
  value = rbString(u"nostyle");
  convert(database, u"CMLSTYLE", value.get(), 1);
  EXPECT_TRUE(value->getObjectId(database).isNull());
  EXPECT_NE(odTestCodeOf([&] { convert(database, u"CMLSTYLE", value.get(), 0); }), eOk);
  value = OdResBuf::newRb(330);
  value->setObjectId(fixture.drawing.mlineStyleId);
  convert(database, u"CMLSTYLE", value.get(), 0);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "Standard");
}

TEST(SysVarConvert, TableStyleDictionaryIsMadeWhenMissing) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  dbobject_test::Drawing drawing(database.get());
  OdResBufPtr value = rbString(u"");
  convert(database.get(), u"CTABLESTYLE", value.get(), 1);
  // Passing false asks for the dictionary without creating it, so a non-null id shows that the
  // conversion above made it.
  EXPECT_FALSE(database->getTableStyleDictionaryId(false).isNull());
}

TEST(SysVarConvert, ColoursAsText) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Quotation marks around a colour are accepted on the way in and are not written on the way out.
  OdResBufPtr value = rbString(u"\"RGB:255,128,0\"");
  convert(database, u"CECOLOR", value.get(), 1);
  EXPECT_EQ(value->groupCode(), 5011);
  EXPECT_TRUE(value->getColor()->isByColor());
  convert(database, u"CECOLOR", value.get(), 0);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "RGB:255,128,0");
}

// Every variable with a conversion goes out and back in and is set to the value it had.
void expectRoundTrips(OdDbDatabase* database) {
  for (const SysVarRow& row : expectedRows()) {
    // A read-only variable has no set function, so its round trip could not be finished.
    if (!row.converts || row.readOnly)
      continue;
    const OdString key(row.key.c_str());
    SCOPED_TRACE(dbobject_test::narrow(key));
    const OdSysVarInfoPtr entry = entryOf(key.wideChars());
    // Two separate reads, because conversion rewrites a buffer in place and the original value is
    // still needed for comparison.
    const OdResBufPtr before = entry->getFn(database);
    const OdResBufPtr value = entry->getFn(database);
    entry->convertFn(database, value.get(), 0);
    entry->convertFn(database, value.get(), 1);
    ASSERT_EQ(value->groupCode(), before->groupCode());
    try {
      entry->setFn(database, value.get());
    } catch (const OdError_InvalidSysvarValue&) {
      // A reference the drawing leaves null that the setter accepts only to a record or entry.
      EXPECT_EQ(before->groupCode(), 330);
      EXPECT_TRUE(before->getObjectId(database).isNull());
    }
    const OdResBufPtr after = entry->getFn(database);
    EXPECT_EQ(after->groupCode(), before->groupCode());
    OdString afterText;
    oddbSysVarDisplayText(database, key, afterText);
    // Converted this late because the checks above need the stored group code and id, which the
    // conversion replaces with text.
    entry->convertFn(database, before.get(), 0);
    // Strings are taken as they are and other codes are formatted, to match the form in which
    // oddbSysVarDisplayText gave the value after the trip.
    const OdString beforeText = before->groupCode() == 5005
                                    ? before->getString()
                                    : oddbFormatResBuf(database, before.get());
    EXPECT_EQ(dbobject_test::narrow(afterText), dbobject_test::narrow(beforeText));
  }
}

TEST(SysVarConvert, RoundTripLeavesEveryValue) {
  HeaderFixture fixture;
  expectRoundTrips(fixture.database.get());
}

TEST(SysVarConvert, RoundTripOnANewDrawing) {
  dbobject_test::DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  expectRoundTrips(database.get());
}

TEST(AppVariables, ChecksAnnouncesAndStores) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  ExHostAppServices& host = fixture.scope.host();
  // Starts from false, so the set has something to change; 5 then counts as true like any other
  // non-zero value.
  host.setATTREQ(false);
  setByName(database, u"ATTREQ", rbInt16(5003, 5).get());
  EXPECT_TRUE(host.getATTREQ());
  // Exactly one notice before the change and one after it, in that order.
  EXPECT_EQ(fixture.log, (Log{"onSysVarWillChange ATTREQ", "onSysVarChanged ATTREQ"}));

  // The values lie just beyond a limit of their variable. LWDEFAULT has an empty range because its
  // error carries no limits: 10 is refused while -3 is accepted below.
  const struct {
    const OdChar* name;
    OdInt16 value;
    const char* range;
  } refused[] = {{u"GRIPSIZE", 0, "1..255"}, {u"GRIPSIZE", 256, "1..255"},
                 {u"THUMBSIZE", 9, "0..8"},  {u"PICKBOX", 51, "0..50"},
                 {u"XFADECTL", 91, "0..90"}, {u"OSMODE", -1, "0..32767"},
                 {u"PROXYSHOW", 3, "0..2"},  {u"LWDEFAULT", 10, ""}};
  for (const auto& testCase : refused) {
    fixture.log.clear();
    const OdError_InvalidSysvarValue error = invalidValueOf(
        [&] { setByName(database, testCase.name, rbInt16(5003, testCase.value).get()); });
    EXPECT_EQ(error.name(), OdString(testCase.name));
    EXPECT_EQ(rangeOf(error), testCase.range) << dbobject_test::narrow(OdString(testCase.name));
    // The value is checked before the first notice, so listeners hear nothing about a change that
    // is not going to happen.
    EXPECT_TRUE(fixture.log.empty());
  }
  // The upper limit itself is allowed.
  setByName(database, u"GRIPSIZE", rbInt16(5003, 255).get());
  EXPECT_EQ(host.getGRIPSIZE(), 255);
  setByName(database, u"LWDEFAULT", rbInt16(5003, -3).get());
  EXPECT_EQ(host.getLWDEFAULT(), -3);

  OdResBufPtr real = OdResBuf::newRb(5001);
  // Just below the lower limit of 0.1; the same buffer is then reused with the upper limit 1.0,
  // which must be accepted.
  real->setDouble(0.09);
  const OdError_InvalidSysvarValue scaleError =
      invalidValueOf([&] { setByName(database, u"LWDISPSCALE", real.get()); });
  EXPECT_EQ(rangeOf(scaleError), "0.100000..1.000000");
  real->setDouble(1.0);
  setByName(database, u"LWDISPSCALE", real.get());
  EXPECT_EQ(host.getLWDISPSCALE(), 1.0);

  OdResBufPtr byte = OdResBuf::newRb(280);
  byte->setInt8(2);
  const OdError_InvalidSysvarValue modeError =
      invalidValueOf([&] { setByName(database, u"acisproxymode", byte.get()); });
  // The error uses the mixed-case name although the lookup was in small letters, while the notices
  // below name the variable in capitals.
  EXPECT_EQ(dbobject_test::narrow(modeError.name()), "AcisProxyMode");
  fixture.log.clear();
  byte->setInt8(0);
  setByName(database, u"acisproxymode", byte.get());
  EXPECT_FALSE(host.getAcisProxyMode());
  EXPECT_EQ(fixture.log,
            (Log{"onSysVarWillChange ACISPROXYMODE", "onSysVarChanged ACISPROXYMODE"}));

  // PREVIEW_WIDTH has no range to keep to, so even a negative number is stored as given.
  OdResBufPtr int32 = OdResBuf::newRb(5010);
  int32->setInt32(-5);
  setByName(database, u"PREVIEW_WIDTH", int32.get());
  EXPECT_EQ(host.getPREVIEW_WIDTH(), -5);
  setByName(database, u"MtMode", rbInt16(5003, 7).get());
  EXPECT_EQ(host.getMtMode(), 7);
  // The null database is noticed before the buffer is looked at: a string for a switch raises
  // nothing here.
  setByName(nullptr, u"ATTREQ", rbString(u"x").get());
}

TEST(AppVariables, WithoutEventObjectStoredSilently) {
  HeaderFixture fixture;
  // The returned pointer keeps the event object alive while it is out of the registry.
  const OdRxObjectPtr event = odrxGetSystemRegistry()->removeByKey(OdString(u"OdRxEvent"));
  setByName(fixture.database.get(), u"PICKADD", rbInt16(5003, 0).get());
  EXPECT_EQ(fixture.scope.host().getPICKADD(), 0);
  EXPECT_TRUE(fixture.log.empty());
  // Put back for later code that expects notices. The checks before it are EXPECTs, so a failed
  // one does not skip this step.
  odrxGetSystemRegistry()->putByKey(OdString(u"OdRxEvent"), event.get());
}

// A database made through its class keeps no host services: its host variables are refused,
// read or written, before any notice.
TEST(AppVariables, DatabaseWithoutHostServicesRefusesThem) {
  HeaderFixture fixture;
  // Built through the class's constructor function and not by a host, which is how it comes to
  // have no appServices().
  const OdDbDatabasePtr bare =
      OdDbDatabase::cast(OdDbDatabase::classDescriptor()->pseudoConstructor()());
  ASSERT_FALSE(bare.isNull());
  ASSERT_EQ(bare->appServices(), nullptr);
  for (const OdChar* name : {u"ATTREQ", u"PLINETYPE", u"LWDISPSCALE", u"AcisProxyMode"}) {
    SCOPED_TRACE(dbobject_test::narrow(OdString(name)));
    EXPECT_EQ(odTestCodeOf([&] { bare->getSystemVariable(OdString(name)); }), eNotInitializedYet);
    // Read from the fixture's database, so type and range are right and the refusal can be due
    // only to the lacking host services.
    const OdResBufPtr value = fixture.database->getSystemVariable(OdString(name));
    EXPECT_EQ(odTestCodeOf([&] { setByName(bare.get(), name, value.get()); }), eNotInitializedYet);
  }
  EXPECT_TRUE(fixture.log.empty());
}

TEST(AppVariables, UserStringsAndBindTypeAreUndone) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  fixture.impl()->m_USERS2 = OdString(u"old");
  setByName(database, u"USERS2", rbString(u"new").get());
  EXPECT_EQ(dbobject_test::narrow(fixture.impl()->m_USERS2), "new");
  // Notices for USERS2 carry an asterisk before the name, unlike those for ATTREQ.
  EXPECT_EQ(fixture.log, (Log{"onSysVarWillChange *USERS2", "onSysVarChanged *USERS2"}));
  EXPECT_EQ(odTestCodeOf([&] { setByName(database, u"USERS2", rbInt16(5003, 1).get()); }),
            eInvalidResBuf);
  // Still the two notices from the successful set: a buffer of the wrong type is refused before
  // anything is announced.
  EXPECT_EQ(fixture.log.size(), 2u);

  setByName(database, u"BINDTYPE", rbInt16(5003, 1).get());
  EXPECT_EQ(fixture.impl()->m_BINDTYPE, 1);
  // With writing switched off, a value out of range must still be reported as such, which shows
  // that the range is checked before write access.
  fixture.setWritable(false);
  const OdError_InvalidSysvarValue error =
      invalidValueOf([&] { setByName(database, u"BINDTYPE", rbInt16(5003, 2).get()); });
  EXPECT_EQ(rangeOf(error), "0..1");
  fixture.setWritable(true);

  fixture.log.clear();
  // One undo takes back both sets, the string and the bind type, and the emptied log shows that it
  // sends no notices.
  database->undo();
  EXPECT_EQ(dbobject_test::narrow(fixture.impl()->m_USERS2), "old");
  EXPECT_EQ(fixture.impl()->m_BINDTYPE, 0);
  EXPECT_TRUE(fixture.log.empty());
}

TEST(AnnotationScaleVar, ReadMakesTheScaleListAndSetNeedsAKnownName) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  // Called directly and not through the dictionary: a null database gives a null buffer.
  EXPECT_TRUE(sysVarGet_CANNOSCALE(nullptr).isNull());
  const OdResBufPtr value = database->getSystemVariable(OdString(u"CANNOSCALE"));
  // The read itself must have created the scale list; the false asks for the list without creating
  // it.
  EXPECT_FALSE(database->getScaleListDictionaryId(false).isNull());
  EXPECT_EQ(value->groupCode(), 5005);
  EXPECT_EQ(dbobject_test::narrow(value->getString()), "1:1");

  setByName(database, u"CANNOSCALE", rbString(u"1:2").get());
  EXPECT_EQ(dbobject_test::narrow(database->getCANNOSCALE()->getName()), "1:2");
  // "7:3" is a well-formed ratio but names no scale in the list, so it is refused and not added,
  // and the current scale stays "1:2".
  const OdError_InvalidSysvarValue error =
      invalidValueOf([&] { setByName(database, u"CANNOSCALE", rbString(u"7:3").get()); });
  EXPECT_EQ(dbobject_test::narrow(error.name()), "CANNOSCALE");
  EXPECT_EQ(dbobject_test::narrow(database->getCANNOSCALE()->getName()), "1:2");
  EXPECT_EQ(odTestCodeOf([&] { setByName(database, u"CANNOSCALE", rbInt16(5003, 1).get()); }),
            eInvalidResBuf);
}

} // namespace
