#include "database/entities/objects/OdDbLineweights.h"

namespace {

// Index 28 is read as ByLayer although it is written for no lineweight.
constexpr OdUInt32 kReadAsByLayer = 28;

} // namespace

OdInt32 oddbEntityLineweightOfIndex(OdUInt32 index) {
  if (index == kReadAsByLayer)
    return -1;
  return oddbLineweightAtIndex(index);
}
