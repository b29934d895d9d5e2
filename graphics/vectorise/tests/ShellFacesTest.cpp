// The one walk over a shell's face list: loops, holes, a loop running past the end and the most
// negative count, as the walks built on it see them.

#include "graphics/vectorise/OdGiShellFaces.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

namespace {

using Loop = std::tuple<OdInt32, OdInt32, OdInt32>; // start, count, size

std::vector<Loop> loopsOf(const std::vector<OdInt32>& list, bool* whole = nullptr) {
  std::vector<Loop> loops;
  const bool walked = odgiWalkFaceListLoops(OdInt32(list.size()), list.data(),
                                            [&](OdInt32 at, OdInt32 count, OdInt32 size) {
                                              loops.emplace_back(at, count, size);
                                              return true;
                                            });
  if (whole)
    *whole = walked;
  return loops;
}

TEST(GiShellFaces, TheWalkHandsOnEveryLoopThatFitsTheList) {
  constexpr OdInt32 kMost = std::numeric_limits<OdInt32>::min();
  struct Row {
    const char* name;
    std::vector<OdInt32> list;
    std::vector<Loop> loops;
    bool whole;
  };
  const Row rows[] = {
      {"a face and its hole", {3, 0, 1, 2, -3, 3, 4, 5}, {{0, 3, 3}, {4, -3, 3}}, true},
      {"an empty loop", {0, 3, 0, 1, 2}, {{0, 0, 0}, {1, 3, 3}}, true},
      {"the second loop runs past the end", {3, 0, 1, 2, 4, 0, 1}, {{0, 3, 3}}, false},
      {"the most negative count", {3, 0, 1, 2, kMost, 0}, {{0, 3, 3}}, false},
      {"the largest count", {std::numeric_limits<OdInt32>::max(), 0}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool whole = false;
    EXPECT_EQ(loopsOf(row.list, &whole), row.loops);
    EXPECT_EQ(whole, row.whole);
  }
  // The checking walk refuses the same lists with OdError 28, and bad indices too.
  for (const std::vector<OdInt32>& bad :
       {std::vector<OdInt32>{3, 0, 1, 2, kMost, 0}, std::vector<OdInt32>{3, 0, 1, 7}}) {
    try {
      odgiWalkShellLoops(6, OdInt32(bad.size()), bad.data(),
                         [](OdInt32, const OdInt32*, OdInt32) { return true; });
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
  // The face walk skips indices out of range and stops at a loop that runs past the end.
  const OdGePoint3d points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<OdInt32> list = {4, 0, 1, 9, 2, kMost, 0};
  std::vector<OdUInt32> sizes;
  odgiForEachShellFace(3, points, OdInt32(list.size()), list.data(),
                       [&](const OdArray<OdGePoint3d>& loop) { sizes.push_back(loop.length()); });
  EXPECT_EQ(sizes, std::vector<OdUInt32>{3});
}

} // namespace
