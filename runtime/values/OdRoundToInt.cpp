#include "runtime/values/OdRoundToInt.h"

#include "runtime/objects/OdError.h"

OdInt32 odrxRoundToInt(double value) {
  if (value >= 0.0) {
    const double shifted = value + 0.5;
    // NaN fails both range tests below; it is treated as an overflow too.
    if (!(shifted <= 2147483647.0))
      throw OdError(eAnArithmeticOverflow);
    return static_cast<OdInt32>(shifted);
  }
  const double shifted = value - 0.5;
  if (!(shifted >= -2147483648.0))
    throw OdError(eAnArithmeticOverflow);
  return static_cast<OdInt32>(shifted);
}

OdInt32 odrxTruncateToInt(double value) {
  // NaN fails the test.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return OdInt32(-2147483647 - 1);
  return static_cast<OdInt32>(value);
}
