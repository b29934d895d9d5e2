// The hashes of the instance-state header. Stored states carry them, so they are computed in
// plain double arithmetic: this source is compiled without fused multiply-add contraction.

#include "modules/dynblocks/elements/OdDbBlockElement.h"

#include <bit>
#include <cstdint>

namespace {

// One unit in the last place below the single-precision 1.643 widened to double.
const double kFactor = std::bit_cast<double>(std::uint64_t{0x3FFA49BA5FFFFFFF});

// Truncation toward zero; a value outside the 32-bit range (or not a number) gives the lowest.
OdInt32 truncated(double value) {
  if (value > -2147483649.0 && value < 2147483648.0)
    return static_cast<OdInt32>(value);
  return OdInt32(-2147483647 - 1);
}

} // namespace

void oddbBlockInstanceStateHash(const OdString& className, OdInt32& forward, OdInt32& backward) {
  const OdChar* units = className.wideChars();
  const int length = className.length();
  double ahead = 0.0;
  for (int i = 0; i < length; ++i)
    ahead = ahead * kFactor + double(units[i]);
  double behind = 0.0;
  for (int i = length - 1; i >= 0; --i)
    behind = behind * kFactor + double(units[i]);
  forward = truncated(ahead);
  backward = truncated(behind);
}
