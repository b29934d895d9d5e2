#include "runtime/values/OdRxRandom.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> draws(OdUInt32 seed, int count) {
  odrxSrand(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i)
    values.push_back(odrxRand());
  return values;
}

TEST(Random, SeedOneGivesTheStatedRecurrence) {
  EXPECT_EQ(draws(1, 3), (std::vector<int>{41, 18467, 6334}));
  // Results stay within 15 bits whatever the state.
  for (int value : draws(0xFFFFFFFFu, 1000))
    ASSERT_TRUE(value >= 0 && value <= 32767) << value;
}

TEST(Random, EachThreadHasItsOwnState) {
  // A fresh thread starts from state 1, as if seeded with 1.
  std::vector<int> fresh;
  std::thread([&] {
    for (int i = 0; i < 3; ++i)
      fresh.push_back(odrxRand());
  }).join();
  EXPECT_EQ(fresh, (std::vector<int>{41, 18467, 6334}));

  std::vector<int> first, second;
  odrxSrand(99);
  std::thread a([&] { first = draws(32000, 50); });
  std::thread b([&] { second = draws(32000, 50); });
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  // The other threads' draws left this thread's sequence where its seed put it.
  const int next = odrxRand();
  EXPECT_EQ(next, draws(99, 1).front());
}

} // namespace
