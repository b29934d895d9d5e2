// Lineweight codes: one table of 32 entries read by two pairs of lookups, each with its own answer
// for values outside the table.

#include "database/core/symboltables/OdDbTableIndex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TableIndex, LineweightCodesRoundTrip) {
  // clang-format off
  const OdInt32 weights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80,
                             90, 100, 106, 120, 140, 158, 200, 211};
  // clang-format on
  for (OdUInt32 code = 0; code < 24; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(oddbIndexToLineWeight(code), weights[code]);
    EXPECT_EQ(oddbLineWeightToIndex(weights[code]), code);
    EXPECT_EQ(oddbLineweightAtIndex(code), weights[code]);
    EXPECT_EQ(oddbFindLineweightIndex(weights[code]), OdInt32(code));
  }
}

TEST(TableIndex, LineweightCodesOutsideTheTable) {
  struct Row {
    OdUInt32 code;
    OdInt32 codeToWeight;  // oddbIndexToLineWeight
    OdInt32 indexToWeight; // oddbLineweightAtIndex
  };
  // clang-format off
  const Row rows[] = {
      {24, -1, 0}, {28, -1, 0}, {29, -1, -1}, {30, -2, -2}, {31, -3, -3},
      {32, -1, 0}, {0xFF, -1, 0}, {0x11D, -1, 0}, // only the low 8 bits of a code count
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(oddbIndexToLineWeight(row.code), row.codeToWeight);
    EXPECT_EQ(oddbLineweightAtIndex(row.code), row.indexToWeight);
  }
  EXPECT_EQ(oddbIndexToLineWeight(0x117), 211); // 0x17 in the low byte
  EXPECT_EQ(oddbLineWeightToIndex(-1), 29);
  EXPECT_EQ(oddbLineWeightToIndex(-2), 30);
  EXPECT_EQ(oddbLineWeightToIndex(-3), 31);
  EXPECT_EQ(oddbLineWeightToIndex(7), 0);
  EXPECT_EQ(oddbFindLineweightIndex(7), -1);
}

} // namespace

namespace {

TEST(LineweightScaleIndex, ValueTableAndSearchTable) {
  struct Row {
    OdInt16 index;
    OdInt32 weight; // oddbLineWeightByIndex
  };
  const Row rows[] = {{0, 0},   {7, 25},  {23, 211}, {24, 0}, {27, 0}, {28, -1},
                      {29, -1}, {30, -2}, {31, -3},  {32, 0}, {-1, 0}, {-32768, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(oddbLineWeightByIndex(row.index), row.weight);
  }
  struct Search {
    OdInt32 weight;
    OdInt32 index; // oddbLineWeightIndex
  };
  // Only the 16 low bits count: 65536 + 5 is 5.
  const Search searches[] = {{0, 0},   {211, 23}, {-1, 29}, {-2, 30},  {-3, 31},
                             {17, -1}, {212, -1}, {-4, -1}, {65541, 1}};
  for (const Search& search : searches) {
    SCOPED_TRACE(search.weight);
    EXPECT_EQ(oddbLineWeightIndex(search.weight), search.index);
  }
  // Every standard weight goes to its index and back.
  for (OdInt16 index = 0; index < 24; ++index)
    EXPECT_EQ(oddbLineWeightIndex(oddbLineWeightByIndex(index)), index);
}

TEST(LineweightScaleIndex, StandardScalesFromTheTop) {
  struct Row {
    double scale;
    OdInt32 index;
  };
  // 1.0 is at 0, 15 and 16: the search from the top meets 16. 1000 : 1 is never searched.
  const Row rows[] = {{1.0, 16},    {0.5, 17},        {100.0, 32},      {1000.0, -1},
                      {0.0006, -1}, {0.000651, 1},    {1.0 / 30.0, 24}, {0.03334, 24},
                      {0.0625, 22}, {2.0 + 2e-5, -1}, {-1.0, -1},       {std::nan(""), -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale);
    EXPECT_EQ(oddbStandardScaleIndex(row.scale), row.index);
  }
}

} // namespace
