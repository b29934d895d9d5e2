#pragma once
// The standard lineweights (hundredths of a millimetre) by their place 1 to 23.

#include "runtime/OdTypes.h"

// 5 → 1, 9 → 2, … 211 → 23; every other value 0.
OdInt32 odgsLineweightIndex(OdInt32 lineweight);
// The lineweight at the place; 0 for index 0 or beyond 23.
OdInt32 lineweightByIndex(OdInt32 index);
