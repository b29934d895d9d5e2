#pragma once

#include "runtime/OdTypes.h"

// Rounds half away from zero; a result outside the 32-bit range throws OdError 308.
OdInt32 odrxRoundToInt(double value);
