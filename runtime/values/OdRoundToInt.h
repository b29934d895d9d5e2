#pragma once

#include "runtime/OdTypes.h"

// Rounds half away from zero; a result outside the 32-bit range throws OdError 308.
OdInt32 odrxRoundToInt(double value);

// Truncates toward zero as the x86 conversion does: NaN, and a value whose truncation lies
// outside the 32-bit range, give INT32_MIN. For values read from files, where a bare cast would
// be undefined.
OdInt32 odrxTruncateToInt(double value);
