/*
 * Converts a lineweight to its place in one sorted table and back, with 0 as the answer for
 * whatever the table doesn't hold.
 */
#include "graphics/system/device/OdGsLineweight.h"

#include <algorithm>
#include <array>

namespace {
// Must stay in ascending order, because the lookup is a binary search.
constexpr std::array<OdInt32, 23> kStandardLineweights = {5,   9,   13,  15,  18,  20,  25, 30,
                                                          35,  40,  50,  53,  60,  70,  80, 90,
                                                          100, 106, 120, 140, 158, 200, 211};
} // namespace

OdInt32 odgsLineweightIndex(OdInt32 lineweight) {
  const auto found =
      std::lower_bound(kStandardLineweights.begin(), kStandardLineweights.end(), lineweight);
  // The search stops at the first entry not below the value: 6 stops at 9 and gives 0, and 212
  // runs off the end.
  if (found == kStandardLineweights.end() || *found != lineweight)
    return 0;
  return static_cast<OdInt32>(found - kStandardLineweights.begin()) + 1;
}

OdInt32 lineweightByIndex(OdInt32 index) {
  if (index < 1 || index > static_cast<OdInt32>(kStandardLineweights.size()))
    return 0;
  return kStandardLineweights[index - 1];
}
