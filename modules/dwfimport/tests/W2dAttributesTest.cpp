// The W2D attribute tables and name rules: line patterns and their dashes (bad numbers and zero
// totals included), fill-pattern hatches, units, lineweights, background words and the names the
// importer makes.

#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "platform/dwf/W2dTypes.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace TD_DWF_IMPORT;

namespace {

// The scope comes first so that it exists before the target database is built and is still there
// when the database is destroyed.
class W2dAttributes : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase target;
};

// Collects the signed lengths in index order, so a whole pattern can be compared at once; a
// continuous record gives an empty vector.
std::vector<double> dashesOf(const OdDbLinetypeTableRecord& record) {
  std::vector<double> dashes;
  for (OdInt32 i = 0; i < record.numDashes(); ++i)
    dashes.push_back(record.dashLengthAt(i));
  return dashes;
}

} // namespace

TEST_F(W2dAttributes, LinePatternsByNumberWithTheirDashes) {
  struct Row {
    OdInt32 number;
    const char16_t* name;
    std::size_t values;
  };
  // Number 0 has an empty name and is distinct from 1, CONTINUOUS, though neither has dash values.
  // The last named pattern here is 31, and both 32 and a negative number fall back to CONTINUOUS.
  const Row rows[] = {
      {0, u"", 0},
      {1, u"CONTINUOUS", 0},
      {2, u"Dashed", 2},
      {16, u"Medium_Dash_Dot_Short_Dash_Dot", 8},
      {31, u"ISO_Double_Dash_Triple_Dot", 10},
      // Numbers past the table, from the file, are continuous.
      {32, u"CONTINUOUS", 0},
      {35, u"CONTINUOUS", 0},
      {-7, u"CONTINUOUS", 0},
  };
  for (const Row& row : rows) {
    const W2dLinePattern& pattern = w2dLinePattern(row.number);
    EXPECT_EQ(OdString(pattern.name), OdString(row.name)) << row.number;
    EXPECT_EQ(pattern.values.size(), row.values) << row.number;
  }

  // Dash_Dot (36, 12, 0, 12) over a length of 6: dashes positive, gaps negative, 0 a dot.
  const OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
  // The values are scaled so that their sum fills the length: 36 + 12 + 0 + 12 = 60, and 6 / 60 =
  // 0.1 per unit, so 36 becomes 3.6 and 12 becomes 1.2. The sign comes from the position, with
  // every second entry a gap.
  setW2dDashes(record.get(), w2dLinePattern(4).values, 6.0);
  EXPECT_DOUBLE_EQ(record->patternLength(), 6.0);
  // Vector equality compares the doubles exactly, so reordering the arithmetic in a way that
  // changes the last bit can fail here.
  EXPECT_EQ(dashesOf(*record), (std::vector<double>{3.6, -1.2, 0.0, -1.2}));

  // Values adding up to 0 and non-positive lengths leave the linetype continuous.
  const std::int16_t balanced[] = {10, -10};
  // Length 6 is paired with the balanced values, so only their zero sum can stop the dashes.
  // Lengths 0 and -1 use the valid Dashed pattern, so only the length can.
  for (const double length : {6.0, 0.0, -1.0}) {
    const OdDbLinetypeTableRecordPtr flat = OdDbLinetypeTableRecord::createObject();
    setW2dDashes(flat.get(),
                 length > 0.0 ? std::span<const std::int16_t>(balanced) : w2dLinePattern(2).values,
                 length);
    EXPECT_EQ(flat->numDashes(), 0) << length;
  }
}

TEST_F(W2dAttributes, HatchesUnitsLineweightsAndBackground) {
  struct Hatch {
    OdInt32 number;
    const char16_t* name;
    double angle;
    bool scaleStep;
  };
  // Numbers 1 and 10 are solid entries with no step scaling. Numbers 0 and 11 lie outside the
  // table and also give SOLID, but with scaleStep true, so the flag is what tells the fallback
  // from a real solid. Angles are in radians.
  const Hatch hatches[] = {
      {1, u"SOLID", 0.0, false},
      {3, u"NET", 0.0, true},
      {6, u"ANSI31", std::numbers::pi / 2, true},
      {8, u"DOTS", 0.0, false},
      {10, u"SOLID", 0.0, false},
      {0, u"SOLID", 0.0, true},
      {11, u"SOLID", 0.0, true},
  };
  for (const Hatch& hatch : hatches) {
    const W2dHatchPattern pattern = w2dHatchPattern(hatch.number);
    EXPECT_EQ(OdString(pattern.name), OdString(hatch.name)) << hatch.number;
    EXPECT_DOUBLE_EQ(pattern.angle, hatch.angle) << hatch.number;
    EXPECT_EQ(pattern.scaleStep, hatch.scaleStep) << hatch.number;
  }

  EXPECT_EQ(w2dInsUnits(u""), 0);
  EXPECT_EQ(w2dInsUnits(u"Inches"), 1);
  EXPECT_EQ(w2dInsUnits(u"Millimeters"), 4);
  EXPECT_EQ(w2dInsUnits(u"Astronomical Units"), 18);
  EXPECT_EQ(w2dInsUnits(u"Parsecs"), 20);
  // Matching is case-sensitive: the lower-case spelling gives 0, just like an empty or unknown
  // unit, while "Millimeters" gives 4.
  EXPECT_EQ(w2dInsUnits(u"millimeters"), 0);
  EXPECT_EQ(w2dInsUnits(u"Furlongs"), 0);

  // A weight is multiplied by 2.11 and moved to the nearest lineweight. 10 gives 21.1 and so 20; 1
  // gives 2.11, nearer 0 than 5; 2 gives 4.22 and so 5. Negative weights become 0, and 1000 is
  // held at the top value, 211.
  const std::pair<double, OdInt32> weights[] = {
      {0, 0},
      {-3, 0},
      {10, 20},
      {100, 211},
      {1000, 211},
      // 2.11 × 8 = 16.88 lies nearer 18 than 15; 2.11 × 11 = 23.21 nearer 25 than 20.
      {8, 18},
      {11, 25},
      {1, 0},
      {2, 5},
  };
  for (const auto& [weight, lineweight] : weights)
    EXPECT_EQ(w2dLineWeight(weight), lineweight) << weight;

  EXPECT_EQ(w2dBackgroundValue(0x00FFFFFFu), 0x00FFFFFF);
  // The top byte is dropped and the first and third of the remaining bytes change places, so
  // 0x123456 becomes 0x563412. The result fits in 24 bits and is therefore never negative.
  EXPECT_EQ(w2dBackgroundValue(0xFFFF0000u), 0x000000FF);
  EXPECT_EQ(w2dBackgroundValue(0x000000FFu), 0x00FF0000);
  EXPECT_EQ(w2dBackgroundValue(0x00123456u), 0x00563412);
}

TEST_F(W2dAttributes, NamesMadeByTheImporter) {
  // Each forbidden character becomes one underscore, so the length is unchanged. The backslash
  // stays: the literal ends in a backslash and the letter n, not a line break.
  EXPECT_EQ(sanitizedName(WT_String(u"a|b<c>d/e*f?g=h'i\"j:k;l,m\\n")),
            OdString(u"a_b_c_d_e_f_g_h_i_j_k_l_m\\n"));
  EXPECT_EQ(sanitizedName(WT_String(u"图层 1")), OdString(u"图层 1"));

  target.addLinetype(u"LineType1");
  target.addLinetype(u"LineType2");
  const OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(
      target.database->getLinetypeTableId().openObjectOrThrow(OdDb::kForRead));
  // The search counts up from the given number: 1 and 2 are taken, so 3 is used. Starting at 7
  // gives 7 even though 3 is free, and a number is appended even when the bare name is unused.
  EXPECT_EQ(makeUniqueRecordName(u"LineType", linetypes.get(), 1), OdString(u"LineType3"));
  EXPECT_EQ(makeUniqueRecordName(u"LineType", linetypes.get(), 7), OdString(u"LineType7"));
  EXPECT_EQ(makeUniqueRecordName(u"style", linetypes.get(), 0), OdString(u"style0"));

  // Opened for write because entries are added next. The dictionary version follows the same rule:
  // from 5, Node5 and Node6 are taken, so the result is Node7.
  const OdDbDictionaryPtr groups = OdDbDictionary::cast(
      target.database->getGroupDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  groups->setEntry(u"Node5", OdDbDictionary::createObject().get());
  groups->setEntry(u"Node6", OdDbDictionary::createObject().get());
  EXPECT_EQ(makeUniqueDictionaryName(u"Node", groups.get(), 5), OdString(u"Node7"));
  EXPECT_EQ(makeUniqueDictionaryName(u"Layout", groups.get(), 1), OdString(u"Layout1"));
}
