/*
 * Exercises logicals and enumerations as single values, then subtype blocks inside whole models.
 * The value tests set a name and compare the value and the name given back, with tables expanded
 * by macros from .def lists, so a changed list also needs its expected total changed. The subtype
 * tests read SAT text into a File, reach the subtype objects through its records and write the
 * model again. Blocks are numbered in reading order for the length of one read or write, and "{
 * ref N }" relies on those numbers to share one object between records.
 */
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readModel;
using acistest::writeModel;

// One expected logical class. The factory hides the concrete type, so a single loop can test the
// classes through AUXLogical.
struct LogicalRow {
  const char* name;
  std::function<std::unique_ptr<AUXLogical>()> make;
  const char* trueWord;
  const char* falseWord;
};

// Two classes are listed by hand and the rest come from the .def list; the total of 34 checked
// below therefore leaves 32 for the list.
std::vector<LogicalRow> logicalRows() {
  std::vector<LogicalRow> rows = {
      {"AUXLogical", [] { return std::make_unique<AUXLogical>(); }, "True", "False"},
      {"AUXLogicalVDir", [] { return std::make_unique<AUXLogicalVDir>(); }, "reverse_v",
       "forward_v"},
  };
// Each ACIS_LOGICAL line of the included list becomes one push_back, with #Class turning the class
// name into the row's label. The macro has to be defined before the include.
#define ACIS_LOGICAL(Class, trueWord, falseWord)                                                   \
  rows.push_back({#Class, [] { return std::make_unique<Class>(); }, trueWord, falseWord});
#include "modeler/acis/values/AUXLogicals.def"
  return rows;
}

TEST(AcisSubtypeLogicalEnum, EveryLogicalTakesItsWordsAndOneAndZero) {
  const std::vector<LogicalRow> rows = logicalRows();
  EXPECT_EQ(rows.size(), 34u);
  for (const LogicalRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AUXLogical> logical = row.make();
    EXPECT_STREQ(logical->trueName(), row.trueWord);
    EXPECT_STREQ(logical->falseName(), row.falseWord);
    EXPECT_FALSE(logical->value());
    // The tag mirrors the value: 11 for false, 10 for true.
    EXPECT_EQ(logical->tag(), 11);
    EXPECT_TRUE(logical->setName(row.trueWord));
    EXPECT_TRUE(logical->value());
    EXPECT_STREQ(logical->name(), row.trueWord);
    EXPECT_EQ(logical->tag(), 10);
    EXPECT_TRUE(logical->setName(row.falseWord));
    EXPECT_FALSE(logical->value());
    EXPECT_TRUE(logical->setName("1"));
    EXPECT_TRUE(logical->value());
    EXPECT_TRUE(logical->setName("0"));
    EXPECT_FALSE(logical->value());
    // Refused text leaves the value.
    logical->setTag(10);
    // The tag 10 set just before makes the value true, so a refused name that reset it to false
    // would be noticed.
    EXPECT_FALSE(logical->setName("yes"));
    EXPECT_TRUE(logical->value());
  }
  // Case does not matter; the v-direction also takes the words of its alternative.
  AUXLogicalReverse sense;
  EXPECT_TRUE(sense.setName("REVERSED"));
  EXPECT_TRUE(sense.value());
  AUXLogicalVDir direction;
  EXPECT_TRUE(direction.setName("reverse"));
  EXPECT_TRUE(direction.value());
  EXPECT_STREQ(direction.name(), "reverse_v");
}

TEST(AcisSubtypeLogicalEnum, EnumerationsReadNamesAndIndexes) {
  struct Row {
    const char* what;
    std::function<std::unique_ptr<Enum::Base>()> make;
    const char* text;
    OdInt32 value; // -100: refused
    const char* written;
  };
  const auto continuity = [] { return std::make_unique<Enum::Continuity>(); };
  const auto crossSection = [] { return std::make_unique<Enum::Cross_Section_Form>(); };
  const auto radiusCount = [] { return std::make_unique<Enum::RadiusCount>(); };
  // An index must be written plainly: "2" is taken, "02" is not. A negative value can be reached
  // by its name alone, so "no_radius" gives -1 while the text "-1" is refused.
  const Row rows[] = {
      {"name in any case", continuity, "Slope_Continuous", 2, "slope_continuous"},
      {"index", continuity, "2", 2, "slope_continuous"},
      {"index out of range", continuity, "4", -100, nullptr},
      {"index with a leading zero", continuity, "02", -100, nullptr},
      {"no such name", continuity, "smooth", -100, nullptr},
      {"shared value writes its first name", crossSection, "rnd_chamfer", 3, "rounded_chamfer"},
      {"negative value by name", radiusCount, "no_radius", -1, "no_radius"},
      {"negative value is no index", radiusCount, "-1", -100, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::unique_ptr<Enum::Base> value = row.make();
    // A refused text must throw and leave the freshly made object at its initial 0.
    if (row.value == -100) {
      EXPECT_EQ(abExceptionCode([&] { value->setName(row.text); }), ABException::kMalformedData);
      EXPECT_EQ(value->value(), 0);
      continue;
    }
    value->setName(row.text);
    EXPECT_EQ(value->value(), row.value);
    EXPECT_STREQ(value->name().chars(), row.written);
  }
  // A value no table entry has (numeric data) is written as its number.
  EXPECT_STREQ(Enum::Continuity(9).name().chars(), "9");
  EXPECT_STREQ(Enum::Bs_Sing(-3).name().chars(), "-3");
  EXPECT_STREQ(Enum::Cross_Section_Form(3).name().chars(), "rounded_chamfer");
}

TEST(AcisSubtypeLogicalEnum, EveryEnumerationTableIsSortedAndComplete) {
  struct Table {
    const char* name;
    std::unique_ptr<Enum::Base> value;
    OdInt32 count;
  };
  // The macros let the compiler count the entries: BEGIN opens a row ending in 0, each ENTRY
  // appends +1, and END closes the row. An enumeration with three entries becomes {"Name", object,
  // 0 +1 +1 +1}.
  Table tables[] = {
#define ACIS_ENUM_BEGIN(Class) {#Class, std::make_unique<Enum::Class>(), 0
#define ACIS_ENUM_ENTRY(name, value) +1
#define ACIS_ENUM_END(Class)                                                                       \
  }                                                                                                \
  ,
#include "modeler/acis/values/Enums.def"
  };
  EXPECT_EQ(std::size(tables), 20u);
  for (Table& table : tables) {
    SCOPED_TRACE(table.name);
    // Must stop the test on a mismatch, because the loop below reads the class's own table up to
    // the count from the list.
    ASSERT_EQ(table.value->count(), table.count);
    const Enum::Entry* entries = table.value->table();
    for (OdInt32 i = 0; i < table.count; ++i) {
      if (i > 0) {
        // Equal neighbours are allowed, since two names may share a value; they have to stand side
        // by side.
        EXPECT_LE(entries[i - 1].value, entries[i].value);
      }
      // Every name reads back to its value; a shared value writes its first name.
      table.value->setName(entries[i].name);
      EXPECT_EQ(table.value->value(), entries[i].value);
      // Only the first of several entries with one value is compared, as name() never returns the
      // later ones: "rnd_chamfer" reads as 3 but comes back as "rounded_chamfer".
      if (i == 0 || entries[i - 1].value != entries[i].value) {
        EXPECT_STREQ(table.value->name().chars(), entries[i].name);
      }
    }
  }
}

TEST(AcisSubtypeLogicalEnum, SubtypeIdentifiersAreAllKnownAndKept) {
  int count = 0;
  int made = 0;
  // The table has no length; an entry with a null name ends it.
  for (const SubtypeFactory::Entry* entry = acisSubtypeIdentifiers(); entry->name; ++entry) {
    ++count;
    made += entry->create != nullptr ? 1 : 0;
  }
  // This total and the one below are equal, so each listed identifier has a create function.
  EXPECT_EQ(count, 79);
  // The intersection curves, spline surfaces and parameter curves made so far; the others are
  // kept as read.
  EXPECT_EQ(made, 79);
  EXPECT_NE(SubtypeFactory::find(acisSubtypeIdentifiers(), "CYLSUR"), nullptr);
  EXPECT_NE(SubtypeFactory::find(acisSubtypeIdentifiers(), "vbl_surf"), nullptr);
  EXPECT_EQ(SubtypeFactory::find(acisSubtypeIdentifiers(), "cylsurf"), nullptr);
}

// Records whose brace blocks nest and refer back: numbers are handed out in reading order, the
// outer block before the blocks inside it.
const char* const kSharedSubtypes =
    "20800 4 1 0 \r\n@4 test @4 ACIS @0 \r\n1 9.9999999999999995e-007 1e-010 \r\n"
    "asmheader $-1 -1 @12 208.0.4.7009 #\r\n"
    "spline-surface $-1 -1 $-1 forward { keptsur full nubs 2 { keptlaw law } } I I I I #\r\n"
    "pcurve $-1 -1 $-1 0 reversed { keptpc nubs 1 spline forward { ref 0 } I I } 0 0 #\r\n"
    "pcurve $-1 -1 $-1 0 forward { ref 2 } 0 0 #\r\n"
    "End-of-ACIS-data \r\n";

// The subtype object of the spline surface or pcurve record.
const SUBTYPE_OBJECT* subtypeOf(const File& file, OdInt32 record) {
  // Records count from 0 with asmheader first, so the spline surface is 1 and the pcurves are 2
  // and 3. A record of another type falls through both casts and gives null.
  if (const auto* spline = dynamic_cast<const Spline*>(file.entityAt(record)))
    return spline->splineDef().subtype();
  if (const auto* pcurve = dynamic_cast<const PCurve*>(file.entityAt(record)))
    return pcurve->definition().subtype();
  return nullptr;
}

TEST(AcisSubtypeLogicalEnum, SubtypesAreSharedByBackReference) {
  File file;
  ASSERT_TRUE(readModel(file, kSharedSubtypes));
  // The header record is counted, the closing End-of-ACIS-data line is not.
  ASSERT_EQ(file.entityCount(), 4);
  // keptsur 0, keptlaw 1 (inside it), keptpc 2; "{ ref 2 }" is the keptpc object.
  const auto* keptsur = dynamic_cast<const SubUnknown*>(subtypeOf(file, 1));
  const auto* keptpc = dynamic_cast<const SubUnknown*>(subtypeOf(file, 2));
  ASSERT_NE(keptsur, nullptr);
  ASSERT_NE(keptpc, nullptr);
  EXPECT_STREQ(keptsur->subtypeName(20800).chars(), "keptsur");
  // Compares addresses: the third record must hold the very object of the second, not an equal
  // copy.
  EXPECT_EQ(subtypeOf(file, 3), keptpc);
  // The block's name is not among its tokens. After keptpc come nubs, 1, spline and forward at 0
  // to 3, so the nested block is token 4.
  EXPECT_EQ(keptpc->tokens().at(4).subtype, keptsur);
  ASSERT_NE(keptsur->tokens().back().subtype, nullptr);
  EXPECT_STREQ(keptsur->tokens().back().subtype->subtypeName(20800).chars(), "keptlaw");
  // Numbers are cleared after the read.
  EXPECT_EQ(keptsur->subtypeNumber(), -1);

  // Written in full once, afterwards as "{ ref N }" with the numbers of the write; SAB alike.
  const acistest::PinnedClock clock;
  const std::string sat = writeModel(file, 20800);
  EXPECT_TRUE(acistest::satTokenEqual(kSharedSubtypes, sat));
  // The write numbers the blocks afresh, again with keptsur as 0, so the pcurve refers to it
  // instead of repeating its content.
  EXPECT_NE(sat.find("{ keptpc nubs 1 spline forward { ref 0 } I I } 0 0 #"), std::string::npos);
  EXPECT_EQ(keptsur->subtypeNumber(), -1);
  File binary;
  // Combining kSabWord with the version selects the binary form. Writing that model as text must
  // give the same string, so the sharing has to survive the detour.
  ASSERT_TRUE(readModel(binary, writeModel(file, File::kSabWord | 20800)));
  EXPECT_EQ(writeModel(binary, 20800), sat);
}

TEST(AcisSubtypeLogicalEnum, ABackReferenceMustNameAnEarlierObject) {
  std::string text = kSharedSubtypes;
  // Only the numbers 0 to 2 have been handed out when this block is reached, so 5 names nothing
  // and the whole read fails.
  text.replace(text.find("{ ref 0 }"), 9, "{ ref 5 }");
  File file;
  EXPECT_FALSE(readModel(file, text));
  // A block is numbered before its content: "ref 0" inside the first block is that block.
  std::string self = kSharedSubtypes;
  self.replace(self.find("{ keptlaw law }"), 15, "{ ref 0 }");
  // Without keptlaw one number fewer is handed out, so keptpc moves from 2 to 1 and the later
  // reference has to follow it.
  self.replace(self.find("{ ref 2 }"), 9, "{ ref 1 }");
  File selfFile;
  EXPECT_TRUE(readModel(selfFile, self));
}

TEST(AcisSubtypeLogicalEnum, DeepNestingIsRefused) {
  // Nesting within reason reads; blocks nested without end fail instead of exhausting the stack.
  for (const int levels : {150, 100000}) {
    SCOPED_TRACE(levels);
    std::string text = "20800 1 1 0 \r\n@4 test @4 ACIS @0 \r\n1 1e-06 1e-10 \r\nbody $-1 -1 $-1 "
                       "$-1 $-1 $-1 ";
    // Opening and closing braces match in number, which leaves the depth as the only difference
    // between the two texts.
    for (int i = 0; i < levels; ++i)
      text += "{ x ";
    for (int i = 0; i < levels; ++i)
      text += "} ";
    text += "#\r\n";
    File file;
    // The 200 merely separates the two cases: 150 levels must read and 100000 must fail. The exact
    // limit of the reader is not fixed by this test.
    EXPECT_EQ(readModel(file, text), levels < 200);
  }
}

} // namespace
