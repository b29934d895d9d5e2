// Value sets: snapping to bounds, steps from a base and lists; the values allowed; the list with
// a value added; and their DWG and DXF forms under the codes their owners choose.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dynblocks_test {
namespace {

using ParamValueSet = DynBlocksTest;
using Values = std::vector<double>;

// Builds the list type that setValues and appendAsValues take from a plain vector; order and
// duplicates are kept as given.
OdDbBlockParamValueArray arrayOf(const Values& values) {
  OdDbBlockParamValueArray array;
  for (const double value : values)
    array.append(value);
  return array;
}

// Copies into a std::vector so that gtest compares whole lists element by element and prints both
// on a failure.
Values valuesOf(const OdDbBlockParamValueArray& array) {
  return Values(array.begin(), array.end());
}

// Stores all three numbers whatever the flags say. A number whose flag is not set should have no
// effect, so the cases pass 0 for it: a maximum of 0 without kMaximum must not pull 4.2 down.
OdStaticRxObject<OdDbBlockParamValueSet> stepsSet(OdUInt32 flags, double minimum, double maximum,
                                                  double increment) {
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(flags);
  set.setMinimum(minimum);
  set.setMaximum(maximum);
  set.setIncrement(increment);
  return set;
}

// Sets kList alone and leaves minimum, maximum and increment as the set was created, so only the
// listed values can decide a result.
OdStaticRxObject<OdDbBlockParamValueSet> listSet(const Values& values) {
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(OdDbBlockParamValueSet::kList);
  set.setValues(arrayOf(values));
  return set;
}

constexpr OdUInt32 kBoundsAndSteps = OdDbBlockParamValueSet::kMinimum |
                                     OdDbBlockParamValueSet::kMaximum |
                                     OdDbBlockParamValueSet::kIncrement;

// For steps the base is the origin they are counted from; for a list it is a further candidate
// beside the entries, and the only one when the list is empty.
TEST_F(ParamValueSet, SnapsToBoundsStepsAndLists) {
  struct Case {
    const char* what;
    OdStaticRxObject<OdDbBlockParamValueSet> set;
    double value;
    double base;
    double expected;
  };
  // With an increment of 1e-9 this value lies 1e21 steps from the base, far more than a 32-bit
  // integer holds.
  const double huge = 1e12;
  // Steps are rounded to the nearest: 3.7 / 2.5 = 1.48 gives one step, 2.5, while 3.75 / 2.5 = 1.5
  // goes up to two, 5. From base 1, (4.2 - 1) / 2 = 1.6 gives two steps, 1 + 4 = 5. In a list, 4.2
  // is 0.2 from base 4 but 0.8 from entry 5, so the base wins. An increment of 1e-11 counts as
  // none.
  const Case cases[] = {
      {"below the nearer step", stepsSet(kBoundsAndSteps, 0, 10, 2.5), 3.7, 0, 2.5},
      {"a tie goes up", stepsSet(kBoundsAndSteps, 0, 10, 2.5), 3.75, 0, 5},
      {"above the maximum", stepsSet(kBoundsAndSteps, 0, 10, 2.5), 12, 0, 10},
      {"below the minimum", stepsSet(kBoundsAndSteps, 0, 10, 2.5), -1, 0, 0},
      {"steps from the base", stepsSet(OdDbBlockParamValueSet::kIncrement, 0, 0, 2), 4.2, 1, 5},
      {"no increment", stepsSet(OdDbBlockParamValueSet::kIncrement, 0, 0, 1e-11), 4.2, 0, 4.2},
      {"nearest entry", listSet({1, 5, 10}), 6, 4, 5},
      {"the base strictly nearer", listSet({1, 5, 10}), 4.2, 4, 4},
      {"the earlier of two entries", listSet({4, 6}), 5, 100, 4},
      {"an empty list gives the base", listSet({}), 7, 3, 3},
      // More steps than 32 bits count: the value stays as it is.
      {"beyond 32-bit steps", stepsSet(OdDbBlockParamValueSet::kIncrement, 0, 0, 1e-9), huge, 0,
       huge},
      {"not a number", stepsSet(OdDbBlockParamValueSet::kIncrement, 0, 0, 1),
       std::numeric_limits<double>::infinity(), 0, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison also holds for two infinities of the same sign, so the last case needs no
    // check of its own.
    EXPECT_DOUBLE_EQ(c.set.snapValue(c.value, c.base), c.expected);
  }
}

// Unlike snapping, which counts its steps from a base passed in, this check has no base and
// measures them from the stored minimum, even when only kIncrement is set.
TEST_F(ParamValueSet, AllowedValuesCountTheStepsFromTheMinimum) {
  struct Case {
    const char* what;
    OdStaticRxObject<OdDbBlockParamValueSet> set;
    double value;
    bool allowed;
  };
  // With minimum 1 and increment 2, the value 5 is (5 - 1) / 2 = 2 whole steps, but 4 is 1.5. The
  // value 11 is five whole steps, so only the maximum of 10 can refuse it. Without flags even -100
  // passes, although a minimum of 1 is stored.
  const Case cases[] = {
      {"list entry within the tolerance", listSet({1, 5, 10}), 5.0000001, true},
      {"no entry near", listSet({1, 5, 10}), 6, false},
      {"a step from the minimum", stepsSet(kBoundsAndSteps, 1, 10, 2), 5, true},
      {"between steps", stepsSet(kBoundsAndSteps, 1, 10, 2), 4, false},
      {"beyond the maximum", stepsSet(kBoundsAndSteps, 1, 10, 2), 11, false},
      {"below the minimum", stepsSet(OdDbBlockParamValueSet::kMinimum, 1, 0, 0), 0.5, false},
      {"no flags", stepsSet(0, 1, 0, 0), -100, true},
      {"increment 0: the minimum", stepsSet(OdDbBlockParamValueSet::kIncrement, 3, 0, 0), 3, true},
      {"increment 0: not the minimum", stepsSet(OdDbBlockParamValueSet::kIncrement, 3, 0, 0), 4,
       false},
      {"steps beyond 32 bits are not checked",
       stepsSet(OdDbBlockParamValueSet::kIncrement, 0, 0, 1e-9), 1e12 + 0.3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance of 1e-6 is what lets 5.0000001 match entry 5, being only 1e-7 away.
    EXPECT_EQ(c.set.isValueAllowed(c.value, 1e-6), c.allowed);
  }
}

TEST_F(ParamValueSet, ValuesIncludingSortAndKeepDuplicates) {
  // The list is unsorted and holds 5 twice. The result must come out ascending with both fives,
  // and asking for 5 again must not add a third.
  const OdStaticRxObject<OdDbBlockParamValueSet> set = listSet({10, 1, 5, 5});
  EXPECT_EQ(valuesOf(set.valuesIncluding(7)), (Values{1, 5, 5, 7, 10}));
  EXPECT_EQ(valuesOf(set.valuesIncluding(5)), (Values{1, 5, 5, 10}));
  OdArray<OdResBufPtr> described;
  // Each value becomes an entry of its own under group 40, not one chain for the whole list.
  appendAsValues(arrayOf({2, 3}), described);
  ASSERT_EQ(described.length(), 2u);
  EXPECT_EQ(valueText(described[1]), "40:3");
}

TEST_F(ParamValueSet, DxfUnderTheOwnersCodesAndDwg) {
  struct Codes {
    int flags, minimum, count, name;
  };
  OdStaticRxObject<OdDbBlockParamValueSet> set = listSet({1, 5, 10});
  // The flags hold only kList, yet this minimum has to survive filing: the numbers are written and
  // read whether or not their flags are set.
  set.setMinimum(-1);
  for (const Codes codes : {Codes{96, 141, 175, 307}, Codes{97, 146, 176, 309}}) {
    SCOPED_TRACE(codes.flags);
    const OdTestDxfFilerPtr out = OdTestDxfFiler::create();
    set.writeDxf(out, codes.flags, codes.minimum, codes.count, codes.name);
    const int m = codes.minimum;
    // The owner gives only the first code of the run: with 141, the groups 141, 142 and 143 hold
    // the bounds and the increment, and 144 repeats once per value after the count in 175.
    EXPECT_EQ(out->groupCodes(), (std::vector<int>{codes.name, codes.flags, m, m + 1, m + 2,
                                                   codes.count, m + 3, m + 3, m + 3}));
    // Read back, then the group after the set goes back to the filer.
    out->writeInt16(70, 7);
    out->rewind();
    OdStaticRxObject<OdDbBlockParamValueSet> read;
    read.readDxf(out, codes.flags, codes.minimum, codes.count, codes.name);
    EXPECT_EQ(read.flags(), set.flags());
    EXPECT_EQ(read.minimum(), -1.0);
    EXPECT_EQ(valuesOf(read.values()), (Values{1, 5, 10}));
    // Getting 70 here shows that the reader put back the group that was not its own, so an owner
    // can go on reading its next field.
    EXPECT_EQ(out->nextItem(), 70);
  }

  // A list cut short keeps the values read; its reading ends at the group out of place.
  const OdTestDxfFilerPtr cut = OdTestDxfFiler::create();
  // The count promises three values, but only one group 144 follows before 142, the code of the
  // maximum when the run starts at 141.
  cut->writeInt16(175, 3);
  cut->writeDouble(144, 2.0);
  cut->writeDouble(142, 9.0);
  cut->rewind();
  // The set starts with the value 4 so that the check below also shows that reading replaces the
  // old list and does not add to it.
  OdStaticRxObject<OdDbBlockParamValueSet> read = listSet({4});
  read.readDxf(cut, 96, 141, 175, 307);
  EXPECT_EQ(valuesOf(read.values()), (Values{2}));
  // The group that ended the list is not lost: it is still read as the maximum.
  EXPECT_EQ(read.maximum(), 9.0);

  // The DWG form takes no codes from the owner, so one round trip covers it.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  set.writeDwg(dwg);
  dwg->rewind();
  OdStaticRxObject<OdDbBlockParamValueSet> back;
  back.readDwg(dwg);
  EXPECT_EQ(back.flags(), set.flags());
  EXPECT_EQ(back.minimum(), -1.0);
  EXPECT_EQ(valuesOf(back.values()), (Values{1, 5, 10}));
}

} // namespace
} // namespace dynblocks_test
