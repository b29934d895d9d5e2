/*
 * Finds the gap between neighbouring floats from the bit length of the whole part: 1000 has 10
 * bits, giving 2^−14.
 */
#include "display/devices/directx/D3dFloatResolution.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

double floatResolution(double x) {
  if (std::isnan(x))
    x = 0.0;
  const double magnitude = std::fabs(std::clamp(x, -1e18, 1e18));
  const auto whole = static_cast<std::uint64_t>(magnitude);
  const int exponent = static_cast<int>(std::bit_width(whole)) - 24;
  return exponent >= 32 ? 2147483648.0 : std::ldexp(1.0, exponent);
}
