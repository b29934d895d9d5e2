// Lineweight codes: one table of 32 entries read by two pairs of lookups, each with its own answer
// for values outside the table.

#include "database/core/symboltables/OdDbTableIndex.h"

#include <gtest/gtest.h>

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
