#include "graphics/system/nodes/OdGsAwareFlagsArray.h"

#include <gtest/gtest.h>

namespace {

constexpr OdUInt32 kNoData = OdGsAwareFlagsArray::kNoData;

// The words after: 2 takes flags 0x5 (0 and 1 become fillers), 4 is made valid, 5 made invalid
// (it stays without data), and 2 is made invalid again, keeping its flags.
TEST(GsAwareFlagsArray, WordsAppendedToReachAnIdHoldNoDataAndTheIdItselfIsExact) {
  OdGsAwareFlagsArray words;
  EXPECT_EQ(words.awareFlags(0), kNoData);
  EXPECT_EQ(words.knownAwareFlags(0), 0u);
  EXPECT_FALSE(words.isVpValid(0));

  words.setAwareFlags(2, 0x5 | OdGsAwareFlagsArray::kInvalidBit); // bit 31 is not a flag
  words.setVpValid(true, 4);
  words.setVpValid(false, 5);
  ASSERT_EQ(words.awareWordCount(), 6u);
  struct Case {
    OdUInt32 id;
    bool noData;
    bool valid;
    OdUInt32 known;
  };
  const Case cases[] =
      {
          {0, true, false, 0}, {1, true, false, 0},          {2, false, true, 0x5},
          {3, true, false, 0}, {4, false, true, 0x7FFFFFFF}, {5, true, false, 0},
          {6, true, false, 0}, // the first id beyond the words
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(words.noDataFor(c.id), c.noData);
    EXPECT_EQ(words.isVpValid(c.id), c.valid);
    EXPECT_EQ(words.knownAwareFlags(c.id), c.known);
  }
  EXPECT_EQ(words.awareWord(6), kNoData);

  // Out of date, then new flags: the word stays out of date and keeps only the new flags.
  words.setVpValid(false, 2);
  words.setAwareFlags(2, 0x8);
  EXPECT_FALSE(words.isVpValid(2));
  EXPECT_EQ(words.awareFlags(2), 0x8u);
  EXPECT_TRUE(words.dependsOn(2, 0x8 | 0x1));
  EXPECT_FALSE(words.dependsOn(2, 0x5));
  EXPECT_FALSE(words.dependsOn(3, 0x8)); // a filler depends on nothing
  EXPECT_FALSE(words.dependsOn(6, 0x8));

  words.clearAwareFlags();
  EXPECT_EQ(words.awareWordCount(), 0u);
  EXPECT_TRUE(words.noDataFor(2));
}

} // namespace
