/*
 * Converts between lineweights and their one-byte file indices through one fixed table, searched
 * linearly one way and indexed with a range check the other.
 */
#include "database/entities/OdDbLineweights.h"

#include <array>

namespace {

// The position is the stored index, so entries must not be reordered or removed.
constexpr std::array<OdInt16, 32> kLineweights = {0,   5,   9,  13, 15, 18, 20,  25,  30,  35,  40,
                                                  50,  53,  60, 70, 80, 90, 100, 106, 120, 140, 158,
                                                  200, 211, 0,  0,  0,  0,  0,   -1,  -2,  -3};

// Index 28 is read as ByLayer although it is written for no lineweight.
constexpr OdUInt32 kReadAsByLayer = 28;

} // namespace

// The first match wins: 0 gives index 0, never 24 to 28, and 25 gives 7. A result of -1 means not
// found, not ByLayer, whose index is 29.
OdInt32 oddbFindLineweightIndex(OdInt32 lineWeight) {
  for (OdUInt32 index = 0; index < kLineweights.size(); ++index) {
    if (kLineweights[index] == lineWeight)
      return OdInt32(index);
  }
  return -1;
}

OdInt32 oddbLineweightAtIndex(OdUInt32 index) {
  return index < kLineweights.size() ? kLineweights[index] : 0;
}

// Index 28 must be caught before the lookup, as the table holds 0 there.
OdInt32 oddbEntityLineweightOfIndex(OdUInt32 index) {
  if (index == kReadAsByLayer)
    return -1;
  return oddbLineweightAtIndex(index);
}
